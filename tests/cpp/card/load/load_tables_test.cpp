/*
 * Checks the steps that turn raw card tables into loader inputs: rarity rows, clone and mirror
 * globals, deploy areas, the order of named references, and the built-in tower table. Each test
 * feeds one step directly with small hand-made input, or with the fallback text, and compares the
 * whole result or the exact error text. The tests share no state, and only the globals test goes
 * through the JSON helper.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "card/load/load_catalogue_steps.hpp"
#include "card/rarity.hpp"
#include "card/table/read_card.hpp"
#include "json/reader.hpp"

namespace load_tables_test {

namespace {

using namespace skirmosim;
using namespace skirmosim::card;

// Parses a JSON object and moves its top-level members into the map form that load_globals takes,
// keeping values untyped so that wrong types reach the loader and are refused there.
RawMap<json::Value> globals_of(std::string_view text) {
  auto tree = json::parse(text);
  EXPECT_TRUE(tree.ok()) << tree.error();
  RawMap<json::Value> out;
  for (auto& m : std::move(tree).value().take_members()) out.emplace(m.key, std::move(m.value));
  return out;
}

TEST(LoadTables, RaritiesInKeyOrderOrShipped) {
  // An empty table is not an error: the shipped rows stand in for it.
  EXPECT_EQ(load_rarities({}).value(), shipped_rarities());

  RawMap<RawRarity> table;
  // Rare goes in before Common, yet Common must come out first, so the order follows the keys and
  // not the insertions.
  table["Rare"] = RawRarity{2, 2, std::vector<std::int32_t>{100, 110}};
  table["Common"] = RawRarity{2, 0, std::vector<std::int32_t>{100, 110, 121}};
  const auto rows = load_rarities(table).value();
  ASSERT_EQ(rows.size(), 2u);
  // The leading 100 is dropped: Common's 100, 110, 121 becomes 110, 121, which matches its level
  // count of 2.
  EXPECT_EQ(rows[0], (RarityRow{"Common", {110, 121}, 2, 0}));
  EXPECT_EQ(rows[1].name, "Rare");

  // The first entry in key order that fails stops the load with its own text.
  table["Rare"].level_count.reset();
  // Rare is now broken too, but Bad sorts before Common and Rare, so its error is the one
  // returned.
  table["Bad"] = RawRarity{1, std::nullopt, std::vector<std::int32_t>{100}};
  EXPECT_EQ(load_rarities(table).error(), "rarities.Bad: no relative_level");
}

TEST(LoadTables, GlobalsReadTwelveValues) {
  // A missing key leaves its slot empty and does not fail the load. The numbers sit in the order
  // level offset, distance X, distance Y, so a lone Y value fills the third slot.
  const CardGlobals only_y = load_globals(globals_of(R"({"CLONE_DISTANCE_Y": 250})")).value();
  EXPECT_EQ(only_y.clone_numbers,
            (std::array<std::optional<std::int32_t>, 3>{std::nullopt, std::nullopt, 250}));
  // Eight empty optionals, not eight false values: an absent flag stays distinct from one set to
  // false.
  EXPECT_EQ(only_y.clone_flags, (std::array<std::optional<bool>, 8>{}));
  EXPECT_FALSE(only_y.mirror_level_offset);

  // Sets all twelve values, with 2147483647 as the largest integer that fits. The last two MIRROR
  // keys hold a string and a number, and loading still succeeds, because keys that are not read
  // are not type-checked either.
  const CardGlobals all = load_globals(globals_of(R"({
      "CLONE_LEVEL_OFFSET": -1, "CLONE_DISTANCE_X": 0, "CLONE_DISTANCE_Y": 2147483647,
      "CLONE_PRESERVE_SHIELD": true, "CLONE_CLONED_UNITS": false, "CLONE_MOVE_PARENT": true,
      "CLONE_DEATH_SPAWN_UNITS": true, "CLONE_DEATH_SPAWN_BUILDINGS": false,
      "CLONE_RESET_TARGET": false, "CLONE_RESET_CHARGE": true, "CLONE_INHERIT_CHARGE": false,
      "MIRROR_LEVEL_OFFSET": 1, "MIRROR_CAP_TO_MAX_LEVEL": "not read",
      "MIRROR_IGNORE_CHAMPIONS": 7})"))
                              .value();
  EXPECT_EQ(all.clone_numbers, (std::array<std::optional<std::int32_t>, 3>{-1, 0, 2147483647}));
  // The slots follow the order of the flags in the text above, from CLONE_PRESERVE_SHIELD to
  // CLONE_INHERIT_CHARGE; reordering either side alone would break the match.
  EXPECT_EQ(all.clone_flags, (std::array<std::optional<bool>, 8>{true, false, true, true, false,
                                                                 false, true, false}));
  EXPECT_EQ(all.mirror_level_offset, 1);

  // Each text must fail with exactly the message beside it. The integers just past both 32-bit
  // limits are refused, and so is 50.0, although its value is whole. An explicit null is an error,
  // unlike a missing key. The message repeats the value as compact JSON, so the space inside
  // {"value": 1} disappears.
  const std::pair<const char*, const char*> refused[] = {
      {R"({"CLONE_DISTANCE_Y": 2.5})",
       "cards.json globals.CLONE_DISTANCE_Y = 2.5 is not an integer"},
      {R"({"CLONE_DISTANCE_Y": 2147483648})",
       "cards.json globals.CLONE_DISTANCE_Y = 2147483648 is not an integer"},
      {R"({"CLONE_LEVEL_OFFSET": -2147483649})",
       "cards.json globals.CLONE_LEVEL_OFFSET = -2147483649 is not an integer"},
      {R"({"CLONE_DISTANCE_X": 50.0})",
       "cards.json globals.CLONE_DISTANCE_X = 50.0 is not an integer"},
      {R"({"MIRROR_LEVEL_OFFSET": {"value": 1}})",
       R"(cards.json globals.MIRROR_LEVEL_OFFSET = {"value":1} is not an integer)"},
      {R"({"CLONE_MOVE_PARENT": 1})", "cards.json globals.CLONE_MOVE_PARENT = 1 is not a boolean"},
      {R"({"CLONE_RESET_TARGET": null})",
       "cards.json globals.CLONE_RESET_TARGET = null is not a boolean"},
      // The flags are read before the Mirror offset, the numbers before the flags.
      {R"({"MIRROR_LEVEL_OFFSET": "1", "CLONE_INHERIT_CHARGE": "no"})",
       R"(cards.json globals.CLONE_INHERIT_CHARGE = "no" is not a boolean)"},
      {R"({"CLONE_PRESERVE_SHIELD": 0, "CLONE_DISTANCE_Y": true})",
       "cards.json globals.CLONE_DISTANCE_Y = true is not an integer"},
  };
  for (const auto& [text, want] : refused) {
    auto g = load_globals(globals_of(text));
    // Stops the test if the load succeeds, since there would be no error to read on the next line.
    ASSERT_FALSE(g.ok()) << text;
    EXPECT_EQ(g.error(), want);
  }
}

// A card without a deploy area, such as Plain, gets no entry at all, not one with an empty string.
TEST(LoadTables, DeployAreasOfCardsOnly) {
  std::vector<RawCard> cards(3);
  cards[0].name = "Plain";
  cards[1].name = "Dropper";
  cards[1].deploy_area_effect = "DropArea";
  cards[2].name = "Other";
  cards[2].deploy_area_effect = "OtherArea";
  EXPECT_EQ(deploy_area_map(cards),
            (std::map<std::string, std::string>{{"Dropper", "DropArea"}, {"Other", "OtherArea"}}));
}

// The names run from a to k in input order, so the joined result shows how the references moved.
// The uses b, d, e, g, h, i and j come to the front and a, c, f and k follow, each group keeping
// its own order. DeathProjectileRelease stays in the later group although DeathProjectile moves
// forward.
TEST(LoadTables, CarriedObjectsQueueFirst) {
  const NamedRefs refs = {{UnitUse::Spawner, "a"},         {UnitUse::DeathProjectile, "b"},
                          {UnitUse::SummonMember(1), "c"}, {UnitUse::IdleArea, "d"},
                          {UnitUse::DeathAreaEffect, "e"}, {UnitUse::DeathProjectileRelease, "f"},
                          {UnitUse::DeploySpawnArea, "g"}, {UnitUse::DeployAreaEffect, "h"},
                          {UnitUse::SpawnAreaEffect, "i"}, {UnitUse::ProjectileArea, "j"},
                          {UnitUse::Scheduled(0), "k"}};
  std::string order;
  for (const auto& r : table_needs_first(refs)) order += r.second;
  EXPECT_EQ(order, "bdeghijacfk");
}

TEST(LoadTables, FallbackTowersRead) {
  auto table = read_cards_file(fallback_towers_json());
  ASSERT_TRUE(table.ok()) << table.error();
  EXPECT_EQ(table->version, "fallback");
  // Must hold before the two cards are indexed below; a shorter list would be read out of bounds.
  ASSERT_EQ(table->cards.size(), 2u);
  // Both towers are listed as ordinary cards, so even the towers table is empty.
  EXPECT_TRUE(table->towers.empty() && table->units.empty() && table->projectiles.empty() &&
              table->area_effect_objects.empty() && table->globals.empty());
  // These references point into table, which has to outlive the checks below.
  const RawCard& king = table->cards[0];
  const RawCard& princess = table->cards[1];
  EXPECT_EQ(king.name, "KingTower");
  EXPECT_EQ(princess.name, "PrincessTower");
  EXPECT_EQ(king.kind, CardKind::Building);
  EXPECT_EQ(king.hitpoints, 2400);
  EXPECT_EQ(princess.hitpoints, 1400);
  EXPECT_EQ(king.load_time_ms, 500);
  EXPECT_EQ(princess.range_milli, 7500);
  EXPECT_EQ(king.no_deploy_size_tiles, (std::array<std::int32_t, 2>{18, 16}));
  EXPECT_EQ(princess.no_deploy_size_tiles, (std::array<std::int32_t, 2>{11, 21}));
  EXPECT_EQ(princess.rarity, "Common");
}

}  // namespace

}  // namespace load_tables_test
