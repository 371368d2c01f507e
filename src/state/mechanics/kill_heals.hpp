#pragma once
// The kill heals of the Resolve phase.

#include <cstdint>

#include "state/battle_core.hpp"

namespace skirmosim::state {

// Heals each evolved killer by the weight of the victim its attack of this tick finished.
void kill_heals(BattleCore& s);

}  // namespace skirmosim::state
