/*
 * Pins the shipped Calib record value by value, then checks how edited ledgers load and which
 * changed records are refused. Calib::shipped() hands out copies of one record loaded once per
 * process, and the tests change their own copies. For loading, edited() applies JSON edits to the
 * embedded ledger and writes text, Calib::from_json turns it into a record or an error, and show()
 * gives one member as text to compare. For validation, a function changes a shipped copy directly
 * and validate() or check_as_read() judges it without any JSON.
 */
#include "ledger/calib.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/debug.hpp"
#include "core/embedded.hpp"
#include "json/json.hpp"

namespace calib_test {

namespace {

using namespace skirmosim;
using namespace skirmosim::state;

// ---- one text per member value, in the form the record's table states it ----------------

template <class L>
concept LawType = requires { Law<L>::variants; };

// The overload is picked by the member's declared type. On an equal match a plain function beats a
// template, so the types named in this group use their own text. A law type takes the LawType
// template, which is more constrained than the catch-all at the end, and other types fall to the
// catch-all. An integer of another width would go there too, because an exact template match beats
// a conversion to int32.
std::string show(std::int32_t v) { return std::to_string(v); }
// Without this overload a bool would go to the catch-all template, which matches it exactly while
// the int32 overload needs a promotion.
std::string show(bool v) { return v ? "true" : "false"; }
template <LawType L>
std::string show(const L& v) {
  // The text is the ledger's spelling of the variant and not the enumerator's name:
  // KnockLaw::FixedDistance gives fixed_distance. The loader refuses an enumerator's name, as the
  // row variant_name_as_text shows. The std::string makes an owned copy to return.
  return std::string(state::text_of(v));
}
std::string show(PreserveTargetScope v) {
  // Two-way choice: a value other than AllAttackers prints as the narrower scope, so a third
  // enumerator would need its own branch. The words match those check_as_read() uses when it
  // refuses this member.
  return v == PreserveTargetScope::AllAttackers ? "AllAttackers" : "ProjectileAttackersOnly";
}
// Gives the enumerator's number, so the expected texts depend on the order of the enumerators: the
// shipped ledger gives 0, and the text speed_weighted loads as 1.
std::string show(PushModel v) { return std::to_string(static_cast<int>(v)); }
// A number here as well. Inserting an enumerator before the shipped one, which is 3, would shift
// the expected text although the ledger had not changed.
std::string show(PathModel v) { return std::to_string(static_cast<int>(v)); }
std::string show(FootprintModel v) {
  // Indexed by the enumerator's numeric value, so the names must stand in enumerator order
  // starting at 0. A new FootprintModel needs its name added here at the same position, or the
  // lookup below would read past the array.
  constexpr std::string_view names[] = {"CollisionRadiusCircle", "TileSizeOverrideBox",
                                        "StaticBitmap"};
  // Value 0 picks CollisionRadiusCircle, which is the text the table expects for the shipped
  // footprint_model.
  return std::string(names[static_cast<int>(v)]);
}
// The argument serves to pick this overload by type. Its value is not read, so one fixed text
// stands for the territory model.
std::string show(TerritoryModel) { return "EnemyTowerNoDeployRects"; }
std::string show(const TowerCancelRange& v) {
  // The distance is printed in subtiles, not in the ledger's millitiles: 119304647 millitiles
  // times 18 prints as Beyond(2147483646). A Global range leaves its distance out of the text;
  // that such a range carries none is checked apart, by the check_as_read() rows near the end.
  return v.kind == TowerCancelRange::Kind::Global ? "Global"
                                                  : "Beyond(" + std::to_string(v.beyond) + ")";
}
// An empty value prints as a word, so it can't be mistaken for a stored 0. The two differ for
// dash_chain_cooldown_ms, where 0 is a cooldown and absent means that there is none.
std::string show(const std::optional<std::int32_t>& v) { return v ? std::to_string(*v) : "absent"; }
std::string show(const TowerPercents& v) {
  // The order is king, princess, after_cap, so the shipped hitpoint rates read {7, 8, 10}.
  // Swapping two fields here would make a correct record fail, or hide two swapped values in the
  // loader.
  return "{" + std::to_string(v.king) + ", " + std::to_string(v.princess) + ", " +
         std::to_string(v.after_cap) + "}";
}
std::string show(const std::vector<CardValue>& v) {
  debug::DebugText t;
  // list_with supplies the brackets and separators, and the callback writes one entry at a time.
  // The callback takes the writer as its own parameter and captures nothing, so the inner t is the
  // one it was handed.
  t.list_with(v, [](debug::DebugText& t, const CardValue& cv) {
    // text() puts the card name in quotes while raw() writes its argument as it is, which gives
    // "Knight".Hitpoints = 720. The order of entries is the record's own; the row
    // card_values_sorted relies on that to show that Bomber comes before Fireball although the
    // JSON lists Fireball first.
    t.text(cv.card).raw(".").raw(text_of(cv.column)).raw(" = ").integer(cv.value);
  });
  return t.take();
}
// Texts, lists, pairs and arrays as their debug text: ["Tombstone", "TombstoneHero"], (1, 1).
template <class T>
std::string show(const T& v) {
  debug::DebugText t;
  // A string comes out with its quotes on this path, so the expected text for card_values_table
  // has to contain escaped quotes. Unit lists get them around each name, while a list of numbers
  // such as hand_refill_ms reads [1000, 500, 350].
  t.value(v);
  return t.take();
}

// A law member must also hold the variant its law table marks as shipped.
template <class T>
bool law_agrees(const T& v) {
  // The branch has to be chosen at compile time: law_info<T> is meant for law types, and with an
  // ordinary if it would also be instantiated for integers, strings and lists. Members of those
  // types have no law table to disagree with, so they count as agreeing.
  if constexpr (LawType<T>)
    return static_cast<std::uint8_t>(v) == law_info<T>.shipped;
  else
    return true;
}

// Distance in bytes from the start of the record to one of its members. m must be a member of that
// same c and not a copy of it, because the result is the difference of two addresses; both
// parameters are references for that reason.
template <class M>
std::ptrdiff_t offset(const Calib& c, const M& m) {
  // Going through const char* makes the difference count bytes, whatever the member's type. The
  // values are compared with one another and never with fixed numbers, so padding and the sizes of
  // library types don't matter.
  return reinterpret_cast<const char*>(&m) - reinterpret_cast<const char*>(&c);
}

// One row of the big table: what the record holds, beside what it should hold. MEMBER fills the
// fields by position, so a change in their order must be made in the macro too.
struct Member {
  // Written by hand in the row and compared with the row's real place, which keeps the numbers in
  // the table usable when looking for a member.
  int index;
  // Points to a string literal made by the macro from the member's own name, so it needs no owner
  // and can't drift from the member that is read.
  const char* name;
  std::ptrdiff_t offset;
  // Built when the row is built, by the show() overload for the member's type. Being text, it lets
  // one array hold members of many types.
  std::string actual;
  // Kept apart from the text comparison because it tests a second source: the ledger may give the
  // right variant while the law table marks a different one as shipped.
  bool law_agrees;
  const char* expected;
};

// Uses the member three times, for its place, its text and its law, so that a row can't mix two
// members. It reads a variable named c at the place of use, and #f turns the member's name into
// the row's label. It is undefined again right after the test that needs it.
#define MEMBER(i, f, expected) \
  Member { i, #f, offset(c, c.f), show(c.f), law_agrees(c.f), expected }

// The whole record, in declaration order, against the values the shipped ledger must give.
// A slip in the ledger document shows here as the member whose value differs.
TEST(CalibShipped, EveryMemberHoldsItsShippedValueInDeclarationOrder) {
  // The name c is required, since MEMBER refers to it. It has to be one local object for the whole
  // table, because offsets taken against different copies could not be compared.
  const Calib c = Calib::shipped();
  // A new member of Calib needs a row at its place in the declaration, with the later indexes
  // moved on by one and the count below raised. Distances read in millitiles appear in subtiles,
  // 18 to the millitile: 1900 millitiles give 34200 for melee_range_limit and 25 give 450 for
  // range_extension_to_keep_target.
  const Member members[] = {
      MEMBER(0, tick_ms, "50"),
      MEMBER(1, speed_to_subtiles_per_tick, "18"),
      MEMBER(2, add_character_range_to_radius, "true"),
      MEMBER(3, extra_sight_range_to_crown_towers, "36000"),
      MEMBER(4, extra_sight_range_to_building, "0"),
      MEMBER(5, range_extension_to_keep_target, "450"),
      MEMBER(6, cancel_hit_from_long_distance_range, "27000"),
      MEMBER(7, preserve_target_if_hit_started, "true"),
      MEMBER(8, preserve_target_scope, "ProjectileAttackersOnly"),
      MEMBER(9, projectile_hold_scope, "client_troop_in_attack"),
      MEMBER(10, xpos_based_tower_targeting, "true"),
      MEMBER(11, melee_range_limit, "34200"),
      MEMBER(12, push_model, "0"),
      MEMBER(13, separation_iterations, "1"),
      MEMBER(14, footprint_model, "CollisionRadiusCircle"),
      MEMBER(15, path_model, "3"),
      MEMBER(16, repath_interval_ticks, "absent"),
      MEMBER(17, goal_target_position, "creation_order"),
      MEMBER(18, flyer_goal_water, "not_demoted"),
      MEMBER(19, flyer_goal_buildings, "not_demoted"),
      MEMBER(20, path_cost_default, "8"),
      MEMBER(21, path_cost_road, "5"),
      MEMBER(22, path_cost_blocked, "50"),
      MEMBER(23, path_cost_water, "7"),
      MEMBER(24, path_cost_building, "50"),
      MEMBER(25, path_cost_heuristic, "5"),
      MEMBER(26, diag_num, "1414"),
      MEMBER(27, diag_den, "1000"),
      MEMBER(28, waypoint_arrive_radius, "18000"),
      MEMBER(29, waypoint_arrive_rule, "segment_projection"),
      MEMBER(30, occluded_cells, "cost_50"),
      MEMBER(31, heuristic_form, "chebyshev_over_goal_set"),
      MEMBER(32, tie_break, "ortho_first_placeholder"),
      MEMBER(33, path_search, "client16402"),
      MEMBER(34, jump_water_hop, "client16402"),
      MEMBER(35, jump_landing_contact, "client_next_tick"),
      MEMBER(36, death_damage_tick, "next_tick"),
      MEMBER(37, ladder_end_route, "client16402_dropped"),
      MEMBER(38, fly_direct_paths, "read"),
      MEMBER(39, held_facing, "unchanged"),
      MEMBER(40, doomed_own_update, "walks"),
      MEMBER(41, struck_contact_order, "whole_pass"),
      MEMBER(42, kamikaze_death_contact, "as_doomed"),
      MEMBER(43, knocked_doomed_avoidance, "static"),
      MEMBER(44, avoidance_obstacle_tag, "not_read"),
      MEMBER(45, mana_regen_ms_1x, "28000"),
      MEMBER(46, mana_regen_ms_2x, "14000"),
      MEMBER(47, mana_regen_ms_3x, "9300"),
      MEMBER(48, mana_triple_after_overtime_s, "60"),
      MEMBER(49, hand_refill_ms, "[1000, 500, 350]"),
      MEMBER(50, start_mana, "6"),
      MEMBER(51, max_mana, "10"),
      MEMBER(52, king_activate_time_ms, "3550"),
      MEMBER(53, battle_start_cooldown_ms, "4500"),
      MEMBER(54, regular_time_s, "180"),
      MEMBER(55, overtime_s, "120"),
      MEMBER(56, three_crown_instant_win, "true"),
      MEMBER(57, overtime_tiebreak, "client_hp_drain"),
      MEMBER(58, centre_lane_frame, "own_frame_tie_left"),
      MEMBER(59, attract_base, "base_speed"),
      MEMBER(60, attract_while_held, "pulled"),
      MEMBER(61, deploy_lockout_ticks, "90"),
      MEMBER(62, tick_order, "client16402"),
      MEMBER(63, dying_unit_visibility, "whole_tick"),
      MEMBER(64, mana_speed_up_remaining_s, "60"),
      MEMBER(65, territory_model, "EnemyTowerNoDeployRects"),
      MEMBER(66, placement_snap_even, "absolute"),
      MEMBER(67, placement_illegal_tap, "relocate_first_fitting_ring"),
      MEMBER(68, relocation_tie_order, "placer_frame_first_found"),
      MEMBER(69, placement_tap_snap, "client16402_tile_centre"),
      MEMBER(70, placement_troop_tower_taps, "client16402_half_open_relocate"),
      MEMBER(71, placement_tower_tap_push, "client16402_axis_push"),
      MEMBER(72, placement_live_bottle_taps, "client16402_relocate"),
      MEMBER(73, placement_troop_building_taps, "as_tower_tap"),
      MEMBER(74, placement_spell_as_deploy_taps, "troop_relocation"),
      MEMBER(75, hook_buildings, "client_pull_self"),
      MEMBER(76, hook_landing, "client_hook_point"),
      MEMBER(77, attract_onset, "area_first_tick"),
      MEMBER(78, retarget_wait_while_held, "client_paused"),
      MEMBER(79, retarget_wait_reach_loss, "client_after_reach_loss"),
      MEMBER(80, pass_kill_chase, "start_of_pass"),
      MEMBER(81, clone_copy_deploy, "deployed"),
      MEMBER(82, scheduled_unit_first_update, "client_creation_tick"),
      MEMBER(83, illegal_spell_tap, "refuse"),
      MEMBER(84, illegal_troop_tap, "refuse"),
      MEMBER(85, attacking_unit_movement, "separation_only"),
      MEMBER(86, hovering_water_rule, "priced_water_no_hop"),
      MEMBER(87, hide_rise_law, "client16402_surface_attacking"),
      MEMBER(88, area_buff_source_binding, "client_source_bound"),
      MEMBER(89, card_values, "client16402"),
      MEMBER(90, card_value_overrides,
             R"(["Archer".ProjectileDamage = 48, "Fireball".CrownTowerDamagePercent = -77, )"
             R"("Freeze".AreaBuffTime = 4200, "Knight".Hitpoints = 720, )"
             R"("Lightning".AreaHitSpeed = 500])"),
      MEMBER(91, card_values_table, "\"cards-15535.1\""),
      MEMBER(92, attack_facing, "toward_target"),
      MEMBER(93, projectile_step, "client_native_truncated"),
      MEMBER(94, range_projectile, "straight_to_range"),
      MEMBER(95, projectile_y_offset, "client_forward_y"),
      MEMBER(96, projectile_collisions, "client_columns"),
      MEMBER(97, random_delay_stream, "client15535_battle_stream"),
      MEMBER(98, custom_first_projectile, "client_first_of_volley"),
      MEMBER(99, multiple_projectiles, "client_fan"),
      MEMBER(100, multiple_targets, "client_bolts_per_target"),
      MEMBER(101, deploy_projectile, "client_on_landing_action_at_2"),
      MEMBER(102, spawn_projectile, "client_spark_fan"),
      MEMBER(103, non_homing_aim, "fixed_at_fire"),
      MEMBER(104, doomed_target_drop, "projectile_attackers_walk_drop"),
      MEMBER(105, doomed_drop_swing, "client_keep_in_reach"),
      MEMBER(106, doomed_lane_tower, "projectile_walkers_take_king"),
      MEMBER(107, chase_drop_range, "client_sight_minus_1000"),
      MEMBER(108, chase_hold_past_limit, "inside_only"),
      MEMBER(109, knocked_target_hold, "held_while_knocked"),
      MEMBER(110, slap_flight_targetability, "ground"),
      MEMBER(111, chase_drop_knocked, "client_holds_knocked"),
      MEMBER(112, chase_drop_walking_away, "any_target"),
      MEMBER(113, leaping_unit_targetability, "airborne"),
      MEMBER(114, minimum_range, "client16402_edge_distance"),
      MEMBER(115, variable_damage_walk_reach, "client15535_no_own_radius_walking_every_row"),
      MEMBER(116, held_unit_contact, "client16402_speed_zero_update"),
      MEMBER(117, held_unit_avoidance, "masked"),
      MEMBER(118, target_rank_distance, "client16402_centre"),
      MEMBER(119, equal_distance_tie, "own_frame_high_x"),
      MEMBER(120, first_tower_pick, "client_spawn_lane"),
      MEMBER(121, fallen_lane_tower_pick, "client16402_spawn_lane_king"),
      MEMBER(122, tower_cancel_range, "Global"),
      MEMBER(123, hit_beyond_cancel_range, "no_damage"),
      MEMBER(124, launch_beyond_cancel_range, "not_launched"),
      MEMBER(125, doomed_set_shots, "client_homing_only"),
      MEMBER(126, death_spawn_route, "client_at_birth"),
      MEMBER(127, death_spawn_segment, "client_birth_frozen"),
      MEMBER(128, deploying_heading, "kept"),
      MEMBER(129, variable_damage, "client16402_attack_progress_stages"),
      MEMBER(130, load_first_hit, "load_time_from_deploy_end"),
      MEMBER(131, load_first_hit_leave, "runs_on"),
      MEMBER(132, attack_pushback, "ladder_away_from_target"),
      MEMBER(133, attack_combo, "client15535_sequence_across_targets"),
      MEMBER(134, combo_pushback, "client15535_ladder_from_attacker_hit_tick"),
      MEMBER(135, special_hook, "client_hook_drag"),
      MEMBER(136, hook_drag_route, "client16402_dropped"),
      MEMBER(137, waiting_heading, "static_obstacle"),
      MEMBER(138, zero_step_waypoint_test, "run"),
      MEMBER(139, avoidance_drop_segment, "client16402_kept"),
      MEMBER(140, samepath_segment, "client_restarted"),
      MEMBER(141, release_timing, "end_of_event_phase"),
      MEMBER(142, emission_water_turn, "client16402_sideways_away_from_centre"),
      MEMBER(143, spawn_area_object_scope, "every_row"),
      MEMBER(144, death_spawn_projectile, "none"),
      MEMBER(145, deploy_area_effect, "client_area_effect"),
      MEMBER(146, deploy_area_effect_deploy_time, "client_one_tick_longer"),
      MEMBER(147, post_kill_wait, "client16402_attack_finish"),
      MEMBER(148, post_kill_wait_units,
             "[\"Skeleton\", \"Knight\", \"Goblin_Stab\", \"Giant\", \"Prince\", \"MiniIronclad\", "
             "\"InfernoTower\", \"InfernoDragon\", \"Bat\", \"Coil\", \"Fisherman\", \"Hunter\", "
             "\"Ghost\"]"),
      MEMBER(149, post_kill_wait_ticks, "6"),
      MEMBER(150, post_kill_wait_override_units,
             "[\"Valkyrie\", \"Bowler\", \"Princess\", \"VoltWizard\", \"MiniZapMachine\", "
             "\"VoltDragon\"]"),
      MEMBER(151, dash_attack, "client_dash"),
      MEMBER(152, dash_first_sight_trigger, "first_sight_tick"),
      MEMBER(153, dash_pushback, "client_ladder_from_landing"),
      MEMBER(154, summon_fuse_start, "unit_deploy_law"),
      MEMBER(155, child_area_birth, "on_parent_first_update"),
      MEMBER(156, own_side_area_scope, "own_side_all_kinds"),
      MEMBER(157, strike_timer_leftover, "carried"),
      MEMBER(158, strike_hp_rank, "current_hp"),
      MEMBER(159, strike_reach, "edge_within_radius_plus_170_now_and_next"),
      MEMBER(160, strike_area_end, "at_life_end"),
      MEMBER(161, roll_first_step, "client15535_hit_on_landing_tick_step_after"),
      MEMBER(162, evo_copy_point, "client15535_ahead_outward_behind"),
      MEMBER(163, evo_copy_count, "after_reap"),
      MEMBER(164, ring_creation_order, "client_descending_angle"),
      MEMBER(165, life_state_wake_reach, "range_plus_radii_buildings_plus_228"),
      MEMBER(166, life_state_wake_targets, "enemy_troops_and_buildings"),
      MEMBER(167, action_spawner_spawn_speed, "buffed"),
      MEMBER(168, spawn_spawner_spawn_speed, "buffed"),
      MEMBER(169, life_state_first_update, "client16402_next_tick"),
      MEMBER(170, life_state_wave_point, "client16402_normalise_then_rotate"),
      MEMBER(171, life_state_first_look_aim, "start_of_tick_on_first_wave"),
      MEMBER(172, life_state_aim_repick, "on_aim_lost"),
      MEMBER(173, ability_unit_first_update, "client_next_tick"),
      MEMBER(174, waited_press_cast, "client_after_move"),
      MEMBER(175, dash_chain_cooldown_ms, "absent"),
      MEMBER(176, dash_chain_end, "client15535_no_target_two_ticks"),
      MEMBER(177, dash_chain_attack_cycle, "client15535_restart_from_load"),
      MEMBER(178, dash_chain_pending, "client15535_run_to_current_target"),
      MEMBER(179, damage_reduction, "truncated_floor_one"),
      MEMBER(180, idle_buff, "off_after_hit_while_attacking"),
      MEMBER(181, invisibility, "client_until_hit"),
      MEMBER(182, production_rate, "fixed_interval"),
      MEMBER(183, stun_pauses_production, "true"),
      MEMBER(184, mana_for_opponent_unit, "milli_elixir"),
      MEMBER(185, omit_from_starting_hand, "swap_with_first_eligible_in_queue"),
      MEMBER(186, interval_start_origin, "placement_counter_first_frame_counts"),
      MEMBER(187, rider_deploy, "mirror_mount"),
      MEMBER(188, rider_targetable, "untargetable_immune"),
      MEMBER(189, deprioritized_target_buff, "rescan_on_landing_keep_progress"),
      MEMBER(190, explicit_offsets_frame, "owner_frame_negated"),
      MEMBER(191, attack_select_moment, "at_swing_start"),
      MEMBER(192, attack_select_range, "range_plus_both_radii"),
      MEMBER(193, variant_trigger_compare, "at_least"),
      MEMBER(194, apply_buff_before_damage, "lands_on_a_unit_the_hit_kills"),
      MEMBER(195, buff_death_spawn_deploy, "unit_deploy_time"),
      MEMBER(196, buff_death_spawn_level, "source_level"),
      MEMBER(197, buff_death_spawn_point, "same_location_or_victim_forward_tangent"),
      MEMBER(198, crown_per_hit_scaling, "level_scaled"),
      MEMBER(199, area_spawned_area_start, "on_parent_first_update"),
      MEMBER(200, area_projectile_ignore_buildings, "projectile_row"),
      MEMBER(201, strike_due, "clock_at_or_below_zero"),
      MEMBER(202, enchant_collect_delay_origin, "from_creation"),
      MEMBER(203, enchant_launch_delay, "bolt_7_ticks_after_pick"),
      MEMBER(204, enchant_pick_reach, "centre_start_of_tick_7550"),
      MEMBER(205, enchant_pick_order, "nearest_then_team_seq"),
      MEMBER(206, enchant_slots, "max_targets_held_at_once"),
      MEMBER(207, enchant_empty_pick, "retry_each_tick"),
      MEMBER(208, enchant_cooldown_origin, "from_launch"),
      MEMBER(209, enchant_stun_at_pick, "pick_waits_for_stun_end"),
      MEMBER(210, enchant_bonus_attacks, "every_third_attack_from_enchant"),
      MEMBER(211, enchant_bonus_level, "instigator_level"),
      MEMBER(212, enchant_multiplier, "per_mille_of_level1_then_scaled"),
      MEMBER(213, enchant_splash_bonus, "every_victim"),
      MEMBER(214, enchant_crown_bonus, "crown_column_no_percent"),
      MEMBER(215, enchant_instigator_death, "finish_after_5000_ms"),
      MEMBER(216, enchant_buff_range_check, "at_arrival"),
      MEMBER(217, reflect_attack, "client_reflect_stun"),
      MEMBER(218, transform_compare, "at_or_below"),
      MEMBER(219, transform_timing, "own_update"),
      MEMBER(220, transform_attack_state, "keep_unless_reset_target"),
      MEMBER(221, transform_redeploy, "none"),
      MEMBER(222, fall_grounding, "status_rebind"),
      MEMBER(223, cage_captive_shots, "after_shots_hidden_on_snap"),
      MEMBER(224, load_first_hit_kill_wait, "waits"),
      MEMBER(225, shot_at_hiding_building, "dropped"),
      MEMBER(226, dash_chain_immunity, "none"),
      MEMBER(227, ghost_pair_first_frame, "targetable"),
      MEMBER(228, evo_chain_hop_wait, "at_once"),
      MEMBER(229, attract_water_edge, "walk_rule"),
      MEMBER(230, cast_hold_heading, "counted"),
      MEMBER(231, death_bomb_timing_scope, "containers"),
      MEMBER(232, chase_drop_measure, "max_abs"),
      MEMBER(233, load_timer_target_loss, "runs_on"),
      MEMBER(234, hook_release, "client_idle_tick"),
      MEMBER(235, snipe_repick, "nearest_ahead"),
      MEMBER(236, jump_landing_scope, "move_pass"),
      MEMBER(237, held_waypoint_test, "not_run"),
      MEMBER(238, spectral_first_update, "none"),
      MEMBER(239, scan_reach, "client15535_plus_own_radius"),
      MEMBER(240, dismount_leap_step, "rebind_first"),
      MEMBER(241, dismount_hop_water, "keep_water"),
      MEMBER(242, dismount_mount_birth, "fitted_offset"),
      MEMBER(243, clone_offset, "owner_axis_slide_over_hold"),
      MEMBER(244, spectral_birth_point, "soldier_point"),
      MEMBER(245, clone_hold_deploy, "hold_time"),
      MEMBER(246, timed_jump_blow_stop, "flies_to_goal"),
      MEMBER(247, first_hit_buff_countdown, "landing_tick"),
      MEMBER(248, line_centre_search, "ring_corner_walk"),
      MEMBER(249, cage_release_scan, "stunned"),
      MEMBER(250, guard_charge_step, "rescaled"),
      MEMBER(251, siege_reset_hold, "next_tick"),
      MEMBER(252, death_ring_direction, "target_first"),
      MEMBER(253, dismount_mount_acquire, "at_once"),
      MEMBER(254, death_bomb_avoidance, "none"),
      MEMBER(255, ramp_grace_move, "point_changed"),
      MEMBER(256, ramp_stun_restart, "paused"),
      MEMBER(257, dismount_mount_hold_body, "collides"),
      MEMBER(258, knocked_lost_target, "held_none"),
      MEMBER(259, slap_flight_sight_hold, "held"),
      MEMBER(260, death_blow_victim_reap, "next_tick"),
      MEMBER(261, combo_step_offset, "unrotated"),
      MEMBER(262, doomed_read_in_pass, "start_of_pass"),
      MEMBER(263, net_cast_window, "target_hold"),
      MEMBER(264, attract_contact_mean, "after_mean"),
      MEMBER(265, tomb_monster_step_scope, "every_press"),
      MEMBER(266, tomb_press_spawn_first_update, "post_move"),
      MEMBER(267, dash_range_target_point, "start_of_tick"),
      MEMBER(268, hero_tomb_emission_nudge, "none"),
      MEMBER(269, dash_chain_aim, "target_centre"),
      MEMBER(270, kamikaze_launch_pass, "buffered"),
      MEMBER(271, straight_shot_building_reach, "client15535_rounded_square"),
      MEMBER(272, press_route, "kept"),
      MEMBER(273, spin_begin, "press_tick"),
      MEMBER(274, line_frame, "rotation"),
      MEMBER(275, troop_relocation_tie_order, "placer_frame_first_found"),
      MEMBER(276, first_step_dying_contact, "pushed"),
      MEMBER(277, chain_landed_body, "landed_body"),
      MEMBER(278, chase_rescan_pass_over, "drop_tick"),
      MEMBER(279, direct_hit_buff_countdown, "resolve_landing"),
      MEMBER(280, soul_point_base, "pre_move"),
      MEMBER(281, walking_keep_reach, "own_radius"),
      MEMBER(282, net_initial_cooldown, "after_deploy"),
      MEMBER(283, chase_hold_scope, "every_holder"),
      MEMBER(284, warp_hiding, "arrival"),
      MEMBER(285, lost_target_swing, "cancelled"),
      MEMBER(286, evo_chain_shot_launch, "fire_tick"),
      MEMBER(287, action_group_spawn_order, "listed"),
      MEMBER(288, evo_chain_hop_reach, "inclusive"),
      MEMBER(289, deflect_contact, "hidden"),
      MEMBER(290, deflect_stay_time, "active_time"),
      MEMBER(291, held_shot_test, "tested"),
      MEMBER(292, held_press_route, "kept"),
      MEMBER(293, thrown_unit_death_blow, "reached"),
      MEMBER(294, spectral_parent_blocker, "none"),
      MEMBER(295, heal_pulse_landing, "after_hits"),
      MEMBER(296, recoil_route, "kept"),
      MEMBER(297, ladder_path_request, "ladder_end"),
      MEMBER(298, soul_offset_rounding, "floor"),
      MEMBER(299, far_shot_select_moment, "as_attack_select"),
      MEMBER(300, evo_chain_hop_first_step, "next_tick"),
      MEMBER(301, launch_beyond_position, "start_of_tick"),
      MEMBER(302, net_launch, "extra_and_wait"),
      MEMBER(303, line_lane, "tap"),
      MEMBER(304, death_bomb_obstacle, "none"),
      MEMBER(305, troop_lifetime, "same_as_buildings"),
      MEMBER(306, parry_hits, "ground_melee"),
      MEMBER(307, parry_pick, "first_created_attacker"),
      MEMBER(308, parry_self, "attack_restart"),
      MEMBER(309, parry_cooldown_start, "parry_tick"),
      MEMBER(310, parry_ready_at, "spawn"),
      MEMBER(311, sub_actions_delay, "from_group_start"),
      MEMBER(312, sub_tick_delay_rounding, "floor_from_creation"),
      MEMBER(313, team_y_direction, "against_forward"),
      MEMBER(314, scheduled_spawn_invalid_point, "clamp_keep_water"),
      MEMBER(315, relative_spawn_offset, "half_tile_owner_left"),
      MEMBER(316, death_fuse_start, "one_tick_hop"),
      MEMBER(317, rider_offset_law, "arc_behind_mount"),
      MEMBER(318, rider_dismount_point, "mount_position_plus_offset"),
      MEMBER(319, clone_level, "spell_level"),
      MEMBER(320, clone_copy_buffs, "copied_except_not_cloned"),
      MEMBER(321, clone_death_spawns, "cloned_at_clone_hitpoints"),
      MEMBER(322, clone_hitpoints, "(1, 1)"),
      MEMBER(323, air_to_ground_window, "total_plus_both_transitions"),
      MEMBER(324, projectile_speed_to_subtiles_per_tick, "18"),
      MEMBER(325, crown_rounding, "ceil_kept_share"),
      MEMBER(326, aoe_hit_test, "edge_inclusive"),
      MEMBER(327, crown_tower_spell_reach, "client_square_1000_strict"),
      MEMBER(328, barrage_reach, "data_radius_edge"),
      MEMBER(329, building_spell_reach, "client_square_radius_strict"),
      MEMBER(330, spell_as_deploy_launch, "airborne_from_behind_lands_on_tap"),
      MEMBER(331, rolling_hit_shape, "client15535_max_y_edge_open"),
      MEMBER(332, spawning_spell_water, "refuse_touching_water"),
      MEMBER(333, knock_law, "client16402"),
      MEMBER(334, knock_stacking, "first_wins_while_active"),
      MEMBER(335, max_pushback_length, "40000"),
      MEMBER(336, knock_duration_ms, "0"),
      MEMBER(337, knock_zero_vector, "client16402_x_by_id_parity"),
      MEMBER(338, knock_attack_reset, "reset_attack_keep_target"),
      MEMBER(339, push_load_timer, "client_runs_on"),
      MEMBER(340, knock_affects_deploying, "true"),
      MEMBER(341, knock_direction_rolling, "client15535_radial_from_tick_end_centre"),
      MEMBER(342, projectile_spawn_formation, "count_ring_tight"),
      MEMBER(343, knock_rolling_contact_radius, "475"),
      MEMBER(344, stun_attack_timer, "pause"),
      MEMBER(345, stun_retarget_on_resume, "true"),
      MEMBER(346, stun_clears_target, "client_cleared"),
      MEMBER(347, resume_retarget_windup, "carry"),
      MEMBER(348, retarget_progress, "keep_when_dead_or_in_reach"),
      MEMBER(349, corpse_switch_reach, "client_in_reach_only"),
      MEMBER(350, buff_expiry, "ceil_from_next_tick"),
      MEMBER(351, same_buff_reapply, "refresh_max"),
      MEMBER(352, stun_pauses_deploy, "false"),
      MEMBER(353, stun_pauses_building_lifetime, "false"),
      MEMBER(354, stun_pauses_king_activation, "false"),
      MEMBER(355, hide_starts_hidden, "true"),
      MEMBER(356, hide_rise_trigger, "enemy_in_sight_range"),
      MEMBER(357, hide_targetable_while_rising, "true"),
      MEMBER(358, hide_hidden_immune, "true"),
      MEMBER(359, hide_delay_meaning, "idle_time_without_target"),
      MEMBER(360, spawner_first_wave, "first_wave_after_start_time_or_immediately"),
      MEMBER(361, spawner_start_time_origin, "from_activation"),
      MEMBER(362, spawner_pause_anchor, "after_last_unit_of_wave"),
      MEMBER(363, spawner_timer_leftover, "client16402_carried"),
      MEMBER(364, death_spawn_at_emission, "client16402_measured_list"),
      MEMBER(365, death_spawn_at_emission_units, "[\"Tombstone\", \"TombstoneHero\"]"),
      MEMBER(366, spawner_spawn_point, "client_rounded_facing_degree"),
      MEMBER(367, spawner_stun_pauses, "true"),
      MEMBER(368, death_spawn_radius_default, "zero"),
      MEMBER(369, death_spawn_deploy_default, "zero"),
      MEMBER(370, spawner_emission_timing, "move_phase_immediate"),
      MEMBER(371, spawner_spawned_deploy_time, "zero"),
      MEMBER(372, lifetime_hp_decay, "linear_drain"),
      MEMBER(373, charge_range_unit, "centitiles"),
      MEMBER(374, charge_accumulator, "client16402_progress_permille"),
      MEMBER(375, charge_multiplier_meaning, "movement_when_charged"),
      MEMBER(376, charge_progress_on_stop, "reset"),
      MEMBER(377, charge_reset_on_attack, "true"),
      MEMBER(378, charge_reset_on_stun, "true"),
      MEMBER(379, charge_reset_on_knockback, "true"),
      MEMBER(380, charge_reset_on_retarget, "false"),
      MEMBER(381, charge_special_level_scaling, "scale_special_base"),
      MEMBER(382, tower_ladder, "globals_percent_per_level_compound_floor"),
      MEMBER(383, tower_ladder_cap_level, "9"),
      MEMBER(384, tower_hp_pct, "{7, 8, 10}"),
      MEMBER(385, tower_dmg_pct, "{8, 8, 10}"),
      MEMBER(386, formation_layout, "client16402"),
      MEMBER(387, formation_deploy_stagger, "client16402"),
      MEMBER(388, formation_stagger_wait, "client16402_untargetable_immovable"),
      MEMBER(389, formation_ground_y_clamp, "client16402_deploy_column_range"),
      MEMBER(390, formation_ground_deploy_point, "client16402_one_unit"),
      MEMBER(391, lane_id_based_deploy_sequence, "true"),
      MEMBER(392, attack_range_rule, "range_plus_both_radii"),
      MEMBER(393, attack_cycle, "progress_credit"),
      MEMBER(394, charged_hit_timing, "first_attack_pass_no_windup"),
      MEMBER(395, projectile_launch, "start_radius_next_tick"),
      MEMBER(396, launch_past_target, "clamped"),
      MEMBER(397, death_spawn_layout, "facing_ring_rounded"),
      MEMBER(398, death_spawn_ring_order, "client_one_step_on"),
      MEMBER(399, death_ring_axis, "raw_direction"),
      MEMBER(400, container_burst_push, "none"),
      MEMBER(401, death_spawn_pushback, "client_ring_slide"),
      MEMBER(402, death_slide_aim, "fixed_end_point"),
      MEMBER(403, death_slide_birth, "step_toward_end"),
      MEMBER(404, death_slide_stop, "move_count"),
      MEMBER(405, kamikaze_time, "flat_drain_to_zero"),
      MEMBER(406, death_bomb_spawn_timing, "at_fuse_end"),
      MEMBER(407, death_pushback, "containers_ladder"),
      MEMBER(408, troop_death_pushback, "not_read"),
      MEMBER(409, spawned_unit_acquire_delay, "client_8th_frame_action_buildings"),
      MEMBER(410, spawned_first_step, "client16402_same_tick"),
      MEMBER(411, first_step_dying, "client16402_seen"),
      MEMBER(412, death_ring, "client_fixed_ring_listed"),
      MEMBER(413, death_ring_units, "[\"GoblinDrill\", \"EssenceGolem1\", \"EssenceGolem2\"]"),
      MEMBER(414, spawn_pathfind, "client16402_explicit_goal_no_lane_no_occlusion"),
      MEMBER(415, spawn_pathfind_reach_from_speed, "true"),
      MEMBER(416, spawn_pathfind_start, "king_centre_step_at_creation"),
      MEMBER(417, spawn_pathfind_step, "client_250_substeps"),
      MEMBER(418, spawn_pathfind_body, "untouchable"),
      MEMBER(419, morph_birth_drain, "one_drain_step"),
      MEMBER(420, spawn_pathfind_destination, "client_tile_centre_morph_footprint"),
      MEMBER(421, buff_speed_composition, "strongest_up_and_down"),
      MEMBER(422, hit_speed_buff, "progress_scaled"),
      MEMBER(423, full_stop_buff_is_stun, "stun_timer_speed_and_hit_speed_zero"),
      MEMBER(424, buff_pulse_amount, "scaled_per_second_times_frequency"),
      MEMBER(425, buff_pulse_timing, "after_first_period"),
      MEMBER(426, target_buff_on_splash, "whole_splash"),
      MEMBER(427, pulsing_area_effect, "hit_speed_offset"),
      MEMBER(428, pulsing_area_offsets, "[(\"Poison\", 250), (\"Tornado\", 50)]"),
      MEMBER(429, stomp_schedule, "ms_clock"),
  };
  // Rows 0 to 429 make 430. A wrong count ends the test here, before a shifted table can produce a
  // long run of misleading mismatches.
  ASSERT_EQ(std::size(members), 430u);
  // The checks inside are EXPECTs, so one run reports all rows that differ and not just the first.
  for (std::size_t i = 0; i < std::size(members); ++i) {
    const Member& m = members[i];
    // Lives until the end of this pass and is added to each failure in it, so a mismatch names its
    // member, for example "#54 regular_time_s". Without it the messages would show two texts and
    // no member.
    SCOPED_TRACE(std::string("#") + std::to_string(m.index) + " " + m.name);
    // Catches a number that was skipped or used twice when a row was added or removed in the
    // middle.
    EXPECT_EQ(m.index, static_cast<int>(i));
    // Compares contents, because the left side is a std::string; the C string on the right is read
    // to its end and its address plays no part.
    EXPECT_EQ(m.actual, m.expected);
    EXPECT_TRUE(m.law_agrees) << "the law table marks another variant as shipped";
    // Offsets must rise strictly from row to row, so two swapped rows fail, and so does a member
    // listed twice, since its second offset would equal the first. The first row has no row before
    // it to compare with.
    if (i > 0) {
      EXPECT_GT(m.offset, members[i - 1].offset) << "declared out of order";
    }
  }
}

#undef MEMBER

// Works with three records: a stays as it was, copy is made from a, and b comes from a second call
// to shipped(). Each is then looked at after another one was changed, so contents shared between
// any of them would show.
TEST(CalibShipped, CopiesAreDeepAndIndependent) {
  const Calib a = Calib::shipped();
  Calib b = Calib::shipped();
  EXPECT_EQ(a, b);
  Calib copy = a;
  EXPECT_EQ(copy, a);
  // This and the next three lines change two lists, a string and a law. Lists and strings keep
  // their contents outside the record itself, so they are the members a shallow copy would share.
  copy.post_kill_wait_units.push_back("Golem");
  copy.pulsing_area_offsets.clear();
  copy.card_values_table = "cards-0";
  copy.tick_order = TickOrder::LegacyMoveBeforeAttack;
  // Shows that the changes really took effect in the copy. Without it the checks on a could pass
  // because nothing had been changed at all.
  EXPECT_NE(copy, a);
  // 13 is the number of unit names in the shipped list. A shared list would hold 14 here, with
  // Golem at the end.
  EXPECT_EQ(a.post_kill_wait_units.size(), 13u);
  EXPECT_EQ(a.pulsing_area_offsets.size(), 2u);
  EXPECT_EQ(a.card_values_table, "cards-15535.1");
  // Here the changed record came straight from shipped(). The next line asks for a new one and
  // compares it with a, which was taken before the change.
  b.death_ring_units.clear();
  EXPECT_EQ(Calib::shipped(), a) << "changing a copy changed the shipped record";
}

// Eight threads ask for the shipped record at the same time, and the load count must still be 1.
// That number holds for the whole process: if an earlier test has already caused the load, the
// threads must reuse its result. The first use itself is raced when this test runs before the
// others or alone.
TEST(CalibShipped, RacingFirstUsesLoadOnce) {
  // Sized before the threads start and not resized afterwards, because each thread holds a
  // reference to its element. This also requires Calib to be default constructible.
  std::vector<Calib> got(8);
  std::vector<std::thread> threads;
  // Each thread writes to a slot of its own, so the only thing they share is the shipped record.
  // Capturing slot by reference is sound here because it refers to an element of got, which
  // outlives the loop.
  for (auto& slot : got) threads.emplace_back([&slot] { slot = Calib::shipped(); });
  // The joins must come before the slots are read: they make the writes visible to this thread,
  // and a thread still joinable when its std::thread is destroyed would end the program.
  for (auto& t : threads) t.join();
  EXPECT_EQ(shipped_calib_loads(), 1u);
  for (const Calib& c : got) EXPECT_EQ(c, got.front());
  // Eight equal records could also be eight default ones. The tick of 50 ms shows that the slots
  // hold what the ledger gives.
  EXPECT_EQ(got.front().tick_ms, 50);
}

// ---- loading edited ledgers ------------------------------------------------------------------

// One change to the shipped ledger: the JSON at `pointer` replaced by `json`, or removed.
struct Edit {
  // Keys from the top of the document down to the one to change, each after a slash, as in
  // /time/TICK_MS/value. It is a view, so the text behind it must outlive the Edit; the rows use
  // string literals.
  std::string_view pointer;
  // Empty means that the key is removed, written {} in the rows. The text "{}" is different: it
  // puts an empty object in place, and "null" puts a JSON null there. A JSON string needs its own
  // quotes inside the text, which is why many rows use raw literals.
  std::optional<std::string_view> json;
};

// Returns the shipped ledger as text with the edits applied in order, each one to the tree the
// earlier ones left. Text is returned because Calib::from_json starts from text, so a row goes
// through the whole loader, parser included.
std::string edited(const std::vector<Edit>& edits) {
  // Parsed on the first call and kept, as the tests call this function once per row. It is const,
  // and each call edits a copy, so one row's edits can't reach the next.
  static const json::Value shipped = *json::parse(embedded::calibration_json());
  json::Value tree = shipped;
  for (const Edit& e : edits) {
    // Splits at the last slash: /match/TICK_ORDER/value gives the parent /match/TICK_ORDER and the
    // key value. For a top-level key such as /time the cut is at 0, so the parent pointer is empty
    // and stands for the whole document.
    const auto cut = e.pointer.rfind('/');
    json::Value* parent = tree.pointer(e.pointer.substr(0, cut));
    if (parent == nullptr) ADD_FAILURE() << "no parent for " << e.pointer;
    // Taken as written after the slash, with no unescaping, so a key that itself contains a slash
    // can't be named by an Edit.
    const std::string_view key = e.pointer.substr(cut + 1);
    // Tests whether a replacement was given, not what it is: the text null or false still counts
    // as one.
    if (e.json) {
      auto v = json::parse(*e.json);
      if (!v.ok()) ADD_FAILURE() << v.error();
      // Replaces the value where the key exists; the refusal rows rely on that, since they change
      // entries the shipped ledger already has. Only the named key is touched, so an edit of value
      // leaves the notes beside it, such as candidates and confidence, in place.
      parent->insert(key, *v);
    } else {
      // Removing a key tests what the loader does when it is missing. That may be a refusal, as
      // for /time, or a fallback, as for MANA_SPEED_UP_WHEN_REMAINING_SECONDS, which still gives
      // 60.
      parent->remove(key);
    }
  }
  return json::write(tree);
}

// One ledger the loader must turn down, with the exact reason it must give. The edits start from
// the shipped ledger, so nothing but what they name can be the cause.
struct Refusal {
  // Becomes the last part of the test's name through the lambda at the end of the list. GoogleTest
  // accepts letters, digits and underscores there and needs each label to be unique in its suite.
  const char* label;
  // A row with two edits breaks two checks on purpose and so fixes their order. In push_model_case
  // the time section is gone too, yet the push model is named, so that check has to run before the
  // time section is read.
  std::vector<Edit> edits;
  // Compared whole, with any numbers the loader worked out. A cell size of 501 must be reported as
  // 9018 subtiles, which is 501 times 18. For -2147483648 the text must say -38654705664, a
  // product that has to be taken in 64 bits.
  const char* message;
};

// Carries no state of its own. It gives the suite its name and its parameter type, which ties the
// one test body to the rows.
class LoadRefusal : public testing::TestWithParam<Refusal> {};

// Runs once per row. The rows cover several stages of from_json: missing keys and wrong types,
// texts and modes the engine does not implement, numbers that leave their range, and the rules of
// the finished record. A refusal from that last stage, as in repath_zero_fails_validation, shows
// that loading ends with the same validation the Rule rows test directly.
TEST_P(LoadRefusal, FirstFailingCheckGivesItsText) {
  const auto r = Calib::from_json(edited(GetParam().edits));
  // An ASSERT, because the next line asks for the error, which a ledger that loaded does not have.
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), GetParam().message);
}

// Later checks would refuse as well in the rows with several edits; the first in read order wins.
INSTANTIATE_TEST_SUITE_P(
    Calib, LoadRefusal,
    testing::Values(
        Refusal{"no_time_section", {{"/time", {}}}, "calibration.json: missing time.TICK_MS.value"},
        Refusal{"push_model_case",
                {{"/collision/PUSH_MODEL/value", R"("Mass_weighted")"}, {"/time", {}}},
                "PUSH_MODEL Mass_weighted has no engine implementation"},
        Refusal{"push_model_number",
                {{"/collision/PUSH_MODEL/value", "0"}},
                "calibration.json: collision.PUSH_MODEL.value is not a string"},
        Refusal{"footprint_model",
                {{"/collision/BUILDING_FOOTPRINT_MODEL/value", R"("box")"}},
                "BUILDING_FOOTPRINT_MODEL box unknown"},
        Refusal{"algorithm",
                {{"/pathfinding/ALGORITHM/value", R"("dijkstra")"}},
                "pathfinding.ALGORITHM dijkstra has no engine implementation"},
        Refusal{"diagonal_not_object",
                {{"/pathfinding/DIAGONAL_COST_RATIO/value", "1414"}},
                "calibration.json: missing pathfinding.DIAGONAL_COST_RATIO.value.num"},
        Refusal{"cell_size",
                {{"/pathfinding/CELL_SIZE_NATIVE/value", "501"}},
                "pathfinding.CELL_SIZE_NATIVE 501 is 9018 subtiles, but the arena half-tile cell "
                "is 9000"},
        Refusal{"cell_size_past_32_bits_in_subtiles",
                {{"/pathfinding/CELL_SIZE_NATIVE/value", "-2147483648"}},
                "pathfinding.CELL_SIZE_NATIVE -2147483648 is -38654705664 subtiles, but the arena "
                "half-tile cell is 9000"},
        Refusal{"fixed_mode_case",
                {{"/pathfinding/WATER_RULE_GROUND/value", R"("Impassable")"}},
                "pathfinding.WATER_RULE_GROUND.value = Impassable has no engine implementation "
                "(only impassable)"},
        Refusal{"full_stop_precheck",
                {{"/status/FULL_STOP_BUFF_IS_STUN/value", R"("buff_only")"},
                 {"/spells/CLONE_HOLD_TARGETS/value", R"("one")"}},
                "status.FULL_STOP_BUFF_IS_STUN = buff_only has no engine implementation (only "
                "stun_timer and stun_timer_speed_and_hit_speed_zero)"},
        Refusal{"full_stop_unknown_is_the_laws",
                {{"/status/FULL_STOP_BUFF_IS_STUN/value", R"("stun")"}},
                "status.FULL_STOP_BUFF_IS_STUN.value = stun has no engine implementation"},
        Refusal{"pulse_amount_precheck",
                {{"/status/BUFF_PULSE_AMOUNT/value", R"("per_pulse")"}},
                "status.BUFF_PULSE_AMOUNT = per_pulse has no engine implementation"},
        Refusal{"clone_hold_targets",
                {{"/spells/CLONE_HOLD_TARGETS/value", R"("one")"}},
                "spells.CLONE_HOLD_TARGETS.value = one has no engine implementation (only both)"},
        Refusal{
            "replan_reordered",
            {{"/pathfinding/REPLAN_TRIGGERS/value",
              R"(["friendly_building_set_changed", "goal_cell_changed"])"}},
            R"(pathfinding.REPLAN_TRIGGERS ["friendly_building_set_changed", "goal_cell_changed"] has no engine implementation (only ["goal_cell_changed", "friendly_building_set_changed"]))"},
        Refusal{
            "replan_empty",
            {{"/pathfinding/REPLAN_TRIGGERS/value", "[]"}},
            R"(pathfinding.REPLAN_TRIGGERS [] has no engine implementation (only ["goal_cell_changed", "friendly_building_set_changed"]))"},
        Refusal{
            "replan_non_string",
            {{"/pathfinding/REPLAN_TRIGGERS/value", R"(["goal_cell_changed", 5])"}},
            R"(pathfinding.REPLAN_TRIGGERS ["goal_cell_changed", "?"] has no engine implementation (only ["goal_cell_changed", "friendly_building_set_changed"]))"},
        Refusal{"replan_not_array",
                {{"/pathfinding/REPLAN_TRIGGERS/value", R"("goal_cell_changed")"}},
                "calibration.json: pathfinding.REPLAN_TRIGGERS.value is not an array"},
        Refusal{"speed_up_float",
                {{"/match/MANA_SPEED_UP_WHEN_REMAINING_SECONDS/value", "60.0"}},
                "MANA_SPEED_UP_WHEN_REMAINING_SECONDS not int"},
        Refusal{"speed_up_past_i64",
                {{"/match/MANA_SPEED_UP_WHEN_REMAINING_SECONDS/value", "9223372036854775808"}},
                "MANA_SPEED_UP_WHEN_REMAINING_SECONDS not int"},
        Refusal{"territory",
                {{"/arena/TERRITORY_MODEL/value", R"("whole_half")"}},
                "arena.TERRITORY_MODEL whole_half has no engine implementation"},
        Refusal{"tick_ms_float",
                {{"/time/TICK_MS/value", "50.0"}},
                "calibration.json: time.TICK_MS.value is not an i32"},
        Refusal{"flag_as_text",
                {{"/targeting/ADD_CHARACTER_RANGE_TO_RADIUS/value", R"("true")"}},
                "calibration.json: targeting.ADD_CHARACTER_RANGE_TO_RADIUS.value is not a bool"},
        Refusal{
            "preserve_value",
            {{"/targeting/LOGIC_PRESERVE_TARGET_IF_HIT_STARTED/value", R"("all")"}},
            R"(calibration.json: targeting.LOGIC_PRESERVE_TARGET_IF_HIT_STARTED.value is "all", not true, false or "projectile_attackers_only")"},
        Refusal{"repath_text",
                {{"/pathfinding/REPATH_INTERVAL_TICKS/value", R"("never")"}},
                "calibration.json: pathfinding.REPATH_INTERVAL_TICKS is neither null nor an i32"},
        Refusal{"repath_zero_fails_validation",
                {{"/pathfinding/REPATH_INTERVAL_TICKS/value", "0"}},
                "calibration.json: non-positive tick / regen / repath value"},
        Refusal{"unimplemented_law_text",
                {{"/knockback/DISPLACEMENT_LAW/value", R"("linear_falloff_with_distance")"}},
                "knockback.DISPLACEMENT_LAW.value = linear_falloff_with_distance has no engine "
                "implementation"},
        Refusal{"variant_name_as_text",
                {{"/match/TICK_ORDER/value", R"("LegacyMoveBeforeAttack")"}},
                "match.TICK_ORDER.value = LegacyMoveBeforeAttack has no engine implementation"},
        Refusal{"law_member_arm",
                {{"/cards/CLIENT16402_VALUES/value", R"("client16402")"}},
                "calibration.json: missing cards.CLIENT16402_VALUES.value.arm"},
        Refusal{"card_value_column",
                {{"/cards/CLIENT16402_VALUES/value/values", R"({"Knight": {"hitpoints": 1}})"}},
                "cards.CLIENT16402_VALUES.value.values.Knight.hitpoints: not a column the overlay "
                "replaces (Hitpoints, ProjectileDamage, CrownTowerDamagePercent, AreaHitSpeed, "
                "AreaBuffTime)"},
        Refusal{"card_value_table",
                {{"/cards/CLIENT16402_VALUES/value/table", R"("")"}},
                "cards.CLIENT16402_VALUES.value.table: the version of the card table the values "
                "correct is required"},
        Refusal{
            "tower_cancel",
            {{"/targeting/TOWER_CANCEL_HIT_FROM_LONG_DISTANCE_RANGE/value", "-1"}},
            R"(calibration.json: targeting.TOWER_CANCEL_HIT_FROM_LONG_DISTANCE_RANGE.value is -1, not "global" or a non-negative number of millitiles)"},
        Refusal{"unit_list_not_list",
                {{"/combat/POST_KILL_RETARGET_WAIT/value/units", R"("Knight")"}},
                "combat.POST_KILL_RETARGET_WAIT.value.units: a list of unit names is required"},
        Refusal{"unit_list_absent",
                {{"/spawner/DEATH_SPAWN_RING/value/units", {}}},
                "spawner.DEATH_SPAWN_RING.value.units: a list of unit names is required"},
        Refusal{"unit_list_element",
                {{"/combat/POST_KILL_RETARGET_WAIT/value/attack_finish_override_units",
                  R"(["Valkyrie", 3])"}},
                "combat.POST_KILL_RETARGET_WAIT.value.attack_finish_override_units: every entry "
                "is a unit name"},
        Refusal{"unit_list_name_element",
                {{"/combat/POST_KILL_RETARGET_WAIT/value/units", R"(["Knight", null])"}},
                "combat.POST_KILL_RETARGET_WAIT.value.units: every entry is a unit name"},
        Refusal{"override_list_not_list",
                {{"/combat/POST_KILL_RETARGET_WAIT/value/attack_finish_override_units", "{}"}},
                "combat.POST_KILL_RETARGET_WAIT.value.attack_finish_override_units: a list of "
                "unit names is required"},
        Refusal{"emission_list_absent",
                {{"/spawner/DEATH_SPAWN_AT_EMISSION_POINT/value/units", {}}},
                "spawner.DEATH_SPAWN_AT_EMISSION_POINT.value.units: a list of unit names is "
                "required"},
        Refusal{"emission_list_element",
                {{"/spawner/DEATH_SPAWN_AT_EMISSION_POINT/value/units", R"([["Tombstone"]])"}},
                "spawner.DEATH_SPAWN_AT_EMISSION_POINT.value.units: every entry is a unit name"},
        Refusal{"ring_list_element",
                {{"/spawner/DEATH_SPAWN_RING/value/units", R"(["GoblinDrill", 1.5])"}},
                "spawner.DEATH_SPAWN_RING.value.units: every entry is a unit name"},
        Refusal{"pulsing_offsets_absent",
                {{"/spells/PULSING_AREA_EFFECT/hit_speed_offset_ms", {}}},
                "calibration.json: missing spells.PULSING_AREA_EFFECT.hit_speed_offset_ms"},
        Refusal{"dash_chain",
                {{"/combat/DASH_CHAIN_COOLDOWN/value", R"("None")"}},
                R"(combat.DASH_CHAIN_COOLDOWN.value: not "none" or a number of ms: "None")"},
        Refusal{"clone_hitpoints",
                {{"/spells/CLONE_HITPOINTS/value", R"({"hitpoints": 0, "shield": 1})"}},
                "calibration.json: spells.CLONE_HITPOINTS {hitpoints 0, shield 1} is not a "
                "copy's hitpoints"},
        Refusal{"clone_shield",
                {{"/spells/CLONE_HITPOINTS/value", R"({"hitpoints": 1, "shield": -1})"}},
                "calibration.json: spells.CLONE_HITPOINTS {hitpoints 1, shield -1} is not a "
                "copy's hitpoints"},
        Refusal{"pulsing_offsets",
                {{"/spells/PULSING_AREA_EFFECT/hit_speed_offset_ms", R"({"Poison": -1})"}},
                "calibration.json: spells.PULSING_AREA_EFFECT.hit_speed_offset_ms.Poison: -1 is "
                "not an i32 of 0 or more"},
        Refusal{"millitiles_overflow_is_not_here",
                {{"/targeting/MELEE_RANGE_LIMIT/value", "1.5"}},
                "calibration.json: targeting.MELEE_RANGE_LIMIT.value is not an i32"},
        Refusal{"king_damage_percent_top",
                {{"/combat/KING_DAMAGE_PERCENT_PER_LEVEL/value", "2147483647"}},
                "calibration.json: combat.KING_DAMAGE_PERCENT_PER_LEVEL 2147483647 is not a usable "
                "percent per level (100 + it passes the 32-bit range)"},
        Refusal{"king_damage_percent_first_past",
                {{"/combat/KING_DAMAGE_PERCENT_PER_LEVEL/value", "2147483548"}},
                "calibration.json: combat.KING_DAMAGE_PERCENT_PER_LEVEL 2147483548 is not a usable "
                "percent per level (100 + it passes the 32-bit range)"},
        Refusal{"hidden_occludes_path",
                {{"/hide/HIDDEN_OCCLUDES_PATH/value", "false"},
                 {"/spells/LAUNCH_POINT/value", R"("caster_position")"}},
                "hide.HIDDEN_OCCLUDES_PATH = false has no engine implementation (only true)"},
        Refusal{"late_fixed_mode",
                {{"/spells/LAUNCH_POINT/value", R"("caster_position")"},
                 {"/combat/TOWER_HITPOINT_LADDER/value/cap_level", "0"}},
                "spells.LAUNCH_POINT.value = caster_position has no engine implementation (only "
                "caster_king_tower_centre)"},
        Refusal{"cap_level_by_validation",
                {{"/combat/TOWER_HITPOINT_LADDER/value/cap_level", "0"},
                 {"/knockback/STACKING/value", R"("vector_sum")"}},
                "combat.TOWER_HITPOINT_LADDER.value.cap_level = 0 is not a tower level"},
        Refusal{"stacking_by_validation",
                {{"/knockback/STACKING/value", R"("vector_sum")"}},
                "knockback.STACKING = VectorSum has no engine implementation under "
                "knockback.DISPLACEMENT_LAW = Client16402"}),
    [](const testing::TestParamInfo<Refusal>& i) { return std::string(i.param.label); });

// The text stops where a value should follow the colon, so the JSON parser itself refuses it
// before any entry is read.
TEST(CalibLoad, SyntaxErrorIsPrefixed) {
  const auto r = Calib::from_json("{\"time\": ");
  ASSERT_FALSE(r.ok());
  // rfind with a start of 0 can match at the beginning only, so this is a test for the prefix and
  // doesn't search the rest of the text.
  EXPECT_EQ(r.error().rfind("calibration.json: ", 0), 0u) << r.error();
  // Checks that the parser's position survives the added prefix. The column is left open, so this
  // test does not depend on where exactly the parser stops counting.
  EXPECT_NE(r.error().find(" at line 1 column "), std::string::npos) << r.error();
}

// Where from_json returns an error, load_or_fault throws a Fault. Its text quotes the refusal in
// full, so that a broken shipped ledger still names the entry at fault.
TEST(CalibShipped, ALedgerThatDoesNotLoadIsAFaultQuotingTheRefusal) {
  try {
    (void)load_or_fault(edited({{"/time/TICK_MS/value", R"("fifty")"}}));
    // Reached when nothing was thrown. An exception of another type is not caught below and fails
    // the test through GoogleTest.
    FAIL() << "no fault";
  } catch (const Fault& f) {
    // The refusal has to stand inside quotes after the fixed opening words, with nothing cut off.
    EXPECT_EQ(
        f.text(),
        R"(shipped calibration.json must parse: "calibration.json: time.TICK_MS.value is not an i32")");
  }
}

// Distances are stored in subtiles, 18 to the millitile, so a number that fits 32 bits in the
// ledger may not fit once converted. Both ends of the range are tried.
TEST(CalibLoad, MillitileOverflowIsRefused) {
  // 2000000000 fits an int32, but 18 times as much is 36000000000, far past the top of 2147483647.
  // The product must therefore be checked before it is narrowed, and the message gives the
  // millitiles as the ledger wrote them.
  const auto r = Calib::from_json(edited({{"/targeting/MELEE_RANGE_LIMIT/value", "2000000000"}}));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(),
            "calibration.json: targeting.MELEE_RANGE_LIMIT.value 2000000000 millitiles passes the "
            "32-bit range in subtiles");
  // The first value past the lower end: -119304648 times 18 is -2147483664, which is 16 below the
  // smallest int32. One millitile nearer to zero gives -2147483646, which fits.
  const auto low =
      Calib::from_json(edited({{"/targeting/EXTRA_SIGHT_RANGE_TO_BUILDING/value", "-119304648"}}));
  ASSERT_FALSE(low.ok());
  EXPECT_EQ(low.error(),
            "calibration.json: targeting.EXTRA_SIGHT_RANGE_TO_BUILDING.value -119304648 millitiles "
            "passes the 32-bit range in subtiles");
}

