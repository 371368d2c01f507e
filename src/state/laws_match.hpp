#pragma once
// Laws of the ledger sections match and spells: the phase order, the overtime tiebreak and how
// spells reach, land, strike, roll and clone. Variants are declared in the order of their ledger
// texts; the order is a stored contract.

#include "state/law_table.hpp"

namespace skirmosim::state {

// How a battle still level at the end of overtime is decided: lowest tower hitpoints absolute or as
// a fraction, a draw, or a hitpoint drain.
enum class OvertimeTiebreak : std::uint8_t {
  LowestTowerHpAbsolute,
  LowestTowerHpFraction,
  NoneDraw,
  ClientHpDrain
};
template <>
struct Law<OvertimeTiebreak> {
  static constexpr std::string_view name = "OvertimeTiebreak";
  static constexpr LedgerKey key{"match", "OVERTIME_TIEBREAK"};
  static constexpr LawVariant variants[] = {{"lowest_tower_hp_absolute"},
                                            {"lowest_tower_hp_fraction"},
                                            {"none_draw"},
                                            {"client_hp_drain"}};
  static constexpr OvertimeTiebreak shipped = OvertimeTiebreak::ClientHpDrain;
};

// The order in which a tick's phases run.
enum class TickOrder : std::uint8_t { Client16402, LegacyMoveBeforeAttack, ClientSequentialStrike };
template <>
struct Law<TickOrder> {
  static constexpr std::string_view name = "TickOrder";
  static constexpr LedgerKey key{"match", "TICK_ORDER"};
  static constexpr LawVariant variants[] = {
      {"client16402"}, {"legacy_move_before_attack"}, {"client_sequential_strike"}};
  static constexpr TickOrder shipped = TickOrder::Client16402;
};

// How a variant card's trigger is compared: at least, or greater than.
enum class VariantTriggerCompare : std::uint8_t { AtLeast, GreaterThan };
template <>
struct Law<VariantTriggerCompare> {
  static constexpr std::string_view name = "VariantTriggerCompare";
  static constexpr LedgerKey key{"match", "VARIANT_TRIGGER_COMPARE"};
  static constexpr LawVariant variants[] = {{"at_least"}, {"greater_than"}};
  static constexpr VariantTriggerCompare shipped = VariantTriggerCompare::AtLeast;
};

// When a unit is inside an area: its edge touches the radius, or its centre lies within it.
enum class AoeHitTest : std::uint8_t { EdgeInclusive, CentreInRadius };
template <>
struct Law<AoeHitTest> {
  static constexpr std::string_view name = "AoeHitTest";
  static constexpr LedgerKey key{"spells", "AOE_HIT_TEST"};
  static constexpr LawVariant variants[] = {{"edge_inclusive"}, {"centre_in_radius"}};
  static constexpr AoeHitTest shipped = AoeHitTest::EdgeInclusive;
};

// The reach of a spell on buildings: the area hit test, or a strict square of the radius.
enum class BuildingSpellReach : std::uint8_t { AoeHitTest, SquareRadiusStrict };
template <>
struct Law<BuildingSpellReach> {
  static constexpr std::string_view name = "BuildingSpellReach";
  static constexpr LedgerKey key{"spells", "BUILDING_SPELL_REACH"};
  static constexpr LawVariant variants[] = {{"aoe_hit_test"}, {"client_square_radius_strict"}};
  static constexpr BuildingSpellReach shipped = BuildingSpellReach::SquareRadiusStrict;
};

// The reach of a barrage: centre within 2500, or the data radius to the edge.
enum class BarrageReach : std::uint8_t { Centre2500, DataRadiusEdge };
template <>
struct Law<BarrageReach> {
  static constexpr std::string_view name = "BarrageReach";
  static constexpr LedgerKey key{"spells", "BARRAGE_REACH"};
  static constexpr LawVariant variants[] = {{"centre_2500"}, {"data_radius_edge"}};
  static constexpr BarrageReach shipped = BarrageReach::DataRadiusEdge;
};

// The reach of a spell on crown towers: the area hit test, or a strict square of 1000.
enum class CrownTowerSpellReach : std::uint8_t { AoeHitTest, Square1000Strict };
template <>
struct Law<CrownTowerSpellReach> {
  static constexpr std::string_view name = "CrownTowerSpellReach";
  static constexpr LedgerKey key{"spells", "CROWN_TOWER_SPELL_REACH"};
  static constexpr LawVariant variants[] = {{"aoe_hit_test"}, {"client_square_1000_strict"}};
  static constexpr CrownTowerSpellReach shipped = CrownTowerSpellReach::Square1000Strict;
};

// How a spell that deploys a unit is launched: airborne from behind, landing on the tap; airborne
// from the tap forward; or rolling at once from the tap.
enum class LaunchModel : std::uint8_t {
  AirborneFromBehind,
  AirborneFromTapForward,
  InstantRollAtTap
};
template <>
struct Law<LaunchModel> {
  static constexpr std::string_view name = "LaunchModel";
  static constexpr LedgerKey key{"spells", "SPELL_AS_DEPLOY_LAUNCH_MODEL"};
  static constexpr LawVariant variants[] = {{"airborne_from_behind_lands_on_tap"},
                                            {"airborne_from_tap_forward"},
                                            {"instant_roll_at_tap"}};
  static constexpr LaunchModel shipped = LaunchModel::AirborneFromBehind;
};

// The hit shape of a rolling spell: rectangle against circle edge, rectangle containing the centre,
// or with the largest-y edge open.
enum class RollHitShape : std::uint8_t { RectVsCircleEdge, RectContainsCentre, ClientMaxYEdgeOpen };
template <>
struct Law<RollHitShape> {
  static constexpr std::string_view name = "RollHitShape";
  static constexpr LedgerKey key{"spells", "ROLLING_HIT_SHAPE"};
  static constexpr LawVariant variants[] = {
      {"rect_vs_circle_edge"}, {"rect_contains_centre"}, {"client15535_max_y_edge_open"}};
  static constexpr RollHitShape shipped = RollHitShape::ClientMaxYEdgeOpen;
};

// Whether a spell that spawns units is refused where it touches water, or allowed anywhere.
enum class SpawnWaterRule : std::uint8_t { RefuseTouchingWater, Anywhere };
template <>
struct Law<SpawnWaterRule> {
  static constexpr std::string_view name = "SpawnWaterRule";
  static constexpr LedgerKey key{"spells", "SPAWNING_SPELL_WATER_RULE"};
  static constexpr LawVariant variants[] = {{"refuse_touching_water"}, {"anywhere"}};
  static constexpr SpawnWaterRule shipped = SpawnWaterRule::RefuseTouchingWater;
};

// How a projectile's spawned units are laid out: the engine grid, or a tight ring by count.
enum class ProjectileSpawnFormation : std::uint8_t { EngineGrid, CountRingTight };
template <>
struct Law<ProjectileSpawnFormation> {
  static constexpr std::string_view name = "ProjectileSpawnFormation";
  static constexpr LedgerKey key{"spells", "PROJECTILE_SPAWN_FORMATION"};
  static constexpr LawVariant variants[] = {{"engine_grid"}, {"count_ring_tight"}};
  static constexpr ProjectileSpawnFormation shipped = ProjectileSpawnFormation::CountRingTight;
};

// What an illegal spell tap does: refused, or clamped to the legal edge.
enum class IllegalSpellTap : std::uint8_t { Refuse, ClampToLegalEdge };
template <>
struct Law<IllegalSpellTap> {
  static constexpr std::string_view name = "IllegalSpellTap";
  static constexpr LedgerKey key{"spells", "ILLEGAL_SPELL_TAP"};
  static constexpr LawVariant variants[] = {{"refuse"}, {"client16402_clamp_to_legal_edge"}};
  static constexpr IllegalSpellTap shipped = IllegalSpellTap::Refuse;
};

// Whether a card whose area effect spawns a unit also acts as that area effect where the unit comes
// down.
enum class DeployAreaEffect : std::uint8_t { None, ClientAreaEffect };
template <>
struct Law<DeployAreaEffect> {
  static constexpr std::string_view name = "DeployAreaEffect";
  static constexpr LedgerKey key{"spells", "DEPLOY_AREA_EFFECT"};
  static constexpr LawVariant variants[] = {{"none"}, {"client_area_effect"}};
  static constexpr DeployAreaEffect shipped = DeployAreaEffect::ClientAreaEffect;
};

// The deploy time of the unit that a card's area effect spawns: its own deploy time, or one tick
// longer.
enum class DeployAreaEffectDeployTime : std::uint8_t { UnitDeployTime, OneTickLonger };
template <>
struct Law<DeployAreaEffectDeployTime> {
  static constexpr std::string_view name = "DeployAreaEffectDeployTime";
  static constexpr LedgerKey key{"spells", "DEPLOY_AREA_EFFECT_DEPLOY_TIME"};
  static constexpr LawVariant variants[] = {{"unit_deploy_time"}, {"client_one_tick_longer"}};
  static constexpr DeployAreaEffectDeployTime shipped = DeployAreaEffectDeployTime::OneTickLonger;
};

// The pulse timing of a pulsing area: the hit-speed period from landing, the period delayed, or the
// hit-speed offset.
enum class PulsingArea : std::uint8_t { FromLanding, Delayed, HitSpeedOffset };
template <>
struct Law<PulsingArea> {
  static constexpr std::string_view name = "PulsingArea";
  static constexpr LedgerKey key{"spells", "PULSING_AREA_EFFECT"};
  static constexpr LawVariant variants[] = {
      {"hit_speed_period_from_landing"}, {"hit_speed_period_delayed"}, {"hit_speed_offset"}};
  static constexpr PulsingArea shipped = PulsingArea::HitSpeedOffset;
};

// When a summoned unit's fuse starts: under the unit deploy law, or as a death bomb's flight.
enum class SummonFuseStart : std::uint8_t { UnitDeployLaw, DeathBombFlight };
template <>
struct Law<SummonFuseStart> {
  static constexpr std::string_view name = "SummonFuseStart";
  static constexpr LedgerKey key{"spells", "SUMMON_FUSE_START"};
  static constexpr LawVariant variants[] = {{"unit_deploy_law"}, {"death_bomb_flight"}};
  static constexpr SummonFuseStart shipped = SummonFuseStart::UnitDeployLaw;
};

// When a child area is born: on its parent's first update, or with its parent.
enum class ChildAreaBirth : std::uint8_t { OnParentFirstUpdate, WithParent };
template <>
struct Law<ChildAreaBirth> {
  static constexpr std::string_view name = "ChildAreaBirth";
  static constexpr LedgerKey key{"spells", "CHILD_AREA_BIRTH"};
  static constexpr LawVariant variants[] = {{"on_parent_first_update"}, {"with_parent"}};
  static constexpr ChildAreaBirth shipped = ChildAreaBirth::OnParentFirstUpdate;
};

// Which own-side units an own-side area reaches: all kinds, all but crown towers, or troops only.
enum class OwnSideScope : std::uint8_t { AllKinds, ExceptCrownTowers, TroopsOnly };
template <>
struct Law<OwnSideScope> {
  static constexpr std::string_view name = "OwnSideScope";
  static constexpr LedgerKey key{"spells", "OWN_SIDE_AREA_SCOPE"};
  static constexpr LawVariant variants[] = {
      {"own_side_all_kinds"}, {"own_side_except_crown_towers"}, {"own_troops_only"}};
  static constexpr OwnSideScope shipped = OwnSideScope::AllKinds;
};

// Whether a strike timer's leftover is carried or dropped.
enum class StrikeLeftover : std::uint8_t { Carried, Dropped };
template <>
struct Law<StrikeLeftover> {
  static constexpr std::string_view name = "StrikeLeftover";
  static constexpr LedgerKey key{"spells", "STRIKE_TIMER_LEFTOVER"};
  static constexpr LawVariant variants[] = {{"carried"}, {"dropped"}};
  static constexpr StrikeLeftover shipped = StrikeLeftover::Carried;
};

// Which hitpoints rank the victims of a strike: current or maximum.
enum class StrikeHpRank : std::uint8_t { CurrentHp, MaxHp };
template <>
struct Law<StrikeHpRank> {
  static constexpr std::string_view name = "StrikeHpRank";
  static constexpr LedgerKey key{"spells", "STRIKE_HP_RANK"};
  static constexpr LawVariant variants[] = {{"current_hp"}, {"max_hp"}};
  static constexpr StrikeHpRank shipped = StrikeHpRank::CurrentHp;
};

// A strike's reach: edge within the radius plus 170 now and on the next tick, or the radius plus
// the target's radius.
enum class StrikeReach : std::uint8_t { EdgeNowAndNext, RadiusPlusTarget };
template <>
struct Law<StrikeReach> {
  static constexpr std::string_view name = "StrikeReach";
  static constexpr LedgerKey key{"spells", "STRIKE_REACH"};
  static constexpr LawVariant variants[] = {{"edge_within_radius_plus_170_now_and_next"},
                                            {"radius_plus_target_radius"}};
  static constexpr StrikeReach shipped = StrikeReach::EdgeNowAndNext;
};

// When a striking area ends: at the end of its life, or with its last strike.
enum class StrikeAreaEnd : std::uint8_t { AtLifeEnd, WithLastStrike };
template <>
struct Law<StrikeAreaEnd> {
  static constexpr std::string_view name = "StrikeAreaEnd";
  static constexpr LedgerKey key{"spells", "STRIKE_AREA_END"};
  static constexpr LawVariant variants[] = {{"at_life_end"}, {"with_last_strike"}};
  static constexpr StrikeAreaEnd shipped = StrikeAreaEnd::AtLifeEnd;
};

// When a rolling spell takes its first step: on the landing tick, on the tick after, or hitting on
// the landing tick and stepping after.
enum class RollFirstStep : std::uint8_t {
  OnLandingTick,
  TickAfterLanding,
  HitOnLandingTickStepAfter
};
template <>
struct Law<RollFirstStep> {
  static constexpr std::string_view name = "RollFirstStep";
  static constexpr LedgerKey key{"spells", "ROLL_FIRST_STEP"};
  static constexpr LawVariant variants[] = {
      {"on_landing_tick"}, {"tick_after_landing"}, {"client15535_hit_on_landing_tick_step_after"}};
  static constexpr RollFirstStep shipped = RollFirstStep::HitOnLandingTickStepAfter;
};

// When an area spawned by an area starts: on its parent's first update, or with its parent.
enum class AreaSpawnedAreaStart : std::uint8_t { OnParentFirstUpdate, WithParent };
template <>
struct Law<AreaSpawnedAreaStart> {
  static constexpr std::string_view name = "AreaSpawnedAreaStart";
  static constexpr LedgerKey key{"spells", "AREA_SPAWNED_AREA_START"};
  static constexpr LawVariant variants[] = {{"on_parent_first_update"}, {"with_parent"}};
  static constexpr AreaSpawnedAreaStart shipped = AreaSpawnedAreaStart::OnParentFirstUpdate;
};

// Which row says whether an area's projectile ignores buildings: the projectile's, or the area's.
enum class AreaProjectileIgnoreBuildings : std::uint8_t { ProjectileRow, AreaRow };
template <>
struct Law<AreaProjectileIgnoreBuildings> {
  static constexpr std::string_view name = "AreaProjectileIgnoreBuildings";
  static constexpr LedgerKey key{"spells", "AREA_PROJECTILE_IGNORE_BUILDINGS"};
  static constexpr LawVariant variants[] = {{"projectile_row"}, {"area_row"}};
  static constexpr AreaProjectileIgnoreBuildings shipped =
      AreaProjectileIgnoreBuildings::ProjectileRow;
};

// When a strike is due: its clock at or below zero, or below zero.
enum class StrikeDue : std::uint8_t { ClockAtOrBelowZero, ClockBelowZero };
template <>
struct Law<StrikeDue> {
  static constexpr std::string_view name = "StrikeDue";
  static constexpr LedgerKey key{"spells", "STRIKE_DUE"};
  static constexpr LawVariant variants[] = {{"clock_at_or_below_zero"}, {"clock_below_zero"}};
  static constexpr StrikeDue shipped = StrikeDue::ClockAtOrBelowZero;
};

// What a scheduled area does with a point off the arena or on the river: clamped, keeping water, or
// clamped and then moved to land.
enum class ScheduledSpawnInvalidPoint : std::uint8_t { ClampKeepWater, ClampThenEjectToLand };
template <>
struct Law<ScheduledSpawnInvalidPoint> {
  static constexpr std::string_view name = "ScheduledSpawnInvalidPoint";
  static constexpr LedgerKey key{"spells", "SCHEDULED_SPAWN_INVALID_POINT"};
  static constexpr LawVariant variants[] = {{"clamp_keep_water"}, {"clamp_then_eject_to_land"}};
  static constexpr ScheduledSpawnInvalidPoint shipped = ScheduledSpawnInvalidPoint::ClampKeepWater;
};

// When the fuse of a bottle that a death puts down starts: after a one-tick hop, or on the next
// tick.
enum class DeathFuseStart : std::uint8_t { OneTickHop, NextTick };
template <>
struct Law<DeathFuseStart> {
  static constexpr std::string_view name = "DeathFuseStart";
  static constexpr LedgerKey key{"spells", "DEATH_FUSE_START"};
  static constexpr LawVariant variants[] = {{"one_tick_hop"}, {"next_tick"}};
  static constexpr DeathFuseStart shipped = DeathFuseStart::OneTickHop;
};

// Where a clone is placed: sliding along the owner's axis over the hold, or sliding to the column
// edge.
enum class CloneOffset : std::uint8_t { OwnerAxisSlideOverHold, Client15535ColumnEdgeSlide };
template <>
struct Law<CloneOffset> {
  static constexpr std::string_view name = "CloneOffset";
  static constexpr LedgerKey key{"spells", "CLONE_OFFSET"};
  static constexpr LawVariant variants[] = {{"owner_axis_slide_over_hold"},
                                            {"client15535_column_edge_slide"}};
  static constexpr CloneOffset shipped = CloneOffset::OwnerAxisSlideOverHold;
};

// Whether a clone's hold time stands alone or covers its deploy.
enum class CloneHoldDeploy : std::uint8_t { HoldTime, Client15535CoversDeploy };
template <>
struct Law<CloneHoldDeploy> {
  static constexpr std::string_view name = "CloneHoldDeploy";
  static constexpr LedgerKey key{"spells", "CLONE_HOLD_DEPLOY"};
  static constexpr LawVariant variants[] = {{"hold_time"}, {"client15535_covers_deploy"}};
  static constexpr CloneHoldDeploy shipped = CloneHoldDeploy::HoldTime;
};

// The level of a clone: the spell's level, or that of the unit it copies.
enum class CloneLevel : std::uint8_t { SpellLevel, OriginalLevel };
template <>
struct Law<CloneLevel> {
  static constexpr std::string_view name = "CloneLevel";
  static constexpr LedgerKey key{"spells", "CLONE_LEVEL"};
  static constexpr LawVariant variants[] = {{"spell_level"}, {"original_level"}};
  static constexpr CloneLevel shipped = CloneLevel::SpellLevel;
};

// The deploy state of a clone: deployed, or the remaining deploy of the unit it copies.
enum class CloneCopyDeploy : std::uint8_t { Deployed, ClientOriginalRemaining };
template <>
struct Law<CloneCopyDeploy> {
  static constexpr std::string_view name = "CloneCopyDeploy";
  static constexpr LedgerKey key{"spells", "CLONE_COPY_DEPLOY"};
  static constexpr LawVariant variants[] = {{"deployed"}, {"client_original_remaining"}};
  static constexpr CloneCopyDeploy shipped = CloneCopyDeploy::Deployed;
};

// Whether a clone copies buffs (except those marked not cloned), or none.
enum class CloneCopyBuffs : std::uint8_t { CopiedExceptNotCloned, None };
template <>
struct Law<CloneCopyBuffs> {
  static constexpr std::string_view name = "CloneCopyBuffs";
  static constexpr LedgerKey key{"spells", "CLONE_COPY_BUFFS"};
  static constexpr LawVariant variants[] = {{"copied_except_not_cloned"}, {"none"}};
  static constexpr CloneCopyBuffs shipped = CloneCopyBuffs::CopiedExceptNotCloned;
};

// Whether a clone's death spawns are cloned at clone hitpoints, or ordinary.
enum class CloneDeathSpawns : std::uint8_t { ClonedAtCloneHitpoints, Ordinary };
template <>
struct Law<CloneDeathSpawns> {
  static constexpr std::string_view name = "CloneDeathSpawns";
  static constexpr LedgerKey key{"spells", "CLONE_DEATH_SPAWNS"};
  static constexpr LawVariant variants[] = {{"cloned_at_clone_hitpoints"}, {"ordinary"}};
  static constexpr CloneDeathSpawns shipped = CloneDeathSpawns::ClonedAtCloneHitpoints;
};

// How long a flyer caught to the ground counts as a ground unit: the total plus both transitions,
// or the total duration.
enum class AirToGroundWindow : std::uint8_t { TotalPlusBothTransitions, TotalDuration };
template <>
struct Law<AirToGroundWindow> {
  static constexpr std::string_view name = "AirToGroundWindow";
  static constexpr LedgerKey key{"spells", "AIR_TO_GROUND_WINDOW"};
  static constexpr LawVariant variants[] = {{"total_plus_both_transitions"}, {"total_duration"}};
  static constexpr AirToGroundWindow shipped = AirToGroundWindow::TotalPlusBothTransitions;
};

}  // namespace skirmosim::state
