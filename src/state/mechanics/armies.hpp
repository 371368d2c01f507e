#pragma once
// The army passes the phases call: the Spectrals of the fallen soldiers.

#include <cstdint>

#include "state/battle_core.hpp"
#include "state/boards.hpp"

namespace skirmosim::state {

// The Spectrals a wave's fallen soldiers ask for; a fallen general's Spectrals fall with it.
void reap_armies(BattleCore& s, EvoBoard& evo);

}  // namespace skirmosim::state
