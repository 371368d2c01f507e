/*
 * Checks reading a card file and its parts: the top-level members, card rows, rarities and level
 * scaling. Tables pair an input with the message expected from the text reader and the one from
 * the tree reader, which may differ. The tree reader works on JSON already parsed, so a repeated
 * key or a stray character is dealt with before it starts. Accepted inputs are compared as values,
 * with members that were not given left at their defaults.
 */
#include "card/table/read_card.hpp"

#include <gtest/gtest.h>

#include <string>

#include "../../read_support.hpp"

namespace read_card_test {

namespace {

using namespace skirmosim;
using card::CardKind;
using card::RawCard;
using card::RawCardsFile;
using card::RawLevelScaling;
using card::RawRarity;
using read_support::both;
using read_support::ErrCase;
using read_support::nested;
using read_support::text_error;
using read_support::tree_error;

// A card row in array form: `n` elements, the first "X", the third "troop", the rest null.
std::string card_array(int n) {
  // Builds arrays of a chosen length around the 101 positions of a card row. Name and kind get
  // real values because both refuse null; elsewhere null stands for unset.
  std::string s = "[";
  for (int i = 0; i < n; ++i) {
    if (i) s += ",";
    s += i == 0 ? "\"X\"" : i == 2 ? "\"troop\"" : "null";
  }
  return s + "]";
}

TEST(ReadCardsFile, TopLevelRefusals) {
  const ErrCase cases[] = {
      {"", "EOF while parsing a value at line 1 column 0", "parse"},
      {"{}", "missing field `cards` at line 1 column 2", "missing field `cards`"},
      {R"({"cards":[],"cards":[]})", "duplicate field `cards` at line 1 column 19", "<ok>"},
      {R"({"version":"a","cards":[],"version":"b"})",
       "duplicate field `version` at line 1 column 35", "<ok>"},
      {R"({"version":null,"cards":[]})",
       "invalid type: null, expected a string at line 1 column 15",
       "invalid type: null, expected a string"},
      {R"({"cards":null})", "invalid type: null, expected a sequence at line 1 column 13",
       "invalid type: null, expected a sequence"},
      {R"({"cards":[],"towers":null})",
       "invalid type: null, expected a sequence at line 1 column 25",
       "invalid type: null, expected a sequence"},
      {"[]", "invalid length 1, expected struct RawCardsFile with 10 elements at line 1 column 2",
       "invalid length 1, expected struct RawCardsFile with 10 elements"},
      {R"(["v"])",
       "invalid length 1, expected struct RawCardsFile with 10 elements at line 1 column 5",
       "invalid length 1, expected struct RawCardsFile with 10 elements"},
      {R"({"cards":[]} x)", "trailing characters at line 1 column 14", "parse"},
      {"{\"cards\":[]}\n\t \r\n", "<ok>", "<ok>"},
      {R"({"cards":[],"buffs":{"Rage":{"x":[1,{}]}},"other":null,"n":1.5})", "<ok>", "<ok>"},
      {R"({"cards":[], "rarities":[]})",
       "invalid type: sequence, expected a map at line 1 column 24",
       "invalid type: sequence, expected a map"},
      {"{\"cards\":[],\n\"units\":{\"a\":1} }}", "trailing characters at line 2 column 18",
       "parse"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text_error<RawCardsFile>(c.in), c.text) << c.in;
    std::string tree = tree_error<RawCardsFile>(c.in);
    // Malformed text fails before there is a tree to read, so only the parse prefix is compared
    // here; rfind with position 0 tests for a prefix.
    if (c.tree == "parse")
      EXPECT_EQ(tree.rfind("<parse> ", 0), 0u) << c.in << " -> " << tree;
    else
      EXPECT_EQ(tree, c.tree) << c.in;
  }
}

TEST(ReadCardsFile, DefaultsAndLaterDuplicatesInMaps) {
  // Cards is the one member the file needs; the other collections come out empty.
  RawCardsFile f = both<RawCardsFile>(R"({"cards":[]})");
  EXPECT_EQ(f.version, "");
  EXPECT_TRUE(f.cards.empty() && f.towers.empty() && f.units.empty() && f.rarities.empty() &&
              f.area_effect_objects.empty() && f.projectiles.empty() && f.globals.empty() &&
              f.evolutions.empty() && f.hero_forms.empty());

  // Two of the ten positions are enough, version and cards; the members after them take their
  // defaults.
  f = both<RawCardsFile>(R"(["fallback", []])");
  EXPECT_EQ(f.version, "fallback");

  // A name given twice in a map keeps its later value, from the text too.
  f = both<RawCardsFile>(
      R"({"cards":[],"rarities":{"Common":{"level_count":1},"Rare":{},"Common":{"level_count":16}},
          "units":{"Golemite":{"hitpoints":1},"Golemite":null}})");
  // Three entries are written under two names, and the second Common replaces the first. Keys of a
  // map follow this rule in both readers, unlike struct members, whose repetition the text reader
  // refuses.
  ASSERT_EQ(f.rarities.size(), 2u);
  EXPECT_EQ(f.rarities.at("Common").level_count, 16);
  // Raw rows keep null as their value.
  ASSERT_EQ(f.units.size(), 1u);
  // The later null replaces the object but does not remove the key.
  EXPECT_TRUE(f.units.at("Golemite").is_null());
}

TEST(ReadCardsFile, SkippedValuesCountTowardTheNestingLimit) {
  // The top-level object is the first level: 126 more inside a skipped member read, 127 do not.
  EXPECT_EQ(text_error<RawCardsFile>(R"({"cards":[],"x":)" + nested(126) + "}"), "<ok>");
  // The prefix up to the colon takes 16 columns and the 127 opening brackets follow it, so the
  // limit is reported at 16 + 127 = 143, on the bracket that would open level 128.
  std::string deep = R"({"cards":[],"x":)" + nested(127) + "}";
  EXPECT_EQ(text_error<RawCardsFile>(deep), "recursion limit exceeded at line 1 column 143");
}

TEST(ReadCard, RowRefusalsAndTheirSources) {
  // A card row wants the full array: 100 elements are refused and 101 pass. For 102 the expected
  // column is derived from the 101 form: its closing bracket stands where the longer text has a
  // comma, so one column further is the first character of the surplus element. A repeated damage
  // is refused by the text reader even when the first one was null, so a null member counts as
  // seen. A whole number written as 690.0 is not taken for an i32.
  const ErrCase cases[] = {
      {R"({"name":"A","kind":"troop"})", "<ok>", "<ok>"},
      {R"({"name":"A"})", "missing field `kind` at line 1 column 12", "missing field `kind`"},
      {R"({"hitpoints":5})", "missing field `name` at line 1 column 15", "missing field `name`"},
      {R"({"name":null,"kind":"troop"})",
       "invalid type: null, expected a string at line 1 column 12",
       "invalid type: null, expected a string"},
      {R"({"name":"A","kind":"tower"})",
       "unknown variant `tower`, expected one of `troop`, `building`, `spell` at line 1 column 26",
       "unknown variant `tower`, expected one of `troop`, `building`, `spell`"},
      {R"({"name":"A","kind":null})", "expected value at line 1 column 20",
       "invalid type: null, expected string or map"},
      {R"({"name":"A","kind":{"spell":null}})", "<ok>", "<ok>"},
      {R"({"name":"A","kind":"troop","card_table_kind":null})", "<ok>", "<ok>"},
      {R"({"name":"A","kind":"troop","hitpoints":690.0})",
       "invalid type: floating point `690.0`, expected i32 at line 1 column 44",
       "invalid type: floating point `690.0`, expected i32"},
      {R"({"name":"A","kind":"troop","hitpoints":2147483648})",
       "invalid value: integer `2147483648`, expected i32 at line 1 column 49",
       "invalid value: integer `2147483648`, expected i32"},
      {R"({"name":"A","kind":"troop","attacks_air":1})",
       "invalid type: integer `1`, expected a boolean at line 1 column 42",
       "invalid type: integer `1`, expected a boolean"},
      {R"({"name":"A","kind":"troop","no_deploy_size_tiles":[18]})",
       "invalid length 1, expected an array of length 2 at line 1 column 54",
       "invalid length 1, expected an array of length 2"},
      {R"({"name":"A","kind":"troop","no_deploy_size_tiles":[18,16,1]})",
       "trailing characters at line 1 column 58",
       "invalid length 3, expected fewer elements in array"},
      {R"({"name":"A","kind":"troop","damage":1,"damage":2})",
       "duplicate field `damage` at line 1 column 46", "<ok>"},
      {R"({"name":"A","kind":"troop","damage":null,"damage":2})",
       "duplicate field `damage` at line 1 column 49", "<ok>"},
      {R"("Knight")", "invalid type: string \"Knight\", expected struct RawCard at line 1 column 8",
       "invalid type: string \"Knight\", expected struct RawCard"},
      {card_array(101), "<ok>", "<ok>"},
      {card_array(100),
       "invalid length 100, expected struct RawCard with 101 elements at line 1 column " +
           std::to_string(card_array(100).size()),
       "invalid length 100, expected struct RawCard with 101 elements"},
      {card_array(102),
       "trailing characters at line 1 column " + std::to_string(card_array(101).size() + 1),
       "invalid length 102, expected fewer elements in array"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text_error<RawCard>(c.in), c.text) << c.in;
    EXPECT_EQ(tree_error<RawCard>(c.in), c.tree) << c.in;
  }
}

TEST(ReadCard, MembersNotGivenAndTheTreeKeepsTheLaterDuplicate) {
  // Null for an optional member equals leaving it out.
  RawCard r = both<RawCard>(R"({"name":"A","kind":"building","spawner":null,"damage":null})");
  EXPECT_EQ(r, (RawCard{.name = "A", .kind = CardKind::Building}));

  // Read through the tree alone, because the text reader refuses the repeated key.
  r = read_support::from_tree<RawCard>(R"({"name":"A","kind":"troop","damage":1,"damage":2})");
  EXPECT_EQ(r.damage, 2);

  // The element list of `cards` refuses anything but a row.
  EXPECT_EQ(text_error<RawCardsFile>(R"({"cards":[3]})"),
            "invalid type: integer `3`, expected struct RawCard at line 1 column 11");
}

TEST(ReadCard, TheFallbackKingTower) {
  RawCard k = both<RawCard>(R"({"name":"KingTower","kind":"building","elixir":0,
    "rarity":"Common","hitpoints":2400,"damage":50,"hit_speed_ms":1000,"load_time_ms":500,
    "speed":0,"range_milli":7000,"sight_range_milli":7000,"collision_radius_milli":1400,
    "deploy_time_ms":0,"attacks_air":true,"attacks_ground":true,"projectile":{"speed":1000},
    "count":1,"crown_tower_damage_percent":100,"no_deploy_size_tiles":[18,16],
    "tower":true,"no_deploy_size_raw":[1,2]})");
  EXPECT_EQ(k.hitpoints, 2400);
  EXPECT_EQ(k.no_deploy_size_tiles, (std::array<std::int32_t, 2>{18, 16}));
  ASSERT_TRUE(k.projectile);
  // The projectile is kept as raw JSON, so writing it back gives the same member.
  EXPECT_EQ(json::write(*k.projectile), R"({"speed":1000})");
  EXPECT_FALSE(k.level_scaling || k.spell || k.ability || k.display_name);
}

