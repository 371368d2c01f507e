#pragma once
// The rolls: the logs the rerolls release and the hero's ride.

#include <cstdint>

#include "state/battle_core.hpp"
#include "state/boards.hpp"

namespace skirmosim::state {

// The log each reroll due this tick rolls from the hero's anchor.
void reroll_logs(BattleCore& s, WarpBoard& warps);
void roll_pass(BattleCore& s, WarpBoard& warps);

}  // namespace skirmosim::state
