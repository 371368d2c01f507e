#pragma once
// A battle on the compiled-in tables whose Blue deck marks some cards as heroes, and hero units
// put down on it directly.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../engine_support.hpp"
#include "state/engine.hpp"

namespace hero_test {

using namespace skirmosim;
using namespace skirmosim::state;

struct Heroes {
  Battle b;

  // `deck` by card name; `forms` per deck card (2 plays the card as its hero form).
  Heroes(const std::vector<std::string>& deck, std::vector<std::uint8_t> forms) {
    Built built = build_battle(engine_test::build_args(deck));
    if (!built.battle.ok()) ADD_FAILURE() << built.battle.error();
    b = std::move(built.battle).value();
    std::vector<std::int64_t> ids;
    for (std::size_t i = 0; i < deck.size(); ++i) ids.push_back(static_cast<std::int64_t>(i));
    ResetArgs r = engine_test::same_decks(7, ids);
    r.forms = std::vector<std::vector<std::uint8_t>>{std::move(forms), {}};
    auto ok = reset(b, r);
    if (!ok.ok()) ADD_FAILURE() << ok.error();
    s().tick = 200;
    for (PlayerState& p : s().players) p.mana = 10 * s().mana_unit;
  }

  BattleState& s() { return *b.state; }
  std::uint16_t row(const std::string& name) {
    const auto r = s().cards().index(name);
    if (!r) ADD_FAILURE() << name << " not in the catalogue";
    return r.value_or(0);
  }
  // Puts a unit of the named row down at once, as a played card would be.
  EntityId put(const std::string& name, Team team, Vec2 at) {
    auto id = s().spawn_with(team, row(name), s().config.card_level[team_index(team)], at.x, at.y,
                             EntityKind::Troop, true);
    if (!id.ok()) ADD_FAILURE() << id.error();
    s().spatial.rebuild(s().ents);
    return id.value();
  }
};

inline Vec2 blue_spot() { return Vec2{9000 * 9, 9000 * 14}; }
inline Vec2 red_spot() { return Vec2{9000 * 9, 9000 * 50}; }

}  // namespace hero_test
