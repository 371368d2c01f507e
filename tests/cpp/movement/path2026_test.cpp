/*
 * Checks the planner by small hand-built maps and by comparison with a plain search. Fixed cases
 * pin down what counts as found, the goal-first order of a route, and how water, no-deploy cells,
 * buildings and an ignored target are treated. The reference namespace holds a self-contained
 * search that allocates its fields afresh for each call, so nothing can leak from one request to
 * the next. The last two tests send seeded random requests through that search and through the
 * planner with one reused Search object, and demand identical routes. Equal cost is not enough:
 * the order of neighbours and the ties in the queue must match too.
 */
#include "movement/path2026.hpp"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <limits>
#include <queue>
#include <tuple>
#include <utility>
#include <vector>

#include "../arena_support.hpp"
#include "ledger/calib.hpp"
#include "movement/path.hpp"

namespace path2026_test {

namespace {

using namespace skirmosim;
using path::NavRequest;
using path::Obstacle;
using path::PathCtx;

using arena_test::A;
using arena_test::centre;

// Fields not set here keep their defaults; the tests that need an ignored obstacle set ignore
// afterwards.
NavRequest toward(Vec2 from, Vec2 to, std::int32_t reach) {
  NavRequest r;
  r.from = from;
  r.to = to;
  r.reach = reach;
  return r;
}

// Truncating division turns a position into a cell: with 9000 a cell, (162000, 126000) is column
// 18, row 14. There is no bounds check, so the point must lie on the map with no negative
// coordinate.
std::uint8_t bits_at(Vec2 p) {
  return A().cells[static_cast<std::size_t>((p.y / A().cell) * A().cols + p.x / A().cell)];
}

// A wall of building boxes across the whole width over rows 16 to 19.
std::vector<Obstacle> wall() {
  std::vector<Obstacle> w;
  // Nine boxes 36000 wide stand edge to edge from 0 to 324000. The radius of 18000 equals half the
  // width, so the stamped squares also meet without a gap.
  for (std::int32_t x = 18000; x < 324000; x += 36000)
    w.push_back({Shape::box({x - 18000, 144000}, {x + 18000, 180000}),
                 {static_cast<std::uint32_t>(x), 1},
                 18000,
                 {},
                 false});
  return w;
}

TEST(Path2026, PlanWaypoints) {
  const state::Calib shipped = state::Calib::shipped();
  state::Calib block = shipped;
  block.occluded_cells = state::OccludedCells::Block;
  // The cases hold references to these vectors and to the two calibrations, so all of them must
  // outlive the table.
  const std::vector<Obstacle> none, walls = wall();
  struct Case {
    const char* name;
    const state::Calib& calib;
    const std::vector<Obstacle>& obstacles;
    NavRequest req;
    bool found;
    std::vector<Vec2> route;  // checked when not empty
  } cases[] = {
      {"already in reach", shipped, none, toward(centre(18, 10), centre(18, 11), 9000), true, {}},
      {"no cell centre within reach", shipped, none, toward(centre(18, 10), {1, 1}, 0), false, {}},
      {"straight down, goal first",
       shipped,
       none,
       toward(centre(18, 10), centre(18, 14), 0),
       true,
       {centre(18, 14), centre(18, 13), centre(18, 12), centre(18, 11)}},
      {"over a wall it cannot go round, at its price",
       shipped,
       walls,
       toward(centre(18, 10), centre(18, 24), 0),
       true,
       {}},
      {"a blocking wall leaves no route",
       block,
       walls,
       toward(centre(18, 10), centre(18, 24), 0),
       false,
       {}},
  };
  for (const Case& c : cases) {
    const path2026::Waypoints w =
        path2026::plan_waypoints(PathCtx{A(), c.obstacles}, c.calib, c.req);
    EXPECT_EQ(w.found, c.found) << c.name;
    // An empty expected route means two things: for a found case the route is left unchecked,
    // while for a case with no route the result must really be empty.
    if (!c.route.empty() || !c.found) {
      EXPECT_EQ(w.route, c.route) << c.name;
    }
  }
}

TEST(Path2026, WaterAndNoDeployCells) {
  const state::Calib calib = state::Calib::shipped();
  const std::vector<Obstacle> none;
  // Across the river: never a water cell.
  const auto crossing = path2026::plan_waypoints(PathCtx{A(), none}, calib,
                                                 toward(centre(18, 20), centre(18, 44), 0));
  // Stops the test here on failure, since front() on an empty route is undefined.
  ASSERT_TRUE(crossing.found);
  EXPECT_EQ(crossing.route.front(), centre(18, 44));
  for (const Vec2 p : crossing.route) EXPECT_EQ(bits_at(p) & A().bit_water, 0);
  // A no-deploy cell is entered only as a goal: the corner cells within reach are, the ones on
  // the way are not.
  const auto corner = path2026::plan_waypoints(PathCtx{A(), none}, calib,
                                               toward(centre(2, 4), centre(0, 0), 13000));
  ASSERT_TRUE(corner.found);
  EXPECT_NE(bits_at(corner.route.front()) & A().bit_no_deploy, 0);
  // Index 0 is the goal, because routes run from goal to start, so the check on the cells along
  // the way begins at 1.
  for (std::size_t i = 1; i < corner.route.size(); ++i)
    EXPECT_EQ(bits_at(corner.route[i]) & A().bit_no_deploy, 0);
  // With reach 13000 the cells one step from the corner are goals too, the diagonal one being
  // about 12728 away. With reach 0 only the corner cell is a goal, and the no-deploy cells before
  // it may no longer be entered.
  const auto boxed =
      path2026::plan_waypoints(PathCtx{A(), none}, calib, toward(centre(2, 4), centre(0, 0), 0));
  EXPECT_FALSE(boxed.found);
  // The unit's own target never raises the price of its cells.
  const std::vector<Obstacle> target = {
      {Shape::box({153000, 117000}, {171000, 135000}), {9, 1}, 9000, {}, false}};
  NavRequest req = toward(centre(18, 10), centre(18, 14), 0);
  // The box is stamped on columns 17 and 18, rows 13 and 14, so the straight way down column 18
  // costs more until the target is ignored.
  const auto around = path2026::plan_waypoints(PathCtx{A(), target}, calib, req);
  req.ignore = EntityId{9, 1};
  const auto into = path2026::plan_waypoints(PathCtx{A(), target}, calib, req);
  EXPECT_EQ(into.route,
            (std::vector<Vec2>{centre(18, 14), centre(18, 13), centre(18, 12), centre(18, 11)}));
  EXPECT_NE(around.route, into.route);
}

// The search as it was first written, over whole-grid fields: the answer the kept working memory
// must give.
namespace reference {

// Negative marks share the cost field with real prices, so prices must not be negative. FAR is
// large, yet leaves room to add a weight without overflow.
constexpr std::int32_t IMPASSABLE = -1, OCCLUDED = -2, FAR = 0x1FFFFFFF;
using Offset = std::pair<std::int32_t, std::int32_t>;
// Offsets are column, then row. The order matters only for ties: a neighbour visited earlier gets
// the lower sequence number and leaves the queue first when total and heuristic are equal.
constexpr std::array<Offset, 8> ORTHO_FIRST = {
    {{0, -1}, {0, 1}, {-1, 0}, {1, 0}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}}};
constexpr std::array<Offset, 8> ROW_MAJOR = {
    {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}}};
constexpr std::array<Offset, 8> DIAG_FIRST = {
    {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}, {0, -1}, {0, 1}, {-1, 0}, {1, 0}}};

