/*
 * Checks how ability records are read from JSON, working outward: the small blocks, the effect
 * that holds them, the ability that holds the effect, and last the shipped table and the card rows
 * that hold an ability. A record may be an object with named members or an array with its members
 * in a fixed order, and it may come from raw text or from a parsed tree. Both sources should give
 * equal records, and the tests mark where they part: surplus elements, repeated keys, and which of
 * two faults is reported. Lengths and positions of the array forms are written out here, so adding
 * or moving a member of a record means changing them too.
 */
#include "card/table/read_ability.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "../../read_support.hpp"
#include "card/table/read_card.hpp"
#include "core/embedded.hpp"
#include "json/json.hpp"

namespace read_ability_test {

namespace {

namespace json = skirmosim::json;
using namespace skirmosim::card;
using skirmosim::Result;
using namespace read_support;

// An effect array of 110 elements: `kind`, then nulls with `at` members put in their places
// (1-based positions, as the member table counts them).
std::string effect_array(std::vector<std::pair<int, std::string>> at, std::size_t size = 110) {
  // Each text in `at` goes in as raw JSON, so strings must bring their own quotes. Position 29
  // lands at index 28; a position has to lie between 1 and `size`, because the index is not
  // checked. Position 1 would replace the kind. Sizes other than 110 serve to build arrays of the
  // wrong length.
  std::vector<std::string> items(size, "null");
  items[0] = "\"k\"";
  for (auto& [pos, text] : at) items[std::size_t(pos - 1)] = text;
  std::string s = "[";
  for (std::size_t i = 0; i < items.size(); ++i) s += (i ? "," : "") + items[i];
  return s + "]";
}

// The smallest step that reads: the two required members and nothing else.
constexpr std::string_view STEP = R"({"delay_ms": 0, "do": "shield"})";

// ---- ability steps, power shots and spin areas ----

TEST(ReadAbilityBlocks, StepRequiresDelayAndDoAndKeepsTheRestNone) {
  // Comparing the whole record, not two members, also catches a member that was filled when it
  // should have stayed none.
  EXPECT_EQ(both<RawAbilityStep>(STEP), with<RawAbilityStep>([](auto& r) {
              r.delay_ms = 0;
              r.do_ = "shield";
            }));
  // `form` here is both a value of `do` and a member of its own. The null leaves the member empty
  // while the members after it are still read.
  RawAbilityStep formed = both<RawAbilityStep>(R"({"delay_ms": 4000, "do": "form",
      "form": null, "time_ms": 7})");
  EXPECT_FALSE(formed.form.has_value());
  EXPECT_EQ(formed.time_ms, 7);
  // the array form gives every member in order, null for none
  EXPECT_EQ(both<RawAbilityStep>(
                R"([0, "buff", null, null, null, null, null, null, null, null, null, null, null,
                    null, null])"),
            both<RawAbilityStep>(R"({"delay_ms": 0, "do": "buff"})"));
  // Fills all fifteen places. `hits_air` gets the one false among the three booleans, so trading
  // places with `hits_ground` would show.
  RawAbilityStep full = both<RawAbilityStep>(
      R"([1, "taunt", {"name": "B"}, 2, "F", true, 3, 4, 5, 6, false, true, 7, 8, "Row"])");
  EXPECT_EQ(full.buff->name, "B");
  EXPECT_EQ(full.override_attack_finish, true);
  EXPECT_EQ(full.hits_air, false);
  EXPECT_EQ(full.hits_ground, true);
  EXPECT_EQ(full.tower_ms, 8);
  EXPECT_EQ(full.stop_if_row, "Row");

  // Null does not count as absent: a null `delay_ms` is a type error, while a left-out one is a
  // missing field. With both required members gone, `delay_ms` is the one named. The array form
  // has to be complete even where the last members are optional, so 14 elements are refused
  // although the fifteenth could be null.
  expect_all_refused<RawAbilityStep>({
      {R"({"do": "shield"})", "missing field `delay_ms`"},
      {"{}", "missing field `delay_ms`"},
      {R"({"delay_ms": 0})", "missing field `do`"},
      {R"({"delay_ms": null, "do": "x"})", "invalid type: null, expected i32"},
      {R"({"delay_ms": "0", "do": "x"})", "invalid type: string \"0\", expected i32"},
      {R"({"delay_ms": 0, "do": 5})", "invalid type: integer `5`, expected a string"},
      {R"([0, "buff", null, null, null, null, null, null, null, null, null, null, null, null])",
       "invalid length 14, expected struct RawAbilityStep with 15 elements"},
      {"7", "invalid type: integer `7`, expected struct RawAbilityStep"},
  });
}

