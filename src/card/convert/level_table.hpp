#pragma once
// A card-table row's own level table, read from its `level_scaling` value.

#include <cstdint>
#include <optional>
#include <vector>

#include "core/result.hpp"
#include "json/value.hpp"

namespace skirmosim::card {

struct LevelTable {
  std::optional<std::vector<std::int32_t>> table;  // becomes CardDef.level_table
  std::optional<std::int32_t> base_level;          // becomes CardDef.level_base
  bool operator==(const LevelTable&) const = default;
};

// `value` is the row's level_scaling member; nullptr (or null) when the row has none.
Result<LevelTable> level_table_of(const json::Value* value);
inline Result<LevelTable> level_table_of(const std::optional<json::Value>& value) {
  return level_table_of(value ? &*value : nullptr);
}

}  // namespace skirmosim::card
