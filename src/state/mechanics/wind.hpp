#pragma once
// Wind: an evolved flyer trails a rectangle ahead of it that buffs every troop inside at a fixed
// period, own troops with one buff and enemies with another, and lingers a while after it dies.

#include <cstdint>

#include "state/battle_core.hpp"
#include "state/boards.hpp"

namespace skirmosim::state {

// One tick of a wind; false when it ends.
bool wind_step(BattleCore& s, WindState& w);
void wind_pass(BattleCore& s, std::vector<WindState>& winds);

}  // namespace skirmosim::state
