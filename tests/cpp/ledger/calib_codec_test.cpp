/*
 * Tests the reader and writer that turn a Calib record into JSON and back, as text and as a
 * json::Value tree, with members in an object or by position in an array. Most cases start from a
 * Doc, an ordered list of key and value texts taken from a record, change a few entries, print it
 * one member a line and pass it to from_text or from_tree. The edited record, the list of required
 * members and the when-missing table are shared between tests. Expected errors hold literal line
 * numbers and indices, so adding or moving a Calib member shifts many of them.
 */
#include "ledger/calib_codec.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ledger/law_codec.hpp"

namespace calib_codec_test {

namespace {

using namespace skirmosim;
using namespace skirmosim::state;

// The two ends of the range that integer members accept. They are used as legal values in the
// edited record, while one step past either end, 2147483648 or -2147483649, is an expected error.
constexpr std::int32_t I32_MIN = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t I32_MAX = std::numeric_limits<std::int32_t>::max();

// The text must already be valid JSON, since a parse failure here is a broken test and not a
// result to compare. That is why error cases whose text does not parse leave their tree error
// empty and never come this way.
json::Value tree_of(std::string_view text) {
  auto v = json::parse(text);
  require(v.ok(), "test input parses");
  return std::move(v).value();
}

// Gathers the written-name table of each law codec and adds the one for PreserveTargetScope by
// hand. Both heavily_edited and the check of when-missing variants walk this list, so a law that
// is not in it is neither moved off its shipped variant nor checked for its default.
std::vector<LawNameTable> every_law() {
  std::vector<LawNameTable> laws;
  for (const LawCodec& c : all_law_codecs()) laws.push_back(c.names);
  laws.push_back(law_names<PreserveTargetScope>);
  return laws;
}

// A calib written one member a line: line 1 is the opening bracket, so the element or member
// of index i stands on line i + 2 and an error inside it points there.
struct Doc {
  // A list and not a map, because order and repeats matter: the array form is read by position,
  // and the duplicate-field cases need the same key twice.
  std::vector<std::pair<std::string, std::string>> members;  // key, value text

  // Values come from the tree but are picked in the order of calib_member_names(). The tree itself
  // is sorted by key, so copying it straight through would put the array elements in the wrong
  // positions and break the line arithmetic.
  static Doc of(const Calib& c) {
    const json::Value tree = calib_to_tree(c);
    Doc d;
    for (std::string_view name : calib_member_names())
      d.members.emplace_back(std::string(name), json::write(*tree.get(name)));
    return d;
  }
  // Keys go between the quotes unescaped, so a test can place an escape sequence in a key and have
  // the reader decode it. Values are pasted as raw JSON text, which also lets a test insert a
  // value of the wrong type.
  std::string object() const {
    std::string s = "{\n";
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (i) s += ",\n";
      s += '"' + members[i].first + "\":" + members[i].second;
    }
    return s + "\n}";
  }
  // Drops the keys, so each value is identified only by its position. This is right only while
  // members are in declaration order with none taken out of the middle.
  std::string array() const {
    std::string s = "[\n";
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (i) s += ",\n";
      s += members[i].second;
    }
    return s + "\n]";
  }
  // Gives the first entry with this key, or nullptr. The pointer goes into the members vector, so
  // it must not be kept across append, drop or keep, which may move or destroy the entries.
  std::string* find(std::string_view key) {
    for (auto& [k, v] : members)
      if (k == key) return &v;
    return nullptr;
  }
  // Refuses a key that is not there, so a misspelt name in a case table fails loudly instead of
  // leaving the document unchanged. It also means that a set after a keep or drop can only touch a
  // member that survived it.
  Doc& set(std::string_view key, std::string value) {
    std::string* v = find(key);
    require(v != nullptr, "the member is in the document");
    *v = std::move(value);
    return *this;
  }
  // Removes each entry with this key and, unlike set, does nothing when there is none. The lines
  // after the removed entry move up by one, which is why expected positions in cases with drops
  // are lower.
  Doc& drop(std::string_view key) {
    std::erase_if(members, [&](const auto& m) { return m.first == key; });
    return *this;
  }
  Doc& append(std::string key, std::string value) {
    members.emplace_back(std::move(key), std::move(value));
    return *this;
  }
  // Cuts the document to its first n members. n must not exceed the current size, because resize
  // would then add entries with empty keys and values.
  Doc& keep(std::size_t n) {
    members.resize(n);
    return *this;
  }
};

// What a reader made of an input: the record's own text, or the error.
struct Read {
  // Exactly one side is filled: a successful read leaves error empty, and a failed one leaves
  // calib without a value. Comparing error with a non-empty expected text therefore also fails
  // when the read wrongly succeeds. Check calib before using it.
  std::optional<Calib> calib;
  std::string error;
};

// Reads straight from the bytes, so the error ends with the line and column where reading stopped.
Read from_text(std::string_view text) {
  auto r = read_calib(text);
  if (!r.ok()) return {std::nullopt, r.error()};
  return {std::move(r).value(), {}};
}

// Parses the whole text into a tree first and only then reads the record from it. A tree has no
// byte positions, so its errors carry none, and a repeated key cannot be reported from it.
Read from_tree(std::string_view text) {
  auto r = read_calib_tree(tree_of(text));
  if (!r.ok()) return {std::nullopt, r.error()};
  return {std::move(r).value(), {}};
}

