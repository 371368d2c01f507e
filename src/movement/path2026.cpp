#include "movement/path2026.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <queue>
#include <tuple>

#include "ledger/calib.hpp"
#include "movement/path.hpp"

namespace skirmosim::path2026 {

PathCosts PathCosts::from_calib(const state::Calib& calib) {
  return {calib.path_cost_water,   calib.path_cost_blocked, calib.path_cost_building,
          calib.path_cost_default, calib.path_cost_road,    calib.path_cost_heuristic};
}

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

constexpr std::int32_t IMPASSABLE = -1;
constexpr std::int32_t OCCLUDED = -2;  // entered only as a goal cell
constexpr std::int32_t FAR = 0x1FFFFFFF;

using Offset = std::pair<std::int32_t, std::int32_t>;
constexpr std::array<Offset, 8> ORTHO_FIRST = {
    {{0, -1}, {0, 1}, {-1, 0}, {1, 0}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}}};
constexpr std::array<Offset, 8> ROW_MAJOR = {
    {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}}};
constexpr std::array<Offset, 8> DIAG_FIRST = {
    {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}, {0, -1}, {0, 1}, {-1, 0}, {1, 0}}};

std::int32_t saturating_add(std::int32_t a, std::int32_t b) {
  std::int32_t r;
  if (!__builtin_add_overflow(a, b, &r)) return r;
  return b > 0 ? std::numeric_limits<std::int32_t>::max()
               : std::numeric_limits<std::int32_t>::min();
}

std::vector<std::int32_t> cost_field(const path::PathCtx& ctx, const state::Calib& calib,
                                     std::optional<EntityId> ignore) {
  const Arena& a = ctx.arena;
  std::vector<std::int32_t> cost(a.cells.size());
  const std::uint8_t lanes = a.bit_lane_left | a.bit_lane_right;
  for (std::size_t i = 0; i < cost.size(); ++i) {
    const std::uint8_t bits = a.cells[i];
    cost[i] = (bits & a.bit_water)       ? IMPASSABLE
              : (bits & a.bit_no_deploy) ? OCCLUDED
              : (bits & lanes)           ? calib.path_cost_road
                                         : calib.path_cost_default;
  }
  const std::int32_t stamp =
      calib.occluded_cells == state::OccludedCells::Cost50 ? calib.path_cost_building : OCCLUDED;
  for (const path::Obstacle& o : ctx.obstacles) {
    if ((ignore && o.id == *ignore) || o.radius <= 0) continue;
    const Vec2 c = path::shape_centre(o.shape);
    auto span = [&](std::int32_t v, std::int32_t count) {
      return std::pair{
          std::max(fixed::floor_div(fixed::sub(v, o.radius), a.cell), 0),
          std::min(fixed::floor_div(fixed::sub(fixed::add(v, o.radius), 1), a.cell), count - 1)};
    };
    const auto [c0, c1] = span(c.x, a.cols);
    const auto [r0, r1] = span(c.y, a.rows);
    for (std::int32_t row = r0; row <= r1; ++row)
      for (std::int32_t col = c0; col <= c1; ++col) {
        std::int32_t& cell = cost[static_cast<std::size_t>(row * a.cols + col)];
        if (cell != IMPASSABLE) cell = stamp;
      }
  }
  return cost;
}

// A diagonal step's price: the product in 64 bits, the step itself held in 32 (the calibration's
// bound).
std::int32_t diagonal_step(std::int32_t price, const state::Calib& calib) {
  return fixed::narrow<std::int32_t>(fixed::mul<std::int64_t>(price, calib.diag_num) /
                                     calib.diag_den);
}

// Two chamfer passes from the goal set: forward over the cells above and left, then backward.
std::vector<std::int32_t> goal_set_heuristic(const std::vector<std::uint8_t>& goal,
                                             std::int32_t cols, std::int32_t rows, std::int32_t ws,
                                             std::int32_t wd) {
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
  for (std::int32_t row = rows - 1; row >= 0; --row)
    for (std::int32_t col = cols - 1; col >= 0; --col) {
      relax(col, row, 1, 1, wd);
      relax(col, row, 0, 1, ws);
      relax(col, row, -1, 1, wd);
      relax(col, row, 1, 0, ws);
    }
  return h;
}

}  // namespace