TEST(ReadAbilityBlocks, PowerShotHoldsItsShotsUnreadNullIncluded) {
  // `middle` and `side` are kept as plain JSON for a later read, so null is a value like any other
  // here and an empty object stays an empty object. What they may not be is absent.
  RawPowerShot p =
      both<RawPowerShot>(R"({"middle": null, "side": {}, "count": 2, "distance_milli": 1500})");
  EXPECT_TRUE(p.middle.is_null());
  EXPECT_EQ(p.side, json::Value::object());
  EXPECT_EQ(p.count, 2);
  EXPECT_EQ(p.distance_milli, 1500);
  // The second case gives plain numbers for both shots and fails only on `count`, one past the
  // largest i32, which shows that the shots themselves are not looked into.
  expect_all_refused<RawPowerShot>({
      {R"({"middle": null, "count": 2, "distance_milli": 1500})", "missing field `side`"},
      {R"({"middle": 1, "side": 2, "count": 2147483648, "distance_milli": 1500})",
       "invalid value: integer `2147483648`, expected i32"},
      {R"([null, null, 2])", "invalid length 3, expected struct RawPowerShot with 4 elements"},
  });
}

TEST(ReadAbilityBlocks, SpinAreaHasEveryMemberRequired) {
  constexpr std::string_view SHIPPED =
      R"({"name": "ValkyrieHero_AEO", "life_ms": 350, "radius_milli": 2500, "damage": 38,
          "crown_tower_damage_percent": 50, "hits_ground": true, "hits_air": false,
          "only_enemies": true})";
  RawSpinArea shipped = both<RawSpinArea>(SHIPPED);
  // The braces list the members in the same order as the array form in the next check.
  EXPECT_EQ(shipped, (RawSpinArea{"ValkyrieHero_AEO", 350, 2500, 38, 50, true, false, true}));
  EXPECT_EQ(both<RawSpinArea>(R"(["ValkyrieHero_AEO", 350, 2500, 38, 50, true, false, true])"),
            shipped);
  // A faulty member is reported ahead of absent ones: the object with just a name and a `hits_air`
  // of 0 also lacks `life_ms`, yet the message is about the boolean. A number is not taken as a
  // boolean, so 0 does not mean false.
  expect_all_refused<RawSpinArea>({
      {R"(["ValkyrieHero_AEO", 350, 2500, 38, 50, true, false])",
       "invalid length 7, expected struct RawSpinArea with 8 elements"},
      {R"({"name": "A", "life_ms": 1, "radius_milli": 1, "damage": 1,
           "crown_tower_damage_percent": 1, "hits_ground": true, "hits_air": false})",
       "missing field `only_enemies`"},
      {R"({"name": "A", "hits_air": 0})", "invalid type: integer `0`, expected a boolean"},
      {R"({"name": "A", "hits_air": null})", "invalid type: null, expected a boolean"},
      {R"({"name": null})", "invalid type: null, expected a string"},
  });
}

// ---- siege shots, landings, quests and reaches ----

TEST(ReadAbilityBlocks, SmallBlocksReadBothFormsAndRefuseShortAndLongArrays) {
  EXPECT_EQ(both<RawQuest>("[1000, 22000, 8000, 3]"),
            both<RawQuest>(R"({"start_delay_ms": 1000, "interval_ms": 22000,
                                    "per_hit_ms": 8000, "max_resets": 3})"));
  EXPECT_EQ(both<RawQuest>("[1000, 22000, 8000, 3]"), (RawQuest{1000, 22000, 8000, 3}));
  RawSiegeShot bare = both<RawSiegeShot>(R"({"projectile": null, "start_radius_milli": 0})");
  EXPECT_TRUE(bare.projectile.is_null());
  // `extra` is no member of the record; it is stepped over together with the nested values inside
  // it.
  EXPECT_EQ(both<RawThrowLanding>(
                R"({"radius_milli": 2000, "damage": 103, "crown_tower_damage_percent": 10,
                    "extra": [1, {"x": null}]})"),
            (RawThrowLanding{2000, 103, 10}));
  // Both ends of the i32 range are accepted here, and the refusals below go one past each end.
  EXPECT_EQ(both<RawThrowLanding>("[2000, -2147483648, 2147483647]"),
            (RawThrowLanding{2000, -2147483648, 2147483647}));

  expect_all_refused<RawSiegeShot>({
      {R"({"start_radius_milli": 1})", "missing field `projectile`"},
      {R"([{"name": "P"}])", "invalid length 1, expected struct RawSiegeShot with 2 elements"},
  });
  expect_all_refused<RawQuest>({
      {"{}", "missing field `start_delay_ms`"},
      {"[1000, 22000]", "invalid length 2, expected struct RawQuest with 4 elements"},
  });
  // Keys are matched by exact case: `Damage` counts as an unknown key and is skipped, which leaves
  // `damage` missing. A fraction is refused, not rounded.
  expect_all_refused<RawThrowLanding>({
      {"[]", "invalid length 0, expected struct RawThrowLanding with 3 elements"},
      {R"({"radius_milli": 1, "Damage": 2, "crown_tower_damage_percent": 3})",
       "missing field `damage`"},
      {"[1, 1.5, 1]", "invalid type: floating point `1.5`, expected i32"},
      {"[1, null, 1]", "invalid type: null, expected i32"},
      {"[1, 2147483648, 1]", "invalid value: integer `2147483648`, expected i32"},
      {"[1, -2147483649, 1]", "invalid value: integer `-2147483649`, expected i32"},
  });
  // Both areas must be present and neither may be null. An empty object passes as an area, so the
  // last case gets beyond `tornado` and fails on the absent `damage`.
  expect_all_refused<RawReach>({
      {R"({"offset_y_milli": 1, "tornado": null, "damage": {}})",
       "invalid type: null, expected struct RawAreaEffect"},
      {R"({"offset_y_milli": 1, "tornado": {}, "damage": 5})",
       "invalid type: integer `5`, expected struct RawAreaEffect"},
      {R"({"offset_y_milli": 1, "tornado": {}})", "missing field `damage`"},
  });
}

