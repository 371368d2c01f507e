/*
 * Supplies the name tables for six smaller groups of laws in the same shape as the combat ones, so
 * the same generic code can read both headers. A law's type leads to its member key, its list of
 * names and its fallback index, all fixed at compile time. Several keys here differ from the
 * type's name, so the key has to be taken from the table. The charge laws at the end have no
 * fallback, while most of the others fall back to entry 0.
 */
#pragma once
// Written names of the laws of the ledger sections economy, lifetime, transform, parry, actions and
// charge: the names a snapshot carries, entry i naming variant i, with the Calib member each law
// travels under.

#include "state/law_names_table.hpp"
#include "state/laws_economy.hpp"

namespace skirmosim::state {

template <>
struct LawNames<ProductionRate> {
  static constexpr std::string_view member = "production_rate";
  static constexpr std::string_view written[] = {"FixedInterval", "ScaledWithElixirRate"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<ForOpponentUnit> {
  // The key begins with mana_, which the type's name lacks. A key worked out from the type would
  // come out as for_opponent_unit and would not match.
  static constexpr std::string_view member = "mana_for_opponent_unit";
  // The units differ by a factor of 1000: an amount of 2000 is 2 elixir when read as MilliElixir
  // and 2000 elixir when read as Elixir. A missing member means MilliElixir.
  static constexpr std::string_view written[] = {"MilliElixir", "Elixir"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<OmitRule> {
  static constexpr std::string_view member = "omit_from_starting_hand";
  // NotModelled is entry 1 here, though it is entry 0 in VariableDamage. Leaving the member out
  // therefore selects the swap, and NotModelled takes effect only when written out.
  static constexpr std::string_view written[] = {"SwapWithFirstEligibleInQueue", "NotModelled"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<LifetimeDecay> {
  static constexpr std::string_view member = "lifetime_hp_decay";
  static constexpr std::string_view written[] = {"LinearDrain", "ExpiryHit"};
  // This choice must be named, whereas TroopLifetime falls back to SameAsBuildings. A snapshot can
  // thus leave out the troop rule but not this one.
  static constexpr int absent = REQUIRED;
};

template <>
struct LawNames<TroopLifetime> {
  static constexpr std::string_view member = "troop_lifetime";
  static constexpr std::string_view written[] = {"SameAsBuildings", "ExpiryAtLifetime"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<TransformCompare> {
  static constexpr std::string_view member = "transform_compare";
  static constexpr std::string_view written[] = {"AtOrBelow", "StrictlyBelow"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<TransformTiming> {
  static constexpr std::string_view member = "transform_timing";
  static constexpr std::string_view written[] = {"OwnUpdate", "CrossingTickResolve"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<TransformAttackState> {
  static constexpr std::string_view member = "transform_attack_state";
  // ResetAlways is entry 1 here and entry 0 in RetargetProgress. Copying an index between the two
  // laws would turn it into KeepUnlessResetTarget or KeepWhenDead.
  static constexpr std::string_view written[] = {"KeepUnlessResetTarget", "ResetAlways"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<DismountLeapStep> {
  static constexpr std::string_view member = "dismount_leap_step";
  static constexpr std::string_view written[] = {"RebindFirst", "Client15535LeapLandsFirst"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<DismountMountBirth> {
  static constexpr std::string_view member = "dismount_mount_birth";
  static constexpr std::string_view written[] = {"FittedOffset", "Client15535HeroPoint"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<DismountMountAcquire> {
  static constexpr std::string_view member = "dismount_mount_acquire";
  static constexpr std::string_view written[] = {"AtOnce", "Client15535EighthFrame"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<DismountMountHoldBody> {
  static constexpr std::string_view member = "dismount_mount_hold_body";
  static constexpr std::string_view written[] = {"Collides", "Client15535NoBody"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<TombMonsterStepScope> {
  static constexpr std::string_view member = "tomb_monster_step_scope";
  static constexpr std::string_view written[] = {"EveryPress", "Client15535TombStanding"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<DismountHopWater> {
  static constexpr std::string_view member = "dismount_hop_water";
  static constexpr std::string_view written[] = {"KeepWater", "Client15535LandRowCentre"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<TransformRedeploy> {
  static constexpr std::string_view member = "transform_redeploy";
  static constexpr std::string_view written[] = {"None", "NewRowDeployTime"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<FallGrounding> {
  static constexpr std::string_view member = "fall_grounding";
  static constexpr std::string_view written[] = {"StatusRebind", "Client15535LateKeptWalk"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<ParryHits> {
  static constexpr std::string_view member = "parry_hits";
  static constexpr std::string_view written[] = {"GroundMelee", "Melee"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<ParryPick> {
  static constexpr std::string_view member = "parry_pick";
  static constexpr std::string_view written[] = {"FirstCreatedAttacker", "LargestAmount"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<ParrySelf> {
  static constexpr std::string_view member = "parry_self";
  // None comes second, unlike in TransformRedeploy, so a missing parry_self means AttackRestart.
  // To have no effect on itself, a snapshot must write None.
  static constexpr std::string_view written[] = {"AttackRestart", "None"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<ParryCooldownStart> {
  static constexpr std::string_view member = "parry_cooldown_start";
  static constexpr std::string_view written[] = {"ParryTick", "LockEnd"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<ParryReadyAt> {
  static constexpr std::string_view member = "parry_ready_at";
  static constexpr std::string_view written[] = {"Spawn", "DeployEnd"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<SubActionsDelay> {
  static constexpr std::string_view member = "sub_actions_delay";
  static constexpr std::string_view written[] = {"FromGroupStart", "Cumulative"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<SubTickDelayRounding> {
  static constexpr std::string_view member = "sub_tick_delay_rounding";
  static constexpr std::string_view written[] = {"FloorFromCreation", "CeilToTick"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<TeamYDirection> {
  static constexpr std::string_view member = "team_y_direction";
  static constexpr std::string_view written[] = {"AgainstForward", "Forward"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<ChargeRangeUnit> {
  static constexpr std::string_view member = "charge_range_unit";
  // The same figure means ten times less in the second unit: 300 is 3 tiles in Centitiles and 0.3
  // tiles in Millitiles. That is a reason not to change the order of the names without the law.
  static constexpr std::string_view written[] = {"Centitiles", "Millitiles"};
  static constexpr int absent = REQUIRED;
};

template <>
struct LawNames<ChargeAccumulator> {
  static constexpr std::string_view member = "charge_accumulator";
  // Here a Client name stands at index 0, where other tables begin with a name that has no such
  // prefix. Since absent is REQUIRED, its first place does not make it a default.
  static constexpr std::string_view written[] = {"Client16402ProgressPermille", "WalkDeltaLength",
                                                 "WalkDeltaTowardTarget", "NetMoveLength",
                                                 "TimeMoving"};
  static constexpr int absent = REQUIRED;
};

template <>
struct LawNames<ChargeMultiplier> {
  // The key ends in _meaning, which the type's name does not show. ChargeStopRule and
  // ChargeLevelScaling also travel under keys that differ from their type names, so search for the
  // string when tracing a snapshot.
  static constexpr std::string_view member = "charge_multiplier_meaning";
  static constexpr std::string_view written[] = {"MovementWhenCharged", "MovementAlways",
                                                 "AccumulationRate"};
  static constexpr int absent = REQUIRED;
};

template <>
struct LawNames<ChargeStopRule> {
  static constexpr std::string_view member = "charge_progress_on_stop";
  static constexpr std::string_view written[] = {"Reset", "Hold"};
  static constexpr int absent = REQUIRED;
};

template <>
struct LawNames<ChargedHitTiming> {
  static constexpr std::string_view member = "charged_hit_timing";
  static constexpr std::string_view written[] = {"FirstAttackPassNoWindup", "AfterLoadTimeWindup"};
  static constexpr int absent = REQUIRED;
};

template <>
struct LawNames<ChargeLevelScaling> {
  static constexpr std::string_view member = "charge_special_level_scaling";
  static constexpr std::string_view written[] = {"ScaleSpecialBase", "TwiceScaledDamage"};
  // All six charge laws are REQUIRED, so a snapshot has to carry all six names. One left out is
  // not filled in from entry 0, which here would have been ScaleSpecialBase.
  static constexpr int absent = REQUIRED;
};

}  // namespace skirmosim::state
