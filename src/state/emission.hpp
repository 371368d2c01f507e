#pragma once
// A unit a spawning mechanic emits during a tick, with the keys that fix its creation order.

#include <cstdint>

#include "core/lib.hpp"
#include "state/records.hpp"

namespace skirmosim::state {

struct Emission {
  Team team = Team::Blue;
  std::uint32_t maker = 0;  // the emitting unit's team_seq
  std::uint32_t index = 0;  // the unit's place among its maker's emissions of the tick
  PendingSpawn spawn;
};

}  // namespace skirmosim::state