TEST(ReadRarity, RowsAndLevelScaling) {
  // A rarity row accepts arrays shorter than its three positions, where a card row does not.
  EXPECT_EQ(both<RawRarity>("{}"), RawRarity{});
  EXPECT_EQ(both<RawRarity>("[]"), RawRarity{});
  EXPECT_EQ(both<RawRarity>("[16]"), RawRarity{.level_count = 16});
  // The tournament index and the unused tail are passed over without an error and leave nothing in
  // the result.
  EXPECT_EQ(both<RawRarity>(R"({"level_count":8,"tournament_level_index":3,"unused_tail":[1],
      "multiplier_percent_by_level":[100,110]})"),
            (RawRarity{.level_count = 8, .multiplier_percent_by_level = std::vector{100, 110}}));
  // In the third input the surplus fourth element starts at column 9, after three positions of
  // which the last takes a list.
  const ErrCase cases[] = {
      {R"({"level_count":1,"level_count":2})", "duplicate field `level_count` at line 1 column 30",
       "<ok>"},
      {R"({"multiplier_percent_by_level":[100.0]})",
       "invalid type: floating point `100.0`, expected i32 at line 1 column 37",
       "invalid type: floating point `100.0`, expected i32"},
      {"[1,2,[],4]", "trailing characters at line 1 column 9",
       "invalid length 4, expected fewer elements in array"},
      {"true", "invalid type: boolean `true`, expected struct RawRarity at line 1 column 4",
       "invalid type: boolean `true`, expected struct RawRarity"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text_error<RawRarity>(c.in), c.text) << c.in;
    EXPECT_EQ(tree_error<RawRarity>(c.in), c.tree) << c.in;
  }

  // Level scaling has three positions in array form, the list, the base level and the reading, as
  // the four-element array below is refused. It is read from a tree here, so its errors have no
  // column.
  auto ls = card::read_level_scaling(json::parse(R"({"multiplier_percent_by_level":[100,108],
      "base_level":9,"reading":"object_rarity_local_1","rarity":"Epic","rounding":"floor"})")
                                         .value());
  ASSERT_TRUE(ls.ok()) << ls.error();
  EXPECT_EQ(ls->base_level, 9);
  EXPECT_EQ(ls->reading, "object_rarity_local_1");
  EXPECT_EQ(card::read_level_scaling(json::parse("[[100],1,\"r\",4]").value()).error(),
            "invalid length 4, expected fewer elements in array");
  EXPECT_EQ(card::read_level_scaling(json::Value("x")).error(),
            "invalid type: string \"x\", expected struct RawLevelScaling");
}

}  // namespace

}  // namespace read_card_test
