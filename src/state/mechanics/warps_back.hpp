#pragma once
// The magic runs: the decoy warps and the warps back after the Move phase.

#include <cstdint>

#include "state/battle_core.hpp"
#include "state/boards.hpp"

namespace skirmosim::state {

void decoy_warp_step(BattleCore& s, const MagicRun& run, const card::DecoyWarpDef& def);
void magic_runs(BattleCore& s, WarpBoard& warps);
// After the Move phase: the warps of the magic runs and the dismount hops.
void magic_pass(BattleCore& s, WarpBoard& warps);

}  // namespace skirmosim::state
