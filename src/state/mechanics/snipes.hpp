#pragma once
// The snipe pass of the Move phase.

#include "state/battle_core.hpp"
#include "state/boards.hpp"

namespace skirmosim::state {

// Each sniper with shots left keeps, picks or gives up a lane target.
void snipe_pass(BattleCore& s, EvoBoard& evo);

}  // namespace skirmosim::state
