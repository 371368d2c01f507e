#pragma once
// What the dash chains answer to the other phases of a tick.

#include <cstdint>

#include "state/battle_state.hpp"

namespace skirmosim::state {

// Whether a dash chain of the unit runs, which keeps it from attacking.
bool dash_chain_bars_attack(const BattleState& s, EntityId unit);

}  // namespace skirmosim::state
