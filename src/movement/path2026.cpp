/*
 * Plans a walking route over the arena's cells with an A* search from the start cell to the set of
 * cells whose centres lie within reach of a point. Obstacles become boxes of cells, the goal
 * becomes one run of columns per row, and cells are priced lazily as the search reaches them. The
 * caller's Search carries scratch cells and, when keeping is on, finished routes and box layouts
 * from one plan to the next. Those kept answers hold only for the terrain and prices they were
 * made with, so these are compared before a kept route is used, once per phase when one is held.
 */
#include "movement/path2026.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <tuple>

#include "ledger/calib.hpp"
#include "movement/path.hpp"

namespace skirmosim::path2026 {

PathCosts PathCosts::from_calib(const state::Calib& calib) {
  // Filled by position, so this order must follow the member order of PathCosts.
  return {calib.path_cost_water,   calib.path_cost_blocked, calib.path_cost_building,
          calib.path_cost_default, calib.path_cost_road,    calib.path_cost_heuristic};
}

// Prices the whole grid at once, row by row. Water is tested before the lanes, so a cell with both
// bits gets the water price and is flagged in t.water; a cell with neither keeps the default
// price.
TerrainGrid terrain16402(const Arena& arena, const PathCosts& costs) {
  TerrainGrid t;
  t.width = arena.cols;
  t.height = arena.rows;
  const auto n = static_cast<std::size_t>(fixed::mul(arena.cols, arena.rows));
  t.costs.assign(n, costs.default_);
  t.water.assign(n, 0);
  const std::uint8_t lanes = arena.bit_lane_left | arena.bit_lane_right;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t bits = arena.cells.at(i);
    if (bits & arena.bit_water) {
      t.costs[i] = costs.water;
      t.water[i] = 1;
    } else if (bits & lanes) {
      t.costs[i] = costs.road;
    }
  }
  t.hover_water_price = costs.hover_water;
  return t;
}

}  // namespace skirmosim::path2026

namespace skirmosim::path2026 {

namespace {

// Negative marks stored in a cell's cost in place of a price; the search must test for them before
// adding a cost to a distance.
constexpr std::int32_t IMPASSABLE = -1;
constexpr std::int32_t OCCLUDED = -2;  // entered only as a goal cell
// Stands for "no goal known yet" in the heuristic. It lies well below the 32-bit maximum, so a
// step can be added to it without wrapping.
constexpr std::int32_t FAR = 0x1FFFFFFF;

using Offset = std::pair<std::int32_t, std::int32_t>;
// Offsets are column then row. The three tables hold the same eight moves; only the order differs,
// and it decides which of two equally good cells is expanded first, because pushes are numbered in
// this order.
constexpr std::array<Offset, 8> ORTHO_FIRST = {
    {{0, -1}, {0, 1}, {-1, 0}, {1, 0}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}}};
constexpr std::array<Offset, 8> ROW_MAJOR = {
    {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}}};
constexpr std::array<Offset, 8> DIAG_FIRST = {
    {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}, {0, -1}, {0, 1}, {-1, 0}, {1, 0}}};

// Clamps instead of wrapping. A sum can only overflow when both terms have the same sign, so the
// sign of b alone tells which limit was passed.
std::int32_t saturating_add(std::int32_t a, std::int32_t b) {
  std::int32_t r;
  if (!__builtin_add_overflow(a, b, &r)) return r;
  return b > 0 ? std::numeric_limits<std::int32_t>::max()
               : std::numeric_limits<std::int32_t>::min();
}

// A diagonal step's price: the product in 64 bits, the step itself held in 32 (the calibration's
// bound).
std::int32_t diagonal_step(std::int32_t price, const state::Calib& calib) {
  // The division drops the fraction: a price of 5 with a ratio of 1414 to 1000 gives 7070 / 1000 =
  // 7.
  return fixed::narrow<std::int32_t>(fixed::mul<std::int64_t>(price, calib.diag_num) /
                                     calib.diag_den);
}

