/*
 * Builds a Calib record from the text of the calibration ledger, or returns the first error met on
 * the way. Calib::from_json parses the JSON and passes each step through one Reads object, which
 * stores good values into the record and keeps the first refusal. The small helpers each turn one
 * ledger entry into an enum, number, list or pass/fail status, and some values come from the
 * globals table instead. Mode choices and early refusals run first, read_values then fills the
 * bulk of the record, and checks that compare stored values come after it. Calib::validate runs
 * last, so it sees only a record whose reads all succeeded.
 */
#include <string>
#include <utility>
#include <vector>

#include "debug.hpp"
#include "fixed.hpp"
#include "json/reader.hpp"
#include "state/calib.hpp"
#include "state/globals.hpp"

namespace skirmosim::state {

namespace {

// The load's reads in order. Once one refuses, every later read is skipped and the first
// refusal is the load's result, so the order of the calls below decides which message a bad
// ledger gives.
class Reads {
 public:
  // Only a reference is kept, so the JSON tree must outlive this object. In from_json the parsed
  // tree is declared before the Reads and therefore is destroyed after it.
  explicit Reads(const json::Value& root) : root_(root) {}

  const json::Value& root() const { return root_; }
  bool failed() const { return error_.has_value(); }
  // Call this only after failed() has returned true: dereferencing an empty optional is undefined.
  // The optional stays engaged after the move, so failed() still reports true, but the message has
  // been moved out and must not be taken a second time.
  Error take_error() { return std::move(*error_); }

  // `read` returns a Result whose value is stored into `out`.
  template <class T, class F>
  void into(T& out, F&& read) {
    // The callable is not even run once an error is held. This is what makes a long flat list of
    // reads possible without a test after each one.
    if (failed()) return;
    auto r = read();
    if (!r.ok()) {
      // On a refusal `out` keeps the value it had before, so a field may be left unset by a failed
      // load. That does not reach the caller, because from_json returns the error instead of the
      // record.
      error_ = std::move(r).take_error();
      return;
    }
    out = std::move(r).value();
  }
  // `test` returns a Status.
  template <class F>
  void check(F&& test) {
    // Because the test is skipped after a failure, a check may rely on each earlier read having
    // stored its value. clone_check and tower_rate_agreement depend on this.
    if (failed()) return;
    Status s = test();
    if (!s.ok()) error_ = std::move(s).take_error();
  }

  // No key is passed: the type of the field, deduced as L, selects which pick is instantiated. A
  // new law field therefore needs a type of its own that pick can handle, and changing a field's
  // type changes what is read.
  template <class L>
  void law(L& out) {
    into(out, [&] { return pick<L>(root_); });
  }
  // Stores the integer exactly as the ledger writes it, with no unit conversion. A key has two
  // parts, section and entry, or a third that names a member inside the entry, as in
  // PATHFINDING_COSTS and its "road".
  void i32(std::int32_t& out, const LedgerKey& key) {
    into(out, [&] { return int_at(root_, key); });
  }
  // A ledger distance in millitiles, held in subtiles; an overflow is a fault, not a refusal.
  void subtiles(std::int32_t& out, const LedgerKey& key) {
    // The return type is spelled out because the two returns give different types, a Result on
    // refusal and a converted number on success. Lambda deduction would reject that mix.
    into(out, [&]() -> Result<std::int32_t> {
      auto mt = int_at(root_, key);
      if (!mt.ok()) return mt;
      return fixed::millitiles(*mt);
    });
  }
  void flag(bool& out, const LedgerKey& key) {
    into(out, [&] { return boolean(root_, key); });
  }
  // Checks an entry without storing anything in the record. The call inside is qualified with
  // state:: because this member hides the free function of the same name, and an unqualified call
  // would find the member.
  void only(const LedgerKey& key, std::string_view implemented) {
    check([&] { return state::only(root_, key, implemented); });
  }
  // Reads from the globals table and not from root_, yet goes through the same error slot, so a
  // bad table row takes its turn in the order with the ledger's entries.
  void global(std::int32_t& out, std::string_view name) {
    into(out, [&] { return globals_number(name); });
  }

