// Taunts: the open areas around taunting heroes and the units they took, kept current once a
// tick before the Target phase settles each unit's target.

#include "state/mechanics/taunts.hpp"

#include <algorithm>

#include "core/fault.hpp"
#include "core/tick_time.hpp"
#include "state/mechanics/runs.hpp"

namespace skirmosim::state {

namespace {

// The first Taunt step of the unit's current row, or null.
const card::TauntDef* taunt_of(const BattleCore& s, std::uint32_t slot) {
  // The row is looked up anew on each call, so a hero whose row no longer holds a taunt loses its
  // areas and its victims at the next taunt_pass.
  const auto* group = runs::ability_of<card::AbilityEffect::ActionGroup>(s, slot);
  if (group == nullptr) return nullptr;
  for (const card::AbilityStep& step : group->steps)
    if (const auto* t = step.action.get_if<card::AbilityAction::Taunt>()) return &t->def;
  return nullptr;
}

// Whole ticks of a span in ms, floored.
std::int64_t floor_ticks(std::int32_t ms, const Calib& c) {
  // A part of a tick is dropped: 1999 ms at 50 ms a tick is 39 ticks.
  return fixed::floor_div<std::int64_t>(ms, c.tick_ms);
}

// The sum is made in 64 bits and held at zero or above before it becomes a tick again, so a
// negative span cannot wrap around.
std::uint32_t tick_after(std::uint32_t from, std::int64_t ticks) {
  const std::int64_t at = fixed::add<std::int64_t>(from, ticks);
  return tick_held(std::max<std::int64_t>(at, 0));
}

}  // namespace

void taunt_pass(BattleCore& s, TauntBoard& taunts) {
  const Calib& c = s.calib();
  const std::uint32_t now = s.tick;
  // The until tick is the first one free of the taunt. A taunt also ends early when either side
  // dies, when the taunter's row loses its taunt, or when the victim has become the card named by
  // stop_unit.
  std::erase_if(taunts.taunted, [&](const Taunted& t) {
    if (t.until <= now || !s.ents.is_alive(t.by) || !s.ents.is_alive(t.victim)) return true;
    const card::TauntDef* def = taunt_of(s, t.by.index);
    return def == nullptr || (def->stop_unit && *def->stop_unit == s.ents.card[t.victim.index]);
  });
  // The end is exclusive: an area made at tick 100 with 1000 ms of life and 50 ms ticks last acts
  // at 119 and is erased at 120.
  std::erase_if(taunts.areas, [&](const TauntRun& a) {
    if (!s.ents.is_alive(a.by)) return true;
    const card::TauntDef* def = taunt_of(s, a.by.index);
    if (def == nullptr) return true;
    return std::int64_t{now} >= fixed::add<std::int64_t>(a.made, floor_ticks(def->life_ms, c));
  });
  for (TauntRun& area : taunts.areas) {
    const std::uint32_t by = area.by.index;
    const card::TauntDef* def = taunt_of(s, by);
    require(def != nullptr, "kept above");
    // Read on every pass, so the area moves along with its hero.
    const Vec2 centre = s.ents.pos[by];
    for (std::uint32_t j = 0; j < s.ents.len(); ++j) {
      if (!s.ents.alive[j] || s.ents.team[j] == s.ents.team[by] || s.ents.hp[j] <= 0) continue;
      if (s.ents.tunnel_dest[j]) continue;
      const EntityId id = s.ents.id_of(j);
      // The taken list lasts as long as the area, so a unit whose taunt has run out is not taken
      // by the same area a second time.
      if (runs::listed(area.taken, id)) continue;
      if (!(s.ents.in_air(j) ? def->hits_air : def->hits_ground)) continue;
      // Measured in millitiles, each coordinate truncated on its own.
      const std::int64_t dx =
          s.ents.pos[j].x / fixed::SUBTILE_PER_MILLITILE - centre.x / fixed::SUBTILE_PER_MILLITILE;
      const std::int64_t dy =
          s.ents.pos[j].y / fixed::SUBTILE_PER_MILLITILE - centre.y / fixed::SUBTILE_PER_MILLITILE;
      const std::int64_t r =
          fixed::add<std::int64_t>(def->radius, s.ents.radius[j]) / fixed::SUBTILE_PER_MILLITILE;
      if (fixed::add(dx * dx, dy * dy) > r * r) continue;
      area.taken.push_back(id);
      // A victim has at most one taunter. The newest take replaces the older one, and when two
      // areas take a unit in the same pass the later in the list wins.
      std::erase_if(taunts.taunted, [&](const Taunted& t) { return t.victim == id; });
      const bool troop =
          s.ents.kind[j] == EntityKind::Troop || s.ents.kind[j] == EntityKind::Building;
      // Towers get their own span. At tick 200 a span of 3000 ms with 50 ms ticks gives an until
      // of 260, and the erase at the top of that tick's pass frees the unit.
      taunts.taunted.push_back(Taunted{
          id, area.by, tick_after(now, floor_ticks(troop ? def->troop_ms : def->tower_ms, c))});
    }
  }
}

}  // namespace skirmosim::state
