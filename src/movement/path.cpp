/*
 * Finds routes across the arena's cell grid and moves points along them. The grid search first
 * marks cells blocked by water or by obstacles widened by the walker's radius, tries the straight
 * line, then runs A* and pulls the resulting chain of cell centres into a few long legs. Two
 * separate steppers advance a point toward a target: one keeps the fraction of a subtile between
 * calls in the caller's carry, the other works on coarser whole units and keeps nothing.
 */
#include "movement/path.hpp"

#include <algorithm>
#include <limits>
#include <queue>
#include <tuple>

namespace skirmosim::path {

using fixed::add;
using fixed::floor_div;
using fixed::mul;
using fixed::sub;

namespace {

constexpr std::int32_t STRAIGHT = 10;
constexpr std::int32_t DIAGONAL = 14;

// The cheapest cost between two cells on an empty grid: diagonals cover the shorter axis and
// straight steps the rest. For 3 columns and 5 rows that is 14 * 3 + 10 * 2 = 62. Obstacles can
// only add to it, so it never overestimates, which the search relies on for shortest paths.
std::int32_t octile(std::int32_t ac, std::int32_t ar, std::int32_t bc, std::int32_t br) {
  const std::int32_t dx = std::abs(sub(ac, bc)), dy = std::abs(sub(ar, br));
  return add(mul(DIAGONAL, std::min(dx, dy)), mul(STRAIGHT, std::max(dx, dy) - std::min(dx, dy)));
}

bool touches_water(const Arena& a, Vec2 p) {
  // Strictly inside a cell a point touches that cell alone: the common case, read directly.
  if (p.x > 0 && p.y > 0 && p.x % a.cell != 0 && p.y % a.cell != 0) {
    const std::int32_t col = p.x / a.cell, row = p.y / a.cell;
    if (col < a.cols && row < a.rows)
      return (a.cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(a.cols) +
                      static_cast<std::size_t>(col)] &
              a.bit_water) != 0;
  }
  // Points on a cell edge or beyond the grid come here, where no single cell answers for them.
  return (a.touching_bits(p) & a.bit_water) != 0;
}

Vec2 centre_of(const Arena& a, std::int32_t col, std::int32_t row) {
  return a.half_to_subtile_center(col, row);
}

}  // namespace

Vec2 Pathfinder::steer(const PathCtx&, const NavRequest&, Vec2 waypoint) const { return waypoint; }

std::vector<Vec2> Oracle2026::plan(const PathCtx&, const NavRequest&) const {
  fault("the 2026 path model has no plan of its own");
}

// Moves toward the target by step subtiles and returns the unused part of the step on arrival. The
// caller must pass the same carry on each call, or slow movement loses its fractions. For an
// offset of (3, 4), l is 1280: a step of 7 arrives with 2 left, while a step of 2 moves by (1, 1)
// and carries 13107 and 39321 in 1/65536 subtile.
Advanced advance(Vec2 from, Vec2 target, std::int32_t step, Vec2& carry) {
  using fixed::i128;
  constexpr std::int64_t ONE = 65536;
  const Vec2 d = target.sub(from);
  const std::int64_t q = d.len2();
  if (q == 0) {
    carry = {};
    return {target, step};
  }
  // The distance in 1/256 subtile.
  const std::int64_t l = std::max<std::int64_t>(fixed::isqrt(mul(q, ONE)), 1);
  if (i128{step} * 256 >= l) {
    carry = {};
    return {target, std::max<std::int32_t>(fixed::narrow<std::int32_t>(step - l / 256), 0)};
  }
  auto axis = [&](std::int32_t dv, std::int32_t& c, std::int32_t at) {
    // The product of offset, step and both scales can pass 64 bits, so it is formed in 128.
    const i128 moved = i128{dv} * step * 256 * ONE / l;
    const i128 v = fixed::add(moved, i128{c});
    const i128 whole = v / ONE;
    // Division truncates toward zero, so the remainder keeps its sign: -70000 moves -1 and carries
    // -4464.
    c = fixed::narrow<std::int32_t>(v - whole * ONE);
    return fixed::add(at, fixed::narrow<std::int32_t>(whole));
  };
  const std::int32_t x = axis(d.x, carry.x, from.x);
  const std::int32_t y = axis(d.y, carry.y, from.y);
  return {{x, y}, 0};
}