// Every member moved off its shipped value (territory_model has a single variant): each law to
// the variant after its shipped one, every number, flag, list and record to a value that the
// ledger could not hold.
Calib heavily_edited() {
  // The edit starts from the shipped record as a tree, where members can be reached by name in a
  // loop. Members that a loop cannot change to a legal value are set one by one on the typed
  // record further down.
  json::Value tree = calib_to_tree(Calib::shipped());
  for (const LawNameTable& law : every_law()) {
    json::Value* v = tree.get(law.member);
    // Finds the index of the shipped variant so that the next one can be taken, wrapping at the
    // end. With three names, index 2 goes to (2 + 1) % 3 = 0; with a single name, index 0 goes
    // back to 0, so such a law cannot change.
    auto at = match_law_name(law, *v->as_string());
    require(at.ok(), "the shipped value is a written name");
    *v = json::Value(law.written[(*at + 1) % law.written.size()]);
  }
  // Counts down by 13 before each use, so the integer members get -20, -33, -46 and so on. Giving
  // each its own number means that a codec which swapped two integer members could not pass the
  // round trip.
  std::int32_t next = -7;
  // Only values under existing keys are replaced here and no key is added or removed, so walking
  // the members while writing through get is sound.
  for (const json::Member& m : tree.members()) {
    json::Value* v = tree.get(m.key);
    // Strings, nulls, lists and nested records match neither test and pass through unchanged, so
    // those that are not laws need their own assignment below.
    if (v->is_bool()) *v = json::Value(!*v->as_bool());
    // These two are written as integers but stand for a closed set of codes. A value such as -20
    // would be refused as outside u8 and the read below would fail, so they are set through their
    // enums instead.
    if (v->is_integer() && m.key != "push_model" && m.key != "path_model")
      *v = json::Value(next -= 13);
  }
  // Has to succeed for the arbitrary negative numbers above, which it does because the reader
  // checks that an integer fits in i32 and not whether it makes sense for the member.
  Calib c = read_calib_tree(std::move(tree)).value();
  c.tick_ms = I32_MIN;
  c.speed_to_subtiles_per_tick = I32_MAX;
  c.push_model = PushModel::EqualSplit;
  c.path_model = PathModel::GridAStar;
  c.footprint_model = FootprintModel::StaticBitmap;
  c.repath_interval_ticks = -1;
  // Null in the shipped record, so the integer loop passes over it. Without this line the member
  // would keep its shipped value.
  c.dash_chain_cooldown_ms = I32_MIN;
  c.hand_refill_ms = {I32_MAX, 0, -1};
  // Zap before Archer is deliberately not alphabetical: a codec that sorted the list would read
  // back a different record.
  c.card_value_overrides = {{"Zap", CardColumn::AreaBuffTime, -3},
                            {"Archer", CardColumn::Hitpoints, I32_MIN}};
  c.card_values_table = "cards\"q\"\\\n\x01";
  // Takes the form that carries a number, written as an object with the key Beyond. The bare
  // string form Global is covered separately, by the text test and the accepted forms.
  c.tower_cancel_range = TowerCancelRange::beyond_subtiles(I32_MIN);
  // Out of order and with Zed twice, so that a codec which sorted the names or dropped repeats
  // would be caught. The offsets below repeat Zeta with different numbers for the same reason.
  c.post_kill_wait_units = {"Zed", "Abe", "Zed"};
  c.post_kill_wait_override_units = {"Q"};
  c.clone_hitpoints = {-3, 0};
  c.tower_hp_pct = {-1, I32_MAX, I32_MIN};
  c.tower_dmg_pct = {0, 0, 0};
  c.death_spawn_at_emission_units = {"B", "A"};
  c.death_ring_units = {"Ring"};
  c.pulsing_area_offsets = {{"Zeta", -5}, {"Alpha", I32_MAX}, {"Zeta", 0}};
  return c;
}

// Guards the other tests that use the edited record. If a member kept its shipped value there, a
// reader that ignored the member and filled in the shipped one would go unnoticed in the round
// trip.
TEST(CalibCodec, EditedRecordDiffersFromTheShippedOneInEveryMember) {
  const json::Value a = calib_to_tree(Calib::shipped());
  const json::Value b = calib_to_tree(heavily_edited());
  // Both trees must hold the full number of members first, because the loop below looks up each
  // key of one tree in the other and dereferences the result.
  ASSERT_EQ(a.size(), CALIB_MEMBERS);
  ASSERT_EQ(b.size(), CALIB_MEMBERS);
  std::vector<std::string> same;
  for (const json::Member& m : a.members())
    if (*b.get(m.key) == m.value) same.push_back(m.key);
  // Comparing with an exact list works both ways: a new member that heavily_edited does not change
  // appears here by name, and territory_model drops out once it gains a second variant.
  EXPECT_EQ(same, std::vector<std::string>{"territory_model"});
}

// Both records through both writers and all four readers: text and tree, object and array.
TEST(CalibCodec, RecordsReadBackEqualInEveryForm) {
  for (const Calib& c : {Calib::shipped(), heavily_edited()}) {
    const std::string text = calib_text(c);
    const Doc doc = Doc::of(c);

    auto obj = read_calib(text);
    ASSERT_TRUE(obj.ok()) << obj.error();
    EXPECT_EQ(obj.value(), c);
    // Equal records are not enough here: writing again must give the same bytes, so the text of a
    // record does not depend on whether it was built in code or read in.
    EXPECT_EQ(calib_text(obj.value()), text);

    auto tree = read_calib_tree(calib_to_tree(c));
    ASSERT_TRUE(tree.ok()) << tree.error();
    EXPECT_EQ(tree.value(), c);

    // Only the array form is left to try, since the object form was read as text and as a tree
    // just above. Each element carries no name, so this also checks that the positions follow the
    // declaration order.
    for (const Read& r : {from_text(doc.array()), from_tree(doc.array())}) {
      ASSERT_TRUE(r.calib) << r.error;
      EXPECT_EQ(*r.calib, c);
    }

    // The tree writer holds what the text writer writes, only ordered by key.
    const json::Value written = calib_to_tree(c);
    EXPECT_EQ(written, tree_of(text));
    // Starts empty, which sorts before any real key, so the first comparison holds. The strict
    // less-than then proves both that keys ascend and that none occurs twice.
    std::string prev;
    for (const json::Member& m : written.members()) {
      EXPECT_LT(prev, m.key);
      prev = m.key;
    }
  }
}

TEST(CalibCodec, TextIsCompactInDeclarationOrder) {
  const Calib c = heavily_edited();
  const std::string text = calib_text(c);
  // A copy must print the same text, so the output depends on the values in the record alone.
  EXPECT_EQ(text, calib_text(Calib(c)));
  EXPECT_TRUE(text.starts_with("{\"tick_ms\":-2147483648,\"speed_to_subtiles_per_tick\":"));
  // The last member's value is taken from the tree and not spelled out, because heavily_edited
  // moved that law to its next variant. What is pinned down is the position: stomp_schedule comes
  // last, directly before the closing brace.
  EXPECT_TRUE(text.ends_with(",\"stomp_schedule\":\"" +
                             std::string(*calib_to_tree(c).get("stomp_schedule")->as_string()) +
                             "\"}"));
  // This also covers the newline inside card_values_table: it must appear as a backslash and an n,
  // since a raw one would be found here. The check relies on no string value in the edited record
  // holding a space.
  EXPECT_EQ(text.find_first_of(" \n\t\r"), std::string::npos);
  // The pieces begin and end with a comma so that the whole value must match, and a piece naming
  // two members also proves that they are neighbours. The overrides and the card_values_table text
  // are one piece, joined from adjacent literals. EqualSplit is written as code 2 and GridAStar as
  // code 1.
  for (std::string_view piece :
       {",\"push_model\":2,", ",\"path_model\":1,\"repath_interval_ticks\":-1,",
        ",\"hand_refill_ms\":[2147483647,0,-1],",
        ",\"card_value_overrides\":[{\"card\":\"Zap\",\"column\":\"AreaBuffTime\",\"value\":-3},"
        "{\"card\":\"Archer\",\"column\":\"Hitpoints\",\"value\":-2147483648}],"
        "\"card_values_table\":\"cards\\\"q\\\"\\\\\\n\\u0001\",",
        ",\"tower_cancel_range\":{\"Beyond\":-2147483648},",
        ",\"dash_chain_cooldown_ms\":-2147483648,", ",\"clone_hitpoints\":[-3,0],",
        ",\"tower_hp_pct\":{\"king\":-1,\"princess\":2147483647,\"after_cap\":-2147483648},",
        ",\"post_kill_wait_override_units\":[\"Q\"],",
        ",\"death_spawn_at_emission_units\":[\"B\",\"A\"],",
        ",\"pulsing_area_offsets\":[[\"Zeta\",-5],[\"Alpha\",2147483647],[\"Zeta\",0]],"})
    EXPECT_NE(text.find(piece), std::string::npos) << piece;

  // The edited record fills these three members with numbers, so the other way of writing each is
  // checked on a copy: null for an empty optional, and a bare string for the cancel range without
  // a distance.
  Calib none = c;
  none.repath_interval_ticks.reset();
  none.dash_chain_cooldown_ms.reset();
  none.tower_cancel_range = TowerCancelRange::global();
  const std::string t = calib_text(none);
  for (std::string_view piece :
       {",\"repath_interval_ticks\":null,", ",\"dash_chain_cooldown_ms\":null,",
        ",\"tower_cancel_range\":\"Global\","})
    EXPECT_NE(t.find(piece), std::string::npos) << piece;
  // The explicit null has to come back as an empty optional. For dash_chain_cooldown_ms this
  // differs from leaving the key out, which gives 11000.
  EXPECT_EQ(read_calib(t).value(), none);
}

