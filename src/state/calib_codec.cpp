/*
 * Turns a Calib into JSON and back, from text or from an already parsed tree. One table, the
 * Record of Calib, ties JSON keys to members and marks the keys that may be absent; reading,
 * writing and the member name lookups all go through the record codec built on it. Both read paths
 * first fill the target with one shared object of defaults and then let the codec overwrite it,
 * and that order is what gives an absent optional member its value. Law members are checked
 * against their LawNames table while compiling. Model codes and the tower cancel range pass
 * through small codecs of their own.
 */
#include "state/calib_codec.hpp"

#include <utility>
#include <variant>

#include "fault.hpp"
#include "state/law_codec.hpp"

namespace skirmosim::state {

namespace {

// A model code travels as its byte: first read as any u8, then checked against the codes the
// engine knows.
template <class M, std::uint8_t COUNT>
struct ModelCode {
  // Declared without a body here; each model type supplies its own text in a specialisation below,
  // so the message can name the type. A new ModelCode alias needs such a specialisation too, or
  // its reads will not link.
  static std::string unknown(std::uint8_t code);
  // Reads from JSON text. The number is held in a plain byte until it has passed both checks, so a
  // failed read leaves out as it was. With a COUNT of 3 the codes 0, 1 and 2 are taken, 3 is
  // refused as unknown, and 300 already fails as a u8.
  static bool read(json::Reader& r, M& out) {
    std::uint8_t code = 0;
    // The byte read comes first and reports its own failure under the name "u8". A value that does
    // not fit a byte therefore never reaches the model check, and the message for it speaks of the
    // number and not of the model.
    if (!json::read_int(r, code, "u8")) return false;
    // COUNT is one past the highest accepted code, which relies on the accepted codes running from
    // 0 without gaps. When a model gains a code, the COUNT in its alias below has to grow with it,
    // or reads go on refusing the new code.
    if (code >= COUNT) return r.fail_here(unknown(code));
    // The cast itself checks nothing and would turn any byte into an M, so it has to stay behind
    // the range test above.
    out = static_cast<M>(code);
    return true;
  }
  // The same two checks for a value taken from a parsed tree. Keep it in step with the text
  // overload, so that a calibration is accepted or refused alike whichever way it arrives; only
  // the call that reports the failure differs.
  static bool read(json::TreeReader& t, json::Value&& v, M& out) {
    std::uint8_t code = 0;
    if (!json::read_int(t, v, code, "u8")) return false;
    // The tree reader has its own failure call, but the text comes from the same function, so both
    // paths word an unknown code identically.
    if (code >= COUNT) return t.fail(unknown(code));
    out = static_cast<M>(code);
    return true;
  }
  // Writes the numeric code and not a name, which is the form both reads expect. Renaming an
  // enumerator therefore leaves written data readable, while renumbering one changes what existing
  // data means.
  static void write(json::Out& o, M v) { o.u64(static_cast<std::uint8_t>(v)); }
};

using PushModelCodec = ModelCode<PushModel, 3>;
using PathModelCodec = ModelCode<PathModel, 4>;

// These specialisations must stand ahead of the Record below, whose field table puts the codecs to
// use. A member specialised only after its first implicit instantiation makes the program
// ill-formed.
template <>
std::string PushModelCodec::unknown(std::uint8_t code) {
  // The byte is promoted to int by to_string, so the message shows digits and not a character:
  // code 3 gives "unknown PushModel code 3".
  return "unknown PushModel code " + std::to_string(code);
}
// The PathModel wording. With a COUNT of 4 the lowest code that gets this message is 4, one higher
// than for PushModel.
template <>
std::string PathModelCodec::unknown(std::uint8_t code) {
  return "unknown PathModel code " + std::to_string(code);
}

// Recovers a law's type from a pointer to the Calib member that holds it. The primary template has
// no definition, so a pointer that is not to a data member of Calib stops the build.
template <class P>
struct LawOf;
// Matches a pointer such as &Calib::kamikaze_time, whose type is KamikazeTime Calib::*, and yields
// KamikazeTime. That lets the field table name just the member, with the law's type following from
// it.
template <class L>
struct LawOf<L Calib::*> {
  using type = L;
};

// A law member: required or defaulted as its written-name table says, under the member name
// that table gives it.
template <auto P>
consteval json::FieldDesc<Calib> law(std::string_view key) {
  using L = typename LawOf<decltype(P)>::type;
  // Runs while compiling, since the function is consteval: reaching the throw makes the call
  // invalid and stops the build, so the text is never raised at run time. The key is compared with
  // the one member name held for the law's type. Pairing a member with another law's key therefore
  // fails to build, and so does giving two differently named members the same law type, because a
  // type's table can vouch for one name only.
  if (key != LawNames<L>::member) throw "a law travels under its own member name";
  // A plain field entry, which is required until or_default is applied to it. It names no codec,
  // unlike the push_model and path_model entries, which pass theirs explicitly.
  const auto f = json::field<P>(key);
  // REQUIRED is the marker for a law that must be present in the input. Any other absent code
  // makes the field optional. The code's value is not stored in the entry: what an absent law
  // reads as comes from the object built by make_when_missing, so a changed absent code takes
  // effect only if that object follows it.
  return LawNames<L>::absent == REQUIRED ? f : f.or_default();
}

// Gives the variant a law's name table sets for an absent member, as a value of the law's own
// type. Taking it from the table keeps the defaults built below from drifting away from the
// table's entry.
template <class L>
constexpr L absent_variant() {
  // Refuses a law whose member is required. A default for such a law would never be used, since
  // its absence is an error, and REQUIRED cast to the law's type would name no variant. Making a
  // law required thus breaks the build until its line in make_when_missing is removed.
  static_assert(LawNames<L>::absent != REQUIRED);
  return static_cast<L>(LawNames<L>::absent);
}

}  // namespace

}  // namespace skirmosim::state