// Both ends are first rounded to whole native units, up with ceil and down without, and the step
// is in those units. Arrival returns the exact target, while any other result is a multiple of the
// unit. The floored length divides: for an offset of (-7, 5), l is 8, and a step of 3 moves by
// (-2, 1).
Vec2 advance_client(std::int32_t from_x, std::int32_t from_y, std::int32_t target_x,
                    std::int32_t target_y, std::int32_t step, bool ceil) {
  auto native = [&](std::int32_t v) {
    return ceil ? fixed::neg(floor_div(fixed::neg(v), fixed::SUBTILE_PER_MILLITILE))
                : floor_div(v, fixed::SUBTILE_PER_MILLITILE);
  };
  const std::int64_t ax = native(from_x), ay = native(from_y);
  const std::int64_t dx = native(target_x) - ax, dy = native(target_y) - ay;
  const std::int64_t q = add(mul(dx, dx), mul(dy, dy));
  const Vec2 target{target_x, target_y};
  std::int64_t l = 1;
  if (q == 0) {
    if (step >= 0) return target;
  } else if (q <= 3) {
    // Squared lengths 1 to 3 all floor to length 1, which l already holds, so any positive step
    // arrives.
    if (step > 0) return target;
  } else {
    l = fixed::isqrt(q);
    if (l <= step) return target;
  }
  auto place = [&](std::int64_t a, std::int64_t dv) {
    return mul(fixed::narrow<std::int32_t>(add(a, mul(dv, std::int64_t{step}) / l)),
               fixed::SUBTILE_PER_MILLITILE);
  };
  return {place(ax, dx), place(ay, dy)};
}

const Pathfinder& model(std::uint8_t code) {
  static const LaneSnap lane_snap;
  static const GridAStar grid_astar;
  static const DiagonalLookahead diagonal;
  static const Oracle2026 oracle;
  // The position in this table is the model's code, so reordering it changes what stored codes
  // select. Code 3 can be selected, but calling its plan faults.
  static const Pathfinder* const models[] = {&lane_snap, &grid_astar, &diagonal, &oracle};
  require(code < std::size(models), "a path model code beyond the four models");
  return *models[code];
}

bool dry_on_arena(const Arena& arena, Vec2 p) {
  return p.x >= 0 && p.y >= 0 && p.x <= arena.width && p.y <= arena.height &&
         (arena.touching_bits(p) & arena.bit_water) == 0;
}

Vec2 shape_centre(const Shape& s) {
  if (const auto* b = s.as_box()) return {add(b->min.x, b->max.x) / 2, add(b->min.y, b->max.y) / 2};
  return s.as_circle()->centre;
}

std::pair<std::int32_t, std::int32_t> cell_of(const Arena& arena, Vec2 p) {
  require(arena.cols > 0 && arena.rows > 0, "an arena without cells");
  // Clamping puts points on the far border or outside into the nearest edge cell: with 18 columns
  // of 100, x = 1800 gives column 17, not 18.
  return {std::clamp(floor_div(p.x, arena.cell), 0, arena.cols - 1),
          std::clamp(floor_div(p.y, arena.cell), 0, arena.rows - 1)};
}

