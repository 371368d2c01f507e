#pragma once
// Laws of the ledger section spawner: waves, emissions, first updates of new units and death
// spawns. Variants are declared in the order of their ledger texts; the order is a stored contract.

#include "state/law_table.hpp"

namespace skirmosim::state {

// When a spawner's first wave comes: after its start time or at once, or after one pause.
enum class FirstWave : std::uint8_t { AfterStartTimeOrImmediately, AfterOnePause };
template <>
struct Law<FirstWave> {
  static constexpr std::string_view name = "FirstWave";
  static constexpr LedgerKey key{"spawner", "FIRST_WAVE"};
  static constexpr LawVariant variants[] = {{"first_wave_after_start_time_or_immediately"},
                                            {"first_wave_after_one_pause"}};
  static constexpr FirstWave shipped = FirstWave::AfterStartTimeOrImmediately;
};

// Where a spawner's start time counts from: activation, or placement.
enum class StartTimeOrigin : std::uint8_t { FromActivation, FromPlacement };
template <>
struct Law<StartTimeOrigin> {
  static constexpr std::string_view name = "StartTimeOrigin";
  static constexpr LedgerKey key{"spawner", "START_TIME_ORIGIN"};
  static constexpr LawVariant variants[] = {{"from_activation"}, {"from_placement"}};
  static constexpr StartTimeOrigin shipped = StartTimeOrigin::FromActivation;
};

// Where the pause between waves is anchored: after the last unit of a wave, or after the first.
enum class PauseAnchor : std::uint8_t { AfterLastUnit, AfterFirstUnit };
template <>
struct Law<PauseAnchor> {
  static constexpr std::string_view name = "PauseAnchor";
  static constexpr LedgerKey key{"spawner", "PAUSE_ANCHOR"};
  static constexpr LawVariant variants[] = {{"after_last_unit_of_wave"},
                                            {"after_first_unit_of_wave"}};
  static constexpr PauseAnchor shipped = PauseAnchor::AfterLastUnit;
};

// Whether a spawner timer's leftover is dropped or carried.
enum class TimerLeftover : std::uint8_t { Dropped, Carried };
template <>
struct Law<TimerLeftover> {
  static constexpr std::string_view name = "TimerLeftover";
  static constexpr LedgerKey key{"spawner", "TIMER_LEFTOVER"};
  static constexpr LawVariant variants[] = {{"dropped"}, {"client16402_carried"}};
  static constexpr TimerLeftover shipped = TimerLeftover::Carried;
};

// Where a spawner emits its units: in front toward the enemy at its own radius, at its centre, at a
// rounded facing degree, or at the measured point.
enum class SpawnPoint : std::uint8_t {
  InFrontAtOwnRadius,
  AtCentre,
  ClientRoundedFacingDegree,
  Client16402Measured
};
template <>
struct Law<SpawnPoint> {
  static constexpr std::string_view name = "SpawnPoint";
  static constexpr LedgerKey key{"spawner", "SPAWN_POINT"};
  static constexpr LawVariant variants[] = {{"in_front_toward_enemy_at_own_radius"},
                                            {"at_centre"},
                                            {"client_rounded_facing_degree"},
                                            {"client16402_measured"}};
  static constexpr SpawnPoint shipped = SpawnPoint::ClientRoundedFacingDegree;
};

// Whether an emission toward water turns sideways away from the centre.
enum class EmissionWaterTurn : std::uint8_t { None, SidewaysAwayFromCentre };
template <>
struct Law<EmissionWaterTurn> {
  static constexpr std::string_view name = "EmissionWaterTurn";
  static constexpr LedgerKey key{"spawner", "EMISSION_WATER_TURN"};
  static constexpr LawVariant variants[] = {{"none"}, {"client16402_sideways_away_from_centre"}};
  static constexpr EmissionWaterTurn shipped = EmissionWaterTurn::SidewaysAwayFromCentre;
};

// When emitted units appear: at once in the Move phase, or in the next tick's Spawn phase.
enum class SpawnerEmission : std::uint8_t { MovePhaseImmediate, SpawnPhaseNextTick };
template <>
struct Law<SpawnerEmission> {
  static constexpr std::string_view name = "SpawnerEmission";
  static constexpr LedgerKey key{"spawner", "EMISSION_TIMING"};
  static constexpr LawVariant variants[] = {{"move_phase_immediate"}, {"spawn_phase_next_tick"}};
  static constexpr SpawnerEmission shipped = SpawnerEmission::MovePhaseImmediate;
};

// When released units appear: at the end of the event phase, or in the next Spawn phase.
enum class ReleaseTiming : std::uint8_t { EndOfEventPhase, NextSpawnPhase };
template <>
struct Law<ReleaseTiming> {
  static constexpr std::string_view name = "ReleaseTiming";
  static constexpr LedgerKey key{"spawner", "RELEASE_TIMING"};
  static constexpr LawVariant variants[] = {{"end_of_event_phase"}, {"next_spawn_phase"}};
  static constexpr ReleaseTiming shipped = ReleaseTiming::EndOfEventPhase;
};

// The deploy time of spawned units: zero, or the unit's own.
enum class SpawnedDeploy : std::uint8_t { Zero, UnitOwnDeployTime };
template <>
struct Law<SpawnedDeploy> {
  static constexpr std::string_view name = "SpawnedDeploy";
  static constexpr LedgerKey key{"spawner", "SPAWNED_DEPLOY_TIME"};
  static constexpr LawVariant variants[] = {{"zero"}, {"unit_own_deploy_time"}};
  static constexpr SpawnedDeploy shipped = SpawnedDeploy::Zero;
};

// How a spectral unit's parent blocks: not at all, as a static blocker, or as a static walker
// group.
enum class SpectralParentBlocker : std::uint8_t {
  None,
  Client15535Static,
  Client15535StaticWalkerGroup
};
template <>
struct Law<SpectralParentBlocker> {
  static constexpr std::string_view name = "SpectralParentBlocker";
  static constexpr LedgerKey key{"spawner", "SPECTRAL_PARENT_BLOCKER"};
  static constexpr LawVariant variants[] = {
      {"none"}, {"client15535_static"}, {"client15535_static_walker_group"}};
  static constexpr SpectralParentBlocker shipped = SpectralParentBlocker::None;
};

// When a spectral unit first updates: not specially, on the same tick, or on the same tick apart.
enum class SpectralFirstUpdate : std::uint8_t {
  None,
  Client15535SameTick,
  Client15535SameTickApart
};
template <>
struct Law<SpectralFirstUpdate> {
  static constexpr std::string_view name = "SpectralFirstUpdate";
  static constexpr LedgerKey key{"spawner", "SPECTRAL_FIRST_UPDATE"};
  static constexpr LawVariant variants[] = {
      {"none"}, {"client15535_same_tick"}, {"client15535_same_tick_apart"}};
  static constexpr SpectralFirstUpdate shipped = SpectralFirstUpdate::None;
};

// When a unit spawned by a tomb press first updates: after the move, or at the start of the tick.
enum class TombPressSpawnFirstUpdate : std::uint8_t { PostMove, Client15535StartOfTick };
template <>
struct Law<TombPressSpawnFirstUpdate> {
  static constexpr std::string_view name = "TombPressSpawnFirstUpdate";
  static constexpr LedgerKey key{"spawner", "TOMB_PRESS_SPAWN_FIRST_UPDATE"};
  static constexpr LawVariant variants[] = {{"post_move"}, {"client15535_start_of_tick"}};
  static constexpr TombPressSpawnFirstUpdate shipped = TombPressSpawnFirstUpdate::PostMove;
};

// Whether a hero tomb's emission is nudged one to the right.
enum class HeroTombEmissionNudge : std::uint8_t { None, Client15535RightOne };
template <>
struct Law<HeroTombEmissionNudge> {
  static constexpr std::string_view name = "HeroTombEmissionNudge";
  static constexpr LedgerKey key{"spawner", "HERO_TOMB_EMISSION_NUDGE"};
  static constexpr LawVariant variants[] = {{"none"}, {"client15535_right_one"}};
  static constexpr HeroTombEmissionNudge shipped = HeroTombEmissionNudge::None;
};

// Where a spectral unit is born: at the soldier's point, or nudged off water.
enum class SpectralBirthPoint : std::uint8_t { SoldierPoint, Client15535WaterNudge };
template <>
struct Law<SpectralBirthPoint> {
  static constexpr std::string_view name = "SpectralBirthPoint";
  static constexpr LedgerKey key{"spawner", "SPECTRAL_BIRTH_POINT"};
  static constexpr LawVariant variants[] = {{"soldier_point"}, {"client15535_water_nudge"}};
  static constexpr SpectralBirthPoint shipped = SpectralBirthPoint::SoldierPoint;
};

// Whether a spawned unit steps on its creation tick.
enum class SpawnedFirstStep : std::uint8_t { None, SameTick };
template <>
struct Law<SpawnedFirstStep> {
  static constexpr std::string_view name = "SpawnedFirstStep";
  static constexpr LedgerKey key{"spawner", "SPAWNED_FIRST_STEP"};
  static constexpr LawVariant variants[] = {{"none"}, {"client16402_same_tick"}};
  static constexpr SpawnedFirstStep shipped = SpawnedFirstStep::SameTick;
};

// When a scheduled unit first updates: the next tick, or its creation tick.
enum class ScheduledUnitFirstUpdate : std::uint8_t { NextTick, ClientCreationTick };
template <>
struct Law<ScheduledUnitFirstUpdate> {
  static constexpr std::string_view name = "ScheduledUnitFirstUpdate";
  static constexpr LedgerKey key{"spawner", "SCHEDULED_UNIT_FIRST_UPDATE"};
  static constexpr LawVariant variants[] = {{"next_tick"}, {"client_creation_tick"}};
  static constexpr ScheduledUnitFirstUpdate shipped = ScheduledUnitFirstUpdate::ClientCreationTick;
};

// Whether a unit's first step sees dying bodies.
enum class FirstStepDying : std::uint8_t { Hidden, Seen };
template <>
struct Law<FirstStepDying> {
  static constexpr std::string_view name = "FirstStepDying";
  static constexpr LedgerKey key{"spawner", "FIRST_STEP_DYING_BODIES"};
  static constexpr LawVariant variants[] = {{"hidden"}, {"client16402_seen"}};
  static constexpr FirstStepDying shipped = FirstStepDying::Seen;
};

// What dying bodies do to a first step: push it, or only enter avoidance.
enum class FirstStepDyingContact : std::uint8_t { Pushed, Client15535AvoidanceOnly };
template <>
struct Law<FirstStepDyingContact> {
  static constexpr std::string_view name = "FirstStepDyingContact";
  static constexpr LedgerKey key{"spawner", "FIRST_STEP_DYING_CONTACT"};
  static constexpr LawVariant variants[] = {{"pushed"}, {"client15535_avoidance_only"}};
  static constexpr FirstStepDyingContact shipped = FirstStepDyingContact::Pushed;
};

// Whether a thrown unit's death blow reaches its victims.
enum class ThrownUnitDeathBlow : std::uint8_t { Reached, Client15535Unreached };
template <>
struct Law<ThrownUnitDeathBlow> {
  static constexpr std::string_view name = "ThrownUnitDeathBlow";
  static constexpr LedgerKey key{"spawner", "THROWN_UNIT_DEATH_BLOW"};
  static constexpr LawVariant variants[] = {{"reached"}, {"client15535_unreached"}};
  static constexpr ThrownUnitDeathBlow shipped = ThrownUnitDeathBlow::Reached;
};

// The order in which an action group spawns: as listed, or reversed.
enum class ActionGroupSpawnOrder : std::uint8_t { Listed, Client15535Reversed };
template <>
struct Law<ActionGroupSpawnOrder> {
  static constexpr std::string_view name = "ActionGroupSpawnOrder";
  static constexpr LedgerKey key{"spawner", "ACTION_GROUP_SPAWN_ORDER"};
  static constexpr LawVariant variants[] = {{"listed"}, {"client15535_reversed"}};
  static constexpr ActionGroupSpawnOrder shipped = ActionGroupSpawnOrder::Listed;
};

// How a soul's offset rounds: floor, or toward zero.
enum class SoulOffsetRounding : std::uint8_t { Floor, Client15535TowardZero };
template <>
struct Law<SoulOffsetRounding> {
  static constexpr std::string_view name = "SoulOffsetRounding";
  static constexpr LedgerKey key{"spawner", "SOUL_OFFSET_ROUNDING"};
  static constexpr LawVariant variants[] = {{"floor"}, {"client15535_toward_zero"}};
  static constexpr SoulOffsetRounding shipped = SoulOffsetRounding::Floor;
};

// The base position of a soul's point: before the move, or after.
enum class SoulPointBase : std::uint8_t { PreMove, Client15535PostMove };
template <>
struct Law<SoulPointBase> {
  static constexpr std::string_view name = "SoulPointBase";
  static constexpr LedgerKey key{"spawner", "SOUL_POINT_BASE"};
  static constexpr LawVariant variants[] = {{"pre_move"}, {"client15535_post_move"}};
  static constexpr SoulPointBase shipped = SoulPointBase::PreMove;
};

// The wake reach of a life state: range plus radii, with 228 more for buildings, or the same for
// all.
enum class LifeWakeReach : std::uint8_t { BuildingsFurther, Same };
template <>
struct Law<LifeWakeReach> {
  static constexpr std::string_view name = "LifeWakeReach";
  static constexpr LedgerKey key{"spawner", "LIFE_STATE_WAKE_REACH"};
  static constexpr LawVariant variants[] = {{"range_plus_radii_buildings_plus_228"},
                                            {"range_plus_radii"}};
  static constexpr LifeWakeReach shipped = LifeWakeReach::BuildingsFurther;
};

// Which enemies wake a life state: troops and buildings, or troops only.
enum class LifeWakeTargets : std::uint8_t { TroopsAndBuildings, TroopsOnly };
template <>
struct Law<LifeWakeTargets> {
  static constexpr std::string_view name = "LifeWakeTargets";
  static constexpr LedgerKey key{"spawner", "LIFE_STATE_WAKE_TARGETS"};
  static constexpr LawVariant variants[] = {{"enemy_troops_and_buildings"}, {"enemy_troops_only"}};
  static constexpr LifeWakeTargets shipped = LifeWakeTargets::TroopsAndBuildings;
};

// Whether a spawn speed buff applies to an action spawner.
enum class ActionSpawnSpeed : std::uint8_t { Buffed, NotApplied };
template <>
struct Law<ActionSpawnSpeed> {
  static constexpr std::string_view name = "ActionSpawnSpeed";
  static constexpr LedgerKey key{"spawner", "ACTION_SPAWNER_SPAWN_SPEED"};
  static constexpr LawVariant variants[] = {{"buffed"}, {"not_applied"}};
  static constexpr ActionSpawnSpeed shipped = ActionSpawnSpeed::Buffed;
};

// What drives a spawn spawner's timer: the tick length, or the buffed speed.
enum class SpawnSpawnerSpawnSpeed : std::uint8_t { TickMs, Buffed };
template <>
struct Law<SpawnSpawnerSpawnSpeed> {
  static constexpr std::string_view name = "SpawnSpawnerSpawnSpeed";
  static constexpr LedgerKey key{"spawner", "SPAWN_SPAWNER_SPAWN_SPEED"};
  static constexpr LawVariant variants[] = {{"tick_ms"}, {"buffed"}};
  static constexpr SpawnSpawnerSpawnSpeed shipped = SpawnSpawnerSpawnSpeed::Buffed;
};

// When a life state first updates: its creation tick, or the next tick.
enum class LifeStateFirstUpdate : std::uint8_t { CreationTick, NextTick };
template <>
struct Law<LifeStateFirstUpdate> {
  static constexpr std::string_view name = "LifeStateFirstUpdate";
  static constexpr LedgerKey key{"spawner", "LIFE_STATE_FIRST_UPDATE"};
  static constexpr LawVariant variants[] = {{"creation_tick"}, {"client16402_next_tick"}};
  static constexpr LifeStateFirstUpdate shipped = LifeStateFirstUpdate::NextTick;
};

// How a life state's wave point is computed: one division, or normalised then rotated.
enum class LifeStateWavePoint : std::uint8_t { OneDivision, NormaliseThenRotate };
template <>
struct Law<LifeStateWavePoint> {
  static constexpr std::string_view name = "LifeStateWavePoint";
  static constexpr LedgerKey key{"spawner", "LIFE_STATE_WAVE_POINT"};
  static constexpr LawVariant variants[] = {{"one_division"},
                                            {"client16402_normalise_then_rotate"}};
  static constexpr LifeStateWavePoint shipped = LifeStateWavePoint::NormaliseThenRotate;
};

// When a life state first aims: after the move, or at the start of the tick on the first wave.
enum class LifeStateFirstLookAim : std::uint8_t { PostMove, StartOfTickOnFirstWave };
template <>
struct Law<LifeStateFirstLookAim> {
  static constexpr std::string_view name = "LifeStateFirstLookAim";
  static constexpr LedgerKey key{"spawner", "LIFE_STATE_FIRST_LOOK_AIM"};
  static constexpr LawVariant variants[] = {{"post_move"}, {"start_of_tick_on_first_wave"}};
  static constexpr LifeStateFirstLookAim shipped = LifeStateFirstLookAim::StartOfTickOnFirstWave;
};

// When a life state picks its aim again: on each wave, or when the aim is lost.
enum class LifeStateAimRepick : std::uint8_t { OnWave, OnAimLost };
template <>
struct Law<LifeStateAimRepick> {
  static constexpr std::string_view name = "LifeStateAimRepick";
  static constexpr LedgerKey key{"spawner", "LIFE_STATE_AIM_REPICK"};
  static constexpr LawVariant variants[] = {{"on_wave"}, {"on_aim_lost"}};
  static constexpr LifeStateAimRepick shipped = LifeStateAimRepick::OnAimLost;
};

// When a unit that an ability creates first updates: its creation tick, or the next tick.
enum class AbilityUnitFirstUpdate : std::uint8_t { CreationTick, NextTick };
template <>
struct Law<AbilityUnitFirstUpdate> {
  static constexpr std::string_view name = "AbilityUnitFirstUpdate";
  static constexpr LedgerKey key{"spawner", "ABILITY_UNIT_FIRST_UPDATE"};
  static constexpr LawVariant variants[] = {{"creation_tick"}, {"client_next_tick"}};
  static constexpr AbilityUnitFirstUpdate shipped = AbilityUnitFirstUpdate::NextTick;
};

// Where a spawner interval starts: the placement counter with the first frame counted, or
// activation after its own deploy time.
enum class IntervalStart : std::uint8_t { PlacementCounter, ActivationDeployTime };
template <>
struct Law<IntervalStart> {
  static constexpr std::string_view name = "IntervalStart";
  static constexpr LedgerKey key{"spawner", "INTERVAL_START_ORIGIN"};
  static constexpr LawVariant variants[] = {{"placement_counter_first_frame_counts"},
                                            {"activation_after_own_deploy_time"}};
  static constexpr IntervalStart shipped = IntervalStart::PlacementCounter;
};

// The frame of relative spawn offsets: half tiles to the owner's left, or tiles in the owner's
// frame.
enum class RelativeSpawnOffset : std::uint8_t { HalfTileOwnerLeft, TilesOwnerFrame };
template <>
struct Law<RelativeSpawnOffset> {
  static constexpr std::string_view name = "RelativeSpawnOffset";
  static constexpr LedgerKey key{"spawner", "RELATIVE_SPAWN_OFFSET"};
  static constexpr LawVariant variants[] = {{"half_tile_owner_left"}, {"tiles_owner_frame"}};
  static constexpr RelativeSpawnOffset shipped = RelativeSpawnOffset::HalfTileOwnerLeft;
};

// When the group size that limits an evolved unit's copies is counted: at the Reap after the tick's
// deaths, or at the hit.
enum class EvoCopyCount : std::uint8_t { AfterReap, Client15535AtHit };
template <>
struct Law<EvoCopyCount> {
  static constexpr std::string_view name = "EvoCopyCount";
  static constexpr LedgerKey key{"spawner", "EVO_COPY_COUNT"};
  static constexpr LawVariant variants[] = {{"after_reap"}, {"client15535_at_hit"}};
  static constexpr EvoCopyCount shipped = EvoCopyCount::AfterReap;
};

// Where an evolved copy is placed: ahead only, or ahead, outward and behind.
enum class EvoCopyPoint : std::uint8_t { AheadOnly, ClientAheadOutwardBehind };
template <>
struct Law<EvoCopyPoint> {
  static constexpr std::string_view name = "EvoCopyPoint";
  static constexpr LedgerKey key{"spawner", "EVO_COPY_POINT"};
  static constexpr LawVariant variants[] = {{"ahead_only"}, {"client15535_ahead_outward_behind"}};
  static constexpr EvoCopyPoint shipped = EvoCopyPoint::ClientAheadOutwardBehind;
};

// The order in which a ring's members are created: ascending or descending angle.
enum class RingCreationOrder : std::uint8_t { AscendingAngle, ClientDescendingAngle };
template <>
struct Law<RingCreationOrder> {
  static constexpr std::string_view name = "RingCreationOrder";
  static constexpr LedgerKey key{"spawner", "RING_CREATION_ORDER"};
  static constexpr LawVariant variants[] = {{"ascending_angle"}, {"client_descending_angle"}};
  static constexpr RingCreationOrder shipped = RingCreationOrder::ClientDescendingAngle;
};

// The default radius of death spawns: the unit's collision radius, or zero.
enum class DeathSpawnRadius : std::uint8_t { OwnCollisionRadius, Zero };
template <>
struct Law<DeathSpawnRadius> {
  static constexpr std::string_view name = "DeathSpawnRadius";
  static constexpr LedgerKey key{"spawner", "DEATH_SPAWN_RADIUS_DEFAULT"};
  static constexpr LawVariant variants[] = {{"own_collision_radius"}, {"zero"}};
  static constexpr DeathSpawnRadius shipped = DeathSpawnRadius::Zero;
};

// Whether a bursting container pushes by contact.
enum class ContainerBurstPush : std::uint8_t { None, Client15535ContactPush };
template <>
struct Law<ContainerBurstPush> {
  static constexpr std::string_view name = "ContainerBurstPush";
  static constexpr LedgerKey key{"spawner", "CONTAINER_BURST_PUSH"};
  static constexpr LawVariant variants[] = {{"none"}, {"client15535_contact_push"}};
  static constexpr ContainerBurstPush shipped = ContainerBurstPush::None;
};

// Where a death spawn ring begins: member zero at the shift, or one step on.
enum class DeathSpawnRingOrder : std::uint8_t { MemberZeroAtShift, ClientOneStepOn };
template <>
struct Law<DeathSpawnRingOrder> {
  static constexpr std::string_view name = "DeathSpawnRingOrder";
  static constexpr LedgerKey key{"spawner", "DEATH_SPAWN_RING_ORDER"};
  static constexpr LawVariant variants[] = {{"member_zero_at_shift"}, {"client_one_step_on"}};
  static constexpr DeathSpawnRingOrder shipped = DeathSpawnRingOrder::ClientOneStepOn;
};

// The axis of a death ring: the raw direction, or the unit's heading.
enum class DeathRingAxis : std::uint8_t { RawDirection, Client15535UnitHeading };
template <>
struct Law<DeathRingAxis> {
  static constexpr std::string_view name = "DeathRingAxis";
  static constexpr LedgerKey key{"spawner", "DEATH_RING_AXIS"};
  static constexpr LawVariant variants[] = {{"raw_direction"}, {"client15535_unit_heading"}};
  static constexpr DeathRingAxis shipped = DeathRingAxis::RawDirection;
};

// Which direction orients a death ring: the target first, the walk step, or the facing.
enum class DeathRingDirection : std::uint8_t {
  TargetFirst,
  Client15535WalkStep,
  Client15535Facing
};
template <>
struct Law<DeathRingDirection> {
  static constexpr std::string_view name = "DeathRingDirection";
  static constexpr LedgerKey key{"spawner", "DEATH_RING_DIRECTION"};
  static constexpr LawVariant variants[] = {
      {"target_first"}, {"client15535_walk_step"}, {"client15535_facing"}};
  static constexpr DeathRingDirection shipped = DeathRingDirection::TargetFirst;
};

// How death spawns are laid out: a facing ring, the engine grid within the radius, or a rounded
// facing ring.
enum class DeathSpawnLayout : std::uint8_t {
  FacingRing,
  EngineGridWithinRadius,
  FacingRingRounded
};
template <>
struct Law<DeathSpawnLayout> {
  static constexpr std::string_view name = "DeathSpawnLayout";
  static constexpr LedgerKey key{"spawner", "DEATH_SPAWN_LAYOUT"};
  static constexpr LawVariant variants[] = {
      {"facing_ring"}, {"engine_grid_within_radius"}, {"facing_ring_rounded"}};
  static constexpr DeathSpawnLayout shipped = DeathSpawnLayout::FacingRingRounded;
};

// Whether a death spawn is a projectile.
enum class DeathSpawnProjectile : std::uint8_t { None, ClientProjectile };
template <>
struct Law<DeathSpawnProjectile> {
  static constexpr std::string_view name = "DeathSpawnProjectile";
  static constexpr LedgerKey key{"spawner", "DEATH_SPAWN_PROJECTILE"};
  static constexpr LawVariant variants[] = {{"none"}, {"client_projectile"}};
  static constexpr DeathSpawnProjectile shipped = DeathSpawnProjectile::None;
};

// Which rows spawn area objects: morph targets only, or every row.
enum class SpawnAreaObjectScope : std::uint8_t { MorphTargetsOnly, EveryRow };
template <>
struct Law<SpawnAreaObjectScope> {
  static constexpr std::string_view name = "SpawnAreaObjectScope";
  static constexpr LedgerKey key{"spawner", "SPAWN_AREA_OBJECT_SCOPE"};
  static constexpr LawVariant variants[] = {{"morph_targets_only"}, {"every_row"}};
  static constexpr SpawnAreaObjectScope shipped = SpawnAreaObjectScope::EveryRow;
};

// Whether death spawns are pushed back, sliding along a ring.
enum class DeathSpawnPushback : std::uint8_t { NotRead, ClientRingSlide };
template <>
struct Law<DeathSpawnPushback> {
  static constexpr std::string_view name = "DeathSpawnPushback";
  static constexpr LedgerKey key{"spawner", "DEATH_SPAWN_PUSHBACK"};
  static constexpr LawVariant variants[] = {{"not_read"}, {"client_ring_slide"}};
  static constexpr DeathSpawnPushback shipped = DeathSpawnPushback::ClientRingSlide;
};

// Where a sliding death spawn aims: along the current ray, or at a fixed end point.
enum class DeathSlideAim : std::uint8_t { CurrentRay, FixedEndPoint };
template <>
struct Law<DeathSlideAim> {
  static constexpr std::string_view name = "DeathSlideAim";
  static constexpr LedgerKey key{"spawner", "DEATH_SLIDE_AIM"};
  static constexpr LawVariant variants[] = {{"current_ray"}, {"fixed_end_point"}};
  static constexpr DeathSlideAim shipped = DeathSlideAim::FixedEndPoint;
};

// How a sliding death spawn is born: by the sine table, or stepping toward the end.
enum class DeathSlideBirth : std::uint8_t { SineTable, StepTowardEnd };
template <>
struct Law<DeathSlideBirth> {
  static constexpr std::string_view name = "DeathSlideBirth";
  static constexpr LedgerKey key{"spawner", "DEATH_SLIDE_BIRTH"};
  static constexpr LawVariant variants[] = {{"sine_table"}, {"step_toward_end"}};
  static constexpr DeathSlideBirth shipped = DeathSlideBirth::StepTowardEnd;
};

// Where a death spawn's route starts: at the end of the slide, or at birth.
enum class DeathSpawnRoute : std::uint8_t { SlideEnd, ClientAtBirth };
template <>
struct Law<DeathSpawnRoute> {
  static constexpr std::string_view name = "DeathSpawnRoute";
  static constexpr LedgerKey key{"spawner", "DEATH_SPAWN_ROUTE"};
  static constexpr LawVariant variants[] = {{"slide_end"}, {"client_at_birth"}};
  static constexpr DeathSpawnRoute shipped = DeathSpawnRoute::ClientAtBirth;
};

// Whether a death spawn's segment is frozen again, or frozen at birth.
enum class DeathSpawnSegment : std::uint8_t { Refrozen, ClientBirthFrozen };
template <>
struct Law<DeathSpawnSegment> {
  static constexpr std::string_view name = "DeathSpawnSegment";
  static constexpr LedgerKey key{"spawner", "DEATH_SPAWN_SEGMENT"};
  static constexpr LawVariant variants[] = {{"refrozen"}, {"client_birth_frozen"}};
  static constexpr DeathSpawnSegment shipped = DeathSpawnSegment::ClientBirthFrozen;
};

// When a death slide stops: on reaching its end, or after a count of moves.
enum class DeathSlideStop : std::uint8_t { OnReach, MoveCount };
template <>
struct Law<DeathSlideStop> {
  static constexpr std::string_view name = "DeathSlideStop";
  static constexpr LedgerKey key{"spawner", "DEATH_SLIDE_STOP"};
  static constexpr LawVariant variants[] = {{"on_reach"}, {"move_count"}};
  static constexpr DeathSlideStop shipped = DeathSlideStop::MoveCount;
};

// Which death bombs follow the death bomb timing: containers only, or every bomb.
enum class DeathBombTimingScope : std::uint8_t { Containers, Client15535EveryBomb };
template <>
struct Law<DeathBombTimingScope> {
  static constexpr std::string_view name = "DeathBombTimingScope";
  static constexpr LedgerKey key{"spawner", "DEATH_BOMB_TIMING_SCOPE"};
  static constexpr LawVariant variants[] = {{"containers"}, {"client15535_every_bomb"}};
  static constexpr DeathBombTimingScope shipped = DeathBombTimingScope::Containers;
};

// When a death bomb's spawns appear: at the end of the fuse, units at the end of the fuse, or with
// the hit.
enum class DeathBombSpawnTiming : std::uint8_t { AtFuseEnd, UnitsAtFuseEnd, WithTheHit };
template <>
struct Law<DeathBombSpawnTiming> {
  static constexpr std::string_view name = "DeathBombSpawnTiming";
  static constexpr LedgerKey key{"spawner", "DEATH_BOMB_SPAWN_TIMING"};
  static constexpr LawVariant variants[] = {
      {"at_fuse_end"}, {"units_at_fuse_end"}, {"with_the_hit"}};
  static constexpr DeathBombSpawnTiming shipped = DeathBombSpawnTiming::AtFuseEnd;
};

// Whether death spawns of the listed units form a fixed ring.
enum class DeathRingArm : std::uint8_t { None, ClientFixedRingListed };
template <>
struct Law<DeathRingArm> {
  static constexpr std::string_view name = "DeathRingArm";
  static constexpr LedgerKey key{"spawner", "DEATH_SPAWN_RING", "arm"};
  static constexpr LawVariant variants[] = {{"none"}, {"client_fixed_ring_listed"}};
  static constexpr DeathRingArm shipped = DeathRingArm::ClientFixedRingListed;
};

// Whether the listed units' death spawns appear at the emission point.
enum class DeathAtEmission : std::uint8_t { None, MeasuredList };
template <>
struct Law<DeathAtEmission> {
  static constexpr std::string_view name = "DeathAtEmission";
  static constexpr LedgerKey key{"spawner", "DEATH_SPAWN_AT_EMISSION_POINT", "arm"};
  static constexpr LawVariant variants[] = {{"none"}, {"client16402_measured_list"}};
  static constexpr DeathAtEmission shipped = DeathAtEmission::MeasuredList;
};

// The default deploy time of death spawns: the unit's own, or zero.
enum class DeathSpawnDeploy : std::uint8_t { UnitOwnDeployTime, Zero };
template <>
struct Law<DeathSpawnDeploy> {
  static constexpr std::string_view name = "DeathSpawnDeploy";
  static constexpr LedgerKey key{"spawner", "DEATH_SPAWN_DEPLOY_TIME_DEFAULT"};
  static constexpr LawVariant variants[] = {{"unit_own_deploy_time"}, {"zero"}};
  static constexpr DeathSpawnDeploy shipped = DeathSpawnDeploy::Zero;
};

}  // namespace skirmosim::state
