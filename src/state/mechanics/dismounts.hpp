#pragma once
// Dismounts: the mount's hold and blow in the Status phase, the hero's hops after the move.

#include <array>

#include "state/battle_core.hpp"
#include "state/boards.hpp"

namespace skirmosim::state {

// Where a dismounted mount stands, per team in its own frame, millitiles from the hero.
inline constexpr std::array<Vec2, 2> DISMOUNT_MOUNT_OFFSET{Vec2{-49, -86}, Vec2{-60, -119}};

namespace detail {
void dismount_pass(BattleCore& s, WarpBoard& warps);
}  // namespace detail
// Finds each dismount's mount, holds it and blows it when due; drops the runs that are over.
// The test runs inline, so that a tick with nothing to do pays no call.
inline void dismount_pass(BattleCore& s, WarpBoard& warps) {
  if (!warps.dismounts.empty()) detail::dismount_pass(s, warps);
}
// The hero's hops forward on foot, the first of which lets its mount out.
void dismount_hops(BattleCore& s, WarpBoard& warps);

}  // namespace skirmosim::state