TEST(CalibCodec, MemberNamesAreLookedUpExactly) {
  const auto names = calib_member_names();
  // Collapsing the names into a set shows repeats: two equal names would leave fewer than
  // CALIB_MEMBERS entries.
  std::set<std::string_view> distinct(names.begin(), names.end());
  EXPECT_EQ(distinct.size(), CALIB_MEMBERS);
  for (std::size_t i = 0; i < CALIB_MEMBERS; ++i) EXPECT_EQ(calib_member_index(names[i]), i);
  EXPECT_EQ(calib_member_index("tick_ms"), 0u);
  // The last index written as a number, which fixes the record at 430 members. It changes together
  // with the lengths and line numbers in the error table when a member is added.
  EXPECT_EQ(calib_member_index("stomp_schedule"), 429u);
  // Near misses that a looser lookup would accept: another letter case, a trailing space and a
  // name cut one letter short. Each must give no index, and so must the empty name.
  for (std::string_view other : {"", "Tick_ms", "tick_ms ", "tick_m", "TICK_MS", "calib"})
    EXPECT_EQ(calib_member_index(other), std::nullopt) << other;
}

// Order, unknown keys and letter case: only the exact names count, and order does not.
TEST(CalibCodec, ObjectMembersInAnyOrderAmongUnknownKeys) {
  // The edited record is used so that a known member wrongly skipped as unknown would show, either
  // as an error or as a default value in place of the edited one.
  const Calib c = heavily_edited();
  Doc doc = Doc::of(c);
  std::reverse(doc.members.begin(), doc.members.end());
  // The unknown key comment appears twice, which must not count as a duplicate field. The keys
  // that differ only in letter case carry values of the wrong type or a legal law name, so
  // matching them loosely would give an error or a changed record.
  doc.append("comment", "[1,{\"a\":[null]}]")
      .append("comment", "{}")
      .append("Tick_ms", "\"x\"")
      .append("TICK_MS", "{\"deep\":[[[[]]]]}")
      .append("Hovering_water_rule", "\"PricedWaterNoHop\"");
  // Keys are compared after unescaping.
  for (auto& m : doc.members)
    if (m.first == "tick_ms") m.first = "tick\\u005fms";
  for (const Read& r : {from_text(doc.object()), from_tree(doc.object())}) {
    ASSERT_TRUE(r.calib) << r.error;
    EXPECT_EQ(*r.calib, c);
  }
  // An unknown member's value is read over however deep it is.
  doc.append("comment", std::string(100000, '[') + std::string(100000, ']'));
  // 100000 open brackets are far beyond what a reader with a nesting limit could descend into, so
  // success shows that skipping an unknown value does not use up nesting levels.
  const Read deep = from_text(doc.object());
  ASSERT_TRUE(deep.calib) << deep.error;
  EXPECT_EQ(*deep.calib, c);
}

// The members without a when-missing value; every other member may be left out.
const std::vector<std::string_view> REQUIRED_MEMBERS = {"tick_ms",
                                                        "speed_to_subtiles_per_tick",
                                                        "add_character_range_to_radius",
                                                        "extra_sight_range_to_crown_towers",
                                                        "extra_sight_range_to_building",
                                                        "range_extension_to_keep_target",
                                                        "cancel_hit_from_long_distance_range",
                                                        "preserve_target_if_hit_started",
                                                        "xpos_based_tower_targeting",
                                                        "melee_range_limit",
                                                        "push_model",
                                                        "separation_iterations",
                                                        "footprint_model",
                                                        "path_model",
                                                        "path_cost_default",
                                                        "path_cost_road",
                                                        "path_cost_blocked",
                                                        "path_cost_water",
                                                        "path_cost_building",
                                                        "path_cost_heuristic",
                                                        "diag_num",
                                                        "diag_den",
                                                        "waypoint_arrive_radius",
                                                        "waypoint_arrive_rule",
                                                        "occluded_cells",
                                                        "heuristic_form",
                                                        "tie_break",
                                                        "path_search",
                                                        "jump_water_hop",
                                                        "mana_regen_ms_1x",
                                                        "mana_regen_ms_2x",
                                                        "start_mana",
                                                        "max_mana",
                                                        "king_activate_time_ms",
                                                        "battle_start_cooldown_ms",
                                                        "regular_time_s",
                                                        "overtime_s",
                                                        "three_crown_instant_win",
                                                        "overtime_tiebreak",
                                                        "centre_lane_frame",
                                                        "attract_base",
                                                        "attract_while_held",
                                                        "deploy_lockout_ticks",
                                                        "tick_order",
                                                        "dying_unit_visibility",
                                                        "mana_speed_up_remaining_s",
                                                        "territory_model",
                                                        "projectile_speed_to_subtiles_per_tick",
                                                        "crown_rounding",
                                                        "aoe_hit_test",
                                                        "spell_as_deploy_launch",
                                                        "rolling_hit_shape",
                                                        "spawning_spell_water",
                                                        "knock_law",
                                                        "knock_stacking",
                                                        "max_pushback_length",
                                                        "knock_duration_ms",
                                                        "knock_zero_vector",
                                                        "knock_attack_reset",
                                                        "knock_affects_deploying",
                                                        "knock_direction_rolling",
                                                        "stun_attack_timer",
                                                        "stun_retarget_on_resume",
                                                        "resume_retarget_windup",
                                                        "retarget_progress",
                                                        "buff_expiry",
                                                        "same_buff_reapply",
                                                        "stun_pauses_deploy",
                                                        "stun_pauses_building_lifetime",
                                                        "stun_pauses_king_activation",
                                                        "hide_starts_hidden",
                                                        "hide_rise_trigger",
                                                        "hide_targetable_while_rising",
                                                        "hide_hidden_immune",
                                                        "hide_delay_meaning",
                                                        "spawner_first_wave",
                                                        "spawner_start_time_origin",
                                                        "spawner_pause_anchor",
                                                        "spawner_spawn_point",
                                                        "spawner_stun_pauses",
                                                        "death_spawn_radius_default",
                                                        "death_spawn_deploy_default",
                                                        "spawner_emission_timing",
                                                        "spawner_spawned_deploy_time",
                                                        "lifetime_hp_decay",
                                                        "charge_range_unit",
                                                        "charge_accumulator",
                                                        "charge_multiplier_meaning",
                                                        "charge_progress_on_stop",
                                                        "charge_reset_on_attack",
                                                        "charge_reset_on_stun",
                                                        "charge_reset_on_knockback",
                                                        "charge_reset_on_retarget",
                                                        "charge_special_level_scaling",
                                                        "tower_ladder",
                                                        "tower_ladder_cap_level",
                                                        "tower_hp_pct",
                                                        "tower_dmg_pct",
                                                        "formation_layout",
                                                        "formation_deploy_stagger",
                                                        "formation_ground_y_clamp",
                                                        "lane_id_based_deploy_sequence",
                                                        "attack_range_rule",
                                                        "attack_cycle",
                                                        "charged_hit_timing",
                                                        "projectile_launch",
                                                        "death_spawn_layout",
                                                        "buff_speed_composition",
                                                        "hit_speed_buff",
                                                        "full_stop_buff_is_stun",
                                                        "buff_pulse_amount",
                                                        "buff_pulse_timing",
                                                        "target_buff_on_splash",
                                                        "pulsing_area_effect",
                                                        "stomp_schedule"};

