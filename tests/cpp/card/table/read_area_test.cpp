/*
 * Pins how area-effect records and the blocks nested in them are read from JSON, given either as
 * an object with named members or as an array with members by position. Accepted inputs go through
 * both and are compared with a record built by hand, while refused inputs sit in tables of input
 * and exact message that run through error_of. That helper puts the error of the text reader
 * beside the error of the tree reader, so one expected string covers the two. They part ways on
 * repeated members, which only the text reader refuses, and in their wording for arrays that are
 * too long. Rewording a reader message or reordering the members of a record breaks these
 * expectations.
 */
#include "card/table/read_area.hpp"

#include <gtest/gtest.h>

#include <string>

#include "../../read_support.hpp"

namespace read_area_test {

namespace {

using namespace skirmosim;
using namespace skirmosim::card;
using read_support::both;
using read_support::nulls;
using read_support::text_error;
using read_support::tree_error;

// Errors of a record read from the text (position dropped) and from the tree, when they agree.
template <class T>
std::string error_of(std::string_view text) {
  std::string t = text_error<T>(text);
  if (auto at = t.find(" at line "); at != std::string::npos) t.resize(at);
  std::string tr = tree_error<T>(text);
  // A disagreement is returned as one labelled string instead of failing here, which lets a table
  // entry expect it, as the duplicate field cases do.
  if (tr != t) return "text: " + t + " / tree: " + tr;
  return t;
}

// Covers the defaults, the array form, the sorted roots map and the strict type checks. An empty
// object and an empty array both give the default graph.
TEST(ReadActionGraph, MembersAndRefusals) {
  EXPECT_EQ(both<RawActionGraph>("{}"), RawActionGraph{});
  EXPECT_EQ(both<RawActionGraph>("[]"), RawActionGraph{});
  // Position picks the member: the second element lands in class_types and the fourth in mechanic,
  // while the empty first and third elements leave their members at the default.
  EXPECT_EQ(both<RawActionGraph>(R"([{},["ActionSpawn"],[],true])"),
            (RawActionGraph{.class_types = {"ActionSpawn"}, .mechanic = true}));
  // Keys inside roots are data, not record members, so a repeated key is no error in either reader
  // and the later value "H2" replaces "H".
  RawActionGraph g = both<RawActionGraph>(
      R"({"roots":{"VisualActions":"H","OnStartingAction":"M","VisualActions":"H2"}})");
  // Three pairs were written but two keys remain. The assertion stops the test before begin() is
  // dereferenced on a map that might be empty.
  ASSERT_EQ(g.roots.size(), 2u);
  // The map iterates in key order, so "OnStartingAction" comes first although "VisualActions" was
  // written first.
  EXPECT_EQ(g.roots.begin()->first, "OnStartingAction");
  EXPECT_EQ(g.roots.at("VisualActions"), "H2");
  // Leaving roots out is fine, but a null there is refused, and neither 1 nor "true" passes for a
  // boolean. In the last case the null in fourth place is accepted; it is the fifth element that
  // fails, with different wording in each reader.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"roots":null})", "invalid type: null, expected a map"},
      {R"({"roots":[]})", "invalid type: sequence, expected a map"},
      {R"({"roots":{"a":1}})", "invalid type: integer `1`, expected a string"},
      {R"({"spawns":{}})", "invalid type: map, expected a sequence"},
      {R"({"class_types":[1]})", "invalid type: integer `1`, expected a string"},
      {R"({"mechanic":"true"})", "invalid type: string \"true\", expected a boolean"},
      {R"({"mechanic":1})", "invalid type: integer `1`, expected a boolean"},
      {R"({"mechanic":true,"mechanic":false})", "text: duplicate field `mechanic` / tree: <ok>"},
      {"[{},[],[],null,null]",
       "text: trailing characters / tree: invalid length 5, expected fewer elements in array"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(error_of<RawActionGraph>(in), want) << in;
}

// Covers a record of fourteen members: a full row of nulls reads as the default filter and a
// fifteenth element is refused.
TEST(ReadTargetFilter, MembersAndRefusals) {
  // The second member leaves no trace in the expected record: names the record does not know are
  // skipped, not refused.
  EXPECT_EQ(
      both<RawTargetFilter>(R"({"filter_hidden":true,"filter_if_no_hitpoint_component":true})"),
      RawTargetFilter{.filter_hidden = true});
  EXPECT_EQ(both<RawTargetFilter>(R"(["ForcedCharacterTargets",true])"),
            (RawTargetFilter{.name = "ForcedCharacterTargets", .match_team_enemy = true}));
  EXPECT_EQ(both<RawTargetFilter>(nulls(14)), RawTargetFilter{});
  EXPECT_EQ(both<RawTargetFilter>(R"({"tags":[]})").tags, std::vector<std::string>{});
  const std::pair<std::string, std::string> cases[] = {
      {nulls(15),
       "text: trailing characters / tree: invalid length 15, expected fewer elements in array"},
      {R"({"tags":[1]})", "invalid type: integer `1`, expected a string"},
      {R"({"filter_hidden":1})", "invalid type: integer `1`, expected a boolean"},
      {R"({"name":"a","name":"b"})", "text: duplicate field `name` / tree: <ok>"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(error_of<RawTargetFilter>(in), want) << in;
  // The message names the nested record, not RawStrikeArea, because the error arises where the
  // filter value itself is read.
  EXPECT_EQ(error_of<RawStrikeArea>(R"({"filter":"enemy"})"),
            "invalid type: string \"enemy\", expected struct RawTargetFilter");
}

// Starts from a realistic block that mixes object and array forms at several depths, then checks
// short arrays, empty lists and number limits.
TEST(ReadStrikeArea, ShippedShapesAndRefusals) {
  RawStrikeArea vines = both<RawStrikeArea>(R"({"kind":"ranked_catches","start_delay_ms":900,
      "catch_offsets_ms":[0,50,150],"once_per_target":true,
      "selection_mode":"HighestCurrentHpIncludeShields","radius_milli":2500,
      "filter":{"name":"enemy_troops_for_vines","tags":["UNTARGETABLE"]},
      "air_to_ground":[50,2000,false,true,true],"options":[{"name":"Snare1"},["Snare2"]],
      "option_time_ms":[2000,2000],"conditions":["a","b"]})");
  EXPECT_EQ(vines.air_to_ground, (RawAirToGround{.transition_ms = 50,
                                                 .total_ms = 2000,
                                                 .abort_if_instigator_dies = false,
                                                 .singleton = true,
                                                 .allow_is_ground_tag_on_idle = true}));
  // options may be unset, so this must hold before the next line dereferences it.
  ASSERT_TRUE(vines.options);
  // One list may mix both forms: element 0 was written as an object and element 1 as an array
  // whose first position is the name.
  EXPECT_EQ(vines.options->at(1), RawBuff{.name = "Snare2"});
  EXPECT_FALSE(vines.tiers || vines.first_hit_delay_ms);

  EXPECT_EQ(both<RawStrikeArea>(R"(["laser_ball",500])"),
            (RawStrikeArea{.kind = "laser_ball", .start_delay_ms = 500}));
  // The null skips the first member of the tier, so 100 reaches time_ms and true reaches
  // add_as_individual_buff. The empty array still counts as a tier, with every member at its
  // default.
  EXPECT_EQ(both<RawStrikeArea>(R"({"tiers":[[null,100,true],[]]})").tiers,
            (std::vector<RawStrikeTier>{{.time_ms = 100, .add_as_individual_buff = true}, {}}));
  // An empty list must come back as a present, empty list. It differs from leaving tiers out,
  // which the vines block above reads as unset.
  EXPECT_EQ(both<RawStrikeArea>(R"({"tiers":[]})").tiers, std::vector<RawStrikeTier>{});
  EXPECT_EQ(both<RawAirToGround>("[50,2000]"),
            (RawAirToGround{.transition_ms = 50, .total_ms = 2000}));
  // Reading checks type and range, not meaning, so a negative delay is kept as given.
  EXPECT_EQ(both<RawStrikeArea>(R"({"start_delay_ms":-1})").start_delay_ms, -1);

  // Null is refused as a list element, for records and numbers alike. A fraction is a wrong type,
  // whereas 2147483648 is a wrong value, being one above the largest i32, 2147483647. The
  // duplicate check also applies to records deep inside a list.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"tiers":[null]})", "invalid type: null, expected struct RawStrikeTier"},
      {R"({"tiers":{}})", "invalid type: map, expected a sequence"},
      {R"({"max_units_per_list":[4.5]})", "invalid type: floating point `4.5`, expected i32"},
      {R"({"max_units_per_list":[null]})", "invalid type: null, expected i32"},
      {R"({"start_delay_ms":1.5})", "invalid type: floating point `1.5`, expected i32"},
      {R"({"start_delay_ms":2147483648})", "invalid value: integer `2147483648`, expected i32"},
      {nulls(16),
       "text: trailing characters / tree: invalid length 16, expected fewer elements in array"},
      {R"({"tiers":[{"time_ms":1,"time_ms":2}]})", "text: duplicate field `time_ms` / tree: <ok>"},
      {R"({"air_to_ground":"x"})", "invalid type: string \"x\", expected struct RawAirToGround"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(error_of<RawStrikeArea>(in), want) << in;
}

// Covers the schedule and its entries, including the position blocks that an entry holds.
TEST(ReadSchedule, EntriesAndPlaces) {
  EXPECT_EQ(both<RawSchedule>("{}"), RawSchedule{});
  EXPECT_EQ(both<RawSchedule>(R"({"root":null,"entries":[]})"), RawSchedule{});
  EXPECT_EQ(both<RawSchedule>(R"(["CloneAction"])"), RawSchedule{.root = "CloneAction"});
  // An empty object in the list is one entry with default members, so the result has one entry,
  // not zero.
  EXPECT_EQ(both<RawSchedule>("[null,[{}]]"), RawSchedule{.entries = {RawScheduleEntry{}}});
  EXPECT_EQ(both<RawScheduleEntry>(R"([0,"ActionClone"])"),
            (RawScheduleEntry{.delay_ms = 0, .class_ = "ActionClone"}));
  // Goes through one entry with x as an object and y as an array, both giving a RawPosExpr. The
  // delay is the lowest i32 and must survive, the null buff must stay unset, and the unknown
  // member "extra" must do no harm.
  RawScheduleEntry e = both<RawScheduleEntry>(R"({"delay_ms":-2147483648,"action":"A",
      "class":"ActionSpawnToLocation","spawn_type":"CharacterType","unread":["class X"],
      "x":{"form":"nearer_wall_mirror"},"y":["team_y_direction",-2500],"relative":{"x":5},
      "buff":null,"extra":1})");
  EXPECT_EQ(e.delay_ms, -2147483648);
  EXPECT_EQ(e.x, RawPosExpr{.form = "nearer_wall_mirror"});
  EXPECT_EQ(e.y, (RawPosExpr{.form = "team_y_direction", .offset_milli = -2500}));
  EXPECT_EQ(e.relative, RawRelative{.x = 5});
  EXPECT_EQ(e.unread, std::vector<std::string>{"class X"});
  EXPECT_FALSE(e.buff);

  // A null root was accepted above, yet null for entries or unread is refused: an empty list has
  // to be written as [] or left out. Errors in an entry name the innermost thing expected, such as
  // RawPosExpr for "x":5.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"entries":null})", "invalid type: null, expected a sequence"},
      {R"({"entries":[null]})", "invalid type: null, expected struct RawScheduleEntry"},
      {R"({"entries":[],"entries":[]})", "text: duplicate field `entries` / tree: <ok>"},
      {R"({"entries":[{"x":5}]})", "invalid type: integer `5`, expected struct RawPosExpr"},
      {R"({"entries":[{"unread":null}]})", "invalid type: null, expected a sequence"},
      {R"({"entries":[{"unread":[1]}]})", "invalid type: integer `1`, expected a string"},
      {R"({"entries":[{"delay_ms":2147483648}]})",
       "invalid value: integer `2147483648`, expected i32"},
      {R"({"entries":[{"buff":{"name":1}}]})", "invalid type: integer `1`, expected a string"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(error_of<RawSchedule>(in), want) << in;
}

// Covers the action and its nested on_cloned block. The member card_data_for_stats is skipped, so
// an object holding only that equals the default.
TEST(ReadCloneAction, MembersAndRefusals) {
  EXPECT_EQ(both<RawCloneAction>("{}"), RawCloneAction{});
  EXPECT_EQ(both<RawCloneAction>(R"({"card_data_for_stats":"Clone"})"), RawCloneAction{});
  EXPECT_EQ(both<RawCloneAction>("[]"), RawCloneAction{});
  EXPECT_EQ(both<RawCloneAction>("[{}]"), RawCloneAction{.on_cloned = RawOnCloned{}});
  EXPECT_EQ(both<RawOnCloned>(R"(["BuffType","Clone"])"),
            (RawOnCloned{.spawn_type = "BuffType", .spawn = "Clone"}));
  // The buff case uses the array form, where 1 falls on the buff's name and is therefore refused
  // as a string, not as a record.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"on_cloned":"x"})", "invalid type: string \"x\", expected struct RawOnCloned"},
      {R"({"on_cloned":{"spawn_time_ms":2147483648}})",
       "invalid value: integer `2147483648`, expected i32"},
      {R"({"on_cloned":{"spawn_time_ms":0.5}})",
       "invalid type: floating point `0.5`, expected i32"},
      {R"({"on_cloned":{},"on_cloned":{}})", "text: duplicate field `on_cloned` / tree: <ok>"},
      {R"({"on_cloned":{"buff":[1]}})", "invalid type: integer `1`, expected a string"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(error_of<RawCloneAction>(in), want) << in;
}

// Covers a single area effect, then the table keyed by name, then the two functions that take an
// already parsed value.
TEST(ReadAreaEffect, RecordAndTable) {
  EXPECT_EQ(both<RawAreaEffect>(R"({"name":"Zap"})"), RawAreaEffect{.name = "Zap"});
  EXPECT_EQ(both<RawAreaEffect>("[]"), RawAreaEffect{});
  EXPECT_EQ(both<RawAreaEffect>(R"(["Zap",1])"),
            (RawAreaEffect{.name = "Zap", .life_duration_ms = 1}));
  // affects_hidden and crown_tower_damage_percent_raw are absent from the expected record. The
  // second one holds a nested object, which must be skipped whole for the reading to go on.
  RawAreaEffect a = both<RawAreaEffect>(R"({"maximum_targets":3,"spawn_max_count":3,
      "hit_speed_ms":-1,"projectile":"Log","affects_hidden":true,
      "crown_tower_damage_percent_raw":{"x":[]}})");
  EXPECT_EQ(a, (RawAreaEffect{.hit_speed_ms = -1,
                              .maximum_targets = 3,
                              .projectile = json::Value("Log"),
                              .spawn_max_count = 3}));
  // projectile is kept as raw JSON, but a null means no projectile and not a stored null value.
  EXPECT_FALSE(both<RawAreaEffect>(R"({"projectile":null})").projectile);
  // Any JSON shape is kept as is. The two sides write the object's members in different orders and
  // must still compare equal.
  EXPECT_EQ(both<RawAreaEffect>(R"({"projectile":[1,{"b":2,"a":1}]})").projectile,
            json::parse(R"([1,{"a":1,"b":2}])").value());

  // Repeating damage is refused by the text reader even though the first occurrence was null:
  // being named twice is what counts, not holding a value twice.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"maximum_targets":"3"})", "invalid type: string \"3\", expected i32"},
      {R"({"spawn_max_count":2.5})", "invalid type: floating point `2.5`, expected i32"},
      {R"({"damage":null,"damage":5})", "text: duplicate field `damage` / tree: <ok>"},
      {R"({"strike_area":{"kind":1}})", "invalid type: integer `1`, expected a string"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(error_of<RawAreaEffect>(in), want) << in;

  // The table: a map, later rows win, a row stays under its key whatever its name says.
  RawAreaEffectTable t = both<RawAreaEffectTable>(
      R"({"Zap":{"damage":1},"Freeze":{"name":"Other"},"Zap":{"damage":2}})");
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t.at("Zap").damage, 2);
  EXPECT_EQ(t.at("Freeze").name, "Other");
  // Rows are records, so null is no substitute for an empty row. The table itself must be an
  // object, since an array would give its rows no keys.
  const std::pair<std::string, std::string> tables[] = {
      {R"({"Zap":null})", "invalid type: null, expected struct RawAreaEffect"},
      {R"({"Zap":3})", "invalid type: integer `3`, expected struct RawAreaEffect"},
      {R"({"Zap":"x"})", "invalid type: string \"x\", expected struct RawAreaEffect"},
      {"[{}]", "invalid type: sequence, expected a map"},
  };
  for (const auto& [in, want] : tables) EXPECT_EQ(error_of<RawAreaEffectTable>(in), want) << in;
  // One bad row fails the whole table: B is valid, yet the result is A's error, which does not say
  // which row it came from.
  auto kept = read_area_effect_table(json::parse(R"({"B":{},"A":{"damage":"x"}})").value());
  EXPECT_EQ(kept.error(), "invalid type: string \"x\", expected i32");
  // A default-built json::Value is null, and a null at the top is refused just as a null row is.
  EXPECT_EQ(read_area_effect(json::Value()).error(),
            "invalid type: null, expected struct RawAreaEffect");
}

}  // namespace

}  // namespace read_area_test
