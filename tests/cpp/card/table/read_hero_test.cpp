/*
 * Checks how JSON hero-form rows, with their abilities, areas and own tables, become Raw records,
 * and which error text a malformed row gives. A row may arrive as text or as a parsed tree, and a
 * record in it may be an object or an array of its members in order; the tests expect these routes
 * to agree. The Shape constants hold that member order and serve both the rewrite of a full row to
 * array form and the check that its members are populated. Small builders supply the required
 * members, so a test spells out just what it varies.
 */
#include "card/table/read_hero.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "../../read_support.hpp"
#include "core/embedded.hpp"
#include "json/json.hpp"

namespace read_hero_test {

namespace {

namespace json = skirmosim::json;
using namespace skirmosim::card;
using skirmosim::Result;
using namespace read_support;

// The order here is the positional order of the array form, so it has to match what the reader
// expects: radius_milli stands eighth, which is where the array in the first test puts 1500. The
// end_area entry points back at this same shape because an end area is itself a hero area; taking
// the address of the constant inside its own initializer is fine, since nothing is read through it
// yet.
const Shape HERO_AREA_SHAPE = {{{"name"},
                                {"life_ms"},
                                {"hit_speed_ms"},
                                {"hit_speed_offset_ms"},
                                {"damage"},
                                {"damage_level_scaling"},
                                {"crown_tower_damage_percent"},
                                {"radius_milli"},
                                {"hits_ground"},
                                {"hits_air"},
                                {"only_enemies"},
                                {"pushback_milli"},
                                {"follow_parent"},
                                {"stay_after_parent_dies"},
                                {"buff"},
                                {"buff_time_ms"},
                                {"end_area", &HERO_AREA_SHAPE}}};
// One step of an ability, whatever its "do" is, so a step in array form pads the members it does
// not use with null up to fifteen elements. Note that hits_air comes before hits_ground here, the
// reverse of the area shapes; both are booleans, so a swap would raise no type error.
const Shape ABILITY_STEP_SHAPE = {{{"delay_ms"},
                                   {"do"},
                                   {"buff"},
                                   {"time_ms"},
                                   {"form"},
                                   {"override_attack_finish"},
                                   {"attack_finish_time_ms"},
                                   {"pct"},
                                   {"radius_milli"},
                                   {"life_ms"},
                                   {"hits_air"},
                                   {"hits_ground"},
                                   {"troop_ms"},
                                   {"tower_ms"},
                                   {"stop_if_row"}}};
// The two projectiles have no shape of their own, because the record keeps them as plain JSON
// values that the test later queries with get("name").
const Shape POWER_SHOT_SHAPE = {{{"middle"}, {"side"}, {"count"}, {"distance_milli"}}};
// A shorter record than the hero area, with its own order: radius_milli is third here and eighth
// there, so the two shapes cannot stand in for each other.
const Shape SPIN_AREA_SHAPE = {{{"name"},
                                {"life_ms"},
                                {"radius_milli"},
                                {"damage"},
                                {"crown_tower_damage_percent"},
                                {"hits_ground"},
                                {"hits_air"},
                                {"only_enemies"}}};
// Shared by the effect's "far" and "near" members; the full row gives the first as an object and
// the second as an array, so both spellings of this record are read.
const Shape SIEGE_SHOT_SHAPE = {{{"projectile"}, {"start_radius_milli"}}};
// All three members are plain numbers in the full row, so a wrong order here would show up as a
// wrong value and not as a type error.
const Shape THROW_LANDING_SHAPE = {{{"radius_milli"}, {"damage"}, {"crown_tower_damage_percent"}}};
// The full row already writes this record as [1000, 22000, 8000, 3], which gives start_delay_ms
// 1000, interval_ms 22000, per_hit_ms 8000 and max_resets 3.
const Shape QUEST_SHAPE = {{{"start_delay_ms"}, {"interval_ms"}, {"per_hit_ms"}, {"max_resets"}}};
// Tornado and damage are area records of another kind, listed without a shape; the full row
// supplies the first as an object and the second as an array.
const Shape REACH_SHAPE = {{{"offset_y_milli"}, {"tornado"}, {"damage"}}};
// Used for a list of spawns, where the full row mixes an object with the array ["Dummy", -1000,
// -500, 150].
const Shape FLAG_SPAWN_SHAPE = {{{"unit"}, {"dx_milli"}, {"dy_milli"}, {"delay_ms"}}};
// One flat record serves every kind of effect, so its members are the union of what the kinds
// need. An entry with a shape pointer is a nested record, and the extra `true` on areas, steps and
// spawns goes with members that hold a list of such records. A new member must be put at the same
// position here as in the reader's array form, otherwise every later element shifts by one.
const Shape ABILITY_EFFECT_SHAPE = {{{"kind"},
                                     {"relative_x"},
                                     {"relative_y"},
                                     {"unit"},
                                     {"use_deploy"},
                                     {"validate_as_building"},
                                     {"areas", &HERO_AREA_SHAPE, true},
                                     {"radius_milli"},
                                     {"selection"},
                                     {"once_per_target"},
                                     {"wait_for_target"},
                                     {"filter"},
                                     {"count"},
                                     {"speed"},
                                     {"damage"},
                                     {"secondary_range_milli"},
                                     {"immune_ms"},
                                     {"pending_speed_multiplier"},
                                     {"steps", &ABILITY_STEP_SHAPE, true},
                                     {"buff"},
                                     {"time_ms"},
                                     {"active_ms"},
                                     {"seek_delay_ms"},
                                     {"spawn_delay_ms"},
                                     {"start_offset_milli"},
                                     {"unit_deploy_ms"},
                                     {"ramp_start_ms"},
                                     {"ramp_every_ms"},
                                     {"speeds"},
                                     {"failsafe_start_ms"},
                                     {"failsafe_every_ms"},
                                     {"landing", &THROW_LANDING_SHAPE},
                                     {"flying_height_milli"},
                                     {"transition_ms"},
                                     {"total_ms"},
                                     {"air_unit"},
                                     {"buff_ms"},
                                     {"instant_range_milli"},
                                     {"reach", &REACH_SHAPE},
                                     {"pending_delay_ms"},
                                     {"every_ms"},
                                     {"spin_ms"},
                                     {"pending_buff"},
                                     {"pending_ms"},
                                     {"chain_buff"},
                                     {"guard_buff"},
                                     {"guard_ms"},
                                     {"rest_buff"},
                                     {"rest_ms"},
                                     {"area", &SPIN_AREA_SHAPE},
                                     {"levels"},
                                     {"heal_missing_pct"},
                                     {"quest", &QUEST_SHAPE},
                                     {"hold_ms"},
                                     {"push_delay_ms"},
                                     {"push_milli"},
                                     {"flight_ms"},
                                     {"landing_damage"},
                                     {"landing_radius_milli"},
                                     {"landing_level_scaled"},
                                     {"retry_ms"},
                                     {"accel"},
                                     {"strike_ms"},
                                     {"strike_damage"},
                                     {"strike_crown_pct"},
                                     {"after_crown_pct"},
                                     {"after_delay_ms"},
                                     {"available_after_ms"},
                                     {"buff_delay_ms"},
                                     {"warp_y_milli"},
                                     {"warp_delay_ms"},
                                     {"no_move"},
                                     {"decoy_delay_ms"},
                                     {"decoy_life_ms"},
                                     {"power_ms"},
                                     {"power", &POWER_SHOT_SHAPE},
                                     {"offset_y_milli"},
                                     {"deploy_ms"},
                                     {"roll"},
                                     {"duration_ms"},
                                     {"width_milli"},
                                     {"crown_damage"},
                                     {"push_radius_milli"},
                                     {"push_damage"},
                                     {"window_ms"},
                                     {"fade_ms"},
                                     {"kill_ms"},
                                     {"card_group"},
                                     {"spawns", &FLAG_SPAWN_SHAPE, true},
                                     {"no_attack_ms"},
                                     {"reset_target_ms"},
                                     {"near_range_milli"},
                                     {"range_milli"},
                                     {"sight_range_milli"},
                                     {"hit_speed_multiplier"},
                                     {"far", &SIEGE_SHOT_SHAPE},
                                     {"near", &SIEGE_SHOT_SHAPE},
                                     {"normal_start_radius_milli"},
                                     {"active"},
                                     {"hold"},
                                     {"mount"},
                                     {"no_collide_ms"},
                                     {"hop_y_milli"},
                                     {"hop_ms"},
                                     {"hops"},
                                     {"mount_hold_ms"},
                                     {"blow_ms"},
                                     {"max_count"},
                                     {"min_radius_milli"},
                                     {"max_radius_milli"}}};
// Must follow the effect shape, whose address it takes. The full row also carries "is_champion" in
// its ability; that key is no member, so it is absent here.
const Shape ABILITY_SHAPE = {{{"name"},
                              {"mana_cost"},
                              {"max_charges"},
                              {"cooldown_ms"},
                              {"cast_ms"},
                              {"trigger_delay_ms"},
                              {"keep_current_target"},
                              {"effect", &ABILITY_EFFECT_SHAPE}}};
// Both members are maps keyed by entry name, not records, so they carry no shape pointer and their
// contents stay objects in the array form.
const Shape HERO_TABLES_SHAPE = {{{"units"}, {"area_effect_objects"}}};
// Only the members that belong to the hero form are listed; ordinary card keys beside them, such
// as "hitpoints" or "kind", are skipped by the reader. Tables come last, which is what lets the
// array form leave them out.
const Shape HERO_FORM_SHAPE = {{{"form_of"},
                                {"spawn_shield_pct"},
                                {"ability", &ABILITY_SHAPE},
                                {"tables", &HERO_TABLES_SHAPE}}};

// Rewrites every record of `v` that `shape` knows in the array form; an absent member becomes
// null, and keys that are no members are left out.

constexpr std::string_view REQUIRED_AREA =
    R"("damage_level_scaling": false, "radius_milli": 1500, "only_enemies": true,
       "follow_parent": false)";

// `more` is pasted in as it stands, so it has to be comma-separated members without a leading
// comma or outer braces. area("A", "\"buff\": 3") yields the name, the four required members and
// then "buff": 3. The name is not escaped either.
std::string area(std::string_view name, std::string_view more = "") {
  std::string s = "{\"name\": \"" + std::string(name) + "\", " + std::string(REQUIRED_AREA);
  // The separator is added only when something follows, because a trailing comma before the
  // closing brace is not valid JSON.
  if (!more.empty()) s += ", " + std::string(more);
  return s + "}";
}

// ---- hero areas ----

TEST(ReadHeroArea, RequiredMembersAndTheRestNone) {
  // No optional member is given here, so this record is the baseline that the array form and the
  // form with unknown keys are compared with.
  RawHeroArea a = both<RawHeroArea>(area("Freeze"));
  // damage_level_scaling and follow_parent are false in the input and are not set in the expected
  // record, so the comparison relies on false being their starting value.
  EXPECT_EQ(a, with<RawHeroArea>([](auto& r) {
              r.name = "Freeze";
              r.radius_milli = 1500;
              r.only_enemies = true;
            }));
  EXPECT_FALSE(a.end_area.has_value());
  // The same area by position. Each optional member that the object form left out needs an
  // explicit null, which makes seventeen elements with end_area last.
  EXPECT_EQ(both<RawHeroArea>(
                R"(["Freeze", null, null, null, null, false, null, 1500, null, null, true, null,
                    false, null, null, null, null])"),
            a);
  // keys that are no members, whatever they hold, change nothing
  EXPECT_EQ(both<RawHeroArea>(
                area("Freeze", R"("affects_hidden": true, "filter": {"Tags": ["a", {"b": 1}]})")),
            a);
  // A negative damage is kept as it is, since the reader judges types and not sensible ranges. An
  // explicit null for an optional member counts the same as leaving it out, so hits_air and
  // end_area do not appear in the expected record.
  EXPECT_EQ(both<RawHeroArea>(area("A", R"("damage": -5, "hits_air": null,
                                                 "end_area": null)")),
            with<RawHeroArea>([](auto& r) {
              r.name = "A";
              r.damage = -5;
              r.radius_milli = 1500;
              r.only_enemies = true;
            }));

  // A wrong value is reported as soon as it is met, ahead of missing members: {"name": "A",
  // "radius_milli": null} lacks three other required members, yet the null is what gets named.
  // 2147483648 is one above the largest i32. Sixteen array elements are refused even though the
  // absent one, end_area, is optional, because the array form of an area has no default for a
  // missing tail.
  expect_all_refused<RawHeroArea>({
      {R"({"damage_level_scaling": false, "only_enemies": true, "follow_parent": false})",
       "missing field `name`"},
      {R"({"name": "A", "damage_level_scaling": false, "radius_milli": 1, "only_enemies": true})",
       "missing field `follow_parent`"},
      {R"({"name": "A", "radius_milli": null})", "invalid type: null, expected i32"},
      {R"({"name": "A", "only_enemies": null})", "invalid type: null, expected a boolean"},
      {R"({"name": null})", "invalid type: null, expected a string"},
      {R"({"name": "A", "radius_milli": 2147483648})",
       "invalid value: integer `2147483648`, expected i32"},
      {area("A", R"("buff_time_ms": 0.5)"), "invalid type: floating point `0.5`, expected i32"},
      {area("A", R"("buff": 3)"), "invalid type: integer `3`, expected struct RawBuff"},
      {R"(["A", null, null, null, null, false, null, 1500, null, null, true, null, false, null,
          null, null])",
       "invalid length 16, expected struct RawHeroArea with 17 elements"},
      {"[]", "invalid length 0, expected struct RawHeroArea with 17 elements"},
      {"null", "invalid type: null, expected struct RawHeroArea"},
      {area("A", R"("end_area": "B")"), "invalid type: string \"B\", expected struct RawHeroArea"},
      {area("A", R"("end_area": 4)"), "invalid type: integer `4`, expected struct RawHeroArea"},
      // an error inside an end area ends the read of the outermost area
      {area("A", R"("end_area": {"name": "B", "damage_level_scaling": false,
                                 "radius_milli": 1, "only_enemies": true})"),
       "missing field `follow_parent`"},
  });
}