// Two chamfer passes from the goal set: forward over the cells above and left, then backward.
std::vector<std::int32_t> goal_set_heuristic(const std::vector<std::uint8_t>& goal,
                                             std::int32_t cols, std::int32_t rows, std::int32_t ws,
                                             std::int32_t wd) {
  // Updated in place, so a value lowered earlier in a pass feeds the cells after it. With ws 10,
  // wd 14 and a goal at column 0, row 0, the cell at column 2, row 1 gets 24: one straight and one
  // diagonal step.
  std::vector<std::int32_t> h(goal.size());
  for (std::size_t i = 0; i < h.size(); ++i) h[i] = goal[i] ? 0 : FAR;
  auto relax = [&](std::int32_t col, std::int32_t row, std::int32_t dc, std::int32_t dr,
                   std::int32_t w) {
    const std::int32_t nc = col + dc, nr = row + dr;
    if (nc < 0 || nr < 0 || nc >= cols || nr >= rows) return;
    std::int32_t& here = h[static_cast<std::size_t>(row * cols + col)];
    here = std::min(here, saturating_add(h[static_cast<std::size_t>(nr * cols + nc)], w));
  };
  for (std::int32_t row = 0; row < rows; ++row)
    for (std::int32_t col = 0; col < cols; ++col) {
      relax(col, row, -1, -1, wd);
      relax(col, row, 0, -1, ws);
      relax(col, row, 1, -1, wd);
      relax(col, row, -1, 0, ws);
    }
  // Runs from the last cell to the first so that the neighbours below and to the right are already
  // settled when they are read.
  for (std::int32_t row = rows - 1; row >= 0; --row)
    for (std::int32_t col = cols - 1; col >= 0; --col) {
      relax(col, row, 1, 1, wd);
      relax(col, row, 0, 1, ws);
      relax(col, row, -1, 1, wd);
      relax(col, row, 1, 0, ws);
    }
  return h;
}

// Whether the chamfer passes come to the octile distance to the nearest goal cell. With
// 0 <= ws <= wd <= 2 ws a shortest walk between two cells is a staircase of two neighbouring
// directions, which can be ordered as the moves the forward pass carries, then the ones the
// backward pass carries, without leaving the box of its two ends.
bool octile_exact(std::int32_t ws, std::int32_t wd) {
  // With ws 10, a wd of 14 passes but 25 does not: two straight steps cost 20 and would undercut
  // the diagonal. The doubling is done in 64 bits so a large ws cannot overflow.
  return ws >= 0 && ws <= wd && std::int64_t{wd} <= 2 * std::int64_t{ws};
}

// The cells with index lo..hi along one axis whose centres lie within r of v, and perhaps one
// more on either side.
std::pair<std::int32_t, std::int32_t> axis_span(std::int64_t v, std::int64_t r, std::int32_t cell,
                                                std::int32_t count) {
  // Built-in division rounds toward zero, which would put a slightly negative coordinate in cell 0
  // instead of cell -1.
  const auto floor_div = [](std::int64_t p, std::int64_t q) {
    return p / q - ((p % q != 0) && ((p < 0) != (q < 0)) ? 1 : 0);
  };
  // With cell 100, v 250 and r 100 this gives 1 to 4: centres 150, 250 and 350 are within r, and 4
  // is the spare one the caller trims. A span wholly off the grid comes out with lo above hi, so
  // loops over it do nothing.
  const std::int64_t lo = floor_div(v - r - cell / 2, cell);
  const std::int64_t hi = floor_div(v + r - cell / 2, cell) + 1;
  return {static_cast<std::int32_t>(std::max<std::int64_t>(lo, 0)),
          static_cast<std::int32_t>(std::min<std::int64_t>(hi, count - 1))};
}

constexpr std::size_t KEPT = 512;   // kept routes
constexpr std::size_t LAYOUTS = 8;  // kept sets of boxes

