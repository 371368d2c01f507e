#pragma once
// The entity table: its live units at levels their cards have, then every member within the bound
// the table of member bounds declares for it.

#include "core/result.hpp"
#include "state/battle_core.hpp"

namespace skirmosim::state::validity {

class LevelChecks;

Status check_entities(const BattleCore& s, LevelChecks& levels);

}  // namespace skirmosim::state::validity