namespace skirmosim::json {

// The JSON layout of Calib, from which CalibCodec is made. It is specialised in the json namespace
// because that is where the primary template lives, while the law and model helpers it uses stay
// in the state namespace.
template <>
struct Record<state::Calib> {
  using Calib = state::Calib;
  static constexpr std::string_view name = "Calib";
  // One entry per JSON member. A bare entry is required, so input without that key is refused;
  // or_default lets the key be absent, and the member then keeps the value it held before the
  // read. Law entries choose between the two through their name table. Adding a required entry
  // makes texts written without it unreadable, so a member that existing texts lack needs
  // or_default, and a line in make_when_missing if the type's own default is not the wanted value.
  // The array's length is deduced from the list, and the position of an entry is the index the
  // member lookups work with.
  static constexpr std::array fields = {
      json::field<&Calib::tick_ms>("tick_ms"),
      json::field<&Calib::speed_to_subtiles_per_tick>("speed_to_subtiles_per_tick"),
      json::field<&Calib::add_character_range_to_radius>("add_character_range_to_radius"),
      json::field<&Calib::extra_sight_range_to_crown_towers>("extra_sight_range_to_crown_towers"),
      json::field<&Calib::extra_sight_range_to_building>("extra_sight_range_to_building"),
      json::field<&Calib::range_extension_to_keep_target>("range_extension_to_keep_target"),
      json::field<&Calib::cancel_hit_from_long_distance_range>(
          "cancel_hit_from_long_distance_range"),
      json::field<&Calib::preserve_target_if_hit_started>("preserve_target_if_hit_started"),
      state::law<&Calib::preserve_target_scope>("preserve_target_scope"),
      state::law<&Calib::projectile_hold_scope>("projectile_hold_scope"),
      json::field<&Calib::xpos_based_tower_targeting>("xpos_based_tower_targeting"),
      json::field<&Calib::melee_range_limit>("melee_range_limit"),
      json::field<&Calib::push_model, state::PushModelCodec>("push_model"),
      json::field<&Calib::separation_iterations>("separation_iterations"),
      json::field<&Calib::footprint_model>("footprint_model"),
      json::field<&Calib::path_model, state::PathModelCodec>("path_model"),
      json::field<&Calib::repath_interval_ticks>("repath_interval_ticks"),
      state::law<&Calib::goal_target_position>("goal_target_position"),
      state::law<&Calib::flyer_goal_water>("flyer_goal_water"),
      state::law<&Calib::flyer_goal_buildings>("flyer_goal_buildings"),
      json::field<&Calib::path_cost_default>("path_cost_default"),
      json::field<&Calib::path_cost_road>("path_cost_road"),
      json::field<&Calib::path_cost_blocked>("path_cost_blocked"),
      json::field<&Calib::path_cost_water>("path_cost_water"),
      json::field<&Calib::path_cost_building>("path_cost_building"),
      json::field<&Calib::path_cost_heuristic>("path_cost_heuristic"),
      json::field<&Calib::diag_num>("diag_num"),
      json::field<&Calib::diag_den>("diag_den"),
      json::field<&Calib::waypoint_arrive_radius>("waypoint_arrive_radius"),
      state::law<&Calib::waypoint_arrive_rule>("waypoint_arrive_rule"),
      state::law<&Calib::occluded_cells>("occluded_cells"),
      state::law<&Calib::heuristic_form>("heuristic_form"),
      state::law<&Calib::tie_break>("tie_break"),
      state::law<&Calib::path_search>("path_search"),
      state::law<&Calib::jump_water_hop>("jump_water_hop"),
      state::law<&Calib::jump_landing_contact>("jump_landing_contact"),
      state::law<&Calib::death_damage_tick>("death_damage_tick"),
      state::law<&Calib::ladder_end_route>("ladder_end_route"),
      state::law<&Calib::fly_direct_paths>("fly_direct_paths"),
      state::law<&Calib::held_facing>("held_facing"),
      state::law<&Calib::doomed_own_update>("doomed_own_update"),
      state::law<&Calib::struck_contact_order>("struck_contact_order"),
      state::law<&Calib::kamikaze_death_contact>("kamikaze_death_contact"),
      state::law<&Calib::knocked_doomed_avoidance>("knocked_doomed_avoidance"),
      state::law<&Calib::avoidance_obstacle_tag>("avoidance_obstacle_tag"),
      json::field<&Calib::mana_regen_ms_1x>("mana_regen_ms_1x"),
      json::field<&Calib::mana_regen_ms_2x>("mana_regen_ms_2x"),
      json::field<&Calib::mana_regen_ms_3x>("mana_regen_ms_3x").or_default(),
      json::field<&Calib::mana_triple_after_overtime_s>("mana_triple_after_overtime_s")
          .or_default(),
      json::field<&Calib::hand_refill_ms>("hand_refill_ms").or_default(),
      json::field<&Calib::start_mana>("start_mana"),
      json::field<&Calib::max_mana>("max_mana"),
      json::field<&Calib::king_activate_time_ms>("king_activate_time_ms"),
      json::field<&Calib::battle_start_cooldown_ms>("battle_start_cooldown_ms"),
      json::field<&Calib::regular_time_s>("regular_time_s"),
      json::field<&Calib::overtime_s>("overtime_s"),
      json::field<&Calib::three_crown_instant_win>("three_crown_instant_win"),
      state::law<&Calib::overtime_tiebreak>("overtime_tiebreak"),
      state::law<&Calib::centre_lane_frame>("centre_lane_frame"),
      state::law<&Calib::attract_base>("attract_base"),
      state::law<&Calib::attract_while_held>("attract_while_held"),
      json::field<&Calib::deploy_lockout_ticks>("deploy_lockout_ticks"),
      state::law<&Calib::tick_order>("tick_order"),
      state::law<&Calib::dying_unit_visibility>("dying_unit_visibility"),
      json::field<&Calib::mana_speed_up_remaining_s>("mana_speed_up_remaining_s"),
      json::field<&Calib::territory_model>("territory_model"),
      state::law<&Calib::placement_snap_even>("placement_snap_even"),
      state::law<&Calib::placement_illegal_tap>("placement_illegal_tap"),
      state::law<&Calib::relocation_tie_order>("relocation_tie_order"),
      state::law<&Calib::placement_tap_snap>("placement_tap_snap"),
      state::law<&Calib::placement_troop_tower_taps>("placement_troop_tower_taps"),
      state::law<&Calib::placement_tower_tap_push>("placement_tower_tap_push"),
      state::law<&Calib::placement_live_bottle_taps>("placement_live_bottle_taps"),
      state::law<&Calib::placement_troop_building_taps>("placement_troop_building_taps"),
      state::law<&Calib::placement_spell_as_deploy_taps>("placement_spell_as_deploy_taps"),
      state::law<&Calib::hook_buildings>("hook_buildings"),
      state::law<&Calib::hook_landing>("hook_landing"),
      state::law<&Calib::attract_onset>("attract_onset"),
      state::law<&Calib::retarget_wait_while_held>("retarget_wait_while_held"),
      state::law<&Calib::retarget_wait_reach_loss>("retarget_wait_reach_loss"),
      state::law<&Calib::pass_kill_chase>("pass_kill_chase"),
      state::law<&Calib::clone_copy_deploy>("clone_copy_deploy"),
      state::law<&Calib::scheduled_unit_first_update>("scheduled_unit_first_update"),
      state::law<&Calib::illegal_spell_tap>("illegal_spell_tap"),
      state::law<&Calib::illegal_troop_tap>("illegal_troop_tap"),
      state::law<&Calib::attacking_unit_movement>("attacking_unit_movement"),
      state::law<&Calib::hovering_water_rule>("hovering_water_rule"),
      state::law<&Calib::hide_rise_law>("hide_rise_law"),
      state::law<&Calib::area_buff_source_binding>("area_buff_source_binding"),
      state::law<&Calib::card_values>("card_values"),
      json::field<&Calib::card_value_overrides>("card_value_overrides").or_default(),
      json::field<&Calib::card_values_table>("card_values_table").or_default(),
      state::law<&Calib::attack_facing>("attack_facing"),
      state::law<&Calib::projectile_step>("projectile_step"),
      state::law<&Calib::range_projectile>("range_projectile"),
      state::law<&Calib::projectile_y_offset>("projectile_y_offset"),
      state::law<&Calib::projectile_collisions>("projectile_collisions"),
      state::law<&Calib::random_delay_stream>("random_delay_stream"),
      state::law<&Calib::custom_first_projectile>("custom_first_projectile"),
      state::law<&Calib::multiple_projectiles>("multiple_projectiles"),
      state::law<&Calib::multiple_targets>("multiple_targets"),
      state::law<&Calib::deploy_projectile>("deploy_projectile"),
      state::law<&Calib::spawn_projectile>("spawn_projectile"),
      state::law<&Calib::non_homing_aim>("non_homing_aim"),
      state::law<&Calib::doomed_target_drop>("doomed_target_drop"),
      state::law<&Calib::doomed_drop_swing>("doomed_drop_swing"),
      state::law<&Calib::doomed_lane_tower>("doomed_lane_tower"),
      state::law<&Calib::chase_drop_range>("chase_drop_range"),
      state::law<&Calib::chase_hold_past_limit>("chase_hold_past_limit"),
      state::law<&Calib::knocked_target_hold>("knocked_target_hold"),
      state::law<&Calib::slap_flight_targetability>("slap_flight_targetability"),
      state::law<&Calib::chase_drop_knocked>("chase_drop_knocked"),
      state::law<&Calib::chase_drop_walking_away>("chase_drop_walking_away"),
      state::law<&Calib::leaping_unit_targetability>("leaping_unit_targetability"),
      state::law<&Calib::minimum_range>("minimum_range"),
      state::law<&Calib::variable_damage_walk_reach>("variable_damage_walk_reach"),
      state::law<&Calib::held_unit_contact>("held_unit_contact"),
      state::law<&Calib::held_unit_avoidance>("held_unit_avoidance"),
      state::law<&Calib::target_rank_distance>("target_rank_distance"),
      state::law<&Calib::equal_distance_tie>("equal_distance_tie"),
      state::law<&Calib::first_tower_pick>("first_tower_pick"),
      state::law<&Calib::fallen_lane_tower_pick>("fallen_lane_tower_pick"),
      json::field<&Calib::tower_cancel_range>("tower_cancel_range").or_default(),
      state::law<&Calib::hit_beyond_cancel_range>("hit_beyond_cancel_range"),
      state::law<&Calib::launch_beyond_cancel_range>("launch_beyond_cancel_range"),
      state::law<&Calib::doomed_set_shots>("doomed_set_shots"),
      state::law<&Calib::death_spawn_route>("death_spawn_route"),
      state::law<&Calib::death_spawn_segment>("death_spawn_segment"),
      state::law<&Calib::deploying_heading>("deploying_heading"),
      state::law<&Calib::variable_damage>("variable_damage"),
      state::law<&Calib::load_first_hit>("load_first_hit"),
      state::law<&Calib::load_first_hit_leave>("load_first_hit_leave"),
      state::law<&Calib::attack_pushback>("attack_pushback"),
      state::law<&Calib::attack_combo>("attack_combo"),
      state::law<&Calib::combo_pushback>("combo_pushback"),
      state::law<&Calib::special_hook>("special_hook"),
      state::law<&Calib::hook_drag_route>("hook_drag_route"),
      state::law<&Calib::waiting_heading>("waiting_heading"),
      state::law<&Calib::zero_step_waypoint_test>("zero_step_waypoint_test"),
      state::law<&Calib::avoidance_drop_segment>("avoidance_drop_segment"),
      state::law<&Calib::samepath_segment>("samepath_segment"),
      state::law<&Calib::release_timing>("release_timing"),
      state::law<&Calib::emission_water_turn>("emission_water_turn"),
      state::law<&Calib::spawn_area_object_scope>("spawn_area_object_scope"),
      state::law<&Calib::death_spawn_projectile>("death_spawn_projectile"),
      state::law<&Calib::deploy_area_effect>("deploy_area_effect"),
      state::law<&Calib::deploy_area_effect_deploy_time>("deploy_area_effect_deploy_time"),
      state::law<&Calib::post_kill_wait>("post_kill_wait"),
      json::field<&Calib::post_kill_wait_units>("post_kill_wait_units").or_default(),
      json::field<&Calib::post_kill_wait_ticks>("post_kill_wait_ticks").or_default(),
      json::field<&Calib::post_kill_wait_override_units>("post_kill_wait_override_units")
          .or_default(),
      state::law<&Calib::dash_attack>("dash_attack"),
      state::law<&Calib::dash_first_sight_trigger>("dash_first_sight_trigger"),
      state::law<&Calib::dash_pushback>("dash_pushback"),
      state::law<&Calib::summon_fuse_start>("summon_fuse_start"),
      state::law<&Calib::child_area_birth>("child_area_birth"),
      state::law<&Calib::own_side_area_scope>("own_side_area_scope"),
      state::law<&Calib::strike_timer_leftover>("strike_timer_leftover"),
      state::law<&Calib::strike_hp_rank>("strike_hp_rank"),
      state::law<&Calib::strike_reach>("strike_reach"),
      state::law<&Calib::strike_area_end>("strike_area_end"),
      state::law<&Calib::roll_first_step>("roll_first_step"),
      state::law<&Calib::evo_copy_point>("evo_copy_point"),
      state::law<&Calib::evo_copy_count>("evo_copy_count"),
      state::law<&Calib::ring_creation_order>("ring_creation_order"),
      state::law<&Calib::life_state_wake_reach>("life_state_wake_reach"),
      state::law<&Calib::life_state_wake_targets>("life_state_wake_targets"),
      state::law<&Calib::action_spawner_spawn_speed>("action_spawner_spawn_speed"),
      state::law<&Calib::spawn_spawner_spawn_speed>("spawn_spawner_spawn_speed"),
      state::law<&Calib::life_state_first_update>("life_state_first_update"),
      state::law<&Calib::life_state_wave_point>("life_state_wave_point"),
      state::law<&Calib::life_state_first_look_aim>("life_state_first_look_aim"),
      state::law<&Calib::life_state_aim_repick>("life_state_aim_repick"),
      state::law<&Calib::ability_unit_first_update>("ability_unit_first_update"),
      state::law<&Calib::waited_press_cast>("waited_press_cast"),
      json::field<&Calib::dash_chain_cooldown_ms>("dash_chain_cooldown_ms").or_default(),
      state::law<&Calib::dash_chain_end>("dash_chain_end"),
      state::law<&Calib::dash_chain_attack_cycle>("dash_chain_attack_cycle"),
      state::law<&Calib::dash_chain_pending>("dash_chain_pending"),
      state::law<&Calib::damage_reduction>("damage_reduction"),
      state::law<&Calib::idle_buff>("idle_buff"),
      state::law<&Calib::invisibility>("invisibility"),
      state::law<&Calib::production_rate>("production_rate"),
      json::field<&Calib::stun_pauses_production>("stun_pauses_production").or_default(),
      state::law<&Calib::mana_for_opponent_unit>("mana_for_opponent_unit"),
      state::law<&Calib::omit_from_starting_hand>("omit_from_starting_hand"),
      state::law<&Calib::interval_start_origin>("interval_start_origin"),
      state::law<&Calib::rider_deploy>("rider_deploy"),
      state::law<&Calib::rider_targetable>("rider_targetable"),
      state::law<&Calib::deprioritized_target_buff>("deprioritized_target_buff"),
      state::law<&Calib::explicit_offsets_frame>("explicit_offsets_frame"),
      state::law<&Calib::attack_select_moment>("attack_select_moment"),
      state::law<&Calib::attack_select_range>("attack_select_range"),
      state::law<&Calib::variant_trigger_compare>("variant_trigger_compare"),
      state::law<&Calib::apply_buff_before_damage>("apply_buff_before_damage"),
      state::law<&Calib::buff_death_spawn_deploy>("buff_death_spawn_deploy"),
      state::law<&Calib::buff_death_spawn_level>("buff_death_spawn_level"),
      state::law<&Calib::buff_death_spawn_point>("buff_death_spawn_point"),
      state::law<&Calib::crown_per_hit_scaling>("crown_per_hit_scaling"),
      state::law<&Calib::area_spawned_area_start>("area_spawned_area_start"),
      state::law<&Calib::area_projectile_ignore_buildings>("area_projectile_ignore_buildings"),
      state::law<&Calib::strike_due>("strike_due"),
      state::law<&Calib::enchant_collect_delay_origin>("enchant_collect_delay_origin"),
      state::law<&Calib::enchant_launch_delay>("enchant_launch_delay"),
      state::law<&Calib::enchant_pick_reach>("enchant_pick_reach"),
      state::law<&Calib::enchant_pick_order>("enchant_pick_order"),
      state::law<&Calib::enchant_slots>("enchant_slots"),
      state::law<&Calib::enchant_empty_pick>("enchant_empty_pick"),
      state::law<&Calib::enchant_cooldown_origin>("enchant_cooldown_origin"),
      state::law<&Calib::enchant_stun_at_pick>("enchant_stun_at_pick"),
      state::law<&Calib::enchant_bonus_attacks>("enchant_bonus_attacks"),
      state::law<&Calib::enchant_bonus_level>("enchant_bonus_level"),
      state::law<&Calib::enchant_multiplier>("enchant_multiplier"),
      state::law<&Calib::enchant_splash_bonus>("enchant_splash_bonus"),
      state::law<&Calib::enchant_crown_bonus>("enchant_crown_bonus"),
      state::law<&Calib::enchant_instigator_death>("enchant_instigator_death"),
      state::law<&Calib::enchant_buff_range_check>("enchant_buff_range_check"),
      state::law<&Calib::reflect_attack>("reflect_attack"),
      state::law<&Calib::transform_compare>("transform_compare"),
      state::law<&Calib::transform_timing>("transform_timing"),
      state::law<&Calib::transform_attack_state>("transform_attack_state"),
      state::law<&Calib::transform_redeploy>("transform_redeploy"),
      state::law<&Calib::fall_grounding>("fall_grounding"),
      state::law<&Calib::cage_captive_shots>("cage_captive_shots"),
      state::law<&Calib::load_first_hit_kill_wait>("load_first_hit_kill_wait"),
      state::law<&Calib::shot_at_hiding_building>("shot_at_hiding_building"),
      state::law<&Calib::dash_chain_immunity>("dash_chain_immunity"),
      state::law<&Calib::ghost_pair_first_frame>("ghost_pair_first_frame"),
      state::law<&Calib::evo_chain_hop_wait>("evo_chain_hop_wait"),
      state::law<&Calib::attract_water_edge>("attract_water_edge"),
      state::law<&Calib::cast_hold_heading>("cast_hold_heading"),
      state::law<&Calib::death_bomb_timing_scope>("death_bomb_timing_scope"),
      state::law<&Calib::chase_drop_measure>("chase_drop_measure"),
      state::law<&Calib::load_timer_target_loss>("load_timer_target_loss"),
      state::law<&Calib::hook_release>("hook_release"),
      state::law<&Calib::snipe_repick>("snipe_repick"),
      state::law<&Calib::jump_landing_scope>("jump_landing_scope"),
      state::law<&Calib::held_waypoint_test>("held_waypoint_test"),
      state::law<&Calib::spectral_first_update>("spectral_first_update"),
      state::law<&Calib::scan_reach>("scan_reach"),
      state::law<&Calib::dismount_leap_step>("dismount_leap_step"),
      state::law<&Calib::dismount_hop_water>("dismount_hop_water"),
      state::law<&Calib::dismount_mount_birth>("dismount_mount_birth"),
      state::law<&Calib::clone_offset>("clone_offset"),
      state::law<&Calib::spectral_birth_point>("spectral_birth_point"),
      state::law<&Calib::clone_hold_deploy>("clone_hold_deploy"),
      state::law<&Calib::timed_jump_blow_stop>("timed_jump_blow_stop"),
      state::law<&Calib::first_hit_buff_countdown>("first_hit_buff_countdown"),
      state::law<&Calib::line_centre_search>("line_centre_search"),
      state::law<&Calib::cage_release_scan>("cage_release_scan"),
      state::law<&Calib::guard_charge_step>("guard_charge_step"),
      state::law<&Calib::siege_reset_hold>("siege_reset_hold"),
      state::law<&Calib::death_ring_direction>("death_ring_direction"),
      state::law<&Calib::dismount_mount_acquire>("dismount_mount_acquire"),
      state::law<&Calib::death_bomb_avoidance>("death_bomb_avoidance"),
      state::law<&Calib::ramp_grace_move>("ramp_grace_move"),
      state::law<&Calib::ramp_stun_restart>("ramp_stun_restart"),
      state::law<&Calib::dismount_mount_hold_body>("dismount_mount_hold_body"),
      state::law<&Calib::knocked_lost_target>("knocked_lost_target"),
      state::law<&Calib::slap_flight_sight_hold>("slap_flight_sight_hold"),
      state::law<&Calib::death_blow_victim_reap>("death_blow_victim_reap"),
      state::law<&Calib::combo_step_offset>("combo_step_offset"),
      state::law<&Calib::doomed_read_in_pass>("doomed_read_in_pass"),
      state::law<&Calib::net_cast_window>("net_cast_window"),
      state::law<&Calib::attract_contact_mean>("attract_contact_mean"),
      state::law<&Calib::tomb_monster_step_scope>("tomb_monster_step_scope"),
      state::law<&Calib::tomb_press_spawn_first_update>("tomb_press_spawn_first_update"),
      state::law<&Calib::dash_range_target_point>("dash_range_target_point"),
      state::law<&Calib::hero_tomb_emission_nudge>("hero_tomb_emission_nudge"),
      state::law<&Calib::dash_chain_aim>("dash_chain_aim"),
      state::law<&Calib::kamikaze_launch_pass>("kamikaze_launch_pass"),
      state::law<&Calib::straight_shot_building_reach>("straight_shot_building_reach"),
      state::law<&Calib::press_route>("press_route"),
      state::law<&Calib::spin_begin>("spin_begin"),
      state::law<&Calib::line_frame>("line_frame"),
      state::law<&Calib::troop_relocation_tie_order>("troop_relocation_tie_order"),
      state::law<&Calib::first_step_dying_contact>("first_step_dying_contact"),
      state::law<&Calib::chain_landed_body>("chain_landed_body"),
      state::law<&Calib::chase_rescan_pass_over>("chase_rescan_pass_over"),
      state::law<&Calib::direct_hit_buff_countdown>("direct_hit_buff_countdown"),
      state::law<&Calib::soul_point_base>("soul_point_base"),
      state::law<&Calib::walking_keep_reach>("walking_keep_reach"),
      state::law<&Calib::net_initial_cooldown>("net_initial_cooldown"),
      state::law<&Calib::chase_hold_scope>("chase_hold_scope"),
      state::law<&Calib::warp_hiding>("warp_hiding"),
      state::law<&Calib::lost_target_swing>("lost_target_swing"),
      state::law<&Calib::evo_chain_shot_launch>("evo_chain_shot_launch"),
      state::law<&Calib::action_group_spawn_order>("action_group_spawn_order"),
      state::law<&Calib::evo_chain_hop_reach>("evo_chain_hop_reach"),
      state::law<&Calib::deflect_contact>("deflect_contact"),
      state::law<&Calib::deflect_stay_time>("deflect_stay_time"),
      state::law<&Calib::held_shot_test>("held_shot_test"),
      state::law<&Calib::held_press_route>("held_press_route"),
      state::law<&Calib::thrown_unit_death_blow>("thrown_unit_death_blow"),
      state::law<&Calib::spectral_parent_blocker>("spectral_parent_blocker"),
      state::law<&Calib::heal_pulse_landing>("heal_pulse_landing"),
      state::law<&Calib::recoil_route>("recoil_route"),
      state::law<&Calib::ladder_path_request>("ladder_path_request"),
      state::law<&Calib::soul_offset_rounding>("soul_offset_rounding"),
      state::law<&Calib::far_shot_select_moment>("far_shot_select_moment"),
      state::law<&Calib::evo_chain_hop_first_step>("evo_chain_hop_first_step"),
      state::law<&Calib::launch_beyond_position>("launch_beyond_position"),
      state::law<&Calib::net_launch>("net_launch"),
      state::law<&Calib::line_lane>("line_lane"),
      state::law<&Calib::death_bomb_obstacle>("death_bomb_obstacle"),
      state::law<&Calib::troop_lifetime>("troop_lifetime"),
      state::law<&Calib::parry_hits>("parry_hits"),
      state::law<&Calib::parry_pick>("parry_pick"),
      state::law<&Calib::parry_self>("parry_self"),
      state::law<&Calib::parry_cooldown_start>("parry_cooldown_start"),
      state::law<&Calib::parry_ready_at>("parry_ready_at"),
      state::law<&Calib::sub_actions_delay>("sub_actions_delay"),
      state::law<&Calib::sub_tick_delay_rounding>("sub_tick_delay_rounding"),
      state::law<&Calib::team_y_direction>("team_y_direction"),
      state::law<&Calib::scheduled_spawn_invalid_point>("scheduled_spawn_invalid_point"),
      state::law<&Calib::relative_spawn_offset>("relative_spawn_offset"),
      state::law<&Calib::death_fuse_start>("death_fuse_start"),
      state::law<&Calib::rider_offset_law>("rider_offset_law"),
      state::law<&Calib::rider_dismount_point>("rider_dismount_point"),
      state::law<&Calib::clone_level>("clone_level"),
      state::law<&Calib::clone_copy_buffs>("clone_copy_buffs"),
      state::law<&Calib::clone_death_spawns>("clone_death_spawns"),
      json::field<&Calib::clone_hitpoints>("clone_hitpoints").or_default(),
      state::law<&Calib::air_to_ground_window>("air_to_ground_window"),
      json::field<&Calib::projectile_speed_to_subtiles_per_tick>(
          "projectile_speed_to_subtiles_per_tick"),
      state::law<&Calib::crown_rounding>("crown_rounding"),
      state::law<&Calib::aoe_hit_test>("aoe_hit_test"),
      state::law<&Calib::crown_tower_spell_reach>("crown_tower_spell_reach"),
      state::law<&Calib::barrage_reach>("barrage_reach"),
      state::law<&Calib::building_spell_reach>("building_spell_reach"),
      state::law<&Calib::spell_as_deploy_launch>("spell_as_deploy_launch"),
      state::law<&Calib::rolling_hit_shape>("rolling_hit_shape"),
      state::law<&Calib::spawning_spell_water>("spawning_spell_water"),
      state::law<&Calib::knock_law>("knock_law"),
      state::law<&Calib::knock_stacking>("knock_stacking"),
      json::field<&Calib::max_pushback_length>("max_pushback_length"),
      json::field<&Calib::knock_duration_ms>("knock_duration_ms"),
      state::law<&Calib::knock_zero_vector>("knock_zero_vector"),
      state::law<&Calib::knock_attack_reset>("knock_attack_reset"),
      state::law<&Calib::push_load_timer>("push_load_timer"),
      json::field<&Calib::knock_affects_deploying>("knock_affects_deploying"),
      state::law<&Calib::knock_direction_rolling>("knock_direction_rolling"),
      state::law<&Calib::projectile_spawn_formation>("projectile_spawn_formation"),
      json::field<&Calib::knock_rolling_contact_radius>("knock_rolling_contact_radius")
          .or_default(),
      state::law<&Calib::stun_attack_timer>("stun_attack_timer"),
      json::field<&Calib::stun_retarget_on_resume>("stun_retarget_on_resume"),
      state::law<&Calib::stun_clears_target>("stun_clears_target"),
      state::law<&Calib::resume_retarget_windup>("resume_retarget_windup"),
      state::law<&Calib::retarget_progress>("retarget_progress"),
      state::law<&Calib::corpse_switch_reach>("corpse_switch_reach"),
      state::law<&Calib::buff_expiry>("buff_expiry"),
      state::law<&Calib::same_buff_reapply>("same_buff_reapply"),
      json::field<&Calib::stun_pauses_deploy>("stun_pauses_deploy"),
      json::field<&Calib::stun_pauses_building_lifetime>("stun_pauses_building_lifetime"),
      json::field<&Calib::stun_pauses_king_activation>("stun_pauses_king_activation"),
      json::field<&Calib::hide_starts_hidden>("hide_starts_hidden"),
      state::law<&Calib::hide_rise_trigger>("hide_rise_trigger"),
      json::field<&Calib::hide_targetable_while_rising>("hide_targetable_while_rising"),
      json::field<&Calib::hide_hidden_immune>("hide_hidden_immune"),
      state::law<&Calib::hide_delay_meaning>("hide_delay_meaning"),
      state::law<&Calib::spawner_first_wave>("spawner_first_wave"),
      state::law<&Calib::spawner_start_time_origin>("spawner_start_time_origin"),
      state::law<&Calib::spawner_pause_anchor>("spawner_pause_anchor"),
      state::law<&Calib::spawner_timer_leftover>("spawner_timer_leftover"),
      state::law<&Calib::death_spawn_at_emission>("death_spawn_at_emission"),
      json::field<&Calib::death_spawn_at_emission_units>("death_spawn_at_emission_units")
          .or_default(),
      state::law<&Calib::spawner_spawn_point>("spawner_spawn_point"),
      json::field<&Calib::spawner_stun_pauses>("spawner_stun_pauses"),
      state::law<&Calib::death_spawn_radius_default>("death_spawn_radius_default"),
      state::law<&Calib::death_spawn_deploy_default>("death_spawn_deploy_default"),
      state::law<&Calib::spawner_emission_timing>("spawner_emission_timing"),
      state::law<&Calib::spawner_spawned_deploy_time>("spawner_spawned_deploy_time"),
      state::law<&Calib::lifetime_hp_decay>("lifetime_hp_decay"),
      state::law<&Calib::charge_range_unit>("charge_range_unit"),
      state::law<&Calib::charge_accumulator>("charge_accumulator"),
      state::law<&Calib::charge_multiplier_meaning>("charge_multiplier_meaning"),
      state::law<&Calib::charge_progress_on_stop>("charge_progress_on_stop"),
      json::field<&Calib::charge_reset_on_attack>("charge_reset_on_attack"),
      json::field<&Calib::charge_reset_on_stun>("charge_reset_on_stun"),
      json::field<&Calib::charge_reset_on_knockback>("charge_reset_on_knockback"),
      json::field<&Calib::charge_reset_on_retarget>("charge_reset_on_retarget"),
      state::law<&Calib::charge_special_level_scaling>("charge_special_level_scaling"),
      state::law<&Calib::tower_ladder>("tower_ladder"),
      json::field<&Calib::tower_ladder_cap_level>("tower_ladder_cap_level"),
      json::field<&Calib::tower_hp_pct>("tower_hp_pct"),
      json::field<&Calib::tower_dmg_pct>("tower_dmg_pct"),
      state::law<&Calib::formation_layout>("formation_layout"),
      state::law<&Calib::formation_deploy_stagger>("formation_deploy_stagger"),
      state::law<&Calib::formation_stagger_wait>("formation_stagger_wait"),
      state::law<&Calib::formation_ground_y_clamp>("formation_ground_y_clamp"),
      state::law<&Calib::formation_ground_deploy_point>("formation_ground_deploy_point"),
      json::field<&Calib::lane_id_based_deploy_sequence>("lane_id_based_deploy_sequence"),
      state::law<&Calib::attack_range_rule>("attack_range_rule"),
      state::law<&Calib::attack_cycle>("attack_cycle"),
      state::law<&Calib::charged_hit_timing>("charged_hit_timing"),
      state::law<&Calib::projectile_launch>("projectile_launch"),
      state::law<&Calib::launch_past_target>("launch_past_target"),
      state::law<&Calib::death_spawn_layout>("death_spawn_layout"),
      state::law<&Calib::death_spawn_ring_order>("death_spawn_ring_order"),
      state::law<&Calib::death_ring_axis>("death_ring_axis"),
      state::law<&Calib::container_burst_push>("container_burst_push"),
      state::law<&Calib::death_spawn_pushback>("death_spawn_pushback"),
      state::law<&Calib::death_slide_aim>("death_slide_aim"),
      state::law<&Calib::death_slide_birth>("death_slide_birth"),
      state::law<&Calib::death_slide_stop>("death_slide_stop"),
      state::law<&Calib::kamikaze_time>("kamikaze_time"),
      state::law<&Calib::death_bomb_spawn_timing>("death_bomb_spawn_timing"),
      state::law<&Calib::death_pushback>("death_pushback"),
      state::law<&Calib::troop_death_pushback>("troop_death_pushback"),
      state::law<&Calib::spawned_unit_acquire_delay>("spawned_unit_acquire_delay"),
      state::law<&Calib::spawned_first_step>("spawned_first_step"),
      state::law<&Calib::first_step_dying>("first_step_dying"),
      state::law<&Calib::death_ring>("death_ring"),
      json::field<&Calib::death_ring_units>("death_ring_units").or_default(),
      state::law<&Calib::spawn_pathfind>("spawn_pathfind"),
      json::field<&Calib::spawn_pathfind_reach_from_speed>("spawn_pathfind_reach_from_speed")
          .or_default(),
      state::law<&Calib::spawn_pathfind_start>("spawn_pathfind_start"),
      state::law<&Calib::spawn_pathfind_step>("spawn_pathfind_step"),
      state::law<&Calib::spawn_pathfind_body>("spawn_pathfind_body"),
      state::law<&Calib::morph_birth_drain>("morph_birth_drain"),
      state::law<&Calib::spawn_pathfind_destination>("spawn_pathfind_destination"),
      state::law<&Calib::buff_speed_composition>("buff_speed_composition"),
      state::law<&Calib::hit_speed_buff>("hit_speed_buff"),
      state::law<&Calib::full_stop_buff_is_stun>("full_stop_buff_is_stun"),
      state::law<&Calib::buff_pulse_amount>("buff_pulse_amount"),
      state::law<&Calib::buff_pulse_timing>("buff_pulse_timing"),
      state::law<&Calib::target_buff_on_splash>("target_buff_on_splash"),
      state::law<&Calib::pulsing_area_effect>("pulsing_area_effect"),
      json::field<&Calib::pulsing_area_offsets>("pulsing_area_offsets").or_default(),
      state::law<&Calib::stomp_schedule>("stomp_schedule"),
  };
  // Ties the table to the constant that sizes the member name array and bounds the lookups. Adding
  // or removing an entry without changing CALIB_MEMBERS stops the build here. It compares the
  // count alone, so that each entry names the right member under the right key still rests on the
  // list above.
  static_assert(std::size(fields) == state::CALIB_MEMBERS);
};

}  // namespace skirmosim::json