// One edited ledger that must load, with the member that shows what the edit did.
struct Accepted {
  const char* label;
  std::vector<Edit> edits;
  // A plain function pointer, so the lambdas in the rows can't capture anything. Each picks the
  // member it is about and turns it into text with show(); a row may join two members, as
  // fixed_distance_with_vector_sum does.
  std::string (*member)(const Calib&);
  const char* value;
};

// Separate from LoadRefusal because its rows have another type, and a suite takes one parameter
// type.
class LoadAccepts : public testing::TestWithParam<Accepted> {};

// Loads the edited text and compares the one member named by the row. The other members are not
// looked at here.
TEST_P(LoadAccepts, EditedLedgerLoads) {
  const auto r = Calib::from_json(edited(GetParam().edits));
  // Must stop the test on a refusal, since the record is read next. The loader's reason is
  // printed, so a row that fails says which entry was turned down.
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(GetParam().member(*r), GetParam().value);
}

// Several rows sit just inside a limit whose other side is a refusal above: a king damage percent
// of 2147483547 loads because 100 added to it is exactly the largest int32. The two low-bits rows
// show that the remaining seconds are read as 64 bits and then cut to 32: 4294967356 is 2^32 + 60
// and gives 60, and -4294967297 gives -1. A number past 64 bits is refused instead.
INSTANTIATE_TEST_SUITE_P(
    Calib, LoadAccepts,
    testing::Values(
        Accepted{"push_model",
                 {{"/collision/PUSH_MODEL/value", R"("speed_weighted")"}},
                 [](const Calib& c) { return show(c.push_model); },
                 "1"},
        Accepted{"speed_up_from_globals",
                 {{"/match/MANA_SPEED_UP_WHEN_REMAINING_SECONDS", {}}},
                 [](const Calib& c) { return show(c.mana_speed_up_remaining_s); },
                 "60"},
        Accepted{"speed_up_low_bits",
                 {{"/match/MANA_SPEED_UP_WHEN_REMAINING_SECONDS/value", "4294967356"}},
                 [](const Calib& c) { return show(c.mana_speed_up_remaining_s); },
                 "60"},
        Accepted{"speed_up_negative_low_bits",
                 {{"/match/MANA_SPEED_UP_WHEN_REMAINING_SECONDS/value", "-4294967297"}},
                 [](const Calib& c) { return show(c.mana_speed_up_remaining_s); },
                 "-1"},
        Accepted{"repath_number",
                 {{"/pathfinding/REPATH_INTERVAL_TICKS/value", "7"}},
                 [](const Calib& c) { return show(c.repath_interval_ticks); },
                 "7"},
        Accepted{"unit_list_keeps_duplicates",
                 {{"/spawner/DEATH_SPAWN_RING/value/units", R"(["Knight", "Knight"])"}},
                 [](const Calib& c) { return show(c.death_ring_units); },
                 R"(["Knight", "Knight"])"},
        Accepted{"clone_without_shield",
                 {{"/spells/CLONE_HITPOINTS/value", R"({"hitpoints": 1, "shield": 0})"}},
                 [](const Calib& c) { return show(c.clone_hitpoints); },
                 "(1, 0)"},
        Accepted{"tower_cancel_beyond",
                 {{"/targeting/TOWER_CANCEL_HIT_FROM_LONG_DISTANCE_RANGE/value", "119304647"}},
                 [](const Calib& c) { return show(c.tower_cancel_range); },
                 "Beyond(2147483646)"},
        Accepted{"lane_flag_is_the_tables",
                 {{"/targeting/LOGIC_LANE_ID_BASED_DEPLOY_SEQUENCE/value", R"("anything")"}},
                 [](const Calib& c) { return show(c.lane_id_based_deploy_sequence); },
                 "true"},
        Accepted{"king_damage_percent_last_usable",
                 {{"/combat/KING_DAMAGE_PERCENT_PER_LEVEL/value", "2147483547"}},
                 [](const Calib& c) { return show(c.tower_dmg_pct.king); },
                 "2147483547"},
        Accepted{"king_damage_percent_bottom",
                 {{"/combat/KING_DAMAGE_PERCENT_PER_LEVEL/value", "-2147483648"}},
                 [](const Calib& c) { return show(c.tower_dmg_pct.king); },
                 "-2147483648"},
        Accepted{"fixed_distance_with_vector_sum",
                 {{"/knockback/DISPLACEMENT_LAW/value", R"("fixed_distance")"},
                  {"/knockback/STACKING/value", R"("vector_sum")"},
                  {"/knockback/ATTACK_PUSHBACK/value", R"("none")"}},
                 [](const Calib& c) { return show(c.knock_law) + " " + show(c.knock_stacking); },
                 "fixed_distance vector_sum"},
        Accepted{
            "card_values_sorted",
            {{"/cards/CLIENT16402_VALUES/value/values",
              R"({"Fireball": {"CrownTowerDamagePercent": -77}, "Bomber": {"Hitpoints": 300}})"}},
            [](const Calib& c) { return show(c.card_value_overrides); },
            R"(["Bomber".Hitpoints = 300, "Fireball".CrownTowerDamagePercent = -77])"}),
    [](const testing::TestParamInfo<Accepted>& i) { return std::string(i.param.label); });

