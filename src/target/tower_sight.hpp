#pragma once
// The tower-sight rule's reading, a member of the battle's setup that the targeting rules read.

#include <cstdint>

namespace skirmosim::state {

// Which side's extra sight the tower-sight rule reads.
enum class TowerSightReading : std::uint8_t {
  UnitsSeeTowersFarther = 0,
  TowersSeeUnitsFarther = 1
};

}  // namespace skirmosim::state