// The kept entry a request with the search's boxes and goal set, from cell s, falls to, and
// whether it holds that request's route. A change of arena or prices forgets every route.
struct Keeping {
  // Points into the search's kept table, so it is good only until that table is reassigned.
  Search::Kept* entry;
  std::uint64_t layout;
  bool hit;
};
Keeping kept_for(Search& w, const Arena& a, const state::Calib& calib, std::int32_t s,
                 std::uint64_t layout) {
  // The settings the search reads. The water price is not among them because water is impassable
  // here whatever it costs.
  const Search::Prices prices{calib.path_cost_default,
                              calib.path_cost_road,
                              calib.path_cost_building,
                              calib.path_cost_heuristic,
                              calib.diag_num,
                              calib.diag_den,
                              static_cast<std::uint8_t>(calib.occluded_cells),
                              static_cast<std::uint8_t>(calib.heuristic_form),
                              static_cast<std::uint8_t>(calib.tie_break)};
  const std::uint8_t lanes = a.bit_lane_left | a.bit_lane_right;
  const std::optional<Search::Terrain>& t = w.planned_on;
  // Within a phase only the first plan pays for comparing every cell, so the arena and prices must
  // stay unchanged until the phase ends.
  const bool checked = w.phase && w.phase->terrain_checked;
  if (checked) {
    // Compared at the first plan of the phase.
  } else if (!t || t->prices != prices || t->cols != a.cols || t->rows != a.rows ||
             t->cell != a.cell || t->water != a.bit_water || t->no_deploy != a.bit_no_deploy ||
             t->lanes != lanes || t->cells != a.cells) {
    w.planned_on = Search::Terrain{a.cells,     a.cols,          a.rows, a.cell,
                                   a.bit_water, a.bit_no_deploy, lanes,  prices};
    w.layouts.clear();
    w.kept.assign(KEPT, {});
  }
  if (w.phase) w.phase->terrain_checked = true;
  // A layout of 0 means the caller has no id yet. Equal boxes in the same order share an id, and
  // with it their kept routes.
  for (const Search::Layout& l : w.layouts)
    if (layout == 0 && l.boxes == w.boxes) layout = l.id;
  if (layout == 0) {
    // Ids keep counting up even when the layouts are cleared, so a route kept under a replaced
    // layout cannot match a different set of boxes.
    layout = ++w.layouts_made;
    // Once all eight places are taken, new ids go round them in turn: id 17 takes place 1, id 18
    // place 2, and id 25 place 1 again.
    if (w.layouts.size() < LAYOUTS)
      w.layouts.push_back({layout, w.boxes, {}});
    else
      w.layouts[layout % LAYOUTS] = {layout, w.boxes, {}};
  }
  // The hash only chooses a place in the table; the full comparison below decides whether the
  // entry answers the request.
  std::uint64_t h = 0xcbf29ce484222325ull;
  const auto mix = [&h](std::uint64_t v) { h = (h ^ v) * 0x100000001b3ull; };
  mix(layout);
  mix(static_cast<std::uint32_t>(s));
  for (const Search::Span& g : w.goal_rows) {
    mix(static_cast<std::uint32_t>(g.row));
    mix(static_cast<std::uint32_t>(g.c0));
    mix(static_cast<std::uint32_t>(g.c1));
  }
  // Multiplication carries differences upward only, and the remainder by 512 sees just the low
  // nine bits, so the high bits are folded down first. Each request has a single place, and a
  // colliding one replaces what was there.
  Search::Kept& k = w.kept[(h ^ (h >> 29)) % KEPT];
  // The key is cells, not positions: requests from different points of one cell, or with different
  // targets that cover the same goal cells, share a route.
  if (k.layout == layout && k.start == s && k.goal == w.goal_rows) return {&k, layout, true};
  // Emptied until the search has ended, so that one cut short by a fault leaves no answer.
  k.layout = 0;
  k.start = s;
  k.goal = w.goal_rows;
  return {&k, layout, false};
}

}  // namespace

Waypoints plan_waypoints(const path::PathCtx& ctx, const state::Calib& calib,
                         const path::NavRequest& req) {
  // A fresh workspace for this call alone, so nothing carries over to the next plan.
  Search work;
  return plan_waypoints(ctx, calib, req, work);
}

