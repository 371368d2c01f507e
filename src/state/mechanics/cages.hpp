#pragma once
// The cage pass of the Projectile phase and the release of a fallen cage's captive.

#include <cstdint>

#include "state/battle_core.hpp"
#include "state/boards.hpp"

namespace skirmosim::state {

// Each cage catches, drags and hits its captive.
void cage_pass(BattleCore& s, EvoBoard& evo);
// The release of fallen cages' captives over a wave of dead, with the runs keyed once: key_cages
// before the wave's first release, release_keyed for each fallen unit in turn (a cage's first
// run not yet taken lets its captive go), drop_released after the last.
void key_cages(BattleCore& s, const EvoBoard& evo);
void release_keyed(BattleCore& s, EvoBoard& evo, EntityId cage);
void drop_released(BattleCore& s, EvoBoard& evo);

}  // namespace skirmosim::state
