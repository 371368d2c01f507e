#include "movement/path16402.hpp"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <mutex>

#include "movement/move16402.hpp"

namespace skirmosim::path16402 {

Occluder occluder_of(const Shape& shape, std::int32_t radius) {
  const Vec2 c = fixed::native(path::shape_centre(shape));
  return {c.x, c.y, radius / fixed::SUBTILE_PER_MILLITILE};
}

using fixed::add;
using fixed::mul;
using fixed::sub;

namespace {

std::size_t cells_of(std::int32_t width, std::int32_t height) {
  require(width >= 0 && height >= 0, "a path grid of negative size");
  return static_cast<std::size_t>(mul(width, height));
}

std::size_t at(std::int32_t width, std::int32_t col, std::int32_t row) {
  return static_cast<std::size_t>(add(mul(row, width), col));
}

// As the replan test reads a freed cell.
bool frees_a_cell(std::span<const std::int32_t> prev, std::span<const std::int32_t> now) {
  const std::size_t n = std::min(prev.size(), now.size());
  for (std::size_t i = 0; i < n; ++i)
    if (prev[i] > 0 && now[i] == 0) return true;
  return false;
}

// The grid's rule: each cell's price read from its table in the finder's layout.
template <bool PLAIN>
struct Priced {
  static constexpr bool plain = PLAIN;
  std::int32_t stride;
  const std::int32_t* table;
  std::int32_t operator()(std::int32_t c, std::int32_t r) const {
    return table[(r + 1) * stride + c + 1];
  }
  std::int32_t operator()(std::int32_t, std::int32_t, std::ptrdiff_t i) const { return table[i]; }
};

}  // namespace

// ---- PathFinder -----------------------------------------------------------------------------

PathFinder PathFinder::create(std::int32_t width, std::int32_t height, std::int32_t weight) {
  const std::size_t n = cells_of(width, height);
  PathFinder p;
  p.width = width;
  p.height = height;
  p.weight = weight;
  p.stride = add(mul(width, 2), 1);
  const std::size_t framed = cells_of(p.stride, add(height, 2));
  p.nodes.assign(framed, Node{});
  p.heap.assign(n + 1, Entry{});
  p.heap[0].key = std::numeric_limits<std::int32_t>::min();
  p.mark.assign(framed, BORDER);
  for (std::int32_t row = 0; row < height; ++row)
    std::fill_n(p.mark.begin() + p.at(0, row), width, Mark{0});
  p.path.assign(n, 0);
  return p;
}

// The table of a grid's size and weight, or none when a weighted value would overflow.
static std::shared_ptr<const std::vector<std::int32_t>> heuristic_table(std::int32_t width,
                                                                        std::int32_t height,
                                                                        std::int32_t weight,
                                                                        std::int32_t stride) {
  if (width == 0 || height == 0) return nullptr;
  // Every weighted value lies between zero and the far corner's, so the corner tells whether
  // any would overflow.
  const std::int64_t far = std::int64_t{STRAIGHT} * std::max(width, height) +
                           std::int64_t{DIAGONAL - STRAIGHT} * std::min(width, height);
  const std::int64_t far_weighted = far * weight;
  if (far_weighted < std::numeric_limits<std::int32_t>::min() ||
      far_weighted > std::numeric_limits<std::int32_t>::max())
    return nullptr;
  const std::int32_t cols = stride;
  // A framed row and column ahead of the entries, so that a search's table shifted to its goal
  // starts inside the table (see `PathFinder::Run`).
  const std::ptrdiff_t lead = std::ptrdiff_t{stride} + 1;
  auto table = std::make_shared<std::vector<std::int32_t>>(
      static_cast<std::size_t>(lead) +
          static_cast<std::size_t>(cols) * static_cast<std::size_t>(2 * height - 1),
      0);
  std::vector<std::int32_t> half(static_cast<std::size_t>(width));
  for (std::int32_t dr = 0; dr < height; ++dr) {
    // The row dr below the goal, columns to its right; the rest mirror it.
    for (std::int32_t dc = 0; dc < width; ++dc)
      half[static_cast<std::size_t>(dc)] =
          (STRAIGHT * std::max(dc, dr) + (DIAGONAL - STRAIGHT) * std::min(dc, dr)) * weight;
    for (const std::int32_t r : {height - 1 + dr, height - 1 - dr}) {
      std::int32_t* const out = table->data() + lead + static_cast<std::ptrdiff_t>(r) * cols;
      std::copy(half.begin(), half.end(), out + width - 1);
      std::reverse_copy(half.begin() + 1, half.end(), out);
    }
  }
  return table;
}

void PathFinder::build_heuristic() {
  h_built = true;
  // The table depends on the size and weight alone, which most battles share: made once and
  // kept for the next finder alike. A few are kept, the latest last.
  struct Kept {
    std::int32_t width, height, weight;
    std::shared_ptr<const std::vector<std::int32_t>> table;
  };
  static std::mutex lock;
  static std::vector<Kept> kept;
  constexpr std::size_t KEPT = 4;
  {
    const std::lock_guard<std::mutex> hold(lock);
    for (const Kept& k : kept)
      if (k.width == width && k.height == height && k.weight == weight) {
        h_table = k.table;
        h_data = h_table ? h_table->data() : nullptr;
        return;
      }
  }
  h_table = heuristic_table(width, height, weight, stride);
  h_data = h_table ? h_table->data() : nullptr;
  const std::lock_guard<std::mutex> hold(lock);
  if (kept.size() >= KEPT) kept.erase(kept.begin());
  kept.push_back({width, height, weight, h_table});
}

std::int32_t PathFinder::pop_min() {
  require(heap_len > 0, "pop from an empty path heap");
  Run run(*this);
  const std::int32_t top = run.pop();
  run.keep(*this);
  return top;
}

void PathFinder::reset_search(std::int32_t goal_col, std::int32_t goal_row) {
  goal = {goal_col, goal_row};
  heap_len = 0;
  if (!h_built) build_heuristic();
  // g and parent are read only for cells the search has reached, each written when reached;
  // the marks of the last search all lie below the new base.
  const std::uint64_t span = heap.size() + 1;
  if (std::uint64_t{base} + 2 * span >= BORDER) {
    for (Mark& m : mark)
      if (m != BORDER) m = 0;
    base = 1;
  } else {
    base += static_cast<Mark>(span);
  }
}

std::span<const std::int32_t> PathFinder::trace(std::int32_t goal_index) {
  path_len = 0;
  for (std::int32_t c = goal_index; nodes[static_cast<std::size_t>(c)].parent != -1;
       c = nodes[static_cast<std::size_t>(c)].parent) {
    require(path_len < static_cast<std::int32_t>(path.size()), "a path longer than its grid");
    // Back from the framed index to the grid's.
    const std::int32_t row = c / stride - 1;
    path[static_cast<std::size_t>(path_len++)] = row * width + (c - (row + 1) * stride - 1);
  }
  return {path.data(), static_cast<std::size_t>(path_len)};
}

// ---- prices ---------------------------------------------------------------------------------

std::int32_t cell_cost_for(const TerrainGrid& terrain, std::span<const std::int32_t> occlusion,
                           std::int32_t col, std::int32_t row, bool hover) {
  if (col < 0 || row < 0 || col >= terrain.width || row >= terrain.height) return NOT_ENTERABLE;
  const std::size_t i = at(terrain.width, col, row);
  if (terrain.water.at(i) != 0) return hover ? terrain.hover_water_price : terrain.costs[i];
  return std::max(terrain.costs[i], occlusion[i]);
}

// Inline in the underground search, which asks it of every cell it reaches.
[[gnu::always_inline]] static inline std::int32_t spawn_cost(const TerrainGrid& terrain,
                                                             const PathCosts& costs,
                                                             std::int32_t col, std::int32_t row) {
  if (col < 0 || row < 0 || col >= terrain.width || row >= terrain.height) return NOT_ENTERABLE;
  const std::size_t i = at(terrain.width, col, row);
  return terrain.water.at(i) != 0 ? terrain.costs[i] : costs.default_;
}

std::int32_t cell_cost_spawn_pathfind(const TerrainGrid& terrain, const PathCosts& costs,
                                      std::int32_t col, std::int32_t row) {
  return spawn_cost(terrain, costs, col, row);
}

std::vector<std::int32_t> occlusion(std::int32_t width, std::int32_t height,
                                    std::span<const Occluder> occluders, std::int32_t price) {
  std::vector<std::int32_t> grid(cells_of(width, height), 0);
  const std::int32_t w = mul(CELL, width), h = mul(CELL, height);
  // Rounded up to a cell line: 500 stays, 501 becomes 1000.
  auto snap = [](std::int32_t v) { return add(mul(CELL, sub(v, 1) / CELL), CELL); };
  for (const Occluder& o : occluders) {
    const std::int32_t cx = snap(o.x), cy = snap(o.y);
    const std::int32_t lo_x = sub(cx, o.r), lo_y = sub(cy, o.r);
    const std::int32_t hi_x = add(cx, o.r), hi_y = add(cy, o.r);
    if (lo_x < 0 || lo_y < 0 || hi_x >= w || hi_y >= h) continue;
    for (std::int32_t row = lo_y / CELL; row <= (hi_y - 1) / CELL; ++row)
      for (std::int32_t col = lo_x / CELL; col <= (hi_x - 1) / CELL; ++col) {
        std::int32_t& cell = grid[at(width, col, row)];
        cell = std::max(cell, price);
      }
  }
  return grid;
}

// The body of `choose_goal_cell`, inline in the goal memo's one full answer: a call there would
// pass its eight arguments again.
[[gnu::always_inline]] static inline std::optional<std::pair<std::int32_t, std::int32_t>>
goal_cell_in_full(const TerrainGrid& terrain, std::span<const std::int32_t> occlusion, Vec2 mover,
                  Vec2 target, std::int32_t reach, bool avoid_buildings,
                  std::int32_t building_price, bool water_demoted) {
  // Quotients of CELL: none of these sums can leave the i32 range.
  const std::int32_t k = reach / CELL + 1;
  const std::int32_t tc = target.x / CELL, tr = target.y / CELL;
  const std::int32_t c0 = std::max(0, tc - k), c1 = std::min(terrain.width - 1, tc + k);
  const std::int32_t r0 = std::max(0, tr - k), r1 = std::min(terrain.height - 1, tr + k);
  if (c0 > c1 || r0 > r1) return std::nullopt;
  // Asked only to break a tie between two columns, which few questions meet.
  const auto left_half = [&] { return mover.x < std::int64_t{CELL / 2} * terrain.width; };
  const std::int64_t reach2 = std::int64_t{reach} * reach;
  std::optional<std::pair<std::int32_t, std::int32_t>> best;
  int best_category = 0;
  std::int32_t best_d2 = 0;
  // Within a reach whose square does not saturate, each row's cells in reach form one run of
  // columns, found from the row's offset alone; a longer reach tests every cell.
  const bool runs = std::abs(std::int64_t{reach}) <= move16402::SAT_COMPONENT;
  // The first and the last cell whose centre lies at or past `lo` and at or before `hi`, each
  // pulled into [first, last], or lo > hi. The cells are counted from zero, so a bound below
  // zero is answered without a division, and the rest divide unsigned: each bound lies within
  // the reach of an i32, so at or above zero it fits 32 bits.
  const auto centres = [](std::int64_t lo, std::int64_t hi, std::int32_t first,
                          std::int32_t last) -> std::pair<std::int32_t, std::int32_t> {
    const std::int64_t a = lo - CELL / 2, b = hi - CELL / 2;
    if (b < 0) return {1, 0};
    const std::int32_t from =
        a <= 0 ? first
               : std::max(first, static_cast<std::int32_t>(
                                     (static_cast<std::uint32_t>(a) + (CELL - 1)) / CELL));
    return {from, std::min(last, static_cast<std::int32_t>(static_cast<std::uint32_t>(b) / CELL))};
  };
  // The run of the row's columns in reach, or lo > hi.
  const auto run_of = [&](std::int32_t row) -> std::pair<std::int32_t, std::int32_t> {
    if (!runs) return {c0, c1};
    const std::int64_t dy = std::int64_t{row} * CELL + CELL / 2 - target.y;
    const std::int64_t rest = reach2 - dy * dy;
    if (rest < 0) return {1, 0};
    const auto m = static_cast<std::int64_t>(fixed::isqrt(rest));
    // Centres col * CELL + CELL / 2 within m of target.x.
    return centres(std::int64_t{target.x} - m, std::int64_t{target.x} + m, c0, c1);
  };
  // A cell of the box lies on the grid, whose cells are counted in i32.
  const auto box_at = [&](std::int32_t col, std::int32_t row) {
    return static_cast<std::size_t>(row * terrain.width + col);
  };
  const auto category_of = [&](std::size_t i) {
    if (water_demoted && terrain.water[i] != 0) return 1;
    if (avoid_buildings && occlusion[i] >= building_price) return 1;
    return 2;
  };
  // A full-category cell beats every demoted one, and within a row the distance to the mover
  // grows with the column's distance from it: each row needs only its full cell nearest the
  // mover, the scan order breaking ties. This holds while no distance to the mover saturates.
  const std::int64_t x_lo = std::int64_t{c0} * CELL + CELL / 2;
  const std::int64_t x_hi = std::int64_t{c1} * CELL + CELL / 2;
  const std::int64_t y_lo = std::int64_t{r0} * CELL + CELL / 2;
  const std::int64_t y_hi = std::int64_t{r1} * CELL + CELL / 2;
  constexpr std::int64_t UNSATURATED = 32000;  // two squares of it stay below the i32 maximum
  // With the box's first centre at most its last, both lie within UNSATURATED of the mover when
  // the first is not below it by more and the last not above it by more.
  if (runs && x_lo - mover.x >= -UNSATURATED && x_hi - mover.x <= UNSATURATED &&
      y_lo - mover.y >= -UNSATURATED && y_hi - mover.y <= UNSATURATED) {
    // Inside the box a coordinate is at least the first centre, so it divides unsigned.
    const auto mid_cell = [](std::int32_t v) {
      return static_cast<std::int32_t>(static_cast<std::uint32_t>(v - CELL / 2) / CELL);
    };
    // The mover's column (the last centre at or left of it) and its row, each clamped to one
    // short of the box's first and to its last; inside the box the offset is not negative.
    const std::int32_t nearest = mover.x < x_lo ? c0 - 1 : mover.x >= x_hi ? c1 : mid_cell(mover.x);
    const std::int64_t dx_min = mover.x < x_lo   ? x_lo - mover.x
                                : mover.x > x_hi ? mover.x - x_hi
                                                 : 0;
    // The column an outward walk takes first in any row whose run holds it: the runs lie in
    // the box, so clamping to the box keeps the walk's first pick in every run.
    std::int32_t pref = nearest < c0 ? c0 : c1;
    if (nearest >= c0 && nearest < c1) {
      const std::int32_t dl = mover.x - (nearest * CELL + CELL / 2);
      const std::int32_t dr = (nearest + 1) * CELL + CELL / 2 - mover.x;
      pref = dl < dr || (dl == dr && left_half()) ? nearest : nearest + 1;
    }
    const std::int64_t pref_dx = std::int64_t{pref} * CELL + CELL / 2 - target.x;
    // Rows are taken nearest the mover first, so that a row whose closest conceivable cell is
    // already farther than the best ends its side; equal distances go to the lower row, the
    // winner of the scan from r0 up.
    const auto row_dy = [&](std::int32_t row) {
      return std::abs(std::int64_t{row} * CELL + CELL / 2 - mover.y);
    };
    // Only rows whose centre lies within reach of the target's height hold a cell in reach.
    const std::int64_t reach_abs = std::abs(std::int64_t{reach});
    const auto [first_row, last_row] =
        centres(std::int64_t{target.y} - reach_abs, std::int64_t{target.y} + reach_abs, r0, r1);
    if (first_row > last_row) return std::nullopt;
    std::int32_t down = std::clamp(mover.y < y_lo    ? r0 - 1
                                   : mover.y >= y_hi ? r1
                                                     : mid_cell(mover.y),
                                   first_row - 1, last_row);
    std::int32_t up = down + 1;
    // No distance to the mover saturates here, nor does a difference overflow.
    const auto mover_d2 = [&](std::int32_t col, std::int32_t cy) {
      const std::int32_t dx = col * CELL + CELL / 2 - mover.x, dy = cy - mover.y;
      return dx * dx + dy * dy;
    };
    // With no full cell anywhere every row is scanned whole, and the answer is the demoted cell
    // nearest the mover: each row's first cell taken (the outward order breaks ties as the scan
    // below would), and between rows the nearer, then the lower.
    std::optional<std::pair<std::int32_t, std::int32_t>> demoted;
    std::int32_t demoted_d2 = 0;
    while (down >= first_row || up <= last_row) {
      const bool take_down = up > last_row || (down >= first_row && row_dy(down) <= row_dy(up));
      const std::int32_t row = take_down ? down : up;
      const std::int64_t dy = row_dy(row);
      // Rows come nearest first from both sides, so once this row's closest conceivable cell is
      // farther than the best, every row left is.
      if (best && dy * dy + dx_min * dx_min > best_d2) break;
      if (take_down) {
        --down;
      } else {
        ++up;
      }
      const std::int32_t cy = row * CELL + CELL / 2;
      // A full cell at the first pick answers the row without its run's ends.
      const std::int64_t ty = std::int64_t{cy} - target.y;
      if (pref_dx * pref_dx + ty * ty <= reach2 && category_of(box_at(pref, row)) == 2) {
        const std::int32_t d2 = mover_d2(pref, cy);
        if (!best || d2 < best_d2 || (d2 == best_d2 && row < best->second)) {
          best = std::pair{pref, row};
          best_d2 = d2;
        }
        continue;
      }
      const auto [lo, hi] = run_of(row);
      if (lo > hi) continue;
      // Columns outward from the mover: left at or below it, right above it.
      std::int32_t left = std::clamp(nearest, lo - 1, hi), right = std::max(left + 1, lo);
      if (nearest >= hi) right = hi + 1;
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
          take_left = dl < dr || (dl == dr && left_half());
        }
        const std::int32_t col = take_left ? left-- : right++;
        if (first < 0) first = col;
        if (category_of(box_at(col, row)) != 2) continue;
        const std::int32_t d2 = mover_d2(col, cy);
        if (!best || d2 < best_d2 || (d2 == best_d2 && row < best->second)) {
          best = std::pair{col, row};
          best_d2 = d2;
        }
        break;
      }
      if (!best && first >= 0) {
        const std::int32_t d2 = mover_d2(first, cy);
        if (!demoted || d2 < demoted_d2 || (d2 == demoted_d2 && row < demoted->second)) {
          demoted = std::pair{first, row};
          demoted_d2 = d2;
        }
      }
    }
    return best ? best : demoted;
  }
  const bool from_left = left_half();
  for (std::int32_t row = r0; row <= r1; ++row) {
    const auto [lo, hi] = run_of(row);
    for (std::int32_t n = 0; n <= hi - lo; ++n) {
      const std::int32_t col = from_left ? lo + n : hi - n;
      const Vec2 centre{col * CELL + CELL / 2, row * CELL + CELL / 2};
      if (!runs && move16402::saturating_len2(centre.sub(target)) > reach2) continue;
      const int category = category_of(box_at(col, row));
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

std::optional<std::pair<std::int32_t, std::int32_t>> choose_goal_cell(
    const TerrainGrid& terrain, std::span<const std::int32_t> occlusion, Vec2 mover, Vec2 target,
    std::int32_t reach, bool avoid_buildings, std::int32_t building_price, bool water_demoted) {
  return goal_cell_in_full(terrain, occlusion, mover, target, reach, avoid_buildings,
                           building_price, water_demoted);
}

// ---- the goal memo ---------------------------------------------------------------------------

namespace {

// Within this of the mover on each axis, no squared distance to a cell saturates: two squares of
// it stay below the i32 maximum.
constexpr std::int64_t UNSATURATED = 32000;
// The widest ground an anchor is trusted over, and the narrowest worth keeping.
constexpr std::int64_t RANGE_MOST = std::int64_t{1} << 20;
constexpr std::int64_t RANGE_LEAST = 16;
// Full answers given to a question before its first anchoring, most targets being held only a
// tick or two; and after an anchoring failed, before the next try.
constexpr std::uint8_t FIRST_WAIT = 3;
constexpr std::uint8_t WAIT = 4;
// The longest reach anchored. An anchoring reads every cell in reach, some 3 (reach / CELL)^2 of
// them, but its box is bounded by the rivals beside the answer, which a longer reach does not
// hold off: past six cells it costs more than the full answers it spares before the mover leaves
// the box.
constexpr std::int64_t ANCHOR_REACH_MOST = 6 * CELL;

std::int64_t d2_of(std::int64_t cx, std::int64_t cy, Vec2 p) {
  const std::int64_t dx = cx - p.x, dy = cy - p.y;
  return dx * dx + dy * dy;
}

}  // namespace

std::optional<std::pair<std::int32_t, std::int32_t>> GoalMemo::anchor(
    Entry& e, const TerrainGrid& terrain, std::span<const std::int32_t> occlusion, Vec2 mover) {
  const Vec2 target = e.target;
  const std::int32_t reach = e.reach;
  e.anchored = false;
  const auto in_full = [&] {
    e.wait = WAIT;
    return choose_goal_cell(terrain, occlusion, mover, target, reach, e.avoid_buildings,
                            e.building_price, e.water_demoted);
  };
  // Within this reach no squared distance to the target saturates below the reach's square, so
  // the exact test answers as the saturating one.
  if (std::abs(std::int64_t{reach}) > move16402::SAT_COMPONENT) return in_full();
  if (std::abs(std::int64_t{reach}) > ANCHOR_REACH_MOST) return in_full();
  // The box, the reach test and the categories of `choose_goal_cell`.
  const std::int32_t k = reach / CELL + 1;
  const std::int32_t tc = target.x / CELL, tr = target.y / CELL;
  const std::int32_t c0 = std::max(0, tc - k), c1 = std::min(terrain.width - 1, tc + k);
  const std::int32_t r0 = std::max(0, tr - k), r1 = std::min(terrain.height - 1, tr + k);
  const std::int64_t reach2 = std::int64_t{reach} * reach;
  // Each cell in reach with its category; the best category seen. Room for every cell of the
  // box is made first, and the cells written through locals: a store to a cell could alias the
  // entry's flags and the arrays' ends.
  if (c0 <= c1 && r0 <= r1) {
    const auto box = static_cast<std::size_t>(c1 - c0 + 1) * static_cast<std::size_t>(r1 - r0 + 1);
    if (taking.size() < box) taking.resize(box);
  }
  Taking* const out = taking.data();
  std::size_t taken = 0;
  const bool water_demoted = e.water_demoted, avoid_buildings = e.avoid_buildings;
  const std::int32_t building_price = e.building_price;
  const std::uint8_t* const water = terrain.water.data();
  const std::int32_t* const occluded = occlusion.data();
  int top = 0;
  for (std::int32_t row = r0; row <= r1; ++row) {
    const std::int64_t cy = std::int64_t{row} * CELL + CELL / 2;
    const std::int64_t rest = reach2 - (cy - target.y) * (cy - target.y);
    if (rest < 0) continue;
    const std::size_t at_row =
        static_cast<std::size_t>(row) * static_cast<std::size_t>(terrain.width);
    for (std::int32_t col = c0; col <= c1; ++col) {
      const std::int64_t cx = std::int64_t{col} * CELL + CELL / 2;
      if ((cx - target.x) * (cx - target.x) > rest) continue;
      const std::size_t i = at_row + static_cast<std::size_t>(col);
      const int category =
          (water_demoted && water[i] != 0) || (avoid_buildings && occluded[i] >= building_price)
              ? 1
              : 2;
      top = std::max(top, category);
      out[taken++] = {static_cast<std::int32_t>(cx), static_cast<std::int32_t>(cy), category};
    }
  }
  if (top == 0) {
    // Nothing takes part, whoever asks.
    e.cell.reset();
    e.anchored = true;
    return std::nullopt;
  }
  // The nearest cell of the best category, which must be strictly nearest with no distance
  // saturating: the scan order then plays no part.
  std::int64_t best_d2 = -1;
  std::size_t best = 0;
  bool tie = false;
  constexpr std::int32_t MOST = std::numeric_limits<std::int32_t>::max();
  Vec2 lo{MOST, MOST}, hi{-MOST, -MOST};
  for (std::size_t j = 0; j < taken; ++j) {
    const Taking& t = out[j];
    if (t.category != top) continue;
    lo = {std::min(lo.x, t.x), std::min(lo.y, t.y)};
    hi = {std::max(hi.x, t.x), std::max(hi.y, t.y)};
    const std::int64_t d2 = d2_of(t.x, t.y, mover);
    if (best_d2 < 0 || d2 < best_d2) {
      best_d2 = d2;
      best = j;
      tie = false;
    } else if (d2 == best_d2) {
      tie = true;
    }
  }
  // The mover keeps every distance unsaturated while the set lies within UNSATURATED of it.
  const std::int64_t most_x = std::int64_t{lo.x} + UNSATURATED;
  const std::int64_t least_x = std::int64_t{hi.x} - UNSATURATED;
  const std::int64_t most_y = std::int64_t{lo.y} + UNSATURATED;
  const std::int64_t least_y = std::int64_t{hi.y} - UNSATURATED;
  if (tie || mover.x > most_x || mover.x < least_x || mover.y > most_y || mover.y < least_y)
    return in_full();
  const Taking& b = out[best];
  // A cell stays behind the answer while the mover keeps within r of the anchor on each axis, for
  // every r at most (lead - 1) / (2 (|dx| + |dy|)), its reach below, lead being how much farther
  // it lies from the anchor (squared). The range is the largest that leaves no more than RIVALS
  // cells of a smaller reach, and those are the rivals.
  struct Near {
    std::int64_t reach, lead;
    std::int32_t dx, dy;
  };
  std::array<Near, RIVALS + 1> near{};
  std::size_t kept = 0;
  for (std::size_t j = 0; j < taken; ++j) {
    const Taking& t = out[j];
    if (t.category != top || j == best) continue;
    const std::int64_t lead = d2_of(t.x, t.y, mover) - best_d2;
    const std::int32_t dx = t.x - b.x, dy = t.y - b.y;
    const std::int64_t cell_reach = (lead - 1) / (2 * (std::int64_t{std::abs(dx)} + std::abs(dy)));
    if (kept == near.size() && cell_reach >= near[kept - 1].reach) continue;
    std::size_t at = kept < near.size() ? kept++ : kept - 1;
    for (; at > 0 && near[at - 1].reach > cell_reach; --at) near[at] = near[at - 1];
    near[at] = {cell_reach, lead, dx, dy};
  }
  std::int64_t range = RANGE_MOST;
  if (kept == near.size()) range = std::min(range, near[RIVALS].reach);
  const std::pair<std::int32_t, std::int32_t> cell{(b.x - CELL / 2) / CELL,
                                                   (b.y - CELL / 2) / CELL};
  e.cell = cell;
  if (range < RANGE_LEAST) {
    e.wait = WAIT;
    return cell;
  }
  // The box: within the range of the anchor, and within reach of no saturation.
  const auto clamp32 = [](std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, -MOST, MOST));
  };
  e.lo = {clamp32(std::max(mover.x - range, least_x)), clamp32(std::max(mover.y - range, least_y))};
  e.hi = {clamp32(std::min(mover.x + range, most_x)), clamp32(std::min(mover.y + range, most_y))};
  // With p the mover and a the anchor, a rival stays behind while
  // lead - 2 (d . (p - a)) > 0, that is 2 (d . p) < lead + 2 (d . a).
  e.rival.fill(Rival{});
  std::size_t rivals = 0;
  for (std::size_t j = 0; j < kept && near[j].reach < range; ++j)
    e.rival[rivals++] = {near[j].dx, near[j].dy,
                         near[j].lead + 2 * (std::int64_t{near[j].dx} * mover.x +
                                             std::int64_t{near[j].dy} * mover.y)};
  e.anchored = true;
  return cell;
}

