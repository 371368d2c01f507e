#pragma once
// Laws of the ledger sections formation, rider, enchant and cards: formations, riders, enchanters
// and the card-value overlay. Variants are declared in the order of their ledger texts; the order
// is a stored contract.

#include "state/law_table.hpp"

namespace skirmosim::state {

// How a card's members are laid out: in the client 16402 rings, lines and spirals, or on a centred
// square grid.
enum class FormationLayout : std::uint8_t { Client16402, EngineGrid };
template <>
struct Law<FormationLayout> {
  static constexpr std::string_view name = "FormationLayout";
  static constexpr LedgerKey key{"formation", "LAYOUT"};
  static constexpr LawVariant variants[] = {{"client16402"}, {"engine_grid"}};
  static constexpr FormationLayout shipped = FormationLayout::Client16402;
};

// Whether a formation's members deploy staggered.
enum class DeployStagger : std::uint8_t { Client16402, None };
template <>
struct Law<DeployStagger> {
  static constexpr std::string_view name = "DeployStagger";
  static constexpr LedgerKey key{"formation", "DEPLOY_STAGGER"};
  static constexpr LawVariant variants[] = {{"client16402"}, {"none"}};
  static constexpr DeployStagger shipped = DeployStagger::Client16402;
};

// How a staggered member waits: deploying, or untargetable and immovable.
enum class StaggerWait : std::uint8_t { Deploying, Client16402 };
template <>
struct Law<StaggerWait> {
  static constexpr std::string_view name = "StaggerWait";
  static constexpr LedgerKey key{"formation", "STAGGER_WAIT"};
  static constexpr LawVariant variants[] = {{"deploying"}, {"client16402_untargetable_immovable"}};
  static constexpr StaggerWait shipped = StaggerWait::Client16402;
};

// Which lane a line formation uses: the tap's, or the line centre's.
enum class LineLane : std::uint8_t { Tap, Client15535LineCentre };
template <>
struct Law<LineLane> {
  static constexpr std::string_view name = "LineLane";
  static constexpr LedgerKey key{"formation", "LINE_LANE"};
  static constexpr LawVariant variants[] = {{"tap"}, {"client15535_line_centre"}};
  static constexpr LineLane shipped = LineLane::Tap;
};

// How a line's centre is searched: a walk around the ring's corners, or an interleaved first ring.
enum class LineCentreSearch : std::uint8_t { RingCornerWalk, Client15535InterleavedFirstRing };
template <>
struct Law<LineCentreSearch> {
  static constexpr std::string_view name = "LineCentreSearch";
  static constexpr LedgerKey key{"formation", "LINE_CENTRE_SEARCH"};
  static constexpr LawVariant variants[] = {{"ring_corner_walk"},
                                            {"client15535_interleaved_first_ring"}};
  static constexpr LineCentreSearch shipped = LineCentreSearch::RingCornerWalk;
};

// The frame of a line formation: a rotation, or a y reflection.
enum class LineFrame : std::uint8_t { Rotation, Client15535YReflection };
template <>
struct Law<LineFrame> {
  static constexpr std::string_view name = "LineFrame";
  static constexpr LedgerKey key{"formation", "LINE_FRAME"};
  static constexpr LawVariant variants[] = {{"rotation"}, {"client15535_y_reflection"}};
  static constexpr LineFrame shipped = LineFrame::Rotation;
};

// Whether a ground member's ring is laid from the one-unit ground deploy point, or on the tap
// itself.
enum class GroundDeployPoint : std::uint8_t { Client16402OneUnit, None };
template <>
struct Law<GroundDeployPoint> {
  static constexpr std::string_view name = "GroundDeployPoint";
  static constexpr LedgerKey key{"formation", "GROUND_DEPLOY_POINT"};
  static constexpr LawVariant variants[] = {{"client16402_one_unit"}, {"none"}};
  static constexpr GroundDeployPoint shipped = GroundDeployPoint::Client16402OneUnit;
};

// The frame of explicit member offsets: the owner's frame negated, or negated with the left lane of
// side 1 mirrored in x.
enum class ExplicitOffsetsFrame : std::uint8_t {
  OwnerFrameNegated,
  OwnerFrameNegatedSide1LeftLaneXMirror
};
template <>
struct Law<ExplicitOffsetsFrame> {
  static constexpr std::string_view name = "ExplicitOffsetsFrame";
  static constexpr LedgerKey key{"formation", "EXPLICIT_OFFSETS_FRAME"};
  static constexpr LawVariant variants[] = {{"owner_frame_negated"},
                                            {"owner_frame_negated_side1_left_lane_x_mirror"}};
  static constexpr ExplicitOffsetsFrame shipped = ExplicitOffsetsFrame::OwnerFrameNegated;
};

// How a ground deploy's y is clamped: to the deploy column range, to that range in the own frame,
// or not at all.
enum class GroundYClamp : std::uint8_t {
  Client16402DeployColumnRange,
  DeployColumnRangeOwnFrame,
  None
};
template <>
struct Law<GroundYClamp> {
  static constexpr std::string_view name = "GroundYClamp";
  static constexpr LedgerKey key{"formation", "GROUND_Y_CLAMP"};
  static constexpr LawVariant variants[] = {
      {"client16402_deploy_column_range"}, {"deploy_column_range_own_frame"}, {"none"}};
  static constexpr GroundYClamp shipped = GroundYClamp::Client16402DeployColumnRange;
};

// How a rider deploys: mirroring its mount, or with its own deploy time.
enum class RiderDeploy : std::uint8_t { MirrorMount, OwnDeployTime };
template <>
struct Law<RiderDeploy> {
  static constexpr std::string_view name = "RiderDeploy";
  static constexpr LedgerKey key{"rider", "DEPLOY"};
  static constexpr LawVariant variants[] = {{"mirror_mount"}, {"own_deploy_time"}};
  static constexpr RiderDeploy shipped = RiderDeploy::MirrorMount;
};

// Whether an attached rider is untargetable and immune, or targetable and damageable.
enum class RiderTargetable : std::uint8_t { UntargetableImmune, TargetableDamageable };
template <>
struct Law<RiderTargetable> {
  static constexpr std::string_view name = "RiderTargetable";
  static constexpr LedgerKey key{"rider", "TARGETABLE_WHILE_ATTACHED"};
  static constexpr LawVariant variants[] = {{"untargetable_immune"}, {"targetable_damageable"}};
  static constexpr RiderTargetable shipped = RiderTargetable::UntargetableImmune;
};

// Where a rider sits: on an arc behind its mount, or at its mount's centre.
enum class RiderOffsetLaw : std::uint8_t { ArcBehindMount, MountCentre };
template <>
struct Law<RiderOffsetLaw> {
  static constexpr std::string_view name = "RiderOffsetLaw";
  static constexpr LedgerKey key{"rider", "OFFSET_LAW"};
  static constexpr LawVariant variants[] = {{"arc_behind_mount"}, {"mount_centre"}};
  static constexpr RiderOffsetLaw shipped = RiderOffsetLaw::ArcBehindMount;
};

// Where an attached rider comes down when its mount dies: the mount's position plus the rider's
// offset, or the rider's own position.
enum class RiderDismountPoint : std::uint8_t { MountPositionPlusOffset, RiderPosition };
template <>
struct Law<RiderDismountPoint> {
  static constexpr std::string_view name = "RiderDismountPoint";
  static constexpr LedgerKey key{"rider", "DISMOUNT_POINT"};
  static constexpr LawVariant variants[] = {{"mount_position_plus_offset"}, {"rider_position"}};
  static constexpr RiderDismountPoint shipped = RiderDismountPoint::MountPositionPlusOffset;
};

// Where an enchanter's collect delay counts from: creation, or the end of the deploy.
enum class EnchantDelayOrigin : std::uint8_t { FromCreation, AtDeployEnd };
template <>
struct Law<EnchantDelayOrigin> {
  static constexpr std::string_view name = "EnchantDelayOrigin";
  static constexpr LedgerKey key{"enchant", "COLLECT_DELAY_ORIGIN"};
  static constexpr LawVariant variants[] = {{"from_creation"}, {"at_deploy_end"}};
  static constexpr EnchantDelayOrigin shipped = EnchantDelayOrigin::FromCreation;
};

// When an enchantment is launched after the pick: the buff delay rounded up plus one tick, rounded
// up, or at the pick.
enum class EnchantLaunchDelay : std::uint8_t { BuffDelayCeilPlusOne, BuffDelayCeil, AtPick };
template <>
struct Law<EnchantLaunchDelay> {
  static constexpr std::string_view name = "EnchantLaunchDelay";
  static constexpr LedgerKey key{"enchant", "LAUNCH_DELAY"};
  static constexpr LawVariant variants[] = {
      {"bolt_7_ticks_after_pick"}, {"buff_delay_ceil"}, {"at_pick"}};
  static constexpr EnchantLaunchDelay shipped = EnchantLaunchDelay::BuffDelayCeilPlusOne;
};

// The reach of an enchanter's pick: centre within 7550 at the start of the tick, within 7000, or
// within 7750.
enum class EnchantPickReach : std::uint8_t { Centre7550, Centre7000, Centre7750 };
template <>
struct Law<EnchantPickReach> {
  static constexpr std::string_view name = "EnchantPickReach";
  static constexpr LedgerKey key{"enchant", "PICK_REACH"};
  static constexpr LawVariant variants[] = {
      {"centre_start_of_tick_7550"}, {"centre_7000"}, {"centre_7750"}};
  static constexpr EnchantPickReach shipped = EnchantPickReach::Centre7550;
};

// The order of an enchanter's picks: nearest then team sequence, or creation.
enum class EnchantPickOrder : std::uint8_t { NearestThenTeamSeq, Creation };
template <>
struct Law<EnchantPickOrder> {
  static constexpr std::string_view name = "EnchantPickOrder";
  static constexpr LedgerKey key{"enchant", "PICK_ORDER"};
  static constexpr LawVariant variants[] = {{"nearest_then_team_seq"}, {"creation"}};
  static constexpr EnchantPickOrder shipped = EnchantPickOrder::NearestThenTeamSeq;
};

// What the maximum number of targets bounds: the targets held at once, or each fresh pick.
enum class EnchantSlots : std::uint8_t { HeldAtOnce, FreshPick };
template <>
struct Law<EnchantSlots> {
  static constexpr std::string_view name = "EnchantSlots";
  static constexpr LedgerKey key{"enchant", "SLOTS"};
  static constexpr LawVariant variants[] = {{"max_targets_held_at_once"},
                                            {"fresh_pick_of_max_targets"}};
  static constexpr EnchantSlots shipped = EnchantSlots::HeldAtOnce;
};

// What an empty pick does: retries each tick, or restarts the cooldown.
enum class EnchantEmptyPick : std::uint8_t { RetryEachTick, RestartCooldown };
template <>
struct Law<EnchantEmptyPick> {
  static constexpr std::string_view name = "EnchantEmptyPick";
  static constexpr LedgerKey key{"enchant", "EMPTY_PICK"};
  static constexpr LawVariant variants[] = {{"retry_each_tick"}, {"restart_cooldown"}};
  static constexpr EnchantEmptyPick shipped = EnchantEmptyPick::RetryEachTick;
};

// Where an enchanter's cooldown counts from: the launch, or the pick.
enum class EnchantCooldownOrigin : std::uint8_t { FromLaunch, FromPick };
template <>
struct Law<EnchantCooldownOrigin> {
  static constexpr std::string_view name = "EnchantCooldownOrigin";
  static constexpr LedgerKey key{"enchant", "COOLDOWN_ORIGIN"};
  static constexpr LawVariant variants[] = {{"from_launch"}, {"from_pick"}};
  static constexpr EnchantCooldownOrigin shipped = EnchantCooldownOrigin::FromLaunch;
};

// What a stun at pick time does: the pick waits for the stun's end, the timer pauses, or it is
// ignored.
enum class EnchantStunAtPick : std::uint8_t { PickWaitsForStunEnd, TimerPauses, Ignored };
template <>
struct Law<EnchantStunAtPick> {
  static constexpr std::string_view name = "EnchantStunAtPick";
  static constexpr LedgerKey key{"enchant", "STUN_AT_PICK"};
  static constexpr LawVariant variants[] = {
      {"pick_waits_for_stun_end"}, {"timer_pauses"}, {"ignored"}};
  static constexpr EnchantStunAtPick shipped = EnchantStunAtPick::PickWaitsForStunEnd;
};

// Which attacks of an enchanted unit get the bonus: every third from the enchantment, or the first
// three.
enum class EnchantBonusAttacks : std::uint8_t { EveryThirdFromEnchant, FirstThree };
template <>
struct Law<EnchantBonusAttacks> {
  static constexpr std::string_view name = "EnchantBonusAttacks";
  static constexpr LedgerKey key{"enchant", "BONUS_ATTACKS"};
  static constexpr LawVariant variants[] = {{"every_third_attack_from_enchant"},
                                            {"first_three_attacks"}};
  static constexpr EnchantBonusAttacks shipped = EnchantBonusAttacks::EveryThirdFromEnchant;
};

// Which level scales the enchantment bonus: the instigator's, the carrier's, or none.
enum class EnchantBonusLevel : std::uint8_t { Instigator, Carrier, Flat };
template <>
struct Law<EnchantBonusLevel> {
  static constexpr std::string_view name = "EnchantBonusLevel";
  static constexpr LedgerKey key{"enchant", "BONUS_LEVEL_SCALING"};
  static constexpr LawVariant variants[] = {{"instigator_level"}, {"carrier_level"}, {"flat"}};
  static constexpr EnchantBonusLevel shipped = EnchantBonusLevel::Instigator;
};

// What the enchantment multiplier means: thousandths of the level 1 value then scaled, or
// thousandths of the scaled value.
enum class EnchantMultiplier : std::uint8_t { Level1ThenScaled, OfScaled };
template <>
struct Law<EnchantMultiplier> {
  static constexpr std::string_view name = "EnchantMultiplier";
  static constexpr LedgerKey key{"enchant", "MULTIPLIER"};
  static constexpr LawVariant variants[] = {{"per_mille_of_level1_then_scaled"},
                                            {"per_mille_of_scaled"}};
  static constexpr EnchantMultiplier shipped = EnchantMultiplier::Level1ThenScaled;
};

// Which victims of a splash get the enchantment bonus: every victim, or the primary target only.
enum class EnchantSplashBonus : std::uint8_t { EveryVictim, PrimaryTargetOnly };
template <>
struct Law<EnchantSplashBonus> {
  static constexpr std::string_view name = "EnchantSplashBonus";
  static constexpr LedgerKey key{"enchant", "SPLASH_BONUS"};
  static constexpr LawVariant variants[] = {{"every_victim"}, {"primary_target_only"}};
  static constexpr EnchantSplashBonus shipped = EnchantSplashBonus::EveryVictim;
};

// The enchantment bonus on crown towers: the crown column without percent, or the added damage with
// the attacker's percent.
enum class EnchantCrownBonus : std::uint8_t { CrownColumn, AddedWithAttackerPercent };
template <>
struct Law<EnchantCrownBonus> {
  static constexpr std::string_view name = "EnchantCrownBonus";
  static constexpr LedgerKey key{"enchant", "CROWN_TOWER_BONUS"};
  static constexpr LawVariant variants[] = {{"crown_column_no_percent"},
                                            {"added_damage_with_attacker_percent"}};
  static constexpr EnchantCrownBonus shipped = EnchantCrownBonus::CrownColumn;
};

// What the instigator's death does to an enchantment: it finishes after 5000 ms, or ends at the
// death.
enum class EnchantInstigatorDeath : std::uint8_t { FinishAfter, EndsAtDeath };
template <>
struct Law<EnchantInstigatorDeath> {
  static constexpr std::string_view name = "EnchantInstigatorDeath";
  static constexpr LedgerKey key{"enchant", "INSTIGATOR_DEATH"};
  static constexpr LawVariant variants[] = {{"finish_after_5000_ms"}, {"ends_at_death"}};
  static constexpr EnchantInstigatorDeath shipped = EnchantInstigatorDeath::FinishAfter;
};

// Whether the enchantment buff's range is tested at arrival, or not.
enum class EnchantBuffRange : std::uint8_t { AtArrival, NotChecked };
template <>
struct Law<EnchantBuffRange> {
  static constexpr std::string_view name = "EnchantBuffRange";
  static constexpr LedgerKey key{"enchant", "BUFF_RANGE_CHECK"};
  static constexpr LawVariant variants[] = {{"at_arrival"}, {"not_checked"}};
  static constexpr EnchantBuffRange shipped = EnchantBuffRange::AtArrival;
};

// Whether the ledger's card values overlay the card table.
enum class CardValuesArm : std::uint8_t { None, Client16402 };
template <>
struct Law<CardValuesArm> {
  static constexpr std::string_view name = "CardValuesArm";
  static constexpr LedgerKey key{"cards", "CLIENT16402_VALUES", "arm"};
  static constexpr LawVariant variants[] = {{"none"}, {"client16402"}};
  static constexpr CardValuesArm shipped = CardValuesArm::Client16402;
};

}  // namespace skirmosim::state
