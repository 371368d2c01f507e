/*
 * Compile-time tables tying each law type to the text that stands for it in a snapshot. Each
 * specialization of LawNames supplies the same three constants: the key, the list of variant
 * names, and absent, which is either an index into that list to fall back on when the key is not
 * there, or REQUIRED where no fallback is given. There are no functions and no mutable state, and
 * no specialization uses another, so their order here carries no meaning. What must stay in step
 * is the order of each list with the variants of its law type, because position is the only link
 * between the two.
 */
#pragma once
// Written names of the laws of the ledger sections formation, rider, enchant and cards: the names a
// snapshot carries, entry i naming variant i, with the Calib member each law travels under.

#include "state/law_names_table.hpp"
#include "state/laws_formation.hpp"

namespace skirmosim::state {

// A specialization has to be declared before anything instantiates LawNames<FormationLayout>, so
// code that looks up this law must include this header first. The same holds for the other laws
// below.
template <>
struct LawNames<FormationLayout> {
  static constexpr std::string_view member = "formation_layout";
  // The array length is deduced from the list, so adding a name needs no count to be updated.
  // Static constexpr members are implicitly inline, so several sources can include this header
  // without duplicate definitions.
  static constexpr std::string_view written[] = {"Client16402", "EngineGrid"};
  // No index is offered as a fallback, so a snapshot without formation_layout is not to be read
  // quietly as entry 0, "Client16402".
  static constexpr int absent = REQUIRED;
};

template <>
struct LawNames<DeployStagger> {
  static constexpr std::string_view member = "formation_deploy_stagger";
  // "None" is index 1 here, 2 in GroundYClamp and 0 in CardValuesArm. A name therefore has a
  // meaning only within the list of its own law.
  static constexpr std::string_view written[] = {"Client16402", "None"};
  static constexpr int absent = REQUIRED;
};

template <>
struct LawNames<StaggerWait> {
  static constexpr std::string_view member = "formation_stagger_wait";
  // "Client16402" is entry 1 here but entry 0 in the two laws above, so an index cannot be carried
  // over from one law to another.
  static constexpr std::string_view written[] = {"Deploying", "Client16402"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<LineLane> {
  static constexpr std::string_view member = "line_lane";
  static constexpr std::string_view written[] = {"Tap", "Client15535LineCentre"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<LineCentreSearch> {
  static constexpr std::string_view member = "line_centre_search";
  // The comma at the line break matters: adjacent string literals join, so without it the array
  // would hold one long name and index 1 would lie past its end.
  static constexpr std::string_view written[] = {"RingCornerWalk",
                                                 "Client15535InterleavedFirstRing"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<LineFrame> {
  static constexpr std::string_view member = "line_frame";
  static constexpr std::string_view written[] = {"Rotation", "Client15535YReflection"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<GroundDeployPoint> {
  static constexpr std::string_view member = "formation_ground_deploy_point";
  static constexpr std::string_view written[] = {"Client16402OneUnit", "None"};
  // The one fallback in this header that is neither 0 nor REQUIRED: written[1] is "None". If the
  // two names ever change places, this number has to change with them.
  static constexpr int absent = 1;
};

template <>
struct LawNames<ExplicitOffsetsFrame> {
  static constexpr std::string_view member = "explicit_offsets_frame";
  // The second name starts with the whole of the first, so a comparison must cover the full text;
  // a prefix match would take variant 1 for variant 0.
  static constexpr std::string_view written[] = {"OwnerFrameNegated",
                                                 "OwnerFrameNegatedSide1LeftLaneXMirror"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<GroundYClamp> {
  static constexpr std::string_view member = "formation_ground_y_clamp";
  static constexpr std::string_view written[] = {"Client16402DeployColumnRange",
                                                 "DeployColumnRangeOwnFrame", "None"};
  static constexpr int absent = REQUIRED;
};

template <>
struct LawNames<RiderDeploy> {
  static constexpr std::string_view member = "rider_deploy";
  static constexpr std::string_view written[] = {"MirrorMount", "OwnDeployTime"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<RiderTargetable> {
  static constexpr std::string_view member = "rider_targetable";
  static constexpr std::string_view written[] = {"UntargetableImmune", "TargetableDamageable"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<RiderOffsetLaw> {
  // This key ends in _law and its neighbours do not. Keys are plain text, not derived from the
  // type name by a rule.
  static constexpr std::string_view member = "rider_offset_law";
  static constexpr std::string_view written[] = {"ArcBehindMount", "MountCentre"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<RiderDismountPoint> {
  static constexpr std::string_view member = "rider_dismount_point";
  static constexpr std::string_view written[] = {"MountPositionPlusOffset", "RiderPosition"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<EnchantDelayOrigin> {
  // The key says "collect" where the type name does not, so a search for the type name in snake
  // case will not find it.
  static constexpr std::string_view member = "enchant_collect_delay_origin";
  static constexpr std::string_view written[] = {"FromCreation", "AtDeployEnd"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<EnchantLaunchDelay> {
  static constexpr std::string_view member = "enchant_launch_delay";
  // Entry 1 is a prefix of entry 0, and only a comparison of whole names keeps the two apart.
  static constexpr std::string_view written[] = {"BuffDelayCeilPlusOne", "BuffDelayCeil", "AtPick"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<EnchantPickReach> {
  static constexpr std::string_view member = "enchant_pick_reach";
  // The entries are not in numeric order: 7550 is index 0, 7000 is 1 and 7750 is 2. Sorting them
  // would make the fallback index 0 name "Centre7000" instead of "Centre7550".
  static constexpr std::string_view written[] = {"Centre7550", "Centre7000", "Centre7750"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<EnchantPickOrder> {
  static constexpr std::string_view member = "enchant_pick_order";
  static constexpr std::string_view written[] = {"NearestThenTeamSeq", "Creation"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<EnchantSlots> {
  static constexpr std::string_view member = "enchant_slots";
  static constexpr std::string_view written[] = {"HeldAtOnce", "FreshPick"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<EnchantEmptyPick> {
  static constexpr std::string_view member = "enchant_empty_pick";
  static constexpr std::string_view written[] = {"RetryEachTick", "RestartCooldown"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<EnchantCooldownOrigin> {
  static constexpr std::string_view member = "enchant_cooldown_origin";
  static constexpr std::string_view written[] = {"FromLaunch", "FromPick"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<EnchantStunAtPick> {
  static constexpr std::string_view member = "enchant_stun_at_pick";
  static constexpr std::string_view written[] = {"PickWaitsForStunEnd", "TimerPauses", "Ignored"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<EnchantBonusAttacks> {
  static constexpr std::string_view member = "enchant_bonus_attacks";
  static constexpr std::string_view written[] = {"EveryThirdFromEnchant", "FirstThree"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<EnchantBonusLevel> {
  static constexpr std::string_view member = "enchant_bonus_level";
  static constexpr std::string_view written[] = {"Instigator", "Carrier", "Flat"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<EnchantMultiplier> {
  static constexpr std::string_view member = "enchant_multiplier";
  static constexpr std::string_view written[] = {"Level1ThenScaled", "OfScaled"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<EnchantSplashBonus> {
  static constexpr std::string_view member = "enchant_splash_bonus";
  static constexpr std::string_view written[] = {"EveryVictim", "PrimaryTargetOnly"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<EnchantCrownBonus> {
  static constexpr std::string_view member = "enchant_crown_bonus";
  static constexpr std::string_view written[] = {"CrownColumn", "AddedWithAttackerPercent"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<EnchantInstigatorDeath> {
  static constexpr std::string_view member = "enchant_instigator_death";
  static constexpr std::string_view written[] = {"FinishAfter", "EndsAtDeath"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<EnchantBuffRange> {
  // The key carries a _check suffix that EnchantBuffRange lacks; snapshots use the key, so
  // renaming the type must leave this text alone.
  static constexpr std::string_view member = "enchant_buff_range_check";
  static constexpr std::string_view written[] = {"AtArrival", "NotChecked"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<CardValuesArm> {
  static constexpr std::string_view member = "card_values";
  static constexpr std::string_view written[] = {"None", "Client16402"};
  // Index 0 is "None", so without the key this law falls back to "None" and not to "Client16402".
  static constexpr int absent = 0;
};

}  // namespace skirmosim::state
