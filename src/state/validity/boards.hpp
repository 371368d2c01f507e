#pragma once
// The mechanics' boards and run lists: the evolution and warp boards, the hero units, chains,
// throws, spins, lifts, quests, falls, taunts, slaps, deflects and ladder asks.

#include "core/result.hpp"
#include "state/battle_state.hpp"

namespace skirmosim::state::validity {

Status check_boards(const BattleState& s);

}  // namespace skirmosim::state::validity
