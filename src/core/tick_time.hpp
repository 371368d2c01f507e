#pragma once
// Times on the tick counter. No tick runs at the counter's top (the counter could not move past
// it), so a time at or past the top is one the battle never reaches: a sum that would pass it is
// held there, and the battle plays to the top as it would with a wider counter.

#include <cstdint>
#include <limits>

#include "core/fixed.hpp"

namespace skirmosim {

inline constexpr std::uint32_t LAST_TICK = std::numeric_limits<std::uint32_t>::max();

// `ticks` after `from`, held at the counter's top.
inline std::uint32_t tick_at(std::uint32_t from, std::uint32_t ticks) {
  std::uint32_t r;
  if (__builtin_add_overflow(from, ticks, &r)) [[unlikely]]
    return LAST_TICK;
  return r;
}

// A tick reckoned in 64 bits, held at the counter's top; one before the first is a fault.
inline std::uint32_t tick_held(std::int64_t t) {
  return t > std::int64_t{LAST_TICK} ? LAST_TICK : fixed::narrow<std::uint32_t>(t);
}

}  // namespace skirmosim
