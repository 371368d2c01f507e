#pragma once
// Battles on the compiled-in tables and the shipped arena for the walking tests: units put down
// by scripted spawns or plays, stepped through the front door.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "../../engine_support.hpp"
#include "state/battle_state.hpp"
#include "state/engine.hpp"

namespace walk_test {

using namespace skirmosim;
using namespace skirmosim::state;

inline const std::vector<std::string> CARDS = {"Knight",   "Giant",   "Skeletons",  "BoarRider",
                                               "Assassin", "Minions", "Barbarians", "GrandKnight"};
enum Card : std::int64_t {
  KNIGHT = 0,
  GIANT,
  SKELETONS,
  BOAR_RIDER,
  ASSASSIN,
  MINIONS,
  BARBARIANS,
  GRAND_KNIGHT
};

struct Put {
  Team team;
  Card card;
  Vec2 at;
};

struct Walk {
  Battle b;

  explicit Walk(const std::vector<Put>& puts,
                std::vector<std::int64_t> deck = {0, 1, 2, 3, 4, 5, 6, 7}) {
    auto built = build_battle(engine_test::build_args(CARDS));
    if (!built.battle.ok()) ADD_FAILURE() << built.battle.error();
    b = std::move(built.battle).value();
    ResetArgs r = engine_test::same_decks(7, std::move(deck));
    r.start_tick = 100;
    for (const Put& p : puts)
      r.spawns.emplace_back(static_cast<std::int64_t>(p.team), p.card, p.at.x, p.at.y, -1);
    if (auto ok = reset(b, r); !ok.ok()) ADD_FAILURE() << ok.error();
  }

  BattleState& s() { return *b.state; }
  void run(std::uint32_t ticks, std::span<const HostCommand> plays = {}) {
    const auto out = step(b, plays, ticks);
    if (!out.rows.ok()) ADD_FAILURE() << out.rows.error();
  }
  // The troops' slots in creation order.
  std::vector<std::uint32_t> troops() {
    std::vector<std::uint32_t> out;
    for (const std::uint32_t i : s().ents.live_indices())
      if (s().ents.kind[i] == EntityKind::Troop) out.push_back(i);
    return out;
  }
  Vec2 pos(std::uint32_t i) { return s().ents.pos[i]; }
  Vec2 facing(std::uint32_t i) { return s().ents.facing[i]; }
  // The tower a side's k stands at, by the static query.
  Vec2 tower(Team t, std::size_t k) {
    return arena::tower_positions(s().arena())[team_index(t)][k];
  }
};

// Ground that is not water, or a unit that may stand in it.
inline bool dry(const Arena& a, Vec2 p) { return (a.touching_bits(p) & a.bit_water) == 0; }

}  // namespace walk_test

namespace skirmosim::fixed {
inline void PrintTo(const Vec2& v, std::ostream* os) { *os << "{" << v.x << ", " << v.y << "}"; }
}  // namespace skirmosim::fixed
