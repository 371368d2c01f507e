#pragma once
// The evolution board: the evolved forms' groups, runs and member lists.

#include "core/result.hpp"
#include "state/boards.hpp"
#include "state/validity/bounds.hpp"

namespace skirmosim::state::validity {

Status check_evo(const Bounds& b, const EvoBoard& evo);

}  // namespace skirmosim::state::validity
