#include <algorithm>
#include <cstdint>
#include <string>

#include "ledger/calib.hpp"

namespace skirmosim::state {

namespace {

// Variant names, as the refusal names them (not the ledger texts).
constexpr std::string_view KNOCK_LAW_NAMES[] = {"Client16402", "FixedDistance"};
constexpr std::string_view KNOCK_STACKING_NAMES[] = {"VectorSum", "FirstWinsWhileActive"};

// A unit's speed is its card's speed column times the multiplier; the table's columns stay below
// 256, so a unit moves at most 2^24 subtiles a tick, the most a snapshot carries back.
constexpr std::int32_t SPEED_MULTIPLIER_CEILING = 1 << 16;
// A shot's speed column stays below 8192: the same 2^24 subtiles a tick.
constexpr std::int32_t SHOT_SPEED_MULTIPLIER_CEILING = 1 << 11;
// A path search adds up to 14 x the dearest price over every half cell of the arena (36 x 64),
// plus 14 x the heuristic weight over the longest side: both stay far inside 32 bits.
constexpr std::int32_t PATH_COST_CEILING = 10000;
// Sight and reach extensions are added to card ranges and radii, and the sums compared with
// squared distances; 2^24 subtiles is far past any arena.
constexpr std::int32_t DISTANCE_CEILING = 1 << 24;
// The post-kill wait is counted in 16 bits, ticks minus one.
constexpr std::int32_t POST_KILL_WAIT_CEILING = 32768;

Status within(std::string_view name, std::int64_t v, std::int64_t lo, std::int64_t hi,
              std::string_view what) {
  if (v >= lo && v <= hi) return {};
  return err(std::string(name) + " = " + std::to_string(v) + " is not " + std::string(what) + " (" +
             std::to_string(lo) + "..=" + std::to_string(hi) + ")");
}

// The values outside input may set that the tick multiplies or adds up: each within the range its
// arithmetic holds.
Status ranges(const Calib& c) {
  struct Rule {
    std::string_view name;
    std::int32_t value;
    std::int32_t lo;
    std::int32_t hi;
    std::string_view what;
  };
  constexpr std::string_view COSTS = "pathfinding.PATHFINDING_COSTS.value.";
  const auto cost = [&](std::string_view member) { return std::string(COSTS).append(member); };
  const std::string names[] = {cost("default"), cost("road"),     cost("blocked"),
                               cost("water"),   cost("building"), cost("defaultheuristic")};
  constexpr std::int32_t D = DISTANCE_CEILING, P = PATH_COST_CEILING;
  const Rule rules[] = {
      {"time.SPEED_TO_SUBTILES_PER_TICK", c.speed_to_subtiles_per_tick, 0, SPEED_MULTIPLIER_CEILING,
       "a speed multiplier"},
      {"time.PROJECTILE_SPEED_TO_SUBTILES_PER_TICK", c.projectile_speed_to_subtiles_per_tick, 1,
       SHOT_SPEED_MULTIPLIER_CEILING, "a speed multiplier"},
      {"targeting.EXTRA_SIGHT_RANGE_TO_CROWN_TOWERS", c.extra_sight_range_to_crown_towers, -D, D,
       "a distance in subtiles"},
      {"targeting.EXTRA_SIGHT_RANGE_TO_BUILDING", c.extra_sight_range_to_building, -D, D,
       "a distance in subtiles"},
      {"targeting.LOGIC_RANGE_EXTENSION_TO_KEEP_TARGET", c.range_extension_to_keep_target, -D, D,
       "a distance in subtiles"},
      {"targeting.LOGIC_CANCEL_HIT_FROM_LONG_DISTANCE_RANGE", c.cancel_hit_from_long_distance_range,
       -D, D, "a distance in subtiles"},
      {"targeting.MELEE_RANGE_LIMIT", c.melee_range_limit, -D, D, "a distance in subtiles"},
      {"pathfinding.WAYPOINT_ARRIVE_RADIUS", c.waypoint_arrive_radius, -D, D,
       "a distance in subtiles"},
      {names[0], c.path_cost_default, 1, P, "a path cost"},
      {names[1], c.path_cost_road, 1, P, "a path cost"},
      {names[2], c.path_cost_blocked, -P, P, "a path cost"},
      {names[3], c.path_cost_water, 1, P, "a path cost"},
      {names[4], c.path_cost_building, -P, P, "a path cost"},
      {names[5], c.path_cost_heuristic, 0, P, "a path cost"},
      {"combat.POST_KILL_RETARGET_WAIT.value.ticks", c.post_kill_wait_ticks, INT32_MIN,
       POST_KILL_WAIT_CEILING, "a wait in ticks"},
  };
  for (const Rule& r : rules)
    if (Status s = within(r.name, r.value, r.lo, r.hi, r.what); !s.ok()) return s;
  // A diagonal step's price is price x num / den, so num stays small and the step at most two
  // straight ones.
  if (Status s = within("pathfinding.DIAGONAL_COST_RATIO.value.den", c.diag_den, 1, P,
                        "a diagonal ratio's denominator");
      !s.ok())
    return s;
  if (Status s = within("pathfinding.DIAGONAL_COST_RATIO.value.num", c.diag_num, 1,
                        2 * std::int64_t{c.diag_den}, "a diagonal ratio's numerator");
      !s.ok())
    return s;
  // A hiding building's countdown is the wait in milliseconds.
  const std::int64_t wait_ms = std::int64_t{std::max(c.post_kill_wait_ticks, 1)} * c.tick_ms;
  if (wait_ms > INT32_MAX)
    return err("combat.POST_KILL_RETARGET_WAIT.value.ticks = " +
               std::to_string(c.post_kill_wait_ticks) + " is not a wait in ticks (times " +
               "time.TICK_MS = " + std::to_string(c.tick_ms) + " it passes the 32-bit range)");
  return {};
}

}  // namespace

Status Calib::validate() const {
  if (tower_ladder_cap_level < 1)
    return err("combat.TOWER_HITPOINT_LADDER.value.cap_level = " +
               std::to_string(tower_ladder_cap_level) + " is not a tower level");

  // Each displacement law runs with exactly one stacking law: the one at the other position.
  const auto law = static_cast<std::size_t>(knock_law);
  const auto stacking = static_cast<std::size_t>(knock_stacking);
  if (law == stacking)
    return err("knockback.STACKING = " + std::string(KNOCK_STACKING_NAMES[stacking]) +
               " has no engine implementation under knockback.DISPLACEMENT_LAW = " +
               std::string(KNOCK_LAW_NAMES[law]));

  const bool credit = attack_cycle == AttackCycle::ProgressCredit;
  if (variable_damage == VariableDamage::AttackProgressStages && !credit)
    return err(
        "combat.VARIABLE_DAMAGE = client16402_attack_progress_stages has no engine implementation "
        "under combat.ATTACK_CYCLE other than progress_credit");
  if (load_first_hit == LoadFirstHit::LoadTimeFromDeployEnd && !credit)
    return err(
        "combat.LOAD_FIRST_HIT = load_time_from_deploy_end has no engine implementation under "
        "combat.ATTACK_CYCLE other than progress_credit");
  if (attack_pushback == AttackPushback::LadderAwayFromTarget) {
    if (knock_law != KnockLaw::Client16402)
      return err(
          "knockback.ATTACK_PUSHBACK = ladder_away_from_target has no engine implementation "
          "under knockback.DISPLACEMENT_LAW other than client16402");
    if (!credit)
      return err(
          "knockback.ATTACK_PUSHBACK = ladder_away_from_target has no engine implementation "
          "under combat.ATTACK_CYCLE other than progress_credit");
  }

  if (projectile_speed_to_subtiles_per_tick <= 0 || knock_duration_ms < 0 ||
      max_pushback_length <= 0)
    return err(
        "calibration.json: non-positive projectile speed / pushback cap or negative knockback "
        "duration");
  if (tick_ms <= 0 || mana_regen_ms_1x <= 0 || mana_regen_ms_2x <= 0 ||
      (repath_interval_ticks && *repath_interval_ticks <= 0))
    return err("calibration.json: non-positive tick / regen / repath value");
  if (path_cost_default <= 0 || path_cost_road <= 0 || path_cost_water <= 0 || diag_num <= 0 ||
      diag_den <= 0)
    return err("calibration.json: non-positive pathfinding cost or diagonal ratio");
  return ranges(*this);
}

}  // namespace skirmosim::state
