// Applying the Target phase's decisions: waits after a kill or a lost reach, the fate of the
// swing in progress, and the target, lock and chase columns.

#include <algorithm>

#include "combat/shots_in_flight.hpp"
#include "core/fixed.hpp"
#include "state/phases/target_phase.hpp"

namespace skirmosim::state {

using card::CardDef;

namespace {

bool named(const std::vector<std::string>& names, const std::string& n) {
  return std::find(names.begin(), names.end(), n) != names.end();
}

// The laws and lists of one write-back.
struct Writeback {
  BattleState& s;
  const target::TargetCtx& ctx;
  const Calib& c;
  Entities& e;
  FlagColumn throwers;
  std::int16_t wait = 0;
  bool sequential = false;
  // Whether any shot in flight adds to the sums (else they are empty): without one, none is doomed.
  bool any_sum = false;

  bool live(const std::optional<EntityId>& id) const {
    return id && e.is_alive(*id) && (!sequential || e.hp[id->index] > 0);
  }
  bool doomed_now(const std::optional<EntityId>& id) const {
    return any_sum && id && doomed_by_sums(s, id->index);
  }
  bool out_of(std::uint32_t u, std::int32_t reach, std::int32_t radius, EntityId t) const {
    return !target::reaches(ctx, u, reach, radius, t.index);
  }
  // The post-kill arm lets the unit wait.
  bool arm_allows(std::uint32_t u, const CardDef& row) const {
    switch (c.post_kill_wait) {
      case PostKillWait::None:
        return false;
      case PostKillWait::MeasuredList:
        return named(c.post_kill_wait_units, row.unit_name);
      case PostKillWait::AttackFinish:
        return !named(c.post_kill_wait_override_units, row.unit_name) &&
               !row.override_attack_finish && !wears_finish_override(s.cards(), e, u) &&
               e.attack_ms[u] != 0;
    }
    return false;
  }
  void reset_swing(std::uint32_t u, const CardDef& row) {
    if (c.load_first_hit_leave == LoadFirstHitLeave::Client15535WindupRefunded &&
        row.load_first_hit && e.attack_ms[u] > 0 && e.attack_ms[u] < row.hit_speed_ms)
      e.attack_load_ms[u] = fixed::add(
          std::max(0, fixed::sub(std::max(0, row.load_time_ms), e.attack_ms[u])), c.tick_ms);
    e.attack_phase[u] = AttackPhase::Idle;
    e.attack_ms[u] = 0;
    e.target_locked[u] = false;
  }
  void apply(const target::TargetDecision& d);
  // `take` for a unit that held nothing and takes nothing, as a tower with nothing in sight: no
  // law there reads more than whether the swing is cancelled, or the scan resumed or dropped a
  // chase.
  void take_nothing(const target::TargetDecision& d, const CardDef& row) {
    const std::uint32_t u = d.unit;
    if (d.resumed) e.retarget_on_resume[u] = false;
    if (d.cancel_attack) reset_swing(u, row);
    e.launched_beyond[u] = false;
    e.target[u] = std::nullopt;
    if (d.chase_dropped) e.chase_dropped[u] = d.dropped;
    e.chase_inside[u] = std::nullopt;
  }
  // `apply` and `take` for a unit that keeps the live target `t` it holds, with no wait running
  // and no swing, resume or chase to settle, as most fighters most ticks: of all their laws only
  // these writes change anything. Flattened, as it runs for most decisions.
  [[gnu::flatten]] void keep(std::uint32_t u, const CardDef& row, EntityId t) {
    if (c.load_timer_target_loss == LoadTimerTargetLoss::Client15535StandsAfterWalkLoss)
      e.load_hold[u] = 0;
    if (c.post_kill_wait == PostKillWait::AttackFinish) e.target_doomed[u] = doomed_now(t);
    e.launched_beyond[u] = false;
    if (e.chase_dropped[u] == t) e.chase_dropped[u] = std::nullopt;
    const bool chase_law = c.chase_drop_range == ChaseDropRange::ClientSightMinus1000;
    e.chase_inside[u] = target::chase_drop_applies(e, chase_law, u, t.index) &&
                                !target::past_chase_limit(c.chase_drop_measure, row, e, u, t.index)
                            ? std::optional<EntityId>(t)
                            : std::nullopt;
  }
  // `apply` past its quick cases.
  void settle(const target::TargetDecision& d, const CardDef& row, std::optional<EntityId> cur,
              bool live_cur);
  // `live_cur`: whether `cur` is live; nothing the write-back does changes that.
  void take(const target::TargetDecision& d, const CardDef& row, std::optional<EntityId> cur,
            bool live_cur);
};

void Writeback::apply(const target::TargetDecision& d) {
  const std::uint32_t u = d.unit;
  const std::optional<EntityId> cur = e.target[u];
  const bool live_cur = live(cur);
  const CardDef& row = s.row(e.card[u]);
  if (u < throwers.size() && throwers[u]) {
    e.target[u] = live_cur ? cur : std::nullopt;
    return;
  }
  if (live_cur && d.target == cur && e.retarget_wait[u] == 0 && !d.resumed && !d.cancel_attack &&
      !d.chase_dropped && !reach_loss_scope(c, row))
    return keep(u, row, *cur);
  settle(d, row, cur, live_cur);
}

// Out of line, as most decisions are kept and settled above.
[[gnu::noinline]] void Writeback::settle(const target::TargetDecision& d, const CardDef& row,
                                         std::optional<EntityId> cur, bool live_cur) {
  const std::uint32_t u = d.unit;
  // With nothing held and no wait running, every wait law below passes such a unit by.
  if (!cur && !d.target && e.retarget_wait[u] == 0) return take_nothing(d, row);
  if (c.post_kill_wait == PostKillWait::None) return take(d, row, cur, live_cur);
  if (c.post_kill_wait == PostKillWait::AttackFinish && live_cur)
    e.target_doomed[u] = doomed_now(cur);
  if (c.retarget_wait_while_held == RetargetWaitWhileHeld::ClientPaused && e.retarget_wait[u] > 0 &&
      e.held(s.cards().buffs, u, c.full_stop_buff_is_stun == FullStopBuff::SpeedAndHitSpeedZero)) {
    e.target[u] = std::nullopt;
    return;
  }
  const std::int32_t walk_r =
      e.route_goal[u] ? target::walking_radius(c, e.radius[u], row) : e.radius[u];
  const auto law = c.retarget_wait_reach_loss;
  if (law != RetargetWaitReachLoss::KillOnly && e.retarget_wait[u] == 0 && !d.resumed &&
      e.attack_phase[u] != AttackPhase::Idle && live_cur) {
    const bool in_scope =
        (law == RetargetWaitReachLoss::Client15535AfterReachLossCombo && row.combo) ||
        (law == RetargetWaitReachLoss::Client15535AfterReachLossVariableRows &&
         (row.combo || row.variable_damage));
    const bool keeps = d.target == cur;
    if (!keeps || in_scope) {
      bool start = out_of(u, row.range, walk_r, *cur);
      if (start && law == RetargetWaitReachLoss::Client15535AfterReachLossVariableRows && keeps)
        start = out_of(u, fixed::add(row.range, c.range_extension_to_keep_target), walk_r, *cur);
      start = start && (row.variable_damage ||
                        (law != RetargetWaitReachLoss::ClientAfterReachLoss && row.combo));
      if (start && !in_scope && live(d.target)) start = out_of(u, row.range, walk_r, *d.target);
      start = start && arm_allows(u, row);
      if (start) {
        e.retarget_wait[u] = wait;
        e.target[u] = std::nullopt;
        e.target_locked[u] = false;
        e.attack_phase[u] = AttackPhase::Idle;
        e.attack_ms[u] = 0;
        if (wait > 0) return;
      }
    }
  }
  const bool chaser = sequential &&
                      c.pass_kill_chase == PassKillChase::Client15535ChaserReadsPass && cur &&
                      e.is_alive(*cur) && out_of(u, row.range, walk_r, *cur);
  const bool was_zero = e.retarget_wait[u] == 0;
  if (!was_zero) {
    e.retarget_wait[u] = static_cast<std::int16_t>(e.retarget_wait[u] - 1);
    if (e.retarget_wait[u] > 0) {
      e.target[u] = std::nullopt;
      if (e.retarget_wait[u] == 1) {
        e.attack_phase[u] = AttackPhase::Idle;
        e.attack_ms[u] = 0;
      }
      return;
    }
  }
  if (was_zero && cur && !live_cur && !chaser) {
    bool waits = false;
    if (c.post_kill_wait == PostKillWait::MeasuredList) {
      waits = named(c.post_kill_wait_units, row.unit_name);
    } else if (c.post_kill_wait == PostKillWait::AttackFinish) {
      waits = arm_allows(u, row) &&
              !(c.load_first_hit_kill_wait == LoadFirstHitKillWait::Client15535Skipped &&
                row.load_first_hit) &&
              !(row.projectile && e.target_doomed[u]);
    }
    if (waits) {
      e.retarget_wait[u] = wait;
      e.target[u] = std::nullopt;
      e.target_locked[u] = false;
      if (wait > 0) return;
    }
  }
  take(d, row, cur, live_cur);
}

// `cur` is the target the unit held when the write-back reached it.
void Writeback::take(const target::TargetDecision& d, const CardDef& row,
                     std::optional<EntityId> cur, bool live_cur) {
  const std::uint32_t u = d.unit;
  const std::optional<EntityId>& next = d.target;
  const bool changed = next != cur;
  const bool live_next = live(next);
  if (c.load_timer_target_loss == LoadTimerTargetLoss::Client15535StandsAfterWalkLoss) {
    if (next)
      e.load_hold[u] = 0;
    else if (cur && e.attack_phase[u] == AttackPhase::Idle)
      e.load_hold[u] = 1;
  }
  if (c.charge_reset_on_retarget && live_cur && next && next != cur) {
    e.charged[u] = false;
    e.charge_progress[u] = 0;
  }
  if (d.resumed) e.retarget_on_resume[u] = false;

  // Whether the unit reaches what it takes: asked only where a law reads it, as a unit that
  // keeps its target reads none.
  const auto in_n = [&] {
    return live_next && target::reaches(ctx, u, row.range, e.radius[u], next->index);
  };
  const bool carry =
      d.resumed && c.resume_retarget_windup == ResumeWindup::Carry && !d.cancel_attack && in_n();
  const bool corpse = c.retarget_progress != RetargetProgress::ResetAlways && !live_cur && next &&
                      (c.corpse_switch_reach == CorpseSwitchReach::KeepsAny ||
                       (c.corpse_switch_reach == CorpseSwitchReach::ClientInReachOnly && in_n()));
  const bool switched_in_reach = c.retarget_progress == RetargetProgress::KeepWhenDeadOrInReach &&
                                 live_cur && live_next && next != cur && in_n();
  bool reset = false;
  if (corpse) {
  } else if (d.cancel_attack) {
    reset =
        !(c.lost_target_swing == LostTargetSwing::Client15535RunsOnInReach && switched_in_reach);
  } else if (!changed) {
  } else if (e.attack_phase[u] == AttackPhase::Windup) {
    reset = !(switched_in_reach || carry);
  } else if (!live_cur && next && !in_n() &&
             c.corpse_switch_reach == CorpseSwitchReach::ClientInReachOnly &&
             e.attack_phase[u] == AttackPhase::Cooldown &&
             c.attack_cycle == AttackCycle::ProgressCredit && row.hit_speed_ms > 0) {
    reset = e.attack_ms[u] % row.hit_speed_ms > c.tick_ms;
  }
  if (reset) reset_swing(u, row);
  if (changed) e.fired_at[u] = std::nullopt;
  e.launched_beyond[u] = false;
  e.target[u] = next;
  if (d.chase_dropped)
    e.chase_dropped[u] = d.dropped;
  else if (next && next == e.chase_dropped[u])
    e.chase_dropped[u] = std::nullopt;
  const bool chase_law = c.chase_drop_range == ChaseDropRange::ClientSightMinus1000;
  e.chase_inside[u] =
      next && e.is_alive(*next) && target::chase_drop_applies(e, chase_law, u, next->index) &&
              !target::past_chase_limit(c.chase_drop_measure, row, e, u, next->index)
          ? next
          : std::nullopt;
  if (c.post_kill_wait == PostKillWait::AttackFinish && live_next)
    e.target_doomed[u] = doomed_now(next);
}

}  // namespace

bool reach_loss_scope(const Calib& c, const CardDef& row) {
  const auto law = c.retarget_wait_reach_loss;
  return (law == RetargetWaitReachLoss::Client15535AfterReachLossCombo && row.combo) ||
         (law == RetargetWaitReachLoss::Client15535AfterReachLossVariableRows &&
          (row.combo || row.variable_damage));
}

void sum_doomed(BattleState& s, std::span<const Projectile> shots) {
  auto& sums = s.scratch.doomed_sums;
  sums.clear();
  if (s.calib().post_kill_wait != PostKillWait::AttackFinish) return;
  for (const Projectile& p : shots) {
    if (!p.firer_card || !s.row(*p.firer_card).projectile_homing || !s.ents.is_alive(p.target))
      continue;
    // Laid out at the first shot that adds to them: most ticks none does.
    if (sums.empty()) sums.assign(s.ents.len(), 0);
    std::int64_t& v = sums[p.target.index];
    v = fixed::add(v, fixed::add<std::int64_t>(p.damage, p.bonus));
  }
}

bool doomed_by_sums(const BattleState& s, std::uint32_t i) {
  const auto& sums = s.scratch.doomed_sums;
  if (i >= sums.size()) return false;
  const std::int32_t hp = i < s.scratch.turn_hp.size() ? s.scratch.turn_hp[i] : s.ents.hp[i];
  return sums[i] > 0 && sums[i] >= hp;
}

void apply_target_decisions(BattleState& s, const target::TargetCtx& ctx,
                            std::span<const Projectile> shots) {
  const Calib& c = s.calib();
  // Told on every pass, as whether a unit is settled or decided must not change what faults.
  const auto wait = fixed::narrow<std::int16_t>(
      fixed::sub(std::max(c.post_kill_wait_ticks, std::int32_t{1}), std::int32_t{1}));
  // With no decision the lists below would be read by none.
  if (s.scratch.decisions.empty()) return;
  Writeback w{s, ctx, c, s.ents, {}, wait, c.tick_order == TickOrder::ClientSequentialStrike};
  w.any_sum = !s.scratch.doomed_sums.empty();
  combat::throwers_out(s.ents, shots, w.throwers);
  for (const target::TargetDecision& d : s.scratch.decisions) w.apply(d);
}

}  // namespace skirmosim::state
