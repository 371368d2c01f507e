/*
 * Constants that translate the collision, placement and pathfinding laws between variant index and
 * snapshot text. Each law type has one specialization, and a reader finds the key in member,
 * matches the value against written, and turns to absent when the key is not there. The position
 * of the matching name is the variant, so the lists must follow the law types exactly. Fallbacks
 * are not uniform: they are mostly 0, one is 2, and several laws give REQUIRED instead.
 */
#pragma once
// Written names of the laws of the ledger sections collision, placement and pathfinding: the names
// a snapshot carries, entry i naming variant i, with the Calib member each law travels under.

#include "state/law_names_table.hpp"
#include "state/laws_placement.hpp"

namespace skirmosim::state {

template <>
struct LawNames<AttractContactMean> {
  static constexpr std::string_view member = "attract_contact_mean";
  static constexpr std::string_view written[] = {"AfterMean", "Client15535InMean"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<HeldUnitContact> {
  static constexpr std::string_view member = "held_unit_contact";
  // "Client16402SpeedZeroUpdate" is one name; the number is part of the text and is not read
  // separately in this table.
  static constexpr std::string_view written[] = {"OutOfThePass", "Client16402SpeedZeroUpdate"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<HeldUnitAvoidance> {
  static constexpr std::string_view member = "held_unit_avoidance";
  static constexpr std::string_view written[] = {"Scanned", "Masked"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<PlacementSnapEven> {
  // Here the type name already starts with Placement, while TapSnap gets the prefix only in its
  // key, so keys have to be read from the table and not worked out.
  static constexpr std::string_view member = "placement_snap_even";
  static constexpr std::string_view written[] = {"PlacerFrame", "Absolute"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<TapSnap> {
  static constexpr std::string_view member = "placement_tap_snap";
  static constexpr std::string_view written[] = {"None", "TileCentre"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<IllegalTroopTap> {
  static constexpr std::string_view member = "illegal_troop_tap";
  // "Refuse" comes first and is the fallback, as in IllegalSpellTap, though the other entry is
  // worded differently in the two laws.
  static constexpr std::string_view written[] = {"Refuse", "Client15535ClampToLegalEdge"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<RelocationTieOrder> {
  static constexpr std::string_view member = "relocation_tie_order";
  // The first two names match TroopRelocationTieOrder entry for entry; the third exists only here.
  // Index 2 is therefore valid for this law and out of range for that one.
  static constexpr std::string_view written[] = {
      "PlacerFrameFirstFound", "Client15535ArenaClockwise", "Client15535InterleavedRing"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<TroopRelocationTieOrder> {
  static constexpr std::string_view member = "troop_relocation_tie_order";
  // A list of its own even though it repeats two names from RelocationTieOrder: the separate key
  // lets troops use a different order.
  static constexpr std::string_view written[] = {"PlacerFrameFirstFound",
                                                 "Client15535ArenaClockwise"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<PlacementIllegalTap> {
  static constexpr std::string_view member = "placement_illegal_tap";
  static constexpr std::string_view written[] = {"RelocateFirstFittingRing",
                                                 "RelocateNearestOverall", "Refuse"};
  // Index 2 is "Refuse", the last of the three names, and this is the only fallback of 2 in this
  // header. A variant added before "Refuse" would push it to 3 and leave this number on the wrong
  // name.
  static constexpr int absent = 2;
};

template <>
struct LawNames<TroopTowerTaps> {
  static constexpr std::string_view member = "placement_troop_tower_taps";
  static constexpr std::string_view written[] = {"ClosedBlock", "HalfOpenRelocate"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<TowerTapPush> {
  static constexpr std::string_view member = "placement_tower_tap_push";
  // "RingNearest" is the fallback; the entry with the client number has to be asked for by name.
  static constexpr std::string_view written[] = {"RingNearest", "Client16402AxisPush"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<LiveBottleTaps> {
  static constexpr std::string_view member = "placement_live_bottle_taps";
  static constexpr std::string_view written[] = {"NotBlocked", "Client16402Relocate"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<TroopBuildingTaps> {
  static constexpr std::string_view member = "placement_troop_building_taps";
  // "AsTowerTap" refers in words to the tower taps, but nothing in this table links the two laws.
  static constexpr std::string_view written[] = {"NotRelocated", "AsTowerTap"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<SpellAsDeployTaps> {
  static constexpr std::string_view member = "placement_spell_as_deploy_taps";
  // Index 0 keeps "SpellPoint" when the key is absent, so troop relocation applies only where the
  // snapshot names it.
  static constexpr std::string_view written[] = {"SpellPoint", "TroopRelocation"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<SpawnPathfindDestination> {
  // The key belongs with the spawn_pathfind keys of the movement laws but is listed here, so a
  // change to that group has to take in both headers.
  static constexpr std::string_view member = "spawn_pathfind_destination";
  static constexpr std::string_view written[] = {"OrdinaryGroundDeployPoint",
                                                 "ClientTileCentreMorphFootprint"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<DeathBombObstacle> {
  static constexpr std::string_view member = "death_bomb_obstacle";
  static constexpr std::string_view written[] = {"None", "Client15535FusedBuilding"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<HeldPressRoute> {
  static constexpr std::string_view member = "held_press_route";
  static constexpr std::string_view written[] = {"Kept", "Client15535Replanned"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<PressRoute> {
  static constexpr std::string_view member = "press_route";
  // Entry 2 is entry 1 with "WithDash" added, so whole names must be compared. HeldPressRoute
  // shares the first two entries at the same indexes and has no third.
  static constexpr std::string_view written[] = {"Kept", "Client15535Replanned",
                                                 "Client15535ReplannedWithDash"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<PathSearch> {
  static constexpr std::string_view member = "path_search";
  static constexpr std::string_view written[] = {"Client16402", "TraceFittedAstar"};
  // The search itself has no fallback, and neither do HeuristicForm, TieBreak and OccludedCells
  // below, so a snapshot must state all four.
  static constexpr int absent = REQUIRED;
};

template <>
struct LawNames<HoveringWaterRule> {
  static constexpr std::string_view member = "hovering_water_rule";
  static constexpr std::string_view written[] = {"Walker", "PricedWaterNoHop"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<HeuristicForm> {
  static constexpr std::string_view member = "heuristic_form";
  static constexpr std::string_view written[] = {"ChebyshevOverGoalSet", "OctileOverGoalSet"};
  static constexpr int absent = REQUIRED;
};

template <>
struct LawNames<TieBreak> {
  static constexpr std::string_view member = "tie_break";
  // The word "Placeholder" is part of the written name. Snapshots match on the exact text, so
  // tidying it here would stop those that carry it from matching.
  static constexpr std::string_view written[] = {"OrthoFirstPlaceholder", "RowMajor", "DiagFirst"};
  static constexpr int absent = REQUIRED;
};

template <>
struct LawNames<OccludedCells> {
  static constexpr std::string_view member = "occluded_cells";
  // The two entries are names only. "Cost50" is matched as text, and changing its digits would
  // change the name, not a cost held here.
  static constexpr std::string_view written[] = {"Block", "Cost50"};
  static constexpr int absent = REQUIRED;
};

template <>
struct LawNames<FlyerGoalWater> {
  static constexpr std::string_view member = "flyer_goal_water";
  // The same pair of names as FlyerGoalBuildings, under another key, so water and buildings can be
  // treated differently for flyers.
  static constexpr std::string_view written[] = {"Demoted", "NotDemoted"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<FlyerGoalBuildings> {
  static constexpr std::string_view member = "flyer_goal_buildings";
  static constexpr std::string_view written[] = {"Demoted", "NotDemoted"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<GoalTargetPosition> {
  static constexpr std::string_view member = "goal_target_position";
  static constexpr std::string_view written[] = {"StartOfTick", "CreationOrder"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<WaypointArriveRule> {
  static constexpr std::string_view member = "waypoint_arrive_rule";
  static constexpr std::string_view written[] = {"SegmentProjection", "EuclidPostMove"};
  // Unlike ZeroStepWaypointTest after it, which falls back to "Skipped", the arrival rule itself
  // has to be given.
  static constexpr int absent = REQUIRED;
};

template <>
struct LawNames<ZeroStepWaypointTest> {
  static constexpr std::string_view member = "zero_step_waypoint_test";
  static constexpr std::string_view written[] = {"Skipped", "Run"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<AvoidanceDropSegment> {
  static constexpr std::string_view member = "avoidance_drop_segment";
  // "Kept" occurs only as the tail of entry 1 here, while in SamepathSegment plain "Kept" is entry
  // 0. The fallbacks therefore differ in wording: "Refrozen" here, "Kept" there.
  static constexpr std::string_view written[] = {"Refrozen", "Client16402Kept"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<SamepathSegment> {
  static constexpr std::string_view member = "samepath_segment";
  static constexpr std::string_view written[] = {"Kept", "ClientRestarted"};
  static constexpr int absent = 0;
};

}  // namespace skirmosim::state
