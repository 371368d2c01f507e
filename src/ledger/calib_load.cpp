/*
 * Builds a Calib from the parsed calibration ledger, and tests whether an existing Calib could
 * have come from such a load. calib_from_tree sends a single Reads object through a long, ordered
 * list of steps: models, modes with one accepted text, laws, values, cross-checks and finally
 * validate(). The first refusal is kept, the later steps do nothing, and that refusal is the
 * result. Most values come from the ledger tree, and some rates and a flag from the globals table.
 * Calib::check_as_read works on a finished record instead, applying the same limits and comparing
 * the globals-based members with the table again.
 */
#include <string>
#include <utility>
#include <vector>

#include "core/debug.hpp"
#include "core/fixed.hpp"
#include "json/reader.hpp"
#include "ledger/calib.hpp"
#include "ledger/calib_tree.hpp"
#include "ledger/globals.hpp"

namespace skirmosim::state {

namespace {

// A ledger distance in millitiles is held in subtiles in 32 bits.
constexpr std::int32_t MILLITILE_LIMIT = INT32_MAX / fixed::SUBTILE_PER_MILLITILE;

// The load's reads in order. Once one refuses, every later read is skipped and the first
// refusal is the load's result, so the order of the calls below decides which message a bad
// ledger gives.
class Reads {
 public:
  // Keeps a reference, not a copy, so the tree must outlive this object.
  explicit Reads(const json::Value& root) : root_(root) {}

  const json::Value& root() const { return root_; }
  bool failed() const { return error_.has_value(); }
  // Call only when failed() is true: the optional is dereferenced without a test. The error is
  // moved out, but the optional stays set, so failed() still answers true.
  Error take_error() { return std::move(*error_); }

  // `read` returns a Result whose value is stored into `out`.
  template <class T, class F>
  void into(T& out, F&& read) {
    // When skipped, `read` isn't called and `out` keeps what it had.
    if (failed()) return;
    auto r = read();
    if (!r.ok()) {
      error_ = std::move(r).take_error();
      return;
    }
    // Reached only on success, so a refused read leaves `out` unchanged too.
    out = std::move(r).value();
  }
  // `test` returns a Status.
  template <class F>
  void check(F&& test) {
    // A test may rely on values read by earlier steps: it runs only if all of them succeeded. It
    // therefore has to be placed after the reads it depends on.
    if (failed()) return;
    Status s = test();
    if (!s.ok()) error_ = std::move(s).take_error();
  }

  // One untyped read for every law: a typed one each would be some three hundred copies.
  template <class L>
  void law(L& out) {
    // The law goes through its byte so that one function can serve all law types. Starting from
    // the present value matters: if the read is skipped or refused, the same byte is cast back and
    // `out` doesn't change.
    auto i = static_cast<std::uint8_t>(out);
    variant(i, law_info<L>);
    out = static_cast<L>(i);
  }
  void variant(std::uint8_t& out, const LawInfo& law) {
    into(out, [&] { return pick_variant(root_, law); });
  }
  void i32(std::int32_t& out, const LedgerKey& key) {
    into(out, [&] { return int_at(root_, key); });
  }
  // A ledger distance in millitiles, held in subtiles; one past the 32-bit range in subtiles is
  // refused, since an edited ledger is outside input.
  void subtiles(std::int32_t& out, const LedgerKey& key) {
    // The return type is spelled out because the branches return different types: an error, the
    // Result of int_at and a plain number.
    into(out, [&]() -> Result<std::int32_t> {
      auto mt = int_at(root_, key);
      if (!mt.ok()) return mt;
      // Tested before the conversion, so the multiplication can't overflow. The limit is a
      // quotient rounded down, so the limit times the factor is still at most INT32_MAX, and its
      // negative fits as well.
      if (*mt < -MILLITILE_LIMIT || *mt > MILLITILE_LIMIT)
        return err("calibration.json: " + key.path() + " " + std::to_string(*mt) +
                   " millitiles passes the 32-bit range in subtiles");
      return fixed::millitiles(*mt);
    });
  }
  void flag(bool& out, const LedgerKey& key) {
    into(out, [&] { return boolean(root_, key); });
  }
  void only(const LedgerKey& key, std::string_view implemented) {
    // The qualifier is needed: a bare `only` would find this member function and not the one in
    // the namespace. Nothing is stored, as the record has no member for these modes.
    check([&] { return state::only(root_, key, implemented); });
  }
  // Takes its number from the globals table and doesn't look at the ledger tree, but it obeys the
  // same skip after a refusal.
  void global(std::int32_t& out, std::string_view name) {
    into(out, [&] { return globals_number(name); });
  }