// Mixes the two spellings along one chain: A and B are objects, while C, at the end, is an array,
// so the form is chosen anew at each nested record.
TEST(ReadHeroArea, EndAreasChainAndEachOwnsTheNext) {
  std::string third = R"(["C", 50, null, null, null, true, null, 900, null, null, false, null,
                          true, null, null, null, null])";
  // Built from the inside out: the array for C becomes B's end_area, and B's whole text becomes
  // A's.
  RawHeroArea a = both<RawHeroArea>(
      area("A", std::string(R"("end_area": )") + area("B", R"("end_area": )" + third)));
  // Stops the test before the dereference below, which would be undefined on an empty optional.
  ASSERT_TRUE(a.end_area.has_value());
  // The first star opens the optional, the second follows the owning holder to the next area. The
  // holder is needed because a record cannot contain itself by value.
  const RawHeroArea& b = **a.end_area;
  EXPECT_EQ(b.name, "B");
  ASSERT_TRUE(b.end_area.has_value());
  // A reference into the chain owned by `a`, not a copy; the check after the copy is changed
  // depends on that.
  const RawHeroArea& c = **b.end_area;
  EXPECT_EQ(c.name, "C");
  EXPECT_EQ(c.life_ms, 50);
  EXPECT_TRUE(c.damage_level_scaling);
  // 900 and the two true flags differ from what area() supplies, so these values can only have
  // come from the array.
  EXPECT_EQ(c.radius_milli, 900);
  EXPECT_FALSE(c.end_area.has_value());

  // copies are deep: changing the copy's chain leaves the original alone
  RawHeroArea copy = a;
  (**(**copy.end_area).end_area).name = "changed";
  // Had the copy shared its links with the original, this name would now read "changed".
  EXPECT_EQ(c.name, "C");
  // Equality follows the chain too: the two records differ only in the third area's name.
  EXPECT_FALSE(copy == a);
}

