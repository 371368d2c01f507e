#include "movement/path16402.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>
#include <vector>

#include "ledger/calib.hpp"
#include "movement/move16402.hpp"

namespace path16402_test {

using namespace skirmosim;
using namespace skirmosim::path16402;

namespace {

const Arena& A() {
  static const Arena a = Arena::shipped();
  return a;
}

PathCosts shipped_costs() { return PathCosts::from_calib(state::Calib::shipped()); }

std::int32_t idx(std::int32_t col, std::int32_t row) { return row * 36 + col; }

// The test's own stream (a 64-bit LCG): below(n) is in [0, n).
struct Below {
  std::uint64_t seed;
  std::int32_t operator()(std::int64_t n) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::int32_t>((seed >> 33) % static_cast<std::uint64_t>(n));
  }
};

// A small grid of hand-made water, every cell at price 1.
struct Small {
  const char* name;
  std::int32_t width, height;
  const char* water;  // row by row, '~' a water cell
};

// The shipped grid's terrain, then the small grids'.
std::vector<TerrainGrid> shipped_and(std::span<const Small> smalls) {
  std::vector<TerrainGrid> grids;
  grids.push_back(Grid16402::create(A(), shipped_costs()).terrain);
  for (const Small& s : smalls) {
    TerrainGrid t;
    t.width = s.width;
    t.height = s.height;
    const auto n = static_cast<std::size_t>(s.width * s.height);
    t.costs.assign(n, 1);
    for (std::size_t i = 0; i < n; ++i) t.water.push_back(s.water[i] == '~' ? 1 : 0);
    grids.push_back(t);
  }
  return grids;
}

struct Cell {
  std::int32_t col, row;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// The route start first, as cells; checks every step is to a neighbour.
std::vector<Cell> walk(std::span<const std::int32_t> route, Cell start) {
  std::vector<Cell> out;
  Cell at = start;
  for (auto it = route.rbegin(); it != route.rend(); ++it) {
    const Cell next{*it % 36, *it / 36};
    EXPECT_LE(std::abs(next.col - at.col), 1);
    EXPECT_LE(std::abs(next.row - at.row), 1);
    out.push_back(at = next);
  }
  return out;
}

TEST(Path16402, ShippedPrices) {
  const PathCosts c = shipped_costs();
  EXPECT_EQ(c, (PathCosts{7, 50, 50, 8, 5, 5}));
  Grid16402 grid = Grid16402::create(A(), c);
  grid.refresh({{9000, 9000, 1400}}, {1, 2});  // a box over columns and rows 15 to 20
  struct Case {
    Cell cell;
    bool hover;
    std::int32_t price;
  } cases[] = {
      {{0, 0}, false, 8},     // no-deploy changes no price
      {{6, 20}, false, 5},    // lane
      {{5, 31}, false, 8},    // a bridge cell off the lane
      {{12, 31}, false, 50},  // water
      {{12, 31}, true, 7},    // hovering over water
      {{16, 16}, false, 50},  // under the box
      {{14, 16}, false, 8},   // beside it
      {{-1, 0}, false, -1},   // off the grid
      {{36, 0}, false, -1},  {{0, 64}, true, -1},
  };
  for (const Case& k : cases)
    EXPECT_EQ(cell_cost_for(grid.terrain, grid.occlusion, k.cell.col, k.cell.row, k.hover), k.price)
        << k.cell.col << "," << k.cell.row;
  // A water cell under a box keeps its water price; the box never lowers a price.
  std::vector<std::int32_t> occ(grid.occlusion.size(), 0);
  occ[idx(12, 31)] = 90;
  occ[idx(6, 20)] = 3;
  EXPECT_EQ(cell_cost_for(grid.terrain, occ, 12, 31, false), 50);
  EXPECT_EQ(cell_cost_for(grid.terrain, occ, 12, 31, true), 7);
  EXPECT_EQ(cell_cost_for(grid.terrain, occ, 6, 20, false), 5);
  // Underground every dry cell costs the default, lanes and boxes aside.
  EXPECT_EQ(cell_cost_spawn_pathfind(grid.terrain, c, 6, 20), 8);
  EXPECT_EQ(cell_cost_spawn_pathfind(grid.terrain, c, 12, 31), 50);
  EXPECT_EQ(cell_cost_spawn_pathfind(grid.terrain, c, 16, 16), 8);
  EXPECT_EQ(cell_cost_spawn_pathfind(grid.terrain, c, 36, 16), -1);
}

// Grids made in turn on arenas and prices that differ in one cell or one price each price by
// their own, whichever was made before; more kinds than are kept at once, and back again.
TEST(Path16402, GridsOfOtherArenasAndPricesKeepTheirOwnTerrain) {
  Arena wet = A();
  wet.cells[idx(6, 20)] |= wet.bit_water;  // a lane cell turned to water
  PathCosts dear_road = shipped_costs(), dear_water = shipped_costs(), hover = shipped_costs();
  dear_road.road = 6;
  dear_water.water = 60;
  hover.hover_water = 9;
  struct Case {
    const Arena* arena;
    PathCosts costs;
    std::int32_t lane, water, hover_water;  // cells (6, 20) and (12, 31), walking and hovering
  } cases[] = {
      {&A(), shipped_costs(), 5, 50, 7}, {&wet, shipped_costs(), 50, 50, 7},
      {&A(), dear_road, 6, 50, 7},       {&A(), dear_water, 5, 60, 7},
      {&A(), hover, 5, 50, 9},           {&wet, dear_water, 60, 60, 7},
  };
  for (int round = 0; round < 2; ++round)
    for (const Case& k : cases) {
      const Grid16402 grid = Grid16402::create(*k.arena, k.costs);
      const std::vector<std::int32_t>& occ = grid.occlusion;
      EXPECT_EQ(cell_cost_for(grid.terrain, occ, 6, 20, false), k.lane) << round;
      EXPECT_EQ(cell_cost_for(grid.terrain, occ, 12, 31, false), k.water) << round;
      EXPECT_EQ(cell_cost_for(grid.terrain, occ, 12, 31, true), k.hover_water) << round;
    }
}

TEST(Path16402, OcclusionBoxes) {
  struct Case {
    std::vector<Occluder> boxes;
    Cell lo, hi;  // the covered cells, or none when lo.col > hi.col
  } cases[] = {
      {{{9000, 9000, 1400}}, {15, 15}, {20, 20}},  // box [7600, 10400)
      {{{8501, 9000, 1400}}, {15, 15}, {20, 20}},  // the centre rounds up to 9000
      {{{8500, 9000, 1400}}, {14, 15}, {19, 20}},
      {{{17000, 9000, 1000}}, {1, 1}, {0, 0}},  // ends exactly on the far edge: dropped
      {{{16500, 9000, 1000}}, {31, 16}, {34, 19}},
      {{{500, 9000, 1000}}, {1, 1}, {0, 0}},  // starts before the grid: dropped
      {{{9000, 9000, 1400}, {9000, 9000, 1400}}, {15, 15}, {20, 20}},  // never adds up
  };
  for (const Case& k : cases) {
    const std::vector<std::int32_t> g = occlusion(36, 64, k.boxes, 50);
    for (std::int32_t row = 0; row < 64; ++row)
      for (std::int32_t col = 0; col < 36; ++col) {
        const bool in = col >= k.lo.col && col <= k.hi.col && row >= k.lo.row && row <= k.hi.row;
        ASSERT_EQ(g[idx(col, row)], in ? 50 : 0) << k.boxes[0].x << " at " << col << "," << row;
      }
  }
}

TEST(Path16402, Searches) {
  Grid16402 grid = Grid16402::create(A(), shipped_costs());
  struct Case {
    const char* name;
    Cell start, goal;
    std::vector<std::int32_t> route;
  } cases[] = {
      {"start on goal", {10, 10}, {10, 10}, {}},
      {"one step holds the goal", {10, 10}, {10, 11}, {idx(10, 11)}},
      {"diagonal", {10, 10}, {12, 12}, {idx(12, 12), idx(11, 11)}},
      {"start off the grid", {-1, 10}, {10, 10}, {}},
      {"start below the grid", {10, 64}, {10, 10}, {}},
      // An off-grid goal moves to the nearest enterable cell within the start's distance.
      {"goal off the east edge", {33, 10}, {40, 10}, {idx(35, 10), idx(34, 10)}},
      {"goal too far off to find a cell", {0, 10}, {-100, 10}, {}},
  };
  for (const Case& k : cases) {
    const auto r = grid.find_path(k.start.col, k.start.row, k.goal.col, k.goal.row, false);
    EXPECT_EQ(std::vector<std::int32_t>(r.begin(), r.end()), k.route) << k.name;
    EXPECT_EQ(grid.finder.path_len, static_cast<std::int32_t>(k.route.size())) << k.name;
  }
}

TEST(Path16402, RoutesAcrossTheRiver) {
  Grid16402 grid = Grid16402::create(A(), shipped_costs());
  auto water_cells = [&](const std::vector<Cell>& cells) {
    int n = 0;
    for (const Cell& c : cells) n += grid.terrain.water[idx(c.col, c.row)] ? 1 : 0;
    return n;
  };
  for (const Cell goal : {Cell{12, 45}, Cell{24, 45}, Cell{3, 50}}) {
    const std::vector<Cell> ground =
        walk(grid.find_path(12, 20, goal.col, goal.row, false), {12, 20});
    ASSERT_FALSE(ground.empty());
    EXPECT_EQ(ground.back(), goal);
    EXPECT_EQ(water_cells(ground), 0) << "over a bridge to " << goal.col;
  }
  // A hovering mover pays less for water than for grass and goes straight over.
  const std::vector<Cell> hover = walk(grid.find_path(12, 20, 24, 45, true), {12, 20});
  EXPECT_EQ(hover.back(), (Cell{24, 45}));
  EXPECT_EQ(water_cells(hover), 4);
  // A box across the straight line is walked around while a way round is cheaper.
  const std::vector<Cell> open = walk(grid.find_path(18, 12, 18, 24, false), {18, 12});
  grid.refresh({{9000, 9000, 1400}}, {1, 1});
  const std::vector<Cell> round = walk(grid.find_path(18, 12, 18, 24, false), {18, 12});
  EXPECT_EQ(round.back(), (Cell{18, 24}));
  auto boxed = [](const std::vector<Cell>& cells) {
    int n = 0;
    for (const Cell& c : cells) n += c.col >= 15 && c.col <= 20 && c.row >= 15 && c.row <= 20;
    return n;
  };
  EXPECT_GT(boxed(open), 0);
  EXPECT_EQ(boxed(round), 0);
}

TEST(Path16402, TiesFollowTheHeapAndNeighbourOrder) {
  // 3 x 3, every cell price 1 but the refused centre: from the west middle to the east middle
  // the south way round wins, because its first diagonal is offered (and so popped) first.
  PathFinder f = PathFinder::create(3, 3, 1);
  auto rule = [](std::int32_t c, std::int32_t r) {
    if (c < 0 || r < 0 || c > 2 || r > 2 || (c == 1 && r == 1)) return -1;
    return 1;
  };
  const auto r = f.find_path(0, 1, 2, 1, rule);
  EXPECT_EQ(std::vector<std::int32_t>(r.begin(), r.end()), (std::vector<std::int32_t>{5, 7}));
  // A wall of refused cells leaves the goal unreachable; the search still ends.
  auto wall = [](std::int32_t c, std::int32_t r) {
    if (c < 0 || r < 0 || c > 2 || r > 2 || r == 1) return -1;
    return 1;
  };
  EXPECT_TRUE(f.find_path(0, 0, 2, 2, wall).empty());
  // A refused goal moves to the nearest enterable cell within the start's distance.
  const auto near = f.find_path(0, 0, 1, 1, rule);
  EXPECT_EQ(std::vector<std::int32_t>(near.begin(), near.end()), (std::vector<std::int32_t>{1}));
  EXPECT_EQ(PathFinder::heuristic(0, 0, 3, 1), 34);
  EXPECT_THROW(PathFinder::create(3, 3, 1).pop_min(), Fault);
}

// A rule that prices every cell it is asked about, as the grid's own table does: the finder
// alone keeps a step from a border column from wrapping onto the next or last row.
TEST(Path16402, NoStepWrapsARow) {
  PathFinder f = PathFinder::create(3, 2, 1);
  auto walled = [](std::int32_t c, std::int32_t) { return c == 1 ? -1 : 1; };
  for (const auto& [start, goal] : {std::pair{Cell{0, 1}, Cell{2, 0}}, {Cell{2, 0}, Cell{0, 1}}})
    EXPECT_TRUE(f.find_path(start.col, start.row, goal.col, goal.row, walled).empty())
        << start.col << "," << start.row;
  auto open = [](std::int32_t, std::int32_t) { return 1; };
  const auto r = f.find_path(0, 1, 2, 0, open);
  EXPECT_EQ(std::vector<std::int32_t>(r.begin(), r.end()), (std::vector<std::int32_t>{2, 4}));
}

TEST(Path16402, GoalCell) {
  const Grid16402 grid = Grid16402::create(A(), shipped_costs());
  std::vector<std::int32_t> occ(grid.occlusion.size(), 0);
  for (std::int32_t col = 15; col <= 20; ++col) occ[idx(col, 9)] = 50;
  struct Case {
    const char* name;
    Vec2 mover, target;
    std::int32_t reach;
    bool avoid, demote;
    std::optional<std::pair<std::int32_t, std::int32_t>> want;
  } cases[] = {
      // Four centres 353 from the corner target; the scan direction breaks the tie.
      {"left half scans left to right",
       {8999, 9000},
       {9000, 5000},
       400,
       false,
       false,
       std::pair{17, 10}},
      {"right half scans right to left",
       {9000, 9000},
       {9000, 5000},
       400,
       false,
       false,
       std::pair{18, 10}},
      {"nearest to the mover", {9000, 0}, {9000, 5000}, 400, false, false, std::pair{18, 9}},
      {"a box is no goal when avoided",
       {9000, 0},
       {9000, 5000},
       400,
       true,
       false,
       std::pair{18, 10}},
      {"a box is a goal when not avoided",
       {9000, 0},
       {9000, 5000},
       400,
       false,
       false,
       std::pair{18, 9}},
      {"water demoted", {6250, 25000}, {6250, 15250}, 600, false, true, std::pair{12, 29}},
      {"water kept", {6250, 25000}, {6250, 15250}, 600, false, false, std::pair{12, 31}},
      {"only the target's cell at reach 0",
       {0, 0},
       {6250, 6250},
       0,
       false,
       false,
       std::pair{12, 12}},
      {"off the grid", {0, 0}, {90000, 6250}, 400, false, false, std::nullopt},
      {"no centre within reach", {0, 0}, {6000, 6000}, 100, false, false, std::nullopt},
  };
  for (const Case& k : cases)
    EXPECT_EQ(
        choose_goal_cell(grid.terrain, occ, k.mover, k.target, k.reach, k.avoid, 50, k.demote),
        k.want)
        << k.name;
}

// The goal cell as it was chosen before the setup was cut down to what a typical answer needs,
// kept whole as the reference every answer must match, ties included.
std::size_t cell_at(std::int32_t width, std::int32_t col, std::int32_t row) {
  return static_cast<std::size_t>(fixed::add(fixed::mul(row, width), col));
}

std::optional<std::pair<std::int32_t, std::int32_t>> reference_goal_cell(
    const TerrainGrid& terrain, std::span<const std::int32_t> occlusion, Vec2 mover, Vec2 target,
    std::int32_t reach, bool avoid_buildings, std::int32_t building_price, bool water_demoted) {
  const std::int32_t k = fixed::add(reach / CELL, 1);
  const std::int32_t tc = target.x / CELL, tr = target.y / CELL;
  const std::int32_t c0 = std::max(0, fixed::sub(tc, k)),
                     c1 = std::min(terrain.width - 1, fixed::add(tc, k));
  const std::int32_t r0 = std::max(0, fixed::sub(tr, k)),
                     r1 = std::min(terrain.height - 1, fixed::add(tr, k));
  if (c0 > c1 || r0 > r1) return std::nullopt;
  const bool left_half = mover.x < fixed::mul(CELL / 2, terrain.width);
  const std::int64_t reach2 = std::int64_t{reach} * reach;
  std::optional<std::pair<std::int32_t, std::int32_t>> best;
  int best_category = 0;
  std::int32_t best_d2 = 0;
  // Within a reach whose square does not saturate, each row's cells in reach form one run of
  // columns, found from the row's offset alone; a longer reach tests every cell.
  const bool runs = std::abs(std::int64_t{reach}) <= move16402::SAT_COMPONENT;
  const auto floor_div = [](std::int64_t a, std::int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
  };
  // The run of the row's columns in reach, or lo > hi.
  const auto run_of = [&](std::int32_t row) -> std::pair<std::int32_t, std::int32_t> {
    if (!runs) return {c0, c1};
    const std::int64_t dy = std::int64_t{row} * CELL + CELL / 2 - target.y;
    const std::int64_t rest = reach2 - dy * dy;
    if (rest < 0) return {1, 0};
    const auto m = static_cast<std::int64_t>(fixed::isqrt(rest));
    // Centres col * CELL + CELL / 2 within m of target.x.
    return {static_cast<std::int32_t>(
                std::max<std::int64_t>(c0, -floor_div(-(target.x - m - CELL / 2), CELL))),
            static_cast<std::int32_t>(
                std::min<std::int64_t>(c1, floor_div(target.x + m - CELL / 2, CELL)))};
  };
  const auto category_of = [&](std::size_t i) {
    if (water_demoted && terrain.water[i] != 0) return 1;
    if (avoid_buildings && occlusion[i] >= building_price) return 1;
    return 2;
  };
  // A full-category cell beats every demoted one, and within a row the distance to the mover
  // grows with the column's distance from it: each row needs only its full cell nearest the
  // mover, the scan order breaking ties. This holds while no distance to the mover saturates.
  const auto far = [](std::int64_t a, std::int64_t b) {
    return std::max(std::abs(a), std::abs(b));
  };
  const std::int64_t span_x = far(std::int64_t{c0} * CELL + CELL / 2 - mover.x,
                                  std::int64_t{c1} * CELL + CELL / 2 - mover.x);
  const std::int64_t span_y = far(std::int64_t{r0} * CELL + CELL / 2 - mover.y,
                                  std::int64_t{r1} * CELL + CELL / 2 - mover.y);
  constexpr std::int64_t UNSATURATED = 32000;  // two squares of it stay below the i32 maximum
  if (runs && span_x <= UNSATURATED && span_y <= UNSATURATED) {
    const std::int32_t nearest = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        floor_div(std::int64_t{mover.x} - CELL / 2, CELL), std::int64_t{c0} - 1, std::int64_t{c1}));
    // Rows are taken nearest the mover first, so that a row whose closest conceivable cell is
    // already farther than the best ends its side; equal distances go to the lower row, the
    // winner of the scan from r0 up.
    const std::int64_t x_lo = std::int64_t{c0} * CELL + CELL / 2;
    const std::int64_t x_hi = std::int64_t{c1} * CELL + CELL / 2;
    const std::int64_t dx_min = mover.x < x_lo   ? x_lo - mover.x
                                : mover.x > x_hi ? mover.x - x_hi
                                                 : 0;
    const auto row_dy = [&](std::int32_t row) {
      return std::abs(std::int64_t{row} * CELL + CELL / 2 - mover.y);
    };
    std::int32_t down = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        floor_div(std::int64_t{mover.y} - CELL / 2, CELL), std::int64_t{r0} - 1, std::int64_t{r1}));
    std::int32_t up = down + 1;
    // With no full cell anywhere every row is scanned whole, and the answer is the demoted cell
    // nearest the mover: each row's first cell taken (the outward order breaks ties as the scan
    // below would), and between rows the nearer, then the lower.
    std::optional<std::pair<std::int32_t, std::int32_t>> demoted;
    std::int32_t demoted_d2 = 0;
    while (down >= r0 || up <= r1) {
      const bool take_down = up > r1 || (down >= r0 && row_dy(down) <= row_dy(up));
      const std::int32_t row = take_down ? down : up;
      const std::int64_t dy = row_dy(row);
      if (best && dy * dy + dx_min * dx_min > best_d2) {
        // Every further row of this side lies farther still.
        if (take_down) {
          down = r0 - 1;
        } else {
          up = r1 + 1;
        }
        continue;
      }
      if (take_down) {
        --down;
      } else {
        ++up;
      }
      const auto [lo, hi] = run_of(row);
      if (lo > hi) continue;
      // Columns outward from the mover: left at or below it, right above it.
      std::int32_t left = std::clamp(nearest, lo - 1, hi), right = std::max(left + 1, lo);
      if (nearest >= hi) right = hi + 1;
      const std::int32_t cy = row * CELL + CELL / 2;
      std::int32_t first = -1;  // the row's first cell taken, its nearest to the mover
      while (left >= lo || right <= hi) {
        bool take_left;
        if (left < lo) {
          take_left = false;
        } else if (right > hi) {
          take_left = true;
        } else {
          const std::int32_t dl = mover.x - (left * CELL + CELL / 2);
          const std::int32_t dr = right * CELL + CELL / 2 - mover.x;
          take_left = dl < dr || (dl == dr && left_half);
        }
        const std::int32_t col = take_left ? left-- : right++;
        if (first < 0) first = col;
        if (category_of(cell_at(terrain.width, col, row)) != 2) continue;
        const std::int32_t d2 =
            move16402::saturating_len2(Vec2{col * CELL + CELL / 2, cy}.sub(mover));
        if (!best || d2 < best_d2 || (d2 == best_d2 && row < best->second)) {
          best = std::pair{col, row};
          best_d2 = d2;
        }
        break;
      }
      if (!best && first >= 0) {
        const std::int32_t d2 =
            move16402::saturating_len2(Vec2{first * CELL + CELL / 2, cy}.sub(mover));
        if (!demoted || d2 < demoted_d2 || (d2 == demoted_d2 && row < demoted->second)) {
          demoted = std::pair{first, row};
          demoted_d2 = d2;
        }
      }
    }
    return best ? best : demoted;
  }
  for (std::int32_t row = r0; row <= r1; ++row) {
    const auto [lo, hi] = run_of(row);
    for (std::int32_t n = 0; n <= hi - lo; ++n) {
      const std::int32_t col = left_half ? lo + n : hi - n;
      const Vec2 centre{col * CELL + CELL / 2, row * CELL + CELL / 2};
      if (!runs && move16402::saturating_len2(centre.sub(target)) > reach2) continue;
      const int category = category_of(cell_at(terrain.width, col, row));
      const std::int32_t d2 = move16402::saturating_len2(centre.sub(mover));
      if (!best || category > best_category || (category == best_category && d2 < best_d2)) {
        best = std::pair{col, row};
        best_category = category;
        best_d2 = d2;
      }
    }
  }
  return best;
}