TEST(ReadAbilityBlocks, TextAndTreeDifferOnlyWhereTheSourcesDo) {
  // a surplus element
  auto tree = read_tree<RawQuest>("[1, 2, 3, 4, 5]");
  // A tree knows the length of its array beforehand, so its message can name all 5 elements. The
  // text reader takes the four it needs and then runs into more characters where the array should
  // close.
  ASSERT_FALSE(tree.ok());
  EXPECT_EQ(tree.error(), "invalid length 5, expected fewer elements in array");
  auto text = read_text<RawQuest>("[1, 2, 3, 4, 5]");
  ASSERT_FALSE(text.ok());
  // Errors from the text end with a line and column, so just the start of the message is compared.
  EXPECT_TRUE(text.error().starts_with("trailing characters at line 1")) << text.error();

  // a repeated key: refused from the text, the later value from a tree
  constexpr std::string_view TWICE =
      R"({"radius_milli": 1, "damage": 2, "radius_milli": 3, "crown_tower_damage_percent": 4})";
  auto dup = read_text<RawThrowLanding>(TWICE);
  ASSERT_FALSE(dup.ok());
  EXPECT_TRUE(dup.error().starts_with("duplicate field `radius_milli` at line 1")) << dup.error();
  auto later = read_tree<RawThrowLanding>(TWICE);
  ASSERT_TRUE(later.ok()) << later.error();
  EXPECT_EQ(later.value().radius_milli, 3);

  // two faulty members: the text reports the first written, a tree the first key in byte order
  constexpr std::string_view TWO_BAD =
      R"({"radius_milli": true, "damage": false, "crown_tower_damage_percent": 1})";
  // `radius_milli` is written first and holds true, so the text stops there. In byte order
  // `damage` comes before it, so the tree stops at its false. The two values differ so that the
  // message tells which member was reached.
  auto by_text = read_text<RawThrowLanding>(TWO_BAD);
  ASSERT_FALSE(by_text.ok());
  EXPECT_TRUE(by_text.error().starts_with("invalid type: boolean `true`, expected i32"));
  auto by_tree = read_tree<RawThrowLanding>(TWO_BAD);
  ASSERT_FALSE(by_tree.ok());
  EXPECT_EQ(by_tree.error(), "invalid type: boolean `false`, expected i32");
}

TEST(ReadAbilityBlocks, NamedOptionalReadersGiveNoneForNull) {
  // Success does not mean that there is a record: a null gives an ok result around an empty
  // optional, so callers have to look at both.
  auto none = RawQuest::read_optional(json::Value());
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(none.value().has_value());
  // Anything but null is read as the record itself, with the array form allowed and the usual
  // refusals for a wrong type.
  auto some = RawSiegeShot::read_optional(json::parse(R"([{"name": "P"}, 150])").value());
  ASSERT_TRUE(some.ok()) << some.error();
  EXPECT_EQ(some.value()->start_radius_milli, 150);
  auto bad = RawReach::read_optional(json::Value("x"));
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error(), "invalid type: string \"x\", expected struct RawReach");

  // from the text reader's position, leaving it just past the value
  json::Reader r(R"(  null , [2000, 103, 10])");
  auto n = RawThrowLanding::read_optional_text(r);
  ASSERT_TRUE(n.ok()) << n.error();
  EXPECT_FALSE(n.value().has_value());
  EXPECT_EQ(r.peek(), ',');
  // The optional reader leaves the comma alone; whoever walks a list has to step over it before
  // asking for the next value.
  r.bump();
  auto l = RawThrowLanding::read_optional_text(r);
  ASSERT_TRUE(l.ok()) << l.error();
  EXPECT_EQ(l.value(), (RawThrowLanding{2000, 103, 10}));

  json::Reader five("5");
  auto refused = RawThrowLanding::read_optional_text(five);
  ASSERT_FALSE(refused.ok());
  // Errors from a text reader carry the position even when the record is called directly, unlike
  // the tree error for the string "x" above.
  EXPECT_EQ(refused.error(),
            "invalid type: integer `5`, expected struct RawThrowLanding at line 1 column 1");
  // A value that starts like null but breaks off is an error, not an empty optional.
  json::Reader broken("nul");
  EXPECT_FALSE(RawSpinArea::read_optional_text(broken).ok());
  EXPECT_FALSE(RawPowerShot::read_optional(json::Value(true)).ok());
}

