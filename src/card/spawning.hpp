#pragma once
// Which other rows a row puts on the board, when, how many and where. Unit fields are catalogue
// rows, NO_ROW until the loader resolves them.

#include <cstdint>
#include <optional>
#include <utility>

#include "card/spell_def.hpp"

namespace skirmosim::card {

enum class SpawnerSource : uint8_t {
  Columns,         // the row's spawner columns
  ActionInterval,  // an interval action of the unit's action graph
};

struct SpawnerDef {
  uint16_t unit = NO_ROW;
  int32_t number = 0;  // units per wave
  int32_t interval_ms = 0;
  std::optional<int32_t> start_time_ms;
  int32_t pause_time_ms = 0;
  std::optional<int32_t> limit;
  std::optional<int32_t> radius;
  SpawnerSource source = SpawnerSource::Columns;
  // Half tiles in the owner's forward frame, as the card table gives them (unscaled).
  std::optional<std::pair<int32_t, int32_t>> to_location;
  std::optional<int32_t> emit_deploy_ms;
  std::optional<int32_t> below_hp_pct;
  bool operator==(const SpawnerDef&) const = default;
};

struct DeathSpawnDef {
  uint16_t unit = NO_ROW;
  int32_t count = 0;
  std::optional<int32_t> radius;
  std::optional<int32_t> deploy_time_ms;
  bool operator==(const DeathSpawnDef&) const = default;
};

struct LifeStateDef {
  uint16_t unit = NO_ROW;
  int32_t number = 0;
  int32_t action_delay_ms = 0;
  int32_t interval_ms = 0;
  int32_t offset = 0;
  int32_t offset_angle_deg = 0;
  bool operator==(const LifeStateDef&) const = default;
};

struct SecondSummonDef {
  uint16_t unit = NO_ROW;
  int32_t count = 0;
  bool operator==(const SecondSummonDef&) const = default;
};

// How the units of one play are placed around the deploy point; every row has one.
struct FormationDef {
  int32_t summon_radius = 0;
  int32_t summon_width = 0;
  int32_t summon_deploy_delay_ms = 0;
  int32_t summon_deploy_delay_second_ms = 0;
  int32_t spawn_radius = 0;
  int32_t spawn_angle_shift_deg = 0;
  std::optional<SecondSummonDef> second_summon;
  int32_t spawn_max_angle_deg = 0;
  bool operator==(const FormationDef&) const = default;
};

// The unit travels underground to its deploy point, optionally as another unit.
struct SpawnPathfindDef {
  int32_t speed = 0;
  std::optional<uint16_t> morph;
  bool operator==(const SpawnPathfindDef&) const = default;
};

struct TransformDef {
  int32_t pct = 0;  // 1..99
  uint16_t unit = NO_ROW;
  bool reset_target = false;
  int32_t delay_ms = 0;
  bool operator==(const TransformDef&) const = default;
};

void debug_text(debug::DebugText& t, SpawnerSource v);
void debug_text(debug::DebugText& t, const SpawnerDef& v);
void debug_text(debug::DebugText& t, const DeathSpawnDef& v);
void debug_text(debug::DebugText& t, const LifeStateDef& v);
void debug_text(debug::DebugText& t, const SecondSummonDef& v);
void debug_text(debug::DebugText& t, const FormationDef& v);
void debug_text(debug::DebugText& t, const SpawnPathfindDef& v);
void debug_text(debug::DebugText& t, const TransformDef& v);

}  // namespace skirmosim::card
