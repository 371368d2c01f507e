/*
 * Turns a row's level_scaling value into an optional ladder and, for the object_rarity_local_1
 * reading, the base level that goes with it. No value or null gives an empty table without error;
 * a reading outside the two known ones is an error.
 */
#include "card/convert/level_table.hpp"

#include "card/table/read_card.hpp"
#include "core/debug.hpp"
#include "json/codec.hpp"

namespace skirmosim::card {

Result<LevelTable> level_table_of(const json::Value* value) {
  if (!value || value->is_null()) return LevelTable{};
  auto raw = json::from_tree<RawLevelScaling>(value->clone());
  if (!raw) return err("level_scaling: " + raw.error());
  std::optional<std::vector<std::int32_t>>& ladder = raw->multiplier_percent_by_level;
  // Without a reading the ladder is kept and a given base_level is dropped.
  if (!raw->reading) return LevelTable{std::move(ladder), std::nullopt};
  const std::string& reading = *raw->reading;
  if (reading == "object_rarity_local_1") {
    if (!raw->base_level || *raw->base_level < 1)
      return err("level_scaling: object_rarity_local_1 without a base_level >= 1");
    // A missing ladder passes; an empty one is refused under this reading alone.
    if (ladder && ladder->empty()) return err("level_scaling: an empty ladder");
    return LevelTable{std::move(ladder), raw->base_level};
  }
  if (reading == "card_rarity_local_1") return LevelTable{std::move(ladder), std::nullopt};
  const std::vector<std::string> candidates = {"object_rarity_local_1", "card_rarity_local_1"};
  return err("level_scaling reading " + debug::debug_string(reading) +
             " is not implemented (candidates: " + debug::debug_string(candidates) + ")");
}

}  // namespace skirmosim::card
