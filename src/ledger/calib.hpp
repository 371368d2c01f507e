/*
 * Holds the engine's rule settings as one value type, Calib, made of integers, flags, law choices
 * and a few lists. A ledger text becomes a record through from_json; load_or_fault turns a refusal
 * into a fault, and shipped keeps one loaded record in a function-local static and returns copies
 * of it. A record that did not come from ledger text is held to the same rules through
 * check_as_read. Because callers own their copies, changing one leaves the shipped record and the
 * other copies as they were. Members named in laws.def have their types checked at compile time in
 * calib.cpp.
 */
#pragma once
// The calibration record: every constant, flag, unit list and law choice the engine reads while
// it runs, loaded from the ledger once per process (and once per Battle with overrides), then
// copied into each battle and never changed during a tick.
//
// The declaration order of the members is a stored contract: the record codec, snapshots and
// the state hash walk them in this order.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/arena.hpp"
#include "core/result.hpp"
#include "ledger/card_values.hpp"
#include "ledger/laws.hpp"
#include "ledger/ledger.hpp"

namespace skirmosim::state {

// How contacts split a push between two bodies (collision.PUSH_MODEL).
enum class PushModel : std::uint8_t { MassWeighted = 0, SpeedWeighted = 1, EqualSplit = 2 };

// Which path model plans routes (pathfinding.ALGORITHM).
enum class PathModel : std::uint8_t {
  // The zero value, so a record that has not been filled yet has this as its path_model. A default
  // Calib therefore looks like a valid choice here, though no ledger was read.
  LaneSnap = 0,           // lane_flow_with_local_avoidance
  GridAStar = 1,          // weighted_grid_astar_community
  DiagonalLookahead = 2,  // post2025_diagonal_with_lookahead
  // This ledger name is the beginning of GridAStar's: "weighted_grid_astar" alone selects this
  // one, and only the "_community" ending selects the other. Text has to be matched whole, since a
  // prefix test would confuse the two.
  Oracle2026 = 3,         // weighted_grid_astar
};

// Percent increases per level of the crown towers.
struct TowerPercents {
  // An increase, not a factor: 10 stands for ten per cent more a level, where a factor would be
  // 110. The type does not say whether the steps compound; that is up to the code that applies
  // them.
  std::int32_t king = 0;
  std::int32_t princess = 0;
  // Kept apart from the two rates above because it counts only levels beyond the cap. With a cap
  // at level 11, a tower of level 13 is two levels past it.
  std::int32_t after_cap = 0;  // per level past the tournament cap
  bool operator==(const TowerPercents&) const = default;
};

// The default constructor is user-provided, being defaulted in calib.cpp, so writing Calib{} does
// not zero the storage first. Each plain member needs its own initialiser below; an integer or
// flag added without one would hold an indeterminate value, which would then reach comparisons and
// anything that stores the record. The initialisers give an empty starting state, with zeros,
// false flags and empty lists, and not usable settings.
struct Calib {
  // Out of line: compiled into every source that holds one, these special members (and those
  // of all the members) cost more than the rest of such a source.
  Calib();
  // Not noexcept, unlike the moves: the strings and vectors among the members allocate when
  // copied. Each copy owns its lists, so it can be altered or destroyed independently.
  Calib(const Calib&);
  // Has to be declared, because a class that declares its destructor or copy operations gets no
  // implicit move and would quietly copy instead. load_or_fault relies on it to move the record
  // out of its Result without duplicating the lists.
  Calib(Calib&&) noexcept;
  Calib& operator=(const Calib&);
  Calib& operator=(Calib&&) noexcept;
  ~Calib();

