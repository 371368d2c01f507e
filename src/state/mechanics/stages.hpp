#pragma once
// Damage stages: an evolved unit's damage climbs over consecutive swings and falls back to its
// first stage when it is held, or when it has not started a swing for the decay time.

#include <cstdint>

#include "state/battle_core.hpp"
#include "state/boards.hpp"

namespace skirmosim::state {

// Drops a stage unit back to its first stage when held or idle for the decay time.
void stage_pass(BattleCore& s, std::vector<UnitTick>& stages);

}  // namespace skirmosim::state
