#pragma once
// Rarity ladders: how card levels map to a rarity's local levels and what each level multiplies
// a row's statistics by.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace skirmosim::card {

struct RarityRow {
  std::string name;
  // Whole percents for base + 1, base + 2, ...; the base level's 100 is not stored.
  std::vector<std::int32_t> ladder;
  std::int32_t level_count = 0;     // local levels run 1..=level_count
  std::int32_t relative_level = 0;  // card level minus local level
  bool operator==(const RarityRow&) const = default;
};

Result<std::vector<RarityRow>> parse_rarities(std::string_view csv_text);

// The compiled-in rarities.csv, parsed once per process on first use.
const std::vector<RarityRow>& shipped_rarities();

// One entry of a card table's `rarities` map, its members as the table gave them.
Result<RarityRow> rarity_row_of(std::string_view key, std::optional<std::int32_t> level_count,
                                std::optional<std::int32_t> relative_level,
                                const std::optional<std::vector<std::int32_t>>& multipliers);

}  // namespace skirmosim::card
