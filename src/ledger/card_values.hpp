#pragma once
// The card-value overlay: corrections to a few statistics of the compiled-in card table, carried
// by the ledger entry cards.CLIENT16402_VALUES together with the card-table version they correct.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "json/value.hpp"

namespace skirmosim::card {
struct CardDb;
}

namespace skirmosim::state {

struct Calib;

// The statistic a correction replaces. The order is a stored contract.
enum class CardColumn : std::uint8_t {
  Hitpoints,
  ProjectileDamage,
  CrownTowerDamagePercent,  // stored as 100 + value
  AreaHitSpeed,
  AreaBuffTime,
};

// The one text of a column, the same in the ledger, in snapshots and in debug text.
std::string_view text_of(CardColumn c);
// The column whose text is exactly `text`.
std::optional<CardColumn> card_column_from_text(std::string_view text);

struct CardValue {
  std::string card;  // the catalogue row name
  CardColumn column = CardColumn::Hitpoints;
  std::int32_t value = 0;  // in the client's unit for that column

  // The rows of cards.CLIENT16402_VALUES.value.values, ordered by card name and then by column
  // text (the tree keeps members sorted); the first malformed member refuses the whole list.
  static Result<std::vector<CardValue>> list_from_ledger(const json::Value& root);
  // cards.CLIENT16402_VALUES.value.table: the non-empty card-table version the rows correct.
  static Result<std::string> table_from_ledger(const json::Value& root);

  bool operator==(const CardValue&) const = default;
};

using CatalogueHandle = std::shared_ptr<const card::CardDb>;

// The catalogue a battle under `calib` runs on: the given one when the overlay is off or was
// written for another card-table version, else a corrected copy. The given catalogue is never
// changed; the first correction that cannot apply refuses the whole overlay.
Result<CatalogueHandle> with_card_values(const Calib& calib, CatalogueHandle catalogue);

}  // namespace skirmosim::state