// What the loader never reads cannot change the record.
TEST(CalibLoad, UnreadEntriesAndAnnotationsChangeNothing) {
  // Held for the whole test, so each edited ledger is compared with the same record.
  const Calib shipped = Calib::shipped();
  // Each inner list is one ledger, with its edits applied together. If the loader starts to read
  // one of these entries, its list must leave this test and get rows of its own among the refused
  // or accepted ledgers.
  const std::vector<std::vector<Edit>> edits = {
      {{"/$comment", {}}, {"/meta", {}}},
      {{"/combat/LEVEL_SCALING/value", R"("anything")"}},
      {{"/pathfinding/PATHFINDING_COSTS/value/matchingroad", "-5"}},
      {{"/match/TICK_ORDER/candidates", {}}, {"/match/TICK_ORDER/confidence", R"("LOW")"}},
      {{"/rng/GENERATOR", {}}, {"/movement/BUFF_SPEED_RULE", {}}},
  };
  for (const auto& e : edits) {
    const auto r = Calib::from_json(edited(e));
    // An entry the loader needed after all would show here as a refusal that names it.
    ASSERT_TRUE(r.ok()) << r.error();
    // Compares the whole record, so a side effect on any member counts. On failure the first
    // edit's pointer tells the lists apart.
    EXPECT_EQ(*r, shipped) << e.front().pointer;
  }
}