std::optional<std::pair<std::int32_t, std::int32_t>> GoalMemo::ask(
    std::size_t slot, const TerrainGrid& terrain, std::span<const std::int32_t> occlusion,
    Vec2 mover, Vec2 target, std::int32_t reach, bool avoid_buildings, std::int32_t building_price,
    bool water_demoted) {
  // One full answer below, whichever way the question goes.
  if (!off) {
    if (slot >= entries.size()) entries.resize(slot + 1);
    Entry& e = entries[slot];
    if (!(e.set && e.target == target && e.reach == reach && e.building_price == building_price &&
          e.avoid_buildings == avoid_buildings && e.water_demoted == water_demoted)) {
      // A question first asked: answered in full, and anchored if it is asked often.
      e.set = true;
      e.anchored = false;
      e.wait = FIRST_WAIT - 1;
      e.target = target;
      e.reach = reach;
      e.building_price = building_price;
      e.avoid_buildings = avoid_buildings;
      e.water_demoted = water_demoted;
    } else if (e.wait > 0) {
      --e.wait;
      e.anchored = false;
    } else {
      return anchor(e, terrain, occlusion, mover);
    }
  }
  return goal_cell_in_full(terrain, occlusion, mover, target, reach, avoid_buildings,
                           building_price, water_demoted);
}

