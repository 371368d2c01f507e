#pragma once
// What the warp strikes answer to the other phases of a tick.

#include <cstdint>

#include "state/battle_state.hpp"

namespace skirmosim::state {

// Whether a warp of the unit is still on its way, which keeps it from attacking.
bool warp_strike_bars_attack(const BattleState& s, EntityId unit);

}  // namespace skirmosim::state