  // The length of one tick in milliseconds, and the link between the members that end in _ms and
  // those that end in _ticks: at 50 ms a tick, 1000 ms is 20 ticks.
  std::int32_t tick_ms = 0;
  // A per-tick quantity, so it depends on tick_ms. A step of 30 subtiles covers 600 subtiles a
  // second at 50 ms a tick, but 300 at 100 ms. Changing the tick length alone would change real
  // speeds. Projectiles have a separate member for this, further down.
  std::int32_t speed_to_subtiles_per_tick = 0;
  bool add_character_range_to_radius = false;
  // Held in subtiles, as are the neighbours marked so. Members marked "as the ledger gives it" are
  // not in this unit, and the compiler cannot tell the two apart because both are plain 32-bit
  // integers.
  std::int32_t extra_sight_range_to_crown_towers = 0;    // subtiles
  std::int32_t extra_sight_range_to_building = 0;        // subtiles
  std::int32_t range_extension_to_keep_target = 0;       // subtiles
  std::int32_t cancel_hit_from_long_distance_range = 0;  // subtiles
  bool preserve_target_if_hit_started = false;
  // A separate choice from the flag above. The record does not tie them together: a scope is held,
  // compared and copied even when the flag is false.
  PreserveTargetScope preserve_target_scope{};
  ProjectileHoldScope projectile_hold_scope{};
  bool xpos_based_tower_targeting = false;
  std::int32_t melee_range_limit = 0;  // subtiles
  // Value-initialised to 0, which is MassWeighted. Renumbering PushModel would change what an
  // unfilled record says.
  PushModel push_model{};
  std::int32_t separation_iterations = 0;  // passes a tick
  FootprintModel footprint_model{};
  PathModel path_model{};
  // Empty and 0 are different states, and equality treats them as different. Test for a value
  // before reading it, since dereferencing an empty optional is undefined behaviour.
  std::optional<std::int32_t> repath_interval_ticks{};
  GoalTargetPosition goal_target_position{};
  FlyerGoalWater flyer_goal_water{};
  FlyerGoalBuildings flyer_goal_buildings{};
  // This and the five costs after it share one type and sit side by side, so exchanging two of
  // them compiles without a warning. It would still change routes, and the order in which the
  // values are stored.
  std::int32_t path_cost_default = 0;
  std::int32_t path_cost_road = 0;
  std::int32_t path_cost_blocked = 0;
  std::int32_t path_cost_water = 0;
  std::int32_t path_cost_building = 0;
  std::int32_t path_cost_heuristic = 0;
  // Two integers in place of one floating-point member, so that copying, comparing and storing the
  // pair stays exact. They have meaning only together; replace both at once.
  std::int32_t diag_num = 0;
  std::int32_t diag_den = 0;
  std::int32_t waypoint_arrive_radius = 0;  // subtiles
  WaypointArriveRule waypoint_arrive_rule{};
  OccludedCells occluded_cells{};
  HeuristicForm heuristic_form{};
  TieBreak tie_break{};
  PathSearch path_search{};
  JumpWaterHop jump_water_hop{};
  JumpLandingContact jump_landing_contact{};
  DeathDamageTick death_damage_tick{};
  LadderEndRoute ladder_end_route{};
  FlyDirectPaths fly_direct_paths{};
  HeldFacing held_facing{};
  DoomedOwnUpdate doomed_own_update{};
  StruckContactOrder struck_contact_order{};
  KamikazeDeathContact kamikaze_death_contact{};
  KnockedDoomedAvoidance knocked_doomed_avoidance{};
  AvoidanceObstacleTag avoidance_obstacle_tag{};
  // The time for the whole bar, not for one elixir: with a 10-elixir bar, 28000 ms is 2800 ms for
  // each elixir. A smaller number therefore means faster regeneration, and the 2x and 3x members
  // below run the same way.
  std::int32_t mana_regen_ms_1x = 0;              // ms to fill the 10-elixir bar
  std::int32_t mana_regen_ms_2x = 0;              // ms to fill the bar
  std::int32_t mana_regen_ms_3x = 0;              // ms to fill the bar
  // Counted within overtime, not from the start of the battle: with 180 seconds of regular time, a
  // value of 60 falls at 240 seconds of battle time.
  std::int32_t mana_triple_after_overtime_s = 0;  // seconds of overtime
  // The index is the elixir rate less one: [0] is for 1x, [1] for 2x and [2] for 3x. Using the
  // rate itself as the index would read the wrong entry, and at 3x would run past the end.
  std::array<std::int32_t, 3> hand_refill_ms{};   // at 1x, 2x, 3x elixir
  std::int32_t start_mana = 0;                    // elixir
  std::int32_t max_mana = 0;                      // elixir
  std::int32_t king_activate_time_ms = 0;
  std::int32_t battle_start_cooldown_ms = 0;
  // Whole seconds, although the two members above are in milliseconds: three minutes is 180 here
  // and would be 180000 there.
  std::int32_t regular_time_s = 0;
  std::int32_t overtime_s = 0;
  bool three_crown_instant_win = false;
  OvertimeTiebreak overtime_tiebreak{};
  CentreLaneFrame centre_lane_frame{};
  AttractBase attract_base{};
  AttractWhileHeld attract_while_held{};
  // Already in ticks, so it must not be divided by tick_ms again. Its real duration changes with
  // the tick length: 20 ticks are one second at 50 ms and two seconds at 100 ms.
  std::int32_t deploy_lockout_ticks = 0;
  TickOrder tick_order{};
  DyingUnitVisibility dying_unit_visibility{};
  // Counts down to the end of regular time, the opposite direction to
  // mana_triple_after_overtime_s. With 180 seconds of regular time, a value of 60 falls after 120
  // seconds have been played.
  std::int32_t mana_speed_up_remaining_s = 0;  // seconds of regular time left
  // text_of requires this to be EnemyTowerNoDeployRects and returns one fixed name. A further
  // variant needs its own branch there, or asking for its text will fail the requirement.
  TerritoryModel territory_model{};
  PlacementSnapEven placement_snap_even{};
  PlacementIllegalTap placement_illegal_tap{};
  RelocationTieOrder relocation_tie_order{};
  TapSnap placement_tap_snap{};
  TroopTowerTaps placement_troop_tower_taps{};
  TowerTapPush placement_tower_tap_push{};
  LiveBottleTaps placement_live_bottle_taps{};
  TroopBuildingTaps placement_troop_building_taps{};
  SpellAsDeployTaps placement_spell_as_deploy_taps{};
  HookBuildings hook_buildings{};
  HookLanding hook_landing{};
  AttractOnset attract_onset{};
  RetargetWaitWhileHeld retarget_wait_while_held{};
  RetargetWaitReachLoss retarget_wait_reach_loss{};
  PassKillChase pass_kill_chase{};
  CloneCopyDeploy clone_copy_deploy{};
  ScheduledUnitFirstUpdate scheduled_unit_first_update{};
  IllegalSpellTap illegal_spell_tap{};
  IllegalTroopTap illegal_troop_tap{};
  AttackingUnitMovement attacking_unit_movement{};
  HoveringWaterRule hovering_water_rule{};
  RiseLaw hide_rise_law{};
  AreaBuffSourceBinding area_buff_source_binding{};
  CardValuesArm card_values{};
  // Order counts: equality compares the list element by element, so the same corrections in
  // another order make a different record. The list belongs with the table version below, because
  // a correction is made against one particular table; carry both when copying settings by hand.
  std::vector<CardValue> card_value_overrides{};
  std::string card_values_table{};  // the card-table version the overrides correct
  AttackFacing attack_facing{};
  ProjectileStep projectile_step{};
  RangeProjectile range_projectile{};
  ProjectileYOffset projectile_y_offset{};
  ProjectileCollisions projectile_collisions{};
  RandomDelayStream random_delay_stream{};
  CustomFirstProjectile custom_first_projectile{};
  MultipleProjectiles multiple_projectiles{};
  MultipleTargets multiple_targets{};
  DeployProjectile deploy_projectile{};
  SpawnProjectile spawn_projectile{};
  NonHomingAim non_homing_aim{};
  DoomedTargetDrop doomed_target_drop{};
  DoomedDropSwing doomed_drop_swing{};
  DoomedLaneTower doomed_lane_tower{};
  ChaseDropRange chase_drop_range{};
  ChaseHoldPastLimit chase_hold_past_limit{};
  KnockedTargetHold knocked_target_hold{};
  SlapFlightTargetability slap_flight_targetability{};
  ChaseDropKnocked chase_drop_knocked{};
  ChaseDropWalkingAway chase_drop_walking_away{};
  LeapingUnitTargetability leaping_unit_targetability{};
  MinimumRange minimum_range{};
  VariableDamageWalkReach variable_damage_walk_reach{};
  HeldUnitContact held_unit_contact{};
  HeldUnitAvoidance held_unit_avoidance{};
  TargetRankDistance target_rank_distance{};
  EqualDistanceTie equal_distance_tie{};
  FirstTowerPick first_tower_pick{};
  FallenLaneTowerPick fallen_lane_tower_pick{};
  TowerCancelRange tower_cancel_range{};
  HitBeyondCancelRange hit_beyond_cancel_range{};
  LaunchBeyondCancelRange launch_beyond_cancel_range{};
  DoomedSetShots doomed_set_shots{};
  DeathSpawnRoute death_spawn_route{};
  DeathSpawnSegment death_spawn_segment{};
  DeployingHeading deploying_heading{};
  VariableDamage variable_damage{};
  LoadFirstHit load_first_hit{};
  LoadFirstHitLeave load_first_hit_leave{};
  AttackPushback attack_pushback{};
  AttackCombo attack_combo{};
  ComboPushback combo_pushback{};
  SpecialHook special_hook{};
  HookDragRoute hook_drag_route{};
  WaitingHeading waiting_heading{};
  ZeroStepWaypointTest zero_step_waypoint_test{};
  AvoidanceDropSegment avoidance_drop_segment{};
  SamepathSegment samepath_segment{};
  ReleaseTiming release_timing{};
  EmissionWaterTurn emission_water_turn{};
  SpawnAreaObjectScope spawn_area_object_scope{};
  DeathSpawnProjectile death_spawn_projectile{};
  DeployAreaEffect deploy_area_effect{};
  DeployAreaEffectDeployTime deploy_area_effect_deploy_time{};
  PostKillWait post_kill_wait{};
  // Unit names, compared by text and in order. Two records that list the same units in a different
  // sequence are unequal, so keep the order stable when building one.
  std::vector<std::string> post_kill_wait_units{};
  // A length in ticks, set between two lists of names. The rule, its units, its length and its
  // override units are four separate members, and setting one does not fill in the others.
  std::int32_t post_kill_wait_ticks = 0;
  std::vector<std::string> post_kill_wait_override_units{};
  DashAttack dash_attack{};
  DashFirstSightTrigger dash_first_sight_trigger{};
  DashPushback dash_pushback{};
  SummonFuseStart summon_fuse_start{};
  ChildAreaBirth child_area_birth{};
  OwnSideScope own_side_area_scope{};
  StrikeLeftover strike_timer_leftover{};
  StrikeHpRank strike_hp_rank{};
  StrikeReach strike_reach{};
  StrikeAreaEnd strike_area_end{};
  RollFirstStep roll_first_step{};
  EvoCopyPoint evo_copy_point{};
  EvoCopyCount evo_copy_count{};
  RingCreationOrder ring_creation_order{};
  LifeWakeReach life_state_wake_reach{};
  LifeWakeTargets life_state_wake_targets{};
  ActionSpawnSpeed action_spawner_spawn_speed{};
  SpawnSpawnerSpawnSpeed spawn_spawner_spawn_speed{};
  LifeStateFirstUpdate life_state_first_update{};
  LifeStateWavePoint life_state_wave_point{};
  LifeStateFirstLookAim life_state_first_look_aim{};
  LifeStateAimRepick life_state_aim_repick{};
  AbilityUnitFirstUpdate ability_unit_first_update{};
  WaitedPressCast waited_press_cast{};
  // An empty value means that no cooldown is held, which is not the same as a cooldown of 0 ms.
  // Code that substitutes 0 for empty would lose that difference, and the two records would no
  // longer compare equal.
  std::optional<std::int32_t> dash_chain_cooldown_ms{};
  DashChainEnd dash_chain_end{};
  DashChainAttackCycle dash_chain_attack_cycle{};
  DashChainPending dash_chain_pending{};
  DamageReductionLaw damage_reduction{};
  IdleBuffLaw idle_buff{};
  Invisibility invisibility{};
  ProductionRate production_rate{};
  // One of several separate stun flags. Deploying, building lifetime, king activation and spawners
  // have their own further down, so setting this one leaves those unchanged.
  bool stun_pauses_production = false;
  ForOpponentUnit mana_for_opponent_unit{};
  OmitRule omit_from_starting_hand{};
  IntervalStart interval_start_origin{};
  RiderDeploy rider_deploy{};
  RiderTargetable rider_targetable{};
  DeprioritizedTargetBuff deprioritized_target_buff{};
  ExplicitOffsetsFrame explicit_offsets_frame{};
  AttackSelectMoment attack_select_moment{};
  AttackSelectRange attack_select_range{};
  VariantTriggerCompare variant_trigger_compare{};
  ApplyBuffBeforeDamage apply_buff_before_damage{};
  BuffDeathSpawnDeploy buff_death_spawn_deploy{};
  BuffDeathSpawnLevel buff_death_spawn_level{};
  BuffDeathSpawnPoint buff_death_spawn_point{};
  CrownPerHitScaling crown_per_hit_scaling{};
  AreaSpawnedAreaStart area_spawned_area_start{};
  AreaProjectileIgnoreBuildings area_projectile_ignore_buildings{};
  StrikeDue strike_due{};
  EnchantDelayOrigin enchant_collect_delay_origin{};
  EnchantLaunchDelay enchant_launch_delay{};
  EnchantPickReach enchant_pick_reach{};
  EnchantPickOrder enchant_pick_order{};
  EnchantSlots enchant_slots{};
  EnchantEmptyPick enchant_empty_pick{};
  EnchantCooldownOrigin enchant_cooldown_origin{};
  EnchantStunAtPick enchant_stun_at_pick{};
  EnchantBonusAttacks enchant_bonus_attacks{};
  EnchantBonusLevel enchant_bonus_level{};
  EnchantMultiplier enchant_multiplier{};
  EnchantSplashBonus enchant_splash_bonus{};
  EnchantCrownBonus enchant_crown_bonus{};
  EnchantInstigatorDeath enchant_instigator_death{};
  EnchantBuffRange enchant_buff_range_check{};
  ReflectAttack reflect_attack{};
  TransformCompare transform_compare{};
  TransformTiming transform_timing{};
  TransformAttackState transform_attack_state{};
  TransformRedeploy transform_redeploy{};
  FallGrounding fall_grounding{};
  CageCaptiveShots cage_captive_shots{};
  LoadFirstHitKillWait load_first_hit_kill_wait{};
  ShotAtHidingBuilding shot_at_hiding_building{};
  DashChainImmunity dash_chain_immunity{};
  GhostPairFirstFrame ghost_pair_first_frame{};
  EvoChainHopWait evo_chain_hop_wait{};
  AttractWaterEdge attract_water_edge{};
  CastHoldHeading cast_hold_heading{};
  DeathBombTimingScope death_bomb_timing_scope{};
  ChaseDropMeasure chase_drop_measure{};
  LoadTimerTargetLoss load_timer_target_loss{};
  HookRelease hook_release{};
  SnipeRepick snipe_repick{};
  JumpLandingScope jump_landing_scope{};
  HeldWaypointTest held_waypoint_test{};
  SpectralFirstUpdate spectral_first_update{};
  ScanReach scan_reach{};
  DismountLeapStep dismount_leap_step{};
  DismountHopWater dismount_hop_water{};
  DismountMountBirth dismount_mount_birth{};
  CloneOffset clone_offset{};
  SpectralBirthPoint spectral_birth_point{};
  CloneHoldDeploy clone_hold_deploy{};
  TimedJumpBlowStop timed_jump_blow_stop{};
  FirstHitBuffCountdown first_hit_buff_countdown{};
  LineCentreSearch line_centre_search{};
  CageReleaseScan cage_release_scan{};
  GuardChargeStep guard_charge_step{};
  SiegeResetHold siege_reset_hold{};
  DeathRingDirection death_ring_direction{};
  DismountMountAcquire dismount_mount_acquire{};
  DeathBombAvoidance death_bomb_avoidance{};
  RampGraceMove ramp_grace_move{};
  RampStunRestart ramp_stun_restart{};
  DismountMountHoldBody dismount_mount_hold_body{};
  KnockedLostTarget knocked_lost_target{};
  SlapFlightSightHold slap_flight_sight_hold{};
  DeathBlowVictimReap death_blow_victim_reap{};
  ComboStepOffset combo_step_offset{};
  DoomedReadInPass doomed_read_in_pass{};
  NetCastWindow net_cast_window{};
  AttractContactMean attract_contact_mean{};
  TombMonsterStepScope tomb_monster_step_scope{};
  TombPressSpawnFirstUpdate tomb_press_spawn_first_update{};
  DashRangeTargetPoint dash_range_target_point{};
  HeroTombEmissionNudge hero_tomb_emission_nudge{};
  DashChainAim dash_chain_aim{};
  KamikazeLaunchPass kamikaze_launch_pass{};
  StraightShotBuildingReach straight_shot_building_reach{};
  PressRoute press_route{};
  SpinBegin spin_begin{};
  LineFrame line_frame{};
  TroopRelocationTieOrder troop_relocation_tie_order{};
  FirstStepDyingContact first_step_dying_contact{};
  ChainLandedBody chain_landed_body{};
  ChaseRescanPassOver chase_rescan_pass_over{};
  DirectHitBuffCountdown direct_hit_buff_countdown{};
  SoulPointBase soul_point_base{};
  WalkingKeepReach walking_keep_reach{};
  NetInitialCooldown net_initial_cooldown{};
  ChaseHoldScope chase_hold_scope{};
  WarpHiding warp_hiding{};
  LostTargetSwing lost_target_swing{};
  EvoChainShotLaunch evo_chain_shot_launch{};
  ActionGroupSpawnOrder action_group_spawn_order{};
  EvoChainHopReach evo_chain_hop_reach{};
  DeflectContact deflect_contact{};
  DeflectStayTime deflect_stay_time{};
  HeldShotTest held_shot_test{};
  HeldPressRoute held_press_route{};
  ThrownUnitDeathBlow thrown_unit_death_blow{};
  SpectralParentBlocker spectral_parent_blocker{};
  HealPulseLanding heal_pulse_landing{};
  RecoilRoute recoil_route{};
  LadderPathRequest ladder_path_request{};
  SoulOffsetRounding soul_offset_rounding{};
  FarShotSelectMoment far_shot_select_moment{};
  EvoChainHopFirstStep evo_chain_hop_first_step{};
  LaunchBeyondPosition launch_beyond_position{};
  NetLaunch net_launch{};
  LineLane line_lane{};
  DeathBombObstacle death_bomb_obstacle{};
  TroopLifetime troop_lifetime{};
  ParryHits parry_hits{};
  ParryPick parry_pick{};
  ParrySelf parry_self{};
  ParryCooldownStart parry_cooldown_start{};
  ParryReadyAt parry_ready_at{};
  SubActionsDelay sub_actions_delay{};
  SubTickDelayRounding sub_tick_delay_rounding{};
  TeamYDirection team_y_direction{};
  ScheduledSpawnInvalidPoint scheduled_spawn_invalid_point{};
  RelativeSpawnOffset relative_spawn_offset{};
  DeathFuseStart death_fuse_start{};
  RiderOffsetLaw rider_offset_law{};
  RiderDismountPoint rider_dismount_point{};
  CloneLevel clone_level{};
  CloneCopyBuffs clone_copy_buffs{};
  CloneDeathSpawns clone_death_spawns{};
  // Both halves have the same type, so swapping them compiles: {1, 0} is one hitpoint and no
  // shield, while {0, 1} is the reverse.
  std::pair<std::int32_t, std::int32_t> clone_hitpoints{};  // (hitpoints, shield)
  AirToGroundWindow air_to_ground_window{};
  // The projectile counterpart of speed_to_subtiles_per_tick, and just as dependent on tick_ms.
  // Adjusting one for a new tick length does not adjust the other.
  std::int32_t projectile_speed_to_subtiles_per_tick = 0;
  CrownRounding crown_rounding{};
  AoeHitTest aoe_hit_test{};
  CrownTowerSpellReach crown_tower_spell_reach{};
  BarrageReach barrage_reach{};
  BuildingSpellReach building_spell_reach{};
  LaunchModel spell_as_deploy_launch{};
  RollHitShape rolling_hit_shape{};
  SpawnWaterRule spawning_spell_water{};
  KnockLaw knock_law{};
  KnockStacking knock_stacking{};
  // Not converted on loading, so it cannot be added to or compared with the subtile members until
  // it has been brought to their unit. knock_rolling_contact_radius below is held in the same way.
  std::int32_t max_pushback_length = 0;  // as the ledger gives it
  // Milliseconds, beside a length in the ledger's own unit. A speed worked out from the two has to
  // convert both the time and the distance.
  std::int32_t knock_duration_ms = 0;
  KnockZeroVector knock_zero_vector{};
  KnockAttackReset knock_attack_reset{};
  PushLoadTimer push_load_timer{};
  bool knock_affects_deploying = false;
  RollDirection knock_direction_rolling{};
  ProjectileSpawnFormation projectile_spawn_formation{};
  std::int32_t knock_rolling_contact_radius = 0;  // as the ledger gives it
  StunTimerModel stun_attack_timer{};
  bool stun_retarget_on_resume = false;
  StunClearsTarget stun_clears_target{};
  ResumeWindup resume_retarget_windup{};
  RetargetProgress retarget_progress{};
  CorpseSwitchReach corpse_switch_reach{};
  BuffExpiry buff_expiry{};
  BuffReapply same_buff_reapply{};
  // This flag and the two after it are independent, so all eight combinations can be stored.
  // Anything that builds a record by hand has to set each one, since an omitted flag stays false.
  bool stun_pauses_deploy = false;
  bool stun_pauses_building_lifetime = false;
  bool stun_pauses_king_activation = false;
  bool hide_starts_hidden = false;
  RiseTrigger hide_rise_trigger{};
  bool hide_targetable_while_rising = false;
  bool hide_hidden_immune = false;
  HideDelayMeaning hide_delay_meaning{};
  FirstWave spawner_first_wave{};
  StartTimeOrigin spawner_start_time_origin{};
  PauseAnchor spawner_pause_anchor{};
  TimerLeftover spawner_timer_leftover{};
  DeathAtEmission death_spawn_at_emission{};
  // Paired with the choice above it: the member above names the rule and this one lists unit names
  // for it. Neither is derived from the other, so an edit to one may call for an edit to both.
  std::vector<std::string> death_spawn_at_emission_units{};
  SpawnPoint spawner_spawn_point{};
  bool spawner_stun_pauses = false;
  DeathSpawnRadius death_spawn_radius_default{};
  DeathSpawnDeploy death_spawn_deploy_default{};
  SpawnerEmission spawner_emission_timing{};
  SpawnedDeploy spawner_spawned_deploy_time{};
  LifetimeDecay lifetime_hp_decay{};
  ChargeRangeUnit charge_range_unit{};
  ChargeAccumulator charge_accumulator{};
  ChargeMultiplier charge_multiplier_meaning{};
  ChargeStopRule charge_progress_on_stop{};
  // Four separate reset conditions: attack, stun, knockback and retarget. They are not
  // alternatives, so several may be true together, and all false is a state the record can hold.
  bool charge_reset_on_attack = false;
  bool charge_reset_on_stun = false;
  bool charge_reset_on_knockback = false;
  bool charge_reset_on_retarget = false;
  ChargeLevelScaling charge_special_level_scaling{};
  TowerLadder tower_ladder{};
  // A level number, not a count of levels past the cap. A tower at exactly this level is zero
  // levels beyond it, so an off-by-one here would shift where the after_cap rate begins.
  std::int32_t tower_ladder_cap_level = 0;  // level
  // Hitpoints and damage share the TowerPercents type, so passing one where the other is meant
  // compiles. Each carries its own king, princess and past-cap rates.
  TowerPercents tower_hp_pct{};
  TowerPercents tower_dmg_pct{};
  FormationLayout formation_layout{};
  DeployStagger formation_deploy_stagger{};
  StaggerWait formation_stagger_wait{};
  GroundYClamp formation_ground_y_clamp{};
  GroundDeployPoint formation_ground_deploy_point{};
  bool lane_id_based_deploy_sequence = false;
  AttackRangeRule attack_range_rule{};
  AttackCycle attack_cycle{};
  ChargedHitTiming charged_hit_timing{};
  ProjectileLaunch projectile_launch{};
  LaunchPastTarget launch_past_target{};
  DeathSpawnLayout death_spawn_layout{};
  DeathSpawnRingOrder death_spawn_ring_order{};
  DeathRingAxis death_ring_axis{};
  ContainerBurstPush container_burst_push{};
  DeathSpawnPushback death_spawn_pushback{};
  DeathSlideAim death_slide_aim{};
  DeathSlideBirth death_slide_birth{};
  DeathSlideStop death_slide_stop{};
  KamikazeTime kamikaze_time{};
  DeathBombSpawnTiming death_bomb_spawn_timing{};
  DeathPushbackScope death_pushback{};
  TroopDeathPushback troop_death_pushback{};
  SpawnedUnitAcquireDelay spawned_unit_acquire_delay{};
  SpawnedFirstStep spawned_first_step{};
  FirstStepDying first_step_dying{};
  DeathRingArm death_ring{};
  // Names again held in a meaningful order. Sorting or removing duplicates changes equality, and
  // changes what is written wherever the list is stored.
  std::vector<std::string> death_ring_units{};
  SpawnPathfind spawn_pathfind{};
  // A flag among law choices: false is both its starting state and a possible setting, so a record
  // alone cannot show whether it was ever assigned.
  bool spawn_pathfind_reach_from_speed = false;
  SpawnPathfindStart spawn_pathfind_start{};
  SpawnPathfindStep spawn_pathfind_step{};
  SpawnPathfindBody spawn_pathfind_body{};
  MorphBirthDrain morph_birth_drain{};
  SpawnPathfindDestination spawn_pathfind_destination{};
  BuffComposition buff_speed_composition{};
  HitSpeedBuff hit_speed_buff{};
  FullStopBuff full_stop_buff_is_stun{};
  PulseAmount buff_pulse_amount{};
  PulseTiming buff_pulse_timing{};
  TargetBuffScope target_buff_on_splash{};
  PulsingArea pulsing_area_effect{};
  PulsingOffsets pulsing_area_offsets{};
  // The last member, and so the last one compared. Adding a member after it keeps the relative
  // order of the existing ones, but still lengthens whatever walks the record; adding one in the
  // middle also moves everything behind it.
  StompSchedule stomp_schedule{};

