// The only source that sees the stamped header, so a new commit recompiles this file alone.
#include "provenance.h"

#include "py/battle.hpp"

namespace skirmosim::py {

Provenance build_provenance() { return {SK_COMMIT, SK_TREE}; }

}  // namespace skirmosim::py