// An addition overflows only when both operands have the same sign, so the sign of b alone tells
// which limit to clamp to.
std::int32_t sat(std::int32_t a, std::int32_t b) {
  std::int32_t r;
  if (!__builtin_add_overflow(a, b, &r)) return r;
  return b > 0 ? std::numeric_limits<std::int32_t>::max()
               : std::numeric_limits<std::int32_t>::min();
}

// Prices the cells, marks the goals, spreads a heuristic back from them, then runs a best-first
// search. It returns found with an empty route when the start is already a goal, and not found
// when there is no goal or no way to one.
path2026::Waypoints plan(const PathCtx& ctx, const state::Calib& calib, const NavRequest& req) {
  const Arena& a = ctx.arena;
  const std::size_t n = a.cells.size();
  std::vector<std::int32_t> cost(n);
  const std::uint8_t lanes = a.bit_lane_left | a.bit_lane_right;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t bits = a.cells[i];
    // The order of the tests is the priority: water wins over no-deploy, and no-deploy over a
    // lane.
    cost[i] = (bits & a.bit_water)       ? IMPASSABLE
              : (bits & a.bit_no_deploy) ? OCCLUDED
              : (bits & lanes)           ? calib.path_cost_road
                                         : calib.path_cost_default;
  }
  const std::int32_t stamp =
      calib.occluded_cells == state::OccludedCells::Cost50 ? calib.path_cost_building : OCCLUDED;
  // Stamping replaces whatever price was there except water, so overlapping buildings do not add
  // up, and a no-deploy cell under a building takes the building's mark or price.
  for (const Obstacle& o : ctx.obstacles) {
    if ((req.ignore && o.id == *req.ignore) || o.radius <= 0) continue;
    const Vec2 c = path::shape_centre(o.shape);
    // The far edge is exclusive, hence the -1: centre 162000 with radius 9000 covers cells 17 to
    // 18, and without it cell 19 would be touched at 171000. The clamps keep boxes that hang over
    // the border inside the grid.
    auto span = [&](std::int32_t v, std::int32_t count) {
      return std::pair{std::max(fixed::floor_div(v - o.radius, a.cell), 0),
                       std::min(fixed::floor_div(v + o.radius - 1, a.cell), count - 1)};
    };
    const auto [c0, c1] = span(c.x, a.cols);
    const auto [r0, r1] = span(c.y, a.rows);
    for (std::int32_t row = r0; row <= r1; ++row)
      for (std::int32_t col = c0; col <= c1; ++col) {
        std::int32_t& cell = cost[static_cast<std::size_t>(row * a.cols + col)];
        if (cell != IMPASSABLE) cell = stamp;
      }
  }
  const auto [sc, sr] = path::cell_of(a, req.from);
  const std::int32_t s = sr * a.cols + sc;
  // Squared in 64 bits, since a reach of 60000 already gives 3.6 billion, beyond a 32-bit integer.
  const std::int64_t reach2 = std::int64_t{req.reach} * req.reach;
  const auto centre_of = [&](std::int32_t i) {
    return a.half_to_subtile_center(i % a.cols, i / a.cols);
  };
  std::vector<std::uint8_t> goal(n, 0);
  bool any = false;
  for (std::size_t i = 0; i < n; ++i)
    any |= (goal[i] = centre_of(static_cast<std::int32_t>(i)).dist2(req.to) <= reach2) != 0;
  if (!any) return {};
  // Tested before any search, so the price of the start cell has no influence on the answer.
  if (goal[static_cast<std::size_t>(s)]) return {{}, true};
  const std::int32_t ws = calib.path_cost_heuristic;
  // The Chebyshev form charges a diagonal the same as a straight step; the other form scales it by
  // the diagonal ratio, rounded down.
  const std::int32_t wd = calib.heuristic_form == state::HeuristicForm::ChebyshevOverGoalSet
                              ? ws
                              : ws * calib.diag_num / calib.diag_den;
  // The heuristic is a distance to the nearest goal over the bare grid. It ignores prices and
  // obstacles, so one field serves the whole search.
  std::vector<std::int32_t> h(n);
  for (std::size_t i = 0; i < n; ++i) h[i] = goal[i] ? 0 : FAR;
  auto relax = [&](std::int32_t col, std::int32_t row, std::int32_t dc, std::int32_t dr,
                   std::int32_t w) {
    const std::int32_t nc = col + dc, nr = row + dr;
    if (nc < 0 || nr < 0 || nc >= a.cols || nr >= a.rows) return;
    std::int32_t& here = h[static_cast<std::size_t>(row * a.cols + col)];
    here = std::min(here, sat(h[static_cast<std::size_t>(nr * a.cols + nc)], w));
  };
  // Two sweeps are enough because each reads only neighbours it has already settled: this one
  // looks up and left while moving down and right.
  for (std::int32_t row = 0; row < a.rows; ++row)
    for (std::int32_t col = 0; col < a.cols; ++col) {
      relax(col, row, -1, -1, wd);
      relax(col, row, 0, -1, ws);
      relax(col, row, 1, -1, wd);
      relax(col, row, -1, 0, ws);
    }
  // The mirrored sweep carries distances up and left from goals that lie below or to the right,
  // which the first sweep could not see.
  for (std::int32_t row = a.rows - 1; row >= 0; --row)
    for (std::int32_t col = a.cols - 1; col >= 0; --col) {
      relax(col, row, 1, 1, wd);
      relax(col, row, 0, 1, ws);
      relax(col, row, -1, 1, wd);
      relax(col, row, 1, 0, ws);
    }
  const auto& order = calib.tie_break == state::TieBreak::OrthoFirstPlaceholder ? ORTHO_FIRST
                      : calib.tie_break == state::TieBreak::RowMajor            ? ROW_MAJOR
                                                                                : DIAG_FIRST;
  std::vector<std::int32_t> g(n, std::numeric_limits<std::int32_t>::max()), parent(n, -1);
  std::vector<std::uint8_t> closed(n, 0);
  using Key = std::tuple<std::int32_t, std::int32_t, std::uint32_t, std::int32_t>;
  std::priority_queue<Key, std::vector<Key>, std::greater<>> open;
  std::uint32_t seq = 0;
  g[static_cast<std::size_t>(s)] = 0;
  open.emplace(h[static_cast<std::size_t>(s)], h[static_cast<std::size_t>(s)], 0, s);
  while (!open.empty()) {
    const std::int32_t cell = std::get<3>(open.top());
    open.pop();
    const auto ci = static_cast<std::size_t>(cell);
    // A cell that was improved later is queued again instead of being updated in place, so stale
    // entries turn up here and are dropped.
    if (closed[ci]) continue;
    closed[ci] = 1;
    if (goal[ci]) {
      path2026::Waypoints out{{}, true};
      // Parents lead from the goal back to the start, which gives the goal-first order. The
      // start's own cell is left out.
      for (std::int32_t c = cell; c != s && c != -1; c = parent[static_cast<std::size_t>(c)])
        out.route.push_back(centre_of(c));
      return out;
    }
    const std::int32_t col = cell % a.cols, row = cell / a.cols;
    for (const auto& [dc, dr] : order) {
      const std::int32_t nc = col + dc, nr = row + dr;
      if (nc < 0 || nr < 0 || nc >= a.cols || nr >= a.rows) continue;
      const std::int32_t next = nr * a.cols + nc;
      const auto ni = static_cast<std::size_t>(next);
      if (closed[ni] || cost[ni] == IMPASSABLE) continue;
      // A blocked cell can be entered only as a goal, and is then charged the default price. Water
      // was refused above even when it is a goal.
      if (cost[ni] == OCCLUDED && !goal[ni]) continue;
      const std::int32_t price = cost[ni] == OCCLUDED ? calib.path_cost_default : cost[ni];
      // Only the cell being entered is priced and tested, so a diagonal step does not look at the
      // two cells beside it.
      const std::int32_t step =
          dc != 0 && dr != 0 ? price * calib.diag_num / calib.diag_den : price;
      const std::int32_t tentative = sat(g[ci], step);
      // Equal cost keeps the earlier parent. Accepting equals would change which of several
      // equally cheap routes comes out.
      if (tentative >= g[ni]) continue;
      g[ni] = tentative;
      parent[ni] = cell;
      ++seq;
      // Sorted by total, then by heuristic, then by sequence number: among equal totals the cell
      // nearer a goal goes first, and the unique number settles the rest.
      open.emplace(tentative + h[ni], h[ni], seq, next);
    }
  }
  return {};
}

}  // namespace reference

