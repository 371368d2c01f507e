#pragma once
// Laws of the ledger sections economy, lifetime, transform, parry, actions and charge: elixir
// production, lifetimes, transforms, parries, timed sub-actions and charging units. Variants are
// declared in the order of their ledger texts; the order is a stored contract.

#include "state/law_table.hpp"

namespace skirmosim::state {

// Whether elixir production keeps a fixed interval in double elixir, or scales with the elixir
// rate.
enum class ProductionRate : std::uint8_t { FixedInterval, ScaledWithElixirRate };
template <>
struct Law<ProductionRate> {
  static constexpr std::string_view name = "ProductionRate";
  static constexpr LedgerKey key{"economy", "PRODUCTION_RATE_IN_DOUBLE_ELIXIR"};
  static constexpr LawVariant variants[] = {{"fixed_interval"}, {"scaled_with_elixir_rate"}};
  static constexpr ProductionRate shipped = ProductionRate::FixedInterval;
};

// The unit in which a card's elixir for the opponent on its death is given: thousandths of an
// elixir, or whole elixir.
enum class ForOpponentUnit : std::uint8_t { MilliElixir, Elixir };
template <>
struct Law<ForOpponentUnit> {
  static constexpr std::string_view name = "ForOpponentUnit";
  static constexpr LedgerKey key{"economy", "MANA_ON_DEATH_FOR_OPPONENT_UNIT"};
  static constexpr LawVariant variants[] = {{"milli_elixir"}, {"elixir"}};
  static constexpr ForOpponentUnit shipped = ForOpponentUnit::MilliElixir;
};

// How a card kept out of the starting hand is handled: swapped with the first eligible card in the
// queue, or not modelled.
enum class OmitRule : std::uint8_t { SwapWithFirstEligibleInQueue, NotModelled };
template <>
struct Law<OmitRule> {
  static constexpr std::string_view name = "OmitRule";
  static constexpr LedgerKey key{"economy", "OMIT_FROM_STARTING_HAND"};
  static constexpr LawVariant variants[] = {{"swap_with_first_eligible_in_queue"},
                                            {"not_modelled"}};
  static constexpr OmitRule shipped = OmitRule::SwapWithFirstEligibleInQueue;
};

// How a limited lifetime ends: a linear drain of hitpoints, or a hit at expiry.
enum class LifetimeDecay : std::uint8_t { LinearDrain, ExpiryHit };
template <>
struct Law<LifetimeDecay> {
  static constexpr std::string_view name = "LifetimeDecay";
  static constexpr LedgerKey key{"lifetime", "HP_DECAY"};
  static constexpr LawVariant variants[] = {{"linear_drain"}, {"expiry_hit"}};
  static constexpr LifetimeDecay shipped = LifetimeDecay::LinearDrain;
};

// How a troop's lifetime runs: as for buildings, or expiring at its lifetime.
enum class TroopLifetime : std::uint8_t { SameAsBuildings, ExpiryAtLifetime };
template <>
struct Law<TroopLifetime> {
  static constexpr std::string_view name = "TroopLifetime";
  static constexpr LedgerKey key{"lifetime", "TROOP_LIFETIME"};
  static constexpr LawVariant variants[] = {{"same_as_buildings"}, {"expiry_at_lifetime"}};
  static constexpr TroopLifetime shipped = TroopLifetime::SameAsBuildings;
};

// How a transform's health trigger compares: at or below, or strictly below.
enum class TransformCompare : std::uint8_t { AtOrBelow, StrictlyBelow };
template <>
struct Law<TransformCompare> {
  static constexpr std::string_view name = "TransformCompare";
  static constexpr LedgerKey key{"transform", "HEALTH_TRIGGER_COMPARE"};
  static constexpr LawVariant variants[] = {{"at_or_below"}, {"strictly_below"}};
  static constexpr TransformCompare shipped = TransformCompare::AtOrBelow;
};

// When a health trigger is tested: in the unit's own update, or in the Resolve of the crossing
// tick.
enum class TransformTiming : std::uint8_t { OwnUpdate, CrossingTickResolve };
template <>
struct Law<TransformTiming> {
  static constexpr std::string_view name = "TransformTiming";
  static constexpr LedgerKey key{"transform", "HEALTH_TRIGGER_TIMING"};
  static constexpr LawVariant variants[] = {{"own_update"}, {"crossing_tick_resolve"}};
  static constexpr TransformTiming shipped = TransformTiming::OwnUpdate;
};

// What a transform does to the attack state: kept unless the target is reset, or always reset.
enum class TransformAttackState : std::uint8_t { KeepUnlessResetTarget, ResetAlways };
template <>
struct Law<TransformAttackState> {
  static constexpr std::string_view name = "TransformAttackState";
  static constexpr LedgerKey key{"transform", "ATTACK_STATE"};
  static constexpr LawVariant variants[] = {{"keep_unless_reset_target"}, {"reset_always"}};
  static constexpr TransformAttackState shipped = TransformAttackState::KeepUnlessResetTarget;
};

// The order of a dismount's leap: rebind first, or the leap lands first.
enum class DismountLeapStep : std::uint8_t { RebindFirst, Client15535LeapLandsFirst };
template <>
struct Law<DismountLeapStep> {
  static constexpr std::string_view name = "DismountLeapStep";
  static constexpr LedgerKey key{"transform", "DISMOUNT_LEAP_STEP"};
  static constexpr LawVariant variants[] = {{"rebind_first"}, {"client15535_leap_lands_first"}};
  static constexpr DismountLeapStep shipped = DismountLeapStep::RebindFirst;
};

// Where a dismounted mount is born: at a fitted offset, or at the hero's point.
enum class DismountMountBirth : std::uint8_t { FittedOffset, Client15535HeroPoint };
template <>
struct Law<DismountMountBirth> {
  static constexpr std::string_view name = "DismountMountBirth";
  static constexpr LedgerKey key{"transform", "DISMOUNT_MOUNT_BIRTH"};
  static constexpr LawVariant variants[] = {{"fitted_offset"}, {"client15535_hero_point"}};
  static constexpr DismountMountBirth shipped = DismountMountBirth::FittedOffset;
};

// When a dismounted mount may acquire targets: at once, or on the eighth frame.
enum class DismountMountAcquire : std::uint8_t { AtOnce, Client15535EighthFrame };
template <>
struct Law<DismountMountAcquire> {
  static constexpr std::string_view name = "DismountMountAcquire";
  static constexpr LedgerKey key{"transform", "DISMOUNT_MOUNT_ACQUIRE"};
  static constexpr LawVariant variants[] = {{"at_once"}, {"client15535_8th_frame"}};
  static constexpr DismountMountAcquire shipped = DismountMountAcquire::AtOnce;
};

// Whether a held dismounted mount collides, or has no body.
enum class DismountMountHoldBody : std::uint8_t { Collides, Client15535NoBody };
template <>
struct Law<DismountMountHoldBody> {
  static constexpr std::string_view name = "DismountMountHoldBody";
  static constexpr LedgerKey key{"transform", "DISMOUNT_MOUNT_HOLD_BODY"};
  static constexpr LawVariant variants[] = {{"collides"}, {"client15535_no_body"}};
  static constexpr DismountMountHoldBody shipped = DismountMountHoldBody::Collides;
};

// Which tomb monsters step: on every press, or only with the tomb standing.
enum class TombMonsterStepScope : std::uint8_t { EveryPress, Client15535TombStanding };
template <>
struct Law<TombMonsterStepScope> {
  static constexpr std::string_view name = "TombMonsterStepScope";
  static constexpr LedgerKey key{"transform", "TOMB_MONSTER_STEP_SCOPE"};
  static constexpr LawVariant variants[] = {{"every_press"}, {"client15535_tomb_standing"}};
  static constexpr TombMonsterStepScope shipped = TombMonsterStepScope::EveryPress;
};

// Where a dismount hop over water ends: it keeps the water, or goes to the centre of a land row.
enum class DismountHopWater : std::uint8_t { KeepWater, Client15535LandRowCentre };
template <>
struct Law<DismountHopWater> {
  static constexpr std::string_view name = "DismountHopWater";
  static constexpr LedgerKey key{"transform", "DISMOUNT_HOP_WATER"};
  static constexpr LawVariant variants[] = {{"keep_water"}, {"client15535_land_row_centre"}};
  static constexpr DismountHopWater shipped = DismountHopWater::KeepWater;
};

// Whether a transformed unit deploys again with the new row's deploy time.
enum class TransformRedeploy : std::uint8_t { None, NewRowDeployTime };
template <>
struct Law<TransformRedeploy> {
  static constexpr std::string_view name = "TransformRedeploy";
  static constexpr LedgerKey key{"transform", "REDEPLOY"};
  static constexpr LawVariant variants[] = {{"none"}, {"new_row_deploy_time"}};
  static constexpr TransformRedeploy shipped = TransformRedeploy::None;
};

// How a falling unit is grounded: by a status rebind, or late, keeping its walk.
enum class FallGrounding : std::uint8_t { StatusRebind, Client15535LateKeptWalk };
template <>
struct Law<FallGrounding> {
  static constexpr std::string_view name = "FallGrounding";
  static constexpr LedgerKey key{"transform", "FALL_GROUNDING"};
  static constexpr LawVariant variants[] = {{"status_rebind"}, {"client15535_late_kept_walk"}};
  static constexpr FallGrounding shipped = FallGrounding::StatusRebind;
};

// Which hits a parry counters: ground melee, or melee.
enum class ParryHits : std::uint8_t { GroundMelee, Melee };
template <>
struct Law<ParryHits> {
  static constexpr std::string_view name = "ParryHits";
  static constexpr LedgerKey key{"parry", "COUNTERED_HITS"};
  static constexpr LawVariant variants[] = {{"ground_melee"}, {"melee"}};
  static constexpr ParryHits shipped = ParryHits::GroundMelee;
};

// Which attacker a parry picks among those of one tick: the first created, or the largest amount.
enum class ParryPick : std::uint8_t { FirstCreatedAttacker, LargestAmount };
template <>
struct Law<ParryPick> {
  static constexpr std::string_view name = "ParryPick";
  static constexpr LedgerKey key{"parry", "SAME_TICK_PICK"};
  static constexpr LawVariant variants[] = {{"first_created_attacker"}, {"largest_amount"}};
  static constexpr ParryPick shipped = ParryPick::FirstCreatedAttacker;
};

// What a parry does to the parrying unit: restarts its attack, or nothing.
enum class ParrySelf : std::uint8_t { AttackRestart, None };
template <>
struct Law<ParrySelf> {
  static constexpr std::string_view name = "ParrySelf";
  static constexpr LedgerKey key{"parry", "SELF_LOCK"};
  static constexpr LawVariant variants[] = {{"attack_restart"}, {"none"}};
  static constexpr ParrySelf shipped = ParrySelf::AttackRestart;
};

// When a parry's cooldown starts: on the parry tick, or at the end of the lock.
enum class ParryCooldownStart : std::uint8_t { ParryTick, LockEnd };
template <>
struct Law<ParryCooldownStart> {
  static constexpr std::string_view name = "ParryCooldownStart";
  static constexpr LedgerKey key{"parry", "COOLDOWN_START"};
  static constexpr LawVariant variants[] = {{"parry_tick"}, {"lock_end"}};
  static constexpr ParryCooldownStart shipped = ParryCooldownStart::ParryTick;
};

// When a unit may first parry: from its spawn, or from the end of its deploy.
enum class ParryReadyAt : std::uint8_t { Spawn, DeployEnd };
template <>
struct Law<ParryReadyAt> {
  static constexpr std::string_view name = "ParryReadyAt";
  static constexpr LedgerKey key{"parry", "READY_AT"};
  static constexpr LawVariant variants[] = {{"spawn"}, {"deploy_end"}};
  static constexpr ParryReadyAt shipped = ParryReadyAt::Spawn;
};

// Where a sub-action's delay counts from: the start of its group, or cumulatively.
enum class SubActionsDelay : std::uint8_t { FromGroupStart, Cumulative };
template <>
struct Law<SubActionsDelay> {
  static constexpr std::string_view name = "SubActionsDelay";
  static constexpr LedgerKey key{"actions", "SUB_ACTIONS_DELAY"};
  static constexpr LawVariant variants[] = {{"from_group_start"}, {"cumulative"}};
  static constexpr SubActionsDelay shipped = SubActionsDelay::FromGroupStart;
};

// How an action's delay after its object's creation becomes a tick: floored from the creation tick,
// or rounded up to a whole tick.
enum class SubTickDelayRounding : std::uint8_t { FloorFromCreation, CeilToTick };
template <>
struct Law<SubTickDelayRounding> {
  static constexpr std::string_view name = "SubTickDelayRounding";
  static constexpr LedgerKey key{"actions", "SUB_TICK_DELAY_ROUNDING"};
  static constexpr LawVariant variants[] = {{"floor_from_creation"}, {"ceil_to_tick"}};
  static constexpr SubTickDelayRounding shipped = SubTickDelayRounding::FloorFromCreation;
};

// The sign that a team's y direction takes in action positions: against the side's forward, or
// along it.
enum class TeamYDirection : std::uint8_t { AgainstForward, Forward };
template <>
struct Law<TeamYDirection> {
  static constexpr std::string_view name = "TeamYDirection";
  static constexpr LedgerKey key{"actions", "TEAM_Y_DIRECTION"};
  static constexpr LawVariant variants[] = {{"against_forward"}, {"forward"}};
  static constexpr TeamYDirection shipped = TeamYDirection::AgainstForward;
};

// The unit of a charge range: centitiles, or millitiles.
enum class ChargeRangeUnit : std::uint8_t { Centitiles, Millitiles };
template <>
struct Law<ChargeRangeUnit> {
  static constexpr std::string_view name = "ChargeRangeUnit";
  static constexpr LedgerKey key{"charge", "CHARGE_RANGE_UNIT"};
  static constexpr LawVariant variants[] = {{"centitiles"}, {"millitiles"}};
  static constexpr ChargeRangeUnit shipped = ChargeRangeUnit::Centitiles;
};

// What accumulates charge: progress in thousandths, walk delta length, walk delta toward the
// target, net move length, or time moving.
enum class ChargeAccumulator : std::uint8_t {
  Client16402ProgressPermille,
  WalkDeltaLength,
  WalkDeltaTowardTarget,
  NetMoveLength,
  TimeMoving
};
template <>
struct Law<ChargeAccumulator> {
  static constexpr std::string_view name = "ChargeAccumulator";
  static constexpr LedgerKey key{"charge", "ACCUMULATOR"};
  static constexpr LawVariant variants[] = {{"client16402_progress_permille"},
                                            {"walk_delta_length"},
                                            {"walk_delta_toward_target"},
                                            {"net_move_length"},
                                            {"time_moving"}};
  static constexpr ChargeAccumulator shipped = ChargeAccumulator::Client16402ProgressPermille;
};

// What the charge multiplier scales: movement when charged, movement always, or the accumulation
// rate.
enum class ChargeMultiplier : std::uint8_t {
  MovementWhenCharged,
  MovementAlways,
  AccumulationRate
};
template <>
struct Law<ChargeMultiplier> {
  static constexpr std::string_view name = "ChargeMultiplier";
  static constexpr LedgerKey key{"charge", "MULTIPLIER_MEANING"};
  static constexpr LawVariant variants[] = {
      {"movement_when_charged"}, {"movement_always"}, {"accumulation_rate"}};
  static constexpr ChargeMultiplier shipped = ChargeMultiplier::MovementWhenCharged;
};

// What a stop does to charge progress: resets it, or holds it.
enum class ChargeStopRule : std::uint8_t { Reset, Hold };
template <>
struct Law<ChargeStopRule> {
  static constexpr std::string_view name = "ChargeStopRule";
  static constexpr LedgerKey key{"charge", "PROGRESS_ON_STOP"};
  static constexpr LawVariant variants[] = {{"reset"}, {"hold"}};
  static constexpr ChargeStopRule shipped = ChargeStopRule::Reset;
};

// When a charged hit lands: in the first attack pass without a windup, or after a windup of the
// load time.
enum class ChargedHitTiming : std::uint8_t { FirstAttackPassNoWindup, AfterLoadTimeWindup };
template <>
struct Law<ChargedHitTiming> {
  static constexpr std::string_view name = "ChargedHitTiming";
  static constexpr LedgerKey key{"charge", "CHARGED_HIT_TIMING"};
  static constexpr LawVariant variants[] = {{"first_attack_pass_no_windup"},
                                            {"after_load_time_windup"}};
  static constexpr ChargedHitTiming shipped = ChargedHitTiming::FirstAttackPassNoWindup;
};

// How the special charge damage scales with level: the special base is scaled, or twice-scaled
// damage.
enum class ChargeLevelScaling : std::uint8_t { ScaleSpecialBase, TwiceScaledDamage };
template <>
struct Law<ChargeLevelScaling> {
  static constexpr std::string_view name = "ChargeLevelScaling";
  static constexpr LedgerKey key{"charge", "SPECIAL_LEVEL_SCALING"};
  static constexpr LawVariant variants[] = {{"scale_special_base"}, {"twice_scaled_damage"}};
  static constexpr ChargeLevelScaling shipped = ChargeLevelScaling::ScaleSpecialBase;
};

}  // namespace skirmosim::state
