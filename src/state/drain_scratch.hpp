#pragma once
// The working records of one drain of the effect buffer, kept in the battle's scratch.

#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

#include "core/arena.hpp"
#include "core/fixed.hpp"

namespace skirmosim::state {

// Working records of one drain of the effect buffer, kept for their capacity.
struct DrainScratch {
  std::vector<std::int32_t> stun_ms;  // per slot; 0 none
  std::vector<std::int32_t> hold_ms;  // per slot: clone holds
  std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint16_t>> landed;  // slot, gen, row
  std::vector<std::uint8_t> knock;  // per slot: 0 untouched, 1 ladder armed, 2 displaced
  std::vector<Vec2> knock_sum;      // per slot, for a displacement
  std::vector<std::pair<std::uint32_t, bool>> hit_ticks;  // (slot, held)
  std::vector<arena::Shape> shapes;                       // building footprints for settling
};

}  // namespace skirmosim::state