// Takes the edited record down from 430 members to the 115 required ones, still in declaration
// order. The 315 others are absent, so whatever a reader puts in them is its own when-missing
// value.
Doc required_only() {
  Doc doc = Doc::of(heavily_edited());
  std::erase_if(doc.members, [](const auto& m) {
    return std::find(REQUIRED_MEMBERS.begin(), REQUIRED_MEMBERS.end(), m.first) ==
           REQUIRED_MEMBERS.end();
  });
  return doc;
}

TEST(CalibCodec, OnlyTheRequiredMembersMustBePresent) {
  // The two counts catch different slips. This one notices a changed list; the count of the
  // document below notices a name in the list that is misspelt or entered twice, since it would
  // match fewer than 115 members.
  ASSERT_EQ(REQUIRED_MEMBERS.size(), 115u);
  const Doc doc = required_only();
  ASSERT_EQ(doc.members.size(), 115u);
  // Success with 115 members shows that each of the others may be left out. The loop below shows
  // the opposite for the listed ones, by dropping one at a time from an otherwise sufficient
  // document.
  ASSERT_TRUE(from_text(doc.object()).calib) << from_text(doc.object()).error;
  for (std::string_view name : REQUIRED_MEMBERS) {
    Doc less = doc;
    less.drop(name);
    const std::string want = "missing field `" + std::string(name) + "`";
    // The tree error must be the bare message. From text the same message is followed by a
    // position, of which only the start is compared here; exact positions are checked in the error
    // table.
    EXPECT_EQ(from_tree(less.object()).error, want);
    EXPECT_TRUE(from_text(less.object()).error.starts_with(want + " at line"));
  }
}

// A sample of when-missing values from each block of members, with the shipped ledger's choice
// beside those where the two differ: an absent member never takes the ledger's value.
struct MissingCase {
  std::string_view key;
  std::string_view when_missing;  // the value's JSON text
  // Empty means that the shipped value is not checked at all. An empty JSON string is written with
  // its two quotes, so it cannot be confused with this.
  std::string_view shipped = {};  // when the shipped ledger holds another
};

// Both value columns are compared as exact compact JSON, so they must be written without spaces.
// The entry for dash_chain_cooldown_ms shows why absence and null must be kept apart: left out it
// is 11000, while the shipped record holds null. mana_regen_ms_3x is 0 when left out although the
// shipped record has 9300.
const MissingCase MISSING[] = {
    // members 0 to 85
    {"preserve_target_scope", "\"AllAttackers\""},
    {"repath_interval_ticks", "null"},
    {"mana_regen_ms_3x", "0", "9300"},
    {"mana_triple_after_overtime_s", "60"},
    {"hand_refill_ms", "[1000,500,350]"},
    {"placement_illegal_tap", "\"Refuse\""},
    {"relocation_tie_order", "\"PlacerFrameFirstFound\""},
    {"attacking_unit_movement", "\"Frozen\""},
    // members 86 to 171
    {"hovering_water_rule", "\"Walker\"", "\"PricedWaterNoHop\""},
    {"card_values", "\"None\"", "\"Client16402\""},
    {"card_value_overrides", "[]"},
    {"card_values_table", "\"\"", "\"cards-15535.1\""},
    {"tower_cancel_range", "\"Global\""},
    {"deploying_heading", "\"Zeroed\""},
    {"release_timing", "\"NextSpawnPhase\""},
    {"post_kill_wait_units", "[]"},
    {"post_kill_wait_ticks", "0"},
    {"post_kill_wait_override_units", "[]"},
    // members 172 to 257
    {"life_state_aim_repick", "\"OnWave\"", "\"OnAimLost\""},
    {"dash_chain_cooldown_ms", "11000", "null"},
    {"stun_pauses_production", "true"},
    {"damage_reduction", "\"NotRead\"", "\"TruncatedFloorOne\""},
    {"scan_reach", "\"SightExtraMaxRadius\"", "\"Client15535PlusOwnRadius\""},
    {"dismount_mount_hold_body", "\"Collides\""},
    // members 258 to 343
    {"hero_tomb_emission_nudge", "\"None\""},
    {"clone_hitpoints", "[1,1]"},
    {"push_load_timer", "\"ResetToLoadTime\"", "\"ClientRunsOn\""},
    {"barrage_reach", "\"Centre2500\"", "\"DataRadiusEdge\""},
    {"projectile_spawn_formation", "\"EngineGrid\"", "\"CountRingTight\""},
    {"knock_rolling_contact_radius", "0", "475"},
    // members 344 to 429
    {"stun_clears_target", "\"Kept\""},
    {"death_spawn_at_emission_units", "[]"},
    {"formation_ground_deploy_point", "\"None\"", "\"Client16402OneUnit\""},
    {"kamikaze_time", "\"NotTaken\""},
    {"death_bomb_spawn_timing", "\"WithTheHit\""},
    {"death_pushback", "\"NotRead\""},
    {"death_ring_units", "[]"},
    {"spawn_pathfind_reach_from_speed", "false"},
    {"pulsing_area_offsets", "[]"},
};

TEST(CalibCodec, AbsentMembersTakeTheirWhenMissingValues) {
  const std::string text = required_only().object();
  for (const Read& r : {from_text(text), from_tree(text)}) {
    ASSERT_TRUE(r.calib) << r.error;
    const json::Value got = calib_to_tree(*r.calib);
    const json::Value shipped = calib_to_tree(Calib::shipped());
    for (const MissingCase& m : MISSING) {
      // Goes through the tree because it gives every kind of member, from flag to list, a text
      // that can be compared in one way.
      EXPECT_EQ(json::write(*got.get(m.key)), m.when_missing) << m.key;
      if (!m.shipped.empty()) {
        EXPECT_EQ(json::write(*shipped.get(m.key)), m.shipped) << m.key;
      }
    }
    // Every law left out takes the variant its written-name table gives for an absent member.
    for (const LawNameTable& law : every_law()) {
      // The index in absent is usable only for laws that have a when-missing variant, so this skip
      // has to come before the cast to std::size_t below.
      if (law.absent == REQUIRED) continue;
      EXPECT_EQ(*got.get(law.member)->as_string(), law.written[std::size_t(law.absent)])
          << law.member;
    }
  }
}