bool path_touches_changed_occlusion(std::span<const std::int32_t> prev_occlusion,
                                    std::span<const std::int32_t> occlusion,
                                    std::span<const std::int32_t> route,
                                    std::span<const std::int32_t> fresh) {
  if (route.empty()) return true;
  const std::size_t n = std::min(prev_occlusion.size(), occlusion.size());
  auto changed = [&](std::int32_t cell, bool covered) {
    if (cell < 0 || static_cast<std::size_t>(cell) >= n) return false;
    const std::int32_t was = prev_occlusion[static_cast<std::size_t>(cell)];
    const std::int32_t now = occlusion[static_cast<std::size_t>(cell)];
    return covered ? (was == 0 && now > 0) : (was > 0 && now == 0);
  };
  return std::any_of(route.begin(), route.end(),
                     [&](std::int32_t c) { return changed(c, true); }) ||
         std::any_of(fresh.begin(), fresh.end(), [&](std::int32_t c) { return changed(c, false); });
}

// ---- the holders ----------------------------------------------------------------------------

// The terrain of an arena under the prices, which most battles share: made once and copied for
// the next grid alike. A few are kept, the latest last.
static TerrainGrid terrain_of(const Arena& arena, const PathCosts& costs) {
  struct Kept {
    Arena arena;
    PathCosts costs;
    TerrainGrid terrain;
  };
  static std::mutex lock;
  static std::vector<Kept> kept;
  constexpr std::size_t KEPT = 4;
  {
    const std::lock_guard<std::mutex> hold(lock);
    for (const Kept& k : kept)
      if (k.costs == costs && k.arena == arena) return k.terrain;
  }
  TerrainGrid made = path2026::terrain16402(arena, costs);
  const std::lock_guard<std::mutex> hold(lock);
  if (kept.size() >= KEPT) kept.erase(kept.begin());
  kept.push_back({arena, costs, made});
  return made;
}

