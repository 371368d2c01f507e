// The geometry of deploy formations: member offsets, the line-centre searches, whole-degree rings
// and directions, and the lane of a point.

#include "movement/formation_geometry.hpp"

#include <algorithm>

namespace skirmosim::formation {

using fixed::add;
using fixed::mul;
using fixed::neg;
using fixed::sub;

std::int32_t sin_deg(std::int64_t d) { return fixed::sin_deg(d); }
std::int64_t sin_deg_q30(std::int64_t d) { return fixed::sin_deg_q30(d); }

namespace {
std::int32_t sin_times(std::int64_t deg, std::int32_t r) {
  return fixed::narrow<std::int32_t>(mul<std::int64_t>(sin_deg(deg), r) / 1024);
}
}  // namespace

Vec2 finish(std::int32_t w, std::uint8_t lane, std::int32_t n, std::int32_t m, std::int32_t e,
            std::int32_t k, std::int32_t r, std::int32_t s, bool mirror) {
  if (w != 0 && m == 1) {
    if (k == 0) return Vec2{0, 0};
    return Vec2{mirror ? neg(w) : w, neg(r)};
  }
  std::int32_t x = 0;
  std::int32_t y = 0;
  if (m == 0) {
    const std::int64_t th = add<std::int64_t>(s, mul<std::int64_t>(360, k) / e);
    x = sin_times(th + 180, r);
    y = neg(sin_times(th + 90, r));
  } else {
    const std::int32_t half = (360 / e) / 2;
    std::int32_t t1 = half;
    std::int32_t t2 = half;
    if (n < m) t1 = half + (180 / m) / 2;
    if (n > m) t2 = half + (180 / n) / 2;
    const std::int32_t h = (n == 1 || (n > 1 && m == 1)) ? 0 : s;
    std::int32_t a1 = t1;
    if (n == 1 && k <= 0) a1 = 90;
    if (n > 1 && m == 1 && k < n) a1 = 90 / n;
    if (k < n) {
      const std::int64_t th = std::int64_t{a1} + h + mul<std::int64_t>(360, k) / e;
      x = sin_times(th + 90, r);
      y = sin_times(th, r);
    } else {
      const std::int64_t th = std::int64_t{t2} + h + mul<std::int64_t>(360, sub(k, n)) / e;
      x = sin_times(th + 270, r);
      y = sin_times(th + 180, r);
    }
  }
  if (mirror) x = neg(x);
  if (w != 0) {
    const std::int32_t dd = e >= 3 ? e - 1 : 1;
    const std::int32_t x0 = sub(fixed::narrow<std::int32_t>(mul<std::int64_t>(w, k) / dd), w / 2);
    const std::int32_t y0 = sub(mul(k % 2, r), r / 2);
    return Vec2{lane == 1 ? x0 : neg(x0), neg(y0)};
  }
  return Vec2{x, y};
}

Vec2 member_offset(const MemberLayout& l, std::int32_t k) {
  const std::int32_t n = std::max(l.count, 1);
  const std::int32_t m = std::max(l.second_count, 0);
  const std::int32_t e = m > 0 ? mul(2, std::max(n, m)) : n;
  std::int32_t rp = l.radius;
  if (l.width == 0) {
    std::int32_t d = sin_deg(90 / n) * 1000 / 1024;
    if (d < 2) d = 1;
    rp = fixed::narrow<std::int32_t>(mul<std::int64_t>(l.radius, 577) / d);
  }
  if (e == 1) return Vec2{0, 0};
  if (e == 2) {
    const bool mirror = l.lane == 1 && l.lane_mirror;
    return finish(l.width, l.lane, n, m, 2, k, l.radius, add(l.angle_shift, 90), mirror);
  }
  if (e == 7) {
    if (k == 0) return Vec2{0, 0};
    return finish(l.width, l.lane, n, m, 6, k - 1, rp, l.angle_shift, false);
  }
  const std::int32_t base = (e == 3 || e == 5) ? 180 : e == 4 ? 45 : 0;
  const bool mirror = l.lane_mirror && ((e == 3 && l.lane == 1) || (e != 3 && l.lane == 2));
  if (e >= 8)
    rp = fixed::narrow<std::int32_t>(mul<std::int64_t>(rp, (3 * std::int64_t{k}) % 7) / 6);
  return finish(l.width, l.lane, n, m, e, k, rp, add(base, l.angle_shift), mirror);
}

namespace {

std::int32_t max_abs_x(std::span<const Vec2> offsets) {
  std::int32_t a = 0;
  for (const Vec2& o : offsets) a = std::max(a, o.x < 0 ? neg(o.x) : o.x);
  return a;
}

bool inside(std::int32_t v, std::int32_t lo, std::int32_t hi) { return v >= lo && v <= hi; }

// No member point stands on the side's own towers.
bool clear_of_towers(std::int32_t bx, std::int32_t by, std::span<const Vec2> offsets) {
  for (const Vec2& o : offsets) {
    const std::int32_t t = add(bx, o.x);
    const std::int32_t u = add(by, o.y);
    if (inside(u, 5000, 7999) && (inside(t, 2000, 4999) || inside(t, 13000, 15999))) return false;
    if (u <= 3999 && inside(t, 7000, 10999)) return false;
  }
  return true;
}

}  // namespace

std::optional<Vec2> line_centre(std::int32_t cx0, std::int32_t cy0, std::span<const Vec2> offsets,
                                std::int32_t sx, std::int32_t sy, std::int32_t wn) {
  const std::int32_t a = max_abs_x(offsets);
  const auto centre = [](std::int32_t t) { return add(mul(t, 1000), 500); };
  const auto clear = [&](std::int32_t tx, std::int32_t ty) {
    const std::int32_t X = centre(tx);
    const std::int32_t Y = centre(ty);
    if (sub(X, a) < -500 || add(X, a) > add(wn, 500)) return false;
    if (add(Y, sy) > 14999) return false;
    if (inside(add(X, sx), 6500, 11499) && add(Y, sy) < 5000) return false;
    return clear_of_towers(add(X, sx), add(Y, sy), offsets);
  };
  const std::int32_t tx0 = fixed::floor_div(cx0, 1000);
  const std::int32_t ty0 = fixed::floor_div(cy0, 1000);
  if (clear(tx0, ty0)) return Vec2{centre(tx0), centre(ty0)};
  std::optional<Vec2> best;
  std::int64_t best_score = 0;
  constexpr std::array<std::array<std::int32_t, 2>, 4> DIRS = {{{0, -1}, {1, 0}, {0, 1}, {-1, 0}}};
  for (std::int32_t m = 1; m <= 18; ++m) {
    std::int32_t cx = tx0 - m;
    std::int32_t cy = ty0 + m;
    for (const auto& d : DIRS)
      for (std::int32_t s = 0; s < 2 * m; ++s) {
        if (clear(cx, cy)) {
          const Vec2 c{centre(cx), centre(cy)};
          const std::int64_t score = c.dist2(Vec2{cx0, cy0});
          if (!best || score < best_score) {
            best = c;
            best_score = score;
          }
        }
        cx += d[0];
        cy += d[1];
      }
  }
  return best;
}

std::optional<Vec2> line_centre_client(std::int32_t x, std::int32_t y,
                                       std::span<const Vec2> offsets, std::int32_t sx,
                                       std::int32_t sy, std::int32_t wn, std::int32_t hn,
                                       bool reflect) {
  if (wn < 1 || hn < 1) fault("min > max. min = 0, max = " + std::to_string(std::min(wn, hn) - 1));
  const std::int32_t a = max_abs_x(offsets);
  const std::int32_t px = std::clamp(x, 0, wn - 1);
  const std::int32_t py = std::clamp(y, 0, hn - 1);
  const std::int32_t tx0 = px / 1000;
  const std::int32_t ty0 = py / 1000;
  std::optional<Vec2> best;
  std::int64_t best_score = 0;
  const auto visit = [&](std::int32_t dx, std::int32_t dy) {
    const std::int32_t X = add(mul(add(tx0, dx), 1000), 500);
    const std::int32_t Y = add(mul(add(ty0, dy), 1000), 500);
    const std::int32_t yr = reflect ? sub(hn, Y) : Y;
    if (sub(X, a) < -500 || add(X, a) > add(wn, 500)) return;
    if (add(yr, sy) > 14999) return;
    if (inside(fixed::floor_div(X, 1000), 7, 10) && fixed::floor_div(yr, 1000) <= 4) return;
    if (!clear_of_towers(add(X, sx), add(yr, sy), offsets)) return;
    const Vec2 c{X, Y};
    const std::int64_t score = c.dist2(Vec2{px, py});
    if (!best || score < best_score) {
      best = c;
      best_score = score;
    }
  };
  for (std::int32_t j = 0; j <= 30; ++j) {
    if (j == 0) {
      visit(0, 0);
    } else {
      for (std::int32_t l = 0; l < 2 * j; ++l) {
        visit(l - j, -j);
        visit(-j, j - l);
        visit(j - l, j);
        visit(j, l - j);
      }
    }
    if (best) return best;
  }
  return std::nullopt;
}

Vec2 ring_offset_native(std::int32_t r, std::int32_t deg) {
  const std::int32_t rn = r / 18;
  const std::int32_t x = sin_times(std::int64_t{deg} + 90, rn);
  const std::int32_t y = sin_times(deg, rn);
  return Vec2{mul(x, 18), mul(y, 18)};
}

std::int32_t rounded_degree(std::int32_t vx, std::int32_t vy) {
  const auto dot = [&](std::int32_t a) {
    return fixed::i128{sin_deg_q30(a + 90)} * vx + fixed::i128{sin_deg_q30(a)} * vy;
  };
  if (vx == 0 && vy == 0) return 0;  // every degree ties: the lowest
  // dot(a) is 2^30 |v| cos(a - angle of v) give or take |v|, so the best multiple of 8 lies
  // within a hair over 4 degrees of v, the best degrees within one, and any degree 4 or more
  // away loses to them by far: the best of the 17 degrees around the coarse winner is the best
  // of all 360. They are taken in ascending order, so a tie goes to the lowest, as in a full scan.
  std::int32_t coarse = 0;
  fixed::i128 coarse_p = dot(0);
  for (std::int32_t a = 8; a < 360; a += 8)
    if (const fixed::i128 p = dot(a); p > coarse_p) {
      coarse = a;
      coarse_p = p;
    }
  const std::int32_t lo = coarse - 8, hi = coarse + 8;
  std::int32_t best = -1;
  fixed::i128 best_p = 0;
  const auto scan = [&](std::int32_t from, std::int32_t to) {
    for (std::int32_t a = from; a <= to; ++a)
      if (const fixed::i128 p = dot(a); best < 0 || p > best_p) {
        best = a;
        best_p = p;
      }
  };
  if (lo < 0) {
    scan(0, hi);
    scan(lo + 360, 359);
  } else if (hi > 359) {
    scan(0, hi - 360);
    scan(lo, 359);
  } else {
    scan(lo, hi);
  }
  return best;
}

namespace {

// Every lane cell's distance to cell (rc, rr): the nearest wins, the first of equals in column
// then row order.
std::uint8_t scan_nearest_lane(const Arena& arena, std::int32_t rc, std::int32_t rr) {
  const std::uint8_t lanes = arena.bit_lane_left | arena.bit_lane_right;
  std::optional<std::int64_t> best;
  std::uint8_t out = 0;
  for (std::int32_t c = 0; c < arena.cols; ++c)
    for (std::int32_t r = 0; r < arena.rows; ++r) {
      const std::uint8_t bits = arena.cells[static_cast<std::size_t>(r) * arena.cols + c];
      if (!(bits & lanes)) continue;
      const std::int64_t dc = std::int64_t{c} - rc;
      const std::int64_t dr = std::int64_t{r} - rr;
      const std::int64_t score = dc * dc + dr * dr;
      if (!best || score < *best) {
        best = score;
        out = bits & lanes;
      }
    }
  return out;
}

// Spawns ask about one arena over and over, so each thread keeps, for the arena it last asked
// about, the lane row of each column nearest each row. The scan's winner is the first cell in
// column then row order with the lowest score; within a column that is the nearest lane row, the
// upper of two as near, so one look per column finds the same cell. The arena is known again by
// its grid and lane bits compared in full: an arena changed in place, or another one, starts
// afresh.
struct LaneMemo {
  std::int32_t cols = -1;
  std::int32_t rows = -1;
  std::uint8_t left = 0;
  std::uint8_t right = 0;
  std::vector<std::uint8_t> cells;
  std::vector<std::int32_t> nearest_row;  // column by column, per row; -1 in a column of no lane
};

const LaneMemo& memo_of(const Arena& arena) {
  thread_local LaneMemo memo;
  if (memo.cols == arena.cols && memo.rows == arena.rows && memo.left == arena.bit_lane_left &&
      memo.right == arena.bit_lane_right && memo.cells == arena.cells)
    return memo;
  memo.cols = arena.cols;
  memo.rows = arena.rows;
  memo.left = arena.bit_lane_left;
  memo.right = arena.bit_lane_right;
  memo.cells = arena.cells;
  const std::uint8_t lanes = arena.bit_lane_left | arena.bit_lane_right;
  const auto rows = static_cast<std::size_t>(arena.rows);
  memo.nearest_row.assign(static_cast<std::size_t>(arena.cols) * rows, -1);
  std::vector<std::int32_t> above(rows), below(rows);  // the nearest lane row at or above, below
  for (std::int32_t c = 0; c < arena.cols; ++c) {
    const auto lane_at = [&](std::int32_t r) {
      return (arena.cells[static_cast<std::size_t>(r) * arena.cols + c] & lanes) != 0;
    };
    std::int32_t last = -1;
    for (std::int32_t r = 0; r < arena.rows; ++r) above[r] = last = lane_at(r) ? r : last;
    last = -1;
    for (std::int32_t r = arena.rows - 1; r >= 0; --r) below[r] = last = lane_at(r) ? r : last;
    std::int32_t* out = &memo.nearest_row[static_cast<std::size_t>(c) * rows];
    for (std::int32_t r = 0; r < arena.rows; ++r) {
      const std::int32_t up = above[r], down = below[r];
      out[r] = up < 0 ? down : down < 0 || r - up <= down - r ? up : down;
    }
  }
  return memo;
}

}  // namespace

std::uint8_t nearest_lane(const Arena& arena, std::int32_t x, std::int32_t y) {
  const std::int32_t rc = fixed::floor_div(x, arena.cell);
  const std::int32_t rr = fixed::floor_div(y, arena.cell);
  // A grid whose cells do not fill it is scanned as it is.
  if (arena.cols <= 0 || arena.rows <= 0 ||
      arena.cells.size() != static_cast<std::size_t>(arena.cols) * arena.rows)
    return scan_nearest_lane(arena, rc, rr);
  const LaneMemo& memo = memo_of(arena);
  const std::uint8_t lanes = arena.bit_lane_left | arena.bit_lane_right;
  // Off the grid's rows, a column's nearest lane row is the one nearest its first or last row.
  const auto look = static_cast<std::size_t>(std::clamp(rr, 0, arena.rows - 1));
  std::optional<std::int64_t> best;
  std::uint8_t out = 0;
  for (std::int32_t c = 0; c < arena.cols; ++c) {
    const std::int32_t r =
        memo.nearest_row[static_cast<std::size_t>(c) * static_cast<std::size_t>(arena.rows) + look];
    if (r < 0) continue;
    const std::int64_t dc = std::int64_t{c} - rc;
    const std::int64_t dr = std::int64_t{r} - rr;
    const std::int64_t score = dc * dc + dr * dr;
    if (!best || score < *best) {
      best = score;
      out = arena.cells[static_cast<std::size_t>(r) * arena.cols + c] & lanes;
    }
  }
  return out;
}

}  // namespace skirmosim::formation