// Every price, goal mark and heuristic value is worked out when the search first reaches its
// cell, each as the whole-grid fields would have held it.
Waypoints plan_waypoints(const path::PathCtx& ctx, const state::Calib& calib,
                         const path::NavRequest& req, Search& work) {
  const Arena& a = ctx.arena;
  const std::size_t n = a.cells.size();
  // A cell's data counts only if its mark equals the current one, so raising the mark discards the
  // last search without touching the grid.
  if (work.cells.size() != n) {
    work.cells.assign(n, {});
    work.mark = 0;
  }
  // When the counter wraps to 0, old marks could equal new ones, so every cell is cleared and
  // counting restarts at 1.
  if (++work.mark == 0) {
    for (Search::Cell& c : work.cells) c.mark = 0;
    work.mark = 1;
  }
  const std::uint32_t mark = work.mark;
  // Within a held phase each list's boxes for a left-out building are worked out once.
  Search::Boxes* held = nullptr;
  // A list is recognised by its address and length, not its contents, so obstacles must not be
  // edited in place while the phase is held. A phase opened for another arena or calibration is
  // dropped.
  if (work.phase && work.phase->arena == &a && work.phase->calib == &calib) {
    for (Search::Boxes& b : work.phase->lists)
      if (b.list == ctx.obstacles.data() && b.count == ctx.obstacles.size() &&
          b.ignore == req.ignore)
        held = &b;
  } else {
    work.phase.reset();
  }
  if (held != nullptr) {
    work.boxes = held->boxes;
  } else {
    work.boxes.clear();
    for (const path::Obstacle& o : ctx.obstacles) {
      if ((req.ignore && o.id == *req.ignore) || o.radius <= 0) continue;
      const Vec2 c = path::shape_centre(o.shape);
      // The far edge is exclusive. With cell 100, centre 200 and radius 100 the span is cells 1 to
      // 2; without the minus 1 it would also take cell 3. An obstacle off the grid yields a
      // reversed span and is skipped below.
      auto span = [&](std::int32_t v, std::int32_t count) {
        return std::pair{
            std::max(fixed::floor_div(fixed::sub(v, o.radius), a.cell), 0),
            std::min(fixed::floor_div(fixed::sub(fixed::add(v, o.radius), 1), a.cell), count - 1)};
      };
      const auto [c0, c1] = span(c.x, a.cols);
      const auto [r0, r1] = span(c.y, a.rows);
      if (c0 <= c1 && r0 <= r1) work.boxes.push_back({c0, c1, r0, r1});
    }
  }
  // Under Cost50 a building's cells can be walked at a price; otherwise they can be entered only
  // as goal cells.
  const std::int32_t stamp =
      calib.occluded_cells == state::OccludedCells::Cost50 ? calib.path_cost_building : OCCLUDED;
  const std::uint8_t lanes = a.bit_lane_left | a.bit_lane_right;
  const auto [sc, sr] = path::cell_of(a, req.from);
  const std::int32_t s = sr * a.cols + sc;
  const std::int64_t reach2 = std::int64_t{req.reach} * req.reach;
  const auto centre = [&](std::int32_t i) {
    return a.half_to_subtile_center(i % a.cols, i / a.cols);
  };

  // The goal set: within reach of a point, so a run of cells in each row of a box round it, and
  // the rows that hold one are consecutive (a row between two such is no farther from the point
  // than one of them). Each row's run is found from its two ends.
  work.goal_rows.clear();
  // Squaring loses the sign of reach, so the box uses its magnitude to match. Widening before
  // negating keeps the lowest 32-bit value from overflowing.
  const std::int64_t r = req.reach < 0 ? -std::int64_t{req.reach} : req.reach;
  const auto [gc0, gc1] = axis_span(req.to.x, r, a.cell, a.cols);
  const auto [gr0, gr1] = axis_span(req.to.y, r, a.cell, a.rows);
  for (std::int32_t row = gr0; row <= gr1; ++row) {
    const std::int32_t dy = fixed::sub(a.half_to_subtile_center(0, row).y, req.to.y);
    const std::int64_t dy2 = std::int64_t{dy} * dy;
    if (dy2 > reach2) continue;
    const auto in_reach = [&](std::int32_t col) {
      const std::int32_t dx = fixed::sub(a.half_to_subtile_center(col, row).x, req.to.x);
      return fixed::add(std::int64_t{dx} * dx, dy2) <= reach2;
    };
    // The scan from the right needs no bound: once first is found in reach, last stops there at
    // the latest.
    std::int32_t first = gc0, last = gc1;
    while (first <= gc1 && !in_reach(first)) ++first;
    if (first > gc1) continue;
    while (!in_reach(last)) --last;
    // is_goal and h_of find a row's run by subtracting the first goal row, which works only if no
    // row is skipped.
    require(work.goal_rows.empty() || work.goal_rows.back().row == row - 1,
            "a goal set with a gap between its rows");
    work.goal_rows.push_back({row, first, last});
  }
  if (work.goal_rows.empty()) return {};
  const std::int32_t goal_row0 = work.goal_rows.front().row;
  const auto goal_rows_n = static_cast<std::int64_t>(work.goal_rows.size());
  const auto is_goal = [&](std::int32_t col, std::int32_t row) {
    const std::int64_t k = std::int64_t{row} - goal_row0;
    if (k < 0 || k >= goal_rows_n) return false;
    const Search::Span& g = work.goal_rows[static_cast<std::size_t>(k)];
    return col >= g.c0 && col <= g.c1;
  };
  Keeping kept{nullptr, 0, false};
  if (work.keep) {
    kept = kept_for(work, a, calib, s, held != nullptr ? held->layout : 0);
    // Adding to the lists may move them, which is harmless here because held is null and nothing
    // else points into them.
    if (held == nullptr && work.phase)
      work.phase->lists.push_back(
          {ctx.obstacles.data(), ctx.obstacles.size(), req.ignore, work.boxes, kept.layout});
    if (kept.hit) return {kept.entry->route, kept.entry->found};
  }
  // A per-cell map of the boxes, filled by the first search that needs the layout and reused
  // later. It stays null when keeping is off or the layout has been replaced, and cells are then
  // tested against each box.
  const std::uint8_t* stamped = nullptr;
  if (work.keep && n == static_cast<std::size_t>(a.cols) * static_cast<std::size_t>(a.rows))
    for (Search::Layout& l : work.layouts) {
      if (l.id != kept.layout) continue;
      if (l.stamped.size() != n) {
        l.stamped.assign(n, 0);
        for (const Search::Box& b : l.boxes)
          for (std::int32_t row = b.r0; row <= b.r1; ++row)
            for (std::int32_t col = b.c0; col <= b.c1; ++col)
              l.stamped[static_cast<std::size_t>(row * a.cols + col)] = 1;
      }
      stamped = l.stamped.data();
    }
  // Wrapped in a lambda so that every way out passes through the one place below that stores the
  // result.
  const auto searched = [&]() -> Waypoints {
    const auto reached = [&](std::int32_t i) -> Search::Cell& {
      Search::Cell& c = work.cells[static_cast<std::size_t>(i)];
      if (c.mark == mark) return c;
      c.mark = mark;
      // Any real distance is lower than this, while a sum that saturated at the maximum is not, so
      // such a cell is never queued.
      c.g = std::numeric_limits<std::int32_t>::max();
      c.parent = -1;
      c.closed = c.h_known = false;
      const std::uint8_t bits = a.cells[static_cast<std::size_t>(i)];
      // Water wins over no-deploy, and no-deploy over lanes. A box then replaces any of these
      // except water, so under Cost50 a no-deploy cell inside a box becomes walkable at the
      // building price.
      c.cost = (bits & a.bit_water)       ? IMPASSABLE
               : (bits & a.bit_no_deploy) ? OCCLUDED
               : (bits & lanes)           ? calib.path_cost_road
                                          : calib.path_cost_default;
      if (c.cost != IMPASSABLE && stamped != nullptr) {
        if (stamped[static_cast<std::size_t>(i)]) c.cost = stamp;
      } else if (c.cost != IMPASSABLE) {
        const std::int32_t col = i % a.cols, row = i / a.cols;
        for (const Search::Box& b : work.boxes)
          if (col >= b.c0 && col <= b.c1 && row >= b.r0 && row <= b.r1) {
            c.cost = stamp;
            break;
          }
      }
      c.goal = is_goal(i % a.cols, i / a.cols);
      return c;
    };
    // Already there: an empty route that still counts as found, whatever the start cell's own
    // cost.
    if (reached(s).goal) return {{}, true};

    const std::int32_t ws = calib.path_cost_heuristic;
    const std::int32_t wd = calib.heuristic_form == state::HeuristicForm::ChebyshevOverGoalSet
                                ? ws
                                : diagonal_step(ws, calib);
    const bool octile = octile_exact(ws, wd);
    // The closed form in h_of matches the chamfer passes only for octile prices; otherwise the
    // whole field is computed.
    if (!octile) {
      std::vector<std::uint8_t> goal(n, 0);
      for (const Search::Span& g : work.goal_rows)
        for (std::int32_t col = g.c0; col <= g.c1; ++col)
          goal[static_cast<std::size_t>(g.row * a.cols + col)] = 1;
      work.far = goal_set_heuristic(goal, a.cols, a.rows, ws, wd);
    }
    const auto h_of = [&](Search::Cell& c, std::int32_t i) {
      if (c.h_known) return c.h;
      c.h_known = true;
      if (!octile) return c.h = work.far[static_cast<std::size_t>(i)];
      const std::int32_t col = i % a.cols, row = i / a.cols;
      std::int64_t best = FAR;
      // A run dr rows off is at least ws * dr away (wd >= ws), so the rows are taken outward
      // from the cell's own and each way ends once that bound reaches the best so far.
      const auto take = [&](const Search::Span& g) {
        const std::int64_t dc = std::max({0, g.c0 - col, col - g.c1});
        const std::int64_t dr = row > g.row ? row - g.row : g.row - row;
        // With ws 10 and a best of 34, a run three rows off (at least 30) is still measured, while
        // one four rows off (at least 40) ends that direction.
        if (ws * dr >= best) return false;
        const std::int64_t lo = std::min(dc, dr), hi = std::max(dc, dr);
        // One diagonal per step shared by both axes, then straight steps: 3 columns and 1 row off
        // with ws 10 and wd 14 gives 14 + 20 = 34.
        best = std::min(best, wd * lo + ws * (hi - lo));
        return true;
      };
      const std::int64_t k =
          std::clamp<std::int64_t>(std::int64_t{row} - goal_row0, 0, goal_rows_n - 1);
      for (std::int64_t j = k; j < goal_rows_n && take(work.goal_rows[static_cast<std::size_t>(j)]);
           ++j) {
      }
      for (std::int64_t j = k - 1; j >= 0 && take(work.goal_rows[static_cast<std::size_t>(j)]);
           --j) {
      }
      return c.h = static_cast<std::int32_t>(best);
    };
    const auto& order = calib.tie_break == state::TieBreak::OrthoFirstPlaceholder ? ORTHO_FIRST
                        : calib.tie_break == state::TieBreak::RowMajor            ? ROW_MAJOR
                                                                                  : DIAG_FIRST;
    std::vector<Search::Key>& open = work.open;
    open.clear();
    const auto push = [&](const Search::Key& k) {
      open.push_back(k);
      std::push_heap(open.begin(), open.end(), std::greater<>{});
    };
    std::uint32_t seq = 0;
    Search::Cell& start = reached(s);
    start.g = 0;
    const std::int32_t hs = h_of(start, s);
    // Keys order by total estimate, then by remaining estimate, then by push number, so full ties
    // go to the older entry.
    push({hs, hs, 0, s});
    while (!open.empty()) {
      std::pop_heap(open.begin(), open.end(), std::greater<>{});
      const std::int32_t cell = std::get<3>(open.back());
      open.pop_back();
      Search::Cell& here = work.cells[static_cast<std::size_t>(cell)];
      // An improved cell is pushed again and its older entry is left in the heap; that one
      // surfaces later and is skipped here.
      if (here.closed) continue;
      here.closed = true;
      // Tested when the cell is taken out, not when it is first reached, so a cheaper way to a
      // goal can still replace the first one seen.
      if (here.goal) {
        const auto parent = [&](std::int32_t c) {
          return work.cells[static_cast<std::size_t>(c)].parent;
        };
        std::size_t len = 0;
        for (std::int32_t c = cell; c != s && c != -1; c = parent(c)) ++len;
        Waypoints out{{}, true};
        out.route.reserve(len);
        // The route runs from the goal back and omits the start cell: start, A, B gives B, A, so
        // the next step is the last element.
        for (std::int32_t c = cell; c != s && c != -1; c = parent(c))
          out.route.push_back(centre(c));
        return out;
      }
      const std::int32_t col = cell % a.cols, row = cell / a.cols;
      for (const auto& [dc, dr] : order) {
        const std::int32_t nc = col + dc, nr = row + dr;
        if (nc < 0 || nr < 0 || nc >= a.cols || nr >= a.rows) continue;
        const std::int32_t next = nr * a.cols + nc;
        Search::Cell& nb = reached(next);
        // A diagonal move is judged by the cell it enters alone; the two cells beside it are not
        // consulted.
        if (nb.closed || nb.cost == IMPASSABLE) continue;
        if (nb.cost == OCCLUDED && !nb.goal) continue;
        // The mark is not a price, so an occluded goal cell is charged the default one.
        const std::int32_t price = nb.cost == OCCLUDED ? calib.path_cost_default : nb.cost;
        const std::int32_t step = dc != 0 && dr != 0 ? diagonal_step(price, calib) : price;
        const std::int32_t tentative = saturating_add(here.g, step);
        // Equal distances keep the earlier parent, so the move order also settles which of several
        // equal routes is returned.
        if (tentative >= nb.g) continue;
        nb.g = tentative;
        nb.parent = cell;
        seq = fixed::add(seq, 1u);
        const std::int32_t h = h_of(nb, next);
        push({std::int64_t{tentative} + h, h, seq, next});
      }
    }
    return {};
  };
  Waypoints out = searched();
  // Restoring the layout id is what makes the emptied entry valid again. Failed searches are
  // stored too, so repeating a hopeless request costs only a lookup.
  if (kept.entry != nullptr) {
    kept.entry->layout = kept.layout;
    kept.entry->route = out.route;
    kept.entry->found = out.found;
  }
  return out;
}

}  // namespace skirmosim::path2026