// Only an absent key takes the when-missing value: null is read by the member's own kind.
TEST(CalibCodec, NullIsNoAbsence) {
  Doc doc = Doc::of(Calib::shipped());
  // Left out, dash_chain_cooldown_ms would become 11000. Given as null it must stay empty, and
  // given as 0 further down it must be a real 0, so the three inputs yield three different
  // results.
  doc.set("dash_chain_cooldown_ms", "null").set("repath_interval_ticks", "null");
  Calib c = read_calib(doc.object()).value();
  EXPECT_EQ(c.dash_chain_cooldown_ms, std::nullopt);
  EXPECT_EQ(c.repath_interval_ticks, std::nullopt);
  doc.set("dash_chain_cooldown_ms", "0");
  EXPECT_EQ(read_calib(doc.object()).value().dash_chain_cooldown_ms, 0);
}

// Accepted forms of single members, from text and from a tree: the value read and written back.
struct FormCase {
  std::string_view key;
  std::string_view given;
  // Parsed and compared as a tree, so the spacing and key order used here do not matter.
  std::string_view written;
};

// A law may be given as its name or as an object with that name as the only key and null as its
// value; it is written back as the name. A record may be given by position: [8,8,10] becomes king
// 8, princess 8, after_cap 10. Unknown keys inside a nested record are skipped, as x is in the
// tower percentages, and card value overrides may mix both forms in one list.
const FormCase FORMS[] = {
    {"tick_ms", "2147483647", "2147483647"},
    {"tick_ms", "-2147483648", "-2147483648"},
    {"push_model", "2", "2"},
    {"path_model", "3", "3"},
    {"attack_cycle", " { \"WindupLoadTime\" : null } ", "\"WindupLoadTime\""},
    {"path_search", "\"Client16402\"", "\"Client16402\""},
    {"jump_water_hop", "\"Client16402\"", "\"Client16402\""},
    {"footprint_model", "{\"TileSizeOverrideBox\":null}", "\"TileSizeOverrideBox\""},
    {"tower_cancel_range", "\"Global\"", "\"Global\""},
    {"tower_cancel_range", "{\"Global\":null}", "\"Global\""},
    {"tower_cancel_range", "{ \"Beyond\" : 9000 }", "{\"Beyond\":9000}"},
    {"tower_cancel_range", "{\"Beyond\":-1}", "{\"Beyond\":-1}"},
    {"tower_hp_pct", "[8,8,10]", "{\"king\":8,\"princess\":8,\"after_cap\":10}"},
    {"tower_hp_pct", "{\"after_cap\":10,\"x\":[1,{\"y\":2}],\"princess\":8,\"king\":-2147483648}",
     "{\"king\":-2147483648,\"princess\":8,\"after_cap\":10}"},
    {"card_value_overrides",
     "[[\"Knight\",\"ProjectileDamage\",-5],{\"value\":7,\"column\":\"AreaHitSpeed\",\"card\":"
     "\"Z\"}]",
     "[{\"card\":\"Knight\",\"column\":\"ProjectileDamage\",\"value\":-5},"
     "{\"card\":\"Z\",\"column\":\"AreaHitSpeed\",\"value\":7}]"},
    {"pulsing_area_offsets", "[ [\"B\", -1] , [\"A\",0] ]", "[[\"B\",-1],[\"A\",0]]"},
    {"clone_hitpoints", "[-3,0]", "[-3,0]"},
    {"death_ring_units", "[\"\\u0041b\"]", "[\"Ab\"]"},
};

TEST(CalibCodec, MemberFormsReadAndWriteBack) {
  for (const FormCase& f : FORMS) {
    // A fresh document for each case, so a member changed by one case cannot affect the next.
    Doc doc = Doc::of(Calib::shipped());
    doc.set(f.key, std::string(f.given));
    for (const Read& r : {from_text(doc.object()), from_tree(doc.object())}) {
      ASSERT_TRUE(r.calib) << f.key << " " << f.given << ": " << r.error;
      EXPECT_EQ(*calib_to_tree(*r.calib).get(f.key), tree_of(f.written)) << f.key << " " << f.given;
    }
  }
  // Written names of different laws are told apart by the member they stand under.
  Doc doc = Doc::of(Calib::shipped());
  // The same text stands under two members whose types differ. Each reader must look it up in its
  // own law's table, and both results are the value-initialised variant of their type.
  doc.set("path_search", "\"Client16402\"").set("jump_water_hop", "\"Client16402\"");
  const Calib c = read_calib(doc.object()).value();
  EXPECT_EQ(c.path_search, PathSearch{});
  EXPECT_EQ(c.jump_water_hop, JumpWaterHop{});
}

// ---- errors ----

enum class Form : std::uint8_t { Object, Array, Raw };

// One change to a Doc, kept as data so that a whole error case fits in a table row. Which fields
// count depends on op: Set and Append use key and value, Drop uses key alone, and Keep uses only
// n.
struct Edit {
  enum class Op : std::uint8_t { Set, Drop, Append, Keep } op;
  std::string key, value;
  std::size_t n = 0;
};
Edit set(std::string k, std::string v) { return {Edit::Op::Set, std::move(k), std::move(v)}; }
Edit drop(std::string k) { return {Edit::Op::Drop, std::move(k), {}}; }
Edit append(std::string k, std::string v) { return {Edit::Op::Append, std::move(k), std::move(v)}; }
Edit keep(std::size_t n) { return {Edit::Op::Keep, {}, {}, n}; }

struct ErrorCase {
  std::string_view what;
  // Decides what the edits are applied to and how the result is printed. Raw skips the record
  // altogether and uses the text as given.
  Form form;
  // Applied in the order listed, which matters when keep and set are combined: keep(5) leaves
  // add_character_range_to_radius, the third member, in place for the set that follows. The same
  // set after keep(2) would stop in require.
  std::vector<Edit> edits;      // on the shipped record one member a line; Raw: edits[0].value
  std::string_view text_error;  // with its position
  std::string_view tree_error;  // empty: the input is no tree, or cannot fault in one
};

// Raw cases must have at least one edit, as its value is the entire input. The others start from
// the full shipped record, and only the form decides whether keys are printed.
std::string input_of(const ErrorCase& e) {
  if (e.form == Form::Raw) return e.edits[0].value;
  Doc doc = Doc::of(Calib::shipped());
  for (const Edit& x : e.edits) {
    switch (x.op) {
      case Edit::Op::Set:
        doc.set(x.key, x.value);
        break;
      case Edit::Op::Drop:
        doc.drop(x.key);
        break;
      case Edit::Op::Append:
        doc.append(x.key, x.value);
        break;
      case Edit::Op::Keep:
        doc.keep(x.n);
        break;
    }
  }
  // In array form the key of an appended member is dropped, so the entry called extra is simply a
  // 431st element, which the reader refuses as trailing characters.
  return e.form == Form::Object ? doc.object() : doc.array();
}

// The op and the empty key are placeholders that are never applied, because input_of returns the
// value before it reaches its switch. Use it only with Form::Raw; in another form, set would look
// for a member with an empty name.
Edit raw(std::string text) { return {Edit::Op::Set, {}, std::move(text)}; }

