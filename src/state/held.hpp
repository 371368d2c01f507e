#pragma once
// Whether a unit stands held under the ledger's reading of a full stop.

#include <cstdint>
#include <span>

#include "core/entity.hpp"
#include "ledger/laws.hpp"

namespace skirmosim::state {

// Stunned, or slowed to a standstill by its buffs; under SpeedAndHitSpeedZero its attack speed
// must stand still too.
inline bool held_under(const entity::Entities& e, std::span<const status::BuffDef> buff_table,
                       std::uint32_t i, FullStopBuff law) {
  return e.held(buff_table, i, law == FullStopBuff::SpeedAndHitSpeedZero);
}

}  // namespace skirmosim::state
