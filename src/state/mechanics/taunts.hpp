#pragma once
// The taunts' pass before the Target phase.

#include <cstdint>

#include "state/battle_core.hpp"
#include "state/boards.hpp"

namespace skirmosim::state {

// Keeps the taunting areas and the taunted units current; areas take the enemies inside.
void taunt_pass(BattleCore& s, TauntBoard& taunts);

}  // namespace skirmosim::state
