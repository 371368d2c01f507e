/*
 * Checks how JSON is turned into the spell, summon, variant and projectile records, and which
 * message a bad input gives. The same input goes through two routes, straight from text and
 * through a parsed tree, and the tables of error cases hold one expected message for each. Text
 * messages end in a line and column, tree messages have no position. The routes part on repeated
 * keys and on nesting depth, so those cases are spelled out. A record compared with a
 * default-built one shows that the input set nothing.
 */
#include "card/table/read_spell.hpp"

#include <gtest/gtest.h>

#include <string>

#include "../../read_support.hpp"
#include "card/table/read_card.hpp"
#include "card/table/read_projectile.hpp"

namespace read_spell_test {

namespace {

using namespace skirmosim;
using namespace skirmosim::card;
using read_support::both;
using read_support::from_tree;
using read_support::nested;
using read_support::nulls;
using read_support::text_error;
using read_support::tree_error;

// The reading frame, shown on the spell block.
TEST(ReadSpell, RecordFrame) {
  // An empty object and an empty array both give the default record, so no member of a spell is
  // required.
  EXPECT_EQ(both<RawSpell>("{}"), RawSpell{});
  EXPECT_EQ(both<RawSpell>("[]"), RawSpell{});
  // An array fills the members by position. Thirteen places are accepted here and fourteen are
  // refused below, so a new member changes both numbers and the column that goes with them.
  EXPECT_EQ(both<RawSpell>(nulls(13)), RawSpell{});
  // A null leaves its place at the default, and the third place is spell_as_deploy.
  EXPECT_EQ(both<RawSpell>("[null,null,true]"), RawSpell{.spell_as_deploy = true});
  // Names must match exactly: a capital letter or a trailing space makes another name, and an
  // unknown name is skipped whatever its value holds.
  EXPECT_EQ(both<RawSpell>(R"({"Mirror":1,"mirror ":{"x":[]},"pushback_milli":500,
      "spawn":{"character":"Goblin","count":3,"level_index":null,"source":"s"}})"),
            RawSpell{});

  // Each row holds the input, the text message and the tree message, with "<ok>" for a successful
  // read. A bad value is reported at its last character: 2147483648 fills columns 17 to 26, hence
  // column 26. A repeated name is reported at the closing quote of the second key, before its
  // value is read. Integers must fit an i32 and be written without a fraction, so even 1.0 is
  // refused. The options list takes no null, neither for itself nor for an entry.
  const read_support::ErrCase cases[] = {
      {nulls(14), "trailing characters at line 1 column 67",
       "invalid length 14, expected fewer elements in array"},
      {R"({"mirror":null,"mirror":true})", "duplicate field `mirror` at line 1 column 23", "<ok>"},
      {R"("x")", "invalid type: string \"x\", expected struct RawSpell at line 1 column 3",
       "invalid type: string \"x\", expected struct RawSpell"},
      {R"({"radius_milli":2147483647})", "<ok>", "<ok>"},
      {R"({"radius_milli":-2147483648})", "<ok>", "<ok>"},
      {R"({"radius_milli":2147483648})",
       "invalid value: integer `2147483648`, expected i32 at line 1 column 26",
       "invalid value: integer `2147483648`, expected i32"},
      {R"({"radius_milli":-2147483649})",
       "invalid value: integer `-2147483649`, expected i32 at line 1 column 27",
       "invalid value: integer `-2147483649`, expected i32"},
      {R"({"radius_milli":1.0})",
       "invalid type: floating point `1.0`, expected i32 at line 1 column 19",
       "invalid type: floating point `1.0`, expected i32"},
      {R"({"radius_milli":3500.5})",
       "invalid type: floating point `3500.5`, expected i32 at line 1 column 22",
       "invalid type: floating point `3500.5`, expected i32"},
      {R"({"radius_milli":"5"})", "invalid type: string \"5\", expected i32 at line 1 column 19",
       "invalid type: string \"5\", expected i32"},
      {R"({"summon":{"count":2147483648}})",
       "invalid value: integer `2147483648`, expected i32 at line 1 column 29",
       "invalid value: integer `2147483648`, expected i32"},
      {R"({"area_effect_object":"Freeze"})",
       "invalid type: string \"Freeze\", expected struct RawAreaEffect at line 1 column 30",
       "invalid type: string \"Freeze\", expected struct RawAreaEffect"},
      {R"({"variant":{"options":null}})",
       "invalid type: null, expected a sequence at line 1 column 26",
       "invalid type: null, expected a sequence"},
      {R"({"variant":{"options":[null]}})",
       "invalid type: null, expected struct RawVariantOption at line 1 column 27",
       "invalid type: null, expected struct RawVariantOption"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text_error<RawSpell>(c.in), c.text) << c.in;
    EXPECT_EQ(tree_error<RawSpell>(c.in), c.tree) << c.in;
  }
  // Parsing to a tree keeps one value for a repeated key, the last one, so the reader never meets
  // the duplicate that the text route refuses.
  EXPECT_EQ(from_tree<RawSpell>(R"({"mirror":null,"mirror":true})").mirror, true);
}

TEST(ReadSpell, SkippedValuesDoNotCountTowardTheNestingLimit) {
  // Text only: a skipped value may nest to any depth; a member read as a value may not.
  EXPECT_EQ(text_error<RawSpell>(R"({"x":)" + nested(200) + "}"), "<ok>");
  // The reader refuses the 128th open level. The object itself is one level and its prefix takes
  // 15 columns, so the 127th bracket of the value fails, at 15 + 127 = 142.
  EXPECT_EQ(text_error<RawSpellProjectile>(R"({"target_buff":)" + nested(200) + "}"),
            "recursion limit exceeded at line 1 column 142");
  // Inside a row kept as a raw value every level counts.
  std::string kept = R"({"cards":[],"units":{"U":{"spell":{"x":)" + nested(200) + "}}}}";
  // Four objects are open before the nested value, after 39 columns, so its 124th bracket is the
  // 128th level: 39 + 124 = 163.
  EXPECT_EQ(text_error<RawCardsFile>(kept), "recursion limit exceeded at line 1 column 163");
  // A skipped value in a card row counts, even when the row holds a spell.
  std::string row = R"({"cards":[{"name":"S","kind":"spell","x":)" + nested(200) + "}]}";
  // Three levels are open here, the file, the cards array and the row, after 41 columns, which
  // gives 41 + 125 = 166.
  EXPECT_EQ(text_error<RawCardsFile>(row), "recursion limit exceeded at line 1 column 166");
}

TEST(ReadSpell, NestedRecords) {
  EXPECT_EQ(both<RawSummon>("{}"), RawSummon{});
  EXPECT_EQ(both<RawVariant>("[]"), RawVariant{});
  EXPECT_EQ(both<RawVariantOption>("[]"), RawVariantOption{});
  EXPECT_EQ(both<RawVariant>(R"({"options":[]})"), RawVariant{});
  // The array order is trigger_milli, precast_pending_ms, card. Reordering the members would
  // change what such rows mean.
  EXPECT_EQ(both<RawVariantOption>(R"([6000,1200,"MergeMaiden_Mounted"])"),
            (RawVariantOption{
                .trigger_milli = 6000, .precast_pending_ms = 1200, .card = "MergeMaiden_Mounted"}));
  // A null for an optional record leaves it absent, and the unknown "source" inside the summon is
  // dropped without disturbing its neighbours.
  RawSpell s = both<RawSpell>(R"({"first_projectile":null,"area_effect_object":null,
      "summon":{"character":"RageBottle","count":1,"source":"x"},"radius_milli":5000})");
  EXPECT_EQ(s, (RawSpell{.radius_milli = 5000,
                         .summon = RawSummon{.character = "RageBottle", .count = 1}}));
}

