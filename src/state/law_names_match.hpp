/*
 * Constant lookup data for the match and spell laws, holding for each law type its snapshot key,
 * its variant names by index and its fallback. Nothing runs here: a user picks the specialization
 * by type and reads its constants, going from a variant index to a name or from a name back to its
 * position. In this header absent is either 0 or REQUIRED, so the first name of a list doubles as
 * the fallback wherever there is one. Moving another name to the front of such a list would
 * therefore change the fallback as well as the numbering.
 */
#pragma once
// Written names of the laws of the ledger sections match and spells: the names a snapshot carries,
// entry i naming variant i, with the Calib member each law travels under.

#include "state/law_names_table.hpp"
#include "state/laws_match.hpp"

namespace skirmosim::state {

template <>
struct LawNames<OvertimeTiebreak> {
  static constexpr std::string_view member = "overtime_tiebreak";
  // Four names, so the valid indexes run from 0 to 3. "NoneDraw" is a single name and does not
  // match the "None" used by other laws.
  static constexpr std::string_view written[] = {"LowestTowerHpAbsolute", "LowestTowerHpFraction",
                                                 "NoneDraw", "ClientHpDrain"};
  static constexpr int absent = REQUIRED;
};

template <>
struct LawNames<TickOrder> {
  static constexpr std::string_view member = "tick_order";
  // Index 0 is "Client16402" and index 2 "ClientSequentialStrike"; both begin with "Client", so
  // that prefix alone does not identify a variant.
  static constexpr std::string_view written[] = {"Client16402", "LegacyMoveBeforeAttack",
                                                 "ClientSequentialStrike"};
  static constexpr int absent = REQUIRED;
};

template <>
struct LawNames<VariantTriggerCompare> {
  static constexpr std::string_view member = "variant_trigger_compare";
  // As worded, the two comparisons part only when both sides are equal: with a threshold of 3, a
  // value of 3 meets "AtLeast" but not "GreaterThan", while 4 meets both.
  static constexpr std::string_view written[] = {"AtLeast", "GreaterThan"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<AoeHitTest> {
  static constexpr std::string_view member = "aoe_hit_test";
  static constexpr std::string_view written[] = {"EdgeInclusive", "CentreInRadius"};
  // The fallback is withheld here, although BuildingSpellReach and CrownTowerSpellReach, whose
  // first entry is named after this law, do have one.
  static constexpr int absent = REQUIRED;
};

template <>
struct LawNames<BuildingSpellReach> {
  static constexpr std::string_view member = "building_spell_reach";
  // "AoeHitTest" is the text of a variant name here, not a use of LawNames<AoeHitTest>, whose own
  // names are "EdgeInclusive" and "CentreInRadius".
  static constexpr std::string_view written[] = {"AoeHitTest", "SquareRadiusStrict"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<BarrageReach> {
  static constexpr std::string_view member = "barrage_reach";
  static constexpr std::string_view written[] = {"Centre2500", "DataRadiusEdge"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<CrownTowerSpellReach> {
  static constexpr std::string_view member = "crown_tower_spell_reach";
  // Entry 0 matches the list of BuildingSpellReach but entry 1 does not: "Square1000Strict" here,
  // "SquareRadiusStrict" there. The two laws have separate keys and can be set apart from each
  // other.
  static constexpr std::string_view written[] = {"AoeHitTest", "Square1000Strict"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<LaunchModel> {
  // Nothing in this key recalls the type name LaunchModel, so this line is the place to find which
  // law a snapshot's spell_as_deploy_launch sets.
  static constexpr std::string_view member = "spell_as_deploy_launch";
  static constexpr std::string_view written[] = {"AirborneFromBehind", "AirborneFromTapForward",
                                                 "InstantRollAtTap"};
  static constexpr int absent = REQUIRED;
};

template <>
struct LawNames<RollHitShape> {
  static constexpr std::string_view member = "rolling_hit_shape";
  // The list breaks after its second entry; the comma there keeps "RectContainsCentre" and
  // "ClientMaxYEdgeOpen" from joining into one name.
  static constexpr std::string_view written[] = {"RectVsCircleEdge", "RectContainsCentre",
                                                 "ClientMaxYEdgeOpen"};
  static constexpr int absent = REQUIRED;
};

template <>
struct LawNames<SpawnWaterRule> {
  // The key speaks of a spawning spell and the type of a spawn rule; the text is what snapshots
  // hold, so keep it when renaming the type.
  static constexpr std::string_view member = "spawning_spell_water";
  static constexpr std::string_view written[] = {"RefuseTouchingWater", "Anywhere"};
  static constexpr int absent = REQUIRED;
};

template <>
struct LawNames<ProjectileSpawnFormation> {
  static constexpr std::string_view member = "projectile_spawn_formation";
  // "EngineGrid" is index 0 here and index 1 in FormationLayout, another case where equal text
  // does not mean an equal index.
  static constexpr std::string_view written[] = {"EngineGrid", "CountRingTight"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<IllegalSpellTap> {
  static constexpr std::string_view member = "illegal_spell_tap";
  // "Refuse" is both entry 0 and the fallback. In PlacementIllegalTap the same word is entry 2,
  // and absent is 2 there to reach it.
  static constexpr std::string_view written[] = {"Refuse", "ClampToLegalEdge"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<DeployAreaEffect> {
  static constexpr std::string_view member = "deploy_area_effect";
  static constexpr std::string_view written[] = {"None", "ClientAreaEffect"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<DeployAreaEffectDeployTime> {
  // This key begins with the whole of the previous law's key, deploy_area_effect, so keys must be
  // compared in full or one law would pick up the other's value.
  static constexpr std::string_view member = "deploy_area_effect_deploy_time";
  static constexpr std::string_view written[] = {"UnitDeployTime", "OneTickLonger"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<PulsingArea> {
  static constexpr std::string_view member = "pulsing_area_effect";
  static constexpr std::string_view written[] = {"FromLanding", "Delayed", "HitSpeedOffset"};
  // With three variants and no fallback, a snapshot has to name one of them; "FromLanding" is not
  // assumed for being first.
  static constexpr int absent = REQUIRED;
};

template <>
struct LawNames<SummonFuseStart> {
  static constexpr std::string_view member = "summon_fuse_start";
  static constexpr std::string_view written[] = {"UnitDeployLaw", "DeathBombFlight"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<ChildAreaBirth> {
  static constexpr std::string_view member = "child_area_birth";
  // The same two names in the same order as AreaSpawnedAreaStart. The types and keys differ, so
  // choosing "WithParent" for one law leaves the other as it was.
  static constexpr std::string_view written[] = {"OnParentFirstUpdate", "WithParent"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<OwnSideScope> {
  static constexpr std::string_view member = "own_side_area_scope";
  // Index 0, the fallback, is the widest scope as worded; the two entries after it narrow it.
  static constexpr std::string_view written[] = {"AllKinds", "ExceptCrownTowers", "TroopsOnly"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<StrikeLeftover> {
  // The key names the timer, which the type name StrikeLeftover leaves out.
  static constexpr std::string_view member = "strike_timer_leftover";
  static constexpr std::string_view written[] = {"Carried", "Dropped"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<StrikeHpRank> {
  static constexpr std::string_view member = "strike_hp_rank";
  static constexpr std::string_view written[] = {"CurrentHp", "MaxHp"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<StrikeReach> {
  static constexpr std::string_view member = "strike_reach";
  static constexpr std::string_view written[] = {"EdgeNowAndNext", "RadiusPlusTarget"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<StrikeAreaEnd> {
  static constexpr std::string_view member = "strike_area_end";
  static constexpr std::string_view written[] = {"AtLifeEnd", "WithLastStrike"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<RollFirstStep> {
  static constexpr std::string_view member = "roll_first_step";
  // Entry 2 contains the words "OnLandingTick" from entry 0, so a substring search would confuse
  // them; match the whole name.
  static constexpr std::string_view written[] = {"OnLandingTick", "TickAfterLanding",
                                                 "HitOnLandingTickStepAfter"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<AreaSpawnedAreaStart> {
  static constexpr std::string_view member = "area_spawned_area_start";
  static constexpr std::string_view written[] = {"OnParentFirstUpdate", "WithParent"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<AreaProjectileIgnoreBuildings> {
  static constexpr std::string_view member = "area_projectile_ignore_buildings";
  static constexpr std::string_view written[] = {"ProjectileRow", "AreaRow"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<StrikeDue> {
  static constexpr std::string_view member = "strike_due";
  // The names differ only at a clock of exactly 0: "ClockAtOrBelowZero" covers 0 and
  // "ClockBelowZero" does not, while 1 is outside both and -1 inside both.
  static constexpr std::string_view written[] = {"ClockAtOrBelowZero", "ClockBelowZero"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<ScheduledSpawnInvalidPoint> {
  static constexpr std::string_view member = "scheduled_spawn_invalid_point";
  static constexpr std::string_view written[] = {"ClampKeepWater", "ClampThenEjectToLand"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<DeathFuseStart> {
  static constexpr std::string_view member = "death_fuse_start";
  static constexpr std::string_view written[] = {"OneTickHop", "NextTick"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<CloneOffset> {
  static constexpr std::string_view member = "clone_offset";
  // Two entries split over two lines, so the length is 2 only while the comma stays after the
  // first.
  static constexpr std::string_view written[] = {"OwnerAxisSlideOverHold",
                                                 "Client15535ColumnEdgeSlide"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<CloneHoldDeploy> {
  static constexpr std::string_view member = "clone_hold_deploy";
  static constexpr std::string_view written[] = {"HoldTime", "Client15535CoversDeploy"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<CloneLevel> {
  static constexpr std::string_view member = "clone_level";
  static constexpr std::string_view written[] = {"SpellLevel", "OriginalLevel"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<CloneCopyDeploy> {
  static constexpr std::string_view member = "clone_copy_deploy";
  static constexpr std::string_view written[] = {"Deployed", "ClientOriginalRemaining"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<CloneCopyBuffs> {
  static constexpr std::string_view member = "clone_copy_buffs";
  // "None" is entry 1 here, so falling back to 0 gives "CopiedExceptNotCloned". In
  // DeployAreaEffect "None" comes first and the same 0 gives "None".
  static constexpr std::string_view written[] = {"CopiedExceptNotCloned", "None"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<CloneDeathSpawns> {
  static constexpr std::string_view member = "clone_death_spawns";
  static constexpr std::string_view written[] = {"ClonedAtCloneHitpoints", "Ordinary"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<AirToGroundWindow> {
  static constexpr std::string_view member = "air_to_ground_window";
  // Entry 0 adds both transitions to the total and entry 1 names the total alone, so swapping the
  // names would change which window index 0 stands for.
  static constexpr std::string_view written[] = {"TotalPlusBothTransitions", "TotalDuration"};
  static constexpr int absent = 0;
};

}  // namespace skirmosim::state