// ---- the effect ----

TEST(ReadAbilityEffect, KindAloneGivesEveryOtherMemberNone) {
  EXPECT_EQ(both<RawAbilityEffect>(R"({"kind": "lane_switch"})"),
            with<RawAbilityEffect>([](auto& r) { r.kind = "lane_switch"; }));
  // The reader takes whatever string stands in `kind`, empty or unknown, so code that acts on a
  // kind cannot count on this step to have checked it.
  EXPECT_EQ(both<RawAbilityEffect>(R"({"kind": ""})").kind, "");
  EXPECT_EQ(both<RawAbilityEffect>(R"({"kind": "no_such_kind"})").kind, "no_such_kind");
  // the array form: the kind, then a null for every other member
  RawAbilityEffect from_array = both<RawAbilityEffect>(effect_array({}));
  // The other 109 places may each hold null, whatever type their member has.
  EXPECT_EQ(from_array, with<RawAbilityEffect>([](auto& r) { r.kind = "k"; }));
}

TEST(ReadAbilityEffect, SkippedKeysChangeNothing) {
  constexpr std::string_view WITH_VIA =
      R"({"kind": "spawn_ahead", "relative_x": 0, "relative_y": 5, "unit": "FusilierTurret",
          "via": {"name": "Fusilier_hero_DummyBuilding", "life_ms": 50, "deploy_ms": 1000},
          "use_deploy": true, "validate_as_building": true, "target_filter": "G",
          "check_ms": 50, "mark": ["x", {"y": null}]})";
  constexpr std::string_view WITHOUT =
      R"({"kind": "spawn_ahead", "relative_x": 0, "relative_y": 5, "unit": "FusilierTurret",
          "use_deploy": true, "validate_as_building": true})";
  // `via`, `target_filter`, `check_ms` and `mark` are the keys that the second text lacks. Equal
  // records show that they leave no trace, and the two values checked after that guard against a
  // pair that is equal merely because both came out empty.
  RawAbilityEffect e = both<RawAbilityEffect>(WITH_VIA);
  EXPECT_EQ(e, both<RawAbilityEffect>(WITHOUT));
  EXPECT_EQ(e.relative_y, 5);
  EXPECT_EQ(e.unit, "FusilierTurret");
}

TEST(ReadAbilityEffect, ListsMapsAndRawValuesKeepNoneApartFromEmpty) {
  RawAbilityEffect empty = both<RawAbilityEffect>(
      R"({"kind": "k", "filter": {}, "speeds": [], "steps": [], "areas": [], "spawns": [],
          "card_group": [], "levels": []})");
  // An empty optional never equals an empty container, so each of these comparisons also proves
  // that a value is present.
  EXPECT_EQ(empty.filter, RawMap<json::Value>{});
  EXPECT_EQ(empty.speeds, std::vector<std::int32_t>{});
  EXPECT_EQ(empty.steps, std::vector<RawAbilityStep>{});
  EXPECT_EQ(empty.areas, std::vector<RawHeroArea>{});
  EXPECT_EQ(empty.spawns, std::vector<RawFlagSpawn>{});
  EXPECT_EQ(empty.card_group, std::vector<std::string>{});
  EXPECT_EQ(empty.levels, std::vector<std::int32_t>{});

  RawAbilityEffect none = both<RawAbilityEffect>(
      R"({"kind": "k", "filter": null, "speeds": null, "steps": null, "areas": null,
          "spawns": null, "roll": null, "buff": null, "far": null, "landing": null})");
  // Here `roll` turns null into none, although it holds plain JSON. `middle` and `side` of a power
  // shot do the opposite and keep the null as their value.
  EXPECT_EQ(none, with<RawAbilityEffect>([](auto& r) { r.kind = "k"; }));

  RawAbilityEffect held = both<RawAbilityEffect>(
      R"({"kind": "k", "roll": 7, "filter": {"MatchTeamEnemy": true, "FilterTags": "A,B",
          "Deep": [1, {"x": null}]}, "card_group": ["Tombstone", "Tombstone_hero"]})");
  // `roll` and the values of `filter` stay as JSON of whatever type was written: a number, a
  // boolean, a string or a nested list.
  EXPECT_EQ(held.roll, json::Value(7));
  ASSERT_TRUE(held.filter.has_value());
  EXPECT_EQ(held.filter->size(), 3u);
  EXPECT_EQ(held.filter->at("MatchTeamEnemy"), json::Value(true));
  EXPECT_EQ(held.filter->at("FilterTags"), json::Value("A,B"));
  EXPECT_EQ(held.filter->begin()->first, "Deep");  // ordered by key
  EXPECT_EQ(held.card_group, (std::vector<std::string>{"Tombstone", "Tombstone_hero"}));

  // a key written twice inside the filter keeps the later value, from either source
  RawAbilityEffect twice =
      both<RawAbilityEffect>(R"({"kind": "k", "filter": {"a": 1, "b": 2, "a": 3}})");
  // The keys of a map are data, so writing one twice is no error even from the text, where a
  // repeated member of a record is refused. Three pairs go in, `a` goes from 1 to 3, and two keys
  // remain.
  EXPECT_EQ(twice.filter->at("a"), json::Value(3));
  EXPECT_EQ(twice.filter->size(), 2u);
}