Grid16402 Grid16402::create(const Arena& arena, const PathCosts& costs) {
  Grid16402 grid;
  grid.terrain = terrain_of(arena, costs);
  grid.occlusion.assign(cells_of(arena.cols, arena.rows), 0);
  grid.prev_occlusion = grid.occlusion;
  grid.finder = PathFinder::create(arena.cols, arena.rows, costs.heuristic);
  grid.costs = costs;
  return grid;
}

Grid16402 Grid16402::from_saved(const Arena& arena, const PathCosts& costs,
                                const GridSaved& saved) {
  Grid16402 grid = create(arena, costs);
  auto stamp = [&](const std::optional<std::vector<Occluder>>& set,
                   std::vector<std::int32_t>& out) {
    if (set) out = path16402::occlusion(arena.cols, arena.rows, *set, costs.building);
  };
  stamp(saved.cur, grid.occlusion);
  stamp(saved.prev, grid.prev_occlusion);
  grid.frees = frees_a_cell(grid.prev_occlusion, grid.occlusion);
  grid.cur = saved.cur;
  grid.prev = saved.prev;
  grid.epochs = saved.epochs;
  return grid;
}

GridSaved Grid16402::saved() const { return {epochs, cur, prev}; }

void Grid16402::refresh(std::vector<Occluder> occluders,
                        std::array<std::uint32_t, 2> fingerprints) {
  prev_occlusion = std::move(occlusion);
  prev = std::move(cur);
  occlusion = path16402::occlusion(terrain.width, terrain.height, occluders, costs.building);
  frees = frees_a_cell(prev_occlusion, occlusion);
  for (std::vector<std::int32_t>& p : prices) p.clear();
  memo.clear();
  goals.clear();
  cur = std::move(occluders);
  epochs = fingerprints;
}

