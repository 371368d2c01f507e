#pragma once
// The reach rule of targeting: whether another entity lies within a seeker's reach.

#include <cstdint>

namespace skirmosim::target {

// With `radii` the reach grows by the other's radius and, unless `exclude_own`, the seeker's own;
// the edge counts as in reach.
bool in_attack_range(bool radii, bool exclude_own, std::int32_t x, std::int32_t y,
                     std::int32_t reach, std::int32_t radius, std::int32_t other_x,
                     std::int32_t other_y, std::int32_t other_radius);

}  // namespace skirmosim::target

// ---- walk target ----

#include <optional>
#include <vector>

#include "lib.hpp"

namespace skirmosim::state {
struct BattleState;
}

namespace skirmosim::target {

// The enemy crown tower a unit without a target walks to: the tower of its spawn lane while its
// window is open, else of the lane it stands in, the king when that one is gone; none when no
// enemy tower stands. `lane_doomed` marks, per slot, towers this tick's shots will bring down
// (none: no tower is doomed).
std::optional<EntityId> default_tower(const state::BattleState& s, std::uint32_t unit,
                                      const std::vector<bool>* lane_doomed = nullptr);

}  // namespace skirmosim::target
