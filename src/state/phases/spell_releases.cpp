// The spell step of the Projectile phase and what it leaves behind: captives moved, timetabled
// units queued, and the areas that landings released cast or hung on their units.

#include <algorithm>
#include <variant>

#include "spell/cast.hpp"
#include "spell/step_spells.hpp"
#include "state/battle_state.hpp"

namespace skirmosim::state {

using fixed::sub;

namespace {

// The queue is handed back by reference so callers append straight to it. Only under
// NextSpawnPhase do releases share the list used for deploy-area units.
std::vector<PendingSpawn>& release_queue(BattleState& bs) {
  return bs.calib().release_timing == ReleaseTiming::NextSpawnPhase ? bs.spawn_queue : bs.released;
}

}  // namespace

// The output buffer lives in scratch and is reused, so it is cleared first; otherwise an earlier
// tick's releases would be carried out again.
void BattleState::step_spells() {
  spell::ReleaseOutputs& out = scratch.spell_out;
  out.clear();
  const spell::StrikeContext ctx{spell::HitContext{ents, spatial, cards(), calib()},
                                 scratch.moves.of(tick), tick};
  spell::step_spells(ctx, spells, dmg, effects, out, scratch.near);
}

// Captives that are no longer alive keep their place. Positions are written directly, so the
// spatial index is rebuilt once after the whole batch, or later neighbour searches would work from
// the old places.
void BattleState::move_captives(std::span<const std::pair<EntityId, Vec2>> moves) {
  for (const auto& [id, at] : moves)
    if (ents.is_alive(id)) ents.pos[id.index] = at;
  if (!moves.empty()) spatial.rebuild(ents);
}

void BattleState::release_scheduled(std::span<const spell::ScheduledRelease> due) {
  const Calib& c = calib();
  for (const spell::ScheduledRelease& r : due) {
    PendingSpawn e;
    e.team = r.team;
    e.card = r.unit;
    e.level = r.level;
    e.pos = scheduled_point(r.team, r.pos.x, r.pos.y, r.offset, row(r.unit).flying_height > 0);
    e.deploy_ms = r.deploy_time_ms;
    e.source = r.card;
    // A deploy-area unit joins spawn_queue whatever the release timing, and leaves before
    // acquire_delay and first_update are set, so both keep their defaults.
    if (r.via == card::SpawnVia::DeployArea) {
      spawn_queue.push_back(e);
      continue;
    }
    e.acquire_delay = r.via == card::SpawnVia::Action;
    e.first_update = c.scheduled_unit_first_update == ScheduledUnitFirstUpdate::ClientCreationTick;
    release_queue(*this).push_back(e);
  }
}

void BattleState::release_areas(std::span<const combat::AreaRelease> areas) {
  const Calib& c = calib();
  for (const combat::AreaRelease& a : areas) {
    const card::CardDef& d = row(a.card);
    // The poison runs took every dart's release before the areas are made.
    if (a.selector == combat::SELECT_DART_POISON) continue;
    std::optional<std::uint8_t> selector = a.selector;
    // An explicit selector wins. Without one, a release that has a parent and whose card's evo has
    // an impact area takes 254, and so becomes an attached area instead of a cast.
    if (!selector && a.parent && d.evo && d.evo->impact_area) selector = 254;
    if (selector) {
      auto s = spell::attached_area(cards(), c.tick_ms, c.buff_pulse_amount, a.team, a.card,
                                    a.level, a.parent.value_or(EntityId{0, 0}), a.pos, *selector);
      require(s.ok(), "released area level validated at deploy");
      spells.push_back(std::move(*s));
      continue;
    }
    auto cast =
        spell::cast({cards(), c, &arena(), a.team, a.card, a.level, tick}, a.pos.x, a.pos.y);
    require(cast.ok(), "released area level validated at deploy");
    // A spear's pulsing area lives one tick less than its card says, and never below 0: 1000 ms at
    // a 50 ms tick gives 950.
    const bool spear = d.evo && d.evo->spear && d.projectile_area &&
                       d.projectile_area->shape.is<card::SpellShape::PulsingAreaEffect>();
    for (Spell& s : *cast) {
      if (spear)
        if (auto* p = std::get_if<motion::Pulsing>(&s.motion))
          p->life_ms = std::max(
              sub(d.projectile_area->shape.get_if<card::SpellShape::PulsingAreaEffect>()->life_ms,
                  c.tick_ms),
              0);
      spells.push_back(std::move(s));
    }
  }
}

}  // namespace skirmosim::state
