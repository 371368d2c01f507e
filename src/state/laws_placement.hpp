#pragma once
// Laws of the ledger sections collision, placement and pathfinding: contact of held units, where
// taps land and how the grid search plans routes. Variants are declared in the order of their
// ledger texts; the order is a stored contract.

#include "state/law_table.hpp"

namespace skirmosim::state {

// Whether a pull is applied after the contact mean, or counted in it.
enum class AttractContactMean : std::uint8_t { AfterMean, Client15535InMean };
template <>
struct Law<AttractContactMean> {
  static constexpr std::string_view name = "AttractContactMean";
  static constexpr LedgerKey key{"collision", "ATTRACT_CONTACT_MEAN"};
  static constexpr LawVariant variants[] = {{"after_mean"}, {"client15535_in_mean"}};
  static constexpr AttractContactMean shipped = AttractContactMean::AfterMean;
};

// How a held unit takes part in contact: left out of the pass, or updated with speed zero.
enum class HeldUnitContact : std::uint8_t { OutOfThePass, Client16402SpeedZeroUpdate };
template <>
struct Law<HeldUnitContact> {
  static constexpr std::string_view name = "HeldUnitContact";
  static constexpr LedgerKey key{"collision", "HELD_UNIT_CONTACT"};
  static constexpr LawVariant variants[] = {{"out_of_the_pass"}, {"client16402_speed_zero_update"}};
  static constexpr HeldUnitContact shipped = HeldUnitContact::Client16402SpeedZeroUpdate;
};

// Whether avoidance scans held units, or masks them.
enum class HeldUnitAvoidance : std::uint8_t { Scanned, Masked };
template <>
struct Law<HeldUnitAvoidance> {
  static constexpr std::string_view name = "HeldUnitAvoidance";
  static constexpr LedgerKey key{"collision", "HELD_UNIT_AVOIDANCE"};
  static constexpr LawVariant variants[] = {{"scanned"}, {"masked"}};
  static constexpr HeldUnitAvoidance shipped = HeldUnitAvoidance::Masked;
};

// The frame in which a placement snaps to the even corner: the placer's frame, or absolute.
enum class PlacementSnapEven : std::uint8_t { PlacerFrame, Absolute };
template <>
struct Law<PlacementSnapEven> {
  static constexpr std::string_view name = "PlacementSnapEven";
  static constexpr LedgerKey key{"placement", "SNAP_EVEN_CORNER"};
  static constexpr LawVariant variants[] = {{"placer_frame"}, {"absolute"}};
  static constexpr PlacementSnapEven shipped = PlacementSnapEven::Absolute;
};

// Whether a tap snaps to the tile centre.
enum class TapSnap : std::uint8_t { None, TileCentre };
template <>
struct Law<TapSnap> {
  static constexpr std::string_view name = "TapSnap";
  static constexpr LedgerKey key{"placement", "TAP_SNAP"};
  static constexpr LawVariant variants[] = {{"none"}, {"client16402_tile_centre"}};
  static constexpr TapSnap shipped = TapSnap::TileCentre;
};

// What an illegal troop tap does: refused, or clamped to the legal edge.
enum class IllegalTroopTap : std::uint8_t { Refuse, Client15535ClampToLegalEdge };
template <>
struct Law<IllegalTroopTap> {
  static constexpr std::string_view name = "IllegalTroopTap";
  static constexpr LedgerKey key{"placement", "ILLEGAL_TROOP_TAP"};
  static constexpr LawVariant variants[] = {{"refuse"}, {"client15535_clamp_to_legal_edge"}};
  static constexpr IllegalTroopTap shipped = IllegalTroopTap::Refuse;
};

// The order among equally near relocations of a building tap: first found in the placer's frame,
// clockwise over the arena, or an interleaved ring.
enum class RelocationTieOrder : std::uint8_t {
  PlacerFrameFirstFound,
  Client15535ArenaClockwise,
  Client15535InterleavedRing
};
template <>
struct Law<RelocationTieOrder> {
  static constexpr std::string_view name = "RelocationTieOrder";
  static constexpr LedgerKey key{"placement", "RELOCATION_TIE_ORDER"};
  static constexpr LawVariant variants[] = {{"placer_frame_first_found"},
                                            {"client15535_arena_clockwise"},
                                            {"client15535_interleaved_ring"}};
  static constexpr RelocationTieOrder shipped = RelocationTieOrder::PlacerFrameFirstFound;
};

// The same order for the relocations of a troop tap: first found in the placer's frame, or
// clockwise over the arena.
enum class TroopRelocationTieOrder : std::uint8_t {
  PlacerFrameFirstFound,
  Client15535ArenaClockwise
};
template <>
struct Law<TroopRelocationTieOrder> {
  static constexpr std::string_view name = "TroopRelocationTieOrder";
  static constexpr LedgerKey key{"placement", "TROOP_RELOCATION_TIE_ORDER"};
  static constexpr LawVariant variants[] = {{"placer_frame_first_found"},
                                            {"client15535_arena_clockwise"}};
  static constexpr TroopRelocationTieOrder shipped = TroopRelocationTieOrder::PlacerFrameFirstFound;
};

// What a building tap whose footprint does not fit does: moved to the first fitting ring, to the
// nearest fitting point overall, or refused.
enum class PlacementIllegalTap : std::uint8_t {
  RelocateFirstFittingRing,
  RelocateNearestOverall,
  Refuse
};
template <>
struct Law<PlacementIllegalTap> {
  static constexpr std::string_view name = "PlacementIllegalTap";
  static constexpr LedgerKey key{"placement", "ILLEGAL_TAP"};
  static constexpr LawVariant variants[] = {
      {"relocate_first_fitting_ring"}, {"relocate_nearest_overall"}, {"refuse"}};
  static constexpr PlacementIllegalTap shipped = PlacementIllegalTap::RelocateFirstFittingRing;
};

// How taps on a tower block are treated: as a closed block, or half open and relocated.
enum class TroopTowerTaps : std::uint8_t { ClosedBlock, HalfOpenRelocate };
template <>
struct Law<TroopTowerTaps> {
  static constexpr std::string_view name = "TroopTowerTaps";
  static constexpr LedgerKey key{"placement", "TROOP_TOWER_TAPS"};
  static constexpr LawVariant variants[] = {{"closed_block"}, {"client16402_half_open_relocate"}};
  static constexpr TroopTowerTaps shipped = TroopTowerTaps::HalfOpenRelocate;
};

// Where a tap on a tower is pushed: the nearest point of a ring, or along an axis.
enum class TowerTapPush : std::uint8_t { RingNearest, Client16402AxisPush };
template <>
struct Law<TowerTapPush> {
  static constexpr std::string_view name = "TowerTapPush";
  static constexpr LedgerKey key{"placement", "TOWER_TAP_PUSH"};
  static constexpr LawVariant variants[] = {{"ring_nearest"}, {"client16402_axis_push"}};
  static constexpr TowerTapPush shipped = TowerTapPush::Client16402AxisPush;
};

// Whether taps on a live bottle are blocked and relocated.
enum class LiveBottleTaps : std::uint8_t { NotBlocked, Client16402Relocate };
template <>
struct Law<LiveBottleTaps> {
  static constexpr std::string_view name = "LiveBottleTaps";
  static constexpr LedgerKey key{"placement", "LIVE_BOTTLE_TAPS"};
  static constexpr LawVariant variants[] = {{"not_blocked"}, {"client16402_relocate"}};
  static constexpr LiveBottleTaps shipped = LiveBottleTaps::Client16402Relocate;
};

// Whether a troop tap on a building is relocated as a tower tap.
enum class TroopBuildingTaps : std::uint8_t { NotRelocated, AsTowerTap };
template <>
struct Law<TroopBuildingTaps> {
  static constexpr std::string_view name = "TroopBuildingTaps";
  static constexpr LedgerKey key{"placement", "TROOP_BUILDING_TAPS"};
  static constexpr LawVariant variants[] = {{"not_relocated"}, {"as_tower_tap"}};
  static constexpr TroopBuildingTaps shipped = TroopBuildingTaps::AsTowerTap;
};

// Where a spell that deploys units goes down: at the spell point, or relocated as a troop.
enum class SpellAsDeployTaps : std::uint8_t { SpellPoint, TroopRelocation };
template <>
struct Law<SpellAsDeployTaps> {
  static constexpr std::string_view name = "SpellAsDeployTaps";
  static constexpr LedgerKey key{"placement", "SPELL_AS_DEPLOY_TAPS"};
  static constexpr LawVariant variants[] = {{"spell_point"}, {"troop_relocation"}};
  static constexpr SpellAsDeployTaps shipped = SpellAsDeployTaps::TroopRelocation;
};

// The destination of a unit that travels under ground to its play point: the ordinary ground deploy
// point, or the tile centre of the footprint of what it becomes.
enum class SpawnPathfindDestination : std::uint8_t {
  OrdinaryGroundDeployPoint,
  ClientTileCentreMorphFootprint
};
template <>
struct Law<SpawnPathfindDestination> {
  static constexpr std::string_view name = "SpawnPathfindDestination";
  static constexpr LedgerKey key{"placement", "SPAWN_PATHFIND_DESTINATION"};
  static constexpr LawVariant variants[] = {{"ordinary_ground_deploy_point"},
                                            {"client_tile_centre_morph_footprint"}};
  static constexpr SpawnPathfindDestination shipped =
      SpawnPathfindDestination::ClientTileCentreMorphFootprint;
};

// Whether a fused death bomb is an obstacle to paths, as a building.
enum class DeathBombObstacle : std::uint8_t { None, Client15535FusedBuilding };
template <>
struct Law<DeathBombObstacle> {
  static constexpr std::string_view name = "DeathBombObstacle";
  static constexpr LedgerKey key{"pathfinding", "DEATH_BOMB_OBSTACLE"};
  static constexpr LawVariant variants[] = {{"none"}, {"client15535_fused_building"}};
  static constexpr DeathBombObstacle shipped = DeathBombObstacle::None;
};

// Whether a held unit's route stays or is replanned on a press.
enum class HeldPressRoute : std::uint8_t { Kept, Client15535Replanned };
template <>
struct Law<HeldPressRoute> {
  static constexpr std::string_view name = "HeldPressRoute";
  static constexpr LedgerKey key{"pathfinding", "HELD_PRESS_ROUTE"};
  static constexpr LawVariant variants[] = {{"kept"}, {"client15535_replanned"}};
  static constexpr HeldPressRoute shipped = HeldPressRoute::Kept;
};

// Whether a route stays or is replanned on a press, and with a dash.
enum class PressRoute : std::uint8_t { Kept, Client15535Replanned, Client15535ReplannedWithDash };
template <>
struct Law<PressRoute> {
  static constexpr std::string_view name = "PressRoute";
  static constexpr LedgerKey key{"pathfinding", "PRESS_ROUTE"};
  static constexpr LawVariant variants[] = {
      {"kept"}, {"client15535_replanned"}, {"client15535_replanned_with_dash"}};
  static constexpr PressRoute shipped = PressRoute::Kept;
};

// Which grid path search runs: the client 16402 search, or the trace-fitted A* search.
enum class PathSearch : std::uint8_t { Client16402, TraceFittedAstar };
template <>
struct Law<PathSearch> {
  static constexpr std::string_view name = "PathSearch";
  static constexpr LedgerKey key{"pathfinding", "PATH_SEARCH"};
  static constexpr LawVariant variants[] = {{"client16402"}, {"trace_fitted_astar"}};
  static constexpr PathSearch shipped = PathSearch::Client16402;
};

// How hovering units treat water: as walkers, or with priced water and no hop.
enum class HoveringWaterRule : std::uint8_t { Walker, PricedWaterNoHop };
template <>
struct Law<HoveringWaterRule> {
  static constexpr std::string_view name = "HoveringWaterRule";
  static constexpr LedgerKey key{"pathfinding", "HOVERING_WATER_RULE"};
  static constexpr LawVariant variants[] = {{"walker"}, {"priced_water_no_hop"}};
  static constexpr HoveringWaterRule shipped = HoveringWaterRule::PricedWaterNoHop;
};

// The form of the path search heuristic over the goal set: Chebyshev or octile.
enum class HeuristicForm : std::uint8_t { ChebyshevOverGoalSet, OctileOverGoalSet };
template <>
struct Law<HeuristicForm> {
  static constexpr std::string_view name = "HeuristicForm";
  static constexpr LedgerKey key{"pathfinding", "HEURISTIC_FORM"};
  static constexpr LawVariant variants[] = {{"chebyshev_over_goal_set"}, {"octile_over_goal_set"}};
  static constexpr HeuristicForm shipped = HeuristicForm::ChebyshevOverGoalSet;
};

// How equal path costs are broken: orthogonal first, row-major, or diagonal first.
enum class TieBreak : std::uint8_t { OrthoFirstPlaceholder, RowMajor, DiagFirst };
template <>
struct Law<TieBreak> {
  static constexpr std::string_view name = "TieBreak";
  static constexpr LedgerKey key{"pathfinding", "TIE_BREAK"};
  static constexpr LawVariant variants[] = {
      {"ortho_first_placeholder"}, {"rowmajor"}, {"diag_first"}};
  static constexpr TieBreak shipped = TieBreak::OrthoFirstPlaceholder;
};

// Whether an occluded cell blocks, or costs 50.
enum class OccludedCells : std::uint8_t { Block, Cost50 };
template <>
struct Law<OccludedCells> {
  static constexpr std::string_view name = "OccludedCells";
  static constexpr LedgerKey key{"pathfinding", "OCCLUDED_CELL_TREATMENT"};
  static constexpr LawVariant variants[] = {{"block"}, {"cost_50"}};
  static constexpr OccludedCells shipped = OccludedCells::Cost50;
};

// Whether water cells are demoted as goals for flyers.
enum class FlyerGoalWater : std::uint8_t { Demoted, NotDemoted };
template <>
struct Law<FlyerGoalWater> {
  static constexpr std::string_view name = "FlyerGoalWater";
  static constexpr LedgerKey key{"pathfinding", "FLYER_GOAL_WATER"};
  static constexpr LawVariant variants[] = {{"demoted"}, {"not_demoted"}};
  static constexpr FlyerGoalWater shipped = FlyerGoalWater::NotDemoted;
};

// Whether building cells are demoted as goals for flyers.
enum class FlyerGoalBuildings : std::uint8_t { Demoted, NotDemoted };
template <>
struct Law<FlyerGoalBuildings> {
  static constexpr std::string_view name = "FlyerGoalBuildings";
  static constexpr LedgerKey key{"pathfinding", "FLYER_GOAL_BUILDINGS"};
  static constexpr LawVariant variants[] = {{"demoted"}, {"not_demoted"}};
  static constexpr FlyerGoalBuildings shipped = FlyerGoalBuildings::NotDemoted;
};

// Which target position a path goal reads: the start of the tick, or the position in creation
// order.
enum class GoalTargetPosition : std::uint8_t { StartOfTick, CreationOrder };
template <>
struct Law<GoalTargetPosition> {
  static constexpr std::string_view name = "GoalTargetPosition";
  static constexpr LedgerKey key{"pathfinding", "GOAL_TARGET_POSITION"};
  static constexpr LawVariant variants[] = {{"start_of_tick"}, {"creation_order"}};
  static constexpr GoalTargetPosition shipped = GoalTargetPosition::CreationOrder;
};

// When a waypoint counts as reached: by projection on the segment, or by Euclidean distance after
// the move.
enum class WaypointArriveRule : std::uint8_t { SegmentProjection, EuclidPostMove };
template <>
struct Law<WaypointArriveRule> {
  static constexpr std::string_view name = "WaypointArriveRule";
  static constexpr LedgerKey key{"pathfinding", "WAYPOINT_ARRIVE_RULE"};
  static constexpr LawVariant variants[] = {{"segment_projection"}, {"euclid_post_move"}};
  static constexpr WaypointArriveRule shipped = WaypointArriveRule::SegmentProjection;
};

// Whether the waypoint test runs on a tick with no step.
enum class ZeroStepWaypointTest : std::uint8_t { Skipped, Run };
template <>
struct Law<ZeroStepWaypointTest> {
  static constexpr std::string_view name = "ZeroStepWaypointTest";
  static constexpr LedgerKey key{"pathfinding", "ZERO_STEP_WAYPOINT_TEST"};
  static constexpr LawVariant variants[] = {{"skipped"}, {"run"}};
  static constexpr ZeroStepWaypointTest shipped = ZeroStepWaypointTest::Run;
};

// Whether a segment dropped by avoidance is frozen again or kept.
enum class AvoidanceDropSegment : std::uint8_t { Refrozen, Client16402Kept };
template <>
struct Law<AvoidanceDropSegment> {
  static constexpr std::string_view name = "AvoidanceDropSegment";
  static constexpr LedgerKey key{"pathfinding", "AVOIDANCE_DROP_SEGMENT"};
  static constexpr LawVariant variants[] = {{"refrozen"}, {"client16402_kept"}};
  static constexpr AvoidanceDropSegment shipped = AvoidanceDropSegment::Client16402Kept;
};

// Whether the segment of an unchanged path stays or restarts.
enum class SamepathSegment : std::uint8_t { Kept, ClientRestarted };
template <>
struct Law<SamepathSegment> {
  static constexpr std::string_view name = "SamepathSegment";
  static constexpr LedgerKey key{"pathfinding", "SAMEPATH_SEGMENT"};
  static constexpr LawVariant variants[] = {{"kept"}, {"client_restarted"}};
  static constexpr SamepathSegment shipped = SamepathSegment::ClientRestarted;
};

}  // namespace skirmosim::state
