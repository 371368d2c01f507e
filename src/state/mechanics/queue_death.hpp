#pragma once
// A mechanic's own kill: the unit joins the death queue once, and the queue stays in slot order.

#include <algorithm>
#include <vector>

#include "core/entity.hpp"

namespace skirmosim::state {

inline void queue_death(std::vector<EntityId>& queue, EntityId id) {
  if (std::find(queue.begin(), queue.end(), id) != queue.end()) return;
  queue.push_back(id);
  if (queue.size() >= 2)
    std::stable_sort(queue.begin(), queue.end(),
                     [](EntityId a, EntityId b) { return a.index < b.index; });
}

}  // namespace skirmosim::state
