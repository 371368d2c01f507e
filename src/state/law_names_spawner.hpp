/*
 * Ties each spawner law type to fixed text: a key, a list of variant names and a fallback, held as
 * compile-time constants in one LawNames specialization per law. Code that is templated on a law
 * can read all three from LawNames<Law> without knowing which law it has. The variant number picks
 * the text to write, and the position of a matching text gives the number back. Each list must
 * therefore stay in the order of the variants declared in laws_spawner.hpp. Nothing here runs or
 * changes, so there is no state to share.
 */
#pragma once
// Written names of the laws of the ledger section spawner: the names a snapshot carries, entry i
// naming variant i, with the Calib member each law travels under.

#include "state/law_names_table.hpp"
#include "state/laws_spawner.hpp"

namespace skirmosim::state {

// A full specialization has to be declared before the first use that would instantiate
// LawNames<FirstWave> from the primary template. A source file that reads these names therefore
// needs this header included ahead of that use.
template <>
struct LawNames<FirstWave> {
  // The key is plain text, separate from the C++ type name. Renaming FirstWave leaves it alone,
  // while editing the string changes the key the law travels under. The view points at a string
  // literal, which lives as long as the program, so nothing has to own or free it.
  static constexpr std::string_view member = "spawner_first_wave";
  // Position carries the meaning: 0 is AfterStartTimeOrImmediately and 1 is AfterOnePause.
  // Swapping the two strings would still compile, but each name would then stand for the other
  // variant. The array length comes from the initializer, so the valid indices here are 0 and 1.
  static constexpr std::string_view written[] = {"AfterStartTimeOrImmediately", "AfterOnePause"};
  // REQUIRED takes the place of an index, so this law names no variant to fall back on.
  static constexpr int absent = REQUIRED;
};

template <>
struct LawNames<StartTimeOrigin> {
  static constexpr std::string_view member = "spawner_start_time_origin";
  static constexpr std::string_view written[] = {"FromActivation", "FromPlacement"};
  static constexpr int absent = REQUIRED;
};

template <>
struct LawNames<PauseAnchor> {
  static constexpr std::string_view member = "spawner_pause_anchor";
  static constexpr std::string_view written[] = {"AfterLastUnit", "AfterFirstUnit"};
  static constexpr int absent = REQUIRED;
};

template <>
struct LawNames<TimerLeftover> {
  static constexpr std::string_view member = "spawner_timer_leftover";
  static constexpr std::string_view written[] = {"Dropped", "Carried"};
  // Here absent is an index into written, and 0 selects Dropped. Adding a name at the end keeps
  // that choice, while inserting one in front would make 0 point at the new name.
  static constexpr int absent = 0;
};

template <>
struct LawNames<SpawnPoint> {
  static constexpr std::string_view member = "spawner_spawn_point";
  // Four names give the indices 0 to 3, with Client16402Measured at 3. A fifth variant of
  // SpawnPoint needs a fifth string here, because index 4 would lie past the end of the array.
  static constexpr std::string_view written[] = {
      "InFrontAtOwnRadius", "AtCentre", "ClientRoundedFacingDegree", "Client16402Measured"};
  static constexpr int absent = REQUIRED;
};

template <>
struct LawNames<EmissionWaterTurn> {
  // This key has no spawner_ prefix, unlike those of the laws just above and below it. Keys have
  // to be taken from member and cannot be built from the section name.
  static constexpr std::string_view member = "emission_water_turn";
  static constexpr std::string_view written[] = {"None", "SidewaysAwayFromCentre"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<SpawnerEmission> {
  static constexpr std::string_view member = "spawner_emission_timing";
  static constexpr std::string_view written[] = {"MovePhaseImmediate", "SpawnPhaseNextTick"};
  static constexpr int absent = REQUIRED;
};

template <>
struct LawNames<ReleaseTiming> {
  static constexpr std::string_view member = "release_timing";
  static constexpr std::string_view written[] = {"EndOfEventPhase", "NextSpawnPhase"};
  // The fallback is 1, NextSpawnPhase, and not the first entry. Code that took 0 for granted as
  // the default would pick EndOfEventPhase instead.
  static constexpr int absent = 1;
};

template <>
struct LawNames<SpawnedDeploy> {
  static constexpr std::string_view member = "spawner_spawned_deploy_time";
  // Zero is variant 0 here, while DeathSpawnDeploy lists UnitOwnDeployTime first and Zero second.
  // The same two words have opposite numbers in the two laws, so a raw index must not be carried
  // from one to the other.
  static constexpr std::string_view written[] = {"Zero", "UnitOwnDeployTime"};
  static constexpr int absent = REQUIRED;
};

template <>
struct LawNames<SpectralParentBlocker> {
  static constexpr std::string_view member = "spectral_parent_blocker";
  // The whole text of entry 1 is also the beginning of entry 2. A name has to be compared in full:
  // a match on the prefix would take Client15535StaticWalkerGroup for variant 1.
  static constexpr std::string_view written[] = {"None", "Client15535Static",
                                                 "Client15535StaticWalkerGroup"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<SpectralFirstUpdate> {
  static constexpr std::string_view member = "spectral_first_update";
  static constexpr std::string_view written[] = {"None", "Client15535SameTick",
                                                 "Client15535SameTickApart"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<TombPressSpawnFirstUpdate> {
  // The key spells out first_update as the spectral and scheduled-unit laws do, but each of those
  // keys selects its own law. Changing one leaves the others as they were.
  static constexpr std::string_view member = "tomb_press_spawn_first_update";
  static constexpr std::string_view written[] = {"PostMove", "Client15535StartOfTick"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<HeroTombEmissionNudge> {
  static constexpr std::string_view member = "hero_tomb_emission_nudge";
  static constexpr std::string_view written[] = {"None", "Client15535RightOne"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<SpectralBirthPoint> {
  static constexpr std::string_view member = "spectral_birth_point";
  static constexpr std::string_view written[] = {"SoldierPoint", "Client15535WaterNudge"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<SpawnedFirstStep> {
  static constexpr std::string_view member = "spawned_first_step";
  // None is an ordinary written name with index 0, not a sign that the value was left out. A
  // snapshot that says None and the fallback below both lead to variant 0.
  static constexpr std::string_view written[] = {"None", "SameTick"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<ScheduledUnitFirstUpdate> {
  static constexpr std::string_view member = "scheduled_unit_first_update";
  // NextTick is 0 in this list but 1 in LifeStateFirstUpdate and AbilityUnitFirstUpdate, which put
  // CreationTick first. All three have absent = 0, so this one falls back to NextTick and the
  // other two to CreationTick.
  static constexpr std::string_view written[] = {"NextTick", "ClientCreationTick"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<FirstStepDying> {
  static constexpr std::string_view member = "first_step_dying";
  static constexpr std::string_view written[] = {"Hidden", "Seen"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<FirstStepDyingContact> {
  // The key of FirstStepDying, first_step_dying, is the beginning of this one. Keys must be
  // matched whole, or a search for the shorter could stop at the longer.
  static constexpr std::string_view member = "first_step_dying_contact";
  static constexpr std::string_view written[] = {"Pushed", "Client15535AvoidanceOnly"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<ThrownUnitDeathBlow> {
  static constexpr std::string_view member = "thrown_unit_death_blow";
  static constexpr std::string_view written[] = {"Reached", "Client15535Unreached"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<ActionGroupSpawnOrder> {
  static constexpr std::string_view member = "action_group_spawn_order";
  static constexpr std::string_view written[] = {"Listed", "Client15535Reversed"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<SoulOffsetRounding> {
  static constexpr std::string_view member = "soul_offset_rounding";
  // The two names give different results below zero: -1.5 goes to -2 with floor and to -1 toward
  // zero. For positive values they agree, so a check with positive offsets alone would not tell
  // the variants apart.
  static constexpr std::string_view written[] = {"Floor", "Client15535TowardZero"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<SoulPointBase> {
  static constexpr std::string_view member = "soul_point_base";
  static constexpr std::string_view written[] = {"PreMove", "Client15535PostMove"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<LifeWakeReach> {
  // The key says life_state where the type says only Life, and LifeWakeTargets does the same. A
  // search for the type name will not find the key, so look for both when changing either.
  static constexpr std::string_view member = "life_state_wake_reach";
  static constexpr std::string_view written[] = {"BuildingsFurther", "Same"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<LifeWakeTargets> {
  static constexpr std::string_view member = "life_state_wake_targets";
  static constexpr std::string_view written[] = {"TroopsAndBuildings", "TroopsOnly"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<ActionSpawnSpeed> {
  static constexpr std::string_view member = "action_spawner_spawn_speed";
  // Buffed is 0 here and 1 in SpawnSpawnerSpawnSpeed, whose first entry is TickMs. With absent = 0
  // in both, the action spawner falls back to Buffed and the other law does not.
  static constexpr std::string_view written[] = {"Buffed", "NotApplied"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<SpawnSpawnerSpawnSpeed> {
  static constexpr std::string_view member = "spawn_spawner_spawn_speed";
  static constexpr std::string_view written[] = {"TickMs", "Buffed"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<LifeStateFirstUpdate> {
  static constexpr std::string_view member = "life_state_first_update";
  static constexpr std::string_view written[] = {"CreationTick", "NextTick"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<LifeStateWavePoint> {
  static constexpr std::string_view member = "life_state_wave_point";
  // The fallback is OneDivision, entry 0. Dividing once and normalising before a rotation can
  // round differently in integer arithmetic, so the two names are not interchangeable labels for
  // one formula.
  static constexpr std::string_view written[] = {"OneDivision", "NormaliseThenRotate"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<LifeStateFirstLookAim> {
  static constexpr std::string_view member = "life_state_first_look_aim";
  static constexpr std::string_view written[] = {"PostMove", "StartOfTickOnFirstWave"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<LifeStateAimRepick> {
  static constexpr std::string_view member = "life_state_aim_repick";
  static constexpr std::string_view written[] = {"OnWave", "OnAimLost"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<AbilityUnitFirstUpdate> {
  static constexpr std::string_view member = "ability_unit_first_update";
  static constexpr std::string_view written[] = {"CreationTick", "NextTick"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<IntervalStart> {
  static constexpr std::string_view member = "interval_start_origin";
  // The names give two origins, a counter and a deploy time. The fallback 0 keeps
  // PlacementCounter, so a change of order here would move the origin for snapshots that do not
  // carry the key.
  static constexpr std::string_view written[] = {"PlacementCounter", "ActivationDeployTime"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<RelativeSpawnOffset> {
  static constexpr std::string_view member = "relative_spawn_offset";
  static constexpr std::string_view written[] = {"HalfTileOwnerLeft", "TilesOwnerFrame"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<EvoCopyCount> {
  static constexpr std::string_view member = "evo_copy_count";
  static constexpr std::string_view written[] = {"AfterReap", "Client15535AtHit"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<EvoCopyPoint> {
  static constexpr std::string_view member = "evo_copy_point";
  static constexpr std::string_view written[] = {"AheadOnly", "ClientAheadOutwardBehind"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<RingCreationOrder> {
  static constexpr std::string_view member = "ring_creation_order";
  // This list is about the direction of the angle, while DeathSpawnRingOrder below has its own key
  // and its own names. Setting one does not set the other.
  static constexpr std::string_view written[] = {"AscendingAngle", "ClientDescendingAngle"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<DeathSpawnRadius> {
  // The key ends in _default, which the type name does not show, and DeathSpawnDeploy follows the
  // same pattern. Both laws are REQUIRED, so the word default in the key does not mean that the
  // law itself has a fallback.
  static constexpr std::string_view member = "death_spawn_radius_default";
  static constexpr std::string_view written[] = {"OwnCollisionRadius", "Zero"};
  static constexpr int absent = REQUIRED;
};

template <>
struct LawNames<ContainerBurstPush> {
  static constexpr std::string_view member = "container_burst_push";
  static constexpr std::string_view written[] = {"None", "Client15535ContactPush"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<DeathSpawnRingOrder> {
  static constexpr std::string_view member = "death_spawn_ring_order";
  static constexpr std::string_view written[] = {"MemberZeroAtShift", "ClientOneStepOn"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<DeathRingAxis> {
  static constexpr std::string_view member = "death_ring_axis";
  static constexpr std::string_view written[] = {"RawDirection", "Client15535UnitHeading"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<DeathRingDirection> {
  static constexpr std::string_view member = "death_ring_direction";
  // Variants 0, 1 and 2 in that order, with TargetFirst as the fallback. DeathRingAxis is a
  // separate law with a similar key, so a snapshot can hold any pairing of the two.
  static constexpr std::string_view written[] = {"TargetFirst", "Client15535WalkStep",
                                                 "Client15535Facing"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<DeathSpawnLayout> {
  static constexpr std::string_view member = "death_spawn_layout";
  // FacingRing is variant 0 and FacingRingRounded is variant 2, with EngineGridWithinRadius
  // between them. Putting the two similar names side by side would renumber the grid from 1 to 2
  // and break the match with the enum.
  static constexpr std::string_view written[] = {"FacingRing", "EngineGridWithinRadius",
                                                 "FacingRingRounded"};
  static constexpr int absent = REQUIRED;
};

template <>
struct LawNames<DeathSpawnProjectile> {
  static constexpr std::string_view member = "death_spawn_projectile";
  static constexpr std::string_view written[] = {"None", "ClientProjectile"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<SpawnAreaObjectScope> {
  static constexpr std::string_view member = "spawn_area_object_scope";
  static constexpr std::string_view written[] = {"MorphTargetsOnly", "EveryRow"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<DeathSpawnPushback> {
  static constexpr std::string_view member = "death_spawn_pushback";
  static constexpr std::string_view written[] = {"NotRead", "ClientRingSlide"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<DeathSlideAim> {
  static constexpr std::string_view member = "death_slide_aim";
  static constexpr std::string_view written[] = {"CurrentRay", "FixedEndPoint"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<DeathSlideBirth> {
  static constexpr std::string_view member = "death_slide_birth";
  // SineTable is 0 and is the fallback. DeathSlideAim and DeathSlideStop are chosen under their
  // own keys, so picking StepTowardEnd here leaves both of them unchanged.
  static constexpr std::string_view written[] = {"SineTable", "StepTowardEnd"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<DeathSpawnRoute> {
  static constexpr std::string_view member = "death_spawn_route";
  static constexpr std::string_view written[] = {"SlideEnd", "ClientAtBirth"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<DeathSpawnSegment> {
  static constexpr std::string_view member = "death_spawn_segment";
  static constexpr std::string_view written[] = {"Refrozen", "ClientBirthFrozen"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<DeathSlideStop> {
  static constexpr std::string_view member = "death_slide_stop";
  static constexpr std::string_view written[] = {"OnReach", "MoveCount"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<DeathBombTimingScope> {
  static constexpr std::string_view member = "death_bomb_timing_scope";
  static constexpr std::string_view written[] = {"Containers", "Client15535EveryBomb"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<DeathBombSpawnTiming> {
  static constexpr std::string_view member = "death_bomb_spawn_timing";
  // AtFuseEnd is also the tail of UnitsAtFuseEnd, so a search for a substring would confuse
  // variants 0 and 1. Only a comparison of the whole text keeps them apart.
  static constexpr std::string_view written[] = {"AtFuseEnd", "UnitsAtFuseEnd", "WithTheHit"};
  // Index 2 is WithTheHit, the last entry. Removing or inserting a name before it would change
  // what 2 means, or leave it past the end, so this number has to be updated together with the
  // list.
  static constexpr int absent = 2;
};

template <>
struct LawNames<DeathRingArm> {
  // The key is just death_ring, without the Arm of the type name. It is also the beginning of
  // death_ring_axis and death_ring_direction, so it too must be matched as a whole.
  static constexpr std::string_view member = "death_ring";
  static constexpr std::string_view written[] = {"None", "ClientFixedRingListed"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<DeathAtEmission> {
  static constexpr std::string_view member = "death_spawn_at_emission";
  static constexpr std::string_view written[] = {"None", "MeasuredList"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<DeathSpawnDeploy> {
  static constexpr std::string_view member = "death_spawn_deploy_default";
  // UnitOwnDeployTime is 0 and Zero is 1, the reverse of SpawnedDeploy. Copying the list from that
  // law would swap the meaning of both stored names.
  static constexpr std::string_view written[] = {"UnitOwnDeployTime", "Zero"};
  static constexpr int absent = REQUIRED;
};

}  // namespace skirmosim::state
