// The charge pass: a charging unit's run-up grows with the tick's movement until it is charged;
// a ladder tick without a forward step, or a stop under the reset rule, loses it.

#include <algorithm>
#include <limits>

#include "core/fixed.hpp"
#include "state/battle_state.hpp"
#include "state/mechanics/live_units.hpp"
#include "state/target_context.hpp"
#include "target/target.hpp"

namespace skirmosim::state {

namespace {

constexpr std::int64_t SATURATED = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t PERMILLE_NEED = 10000;

// Reads a per-slot list that may be shorter than the slot count; a slot past its end gets the
// given default.
template <class T>
T entry(const std::vector<T>& v, std::uint32_t i, T missing) {
  return i < v.size() ? v[i] : missing;
}

// Scales a step against the charge range, so a step equal to the range gives 1000 and ten such
// steps fill a need of 10000. With native 60 and range 300 the result is 200. Negative steps count
// as zero, the product is capped before the division, and range must be positive.
std::int64_t permille(std::int64_t native, std::int64_t range) {
  return std::min(fixed::mul<std::int64_t>(std::max<std::int64_t>(native, 0), 1000), SATURATED) /
         range;
}

}  // namespace

// Run-up the slot must collect, in the unit of the active accumulator: progress points, subtiles
// or milliseconds. The slot's card must have a charge, since value() throws otherwise.
std::int64_t BattleState::charge_need(std::uint32_t slot) const {
  const card::ChargeDef& ch = row(ents.card.at(slot)).charge.value();
  const Calib& c = calib();
  std::int64_t need = PERMILLE_NEED;
  if (c.charge_accumulator != ChargeAccumulator::Client16402ProgressPermille)
    need = fixed::mul<std::int64_t>(ch.range_raw, c.charge_range_unit == ChargeRangeUnit::Centitiles
                                                      ? fixed::SUBTILE_PER_CENTITILE
                                                      : fixed::SUBTILE_PER_MILLITILE);
  // A higher rate is applied by shrinking the goal, not by enlarging each gain: 200 percent turns
  // 10000 into 5000.
  if (c.charge_multiplier_meaning == ChargeMultiplier::AccumulationRate)
    need = fixed::mul<std::int64_t>(need, 100) / std::max(ch.speed_multiplier_percent, 1);
  // Turns a distance into time at the unit's speed: need 6000, tick 50 and speed 100 give 3000 ms,
  // which is 60 ticks of gain.
  if (c.charge_accumulator == ChargeAccumulator::TimeMoving)
    need = fixed::mul<std::int64_t>(need, c.tick_ms) / std::max(ents.speed.at(slot), 1);
  return std::max<std::int64_t>(need, 1);
}

void BattleState::charge_pass() {
  if (!any_live(*this, trait::CHARGE)) return;
  const Calib& c = calib();
  const bool arm = arm16402();
  // This tick's walk, as the Path phase (or, off the 16402 arm, the ladders) and the moves left it.
  const Scratch& sc = scratch;
  const std::vector<std::int32_t>& steps = sc.walk_step.of(tick);
  const std::vector<std::uint8_t>& pushed = sc.pushed.of(tick);
  const std::vector<std::uint8_t>& jumped = arm ? sc.jumped.of(tick) : sc.jumped;
  const std::vector<Vec2>& moves = sc.moves.of(tick);
  const std::vector<Vec2>& starts = sc.move_start.of(tick);
  // Each slot lands in at most one of the two lists and no entry reads another slot's run-up,
  // so every outcome is written as it is found.
  const auto reset = [&](std::uint32_t i) {
    ents.charged[i] = false;
    ents.charge_progress[i] = 0;
  };
  // Both call sites reach this only for a unit that is not charged yet, so no path here has to
  // clear the flag.
  const auto gain_by = [&](std::uint32_t i, std::int64_t gain) {
    const card::CardDef& d = row(ents.card[i]);
    // While the shield holds, such a unit is kept at zero and starts its run-up only once the
    // shield is gone.
    if (ents.shield[i] > 0 && d.evo && d.evo->charge_after_shield) {
      ents.charge_progress[i] = 0;
    } else if (gain < 1) {
      // Integer division can round a very short step down to zero, and that counts as a stop too.
      // Under any other rule the progress is kept.
      if (c.charge_progress_on_stop == ChargeStopRule::Reset) ents.charge_progress[i] = 0;
    } else {
      const std::int64_t p =
          std::min(fixed::add<std::int64_t>(ents.charge_progress[i], gain), SATURATED);
      // Progress beyond the need is dropped, not carried over.
      if (p >= charge_need(i)) {
        ents.charged[i] = true;
        ents.charge_progress[i] = 0;
      } else {
        ents.charge_progress[i] = static_cast<std::int32_t>(p);
      }
    }
  };
  for (const std::uint32_t i : ents.live_indices()) {
    if (ents.kind[i] != EntityKind::Troop) continue;
    const auto& charge = row(ents.card[i]).charge;
    if (!charge) continue;
    // Keeps the division in permille away from zero.
    const std::int64_t range = std::max(charge->range_raw, 1);
    const std::int32_t walk = entry<std::int32_t>(steps, i, 0);
    if (entry<std::uint8_t>(pushed, i, 0) == 0) {
      // A charged unit keeps its charge even when standing still; on the arm path a jump tick
      // neither adds to the run-up nor loses it.
      if (ents.charged[i] || (arm && entry<std::uint8_t>(jumped, i, 0) != 0)) continue;
      const Vec2 m = entry(moves, i, Vec2{});
      const Vec2 start = entry(starts, i, ents.pos[i]);
      const std::int64_t m2 = m.len2();
      std::int64_t gain = 0;
      switch (c.charge_accumulator) {
        case ChargeAccumulator::Client16402ProgressPermille:
          // Without the arm the step comes from the move vector, where a length under 2 subtiles
          // counts as no step.
          gain = permille(
              arm ? walk : (m2 < 4 ? 0 : fixed::isqrt(m2) / fixed::SUBTILE_PER_MILLITILE), range);
          break;
        case ChargeAccumulator::WalkDeltaLength:
          gain = fixed::isqrt(m2);
          break;
        case ChargeAccumulator::WalkDeltaTowardTarget: {
          std::optional<EntityId> goal = ents.target[i];
          if (!standing(goal)) {
            target::TargetCtx ctx = target::context_of(*this);
            ctx.lane_doomed = target::lane_doomed_of(*this);
            goal = target::default_tower(ctx, i);
          }
          // Measured from where the move began, so the step is judged against the direction the
          // unit faced before moving.
          const Vec2 delta = standing(goal) ? ents.pos[goal->index].sub(start) : Vec2{};
          const std::int64_t d2 = delta.len2();
          if (d2 < 1) {
            gain = fixed::isqrt(m2);
          } else {
            // Projects the move onto the line to the goal: move (3, 4) with delta (10, 0) gives 30
            // / 10 = 3. Moving away is clamped to 0 and so handled as a stop.
            const std::int64_t dot =
                fixed::add(std::int64_t{m.x} * delta.x, std::int64_t{m.y} * delta.y);
            gain = std::max<std::int64_t>(0, dot / fixed::isqrt(d2));
          }
          break;
        }
        case ChargeAccumulator::NetMoveLength:
          gain = fixed::isqrt(ents.pos[i].dist2(start));
          break;
        case ChargeAccumulator::TimeMoving:
          gain = m == Vec2{} ? 0 : c.tick_ms;
          break;
      }
      gain_by(i, gain);
      continue;
    }
    // From here on the unit was pushed this tick. Leaving early keeps both its charge and its
    // run-up as they were.
    if (!c.charge_reset_on_knockback || ents.jumping[i]) continue;
    const EntityId self = ents.id_of(i);
    if (std::any_of(evo.rams.begin(), evo.rams.end(),
                    [&](const RamState& r) { return r.id == self && r.recoil; }))
      continue;
    // A pushed unit still gains if it stepped forward while deployed and not stunned. One that was
    // already charged goes to the reset, whatever its step.
    if (walk > 0 && ents.deploy_ms[i] == 0 && ents.stun_ms[i] == 0 && !ents.charged[i]) {
      std::int64_t gain = 0;
      switch (c.charge_accumulator) {
        case ChargeAccumulator::Client16402ProgressPermille:
          gain = permille(walk, range);
          break;
        case ChargeAccumulator::TimeMoving:
          gain = c.tick_ms;
          break;
        case ChargeAccumulator::WalkDeltaLength:
        case ChargeAccumulator::WalkDeltaTowardTarget:
        case ChargeAccumulator::NetMoveLength:
          // The step is a single length with no direction, so the three distance modes share one
          // conversion to subtiles.
          gain = std::min(std::int64_t{walk} * fixed::SUBTILE_PER_MILLITILE, SATURATED);
          break;
      }
      gain_by(i, gain);
    } else {
      reset(i);
    }
  }
}

}  // namespace skirmosim::state
