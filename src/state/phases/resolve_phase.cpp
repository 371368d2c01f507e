// The Resolve phase: the tick's hits land summed per unit, heals follow, the tick's dead go to
// the death queue for the Reap phase, and the steps that hang on what landed run in their order.

#include <algorithm>

#include "combat/damage.hpp"
#include "combat/resolve.hpp"
#include "core/fixed.hpp"
#include "core/tick_time.hpp"
#include "state/battle_state.hpp"
#include "state/mechanics/attack_areas.hpp"
#include "state/mechanics/flags.hpp"
#include "state/mechanics/guards.hpp"
#include "state/mechanics/kill_heals.hpp"
#include "state/mechanics/live_units.hpp"
#include "state/mechanics/souls.hpp"
#include "state/mechanics/tombs.hpp"
#include "state/mechanics/warp_strikes.hpp"

namespace skirmosim::state {

namespace {

bool listed(const std::vector<EntityId>& list, EntityId id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

void by_slot(std::vector<EntityId>& list) {
  std::stable_sort(list.begin(), list.end(),
                   [](EntityId a, EntityId b) { return a.index < b.index; });
}

// Folds the first hits and shield breaks of hits landed at once earlier in the tick into the
// report, each unit once, and empties the scratch lists.
void merge_immediate(const Entities& e, std::vector<EntityId>& first_hits,
                     std::vector<EntityId>& shield_breaks, combat::LandingReport& rep) {
  bool grew = false;
  for (EntityId id : first_hits) {
    if (!e.is_alive(id) || e.hp[id.index] <= 0 || listed(rep.first_hits, id)) continue;
    rep.first_hits.push_back(id);
    grew = true;
  }
  if (grew) by_slot(rep.first_hits);
  grew = false;
  for (EntityId id : shield_breaks) {
    if (listed(rep.shield_breaks, id)) continue;
    rep.shield_breaks.push_back(id);
    grew = true;
  }
  if (grew) by_slot(rep.shield_breaks);
  first_hits.clear();
  shield_breaks.clear();
}

std::int64_t ceil_ticks(std::int64_t ms, std::int64_t t) { return (ms + t - 1) / t; }

// Whether some live unit's slot carries a source, empty or not: the release reads those alone.
// Where at most half the rows were live at the last reading, as in a long battle, the live units'
// slots are walked; else the whole column, which costs less a slot.
bool any_sourced_buff(BattleState& s) {
  const std::vector<BuffSlot>& buffs = s.ents.buffs;
  if (2 * status::BUFF_SLOTS * s.scratch.live_units.slots.size() > buffs.size())
    return any_buff_slot(s.ents, [](const BuffSlot& b) { return b.source.has_value(); });
  for (const std::uint32_t i : live_slots(s))
    for (const BuffSlot& b : status::slots_of(buffs, i))
      if (b.source) return true;
  return false;
}

}  // namespace

void BattleState::phase_resolve() {
  const Calib& c = calib();
  // Here and below a pass is asked only when it has a run, a queue or a unit to act on: most ticks
  // have none, and a call that returns at once still costs its register saves.
  if (!warps.tethers.empty()) tether_pulses(*this, warps);
  if (c.heal_pulse_landing == HealPulseLanding::Client15535BeforeBufferedHits &&
      !scratch.buff_heals.empty())
    land_buff_heals();

  combat::LandingReport& rep = scratch.landing;
  const combat::Immunity imm{c.hide_hidden_immune,
                             c.spawn_pathfind_body == SpawnPathfindBody::Untouchable,
                             c.rider_targetable == RiderTargetable::UntargetableImmune};
  // Where at most half the rows were live at the last reading, the live units alone are asked.
  if (!scratch.kept_off && 2 * scratch.live_units.slots.size() <= ents.hp.size())
    combat::resolve(ents, cards(), c.idle_buff, c.damage_reduction, dmg.hits, imm, tick,
                    scratch.damage_sums, rep, live_slots(*this));
  else
    combat::resolve(ents, cards(), c.idle_buff, c.damage_reduction, dmg.hits, imm, tick,
                    scratch.damage_sums, rep);
  merge_immediate(ents, scratch.first_hits, scratch.shield_breaks, rep);

  soul_heals(*this, evo);
  if (!scratch.buff_heals.empty()) land_buff_heals();

  for (std::size_t t = 0; t < 2; ++t)
    if (rep.king_hit[t] && !king_wake_ms[t]) king_wake_ms[t] = 0;
  // Most ticks kill none: the queue is then only emptied.
  if (rep.dead.empty())
    death_queue.clear();
  else
    death_queue.assign(rep.dead.begin(), rep.dead.end());

  if (!scratch.kill_pairs.empty()) kill_heals(*this);
  if (!rep.first_hits.empty()) first_hit(rep.first_hits);
  if (!rep.shield_breaks.empty()) shield_blasts(rep.shield_breaks);
  if (!evo.attack_areas.empty()) attack_areas(*this, evo);
  if (!death_queue.empty()) riders_die_with_their_mounts();
  flag_runs(*this, warps);
  tomb_runs(*this, warps);
  rage_ghosts(*this, evo);
  if (c.transform_timing == TransformTiming::CrossingTickResolve) health_triggers(std::nullopt);
  if (!evo.drills.empty()) drill_runs();
  if (c.buff_expiry == BuffExpiry::CeilFromNextTick) tick_status_timers();
  if (!effects.empty()) apply_effects();
  // Only a buff hung by an area carries a source: with none on a live unit there is none to
  // release.
  if (c.area_buff_source_binding == AreaBuffSourceBinding::ClientSourceBound &&
      (scratch.kept_off || any_sourced_buff(*this)))
    release_orphaned_buffs();
  if (c.idle_buff == IdleBuffLaw::OffAfterHitWhileAttacking && any_live(*this, trait::IDLE_BUFF))
    idle_buff_pass();
}

void BattleState::idle_buff_pass() {
  if (!any_live(*this, trait::IDLE_BUFF)) return;
  const Calib& c = calib();
  const std::int64_t t = c.tick_ms;
  const auto rows = std::span<const card::CardDef>(cards().rows);
  for (std::uint32_t i : ents.live_indices()) {
    if (ents.hp[i] <= 0) continue;
    const auto& ib = row(ents.card[i]).idle_buff;
    if (!ib) continue;
    const AttackPhase ph = ents.attack_phase[i];
    if (ph == AttackPhase::Cooldown ||
        (ph == AttackPhase::Windup && !combat::idle_on(ents, rows, c.idle_buff, tick, i))) {
      const std::int64_t back =
          fixed::add<std::int64_t>(std::int64_t{tick} + 1, ceil_ticks(std::max(ib->idle_ms, 0), t));
      ents.idle_back[i] = tick_held(back);
    }
    if (ib->area_every_ms <= 0 || !combat::idle_on(ents, rows, c.idle_buff, tick + 1, i)) continue;
    const std::int64_t every = std::max<std::int64_t>(1, ceil_ticks(ib->area_every_ms, t));
    if ((std::int64_t{tick} + 1 - ents.idle_back[i]) % every != 0) continue;
    auto cast = cast_spells(ents.team[i], ents.card[i], ents.level[i], ents.pos[i]);
    require(cast.ok(), "the idle area loaded and the level was validated at spawn");
    for (Spell& s : cast.value()) spells.push_back(std::move(s));
  }
}

}  // namespace skirmosim::state