// Random targets, reaches and boxes against a scan of every cell of the square around the
// target, in the same order: the same goal, on the grid's edges too.
TEST(Path16402, GoalCellMatchesAWholeSquareScan) {
  const Grid16402 grid = Grid16402::create(A(), shipped_costs());
  const TerrainGrid& t = grid.terrain;
  std::vector<std::int32_t> occ(grid.occlusion.size(), 0);
  Below below{99};
  for (std::size_t i = 0; i < occ.size(); ++i) occ[i] = below(8) == 0 ? 50 : 0;
  const auto whole_square =
      [&](Vec2 mover, Vec2 target, std::int32_t reach, bool avoid,
          bool demote) -> std::optional<std::pair<std::int32_t, std::int32_t>> {
    const std::int32_t k = reach / 500 + 1, tc = target.x / 500, tr = target.y / 500;
    const std::int32_t c0 = std::max(0, tc - k), c1 = std::min(t.width - 1, tc + k);
    const std::int32_t r0 = std::max(0, tr - k), r1 = std::min(t.height - 1, tr + k);
    std::optional<std::pair<std::int32_t, std::int32_t>> best;
    int best_cat = 0;
    std::int64_t best_d2 = 0;
    for (std::int32_t row = r0; row <= r1; ++row)
      for (std::int32_t n = 0; n <= c1 - c0; ++n) {
        const std::int32_t col = mover.x < 250 * t.width ? c0 + n : c1 - n;
        const Vec2 c{col * 500 + 250, row * 500 + 250};
        if (c.sub(target).len2() > std::int64_t{reach} * reach) continue;
        const std::size_t i = static_cast<std::size_t>(row * t.width + col);
        const int cat = (demote && t.water[i]) || (avoid && occ[i] >= 50) ? 1 : 2;
        const std::int64_t d2 = c.sub(mover).len2();
        if (!best || cat > best_cat || (cat == best_cat && d2 < best_d2)) {
          best = std::pair{col, row};
          best_cat = cat;
          best_d2 = d2;
        }
      }
    return best;
  };
  for (int q = 0; q < 3000; ++q) {
    const Vec2 mover{below(19000) - 500, below(33000) - 500};
    const Vec2 target{below(20000) - 1000, below(34000) - 1000};
    const std::int32_t reach = q % 10 == 0 ? below(600) : below(7000);
    const bool avoid = below(2) == 0, demote = below(2) == 0;
    ASSERT_EQ(choose_goal_cell(t, occ, mover, target, reach, avoid, 50, demote),
              whole_square(mover, target, reach, avoid, demote))
        << q;
  }
  // Movers on cell lines, halfway between two rows' centres: equal distances, where the lower
  // row must win as in the scan from the top.
  for (int q = 0; q < 2000; ++q) {
    const Vec2 mover{below(37) * 500, below(65) * 500};
    const Vec2 target{below(18000), below(32000)};
    const std::int32_t reach = below(4000);
    const bool avoid = below(2) == 0, demote = below(2) == 0;
    ASSERT_EQ(choose_goal_cell(t, occ, mover, target, reach, avoid, 50, demote),
              whole_square(mover, target, reach, avoid, demote))
        << "on the lines " << q;
  }
  // Every cell demoted (an avoided building's own box): the nearest demoted cell wins, its ties
  // broken as in the scan, movers on cell lines too.
  std::fill(occ.begin(), occ.end(), 50);
  for (int q = 0; q < 2000; ++q) {
    const Vec2 mover = q % 2 == 0 ? Vec2{below(37) * 500, below(65) * 500}
                                  : Vec2{below(19000) - 500, below(33000) - 500};
    const Vec2 target{below(18000), below(32000)};
    const std::int32_t reach = below(4000);
    const bool demote = below(2) == 0;
    ASSERT_EQ(choose_goal_cell(t, occ, mover, target, reach, true, 50, demote),
              whole_square(mover, target, reach, true, demote))
        << "all demoted " << q;
  }
}

