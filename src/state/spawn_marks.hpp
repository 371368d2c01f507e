#pragma once
// What a queued spawn carries onto the unit made from it, beyond its row, level and place: every
// way of creating a unit from the queue sets these alike.

#include <cstdint>

#include "core/entity.hpp"
#include "core/fixed.hpp"
#include "core/tick_time.hpp"
#include "state/records.hpp"

namespace skirmosim::state {

inline void carry_spawn_marks(Entities& ents, std::uint32_t slot, const PendingSpawn& e,
                              std::uint32_t tick) {
  ents.spawned_by[slot] = e.owner;
  ents.stagger_ms[slot] = e.stagger_ms;
  ents.death_slide_centre[slot] = e.slide_centre;
  ents.death_slide_radius[slot] = e.slide_radius;
  ents.death_slide_until[slot] = e.slide_ticks > 0 ? tick_at(tick, e.slide_ticks) : 0;
  ents.death_slide_end[slot] = e.slide_end;
  if (e.facing) ents.facing[slot] = *e.facing;
}

}  // namespace skirmosim::state