void Grid16402::RouteMemo::clear() {
  slots.assign(SLOTS, Slot{});
  cells.clear();
  used = 0;
}

// Inline: the search asks it twice, and its callers are few.
[[gnu::always_inline]] inline Grid16402::RouteMemo::Slot& Grid16402::RouteMemo::find(
    std::uint64_t key) {
  if (slots.size() != SLOTS) clear();
  std::size_t at = static_cast<std::size_t>((key * 0x9e3779b97f4a7c15ull) >> 54) & (SLOTS - 1);
  while (slots[at].key != 0 && slots[at].key != key) at = (at + 1) & (SLOTS - 1);
  return slots[at];
}

// Inline: every search of a grid asks it first.
[[gnu::always_inline]] inline bool Grid16402::straight_run(
    std::int32_t start_col, std::int32_t start_row, std::int32_t goal_col, std::int32_t goal_row,
    std::span<const std::int32_t> priced, std::int32_t least) {
  const std::int32_t w = terrain.width, h = terrain.height;
  if (start_col < 0 || start_row < 0 || start_col >= w || start_row >= h) return false;
  if (goal_col < 0 || goal_row < 0 || goal_col >= w || goal_row >= h) return false;
  const std::int32_t dc = goal_col - start_col, dr = goal_row - start_row;
  const std::int32_t n = std::max(std::abs(dc), std::abs(dr));
  if (n == 0 || (dc != 0 && dr != 0 && std::abs(dc) != std::abs(dr))) return false;
  const std::int32_t across = (dc > 0 ? 1 : dc < 0 ? -1 : 0);
  const std::int32_t s = finder.stride;
  const std::int32_t framed_step = (dr > 0 ? s : dr < 0 ? -s : 0) + across;
  // Every other route between the two ends costs at least the run at the least price and
  // 8 x least more along a row or column (two diagonals in place of two straight steps, or more
  // steps), 6 x least more along a diagonal (a straight pair in place of a diagonal, or more
  // steps). While the run's cells, each step times its price above the least, add less than
  // that, the run is the only cheapest route, which the search returns.
  const bool diagonal = dc != 0 && dr != 0;
  const std::int32_t step_price = diagonal ? DIAGONAL : STRAIGHT;
  const std::int32_t spare = (diagonal ? 6 : 8) * least;
  std::int32_t extra = 0;
  for (std::int32_t k = 0, c = finder.at(goal_col, goal_row); k < n; ++k, c -= framed_step) {
    extra += step_price * (priced[static_cast<std::size_t>(c)] - least);
    if (extra >= spare) return false;
  }
  const std::int32_t step = (dr > 0 ? w : dr < 0 ? -w : 0) + across;
  const std::int32_t goal = goal_row * w + goal_col;
  // Goal first, without the start, as a search leaves it.
  std::int32_t* const out = finder.path.data();
  for (std::int32_t k = 0, c = goal; k < n; ++k, c -= step) out[k] = c;
  finder.path_len = n;
  return true;
}