namespace skirmosim::state {

namespace {

using CalibCodec = json::detail::RecordCodec<Calib>;

// What an absent member reads as. The record holds the type's own default everywhere else.
Calib make_when_missing() {
  // Starts from the type's own defaults, so a member not assigned below reads as Calib{} holds it.
  // The assignments cover members whose reading when absent is fixed here, apart from that
  // default. A Calib made directly in code therefore need not equal one read from input that
  // leaves out the same members.
  Calib c{};
  // Each member assigned here must be optional in the field table, as this one is through
  // or_default. For a required member the value would never show, because the read fails when the
  // key is missing.
  c.mana_triple_after_overtime_s = 60;
  // The three values stand together as the default for one key. If the input carries
  // hand_refill_ms, its value is read over this one; if it does not, the member reads as 1000,
  // 500, 350.
  c.hand_refill_ms = {1000, 500, 350};
  c.dash_chain_cooldown_ms = 11000;
  // Set explicitly, so input without the key reads as true whatever the type's own default is.
  c.stun_pauses_production = true;
  // Both elements are 1 when the key is absent, which is a set value and not an empty one.
  c.clone_hitpoints = {1, 1};
  // From here on the defaults are laws, taken from their name tables and not spelled out as
  // enumerators. For input without placement_illegal_tap, the table makes the field optional, this
  // line has already placed the absent variant in the target, and the codec leaves it there. Laws
  // not listed here read as the type's default, so a law whose absent code differs from that
  // default needs a line of its own.
  c.placement_illegal_tap = absent_variant<PlacementIllegalTap>();
  c.deploying_heading = absent_variant<DeployingHeading>();
  c.release_timing = absent_variant<ReleaseTiming>();
  // The member and its law type have different names here. absent_variant is asked by type, and
  // the assignment compiles only if that type is the member's own.
  c.formation_ground_deploy_point = absent_variant<GroundDeployPoint>();
  c.kamikaze_time = absent_variant<KamikazeTime>();
  c.death_bomb_spawn_timing = absent_variant<DeathBombSpawnTiming>();
  c.death_pushback = absent_variant<DeathPushbackScope>();
  return c;
}

// Built on the first call and shared by every later read. The language guarantees that a local
// static is initialised once even when several threads arrive together, and the const reference
// keeps callers from changing the defaults of later reads; they copy it.
const Calib& when_missing() {
  static const Calib c = make_when_missing();
  return c;
}

// The Global arm of a cancel range's JSON form, which carries nothing.
struct CancelGlobal {};
using CancelForm = std::variant<CancelGlobal, std::int32_t>;

// Converts the variant that the generic JSON code can read into the engine's own type. Both read
// overloads go through it, so text and tree input cannot differ in how a form is mapped.
TowerCancelRange from_form(const CancelForm& f) {
  // An int32 alternative means the Beyond form: a payload of 1500 becomes beyond_subtiles(1500).
  // get_if returns null for the other alternative and does not throw, so the test doubles as the
  // choice of case.
  if (const auto* d = std::get_if<std::int32_t>(&f)) return TowerCancelRange::beyond_subtiles(*d);
  // CancelForm has two alternatives, so what is left is Global. A third alternative would also
  // land here unnoticed and would need its own test above.
  return TowerCancelRange::global();
}

}  // namespace

}  // namespace skirmosim::state

