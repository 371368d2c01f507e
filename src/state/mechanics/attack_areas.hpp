#pragma once
// The attack areas the Resolve phase casts once the tick's hits have landed.

#include <cstdint>

#include "state/battle_core.hpp"
#include "state/boards.hpp"

namespace skirmosim::state {

// Casts the area each evolved attacker's fired attack leaves on it, and its self buff.
void attack_areas(BattleCore& s, EvoBoard& evo);

}  // namespace skirmosim::state