// ---- validation -----------------------------------------------------------------------------

struct Rule {
  // Named like the labels above. Validation and AsRead share this type, and a label has to be
  // unique within its own list only: both have a row called shipped.
  const char* label;
  // Works on a fresh copy of the shipped record and can set values no ledger would give. It is a
  // plain function pointer, so the lambdas in the rows capture nothing.
  void (*change)(Calib&);
  const char* message;  // empty: the record passes
};

// Uses Rule rows against validate(). AsRead, further down, uses the same type against
// check_as_read().
class Validation : public testing::TestWithParam<Rule> {};

// Runs once per row, without the loader: the record is changed in memory, so the answer comes from
// validate() alone. Where several rules are broken, the first one in its order has to answer.
TEST_P(Validation, FirstFailingRuleGivesItsText) {
  // Starts from the shipped record, which passes as it stands. A refusal is therefore due to the
  // row's change, or to how that change goes with the shipped values.
  Calib c = Calib::shipped();
  GetParam().change(c);
  const Status s = c.validate();
  // The message is a C string, so the view is needed to test for an empty text; the pointer itself
  // is never null in these rows.
  if (std::string_view(GetParam().message).empty()) {
    EXPECT_TRUE(s.ok()) << s.error();
  } else {
    // Without this stop a record that passed would be asked for an error it doesn't have.
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error(), GetParam().message);
  }
}

