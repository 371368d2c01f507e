#pragma once
// What the warp strikes answer to the other phases of a tick.

#include <algorithm>
#include <cstdint>

#include "state/battle_core.hpp"
#include "state/boards.hpp"

namespace skirmosim::state {

// Whether a warp of the unit is still on its way, which keeps it from attacking.
// Inline, as the attack gate asks it of every unit and the list is nearly always empty.
inline bool warp_strike_bars_attack(const WarpBoard& warps, EntityId unit) {
  return std::any_of(warps.runs.begin(), warps.runs.end(),
                     [&](const WarpRun& r) { return r.id == unit && !r.arrived; });
}

// The weakest enemy troop on the board, the farthest among equals.
std::optional<EntityId> warp_pick(const BattleCore& s, std::uint32_t hero);
void warp_pass(BattleCore& s, WarpBoard& warps);
// Every tether's pulse of this tick, queued as hits before the tick's hits land.
void tether_pulses(BattleCore& s, WarpBoard& warps);

}  // namespace skirmosim::state
