#pragma once
// The saved state of the 16402 path grid: its two epoch counters and its current and previous
// occluder lists. A battle without a 16402 grid holds none.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace skirmosim::state {

// One building's occluding box: its centre and half-size, in subtiles.
struct Occluder {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t r = 0;
  friend bool operator==(const Occluder&, const Occluder&) = default;
};

// An empty list and no list differ: the grid rebuilds a missing one.
struct GridSaved {
  std::array<std::uint32_t, 2> epochs{};
  std::optional<std::vector<Occluder>> cur;
  std::optional<std::vector<Occluder>> prev;
  friend bool operator==(const GridSaved&, const GridSaved&) = default;
};

}  // namespace skirmosim::state
