#pragma once
// The warp board: warps, strikes, magic and siege forms, rerolls, tethers, ramps, guards, flags,
// dismounts, tombs, lanes and souls.

#include "core/result.hpp"
#include "state/boards.hpp"
#include "state/validity/bounds.hpp"

namespace skirmosim::state::validity {

Status check_warps(const Bounds& b, const WarpBoard& w);

}  // namespace skirmosim::state::validity
