#pragma once
// What is in flight or waiting: projectiles, spells and their motions, the damage and effect
// buffers, the spawn and death queues and the scheduled actions.

#include "core/result.hpp"
#include "state/battle_core.hpp"

namespace skirmosim::state::validity {

class LevelChecks;

Status check_flight(const BattleCore& s, LevelChecks& levels);

}  // namespace skirmosim::state::validity