TEST(ReadAbilityEffect, RefusalsOfMembersAndElements) {
  // An error inside a nested record comes out as it is, with no word of where it arose: an `area`
  // without a name says just that `name` is missing. Null is fine in place of a whole list, but an
  // element inside the list may not be null.
  expect_all_refused<RawAbilityEffect>({
      {"{}", "missing field `kind`"},
      // an error inside a member comes before the missing kind
      {R"({"count": 1.5})", "invalid type: floating point `1.5`, expected i32"},
      {R"({"kind": null})", "invalid type: null, expected a string"},
      {R"({"kind": 3})", "invalid type: integer `3`, expected a string"},
      {R"({"kind": ["x"]})", "invalid type: sequence, expected a string"},
      {R"({"kind": "k", "count": 2147483648})",
       "invalid value: integer `2147483648`, expected i32"},
      {R"({"kind": "k", "filter": []})", "invalid type: sequence, expected a map"},
      {R"({"kind": "k", "filter": "x"})", "invalid type: string \"x\", expected a map"},
      {R"({"kind": "k", "speeds": [1, 1.5]})", "invalid type: floating point `1.5`, expected i32"},
      {R"({"kind": "k", "speeds": [null]})", "invalid type: null, expected i32"},
      {R"({"kind": "k", "card_group": ["a", 3]})", "invalid type: integer `3`, expected a string"},
      {R"({"kind": "k", "steps": [null]})", "invalid type: null, expected struct RawAbilityStep"},
      {R"({"kind": "k", "areas": [5]})", "invalid type: integer `5`, expected struct RawHeroArea"},
      {R"({"kind": "k", "spawns": {}})", "invalid type: map, expected a sequence"},
      {R"({"kind": "k", "spawns": [true]})",
       "invalid type: boolean `true`, expected struct RawFlagSpawn"},
      {R"({"kind": "k", "area": {"life_ms": 1}})", "missing field `name`"},
      {R"({"kind": "k", "landing": 5})",
       "invalid type: integer `5`, expected struct RawThrowLanding"},
      {R"({"kind": "k", "reach": "far"})",
       "invalid type: string \"far\", expected struct RawReach"},
      {R"({"kind": "k", "near": [1]})",
       "invalid length 1, expected struct RawSiegeShot with 2 elements"},
      {R"({"kind": "k", "hold": 1})", "invalid type: integer `1`, expected struct RawBuff"},
      // an error in one list element ends the list with that element's text alone
      {R"({"kind": "k", "steps": [{"delay_ms": 0, "do": "a"}, {"do": "b"}]})",
       "missing field `delay_ms`"},
      {effect_array({}, 109),
       "invalid length 109, expected struct RawAbilityEffect with 110 elements"},
      // an array that ends before `areas` reports its own length, not a list error
      {effect_array({}, 6), "invalid length 6, expected struct RawAbilityEffect with 110 elements"},
      {"null", "invalid type: null, expected struct RawAbilityEffect"},
      {"\"lane_switch\"", "invalid type: string \"lane_switch\", expected struct RawAbilityEffect"},
  });
  // The largest i32 still reads; the table above refuses the number after it.
  EXPECT_EQ(both<RawAbilityEffect>(R"({"kind": "k", "count": 2147483647})").count, 2147483647);

  // One element too many gets a different message from one too few, and again the wording depends
  // on the source.
  auto long_tree = read_tree<RawAbilityEffect>(effect_array({}, 111));
  ASSERT_FALSE(long_tree.ok());
  EXPECT_EQ(long_tree.error(), "invalid length 111, expected fewer elements in array");
  auto long_text = read_text<RawAbilityEffect>(effect_array({}, 111));
  ASSERT_FALSE(long_text.ok());
  EXPECT_TRUE(long_text.error().starts_with("trailing characters")) << long_text.error();
}

