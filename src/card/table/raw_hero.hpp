#pragma once
// The hero-form members of a `hero_forms` row. The same object also carries a whole card row,
// which the loader reads a second time as a RawCard; each reading skips the other's members.

#include <cstdint>
#include <optional>
#include <string>

#include "card/table/raw_ability.hpp"
#include "card/table/raw_action_graph.hpp"
#include "card/table/raw_area.hpp"
#include "json/value.hpp"

namespace skirmosim::card {

// A hero form's own unit rows (kept as written, read when looked up) and area effects (read at
// once, so a malformed one fails the row even when nothing uses it).
struct RawHeroTables {
  RawMap<json::Value> units;
  RawMap<RawAreaEffect> area_effect_objects;

  bool operator==(const RawHeroTables&) const = default;
};

struct RawHeroForm {
  std::string form_of;                           // the base card
  std::optional<std::int32_t> spawn_shield_pct;  // share of the shield the hero starts with
  RawAbility ability;
  RawHeroTables tables;

  bool operator==(const RawHeroForm&) const = default;
};

}  // namespace skirmosim::card
