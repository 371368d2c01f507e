#pragma once
// Where the units a dying unit leaves appear: the layout of one death's members.

#include <cstdint>

#include "core/fixed.hpp"

namespace skirmosim::state {

// The placement record of one death (or container burst).
struct DeathLayout {
  Vec2 axis;  // heading that orients the ring; (0, 0) when there is none
  std::int32_t count = 0;
  std::int32_t unit_radius = 0;  // the spawned row's collision radius
  std::int32_t angle_shift = 0;  // degrees
  std::int32_t radius = 0;       // ring radius, subtiles
  bool flying = false;
  bool slide = false;
  bool container = false;
  friend bool operator==(const DeathLayout&, const DeathLayout&) = default;
};

}  // namespace skirmosim::state