// Limits come mostly in pairs, the last value that runs and the first that doesn't. For the speed
// multiplier, 120 times 250% times 200% is 600 a unit of multiplier, doubled 1200, plus three
// radii of 25200. So 1789506 gives 2147482800, which fits, and 1789507 gives 2147484000, which
// doesn't. For projectiles, 5000 times 429496 is 2147480000, and one more step passes the top.
INSTANTIATE_TEST_SUITE_P(
    Calib, Validation,
    testing::Values(
        Rule{"shipped", [](Calib&) {}, ""},
        Rule{"cap_level_first",
             [](Calib& c) {
               // Three rules are broken at once. The answer about the tower level shows that it is
               // tested before the tick length and before the knockback stacking.
               c.tower_ladder_cap_level = 0;
               c.tick_ms = 0;
               c.knock_stacking = KnockStacking::VectorSum;
             },
             "combat.TOWER_HITPOINT_LADDER.value.cap_level = 0 is not a tower level"},
        Rule{"client_law_vector_sum", [](Calib& c) { c.knock_stacking = KnockStacking::VectorSum; },
             "knockback.STACKING = VectorSum has no engine implementation under "
             "knockback.DISPLACEMENT_LAW = Client16402"},
        Rule{"fixed_law_first_wins",
             [](Calib& c) {
               // The fixed-distance law is paired with the stacking the shipped record has, which
               // belongs to the client law. The stacking rule is left to answer.
               c.knock_law = KnockLaw::FixedDistance;
               // Taken out because the shipped ladder pushback is itself refused under this law;
               // with it gone, one broken rule remains.
               c.attack_pushback = AttackPushback::None;
             },
             "knockback.STACKING = FirstWinsWhileActive has no engine implementation under "
             "knockback.DISPLACEMENT_LAW = FixedDistance"},
        Rule{"fixed_law_vector_sum",
             [](Calib& c) {
               // All three members have to change together. This is the smallest set in these rows
               // that moves the record to the fixed-distance law and still passes.
               c.knock_law = KnockLaw::FixedDistance;
               c.knock_stacking = KnockStacking::VectorSum;
               c.attack_pushback = AttackPushback::None;
             },
             ""},
        Rule{"stages_need_progress_credit",
             [](Calib& c) { c.attack_cycle = AttackCycle::WindupLoadTime; },
             "combat.VARIABLE_DAMAGE = client16402_attack_progress_stages has no engine "
             "implementation under combat.ATTACK_CYCLE other than progress_credit"},
        Rule{"load_first_hit_needs_progress_credit",
             [](Calib& c) {
               // The rules tied to the attack cycle answer in turn: variable damage, then the
               // first hit's load, then the attack pushback. To reach the second rule, the first
               // has to be satisfied by the next line.
               c.attack_cycle = AttackCycle::WindupLoadTime;
               c.variable_damage = VariableDamage::NotModelled;
             },
             "combat.LOAD_FIRST_HIT = load_time_from_deploy_end has no engine implementation "
             "under combat.ATTACK_CYCLE other than progress_credit"},
        Rule{"ladder_pushback_needs_client_law",
             [](Calib& c) {
               // Stacking is moved along with the law, since a mismatch there would be refused
               // first. The shipped ladder pushback stays and is what this row is about.
               c.knock_law = KnockLaw::FixedDistance;
               c.knock_stacking = KnockStacking::VectorSum;
             },
             "knockback.ATTACK_PUSHBACK = ladder_away_from_target has no engine implementation "
             "under knockback.DISPLACEMENT_LAW other than client16402"},
        Rule{"ladder_pushback_needs_progress_credit",
             [](Calib& c) {
               // Third in the same sequence: variable damage and the first hit's load are both
               // switched off, so the pushback rule is the one that still objects to the windup
               // cycle.
               c.attack_cycle = AttackCycle::WindupLoadTime;
               c.variable_damage = VariableDamage::NotModelled;
               c.load_first_hit = LoadFirstHit::None;
             },
             "knockback.ATTACK_PUSHBACK = ladder_away_from_target has no engine implementation "
             "under combat.ATTACK_CYCLE other than progress_credit"},
        Rule{"windup_cycle_alone",
             [](Calib& c) {
               // With all three dependants switched off, the other attack cycle passes. A record
               // that changes attack_cycle therefore has to change these members too.
               c.attack_cycle = AttackCycle::WindupLoadTime;
               c.variable_damage = VariableDamage::NotModelled;
               c.load_first_hit = LoadFirstHit::None;
               c.attack_pushback = AttackPushback::None;
             },
             ""},
        Rule{"knock_duration_zero", [](Calib& c) { c.knock_duration_ms = 0; }, ""},
        Rule{"knock_duration_negative", [](Calib& c) { c.knock_duration_ms = -1; },
             "calibration.json: non-positive projectile speed / pushback cap or negative "
             "knockback duration"},
        Rule{"projectile_speed_zero", [](Calib& c) { c.projectile_speed_to_subtiles_per_tick = 0; },
             "calibration.json: non-positive projectile speed / pushback cap or negative "
             "knockback duration"},
        Rule{"pushback_cap_zero", [](Calib& c) { c.max_pushback_length = 0; },
             "calibration.json: non-positive projectile speed / pushback cap or negative "
             "knockback duration"},
        Rule{"regen_2x_zero", [](Calib& c) { c.mana_regen_ms_2x = 0; },
             "calibration.json: non-positive tick / regen / repath value"},
        Rule{"repath_zero", [](Calib& c) { c.repath_interval_ticks = 0; },
             "calibration.json: non-positive tick / regen / repath value"},
        Rule{"untested_fields",
             [](Calib& c) {
               // These members pass at values their neighbours are refused for: a zero 2x period
               // is refused but not a zero 3x one, and a zero water cost is refused but not a zero
               // cost for blocked or building cells. Raising an error for one of them would change
               // what loads.
               c.mana_regen_ms_3x = 0;
               c.speed_to_subtiles_per_tick = -1;
               c.path_cost_blocked = 0;
               c.path_cost_building = 0;
               c.path_cost_heuristic = 0;
             },
             ""},
        Rule{"water_cost_zero", [](Calib& c) { c.path_cost_water = 0; },
             "calibration.json: non-positive pathfinding cost or diagonal ratio"},
        Rule{"diagonal_den_zero", [](Calib& c) { c.diag_den = 0; },
             "calibration.json: non-positive pathfinding cost or diagonal ratio"},
        // Values the tick multiplies or adds up: each refused only one past where its arithmetic
        // leaves its integers.
        Rule{"speed_multiplier_fastest_forward",
             [](Calib& c) { c.speed_to_subtiles_per_tick = 1789506; }, ""},
        Rule{"speed_multiplier_past_fastest_forward",
             [](Calib& c) { c.speed_to_subtiles_per_tick = 1789507; },
             "time.SPEED_TO_SUBTILES_PER_TICK = 1789507 cannot run: the fastest unit, 120 x the "
             "multiplier x 250% buffed x 200% charging, twice over and three radii of 25200 added, "
             "passes the 32-bit range"},
        Rule{"speed_multiplier_fastest_backward",
             [](Calib& c) { c.speed_to_subtiles_per_tick = -125829; }, ""},
        Rule{
            "speed_multiplier_past_fastest_backward",
            [](Calib& c) { c.speed_to_subtiles_per_tick = -125830; },
            "time.SPEED_TO_SUBTILES_PER_TICK = -125830 cannot run: the fastest unit walks backward "
            "8388666 native units a tick, whose 256-long step passes the 32-bit range"},
        Rule{"projectile_speed_fastest",
             [](Calib& c) { c.projectile_speed_to_subtiles_per_tick = 429496; }, ""},
        Rule{"projectile_speed_past_fastest",
             [](Calib& c) { c.projectile_speed_to_subtiles_per_tick = 429497; },
             "time.PROJECTILE_SPEED_TO_SUBTILES_PER_TICK = 429497 cannot run: the fastest speed "
             "column, 5000 x the multiplier, passes the 32-bit range"},
        Rule{"path_cost_at_the_search_sums",
             [](Calib& c) {
               // The sum is 14 x 2303 x 66605 + 770 x 5 = 2147482260, which fits in 32 bits. One
               // more on the cost adds 32242 and passes the top.
               c.path_cost_road = 66605;
               // The same size below zero. The sums are taken from the size of the cost, so the
               // negative limit mirrors the positive one, and the row after next shows -66606
               // refused as 66606.
               c.path_cost_blocked = -66605;
             },
             ""},
        Rule{"road_cost_past_the_search_sums", [](Calib& c) { c.path_cost_road = 66606; },
             "pathfinding.PATHFINDING_COSTS.value.road = 66606 cannot run: a path search's sums, "
             "14 x 2303 x 66606 + 770 x 5, pass the 32-bit range"},
        Rule{"blocked_cost_past_the_search_sums", [](Calib& c) { c.path_cost_blocked = -66606; },
             "pathfinding.PATHFINDING_COSTS.value.blocked = -66606 cannot run: a path search's "
             "sums, 14 x 2303 x 66606 + 770 x 5, pass the 32-bit range"},
        Rule{"heuristic_at_the_search_sums", [](Calib& c) { c.path_cost_heuristic = -2786846; },
             ""},
        Rule{"heuristic_past_the_search_sums", [](Calib& c) { c.path_cost_heuristic = 2786847; },
             "pathfinding.PATHFINDING_COSTS.value.defaultheuristic = 2786847 cannot run: a path "
             "search's sums, 14 x 2303 x 50 + 770 x 2786847, pass the 32-bit range"},
        Rule{"diagonal_step_at_32_bits",
             [](Calib& c) {
               // The dearest shipped cell costs 50, and 50 x 42949672 is 2147483600, which is 47
               // under the top.
               c.diag_num = 42949672;
               // A denominator of 1 keeps the step at its full size. With the shipped 1000 the
               // same numerator would give a step a thousand times smaller.
               c.diag_den = 1;
             },
             ""},
        Rule{"diagonal_step_past_32_bits",
             [](Calib& c) {
               // 50 x 42949673 is 2147483650, three past the largest int32. The limit therefore
               // moves with the cell costs as well as with the ratio.
               c.diag_num = 42949673;
               c.diag_den = 1;
             },
             "pathfinding.DIAGONAL_COST_RATIO.value.num = 42949673 cannot run: a diagonal step, 50 "
             "x 42949673 / 1, passes the 32-bit range"},
        Rule{"refill_at_the_ends",
             [](Calib& c) {
               // One tick of 50 ms added to this gives exactly INT32_MAX, the last sum that fits.
               // The row after this one starts 1 ms higher and is refused.
               c.hand_refill_ms[0] = INT32_MAX - 50;
               // The lowest int32 passes at the same time: the countdown is tested for passing the
               // top, and a negative refill time is not refused.
               c.hand_refill_ms[2] = INT32_MIN;
             },
             ""},
        Rule{"refill_past_the_top", [](Calib& c) { c.hand_refill_ms[0] = INT32_MAX - 49; },
             "match.HAND_REFILL_MS_1X = 2147483598 cannot run: the refill countdown, 2147483598 "
             "ms and a 50 ms tick, passes the 32-bit range"},
        Rule{"elixir_cap_none", [](Calib& c) { c.max_mana = 0; }, ""},
        Rule{"elixir_cap_negative", [](Calib& c) { c.max_mana = -1; }, ""},
        Rule{"elixir_cap_negative_drains_to_the_64_bit_floor",
             [](Calib& c) { c.max_mana = -14265426; }, ""},
        // The drain starts from the cap, below none and below the start.
        Rule{"elixir_cap_negative_drains_from_the_cap_past_the_64_bit_floor",
             [](Calib& c) { c.max_mana = -14265427; },
             "match.MAX_MANA = -14265427 cannot run: a negative cap drains 2147483634 elixir units "
             "a tick, which the clock's 2^32 ticks take to -9223372376157189664 units, "
             "-329406156291328202 thousandths of elixir, past the 64-bit range"},
        // In units of one, the frame's thousandths pass 64 bits before the units do.
        Rule{"elixir_cap_negative_drains_to_the_frame_floor",
             [](Calib& c) {
               // With periods of 1 ms the drain is 42949 x 50 = 2147450 units a tick. Over 2^32
               // ticks, starting from the cap, that reaches -9223227519838149 units, or
               // -9223227519838149000 thousandths, which is still above the 64-bit floor of
               // -9223372036854775808.
               c.max_mana = -42949;
               // Both periods are set so that their common multiple, which is the size of the
               // unit, becomes 1. Leaving either at its shipped value would make the unit larger
               // and move the limit.
               c.mana_regen_ms_1x = c.mana_regen_ms_2x = 1;
             },
             ""},
        Rule{"elixir_cap_negative_drains_past_the_frame_floor",
             [](Calib& c) {
               // One elixir lower drains 50 more units a tick. The units themselves still fit in
               // 64 bits, but a thousand times as many do not, so the thousandths decide.
               c.max_mana = -42950;
               c.mana_regen_ms_1x = c.mana_regen_ms_2x = 1;
             },
             "match.MAX_MANA = -42950 cannot run: a negative cap drains 2147500 elixir units a "
             "tick, which the clock's 2^32 ticks take to -9223442268202950 units, "
             "-9223442268202950000 thousandths of elixir, past the 64-bit range"},
        Rule{"elixir_cap_negative_drains_past_the_64_bit_floor",
             [](Calib& c) { c.max_mana = -14265428; },
             "match.MAX_MANA = -14265428 cannot run: a negative cap drains 2147483784 elixir units "
             "a tick, which the clock's 2^32 ticks take past the 64-bit range"},
        Rule{"negative_start_past_64_bits",
             [](Calib& c) {
               // Shares a factor of 14 with the 28000 ms of the 1x period, so their common
               // multiple is 28000 x 119213122 / 14 = 238426244000.
               c.mana_regen_ms_2x = 119213122;
               // A start this low, counted in units of 238426244000, comes to about -2.4 x 10^20,
               // well past the 64-bit floor of about -9.2 x 10^18. The message names START_MANA,
               // not the cap, which keeps its shipped value.
               c.start_mana = -1000000000;
             },
             "match.START_MANA = -1000000000 cannot run: elixir of -1000000000 in units of "
             "238426244000 (the regeneration periods' common multiple), with a rate of 12818615268 "
             "a tick, passes the 64-bit range"},
        Rule{"elixir_units_past_64_bits",
             [](Calib& c) {
               // Two neighbouring numbers have no common factor, so the common multiple is their
               // full product, 4611686011984936962. That fits in 64 bits on its own, but the
               // shipped cap of 10 elixir in such units does not.
               c.mana_regen_ms_1x = INT32_MAX;
               c.mana_regen_ms_2x = INT32_MAX - 1;
             },
             "match.MAX_MANA = 10 cannot run: elixir of 10 in units of 4611686011984936962 (the "
             "regeneration periods' common multiple), with a rate of 247940108171233170 a tick, "
             "passes the 64-bit range"},
        Rule{"sight_to_crown_towers_at_the_reach_sums",
             [](Calib& c) {
               // The sum of the sizes is 2145836196 + 3 x 540000 + 450 + 27000 = 2147483646, just
               // inside 32 bits. The 450 and 27000 are the shipped extensions for keeping a target
               // and for cancelling a hit; the one for buildings is 0.
               c.extra_sight_range_to_crown_towers = -2145836196;
               // This and the next line put two other distances at the ends of int32. The row
               // still passes, so neither belongs to the reach sum; adding one of them to it would
               // refuse this record.
               c.melee_range_limit = INT32_MIN;
               c.waypoint_arrive_radius = INT32_MAX;
             },
             ""},
        Rule{"sight_to_crown_towers_past_the_reach_sums",
             [](Calib& c) { c.extra_sight_range_to_crown_towers = INT32_MIN; },
             "targeting.EXTRA_SIGHT_RANGE_TO_CROWN_TOWERS = -2147483648 cannot run: a reach, "
             "three distances of up to 540000 subtiles and the four extensions, 2149131098 in all, "
             "passes the 32-bit range"},
        Rule{"post_kill_wait_huge", [](Calib& c) { c.post_kill_wait_ticks = INT32_MAX; },
             "combat.POST_KILL_RETARGET_WAIT.value.ticks = 2147483647 is not a wait in ticks "
             "(-2147483648..=32768)"},
        Rule{"post_kill_wait_times_a_long_tick",
             [](Calib& c) {
               // The largest wait allowed by itself. Whether it runs also depends on the tick
               // length, which the next line raises.
               c.post_kill_wait_ticks = 32768;
               // 32768 x 65537 is 2147516416, past the top of int32, so the two members are
               // refused together although each passes alone. At 65535 ms the product would be
               // 2147450880 and fit.
               c.tick_ms = 65537;
             },
             "combat.POST_KILL_RETARGET_WAIT.value.ticks = 32768 is not a wait in ticks (times "
             "time.TICK_MS = 65537 it passes the 32-bit range)"},
        // A shot's landing is counted in ticks, never timed in milliseconds: any tick runs.
        Rule{"a_tick_past_a_capped_landing_in_32_bits", [](Calib& c) { c.tick_ms = 21475; }, ""},
        Rule{"a_tick_of_a_million_ms", [](Calib& c) { c.tick_ms = 1000000; }, ""},
        // A rolling knock from its contact point: the ladder's source in 32 bits, the
        // fixed-distance push's scaled square in 64; the radius is read under that direction alone.
        Rule{"rolling_contact_past_the_ladder_s_source",
             [](Calib& c) {
               c.knock_direction_rolling = RollDirection::RadialFromContactPoint;
               // The first value past the upper end. The message also gives the range that runs,
               // and its two ends are the radii used by the next two rows.
               c.knock_rolling_contact_radius = 2147418248;
             },
             "knockback.ROLLING_CONTACT_RADIUS = 2147418248 cannot run: a rolling knock from its "
             "contact point, past a unit's radius of up to 25200 subtiles, leaves the range its "
             "push is taken in; -2147419647 to 2147418247 runs"},
        Rule{"the_farthest_rolling_contact_of_the_ladder",
             [](Calib& c) {
               // The direction has to be set in each of these rows, because the shipped one does
               // not use the contact radius and would let any value pass.
               c.knock_direction_rolling = RollDirection::RadialFromContactPoint;
               c.knock_rolling_contact_radius = 2147418247;
             },
             ""},
        Rule{"the_nearest_rolling_contact_of_the_ladder",
             [](Calib& c) {
               c.knock_direction_rolling = RollDirection::RadialFromContactPoint;
               // The last value that runs at the lower end. The range is not symmetric: it reaches
               // 1400 further below zero than above, so the two ends can't be derived from one
               // another by changing the sign.
               c.knock_rolling_contact_radius = -2147419647;
             },
             ""},
        Rule{"rolling_contact_past_the_fixed_push",
             [](Calib& c) {
               // The law, the stacking and the attack pushback change together so that the rules
               // between those members pass. What is left to refuse is the radius.
               c.knock_law = KnockLaw::FixedDistance;
               c.knock_stacking = KnockStacking::VectorSum;
               c.attack_pushback = AttackPushback::None;
               c.knock_direction_rolling = RollDirection::RadialFromContactPoint;
               // One past the lower end under this law. The range is far narrower than the
               // ladder's because this push works with a scaled square, which fills 64 bits much
               // sooner.
               c.knock_rolling_contact_radius = -656856;
             },
             "knockback.ROLLING_CONTACT_RADIUS = -656856 cannot run: a rolling knock from its "
             "contact point, past a unit's radius of up to 25200 subtiles, leaves the range its "
             "push is taken in; -656855 to 655455 runs"},
        Rule{"the_farthest_rolling_contact_of_the_fixed_push",
             [](Calib& c) {
               c.knock_law = KnockLaw::FixedDistance;
               c.knock_stacking = KnockStacking::VectorSum;
               c.attack_pushback = AttackPushback::None;
               c.knock_direction_rolling = RollDirection::RadialFromContactPoint;
               // The last value that runs at the upper end. It is far inside what the ladder
               // accepts, so switching knock_law can make a record that passed fail.
               c.knock_rolling_contact_radius = 655455;
             },
             ""},
        Rule{"a_rolling_contact_no_direction_reads",
             [](Calib& c) { c.knock_rolling_contact_radius = INT32_MAX; }, ""}),
    [](const testing::TestParamInfo<Rule>& i) { return std::string(i.param.label); });

