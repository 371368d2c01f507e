// The planning half of a 16402 unit update: the goal target, the stops, the goal cell and
// keeping or replacing the route. A plan runs only on a change: a new goal cell, a new occluder
// fingerprint for the unit's side, or an emptied route.

#include <algorithm>
#include <limits>

#include "state/phases/path16402_steps.hpp"
#include "state/target_context.hpp"
#include "target/target.hpp"

namespace skirmosim::state::p16402 {

namespace {

void clear_route(Entities& e, std::uint32_t i) {
  e.route[i].clear();
  e.route_goal[i].reset();
  e.seg_dir[i] = {};
}

using Cell = std::optional<std::pair<std::int32_t, std::int32_t>>;

std::optional<Vec2> as_goal(const Cell& c) {
  if (!c) return std::nullopt;
  return Vec2{c->first, c->second};
}

Vec2 target_centre(const BattleState& s, std::uint32_t goal) {
  if (s.calib().goal_target_position == GoalTargetPosition::CreationOrder)
    return s.scratch.pass16402.board[goal].pos;
  return native(s.ents.pos[goal]);
}

// Inline: a plan asks it every tick, and its own call would cost more than its body.
[[gnu::always_inline]] inline Cell goal_cell(BattleState& s, std::uint32_t i,
                                             const card::CardDef& row, std::uint32_t goal,
                                             Vec2 centre, std::int32_t walk_r) {
  const Calib& c = s.calib();
  path16402::Grid16402& g = *s.grid16402;
  const bool flying = s.ents.flying[i];
  const std::int32_t reach = fixed::add(row.range, walk_r) / fixed::SUBTILE_PER_MILLITILE;
  const bool avoid_buildings =
      !s.ents.flying[goal] && (c.flyer_goal_buildings == FlyerGoalBuildings::Demoted || !flying);
  const bool water_demoted = c.flyer_goal_water == FlyerGoalWater::Demoted || !flying;
  return g.goals.choose(i, g.terrain, g.occlusion, s.scratch.pass16402.board[i].pos, centre, reach,
                        avoid_buildings, g.costs.building, water_demoted);
}

bool hovers(const BattleState& s, const card::CardDef& d) {
  return (d.hovering && s.calib().hovering_water_rule == HoveringWaterRule::PricedWaterNoHop) ||
         d.jump.has_value();
}

// The route of a search's cells, goal first; true when it is empty.
bool adopt(BattleState& s, std::uint32_t i, std::span<const std::int32_t> path) {
  const Arena& a = s.arena();
  std::vector<Vec2>& route = s.ents.route[i];
  // Sized first and written in place: a push would test the room for every cell.
  route.resize(path.size());
  // When the far cell's centre fits i32, so does the centre of every cell of the grid, and a
  // cell of the grid is converted unchecked; any other cell takes the checked sums. A short
  // route is not worth the test.
  if (path.size() < 4) {
    for (std::size_t k = 0; k < path.size(); ++k)
      route[k] = a.half_to_subtile_center(path[k] % a.cols, path[k] / a.cols);
    s.ents.seg_dir[i] = {};
    return route.empty();
  }
  const std::int64_t far_x = (std::int64_t{a.cols} - 1) * a.cell + a.cell / 2;
  const std::int64_t far_y = (std::int64_t{a.rows} - 1) * a.cell + a.cell / 2;
  const bool unchecked = a.cols > 0 && a.rows > 0 && a.cell >= 0 &&
                         far_x <= std::numeric_limits<std::int32_t>::max() &&
                         far_y <= std::numeric_limits<std::int32_t>::max();
  // In locals: a store to the route could alias the arena's fields.
  const std::int32_t cell = a.cell, half = a.cell / 2;
  const auto cols = static_cast<std::uint32_t>(a.cols);
  const std::uint64_t cells = std::uint64_t{cols} * static_cast<std::uint32_t>(a.rows);
  for (std::size_t k = 0; k < path.size(); ++k) {
    const auto c = static_cast<std::uint32_t>(path[k]);
    if (unchecked && c < cells) {
      const auto row = static_cast<std::int32_t>(c / cols);
      const auto col = static_cast<std::int32_t>(c % cols);
      route[k] = {col * cell + half, row * cell + half};
    } else {
      route[k] = a.half_to_subtile_center(path[k] % a.cols, path[k] / a.cols);
    }
  }
  s.ents.seg_dir[i] = {};
  return route.empty();
}

std::span<const std::int32_t> search(BattleState& s, std::uint32_t i, const card::CardDef& row,
                                     Vec2 goal) {
  const Vec2 p = s.scratch.pass16402.board[i].pos;
  return s.grid16402->find_path(p.x / path16402::CELL, p.y / path16402::CELL, goal.x, goal.y,
                                hovers(s, row));
}

std::int32_t walk_radius_of(const BattleState& s, std::uint32_t i, const card::CardDef& d) {
  switch (s.calib().variable_damage_walk_reach) {
    case VariableDamageWalkReach::RangePlusBothRadii:
      break;
    case VariableDamageWalkReach::Client16402NoOwnRadiusWalking:
      if (d.variable_damage && d.flying_height > 0) return 0;
      break;
    case VariableDamageWalkReach::Client15535NoOwnRadiusWalkingEveryRow:
      if (d.variable_damage || d.combo) return 0;
      break;
  }
  return s.ents.radius[i];
}

}  // namespace

std::int32_t walk_radius(const BattleState& s, std::uint32_t i) {
  return walk_radius_of(s, i, s.row(s.ents.card[i]));
}

target::TargetCtx walk_context(const BattleState& s) {
  target::TargetCtx ctx = target::context_of(s);
  ctx.lane_doomed = target::lane_doomed_of(s);
  // No tower is made, removed or newly doomed while the phase walks its units; the full way, beside
  // which the settled test runs this one, asks each walker afresh.
  ctx.towers_kept = !s.scratch.settled_off;
  return ctx;
}

std::optional<EntityId> goal_target(const BattleState& s, std::uint32_t i,
                                    const target::TargetCtx& walk) {
  if (s.standing(s.ents.target[i])) return s.ents.target[i];
  return target::default_tower(walk, i);
}

std::optional<EntityId> goal_target(const BattleState& s, std::uint32_t i) {
  if (s.standing(s.ents.target[i])) return s.ents.target[i];
  return target::default_tower(walk_context(s), i);
}

namespace {

// A new goal cell, a new fingerprint or an emptied route: the route is kept or searched again.
// Out of line, so that a unit keeping its route takes only the frame of the plan below.
[[gnu::noinline]] void replan(BattleState& s, std::uint32_t i, const card::CardDef& d,
                              const std::optional<Vec2>& goal, std::uint32_t sig, bool same_goal,
                              UnitStep& u) {
  Entities& e = s.ents;
  const Calib& c = s.calib();
  std::vector<Vec2>& route = e.route[i];
  const Vec2 p = s.scratch.pass16402.board[i].pos;
  const Vec2 cell{p.x / path16402::CELL, p.y / path16402::CELL};
  e.last_plan_tick[i] = sig;
  if (e.flying[i]) {
    route.clear();
    if (goal) route.push_back(s.arena().half_to_subtile_center(goal->x, goal->y));
    e.seg_dir[i] = {};
    e.route_goal[i] = goal;
    u.plan_empty = !goal;
    return;
  }
  if (!goal) {
    clear_route(e, i);
    u.plan_empty = true;
    return;
  }
  e.route_goal[i] = goal;
  if (cell == *goal) {
    route.clear();
    e.seg_dir[i] = {};
    return;
  }
  std::vector<std::int32_t>& kept = s.scratch.pass16402.cells;
  const auto keep = [&] {
    if (c.samepath_segment == SamepathSegment::ClientRestarted) e.seg_dir[i] = {};
  };
  if (same_goal) {
    const Arena& a = s.arena();
    kept.clear();
    for (const Vec2& w : route)
      kept.push_back(fixed::add(fixed::mul(fixed::floor_div(w.y, a.cell), a.cols),
                                fixed::floor_div(w.x, a.cell)));
    // With no box gone, no fresh route can cross a freed cell: the kept route stays unless a new
    // box covers it, which the search cannot change, so none is run.
    const path16402::Grid16402& grid = *s.grid16402;
    if (!grid.frees &&
        !path16402::path_touches_changed_occlusion(grid.prev_occlusion, grid.occlusion, kept, {}))
      return keep();
  }
  const auto path = search(s, i, d, *goal);
  if (same_goal) {
    const path16402::Grid16402& grid = *s.grid16402;
    if (!path16402::path_touches_changed_occlusion(grid.prev_occlusion, grid.occlusion, kept, path))
      return keep();
  }
  u.plan_empty = adopt(s, i, path);
}

// The plan of a unit not already standing. Out of line, so that a standing unit, most of a
// melee, takes only its route's clearing and not this one's frame.
[[gnu::noinline]] void plan_moving(BattleState& s, std::uint32_t i, UnitStep& u) {
  Entities& e = s.ents;
  const Calib& c = s.calib();
  const card::CardDef& d = row_of(s, i, u);
  if (u.goal) {
    u.walk_radius = walk_radius_of(s, i, d);
    u.centre = target_centre(s, u.goal->index);
  }
  if (u.deploying || u.held || !u.goal) return;
  const std::uint32_t g = u.goal->index;
  const std::int32_t own_r = e.route_goal[i] ? u.walk_radius : e.radius[i];
  if (target::in_attack_range(c.add_character_range_to_radius,
                              c.attack_range_rule == AttackRangeRule::RangePlusTargetRadius,
                              e.pos[i].x, e.pos[i].y, d.range, own_r, e.pos[g].x, e.pos[g].y,
                              e.radius[g])) {
    clear_route(e, i);
    u.standing = true;
    return;
  }
  u.planned = true;
  const std::optional<Vec2> goal = as_goal(goal_cell(s, i, d, g, u.centre, u.walk_radius));
  const std::uint32_t sig = s.scratch.friendly_sig[team_index(e.team[i])];
  std::vector<Vec2>& route = e.route[i];
  const bool same_goal = !route.empty() && e.route_goal[i] == goal;
  if (same_goal && e.last_plan_tick[i] == sig) return;
  replan(s, i, d, goal, sig, same_goal, u);
}

}  // namespace

void plan(BattleState& s, std::uint32_t i, UnitStep& u) {
  if (u.standing) return clear_route(s.ents, i);
  plan_moving(s, i, u);
}

void plan_at_birth(BattleState& s, std::uint32_t i) {
  Entities& e = s.ents;
  const Calib& c = s.calib();
  if (c.death_spawn_route != DeathSpawnRoute::ClientAtBirth) return;
  const card::CardDef& d = s.row(e.source[i] != NO_ROW ? e.source[i] : e.card[i]);
  if (d.kind == card::CardKind::Building || d.flying_height > 0 || e.flying[i] ||
      !e.route[i].empty())
    return;
  const auto target = goal_target(s, i);
  if (!target) return;
  const std::int32_t walk_r = walk_radius(s, i);
  const Vec2 centre = target_centre(s, target->index);
  const card::CardDef& row = s.row(e.card[i]);
  const std::optional<Vec2> goal = as_goal(goal_cell(s, i, row, target->index, centre, walk_r));
  e.last_plan_tick[i] = s.scratch.friendly_sig[team_index(e.team[i])];
  if (!goal) return clear_route(e, i);
  e.route_goal[i] = goal;
  const Vec2 p = s.scratch.pass16402.board[i].pos;
  if (Vec2{p.x / path16402::CELL, p.y / path16402::CELL} == *goal) {
    e.route[i].clear();
    e.seg_dir[i] = {};
    return;
  }
  adopt(s, i, search(s, i, row, *goal));
  if (c.death_spawn_segment == DeathSpawnSegment::ClientBirthFrozen && !e.route[i].empty())
    e.seg_dir[i] = move16402::segment_dir(p, native(e.route[i].back()));
}

void replan_recoil(BattleState& s, std::uint32_t i) {
  Entities& e = s.ents;
  if (s.calib().recoil_route != RecoilRoute::Client15535Replanned || e.flying[i] ||
      !e.route[i].empty() || !e.route_goal[i])
    return;
  const auto& rams = s.evo.rams;
  const bool recoils = std::any_of(rams.begin(), rams.end(), [&](const RamState& r) {
    return r.recoil && r.id.index == i && s.ents.is_alive(r.id);
  });
  if (!recoils) return;
  const Vec2 p = s.scratch.pass16402.board[i].pos;
  const Vec2 goal = *e.route_goal[i];
  if (Vec2{p.x / path16402::CELL, p.y / path16402::CELL} == goal) return;
  adopt(s, i, search(s, i, s.row(e.card[i]), goal));
}

}  // namespace skirmosim::state::p16402