 private:
  const json::Value& root_;
  // Empty as long as no step has refused; set at most once, since into and check return early
  // afterwards.
  std::optional<Error> error_;
};

// The side of the shipped arena's half cell, which the path grid's cell must match.
std::int32_t arena_half_cell() { return Arena::shipped().cell; }

}  // namespace

// The position of a text in `variants` is the model's code: read_model casts the index to the
// enum, so "speed_weighted" at index 1 becomes PushModel code 1. The entries must keep the enum's
// order, and their number must match the count of 3 given to PushModelCodec in the JSON codec.
template <>
struct LedgerModel<PushModel> {
  static constexpr std::string_view name = "PushModel";
  static constexpr LedgerKey key{"collision", "PUSH_MODEL"};
  static constexpr LawVariant variants[] = {{"mass_weighted"}, {"speed_weighted"}, {"equal_split"}};
  static constexpr PushModel shipped = PushModel::MassWeighted;
};

// Here too the index of the text becomes the enum value, so a new footprint goes where its
// enumerator stands.
template <>
struct LedgerModel<FootprintModel> {
  static constexpr std::string_view name = "FootprintModel";
  static constexpr LedgerKey key{"collision", "BUILDING_FOOTPRINT_MODEL"};
  static constexpr LawVariant variants[] = {
      {"collision_radius_circle"}, {"tile_size_override_box"}, {"static_bitmap"}};
  static constexpr FootprintModel shipped = FootprintModel::CollisionRadiusCircle;
};

template <>
struct LedgerModel<PathModel> {
  static constexpr std::string_view name = "PathModel";
  static constexpr LedgerKey key{"pathfinding", "ALGORITHM"};
  // Four texts for codes 0 to 3, as PathModelCodec accepts: "weighted_grid_astar" is index 3.
  // Moving an entry would give a ledger text another model without any error.
  static constexpr LawVariant variants[] = {{"lane_flow_with_local_avoidance"},
                                            {"weighted_grid_astar_community"},
                                            {"post2025_diagonal_with_lookahead"},
                                            {"weighted_grid_astar"}};
  static constexpr PathModel shipped = PathModel::Oracle2026;
};

namespace {

// A model selected as a law is; a text it does not know is refused as "<named> <text> <why>".
template <class M>
Result<M> read_model(const json::Value& root, std::string_view named, std::string_view why) {
  auto s = string(root, model_info<M>.key);
  // An absent entry or one that isn't a text keeps the error of the lookup, which is separate from
  // the message for an unknown text below.
  if (!s.ok()) return std::move(s).take_error();
  auto i = select_variant(model_info<M>, *s);
  // The error from select_variant is dropped for one worded by the caller. An unknown push model
  // "x" gives "PUSH_MODEL x has no engine implementation".
  if (!i.ok()) return err(std::string(named) + " " + std::string(*s) + " " + std::string(why));
  return static_cast<M>(*i);
}

Status cell_size(const json::Value& root) {
  auto mt = int_at(root, {"pathfinding", "CELL_SIZE_NATIVE"});
  if (!mt.ok()) return std::move(mt).take_error();
  // Widened: a size past the 32-bit range in subtiles is refused like any other that misses.
  const std::int64_t st = std::int64_t{*mt} * fixed::SUBTILE_PER_MILLITILE;
  const std::int32_t cell = arena_half_cell();
  // Only an exact match passes. The size is not stored, since the engine works with the arena's
  // own cell and this step merely makes sure that the ledger agrees.
  if (st == cell) return {};
  return err("pathfinding.CELL_SIZE_NATIVE " + std::to_string(*mt) + " is " + std::to_string(st) +
             " subtiles, but the arena half-tile cell is " + std::to_string(cell));
}

// Texts that only a later law read judges pass here; these two are refused before it.
Status full_stop_precheck(const json::Value& root) {
  // Has to run before read_laws. The value isn't kept here; any text other than the one below goes
  // on to the law read.
  auto s = string(root, {"status", "FULL_STOP_BUFF_IS_STUN"});
  if (!s.ok()) return std::move(s).take_error();
  if (*s == "buff_only")
    return err(
        "status.FULL_STOP_BUFF_IS_STUN = buff_only has no engine implementation (only stun_timer "
        "and stun_timer_speed_and_hit_speed_zero)");
  return {};
}

Status pulse_amount_precheck(const json::Value& root) {
  auto s = string(root, {"status", "BUFF_PULSE_AMOUNT"});
  if (!s.ok()) return std::move(s).take_error();
  // Refused by name, so the message says that the engine lacks this choice. As above, other texts
  // are left to the law read.
  if (*s == "per_pulse")
    return err("status.BUFF_PULSE_AMOUNT = per_pulse has no engine implementation");
  return {};
}

Status replan_triggers(const json::Value& root) {
  auto v = at(root, {"pathfinding", "REPLAN_TRIGGERS"});
  if (!v.ok()) return std::move(v).take_error();
  // The path in the message ends in .value because `at` hands back the entry's value, not the
  // entry with its surroundings.
  if (!(*v)->is_array())
    return err("calibration.json: pathfinding.REPLAN_TRIGGERS.value is not an array");
  std::vector<std::string> found;
  // An element that isn't a text becomes "?", which matches neither trigger and still shows up in
  // the message: ["goal_cell_changed", 7] is compared as goal_cell_changed, ?.
  for (const json::Value& e : (*v)->items())
    found.emplace_back(e.is_string() ? *e.as_string() : std::string_view("?"));
  const std::vector<std::string> implemented = {"goal_cell_changed",
                                                "friendly_building_set_changed"};
  // Compares the whole list in order. The same two triggers swapped, one of them alone, a repeated
  // one or an empty list are all refused.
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
  // A failed lookup is not an error here, unlike in the neighbouring readers: it selects the
  // globals table. An entry that exists but holds no integer, null included, is refused below.
  if (!v.ok()) return globals_number("MANA_SPEED_UP_WHEN_REMAINING_SECONDS");
  const auto i = (*v)->as_i64();
  if (!i) return err("MANA_SPEED_UP_WHEN_REMAINING_SECONDS not int");
  // The casts go through unsigned types to cut the number to 32 bits: 4294967386, which is 2^32 +
  // 90, gives 90, and -1 stays -1.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(*i)));
}

Result<TerritoryModel> read_territory_model(const json::Value& root) {
  auto s = string(root, {"arena", "TERRITORY_MODEL"});
  if (!s.ok()) return std::move(s).take_error();
  // A single text is accepted, but unlike the modes checked by `only` the result is stored in the
  // record, so it needs a reader of its own.
  if (*s == "enemy_tower_no_deploy_rects") return TerritoryModel::EnemyTowerNoDeployRects;
  return err("arena.TERRITORY_MODEL " + std::string(*s) + " has no engine implementation");
}

Result<std::optional<std::int32_t>> repath_interval(const json::Value& root) {
  auto v = at(root, {"pathfinding", "REPATH_INTERVAL_TICKS"});
  if (!v.ok()) return std::move(v).take_error();
  // Null is a valid setting and gives an empty optional inside a successful Result. An absent
  // entry is an error, so the two can't be confused.
  if ((*v)->is_null()) return std::optional<std::int32_t>();
  const auto i = (*v)->as_i64();
  // The range is tested before the narrowing cast: 2147483647 is kept and 2147483648 is refused.
  if (i && *i >= INT32_MIN && *i <= INT32_MAX)
    return std::optional<std::int32_t>(static_cast<std::int32_t>(*i));
  return err("calibration.json: pathfinding.REPATH_INTERVAL_TICKS is neither null nor an i32");
}

// Unit names copied as they stand: duplicates and unknown names are kept, the catalogue judges
// them later.
Result<std::vector<std::string>> unit_list(const json::Value& root, std::string_view section,
                                           std::string_view key, std::string_view member) {
  // Two spellings of one place are built: a dotted path for messages, such as
  // combat.POST_KILL_RETARGET_WAIT.value.units, and the JSON Pointer
  // /combat/POST_KILL_RETARGET_WAIT/value/units for the lookup.
  std::string path(section);
  path.append(".").append(key).append(".value.").append(member);
  // The parts are joined without escaping, so they must not contain "/" or "~", which have a
  // meaning in a JSON Pointer. The callers pass plain literals.
  std::string pointer("/");
  pointer.append(section).append("/").append(key).append("/value/").append(member);
  const json::Value* v = root.pointer(pointer);
  // An absent list and a value of another type get the same message. An empty list is accepted and
  // gives an empty vector.
  if (v == nullptr || !v->is_array()) return err(path + ": a list of unit names is required");
  std::vector<std::string> names;
  names.reserve(v->size());
  for (const json::Value& e : v->items()) {
    const auto s = e.as_string();
    // The first entry that isn't a text refuses the whole list, so no partly filled list reaches
    // the record.
    if (!s) return err(path + ": every entry is a unit name");
    names.emplace_back(*s);
  }
  return names;
}

Status clone_check(const std::pair<std::int32_t, std::int32_t>& hp) {
  // The pair is hitpoints and shield: {1, 0} passes, while {0, 5} and {1, -1} are refused.
  // check_as_read uses the same test on a finished record.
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
  // The names left out are the two PER_TOWER_LEVEL_AFTER_TOURNAMENTCAP rates, because after_cap
  // was read from exactly those. The order here decides which disagreement is reported first.
  const Rate rates[] = {
      {"HITPOINT_INCREASE_PERCENT_PER_KING_LEVEL_AFTER_TOURNAMENTCAP", c.tower_hp_pct.after_cap},
      {"HITPOINT_INCREASE_PERCENT_PER_TOWER_LEVEL_AT_TOURNAMENTCAP", c.tower_hp_pct.after_cap},
      {"HITPOINT_INCREASE_PERCENT_PER_KING_LEVEL_AT_TOURNAMENTCAP", c.tower_hp_pct.after_cap},
      {"DAMAGE_INCREASE_PERCENT_PER_KING_LEVEL_AFTER_TOURNAMENTCAP", c.tower_dmg_pct.after_cap},
      {"DAMAGE_INCREASE_PERCENT_PER_TOWER_LEVEL_AT_TOURNAMENTCAP", c.tower_dmg_pct.after_cap},
      {"DAMAGE_INCREASE_PERCENT_PER_KING_LEVEL_AT_TOURNAMENTCAP", c.tower_dmg_pct.after_cap},
  };
  for (const Rate& rate : rates) {
    // A rate absent from the globals table ends the check with the lookup's own error; it does not
    // count as agreement.
    auto n = globals_number(rate.name);
    if (!n.ok()) return std::move(n).take_error();
    if (*n != rate.reference)
      return err("globals.csv: " + std::string(rate.name) + " = " + std::to_string(*n) +
                 " parts from the one AT/AFTER_TOURNAMENTCAP rate " +
                 std::to_string(rate.reference) +
                 " the tower ladder reads (combat.TOWER_HITPOINT_LADDER)");
  }
  return {};
}

// The ladder multiplies by 100 + the rate at each level, a sum that must stay a 32-bit number.
Status king_damage_percent(std::int32_t pct) {
  // Written as a subtraction on the constant side so that the test itself can't overflow. The
  // highest accepted rate is 2147483547, which with 100 added is exactly INT32_MAX.
  if (pct <= INT32_MAX - 100) return {};
  return err("calibration.json: combat.KING_DAMAGE_PERCENT_PER_LEVEL " + std::to_string(pct) +
             " is not a usable percent per level (100 + it passes the 32-bit range)");
}

Status hidden_occludes_path(const json::Value& root) {
  auto b = boolean(root, {"hide", "HIDDEN_OCCLUDES_PATH"});
  if (!b.ok()) return std::move(b).take_error();
  // The entry is a boolean, so the text comparison of `only` can't serve. True is the one accepted
  // value and nothing is stored.
  if (!*b) return err("hide.HIDDEN_OCCLUDES_PATH = false has no engine implementation (only true)");
  return {};
}

// Every law, in the order of the law table.
void read_laws(Reads& r, Calib& c) {
// Expands to one r.law call for each entry of laws.def. The JSON codec builds its field table from
// the same list, so a law added there is both loaded and written.
#define LAW(L, member, ...) r.law(c.member);
#include "ledger/laws.def"
#undef LAW
}

// The record's values, in the ledger's fixed order: all the laws, then constants, flags and lists.
// An entry that holds a law and more (a list of units beside it, say) is judged by its law first.
void read_values(Reads& r, Calib& c) {
  // Kept ahead of the single values: a ledger with a bad law and a bad constant reports the law.
  read_laws(r, c);
  r.i32(c.tick_ms, {"time", "TICK_MS"});
  r.i32(c.speed_to_subtiles_per_tick, {"time", "SPEED_TO_SUBTILES_PER_TICK"});
  r.flag(c.add_character_range_to_radius, {"targeting", "ADD_CHARACTER_RANGE_TO_RADIUS"});
  // r.subtiles converts from millitiles while r.i32 keeps the ledger's number. A member moved from
  // one to the other changes its unit, and check_as_read lists the converted ones separately.
  r.subtiles(c.extra_sight_range_to_crown_towers,
             {"targeting", "EXTRA_SIGHT_RANGE_TO_CROWN_TOWERS"});
  r.subtiles(c.extra_sight_range_to_building, {"targeting", "EXTRA_SIGHT_RANGE_TO_BUILDING"});
  r.subtiles(c.range_extension_to_keep_target,
             {"targeting", "LOGIC_RANGE_EXTENSION_TO_KEEP_TARGET"});
  r.subtiles(c.cancel_hit_from_long_distance_range,
             {"targeting", "LOGIC_CANCEL_HIT_FROM_LONG_DISTANCE_RANGE"});
  {
    // One ledger entry sets two members, so it is read into a temporary and split. The two
    // assignments run after a refusal as well, but then calib_from_tree returns the error and
    // drops the record.
    PreserveTarget p;
    r.into(p, [&] { return preserve_value(r.root()); });
    c.preserve_target_if_hit_started = p.preserve;
    c.preserve_target_scope = p.scope;
  }
  r.flag(c.xpos_based_tower_targeting, {"targeting", "LOGIC_XPOS_BASED_TOWER_TARGETING"});
  r.subtiles(c.melee_range_limit, {"targeting", "MELEE_RANGE_LIMIT"});
  r.i32(c.separation_iterations, {"collision", "SEPARATION_ITERATIONS"});
  // Null in the ledger leaves this empty, which is why it doesn't go through r.i32.
  r.into(c.repath_interval_ticks, [&] { return repath_interval(r.root()); });
  // The third part of the key picks one number out of an entry whose value is an object. The six
  // costs share that entry, and the first bad one is reported.
  r.i32(c.path_cost_default, {"pathfinding", "PATHFINDING_COSTS", "default"});
  r.i32(c.path_cost_road, {"pathfinding", "PATHFINDING_COSTS", "road"});
  r.i32(c.path_cost_blocked, {"pathfinding", "PATHFINDING_COSTS", "blocked"});
  r.i32(c.path_cost_water, {"pathfinding", "PATHFINDING_COSTS", "water"});
  r.i32(c.path_cost_building, {"pathfinding", "PATHFINDING_COSTS", "building"});
  r.i32(c.path_cost_heuristic, {"pathfinding", "PATHFINDING_COSTS", "defaultheuristic"});
  r.subtiles(c.waypoint_arrive_radius, {"pathfinding", "WAYPOINT_ARRIVE_RADIUS"});
  r.i32(c.mana_regen_ms_1x, {"match", "MANA_REGEN_MS_1X"});
  r.i32(c.mana_regen_ms_2x, {"match", "MANA_REGEN_MS_2X"});
  // The 3x rate is stored in the ledger under the name OVERTIME, unlike the 1X and 2X entries
  // above.
  r.i32(c.mana_regen_ms_3x, {"match", "MANA_REGEN_MS_OVERTIME"});
  r.i32(c.mana_triple_after_overtime_s, {"match", "MANA_TRIPLE_AFTER_OVERTIME_S"});
  // Index 0, 1 and 2 stand for 1X, 2X and 3X; the JSON codec's when-missing values use the same
  // order.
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
  r.i32(c.deploy_lockout_ticks, {"match", "DEPLOY_LOCKOUT_TICKS"});
  // Overrides and table are separate members, both filled from the ledger tree by CardValue's own
  // readers.
  r.into(c.card_value_overrides, [&] { return CardValue::list_from_ledger(r.root()); });
  r.into(c.card_values_table, [&] { return CardValue::table_from_ledger(r.root()); });
  r.into(c.tower_cancel_range, [&] { return tower_cancel_value(r.root()); });
  r.into(c.post_kill_wait_units,
         [&] { return unit_list(r.root(), "combat", "POST_KILL_RETARGET_WAIT", "units"); });
  // This number and the two unit lists around it come from the same POST_KILL_RETARGET_WAIT entry.
  r.i32(c.post_kill_wait_ticks, {"combat", "POST_KILL_RETARGET_WAIT", "ticks"});
  r.into(c.post_kill_wait_override_units, [&] {
    return unit_list(r.root(), "combat", "POST_KILL_RETARGET_WAIT", "attack_finish_override_units");
  });
  r.into(c.dash_chain_cooldown_ms, [&] { return dash_chain_cooldown(r.root()); });
  r.flag(c.stun_pauses_production, {"economy", "STUN_PAUSES_PRODUCTION"});
  r.i32(c.clone_hitpoints.first, {"spells", "CLONE_HITPOINTS", "hitpoints"});
  r.i32(c.clone_hitpoints.second, {"spells", "CLONE_HITPOINTS", "shield"});
  // Must follow both reads above, since it judges the pair together. If either was refused it is
  // skipped, so it never sees a half-read pair.
  r.check([&] { return clone_check(c.clone_hitpoints); });
  r.i32(c.projectile_speed_to_subtiles_per_tick, {"time", "PROJECTILE_SPEED_TO_SUBTILES_PER_TICK"});
  r.i32(c.max_pushback_length, {"pathfinding", "MAX_PUSHBACK_LENGTH"});
  r.i32(c.knock_duration_ms, {"knockback", "DURATION_MS"});
  r.flag(c.knock_affects_deploying, {"knockback", "AFFECTS_DEPLOYING_UNITS"});
  // Held in the ledger's own number and not turned into subtiles: 475 in the ledger is 475 in the
  // record. That is also why check_as_read has no whole-millitile test for it.
  r.i32(c.knock_rolling_contact_radius, {"knockback", "ROLLING_CONTACT_RADIUS"});
  r.flag(c.stun_retarget_on_resume, {"status", "STUN_RETARGET_ON_RESUME"});
  r.into(c.pulsing_area_offsets, [&] { return pulsing_area_offsets(r.root()); });
  r.flag(c.stun_pauses_deploy, {"status", "STUN_PAUSES_DEPLOY_TIMER"});
  r.flag(c.stun_pauses_building_lifetime, {"status", "STUN_PAUSES_BUILDING_LIFETIME"});
  r.flag(c.stun_pauses_king_activation, {"status", "STUN_PAUSES_KING_ACTIVATION"});
  r.flag(c.hide_starts_hidden, {"hide", "STARTS_HIDDEN"});
  r.flag(c.hide_targetable_while_rising, {"hide", "TARGETABLE_WHILE_RISING"});
  r.flag(c.hide_hidden_immune, {"hide", "HIDDEN_IMMUNE_TO_DAMAGE"});
  r.into(c.death_spawn_at_emission_units,
         [&] { return unit_list(r.root(), "spawner", "DEATH_SPAWN_AT_EMISSION_POINT", "units"); });
  r.flag(c.spawner_stun_pauses, {"spawner", "STUN_PAUSES_SPAWNER"});
  r.flag(c.charge_reset_on_attack, {"charge", "RESET_ON_ATTACK"});
  r.flag(c.charge_reset_on_stun, {"charge", "RESET_ON_STUN"});
  r.flag(c.charge_reset_on_knockback, {"charge", "RESET_ON_KNOCKBACK"});
  r.flag(c.charge_reset_on_retarget, {"charge", "RESET_ON_RETARGET"});
  // The ladder's cap level comes from the ledger, while the rates that follow come from the
  // globals table, except for the king's damage.
  r.i32(c.tower_ladder_cap_level, {"combat", "TOWER_HITPOINT_LADDER", "cap_level"});
  r.global(c.tower_hp_pct.king, "HITPOINT_INCREASE_PERCENT_PER_KING_LEVEL");
  r.global(c.tower_hp_pct.princess, "HITPOINT_INCREASE_PERCENT_PER_TOWER_LEVEL");
  // The table states the after-cap rate under several names. This one is stored, and
  // tower_rate_agreement later compares the others with it.
  r.global(c.tower_hp_pct.after_cap,
           "HITPOINT_INCREASE_PERCENT_PER_TOWER_LEVEL_AFTER_TOURNAMENTCAP");
  // The king tower's damage rate is the ledger's; the table's own rate is not used.
  r.i32(c.tower_dmg_pct.king, {"combat", "KING_DAMAGE_PERCENT_PER_LEVEL"});
  // Placed right after its read, so a rate too large for the ladder is reported before any later
  // entry.
  r.check([&] { return king_damage_percent(c.tower_dmg_pct.king); });
  r.global(c.tower_dmg_pct.princess, "DAMAGE_INCREASE_PERCENT_PER_TOWER_LEVEL");
  r.global(c.tower_dmg_pct.after_cap,
           "DAMAGE_INCREASE_PERCENT_PER_TOWER_LEVEL_AFTER_TOURNAMENTCAP");
  // The flag comes from the globals table and takes no key, so the lambda captures nothing.
  r.into(c.lane_id_based_deploy_sequence, [] { return globals_bool(); });
  r.into(c.death_ring_units,
         [&] { return unit_list(r.root(), "spawner", "DEATH_SPAWN_RING", "units"); });
  r.flag(c.spawn_pathfind_reach_from_speed,
         {"pathfinding", "LOGIC_SPAWN_PATHFIND_REACHED_RADIUS_FROM_SPEED"});
}

}  // namespace

namespace {

// Always gives a failed Status; the caller has already found the mismatch. A typical text begins
// "calib.preserve_target_scope ProjectileAttackersOnly is not what the ledger reads: " and ends
// with the rule and the ledger key.
Status not_read(std::string_view member, const std::string& value, std::string_view rule) {
  return err("calib." + std::string(member) + " " + value +
             " is not what the ledger reads: " + std::string(rule));
}

// A distance the ledger gives in whole millitiles: within 32 bits, as any subtiles held are.
Status read_distance(std::string_view member, std::int32_t st, std::string_view key) {
  // The load multiplies whole millitiles, so what it stores leaves no remainder. This holds for 0
  // and for negative distances too.
  if (st % fixed::SUBTILE_PER_MILLITILE == 0) return {};
  return not_read(member, std::to_string(st), "whole millitiles (" + std::string(key) + ")");
}

// A rate the globals table gives, which no ledger entry sets.
Status read_global(std::string_view member, std::int32_t v, std::string_view name) {
  auto g = globals_number(name);
  // If the table can't give the rate, its error is returned and the record's value isn't judged.
  if (!g.ok()) return std::move(g).take_error();
  if (v == *g) return {};
  return not_read(member, std::to_string(v),
                  "the globals table's " + std::string(name) + ", " + std::to_string(*g));
}

}  // namespace

// Looks for values that a load could not have produced, for records that came by another way, such
// as from JSON. It stops at the first mismatch, so the order of the tests decides the message. It
// reads the globals table as it is now, not as it was when the record was made.
Status Calib::check_as_read() const {
  // These are the six members that read_values fills through r.subtiles. A new one read that way
  // belongs here too.
  const std::pair<std::string_view, std::pair<std::int32_t, std::string_view>> distances[] = {
      {"extra_sight_range_to_crown_towers",
       {extra_sight_range_to_crown_towers, "targeting.EXTRA_SIGHT_RANGE_TO_CROWN_TOWERS"}},
      {"extra_sight_range_to_building",
       {extra_sight_range_to_building, "targeting.EXTRA_SIGHT_RANGE_TO_BUILDING"}},
      {"range_extension_to_keep_target",
       {range_extension_to_keep_target, "targeting.LOGIC_RANGE_EXTENSION_TO_KEEP_TARGET"}},
      {"cancel_hit_from_long_distance_range",
       {cancel_hit_from_long_distance_range,
        "targeting.LOGIC_CANCEL_HIT_FROM_LONG_DISTANCE_RANGE"}},
      {"melee_range_limit", {melee_range_limit, "targeting.MELEE_RANGE_LIMIT"}},
      {"waypoint_arrive_radius", {waypoint_arrive_radius, "pathfinding.WAYPOINT_ARRIVE_RADIUS"}}};
  for (const auto& [member, d] : distances)
    if (Status s = read_distance(member, d.first, d.second); !s.ok()) return s;
  // Read as true, false or "projectile_attackers_only": the narrower scope only when it keeps.
  if (!preserve_target_if_hit_started && preserve_target_scope != PreserveTargetScope::AllAttackers)
    return not_read("preserve_target_scope", "ProjectileAttackersOnly",
                    "a scope of a target that is not kept "
                    "(targeting.LOGIC_PRESERVE_TARGET_IF_HIT_STARTED)");
  // "global", or a distance of 0 or more millitiles.
  if (tower_cancel_range.kind == TowerCancelRange::Kind::Global ? tower_cancel_range.beyond != 0
                                                                : tower_cancel_range.beyond < 0)
    return not_read("tower_cancel_range", std::to_string(tower_cancel_range.beyond),
                    "none for \"global\", else a distance of 0 or more "
                    "(targeting.TOWER_CANCEL_HIT_FROM_LONG_DISTANCE_RANGE)");
  // The sign was judged just above, so this adds only the whole-millitile rule. A global range has
  // no distance to test, its number being already known to be 0.
  if (tower_cancel_range.kind == TowerCancelRange::Kind::Beyond)
    if (Status s = read_distance("tower_cancel_range", tower_cancel_range.beyond,
                                 "targeting.TOWER_CANCEL_HIT_FROM_LONG_DISTANCE_RANGE");
        !s.ok())
      return s;
  // An empty optional stands for "none" and passes, as does 0; only a negative time is refused.
  if (dash_chain_cooldown_ms && *dash_chain_cooldown_ms < 0)
    return not_read("dash_chain_cooldown_ms", std::to_string(*dash_chain_cooldown_ms),
                    "\"none\" or 0 ms or more (combat.DASH_CHAIN_COOLDOWN)");
  // Same test as in the load, with the member's name put in front, because the inner message names
  // the ledger entry.
  if (Status s = clone_check(clone_hitpoints); !s.ok())
    return err("calib.clone_hitpoints: " + s.error());
  // An object of card names, visited in key order, each offset an i32 of 0 or more.
  for (std::size_t k = 0; k < pulsing_area_offsets.size(); ++k) {
    const auto& [card, ms] = pulsing_area_offsets[k];
    // Both texts are made before the tests because either refusal below uses them; the index shows
    // which pair is meant.
    const std::string member = "pulsing_area_offsets[" + std::to_string(k) + "]";
    const std::string value = "(\"" + card + "\", " + std::to_string(ms) + ")";
    if (ms < 0)
      return not_read(member, value,
                      "an offset of 0 or more (spells.PULSING_AREA_EFFECT.hit_speed_offset_ms)");
    // The comparison is strict, so a repeated name is refused as well as one out of order: "a",
    // "b" passes, while "b", "a" and "a", "a" do not. The first pair has nothing before it and is
    // skipped.
    if (k > 0 && !(pulsing_area_offsets[k - 1].first < card))
      return not_read(member, value, "a card name after the one before it, as object keys are");
  }
  // The king's damage rate gets the overflow test here and no comparison with the globals table,
  // since the ledger is its source.
  if (Status s = king_damage_percent(tower_dmg_pct.king); !s.ok())
    return err("calib.tower_dmg_pct: " + s.error());
  // The five rates that the load takes from the globals table. tower_dmg_pct.king is left out on
  // purpose: comparing it with the table would refuse a record that was loaded correctly.
  const std::pair<std::string_view, std::pair<std::int32_t, std::string_view>> rates[] = {
      {"tower_hp_pct.king", {tower_hp_pct.king, "HITPOINT_INCREASE_PERCENT_PER_KING_LEVEL"}},
      {"tower_hp_pct.princess",
       {tower_hp_pct.princess, "HITPOINT_INCREASE_PERCENT_PER_TOWER_LEVEL"}},
      {"tower_hp_pct.after_cap",
       {tower_hp_pct.after_cap, "HITPOINT_INCREASE_PERCENT_PER_TOWER_LEVEL_AFTER_TOURNAMENTCAP"}},
      {"tower_dmg_pct.princess",
       {tower_dmg_pct.princess, "DAMAGE_INCREASE_PERCENT_PER_TOWER_LEVEL"}},
      {"tower_dmg_pct.after_cap",
       {tower_dmg_pct.after_cap, "DAMAGE_INCREASE_PERCENT_PER_TOWER_LEVEL_AFTER_TOURNAMENTCAP"}}};
  for (const auto& [member, r] : rates)
    if (Status s = read_global(member, r.first, r.second); !s.ok()) return s;
  // Compared with the table's flag directly, because read_global handles numbers only.
  auto lanes = globals_bool();
  if (!lanes.ok()) return std::move(lanes).take_error();
  if (lane_id_based_deploy_sequence != *lanes)
    return not_read("lane_id_based_deploy_sequence",
                    lane_id_based_deploy_sequence ? "true" : "false", "the globals table's flag");
  // The load ends with the same call, so a record that passes here meets the general rules as well
  // as those of the load.
  return validate();
}

Result<Calib> Calib::from_json(std::string_view text) {
  auto parsed = json::parse(text);
  // The prefix names the document, since the parser's own message knows nothing of where the text
  // came from.
  if (!parsed.ok()) return err("calibration.json: " + parsed.error());
  // The tree is a local that lives until the call returns, long enough for the reference that
  // Reads keeps.
  return calib_from_tree(*parsed);
}

Result<Calib> calib_from_tree(const json::Value& root) {
  // Starts from the type's own defaults, not from the when-missing values of the JSON codec; those
  // apply to snapshots and not to the ledger.
  Calib c;
  Reads r(root);
  // The three models come first, so an unknown model is reported ahead of any other trouble in the
  // ledger.
  r.into(c.push_model,
         [&] { return read_model<PushModel>(root, "PUSH_MODEL", "has no engine implementation"); });
  r.into(c.footprint_model,
         [&] { return read_model<FootprintModel>(root, "BUILDING_FOOTPRINT_MODEL", "unknown"); });
  r.into(c.path_model, [&] {
    return read_model<PathModel>(root, "pathfinding.ALGORITHM", "has no engine implementation");
  });
  r.i32(c.diag_num, {"pathfinding", "DIAGONAL_COST_RATIO", "num"});
  r.i32(c.diag_den, {"pathfinding", "DIAGONAL_COST_RATIO", "den"});
  // A check between reads: it compares the ledger with the arena and sets nothing in the record.
  r.check([&] { return cell_size(root); });
  // Fixed modes: each entry has one implemented text.
  r.only({"pathfinding", "PATH_NODE_ENCODING"}, "row_major_36_goal_first_centre_plus_250");
  r.only({"pathfinding", "PATH_GOAL_RULE"}, "first_cell_within_range_plus_own_collision_radius");
  r.only({"pathfinding", "OCCLUSION_MODEL"},
         "halfopen_aabb_collision_radius_no_mover_pad_goal_exempt");
  r.only({"pathfinding", "WATER_RULE_GROUND"}, "impassable");
  r.only({"movement", "HEADING_LAW"}, "norm256_floored_isqrt_pre_move");
  r.only({"movement", "POSITION_ROUNDING"}, "truncate_toward_zero_per_axis_no_carry");
  r.only({"movement", "STOMP_SPEED_RULE"}, "speed_times_stop_plus_wait_over_stop");
  r.only({"movement", "DEPLOY_TIMING"}, "spawn_anchored_full_first_step");
  // This and the next check must stay above read_values, where the laws are read; below it, their
  // own messages could be preempted by an error from the law read.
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
  // Read here and not in read_values because it has the globals table to fall back on; its place
  // also puts its error before those of the laws.
  r.into(c.mana_speed_up_remaining_s, [&] { return mana_speed_up(root); });
  r.into(c.territory_model, [&] { return read_territory_model(root); });
  read_values(r, c);
  // Needs the two after_cap rates, so it can't move above read_values.
  r.check([&] { return tower_rate_agreement(c); });
  r.check([&] { return hidden_occludes_path(root); });
  // The remaining modes come after the values: a ledger with a bad number and a bad text among
  // these reports the number.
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
  // Runs on the complete record, and only if nothing was refused, so it never judges members that
  // were skipped.
  r.check([&] { return c.validate(); });
  // The one place where a refusal leaves the function. The partly filled record is dropped, so a
  // caller gets either a whole Calib or an error.
  if (r.failed()) return r.take_error();
  return c;
}

}  // namespace skirmosim::state