// Random movers, targets, reaches and demotions, on the shipped grid and on small grids of
// hand-made water, against the reference: movers on cell lines for the ties, movers far off
// for the saturated distances, reaches at zero, negative and past the square's limit, cells
// exactly at reach and one unit past it.
TEST(Path16402, GoalCellMatchesTheReference) {
  const Small smalls[] = {
      {"one cell", 1, 1, "."},
      {"one row", 9, 1, ".~.~~...~"},
      {"one column", 1, 9, "..~~.~..."},
      {"checker", 7, 5,
       ".~.~.~."
       "~.~.~.~"
       ".~.~.~."
       "~.~.~.~"
       ".~.~.~."},
      {"a river", 6, 8,
       "......"
       "......"
       "~~~~~~"
       "~~..~~"
       "~~~~~~"
       "......"
       "......"
       "......"},
  };
  const std::vector<TerrainGrid> grids = shipped_and(smalls);
  Below below{7};
  for (std::size_t g = 0; g < grids.size(); ++g) {
    const TerrainGrid& t = grids[g];
    const std::int32_t w = t.width * 500, h = t.height * 500;
    for (const int density : {0, 8, 2, 1}) {  // no box, one cell in 8, in 2, every cell
      std::vector<std::int32_t> occ(t.water.size(), 0);
      for (auto& o : occ) o = density != 0 && below(density) == 0 ? 50 + below(3) - 1 : 0;
      for (int q = 0; q < 1500; ++q) {
        Vec2 mover{below(w + 4000) - 2000, below(h + 4000) - 2000};
        if (q % 4 == 1) mover = {below(t.width + 3) * 500 - 500, below(t.height + 3) * 500 - 500};
        if (q % 16 == 2) mover.x += (below(2) == 0 ? -1 : 1) * (30000 + below(40000));
        if (q % 16 == 3) mover.y += (below(2) == 0 ? -1 : 1) * (30000 + below(40000));
        Vec2 target{below(w + 3000) - 1500, below(h + 3000) - 1500};
        if (q % 8 == 4) target = {below(t.width + 1) * 500, below(t.height + 1) * 500 + 250};
        std::int32_t reach = q % 10 == 0 ? below(600) : below(7000);
        if (q % 50 == 5) reach = -below(3000);
        if (q % 50 == 6) reach = 46000 + below(1000);
        if (q % 8 == 7) {
          // A cell centre exactly at reach, or one unit past it, with the mover in its column.
          const Vec2 c{below(t.width) * 500 + 250, below(t.height) * 500 + 250};
          reach = below(7000);
          const std::int32_t side = below(2) == 0 ? -1 : 1;
          target = {c.x + below(2) * side, c.y - side * reach};
          mover = {c.x + below(3) - 1, c.y + side * (1000 + below(20000))};
        }
        const bool avoid = below(2) == 0, demote = below(2) == 0;
        ASSERT_EQ(choose_goal_cell(t, occ, mover, target, reach, avoid, 50, demote),
                  reference_goal_cell(t, occ, mover, target, reach, avoid, 50, demote))
            << "grid " << g << ", density " << density << ", case " << q;
      }
    }
  }
}

