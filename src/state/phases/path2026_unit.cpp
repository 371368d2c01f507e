// One tick of the 2026 step for one unit: replan when its goal cell or its side's buildings
// changed, keep the stomp cycle, walk one tick along the heading and take at most one waypoint.

#include <limits>

#include "movement/path2026.hpp"
#include "state/battle_state.hpp"

namespace skirmosim::state {

void BattleState::phase_path_2026(std::uint32_t slot, std::uint32_t goal, path::NavRequest req,
                                  std::int32_t credit) {
  const Arena& a = arena();
  const bool red = req.team == Team::Red;
  const Vec2 at = ents.pos[slot];
  std::vector<Vec2>& route = ents.route[slot];
  Vec2& seg_dir = ents.seg_dir[slot];
  const Vec2 to_goal = req.to.sub(req.from);
  if (ents.flying[slot]) {
    // A flier goes straight at its goal at its base speed, with no cycle and nothing to reach.
    route.assign(1, ents.pos[goal]);
    ents.route_goal[slot].reset();
    seg_dir = {};
    const Vec2 next = req.from.add(
        path2026::step_delta(ents.speed[slot], path2026::norm256(to_goal.x, to_goal.y)));
    scratch.moves[slot] = a.from_frame(red, next).sub(at);
    return;
  }
  // The route's cell and the buildings' signature stand in the columns of a tick and a goal point.
  const std::uint32_t sig = scratch.friendly_sig[team_index(req.team)];
  const auto [gc, gr] =
      path2026::trigger_goal_cell(a, req.from, req.to, ents.radius[goal], req.reach);
  const Vec2 cell{gc, gr};
  bool found = true;
  if (route.empty() || ents.route_goal[slot] != cell || ents.last_plan_tick[slot] != sig) {
    scratch.search2026.keep = !scratch.cuts_off;
    const path2026::Waypoints planned = path2026::plan_waypoints(
        {a, scratch.obstacles[team_index(req.team)]}, calib(), req, scratch.search2026);
    found = planned.found;
    route.clear();
    for (const Vec2& w : planned.route) route.push_back(a.from_frame(red, w));
    ents.route_goal[slot] = cell;
    ents.last_plan_tick[slot] = sig;
    seg_dir = {};
  }
  if (route.empty() && !found) return;
  const Vec2 w = route.empty() ? req.to : a.from_frame(red, route.back());

  const card::CardDef& def = row(ents.card[slot]);
  const std::uint32_t k = ents.move_ticks[slot];
  if (k != std::numeric_limits<std::uint32_t>::max()) ents.move_ticks[slot] = k + 1;
  const path2026::Stomp stomp = path2026::stomp_clock_step(ents.stomp_clock[slot], credit,
                                                           def.stop_movement_after_ms, def.wait_ms);
  ents.stomp_clock[slot] = stomp.clock;
  const bool paused =
      calib().stomp_schedule == StompSchedule::TickIndexMod
          ? path2026::stomp_paused(calib().tick_ms, def.stop_movement_after_ms, def.wait_ms, k)
          : stomp.paused;
  if (paused) return;

  const Vec2 to_w = w.sub(req.from);
  const Vec2 heading = path2026::norm256(to_w.x, to_w.y);
  if (seg_dir == Vec2{}) seg_dir = heading;
  const Vec2 next = req.from.add(path2026::step_delta(effective_speed(slot), heading));
  scratch.moves[slot] = a.from_frame(red, next).sub(at);
  if (route.empty() || !path2026::arrived(calib().waypoint_arrive_rule,
                                          calib().waypoint_arrive_radius, w, next, seg_dir))
    return;
  route.pop_back();
  if (route.empty()) {
    seg_dir = {};
  } else {
    const Vec2 to_next = a.from_frame(red, route.back()).sub(next);
    seg_dir = path2026::norm256(to_next.x, to_next.y);
  }
}

}  // namespace skirmosim::state