namespace skirmosim::json {

// Describes CancelForm to the generic variant codec, which the two reads below use. The entries
// carry no link to the C++ types except their order: Global stands first like CancelGlobal, and
// Beyond second like the int32. The list and the variant have to be reordered together.
template <>
struct Variants<state::CancelForm> {
  // Carries the name of the type being served and not that of the helper variant, which is known
  // only inside this file.
  static constexpr std::string_view name = "TowerCancelRange";
  static constexpr std::array<VariantDesc, 2> list = {
      {{"Global", VariantKind::Unit}, {"Beyond", VariantKind::Newtype}}};
};

// Reads the form into a local and converts it once it is complete. If the form is refused, out is
// not touched and still holds whatever the caller put there, such as the default laid down at the
// start of a Calib read.
bool Codec<state::TowerCancelRange>::read(Reader& r, state::TowerCancelRange& out) {
  state::CancelForm f;
  if (!Codec<state::CancelForm>::read(r, f)) return false;
  // Replaces the whole range, kind and distance together, so nothing of an earlier value in out
  // remains.
  out = state::from_form(f);
  return true;
}

// The tree counterpart, with the same order of steps: the form is read completely before out
// changes. The value is handed over by rvalue reference and moved on, so the caller should not use
// that tree node afterwards.
bool Codec<state::TowerCancelRange>::read(TreeReader& t, Value&& v, state::TowerCancelRange& out) {
  state::CancelForm f;
  if (!Codec<state::CancelForm>::read(t, std::move(v), f)) return false;
  out = state::from_form(f);
  return true;
}

// Written by hand, from the engine's type directly, with no CancelForm in between. It has to
// produce the two forms the Variants entry describes: Global becomes the string "Global", and a
// distance of 1500 becomes {"Beyond":1500}. A change to a name in that list must be repeated here,
// or written ranges can no longer be read back.
void Codec<state::TowerCancelRange>::write(Out& o, const state::TowerCancelRange& v) {
  switch (v.kind) {
    case state::TowerCancelRange::Kind::Global:
      o.str("Global");
      return;
    case state::TowerCancelRange::Kind::Beyond:
      // The opening text is written raw with its quotes already in place, so the brace, the key
      // and the closing character below must together form one complete object.
      o.raw("{\"Beyond\":");
      o.i64(v.beyond);
      o.ch('}');
      return;
  }
  // Both cases return, so this point is reached only when kind holds neither of the two values.
  // There is no default case above, which lets a compiler that checks enum switches point out a
  // newly added Kind.
  fault("tower cancel range outside its variants");
}

// Reads a calibration from text. The target is overwritten before any input is looked at, so on
// failure its former content is gone, and it may hold a mix of defaults and members already read.
// Callers must use out only when the result is true.
bool Codec<state::Calib>::read(Reader& r, state::Calib& out) {
  // Must come before the codec runs. An optional member missing from the input is left as it
  // stands, so without this line it would keep whatever the caller's object held. Placed after the
  // read, the same line would wipe out everything just read.
  out = state::when_missing();
  return state::CalibCodec::read(r, out, state::CalibCodec::texts());
}

// Reads a calibration from a parsed tree, consuming the tree. It shares the defaults and the field
// table with the text overload, so the same members are required and the same values stand in for
// absent ones on both paths.
bool Codec<state::Calib>::read(TreeReader& t, Value&& v, state::Calib& out) {
  // Needed on this path as well. The two overloads do not call each other, so each has to lay down
  // the defaults for itself.
  out = state::when_missing();
  return state::CalibCodec::read(t, std::move(v), out, state::CalibCodec::texts());
}

// Writes from the same field table that the reads use, so a key renamed there changes on both
// sides at once. Unlike the reads, it has no need of the object of defaults.
void Codec<state::Calib>::write(Out& o, const state::Calib& v) {
  state::CalibCodec::write_object(o, v);
}

}  // namespace skirmosim::json