// Member i stands on line i + 2 and the closing bracket of n members on line n + 2. A position
// is that of the last byte read; an error that needs the whole record (a missing member, a short
// array) points at its closing bracket.
const ErrorCase ERRORS[] = {
    // where a record is expected
    {"empty input", Form::Raw, {raw("")}, "EOF while parsing a value at line 1 column 0", ""},
    {"blanks only", Form::Raw, {raw(" \n\t")}, "EOF while parsing a value at line 2 column 1", ""},
    {"null",
     Form::Raw,
     {raw(" null")},
     "invalid type: null, expected struct Calib at line 1 column 5",
     "invalid type: null, expected struct Calib"},
    {"a string",
     Form::Raw,
     {raw("\"calib\"")},
     "invalid type: string \"calib\", expected struct Calib at line 1 column 7",
     "invalid type: string \"calib\", expected struct Calib"},
    {"a number",
     Form::Raw,
     {raw("5")},
     "invalid type: integer `5`, expected struct Calib at line 1 column 1",
     "invalid type: integer `5`, expected struct Calib"},
    {"a malformed literal", Form::Raw, {raw("nul!")}, "expected ident at line 1 column 4", ""},
    {"no value at all", Form::Raw, {raw("@")}, "expected value at line 1 column 1", ""},

    // the object form
    {"a repeated member, equal values",
     Form::Object,
     {append("tick_ms", "50")},
     "duplicate field `tick_ms` at line 432 column 9",
     ""},
    {"the first missing member is named",
     Form::Object,
     {drop("speed_to_subtiles_per_tick"), drop("tick_ms")},
     "missing field `tick_ms` at line 430 column 1",
     "missing field `tick_ms`"},
    {"first and last missing",
     Form::Object,
     {drop("stomp_schedule"), drop("stun_attack_timer")},
     "missing field `stun_attack_timer` at line 430 column 1",
     "missing field `stun_attack_timer`"},
    {"missing in declaration order",
     Form::Object,
     {drop("knock_law"), drop("crown_rounding")},
     "missing field `crown_rounding` at line 430 column 1",
     "missing field `crown_rounding`"},
    {"a plain integer is refused when absent",
     Form::Object,
     {drop("tower_ladder_cap_level")},
     "missing field `tower_ladder_cap_level` at line 431 column 1",
     "missing field `tower_ladder_cap_level`"},
    {"not copied from its neighbour",
     Form::Object,
     {drop("projectile_speed_to_subtiles_per_tick")},
     "missing field `projectile_speed_to_subtiles_per_tick` at line 431 column 1",
     "missing field `projectile_speed_to_subtiles_per_tick`"},
    {"a bad value beats a missing member",
     Form::Object,
     {drop("tick_ms"), set("attack_cycle", "5")},
     "expected value at line 394 column 16",
     "invalid type: integer `5`, expected string or map"},
    {"of two bad values a tree reports the first by name",
     Form::Object,
     {set("tick_ms", "\"50\""), set("attack_cycle", "5")},
     "invalid type: string \"50\", expected i32 at line 2 column 14",
     "invalid type: integer `5`, expected string or map"},

    // numbers and codes
    {"i32 one past the top",
     Form::Object,
     {set("tick_ms", "2147483648")},
     "invalid value: integer `2147483648`, expected i32 at line 2 column 20",
     "invalid value: integer `2147483648`, expected i32"},
    {"i32 one past the bottom",
     Form::Object,
     {set("max_mana", "-2147483649")},
     "invalid value: integer `-2147483649`, expected i32 at line 53 column 22",
     "invalid value: integer `-2147483649`, expected i32"},
    {"i32 with a fraction",
     Form::Object,
     {set("tick_ms", "1.0")},
     "invalid type: floating point `1.0`, expected i32 at line 2 column 13",
     "invalid type: floating point `1.0`, expected i32"},
    {"push model code out of range",
     Form::Object,
     {set("push_model", "3")},
     "unknown PushModel code 3 at line 14 column 14",
     "unknown PushModel code 3"},
    {"path model code out of range",
     Form::Object,
     {set("path_model", "4")},
     "unknown PathModel code 4 at line 17 column 14",
     "unknown PathModel code 4"},
    {"push model past a byte",
     Form::Object,
     {set("push_model", "256")},
     "invalid value: integer `256`, expected u8 at line 14 column 16",
     "invalid value: integer `256`, expected u8"},
    {"push model as null",
     Form::Object,
     {set("push_model", "null")},
     "invalid type: null, expected u8 at line 14 column 17",
     "invalid type: null, expected u8"},
    {"negative push model",
     Form::Object,
     {set("push_model", "-1")},
     "invalid value: integer `-1`, expected u8 at line 14 column 15",
     "invalid value: integer `-1`, expected u8"},
    {"optional integer as a string",
     Form::Object,
     {set("dash_chain_cooldown_ms", "\"none\"")},
     "invalid type: string \"none\", expected i32 at line 177 column 31",
     "invalid type: string \"none\", expected i32"},

    // flags, texts, lists and arrays
    {"a defaulted flag given null",
     Form::Object,
     {set("stun_pauses_production", "null")},
     "invalid type: null, expected a boolean at line 185 column 29",
     "invalid type: null, expected a boolean"},
    {"a list given null",
     Form::Object,
     {set("death_ring_units", "null")},
     "invalid type: null, expected a sequence at line 415 column 23",
     "invalid type: null, expected a sequence"},
    {"a name that is no string",
     Form::Object,
     {set("post_kill_wait_units", "[\"a\",1]")},
     "invalid type: integer `1`, expected a string at line 150 column 29",
     "invalid type: integer `1`, expected a string"},
    {"a text given a number",
     Form::Object,
     {set("card_values_table", "5")},
     "invalid type: integer `5`, expected a string at line 93 column 21",
     "invalid type: integer `5`, expected a string"},
    {"two refill times",
     Form::Object,
     {set("hand_refill_ms", "[1000,500]")},
     "invalid length 2, expected an array of length 3 at line 51 column 27",
     "invalid length 2, expected an array of length 3"},
    {"four refill times",
     Form::Object,
     {set("hand_refill_ms", "[1,2,3,4]")},
     "trailing characters at line 51 column 25",
     "invalid length 4, expected fewer elements in array"},
    {"refill times as an object",
     Form::Object,
     {set("hand_refill_ms", "{}")},
     "invalid type: map, expected an array of length 3 at line 51 column 17",
     "invalid type: map, expected an array of length 3"},
    {"one clone number",
     Form::Object,
     {set("clone_hitpoints", "[1]")},
     "invalid length 1, expected a tuple of size 2 at line 324 column 21",
     "invalid length 1, expected a tuple of size 2"},
    {"an offset of three items",
     Form::Object,
     {set("pulsing_area_offsets", "[[\"Tornado\",1,2]]")},
     "trailing characters at line 430 column 38",
     "invalid length 3, expected fewer elements in array"},
    {"an offset of one item",
     Form::Object,
     {set("pulsing_area_offsets", "[[\"Tornado\"]]")},
     "invalid length 1, expected a tuple of size 2 at line 430 column 35",
     "invalid length 1, expected a tuple of size 2"},
    {"offsets keyed by card, the ledger's form",
     Form::Object,
     {set("pulsing_area_offsets", "{\"Tornado\":1}")},
     "invalid type: map, expected a sequence at line 430 column 23",
     "invalid type: map, expected a sequence"},

    // laws and models
    {"a ledger text for a law",
     Form::Object,
     {set("life_state_aim_repick", "\"on_aim_lost\"")},
     "unknown variant `on_aim_lost`, expected `OnWave` or `OnAimLost` at line 174 column 37",
     "unknown variant `on_aim_lost`, expected `OnWave` or `OnAimLost`"},
    {"a law with a payload",
     Form::Object,
     {set("attack_cycle", "{\"ProgressCredit\":1}")},
     "invalid type: integer `1`, expected unit at line 395 column 34",
     "invalid type: integer `1`, expected unit"},
    {"the one territory model only",
     Form::Object,
     {set("territory_model", "\"EnemyTowerDeployRects\"")},
     "unknown variant `EnemyTowerDeployRects`, expected `EnemyTowerNoDeployRects` at line 67 "
     "column 41",
     "unknown variant `EnemyTowerDeployRects`, expected `EnemyTowerNoDeployRects`"},
    {"a card column that is none",
     Form::Object,
     {set("card_value_overrides", "[{\"card\":\"Zap\",\"column\":\"Armour\",\"value\":1}]")},
     "unknown variant `Armour`, expected one of `Hitpoints`, `ProjectileDamage`, "
     "`CrownTowerDamagePercent`, `AreaHitSpeed`, `AreaBuffTime` at line 92 column 55",
     "unknown variant `Armour`, expected one of `Hitpoints`, `ProjectileDamage`, "
     "`CrownTowerDamagePercent`, `AreaHitSpeed`, `AreaBuffTime`"},
    {"a card value without its column",
     Form::Object,
     {set("card_value_overrides", "[{\"card\":\"Zap\",\"value\":1}]")},
     "missing field `column` at line 92 column 48",
     "missing field `column`"},
    {"a card value of two items",
     Form::Object,
     {set("card_value_overrides", "[[\"Zap\",\"Hitpoints\"]]")},
     "invalid length 2, expected struct CardValue with 3 elements at line 92 column 43",
     "invalid length 2, expected struct CardValue with 3 elements"},
    {"a card value as a number",
     Form::Object,
     {set("card_value_overrides", "[5]")},
     "invalid type: integer `5`, expected struct CardValue at line 92 column 25",
     "invalid type: integer `5`, expected struct CardValue"},

    // the tower records
    {"two tower percentages",
     Form::Object,
     {set("tower_hp_pct", "[8,8]")},
     "invalid length 2, expected struct TowerPercents with 3 elements at line 386 column 20",
     "invalid length 2, expected struct TowerPercents with 3 elements"},
    {"no tower percentages",
     Form::Object,
     {set("tower_hp_pct", "[]")},
     "invalid length 0, expected struct TowerPercents with 3 elements at line 386 column 17",
     "invalid length 0, expected struct TowerPercents with 3 elements"},
    {"four tower percentages",
     Form::Object,
     {set("tower_dmg_pct", "[8,8,10,1]")},
     "trailing characters at line 387 column 25",
     "invalid length 4, expected fewer elements in array"},
    {"percentages without king",
     Form::Object,
     {set("tower_hp_pct", "{\"princess\":8}")},
     "missing field `king` at line 386 column 29",
     "missing field `king`"},
    {"percentages without after_cap",
     Form::Object,
     {set("tower_hp_pct", "{\"king\":8,\"princess\":8}")},
     "missing field `after_cap` at line 386 column 38",
     "missing field `after_cap`"},
    {"king twice",
     Form::Object,
     {set("tower_hp_pct", "{\"king\":8,\"princess\":8,\"after_cap\":10,\"king\":9}")},
     "duplicate field `king` at line 386 column 59",
     ""},
    {"king past i32",
     Form::Object,
     {set("tower_hp_pct", "{\"king\":2147483648,\"princess\":8,\"after_cap\":10}")},
     "invalid value: integer `2147483648`, expected i32 at line 386 column 33",
     "invalid value: integer `2147483648`, expected i32"},
    {"percentages as null",
     Form::Object,
     {set("tower_hp_pct", "null")},
     "invalid type: null, expected struct TowerPercents at line 386 column 19",
     "invalid type: null, expected struct TowerPercents"},
    {"Beyond without its distance",
     Form::Object,
     {set("tower_cancel_range", "\"Beyond\"")},
     "invalid type: unit variant, expected newtype variant at line 124 column 29",
     "invalid type: unit variant, expected newtype variant"},
    {"a cancel range in lower case",
     Form::Object,
     {set("tower_cancel_range", "\"global\"")},
     "unknown variant `global`, expected `Global` or `Beyond` at line 124 column 29",
     "unknown variant `global`, expected `Global` or `Beyond`"},
    {"Global with a value",
     Form::Object,
     {set("tower_cancel_range", "{\"Global\":0}")},
     "invalid type: integer `0`, expected unit at line 124 column 32",
     "invalid type: integer `0`, expected unit"},
    {"Beyond with null",
     Form::Object,
     {set("tower_cancel_range", "{\"Beyond\":null}")},
     "invalid type: null, expected i32 at line 124 column 35",
     "invalid type: null, expected i32"},
    {"Beyond past i32",
     Form::Object,
     {set("tower_cancel_range", "{\"Beyond\":2147483648}")},
     "invalid value: integer `2147483648`, expected i32 at line 124 column 41",
     "invalid value: integer `2147483648`, expected i32"},
    {"Beyond with a fraction",
     Form::Object,
     {set("tower_cancel_range", "{\"Beyond\":5.0}")},
     "invalid type: floating point `5.0`, expected i32 at line 124 column 34",
     "invalid type: floating point `5.0`, expected i32"},
    {"a cancel range of no member",
     Form::Object,
     {set("tower_cancel_range", "{}")},
     "expected value at line 124 column 23",
     "invalid value: map, expected map with a single key"},
    {"a cancel range of two members",
     Form::Object,
     {set("tower_cancel_range", "{\"Global\":null,\"Beyond\":1}")},
     "expected value at line 124 column 35",
     "invalid value: map, expected map with a single key"},
    {"a cancel range as a number",
     Form::Object,
     {set("tower_cancel_range", "5")},
     "expected value at line 124 column 22",
     "invalid type: integer `5`, expected string or map"},

    // the array form
    {"an empty array",
     Form::Array,
     {keep(0)},
     "invalid length 0, expected struct Calib with 430 elements at line 3 column 1",
     "invalid length 0, expected struct Calib with 430 elements"},
    {"8 elements stop at the first required member after them",
     Form::Array,
     {keep(8)},
     "invalid length 10, expected struct Calib with 430 elements at line 10 column 1",
     "invalid length 10, expected struct Calib with 430 elements"},
    {"an optional member counts as required",
     Form::Array,
     {keep(16)},
     "invalid length 16, expected struct Calib with 430 elements at line 18 column 1",
     "invalid length 16, expected struct Calib with 430 elements"},
    {"66 elements",
     Form::Array,
     {keep(66)},
     "invalid length 324, expected struct Calib with 430 elements at line 68 column 1",
     "invalid length 324, expected struct Calib with 430 elements"},
    {"398 elements",
     Form::Array,
     {keep(398)},
     "invalid length 421, expected struct Calib with 430 elements at line 400 column 1",
     "invalid length 421, expected struct Calib with 430 elements"},
    {"429 elements",
     Form::Array,
     {keep(429)},
     "invalid length 429, expected struct Calib with 430 elements at line 431 column 1",
     "invalid length 429, expected struct Calib with 430 elements"},
    {"a short array's bad element comes first",
     Form::Array,
     {keep(5), set("add_character_range_to_radius", "1")},
     "invalid type: integer `1`, expected a boolean at line 4 column 1",
     "invalid type: integer `1`, expected a boolean"},
    {"null for an integer element",
     Form::Array,
     {set("tick_ms", "null")},
     "invalid type: null, expected i32 at line 2 column 4",
     "invalid type: null, expected i32"},
    {"push model element",
     Form::Array,
     {set("push_model", "3")},
     "unknown PushModel code 3 at line 14 column 1",
     "unknown PushModel code 3"},
    {"431 elements",
     Form::Array,
     {append("extra", "1")},
     "trailing characters at line 432 column 1",
     "invalid length 431, expected fewer elements in array"},
};

