#pragma once
// The Status-phase side of ramping units: moving without attacking drains the grace time, and a
// stun, a freeze or a spent grace drops the ramp back to nothing.

#include <cstdint>

#include "state/battle_core.hpp"
#include "state/boards.hpp"

namespace skirmosim::state {

namespace detail {
void ramp_pass(BattleCore& s, std::vector<RampRun>& runs);
}  // namespace detail
// Drains the ramping units' grace and drops the ramps a stun, a freeze or a spent grace ends.
// The test runs inline, so that a tick with nothing to do pays no call.
inline void ramp_pass(BattleCore& s, std::vector<RampRun>& runs) {
  if (!runs.empty()) detail::ramp_pass(s, runs);
}

}  // namespace skirmosim::state
