#pragma once
// The rules of targeting: whether another entity lies within a seeker's reach, and whether a
// unit is invisible.

#include <cstdint>

#include "card/card_db.hpp"
#include "entity.hpp"
#include "state/ledger/calib.hpp"

namespace skirmosim::target {

// With `radii` the reach grows by the other's radius and, unless `exclude_own`, the seeker's own;
// the edge counts as in reach.
bool in_attack_range(bool radii, bool exclude_own, std::int32_t x, std::int32_t y,
                     std::int32_t reach, std::int32_t radius, std::int32_t other_x,
                     std::int32_t other_y, std::int32_t other_radius);

// Ticks a revealed idle-invisible unit stays visible beyond its idle time.
inline constexpr std::uint32_t INVIS_VISIBLE_AFTER_HIT_EXTRA = 5;

// The unit is invisible now: by an invisibility buff, or idle and not revealed lately.
bool invisible_at(std::int32_t tick_ms, state::Invisibility law, const card::CardDb& cards,
                  const Entities& ents, std::uint32_t tick, std::uint32_t unit);

}  // namespace skirmosim::target
