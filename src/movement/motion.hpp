#pragma once
// Per-entity movement values read straight off the entity store: the yield key that breaks ties
// between equally near units, the frame-planned death slide, and the death-spawn ring points.

#include <compare>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/entity.hpp"
#include "core/fixed.hpp"
#include "core/lib.hpp"

namespace skirmosim::state {

// Compared field by field in this order.
struct YieldKey {
  std::uint32_t spawn_tick = 0;
  std::uint16_t card = 0;
  std::int32_t level = 0;
  std::int32_t hp = 0;
  std::uint32_t team_seq = 0;
  friend auto operator<=>(const YieldKey&, const YieldKey&) = default;
};

// Called for every building and every near unit of each step, and always with a slot of the
// store, so the reads go unchecked.
inline YieldKey yield_key(const Entities& ents, std::uint32_t slot) {
  const std::size_t i = slot;
  return {ents.spawn_tick[i], ents.card[i], ents.level[i], ents.hp[i], ents.team_seq[i]};
}

// The slide's step this tick (subtiles) radially out from its centre, and whether it is done.
inline constexpr std::int32_t FRAME_SLIDE_STEP = 4500;
std::pair<Vec2, bool> frame_planned_slide(const Entities& ents, std::uint32_t slot);

// The i-th of n points on a ring of radius rho (native units), clockwise from one step past +x.
Vec2 fixed_ring_offset(std::int32_t i, std::int32_t n, std::int32_t rho);
// A container's release points around (x, y), mirrored for the side; at least one.
std::vector<Vec2> container_ring_at(std::int32_t width, std::int32_t height, Team team,
                                    std::int32_t x, std::int32_t y, std::int32_t count,
                                    std::int32_t rho);

}  // namespace skirmosim::state