// The limit lies in the text parser and not in the reader of areas, so the same kind of chain is
// tried once as text and once as a tree assembled by hand.
TEST(ReadHeroArea, ChainDepthIsBoundedOnlyByTheDocument) {
  // From the text each area is one more nesting level of the document.
  auto chain_text = [](int n) {
    // Gives n outer areas around one innermost area, so n + 1 nested objects in total.
    std::string s;
    // Drops the closing brace of an area and leaves its end_area member open for the next one.
    for (int i = 0; i < n; ++i)
      s += area("A").substr(0, area("A").size() - 1) + R"(, "end_area": )";
    s += area("A");
    // Closes the n outer areas; the innermost one brought its own brace. With n = 2 the text opens
    // three objects, closes one with the last area and two here.
    s += std::string(std::size_t(n), '}');
    return s;
  };
  // 126 outer areas and the innermost make 127 nested objects, the deepest chain that still reads.
  auto deep_ok = read_text<RawHeroArea>(chain_text(126));
  ASSERT_TRUE(deep_ok.ok()) << deep_ok.error();
  // One more level, 128 objects, crosses the limit. The two cases together pin the boundary
  // exactly.
  auto too_deep = read_text<RawHeroArea>(chain_text(127));
  ASSERT_FALSE(too_deep.ok());
  // Only the start of the message is compared, so whatever the parser appends after it does not
  // matter here.
  EXPECT_TRUE(too_deep.error().starts_with("recursion limit exceeded")) << too_deep.error();

  // A tree was bounded when it was built; reading it adds no limit of its own.
  json::Value v = json::parse(area("A")).value();
  // Each round parses a single flat area and hangs the tree so far beneath it, so the parser never
  // sees more than one level while the tree grows to 301 areas.
  for (int i = 0; i < 300; ++i) {
    json::Value outer = json::parse(area("A")).value();
    // area("A") has no end_area, so this adds the member. `v` is moved from here and gets its new
    // value on the next line.
    outer.insert("end_area", std::move(v));
    v = std::move(outer);
  }
  // The tree is handed over by move, which avoids copying a structure 301 levels deep; `v` is not
  // used again.
  auto long_chain = json::from_tree<RawHeroArea>(std::move(v));
  ASSERT_TRUE(long_chain.ok()) << long_chain.error();
  int links = 0;
  // Walks by pointer from area to area and stops at the one without an end area, so it counts the
  // links and not the areas: 300 links for 301 areas.
  for (const RawHeroArea* p = &long_chain.value(); p->end_area; p = &**p->end_area) ++links;
  EXPECT_EQ(links, 300);
}

