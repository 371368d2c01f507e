#pragma once
// What the lifts answer to the other phases of a tick.

#include <cstdint>

#include "state/battle_state.hpp"

namespace skirmosim::state {

// Whether a ground-to-air lift of the unit is past its transition, which keeps it from attacking.
bool lift_bars_attack(const BattleState& s, EntityId unit);

}  // namespace skirmosim::state