// ---- a record from elsewhere, held to what the ledger reads -----------------------------------

class AsRead : public testing::TestWithParam<Rule> {};

// Asks a narrower question than validate(): could the ledger's readers have produced this member?
// A value may run perfectly well and still be refused here, because no ledger gives it. The
// readers' rules are checked first and the validation rules afterwards.
TEST_P(AsRead, AMemberTheLedgerCannotGiveIsRefusedByName) {
  // Changed in memory, since the point is a record that did not come from the loader.
  Calib c = Calib::shipped();
  GetParam().change(c);
  // A refusal names the member, its value and the ledger entry it would have come from, so a
  // record from elsewhere can be traced to the entry.
  const Status s = c.check_as_read();
  if (std::string_view(GetParam().message).empty()) {
    EXPECT_TRUE(s.ok()) << s.error();
  } else {
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error(), GetParam().message);
  }
}

// The most millitiles a distance holds in 32 bits of subtiles.
constexpr std::int32_t MT_TOP = INT32_MAX / 18;

// Distances must be multiples of 18, as whole millitiles give: INT32_MAX / 18 is 119304647, and
// times 18 that is 2147483646, which passes, while INT32_MAX itself leaves a remainder of 1. A
// cancel distance of 17 fails for the same reason and 0 passes. The king hitpoint rate is held to
// the globals table's 7, but the king damage rate comes from the ledger, so 705 is accepted there.
INSTANTIATE_TEST_SUITE_P(
    Calib, AsRead,
    testing::Values(
        Rule{"shipped", [](Calib&) {}, ""},
        Rule{"a_distance_at_the_top", [](Calib& c) { c.melee_range_limit = MT_TOP * 18; }, ""},
        Rule{"a_distance_at_the_bottom", [](Calib& c) { c.waypoint_arrive_radius = -MT_TOP * 18; },
             ""},
        Rule{"a_distance_at_the_top_of_32_bits",
             [](Calib& c) { c.extra_sight_range_to_building = INT32_MAX; },
             "calib.extra_sight_range_to_building 2147483647 is not what the ledger reads: whole "
             "millitiles (targeting.EXTRA_SIGHT_RANGE_TO_BUILDING)"},
        Rule{"a_distance_in_part_of_a_millitile",
             [](Calib& c) { c.range_extension_to_keep_target = -1; },
             "calib.range_extension_to_keep_target -1 is not what the ledger reads: whole "
             "millitiles (targeting.LOGIC_RANGE_EXTENSION_TO_KEEP_TARGET)"},
        Rule{"a_narrow_scope_of_a_target_not_kept",
             [](Calib& c) {
               // One ledger entry gives both the flag and the scope: it takes true, false or
               // "projectile_attackers_only". The narrow scope comes from the last of these, which
               // also keeps the target, so false together with that scope can't be read from any
               // ledger.
               c.preserve_target_if_hit_started = false;
               // The shipped scope already has this value. Setting it again keeps the row
               // meaningful if the shipped one ever changes.
               c.preserve_target_scope = PreserveTargetScope::ProjectileAttackersOnly;
             },
             "calib.preserve_target_scope ProjectileAttackersOnly is not what the ledger reads: a "
             "scope of a target that is not kept (targeting.LOGIC_PRESERVE_TARGET_IF_HIT_STARTED)"},
        Rule{"a_global_cancel_range_with_a_distance",
             [](Calib& c) { c.tower_cancel_range = {TowerCancelRange::Kind::Global, 18}; },
             "calib.tower_cancel_range 18 is not what the ledger reads: none for \"global\", else "
             "a distance of 0 or more (targeting.TOWER_CANCEL_HIT_FROM_LONG_DISTANCE_RANGE)"},
        Rule{"a_cancel_range_of_none",
             [](Calib& c) { c.tower_cancel_range = TowerCancelRange::beyond_subtiles(0); }, ""},
        Rule{"a_cancel_range_in_part_of_a_millitile",
             [](Calib& c) { c.tower_cancel_range = TowerCancelRange::beyond_subtiles(17); },
             "calib.tower_cancel_range 17 is not what the ledger reads: whole millitiles "
             "(targeting.TOWER_CANCEL_HIT_FROM_LONG_DISTANCE_RANGE)"},
        Rule{"a_chain_cooldown_of_none", [](Calib& c) { c.dash_chain_cooldown_ms = 0; }, ""},
        Rule{"no_pulsing_offsets", [](Calib& c) { c.pulsing_area_offsets.clear(); }, ""},
        Rule{"a_pulsing_offset_at_the_top",
             [](Calib& c) { c.pulsing_area_offsets = {{"Poison", INT32_MAX}}; }, ""},
        Rule{"two_offsets_of_one_card",
             [](Calib& c) { c.pulsing_area_offsets = {{"Poison", 0}, {"Poison", 0}}; },
             "calib.pulsing_area_offsets[1] (\"Poison\", 0) is not what the ledger reads: a card "
             "name after the one before it, as object keys are"},
        Rule{"a_king_tower_rate_no_globals_give", [](Calib& c) { c.tower_hp_pct.king = 8; },
             "calib.tower_hp_pct.king 8 is not what the ledger reads: the globals table's "
             "HITPOINT_INCREASE_PERCENT_PER_KING_LEVEL, 7"},
        Rule{"the_ledger_s_king_damage_rate", [](Calib& c) { c.tower_dmg_pct.king = 705; }, ""},
        // Held to the ledger's readers first, then validated as construction validates.
        Rule{"then_validated", [](Calib& c) { c.tick_ms = 0; },
             "calibration.json: non-positive tick / regen / repath value"}),
    [](const testing::TestParamInfo<Rule>& i) { return std::string(i.param.label); });

}  // namespace

}  // namespace calib_test
