#pragma once
// Laws of the ledger section movement: headings, jumps, contact of special units and the path
// finding of spawned units. Variants are declared in the order of their ledger texts; the order is
// a stored contract.

#include "state/law_table.hpp"

namespace skirmosim::state {

// How a unit that is attacking moves: frozen, or by separation only.
enum class AttackingUnitMovement : std::uint8_t { Frozen, SeparationOnly };
template <>
struct Law<AttackingUnitMovement> {
  static constexpr std::string_view name = "AttackingUnitMovement";
  static constexpr LedgerKey key{"movement", "ATTACKING_UNIT_MOVEMENT"};
  static constexpr LawVariant variants[] = {{"frozen"}, {"separation_only"}};
  static constexpr AttackingUnitMovement shipped = AttackingUnitMovement::SeparationOnly;
};

// Whether an attacking unit keeps its heading, or turns toward its target.
enum class AttackFacing : std::uint8_t { Kept, TowardTarget };
template <>
struct Law<AttackFacing> {
  static constexpr std::string_view name = "AttackFacing";
  static constexpr LedgerKey key{"movement", "ATTACK_FACING"};
  static constexpr LawVariant variants[] = {{"kept"}, {"toward_target"}};
  static constexpr AttackFacing shipped = AttackFacing::TowardTarget;
};

// Whether a casting unit's heading counts as a walker's in its neighbours' avoidance.
enum class CastHoldHeading : std::uint8_t { Counted, Client15535NotCounted };
template <>
struct Law<CastHoldHeading> {
  static constexpr std::string_view name = "CastHoldHeading";
  static constexpr LedgerKey key{"movement", "CAST_HOLD_HEADING"};
  static constexpr LawVariant variants[] = {{"counted"}, {"client15535_not_counted"}};
  static constexpr CastHoldHeading shipped = CastHoldHeading::Counted;
};

// Whether a deploying unit's heading stays or is zeroed.
enum class DeployingHeading : std::uint8_t { Kept, Zeroed };
template <>
struct Law<DeployingHeading> {
  static constexpr std::string_view name = "DeployingHeading";
  static constexpr LedgerKey key{"movement", "DEPLOYING_HEADING"};
  static constexpr LawVariant variants[] = {{"kept"}, {"zeroed"}};
  static constexpr DeployingHeading shipped = DeployingHeading::Kept;
};

// What a waiting unit's heading does: kept, zeroed, or the unit becomes a static obstacle.
enum class WaitingHeading : std::uint8_t { Kept, Zeroed, StaticObstacle };
template <>
struct Law<WaitingHeading> {
  static constexpr std::string_view name = "WaitingHeading";
  static constexpr LedgerKey key{"movement", "WAITING_HEADING"};
  static constexpr LawVariant variants[] = {{"kept"}, {"zeroed"}, {"static_obstacle"}};
  static constexpr WaitingHeading shipped = WaitingHeading::StaticObstacle;
};

// How a stomping unit's pauses are scheduled: by a millisecond clock, or by the tick index modulo
// the period, strictly greater than the stop.
enum class StompSchedule : std::uint8_t { MsClock, TickIndexMod };
template <>
struct Law<StompSchedule> {
  static constexpr std::string_view name = "StompSchedule";
  static constexpr LedgerKey key{"movement", "STOMP_PAUSE_SCHEDULE"};
  static constexpr LawVariant variants[] = {
      {"ms_clock"}, {"k_plus_1_times_tick_ms_mod_period_strictly_greater_than_stop"}};
  static constexpr StompSchedule shipped = StompSchedule::MsClock;
};

// How a jumping unit crosses water: the client 16402 river hop, or walking with priced water.
enum class JumpWaterHop : std::uint8_t { Client16402, WalkPricedWater };
template <>
struct Law<JumpWaterHop> {
  static constexpr std::string_view name = "JumpWaterHop";
  static constexpr LedgerKey key{"movement", "JUMP_WATER_HOP"};
  static constexpr LawVariant variants[] = {{"client16402"}, {"walk_priced_water"}};
  static constexpr JumpWaterHop shipped = JumpWaterHop::Client16402;
};

// Whether a landed chain unit has a body, or none until its end.
enum class ChainLandedBody : std::uint8_t { LandedBody, Client15535NoBodyToEnd };
template <>
struct Law<ChainLandedBody> {
  static constexpr std::string_view name = "ChainLandedBody";
  static constexpr LedgerKey key{"movement", "CHAIN_LANDED_BODY"};
  static constexpr LawVariant variants[] = {{"landed_body"}, {"client15535_no_body_to_end"}};
  static constexpr ChainLandedBody shipped = ChainLandedBody::LandedBody;
};

// The scope of a jump's landing: the move pass, or the whole tick.
enum class JumpLandingScope : std::uint8_t { MovePass, Client15535WholeTick };
template <>
struct Law<JumpLandingScope> {
  static constexpr std::string_view name = "JumpLandingScope";
  static constexpr LedgerKey key{"movement", "JUMP_LANDING_SCOPE"};
  static constexpr LawVariant variants[] = {{"move_pass"}, {"client15535_whole_tick"}};
  static constexpr JumpLandingScope shipped = JumpLandingScope::MovePass;
};

// When a landed jumper takes part in contact: on the landing tick, or on the next tick.
enum class JumpLandingContact : std::uint8_t { LandingTick, NextTick };
template <>
struct Law<JumpLandingContact> {
  static constexpr std::string_view name = "JumpLandingContact";
  static constexpr LedgerKey key{"movement", "JUMP_LANDING_CONTACT"};
  static constexpr LawVariant variants[] = {{"landing_tick"}, {"client_next_tick"}};
  static constexpr JumpLandingContact shipped = JumpLandingContact::NextTick;
};

// How avoidance sees a knocked, doomed unit: as static, or as a knocked mover.
enum class KnockedDoomedAvoidance : std::uint8_t { Static, Client15535KnockedMover };
template <>
struct Law<KnockedDoomedAvoidance> {
  static constexpr std::string_view name = "KnockedDoomedAvoidance";
  static constexpr LedgerKey key{"movement", "KNOCKED_DOOMED_AVOIDANCE"};
  static constexpr LawVariant variants[] = {{"static"}, {"client15535_knocked_mover"}};
  static constexpr KnockedDoomedAvoidance shipped = KnockedDoomedAvoidance::Static;
};

// Whether a death bomb is a static blocker for avoidance.
enum class DeathBombAvoidance : std::uint8_t { None, Client15535StaticBlocker };
template <>
struct Law<DeathBombAvoidance> {
  static constexpr std::string_view name = "DeathBombAvoidance";
  static constexpr LedgerKey key{"movement", "DEATH_BOMB_AVOIDANCE"};
  static constexpr LawVariant variants[] = {{"none"}, {"client15535_static_blocker"}};
  static constexpr DeathBombAvoidance shipped = DeathBombAvoidance::None;
};

// How a kamikaze unit's death takes part in contact: as a doomed unit, or avoided and not pushed.
enum class KamikazeDeathContact : std::uint8_t { AsDoomed, Client15535AvoidedNotPushed };
template <>
struct Law<KamikazeDeathContact> {
  static constexpr std::string_view name = "KamikazeDeathContact";
  static constexpr LedgerKey key{"movement", "KAMIKAZE_DEATH_CONTACT"};
  static constexpr LawVariant variants[] = {{"as_doomed"}, {"client15535_avoided_not_pushed"}};
  static constexpr KamikazeDeathContact shipped = KamikazeDeathContact::AsDoomed;
};

// Where a struck unit's contact runs: over the whole pass, after the striker, or before the pass.
enum class StruckContactOrder : std::uint8_t {
  WholePass,
  Client15535AfterStriker,
  Client15535BeforePass
};
template <>
struct Law<StruckContactOrder> {
  static constexpr std::string_view name = "StruckContactOrder";
  static constexpr LedgerKey key{"movement", "STRUCK_CONTACT_ORDER"};
  static constexpr LawVariant variants[] = {
      {"whole_pass"}, {"client15535_after_striker"}, {"client15535_before_pass"}};
  static constexpr StruckContactOrder shipped = StruckContactOrder::WholePass;
};

// Whether a doomed unit walks in its own update, or a kamikaze stays.
enum class DoomedOwnUpdate : std::uint8_t { Walks, Client15535KamikazeStays };
template <>
struct Law<DoomedOwnUpdate> {
  static constexpr std::string_view name = "DoomedOwnUpdate";
  static constexpr LedgerKey key{"movement", "DOOMED_OWN_UPDATE"};
  static constexpr LawVariant variants[] = {{"walks"}, {"client15535_kamikaze_stays"}};
  static constexpr DoomedOwnUpdate shipped = DoomedOwnUpdate::Walks;
};

// Whether the waypoint test runs for a held unit.
enum class HeldWaypointTest : std::uint8_t { NotRun, Client15535Run };
template <>
struct Law<HeldWaypointTest> {
  static constexpr std::string_view name = "HeldWaypointTest";
  static constexpr LedgerKey key{"movement", "HELD_WAYPOINT_TEST"};
  static constexpr LawVariant variants[] = {{"not_run"}, {"client15535_run"}};
  static constexpr HeldWaypointTest shipped = HeldWaypointTest::NotRun;
};

// Whether a held unit's facing stays, or turns toward its waypoint.
enum class HeldFacing : std::uint8_t { Unchanged, Client15535TowardWaypoint };
template <>
struct Law<HeldFacing> {
  static constexpr std::string_view name = "HeldFacing";
  static constexpr LedgerKey key{"movement", "HELD_FACING"};
  static constexpr LawVariant variants[] = {{"unchanged"}, {"client15535_toward_waypoint"}};
  static constexpr HeldFacing shipped = HeldFacing::Unchanged;
};

// Whether direct paths for flyers are read.
enum class FlyDirectPaths : std::uint8_t { NotRead, Read };
template <>
struct Law<FlyDirectPaths> {
  static constexpr std::string_view name = "FlyDirectPaths";
  static constexpr LedgerKey key{"movement", "FLY_DIRECT_PATHS"};
  static constexpr LawVariant variants[] = {{"not_read"}, {"read"}};
  static constexpr FlyDirectPaths shipped = FlyDirectPaths::Read;
};

// Whether the obstacle tag of avoidance is read, for an unpushed obstacle.
enum class AvoidanceObstacleTag : std::uint8_t { NotRead, Client15535UnpushedObstacle };
template <>
struct Law<AvoidanceObstacleTag> {
  static constexpr std::string_view name = "AvoidanceObstacleTag";
  static constexpr LedgerKey key{"movement", "AVOIDANCE_OBSTACLE_TAG"};
  static constexpr LawVariant variants[] = {{"not_read"}, {"client15535_unpushed_obstacle"}};
  static constexpr AvoidanceObstacleTag shipped = AvoidanceObstacleTag::NotRead;
};

// How long a deflect stays: its active time, or a tick short.
enum class DeflectStayTime : std::uint8_t { ActiveTime, Client15535TickShort };
template <>
struct Law<DeflectStayTime> {
  static constexpr std::string_view name = "DeflectStayTime";
  static constexpr LedgerKey key{"movement", "DEFLECT_STAY_TIME"};
  static constexpr LawVariant variants[] = {{"active_time"}, {"client15535_tick_short"}};
  static constexpr DeflectStayTime shipped = DeflectStayTime::ActiveTime;
};

// Whether a deflecting unit is hidden from contact, or pushes.
enum class DeflectContact : std::uint8_t { Hidden, Client15535Pushes };
template <>
struct Law<DeflectContact> {
  static constexpr std::string_view name = "DeflectContact";
  static constexpr LedgerKey key{"movement", "DEFLECT_CONTACT"};
  static constexpr LawVariant variants[] = {{"hidden"}, {"client15535_pushes"}};
  static constexpr DeflectContact shipped = DeflectContact::Hidden;
};

// How the move pass sees units that die this tick: in creation order before their victim, for the
// whole tick, or as static doomed bodies.
enum class DyingUnitVisibility : std::uint8_t {
  CreationOrderBeforeVictim,
  WholeTick,
  ClientDoomedStatic
};
template <>
struct Law<DyingUnitVisibility> {
  static constexpr std::string_view name = "DyingUnitVisibility";
  static constexpr LedgerKey key{"movement", "DYING_UNIT_VISIBILITY"};
  static constexpr LawVariant variants[] = {
      {"creation_order_before_victim"}, {"whole_tick"}, {"client_doomed_static"}};
  static constexpr DyingUnitVisibility shipped = DyingUnitVisibility::WholeTick;
};

// Whether a unit that travels under ground to its play point is modelled, with an explicit goal, no
// lane and no occlusion.
enum class SpawnPathfind : std::uint8_t { NotModelled, Client16402ExplicitGoal };
template <>
struct Law<SpawnPathfind> {
  static constexpr std::string_view name = "SpawnPathfind";
  static constexpr LedgerKey key{"movement", "SPAWN_PATHFIND_STATES"};
  static constexpr LawVariant variants[] = {{"not_modelled"},
                                            {"client16402_explicit_goal_no_lane_no_occlusion"}};
  static constexpr SpawnPathfind shipped = SpawnPathfind::Client16402ExplicitGoal;
};

// Where an under-ground traveller starts: at its king's centre with no step at creation, or with
// one step at creation.
enum class SpawnPathfindStart : std::uint8_t { KingCentreNoCreationStep, KingCentreStepAtCreation };
template <>
struct Law<SpawnPathfindStart> {
  static constexpr std::string_view name = "SpawnPathfindStart";
  static constexpr LedgerKey key{"movement", "SPAWN_PATHFIND_START"};
  static constexpr LawVariant variants[] = {{"king_centre_no_creation_step"},
                                            {"king_centre_step_at_creation"}};
  static constexpr SpawnPathfindStart shipped = SpawnPathfindStart::KingCentreStepAtCreation;
};

// How an under-ground traveller's step is taken: in one step, or in sub-steps of at most 250.
enum class SpawnPathfindStep : std::uint8_t { OneStep, Client250Substeps };
template <>
struct Law<SpawnPathfindStep> {
  static constexpr std::string_view name = "SpawnPathfindStep";
  static constexpr LedgerKey key{"movement", "SPAWN_PATHFIND_STEP"};
  static constexpr LawVariant variants[] = {{"one_step"}, {"client_250_substeps"}};
  static constexpr SpawnPathfindStep shipped = SpawnPathfindStep::Client250Substeps;
};

// What an under-ground traveller is to other units: an ordinary troop, or untouchable.
enum class SpawnPathfindBody : std::uint8_t { OrdinaryTroop, Untouchable };
template <>
struct Law<SpawnPathfindBody> {
  static constexpr std::string_view name = "SpawnPathfindBody";
  static constexpr LedgerKey key{"movement", "SPAWN_PATHFIND_BODY"};
  static constexpr LawVariant variants[] = {{"ordinary_troop"}, {"untouchable"}};
  static constexpr SpawnPathfindBody shipped = SpawnPathfindBody::Untouchable;
};

// Whether the building that an under-ground traveller becomes takes one drain step at its creation.
enum class MorphBirthDrain : std::uint8_t { None, OneDrainStep };
template <>
struct Law<MorphBirthDrain> {
  static constexpr std::string_view name = "MorphBirthDrain";
  static constexpr LedgerKey key{"movement", "SPAWN_PATHFIND_MORPH_BIRTH"};
  static constexpr LawVariant variants[] = {{"none"}, {"one_drain_step"}};
  static constexpr MorphBirthDrain shipped = MorphBirthDrain::OneDrainStep;
};

// How speed buffs combine: the strongest up and the strongest down, or a single multiplier with a
// floor.
enum class BuffComposition : std::uint8_t { StrongestUpAndDown, SingleMultiplierFloor };
template <>
struct Law<BuffComposition> {
  static constexpr std::string_view name = "BuffComposition";
  static constexpr LedgerKey key{"movement", "BUFF_SPEED_COMPOSITION"};
  static constexpr LawVariant variants[] = {{"strongest_up_and_down"}, {"single_multiplier_floor"}};
  static constexpr BuffComposition shipped = BuffComposition::StrongestUpAndDown;
};

}  // namespace skirmosim::state
