#pragma once
// The tombs' passes of the Status and Resolve phases.

#include <cstdint>

#include "state/battle_core.hpp"
#include "state/boards.hpp"

namespace skirmosim::state {

// Holds the waiting tomb monsters, steps out the pressed ones and notes when a tomb fell.
void tomb_monsters(BattleCore& s, WarpBoard& warps);
// Removes the tombs a press emptied and the monsters whose tomb is long gone or played over.
void tomb_runs(BattleCore& s, WarpBoard& warps);

}  // namespace skirmosim::state
