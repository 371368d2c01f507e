/*
 * Gives each combat law type a set of compile-time strings, so that generic code can turn a law's
 * value into text and back by asking for the law's type alone. Every specialisation fills the same
 * three constants: member picks the law, written ties a variant's index to its name, and absent
 * holds the index to take when no name is given, or REQUIRED. Nothing here runs or holds state.
 * The tie between a table and its law is the order of its entries, which has to follow the order
 * of the variants in laws_combat.hpp.
 */
#pragma once
// Written names of the laws of the ledger section combat: the names a snapshot carries, entry i
// naming variant i, with the Calib member each law travels under.

#include "state/law_names_table.hpp"
#include "state/laws_combat.hpp"

namespace skirmosim::state {

// An explicit specialisation must be declared before anything makes the compiler instantiate
// LawNames<TowerLadder>; otherwise the program is ill-formed. Code that reads these names should
// therefore include the header first, and not rely on it arriving later through another include.
template <>
struct LawNames<TowerLadder> {
  // The view points at a string literal, which lives as long as the program, so copies of it own
  // nothing and do not dangle. A static constexpr data member is implicitly inline, so many
  // sources can include the header without a separate definition.
  static constexpr std::string_view member = "tower_ladder";
  // The array takes its length from its initialiser, here 2. A variant added to the law needs its
  // name added at the same index, and appending at the end leaves the existing indexes as they
  // are.
  static constexpr std::string_view written[] = {"GlobalsPercentPerLevelCompoundFloor",
                                                 "CommonCardLadder"};
  // REQUIRED takes the place of an index: neither ladder is assumed, so a snapshot has to name
  // one. Writing 0 instead would let a missing name pass as GlobalsPercentPerLevelCompoundFloor.
  static constexpr int absent = REQUIRED;
};

template <>
struct LawNames<CrownRounding> {
  static constexpr std::string_view member = "crown_rounding";
  // CeilKeptShare is 0, Floor is 1 and RoundHalfUp is 2. If the law's variants are reordered, this
  // list has to be reordered with them; were only one side changed, the text Floor would come to
  // stand for a different rounding.
  static constexpr std::string_view written[] = {"CeilKeptShare", "Floor", "RoundHalfUp"};
  static constexpr int absent = REQUIRED;
};

template <>
struct LawNames<AttackCycle> {
  static constexpr std::string_view member = "attack_cycle";
  static constexpr std::string_view written[] = {"ProgressCredit", "WindupLoadTime"};
  static constexpr int absent = REQUIRED;
};

template <>
struct LawNames<LoadTimerTargetLoss> {
  static constexpr std::string_view member = "load_timer_target_loss";
  static constexpr std::string_view written[] = {"RunsOn", "Client15535StandsAfterWalkLoss",
                                                 "Client15535StandsWhileHeld"};
  // The fallback is a position and not a name. Entry 0 is RunsOn, so moving another name to the
  // front would also change what a snapshot without this member means.
  static constexpr int absent = 0;
};

template <>
struct LawNames<LoadFirstHitLeave> {
  static constexpr std::string_view member = "load_first_hit_leave";
  // RunsOn is entry 0 of LoadTimerTargetLoss as well. A written name is unique only within its own
  // table, so it means nothing until the member name has told which law it belongs to.
  static constexpr std::string_view written[] = {"RunsOn", "Client15535WindupRefunded"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<LoadFirstHit> {
  // This text is also the beginning of load_first_hit_leave and load_first_hit_kill_wait, so
  // member names have to be matched whole. A prefix test could take either of those for this law.
  static constexpr std::string_view member = "load_first_hit";
  static constexpr std::string_view written[] = {"None", "LoadTimeFromDeployEnd"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<AttackCombo> {
  static constexpr std::string_view member = "attack_combo";
  static constexpr std::string_view written[] = {"NotRead", "SequenceAcrossTargets"};
  // A snapshot without this member means the same as one that spells out NotRead. The other
  // variant has to be asked for by writing SequenceAcrossTargets.
  static constexpr int absent = 0;
};

template <>
struct LawNames<VariableDamage> {
  static constexpr std::string_view member = "variable_damage";
  static constexpr std::string_view written[] = {"NotModelled", "AttackProgressStages"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<ReflectAttack> {
  static constexpr std::string_view member = "reflect_attack";
  static constexpr std::string_view written[] = {"NotRead", "ClientReflectStun"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<RetargetProgress> {
  static constexpr std::string_view member = "retarget_progress";
  // KeepWhenDead is the opening part of KeepWhenDeadOrInReach, so a lookup has to compare the full
  // length, as string_view equality does. A prefix test running from entry 0 would stop at entry 1
  // when given the text of entry 2.
  static constexpr std::string_view written[] = {"ResetAlways", "KeepWhenDead",
                                                 "KeepWhenDeadOrInReach"};
  static constexpr int absent = REQUIRED;
};

template <>
struct LawNames<CorpseSwitchReach> {
  static constexpr std::string_view member = "corpse_switch_reach";
  static constexpr std::string_view written[] = {"KeepsAny", "ClientInReachOnly"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<HeldShotTest> {
  static constexpr std::string_view member = "held_shot_test";
  static constexpr std::string_view written[] = {"Tested", "Client15535Untested"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<LaunchBeyondCancelRange> {
  static constexpr std::string_view member = "launch_beyond_cancel_range";
  static constexpr std::string_view written[] = {"Launched", "NotLaunched"};
  static constexpr int absent = 0;
};

// This is a law apart from LaunchBeyondCancelRange, so the launch and the damage are chosen
// separately. Two variants each make four pairs, among them Launched with NoDamage. Leaving both
// members out gives Launched with Damage.
template <>
struct LawNames<HitBeyondCancelRange> {
  static constexpr std::string_view member = "hit_beyond_cancel_range";
  static constexpr std::string_view written[] = {"Damage", "NoDamage"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<PostKillWait> {
  static constexpr std::string_view member = "post_kill_wait";
  static constexpr std::string_view written[] = {"None", "MeasuredList", "AttackFinish"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<DoomedReadInPass> {
  static constexpr std::string_view member = "doomed_read_in_pass";
  static constexpr std::string_view written[] = {"StartOfPass", "Client15535AtTurn"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<LoadFirstHitKillWait> {
  static constexpr std::string_view member = "load_first_hit_kill_wait";
  static constexpr std::string_view written[] = {"Waits", "Client15535Skipped"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<LostTargetSwing> {
  static constexpr std::string_view member = "lost_target_swing";
  static constexpr std::string_view written[] = {"Cancelled", "Client15535RunsOnInReach"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<PassKillChase> {
  static constexpr std::string_view member = "pass_kill_chase";
  // StartOfPass is the fallback of DoomedReadInPass too, but the two laws do not follow each
  // other. Writing Client15535AtTurn for that one leaves this one at StartOfPass until its own
  // member says otherwise.
  static constexpr std::string_view written[] = {"StartOfPass", "Client15535ChaserReadsPass"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<RetargetWaitReachLoss> {
  static constexpr std::string_view member = "retarget_wait_reach_loss";
  // Indexes run from 0 to 3. The last three names all speak of AfterReachLoss and differ in their
  // prefix or their ending, so a shortened or normalised name would no longer pick out one entry.
  static constexpr std::string_view written[] = {"KillOnly", "ClientAfterReachLoss",
                                                 "Client15535AfterReachLossCombo",
                                                 "Client15535AfterReachLossVariableRows"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<RetargetWaitWhileHeld> {
  static constexpr std::string_view member = "retarget_wait_while_held";
  static constexpr std::string_view written[] = {"RunsThrough", "ClientPaused"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<DeathDamageTick> {
  static constexpr std::string_view member = "death_damage_tick";
  static constexpr std::string_view written[] = {"NextTick", "Client15535DeathTick"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<DeathBlowVictimReap> {
  static constexpr std::string_view member = "death_blow_victim_reap";
  static constexpr std::string_view written[] = {"NextTick", "Client15535SameReap"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<KamikazeLaunchPass> {
  static constexpr std::string_view member = "kamikaze_launch_pass";
  static constexpr std::string_view written[] = {"Buffered", "Client15535GoneAtLaunch",
                                                 "Client15535LauncherReadsStart"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<KamikazeTime> {
  static constexpr std::string_view member = "kamikaze_time";
  static constexpr std::string_view written[] = {"FlatDrainToZero", "FlatDrainThenExpire",
                                                 "NotTaken"};
  // The one fallback in this header that is neither 0 nor REQUIRED: index 2 is NotTaken, the last
  // entry. Putting a new name at the front without raising this number to 3 would make a missing
  // member mean FlatDrainThenExpire, which would then sit at 2.
  static constexpr int absent = 2;
};

template <>
struct LawNames<FarShotSelectMoment> {
  static constexpr std::string_view member = "far_shot_select_moment";
  static constexpr std::string_view written[] = {"AsAttackSelect", "Client15535AtLoadStart"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<AttackSelectMoment> {
  static constexpr std::string_view member = "attack_select_moment";
  static constexpr std::string_view written[] = {"AtSwingStart", "AtFire"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<AttackSelectRange> {
  static constexpr std::string_view member = "attack_select_range";
  static constexpr std::string_view written[] = {"RangePlusBothRadii", "CentreDistance"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<HitSpeedBuff> {
  static constexpr std::string_view member = "hit_speed_buff";
  // None is entry 1 here but entry 0 in LoadFirstHit, PostKillWait, DashChainImmunity and
  // DashAttack. An index therefore cannot be carried from one law to another, and None is not a
  // synonym for the fallback.
  static constexpr std::string_view written[] = {"ProgressScaled", "None"};
  static constexpr int absent = REQUIRED;
};

template <>
struct LawNames<SpecialHook> {
  static constexpr std::string_view member = "special_hook";
  static constexpr std::string_view written[] = {"NotRead", "ClientHookDrag"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<HookLanding> {
  static constexpr std::string_view member = "hook_landing";
  static constexpr std::string_view written[] = {"OnVictim", "ClientHookPoint"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<DashChainPending> {
  static constexpr std::string_view member = "dash_chain_pending";
  // The comma between the two literals matters. C++ joins adjacent string literals, so without it
  // the array would hold one long name, and index 1 would lie outside it.
  static constexpr std::string_view written[] = {"WaitForGroundCharacter",
                                                 "ClientRunToCurrentTarget"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<DashChainAim> {
  static constexpr std::string_view member = "dash_chain_aim";
  static constexpr std::string_view written[] = {"TargetCentre", "Client15535GoalCell"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<DashRangeTargetPoint> {
  static constexpr std::string_view member = "dash_range_target_point";
  static constexpr std::string_view written[] = {"StartOfTick", "Client15535PassPoint"};
  static constexpr int absent = 0;
};

// Each dash_chain_ member has its own fallback. A snapshot that names only this one, as
// ClientNoTargetTwoTicks, still gets WaitForGroundCharacter, TargetCentre, Kept and None for the
// other four, so a full set of Client behaviour has to be written out member by member.
template <>
struct LawNames<DashChainEnd> {
  static constexpr std::string_view member = "dash_chain_end";
  static constexpr std::string_view written[] = {"KeepLastTarget", "ClientNoTargetTwoTicks"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<DashChainAttackCycle> {
  static constexpr std::string_view member = "dash_chain_attack_cycle";
  static constexpr std::string_view written[] = {"Kept", "ClientRestartFromLoad"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<HookBuildings> {
  static constexpr std::string_view member = "hook_buildings";
  static constexpr std::string_view written[] = {"TroopsOnly", "ClientPullSelf"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<HookDragRoute> {
  static constexpr std::string_view member = "hook_drag_route";
  // The digits are part of the text and differ here from the Client15535 names in the tables
  // around it. Bringing them into line would change the written name, and a snapshot holding
  // Client16402Dropped would no longer match an entry.
  static constexpr std::string_view written[] = {"Kept", "Client16402Dropped"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<HookRelease> {
  static constexpr std::string_view member = "hook_release";
  static constexpr std::string_view written[] = {"FreeNextTick", "ClientIdleTick"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<DeployProjectile> {
  static constexpr std::string_view member = "deploy_projectile";
  // The closing 2 of ClientOnLandingActionAt2 belongs to the text; it is the place in the list
  // that gives the name index 2. The name also begins with the whole of entry 1, so here too only
  // a full comparison tells them apart.
  static constexpr std::string_view written[] = {"NotRead", "ClientOnLanding",
                                                 "ClientOnLandingActionAt2"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<MultipleTargets> {
  static constexpr std::string_view member = "multiple_targets";
  static constexpr std::string_view written[] = {"NotRead", "ClientBoltsPerTarget"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<CustomFirstProjectile> {
  static constexpr std::string_view member = "custom_first_projectile";
  static constexpr std::string_view written[] = {"NotRead", "ClientFirstOfVolley"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<CageCaptiveShots> {
  static constexpr std::string_view member = "cage_captive_shots";
  // Both names join two choices: AfterShots goes with HiddenOnSnap, and BeforeShots with
  // HiddenAfterSnap. The mixed pairs cannot be written with these entries; each would need a new
  // variant in the law as well as a new name here.
  static constexpr std::string_view written[] = {"AfterShotsHiddenOnSnap",
                                                 "Client15535BeforeShotsHiddenAfterSnap"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<CageReleaseScan> {
  static constexpr std::string_view member = "cage_release_scan";
  static constexpr std::string_view written[] = {"Stunned", "Client15535ScansWhileHeld"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<GuardChargeStep> {
  static constexpr std::string_view member = "guard_charge_step";
  static constexpr std::string_view written[] = {"Rescaled", "Client15535SubstepsToAim"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<RampGraceMove> {
  static constexpr std::string_view member = "ramp_grace_move";
  static constexpr std::string_view written[] = {"PointChanged", "Client15535OwnWalk"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<RampStunRestart> {
  static constexpr std::string_view member = "ramp_stun_restart";
  static constexpr std::string_view written[] = {"Paused", "Client15535Restart"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<SiegeResetHold> {
  static constexpr std::string_view member = "siege_reset_hold";
  static constexpr std::string_view written[] = {"NextTick", "Client15535TwoTickHold"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<DashChainImmunity> {
  static constexpr std::string_view member = "dash_chain_immunity";
  static constexpr std::string_view written[] = {"None", "Client15535WholeChain"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<EvoChainShotLaunch> {
  static constexpr std::string_view member = "evo_chain_shot_launch";
  // The later tick is entry 1 here, while plain NextTick is entry 0 in SiegeResetHold and
  // EvoChainHopFirstStep. Leaving this member out gives FireTick, so the delay has to be asked for
  // by name.
  static constexpr std::string_view written[] = {"FireTick", "Client15535NextTick"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<WarpHiding> {
  static constexpr std::string_view member = "warp_hiding";
  static constexpr std::string_view written[] = {"Arrival", "Client15535FirstStep"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<NetLaunch> {
  static constexpr std::string_view member = "net_launch";
  static constexpr std::string_view written[] = {"ExtraAndWait", "Client15535EdgeNextTick"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<NetCastWindow> {
  static constexpr std::string_view member = "net_cast_window";
  static constexpr std::string_view written[] = {"TargetHold", "Client15535ShotWindow"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<NetInitialCooldown> {
  static constexpr std::string_view member = "net_initial_cooldown";
  static constexpr std::string_view written[] = {"AfterDeploy", "Client15535FromCreation"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<EvoChainHopReach> {
  static constexpr std::string_view member = "evo_chain_hop_reach";
  static constexpr std::string_view written[] = {"Inclusive", "Client15535Strict"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<EvoChainHopFirstStep> {
  static constexpr std::string_view member = "evo_chain_hop_first_step";
  static constexpr std::string_view written[] = {"NextTick", "Client15535CreationTick"};
  static constexpr int absent = 0;
};

// Reach, first step and wait of the hop are three separate laws with two variants each, which
// makes eight combinations. With all three members left out the result is Inclusive, NextTick and
// AtOnce.
template <>
struct LawNames<EvoChainHopWait> {
  static constexpr std::string_view member = "evo_chain_hop_wait";
  static constexpr std::string_view written[] = {"AtOnce", "Client15535TwoTicks"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<DashAttack> {
  static constexpr std::string_view member = "dash_attack";
  static constexpr std::string_view written[] = {"None", "ClientDash"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<TimedJumpBlowStop> {
  static constexpr std::string_view member = "timed_jump_blow_stop";
  static constexpr std::string_view written[] = {"FliesToGoal", "Client15535StopsAtBlow"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<DashFirstSightTrigger> {
  static constexpr std::string_view member = "dash_first_sight_trigger";
  static constexpr std::string_view written[] = {"NextTick", "FirstSightTick"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<DashPushback> {
  static constexpr std::string_view member = "dash_pushback";
  static constexpr std::string_view written[] = {"NotRead", "ClientLadderFromLanding"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<LaunchPastTarget> {
  static constexpr std::string_view member = "launch_past_target";
  static constexpr std::string_view written[] = {"Clamped", "Client15535HomingUnclamped"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<ProjectileLaunch> {
  static constexpr std::string_view member = "projectile_launch";
  static constexpr std::string_view written[] = {"StartRadiusNextTick", "AttackerCentreSameTick"};
  // Like TowerLadder, CrownRounding, AttackCycle, RetargetProgress and HitSpeedBuff, this law has
  // no fallback. Each of its names fixes both a starting point and a tick, so a snapshot has to
  // settle the two together.
  static constexpr int absent = REQUIRED;
};

template <>
struct LawNames<ProjectileYOffset> {
  static constexpr std::string_view member = "projectile_y_offset";
  static constexpr std::string_view written[] = {"NotRead", "ClientForwardY"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<SpawnProjectile> {
  static constexpr std::string_view member = "spawn_projectile";
  static constexpr std::string_view written[] = {"NotRead", "ClientSparkFan"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<NonHomingAim> {
  static constexpr std::string_view member = "non_homing_aim";
  static constexpr std::string_view written[] = {"FollowsTarget", "FixedAtFire"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<RandomDelayStream> {
  static constexpr std::string_view member = "random_delay_stream";
  static constexpr std::string_view written[] = {"EngineOwn", "Client15535BattleStream"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<StraightShotBuildingReach> {
  static constexpr std::string_view member = "straight_shot_building_reach";
  static constexpr std::string_view written[] = {"Circle", "Client15535RoundedSquare"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<DirectHitBuffCountdown> {
  static constexpr std::string_view member = "direct_hit_buff_countdown";
  static constexpr std::string_view written[] = {"ResolveLanding", "Client15535LandingTick"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<SpinBegin> {
  static constexpr std::string_view member = "spin_begin";
  static constexpr std::string_view written[] = {"PressTick", "Client15535NextTick"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<ProjectileCollisions> {
  static constexpr std::string_view member = "projectile_collisions";
  static constexpr std::string_view written[] = {"NotRead", "ClientColumns"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<MultipleProjectiles> {
  static constexpr std::string_view member = "multiple_projectiles";
  // One is the name of entry 0 and not a number: index 0 is written as One and index 1 as
  // ClientFan. Code that reads the text must not parse it as a count.
  static constexpr std::string_view written[] = {"One", "ClientFan"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<RangeProjectile> {
  static constexpr std::string_view member = "range_projectile";
  static constexpr std::string_view written[] = {"ToTarget", "StraightToRange"};
  static constexpr int absent = 0;
};

// The order of these structs carries no meaning, since each is found by its type. The order that
// counts is that of all_law_names(), whose entry i has to belong to the law of all_laws()[i], so a
// new law needs both a table and the matching place there.
template <>
struct LawNames<ProjectileStep> {
  static constexpr std::string_view member = "projectile_step";
  static constexpr std::string_view written[] = {"FractionCarry", "ClientNativeTruncated"};
  static constexpr int absent = 0;
};

}  // namespace skirmosim::state