// The goal memo against the plain choice, question by question: movers walking in small steps,
// standing, jumping, on cell lines (ties) and far off (saturated distances), each holding a
// target for a while and then taking another, sometimes one a unit away; reaches at zero,
// negative and past the square's limit; the occlusion changing under it (the memo then
// dropped, as the grid's refresh drops it).
TEST(Path16402, GoalMemoAnswersAsTheChoice) {
  const Small smalls[] = {{"one cell", 1, 1, "."},
                          {"one row", 9, 1, ".~.~~...~"},
                          {"checker", 7, 5,
                           ".~.~.~."
                           "~.~.~.~"
                           ".~.~.~."
                           "~.~.~.~"
                           ".~.~.~."}};
  const std::vector<TerrainGrid> grids = shipped_and(smalls);
  Below below{5};
  struct Mover {
    Vec2 pos, target;
    std::int32_t reach = 0;
    bool avoid = false, demote = false;
    int left = 0;  // questions before the target changes
    Vec2 heading;
  };
  int anchored = 0;
  for (std::size_t g = 0; g < grids.size(); ++g) {
    const TerrainGrid& t = grids[g];
    const std::int32_t w = t.width * 500, h = t.height * 500;
    GoalMemo memo;
    std::vector<std::int32_t> occ(t.water.size(), 0);
    std::vector<Mover> movers(6);
    for (Mover& m : movers) m.pos = {below(w), below(h)};
    for (int q = 0; q < 6000; ++q) {
      if (q % 1500 == 0) {
        const int density = std::array{0, 8, 2, 1}[static_cast<std::size_t>(q / 1500)];
        for (auto& o : occ) o = density != 0 && below(density) == 0 ? 50 + below(3) - 1 : 0;
        memo.clear();
      }
      const auto slot = static_cast<std::size_t>(below(6));
      Mover& m = movers[slot];
      if (m.left-- <= 0) {
        m.left = below(60);
        const int kind = below(10);
        if (kind == 0) {
          m.target.x += below(3) - 1;  // a unit away
        } else if (kind == 1) {
          m.target = {below(t.width + 1) * 500, below(t.height + 1) * 500 + 250};
        } else {
          m.target = {below(w + 3000) - 1500, below(h + 3000) - 1500};
        }
        m.reach = below(7000);
        if (kind == 2) m.reach = below(600);
        if (q % 50 == 5) m.reach = -below(3000);
        if (q % 50 == 6) m.reach = 46000 + below(1000);
        m.avoid = below(2) == 0;
        m.demote = below(2) == 0;
        m.heading = {below(241) - 120, below(241) - 120};
      }
      const int move = below(20);
      if (move == 0) {
        m.pos = {below(w + 4000) - 2000, below(h + 4000) - 2000};  // a jump
      } else if (move == 1) {
        m.pos = {below(t.width + 3) * 500 - 500, below(t.height + 3) * 500 - 500};  // on the lines
      } else if (move == 2) {
        m.pos.x += (below(2) == 0 ? -1 : 1) * (30000 + below(40000));  // far off
      } else if (move == 3) {
        m.heading = {below(241) - 120, below(241) - 120};
      } else if (move > 5) {
        m.pos = {m.pos.x + m.heading.x, m.pos.y + m.heading.y};
      }
      const auto got = memo.choose(slot, t, occ, m.pos, m.target, m.reach, m.avoid, 50, m.demote);
      ASSERT_EQ(got, choose_goal_cell(t, occ, m.pos, m.target, m.reach, m.avoid, 50, m.demote))
          << "grid " << g << ", question " << q;
      anchored += memo.entries[slot].anchored ? 1 : 0;
    }
  }
  // Most answers come from an anchored entry, so it is that path that is compared.
  EXPECT_GT(anchored, 6000);
}