TEST(ReadAbilityEffect, ArrayFormPutsEachMemberInItsPlace) {
  // the members that hold records and lists, at their places in the array form
  RawAbilityEffect e = both<RawAbilityEffect>(effect_array({
      {7, R"([{"name": "A", "damage_level_scaling": false, "radius_milli": 1,
               "only_enemies": true, "follow_parent": false}])"},
      {12, R"({"x": 1})"},
      {19, std::string("[") + std::string(STEP) + "]"},
      {29, "[201, 542]"},
      {32, "[2000, 103, 10]"},
      {39, "[1000, {}, {}]"},
      {50, R"(["V", 350, 2500, 38, 50, true, false, true])"},
      {53, "[1000, 22000, 8000, 3]"},
      {76, "[null, {}, 2, 1500]"},
      {79, "7"},
      {88, R"(["G"])"},
      {89, R"([["Goblin_dummy", 1000, -500, 0]])"},
      {96, R"([{"name": "Far"}, 150])"},
      {97, R"([{"name": "Near"}, 2000])"},
      {100, R"({"name": "Hold"})"},
      {110, "3500"},
  }));
  ASSERT_TRUE(e.areas.has_value());
  EXPECT_EQ(e.areas->at(0).name, "A");
  EXPECT_EQ(e.filter->at("x"), json::Value(1));
  EXPECT_EQ(e.steps->at(0).do_, "shield");
  EXPECT_EQ(e.speeds, (std::vector<std::int32_t>{201, 542}));
  EXPECT_EQ(e.landing, (RawThrowLanding{2000, 103, 10}));
  EXPECT_EQ(e.reach->offset_y_milli, 1000);
  EXPECT_EQ(e.area->name, "V");
  EXPECT_EQ(e.quest, (RawQuest{1000, 22000, 8000, 3}));
  EXPECT_EQ(e.power->distance_milli, 1500);
  EXPECT_EQ(e.roll, json::Value(7));
  EXPECT_EQ(e.card_group, (std::vector<std::string>{"G"}));
  EXPECT_EQ(e.spawns, (std::vector<RawFlagSpawn>{{"Goblin_dummy", 1000, -500, 0}}));
  // `far` and `near` sit side by side and hold the same kind of record, so their radii of 150 and
  // 2000 are what shows that they were not swapped.
  EXPECT_EQ(e.far->start_radius_milli, 150);
  EXPECT_EQ(e.near->start_radius_milli, 2000);
  EXPECT_EQ(e.hold->name, "Hold");
  // This is the last place, 110, so reaching it shows that the elements before it were counted
  // correctly.
  EXPECT_EQ(e.max_radius_milli, 3500);
  // Guards against 3500 landing in the other radius bound.
  EXPECT_FALSE(e.min_radius_milli.has_value());
}

TEST(ReadAbilityEffect, SkippedValuesDoNotCountTowardTheNestingLimit) {
  // Builds 200 arrays nested in one another: well-formed JSON whose only trouble can be its depth.
  std::string deep(200, '[');
  deep += std::string(200, ']');
  // An unknown key has its value skipped without building it, so the depth does not matter and the
  // rest of the record still reads.
  auto skipped = read_text<RawAbilityEffect>(R"({"kind": "k", "unknown": )" + deep + "}");
  ASSERT_TRUE(skipped.ok()) << skipped.error();
  // a member that is read counts every level
  auto counted = read_text<RawAbilityEffect>(R"({"kind": "k", "roll": )" + deep + "}");
  // The same 200 levels under `roll` have to be kept as a value, and there the limit applies.
  ASSERT_FALSE(counted.ok());
  EXPECT_TRUE(counted.error().starts_with("recursion limit exceeded")) << counted.error();
}

TEST(ReadAbilityEffect, NullListsFromTheTextTakeOnlyTheLiteral) {
  // Seeing an n is not enough to settle on null; the whole word has to follow. In the second text
  // the input stops where the value should begin, which has its own message.
  auto broken = read_text<RawAbilityEffect>(R"({"kind": "k", "steps": nul})");
  ASSERT_FALSE(broken.ok());
  EXPECT_TRUE(broken.error().starts_with("expected ident")) << broken.error();
  auto ended = read_text<RawAbilityEffect>(R"({"kind": "k", "steps": )");
  ASSERT_FALSE(ended.ok());
  EXPECT_TRUE(ended.error().starts_with("EOF while parsing a value")) << ended.error();
  // Line breaks, tabs and spaces around the null are passed over.
  EXPECT_FALSE(both<RawAbilityEffect>("{\"kind\": \"k\", \"steps\":\n\t null }").steps);
}

// ---- flag spawns ----

TEST(ReadFlagSpawn, BothFormsAndTheirRefusals) {
  // The object carries a key that is no member, and it still equals the array form, which has no
  // room for one.
  EXPECT_EQ(both<RawFlagSpawn>(
                R"({"unit": "Goblin_dummy", "dx_milli": 1000, "dy_milli": -500, "delay_ms": 0,
                    "extra": {"any": [1]}})"),
            both<RawFlagSpawn>(R"(["Goblin_dummy", 1000, -500, 0])"));
  // A negative offset may go down to the least i32.
  EXPECT_EQ(both<RawFlagSpawn>(R"(["G", -2147483648, 0, 0])").dx_milli, -2147483648);
  // In the first case both `dy_milli` and `delay_ms` are absent, and the earlier one in the order
  // of the members is named. Digits inside a string are not turned into a number.
  expect_all_refused<RawFlagSpawn>({
      {R"({"unit": "G", "dx_milli": 1})", "missing field `dy_milli`"},
      {R"(["G", 1, 2])", "invalid length 3, expected struct RawFlagSpawn with 4 elements"},
      {R"(["G", 2147483648, 0, 0])", "invalid value: integer `2147483648`, expected i32"},
      {R"(["G", 1.5, 0, 0])", "invalid type: floating point `1.5`, expected i32"},
      {R"(["G", "1", 0, 0])", "invalid type: string \"1\", expected i32"},
      {"null", "invalid type: null, expected struct RawFlagSpawn"},
  });
  // Surplus elements part the two sources here in the same way as for the quest block.
  auto tree = read_tree<RawFlagSpawn>(R"(["G", 1, 2, 3, 4])");
  ASSERT_FALSE(tree.ok());
  EXPECT_EQ(tree.error(), "invalid length 5, expected fewer elements in array");
  auto text = read_text<RawFlagSpawn>(R"(["G", 1, 2, 3, 4])");
  ASSERT_FALSE(text.ok());
  EXPECT_TRUE(text.error().starts_with("trailing characters")) << text.error();
}

