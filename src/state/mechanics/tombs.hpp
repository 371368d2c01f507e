#pragma once
// The tombs' passes of the Status and Resolve phases.

#include <cstdint>

#include "state/battle_core.hpp"
#include "state/boards.hpp"

namespace skirmosim::state {

// How far the pressed monster steps out of its tomb, along both axes, toward its enemy.
inline constexpr std::int32_t TOMB_STEP_OUT = 1908;

namespace detail {
void tomb_monsters(BattleCore& s, WarpBoard& warps);
}  // namespace detail
// Holds the waiting tomb monsters, steps out the pressed ones and notes when a tomb fell.
// The test runs inline, so that a tick with nothing to do pays no call.
inline void tomb_monsters(BattleCore& s, WarpBoard& warps) {
  if (!warps.tombs.empty()) detail::tomb_monsters(s, warps);
}
namespace detail {
void tomb_runs(BattleCore& s, WarpBoard& warps);
}  // namespace detail
// Removes the tombs a press emptied and the monsters whose tomb is long gone or played over.
// The test runs inline, so that a tick with nothing to do pays no call.
inline void tomb_runs(BattleCore& s, WarpBoard& warps) {
  if (!warps.tombs.empty()) detail::tomb_runs(s, warps);
}

}  // namespace skirmosim::state
