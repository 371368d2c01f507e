#pragma once
// The elixir producers' pass of the upkeep.

#include <cstdint>

#include "state/battle_core.hpp"

namespace skirmosim::state {

void mana_pass(BattleCore& s);

}  // namespace skirmosim::state