TEST(ReadSpellProjectile, MembersAndRecursion) {
  EXPECT_EQ(both<RawSpellProjectile>("{}"), RawSpellProjectile{});
  // A short array is fine for this record: places that are not given stay at their defaults.
  EXPECT_EQ(both<RawSpellProjectile>(R"(["FireballSpell",600])"),
            (RawSpellProjectile{.name = "FireballSpell", .speed = 600}));
  // One element too many is refused by the tree route with the length of the whole array, not the
  // place where the surplus begins.
  EXPECT_EQ(tree_error<RawSpellProjectile>(nulls(27)),
            "invalid length 27, expected fewer elements in array");
  // The buff is kept as a raw JSON value, so even a bare 5 is accepted. RawProjectileObj reads the
  // same name as a RawBuff and refuses it.
  EXPECT_EQ(*both<RawSpellProjectile>(R"({"target_buff":5})").target_buff, json::Value(5));
  EXPECT_FALSE(both<RawSpellProjectile>(R"({"target_buff":null})").target_buff);
  // The names homing and radius are skipped here although RawProjectileObj reads both, so the two
  // projectile records must not be swapped.
  EXPECT_EQ(both<RawSpellProjectile>(R"({"maximum_targets":4,"spawn_character_level_index":-1,
      "scatter":"Spiral","homing":true,"radius":3})"),
            (RawSpellProjectile{
                .maximum_targets = 4, .spawn_character_level_index = -1, .scatter = "Spiral"}));

  // A projectile may hold another one to further depth, and each link may be an object or an
  // array. Here A holds B as an object and B holds C as an array.
  RawSpellProjectile chain = both<RawSpellProjectile>(R"({"name":"A","spawn_projectile":
      {"name":"B","spawn_projectile":["C",1,2],"action_graph":{"mechanic":true}}})");
  ASSERT_TRUE(chain.spawn_projectile);
  // The first star opens the optional, the second the box that lets the record contain its own
  // type.
  const RawSpellProjectile& b = **chain.spawn_projectile;
  EXPECT_EQ(b.name, "B");
  EXPECT_EQ(b.action_graph, RawActionGraph{.mechanic = true});
  ASSERT_TRUE(b.spawn_projectile);
  EXPECT_EQ(**b.spawn_projectile, (RawSpellProjectile{.name = "C", .speed = 1, .damage = 2}));
  // Boxes compare by what they hold: the two sides are separate objects and still have to be
  // equal.
  EXPECT_EQ(both<RawSpellProjectile>(
                R"({"spawn_projectile":{"name":"Bomb_2","recursive_spawn_chain":true}})")
                .spawn_projectile,
            card::Box(RawSpellProjectile{.name = "Bomb_2"}));

  // An error deep in a chain carries the message of the innermost value without naming the path to
  // it. A first spawn_projectile given as null still counts as seen, so the second one is a
  // duplicate in text.
  const read_support::ErrCase cases[] = {
      {R"({"spawn_projectile":3})",
       "invalid type: integer `3`, expected struct RawSpellProjectile at line 1 column 21",
       "invalid type: integer `3`, expected struct RawSpellProjectile"},
      {R"({"spawn_projectile":null,"spawn_projectile":{}})",
       "duplicate field `spawn_projectile` at line 1 column 43", "<ok>"},
      {R"({"spawn_projectile":{"spawn_projectile":{"speed":1.5}}})",
       "invalid type: floating point `1.5`, expected i32 at line 1 column 52",
       "invalid type: floating point `1.5`, expected i32"},
      {R"({"aoe_to_air":1})", "invalid type: integer `1`, expected a boolean at line 1 column 15",
       "invalid type: integer `1`, expected a boolean"},
      {R"({"speed":2147483648})",
       "invalid value: integer `2147483648`, expected i32 at line 1 column 19",
       "invalid value: integer `2147483648`, expected i32"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text_error<RawSpellProjectile>(c.in), c.text) << c.in;
    EXPECT_EQ(tree_error<RawSpellProjectile>(c.in), c.tree) << c.in;
  }
  // The same record can also be read from a tree that is already parsed, as is done for rows kept
  // raw in the card table.
  auto kept = card::read_spell_projectile(json::parse(R"({"name":"LogProjectile"})").value());
  ASSERT_TRUE(kept.ok());
  EXPECT_EQ(kept->name, "LogProjectile");
}

