#pragma once
// A mechanic's own kill: the unit joins the death queue once, and the queue stays in slot order.

#include <algorithm>
#include <vector>

#include "core/entity.hpp"

namespace skirmosim::state {

// The queue is in slot order whenever a mechanic kills (the Resolve phase sorts it first), so the
// unit is looked for among its slot's entries alone and goes in after them, where a stable sort of
// the queue with it appended would put it.
inline void queue_death(std::vector<EntityId>& queue, EntityId id) {
  const auto by_slot = [](EntityId a, EntityId b) { return a.index < b.index; };
  const auto [first, last] = std::equal_range(queue.begin(), queue.end(), id, by_slot);
  if (std::find(first, last, id) != last) return;
  queue.insert(last, id);
}

}  // namespace skirmosim::state
