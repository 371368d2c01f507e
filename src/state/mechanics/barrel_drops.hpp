#pragma once
// The Status phase's barrel drops.

#include <cstdint>

#include "state/battle_core.hpp"
#include "state/boards.hpp"

namespace skirmosim::state {

// Evolved units low enough on hitpoints drop their extra unit's spell, once in their life.
void barrel_drops(BattleCore& s, EvoBoard& evo);

}  // namespace skirmosim::state