// Random requests under the ledger's prices and under others (octile, the other tie-breaks,
// blocking occlusion, weights no closed form covers), one working memory kept across them all.
TEST(Path2026, SameRoutesAsTheWholeGridSearch) {
  std::vector<state::Calib> calibs(7, state::Calib::shipped());
  calibs[1].heuristic_form = state::HeuristicForm::OctileOverGoalSet;
  calibs[2].tie_break = state::TieBreak::RowMajor;
  calibs[2].heuristic_form = state::HeuristicForm::OctileOverGoalSet;
  calibs[3].tie_break = state::TieBreak::DiagFirst;
  calibs[3].occluded_cells = state::OccludedCells::Block;
  calibs[4].path_cost_heuristic = 9;  // above the prices: a greedy search
  calibs[4].heuristic_form = state::HeuristicForm::OctileOverGoalSet;
  // A zero weight makes the heuristic zero everywhere, so the search is ordered by cost so far and
  // ties rest on the sequence number alone.
  calibs[5].path_cost_heuristic = 0;
  calibs[6].path_cost_heuristic = 7;  // a diagonal above twice the straight: no closed form
  calibs[6].heuristic_form = state::HeuristicForm::OctileOverGoalSet;
  // This ratio feeds both the heuristic's diagonal weight and the price of a diagonal move, so
  // both change together.
  calibs[6].diag_num = 2500;
  std::uint64_t z = 12345;
  const auto next = [&z](std::int32_t below) {
    z = z * 6364136223846793005ull + 1442695040888963407ull;
    // The upper 31 bits are used because the low bits of such a generator repeat after short
    // periods; the result also fits a signed 32-bit integer.
    return static_cast<std::int32_t>((z >> 33) % static_cast<std::uint64_t>(below));
  };
  path2026::Search work;
  std::size_t found = 0;
  for (int k = 0; k < 700; ++k) {
    // The calibration changes with each request while the working memory stays, so values left
    // over from another calibration would show up as a different route.
    const state::Calib& calib = calibs[static_cast<std::size_t>(k) % calibs.size()];
    std::vector<Obstacle> obstacles;
    for (int o = next(5); o > 0; --o) {
      const Vec2 c{next(324000), next(576000)};
      const std::int32_t half = 4000 + next(20000);
      obstacles.push_back({Shape::box({c.x - half, c.y - half}, {c.x + half, c.y + half}),
                           {static_cast<std::uint32_t>(o), 1},
                           half,
                           {},
                           false});
    }
    NavRequest req = toward({next(324000), next(576000)}, {next(324000), next(576000)},
                            next(4) == 0 ? next(60000) : next(15000));
    if (!obstacles.empty() && next(2) == 0) req.ignore = obstacles.front().id;
    const PathCtx ctx{A(), obstacles};
    const path2026::Waypoints want = reference::plan(ctx, calib, req);
    const path2026::Waypoints got = path2026::plan_waypoints(ctx, calib, req, work);
    ASSERT_EQ(got.found, want.found) << k;
    ASSERT_EQ(got.route, want.route) << k;
    // Counts only routes with at least one step, so the test cannot pass on requests that are
    // trivial or impossible.
    found += want.found && !want.route.empty();
  }
  EXPECT_GT(found, 300u);
}

