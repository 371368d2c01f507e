#pragma once
// What the spin chains answer to the other phases of a tick.

#include <cstdint>

#include "state/battle_state.hpp"

namespace skirmosim::state {

// Whether a begun spin of the unit keeps it from attacking.
bool spin_chain_bars_attack(const BattleState& s, EntityId unit);

}  // namespace skirmosim::state