// ---- the ability ----

constexpr std::string_view EFFECT = R"({"kind": "self_buff", "time_ms": 3500})";

// An ability object: these members over a valid name, cost and timing.
std::string ability(std::string_view members) {
  // The base has no `effect`, so ability("") is itself the test text for a missing effect.
  json::Value a = json::parse(R"({"name": "A", "mana_cost": 2, "cast_ms": 0,
                                  "trigger_delay_ms": 0, "keep_current_target": false})")
                      .value();
  json::Value over = json::parse("{" + std::string(members) + "}").value();
  // A key that the base already has is replaced: "trigger_delay_ms": -1 takes the place of the 0.
  // As the result is written from a tree, it cannot hold a key twice, so tests for repeated
  // members spell out their text by hand.
  for (const auto& m : over.members()) a.insert(m.key, m.value);
  return json::write(a);
}

TEST(ReadAbility, RequiredMembersAndTheirNulls) {
  // `is_champion` is not a member of the record. It is there to be skipped, and the array form
  // below, which has no place for it, must give an equal ability.
  RawAbility a = both<RawAbility>(
      ability(std::string(R"("is_champion": true, "effect": )") + std::string(EFFECT)));
  EXPECT_EQ(a.name, "A");
  EXPECT_EQ(a.mana_cost, 2);
  // Charges and cooldown are optional, and leaving them out is accepted; the other members of the
  // base are required.
  EXPECT_FALSE(a.max_charges.has_value());
  EXPECT_FALSE(a.cooldown_ms.has_value());
  EXPECT_EQ(a.effect.kind, "self_buff");
  EXPECT_EQ(a.effect.time_ms, 3500);
  // A negative delay is kept as written; the reader checks the type and the i32 range, not whether
  // the number makes sense.
  EXPECT_EQ(both<RawAbility>(
                ability(std::string(R"("trigger_delay_ms": -1, "effect": )") + std::string(EFFECT)))
                .trigger_delay_ms,
            -1);
  // the same ability without `is_champion`, in the array form
  EXPECT_EQ(both<RawAbility>(std::string(R"(["A", 2, null, null, 0, 0, false, )") +
                             std::string(EFFECT) + "]"),
            a);
  // Fills the two optional places that were null before, so that a mix-up between charges and
  // cooldown would show as 2 against 3000.
  RawAbility charged = both<RawAbility>(std::string(R"(["A", 5, 2, 3000, 2500, 933, true, )") +
                                        std::string(EFFECT) + "]");
  EXPECT_EQ(charged.max_charges, 2);
  EXPECT_EQ(charged.cooldown_ms, 3000);
  EXPECT_TRUE(charged.keep_current_target);

  // Null is allowed for `cooldown_ms` but not for `keep_current_target`, and the case with both
  // nulls fails on the boolean. Faults deep in the effect, such as a string for `count`, reach the
  // caller with their message unchanged.
  expect_all_refused<RawAbility>({
      {ability(""), "missing field `effect`"},
      {R"({"name": "A", "cast_ms": 0})", "missing field `mana_cost`"},
      {"{}", "missing field `name`"},
      {ability(R"("effect": null)"), "invalid type: null, expected struct RawAbilityEffect"},
      {ability(R"("cooldown_ms": null, "keep_current_target": null, "effect": {"kind": "k"})"),
       "invalid type: null, expected a boolean"},
      {ability(R"("mana_cost": 2147483648, "effect": {"kind": "k"})"),
       "invalid value: integer `2147483648`, expected i32"},
      {ability(R"("cast_ms": 2.5, "effect": {"kind": "k"})"),
       "invalid type: floating point `2.5`, expected i32"},
      {ability(R"("effect": {"kind": "k", "count": "x"})"),
       "invalid type: string \"x\", expected i32"},
      {R"(["A", 2, null, null, 0, 0, false])",
       "invalid length 7, expected struct RawAbility with 8 elements"},
      {"true", "invalid type: boolean `true`, expected struct RawAbility"},
  });
  // A null cooldown and one that is left out give the same empty optional.
  EXPECT_FALSE(
      both<RawAbility>(ability(R"("cooldown_ms": null, "effect": {"kind": "k"})")).cooldown_ms);
}