Waypoints plan_waypoints(const path::PathCtx& ctx, const state::Calib& calib,
                         const path::NavRequest& req) {
  const Arena& a = ctx.arena;
  const std::vector<std::int32_t> cost = cost_field(ctx, calib, req.ignore);
  const auto [sc, sr] = path::cell_of(a, req.from);
  const std::int32_t s = sr * a.cols + sc;
  const std::int64_t reach2 = std::int64_t{req.reach} * req.reach;
  const auto centre = [&](std::int32_t i) {
    return a.half_to_subtile_center(i % a.cols, i / a.cols);
  };
  const auto in_reach = [&](std::int32_t i) { return centre(i).dist2(req.to) <= reach2; };
  const auto n = static_cast<std::int32_t>(cost.size());
  std::vector<std::uint8_t> goal(cost.size(), 0);
  bool any = false;
  for (std::int32_t i = 0; i < n; ++i)
    any |= (goal[static_cast<std::size_t>(i)] = in_reach(i)) != 0;
  if (!any) return {};
  if (goal[static_cast<std::size_t>(s)]) return {{}, true};

  const std::int32_t ws = calib.path_cost_heuristic;
  const std::int32_t wd = calib.heuristic_form == state::HeuristicForm::ChebyshevOverGoalSet
                              ? ws
                              : diagonal_step(ws, calib);
  const std::vector<std::int32_t> h = goal_set_heuristic(goal, a.cols, a.rows, ws, wd);
  const auto& order = calib.tie_break == state::TieBreak::OrthoFirstPlaceholder ? ORTHO_FIRST
                      : calib.tie_break == state::TieBreak::RowMajor            ? ROW_MAJOR
                                                                                : DIAG_FIRST;
  std::vector<std::int32_t> g(cost.size(), std::numeric_limits<std::int32_t>::max());
  std::vector<std::int32_t> parent(cost.size(), -1);
  std::vector<std::uint8_t> closed(cost.size(), 0);
  // f in 64 bits: a saturated g plus the heuristic passes 32.
  using Key = std::tuple<std::int64_t, std::int32_t, std::uint32_t, std::int32_t>;
  std::priority_queue<Key, std::vector<Key>, std::greater<>> open;
  std::uint32_t seq = 0;
  g[static_cast<std::size_t>(s)] = 0;
  open.emplace(h[static_cast<std::size_t>(s)], h[static_cast<std::size_t>(s)], 0, s);
  while (!open.empty()) {
    const std::int32_t cell = std::get<3>(open.top());
    open.pop();
    if (closed[static_cast<std::size_t>(cell)]) continue;
    closed[static_cast<std::size_t>(cell)] = 1;
    if (goal[static_cast<std::size_t>(cell)]) {
      Waypoints out{{}, true};
      for (std::int32_t c = cell; c != s && c != -1; c = parent[static_cast<std::size_t>(c)])
        out.route.push_back(centre(c));
      return out;
    }
    const std::int32_t col = cell % a.cols, row = cell / a.cols;
    for (const auto& [dc, dr] : order) {
      const std::int32_t nc = col + dc, nr = row + dr;
      if (nc < 0 || nr < 0 || nc >= a.cols || nr >= a.rows) continue;
      const std::int32_t next = nr * a.cols + nc;
      const auto ni = static_cast<std::size_t>(next);
      if (closed[ni] || cost[ni] == IMPASSABLE) continue;
      if (cost[ni] == OCCLUDED && !goal[ni]) continue;
      const std::int32_t price = cost[ni] == OCCLUDED ? calib.path_cost_default : cost[ni];
      const std::int32_t step = dc != 0 && dr != 0 ? diagonal_step(price, calib) : price;
      const std::int32_t tentative = saturating_add(g[static_cast<std::size_t>(cell)], step);
      if (tentative >= g[ni]) continue;
      g[ni] = tentative;
      parent[ni] = cell;
      seq = fixed::add(seq, 1u);
      open.emplace(std::int64_t{tentative} + h[ni], h[ni], seq, next);
    }
  }
  return {};
}

}  // namespace skirmosim::path2026
