#pragma once
// The rolls: the logs the rerolls release and the hero's ride.

#include <cstdint>

#include "state/battle_core.hpp"
#include "state/boards.hpp"

namespace skirmosim::state {

// The log each reroll due this tick rolls from the hero's anchor.
void reroll_logs(BattleCore& s, WarpBoard& warps);
namespace detail {
void roll_pass(BattleCore& s, WarpBoard& warps);
}  // namespace detail
// The test runs inline, so that a tick with nothing to do pays no call.
inline void roll_pass(BattleCore& s, WarpBoard& warps) {
  if (!warps.rerolls.empty()) detail::roll_pass(s, warps);
}

}  // namespace skirmosim::state
