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
