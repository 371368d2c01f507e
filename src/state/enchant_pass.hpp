#pragma once
// The enchant pass at the end of the Spawn phase.

#include "state/battle_core.hpp"

namespace skirmosim::state {

// Each enchanter's first delay, its look for friends and the wait between a pick and the launch.
void enchant_pass(BattleCore& s);

}  // namespace skirmosim::state
