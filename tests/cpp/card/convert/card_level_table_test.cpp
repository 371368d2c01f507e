/*
 * Checks how a row's level_scaling JSON becomes a LevelTable with a multiplier ladder and a base
 * level, and which inputs are refused. One loop runs each text through json::parse and then
 * level_table_of, comparing the whole table or the exact error. Text that does not parse fails the
 * test itself, so the expected errors all come from level_table_of.
 */
#include <gtest/gtest.h>

#include <string>

#include "card/convert/level_table.hpp"
#include "json/json.hpp"

namespace card_level_table_test {

namespace {

using namespace skirmosim;
using skirmosim::card::level_table_of;
using skirmosim::card::LevelTable;
using V = std::vector<std::int32_t>;

TEST(LevelTable, ReadingsAndRefusals) {
  struct Case {
    std::string json;  // empty: the row has no level_scaling
    // Not compared when an error is expected.
    LevelTable want;
    std::string error;
  };
  // The array form is positional: ladder, base level, reading. The base level is kept under
  // object_rarity_local_1, where it must be at least 1, while card_rarity_local_1 drops its 9. A
  // missing ladder is accepted there but an empty one is refused. Numbers must be integers that
  // fit 32 bits, so 100.0 and 2147483648 both fail.
  const Case cases[] = {
      {"", {}, ""},
      {"null", {}, ""},
      {"{}", {}, ""},
      {"[]", {}, ""},
      {R"({"multiplier_percent_by_level": [100, 110]})", {V{100, 110}, {}}, ""},
      {R"({"reading": "object_rarity_local_1", "base_level": 6,
           "multiplier_percent_by_level": [100, 110], "rarity": "Epic", "rounding": "floor"})",
       {V{100, 110}, 6},
       ""},
      {R"({"reading": "object_rarity_local_1", "base_level": 1})", {{}, 1}, ""},
      {R"([[100, 120], 9, "object_rarity_local_1"])", {V{100, 120}, 9}, ""},
      {R"({"reading": "card_rarity_local_1", "base_level": 9, "multiplier_percent_by_level": [100]})",
       {V{100}, {}},
       ""},
      {R"({"reading": "object_rarity_local_1"})",
       {},
       "level_scaling: object_rarity_local_1 without a base_level >= 1"},
      {R"({"reading": "object_rarity_local_1", "base_level": 0})",
       {},
       "level_scaling: object_rarity_local_1 without a base_level >= 1"},
      {R"({"reading": "object_rarity_local_1", "base_level": 2, "multiplier_percent_by_level": []})",
       {},
       "level_scaling: an empty ladder"},
      {R"({"reading": "linear"})",
       {},
       "level_scaling reading \"linear\" is not implemented (candidates: "
       "[\"object_rarity_local_1\", \"card_rarity_local_1\"])"},
      {R"("object_rarity_local_1")",
       {},
       "level_scaling: invalid type: string \"object_rarity_local_1\", "
       "expected struct "
       "RawLevelScaling"},
      {"[[100], 1, \"card_rarity_local_1\", 4]",
       {},
       "level_scaling: invalid length 4, expected fewer elements in array"},
      {R"({"multiplier_percent_by_level": [100.0]})",
       {},
       "level_scaling: invalid type: floating point `100.0`, expected i32"},
      {R"({"base_level": 2147483648})",
       {},
       "level_scaling: invalid value: integer `2147483648`, expected i32"},
  };
  for (const auto& c : cases) {
    // Stays empty for a row without the field, which is a different input from a parsed null,
    // though both give an empty table.
    std::optional<json::Value> value;
    if (!c.json.empty()) {
      auto parsed = json::parse(c.json);
      ASSERT_TRUE(parsed.ok()) << c.json;
      value = std::move(parsed).value();
    }
    auto got = level_table_of(value);
    if (c.error.empty()) {
      ASSERT_TRUE(got.ok()) << c.json << ": " << got.error();
      EXPECT_EQ(*got, c.want) << c.json;
    } else {
      ASSERT_FALSE(got.ok()) << c.json;
      EXPECT_EQ(got.error(), c.error) << c.json;
    }
  }
}

}  // namespace

}  // namespace card_level_table_test
