#pragma once
// Laws of the ledger section combat: attacks, damage, projectiles and card attacks.
// Variants are declared in the order of their ledger texts; the order is a stored contract.

#include "state/law_table.hpp"

namespace skirmosim::state {

// How crown tower hitpoints rise with level: the globals percent per level compounded and floored,
// or the common card ladder.
enum class TowerLadder : std::uint8_t { GlobalsPercentPerLevelCompoundFloor, CommonCardLadder };
template <>
struct Law<TowerLadder> {
  static constexpr std::string_view name = "TowerLadder";
  static constexpr LedgerKey key{"combat", "TOWER_HITPOINT_LADDER", "regime"};
  static constexpr LawVariant variants[] = {{"globals_percent_per_level_compound_floor"},
                                            {"common_card_ladder"}};
  static constexpr TowerLadder shipped = TowerLadder::GlobalsPercentPerLevelCompoundFloor;
};

// How the damage that a crown tower takes is rounded: ceiling of the kept share, floor, or half up.
enum class CrownRounding : std::uint8_t { CeilKeptShare, Floor, RoundHalfUp };
template <>
struct Law<CrownRounding> {
  static constexpr std::string_view name = "CrownRounding";
  static constexpr LedgerKey key{"combat", "CROWN_TOWER_DAMAGE_ROUNDING"};
  static constexpr LawVariant variants[] = {{"ceil_kept_share"}, {"floor"}, {"round_half_up"}};
  static constexpr CrownRounding shipped = CrownRounding::CeilKeptShare;
};

// The attack cycle: credited progress, or a windup of the load time.
enum class AttackCycle : std::uint8_t { ProgressCredit, WindupLoadTime };
template <>
struct Law<AttackCycle> {
  static constexpr std::string_view name = "AttackCycle";
  static constexpr LedgerKey key{"combat", "ATTACK_CYCLE"};
  static constexpr LawVariant variants[] = {{"progress_credit"}, {"windup_load_time"}};
  static constexpr AttackCycle shipped = AttackCycle::ProgressCredit;
};

// What the load timer does when the target is lost: runs on, or stands after a walk loss or while
// held.
enum class LoadTimerTargetLoss : std::uint8_t {
  RunsOn,
  Client15535StandsAfterWalkLoss,
  Client15535StandsWhileHeld
};
template <>
struct Law<LoadTimerTargetLoss> {
  static constexpr std::string_view name = "LoadTimerTargetLoss";
  static constexpr LedgerKey key{"combat", "LOAD_TIMER_TARGET_LOSS"};
  static constexpr LawVariant variants[] = {
      {"runs_on"}, {"client15535_stands_after_walk_loss"}, {"client15535_stands_while_held"}};
  static constexpr LoadTimerTargetLoss shipped = LoadTimerTargetLoss::RunsOn;
};

// Whether the load runs on when a unit leaves before its first hit, or its windup is refunded.
enum class LoadFirstHitLeave : std::uint8_t { RunsOn, Client15535WindupRefunded };
template <>
struct Law<LoadFirstHitLeave> {
  static constexpr std::string_view name = "LoadFirstHitLeave";
  static constexpr LedgerKey key{"combat", "LOAD_FIRST_HIT_LEAVE"};
  static constexpr LawVariant variants[] = {{"runs_on"}, {"client15535_windup_refunded"}};
  static constexpr LoadFirstHitLeave shipped = LoadFirstHitLeave::RunsOn;
};

// Whether the first hit waits the load time from the end of the deploy.
enum class LoadFirstHit : std::uint8_t { None, LoadTimeFromDeployEnd };
template <>
struct Law<LoadFirstHit> {
  static constexpr std::string_view name = "LoadFirstHit";
  static constexpr LedgerKey key{"combat", "LOAD_FIRST_HIT"};
  static constexpr LawVariant variants[] = {{"none"}, {"load_time_from_deploy_end"}};
  static constexpr LoadFirstHit shipped = LoadFirstHit::LoadTimeFromDeployEnd;
};

// Whether attack combos are read, the sequence running across targets.
enum class AttackCombo : std::uint8_t { NotRead, SequenceAcrossTargets };
template <>
struct Law<AttackCombo> {
  static constexpr std::string_view name = "AttackCombo";
  static constexpr LedgerKey key{"combat", "ATTACK_COMBO"};
  static constexpr LawVariant variants[] = {{"not_read"}, {"client15535_sequence_across_targets"}};
  static constexpr AttackCombo shipped = AttackCombo::SequenceAcrossTargets;
};

// Whether variable damage is modelled, in stages of attack progress.
enum class VariableDamage : std::uint8_t { NotModelled, AttackProgressStages };
template <>
struct Law<VariableDamage> {
  static constexpr std::string_view name = "VariableDamage";
  static constexpr LedgerKey key{"combat", "VARIABLE_DAMAGE"};
  static constexpr LawVariant variants[] = {{"not_modelled"},
                                            {"client16402_attack_progress_stages"}};
  static constexpr VariableDamage shipped = VariableDamage::AttackProgressStages;
};

// Whether a reflected attack is read, with its stun.
enum class ReflectAttack : std::uint8_t { NotRead, ClientReflectStun };
template <>
struct Law<ReflectAttack> {
  static constexpr std::string_view name = "ReflectAttack";
  static constexpr LedgerKey key{"combat", "REFLECT_ATTACK"};
  static constexpr LawVariant variants[] = {{"not_read"}, {"client_reflect_stun"}};
  static constexpr ReflectAttack shipped = ReflectAttack::ClientReflectStun;
};

// When attack progress survives a retarget: reset always, kept when the target died, or kept when
// it died or is in reach.
enum class RetargetProgress : std::uint8_t { ResetAlways, KeepWhenDead, KeepWhenDeadOrInReach };
template <>
struct Law<RetargetProgress> {
  static constexpr std::string_view name = "RetargetProgress";
  static constexpr LedgerKey key{"combat", "RETARGET_PROGRESS"};
  static constexpr LawVariant variants[] = {
      {"reset_always"}, {"keep_when_dead"}, {"keep_when_dead_or_in_reach"}};
  static constexpr RetargetProgress shipped = RetargetProgress::KeepWhenDeadOrInReach;
};

// Which new target a unit may switch to after its target dies: any, or only one in reach.
enum class CorpseSwitchReach : std::uint8_t { KeepsAny, ClientInReachOnly };
template <>
struct Law<CorpseSwitchReach> {
  static constexpr std::string_view name = "CorpseSwitchReach";
  static constexpr LedgerKey key{"combat", "CORPSE_SWITCH_REACH"};
  static constexpr LawVariant variants[] = {{"keeps_any"}, {"client_in_reach_only"}};
  static constexpr CorpseSwitchReach shipped = CorpseSwitchReach::ClientInReachOnly;
};

// Whether a shot held back by a random delay tests for hits while it stands.
enum class HeldShotTest : std::uint8_t { Tested, Client15535Untested };
template <>
struct Law<HeldShotTest> {
  static constexpr std::string_view name = "HeldShotTest";
  static constexpr LedgerKey key{"combat", "HELD_SHOT_TEST"};
  static constexpr LawVariant variants[] = {{"tested"}, {"client15535_untested"}};
  static constexpr HeldShotTest shipped = HeldShotTest::Tested;
};

// Whether a shot is launched at a target beyond the cancel range.
enum class LaunchBeyondCancelRange : std::uint8_t { Launched, NotLaunched };
template <>
struct Law<LaunchBeyondCancelRange> {
  static constexpr std::string_view name = "LaunchBeyondCancelRange";
  static constexpr LedgerKey key{"combat", "LAUNCH_BEYOND_CANCEL_RANGE"};
  static constexpr LawVariant variants[] = {{"launched"}, {"not_launched"}};
  static constexpr LaunchBeyondCancelRange shipped = LaunchBeyondCancelRange::NotLaunched;
};

// Whether a hit on a target beyond the cancel range does damage.
enum class HitBeyondCancelRange : std::uint8_t { Damage, NoDamage };
template <>
struct Law<HitBeyondCancelRange> {
  static constexpr std::string_view name = "HitBeyondCancelRange";
  static constexpr LedgerKey key{"combat", "HIT_BEYOND_CANCEL_RANGE"};
  static constexpr LawVariant variants[] = {{"damage"}, {"no_damage"}};
  static constexpr HitBeyondCancelRange shipped = HitBeyondCancelRange::NoDamage;
};

// The wait before a retarget after a kill: none, a measured list of units, or until the attack
// finishes.
enum class PostKillWait : std::uint8_t { None, MeasuredList, AttackFinish };
template <>
struct Law<PostKillWait> {
  static constexpr std::string_view name = "PostKillWait";
  static constexpr LedgerKey key{"combat", "POST_KILL_RETARGET_WAIT", "arm"};
  static constexpr LawVariant variants[] = {
      {"none"}, {"client16402_measured_list"}, {"client16402_attack_finish"}};
  static constexpr PostKillWait shipped = PostKillWait::AttackFinish;
};

// When the doomed state is read within a pass: at its start, or at each unit's turn.
enum class DoomedReadInPass : std::uint8_t { StartOfPass, Client15535AtTurn };
template <>
struct Law<DoomedReadInPass> {
  static constexpr std::string_view name = "DoomedReadInPass";
  static constexpr LedgerKey key{"combat", "DOOMED_READ_IN_PASS"};
  static constexpr LawVariant variants[] = {{"start_of_pass"}, {"client15535_at_turn"}};
  static constexpr DoomedReadInPass shipped = DoomedReadInPass::StartOfPass;
};

// Whether the first hit after a kill waits, or the wait is skipped.
enum class LoadFirstHitKillWait : std::uint8_t { Waits, Client15535Skipped };
template <>
struct Law<LoadFirstHitKillWait> {
  static constexpr std::string_view name = "LoadFirstHitKillWait";
  static constexpr LedgerKey key{"combat", "LOAD_FIRST_HIT_KILL_WAIT"};
  static constexpr LawVariant variants[] = {{"waits"}, {"client15535_skipped"}};
  static constexpr LoadFirstHitKillWait shipped = LoadFirstHitKillWait::Waits;
};

// What a swing at a lost target does: is cancelled, or runs on while in reach.
enum class LostTargetSwing : std::uint8_t { Cancelled, Client15535RunsOnInReach };
template <>
struct Law<LostTargetSwing> {
  static constexpr std::string_view name = "LostTargetSwing";
  static constexpr LedgerKey key{"combat", "LOST_TARGET_SWING"};
  static constexpr LawVariant variants[] = {{"cancelled"}, {"client15535_runs_on_in_reach"}};
  static constexpr LostTargetSwing shipped = LostTargetSwing::Cancelled;
};

// Under the sequential strike order, whether a kill earlier in the pass reaches later attackers on
// the next tick, or within the pass.
enum class PassKillChase : std::uint8_t { StartOfPass, Client15535ChaserReadsPass };
template <>
struct Law<PassKillChase> {
  static constexpr std::string_view name = "PassKillChase";
  static constexpr LedgerKey key{"combat", "PASS_KILL_CHASE"};
  static constexpr LawVariant variants[] = {{"start_of_pass"}, {"client15535_chaser_reads_pass"}};
  static constexpr PassKillChase shipped = PassKillChase::StartOfPass;
};

// When the retarget wait applies: after a kill only, or also after a loss of reach (plain, for
// combos, or for variable-damage rows).
enum class RetargetWaitReachLoss : std::uint8_t {
  KillOnly,
  ClientAfterReachLoss,
  Client15535AfterReachLossCombo,
  Client15535AfterReachLossVariableRows
};
template <>
struct Law<RetargetWaitReachLoss> {
  static constexpr std::string_view name = "RetargetWaitReachLoss";
  static constexpr LedgerKey key{"combat", "RETARGET_WAIT_REACH_LOSS"};
  static constexpr LawVariant variants[] = {{"kill_only"},
                                            {"client_after_reach_loss"},
                                            {"client15535_after_reach_loss_combo"},
                                            {"client15535_after_reach_loss_variable_rows"}};
  static constexpr RetargetWaitReachLoss shipped = RetargetWaitReachLoss::ClientAfterReachLoss;
};

// Whether the retarget wait runs through while held, or pauses.
enum class RetargetWaitWhileHeld : std::uint8_t { RunsThrough, ClientPaused };
template <>
struct Law<RetargetWaitWhileHeld> {
  static constexpr std::string_view name = "RetargetWaitWhileHeld";
  static constexpr LedgerKey key{"combat", "RETARGET_WAIT_WHILE_HELD"};
  static constexpr LawVariant variants[] = {{"runs_through"}, {"client_paused"}};
  static constexpr RetargetWaitWhileHeld shipped = RetargetWaitWhileHeld::ClientPaused;
};

// When death damage lands: on the next tick, or on the death tick.
enum class DeathDamageTick : std::uint8_t { NextTick, Client15535DeathTick };
template <>
struct Law<DeathDamageTick> {
  static constexpr std::string_view name = "DeathDamageTick";
  static constexpr LedgerKey key{"combat", "DEATH_DAMAGE_TICK"};
  static constexpr LawVariant variants[] = {{"next_tick"}, {"client15535_death_tick"}};
  static constexpr DeathDamageTick shipped = DeathDamageTick::NextTick;
};

// When a death blow's victim is reaped: on the next tick, or in the same reap.
enum class DeathBlowVictimReap : std::uint8_t { NextTick, Client15535SameReap };
template <>
struct Law<DeathBlowVictimReap> {
  static constexpr std::string_view name = "DeathBlowVictimReap";
  static constexpr LedgerKey key{"combat", "DEATH_BLOW_VICTIM_REAP"};
  static constexpr LawVariant variants[] = {{"next_tick"}, {"client15535_same_reap"}};
  static constexpr DeathBlowVictimReap shipped = DeathBlowVictimReap::NextTick;
};

// How a kamikaze launch sits in the pass: buffered, gone at launch, or the launcher reads the
// start.
enum class KamikazeLaunchPass : std::uint8_t {
  Buffered,
  Client15535GoneAtLaunch,
  Client15535LauncherReadsStart
};
template <>
struct Law<KamikazeLaunchPass> {
  static constexpr std::string_view name = "KamikazeLaunchPass";
  static constexpr LedgerKey key{"combat", "KAMIKAZE_LAUNCH_PASS"};
  static constexpr LawVariant variants[] = {
      {"buffered"}, {"client15535_gone_at_launch"}, {"client15535_launcher_reads_start"}};
  static constexpr KamikazeLaunchPass shipped = KamikazeLaunchPass::Buffered;
};

// How a kamikaze unit's hitpoints drain after its first fire: flat to zero, flat then expiring, or
// not at all.
enum class KamikazeTime : std::uint8_t { FlatDrainToZero, FlatDrainThenExpire, NotTaken };
template <>
struct Law<KamikazeTime> {
  static constexpr std::string_view name = "KamikazeTime";
  static constexpr LedgerKey key{"combat", "KAMIKAZE_TIME"};
  static constexpr LawVariant variants[] = {
      {"flat_drain_to_zero"}, {"flat_drain_then_expire"}, {"not_taken"}};
  static constexpr KamikazeTime shipped = KamikazeTime::FlatDrainToZero;
};

// When a far shot selects its target: as the attack selects, or at the start of the load.
enum class FarShotSelectMoment : std::uint8_t { AsAttackSelect, Client15535AtLoadStart };
template <>
struct Law<FarShotSelectMoment> {
  static constexpr std::string_view name = "FarShotSelectMoment";
  static constexpr LedgerKey key{"combat", "FAR_SHOT_SELECT_MOMENT"};
  static constexpr LawVariant variants[] = {{"as_attack_select"}, {"client15535_at_load_start"}};
  static constexpr FarShotSelectMoment shipped = FarShotSelectMoment::AsAttackSelect;
};

// When an attack selects its target: at the start of the swing, or at the fire.
enum class AttackSelectMoment : std::uint8_t { AtSwingStart, AtFire };
template <>
struct Law<AttackSelectMoment> {
  static constexpr std::string_view name = "AttackSelectMoment";
  static constexpr LedgerKey key{"combat", "ATTACK_SELECT_MOMENT"};
  static constexpr LawVariant variants[] = {{"at_swing_start"}, {"at_fire"}};
  static constexpr AttackSelectMoment shipped = AttackSelectMoment::AtSwingStart;
};

// The range in which an attack selects: range plus both radii, or centre distance.
enum class AttackSelectRange : std::uint8_t { RangePlusBothRadii, CentreDistance };
template <>
struct Law<AttackSelectRange> {
  static constexpr std::string_view name = "AttackSelectRange";
  static constexpr LedgerKey key{"combat", "ATTACK_SELECT_RANGE"};
  static constexpr LawVariant variants[] = {{"range_plus_both_radii"}, {"centre_distance"}};
  static constexpr AttackSelectRange shipped = AttackSelectRange::RangePlusBothRadii;
};

// Whether a hit speed buff scales the attack progress, or does nothing.
enum class HitSpeedBuff : std::uint8_t { ProgressScaled, None };
template <>
struct Law<HitSpeedBuff> {
  static constexpr std::string_view name = "HitSpeedBuff";
  static constexpr LedgerKey key{"combat", "HIT_SPEED_BUFF"};
  static constexpr LawVariant variants[] = {{"progress_scaled"}, {"none"}};
  static constexpr HitSpeedBuff shipped = HitSpeedBuff::ProgressScaled;
};

// Whether a hook attack is read, dragging its victim.
enum class SpecialHook : std::uint8_t { NotRead, ClientHookDrag };
template <>
struct Law<SpecialHook> {
  static constexpr std::string_view name = "SpecialHook";
  static constexpr LedgerKey key{"combat", "SPECIAL_HOOK"};
  static constexpr LawVariant variants[] = {{"not_read"}, {"client_hook_drag"}};
  static constexpr SpecialHook shipped = SpecialHook::ClientHookDrag;
};

// Where a hooked unit lands: on its victim, or at the hook point.
enum class HookLanding : std::uint8_t { OnVictim, ClientHookPoint };
template <>
struct Law<HookLanding> {
  static constexpr std::string_view name = "HookLanding";
  static constexpr LedgerKey key{"combat", "HOOK_LANDING"};
  static constexpr LawVariant variants[] = {{"on_victim"}, {"client_hook_point"}};
  static constexpr HookLanding shipped = HookLanding::ClientHookPoint;
};

// What a unit with a pending dash chain does: waits for a ground character, or runs to its current
// target.
enum class DashChainPending : std::uint8_t { WaitForGroundCharacter, ClientRunToCurrentTarget };
template <>
struct Law<DashChainPending> {
  static constexpr std::string_view name = "DashChainPending";
  static constexpr LedgerKey key{"combat", "DASH_CHAIN_PENDING"};
  static constexpr LawVariant variants[] = {{"wait_for_ground_character"},
                                            {"client15535_run_to_current_target"}};
  static constexpr DashChainPending shipped = DashChainPending::ClientRunToCurrentTarget;
};

// Where a chained dash aims: the target's centre, or its goal cell.
enum class DashChainAim : std::uint8_t { TargetCentre, Client15535GoalCell };
template <>
struct Law<DashChainAim> {
  static constexpr std::string_view name = "DashChainAim";
  static constexpr LedgerKey key{"combat", "DASH_CHAIN_AIM"};
  static constexpr LawVariant variants[] = {{"target_centre"}, {"client15535_goal_cell"}};
  static constexpr DashChainAim shipped = DashChainAim::TargetCentre;
};

// Which target point judges a dash's range: the start of the tick, or the pass point.
enum class DashRangeTargetPoint : std::uint8_t { StartOfTick, Client15535PassPoint };
template <>
struct Law<DashRangeTargetPoint> {
  static constexpr std::string_view name = "DashRangeTargetPoint";
  static constexpr LedgerKey key{"combat", "DASH_RANGE_TARGET_POINT"};
  static constexpr LawVariant variants[] = {{"start_of_tick"}, {"client15535_pass_point"}};
  static constexpr DashRangeTargetPoint shipped = DashRangeTargetPoint::StartOfTick;
};

// How a dash chain ends: keeps its last target, or stands two ticks without a target.
enum class DashChainEnd : std::uint8_t { KeepLastTarget, ClientNoTargetTwoTicks };
template <>
struct Law<DashChainEnd> {
  static constexpr std::string_view name = "DashChainEnd";
  static constexpr LedgerKey key{"combat", "DASH_CHAIN_END"};
  static constexpr LawVariant variants[] = {{"keep_last_target"},
                                            {"client15535_no_target_two_ticks"}};
  static constexpr DashChainEnd shipped = DashChainEnd::ClientNoTargetTwoTicks;
};

// Whether the attack cycle runs on through a dash chain or restarts from the load.
enum class DashChainAttackCycle : std::uint8_t { Kept, ClientRestartFromLoad };
template <>
struct Law<DashChainAttackCycle> {
  static constexpr std::string_view name = "DashChainAttackCycle";
  static constexpr LedgerKey key{"combat", "DASH_CHAIN_ATTACK_CYCLE"};
  static constexpr LawVariant variants[] = {{"kept"}, {"client15535_restart_from_load"}};
  static constexpr DashChainAttackCycle shipped = DashChainAttackCycle::ClientRestartFromLoad;
};

// What a hook does at a building: hooks troops only, or pulls the hooking unit itself.
enum class HookBuildings : std::uint8_t { TroopsOnly, ClientPullSelf };
template <>
struct Law<HookBuildings> {
  static constexpr std::string_view name = "HookBuildings";
  static constexpr LedgerKey key{"combat", "HOOK_BUILDINGS"};
  static constexpr LawVariant variants[] = {{"troops_only"}, {"client_pull_self"}};
  static constexpr HookBuildings shipped = HookBuildings::ClientPullSelf;
};

// Whether a dragged unit's route stays or is dropped.
enum class HookDragRoute : std::uint8_t { Kept, Client16402Dropped };
template <>
struct Law<HookDragRoute> {
  static constexpr std::string_view name = "HookDragRoute";
  static constexpr LedgerKey key{"combat", "HOOK_DRAG_ROUTE"};
  static constexpr LawVariant variants[] = {{"kept"}, {"client16402_dropped"}};
  static constexpr HookDragRoute shipped = HookDragRoute::Client16402Dropped;
};

// When a hooked unit is released: free on the next tick, or after an idle tick.
enum class HookRelease : std::uint8_t { FreeNextTick, ClientIdleTick };
template <>
struct Law<HookRelease> {
  static constexpr std::string_view name = "HookRelease";
  static constexpr LedgerKey key{"combat", "HOOK_RELEASE"};
  static constexpr LawVariant variants[] = {{"free_next_tick"}, {"client_idle_tick"}};
  static constexpr HookRelease shipped = HookRelease::ClientIdleTick;
};

// Whether a projectile on deploy is read: on landing, or on landing with the action at 2.
enum class DeployProjectile : std::uint8_t { NotRead, ClientOnLanding, ClientOnLandingActionAt2 };
template <>
struct Law<DeployProjectile> {
  static constexpr std::string_view name = "DeployProjectile";
  static constexpr LedgerKey key{"combat", "DEPLOY_PROJECTILE"};
  static constexpr LawVariant variants[] = {
      {"not_read"}, {"client_on_landing"}, {"client_on_landing_action_at_2"}};
  static constexpr DeployProjectile shipped = DeployProjectile::ClientOnLandingActionAt2;
};

// Whether multiple targets are read, with bolts per target.
enum class MultipleTargets : std::uint8_t { NotRead, ClientBoltsPerTarget };
template <>
struct Law<MultipleTargets> {
  static constexpr std::string_view name = "MultipleTargets";
  static constexpr LedgerKey key{"combat", "MULTIPLE_TARGETS"};
  static constexpr LawVariant variants[] = {{"not_read"}, {"client_bolts_per_target"}};
  static constexpr MultipleTargets shipped = MultipleTargets::ClientBoltsPerTarget;
};

// Whether a custom first projectile is read, for the first of a volley.
enum class CustomFirstProjectile : std::uint8_t { NotRead, ClientFirstOfVolley };
template <>
struct Law<CustomFirstProjectile> {
  static constexpr std::string_view name = "CustomFirstProjectile";
  static constexpr LedgerKey key{"combat", "CUSTOM_FIRST_PROJECTILE"};
  static constexpr LawVariant variants[] = {{"not_read"}, {"client_first_of_volley"}};
  static constexpr CustomFirstProjectile shipped = CustomFirstProjectile::ClientFirstOfVolley;
};

// Whether the cage runs after the shots step with its captive hidden on the snap, or before them
// with the captive hidden after the snap.
enum class CageCaptiveShots : std::uint8_t {
  AfterShotsHiddenOnSnap,
  Client15535BeforeShotsHiddenAfterSnap
};
template <>
struct Law<CageCaptiveShots> {
  static constexpr std::string_view name = "CageCaptiveShots";
  static constexpr LedgerKey key{"combat", "CAGE_CAPTIVE_SHOTS"};
  static constexpr LawVariant variants[] = {{"after_shots_hidden_on_snap"},
                                            {"client15535_before_shots_hidden_after_snap"}};
  static constexpr CageCaptiveShots shipped = CageCaptiveShots::AfterShotsHiddenOnSnap;
};

// What a released captive does: stunned, or scans while held.
enum class CageReleaseScan : std::uint8_t { Stunned, Client15535ScansWhileHeld };
template <>
struct Law<CageReleaseScan> {
  static constexpr std::string_view name = "CageReleaseScan";
  static constexpr LedgerKey key{"combat", "CAGE_RELEASE_SCAN"};
  static constexpr LawVariant variants[] = {{"stunned"}, {"client15535_scans_while_held"}};
  static constexpr CageReleaseScan shipped = CageReleaseScan::Stunned;
};

// How a guard's charge step is taken: rescaled, or in sub-steps to the aim.
enum class GuardChargeStep : std::uint8_t { Rescaled, Client15535SubstepsToAim };
template <>
struct Law<GuardChargeStep> {
  static constexpr std::string_view name = "GuardChargeStep";
  static constexpr LedgerKey key{"combat", "GUARD_CHARGE_STEP"};
  static constexpr LawVariant variants[] = {{"rescaled"}, {"client15535_substeps_to_aim"}};
  static constexpr GuardChargeStep shipped = GuardChargeStep::Rescaled;
};

// When a ramping unit's grace runs down: on every tick its point changed, or only on ticks its own
// walk stepped.
enum class RampGraceMove : std::uint8_t { PointChanged, Client15535OwnWalk };
template <>
struct Law<RampGraceMove> {
  static constexpr std::string_view name = "RampGraceMove";
  static constexpr LedgerKey key{"combat", "RAMP_GRACE_MOVE"};
  static constexpr LawVariant variants[] = {{"point_changed"}, {"client15535_own_walk"}};
  static constexpr RampGraceMove shipped = RampGraceMove::PointChanged;
};

// What a stun does to a ramp: pauses it, or restarts it.
enum class RampStunRestart : std::uint8_t { Paused, Client15535Restart };
template <>
struct Law<RampStunRestart> {
  static constexpr std::string_view name = "RampStunRestart";
  static constexpr LedgerKey key{"combat", "RAMP_STUN_RESTART"};
  static constexpr LawVariant variants[] = {{"paused"}, {"client15535_restart"}};
  static constexpr RampStunRestart shipped = RampStunRestart::Paused;
};

// How long a siege reset holds: until the next tick, or two ticks.
enum class SiegeResetHold : std::uint8_t { NextTick, Client15535TwoTickHold };
template <>
struct Law<SiegeResetHold> {
  static constexpr std::string_view name = "SiegeResetHold";
  static constexpr LedgerKey key{"combat", "SIEGE_RESET_HOLD"};
  static constexpr LawVariant variants[] = {{"next_tick"}, {"client15535_two_tick_hold"}};
  static constexpr SiegeResetHold shipped = SiegeResetHold::NextTick;
};

// Whether a unit is immune during a whole dash chain.
enum class DashChainImmunity : std::uint8_t { None, Client15535WholeChain };
template <>
struct Law<DashChainImmunity> {
  static constexpr std::string_view name = "DashChainImmunity";
  static constexpr LedgerKey key{"combat", "DASH_CHAIN_IMMUNITY"};
  static constexpr LawVariant variants[] = {{"none"}, {"client15535_whole_chain"}};
  static constexpr DashChainImmunity shipped = DashChainImmunity::None;
};

// When an evolved chain shot launches: on the fire tick, or on the next tick.
enum class EvoChainShotLaunch : std::uint8_t { FireTick, Client15535NextTick };
template <>
struct Law<EvoChainShotLaunch> {
  static constexpr std::string_view name = "EvoChainShotLaunch";
  static constexpr LedgerKey key{"combat", "EVO_CHAIN_SHOT_LAUNCH"};
  static constexpr LawVariant variants[] = {{"fire_tick"}, {"client15535_next_tick"}};
  static constexpr EvoChainShotLaunch shipped = EvoChainShotLaunch::FireTick;
};

// When a warping unit hides: on arrival, or on its first step.
enum class WarpHiding : std::uint8_t { Arrival, Client15535FirstStep };
template <>
struct Law<WarpHiding> {
  static constexpr std::string_view name = "WarpHiding";
  static constexpr LedgerKey key{"combat", "WARP_HIDING"};
  static constexpr LawVariant variants[] = {{"arrival"}, {"client15535_first_step"}};
  static constexpr WarpHiding shipped = WarpHiding::Arrival;
};

// Where a net starts and when it first steps: at the start radius plus its extra radius after a
// wait, or from the edge on the next tick.
enum class NetLaunch : std::uint8_t { ExtraAndWait, Client15535EdgeNextTick };
template <>
struct Law<NetLaunch> {
  static constexpr std::string_view name = "NetLaunch";
  static constexpr LedgerKey key{"combat", "NET_LAUNCH"};
  static constexpr LawVariant variants[] = {{"extra_and_wait"}, {"client15535_edge_next_tick"}};
  static constexpr NetLaunch shipped = NetLaunch::ExtraAndWait;
};

// The window in which a net may be cast: while the target is held, or the shot window.
enum class NetCastWindow : std::uint8_t { TargetHold, Client15535ShotWindow };
template <>
struct Law<NetCastWindow> {
  static constexpr std::string_view name = "NetCastWindow";
  static constexpr LedgerKey key{"combat", "NET_CAST_WINDOW"};
  static constexpr LawVariant variants[] = {{"target_hold"}, {"client15535_shot_window"}};
  static constexpr NetCastWindow shipped = NetCastWindow::TargetHold;
};

// Where a net's initial cooldown counts from: after the deploy, or from creation.
enum class NetInitialCooldown : std::uint8_t { AfterDeploy, Client15535FromCreation };
template <>
struct Law<NetInitialCooldown> {
  static constexpr std::string_view name = "NetInitialCooldown";
  static constexpr LedgerKey key{"combat", "NET_INITIAL_COOLDOWN"};
  static constexpr LawVariant variants[] = {{"after_deploy"}, {"client15535_from_creation"}};
  static constexpr NetInitialCooldown shipped = NetInitialCooldown::AfterDeploy;
};

// Whether an evolved chain hop's reach is inclusive or strict.
enum class EvoChainHopReach : std::uint8_t { Inclusive, Client15535Strict };
template <>
struct Law<EvoChainHopReach> {
  static constexpr std::string_view name = "EvoChainHopReach";
  static constexpr LedgerKey key{"combat", "EVO_CHAIN_HOP_REACH"};
  static constexpr LawVariant variants[] = {{"inclusive"}, {"client15535_strict"}};
  static constexpr EvoChainHopReach shipped = EvoChainHopReach::Inclusive;
};

// When an evolved chain hop takes its first step: the next tick, or its creation tick.
enum class EvoChainHopFirstStep : std::uint8_t { NextTick, Client15535CreationTick };
template <>
struct Law<EvoChainHopFirstStep> {
  static constexpr std::string_view name = "EvoChainHopFirstStep";
  static constexpr LedgerKey key{"combat", "EVO_CHAIN_HOP_FIRST_STEP"};
  static constexpr LawVariant variants[] = {{"next_tick"}, {"client15535_creation_tick"}};
  static constexpr EvoChainHopFirstStep shipped = EvoChainHopFirstStep::NextTick;
};

// How long an evolved chain hop waits: not at all, or two ticks.
enum class EvoChainHopWait : std::uint8_t { AtOnce, Client15535TwoTicks };
template <>
struct Law<EvoChainHopWait> {
  static constexpr std::string_view name = "EvoChainHopWait";
  static constexpr LedgerKey key{"combat", "EVO_CHAIN_HOP_WAIT"};
  static constexpr LawVariant variants[] = {{"at_once"}, {"client15535_two_ticks"}};
  static constexpr EvoChainHopWait shipped = EvoChainHopWait::AtOnce;
};

// Whether dash attacks exist.
enum class DashAttack : std::uint8_t { None, ClientDash };
template <>
struct Law<DashAttack> {
  static constexpr std::string_view name = "DashAttack";
  static constexpr LedgerKey key{"combat", "DASH_ATTACK"};
  static constexpr LawVariant variants[] = {{"none"}, {"client_dash"}};
  static constexpr DashAttack shipped = DashAttack::ClientDash;
};

// Whether a timed jump flies to its goal, or stops at its blow.
enum class TimedJumpBlowStop : std::uint8_t { FliesToGoal, Client15535StopsAtBlow };
template <>
struct Law<TimedJumpBlowStop> {
  static constexpr std::string_view name = "TimedJumpBlowStop";
  static constexpr LedgerKey key{"combat", "TIMED_JUMP_BLOW_STOP"};
  static constexpr LawVariant variants[] = {{"flies_to_goal"}, {"client15535_stops_at_blow"}};
  static constexpr TimedJumpBlowStop shipped = TimedJumpBlowStop::FliesToGoal;
};

// When a dash triggers after its first sight: the next tick, or the first sight tick.
enum class DashFirstSightTrigger : std::uint8_t { NextTick, FirstSightTick };
template <>
struct Law<DashFirstSightTrigger> {
  static constexpr std::string_view name = "DashFirstSightTrigger";
  static constexpr LedgerKey key{"combat", "DASH_FIRST_SIGHT_TRIGGER"};
  static constexpr LawVariant variants[] = {{"next_tick"}, {"first_sight_tick"}};
  static constexpr DashFirstSightTrigger shipped = DashFirstSightTrigger::FirstSightTick;
};

// Whether a dash pushes back, with a ladder from its landing.
enum class DashPushback : std::uint8_t { NotRead, ClientLadderFromLanding };
template <>
struct Law<DashPushback> {
  static constexpr std::string_view name = "DashPushback";
  static constexpr LedgerKey key{"combat", "DASH_PUSHBACK"};
  static constexpr LawVariant variants[] = {{"not_read"}, {"client_ladder_from_landing"}};
  static constexpr DashPushback shipped = DashPushback::ClientLadderFromLanding;
};

// Whether a launch point past the target is clamped, or left unclamped for homing shots.
enum class LaunchPastTarget : std::uint8_t { Clamped, Client15535HomingUnclamped };
template <>
struct Law<LaunchPastTarget> {
  static constexpr std::string_view name = "LaunchPastTarget";
  static constexpr LedgerKey key{"combat", "LAUNCH_PAST_TARGET"};
  static constexpr LawVariant variants[] = {{"clamped"}, {"client15535_homing_unclamped"}};
  static constexpr LaunchPastTarget shipped = LaunchPastTarget::Clamped;
};

// Where and when a projectile starts: at the start radius on the next tick, or at the attacker's
// centre on the same tick.
enum class ProjectileLaunch : std::uint8_t { StartRadiusNextTick, AttackerCentreSameTick };
template <>
struct Law<ProjectileLaunch> {
  static constexpr std::string_view name = "ProjectileLaunch";
  static constexpr LedgerKey key{"combat", "PROJECTILE_LAUNCH"};
  static constexpr LawVariant variants[] = {{"start_radius_next_tick"},
                                            {"attacker_centre_same_tick"}};
  static constexpr ProjectileLaunch shipped = ProjectileLaunch::StartRadiusNextTick;
};

// Whether a projectile's forward y offset is read.
enum class ProjectileYOffset : std::uint8_t { NotRead, ClientForwardY };
template <>
struct Law<ProjectileYOffset> {
  static constexpr std::string_view name = "ProjectileYOffset";
  static constexpr LedgerKey key{"combat", "PROJECTILE_Y_OFFSET"};
  static constexpr LawVariant variants[] = {{"not_read"}, {"client_forward_y"}};
  static constexpr ProjectileYOffset shipped = ProjectileYOffset::ClientForwardY;
};

// Whether a projectile on spawn is read, as a fan of sparks.
enum class SpawnProjectile : std::uint8_t { NotRead, ClientSparkFan };
template <>
struct Law<SpawnProjectile> {
  static constexpr std::string_view name = "SpawnProjectile";
  static constexpr LedgerKey key{"combat", "SPAWN_PROJECTILE"};
  static constexpr LawVariant variants[] = {{"not_read"}, {"client_spark_fan"}};
  static constexpr SpawnProjectile shipped = SpawnProjectile::ClientSparkFan;
};

// Whether a non-homing shot follows its target, or is fixed when fired.
enum class NonHomingAim : std::uint8_t { FollowsTarget, FixedAtFire };
template <>
struct Law<NonHomingAim> {
  static constexpr std::string_view name = "NonHomingAim";
  static constexpr LedgerKey key{"combat", "NON_HOMING_AIM"};
  static constexpr LawVariant variants[] = {{"follows_target"}, {"fixed_at_fire"}};
  static constexpr NonHomingAim shipped = NonHomingAim::FixedAtFire;
};

// Which random stream draws random delays: the engine's own, or the battle stream.
enum class RandomDelayStream : std::uint8_t { EngineOwn, Client15535BattleStream };
template <>
struct Law<RandomDelayStream> {
  static constexpr std::string_view name = "RandomDelayStream";
  static constexpr LedgerKey key{"combat", "RANDOM_DELAY_STREAM"};
  static constexpr LawVariant variants[] = {{"engine_own"}, {"client15535_battle_stream"}};
  static constexpr RandomDelayStream shipped = RandomDelayStream::Client15535BattleStream;
};

// The reach of a straight shot at a building: a circle, or a rounded square.
enum class StraightShotBuildingReach : std::uint8_t { Circle, Client15535RoundedSquare };
template <>
struct Law<StraightShotBuildingReach> {
  static constexpr std::string_view name = "StraightShotBuildingReach";
  static constexpr LedgerKey key{"combat", "STRAIGHT_SHOT_BUILDING_REACH"};
  static constexpr LawVariant variants[] = {{"circle"}, {"client15535_rounded_square"}};
  static constexpr StraightShotBuildingReach shipped =
      StraightShotBuildingReach::Client15535RoundedSquare;
};

// When the buff of a direct hit starts counting: when Resolve lands it, or on the landing tick.
enum class DirectHitBuffCountdown : std::uint8_t { ResolveLanding, Client15535LandingTick };
template <>
struct Law<DirectHitBuffCountdown> {
  static constexpr std::string_view name = "DirectHitBuffCountdown";
  static constexpr LedgerKey key{"combat", "DIRECT_HIT_BUFF_COUNTDOWN"};
  static constexpr LawVariant variants[] = {{"resolve_landing"}, {"client15535_landing_tick"}};
  static constexpr DirectHitBuffCountdown shipped = DirectHitBuffCountdown::ResolveLanding;
};

// When a spin begins: on the press tick, or on the next tick.
enum class SpinBegin : std::uint8_t { PressTick, Client15535NextTick };
template <>
struct Law<SpinBegin> {
  static constexpr std::string_view name = "SpinBegin";
  static constexpr LedgerKey key{"combat", "SPIN_BEGIN"};
  static constexpr LawVariant variants[] = {{"press_tick"}, {"client15535_next_tick"}};
  static constexpr SpinBegin shipped = SpinBegin::PressTick;
};

// Whether projectile collisions are read, by columns.
enum class ProjectileCollisions : std::uint8_t { NotRead, ClientColumns };
template <>
struct Law<ProjectileCollisions> {
  static constexpr std::string_view name = "ProjectileCollisions";
  static constexpr LedgerKey key{"combat", "PROJECTILE_COLLISIONS"};
  static constexpr LawVariant variants[] = {{"not_read"}, {"client_columns"}};
  static constexpr ProjectileCollisions shipped = ProjectileCollisions::ClientColumns;
};

// Whether an attack fires one projectile or a fan.
enum class MultipleProjectiles : std::uint8_t { One, ClientFan };
template <>
struct Law<MultipleProjectiles> {
  static constexpr std::string_view name = "MultipleProjectiles";
  static constexpr LedgerKey key{"combat", "MULTIPLE_PROJECTILES"};
  static constexpr LawVariant variants[] = {{"one"}, {"client_fan"}};
  static constexpr MultipleProjectiles shipped = MultipleProjectiles::ClientFan;
};

// Whether a projectile flies to its target, or straight to its range.
enum class RangeProjectile : std::uint8_t { ToTarget, StraightToRange };
template <>
struct Law<RangeProjectile> {
  static constexpr std::string_view name = "RangeProjectile";
  static constexpr LedgerKey key{"combat", "RANGE_PROJECTILE"};
  static constexpr LawVariant variants[] = {{"to_target"}, {"straight_to_range"}};
  static constexpr RangeProjectile shipped = RangeProjectile::StraightToRange;
};

// How a projectile steps: carrying the fraction, or truncated in native units.
enum class ProjectileStep : std::uint8_t { FractionCarry, ClientNativeTruncated };
template <>
struct Law<ProjectileStep> {
  static constexpr std::string_view name = "ProjectileStep";
  static constexpr LedgerKey key{"combat", "PROJECTILE_STEP"};
  static constexpr LawVariant variants[] = {{"fraction_carry"}, {"client_native_truncated"}};
  static constexpr ProjectileStep shipped = ProjectileStep::ClientNativeTruncated;
};

}  // namespace skirmosim::state