// One finder searching again and again answers as a fresh finder would each time: nothing of
// a search leaks into the next.
TEST(Path16402, ReusedFinderAnswersAsAFreshOne) {
  constexpr std::int32_t W = 23, H = 17;
  Below below{7};
  PathFinder reused = PathFinder::create(W, H, 2);
  for (int q = 0; q < 300; ++q) {
    std::vector<std::int32_t> price(W * H);
    for (std::int32_t& p : price) p = below(5) == 0 ? NOT_ENTERABLE : 1 + below(40);
    const auto rule = [&](std::int32_t c, std::int32_t r) {
      if (c < 0 || r < 0 || c >= W || r >= H) return NOT_ENTERABLE;
      return price[static_cast<std::size_t>(r * W + c)];
    };
    const std::int32_t sc = below(W), sr = below(H), gc = below(W + 4) - 2, gr = below(H + 4) - 2;
    const auto a = reused.find_path(sc, sr, gc, gr, rule);
    const std::vector<std::int32_t> got(a.begin(), a.end());
    PathFinder fresh = PathFinder::create(W, H, 2);
    const auto b = fresh.find_path(sc, sr, gc, gr, rule);
    ASSERT_EQ(got, std::vector<std::int32_t>(b.begin(), b.end())) << q;
  }
}