// Returns one byte per cell, row by row, 1 where the cell's centre cannot be stood on. The radius
// widens obstacles only; water is tested at the centre alone.
std::vector<std::uint8_t> blocked_cells(const PathCtx& ctx, std::int32_t radius,
                                        std::optional<EntityId> ignore) {
  const Arena& a = ctx.arena;
  std::vector<std::uint8_t> blocked(static_cast<std::size_t>(mul(a.cols, a.rows)), 0);
  auto at = [&](std::int32_t col, std::int32_t row) -> std::uint8_t& {
    return blocked[static_cast<std::size_t>(row) * static_cast<std::size_t>(a.cols) +
                   static_cast<std::size_t>(col)];
  };
  for (std::int32_t row = 0; row < a.rows; ++row)
    for (std::int32_t col = 0; col < a.cols; ++col) {
      const Vec2 c = centre_of(a, col, row);
      const bool off = c.x < 0 || c.y < 0 || c.x > a.width || c.y > a.height;
      if (off || touches_water(a, c)) at(col, row) = 1;
    }
  for (const Obstacle& o : ctx.obstacles) {
    if (ignore && o.id == *ignore) continue;
    const Vec2 c = shape_centre(o.shape);
    // The extra cell keeps rounding to cell indices from dropping a centre within reach;
    // penetrates then decides each one.
    const std::int32_t r = add(add(o.shape.bound_radius(), radius), a.cell);
    const std::int32_t c0 = std::max(0, floor_div(sub(c.x, r), a.cell));
    const std::int32_t c1 = std::min(a.cols - 1, floor_div(add(c.x, r), a.cell));
    const std::int32_t r0 = std::max(0, floor_div(sub(c.y, r), a.cell));
    const std::int32_t r1 = std::min(a.rows - 1, floor_div(add(c.y, r), a.cell));
    for (std::int32_t row = r0; row <= r1; ++row)
      for (std::int32_t col = c0; col <= c1; ++col) {
        const Vec2 p = centre_of(a, col, row);
        if (o.shape.penetrates(p.x, p.y, radius)) at(col, row) = 1;
      }
  }
  return blocked;
}

bool GridAStar::line_clear(const Arena& arena, std::span<const std::uint8_t> blocked, Vec2 a,
                           Vec2 b) {
  const std::int64_t dx = sub<std::int64_t>(b.x, a.x), dy = sub<std::int64_t>(b.y, a.y);
  const std::int64_t len = fixed::isqrt(add(mul(dx, dx), mul(dy, dy)));
  const std::int64_t step = arena.cell / 4 >= 2 ? arena.cell / 4 : 1;
  // The added 1 keeps the divisor above zero and the samples no further apart than step. With a
  // cell of 100 and a length of 260, step is 25 and count 11: 12 samples about 24 apart, both ends
  // included.
  const std::int64_t count = len / step + 1;
  for (std::int64_t i = 0; i <= count; ++i) {
    const Vec2 p{fixed::narrow<std::int32_t>(add<std::int64_t>(a.x, mul(dx, i) / count)),
                 fixed::narrow<std::int32_t>(add<std::int64_t>(a.y, mul(dy, i) / count))};
    if (p.x < 0 || p.y < 0 || p.x > arena.width || p.y > arena.height) return false;
    // On the arena a sample's coordinates are non-negative: plain division floors.
    const std::int32_t col = p.x / arena.cell, row = p.y / arena.cell;
    const bool in_grid = col < arena.cols && row < arena.rows;
    const std::size_t at =
        in_grid ? static_cast<std::size_t>(row) * static_cast<std::size_t>(arena.cols) +
                      static_cast<std::size_t>(col)
                : 0;
    if (in_grid && blocked[at]) return false;
    // Strictly inside a cell, the index already computed answers the water test; edge points need
    // the cells around them.
    const bool inside_cell = in_grid && p.x != col * arena.cell && p.y != row * arena.cell;
    if (inside_cell ? (arena.cells[at] & arena.bit_water) != 0 : touches_water(arena, p))
      return false;
  }
  return true;
}

