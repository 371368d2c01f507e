#pragma once
// The entity table's live rows: their levels, positions, timers, sizes, headings, buff slots and
// enchantments within what the tick's arithmetic runs on.

#include "core/result.hpp"
#include "state/battle_state.hpp"

namespace skirmosim::state::validity {

class LevelChecks;

Status check_entities(const BattleState& s, LevelChecks& levels);

}  // namespace skirmosim::state::validity
