#pragma once
// Whether a pass over some units names a slot, asked of every live slot: a list in ascending order
// is searched by halves, as a search of a long list from its start for each slot would cost the
// list's length times the board's; any other is searched from its start.

#include <algorithm>
#include <cstdint>
#include <span>

namespace skirmosim::state {

inline bool ascending(std::span<const std::uint32_t> list) {
  return std::is_sorted(list.begin(), list.end());
}

// Out of line: the passes over every unit, which never ask it, keep their loops short.
[[gnu::noinline]] inline bool names(std::span<const std::uint32_t> list, bool ascending,
                                    std::uint32_t i) {
  return ascending ? std::binary_search(list.begin(), list.end(), i)
                   : std::find(list.begin(), list.end(), i) != list.end();
}

}  // namespace skirmosim::state
