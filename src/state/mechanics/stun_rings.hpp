#pragma once
// The stun rings' pass before the Target phase.

#include <cstdint>

#include "state/battle_core.hpp"
#include "state/boards.hpp"

namespace skirmosim::state {

void ring_pass(BattleCore& s, EvoBoard& evo);

}  // namespace skirmosim::state
