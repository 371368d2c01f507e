#pragma once
// The path models behind one interface: a model plans a route of waypoints for one unit and
// steers it along a segment. Models work in the unit's team frame (Red's is the arena turned
// half a turn), in subtiles; the driver converts in and out of the arena frame.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/arena.hpp"
#include "core/lib.hpp"
#include "movement/motion.hpp"

namespace skirmosim::path {

// One standing building or tower, in one team frame.
struct Obstacle {
  Shape shape;
  EntityId id;
  std::int32_t radius = 0;
  state::YieldKey key;
  bool friendly = false;  // it belongs to the team whose frame the list is in
};

// What a model is asked, per unit, in the unit's team frame.
struct NavRequest {
  std::optional<EntityId> ignore;  // a building goal: its own obstacle never blocks the plan
  Vec2 from;
  Vec2 to;
  std::int32_t radius = 0;
  std::int32_t sight_range = 0;
  std::int32_t speed = 0;
  std::int32_t reach = 0;
  Team team = Team::Blue;
  bool flying = false;
  bool target_flying = false;
  bool jumper = false;
};

struct PathCtx {
  const Arena& arena;
  std::span<const Obstacle> obstacles;  // of the unit's team frame
};

class Pathfinder {
 public:
  virtual ~Pathfinder() = default;
  // Start-first waypoints ending with the goal; the same inputs give the same route.
  virtual std::vector<Vec2> plan(const PathCtx& ctx, const NavRequest& req) const = 0;
  // The point the unit walks toward on this segment; by default the waypoint itself.
  virtual Vec2 steer(const PathCtx& ctx, const NavRequest& req, Vec2 waypoint) const;
};

// An 8-connected A* over the half cells, water and buildings blocked and corners never cut,
// shortened by string pulling so that the unit walks straight wherever a line is free.
class GridAStar final : public Pathfinder {
 public:
  std::vector<Vec2> plan(const PathCtx& ctx, const NavRequest& req) const override;
  // Samples the segment every quarter cell: on the arena, in no blocked cell, touching no water.
  static bool line_clear(const Arena& arena, std::span<const std::uint8_t> blocked, Vec2 a, Vec2 b);
};

// Crosses the river over the bridge on the unit's own half and steers round buildings one
// segment at a time.
class LaneSnap final : public Pathfinder {
 public:
  std::vector<Vec2> plan(const PathCtx& ctx, const NavRequest& req) const override;
  Vec2 steer(const PathCtx& ctx, const NavRequest& req, Vec2 waypoint) const override;
};

// Takes the bridge of the shorter route and inserts detours round the buildings in sight.
class DiagonalLookahead final : public Pathfinder {
 public:
  std::vector<Vec2> plan(const PathCtx& ctx, const NavRequest& req) const override;
};

// The 2026 step plans by itself; this model only steers.
class Oracle2026 final : public Pathfinder {
 public:
  std::vector<Vec2> plan(const PathCtx& ctx, const NavRequest& req) const override;
};

// A point moved toward a target by `step` subtiles, exact to 1/65536 of a subtile through the
// mover's own carry (Q16, read and written); with the step length it did not use.
struct Advanced {
  Vec2 pos;
  std::int32_t leftover = 0;
};
Advanced advance(Vec2 from, Vec2 target, std::int32_t step, Vec2& carry);
// The coarse form on native units (floor or ceiling of subtiles / 18), without a carry: the
// result is the target itself or a point on the native grid.
Vec2 advance_client(std::int32_t from_x, std::int32_t from_y, std::int32_t target_x,
                    std::int32_t target_y, std::int32_t step, bool ceil);

// A neighbouring unit that may stand in a walker's way, in the walker's team frame.
struct UnitBlocker {
  Vec2 pos;
  std::int32_t radius = 0;
  state::YieldKey key;
  bool friendly = false;
};

// The point to walk toward from p instead of t0 when a unit stands in the way within the
// look-ahead: beside the nearest such unit, the side picked by the yield keys when it is dead
// ahead, preferring a dry point on the arena for a ground walker.
Vec2 avoid_units(const Arena& arena, Vec2 p, Vec2 t0, std::span<const UnitBlocker> blockers,
                 std::int32_t ahead, std::int32_t radius, const state::YieldKey& own, bool flying);
// Walks a unit at `at` (arena frame) along its route (arena frame, start first) by its speed:
// up to four waypoints, each segment steered by the model and bent round units. Reached
// waypoints leave the route, never the last. Answers the displacement, arena frame.
Vec2 walk_route(const Pathfinder& model, const PathCtx& ctx, NavRequest req, Vec2 at,
                std::vector<Vec2>& route, Vec2& carry, std::span<const UnitBlocker> blockers,
                const state::YieldKey& own);

// The model of a `PathModel` code (0 to 3); another code is an internal fault.
const Pathfinder& model(std::uint8_t code);

// The straight segment touches water.
bool needs_crossing(const Arena& arena, Vec2 from, Vec2 to);
// The nearest building (other than the request's own goal) within reach e of p that a disc of
// radius r moving from p to q would hit; ties by centre, size, yield key, enemies first.
const Obstacle* first_blocker(std::span<const Obstacle> obstacles, Vec2 p, Vec2 q, std::int32_t r,
                              std::int32_t e, const NavRequest& req);
// A point beside the obstacle, on the side of the segment p -> w the obstacle leaves free,
// preferring a dry point on the arena.
Vec2 detour_point(const Arena& arena, Vec2 p, Vec2 w, const Obstacle& obstacle, std::int32_t r);
// Drops every waypoint at which the unit's disc would overlap a building.
void prune(std::vector<Vec2>& waypoints, std::span<const Obstacle> obstacles,
           const NavRequest& req);

// On the arena (edges included) and touching no water.
bool dry_on_arena(const Arena& arena, Vec2 p);
// The midpoint of a box or the centre of a disc.
Vec2 shape_centre(const Shape& s);
// The half cell holding a point, floored and clamped onto the grid.
std::pair<std::int32_t, std::int32_t> cell_of(const Arena& arena, Vec2 p);
// The cells a unit of `radius` cannot stand in: off the arena, water, or overlapping a building
// other than `ignore`. Row-major, 1 for blocked.
std::vector<std::uint8_t> blocked_cells(const PathCtx& ctx, std::int32_t radius,
                                        std::optional<EntityId> ignore);

}  // namespace skirmosim::path
