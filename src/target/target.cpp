/*
 * Tells reach by comparing squared distances in integers, so no root is taken.
 */
#include "target/target.hpp"

#include "core/fixed.hpp"

namespace skirmosim::target {

bool in_attack_range(bool radii, bool exclude_own, std::int32_t x, std::int32_t y,
                     std::int32_t reach, std::int32_t radius, std::int32_t other_x,
                     std::int32_t other_y, std::int32_t other_radius) {
  // Summed in 64 bits, where three 32-bit terms cannot overflow.
  std::int64_t r = reach;
  if (radii) {
    if (!exclude_own) r = fixed::add<std::int64_t>(r, radius);
    r = fixed::add<std::int64_t>(r, other_radius);
  }
  const Vec2 d = Vec2{other_x, other_y}.sub({x, y});
  // Reach 5 with radii 1 and 2 makes r 8, so offset (8, 0) passes at 64; without the own radius,
  // 49 fails it.
  return d.len2() <= fixed::mul(r, r);
}

}  // namespace skirmosim::target