TEST(ReadAbility, RepeatedMemberIsRefusedOnlyFromTheText) {
  std::string twice = R"({"name": "A", "mana_cost": 2, "cast_ms": 0, "trigger_delay_ms": 0,
                          "keep_current_target": false, "mana_cost": 3, "effect": {"kind": "k"}})";
  // The text reader refuses at the second `mana_cost`, before it gets to the effect.
  auto text = read_text<RawAbility>(twice);
  ASSERT_FALSE(text.ok());
  EXPECT_TRUE(text.error().starts_with("duplicate field `mana_cost` at line")) << text.error();
  auto tree = read_tree<RawAbility>(twice);
  ASSERT_TRUE(tree.ok()) << tree.error();
  EXPECT_EQ(tree.value().mana_cost, 3);
  // `read_ability` takes a parsed tree, so the repeat is already settled when it starts and it
  // sees the later 3, in agreement with `read_tree`.
  EXPECT_EQ(read_ability(json::parse(twice).value()).value().mana_cost, 3);
}

TEST(ReadAbility, OptionalAbilityIsNoneForNull) {
  // Spaces on both sides of the null belong to the test: neither the start nor the end of the text
  // has to touch the word.
  auto none = read_text<std::optional<RawAbility>>(" null ");
  ASSERT_TRUE(none.ok()) << none.error();
  EXPECT_FALSE(none.value().has_value());
  auto some = read_text<std::optional<RawAbility>>(ability(R"("effect": {"kind": "k"})"));
  ASSERT_TRUE(some.ok()) << some.error();
  EXPECT_EQ(some.value()->effect.kind, "k");
  // An empty array is not another way to write none. It is read as an ability in array form and
  // fails on its length of 0.
  auto other = read_text<std::optional<RawAbility>>("[]");
  ASSERT_FALSE(other.ok());
  EXPECT_TRUE(
      other.error().starts_with("invalid length 0, expected struct RawAbility with 8 "
                                "elements"))
      << other.error();
  // Starts with the same letter as null and must still be refused.
  EXPECT_FALSE(read_text<std::optional<RawAbility>>("nil").ok());
}

// ---- the compiled-in card table ----

TEST(ReadAbility, EveryShippedAbilityReadsAlikeFromTextAndTree) {
  // Runs the readers over real data, where the tests above use small made-up texts. Each ability
  // is written back to text, because the check starts from a string and compares what it reads
  // from there.
  json::Value table = json::parse(skirmosim::embedded::cards_json()).value();
  for (std::string_view rows : {"cards", "towers", "hero_forms"}) {
    const json::Value* list = table.get(rows);
    if (!list) continue;
    for (const json::Value& row : list->items()) {
      const json::Value* a = row.get("ability");
      // An absent ability and a null one both mean that the row has none, so neither is a failure
      // here.
      if (!a || a->is_null()) continue;
      // Adds the name of the row to each failure below, as the checks themselves do not say which
      // ability they were on.
      SCOPED_TRACE(json::write(*row.get("name")));
      RawAbility read = both<RawAbility>(json::write(*a));
      EXPECT_FALSE(read.name.empty());
      EXPECT_FALSE(read.effect.kind.empty());
    }
  }
}

TEST(ReadAbility, CardRowsHoldTheirAbilityAsARecord) {
  // Builds a card row with a name and a kind. An empty argument leaves `ability` out altogether,
  // while "null" writes the member with a null, so the two ways of having none can be tested
  // apart.
  auto row = [](std::string_view ability) {
    return R"({"name": "C", "kind": "troop")" +
           (ability.empty() ? std::string() : ", \"ability\": " + std::string(ability)) + "}";
  };
  EXPECT_FALSE(both<RawCard>(row("")).ability);
  EXPECT_FALSE(both<RawCard>(row("null")).ability);
  RawCard champion = both<RawCard>(row(ability(R"("effect": {"kind": "lane_switch"})")));
  ASSERT_TRUE(champion.ability);
  EXPECT_EQ(champion.ability->effect.kind, "lane_switch");
  // The card adds nothing to the message, so a missing `mana_cost` of the ability reads as if it
  // were a member of the card.
  expect_refused<RawCard>(row(R"({"name": "A"})"), "missing field `mana_cost`");
  expect_refused<RawCard>(row("3"), "invalid type: integer `3`, expected struct RawAbility");
  // A tree would have kept the later 2 without complaint. The refusal shows that an ability inside
  // a card is read straight from the text, with the same strictness as one read alone.
  auto twice = read_text<RawCard>(
      row(R"({"name": "A", "mana_cost": 1, "mana_cost": 2, "cast_ms": 0, "trigger_delay_ms": 0,
              "keep_current_target": false, "effect": {"kind": "k"}})"));
  ASSERT_FALSE(twice.ok());
  EXPECT_TRUE(twice.error().starts_with("duplicate field `mana_cost`")) << twice.error();
}

}  // namespace

}  // namespace read_ability_test