 private:
  const json::Value& root_;
  // Empty while all is well. It is set at most once, since both into and check return early when
  // it holds a value, and nothing resets it.
  std::optional<Error> error_;
};

// The side of the shipped arena's half cell, which the path grid's cell must match.
std::int32_t arena_half_cell() { return Arena::shipped().cell; }

// Texts are matched exactly, so a different case or a stray space falls through to the refusal. A
// new model needs both an enumerator and a line here.
Result<PushModel> read_push_model(const json::Value& root) {
  auto s = string(root, {"collision", "PUSH_MODEL"});
  if (!s.ok()) return std::move(s).take_error();
  if (*s == "mass_weighted") return PushModel::MassWeighted;
  if (*s == "speed_weighted") return PushModel::SpeedWeighted;
  if (*s == "equal_split") return PushModel::EqualSplit;
  return err("PUSH_MODEL " + std::string(*s) + " has no engine implementation");
}

// Follows the same pattern as read_push_model: a failed lookup passes its own error on, while a
// text that was found but matches no model gets the message built at the end.
Result<FootprintModel> read_footprint_model(const json::Value& root) {
  auto s = string(root, {"collision", "BUILDING_FOOTPRINT_MODEL"});
  if (!s.ok()) return std::move(s).take_error();
  if (*s == "collision_radius_circle") return FootprintModel::CollisionRadiusCircle;
  if (*s == "tile_size_override_box") return FootprintModel::TileSizeOverrideBox;
  if (*s == "static_bitmap") return FootprintModel::StaticBitmap;
  return err("BUILDING_FOOTPRINT_MODEL " + std::string(*s) + " unknown");
}

// Ledger texts and enumerators do not correspond by name, so take care when editing:
// "weighted_grid_astar" gives Oracle2026, while GridAStar is chosen by
// "weighted_grid_astar_community". Swapping the two would still load but would select the other
// path model.
Result<PathModel> read_path_model(const json::Value& root) {
  auto s = string(root, {"pathfinding", "ALGORITHM"});
  if (!s.ok()) return std::move(s).take_error();
  if (*s == "lane_flow_with_local_avoidance") return PathModel::LaneSnap;
  if (*s == "weighted_grid_astar_community") return PathModel::GridAStar;
  if (*s == "post2025_diagonal_with_lookahead") return PathModel::DiagonalLookahead;
  if (*s == "weighted_grid_astar") return PathModel::Oracle2026;
  return err("pathfinding.ALGORITHM " + std::string(*s) + " has no engine implementation");
}

// The ledger's cell size is stored nowhere; it is only compared with the arena's. The ledger
// number is in millitiles and the arena cell in subtiles, so it is converted first, and the
// message shows both forms.
Status cell_size(const json::Value& root) {
  auto mt = int_at(root, {"pathfinding", "CELL_SIZE_NATIVE"});
  if (!mt.ok()) return std::move(mt).take_error();
  const std::int32_t st = fixed::millitiles(*mt);
  const std::int32_t cell = arena_half_cell();
  // Equality is exact, with no tolerance. An empty Status is the success value here and in the
  // other checks.
  if (st == cell) return {};
  return err("pathfinding.CELL_SIZE_NATIVE " + std::to_string(*mt) + " is " + std::to_string(st) +
             " subtiles, but the arena half-tile cell is " + std::to_string(cell));
}

// Texts that only a later law read judges pass here; these two are refused before it.
Status full_stop_precheck(const json::Value& root) {
  // A missing or non-text entry is refused here too, so that error is also reported ahead of the
  // values that read_values loads.
  auto s = string(root, {"status", "FULL_STOP_BUFF_IS_STUN"});
  if (!s.ok()) return std::move(s).take_error();
  if (*s == "buff_only")
    return err(
        "status.FULL_STOP_BUFF_IS_STUN = buff_only has no engine implementation (only stun_timer "
        "and stun_timer_speed_and_hit_speed_zero)");
  return {};
}

// The matching law read sits late in read_values. Testing this one text early makes its refusal
// win over a bad number or flag read in between; other texts are left for that later read.
Status pulse_amount_precheck(const json::Value& root) {
  auto s = string(root, {"status", "BUFF_PULSE_AMOUNT"});
  if (!s.ok()) return std::move(s).take_error();
  if (*s == "per_pulse")
    return err("status.BUFF_PULSE_AMOUNT = per_pulse has no engine implementation");
  return {};
}

// Nothing is stored: the ledger must list exactly the implemented triggers, or the load stops with
// a message showing both lists.
Status replan_triggers(const json::Value& root) {
  auto v = at(root, {"pathfinding", "REPLAN_TRIGGERS"});
  if (!v.ok()) return std::move(v).take_error();
  if (!(*v)->is_array())
    return err("calibration.json: pathfinding.REPLAN_TRIGGERS.value is not an array");
  std::vector<std::string> found;
  // An entry that is not a string becomes "?" instead of raising its own error. Since "?" equals
  // neither implemented name, the comparison below must fail, and the odd entry shows up in the
  // message at its position.
  for (const json::Value& e : (*v)->items())
    found.emplace_back(e.is_string() ? *e.as_string() : std::string_view("?"));
  const std::vector<std::string> implemented = {"goal_cell_changed",
                                                "friendly_building_set_changed"};
  // Vector equality compares length and then elements in order. The same two names reversed are
  // refused, as are an empty list and a list that repeats a name.
  if (found == implemented) return {};
  debug::DebugText t;
  t.raw("pathfinding.REPLAN_TRIGGERS ").list(found).raw(" has no engine implementation (only ");
  t.list(implemented).raw(")");
  return err(t.take());
}

// Absent from the ledger, the threshold comes from the globals table. An integer keeps its low
// 32 bits.
Result<std::int32_t> mana_speed_up(const json::Value& root) {
  auto v = at(root, {"match", "MANA_SPEED_UP_WHEN_REMAINING_SECONDS"});
  // The fallback depends only on the lookup failing. An entry that is found but holds no integer
  // is refused below and does not fall back to the table.
  if (!v.ok()) return globals_number("MANA_SPEED_UP_WHEN_REMAINING_SECONDS");
  const auto i = (*v)->as_i64();
  if (!i) return err("MANA_SPEED_UP_WHEN_REMAINING_SECONDS not int");
  // The steps through unsigned types drop the high bits without a range check. For example
  // 4294967356, which is 2^32 + 60, becomes 60, while a value already within 32 bits, such as 60
  // or -1, comes out unchanged.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(*i)));
}

// Only one text is accepted, but the choice is still stored as an enum in the record, unlike the
// entries tested with Reads::only.
Result<TerritoryModel> read_territory_model(const json::Value& root) {
  auto s = string(root, {"arena", "TERRITORY_MODEL"});
  if (!s.ok()) return std::move(s).take_error();
  if (*s == "enemy_tower_no_deploy_rects") return TerritoryModel::EnemyTowerNoDeployRects;
  return err("arena.TERRITORY_MODEL " + std::string(*s) + " has no engine implementation");
}

// Three cases are kept apart: a missing entry is an error, an explicit null is a success with no
// interval, and an integer is a success with that interval.
Result<std::optional<std::int32_t>> repath_interval(const json::Value& root) {
  auto v = at(root, {"pathfinding", "REPATH_INTERVAL_TICKS"});
  if (!v.ok()) return std::move(v).take_error();
  // The empty optional is built by its full type so that the Result is a success that holds "no
  // value", not an error.
  if ((*v)->is_null()) return std::optional<std::int32_t>();
  const auto i = (*v)->as_i64();
  // Out-of-range numbers are refused here and not cut down: 2147483647 is accepted and 2147483648
  // gets the error below. Zero and negative numbers pass this test.
  if (i && *i >= INT32_MIN && *i <= INT32_MAX)
    return std::optional<std::int32_t>(static_cast<std::int32_t>(*i));
  return err("calibration.json: pathfinding.REPATH_INTERVAL_TICKS is neither null nor an i32");
}

// Unit names copied as they stand: duplicates and unknown names are kept, the catalogue judges
// them later.
Result<std::vector<std::string>> unit_list(const json::Value& root, std::string_view section,
                                           std::string_view key, std::string_view member) {
  // Two spellings of one place are built: a dotted one for messages and a slashed one for the
  // lookup. For "spawner", "DEATH_SPAWN_RING" and "units" they are
  // spawner.DEATH_SPAWN_RING.value.units and /spawner/DEATH_SPAWN_RING/value/units. The "value"
  // step is added here, so callers leave it out.
  const std::string path =
      std::string(section) + "." + std::string(key) + ".value." + std::string(member);
  const std::string pointer =
      "/" + std::string(section) + "/" + std::string(key) + "/value/" + std::string(member);
  const json::Value* v = root.pointer(pointer);
  // A missing list and an entry of the wrong type give the same message. An empty array is
  // accepted and yields an empty list.
  if (v == nullptr || !v->is_array()) return err(path + ": a list of unit names is required");
  std::vector<std::string> names;
  names.reserve(v->size());
  for (const json::Value& e : v->items()) {
    const auto s = e.as_string();
    // One entry that is not a string refuses the whole list; no shortened list is returned.
    if (!s) return err(path + ": every entry is a unit name");
    // Each name is copied into a string of its own, because the JSON tree is destroyed when
    // from_json returns while the record lives on.
    names.emplace_back(*s);
  }
  return names;
}

Status clone_check(const std::pair<std::int32_t, std::int32_t>& hp) {
  // The first number is the hitpoints and must be at least 1; the second is the shield and may be
  // 0. So {1, 0} passes, while {0, 0} and {1, -1} are refused.
  if (hp.first > 0 && hp.second >= 0) return {};
  return err("calibration.json: spells.CLONE_HITPOINTS {hitpoints " + std::to_string(hp.first) +
             ", shield " + std::to_string(hp.second) + "} is not a copy's hitpoints");
}

// The tournament-cap rates the table states again must agree with the one the ladder reads.
Status tower_rate_agreement(const Calib& c) {
  struct Rate {
    std::string_view name;
    std::int32_t reference;
  };
  // The reference values are read from the record, so after_cap must already be loaded. The two
  // rows that fill after_cap, the TOWER_LEVEL_AFTER_TOURNAMENTCAP ones, are not listed, since
  // comparing them with themselves would prove nothing.
  const Rate rates[] = {
      {"HITPOINT_INCREASE_PERCENT_PER_KING_LEVEL_AFTER_TOURNAMENTCAP", c.tower_hp_pct.after_cap},
      {"HITPOINT_INCREASE_PERCENT_PER_TOWER_LEVEL_AT_TOURNAMENTCAP", c.tower_hp_pct.after_cap},
      {"HITPOINT_INCREASE_PERCENT_PER_KING_LEVEL_AT_TOURNAMENTCAP", c.tower_hp_pct.after_cap},
      {"DAMAGE_INCREASE_PERCENT_PER_KING_LEVEL_AFTER_TOURNAMENTCAP", c.tower_dmg_pct.after_cap},
      {"DAMAGE_INCREASE_PERCENT_PER_TOWER_LEVEL_AT_TOURNAMENTCAP", c.tower_dmg_pct.after_cap},
      {"DAMAGE_INCREASE_PERCENT_PER_KING_LEVEL_AT_TOURNAMENTCAP", c.tower_dmg_pct.after_cap},
  };
  for (const Rate& rate : rates) {
    auto n = globals_number(rate.name);
    // A row that cannot be read from the table fails the load just as a differing one does, so all
    // six rows have to be present even though their values are not stored.
    if (!n.ok()) return std::move(n).take_error();
    // The rates must be equal, not merely close: with an after_cap of 7, a row of 8 is refused.
    // The loop stops at the first row that differs, so the message names just that one.
    if (*n != rate.reference)
      return err("globals.csv: " + std::string(rate.name) + " = " + std::to_string(*n) +
                 " parts from the one AT/AFTER_TOURNAMENTCAP rate " +
                 std::to_string(rate.reference) +
                 " the tower ladder reads (combat.TOWER_HITPOINT_LADDER)");
  }
  return {};
}

// The flag is not stored, since true is the only value that lets the load go on.
Status hidden_occludes_path(const json::Value& root) {
  auto b = boolean(root, {"hide", "HIDDEN_OCCLUDES_PATH"});
  if (!b.ok()) return std::move(b).take_error();
  if (!*b) return err("hide.HIDDEN_OCCLUDES_PATH = false has no engine implementation (only true)");
  return {};
}

// The record's values, in the ledger's fixed order: constants, flags, lists and all the laws.
void read_values(Reads& r, Calib& c) {
  r.i32(c.tick_ms, {"time", "TICK_MS"});
  r.i32(c.speed_to_subtiles_per_tick, {"time", "SPEED_TO_SUBTILES_PER_TICK"});
  r.flag(c.add_character_range_to_radius, {"targeting", "ADD_CHARACTER_RANGE_TO_RADIUS"});
  // Distances given in millitiles go through subtiles and not i32. Using i32 here would compile
  // just as well, but would leave the field in the wrong unit.
  r.subtiles(c.extra_sight_range_to_crown_towers,
             {"targeting", "EXTRA_SIGHT_RANGE_TO_CROWN_TOWERS"});
  r.subtiles(c.extra_sight_range_to_building, {"targeting", "EXTRA_SIGHT_RANGE_TO_BUILDING"});
  r.subtiles(c.range_extension_to_keep_target,
             {"targeting", "LOGIC_RANGE_EXTENSION_TO_KEEP_TARGET"});
  r.subtiles(c.cancel_hit_from_long_distance_range,
             {"targeting", "LOGIC_CANCEL_HIT_FROM_LONG_DISTANCE_RANGE"});
  {
    // One read yields two fields, so it lands in a temporary and is split afterwards. The two
    // copies run even if the read was refused or skipped, which does no harm because from_json
    // then returns the error and drops the record.
    PreserveTarget p;
    r.into(p, [&] { return preserve_value(r.root()); });
    c.preserve_target_if_hit_started = p.preserve;
    c.preserve_target_scope = p.scope;
  }
  r.law(c.projectile_hold_scope);
  r.flag(c.xpos_based_tower_targeting, {"targeting", "LOGIC_XPOS_BASED_TOWER_TARGETING"});
  r.subtiles(c.melee_range_limit, {"targeting", "MELEE_RANGE_LIMIT"});
  r.i32(c.separation_iterations, {"collision", "SEPARATION_ITERATIONS"});
  r.law(c.goal_target_position);
  r.law(c.flyer_goal_water);
  r.law(c.flyer_goal_buildings);
  // The field is an optional, so it takes the general form with its own helper; i32 could not
  // express the null case.
  r.into(c.repath_interval_ticks, [&] { return repath_interval(r.root()); });
  // The six costs are members of one ledger entry, each read by its own three-part key, so each
  // needs to be present and an integer.
  r.i32(c.path_cost_default, {"pathfinding", "PATHFINDING_COSTS", "default"});
  r.i32(c.path_cost_road, {"pathfinding", "PATHFINDING_COSTS", "road"});
  r.i32(c.path_cost_blocked, {"pathfinding", "PATHFINDING_COSTS", "blocked"});
  r.i32(c.path_cost_water, {"pathfinding", "PATHFINDING_COSTS", "water"});
  r.i32(c.path_cost_building, {"pathfinding", "PATHFINDING_COSTS", "building"});
  r.i32(c.path_cost_heuristic, {"pathfinding", "PATHFINDING_COSTS", "defaultheuristic"});
  r.subtiles(c.waypoint_arrive_radius, {"pathfinding", "WAYPOINT_ARRIVE_RADIUS"});
  r.law(c.waypoint_arrive_rule);
  r.law(c.occluded_cells);
  r.law(c.heuristic_form);
  r.law(c.tie_break);
  r.law(c.path_search);
  r.law(c.jump_water_hop);
  r.law(c.jump_landing_contact);
  r.law(c.death_damage_tick);
  r.law(c.ladder_end_route);
  r.law(c.fly_direct_paths);
  r.law(c.held_facing);
  r.law(c.doomed_own_update);
  r.law(c.struck_contact_order);
  r.law(c.kamikaze_death_contact);
  r.law(c.knocked_doomed_avoidance);
  r.law(c.avoidance_obstacle_tag);
  r.i32(c.mana_regen_ms_1x, {"match", "MANA_REGEN_MS_1X"});
  r.i32(c.mana_regen_ms_2x, {"match", "MANA_REGEN_MS_2X"});
  // The 3x field is filled from the entry named for overtime, not from one ending in 3X as the
  // hand refill below is.
  r.i32(c.mana_regen_ms_3x, {"match", "MANA_REGEN_MS_OVERTIME"});
  r.i32(c.mana_triple_after_overtime_s, {"match", "MANA_TRIPLE_AFTER_OVERTIME_S"});
  // The array is indexed by rate step: 0 holds the 1X time, 1 the 2X time and 2 the 3X time. Code
  // that indexes it relies on this order.
  r.i32(c.hand_refill_ms[0], {"match", "HAND_REFILL_MS_1X"});
  r.i32(c.hand_refill_ms[1], {"match", "HAND_REFILL_MS_2X"});
  r.i32(c.hand_refill_ms[2], {"match", "HAND_REFILL_MS_3X"});
  r.i32(c.start_mana, {"match", "START_MANA"});
  r.i32(c.max_mana, {"match", "MAX_MANA"});
  r.i32(c.king_activate_time_ms, {"match", "KING_ACTIVATE_TIME_MS"});
  r.i32(c.battle_start_cooldown_ms, {"match", "LOGIC_BATTLE_START_COOLDOWN_MS"});
  r.i32(c.regular_time_s, {"match", "REGULAR_TIME_S"});
  r.i32(c.overtime_s, {"match", "OVERTIME_S"});
  r.flag(c.three_crown_instant_win, {"match", "THREE_CROWN_INSTANT_WIN"});
  r.law(c.overtime_tiebreak);
  r.law(c.attract_base);
  r.law(c.attract_while_held);
  r.law(c.centre_lane_frame);
  r.i32(c.deploy_lockout_ticks, {"match", "DEPLOY_LOCKOUT_TICKS"});
  r.law(c.tick_order);
  r.law(c.dying_unit_visibility);
  r.law(c.placement_snap_even);
  r.law(c.placement_illegal_tap);
  r.law(c.relocation_tie_order);
  r.law(c.placement_tap_snap);
  r.law(c.placement_troop_tower_taps);
  r.law(c.placement_tower_tap_push);
  r.law(c.placement_live_bottle_taps);
  r.law(c.placement_troop_building_taps);
  r.law(c.placement_spell_as_deploy_taps);
  r.law(c.hook_buildings);
  r.law(c.hook_landing);
  r.law(c.attract_onset);
  r.law(c.retarget_wait_while_held);
  r.law(c.retarget_wait_reach_loss);
  r.law(c.pass_kill_chase);
  r.law(c.clone_copy_deploy);
  r.law(c.scheduled_unit_first_update);
  r.law(c.illegal_spell_tap);
  r.law(c.illegal_troop_tap);
  r.law(c.attacking_unit_movement);
  r.law(c.hovering_water_rule);
  r.law(c.hide_rise_law);
  r.law(c.area_buff_source_binding);
  r.law(c.card_values);
  // CardValue parses both of these from the ledger itself. Going through into keeps any error it
  // returns in its place in the order.
  r.into(c.card_value_overrides, [&] { return CardValue::list_from_ledger(r.root()); });
  r.into(c.card_values_table, [&] { return CardValue::table_from_ledger(r.root()); });
  r.law(c.attack_facing);
  r.law(c.projectile_step);
  r.law(c.range_projectile);
  r.law(c.projectile_y_offset);
  r.law(c.projectile_collisions);
  r.law(c.random_delay_stream);
  r.law(c.custom_first_projectile);
  r.law(c.multiple_projectiles);
  r.law(c.multiple_targets);
  r.law(c.deploy_projectile);
  r.law(c.spawn_projectile);
  r.law(c.non_homing_aim);
  r.law(c.doomed_target_drop);
  r.law(c.doomed_drop_swing);
  r.law(c.doomed_lane_tower);
  r.law(c.chase_drop_range);
  r.law(c.chase_hold_past_limit);
  r.law(c.knocked_target_hold);
  r.law(c.slap_flight_targetability);
  r.law(c.chase_drop_knocked);
  r.law(c.chase_drop_walking_away);
  r.law(c.leaping_unit_targetability);
  r.law(c.minimum_range);
  r.law(c.variable_damage_walk_reach);
  r.law(c.held_unit_contact);
  r.law(c.held_unit_avoidance);
  r.law(c.target_rank_distance);
  r.law(c.equal_distance_tie);
  r.law(c.first_tower_pick);
  r.law(c.fallen_lane_tower_pick);
  r.into(c.tower_cancel_range, [&] { return tower_cancel_value(r.root()); });
  r.law(c.hit_beyond_cancel_range);
  r.law(c.launch_beyond_cancel_range);
  r.law(c.doomed_set_shots);
  r.law(c.death_spawn_route);
  r.law(c.death_spawn_segment);
  r.law(c.deploying_heading);
  r.law(c.variable_damage);
  r.law(c.load_first_hit);
  r.law(c.load_first_hit_leave);
  r.law(c.attack_pushback);
  r.law(c.attack_combo);
  r.law(c.combo_pushback);
  r.law(c.special_hook);
  r.law(c.hook_drag_route);
  r.law(c.waiting_heading);
  r.law(c.zero_step_waypoint_test);
  r.law(c.avoidance_drop_segment);
  r.law(c.samepath_segment);
  r.law(c.release_timing);
  r.law(c.emission_water_turn);
  r.law(c.spawn_area_object_scope);
  r.law(c.death_spawn_projectile);
  r.law(c.deploy_area_effect);
  r.law(c.deploy_area_effect_deploy_time);
  r.law(c.post_kill_wait);
  // The two unit lists and the tick count are members of the same entry. The lists go through
  // unit_list, which does not test the names against known units.
  r.into(c.post_kill_wait_units,
         [&] { return unit_list(r.root(), "combat", "POST_KILL_RETARGET_WAIT", "units"); });
  r.i32(c.post_kill_wait_ticks, {"combat", "POST_KILL_RETARGET_WAIT", "ticks"});
  r.into(c.post_kill_wait_override_units, [&] {
    return unit_list(r.root(), "combat", "POST_KILL_RETARGET_WAIT", "attack_finish_override_units");
  });
  r.law(c.dash_attack);
  r.law(c.dash_first_sight_trigger);
  r.law(c.dash_pushback);
  r.law(c.summon_fuse_start);
  r.law(c.child_area_birth);
  r.law(c.own_side_area_scope);
  r.law(c.strike_timer_leftover);
  r.law(c.strike_hp_rank);
  r.law(c.strike_reach);
  r.law(c.strike_area_end);
  r.law(c.roll_first_step);
  r.law(c.evo_copy_point);
  r.law(c.evo_copy_count);
  r.law(c.ring_creation_order);
  r.law(c.life_state_wake_reach);
  r.law(c.life_state_wake_targets);
  r.law(c.action_spawner_spawn_speed);
  r.law(c.spawn_spawner_spawn_speed);
  r.law(c.life_state_first_update);
  r.law(c.life_state_wave_point);
  r.law(c.life_state_first_look_aim);
  r.law(c.life_state_aim_repick);
  r.law(c.ability_unit_first_update);
  r.law(c.waited_press_cast);
  r.into(c.dash_chain_cooldown_ms, [&] { return dash_chain_cooldown(r.root()); });
  r.law(c.dash_chain_end);
  r.law(c.dash_chain_attack_cycle);
  r.law(c.dash_chain_pending);
  r.law(c.damage_reduction);
  r.law(c.idle_buff);
  r.law(c.invisibility);
  r.law(c.production_rate);
  r.flag(c.stun_pauses_production, {"economy", "STUN_PAUSES_PRODUCTION"});
  r.law(c.mana_for_opponent_unit);
  r.law(c.omit_from_starting_hand);
  r.law(c.interval_start_origin);
  r.law(c.rider_deploy);
  r.law(c.rider_targetable);
  r.law(c.deprioritized_target_buff);
  r.law(c.explicit_offsets_frame);
  r.law(c.attack_select_moment);
  r.law(c.attack_select_range);
  r.law(c.variant_trigger_compare);
  r.law(c.apply_buff_before_damage);
  r.law(c.buff_death_spawn_deploy);
  r.law(c.buff_death_spawn_level);
  r.law(c.buff_death_spawn_point);
  r.law(c.crown_per_hit_scaling);
  r.law(c.area_spawned_area_start);
  r.law(c.area_projectile_ignore_buildings);
  r.law(c.strike_due);
  r.law(c.enchant_collect_delay_origin);
  r.law(c.enchant_launch_delay);
  r.law(c.enchant_pick_reach);
  r.law(c.enchant_pick_order);
  r.law(c.enchant_slots);
  r.law(c.enchant_empty_pick);
  r.law(c.enchant_cooldown_origin);
  r.law(c.enchant_stun_at_pick);
  r.law(c.enchant_bonus_attacks);
  r.law(c.enchant_bonus_level);
  r.law(c.enchant_multiplier);
  r.law(c.enchant_splash_bonus);
  r.law(c.enchant_crown_bonus);
  r.law(c.enchant_instigator_death);
  r.law(c.enchant_buff_range_check);
  r.law(c.reflect_attack);
  r.law(c.transform_compare);
  r.law(c.transform_timing);
  r.law(c.transform_attack_state);
  r.law(c.transform_redeploy);
  r.law(c.fall_grounding);
  r.law(c.cage_captive_shots);
  r.law(c.load_first_hit_kill_wait);
  r.law(c.shot_at_hiding_building);
  r.law(c.dash_chain_immunity);
  r.law(c.ghost_pair_first_frame);
  r.law(c.evo_chain_hop_wait);
  r.law(c.attract_water_edge);
  r.law(c.cast_hold_heading);
  r.law(c.death_bomb_timing_scope);
  r.law(c.chase_drop_measure);
  r.law(c.load_timer_target_loss);
  r.law(c.hook_release);
  r.law(c.snipe_repick);
  r.law(c.jump_landing_scope);
  r.law(c.held_waypoint_test);
  r.law(c.spectral_first_update);
  r.law(c.scan_reach);
  r.law(c.dismount_leap_step);
  r.law(c.dismount_hop_water);
  r.law(c.dismount_mount_birth);
  r.law(c.clone_offset);
  r.law(c.spectral_birth_point);
  r.law(c.clone_hold_deploy);
  r.law(c.timed_jump_blow_stop);
  r.law(c.first_hit_buff_countdown);
  r.law(c.line_centre_search);
  r.law(c.cage_release_scan);
  r.law(c.guard_charge_step);
  r.law(c.siege_reset_hold);
  r.law(c.death_ring_direction);
  r.law(c.dismount_mount_acquire);
  r.law(c.death_bomb_avoidance);
  r.law(c.ramp_grace_move);
  r.law(c.ramp_stun_restart);
  r.law(c.dismount_mount_hold_body);
  r.law(c.knocked_lost_target);
  r.law(c.slap_flight_sight_hold);
  r.law(c.death_blow_victim_reap);
  r.law(c.combo_step_offset);
  r.law(c.doomed_read_in_pass);
  r.law(c.net_cast_window);
  r.law(c.attract_contact_mean);
  r.law(c.tomb_monster_step_scope);
  r.law(c.tomb_press_spawn_first_update);
  r.law(c.dash_range_target_point);
  r.law(c.hero_tomb_emission_nudge);
  r.law(c.dash_chain_aim);
  r.law(c.kamikaze_launch_pass);
  r.law(c.straight_shot_building_reach);
  r.law(c.press_route);
  r.law(c.spin_begin);
  r.law(c.line_frame);
  r.law(c.troop_relocation_tie_order);
  r.law(c.first_step_dying_contact);
  r.law(c.chain_landed_body);
  r.law(c.chase_rescan_pass_over);
  r.law(c.direct_hit_buff_countdown);
  r.law(c.soul_point_base);
  r.law(c.walking_keep_reach);
  r.law(c.net_initial_cooldown);
  r.law(c.chase_hold_scope);
  r.law(c.warp_hiding);
  r.law(c.lost_target_swing);
  r.law(c.evo_chain_shot_launch);
  r.law(c.action_group_spawn_order);
  r.law(c.evo_chain_hop_reach);
  r.law(c.deflect_contact);
  r.law(c.deflect_stay_time);
  r.law(c.held_shot_test);
  r.law(c.held_press_route);
  r.law(c.thrown_unit_death_blow);
  r.law(c.spectral_parent_blocker);
  r.law(c.heal_pulse_landing);
  r.law(c.recoil_route);
  r.law(c.ladder_path_request);
  r.law(c.soul_offset_rounding);
  r.law(c.far_shot_select_moment);
  r.law(c.evo_chain_hop_first_step);
  r.law(c.launch_beyond_position);
  r.law(c.net_launch);
  r.law(c.line_lane);
  r.law(c.death_bomb_obstacle);
  r.law(c.troop_lifetime);
  r.law(c.parry_hits);
  r.law(c.parry_pick);
  r.law(c.parry_self);
  r.law(c.parry_cooldown_start);
  r.law(c.parry_ready_at);
  r.law(c.sub_actions_delay);
  r.law(c.sub_tick_delay_rounding);
  r.law(c.team_y_direction);
  r.law(c.scheduled_spawn_invalid_point);
  r.law(c.relative_spawn_offset);
  r.law(c.death_fuse_start);
  r.law(c.rider_offset_law);
  r.law(c.rider_dismount_point);
  r.law(c.clone_level);
  r.law(c.clone_copy_buffs);
  r.law(c.clone_death_spawns);
  r.i32(c.clone_hitpoints.first, {"spells", "CLONE_HITPOINTS", "hitpoints"});
  r.i32(c.clone_hitpoints.second, {"spells", "CLONE_HITPOINTS", "shield"});
  // Both halves have to be read before this test. If either read is refused the test is skipped,
  // so its message quotes only numbers that came from the ledger.
  r.check([&] { return clone_check(c.clone_hitpoints); });
  r.law(c.air_to_ground_window);
  r.i32(c.projectile_speed_to_subtiles_per_tick, {"time", "PROJECTILE_SPEED_TO_SUBTILES_PER_TICK"});
  r.law(c.crown_rounding);
  r.law(c.aoe_hit_test);
  r.law(c.crown_tower_spell_reach);
  r.law(c.barrage_reach);
  r.law(c.building_spell_reach);
  r.law(c.spell_as_deploy_launch);
  r.law(c.rolling_hit_shape);
  r.law(c.spawning_spell_water);
  r.law(c.knock_law);
  r.law(c.knock_stacking);
  // This length is kept as the ledger's own number, as is the rolling contact radius further down.
  // Switching either to subtiles would rescale the value for the code that uses it.
  r.i32(c.max_pushback_length, {"pathfinding", "MAX_PUSHBACK_LENGTH"});
  r.i32(c.knock_duration_ms, {"knockback", "DURATION_MS"});
  r.law(c.knock_zero_vector);
  r.law(c.knock_attack_reset);
  r.law(c.push_load_timer);
  r.flag(c.knock_affects_deploying, {"knockback", "AFFECTS_DEPLOYING_UNITS"});
  r.law(c.knock_direction_rolling);
  r.law(c.projectile_spawn_formation);
  r.i32(c.knock_rolling_contact_radius, {"knockback", "ROLLING_CONTACT_RADIUS"});
  r.law(c.stun_attack_timer);
  r.flag(c.stun_retarget_on_resume, {"status", "STUN_RETARGET_ON_RESUME"});
  r.law(c.stun_clears_target);
  r.law(c.resume_retarget_windup);
  r.law(c.retarget_progress);
  r.law(c.corpse_switch_reach);
  r.law(c.buff_expiry);
  r.law(c.same_buff_reapply);
  r.law(c.buff_speed_composition);
  r.law(c.hit_speed_buff);
  // The text "buff_only" does not get this far: full_stop_precheck has already refused it, and the
  // read is then skipped. The next line stands in the same relation to pulse_amount_precheck and
  // "per_pulse".
  r.law(c.full_stop_buff_is_stun);
  r.law(c.buff_pulse_amount);
  r.law(c.buff_pulse_timing);
  r.law(c.target_buff_on_splash);
  r.law(c.pulsing_area_effect);
  r.into(c.pulsing_area_offsets, [&] { return pulsing_area_offsets(r.root()); });
  r.law(c.stomp_schedule);
  r.flag(c.stun_pauses_deploy, {"status", "STUN_PAUSES_DEPLOY_TIMER"});
  r.flag(c.stun_pauses_building_lifetime, {"status", "STUN_PAUSES_BUILDING_LIFETIME"});
  r.flag(c.stun_pauses_king_activation, {"status", "STUN_PAUSES_KING_ACTIVATION"});
  r.flag(c.hide_starts_hidden, {"hide", "STARTS_HIDDEN"});
  r.law(c.hide_rise_trigger);
  r.flag(c.hide_targetable_while_rising, {"hide", "TARGETABLE_WHILE_RISING"});
  r.flag(c.hide_hidden_immune, {"hide", "HIDDEN_IMMUNE_TO_DAMAGE"});
  r.law(c.hide_delay_meaning);
  r.law(c.spawner_first_wave);
  r.law(c.spawner_start_time_origin);
  r.law(c.spawner_pause_anchor);
  r.law(c.spawner_timer_leftover);
  r.law(c.death_spawn_at_emission);
  r.into(c.death_spawn_at_emission_units,
         [&] { return unit_list(r.root(), "spawner", "DEATH_SPAWN_AT_EMISSION_POINT", "units"); });
  r.law(c.spawner_spawn_point);
  r.flag(c.spawner_stun_pauses, {"spawner", "STUN_PAUSES_SPAWNER"});
  r.law(c.death_spawn_radius_default);
  r.law(c.death_spawn_deploy_default);
  r.law(c.spawner_emission_timing);
  r.law(c.spawner_spawned_deploy_time);
  r.law(c.lifetime_hp_decay);
  r.law(c.charge_range_unit);
  r.law(c.charge_accumulator);
  r.law(c.charge_multiplier_meaning);
  r.law(c.charge_progress_on_stop);
  r.flag(c.charge_reset_on_attack, {"charge", "RESET_ON_ATTACK"});
  r.flag(c.charge_reset_on_stun, {"charge", "RESET_ON_STUN"});
  r.flag(c.charge_reset_on_knockback, {"charge", "RESET_ON_KNOCKBACK"});
  r.flag(c.charge_reset_on_retarget, {"charge", "RESET_ON_RETARGET"});
  r.law(c.charge_special_level_scaling);
  r.law(c.tower_ladder);
  r.i32(c.tower_ladder_cap_level, {"combat", "TOWER_HITPOINT_LADDER", "cap_level"});
  r.global(c.tower_hp_pct.king, "HITPOINT_INCREASE_PERCENT_PER_KING_LEVEL");
  r.global(c.tower_hp_pct.princess, "HITPOINT_INCREASE_PERCENT_PER_TOWER_LEVEL");
  // One table row supplies the rate past the cap for hitpoints, and a second one below does so for
  // damage. tower_rate_agreement later holds three further rows to each of them.
  r.global(c.tower_hp_pct.after_cap,
           "HITPOINT_INCREASE_PERCENT_PER_TOWER_LEVEL_AFTER_TOURNAMENTCAP");
  // The king tower's damage rate is the ledger's; the table's own rate is not used.
  r.i32(c.tower_dmg_pct.king, {"combat", "KING_DAMAGE_PERCENT_PER_LEVEL"});
  r.global(c.tower_dmg_pct.princess, "DAMAGE_INCREASE_PERCENT_PER_TOWER_LEVEL");
  r.global(c.tower_dmg_pct.after_cap,
           "DAMAGE_INCREASE_PERCENT_PER_TOWER_LEVEL_AFTER_TOURNAMENTCAP");
  r.law(c.formation_layout);
  r.law(c.formation_deploy_stagger);
  r.law(c.formation_stagger_wait);
  r.law(c.formation_ground_y_clamp);
  r.law(c.formation_ground_deploy_point);
  // This value comes from the globals table and not the ledger, so the lambda captures nothing and
  // no key is passed.
  r.into(c.lane_id_based_deploy_sequence, [] { return globals_bool(); });
  r.law(c.attack_range_rule);
  r.law(c.attack_cycle);
  r.law(c.charged_hit_timing);
  r.law(c.projectile_launch);
  r.law(c.launch_past_target);
  r.law(c.death_spawn_layout);
  r.law(c.death_spawn_ring_order);
  r.law(c.death_ring_axis);
  r.law(c.container_burst_push);
  r.law(c.death_spawn_pushback);
  r.law(c.death_slide_aim);
  r.law(c.death_slide_birth);
  r.law(c.death_slide_stop);
  r.law(c.kamikaze_time);
  r.law(c.death_bomb_spawn_timing);
  r.law(c.death_pushback);
  r.law(c.troop_death_pushback);
  r.law(c.spawned_unit_acquire_delay);
  r.law(c.spawned_first_step);
  r.law(c.first_step_dying);
  r.law(c.death_ring);
  r.into(c.death_ring_units,
         [&] { return unit_list(r.root(), "spawner", "DEATH_SPAWN_RING", "units"); });
  r.law(c.spawn_pathfind);
  r.flag(c.spawn_pathfind_reach_from_speed,
         {"pathfinding", "LOGIC_SPAWN_PATHFIND_REACHED_RADIUS_FROM_SPEED"});
  r.law(c.spawn_pathfind_start);
  r.law(c.spawn_pathfind_step);
  r.law(c.spawn_pathfind_body);
  r.law(c.morph_birth_drain);
  r.law(c.spawn_pathfind_destination);
}

}  // namespace

// Returns either a complete record or one error, not a partly filled record. The record is a local
// variable, so a refusal discards whatever was already stored in it.
Result<Calib> Calib::from_json(std::string_view text) {
  auto parsed = json::parse(text);
  // A parse failure returns at once, before a Reads exists, because there is no tree to read from.
  if (!parsed.ok()) return err("calibration.json: " + parsed.error());
  const json::Value& root = *parsed;

  Calib c;
  Reads r(root);
  // The three model choices come first, so an unknown model is reported ahead of a wrong number
  // anywhere else in the ledger.
  r.into(c.push_model, [&] { return read_push_model(root); });
  r.into(c.footprint_model, [&] { return read_footprint_model(root); });
  r.into(c.path_model, [&] { return read_path_model(root); });
  r.i32(c.diag_num, {"pathfinding", "DIAGONAL_COST_RATIO", "num"});
  r.i32(c.diag_den, {"pathfinding", "DIAGONAL_COST_RATIO", "den"});
  r.check([&] { return cell_size(root); });
  // Fixed modes: each entry has one implemented text.
  r.only({"pathfinding", "PATH_NODE_ENCODING"}, "row_major_36_goal_first_centre_plus_250");
  // These calls leave no trace in the record. They stop a ledger that asks for another behaviour
  // from loading as if it had been honoured.
  r.only({"pathfinding", "PATH_GOAL_RULE"}, "first_cell_within_range_plus_own_collision_radius");
  r.only({"pathfinding", "OCCLUSION_MODEL"},
         "halfopen_aabb_collision_radius_no_mover_pad_goal_exempt");
  r.only({"pathfinding", "WATER_RULE_GROUND"}, "impassable");
  r.only({"movement", "HEADING_LAW"}, "norm256_floored_isqrt_pre_move");
  r.only({"movement", "POSITION_ROUNDING"}, "truncate_toward_zero_per_axis_no_carry");
  r.only({"movement", "STOMP_SPEED_RULE"}, "speed_times_stop_plus_wait_over_stop");
  r.only({"movement", "DEPLOY_TIMING"}, "spawn_anchored_full_first_step");
  // Both prechecks must stay ahead of read_values. Moved after it, they would no longer decide
  // which message is given when an earlier value in that long list is bad as well.
  r.check([&] { return full_stop_precheck(root); });
  r.check([&] { return pulse_amount_precheck(root); });
  r.only({"status", "BUFF_STACKING"}, "one_slot_per_buff_row");
  r.only({"spells", "AREA_DAMAGE_WITHOUT_HIT_FLAGS"}, "inert");
  r.only({"spells", "CLONE_HOLD_TARGETS"}, "both");
  r.only({"spells", "CLONE_COPY_STATE"}, "fresh");
  r.only({"spells", "MULTI_CATCH_RANKING"}, "repick_each_catch");
  r.only({"spells", "COUNT_TIER_RULE"}, "by_count");
  r.only({"spells", "SELECTOR_REACH"}, "radius_plus_target_radius");
  r.only({"spells", "TARGET_FILTER_ABSENT_FLAG"}, "absent_means_not_filtered");
  r.only({"movement", "CONTACT_DOMAIN"}, "isolated_unit_only");
  r.check([&] { return replan_triggers(root); });
  r.into(c.mana_speed_up_remaining_s, [&] { return mana_speed_up(root); });
  r.into(c.territory_model, [&] { return read_territory_model(root); });
  // The same Reads is handed on, so a refusal above makes this whole call store nothing, and a
  // refusal inside it skips the checks below.
  read_values(r, c);
  // Has to follow read_values, which loads the after_cap rates being compared. Placed earlier, it
  // would test the table against values not yet read.
  r.check([&] { return tower_rate_agreement(c); });
  r.check([&] { return hidden_occludes_path(root); });
  // This second group of fixed texts comes after the values, so a ledger with both a bad number
  // and a bad text here reports the number.
  r.only({"spells", "LAUNCH_POINT"}, "caster_king_tower_centre");
  r.only({"spells", "WAVE_AREA_MODEL"}, "single_disc_one_hit_per_wave");
  r.only({"spells", "ONE_SHOT_AREA_EFFECT_APPLICATION"}, "first_update_only");
  r.only({"knockback", "WATER_RESOLUTION"}, "eject_to_nearest_land");
  r.only({"spawner", "LIMIT_RULE"}, "skip_unit_keep_cadence");
  r.only({"combat", "KAMIKAZE_DEATH"}, "at_fire");
  r.only({"placement", "SPAWN_PATHFIND_TERRITORY"}, "anywhere_but_water");
  r.only({"spawner", "SPAWN_AREA_OBJECT_TIMING"}, "on_surfacing_tick");
  r.only({"economy", "PRODUCTION_AT_CAP"}, "held_reload_on_release");
  r.only({"economy", "PRODUCTION_OVERFLOW"}, "clamped_remainder_lost");
  r.only({"economy", "MANA_ON_DEATH_TRIGGER"}, "any_death");
  r.only({"spawner", "SPAWN_TO_LOCATION_OFFSET"}, "half_tiles_owner_forward_unrotated");
  r.only({"rider", "POSITION"}, "mount_previous_tick_position");
  r.only({"rider", "DIES_WITH_MOUNT"}, "same_tick_full_hp");
  r.only({"match", "MIRROR_COST_RULE"}, "copied_elixir_plus_own_elixir");
  r.only({"match", "MIRROR_PLACEMENT"}, "copied_card_rule");
  r.only({"match", "MIRROR_RECORD"}, "last_non_mirror_play");
  r.only({"match", "MIRROR_LEVEL_BEYOND_MAX"}, "refuse_play");
  r.only({"match", "MIRROR_OF_VARIANT"}, "played_form");
  r.only({"match", "VARIANT_ELIXIR_MOMENT"}, "command");
  r.only({"enchant", "PICK_FILTER"}, "own_troops_unenchanted");
  r.only({"enchant", "ON_BUFF_PAUSE"}, "none");
  r.only({"transform", "ENTITY_CONTINUITY"}, "same_entity_keep_hp");
  r.only({"transform", "ACT_DURING_DELAY"}, "acts_normally");
  r.only({"lifetime", "DRAIN_BASE_AFTER_TRANSFORM"}, "max_hp");
  // Kept last so that validate can test fields against each other on a fully loaded record. Fields
  // added to the load should be read above this line, or validate will see them unset.
  r.check([&] { return c.validate(); });
  // The one place where a held refusal leaves the sequence. The test must come before take_error,
  // which may be called only when an error is present.
  if (r.failed()) return r.take_error();
  return c;
}

}  // namespace skirmosim::state
