// Scripted starts: a side's elixir in thousandths, whether a named card can be run, and scripted
// units created in a canonical order so a scenario always gives the same slots.

#include <algorithm>
#include <array>
#include <numeric>
#include <optional>
#include <utility>

#include "state/battle_state.hpp"

namespace skirmosim::state {

using card::CardKind;
using fixed::mul;

// Clamps to 0..max_mana * 1000, then converts thousandths to the internal unit, multiplying first
// so fractions survive. With max_mana 10 and mana_unit 100, 5500 is stored as 550 and 12000 is cut
// to 10000 and stored as 1000. A negative maximum would put the clamp's bounds the wrong way
// round, hence the requirement.
void BattleState::scenario_set_elixir_milli(Team team, std::int64_t milli) {
  require(config.calib.max_mana >= 0, "a negative max_mana");
  const std::int64_t cap = mul<std::int64_t>(config.calib.max_mana, 1000);
  const std::int64_t v = std::clamp<std::int64_t>(milli, 0, cap);
  player(team).mana = mul(v, mana_unit) / 1000;
}

// Answers the card's row or the reason it cannot run. The catalogue's rows are tried first, then
// its skipped cards, so a card left out on purpose reports its own reason and only a name in
// neither is called unknown.
Refusable<std::uint16_t> BattleState::simulable(bool spawn_pathfind_modelled,
                                                const card::CardDb& cards, std::string_view name) {
  if (const auto r = cards.index(name)) {
    if (!cards.row(*r).spawn_pathfind || spawn_pathfind_modelled) return *r;
    return DeployError::unsupported_card(
        std::string(name),
        "movement.SPAWN_PATHFIND_STATES = not_modelled: a card that travels underground is not "
        "run");
  }
  for (const auto& [n, reason] : cards.skipped_cards)
    if (n == name) return DeployError::unsupported_card(std::string(name), reason);
  return DeployError::unknown_card(std::string(name));
}

namespace {
// What the first pass of the batch works out for one spawn: the unit really created, which a morph
// can make different from the named card, its level, and the keys for ordering.
struct Prepared {
  std::uint16_t unit = 0;
  std::int32_t level = 0;
  std::int32_t hp = 0;  // for ordering
  Vec2 own;
};
}  // namespace

// Works in two passes: the first checks and prepares each spec without creating anything, the
// second creates the units in canonical order. The ids come back in the order of `specs`, not of
// creation. A refusal carries the index of the spec at fault; one from the second pass can follow
// units already made.
std::variant<std::vector<EntityId>, std::pair<std::size_t, DeployError>>
BattleState::scenario_spawn_batch(const std::vector<ScenarioSpawn>& specs) {
  const Arena& a = config.arena;
  const bool modelled = config.calib.spawn_pathfind != SpawnPathfind::NotModelled;
  std::vector<Prepared> prep;
  prep.reserve(specs.size());
  // Each side's deck rows, and the level walks of the whole batch: a refusal ends it, so a card
  // met at a level has passed there.
  std::array<std::vector<std::optional<std::uint16_t>>, 2> deck_rows;
  if (!specs.empty())
    for (std::size_t t = 0; t < 2; ++t)
      for (const std::string& name : config.decks[t]) deck_rows[t].push_back(cards().index(name));
  std::vector<std::pair<std::uint16_t, std::int32_t>> visited;
  for (std::size_t i = 0; i < specs.size(); ++i) {
    const ScenarioSpawn& s = specs[i];
    const auto refuse = [&](DeployError e) {
      return std::pair<std::size_t, DeployError>{i, std::move(e)};
    };
    const auto r = simulable(modelled, cards(), s.card);
    if (!r.ok()) return refuse(r.error());
    const std::uint16_t card = r.value();
    const std::size_t t = team_index(s.team);
    std::int32_t level = config.card_level[t];
    const auto& deck = deck_rows[t];
    // The first deck entry with this card decides the level, and the side's card level stands when
    // the card is not in the deck or the side has no deck levels. With deck levels {9, 11}, the
    // card in the second entry spawns at 11.
    for (std::size_t k = 0; k < deck.size(); ++k) {
      const auto dr = deck[k];
      if (!dr || *dr != card) continue;
      if (k < config.deck_levels[t].size()) level = config.deck_levels[t][k];
      break;
    }
    const card::CardDef& d = row(card);
    if (d.kind == CardKind::Spell)
      return refuse(DeployError::unsupported_card(
          s.card, "a spell is not a board unit; it cannot be a setup spawn"));
    if (s.pos.x < 0 || s.pos.y < 0 || s.pos.x > a.width || s.pos.y > a.height)
      return refuse(DeployError::of(DeployErrorKind::OutOfArena));
    // Only units with a flying height below 1 are kept off water. The arena bounds above include
    // both edges.
    if (d.flying_height < 1 && (a.touching_bits(s.pos) & a.bit_water))
      return refuse(DeployError::of(DeployErrorKind::Water));
    auto lv = cards().check_levels_at(card, level, visited);
    if (!lv.ok()) return refuse(DeployError::invalid_level(lv.error()));
    Prepared p;
    p.unit = card;
    p.level = level;
    // A card that morphs on arrival is created directly as the unit it becomes, at the level that
    // unit has for the card's level.
    if (d.spawn_pathfind && d.spawn_pathfind->morph) {
      p.unit = *d.spawn_pathfind->morph;
      auto ul = cards().unit_level(card, p.unit, std::nullopt, level);
      if (!ul.ok()) return refuse(DeployError::invalid_level(ul.error()));
      p.level = ul.value();
    }
    if (s.hp) {
      p.hp = *s.hp;
    } else {
      auto m = cards().level_multiplier(p.unit, p.level);
      if (!m.ok()) return refuse(DeployError::invalid_level(m.error()));
      // The multiplier is a percentage: 1000 hitpoints at 121 give 1210. This figure only feeds
      // the sort; the created unit does not take its hp from it.
      p.hp = fixed::narrow<std::int32_t>(mul<std::int64_t>(row(p.unit).hitpoints, m.value()) / 100);
    }
    p.own = a.from_frame(s.team == Team::Red, s.pos);
    prep.push_back(p);
  }
  std::vector<std::size_t> order(specs.size());
  std::iota(order.begin(), order.end(), 0);
  // Orders by side, then y and x in the side's own frame, then card name, then hp. Entity slots
  // are handed out in this order, so listing the same spawns differently does not change who gets
  // which slot. Full ties keep the order of `specs`.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t l, std::size_t r) {
    const auto key = [&](std::size_t i) {
      return std::tuple(team_index(specs[i].team), prep[i].own.y, prep[i].own.x);
    };
    if (key(l) != key(r)) return key(l) < key(r);
    if (specs[l].card != specs[r].card) return specs[l].card < specs[r].card;
    return prep[l].hp < prep[r].hp;
  });
  std::vector<EntityId> ids(specs.size());
  for (std::size_t i : order) {
    const Prepared& p = prep[i];
    const EntityKind kind =
        row(p.unit).kind == CardKind::Building ? EntityKind::Building : EntityKind::Troop;
    auto r = spawn_with(specs[i].team, p.unit, p.level, specs[i].pos.x, specs[i].pos.y, kind, true);
    if (!r.ok())
      return std::pair<std::size_t, DeployError>{i, DeployError::invalid_level(r.error())};
    const std::uint32_t slot = r.value().index;
    // Scripted units start already deployed: the timer is cleared before the deployment step runs.
    ents.deploy_ms[slot] = 0;
    on_deployed(slot);
    // Written last, so the requested hp stands over whatever creation and deployment set.
    if (specs[i].hp) ents.hp[slot] = *specs[i].hp;
    ids[i] = r.value();
  }
  // One rebuild covers the whole batch, after the last unit has its place.
  spatial.rebuild(ents);
  return ids;
}

}  // namespace skirmosim::state