TEST(ReadProjectileObj, StrictArrayAndTheRadiusAlias) {
  EXPECT_EQ(both<RawProjectileObj>("{}"), RawProjectileObj{});
  // Unlike the spell records, the array form needs exactly 23 places, though each may be null. The
  // object form may still leave everything out.
  EXPECT_EQ(both<RawProjectileObj>(nulls(23)), RawProjectileObj{});
  // The short name radius is a second spelling of radius_milli, and the number is taken unscaled.
  EXPECT_EQ(both<RawProjectileObj>(R"({"radius":1500})"), RawProjectileObj{.radius_milli = 1500});
  // These names belong to RawSpellProjectile and are skipped here, so their values are not checked
  // for type either.
  EXPECT_EQ(both<RawProjectileObj>(R"({"scatter":"Line","maximum_targets":1,
      "action_graph":{"x":1},"spawn_character":7})"),
            RawProjectileObj{});
  // A spawned projectile stays a raw value in this record, so a plain 3 passes where
  // RawSpellProjectile would refuse it.
  EXPECT_EQ(*both<RawProjectileObj>(R"({"spawn_projectile":3})").spawn_projectile, json::Value(3));
  EXPECT_EQ(both<RawProjectileObj>(R"({"chained_hit_count":-1})").chained_hit_count, -1);

  // Both spellings of the radius fill one member, so giving both is a duplicate on either route:
  // the tree keeps them as two different keys. A repeated homing has one key, which the tree has
  // already merged, so only text refuses it. A short array is reported at its closing bracket, a
  // long one at the first element past the 23rd.
  const read_support::ErrCase cases[] = {
      {"[]",
       "invalid length 0, expected struct RawProjectileObj with 23 elements at line 1 column 2",
       "invalid length 0, expected struct RawProjectileObj with 23 elements"},
      {nulls(22),
       "invalid length 22, expected struct RawProjectileObj with 23 elements at line 1 column " +
           std::to_string(nulls(22).size()),
       "invalid length 22, expected struct RawProjectileObj with 23 elements"},
      {nulls(24), "trailing characters at line 1 column " + std::to_string(nulls(23).size() + 1),
       "invalid length 24, expected fewer elements in array"},
      {R"({"radius":1,"radius_milli":2})", "duplicate field `radius_milli` at line 1 column 26",
       "duplicate field `radius_milli`"},
      {R"({"target_buff":5})",
       "invalid type: integer `5`, expected struct RawBuff at line 1 column 16",
       "invalid type: integer `5`, expected struct RawBuff"},
      {R"({"homing":true,"homing":false})", "duplicate field `homing` at line 1 column 23", "<ok>"},
      {R"({"chained_hit_count":2147483648})",
       "invalid value: integer `2147483648`, expected i32 at line 1 column 31",
       "invalid value: integer `2147483648`, expected i32"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text_error<RawProjectileObj>(c.in), c.text) << c.in;
    EXPECT_EQ(tree_error<RawProjectileObj>(c.in), c.tree) << c.in;
  }
  EXPECT_FALSE(both<RawProjectileObj>(R"({"target_buff":null})").target_buff);
}

}  // namespace

}  // namespace read_spell_test
