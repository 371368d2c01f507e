#pragma once
// Records shared by the ability and evolution blocks: an area hung on a unit, and the rows of
// forms and summoned pairs.

#include <cstdint>
#include <optional>

#include "card/spell_def.hpp"

namespace skirmosim::card {

struct AttachedArea {
  SpellHit hit;
  bool level_scaled = false;  // the hit scales with the carrier's level
  std::int32_t life_ms = 0;
  std::int32_t hit_speed_ms = 0;
  std::int32_t first_ms = 0;
  bool follow = false;              // moves with its carrier
  bool stay = false;                // outlives its carrier
  std::optional<std::uint8_t> end;  // position, in the owner's list, of the area that starts next
  bool operator==(const AttachedArea&) const = default;
};

struct FormUnit {
  std::uint16_t unit = NO_ROW;
  bool operator==(const FormUnit&) const = default;
};

struct PairUnit {
  std::uint16_t unit = NO_ROW;
  bool operator==(const PairUnit&) const = default;
};

void debug_text(debug::DebugText& t, const AttachedArea& v);
void debug_text(debug::DebugText& t, const FormUnit& v);
void debug_text(debug::DebugText& t, const PairUnit& v);

}  // namespace skirmosim::card
