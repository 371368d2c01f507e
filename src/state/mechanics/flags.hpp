#pragma once
// Flags: the flag a fallen hero leaves at the Reap phase, and its runs in the Resolve phase.

#include "state/battle_core.hpp"
#include "state/boards.hpp"

namespace skirmosim::state {

// The flag a fallen hero leaves, one per side per batch, unless played again or still standing.
void reap_flags(BattleCore& s, WarpBoard& warps);
namespace detail {
void flag_runs(BattleCore& s, WarpBoard& warps);
}  // namespace detail
// Puts down a pressed flag's units when due and removes the flags whose time is over.
// The test runs inline, so that a tick with nothing to do pays no call.
inline void flag_runs(BattleCore& s, WarpBoard& warps) {
  if (!warps.flags.empty()) detail::flag_runs(s, warps);
}

}  // namespace skirmosim::state
