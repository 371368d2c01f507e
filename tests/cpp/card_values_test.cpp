/*
 * Checks the reading of the card value overlay from a ledger: the list of replaced columns and the
 * name of the card table they correct. Each test wraps a small JSON text in a ledger and hands it
 * to one of the two readers, which give a result or an error text. The error texts are compared in
 * full, because they carry the path to the faulty entry. Column names turn into an enum and back
 * through a pair of functions tested on their own.
 */
#include "state/card_values.hpp"

#include <gtest/gtest.h>

#include <string>

#include "json/json.hpp"

namespace {

using namespace skirmosim;
using namespace skirmosim::state;

// A ledger holding only the overlay entry, with `value` given as JSON text.
json::Value ledger_with(const std::string& value) {
  // The text is pasted in unquoted, so a string value has to bring its own quotes.
  auto v = json::parse(R"({"cards": {"CLIENT16402_VALUES": {"value": )" + value + "}}}");
  EXPECT_TRUE(v.ok()) << v.error();
  // A fatal assertion cannot be used in a function that returns a value, so a bad text is recorded
  // as a failure and a null value goes on to the caller.
  return v.ok() ? *v : json::Value();
}

TEST(CardColumn, TextsRoundTrip) {
  for (auto c :
       {CardColumn::Hitpoints, CardColumn::ProjectileDamage, CardColumn::CrownTowerDamagePercent,
        CardColumn::AreaHitSpeed, CardColumn::AreaBuffTime})
    EXPECT_EQ(card_column_from_text(text_of(c)), c);
  // The lookup is case-sensitive and gives nullopt for an unknown text, the empty one included.
  EXPECT_EQ(card_column_from_text("hitpoints"), std::nullopt);
  EXPECT_EQ(card_column_from_text(""), std::nullopt);
}

TEST(CardValues, RowsFollowCardNamesThenColumnTexts) {
  // The input is written out of order on purpose: Fireball stands before Bomber, and
  // CrownTowerDamagePercent before AreaBuffTime. The rows must come out sorted by card and then by
  // column text. The lowest i32 is still a legal value.
  const auto rows = CardValue::list_from_ledger(ledger_with(R"({"values": {
      "Fireball": {"CrownTowerDamagePercent": -77, "AreaBuffTime": 1},
      "Bomber": {"Hitpoints": 300, "ProjectileDamage": -2147483648}}})"));
  ASSERT_TRUE(rows.ok()) << rows.error();
  const std::vector<CardValue> expected = {
      {"Bomber", CardColumn::Hitpoints, 300},
      {"Bomber", CardColumn::ProjectileDamage, -2147483648},
      {"Fireball", CardColumn::AreaBuffTime, 1},
      {"Fireball", CardColumn::CrownTowerDamagePercent, -77},
  };
  EXPECT_EQ(*rows, expected);
  // An empty object of cards is a valid overlay with no rows. A missing one is an error, as the
  // next test shows.
  const auto none = CardValue::list_from_ledger(ledger_with(R"({"values": {}})"));
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->empty());
}

TEST(CardValues, ListRefusals) {
  // The path in an error grows with the depth reached: to the values object, to the card, or to
  // the column. A number past the i32 range, a fraction and a string share one message, which
  // quotes the value as JSON, so 5.0 keeps its fraction and "5" its quotes.
  const struct {
    const char* value;
    const char* error;
  } cases[] = {
      {R"({"arm": "none"})",
       "cards.CLIENT16402_VALUES.value.values: an object of card names is required"},
      {R"({"values": []})",
       "cards.CLIENT16402_VALUES.value.values: an object of card names is required"},
      {R"("client16402")",
       "cards.CLIENT16402_VALUES.value.values: an object of card names is required"},
      {R"({"values": {"Knight": 5}})",
       "cards.CLIENT16402_VALUES.value.values.Knight: an object of column names is required"},
      {R"({"values": {"Knight": {"hitpoints": 5}}})",
       "cards.CLIENT16402_VALUES.value.values.Knight.hitpoints: not a column the overlay replaces "
       "(Hitpoints, ProjectileDamage, CrownTowerDamagePercent, AreaHitSpeed, AreaBuffTime)"},
      {R"({"values": {"Knight": {"Hitpoints": 2147483648}}})",
       "cards.CLIENT16402_VALUES.value.values.Knight.Hitpoints: 2147483648 is not an i32"},
      {R"({"values": {"Knight": {"Hitpoints": 5.0}}})",
       "cards.CLIENT16402_VALUES.value.values.Knight.Hitpoints: 5.0 is not an i32"},
      {R"({"values": {"Knight": {"Hitpoints": "5"}}})",
       "cards.CLIENT16402_VALUES.value.values.Knight.Hitpoints: \"5\" is not an i32"},
      // The first problem in key order ends the reading.
      {R"({"values": {"B": {"Hitpoints": null}, "A": {"Nope": 1}}})",
       "cards.CLIENT16402_VALUES.value.values.A.Nope: not a column the overlay replaces "
       "(Hitpoints, ProjectileDamage, CrownTowerDamagePercent, AreaHitSpeed, AreaBuffTime)"},
  };
  for (const auto& c : cases) {
    const auto rows = CardValue::list_from_ledger(ledger_with(c.value));
    ASSERT_FALSE(rows.ok()) << c.value;
    EXPECT_EQ(rows.error(), c.error);
  }
}

TEST(CardValues, TableIsANonEmptyString) {
  const auto ok = CardValue::table_from_ledger(ledger_with(R"({"table": "cards-15535.1"})"));
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(*ok, "cards-15535.1");
  // An empty string, a number and a missing table all give the same error, so callers cannot tell
  // these apart by the text.
  for (const char* value : {R"({"table": ""})", R"({"table": 1})", R"({"arm": "none"})"}) {
    const auto r = CardValue::table_from_ledger(ledger_with(value));
    ASSERT_FALSE(r.ok()) << value;
    EXPECT_EQ(r.error(),
              "cards.CLIENT16402_VALUES.value.table: the version of the card table the values "
              "correct is required");
  }
}

}  // namespace
