#pragma once
// The sorted sets of units a piercing or bouncing shot has already struck, ascending by
// (index, generation), so membership is a binary search.

#include <algorithm>
#include <span>
#include <tuple>
#include <vector>

#include "core/lib.hpp"

namespace skirmosim::combat {

inline bool struck_before(EntityId a, EntityId b) {
  return std::tie(a.index, a.generation) < std::tie(b.index, b.generation);
}

inline bool struck_contains(std::span<const EntityId> set, EntityId id) {
  return std::binary_search(set.begin(), set.end(), id, struck_before);
}

// Adds the unit at its sorted place; false when it was already there.
inline bool struck_insert(std::vector<EntityId>& set, EntityId id) {
  const auto at = std::lower_bound(set.begin(), set.end(), id, struck_before);
  if (at != set.end() && *at == id) return false;
  set.insert(at, id);
  return true;
}

}  // namespace skirmosim::combat
