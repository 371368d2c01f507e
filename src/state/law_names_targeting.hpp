/*
 * Holds the fixed texts of the targeting laws as compile-time constants, one LawNames
 * specialization per law type. As in the other law name headers, a variant number selects a string
 * to write and the position of a string gives the number back, which ties each list to the order
 * in laws_targeting.hpp. Nearly every law here falls back to entry 0, and the two marked REQUIRED
 * have no fallback. The last specialization belongs to a flag scope outside the ledger's table and
 * also carries its own type name.
 */
#pragma once
// Written names of the laws of the ledger section targeting: the names a snapshot carries, entry i
// naming variant i, with the Calib member each law travels under.

#include "state/law_names_table.hpp"
#include "state/laws_targeting.hpp"
#include "state/ledger.hpp"

namespace skirmosim::state {

template <>
struct LawNames<DoomedSetShots> {
  static constexpr std::string_view member = "doomed_set_shots";
  static constexpr std::string_view written[] = {"EveryShot", "ClientHomingOnly"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<AttackRangeRule> {
  static constexpr std::string_view member = "attack_range_rule";
  // With a range of 1000, an own radius of 500 and a target radius of 400, the first name stands
  // for a reach of 1900 and the second for 1400. REQUIRED below means that neither sum is assumed.
  static constexpr std::string_view written[] = {"RangePlusBothRadii", "RangePlusTargetRadius"};
  static constexpr int absent = REQUIRED;
};

template <>
struct LawNames<VariableDamageWalkReach> {
  static constexpr std::string_view member = "variable_damage_walk_reach";
  // RangePlusBothRadii is also entry 0 of AttackRangeRule, but the two lists are independent. The
  // same text is looked up under a different key here, and entries 1 and 2 have no counterpart
  // there.
  static constexpr std::string_view written[] = {"RangePlusBothRadii",
                                                 "Client16402NoOwnRadiusWalking",
                                                 "Client15535NoOwnRadiusWalkingEveryRow"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<MinimumRange> {
  static constexpr std::string_view member = "minimum_range";
  static constexpr std::string_view written[] = {"NotRead", "Client16402EdgeDistance"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<TargetRankDistance> {
  // The two measures can order targets differently: centres at 3000 and 3200 with radii of 500 and
  // 1000 give 2500 and 2200 once the radius is taken off. The second target then ranks nearer,
  // though its centre is further away.
  static constexpr std::string_view member = "target_rank_distance";
  static constexpr std::string_view written[] = {"CentreMinusTargetRadius", "Client16402Centre"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<GhostPairFirstFrame> {
  static constexpr std::string_view member = "ghost_pair_first_frame";
  static constexpr std::string_view written[] = {"Targetable", "Client15535Untargetable"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<ScanReach> {
  static constexpr std::string_view member = "scan_reach";
  static constexpr std::string_view written[] = {"SightExtraMaxRadius", "Client15535PlusOwnRadius"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<EqualDistanceTie> {
  static constexpr std::string_view member = "equal_distance_tie";
  // LowX and HighX are entries 0 and 1 and point in opposite directions, so swapping them would
  // reverse each tie that they decide. Client15535LaterCreated, entry 2, goes by creation and not
  // by position.
  static constexpr std::string_view written[] = {"OwnFrameLowX", "OwnFrameHighX",
                                                 "Client15535LaterCreated"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<ChaseDropRange> {
  static constexpr std::string_view member = "chase_drop_range";
  static constexpr std::string_view written[] = {"SightPlusRadii", "ClientSightMinus1000"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<SlapFlightTargetability> {
  static constexpr std::string_view member = "slap_flight_targetability";
  // Ground is 0 here and in LeapingUnitTargetability, but the airborne variant is spelled
  // Client15535Airborne here and plain Airborne there. A text written for one law does not match
  // in the other.
  static constexpr std::string_view written[] = {"Ground", "Client15535Airborne"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<SlapFlightSightHold> {
  static constexpr std::string_view member = "slap_flight_sight_hold";
  static constexpr std::string_view written[] = {"Held", "Client15535LetGo"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<KnockedTargetHold> {
  static constexpr std::string_view member = "knocked_target_hold";
  static constexpr std::string_view written[] = {"HeldWhileKnocked", "Client15535SightKeep"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<KnockedLostTarget> {
  static constexpr std::string_view member = "knocked_lost_target";
  static constexpr std::string_view written[] = {"HeldNone", "Client15535Rescans"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<ChaseHoldScope> {
  static constexpr std::string_view member = "chase_hold_scope";
  // The scope is one of several chase laws, each with its own key and its own fallback of 0.
  // Choosing a Client variant in one does not switch the rest along with it.
  static constexpr std::string_view written[] = {"EveryHolder", "Client15535WalkersOnly"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<ChaseHoldPastLimit> {
  static constexpr std::string_view member = "chase_hold_past_limit";
  static constexpr std::string_view written[] = {"InsideOnly", "Client15535TroopsKept"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<ChaseDropKnocked> {
  static constexpr std::string_view member = "chase_drop_knocked";
  static constexpr std::string_view written[] = {"DropsKnocked", "ClientHoldsKnocked"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<SnipeRepick> {
  static constexpr std::string_view member = "snipe_repick";
  static constexpr std::string_view written[] = {"NearestAhead", "Client15535LastTargetFirst"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<ChaseDropMeasure> {
  static constexpr std::string_view member = "chase_drop_measure";
  // For offsets of 3000 in x and 1000 in y, the larger absolute value is 3000 while the y part
  // alone is 1000. The two names can therefore give different answers against the same limit.
  static constexpr std::string_view written[] = {"MaxAbs", "Client15535LaneDy"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<ChaseDropWalkingAway> {
  static constexpr std::string_view member = "chase_drop_walking_away";
  // ClientWalkingAway and Client15535GrowingAway are separate variants, 1 and 2, despite the
  // similar words. AnyTarget, at 0, is the fallback and has no such condition in its name.
  static constexpr std::string_view written[] = {"AnyTarget", "ClientWalkingAway",
                                                 "Client15535GrowingAway"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<WalkingKeepReach> {
  static constexpr std::string_view member = "walking_keep_reach";
  static constexpr std::string_view written[] = {"OwnRadius", "Client15535WalkingReach"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<ChaseRescanPassOver> {
  static constexpr std::string_view member = "chase_rescan_pass_over";
  // Entries 1 and 2 share the start Client15535Receding, so a comparison that stops there cannot
  // tell them apart.
  static constexpr std::string_view written[] = {"DropTick", "Client15535RecedingLaneWalk",
                                                 "Client15535RecedingOrBehind"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<DoomedTargetDrop> {
  static constexpr std::string_view member = "doomed_target_drop";
  // The full text of entry 1, ProjectileAttackers, begins entries 2 and 3 as well. A prefix match
  // would turn both of them into variant 1, so the names have to be compared to the end.
  static constexpr std::string_view written[] = {
      "Keep", "ProjectileAttackers", "ProjectileAttackersRescan", "ProjectileAttackersWalkDrop"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<DoomedDropSwing> {
  static constexpr std::string_view member = "doomed_drop_swing";
  static constexpr std::string_view written[] = {"Cancel", "ClientKeepInReach"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<DoomedLaneTower> {
  static constexpr std::string_view member = "doomed_lane_tower";
  // WalkersTakeKing, entry 2, is the tail of entry 1. The shorter name is the wider scope, since
  // it leaves out the Projectile condition, so a substring match would mix up two different
  // scopes.
  static constexpr std::string_view written[] = {"Standing", "ProjectileWalkersTakeKing",
                                                 "WalkersTakeKing"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<LaunchBeyondPosition> {
  static constexpr std::string_view member = "launch_beyond_position";
  static constexpr std::string_view written[] = {"StartOfTick", "Client15535AfterMove"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<ProjectileHoldScope> {
  static constexpr std::string_view member = "projectile_hold_scope";
  static constexpr std::string_view written[] = {"EveryTick", "ClientTroopInAttack"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<SpawnedUnitAcquireDelay> {
  static constexpr std::string_view member = "spawned_unit_acquire_delay";
  // Entry 2 extends the text of entry 1 with ActionBuildings. None at index 0 is a written name
  // like the others and is also the fallback.
  static constexpr std::string_view written[] = {"None", "Client8thFrame",
                                                 "Client8thFrameActionBuildings"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<CentreLaneFrame> {
  static constexpr std::string_view member = "centre_lane_frame";
  // Each name joins a frame with the side that wins a tie, so frame and side cannot be chosen
  // apart. A pairing such as the own frame with a tie to the right would need a new variant.
  static constexpr std::string_view written[] = {"EngineFrameTieRight", "OwnFrameTieLeft"};
  static constexpr int absent = REQUIRED;
};

template <>
struct LawNames<FirstTowerPick> {
  static constexpr std::string_view member = "first_tower_pick";
  // ClientSpawnLaneOwnFrame, entry 2, is a variant of its own and not a modifier on entry 1.
  // FallenLaneTowerPick also starts with CurrentX but is set under its own key.
  static constexpr std::string_view written[] = {"CurrentX", "ClientSpawnLane",
                                                 "ClientSpawnLaneOwnFrame"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<FallenLaneTowerPick> {
  static constexpr std::string_view member = "fallen_lane_tower_pick";
  static constexpr std::string_view written[] = {"CurrentX", "Client16402SpawnLaneKing"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<LeapingUnitTargetability> {
  static constexpr std::string_view member = "leaping_unit_targetability";
  static constexpr std::string_view written[] = {"Ground", "Airborne"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<Invisibility> {
  static constexpr std::string_view member = "invisibility";
  static constexpr std::string_view written[] = {"ClientUntilHit", "NotRead"};
  // The fallback 0 is ClientUntilHit, so without the key the law is in force. NotRead is entry 1
  // here, unlike in MinimumRange, where it is 0 and the fallback.
  static constexpr int absent = 0;
};

template <>
struct LawNames<DeprioritizedTargetBuff> {
  static constexpr std::string_view member = "deprioritized_target_buff";
  // NotRead comes last, at index 2, and the fallback is entry 0, the longest of the three names.
  // To leave the buff unread, a snapshot has to say NotRead.
  static constexpr std::string_view written[] = {"RescanOnLandingKeepProgress", "RankLastOnly",
                                                 "NotRead"};
  static constexpr int absent = 0;
};

// Not a law of the ledger's table (the ledger sets it with the preserve-target flag), but a
// Calib member written and read exactly like one.
template <>
struct LawNames<PreserveTargetScope> {
  // The other specializations in this header declare no name. This one has to supply the text
  // itself because the law has no row in the ledger's table, and the string must be kept equal to
  // the type name by hand.
  static constexpr std::string_view name = "PreserveTargetScope";
  static constexpr std::string_view member = "preserve_target_scope";
  // ProjectileAttackersOnly is not the same text as ProjectileAttackers in DoomedTargetDrop, so
  // the names cannot be shared. The fallback 0 is the wider scope, AllAttackers.
  static constexpr std::string_view written[] = {"AllAttackers", "ProjectileAttackersOnly"};
  static constexpr int absent = 0;
};

}  // namespace skirmosim::state
