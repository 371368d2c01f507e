/*
 * Checks that a calibration names only combinations of laws and ranges of numbers that the engine
 * can run. The tower ladder cap and the law pairings are tested first, then the plain numbers. The
 * first failed test returns its refusal at once, so a calibration with several faults reports one
 * at a time.
 */
#include <string>

#include "state/ledger/calib.hpp"

namespace skirmosim::state {

namespace {

// Variant names, as the refusal names them (not the ledger texts).
constexpr std::string_view KNOCK_LAW_NAMES[] = {"Client16402", "FixedDistance"};
// Both name tables are indexed by the enumerator's value, so their order must follow that of the
// enumerations.
constexpr std::string_view KNOCK_STACKING_NAMES[] = {"VectorSum", "FirstWinsWhileActive"};

}  // namespace

Status Calib::validate() const {
  if (tower_ladder_cap_level < 1)
    return err("combat.TOWER_HITPOINT_LADDER.value.cap_level = " +
               std::to_string(tower_ladder_cap_level) + " is not a tower level");

  // Each displacement law runs with exactly one stacking law: the one at the other position.
  const auto law = static_cast<std::size_t>(knock_law);
  const auto stacking = static_cast<std::size_t>(knock_stacking);
  // Equal positions are the refused pairs: VectorSum (0) cannot run under Client16402 (0), while
  // FirstWinsWhileActive (1) can.
  if (law == stacking)
    return err("knockback.STACKING = " + std::string(KNOCK_STACKING_NAMES[stacking]) +
               " has no engine implementation under knockback.DISPLACEMENT_LAW = " +
               std::string(KNOCK_LAW_NAMES[law]));

  // The three rules that follow depend on the attack cycle counting progress, so they share this
  // flag.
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

  // A knockback duration of zero passes; only a negative one is refused.
  if (projectile_speed_to_subtiles_per_tick <= 0 || knock_duration_ms < 0 ||
      max_pushback_length <= 0)
    return err(
        "calibration.json: non-positive projectile speed / pushback cap or negative knockback "
        "duration");
  // An absent repath interval is valid; one that is given must be at least one tick.
  if (tick_ms <= 0 || mana_regen_ms_1x <= 0 || mana_regen_ms_2x <= 0 ||
      (repath_interval_ticks && *repath_interval_ticks <= 0))
    return err("calibration.json: non-positive tick / regen / repath value");
  // The diagonal ratio is a numerator and a denominator, and neither may be zero.
  if (path_cost_default <= 0 || path_cost_road <= 0 || path_cost_water <= 0 || diag_num <= 0 ||
      diag_den <= 0)
    return err("calibration.json: non-positive pathfinding cost or diagonal ratio");
  return {};
}

}  // namespace skirmosim::state