// Routes round walls, over uneven prices and over flat ones, under light and heavy heuristic
// weights: many cells tie on f and many open cells are improved, so a change in how the heap
// breaks ties or in the neighbour order moves a route. The routes are pinned.
TEST(Path16402, PinnedRoutesRoundWalls) {
  constexpr std::int32_t W = 11, H = 9;
  const auto uneven = [](std::int32_t c, std::int32_t r) {
    if (c < 0 || r < 0 || c >= W || r >= H) return NOT_ENTERABLE;
    if ((c == 4 && r > 1) || (c == 7 && r < 6)) return NOT_ENTERABLE;
    return 1 + (c * 7 + r * 3) % 4 + (r == 4 ? 6 : 0);
  };
  const auto flat = [](std::int32_t c, std::int32_t r) {
    if (c < 0 || r < 0 || c >= W || r >= H || (c == 5 && r > 0 && r < 8)) return NOT_ENTERABLE;
    return 1;
  };
  using V = std::vector<std::int32_t>;
  struct Case {
    bool flat;
    std::int32_t weight;
    Cell start, goal;
    V route;
  } cases[] = {
      {false, 1, {0, 8}, {10, 0}, {10, 21, 32, 42, 52, 63, 73, 72, 61, 49,
                                   38, 27, 15, 14, 24, 36, 47, 58, 68, 78}},
      {false, 1, {10, 8}, {0, 0}, {0, 12, 13, 14, 4, 16, 27, 38, 50, 61, 72, 84, 85, 86}},
      {false, 1, {2, 4}, {9, 4}, {53, 64, 74, 73, 72, 61, 49, 38, 27, 15, 14, 24, 34}},
      {false, 3, {0, 8}, {10, 0}, {10, 21, 32, 42, 52, 63, 73, 72, 61, 49,
                                   38, 27, 15, 14, 25, 36, 47, 58, 68, 78}},
      {false, 3, {10, 8}, {0, 0}, {0, 12, 13, 14, 15, 27, 38, 50, 61, 72, 84, 85, 86}},
      {false, 3, {2, 4}, {9, 4}, {53, 64, 74, 73, 72, 61, 49, 38, 28, 16, 4, 14, 24, 34}},
      {false, 1, {5, 0}, {5, 8}, {93, 82, 72, 61, 49, 38, 28, 17}},
      {false, 9, {0, 0}, {10, 8}, {98, 86, 85, 73, 61, 50, 38, 27, 15, 14, 24, 12}},
      {true, 1, {0, 4}, {10, 4}, {54, 64, 74, 84, 83, 93, 81, 69, 57, 45}},
      {true, 1, {10, 0}, {0, 8}, {88, 77, 66, 56, 46, 36, 25, 15, 5, 6, 7, 8, 9}},
      {true, 1, {2, 2}, {8, 6}, {74, 84, 94, 93, 81, 70, 59, 48, 36}},
      {true, 3, {0, 4}, {10, 4}, {54, 53, 63, 73, 83, 93, 81, 70, 58, 46, 45}},
  };
  for (const Case& k : cases) {
    PathFinder f = PathFinder::create(W, H, k.weight);
    const auto r = k.flat ? f.find_path(k.start.col, k.start.row, k.goal.col, k.goal.row, flat)
                          : f.find_path(k.start.col, k.start.row, k.goal.col, k.goal.row, uneven);
    EXPECT_EQ(V(r.begin(), r.end()), k.route)
        << k.flat << " " << k.weight << " from " << k.start.col << "," << k.start.row;
  }
}

// A grid asked the same searches again, in another order and past the point where it drops the
// routes it keeps, answers each as a grid that keeps none: the route and its length, hover or
// not, goals off the grid too.
TEST(Path16402, RepeatedSearchesAnswerAsFreshOnes) {
  Grid16402 kept = Grid16402::create(A(), shipped_costs());
  Grid16402 plain = Grid16402::create(A(), shipped_costs());
  for (Grid16402* g : {&kept, &plain}) g->refresh({{9000, 9000, 1400}}, {1, 1});
  Below below{11};
  struct Ask {
    Cell start, goal;
    bool hover;
  };
  std::vector<Ask> asks;
  // Families of searches a key must tell apart: the other hover, a goal or a start a row on or a
  // column on.
  for (int q = 0; q < 180; ++q) {
    const Cell start{below(36), below(64)}, goal{below(40) - 2, below(68) - 2};
    const bool hover = below(2) == 0;
    for (const Ask& a :
         {Ask{start, goal, hover}, Ask{start, goal, !hover},
          Ask{start, {goal.col, goal.row + 1}, hover}, Ask{start, {goal.col + 1, goal.row}, hover},
          Ask{{start.col, start.row + 1}, goal, hover},
          Ask{{start.col + 1, start.row}, goal, hover}})
      asks.push_back(a);
  }
  for (int round = 0; round < 3; ++round) {
    for (std::size_t q = 0; q < asks.size(); ++q) {
      const Ask& a = asks[(q * 7 + static_cast<std::size_t>(round) * 13) % asks.size()];
      const auto got = kept.find_path(a.start.col, a.start.row, a.goal.col, a.goal.row, a.hover);
      const std::vector<std::int32_t> route(got.begin(), got.end());
      plain.memo.clear();
      const auto want = plain.find_path(a.start.col, a.start.row, a.goal.col, a.goal.row, a.hover);
      ASSERT_EQ(route, std::vector<std::int32_t>(want.begin(), want.end())) << round << " " << q;
      ASSERT_EQ(kept.finder.path_len, static_cast<std::int32_t>(route.size()));
    }
  }
}