// In a short array, members with a when-missing value are filled in until one is reached that has
// to be given, and the error names that index: 8 elements report length 10 and 66 report 324. With
// 16 elements the next member is repath_interval_ticks, which an object may leave out, yet an
// array must supply it, so the length stays 16.
TEST(CalibCodec, ReaderErrorsAndWhereTheyPoint) {
  for (const ErrorCase& e : ERRORS) {
    const std::string input = input_of(e);
    EXPECT_EQ(from_text(input).error, e.text_error) << e.what;
    // Skips the tree reader where the text does not parse or where, as with a repeated key, the
    // tree gives nothing to complain about.
    if (!e.tree_error.empty()) {
      EXPECT_EQ(from_tree(input).error, e.tree_error) << e.what;
    }
  }
  const std::string text = calib_text(Calib::shipped());
  // The compact text is one line, so positions are plain byte counts: the added space is at column
  // size + 1 and the brace, the first byte that does not belong, at size + 2.
  EXPECT_EQ(from_text(text + " {}").error,
            "trailing characters at line 1 column " + std::to_string(text.size() + 2));
  std::string array = Doc::of(Calib::shipped()).array();
  array.insert(array.size() - 2, ",");
  EXPECT_EQ(from_text(array).error, "trailing comma at line 432 column 1");
}