// ---- hero-form rows and their tables ----

constexpr std::string_view ABILITY =
    R"({"name": "A", "mana_cost": 1, "cast_ms": 0, "trigger_delay_ms": 0,
        "keep_current_target": false, "effect": {"kind": "k"}})";

// Puts a form_of and a minimal valid ability in front of `members`, so a refusal in a test stems
// from the members it passes. As with area(), the text is pasted in and must bring no leading
// comma.
std::string row(std::string_view members) {
  return R"({"form_of": "Knight", "ability": )" + std::string(ABILITY) +
         (members.empty() ? "" : ", ") + std::string(members) + "}";
}

TEST(ReadHeroForm, RequiredMembersDefaultedTablesAndRefusals) {
  // hitpoints and kind are ordinary card keys; they must neither fail the read nor leave a trace
  // in the record.
  RawHeroForm bare = both<RawHeroForm>(row(R"("hitpoints": 900, "kind": "Troop")"));
  EXPECT_EQ(bare.form_of, "Knight");
  EXPECT_FALSE(bare.spawn_shield_pct.has_value());
  EXPECT_EQ(bare.ability.effect.kind, "k");
  // Tables may be left out altogether and then equal an empty record, unlike form_of and ability,
  // whose absence is refused below.
  EXPECT_EQ(bare.tables, RawHeroTables{});
  // The tables record also has an array form, in which missing tail elements are defaulted, so []
  // means the same as {}.
  EXPECT_EQ(both<RawHeroForm>(row(R"("tables": [])")).tables, RawHeroTables{});
  EXPECT_EQ(both<RawHeroForm>(row(R"("tables": {})")).tables, RawHeroTables{});
  // One element fills only the first member, units; area_effect_objects falls back to empty.
  RawHeroTables one = both<RawHeroForm>(row(R"("tables": [{"U": {"name": "U"}}])")).tables;
  EXPECT_EQ(one.units.size(), 1u);
  // A unit is stored as the JSON value it was written as, not converted into a record at this
  // stage.
  EXPECT_EQ(one.units.at("U"), json::parse(R"({"name": "U"})").value());
  EXPECT_TRUE(one.area_effect_objects.empty());
  // Null leaves the optional empty, while the 0 on the next line is a real value; code that uses
  // the percentage can tell the two apart.
  EXPECT_FALSE(both<RawHeroForm>(row(R"("spawn_shield_pct": null)")).spawn_shield_pct);
  EXPECT_EQ(both<RawHeroForm>(row(R"("spawn_shield_pct": 0)")).spawn_shield_pct, 0);
  // a unit entry of any kind is kept for the loader to judge
  RawHeroTables odd =
      both<RawHeroForm>(row(R"("tables": {"units": {"Odd": 7, "Nil": null}})")).tables;
  EXPECT_EQ(odd.units.at("Odd"), json::Value(7));
  EXPECT_TRUE(odd.units.at("Nil").is_null());
  // the array form; a missing last element leaves the tables empty
  EXPECT_EQ(both<RawHeroForm>(std::string(R"(["Knight", null, )") + std::string(ABILITY) + "]"),
            bare);

  // When several required members are absent, the earliest is named: {"tables": {}} lacks form_of
  // and ability and reports form_of. Absent tables are defaulted, but an explicit null is refused.
  // An empty array is accepted for the tables record and refused for the units map, since a map
  // has no array form. A two-element row fails because ability, the third element, has no default;
  // the message still speaks of 4 elements although 3 are enough.
  expect_all_refused<RawHeroForm>({
      {R"({"tables": {}})", "missing field `form_of`"},
      {R"({"form_of": "Knight"})", "missing field `ability`"},
      {R"({"form_of": "Knight", "ability": null})",
       "invalid type: null, expected struct RawAbility"},
      {R"({"form_of": "Knight", "ability": 1})",
       "invalid type: integer `1`, expected struct RawAbility"},
      {row(R"("tables": null)"), "invalid type: null, expected struct RawHeroTables"},
      {row(R"("tables": {"units": null})"), "invalid type: null, expected a map"},
      {row(R"("tables": {"units": []})"), "invalid type: sequence, expected a map"},
      // every area effect is read at once, so a malformed one fails the row
      {row(R"("tables": {"area_effect_objects": {"Unused": 5}})"),
       "invalid type: integer `5`, expected struct RawAreaEffect"},
      {row(R"("spawn_shield_pct": "50")"), "invalid type: string \"50\", expected i32"},
      {R"(["Knight", null])", "invalid length 2, expected struct RawHeroForm with 4 elements"},
      {"\"Knight\"", "invalid type: string \"Knight\", expected struct RawHeroForm"},
  });
  // Too many elements are refused as well: the tables record has two members, and the message
  // gives the full array length, 3. This case is read from the tree alone.
  auto long_tables = read_tree<RawHeroForm>(row(R"("tables": [{}, {}, {}])"));
  ASSERT_FALSE(long_tables.ok());
  EXPECT_EQ(long_tables.error(), "invalid length 3, expected fewer elements in array");
}