// Searches along rows, columns and diagonals, which a grid may answer without searching, against
// a finder searching the same prices: under the shipped prices, flat ones, a heuristic heavier
// than the cheapest cell, free lanes, and boxes over the lanes; runs off the grid too.
TEST(Path16402, StraightRunsAnswerAsTheSearch) {
  const PathCosts shipped = shipped_costs();
  PathCosts flat = shipped, heavy = shipped, free_lanes = shipped;
  flat.default_ = flat.road;
  heavy.heuristic = 9;
  free_lanes.road = 0;
  free_lanes.heuristic = 0;
  struct Case {
    const char* name;
    PathCosts costs;
    std::vector<Occluder> boxes;
  } cases[] = {
      {"shipped", shipped, {}},
      {"shipped, boxes on the lanes", shipped, {{3500, 9000, 1000}, {14000, 25000, 1000}}},
      {"flat", flat, {{9000, 9000, 1400}}},
      {"heavy heuristic", heavy, {}},
      {"free lanes", free_lanes, {}},
  };
  Below below{5};
  constexpr Cell DIRS[8] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}, {-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
  for (const Case& k : cases) {
    Grid16402 grid = Grid16402::create(A(), k.costs);
    grid.refresh(k.boxes, {1, 1});
    int straight = 0;  // routes that are one straight run, so that the sweep meets them
    for (int q = 0; q < 1500; ++q) {
      // Starts on the lanes half the time, where the cheapest cells are.
      const Cell start{below(2) == 0 ? below(36) : 5 + below(4) + 25 * below(2), below(64)};
      const Cell d = DIRS[below(8)];
      const std::int32_t n = below(3) == 0 ? below(40) : 1 + below(6);
      const Cell goal{start.col + d.col * n, start.row + d.row * n};
      const bool hover = below(2) == 0;
      const auto got = grid.find_path(start.col, start.row, goal.col, goal.row, hover);
      const std::vector<std::int32_t> route(got.begin(), got.end());
      ASSERT_EQ(grid.finder.path_len, static_cast<std::int32_t>(route.size()));
      PathFinder plain = PathFinder::create(36, 64, k.costs.heuristic);
      const auto want = plain.find_path(
          start.col, start.row, goal.col, goal.row, [&](std::int32_t c, std::int32_t r) {
            return cell_cost_for(grid.terrain, grid.occlusion, c, r, hover);
          });
      ASSERT_EQ(route, std::vector<std::int32_t>(want.begin(), want.end()))
          << k.name << " " << q << ": " << start.col << "," << start.row << " to " << goal.col
          << "," << goal.row << (hover ? " hovering" : "");
      bool run = n > 0 && static_cast<std::int32_t>(route.size()) == n;
      for (std::int32_t j = 0; run && j < n; ++j)
        run = route[static_cast<std::size_t>(j)] == idx(goal.col - d.col * j, goal.row - d.row * j);
      straight += run ? 1 : 0;
    }
    EXPECT_GT(straight, 100) << k.name;
  }
}

// A straight run over a few cells dearer than the least is still the only cheapest route while
// they add less than a detour's two diagonals (straight) or two straight steps (diagonal) would:
// the grid answers it without a search, and as the search where a detour may tie or win. Flat
// prices of 5 and a heuristic of 5, clear of the river.
TEST(Path16402, RunsOverAFewDearCellsAnswerAsTheSearch) {
  PathCosts flat = shipped_costs();
  flat.default_ = flat.road = flat.heuristic = 5;
  struct Dear {
    Cell at;
    std::int32_t price;
  };
  struct Case {
    const char* name;
    std::vector<Dear> dear;
    Cell start, goal;
    bool straight;  // the run is the only cheapest route
  } cases[] = {
      {"a row, one cell at 8", {{{8, 10}, 8}}, {5, 10}, {12, 10}, true},
      {"a row, one cell at 9: a detour ties", {{{8, 10}, 9}}, {5, 10}, {12, 10}, false},
      {"a row, one cell at 12: a detour wins", {{{8, 10}, 12}}, {5, 10}, {12, 10}, false},
      {"a row leftward, two cells at 6", {{{9, 12}, 6}, {{7, 12}, 6}}, {12, 12}, {5, 12}, true},
      {"a row, two cells at 7", {{{9, 12}, 7}, {{7, 12}, 7}}, {12, 12}, {5, 12}, false},
      {"a column, the goal at 8", {{{10, 12}, 8}}, {10, 5}, {10, 12}, true},
      {"a column upward, one cell at 8 by the start", {{{10, 11}, 8}}, {10, 12}, {10, 5}, true},
      {"a diagonal, one cell at 7", {{{7, 7}, 7}}, {5, 5}, {10, 10}, true},
      {"a diagonal, one cell at 8", {{{7, 7}, 8}}, {5, 5}, {10, 10}, false},
      {"a diagonal up, two cells at 6", {{{14, 17}, 6}, {{16, 15}, 6}}, {12, 19}, {17, 14}, true},
      {"a diagonal, two cells at 7", {{{7, 7}, 7}, {{8, 8}, 7}}, {5, 5}, {10, 10}, false},
  };
  for (const Case& k : cases) {
    Grid16402 grid = Grid16402::create(A(), flat);
    for (const Dear& d : k.dear)
      grid.terrain.costs[static_cast<std::size_t>(idx(d.at.col, d.at.row))] = d.price;
    const auto got = grid.find_path(k.start.col, k.start.row, k.goal.col, k.goal.row, false);
    const std::vector<std::int32_t> route(got.begin(), got.end());
    PathFinder plain = PathFinder::create(36, 64, flat.heuristic);
    const auto want = plain.find_path(
        k.start.col, k.start.row, k.goal.col, k.goal.row, [&](std::int32_t c, std::int32_t r) {
          return cell_cost_for(grid.terrain, grid.occlusion, c, r, false);
        });
    EXPECT_EQ(route, std::vector<std::int32_t>(want.begin(), want.end())) << k.name;
    if (!k.straight) continue;
    // Goal first, without the start.
    const std::int32_t dc = (k.goal.col > k.start.col) - (k.goal.col < k.start.col);
    const std::int32_t dr = (k.goal.row > k.start.row) - (k.goal.row < k.start.row);
    std::vector<std::int32_t> run;
    for (Cell c = k.goal; c != k.start; c = {c.col - dc, c.row - dr})
      run.push_back(idx(c.col, c.row));
    EXPECT_EQ(route, run) << k.name;
  }
}

