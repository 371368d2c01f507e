#pragma once
// Troop movement beyond plain walking: a charge, a dash, a jump over the river, and riders.

#include <cstdint>
#include <optional>

#include "card/spell_def.hpp"

namespace skirmosim::card {

struct ChargeDef {
  std::int32_t range_raw = 0;  // run-up distance in the card table's own unit
  std::int32_t damage_special = 0;
  std::int32_t speed_multiplier_percent = 0;
  bool operator==(const ChargeDef&) const = default;
};

// A dash onto a target between min_range and max_range away.
struct DashDef {
  std::int32_t damage = 0;
  std::int32_t min_range = 0;
  std::int32_t max_range = 0;
  std::int32_t cooldown_ms = 0;
  std::optional<std::int32_t> radius;
  std::optional<std::int32_t> pushback_raw;
  std::optional<std::int32_t> immune_ms;
  std::int32_t speed = 0;  // the card table's jump speed of the unit
  std::optional<std::int32_t> constant_time_ms;
  std::optional<std::int32_t> landing_time_ms;
  bool operator==(const DashDef&) const = default;
};

struct JumpDef {
  std::int32_t speed = 0;
  std::int32_t height_raw = 0;
  bool operator==(const JumpDef&) const = default;
};

struct AttachDef {
  std::uint16_t unit = NO_ROW;
  std::int32_t number = 0;             // 1..8
  std::optional<std::int32_t> radius;  // present whenever number > 1
  bool operator==(const AttachDef&) const = default;
};

void debug_text(debug::DebugText& t, const ChargeDef& v);
void debug_text(debug::DebugText& t, const DashDef& v);
void debug_text(debug::DebugText& t, const JumpDef& v);
void debug_text(debug::DebugText& t, const AttachDef& v);

}  // namespace skirmosim::card
