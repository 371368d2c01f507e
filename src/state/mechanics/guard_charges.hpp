#pragma once
// Guard charges, after everything else has moved.

#include "card/card_def.hpp"
#include "state/battle_core.hpp"
#include "state/boards.hpp"

namespace skirmosim::state {

// Holds each bound guard, charges it toward its aim striking the enemies it passes, then lets it
// go.
void guard_moves(BattleCore& s, WarpBoard& warps);
// Hits, once a run, and pushes the enemy ground troops around the charging guard.
void guard_strike(BattleCore& s, GuardRun& r, const card::GuardDef& g, Vec2 at);

}  // namespace skirmosim::state
