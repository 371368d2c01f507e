#pragma once
// Laws of the ledger section targeting: how units scan for, rank, keep, chase and drop targets.
// Variants are declared in the order of their ledger texts; the order is a stored contract.

#include "state/law_table.hpp"

namespace skirmosim::state {

// Which shots in flight count toward a unit being doomed: every damaging shot, or only homing
// shots.
enum class DoomedSetShots : std::uint8_t { EveryShot, ClientHomingOnly };
template <>
struct Law<DoomedSetShots> {
  static constexpr std::string_view name = "DoomedSetShots";
  static constexpr LedgerKey key{"targeting", "DOOMED_SET_SHOTS"};
  static constexpr LawVariant variants[] = {{"every_shot"}, {"client_homing_only"}};
  static constexpr DoomedSetShots shipped = DoomedSetShots::ClientHomingOnly;
};

// The attack reach: range plus both radii, or range plus the target's radius only.
enum class AttackRangeRule : std::uint8_t { RangePlusBothRadii, RangePlusTargetRadius };
template <>
struct Law<AttackRangeRule> {
  static constexpr std::string_view name = "AttackRangeRule";
  static constexpr LedgerKey key{"targeting", "ATTACK_RANGE_RULE"};
  static constexpr LawVariant variants[] = {{"range_plus_both_radii"},
                                            {"range_plus_target_radius"}};
  static constexpr AttackRangeRule shipped = AttackRangeRule::RangePlusBothRadii;
};

// The reach that a unit with variable damage uses while walking: with or without its own radius,
// and on which rows.
enum class VariableDamageWalkReach : std::uint8_t {
  RangePlusBothRadii,
  Client16402NoOwnRadiusWalking,
  Client15535NoOwnRadiusWalkingEveryRow
};
template <>
struct Law<VariableDamageWalkReach> {
  static constexpr std::string_view name = "VariableDamageWalkReach";
  static constexpr LedgerKey key{"targeting", "VARIABLE_DAMAGE_WALK_REACH"};
  static constexpr LawVariant variants[] = {{"range_plus_both_radii"},
                                            {"client16402_no_own_radius_walking"},
                                            {"client15535_no_own_radius_walking_every_row"}};
  static constexpr VariableDamageWalkReach shipped =
      VariableDamageWalkReach::Client15535NoOwnRadiusWalkingEveryRow;
};

// Whether a minimum attack range is read, measured between edges.
enum class MinimumRange : std::uint8_t { NotRead, Client16402EdgeDistance };
template <>
struct Law<MinimumRange> {
  static constexpr std::string_view name = "MinimumRange";
  static constexpr LedgerKey key{"targeting", "MINIMUM_RANGE"};
  static constexpr LawVariant variants[] = {{"not_read"}, {"client16402_edge_distance"}};
  static constexpr MinimumRange shipped = MinimumRange::Client16402EdgeDistance;
};

// The distance by which candidate targets are ranked: centre distance less the target's radius, or
// centre distance.
enum class TargetRankDistance : std::uint8_t { CentreMinusTargetRadius, Client16402Centre };
template <>
struct Law<TargetRankDistance> {
  static constexpr std::string_view name = "TargetRankDistance";
  static constexpr LedgerKey key{"targeting", "TARGET_RANK_DISTANCE"};
  static constexpr LawVariant variants[] = {{"centre_minus_target_radius"}, {"client16402_centre"}};
  static constexpr TargetRankDistance shipped = TargetRankDistance::Client16402Centre;
};

// Whether a unit pair created in the Spawn phase can be targeted on its first tick.
enum class GhostPairFirstFrame : std::uint8_t { Targetable, Client15535Untargetable };
template <>
struct Law<GhostPairFirstFrame> {
  static constexpr std::string_view name = "GhostPairFirstFrame";
  static constexpr LedgerKey key{"targeting", "GHOST_PAIR_FIRST_FRAME"};
  static constexpr LawVariant variants[] = {{"targetable"}, {"client15535_untargetable"}};
  static constexpr GhostPairFirstFrame shipped = GhostPairFirstFrame::Targetable;
};

// How far a sight scan reaches: sight plus extra sight plus the largest radius, or also plus the
// scanner's own radius.
enum class ScanReach : std::uint8_t { SightExtraMaxRadius, Client15535PlusOwnRadius };
template <>
struct Law<ScanReach> {
  static constexpr std::string_view name = "ScanReach";
  static constexpr LedgerKey key{"targeting", "SCAN_REACH"};
  static constexpr LawVariant variants[] = {{"sight_extra_max_radius"},
                                            {"client15535_plus_own_radius"}};
  static constexpr ScanReach shipped = ScanReach::Client15535PlusOwnRadius;
};

// Which of two equally distant candidates wins: lower or higher x in the attacker's own frame, or
// the later created.
enum class EqualDistanceTie : std::uint8_t { OwnFrameLowX, OwnFrameHighX, Client15535LaterCreated };
template <>
struct Law<EqualDistanceTie> {
  static constexpr std::string_view name = "EqualDistanceTie";
  static constexpr LedgerKey key{"targeting", "EQUAL_DISTANCE_TIE"};
  static constexpr LawVariant variants[] = {
      {"own_frame_low_x"}, {"own_frame_high_x"}, {"client15535_later_created"}};
  static constexpr EqualDistanceTie shipped = EqualDistanceTie::OwnFrameHighX;
};

// The distance past which a chaser drops its target: sight plus radii, or that less 1000.
enum class ChaseDropRange : std::uint8_t { SightPlusRadii, ClientSightMinus1000 };
template <>
struct Law<ChaseDropRange> {
  static constexpr std::string_view name = "ChaseDropRange";
  static constexpr LedgerKey key{"targeting", "CHASE_DROP_RANGE"};
  static constexpr LawVariant variants[] = {{"sight_plus_radii"}, {"client_sight_minus_1000"}};
  static constexpr ChaseDropRange shipped = ChaseDropRange::ClientSightMinus1000;
};

// Whether a unit in a slap flight counts as ground or air for targeting.
enum class SlapFlightTargetability : std::uint8_t { Ground, Client15535Airborne };
template <>
struct Law<SlapFlightTargetability> {
  static constexpr std::string_view name = "SlapFlightTargetability";
  static constexpr LedgerKey key{"targeting", "SLAP_FLIGHT_TARGETABILITY"};
  static constexpr LawVariant variants[] = {{"ground"}, {"client15535_airborne"}};
  static constexpr SlapFlightTargetability shipped = SlapFlightTargetability::Ground;
};

// Whether a chaser keeps a target that is in a slap flight beyond its sight.
enum class SlapFlightSightHold : std::uint8_t { Held, Client15535LetGo };
template <>
struct Law<SlapFlightSightHold> {
  static constexpr std::string_view name = "SlapFlightSightHold";
  static constexpr LedgerKey key{"targeting", "SLAP_FLIGHT_SIGHT_HOLD"};
  static constexpr LawVariant variants[] = {{"held"}, {"client15535_let_go"}};
  static constexpr SlapFlightSightHold shipped = SlapFlightSightHold::Held;
};

// Whether a knocked unit keeps its target while knocked, or keeps it by sight.
enum class KnockedTargetHold : std::uint8_t { HeldWhileKnocked, Client15535SightKeep };
template <>
struct Law<KnockedTargetHold> {
  static constexpr std::string_view name = "KnockedTargetHold";
  static constexpr LedgerKey key{"targeting", "KNOCKED_TARGET_HOLD"};
  static constexpr LawVariant variants[] = {{"held_while_knocked"}, {"client15535_sight_keep"}};
  static constexpr KnockedTargetHold shipped = KnockedTargetHold::HeldWhileKnocked;
};

// What a knocked unit that lost its target does: holds none, or rescans.
enum class KnockedLostTarget : std::uint8_t { HeldNone, Client15535Rescans };
template <>
struct Law<KnockedLostTarget> {
  static constexpr std::string_view name = "KnockedLostTarget";
  static constexpr LedgerKey key{"targeting", "KNOCKED_LOST_TARGET"};
  static constexpr LawVariant variants[] = {{"held_none"}, {"client15535_rescans"}};
  static constexpr KnockedLostTarget shipped = KnockedLostTarget::HeldNone;
};

// Which units hold a chased target: every holder, or walkers only.
enum class ChaseHoldScope : std::uint8_t { EveryHolder, Client15535WalkersOnly };
template <>
struct Law<ChaseHoldScope> {
  static constexpr std::string_view name = "ChaseHoldScope";
  static constexpr LedgerKey key{"targeting", "CHASE_HOLD_SCOPE"};
  static constexpr LawVariant variants[] = {{"every_holder"}, {"client15535_walkers_only"}};
  static constexpr ChaseHoldScope shipped = ChaseHoldScope::EveryHolder;
};

// Whether a target is held only inside the chase limit, or troops are held past it.
enum class ChaseHoldPastLimit : std::uint8_t { InsideOnly, Client15535TroopsKept };
template <>
struct Law<ChaseHoldPastLimit> {
  static constexpr std::string_view name = "ChaseHoldPastLimit";
  static constexpr LedgerKey key{"targeting", "CHASE_HOLD_PAST_LIMIT"};
  static constexpr LawVariant variants[] = {{"inside_only"}, {"client15535_troops_kept"}};
  static constexpr ChaseHoldPastLimit shipped = ChaseHoldPastLimit::InsideOnly;
};

// Whether a chaser drops a target that is being knocked, or holds it.
enum class ChaseDropKnocked : std::uint8_t { DropsKnocked, ClientHoldsKnocked };
template <>
struct Law<ChaseDropKnocked> {
  static constexpr std::string_view name = "ChaseDropKnocked";
  static constexpr LedgerKey key{"targeting", "CHASE_DROP_KNOCKED_TARGET"};
  static constexpr LawVariant variants[] = {{"drops_knocked"}, {"client_holds_knocked"}};
  static constexpr ChaseDropKnocked shipped = ChaseDropKnocked::ClientHoldsKnocked;
};

// How a sniping unit picks again: nearest ahead, or its last target first.
enum class SnipeRepick : std::uint8_t { NearestAhead, Client15535LastTargetFirst };
template <>
struct Law<SnipeRepick> {
  static constexpr std::string_view name = "SnipeRepick";
  static constexpr LedgerKey key{"targeting", "SNIPE_REPICK"};
  static constexpr LawVariant variants[] = {{"nearest_ahead"}, {"client15535_last_target_first"}};
  static constexpr SnipeRepick shipped = SnipeRepick::NearestAhead;
};

// The distance measure compared with the chase-drop limit: largest absolute axis difference, or the
// lane's y difference.
enum class ChaseDropMeasure : std::uint8_t { MaxAbs, Client15535LaneDy };
template <>
struct Law<ChaseDropMeasure> {
  static constexpr std::string_view name = "ChaseDropMeasure";
  static constexpr LedgerKey key{"targeting", "CHASE_DROP_MEASURE"};
  static constexpr LawVariant variants[] = {{"max_abs"}, {"client15535_lane_dy"}};
  static constexpr ChaseDropMeasure shipped = ChaseDropMeasure::MaxAbs;
};

// Which targets a chaser drops: any target past the limit, only a target walking away, or only one
// whose distance grows.
enum class ChaseDropWalkingAway : std::uint8_t {
  AnyTarget,
  ClientWalkingAway,
  Client15535GrowingAway
};
template <>
struct Law<ChaseDropWalkingAway> {
  static constexpr std::string_view name = "ChaseDropWalkingAway";
  static constexpr LedgerKey key{"targeting", "CHASE_DROP_WALKING_AWAY"};
  static constexpr LawVariant variants[] = {
      {"any_target"}, {"client_walking_away"}, {"client15535_growing_away"}};
  static constexpr ChaseDropWalkingAway shipped = ChaseDropWalkingAway::AnyTarget;
};

// What a unit's keep reach adds: its own radius, or, while it walks, a walking reach.
enum class WalkingKeepReach : std::uint8_t { OwnRadius, Client15535WalkingReach };
template <>
struct Law<WalkingKeepReach> {
  static constexpr std::string_view name = "WalkingKeepReach";
  static constexpr LedgerKey key{"targeting", "WALKING_KEEP_REACH"};
  static constexpr LawVariant variants[] = {{"own_radius"}, {"client15535_walking_reach"}};
  static constexpr WalkingKeepReach shipped = WalkingKeepReach::OwnRadius;
};

// Which troops a rescan passes over after a chase drop: only on the drop tick, or receding troops
// later too (walking the lane, or receding or behind).
enum class ChaseRescanPassOver : std::uint8_t {
  DropTick,
  Client15535RecedingLaneWalk,
  Client15535RecedingOrBehind
};
template <>
struct Law<ChaseRescanPassOver> {
  static constexpr std::string_view name = "ChaseRescanPassOver";
  static constexpr LedgerKey key{"targeting", "CHASE_RESCAN_PASS_OVER"};
  static constexpr LawVariant variants[] = {
      {"drop_tick"}, {"client15535_receding_lane_walk"}, {"client15535_receding_or_behind"}};
  static constexpr ChaseRescanPassOver shipped = ChaseRescanPassOver::DropTick;
};

// Whether and how attackers drop a target already doomed by shots in flight: keep, projectile
// attackers drop, drop and rescan, or drop while walking.
enum class DoomedTargetDrop : std::uint8_t {
  Keep,
  ProjectileAttackers,
  ProjectileAttackersRescan,
  ProjectileAttackersWalkDrop
};
template <>
struct Law<DoomedTargetDrop> {
  static constexpr std::string_view name = "DoomedTargetDrop";
  static constexpr LedgerKey key{"targeting", "DOOMED_TARGET_DROP"};
  static constexpr LawVariant variants[] = {{"keep"},
                                            {"projectile_attackers"},
                                            {"projectile_attackers_rescan"},
                                            {"projectile_attackers_walk_drop"}};
  static constexpr DoomedTargetDrop shipped = DoomedTargetDrop::ProjectileAttackersWalkDrop;
};

// What a swing at a doomed target does: cancels, or goes on while the target is in reach.
enum class DoomedDropSwing : std::uint8_t { Cancel, ClientKeepInReach };
template <>
struct Law<DoomedDropSwing> {
  static constexpr std::string_view name = "DoomedDropSwing";
  static constexpr LedgerKey key{"targeting", "DOOMED_DROP_SWING"};
  static constexpr LawVariant variants[] = {{"cancel"}, {"client_keep_in_reach"}};
  static constexpr DoomedDropSwing shipped = DoomedDropSwing::ClientKeepInReach;
};

// What walkers whose lane tower is doomed do: stand, or take the king tower (projectile walkers
// only, or all walkers).
enum class DoomedLaneTower : std::uint8_t { Standing, ProjectileWalkersTakeKing, WalkersTakeKing };
template <>
struct Law<DoomedLaneTower> {
  static constexpr std::string_view name = "DoomedLaneTower";
  static constexpr LedgerKey key{"targeting", "DOOMED_LANE_TOWER"};
  static constexpr LawVariant variants[] = {
      {"standing"}, {"projectile_walkers_take_king"}, {"walkers_take_king"}};
  static constexpr DoomedLaneTower shipped = DoomedLaneTower::ProjectileWalkersTakeKing;
};

// Which positions judge a launch from beyond reach: those at the start of the tick, or after the
// move.
enum class LaunchBeyondPosition : std::uint8_t { StartOfTick, Client15535AfterMove };
template <>
struct Law<LaunchBeyondPosition> {
  static constexpr std::string_view name = "LaunchBeyondPosition";
  static constexpr LedgerKey key{"targeting", "LAUNCH_BEYOND_POSITION"};
  static constexpr LawVariant variants[] = {{"start_of_tick"}, {"client15535_after_move"}};
  static constexpr LaunchBeyondPosition shipped = LaunchBeyondPosition::StartOfTick;
};

// When a unit holds its target past its keep reach: every tick, or, for a troop, only while it is
// in its attack.
enum class ProjectileHoldScope : std::uint8_t { EveryTick, ClientTroopInAttack };
template <>
struct Law<ProjectileHoldScope> {
  static constexpr std::string_view name = "ProjectileHoldScope";
  static constexpr LedgerKey key{"targeting", "PROJECTILE_HOLD_SCOPE"};
  static constexpr LawVariant variants[] = {{"every_tick"}, {"client_troop_in_attack"}};
  static constexpr ProjectileHoldScope shipped = ProjectileHoldScope::ClientTroopInAttack;
};

// How long a unit that a death spawn creates stays untargetable: not at all, until its eighth
// frame, or until its eighth frame also for units that action buildings release.
enum class SpawnedUnitAcquireDelay : std::uint8_t {
  None,
  Client8thFrame,
  Client8thFrameActionBuildings
};
template <>
struct Law<SpawnedUnitAcquireDelay> {
  static constexpr std::string_view name = "SpawnedUnitAcquireDelay";
  static constexpr LedgerKey key{"targeting", "SPAWNED_UNIT_ACQUIRE_DELAY"};
  static constexpr LawVariant variants[] = {
      {"none"}, {"client_8th_frame"}, {"client_8th_frame_action_buildings"}};
  static constexpr SpawnedUnitAcquireDelay shipped =
      SpawnedUnitAcquireDelay::Client8thFrameActionBuildings;
};

// Which frame decides the lane of a unit on the centre line, and which way a tie goes.
enum class CentreLaneFrame : std::uint8_t { EngineFrameTieRight, OwnFrameTieLeft };
template <>
struct Law<CentreLaneFrame> {
  static constexpr std::string_view name = "CentreLaneFrame";
  static constexpr LedgerKey key{"targeting", "CENTRE_LANE_FRAME"};
  static constexpr LawVariant variants[] = {{"engine_frame_tie_right"}, {"own_frame_tie_left"}};
  static constexpr CentreLaneFrame shipped = CentreLaneFrame::OwnFrameTieLeft;
};

// Which enemy tower a targetless unit first walks to: by its current x, by its spawn lane, or by
// its spawn lane in its own frame.
enum class FirstTowerPick : std::uint8_t { CurrentX, ClientSpawnLane, ClientSpawnLaneOwnFrame };
template <>
struct Law<FirstTowerPick> {
  static constexpr std::string_view name = "FirstTowerPick";
  static constexpr LedgerKey key{"targeting", "FIRST_TOWER_PICK"};
  static constexpr LawVariant variants[] = {
      {"current_x"}, {"client_spawn_lane"}, {"client_spawn_lane_own_frame"}};
  static constexpr FirstTowerPick shipped = FirstTowerPick::ClientSpawnLane;
};

// Where a unit goes once its lane tower has fallen: by its current x, or to the king tower of its
// spawn lane.
enum class FallenLaneTowerPick : std::uint8_t { CurrentX, Client16402SpawnLaneKing };
template <>
struct Law<FallenLaneTowerPick> {
  static constexpr std::string_view name = "FallenLaneTowerPick";
  static constexpr LedgerKey key{"targeting", "FALLEN_LANE_TOWER_PICK"};
  static constexpr LawVariant variants[] = {{"current_x"}, {"client16402_spawn_lane_king"}};
  static constexpr FallenLaneTowerPick shipped = FallenLaneTowerPick::Client16402SpawnLaneKing;
};

// Whether a leaping unit counts as ground or air for targeting.
enum class LeapingUnitTargetability : std::uint8_t { Ground, Airborne };
template <>
struct Law<LeapingUnitTargetability> {
  static constexpr std::string_view name = "LeapingUnitTargetability";
  static constexpr LedgerKey key{"targeting", "LEAPING_UNIT_TARGETABILITY"};
  static constexpr LawVariant variants[] = {{"ground"}, {"airborne"}};
  static constexpr LeapingUnitTargetability shipped = LeapingUnitTargetability::Airborne;
};

// Whether invisibility is read: invisible until hit, or not read.
enum class Invisibility : std::uint8_t { ClientUntilHit, NotRead };
template <>
struct Law<Invisibility> {
  static constexpr std::string_view name = "Invisibility";
  static constexpr LedgerKey key{"targeting", "INVISIBILITY"};
  static constexpr LawVariant variants[] = {{"client_until_hit"}, {"not_read"}};
  static constexpr Invisibility shipped = Invisibility::ClientUntilHit;
};

// What a unit does with targets that carry its deprioritised buff: rescan on landing keeping
// progress, rank them last, or not read.
enum class DeprioritizedTargetBuff : std::uint8_t {
  RescanOnLandingKeepProgress,
  RankLastOnly,
  NotRead
};
template <>
struct Law<DeprioritizedTargetBuff> {
  static constexpr std::string_view name = "DeprioritizedTargetBuff";
  static constexpr LedgerKey key{"targeting", "DEPRIORITIZED_TARGET_BUFF"};
  static constexpr LawVariant variants[] = {
      {"rescan_on_landing_keep_progress"}, {"rank_last_only"}, {"not_read"}};
  static constexpr DeprioritizedTargetBuff shipped =
      DeprioritizedTargetBuff::RescanOnLandingKeepProgress;
};

}  // namespace skirmosim::state