std::span<const std::int32_t> Grid16402::find_path(std::int32_t start_col, std::int32_t start_row,
                                                   std::int32_t goal_col, std::int32_t goal_row,
                                                   bool hover) {
  // Priced once for each occlusion and hover: the search asks for most cells several times.
  std::vector<std::int32_t>& priced = prices[hover ? 1 : 0];
  std::int32_t& least = run_price[hover ? 1 : 0];
  const std::int32_t w = terrain.width, h = terrain.height;
  require(finder.width == w && finder.height == h, "a path finder off its terrain");
  if (priced.empty()) {
    // In the finder's framed layout, so that a search reads a cell's price at its own index.
    priced.assign(finder.mark.size(), NOT_ENTERABLE);
    std::int32_t lo = 0, hi = 0;
    const auto n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    // As cell_cost_for prices each cell, read in place while the terrain and the occlusion cover
    // the grid; a shorter one is left to its checked read.
    const bool whole =
        terrain.water.size() >= n && terrain.costs.size() >= n && occlusion.size() >= n;
    for (std::int32_t r = 0; r < h; ++r)
      for (std::int32_t c = 0; c < w; ++c) {
        const auto i =
            static_cast<std::size_t>(r) * static_cast<std::size_t>(w) + static_cast<std::size_t>(c);
        const std::int32_t p = !whole ? cell_cost_for(terrain, occlusion, c, r, hover)
                               : terrain.water[i] != 0
                                   ? (hover ? terrain.hover_water_price : terrain.costs[i])
                                   : std::max(terrain.costs[i], occlusion[i]);
        priced[static_cast<std::size_t>(finder.at(c, r))] = p;
        lo = r == 0 && c == 0 ? p : std::min(lo, p);
        hi = r == 0 && c == 0 ? p : std::max(hi, p);
      }
    // With every price at least the weight the heuristic never overestimates a step, so the
    // search closes each cell at its cheapest and returns a cheapest route; with the least price
    // above zero, a straight run at that price is the only cheapest route between its ends, as
    // every other route takes more steps or a diagonal for a straight one, at no lower price.
    // The bound keeps every sum of the search inside i32, so it could not have faulted: with the
    // heuristic never overestimating, a closed cell's g is its cheapest, at most a step per row
    // or column of the grid.
    const std::int64_t sums =
        std::int64_t{20} * (std::int64_t{hi} + finder.weight) * (std::int64_t{std::max(w, h)} + 2);
    plain_prices[hover ? 1 : 0] = lo >= 0 && finder.weight >= 0 && finder.weight <= lo &&
                                  sums <= std::numeric_limits<std::int32_t>::max();
    least = lo >= 1 && finder.weight >= 0 && finder.weight <= lo &&
                    sums <= std::numeric_limits<std::int32_t>::max()
                ? lo
                : -1;
  }
  // The finder refuses a cell off its grid before asking, so the table needs no bounds of its own.
  if (!memo_off && least >= 0 &&
      straight_run(start_col, start_row, goal_col, goal_row, priced, least))
    return {finder.path.data(), static_cast<std::size_t>(finder.path_len)};
  // Only searches between two cells of a grid of at most 2^30 cells are kept: their key is then
  // exact.
  const auto on = [&](std::int32_t c, std::int32_t r) {
    return c >= 0 && r >= 0 && c < w && r < h;
  };
  const auto n = static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h);
  const bool keyed =
      !memo_off && n <= (1u << 30) && on(start_col, start_row) && on(goal_col, goal_row);
  std::uint64_t key = 0;
  // The empty slot the key would go in, kept for the route unless the memo is cleared first.
  RouteMemo::Slot* free_slot = nullptr;
  if (keyed) {
    const auto cell = [&](std::int32_t c, std::int32_t r) {
      return static_cast<std::uint64_t>(r) * static_cast<std::uint64_t>(w) +
             static_cast<std::uint64_t>(c);
    };
    key = ((cell(start_col, start_row) * n + cell(goal_col, goal_row)) * 2 + (hover ? 1 : 0)) + 1;
    RouteMemo::Slot& slot = memo.find(key);
    if (slot.key == key) {
      std::copy_n(memo.cells.begin() + slot.first, slot.len, finder.path.begin());
      finder.path_len = static_cast<std::int32_t>(slot.len);
      return {finder.path.data(), slot.len};
    }
    free_slot = &slot;
  }
  const bool plain = plain_prices[hover ? 1 : 0] && finder.has_table();
  const std::span<const std::int32_t> route =
      plain && finder.stride == SHIPPED_STRIDE
          ? finder.find_path<SHIPPED_STRIDE>(start_col, start_row, goal_col, goal_row,
                                             Priced<true>{finder.stride, priced.data()})
      : plain ? finder.find_path(start_col, start_row, goal_col, goal_row,
                                 Priced<true>{finder.stride, priced.data()})
              : finder.find_path(start_col, start_row, goal_col, goal_row,
                                 Priced<false>{finder.stride, priced.data()});
  if (keyed) {
    if (memo.used + 1 > RouteMemo::SLOTS / 2 ||
        memo.cells.size() + route.size() > RouteMemo::CELLS) {
      memo.clear();
      free_slot = &memo.find(key);
    }
    *free_slot = {key, static_cast<std::uint32_t>(memo.cells.size()),
                  static_cast<std::uint32_t>(route.size())};
    memo.cells.insert(memo.cells.end(), route.begin(), route.end());
    ++memo.used;
  }
  return route;
}

TunnelGrid TunnelGrid::create(const Arena& arena, const PathCosts& costs) {
  return {path2026::terrain16402(arena, costs),
          PathFinder::create(arena.cols, arena.rows, costs.heuristic), costs};
}

std::span<const std::int32_t> TunnelGrid::find_path(std::int32_t start_col, std::int32_t start_row,
                                                    std::int32_t goal_col, std::int32_t goal_row) {
  return finder.find_path(
      start_col, start_row, goal_col, goal_row,
      [&](std::int32_t c, std::int32_t r) { return spawn_cost(terrain, costs, c, r); });
}

}  // namespace skirmosim::path16402
