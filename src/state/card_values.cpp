/*
 * Reads card corrections out of a parsed JSON ledger and turns them into typed values.
 * `list_from_ledger` walks an object of cards, each holding an object of columns, and maps the
 * column texts through the same table that `text_of` uses in the other direction.
 * `table_from_ledger` fetches the version text stored beside those values. Bad input comes back as
 * an error naming the ledger path, and the first fault ends the read.
 */
#include "state/card_values.hpp"

#include <array>
#include <limits>

#include "json/writer.hpp"

namespace skirmosim::state {

namespace {

// The position of a text is the numeric value of its `CardColumn`, because both lookups cast
// between the two; reorder them together.
constexpr std::array<std::string_view, 5> COLUMN_TEXTS = {
    "Hitpoints", "ProjectileDamage", "CrownTowerDamagePercent", "AreaHitSpeed", "AreaBuffTime"};

constexpr std::string_view VALUES_PATH = "cards.CLIENT16402_VALUES.value.values";

}  // namespace

std::string_view text_of(CardColumn c) {
  const auto i = static_cast<std::size_t>(c);
  require(i < COLUMN_TEXTS.size(), "card column outside its variants");
  return COLUMN_TEXTS[i];
}

std::optional<CardColumn> card_column_from_text(std::string_view text) {
  for (std::size_t i = 0; i < COLUMN_TEXTS.size(); ++i)
    if (COLUMN_TEXTS[i] == text) return static_cast<CardColumn>(i);
  return std::nullopt;
}

Result<std::vector<CardValue>> CardValue::list_from_ledger(const json::Value& root) {
  const json::Value* values = root.pointer("/cards/CLIENT16402_VALUES/value/values");
  if (values == nullptr || !values->is_object())
    return err(std::string(VALUES_PATH) + ": an object of card names is required");
  std::vector<CardValue> out;
  for (const json::Member& card : values->members()) {
    const std::string card_path = std::string(VALUES_PATH) + "." + card.key;
    if (!card.value.is_object()) return err(card_path + ": an object of column names is required");
    for (const json::Member& col : card.value.members()) {
      const auto column = card_column_from_text(col.key);
      if (!column)
        return err(card_path + "." + col.key +
                   ": not a column the overlay replaces (Hitpoints, ProjectileDamage, "
                   "CrownTowerDamagePercent, AreaHitSpeed, AreaBuffTime)");
      const auto n = col.value.as_i64();
      // The range test comes before the narrowing cast below, so 2147483648 is refused instead of
      // wrapping to a negative number.
      if (!n || *n < std::numeric_limits<std::int32_t>::min() ||
          *n > std::numeric_limits<std::int32_t>::max())
        return err(card_path + "." + col.key + ": " + json::write(col.value) + " is not an i32");
      out.push_back(CardValue{card.key, *column, static_cast<std::int32_t>(*n)});
    }
  }
  return out;
}

Result<std::string> CardValue::table_from_ledger(const json::Value& root) {
  const json::Value* table = root.pointer("/cards/CLIENT16402_VALUES/value/table");
  // A missing entry, a non-string and an empty string all end in the same error.
  const auto text = table != nullptr ? table->as_string() : std::nullopt;
  if (!text || text->empty())
    return err(
        "cards.CLIENT16402_VALUES.value.table: the version of the card table the values correct "
        "is required");
  return std::string(*text);
}

}  // namespace skirmosim::state