  // Reads a whole ledger text in its fixed order; the first refusal is the result. Consults the
  // compiled-in globals table and the shipped arena, nothing else.
  static Result<Calib> from_json(std::string_view text);
  // Law combinations the engine does not run, and non-positive speeds, costs and timings.
  Status validate() const;
  // A record from elsewhere (a snapshot's) held to what the ledger's readers hold each member to
  // beyond its type, then validated: distances in whole millitiles, pulsing offsets of 0 or more
  // in card-name order, a copy's hitpoints, the rates of the globals table and the like. The
  // refusal names the member ("calib.pulsing_area_offsets[0] ...").
  Status check_as_read() const;
  // A copy of the record loaded from the compiled-in ledger, loaded on first use. A ledger that
  // does not load is an internal fault.
  static Calib shipped();

  // Compares members in declaration order and stops at the first difference. A new member is
  // included automatically, but its type needs an equality operator of its own; without one, this
  // operator becomes deleted and code that compares records stops compiling.
  bool operator==(const Calib&) const = default;
};

// The ledger text of the territory model.
std::string_view text_of(TerritoryModel m);

// Loads `text` as the shipped ledger is loaded: a refusal is an internal fault.
Calib load_or_fault(std::string_view text);

// How many loads of the shipped ledger this process has started: 1 once it is loaded, however
// many threads raced for it.
std::uint64_t shipped_calib_loads();

}  // namespace skirmosim::state