namespace skirmosim::state {

// Writes into an output the caller already holds, which lets a calibration be placed inside a
// larger document. The functions from here on are thin entries to the codecs above, so that
// callers need not deal with the codec templates.
void write_calib(json::Out& out, const Calib& calib) { json::write(out, calib); }

// Returns the calibration as a text of its own, for callers without an output to write into.
std::string calib_text(const Calib& calib) { return json::write(calib); }

// Gives the tree form, which read_calib_tree accepts back.
json::Value calib_to_tree(const Calib& calib) { return json::to_tree(calib); }

// Reads one calibration from a reader the caller has already opened, the counterpart of
// write_calib. It reports by its return value and leaves the error with the reader, whereas the
// two functions after it return a Result. After false, out is not usable: it was reset to the
// defaults first and may be partly filled.
bool read_calib_text(json::Reader& r, Calib& out) {
  if (json::read_value(r, out)) return true;
  // Done on the failing path only, and before returning, so the caller gets the reader back with
  // this step already taken.
  r.place();
  return false;
}

// Takes the text as a whole and opens the reader itself. The calibration comes back inside the
// Result, so a failed read gives the caller an error and no half-filled object.
Result<Calib> read_calib(std::string_view text) { return json::read<Calib>(text); }

// Takes the tree by value and moves it into the read, because reading uses it up. A caller that
// still needs its tree passes a copy; one that does not can move it in and avoid copying.
Result<Calib> read_calib_tree(json::Value tree) { return json::from_tree<Calib>(std::move(tree)); }

// Finds a member's position in the field table by its JSON key. The position counts from 0, so the
// first entry, tick_ms, has index 0. Callers must therefore test whether the optional holds a
// value, not whether the index is nonzero.
std::optional<std::size_t> calib_member_index(std::string_view name) {
  const int i = CalibCodec::find(name, CALIB_MEMBERS);
  // The codec's search answers with a negative number for an unknown name. This has to be caught
  // before the cast below, since -1 as a size_t would turn into the largest possible index. An
  // unknown name is an ordinary outcome here, not a fault.
  if (i < 0) return std::nullopt;
  return static_cast<std::size_t>(i);
}

// Lists the JSON keys in table order, so the entry at an index returned by calib_member_index is
// the name that was looked up. The span's length is part of its type and equals CALIB_MEMBERS, so
// callers can rely on it without a check.
std::span<const std::string_view, CALIB_MEMBERS> calib_member_names() {
  // The array is static because the function returns a span, which owns nothing: a plain local
  // array would be gone on return and leave the span dangling. It is filled once, on the first
  // call, and is const from then on.
  static const auto names = [] {
    std::array<std::string_view, CALIB_MEMBERS> a{};
    // Every element is assigned because the loop bound is the array's own size, and the assertion
    // beside the field table ensures that there is an entry for each index. Only views are stored,
    // and the characters remain those of the table's keys.
    for (std::size_t i = 0; i < CALIB_MEMBERS; ++i) a[i] = CalibCodec::F[i].key;
    return a;
  }();
  return names;
}

}  // namespace skirmosim::state
