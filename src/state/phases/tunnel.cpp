// Units under ground: a route on the battle's tunnel grid, walked in sub-steps of 250 native
// units, and the unit brought up when the route is used up.

#include <algorithm>

#include "movement/move16402.hpp"
#include "movement/path16402.hpp"
#include "state/battle_state.hpp"
#include "state/mechanics/live_units.hpp"
#include "state/mechanics/surfacing.hpp"

namespace skirmosim::state {

namespace {

using Cell = std::pair<std::int32_t, std::int32_t>;
using fixed::SUBTILE_PER_MILLITILE;

using fixed::native;
using fixed::subtiles;

Cell cell_of(const Arena& a, Vec2 p) {
  const Vec2 n = native(p);
  return {std::clamp(fixed::floor_div(n.x, move16402::CELL), 0, a.cols - 1),
          std::clamp(fixed::floor_div(n.y, move16402::CELL), 0, a.rows - 1)};
}

// The underground speed in native units a tick; none when the card has none.
std::optional<std::int32_t> underground_speed(const card::CardDef& c) {
  const auto* lane = c.ability ? c.ability->effect.get_if<card::ability::LaneSwitch>() : nullptr;
  if (c.spawn_pathfind) return c.spawn_pathfind->speed;
  if (lane) return lane->def.speed;
  return std::nullopt;
}

}  // namespace

void BattleState::phase_tunnel() {
  // Most ticks no unit is under ground: that is learnt in one read of each live slot's column,
  // through a pointer taken once, before any list is made.
  const std::span<const std::uint32_t> live = live_slots(*this);
  const std::optional<Vec2>* const dest = ents.tunnel_dest.data();
  const auto first = std::find_if(live.begin(), live.end(),
                                  [dest](std::uint32_t i) { return dest[i].has_value(); });
  if (first == live.end()) return;
  std::vector<std::uint32_t> under;
  for (auto it = first; it != live.end(); ++it)
    if (dest[*it]) under.push_back(*it);
  std::stable_sort(under.begin(), under.end(), [&](std::uint32_t a, std::uint32_t b) {
    return ents.creation_seq[a] < ents.creation_seq[b];
  });
  // Asked of every traveller: a long queue is keyed, again whenever a surfacing adds to it.
  KeySet<std::uint64_t>& queued = scratch.queued;
  const bool keyed = KeySet<std::uint64_t>::pays(under.size(), death_queue.size());
  std::size_t keyed_length = 0;
  for (const std::uint32_t i : under) {
    const EntityId id = ents.id_of(i);
    if (keyed && keyed_length != death_queue.size()) {
      queued.assign(death_queue, id_key);
      keyed_length = death_queue.size();
    }
    if (keyed ? queued.contains(id_key(id))
              : std::find(death_queue.begin(), death_queue.end(), id) != death_queue.end())
      continue;
    if (tunnel_step(i)) surface(*this, i);
  }
}

bool BattleState::tunnel_step(std::uint32_t slot) {
  const std::optional<std::int32_t> speed = underground_speed(row(ents.card.at(slot)));
  if (!speed) return true;  // nothing to walk with: up at once
  const std::optional<Vec2>& dest = ents.tunnel_dest.at(slot);
  if (!dest) return false;
  const Arena& a = arena();
  // Red searches in its own frame only under the fitted search.
  const bool own =
      calib().path_search == PathSearch::TraceFittedAstar && ents.team[slot] == Team::Red;
  const auto frame_point = [&](Vec2 p) { return own ? a.from_frame(true, p) : p; };
  const auto arena_cell = [&](Cell c) {
    return own ? Cell{a.cols - 1 - c.first, a.rows - 1 - c.second} : c;
  };
  const Cell goal = cell_of(a, frame_point(*dest));
  const Cell g = arena_cell(goal);
  std::vector<Vec2>& route = ents.route[slot];
  std::optional<Vec2>& planned_for = ents.route_goal[slot];
  if (!planned_for || *planned_for != Vec2{g.first, g.second}) {
    if (!scratch.tunnel_grid)
      scratch.tunnel_grid =
          path16402::TunnelGrid::create(a, path16402::PathCosts::from_calib(calib()));
    const Cell start = cell_of(a, frame_point(ents.pos[slot]));
    const auto cells =
        scratch.tunnel_grid->find_path(start.first, start.second, goal.first, goal.second);
    route.clear();
    for (const std::int32_t c : cells) {
      const Cell at = arena_cell({c % a.cols, c / a.cols});
      route.push_back(a.half_to_subtile_center(at.first, at.second));
    }
    if (route.empty()) route.push_back(a.half_to_subtile_center(g.first, g.second));
    planned_for = Vec2{g.first, g.second};
  }

  Vec2 p = native(ents.pos[slot]);
  const std::int32_t reach = calib().spawn_pathfind_reach_from_speed
                                 ? *speed
                                 : calib().waypoint_arrive_radius / SUBTILE_PER_MILLITILE;
  const auto walk = [&](Vec2 node, std::int32_t step) {
    const move16402::Stepped r = move16402::tunnel_step(p, node, step);
    p = r.pos;
    if (r.turned) ents.facing[slot] = r.heading;
  };
  const auto within = [&](Vec2 node, std::int32_t r) {
    return move16402::saturating_len(native(node).sub(p)) <= r;
  };
  switch (calib().spawn_pathfind_step) {
    case SpawnPathfindStep::Client250Substeps:
      // Each sub-step re-aims at the route's next node and drops at most that node.
      for (std::int32_t budget = *speed; budget > 0 && !route.empty();) {
        const std::int32_t s = std::min(budget, move16402::TUNNEL_SUBSTEP);
        walk(native(route.back()), s);
        if (within(route.back(), fixed::add(reach, 1))) route.pop_back();
        budget -= s;
      }
      break;
    case SpawnPathfindStep::OneStep:
      if (route.empty()) return true;
      walk(native(route.back()), *speed);
      while (!route.empty() && within(route.back(), reach)) route.pop_back();
      break;
  }
  ents.pos[slot] = subtiles(p);
  return route.empty();
}

}  // namespace skirmosim::state
