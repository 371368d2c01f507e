#pragma once
// Laws of the ledger sections knockback, status and hide: knocks and pushbacks, pulls, stuns and
// buffs, and hiding units. Variants are declared in the order of their ledger texts; the order is a
// stored contract.

#include "state/law_table.hpp"

namespace skirmosim::state {

// Whether a recoiling unit's route stays or is replanned.
enum class RecoilRoute : std::uint8_t { Kept, Client15535Replanned };
template <>
struct Law<RecoilRoute> {
  static constexpr std::string_view name = "RecoilRoute";
  static constexpr LedgerKey key{"knockback", "RECOIL_ROUTE"};
  static constexpr LawVariant variants[] = {{"kept"}, {"client15535_replanned"}};
  static constexpr RecoilRoute shipped = RecoilRoute::Kept;
};

// When a laddered unit asks for a path: at the ladder's end, on the ladder, or on release.
enum class LadderPathRequest : std::uint8_t {
  LadderEnd,
  Client15535OnLadder,
  Client15535OnRelease
};
template <>
struct Law<LadderPathRequest> {
  static constexpr std::string_view name = "LadderPathRequest";
  static constexpr LedgerKey key{"knockback", "LADDER_PATH_REQUEST"};
  static constexpr LawVariant variants[] = {
      {"ladder_end"}, {"client15535_on_ladder"}, {"client15535_on_release"}};
  static constexpr LadderPathRequest shipped = LadderPathRequest::LadderEnd;
};

// Whether the route is dropped or kept at the end of a ladder.
enum class LadderEndRoute : std::uint8_t { Client16402Dropped, Client15535Kept };
template <>
struct Law<LadderEndRoute> {
  static constexpr std::string_view name = "LadderEndRoute";
  static constexpr LedgerKey key{"knockback", "LADDER_END_ROUTE"};
  static constexpr LawVariant variants[] = {{"client16402_dropped"}, {"client15535_kept"}};
  static constexpr LadderEndRoute shipped = LadderEndRoute::Client16402Dropped;
};

// How a knock displaces a unit: the client 16402 push ladder, or a fixed-distance slide.
enum class KnockLaw : std::uint8_t { Client16402, FixedDistance };
template <>
struct Law<KnockLaw> {
  static constexpr std::string_view name = "KnockLaw";
  static constexpr LedgerKey key{"knockback", "DISPLACEMENT_LAW"};
  static constexpr LawVariant variants[] = {{"client16402"}, {"fixed_distance"}};
  static constexpr KnockLaw shipped = KnockLaw::Client16402;
};

// The direction of a knock whose vector is zero: the caster's forward, x by the id's parity, or no
// push.
enum class KnockZeroVector : std::uint8_t { CasterForward, Client16402XByIdParity, NoPush };
template <>
struct Law<KnockZeroVector> {
  static constexpr std::string_view name = "KnockZeroVector";
  static constexpr LedgerKey key{"knockback", "ZERO_VECTOR_DIRECTION"};
  static constexpr LawVariant variants[] = {
      {"caster_forward"}, {"client16402_x_by_id_parity"}, {"none"}};
  static constexpr KnockZeroVector shipped = KnockZeroVector::Client16402XByIdParity;
};

// How knocks on one unit combine: summed as vectors, or the first wins while active.
enum class KnockStacking : std::uint8_t { VectorSum, FirstWinsWhileActive };
template <>
struct Law<KnockStacking> {
  static constexpr std::string_view name = "KnockStacking";
  static constexpr LedgerKey key{"knockback", "STACKING"};
  static constexpr LawVariant variants[] = {{"vector_sum"}, {"first_wins_while_active"}};
  static constexpr KnockStacking shipped = KnockStacking::FirstWinsWhileActive;
};

// What a knock resets: the attack (keeping the target), the windup (keeping the target), or the
// windup and the target.
enum class KnockAttackReset : std::uint8_t {
  ResetAttackKeepTarget,
  ResetWindupKeepTarget,
  ResetWindupClearTarget
};
template <>
struct Law<KnockAttackReset> {
  static constexpr std::string_view name = "KnockAttackReset";
  static constexpr LedgerKey key{"knockback", "ATTACK_RESET"};
  static constexpr LawVariant variants[] = {
      {"reset_attack_keep_target"}, {"reset_windup_keep_target"}, {"reset_windup_clear_target"}};
  static constexpr KnockAttackReset shipped = KnockAttackReset::ResetAttackKeepTarget;
};

// Whether a push resets the load timer to the load time, or the timer runs on.
enum class PushLoadTimer : std::uint8_t { ResetToLoadTime, ClientRunsOn };
template <>
struct Law<PushLoadTimer> {
  static constexpr std::string_view name = "PushLoadTimer";
  static constexpr LedgerKey key{"knockback", "PUSH_LOAD_TIMER"};
  static constexpr LawVariant variants[] = {{"reset_to_load_time"}, {"client_runs_on"}};
  static constexpr PushLoadTimer shipped = PushLoadTimer::ClientRunsOn;
};

// The direction in which a rolling spell knocks: radial from its centre, its travel direction,
// radial from the contact point, or radial from its centre at the end of the tick.
enum class RollDirection : std::uint8_t {
  RadialFromCentre,
  TravelDirection,
  RadialFromContactPoint,
  RadialFromTickEndCentre
};
template <>
struct Law<RollDirection> {
  static constexpr std::string_view name = "RollDirection";
  static constexpr LedgerKey key{"knockback", "DIRECTION_ROLLING"};
  static constexpr LawVariant variants[] = {{"radial_from_projectile_centre"},
                                            {"travel_direction"},
                                            {"radial_from_contact_point"},
                                            {"client15535_radial_from_tick_end_centre"}};
  static constexpr RollDirection shipped = RollDirection::RadialFromTickEndCentre;
};

// Whether a combo pushes back: not read, a ladder from the attacker's hit tick, or a ladder armed
// at the hit.
enum class ComboPushback : std::uint8_t {
  NotRead,
  LadderFromAttackerHitTick,
  Client15535LadderArmedAtHit
};
template <>
struct Law<ComboPushback> {
  static constexpr std::string_view name = "ComboPushback";
  static constexpr LedgerKey key{"knockback", "COMBO_PUSHBACK"};
  static constexpr LawVariant variants[] = {{"not_read"},
                                            {"client15535_ladder_from_attacker_hit_tick"},
                                            {"client15535_ladder_armed_at_hit"}};
  static constexpr ComboPushback shipped = ComboPushback::LadderFromAttackerHitTick;
};

// Whether a combo step's offset is unrotated or held.
enum class ComboStepOffset : std::uint8_t { Unrotated, Client15535HeldOffset };
template <>
struct Law<ComboStepOffset> {
  static constexpr std::string_view name = "ComboStepOffset";
  static constexpr LedgerKey key{"knockback", "COMBO_STEP_OFFSET"};
  static constexpr LawVariant variants[] = {{"unrotated"}, {"client15535_held_offset"}};
  static constexpr ComboStepOffset shipped = ComboStepOffset::Unrotated;
};

// Whether an attack pushes back, on a ladder away from the target.
enum class AttackPushback : std::uint8_t { None, LadderAwayFromTarget };
template <>
struct Law<AttackPushback> {
  static constexpr std::string_view name = "AttackPushback";
  static constexpr LedgerKey key{"knockback", "ATTACK_PUSHBACK"};
  static constexpr LawVariant variants[] = {{"none"}, {"ladder_away_from_target"}};
  static constexpr AttackPushback shipped = AttackPushback::LadderAwayFromTarget;
};

// Whether a troop's death pushes back, on a ladder.
enum class TroopDeathPushback : std::uint8_t { NotRead, Client15535Ladder };
template <>
struct Law<TroopDeathPushback> {
  static constexpr std::string_view name = "TroopDeathPushback";
  static constexpr LedgerKey key{"knockback", "TROOP_DEATH_PUSHBACK"};
  static constexpr LawVariant variants[] = {{"not_read"}, {"client15535_ladder"}};
  static constexpr TroopDeathPushback shipped = TroopDeathPushback::NotRead;
};

// Which deaths push back: containers on a ladder, none read, or every death bomb on a ladder.
enum class DeathPushbackScope : std::uint8_t { ContainersLadder, NotRead, EveryDeathBombLadder };
template <>
struct Law<DeathPushbackScope> {
  static constexpr std::string_view name = "DeathPushbackScope";
  static constexpr LedgerKey key{"knockback", "DEATH_PUSHBACK"};
  static constexpr LawVariant variants[] = {
      {"containers_ladder"}, {"not_read"}, {"every_death_bomb_ladder"}};
  static constexpr DeathPushbackScope shipped = DeathPushbackScope::ContainersLadder;
};

// Which speed a pull uses: the effective speed, or the base speed.
enum class AttractBase : std::uint8_t { EffectiveSpeed, BaseSpeed };
template <>
struct Law<AttractBase> {
  static constexpr std::string_view name = "AttractBase";
  static constexpr LedgerKey key{"status", "ATTRACT_LAW"};
  static constexpr LawVariant variants[] = {{"effective_speed"}, {"base_speed"}};
  static constexpr AttractBase shipped = AttractBase::BaseSpeed;
};

// When a pull begins: on the area's first tick, or on the next tick.
enum class AttractOnset : std::uint8_t { AreaFirstTick, ClientNextTick };
template <>
struct Law<AttractOnset> {
  static constexpr std::string_view name = "AttractOnset";
  static constexpr LedgerKey key{"status", "ATTRACT_ONSET"};
  static constexpr LawVariant variants[] = {{"area_first_tick"}, {"client_next_tick"}};
  static constexpr AttractOnset shipped = AttractOnset::AreaFirstTick;
};

// What a pull does at the water's edge: follows the walk rule, or stops.
enum class AttractWaterEdge : std::uint8_t { WalkRule, Client15535PullStops };
template <>
struct Law<AttractWaterEdge> {
  static constexpr std::string_view name = "AttractWaterEdge";
  static constexpr LedgerKey key{"status", "ATTRACT_WATER_EDGE"};
  static constexpr LawVariant variants[] = {{"walk_rule"}, {"client15535_pull_stops"}};
  static constexpr AttractWaterEdge shipped = AttractWaterEdge::WalkRule;
};

// Whether a held unit is pulled, or skipped.
enum class AttractWhileHeld : std::uint8_t { Pulled, Skipped };
template <>
struct Law<AttractWhileHeld> {
  static constexpr std::string_view name = "AttractWhileHeld";
  static constexpr LedgerKey key{"status", "ATTRACT_WHILE_HELD"};
  static constexpr LawVariant variants[] = {{"pulled"}, {"skipped"}};
  static constexpr AttractWhileHeld shipped = AttractWhileHeld::Pulled;
};

// What a stun does to the attack timer: pauses it, or resets it.
enum class StunTimerModel : std::uint8_t { Pause, Reset };
template <>
struct Law<StunTimerModel> {
  static constexpr std::string_view name = "StunTimerModel";
  static constexpr LedgerKey key{"status", "STUN_ATTACK_TIMER_MODEL"};
  static constexpr LawVariant variants[] = {{"pause"}, {"reset"}};
  static constexpr StunTimerModel shipped = StunTimerModel::Pause;
};

// Whether a stun keeps the target, or clears it.
enum class StunClearsTarget : std::uint8_t { Kept, ClientCleared };
template <>
struct Law<StunClearsTarget> {
  static constexpr std::string_view name = "StunClearsTarget";
  static constexpr LedgerKey key{"status", "STUN_CLEARS_TARGET"};
  static constexpr LawVariant variants[] = {{"kept"}, {"client_cleared"}};
  static constexpr StunClearsTarget shipped = StunClearsTarget::ClientCleared;
};

// Whether a paused windup is cancelled or carried when the rescan on resuming picks a different
// target.
enum class ResumeWindup : std::uint8_t { Cancel, Carry };
template <>
struct Law<ResumeWindup> {
  static constexpr std::string_view name = "ResumeWindup";
  static constexpr LedgerKey key{"status", "RESUME_RETARGET_WINDUP"};
  static constexpr LawVariant variants[] = {{"cancel"}, {"carry"}};
  static constexpr ResumeWindup shipped = ResumeWindup::Carry;
};

// How a buff's expiry aligns to ticks: ceiling from the next tick, or one tick short.
enum class BuffExpiry : std::uint8_t { CeilFromNextTick, OneTickShort };
template <>
struct Law<BuffExpiry> {
  static constexpr std::string_view name = "BuffExpiry";
  static constexpr LedgerKey key{"status", "BUFF_EXPIRY_TICK_ALIGNMENT"};
  static constexpr LawVariant variants[] = {{"ceil_from_next_tick"}, {"one_tick_short"}};
  static constexpr BuffExpiry shipped = BuffExpiry::CeilFromNextTick;
};

// When the buff of a first hit starts counting: on the landing tick, or from the next tick.
enum class FirstHitBuffCountdown : std::uint8_t { LandingTick, Client15535FromNextTick };
template <>
struct Law<FirstHitBuffCountdown> {
  static constexpr std::string_view name = "FirstHitBuffCountdown";
  static constexpr LedgerKey key{"status", "FIRST_HIT_BUFF_COUNTDOWN"};
  static constexpr LawVariant variants[] = {{"landing_tick"}, {"client15535_from_next_tick"}};
  static constexpr FirstHitBuffCountdown shipped = FirstHitBuffCountdown::LandingTick;
};

// What a buff applied again to a unit that carries it does: refreshes to the maximum, or replaces.
enum class BuffReapply : std::uint8_t { RefreshMax, Replace };
template <>
struct Law<BuffReapply> {
  static constexpr std::string_view name = "BuffReapply";
  static constexpr LedgerKey key{"status", "SAME_BUFF_REAPPLY"};
  static constexpr LawVariant variants[] = {{"refresh_max"}, {"replace"}};
  static constexpr BuffReapply shipped = BuffReapply::RefreshMax;
};

// Whether a buff that stops a unit fully counts as a stun: the stun timer, the stun timer with
// speed and hit speed zero, or the buff alone.
enum class FullStopBuff : std::uint8_t { StunTimer, SpeedAndHitSpeedZero, BuffOnly };
template <>
struct Law<FullStopBuff> {
  static constexpr std::string_view name = "FullStopBuff";
  static constexpr LedgerKey key{"status", "FULL_STOP_BUFF_IS_STUN"};
  static constexpr LawVariant variants[] = {
      {"stun_timer"}, {"stun_timer_speed_and_hit_speed_zero"}, {"buff_only"}};
  static constexpr FullStopBuff shipped = FullStopBuff::SpeedAndHitSpeedZero;
};

// When a heal pulse lands: after the hits, or before the buffered hits.
enum class HealPulseLanding : std::uint8_t { AfterHits, Client15535BeforeBufferedHits };
template <>
struct Law<HealPulseLanding> {
  static constexpr std::string_view name = "HealPulseLanding";
  static constexpr LedgerKey key{"status", "HEAL_PULSE_LANDING"};
  static constexpr LawVariant variants[] = {{"after_hits"}, {"client15535_before_buffered_hits"}};
  static constexpr HealPulseLanding shipped = HealPulseLanding::AfterHits;
};

// The amount of a buff pulse: per second times frequency, per pulse, or scaled per second times
// frequency.
enum class PulseAmount : std::uint8_t {
  PerSecondTimesFrequency,
  PerPulse,
  ScaledPerSecondTimesFrequency
};
template <>
struct Law<PulseAmount> {
  static constexpr std::string_view name = "PulseAmount";
  static constexpr LedgerKey key{"status", "BUFF_PULSE_AMOUNT"};
  static constexpr LawVariant variants[] = {
      {"per_second_times_frequency"}, {"per_pulse"}, {"scaled_per_second_times_frequency"}};
  static constexpr PulseAmount shipped = PulseAmount::ScaledPerSecondTimesFrequency;
};

// When a buff pulses first: after the first period, or on application.
enum class PulseTiming : std::uint8_t { AfterFirstPeriod, OnApplication };
template <>
struct Law<PulseTiming> {
  static constexpr std::string_view name = "PulseTiming";
  static constexpr LedgerKey key{"status", "BUFF_PULSE_TIMING"};
  static constexpr LawVariant variants[] = {{"after_first_period"}, {"on_application"}};
  static constexpr PulseTiming shipped = PulseTiming::AfterFirstPeriod;
};

// Whether an area buff is bound to its source.
enum class AreaBuffSourceBinding : std::uint8_t { NotRead, ClientSourceBound };
template <>
struct Law<AreaBuffSourceBinding> {
  static constexpr std::string_view name = "AreaBuffSourceBinding";
  static constexpr LedgerKey key{"status", "AREA_BUFF_SOURCE_BINDING"};
  static constexpr LawVariant variants[] = {{"not_read"}, {"client_source_bound"}};
  static constexpr AreaBuffSourceBinding shipped = AreaBuffSourceBinding::ClientSourceBound;
};

// Which victims of a splash get the target buff: the whole splash, or the primary target only.
enum class TargetBuffScope : std::uint8_t { WholeSplash, PrimaryTargetOnly };
template <>
struct Law<TargetBuffScope> {
  static constexpr std::string_view name = "TargetBuffScope";
  static constexpr LedgerKey key{"status", "TARGET_BUFF_ON_SPLASH"};
  static constexpr LawVariant variants[] = {{"whole_splash"}, {"primary_target_only"}};
  static constexpr TargetBuffScope shipped = TargetBuffScope::WholeSplash;
};

// Whether a buff that a hit applies before its damage also lands on a unit that the hit kills, or
// on survivors only.
enum class ApplyBuffBeforeDamage : std::uint8_t { LandsOnAUnitTheHitKills, SurvivorsOnly };
template <>
struct Law<ApplyBuffBeforeDamage> {
  static constexpr std::string_view name = "ApplyBuffBeforeDamage";
  static constexpr LedgerKey key{"status", "APPLY_BUFF_BEFORE_DAMAGE"};
  static constexpr LawVariant variants[] = {{"lands_on_a_unit_the_hit_kills"}, {"survivors_only"}};
  static constexpr ApplyBuffBeforeDamage shipped = ApplyBuffBeforeDamage::LandsOnAUnitTheHitKills;
};

// The deploy time of a buff's death spawn: the unit's deploy time, or zero.
enum class BuffDeathSpawnDeploy : std::uint8_t { UnitDeployTime, Zero };
template <>
struct Law<BuffDeathSpawnDeploy> {
  static constexpr std::string_view name = "BuffDeathSpawnDeploy";
  static constexpr LedgerKey key{"status", "BUFF_DEATH_SPAWN_DEPLOY_TIME"};
  static constexpr LawVariant variants[] = {{"unit_deploy_time"}, {"zero"}};
  static constexpr BuffDeathSpawnDeploy shipped = BuffDeathSpawnDeploy::UnitDeployTime;
};

// The level of a buff's death spawn: the source's, or the victim's.
enum class BuffDeathSpawnLevel : std::uint8_t { SourceLevel, VictimLevel };
template <>
struct Law<BuffDeathSpawnLevel> {
  static constexpr std::string_view name = "BuffDeathSpawnLevel";
  static constexpr LedgerKey key{"status", "BUFF_DEATH_SPAWN_LEVEL"};
  static constexpr LawVariant variants[] = {{"source_level"}, {"victim_level"}};
  static constexpr BuffDeathSpawnLevel shipped = BuffDeathSpawnLevel::SourceLevel;
};

// Where a buff's death spawn is placed: the same location or along the victim's forward tangent, or
// the death position.
enum class BuffDeathSpawnPoint : std::uint8_t { SameLocationOrVictimForward, DeathPosition };
template <>
struct Law<BuffDeathSpawnPoint> {
  static constexpr std::string_view name = "BuffDeathSpawnPoint";
  static constexpr LedgerKey key{"status", "BUFF_DEATH_SPAWN_POINT"};
  static constexpr LawVariant variants[] = {{"same_location_or_victim_forward_tangent"},
                                            {"death_position"}};
  static constexpr BuffDeathSpawnPoint shipped = BuffDeathSpawnPoint::SameLocationOrVictimForward;
};

// Whether a buff's per-hit crown tower damage is level scaled.
enum class CrownPerHitScaling : std::uint8_t { LevelScaled, Unscaled };
template <>
struct Law<CrownPerHitScaling> {
  static constexpr std::string_view name = "CrownPerHitScaling";
  static constexpr LedgerKey key{"status", "CROWN_TOWER_DAMAGE_PER_HIT_SCALING"};
  static constexpr LawVariant variants[] = {{"level_scaled"}, {"unscaled"}};
  static constexpr CrownPerHitScaling shipped = CrownPerHitScaling::LevelScaled;
};

// How damage reduction rounds: not read, truncated with a floor of one, truncated without floor, or
// ceiling with a floor of one.
enum class DamageReductionLaw : std::uint8_t {
  NotRead,
  TruncatedFloorOne,
  TruncatedNoFloor,
  CeilFloorOne
};
template <>
struct Law<DamageReductionLaw> {
  static constexpr std::string_view name = "DamageReductionLaw";
  static constexpr LedgerKey key{"status", "DAMAGE_REDUCTION"};
  static constexpr LawVariant variants[] = {
      {"not_read"}, {"truncated_floor_one"}, {"truncated_no_floor"}, {"ceil_floor_one"}};
  static constexpr DamageReductionLaw shipped = DamageReductionLaw::TruncatedFloorOne;
};

// Whether an idle buff is read, switched off after a hit while attacking.
enum class IdleBuffLaw : std::uint8_t { NotRead, OffAfterHitWhileAttacking };
template <>
struct Law<IdleBuffLaw> {
  static constexpr std::string_view name = "IdleBuffLaw";
  static constexpr LedgerKey key{"status", "IDLE_BUFF"};
  static constexpr LawVariant variants[] = {{"not_read"}, {"off_after_hit_while_attacking"}};
  static constexpr IdleBuffLaw shipped = IdleBuffLaw::OffAfterHitWhileAttacking;
};

// Where a press that waited for its hero starts its cast hold on the first free tick: at the start
// of the Status phase, or after the move.
enum class WaitedPressCast : std::uint8_t { StatusStart, AfterMove };
template <>
struct Law<WaitedPressCast> {
  static constexpr std::string_view name = "WaitedPressCast";
  static constexpr LedgerKey key{"status", "WAITED_PRESS_CAST"};
  static constexpr LawVariant variants[] = {{"status_start"}, {"client_after_move"}};
  static constexpr WaitedPressCast shipped = WaitedPressCast::AfterMove;
};

// What makes a hidden unit rise: an enemy in sight range, or in attack range.
enum class RiseTrigger : std::uint8_t { EnemyInSightRange, EnemyInAttackRange };
template <>
struct Law<RiseTrigger> {
  static constexpr std::string_view name = "RiseTrigger";
  static constexpr LedgerKey key{"hide", "RISE_TRIGGER"};
  static constexpr LawVariant variants[] = {{"enemy_in_sight_range"}, {"enemy_in_attack_range"}};
  static constexpr RiseTrigger shipped = RiseTrigger::EnemyInSightRange;
};

// How a hidden unit rises: the engine's rising phase, or surfacing while attacking.
enum class RiseLaw : std::uint8_t { EngineRisingPhase, Client16402SurfaceAttacking };
template <>
struct Law<RiseLaw> {
  static constexpr std::string_view name = "RiseLaw";
  static constexpr LedgerKey key{"hide", "RISE_LAW"};
  static constexpr LawVariant variants[] = {{"engine_rising_phase"},
                                            {"client16402_surface_attacking"}};
  static constexpr RiseLaw shipped = RiseLaw::Client16402SurfaceAttacking;
};

// What the hide delay measures: idle time without a target, or time since the last shot.
enum class HideDelayMeaning : std::uint8_t { IdleTimeWithoutTarget, TimeSinceLastShot };
template <>
struct Law<HideDelayMeaning> {
  static constexpr std::string_view name = "HideDelayMeaning";
  static constexpr LedgerKey key{"hide", "HIDE_DELAY_MEANING"};
  static constexpr LawVariant variants[] = {{"idle_time_without_target"}, {"time_since_last_shot"}};
  static constexpr HideDelayMeaning shipped = HideDelayMeaning::IdleTimeWithoutTarget;
};

// What happens to a shot at a building that hides: dropped, or lands.
enum class ShotAtHidingBuilding : std::uint8_t { Dropped, Client15535Lands };
template <>
struct Law<ShotAtHidingBuilding> {
  static constexpr std::string_view name = "ShotAtHidingBuilding";
  static constexpr LedgerKey key{"hide", "SHOT_AT_HIDING_BUILDING"};
  static constexpr LawVariant variants[] = {{"dropped"}, {"client15535_lands"}};
  static constexpr ShotAtHidingBuilding shipped = ShotAtHidingBuilding::Dropped;
};

}  // namespace skirmosim::state
