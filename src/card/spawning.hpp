#pragma once
// Which other rows a row puts on the board, when, how many and where. Unit fields are catalogue
// rows, NO_ROW until the loader resolves them.

#include <cstdint>
#include <optional>
#include <utility>

#include "card/spell_def.hpp"

namespace skirmosim::card {

enum class SpawnerSource : std::uint8_t {
  Columns,         // the row's spawner columns
  ActionInterval,  // an interval action of the unit's action graph
};

struct SpawnerDef {
  std::uint16_t unit = NO_ROW;
  std::int32_t number = 0;  // units per wave
  std::int32_t interval_ms = 0;
  std::optional<std::int32_t> start_time_ms;
  std::int32_t pause_time_ms = 0;
  std::optional<std::int32_t> limit;
  std::optional<std::int32_t> radius;
  SpawnerSource source = SpawnerSource::Columns;
  // Half tiles in the owner's forward frame, as the card table gives them (unscaled).
  std::optional<std::pair<std::int32_t, std::int32_t>> to_location;
  std::optional<std::int32_t> emit_deploy_ms;
  std::optional<std::int32_t> below_hp_pct;
  bool operator==(const SpawnerDef&) const = default;
};

struct DeathSpawnDef {
  std::uint16_t unit = NO_ROW;
  std::int32_t count = 0;
  std::optional<std::int32_t> radius;
  std::optional<std::int32_t> deploy_time_ms;
  bool operator==(const DeathSpawnDef&) const = default;
};

struct LifeStateDef {
  std::uint16_t unit = NO_ROW;
  std::int32_t number = 0;
  std::int32_t action_delay_ms = 0;
  std::int32_t interval_ms = 0;
  std::int32_t offset = 0;
  std::int32_t offset_angle_deg = 0;
  bool operator==(const LifeStateDef&) const = default;
};

struct SecondSummonDef {
  std::uint16_t unit = NO_ROW;
  std::int32_t count = 0;
  bool operator==(const SecondSummonDef&) const = default;
};

// How the units of one play are placed around the deploy point; every row has one.
struct FormationDef {
  std::int32_t summon_radius = 0;
  std::int32_t summon_width = 0;
  std::int32_t summon_deploy_delay_ms = 0;
  std::int32_t summon_deploy_delay_second_ms = 0;
  std::int32_t spawn_radius = 0;
  std::int32_t spawn_angle_shift_deg = 0;
  std::optional<SecondSummonDef> second_summon;
  std::int32_t spawn_max_angle_deg = 0;
  bool operator==(const FormationDef&) const = default;
};

// The unit travels underground to its deploy point, optionally as another unit.
struct SpawnPathfindDef {
  std::int32_t speed = 0;
  std::optional<std::uint16_t> morph;
  bool operator==(const SpawnPathfindDef&) const = default;
};

struct TransformDef {
  std::int32_t pct = 0;  // 1..99
  std::uint16_t unit = NO_ROW;
  bool reset_target = false;
  std::int32_t delay_ms = 0;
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