std::vector<Vec2> GridAStar::plan(const PathCtx& ctx, const NavRequest& req) const {
  if (req.flying) return {req.to};
  const Arena& a = ctx.arena;
  const std::vector<std::uint8_t> blocked = blocked_cells(ctx, req.radius, req.ignore);
  const auto [sc, sr] = cell_of(a, req.from);
  const auto [tc, tr] = cell_of(a, req.to);
  if ((sc == tc && sr == tr) || line_clear(a, blocked, req.from, req.to)) return {req.to};

  const auto index = [&](std::int32_t col, std::int32_t row) { return row * a.cols + col; };
  const std::int32_t s = index(sc, sr), t = index(tc, tr);
  const auto n = blocked.size();
  std::vector<std::int32_t> g(n, std::numeric_limits<std::int32_t>::max()), parent(n, -1);
  std::vector<std::uint8_t> closed(n, 0);
  // Ties go to the smaller f, then the smaller h, then the smaller cell index.
  using Entry = std::tuple<std::int32_t, std::int32_t, std::int32_t>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> heap;
  // Start and target count as free even when blocked, so a walker standing in a blocked cell can
  // leave it and a goal inside one can be reached.
  const auto free_cell = [&](std::int32_t col, std::int32_t row) {
    const std::int32_t i = index(col, row);
    return i == s || i == t || !blocked[static_cast<std::size_t>(i)];
  };
  g[static_cast<std::size_t>(s)] = 0;
  const std::int32_t h0 = octile(sc, sr, tc, tr);
  heap.emplace(h0, h0, s);
  bool reached = false;
  while (!heap.empty()) {
    const std::int32_t cell = std::get<2>(heap.top());
    heap.pop();
    // A cell is pushed again whenever a cheaper way to it is found, and the older entries stay in
    // the heap. The cheapest pops first, so later ones are skipped here.
    if (closed[static_cast<std::size_t>(cell)]) continue;
    if (cell == t) {
      reached = true;
      break;
    }
    closed[static_cast<std::size_t>(cell)] = 1;
    const std::int32_t row = cell / a.cols, col = cell % a.cols;
    for (const auto& [dc, dr] :
         {std::pair{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}}) {
      const std::int32_t nc = col + dc, nr = row + dr;
      if (nc < 0 || nr < 0 || nc >= a.cols || nr >= a.rows) continue;
      const std::int32_t next = index(nc, nr);
      if (closed[static_cast<std::size_t>(next)] || !free_cell(nc, nr)) continue;
      const bool diagonal = dc != 0 && dr != 0;
      if (diagonal && (!free_cell(nc, row) || !free_cell(col, nr))) continue;  // no corner cut
      const std::int32_t tentative =
          add(g[static_cast<std::size_t>(cell)], diagonal ? DIAGONAL : STRAIGHT);
      if (tentative >= g[static_cast<std::size_t>(next)]) continue;
      g[static_cast<std::size_t>(next)] = tentative;
      parent[static_cast<std::size_t>(next)] = cell;
      const std::int32_t h = octile(nc, nr, tc, tr);
      heap.emplace(add(tentative, h), h, next);
    }
  }
  // With no way through, the route is the bare destination, untested.
  if (!reached) return {req.to};

  std::vector<Vec2> points;
  for (std::int32_t c = t; c != s; c = parent[static_cast<std::size_t>(c)])
    points.push_back(centre_of(a, c % a.cols, c / a.cols));
  std::reverse(points.begin(), points.end());
  // The chain has at least one point, since start and target cells differ here; its last centre
  // gives way to the exact destination.
  points.back() = req.to;

  // String pulling: from each point, jump to the farthest one in free sight.
  std::vector<Vec2> route;
  Vec2 q = req.from;
  for (std::size_t i = 0; i < points.size();) {
    // A start in a blocked cell fails every sight test at its first sample, so this default still
    // moves the route on by one point and the loop ends.
    std::size_t m = i;  // the next point, untested, when none further is in sight
    for (std::size_t k = points.size() - 1; k > i; --k)
      if (line_clear(a, blocked, q, points[k])) {
        m = k;
        break;
      }
    route.push_back(points[m]);
    q = points[m];
    i = m + 1;
  }
  return route;
}

}  // namespace skirmosim::path
