#pragma once
// The duplication members' attack count, which asks for their copies.

#include <cstdint>

#include "state/battle_core.hpp"
#include "state/boards.hpp"

namespace skirmosim::state {

// Counts a duplication member's fired attack and asks for a copy on every so many.
void copy_request(BattleCore& s, EvoBoard& evo, std::uint32_t slot);

}  // namespace skirmosim::state
