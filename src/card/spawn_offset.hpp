#pragma once
// Where and how an entry of an area's spawn timetable puts its row down, and how a caught air
// unit is brought to the ground.

#include <cstdint>
#include <variant>

namespace skirmosim::debug {
class DebugText;
}

namespace skirmosim::card {

namespace offset {
// dx points towards the arena wall nearer to the area; dy is used unchanged.
struct MirroredToWall {
  std::int32_t dx = 0;
  std::int32_t dy = 0;
  bool operator==(const MirroredToWall&) const = default;
};
struct Relative {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const Relative&) const = default;
};
void debug_text(debug::DebugText& t, const MirroredToWall& v);
void debug_text(debug::DebugText& t, const Relative& v);
}  // namespace offset

struct SpawnOffset : std::variant<offset::MirroredToWall, offset::Relative> {
  using MirroredToWall = offset::MirroredToWall;
  using Relative = offset::Relative;
  using Base = std::variant<MirroredToWall, Relative>;
  using Base::Base;
  bool operator==(const SpawnOffset&) const = default;
};

enum class SpawnVia : std::uint8_t { Action, OwnSpawn, DeployArea };

struct GroundDef {
  std::int32_t transition_ms = 0;
  std::int32_t total_ms = 0;
  bool operator==(const GroundDef&) const = default;
};

void debug_text(debug::DebugText& t, const SpawnOffset& v);
void debug_text(debug::DebugText& t, SpawnVia v);
void debug_text(debug::DebugText& t, const GroundDef& v);

}  // namespace skirmosim::card
