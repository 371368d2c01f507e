#pragma once
// Clock arithmetic shared by the hero-form runs: card durations as whole ticks, tick sums held
// at the counter's top, and the owner's forward sign.

#include <algorithm>
#include <cstdint>

#include "core/fixed.hpp"
#include "core/lib.hpp"
#include "core/tick_time.hpp"
#include "ledger/calib.hpp"

namespace skirmosim::state::runs {

// A card duration as whole ticks, truncated; a negative duration counts as none.
inline std::uint32_t ticks(const Calib& c, std::int32_t ms) {
  return static_cast<std::uint32_t>(std::max(ms, 0) / c.tick_ms);
}

inline std::uint32_t at(std::uint32_t from, std::uint32_t ticks) { return tick_at(from, ticks); }

// +1 for Blue, -1 for Red: the owner's forward direction along y.
inline std::int32_t forward(Team t) { return t == Team::Blue ? 1 : -1; }

// Ticks since `from`, 0 before it.
inline std::uint32_t age(std::uint32_t now, std::uint32_t from) {
  return now > from ? now - from : 0;
}

}  // namespace skirmosim::state::runs
