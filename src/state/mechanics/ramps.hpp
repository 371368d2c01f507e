#pragma once
// The Status-phase side of ramping units: moving without attacking drains the grace time, and a
// stun, a freeze or a spent grace drops the ramp back to nothing.

#include <cstdint>

#include "state/battle_core.hpp"
#include "state/boards.hpp"

namespace skirmosim::state {

// Drains the ramping units' grace and drops the ramps a stun, a freeze or a spent grace ends.
void ramp_pass(BattleCore& s, std::vector<RampRun>& runs);

}  // namespace skirmosim::state
