#pragma once
// The siege and lane-switch passes of the Status phase's hero-form runs.

#include "state/battle_core.hpp"
#include "state/boards.hpp"

namespace skirmosim::state {

// Holds each sieging hero in its form for its buff's length, then turns it back.
void siege_pass(BattleCore& s, WarpBoard& warps);
// Sends each lane-switching hero through the tunnel to the mirrored point of the other lane.
void lane_pass(BattleCore& s, WarpBoard& warps);

}  // namespace skirmosim::state
