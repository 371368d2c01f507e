#pragma once
// The rams' strikes after the Move phase.

#include <cstdint>

#include "state/battle_core.hpp"
#include "state/boards.hpp"

namespace skirmosim::state {

// Each charged ram strikes the enemy ground troops ahead of it, each once a charge.
void ram_pass(BattleCore& s, EvoBoard& evo);

}  // namespace skirmosim::state
