#pragma once
// The loader never runs an action graph: it reads an object's effect from its columns and from
// the schedules the reader took out of the graph. These tests refuse every object whose graph
// does more than that.

#include <optional>
#include <string_view>

#include "card/table/raw_action_graph.hpp"
#include "card/table/raw_area.hpp"
#include "core/result.hpp"

namespace skirmosim::card {

// Refuses a graph flagged as doing game work: "{subject} runs an action graph this loader does
// not read (classes; spawns ...)".
Status refuse_action_mechanic(const std::optional<RawActionGraph>& graph, std::string_view subject);

// As refuse_action_mechanic, but lets through the graph of an area that only hangs the buffs of
// its on-hit list.
Status refuse_action_mechanic_but_on_hit(const RawAreaEffect& area, std::string_view subject);

// Whether the area's graph is fully described by `schedule` (none: a schedule with no root and
// no entries). An area without a graph answers true.
bool graph_is_its_schedule(const RawAreaEffect& area, const RawSchedule* schedule);
inline bool graph_is_its_schedule(const RawAreaEffect& area,
                                  const std::optional<RawSchedule>& schedule) {
  return graph_is_its_schedule(area, schedule ? &*schedule : nullptr);
}

// Whether the area lands nothing of its own: no hit flags, buff, pushback, projectile, spawn,
// target cap, child area, pulse or strikes.
bool area_lands_nothing(const RawAreaEffect& area);

}  // namespace skirmosim::card
