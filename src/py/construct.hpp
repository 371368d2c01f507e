#pragma once
// The engine's front door, and the quoting its texts use, as the binding layer names them.

#include "state/engine.hpp"

namespace skirmosim::py {

using state::quoted;

}  // namespace skirmosim::py