// read_hero_form takes a parsed tree, so a repeated key has already been settled by the parser
// before the reader sees the row.
TEST(ReadHeroForm, RowsAreReadFromTheirTreesWhereRepeatsKeepTheLastValue) {
  std::string twice =
      R"({"form_of": "Knight", "form_of": "Giant", "ability": )" + std::string(ABILITY) + "}";
  auto tree = read_hero_form(json::parse(twice).value());
  ASSERT_TRUE(tree.ok()) << tree.error();
  // The second form_of replaced the first without an error.
  EXPECT_EQ(tree.value().form_of, "Giant");
  // A tree that is not a record at all comes back as an error result with the usual message.
  auto refused = read_hero_form(json::Value(5));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "invalid type: integer `5`, expected struct RawHeroForm");
}

// A hero-form row whose ability carries every member and block, with card keys and skipped
// keys around them; some nested records are already written in the array form.
constexpr std::string_view FULL_ROW = R"__({
  "name": "Everything_hero",
  "kind": "Troop",
  "elixir": 5,
  "form_of": "Everything",
  "spawn_shield_pct": 50,
  "ability": {
    "name": "EverythingAbility",
    "mana_cost": 2,
    "max_charges": 1,
    "cooldown_ms": 3000,
    "cast_ms": 500,
    "trigger_delay_ms": 100,
    "keep_current_target": true,
    "is_champion": false,
    "effect": {
      "kind": "everything",
      "relative_x": 0,
      "relative_y": 5,
      "unit": "EverythingUnit",
      "use_deploy": true,
      "validate_as_building": false,
      "areas": [
        {
          "name": "Area_Damage",
          "life_ms": 3050,
          "hit_speed_ms": 1500,
          "hit_speed_offset_ms": 1450,
          "damage": 27,
          "damage_level_scaling": false,
          "crown_tower_damage_percent": 5,
          "radius_milli": 4000,
          "hits_ground": true,
          "hits_air": false,
          "only_enemies": true,
          "affects_hidden": false,
          "pushback_milli": 0,
          "follow_parent": true,
          "filter": {"MatchTeamEnemy": true},
          "stay_after_parent_dies": false,
          "buff": {"name": "AreaSlow", "speed_multiplier_raw": -30},
          "buff_time_ms": 2000,
          "end_area": {"name": "Area_Freeze", "damage_level_scaling": false, "radius_milli": 1500, "only_enemies": true, "follow_parent": false, "end_area": ["Area_Third", 50, null, null, null, true, null, 1000, null, null, false, null, true, null, null, null, null]}
        },
        [
          "Area_KnockBack",
          1500,
          50,
          null,
          null,
          false,
          100,
          4000,
          true,
          true,
          true,
          0,
          true,
          true,
          null,
          null,
          null
        ]
      ],
      "radius_milli": 5500,
      "selection": "Closest",
      "once_per_target": true,
      "wait_for_target": false,
      "filter": {
        "FilterCloning": true,
        "MatchTeamEnemy": false,
        "FilterTags": "NO_CHECKAVOIDANCE,NO_CHECKCOLLISIONS",
        "Nested": {
          "a": [1, 2]
        }
      },
      "count": 10,
      "speed": 400,
      "damage": 131,
      "secondary_range_milli": 5501,
      "immune_ms": 100,
      "pending_speed_multiplier": 200,
      "steps": [
        {
          "delay_ms": 0,
          "do": "buff",
          "buff": {"name": "StepBuff", "damage_multiplier": 120},
          "time_ms": 4000
        },
        {
          "delay_ms": 0,
          "do": "form",
          "form": "Everything_BearForm",
          "override_attack_finish": true,
          "attack_finish_time_ms": 1
        },
        [
          4000,
          "form",
          null,
          null,
          "Everything_hero",
          null,
          null,
          null,
          null,
          null,
          null,
          null,
          null,
          null,
          null
        ],
        {
          "delay_ms": 0,
          "do": "shield",
          "pct": 100
        },
        {
          "delay_ms": 0,
          "do": "taunt",
          "radius_milli": 6500,
          "life_ms": 1100,
          "hits_air": true,
          "hits_ground": false,
          "troop_ms": 4000,
          "tower_ms": 4001,
          "stop_if_row": "Everything_kamikaze_form"
        }
      ],
      "buff": {
        "name": "EffectBuff",
        "hit_speed_multiplier_raw": 150
      },
      "time_ms": 3500,
      "active_ms": 4000,
      "seek_delay_ms": 50,
      "spawn_delay_ms": 250,
      "start_offset_milli": 251,
      "unit_deploy_ms": 401,
      "ramp_start_ms": 51,
      "ramp_every_ms": 150,
      "speeds": [
        201,
        250,
        542
      ],
      "failsafe_start_ms": 52,
      "failsafe_every_ms": 500,
      "landing": {
        "radius_milli": 2000,
        "damage": 103,
        "crown_tower_damage_percent": 10
      },
      "flying_height_milli": 3501,
      "transition_ms": 201,
      "total_ms": 5000,
      "air_unit": "Everything_air",
      "buff_ms": 5001,
      "instant_range_milli": 5502,
      "reach": {
        "offset_y_milli": 1000,
        "tornado": {
          "name": "MiniTornado",
          "life_duration_ms": 1000,
          "radius_milli": 2000,
          "hit_speed_ms": 50,
          "buff": {"name": "Pull", "attract_percentage": 300},
          "buff_time_ms": 100
        },
        "damage": [
          "DamageAEO",
          50,
          1500,
          null,
          88
        ]
      },
      "pending_delay_ms": 53,
      "every_ms": 252,
      "spin_ms": 3502,
      "pending_buff": {
        "name": "Charge"
      },
      "pending_ms": 99999,
      "chain_buff": {
        "name": "AttackChain"
      },
      "guard_buff": {
        "name": "Guard",
        "damage_reduction": 60
      },
      "guard_ms": 100000,
      "rest_buff": {
        "name": "Rest",
        "hit_speed_multiplier_raw": -100
      },
      "rest_ms": 402,
      "area": {
        "name": "SpinAEO",
        "life_ms": 350,
        "radius_milli": 2500,
        "damage": 38,
        "crown_tower_damage_percent": 50,
        "hits_ground": true,
        "hits_air": false,
        "only_enemies": true
      },
      "levels": [
        1,
        2,
        3,
        5
      ],
      "heal_missing_pct": 30,
      "quest": [
        1000,
        22000,
        8000,
        3
      ],
      "hold_ms": 1500,
      "push_delay_ms": 403,
      "push_milli": 23000,
      "flight_ms": 1501,
      "landing_damage": 54,
      "landing_radius_milli": 1000,
      "landing_level_scaled": true,
      "retry_ms": 404,
      "accel": 405,
      "strike_ms": 501,
      "strike_damage": 156,
      "strike_crown_pct": 25,
      "after_crown_pct": 55,
      "after_delay_ms": 56,
      "available_after_ms": 1502,
      "buff_delay_ms": 57,
      "warp_y_milli": -3500,
      "warp_delay_ms": 101,
      "no_move": false,
      "decoy_delay_ms": 1,
      "decoy_life_ms": 7000,
      "power_ms": 7001,
      "power": {
        "middle": {
          "name": "PowerShotMiddle",
          "speed": 1000,
          "damage": 200
        },
        "side": {
          "name": "TripleShot",
          "speed": 1000
        },
        "count": 2,
        "distance_milli": 1500
      },
      "offset_y_milli": -1000,
      "deploy_ms": 1001,
      "roll": {
        "name": "ReRolling",
        "speed": 200,
        "radius_milli": 1300
      },
      "duration_ms": 10000,
      "width_milli": 2000,
      "crown_damage": 9,
      "push_radius_milli": 2500,
      "push_damage": 102,
      "window_ms": 5002,
      "fade_ms": 1503,
      "kill_ms": 450,
      "card_group": [
        "Everything",
        "Everything_hero"
      ],
      "spawns": [
        {
          "unit": "Dummy",
          "dx_milli": 1000,
          "dy_milli": -500,
          "delay_ms": 0
        },
        [
          "Dummy",
          -1000,
          -500,
          150
        ]
      ],
      "no_attack_ms": 2300,
      "reset_target_ms": 2301,
      "near_range_milli": 3000,
      "range_milli": 11500,
      "sight_range_milli": 11501,
      "hit_speed_multiplier": 130,
      "far": {
        "projectile": {
          "name": "SiegeProjectile",
          "speed": 500
        },
        "start_radius_milli": 150
      },
      "near": [
        {
          "name": "SiegeProjectile_CloseRange",
          "speed": 500
        },
        2000
      ],
      "normal_start_radius_milli": 800,
      "active": "Monster_Active",
      "hold": {
        "name": "StandStill",
        "speed_multiplier_raw": -100
      },
      "mount": "Everything_Mount",
      "no_collide_ms": 1002,
      "hop_y_milli": -200,
      "hop_ms": 58,
      "hops": 11,
      "mount_hold_ms": 1003,
      "blow_ms": 502,
      "max_count": 16,
      "min_radius_milli": 2501,
      "max_radius_milli": 3503,
      "via": {
        "name": "Dummy_Building",
        "life_ms": 50,
        "deploy_ms": 1000
      },
      "target_filter": "GroundCharacterTargets",
      "check_ms": 59
    }
  },
  "tables": {
    "units": {
      "EverythingUnit": {
        "name": "EverythingUnit",
        "hitpoints": 300
      },
      "Dummy": {
        "name": "Dummy"
      },
      "Odd": 7
    },
    "area_effect_objects": {
      "OwnArea": {
        "name": "OwnArea",
        "radius_milli": 3000,
        "life_duration_ms": 500
      }
    }
  },
  "hitpoints": 1500
})__";

