#pragma once
// The cage pass of the Projectile phase and the release of a fallen cage's captive.

#include <cstdint>

#include "state/battle_core.hpp"
#include "state/boards.hpp"

namespace skirmosim::state {

// Each cage catches, drags and hits its captive.
void cage_pass(BattleCore& s, EvoBoard& evo);
// Drops a fallen cage's run and lets its captive go.
void cage_release(BattleCore& s, EvoBoard& evo, EntityId cage);

}  // namespace skirmosim::state
