#pragma once
// Where a building may stand: the one statement that the checker (and so debug_nudge) and load's
// check of the saved 16402 grid share, so that every building the checker accepts makes, a tick
// later, an occluder that load accepts.

#include <cstdint>

#include "core/arena.hpp"
#include "core/result.hpp"
#include "movement/path.hpp"
#include "movement/path16402.hpp"
#include "state/battle_core.hpp"

namespace skirmosim::state::validity {

// A box of the 16402 grid: its centre near the arena as any point, its half side no wider than
// the arena is wide and high. The grid stamps what of it lies on the arena, in 32 bits.
bool occluder_fits(const Arena& a, const path16402::Occluder& o);

// Every standing building's box fits, its obstacle made as the path phase makes it.
Status check_footprints(const BattleCore& s);

}  // namespace skirmosim::state::validity
