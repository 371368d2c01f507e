#pragma once
// Terrain prices of the arena's half cells, shared by the grid searches.

#include <cstdint>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "core/arena.hpp"
#include "movement/path.hpp"

namespace skirmosim::state {
struct Calib;
enum class WaypointArriveRule : std::uint8_t;
}  // namespace skirmosim::state

namespace skirmosim::path2026 {

// The prices of a grid search, from the ledger.
struct PathCosts {
  std::int32_t hover_water = 0;  // a hovering or jumping mover's water price
  std::int32_t water = 0;        // every other mover's
  std::int32_t building = 0;     // stamped by a building's box
  std::int32_t default_ = 0;     // a dry cell off the lanes
  std::int32_t road = 0;         // a dry lane cell
  std::int32_t heuristic = 0;    // the heuristic's weight

  static PathCosts from_calib(const state::Calib& calib);
  friend bool operator==(const PathCosts&, const PathCosts&) = default;
};

// The entry price of every cell before occlusion, row-major.
struct TerrainGrid {
  std::vector<std::int32_t> costs;
  std::vector<std::uint8_t> water;  // 1 on a water cell; bytes, read per cell by the goal scan
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t hover_water_price = 0;
};

TerrainGrid terrain16402(const Arena& arena, const PathCosts& costs);

// A planned route of the 2026 step: cell centres, team frame, goal first.
struct Waypoints {
  std::vector<Vec2> route;
  bool found = false;
};
// The working memory of the search, kept between searches so that one costs what it visits
// rather than the whole grid: a cell's entries count only while its mark is the search's own.
struct Search {
  struct Cell {
    std::uint32_t mark = 0;
    std::int32_t g = 0;
    std::int32_t parent = -1;
    std::int32_t cost = 0;
    std::int32_t h = 0;
    bool closed = false;
    bool goal = false;
    bool h_known = false;
  };
  struct Box {
    std::int32_t c0, c1, r0, r1;
    friend bool operator==(const Box&, const Box&) = default;
  };
  struct Span {
    std::int32_t row, c0, c1;
    friend bool operator==(const Span&, const Span&) = default;
  };
  // f in 64 bits: a saturated g plus the heuristic passes 32.
  using Key = std::tuple<std::int64_t, std::int32_t, std::uint32_t, std::int32_t>;
  std::vector<Cell> cells;
  std::uint32_t mark = 0;
  std::vector<Box> boxes;         // the stamped boxes of the buildings that count
  std::vector<Span> goal_rows;    // the goal set, a run of cells a row
  std::vector<std::int32_t> far;  // the whole-grid heuristic, when no closed form holds
  std::vector<Key> open;

  // A route follows from the start cell, the goal set, the buildings' boxes, the arena's cells
  // and the prices alone: one met again is answered as it was planned. Off, every request is
  // searched.
  bool keep = true;
  struct Prices {
    std::int32_t default_, road, building, heuristic, diag_num, diag_den;
    std::uint8_t occluded, form, tie;
    friend bool operator==(const Prices&, const Prices&) = default;
  };
  struct Terrain {
    std::vector<std::uint8_t> cells;
    std::int32_t cols = 0, rows = 0, cell = 0;
    std::uint8_t water = 0, no_deploy = 0, lanes = 0;
    Prices prices{};
  };
  struct Layout {  // a set of boxes, named by a number no other set takes
    std::uint64_t id = 0;
    std::vector<Box> boxes;
    // 1 on each cell a box covers, made at the first search on the set: a search then asks each
    // cell it reaches one byte, not every box.
    std::vector<std::uint8_t> stamped;
  };
  struct Kept {
    std::uint64_t layout = 0;  // 0: an empty entry
    std::int32_t start = -1;
    std::vector<Span> goal;
    std::vector<Vec2> route;
    bool found = false;
  };
  // Held for the length of one path phase, in which the arena, the prices and the obstacle
  // lists stand still: the terrain is compared once, and the boxes of each list and left-out
  // building are worked out once.
  struct Boxes {
    const path::Obstacle* list;  // the list's first record and length
    std::size_t count;
    std::optional<EntityId> ignore;
    std::vector<Box> boxes;
    std::uint64_t layout;
  };
  struct Phase {
    const Arena* arena = nullptr;
    const state::Calib* calib = nullptr;
    bool terrain_checked = false;
    std::vector<Boxes> lists;
  };
  std::optional<Phase> phase;
  void hold(const Arena& a, const state::Calib& c) {
    std::vector<Boxes> lists = phase ? std::move(phase->lists) : std::vector<Boxes>{};
    lists.clear();
    phase = Phase{&a, &c, false, std::move(lists)};
  }
  void release() { phase.reset(); }
  std::optional<Terrain> planned_on;  // what the kept routes were planned on
  std::vector<Layout> layouts;
  std::uint64_t layouts_made = 0;
  std::vector<Kept> kept;  // one entry a hash of the request
};

// A weighted A* from the unit's cell to any cell whose centre lies within its reach of the
// target, over entry prices that buildings raise; the heuristic is the exact chamfer distance
// to that goal set. Empty and found when the unit already stands in reach.
Waypoints plan_waypoints(const path::PathCtx& ctx, const state::Calib& calib,
                         const path::NavRequest& req, Search& work);
Waypoints plan_waypoints(const path::PathCtx& ctx, const state::Calib& calib,
                         const path::NavRequest& req);

// The pieces of one tick of the 2026 step. Headings have length 256 in native units (a subtile
// value / 18, truncated); positions stay in subtiles.
using path::cell_of;
// The cell the replan test compares: the unit's column pulled into the goal's column span, and
// the first row from the unit's toward the goal's whose centre lies within reach of the goal.
std::pair<std::int32_t, std::int32_t> trigger_goal_cell(const Arena& arena, Vec2 from, Vec2 to,
                                                        std::int32_t target_radius,
                                                        std::int32_t reach);
Vec2 norm256(std::int32_t dx, std::int32_t dy);
// One tick's displacement, subtiles, of a speed in subtiles a tick along a heading.
Vec2 step_delta(std::int32_t speed, Vec2 heading);

// A walk of `stop` ms and a pause of `wait` ms; no cycle when stop <= 0.
struct Stomp {
  std::int32_t clock = 0;  // ms
  bool paused = false;
};
Stomp stomp_clock_step(std::int32_t clock, std::int32_t credit, std::int32_t stop,
                       std::int32_t wait);
// The same cycle told by the tick counter k alone.
bool stomp_paused(std::int32_t tick_ms, std::int32_t stop, std::int32_t wait, std::uint32_t k);
// The waypoint counts as reached after the move: within `radius` subtiles along the frozen
// segment heading, or in a straight line without one.
bool arrived(state::WaypointArriveRule rule, std::int32_t radius, Vec2 waypoint, Vec2 at,
             Vec2 seg_dir);

}  // namespace skirmosim::path2026
