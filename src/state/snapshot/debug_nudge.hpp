#pragma once
// Moving one entity by hand, so that a host can see the state hash follow a one-subtile change.

#include <cstdint>

#include "state/battle_state.hpp"

namespace skirmosim::state {

// Moves the first live entity (in slot order) whose uid is `uid` by (dx, dy) subtiles and
// refiles the spatial hash; false, and no change, when no live entity carries the uid. A move
// whose battle `check_battle` refuses is refused, with no change.
Result<bool> debug_nudge(BattleState& s, std::int64_t uid, std::int32_t dx, std::int32_t dy);

}  // namespace skirmosim::state