// The reader inside a larger document: it stops just past the record, and it takes a nesting
// level for either form before reading anything.
TEST(CalibCodec, ReadsInsideADocument) {
  const std::string calib = calib_text(Calib::shipped());
  const std::string text = "[" + calib + " ,7]";
  json::Reader r(text);
  // Steps over the outer opening bracket so that the reader stands on the first byte of the
  // record, as a caller reading a larger document would leave it.
  r.bump();
  Calib c;
  ASSERT_TRUE(read_calib_text(r, c)) << json::render(r.error(), text);
  EXPECT_EQ(c, Calib::shipped());
  // The blank, the comma and the rest must still be unread. Unlike read_calib, which reports
  // trailing characters, this function leaves what follows to its caller.
  EXPECT_EQ(text.substr(r.pos()), " ,7]");

  for (const std::string& doc : {calib, Doc::of(Calib::shipped()).array()}) {
    json::Reader deep(doc);
    deep.set_allowance(1);
    EXPECT_FALSE(read_calib_text(deep, c));
    EXPECT_EQ(json::render(deep.error(), doc), "recursion limit exceeded at line 1 column 1");
  }

  // The leading blank must be skipped and still be counted: the object takes 14 bytes, so its
  // closing brace is at column 15. That is where the first absent required member is reported.
  json::Reader r2(" {\"tick_ms\":50}");
  EXPECT_FALSE(read_calib_text(r2, c));
  EXPECT_EQ(json::render(r2.error(), r2.text()),
            "missing field `speed_to_subtiles_per_tick` at line 1 column 15");
}

// A snapshot holds the record as a member of its own record; the member reads with the same
// when-missing values as the record read alone.
struct Holder {
  std::int32_t format = 0;
  Calib calib;
};

}  // namespace

}  // namespace calib_codec_test

// A specialisation has to be declared in a namespace that encloses the primary template, so the
// test namespaces are closed above and reopened below. It must also come before the first read or
// write of a Holder, or the general template would be used there.
template <>
struct skirmosim::json::Record<calib_codec_test::Holder> {
  static constexpr std::string_view name = "Holder";
  // The order here is the order in which members are written. The element type of the array is
  // deduced, so field must return the same type for both members although one is an integer and
  // the other a whole record.
  static constexpr std::array fields = {
      skirmosim::json::field<&calib_codec_test::Holder::format>("format"),
      skirmosim::json::field<&calib_codec_test::Holder::calib>("calib")};
};

namespace calib_codec_test {

namespace {

TEST(CalibCodec, NestedInAnotherRecord) {
  const std::string inner = required_only().object();
  // The inner text spans many lines and leaves out 315 members, so this covers both the nested
  // start of the record and its defaults when it is reached through the generic record reader.
  auto h = json::read<Holder>("{\"format\":20,\"calib\":" + inner + "}");
  ASSERT_TRUE(h.ok()) << h.error();
  EXPECT_EQ(h.value().calib, read_calib(inner).value());
  // Names one default outright, because the comparison above would also hold if both readers were
  // wrong in the same way. 11000 is the value for an absent key, not the null of the shipped
  // record.
  EXPECT_EQ(h.value().calib.dash_chain_cooldown_ms, 11000);
  auto t = json::from_tree<Holder>(tree_of("{\"format\":20,\"calib\":" + inner + "}"));
  ASSERT_TRUE(t.ok()) << t.error();
  EXPECT_EQ(t.value().calib, h.value().calib);
  // The nested record is written exactly as calib_text writes it alone: compact despite the line
  // breaks in the input, and with the members that were left out now filled in.
  EXPECT_EQ(json::write(h.value()),
            "{\"format\":20,\"calib\":" + calib_text(h.value().calib) + "}");
}

TEST(CalibCodec, CardColumnNamesAreTheColumnTexts) {
  const auto& names = json::Enum<CardColumn>::names;
  // The position in the name table is cast to the enumerator, so the table must follow the order
  // and the values of CardColumn. A name inserted out of step would make a column read or write as
  // its neighbour.
  for (std::size_t i = 0; i < names.size(); ++i)
    EXPECT_EQ(names[i], text_of(static_cast<CardColumn>(i)));
  EXPECT_EQ(card_column_from_text("AreaBuffTime"), CardColumn::AreaBuffTime);
  // A valid name with one more character must not match, so the lookup compares the whole text and
  // not a prefix.
  EXPECT_EQ(card_column_from_text("AreaBuffTime2"), std::nullopt);
}

}  // namespace

}  // namespace calib_codec_test
