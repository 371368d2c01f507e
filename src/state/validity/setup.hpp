#pragma once
// The battle's setup and its players: decks, forms and levels as a reset builds them, with the
// heroes, champions, evolution counters, hand and queue they derive; the elixir arithmetic of the
// calibration; elixir, refill timers and the commands waiting under a delay; the king's wake-up.

#include "core/result.hpp"
#include "state/battle_core.hpp"
#include "state/valid_battle.hpp"

namespace skirmosim::state::validity {

class LevelChecks;

Status check_setup(const BattleState& s, SetupOrigin origin, LevelChecks& levels);
// A crown-tower level as a reset checks it.
Status tower_level_ok(const BattleCore& s, std::int32_t level);

}  // namespace skirmosim::state::validity
