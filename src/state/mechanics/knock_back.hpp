#pragma once
// The knock-back schedule of a push and the arena-bounds clamp of a unit moved by a mechanic.

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/fault.hpp"
#include "core/fixed.hpp"

namespace skirmosim::state::knock {

// Native units (millitiles) of the first step of a knock-back; each further step is this much
// longer, and the last tick of a knock-back moves this much back.
inline constexpr std::int32_t STEP = 25;
// The most a knock-back moves a unit in one tick, native units.
inline constexpr std::int32_t MAX_STEP = 250;

// The number of steps 25, 50, 75, ... whose running sum first reaches `push`; at least 1.
inline std::int32_t steps(std::int32_t push) {
  std::int32_t n = 1;
  std::int64_t sum = STEP;
  while (sum < push) {
    n = fixed::add(n, 1);
    sum = fixed::add<std::int64_t>(sum, fixed::mul<std::int64_t>(STEP, n));
  }
  return n;
}

// The move of the g-th tick of an n-step knock-back, native units: 25 (n - 1) ... 25, 0, then
// -25, never above 250.
inline std::int32_t move_on(std::int32_t n, std::int32_t g) {
  return std::min(fixed::mul(STEP, fixed::sub(n, g)), MAX_STEP);
}

// v clamped into [r, hi - r]; an empty range is a broken invariant.
inline std::int32_t clamp_inside(std::int32_t v, std::int32_t r, std::int32_t hi) {
  const std::int32_t top = fixed::sub(hi, r);
  if (r > top) fault("min > max. min = " + std::to_string(r) + ", max = " + std::to_string(top));
  return v < r ? r : (v > top ? top : v);
}

}  // namespace skirmosim::state::knock
