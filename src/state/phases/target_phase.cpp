// The Target phase: every attacker's decision made on one frozen state, taunts laid over them,
// then the decisions applied in unit order with the post-kill and reach-loss waits.

#include "state/phases/target_phase.hpp"

#include <algorithm>
#include <array>
#include <bit>

#include "combat/shots_in_flight.hpp"
#include "core/fixed.hpp"
#include "core/tick_time.hpp"
#include "state/listed.hpp"
#include "state/mechanics/hiding_buildings.hpp"
#include "state/mechanics/live_units.hpp"
#include "state/mechanics/stun_rings.hpp"
#include "state/mechanics/taunts.hpp"
#include "state/target_context.hpp"

namespace skirmosim::state {

using card::CardDef;

namespace {

// A unit that holds nothing, waits for nothing, has no launch beyond reach and no chase noted.
bool at_rest(const Entities& e, std::uint32_t u) {
  return !e.target[u] && e.retarget_wait[u] == 0 && !e.launched_beyond[u] && !e.chase_inside[u];
}

// A unit at rest that takes nothing, with no swing to cancel and no chase dropped: its write-back
// would only clear what is clear already, as with a tower that has nothing in sight.
bool settled(const Entities& e, const target::TargetDecision& d) {
  return !d.target && !d.cancel_attack && !d.resumed && !d.chase_dropped && at_rest(e, d.unit);
}
// Whether the id column's entry holds `t`: the ids compared as one word each, in one test.
bool holds(const std::optional<EntityId>& held, EntityId t) {
  return held && std::bit_cast<std::uint64_t>(*held) == std::bit_cast<std::uint64_t>(t);
}

// The laws keeps_settled and keep_written read of every unit's row and columns, joined once a
// phase, and the length of the store.
struct KeepLaws {
  bool shot_hold = false;      // a projectile is held past the keeping reach
  bool locked_hold = false;    // any locked target is held past the keeping reach
  bool hold_scope = false;     // ... only by a troop in its attack, as holds_past_reach reads
  bool windup_hold = false;    // ... only in its windup
  bool loss_combo = false;     // a reach-loss wait law reads a combo row
  bool loss_variable = false;  // ... and a variable damage row
  bool load_hold = false;      // the write-back clears the load hold of a unit that keeps
  bool doomed_flag = false;    // ... and sets its doomed flag
  bool any_sum = false;        // some shot in flight adds to the sums the doomed flag reads
  bool chase_law = false;      // the write-back notes a troop chased within the chase limit
  ChaseDropMeasure chase_measure{};
  bool full_radii = false;  // the keeping reach counts the unit's radius and its target's
  bool kill_wait = false;   // a post-kill arm: a wait the write-back counts down takes no decision
  std::size_t rows = 0;     // the store's rows: no decision makes or removes one
};

KeepLaws keep_laws(const BattleState& s) {
  const Calib& k = s.calib();
  const auto law = k.retarget_wait_reach_loss;
  KeepLaws l;
  l.shot_hold = k.preserve_target_if_hit_started &&
                k.preserve_target_scope == PreserveTargetScope::ProjectileAttackersOnly;
  l.hold_scope = k.projectile_hold_scope == ProjectileHoldScope::ClientTroopInAttack;
  l.windup_hold = k.attack_cycle == AttackCycle::WindupLoadTime;
  l.locked_hold = k.preserve_target_if_hit_started &&
                  k.preserve_target_scope == PreserveTargetScope::AllAttackers;
  l.loss_variable = law == RetargetWaitReachLoss::Client15535AfterReachLossVariableRows;
  l.loss_combo = l.loss_variable || law == RetargetWaitReachLoss::Client15535AfterReachLossCombo;
  l.load_hold = k.load_timer_target_loss == LoadTimerTargetLoss::Client15535StandsAfterWalkLoss;
  l.doomed_flag = k.post_kill_wait == PostKillWait::AttackFinish;
  l.any_sum = !s.scratch.doomed_sums.empty();
  l.chase_law = k.chase_drop_range == ChaseDropRange::ClientSightMinus1000;
  l.chase_measure = k.chase_drop_measure;
  l.full_radii = k.add_character_range_to_radius &&
                 k.attack_range_rule != AttackRangeRule::RangePlusTargetRadius &&
                 k.walking_keep_reach == WalkingKeepReach::OwnRadius;
  l.rows = s.ents.len();
  l.kill_wait = k.post_kill_wait != PostKillWait::None;
  return l;
}

// Whether the write-back of a unit that keeps the live target `t` it holds, with no wait running,
// would write back what each column it writes already holds. `near()` tells, where it is true,
// that the target lies within the chase limit, as the caller may know without measuring.
// Inline, as both its callers ask it of most fighters.
template <class Near>
[[gnu::always_inline]] inline bool keep_written(const BattleState& s, const KeepLaws& l,
                                                std::uint32_t u, const CardDef& row, EntityId t,
                                                Near&& near) {
  const Entities& e = s.ents;
  if ((l.load_hold && e.load_hold[u] != 0) ||
      (l.doomed_flag && e.target_doomed[u] != (l.any_sum && doomed_by_sums(s, t.index))) ||
      holds(e.chase_dropped[u], t))
    return false;
  const bool inside = target::chase_drop_applies(e, l.chase_law, u, t.index) &&
                      (near() || !target::past_chase_limit(l.chase_measure, row, e, u, t.index));
  return inside ? holds(e.chase_inside[u], t) : !e.chase_inside[u].has_value();
}

// The decision's early ways: deploying, hidden or rising, stunned, knocked, sliding, hooked,
// an inactive king, a resume to rescan for; the write-back's: a wait, a launch beyond reach. Any
// of them, or a locked target the decision holds past the keeping reach, or one inside the
// minimum range, sends the unit the full way. Inline at both its calls.
[[gnu::always_inline]] inline bool held_aside(const target::TargetCtx& ctx, std::uint32_t u,
                                              const CardDef& row, const KeepLaws& l,
                                              std::uint32_t t) {
  const Entities& e = ctx.ents;
  if (e.deploy_ms[u] > 0 || e.hide[u] != HideState::Up || e.stun_ms[u] > 0 || e.knock_ms[u] > 0 ||
      e.push_active[u] || e.death_slide_radius[u] > 0 || e.hooked_by[u] ||
      e.retarget_on_resume[u] || e.retarget_wait[u] != 0 || e.launched_beyond[u])
    return true;
  if (e.kind[u] == EntityKind::KingTower && !ctx.king_active[team_index(e.team[u])]) return true;
  return (l.locked_hold && e.target_locked[u]) || target::inside_minimum_range(ctx, u, row, t);
}

// How keeps_settled finds a fighter: it keeps its target settled; it chases it, every way the
// decision takes before the chase passing it by; it holds nothing through a wait (below); or it
// takes the full way.
enum class Kept : std::uint8_t { Settled, Chases, Waits, Full };

// Whether a unit that holds nothing waits through this pass whatever its decision: under a
// post-kill arm the write-back tells a wait of 2 or more down and clears the target, reading no
// part of the decision but its unit, so the decision, which only reads, is not made. The scan it
// would make could fault only on a reach whose sums pass the 32-bit range or on points far off
// the arena, both refused at the door.
[[gnu::always_inline]] inline Kept waits_or_full(const Entities& e, const KeepLaws& l,
                                                 std::uint32_t u) {
  return l.kill_wait && e.retarget_wait[u] >= 2 ? Kept::Waits : Kept::Full;
}

// Whether the decision of a unit whose live target `t` lies outside the keeping reach comes to the
// chase, no flag raised: the decision sums the plain keeping reach whatever reach it measures, a
// sum that faults where it overflows, and asks still_takes before it measures. Where the plain
// extension and the unit's own radius stand in the keeping reach just measured (`same`), that is
// keeps_fired's reach, which it is not in: keeps_fired's no is known without measuring again. The
// pass is frozen, as the settled way runs only beside a frozen pass. Out of line, so that the way
// of the units that keep stays as lean as it was.
[[gnu::noinline]] bool chases(const target::TargetCtx& ctx, std::uint32_t u, const CardDef& row,
                              const KeepLaws& l, std::uint32_t t, bool same) {
  std::int32_t plain = 0;
  if (__builtin_add_overflow(row.range, ctx.calib.range_extension_to_keep_target, &plain) ||
      held_aside(ctx, u, row, l, t))
    return false;
  const bool fired_keeps =
      ctx.calib.doomed_target_drop != DoomedTargetDrop::ProjectileAttackersWalkDrop ||
      ctx.ents.attack_phase[u] != AttackPhase::Idle ||
      (!same && target::keeps_fired(ctx, u, row, t));
  return ctx.hash.troops_most <= target::CROWD || ctx.doomed[t]
             ? target::can_target(ctx, u, row, t, fired_keeps)
             : target::detail::takes_shared(ctx, u, row, t);
}

// A fighter that keeps the live target it holds, in every way the decision and its write-back
// would see it: the decision would keep that target with no flag raised, and the write-back would
// write back what the columns hold (or, for a thrower, the target alone), so neither is asked.
// Each test below is the test of the way those two take for a kept target; every unit the laws
// or its columns would send another way is decided in full. A target outside the keeping reach,
// where every test of the decision's ways before the chase passes, is chased: the decision comes
// to the chase by those same tests, the reach the last of them. Flattened, as it runs for most
// fighters and the small asks it makes were otherwise left as calls.
[[gnu::flatten]] Kept keeps_settled(const BattleState& s, const target::TargetCtx& ctx,
                                    std::uint32_t u, const CardDef& row, const KeepLaws& l) {
  const Entities& e = s.ents;
  const Calib& k = s.calib();
  // The row's own ways first: a reach-loss wait law that reads the row (as reach_loss_scope
  // tells).
  if ((l.loss_combo && row.combo) || (l.loss_variable && row.variable_damage)) return Kept::Full;
  const std::optional<EntityId>& cur = e.target[u];
  if (!cur) return waits_or_full(e, l, u);
  // Whether it is live, as is_alive asks it, with the store's length read once.
  if (cur->index >= l.rows || !e.alive[cur->index] || e.generation[cur->index] != cur->generation)
    return Kept::Full;
  const std::uint32_t t = cur->index;
  // The keeping reach first, as a unit that walks to its target fails it, and the decision then
  // asks the rest again. A reach whose sum overflows is left to the decision, which faults there
  // only if the rules pass the target.
  // A projectile held past the keeping reach, as towers and shooters most often are, is kept in
  // the one reach the decision's way for it measures: the held reach where the unit holds, the
  // keeping reach elsewhere.
  const bool held =
      l.shot_hold && row.projectile && target::holds_past_reach(e, l.hold_scope, l.windup_hold, u);
  const std::int32_t ext = held ? target::HELD_EXTENSION : k.range_extension_to_keep_target;
  std::int32_t keep_reach = 0;
  if (__builtin_add_overflow(row.range, ext, &keep_reach)) return Kept::Full;
  const std::int32_t target_radius = e.radius[t];
  const std::int32_t own_radius = k.walking_keep_reach == WalkingKeepReach::OwnRadius
                                      ? e.radius[u]
                                      : target::keep_own_radius(e, k, u, row);
  if (!target::in_attack_range(k.add_character_range_to_radius,
                               k.attack_range_rule == AttackRangeRule::RangePlusTargetRadius,
                               e.pos[u].x, e.pos[u].y, keep_reach, own_radius, e.pos[t].x,
                               e.pos[t].y, target_radius)) {
    const bool same = own_radius == e.radius[u] && ext == k.range_extension_to_keep_target;
    return chases(ctx, u, row, l, t, same) ? Kept::Chases : Kept::Full;
  }
  // The reach as in_attack_range summed it. A target within a reach of no less than 0 lies no
  // farther along either axis, so within the chase limit wherever that reach does not pass it;
  // the sums cannot overflow, and the differences were taken there without a fault. Where the
  // reach counts both radii in full, as the limit does, the two differ by the row's terms alone.
  const auto near = [&] {
    const std::int64_t sight = std::int64_t{row.sight_range} - target::CHASE_DROP_MARGIN;
    if (l.full_radii)
      return std::int64_t{keep_reach} + own_radius + target_radius >= 0 && keep_reach <= sight;
    std::int64_t reach = keep_reach;
    if (k.add_character_range_to_radius) {
      if (k.attack_range_rule != AttackRangeRule::RangePlusTargetRadius) reach += own_radius;
      reach += target_radius;
    }
    return reach >= 0 && reach <= sight + e.radius[u] + target_radius;
  };
  if (held_aside(ctx, u, row, l, t) || !keep_written(s, l, u, row, *cur, near)) return Kept::Full;
  // still_takes, where keeps_fired's reach is the keeping reach just passed whenever the plain
  // extension and the unit's own radius stand in it: its sum did not overflow there, so it keeps
  // the target and is not measured again. The pass is frozen, as the settled way runs only beside
  // a frozen pass.
  const bool fired_keeps = k.doomed_target_drop != DoomedTargetDrop::ProjectileAttackersWalkDrop ||
                           e.attack_phase[u] != AttackPhase::Idle ||
                           (own_radius == e.radius[u] && ext == k.range_extension_to_keep_target) ||
                           target::keeps_fired(ctx, u, row, t);
  const bool takes = ctx.hash.troops_most <= target::CROWD || ctx.doomed[t]
                         ? target::can_target(ctx, u, row, t, fired_keeps)
                         : target::detail::takes_shared(ctx, u, row, t);
  return takes ? Kept::Settled : Kept::Full;
}

// A decided unit that keeps the live target it holds with no flag raised, as a chaser that finds
// its target the best again, and whose write-back would write back what the columns hold: the
// keeping write-back, with no wait running, no launch beyond reach and no row a reach-loss wait
// law reads, as keeps_settled tests them; a thrower's writes back the target alone. Flattened as
// keeps_settled.
[[gnu::flatten]] bool writes_nothing(const BattleState& s, const target::TargetDecision& d,
                                     const CardDef& row, const KeepLaws& l) {
  const Entities& e = s.ents;
  const std::uint32_t u = d.unit;
  const std::optional<EntityId>& cur = e.target[u];
  if (!cur || d.target != cur || d.cancel_attack || d.resumed || d.chase_dropped ||
      cur->index >= l.rows || !e.alive[cur->index] || e.generation[cur->index] != cur->generation ||
      e.retarget_wait[u] != 0 || e.launched_beyond[u] || (l.loss_combo && row.combo) ||
      (l.loss_variable && row.variable_damage))
    return false;
  return keep_written(s, l, u, row, *cur, [] { return false; });
}
}  // namespace

bool wears_finish_override(const card::CardDb& cards, const Entities& ents, std::uint32_t unit) {
  const CardDef& row = cards.row(ents.card[unit]);
  if (!row.ability) return false;
  const auto* group = row.ability->effect.get_if<card::AbilityEffect::ActionGroup>();
  if (group == nullptr) return false;
  for (const card::AbilityStep& step : group->steps) {
    const auto* form = step.action.get_if<card::AbilityAction::FormWhileBuff>();
    if (form == nullptr || !form->finish_override) continue;
    for (const BuffSlot& b : ents.buffs_of(unit))
      if (b.id != 0 && b.id - 1u == form->buff) return true;
  }
  return false;
}

void BattleState::delay_acquisition(std::uint32_t slot, bool action_made) {
  const auto law = config.calib.spawned_unit_acquire_delay;
  if (law == SpawnedUnitAcquireDelay::None) return;
  const bool troop = ents.kind.at(slot) == EntityKind::Troop;
  const bool delayed =
      troop || (law == SpawnedUnitAcquireDelay::Client8thFrameActionBuildings && action_made);
  if (delayed) ents.acquirable_from[slot] = tick_at(ents.spawn_tick[slot], std::uint32_t{7});
}

// Whether the unit's attack in progress is driven by a mechanic this tick.
static bool mechanic_driven(const BattleState& s, std::uint32_t i) {
  const EntityId id = s.ents.id_of(i);
  if (std::find(s.scratch.switched.begin(), s.scratch.switched.end(), id) !=
      s.scratch.switched.end())
    return true;
  for (const auto& [who, n, pick] : s.evo.snipers)
    if (who == id && pick) return true;
  const bool any_chain = s.calib().dash_chain_pending == DashChainPending::WaitForGroundCharacter;
  for (const ChainRun& c : s.chains)
    if (c.id == id && (any_chain || c.phase != ChainPhase::Seek)) return true;
  for (const SpinRun& r : s.spins)
    if (r.id == id && r.chaining) return true;
  for (const WarpRun& w : s.warps.runs)
    if (w.id == id) return true;
  return false;
}

void BattleState::phase_target_with(std::optional<std::span<const std::uint32_t>> only,
                                    std::size_t shots_in_flight) {
  const Calib& c = config.calib;
  // The trait is asked here too, as the calls cost more than the test on a board without it.
  if (c.transform_timing == TransformTiming::OwnUpdate && any_live(*this, trait::TRANSFORM_AT_HP))
    health_triggers(only);
  spatial.rebuild(ents);
  if (!only) {
    if (any_live(*this, trait::HIDE)) hide_pass(*this, evo.rings, scratch.candidates);
    if (!evo.rings.empty()) ring_pass(*this, evo);
    if (!taunts.areas.empty() || !taunts.taunted.empty()) taunt_pass(*this, taunts);
  }
  auto& casting = scratch.casting_stuns;
  casting.clear();
  for (HeroUnit& h : hero_units) {
    if (!h.casting) continue;
    if (ents.is_alive(h.id) && ents.stun_ms[h.id.index] > 0)
      casting.emplace_back(h.id.index, ents.stun_ms[h.id.index]);
    else
      h.casting = false;
  }
  const std::span<const Projectile> shots(projectiles.data(),
                                          std::min(shots_in_flight, projectiles.size()));
  scratch.doomed.clear();
  // With no shot in flight none is doomed, and the list stays empty.
  if (!shots.empty() && (c.doomed_target_drop != DoomedTargetDrop::Keep ||
                         c.doomed_lane_tower != DoomedLaneTower::Standing))
    combat::doomed_by_shots_in_flight(
        ents, shots, c.crown_rounding, c.tick_ms,
        c.projectile_step == ProjectileStep::ClientNativeTruncated,
        c.doomed_set_shots == DoomedSetShots::ClientHomingOnly ? &cards() : nullptr,
        scratch.doomed);
  // The lane towers' list is the pass's own, handed over rather than copied bit by bit: nothing
  // past the phase reads the pass's list, and the pass reads it where it now lies.
  const bool lane_doomed = c.doomed_lane_tower != DoomedLaneTower::Standing;
  if (lane_doomed) {
    scratch.lane_doomed.swap(scratch.doomed);
    scratch.lane_doomed.filled_for(tick);
  }
  const FlagColumn& doomed = lane_doomed ? scratch.lane_doomed : scratch.doomed;
  for (const auto& [slot, stun] : casting) ents.stun_ms[slot] = 0;
  scratch.slap_air.clear();
  if (c.slap_flight_targetability == SlapFlightTargetability::Client15535Airborne &&
      !slaps.runs.empty()) {
    scratch.slap_air.assign(ents.len(), false);
    const std::int32_t t = c.tick_ms;
    for (const SlapRun& r : slaps.runs) {
      if (r.phase != 2 || !standing(r.target) || !ents.is_alive(r.id)) continue;
      const CardDef& slapper = row(ents.card[r.id.index]);
      const auto* slap =
          slapper.ability ? slapper.ability->effect.get_if<card::AbilityEffect::Slap>() : nullptr;
      if (slap == nullptr) continue;
      const std::int64_t since = tick > r.mark ? std::int64_t{tick} - r.mark : 0;
      if (since <= std::int64_t{std::max(slap->def.flight_ms / t, 1)} + 2)
        scratch.slap_air[r.target->index] = true;
    }
  }

  target::TargetCtx ctx = target::context_of(*this);
  // An empty list answers as none: the rules, which ask it of every target, then read one word.
  ctx.doomed.v = doomed.empty() ? nullptr : &doomed;
  ctx.slap_air.v = &scratch.slap_air;
  ctx.chase_walked.v = &scratch.chase_walked;
  auto& decisions = scratch.decisions;
  decisions.clear();
  // Most ticks no mechanic drives an attack, and no unit needs the look.
  const bool any_driven = !scratch.switched.of(tick).empty() || !evo.snipers.empty() ||
                          !chains.empty() || !spins.empty() || !warps.runs.empty();
  // A taunt may yet give any unit a target, so only without one is a decision left out.
  const bool untaunted = taunts.taunted.empty();
  sum_doomed(*this, shots);
  // A taunt may yet give a kept target another, and a sequential turn reads a target's hitpoints.
  const bool settles =
      untaunted && !scratch.settled_off && c.tick_order != TickOrder::ClientSequentialStrike;
  // A unit at rest that would decide nothing, or whose decision leaves it at rest, is passed by;
  // the full way decides and writes back every unit.
  const bool rests = untaunted && !scratch.settled_off;
  const KeepLaws laws = keep_laws(*this);
  const std::array<target::FiledRows, 2> foes{target::filed_rows(spatial, Team::Red),
                                              target::filed_rows(spatial, Team::Blue)};
  // A decision only reads, so no unit is made or removed, and no row changed, while the live slots
  // are walked; the kept list still names a unit marked dead in the tick.
  const std::span<const CardDef> rows = cards().rows;
  // Nothing is written while the decisions are made. The full way, beside which the settled test
  // runs the fast one, shares no answer.
  if (!scratch.settled_off) target::freeze(ctx);
  const bool up = only && ascending(*only);
  for (const std::uint32_t i : live_slots(*this)) {
    scratch.stop.ask();
    if (!ents.alive[i]) continue;
    const std::uint16_t k = ents.card[i];
    require(k < rows.size(), "catalogue row out of range");
    const CardDef& r = rows[k];
    if (r.hit_speed_ms <= 0 || (only && !names(*only, up, i))) continue;
    if (any_driven && mechanic_driven(*this, i)) continue;
    // Settled before it is decided: most towers, most ticks.
    if (rests && at_rest(ents, i)) {
      const target::FiledRows& f = foes[team_index(ents.team[i])];
      if (target::decides_nothing(ctx, i, r, f) ||
          (ents.kind[i] == EntityKind::Troop && target::sees_no_foe(ctx, i, r, f))) {
        scratch.candidates.clear();  // as the scan it spares would leave it
        continue;
      }
    }
    const Kept kept = settles ? keeps_settled(*this, ctx, i, r, laws) : Kept::Full;
    if (kept == Kept::Settled) continue;
    if (kept == Kept::Waits) {
      scratch.candidates.clear();  // as the scan it spares would leave it
      target::TargetDecision d;
      d.unit = i;
      decisions.push_back(d);
      continue;
    }
    const target::TargetDecision d = kept == Kept::Chases
                                         ? target::decide_chase(ctx, i, r, scratch.candidates)
                                         : target::decide(ctx, i, r, scratch.candidates);
    if (rests && settled(ents, d)) continue;
    if (settles && writes_nothing(*this, d, r, laws)) continue;
    decisions.push_back(d);
  }
  ctx.frozen_pass = 0;
  for (const auto& [slot, stun] : casting) ents.stun_ms[slot] = stun;

  if (!taunts.taunted.empty()) {
    for (target::TargetDecision& d : decisions) {
      const std::uint32_t u = d.unit;
      const EntityId id = ents.id_of(u);
      const Taunted* hit = nullptr;
      for (const Taunted& t : taunts.taunted)
        if (t.victim == id && t.until > tick && ents.is_alive(t.by)) {
          hit = &t;
          break;
        }
      if (hit == nullptr) continue;
      const std::uint32_t by = hit->by.index;
      const CardDef& r = row(ents.card[u]);
      const bool free = ents.deploy_ms[u] <= 0 && ents.stun_ms[u] <= 0 && ents.knock_ms[u] <= 0 &&
                        !ents.push_active[u] && !ents.hooked_by[u] && !ents.tunnel_dest[u];
      const bool king_ok =
          ents.kind[u] != EntityKind::KingTower || king_active[team_index(ents.team[u])];
      const bool layer = ents.in_air(by) ? r.attacks_air : r.attacks_ground;
      const bool tower_reach = !entity::is_crown_tower(ents.kind[u]) ||
                               target::reaches(ctx, u, r.range, ents.radius[u], by);
      if (free && king_ok && layer && !r.target_only_buildings && tower_reach) d.target = hit->by;
    }
  }
  apply_target_decisions(*this, ctx, shots);
}

}  // namespace skirmosim::state