// Reads one row by four routes: object text, object tree, array text and array tree. The tree read
// serves as the reference for the others, and its contents are then checked on their own, because
// four equal results could still all have dropped the same member.
TEST(ReadHeroForm, FullRowReadsEqualFromTextTreeAndArrayForm) {
  auto text = read_text<RawHeroForm>(FULL_ROW);
  ASSERT_TRUE(text.ok()) << text.error();
  auto tree = read_hero_form(json::parse(FULL_ROW).value());
  ASSERT_TRUE(tree.ok()) << tree.error();
  EXPECT_EQ(text.value(), tree.value());

  // The rewrite places values by the shapes' order, so a shape that disagrees with the reader
  // shows up as an error or a difference. Close but unequal numbers in the row, such as 5500, 5501
  // and 5502 for three of the ranges, keep a swap of two members from going unnoticed.
  std::string arrays = json::write(to_array(json::parse(FULL_ROW).value(), HERO_FORM_SHAPE));
  // Makes sure the rewrite took place; if the row were still an object, the array checks below
  // would pass without testing anything.
  ASSERT_EQ(arrays.front(), '[');
  auto array_text = read_text<RawHeroForm>(arrays);
  ASSERT_TRUE(array_text.ok()) << array_text.error();
  auto array_tree = read_hero_form(json::parse(arrays).value());
  ASSERT_TRUE(array_tree.ok()) << array_tree.error();
  EXPECT_EQ(array_text.value(), tree.value());
  EXPECT_EQ(array_tree.value(), tree.value());

  const RawHeroForm& f = tree.value();
  // Writing the record back to a tree lets the members be looked up by name through the shapes, so
  // a member missing from the row or lost by the reader can be noticed without a hand-written
  // check for it.
  json::Value written = json::to_tree(f);
  expect_populated(written, HERO_FORM_SHAPE, "form");
  expect_populated(*written.get("ability"), ABILITY_SHAPE, "ability");
  const json::Value& effect = *written.pointer("/ability/effect");
  expect_populated(effect, ABILITY_EFFECT_SHAPE, "effect");
  // The first area is the one to check, as it sets all seventeen members; the second leaves
  // several of them null.
  expect_populated(*effect.pointer("/areas/0"), HERO_AREA_SHAPE, "areas[0]");

  // spot checks that values reach their members
  const RawAbilityEffect& e = f.ability.effect;
  // From here on single values are compared with the literals in the row, chosen to touch nested
  // records, lists, raw JSON values and positional records.
  EXPECT_EQ(f.spawn_shield_pct, 50);
  EXPECT_EQ(f.ability.cooldown_ms, 3000);
  // An ASSERT, as the lines below index into the list and open its optionals.
  ASSERT_EQ(e.areas->size(), 2u);
  EXPECT_EQ((**e.areas->at(0).end_area).name, "Area_Freeze");
  EXPECT_EQ((**(**e.areas->at(0).end_area).end_area).name, "Area_Third");
  EXPECT_EQ(e.areas->at(1).name, "Area_KnockBack");
  // This area is given as an array: its seventh element, 100, must land in the seventh member.
  EXPECT_EQ(e.areas->at(1).crown_tower_damage_percent, 100);
  EXPECT_EQ(e.areas->at(0).buff->speed_multiplier_raw, -30);
  ASSERT_EQ(e.steps->size(), 5u);
  // Step 2 is the positional one: its first element is delay_ms and its fifth is form, with the
  // unused members between and after them given as null.
  EXPECT_EQ(e.steps->at(2).form, "Everything_hero");
  EXPECT_EQ(e.steps->at(2).delay_ms, 4000);
  EXPECT_EQ(e.steps->at(4).stop_if_row, "Everything_kamikaze_form");
  // Filter entries are kept as JSON values, so nested objects and lists survive unchanged.
  EXPECT_EQ(e.filter->at("Nested"), json::parse(R"({"a": [1, 2]})").value());
  // The damage area is written as a short array of five elements, whose fifth is 88.
  EXPECT_EQ(e.reach->damage.damage, 88);
  EXPECT_EQ(e.reach->tornado.buff->attract_percentage, 300);
  EXPECT_EQ(e.quest, (RawQuest{1000, 22000, 8000, 3}));
  // The projectile is still raw JSON inside the record, hence the lookup by key in place of a
  // member access.
  EXPECT_EQ(e.power->middle.get("name")->as_string(), "PowerShotMiddle");
  EXPECT_EQ(e.spawns->at(1), (RawFlagSpawn{"Dummy", -1000, -500, 150}));
  EXPECT_EQ(e.near->projectile.get("name")->as_string(), "SiegeProjectile_CloseRange");
  EXPECT_EQ(e.hold->name, "StandStill");
  // The last member in the effect's order. As the array reads were found equal to this record, an
  // element skipped or added anywhere before it would have been caught.
  EXPECT_EQ(e.max_radius_milli, 3503);
  // The count includes "Odd": 7, which is not an object; unit entries are not judged here.
  EXPECT_EQ(f.tables.units.size(), 3u);
  // Area effects, unlike units, are already typed records, so a member can be read directly.
  EXPECT_EQ(f.tables.area_effect_objects.at("OwnArea").radius_milli, 3000);
}

// Guards the real data: a change to the reader that no longer fits an embedded row fails here,
// even if the made-up rows above still pass.
TEST(ReadHeroForm, EveryShippedRowReadsFromItsTree) {
  json::Value table = json::parse(skirmosim::embedded::cards_json()).value();
  const json::Value* rows = table.get("hero_forms");
  // Card data without a hero_forms table is accepted, and the test then passes with nothing
  // checked.
  if (!rows) return;
  for (const json::Value& row : rows->items()) {
    // Names the row in the failure message, since the assertions below are the same for each row.
    // The lookup is dereferenced at once, so every row needs a name.
    SCOPED_TRACE(json::write(*row.get("name")));
    auto read = read_hero_form(row);
    // A failure here ends the whole test, so rows after the first bad one are not tried.
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read.value().form_of, row.get("form_of")->as_string().value());
    // The ability is read a second time on its own, which checks that reading it inside a row and
    // reading it alone give the same record.
    EXPECT_EQ(read.value().ability, read_ability(*row.get("ability")).value());
  }
}

}  // namespace

}  // namespace read_hero_test