// Requests drawn from a few starts, targets and building sets, so that most meet a kept route or
// kept boxes: with the working memory held as a path phase holds it, and without.
TEST(Path2026, KeptRoutesAreTheRoutesASearchFinds) {
  std::uint64_t z = 777;
  const auto next = [&z](std::int32_t below) {
    z = z * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::int32_t>((z >> 33) % static_cast<std::uint64_t>(below));
  };
  // Layout 0 stays empty. The other three reuse the ids 1 to 3 for different boxes, so a kept
  // result matched by id alone would give wrong routes.
  std::vector<std::vector<Obstacle>> layouts(4);
  for (std::size_t l = 1; l < layouts.size(); ++l)
    for (int o = 0; o < 3; ++o) {
      const Vec2 c{40000 + next(240000), 60000 + next(200000)};
      const std::int32_t half = 9000 + next(12000);
      layouts[l].push_back({Shape::box({c.x - half, c.y - half}, {c.x + half, c.y + half}),
                            {static_cast<std::uint32_t>(o + 1), 1},
                            half,
                            {},
                            false});
    }
  std::vector<Vec2> spots;
  for (int k = 0; k < 6; ++k) spots.push_back({20000 + next(280000), 40000 + next(240000)});
  state::Calib calib = state::Calib::shipped();
  state::Calib octile = calib;
  octile.heuristic_form = state::HeuristicForm::OctileOverGoalSet;
  path2026::Search work;
  std::size_t repeats = 0;
  std::vector<std::tuple<int, Vec2, Vec2, std::int32_t, bool>> seen;
  for (int k = 0; k < 600; ++k) {
    const state::Calib& c = k < 400 ? calib : octile;
    const std::vector<Obstacle>& obstacles = layouts[static_cast<std::size_t>(next(4))];
    NavRequest req = toward(spots[static_cast<std::size_t>(next(6))],
                            spots[static_cast<std::size_t>(next(6))], 9000 + next(3) * 9000);
    if (!obstacles.empty() && next(3) == 0) req.ignore = obstacles[1].id;
    // The layout is identified by its position in the vector, which works only because obstacles
    // is a reference into layouts and not a copy.
    const std::tuple<int, Vec2, Vec2, std::int32_t, bool> asked{
        static_cast<int>(&obstacles - layouts.data()), req.from, req.to, req.reach,
        req.ignore.has_value()};
    repeats += std::find(seen.begin(), seen.end(), asked) != seen.end();
    seen.push_back(asked);
    const PathCtx ctx{A(), obstacles};
    // Requests 0 to 49 of each hundred run held and 50 to 99 released. The switch to the octile
    // form at 400 falls on a new hold, so the calibration does not change during one.
    if (k % 100 == 0) work.hold(A(), c);
    if (k % 100 == 50) work.release();
    const path2026::Waypoints want = reference::plan(ctx, c, req);
    const path2026::Waypoints got = path2026::plan_waypoints(ctx, c, req, work);
    ASSERT_EQ(got.found, want.found) << k;
    ASSERT_EQ(got.route, want.route) << k;
  }
  // Guards the purpose of the test: without enough repeated requests, the kept routes would hardly
  // be exercised.
  EXPECT_GT(repeats, 150u);
}

}  // namespace

}  // namespace path2026_test
