/*
 * Name tables for the movement laws, read at compile time or run time as plain constants. A law
 * type selects its specialization, which gives the key to look for, the names to match or print,
 * and what to do when the key is not there. The tables share no state and call nothing, so one can
 * be edited without touching the rest. An edit is safe only if the list keeps the order of the
 * variants and absent still points at the intended name.
 */
#pragma once
// Written names of the laws of the ledger section movement: the names a snapshot carries, entry i
// naming variant i, with the Calib member each law travels under.

#include "state/law_names_table.hpp"
#include "state/laws_movement.hpp"

namespace skirmosim::state {

template <>
struct LawNames<AttackingUnitMovement> {
  static constexpr std::string_view member = "attacking_unit_movement";
  // Append new variants at the end of both the law type and this list; inserting one at the front
  // would move "Frozen" to index 1 while absent stayed at 0.
  static constexpr std::string_view written[] = {"Frozen", "SeparationOnly"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<AttackFacing> {
  static constexpr std::string_view member = "attack_facing";
  static constexpr std::string_view written[] = {"Kept", "TowardTarget"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<CastHoldHeading> {
  static constexpr std::string_view member = "cast_hold_heading";
  // The second name ends in "Counted", the whole of the first, so a substring match would accept
  // either.
  static constexpr std::string_view written[] = {"Counted", "Client15535NotCounted"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<DeployingHeading> {
  static constexpr std::string_view member = "deploying_heading";
  static constexpr std::string_view written[] = {"Kept", "Zeroed"};
  // The fallback is entry 1, "Zeroed". It is the only absent in this header that is neither 0 nor
  // REQUIRED, so it should not be reset to 0 to match its neighbours.
  static constexpr int absent = 1;
};

template <>
struct LawNames<WaitingHeading> {
  static constexpr std::string_view member = "waiting_heading";
  static constexpr std::string_view written[] = {"Kept", "Zeroed", "StaticObstacle"};
  // "Kept" and "Zeroed" hold the same positions as in DeployingHeading, but the fallback is "Kept"
  // here and "Zeroed" there.
  static constexpr int absent = 0;
};

template <>
struct LawNames<StompSchedule> {
  static constexpr std::string_view member = "stomp_schedule";
  static constexpr std::string_view written[] = {"MsClock", "TickIndexMod"};
  // Neither the millisecond clock nor the tick index is assumed: the snapshot has to say which
  // schedule it uses.
  static constexpr int absent = REQUIRED;
};

template <>
struct LawNames<JumpWaterHop> {
  static constexpr std::string_view member = "jump_water_hop";
  // "Client16402" is a complete name in itself. "Client16402ExplicitGoal" in SpawnPathfind begins
  // with the same text but belongs to another law.
  static constexpr std::string_view written[] = {"Client16402", "WalkPricedWater"};
  static constexpr int absent = REQUIRED;
};

template <>
struct LawNames<ChainLandedBody> {
  static constexpr std::string_view member = "chain_landed_body";
  static constexpr std::string_view written[] = {"LandedBody", "Client15535NoBodyToEnd"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<JumpLandingScope> {
  static constexpr std::string_view member = "jump_landing_scope";
  static constexpr std::string_view written[] = {"MovePass", "Client15535WholeTick"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<JumpLandingContact> {
  static constexpr std::string_view member = "jump_landing_contact";
  static constexpr std::string_view written[] = {"LandingTick", "NextTick"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<KnockedDoomedAvoidance> {
  static constexpr std::string_view member = "knocked_doomed_avoidance";
  static constexpr std::string_view written[] = {"Static", "Client15535KnockedMover"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<DeathBombAvoidance> {
  static constexpr std::string_view member = "death_bomb_avoidance";
  // "None" is index 0, so a snapshot without death_bomb_avoidance falls back to it. The related
  // key death_bomb_obstacle is kept with the placement laws and is set separately.
  static constexpr std::string_view written[] = {"None", "Client15535StaticBlocker"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<KamikazeDeathContact> {
  static constexpr std::string_view member = "kamikaze_death_contact";
  static constexpr std::string_view written[] = {"AsDoomed", "Client15535AvoidedNotPushed"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<StruckContactOrder> {
  static constexpr std::string_view member = "struck_contact_order";
  // Entries 1 and 2 share the prefix "Client15535" and differ only in what follows, and the comma
  // at the line break keeps them two entries.
  static constexpr std::string_view written[] = {"WholePass", "Client15535AfterStriker",
                                                 "Client15535BeforePass"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<DoomedOwnUpdate> {
  static constexpr std::string_view member = "doomed_own_update";
  static constexpr std::string_view written[] = {"Walks", "Client15535KamikazeStays"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<HeldWaypointTest> {
  static constexpr std::string_view member = "held_waypoint_test";
  // "NotRun" and "Client15535Run" both end in "Run", so only the full text tells the opposite
  // choices apart.
  static constexpr std::string_view written[] = {"NotRun", "Client15535Run"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<HeldFacing> {
  static constexpr std::string_view member = "held_facing";
  static constexpr std::string_view written[] = {"Unchanged", "Client15535TowardWaypoint"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<FlyDirectPaths> {
  static constexpr std::string_view member = "fly_direct_paths";
  // "Read" is contained in "NotRead". A substring test for entry 1 would also accept entry 0, its
  // opposite.
  static constexpr std::string_view written[] = {"NotRead", "Read"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<AvoidanceObstacleTag> {
  static constexpr std::string_view member = "avoidance_obstacle_tag";
  // "NotRead" is index 0 here as in FlyDirectPaths, but index 1 is a different name, so the two
  // lists cannot be merged.
  static constexpr std::string_view written[] = {"NotRead", "Client15535UnpushedObstacle"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<DeflectStayTime> {
  static constexpr std::string_view member = "deflect_stay_time";
  static constexpr std::string_view written[] = {"ActiveTime", "Client15535TickShort"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<DeflectContact> {
  static constexpr std::string_view member = "deflect_contact";
  static constexpr std::string_view written[] = {"Hidden", "Client15535Pushes"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<DyingUnitVisibility> {
  static constexpr std::string_view member = "dying_unit_visibility";
  static constexpr std::string_view written[] = {"CreationOrderBeforeVictim", "WholeTick",
                                                 "ClientDoomedStatic"};
  // With no fallback, "CreationOrderBeforeVictim" is never assumed for being entry 0; three
  // answers are possible and the snapshot must carry one.
  static constexpr int absent = REQUIRED;
};

template <>
struct LawNames<SpawnPathfind> {
  // Three more keys in this header extend this one with _start, _step and _body, and a fourth,
  // spawn_pathfind_destination, is with the placement laws. Each is a law of its own, so a lookup
  // must match the full key.
  static constexpr std::string_view member = "spawn_pathfind";
  static constexpr std::string_view written[] = {"NotModelled", "Client16402ExplicitGoal"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<SpawnPathfindStart> {
  static constexpr std::string_view member = "spawn_pathfind_start";
  // Both names open with "KingCentre", and what sets them apart is whether a step is taken at
  // creation.
  static constexpr std::string_view written[] = {"KingCentreNoCreationStep",
                                                 "KingCentreStepAtCreation"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<SpawnPathfindStep> {
  static constexpr std::string_view member = "spawn_pathfind_step";
  static constexpr std::string_view written[] = {"OneStep", "Client250Substeps"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<SpawnPathfindBody> {
  static constexpr std::string_view member = "spawn_pathfind_body";
  static constexpr std::string_view written[] = {"OrdinaryTroop", "Untouchable"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<MorphBirthDrain> {
  static constexpr std::string_view member = "morph_birth_drain";
  // Index 0 is "None" and index 1 a single step, so the fallback leaves the drain step out.
  static constexpr std::string_view written[] = {"None", "OneDrainStep"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<BuffComposition> {
  // The key includes "speed", which the type name BuffComposition omits.
  static constexpr std::string_view member = "buff_speed_composition";
  static constexpr std::string_view written[] = {"StrongestUpAndDown", "SingleMultiplierFloor"};
  // One of the two compositions has to be written out; there is no default to lean on when the key
  // is absent.
  static constexpr int absent = REQUIRED;
};

}  // namespace skirmosim::state