// A grid searches its own price tables, leaving out the refusal and overflow tests where the
// table allows it: under tables that do not, each search must answer, or fault, as a finder asking
// the same prices cell by cell. Water refused, a heuristic above the cheapest price, and
// boxes dear enough that a step's price or a sum leaves i32.
TEST(Path16402, SearchesUnderEveryTableAnswerAsTheCellPrices) {
  PathCosts refused = shipped_costs(), heavy = shipped_costs(), dear = shipped_costs(),
            dearer = shipped_costs();
  refused.water = refused.hover_water = NOT_ENTERABLE;
  heavy.heuristic = 7;
  dear.building = 1 << 27;
  dearer.building = 1 << 28;
  const std::vector<Occluder> boxes = {
      {3500, 9000, 1000}, {14000, 25000, 1000}, {9000, 9000, 1400}};
  struct Case {
    const char* name;
    PathCosts costs;
    bool faults;
  } cases[] = {{"shipped", shipped_costs(), false},
               {"refused water", refused, false},
               {"heavy heuristic", heavy, false},
               {"dear boxes", dear, true},
               {"dearer boxes", dearer, true}};
  Below below{17};
  for (const Case& k : cases) {
    Grid16402 grid = Grid16402::create(A(), k.costs);
    grid.refresh(boxes, {1, 1});
    int faults = 0;
    for (int q = 0; q < 400; ++q) {
      // Near the boxes half the time, so that searches step into them.
      const Cell start =
          below(2) == 0 ? Cell{below(36), below(64)} : Cell{3 + below(16), 14 + below(10)};
      const Cell goal{below(36), below(64)};
      const bool hover = below(2) == 0;
      PathFinder plain = PathFinder::create(36, 64, k.costs.heuristic);
      const auto rule = [&](std::int32_t c, std::int32_t r) {
        return cell_cost_for(grid.terrain, grid.occlusion, c, r, hover);
      };
      bool grid_faults = false, plain_faults = false;
      std::vector<std::int32_t> got, want;
      try {
        const auto r = grid.find_path(start.col, start.row, goal.col, goal.row, hover);
        got.assign(r.begin(), r.end());
      } catch (const Fault&) {
        grid_faults = true;
      }
      try {
        const auto r = plain.find_path(start.col, start.row, goal.col, goal.row, rule);
        want.assign(r.begin(), r.end());
      } catch (const Fault&) {
        plain_faults = true;
      }
      ASSERT_EQ(grid_faults, plain_faults) << k.name << " " << q;
      ASSERT_EQ(got, want) << k.name << " " << q << ": " << start.col << "," << start.row << " to "
                           << goal.col << "," << goal.row << (hover ? " hovering" : "");
      faults += plain_faults ? 1 : 0;
    }
    // Searches that meet the dear boxes fault on a sum, the dearer ones on a step's price.
    if (k.faults) {
      EXPECT_GT(faults, 10) << k.name;
    } else {
      EXPECT_EQ(faults, 0) << k.name;
    }
  }
}

TEST(Path16402, ReplanTest) {
  const std::vector<std::int32_t> prev = {0, 50, 0, 50};
  const std::vector<std::int32_t> now = {50, 50, 0, 0};
  using V = std::vector<std::int32_t>;
  struct Case {
    V route, fresh;
    bool want;
  } cases[] = {
      {{}, {}, true},        // an empty kept route always replans
      {{0}, {}, true},       // cell 0 newly covered on the route
      {{1, 2}, {}, false},   // covered before and after; never covered
      {{2}, {3}, true},      // cell 3 newly freed on the fresh route
      {{2}, {0, 1}, false},  // freeing matters only on the fresh route
      {{9}, {9}, false},     // beyond the grids
  };
  for (const Case& k : cases)
    EXPECT_EQ(path_touches_changed_occlusion(prev, now, k.route, k.fresh), k.want);
}

TEST(Path16402, GridLifecycle) {
  const PathCosts c = shipped_costs();
  Grid16402 grid = Grid16402::create(A(), c);
  EXPECT_EQ(grid.epochs, (std::array<std::uint32_t, 2>{Grid16402::NEVER, Grid16402::NEVER}));
  EXPECT_FALSE(grid.cur);
  const std::vector<Occluder> one = {{9000, 9000, 1400}}, two = {{4000, 4000, 500}};
  grid.refresh(one, {3, 4});
  EXPECT_FALSE(grid.frees);  // a box only added
  grid.refresh(two, {5, 6});
  EXPECT_TRUE(grid.frees);  // the first box gone
  EXPECT_EQ(grid.cur, two);
  EXPECT_EQ(grid.prev, one);
  EXPECT_EQ(grid.prev_occlusion, occlusion(36, 64, one, 50));
  EXPECT_EQ(grid.occlusion, occlusion(36, 64, two, 50));
  const GridSaved saved = grid.saved();
  EXPECT_EQ(saved, (GridSaved{{5, 6}, two, one}));
  const Grid16402 back = Grid16402::from_saved(A(), c, saved);
  EXPECT_EQ(back.occlusion, grid.occlusion);
  EXPECT_EQ(back.prev_occlusion, grid.prev_occlusion);
  EXPECT_EQ(back.epochs, grid.epochs);
  EXPECT_TRUE(back.frees);
  // A saved grid without occluders loads with all-zero occlusion.
  const Grid16402 bare = Grid16402::from_saved(A(), c, GridSaved{{1, 1}, std::nullopt, two});
  EXPECT_EQ(bare.occlusion, std::vector<std::int32_t>(36 * 64, 0));
  EXPECT_EQ(bare.prev_occlusion, occlusion(36, 64, two, 50));
  EXPECT_TRUE(bare.frees);
  // Boxes kept and one added free nothing.
  Grid16402 more =
      Grid16402::from_saved(A(), c, GridSaved{{1, 1}, std::vector{one[0], two[0]}, two});
  EXPECT_FALSE(more.frees);
  more.refresh(one, {2, 2});
  EXPECT_TRUE(more.frees);
  more.refresh(one, {3, 3});
  EXPECT_FALSE(more.frees);

  // Underground the river is dear and the lanes are no cheaper: a straight diagonal-free walk.
  TunnelGrid tunnel = TunnelGrid::create(A(), c);
  const std::vector<Cell> under = walk(tunnel.find_path(12, 20, 12, 26), {12, 20});
  EXPECT_EQ(under.size(), 6u);
  EXPECT_EQ(under.back(), (Cell{12, 26}));
}

}  // namespace

}  // namespace path16402_test
