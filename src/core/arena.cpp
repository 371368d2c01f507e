/*
 * Answers questions about footprints and the grid in integer arithmetic, so no floating-point
 * rounding enters the results. Shape methods branch on box or circle and compare squared distances
 * or exact fractions where they can, taking a root when a length is needed. Grid queries turn a
 * point or a box into ranges of cells and OR their bits; the dry-ground searches probe candidate
 * points through the same path. Placement queries convert to the side's own frame, so one set of
 * rules serves both teams. The queries change nothing and rely on cells, bridges and king blocks
 * keeping the order their fields state.
 */
#include "core/arena.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <string>

#include "core/debug.hpp"
#include "core/embedded.hpp"
#include "core/fault.hpp"

namespace skirmosim::arena {

using fixed::add;
using fixed::i128;
using fixed::mul;
using fixed::sub;

namespace {

// ---- shape helpers ----

struct Closest {
  std::int32_t x, y;
};

// Clamps each axis on its own. A point in the box or on its edge comes back unchanged, and callers
// use that equality as their inside test. For a box from (0, 0) to (10, 10), the point (15, 4)
// gives (10, 4).
Closest closest_point(const Shape::Box& b, std::int32_t x, std::int32_t y) {
  const std::int32_t cx = x < b.min.x ? b.min.x : std::min(x, b.max.x);
  const std::int32_t cy = y < b.min.y ? b.min.y : std::min(y, b.max.y);
  return {cx, cy};
}

std::int64_t dist2(std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by) {
  return Vec2{ax, ay}.dist2(Vec2{bx, by});
}

std::int64_t square_sum(std::int32_t a, std::int32_t b) {
  // The sum is taken in 64 bits because two large 32-bit radii could overflow before the squaring.
  const std::int64_t s = std::int64_t{a} + b;
  return mul(s, s);
}

// n / l rounded away from zero (l > 0).
std::int64_t div_away(std::int64_t n, std::int64_t l) {
  // Integer division truncates toward zero, so l - 1 is first added in the direction of n's sign:
  // 7 / 2 becomes 8 / 2 = 4, and -7 / 2 becomes -8 / 2 = -4. Exact quotients and zero stay as they
  // are.
  return n >= 0 ? add(n, l - 1) / l : sub(n, l - 1) / l;
}

// An exact fraction num / den with den > 0.
struct Frac {
  std::int64_t num, den;
};
// Cross-multiplies instead of dividing, so no precision is lost, and does it in 128 bits because a
// product of two 64-bit values may not fit in 64. The comparison keeps its direction because both
// denominators are positive.
bool less(Frac a, Frac b) { return i128{a.num} * b.den < i128{b.num} * a.den; }

}  // namespace

bool Shape::penetrates(std::int32_t x, std::int32_t y, std::int32_t r) const {
  if (const Box* b = as_box()) {
    const Closest c = closest_point(*b, x, y);
    const std::int64_t d2 = dist2(x, y, c.x, c.y);
    if (d2 < std::int64_t{r} * r) return true;
    // Catches a centre in the box or on its edge when r is 0: the squared distance is then 0,
    // which is not below r * r. For a centre outside, contact alone is not enough: 5 away with r =
    // 5 compares 25 < 25 and fails.
    return c.x == x && c.y == y;
  }
  const Circle& c = std::get<Circle>(v);
  return dist2(x, y, c.centre.x, c.centre.y) < square_sum(c.radius, r);
}

bool Shape::covers_disc(std::int32_t x, std::int32_t y, std::int32_t r) const {
  if (const Box* b = as_box()) {
    const Closest c = closest_point(*b, x, y);
    return dist2(x, y, c.x, c.y) <= std::int64_t{r} * r;
  }
  const Circle& c = std::get<Circle>(v);
  return dist2(x, y, c.centre.x, c.centre.y) <= square_sum(c.radius, r);
}

std::int32_t Shape::bound_radius() const {
  if (const Box* b = as_box()) {
    const std::int32_t w = sub(b->max.x, b->min.x);
    const std::int32_t h = sub(b->max.y, b->min.y);
    // Halving drops the odd subtile, so 1 is added to keep each half extent from falling short;
    // the 1 added to the root does the same for its rounding. A 10 by 10 box gives 6 and 6, a root
    // of 8 from 72, and a radius of 9, above the true 7.07.
    const std::int64_t hw = w / 2 + 1;
    const std::int64_t hh = h / 2 + 1;
    const std::int64_t root = fixed::isqrt(add(hw * hw, hh * hh));
    return add(fixed::narrow<std::int32_t>(root), std::int32_t{1});
  }
  return std::get<Circle>(v).radius;
}

// For a box, grows the box by r with square corners and clips the path of the disc's centre
// against it one axis at a time. For a circle, adds r to its radius and measures from its centre
// to the nearest point of the path.
bool Shape::segment_hits(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                         std::int32_t r) const {
  if (const Box* b = as_box()) {
    const std::int32_t lo[2] = {sub(b->min.x, r), sub(b->min.y, r)};
    const std::int32_t hi[2] = {add(b->max.x, r), add(b->max.y, r)};
    const std::int32_t p0[2] = {x0, y0};
    const std::int32_t p1[2] = {x1, y1};
    // The part of the path still inside the grown box, as fractions of its length; it starts as
    // the whole path and shrinks with each axis.
    Frac enter{0, 1}, exit{1, 1};
    for (int axis = 0; axis < 2; ++axis) {
      const std::int64_t d = sub(p1[axis], p0[axis]);
      // Without movement on this axis there is nothing to divide by: the path is either outside
      // the slab throughout or not limited by it.
      if (d == 0) {
        if (p0[axis] < lo[axis] || p0[axis] > hi[axis]) return false;
        continue;
      }
      Frac a{std::int64_t{lo[axis]} - p0[axis], d};
      Frac z{std::int64_t{hi[axis]} - p0[axis], d};
      // Moving toward lower values meets hi before lo, so the two crossings swap, and both signs
      // flip to keep the denominators positive for less. From 10 to 0 with a slab of 2 to 4, a is
      // 8/10 and z is 6/10 before the swap, 6/10 and 8/10 after it.
      if (d < 0) {
        a = {-a.num, -a.den};
        z = {-z.num, -z.den};
        std::swap(a, z);
      }
      if (less(enter, a)) enter = a;
      if (less(z, exit)) exit = z;
      // An empty range means the path leaves one slab before it enters the other. Equal ends pass,
      // so touching at a single point counts as a hit.
      if (less(exit, enter)) return false;
    }
    return true;
  }
  const Circle& c = std::get<Circle>(v);
  // The products of squared lengths below can exceed 64 bits, so the whole circle case is carried
  // in 128.
  const i128 big_r = i128{c.radius} + r;
  const i128 r2 = big_r * big_r;
  const i128 dx = sub(x1, x0), dy = sub(y1, y0);
  const i128 cx = sub(c.centre.x, x0), cy = sub(c.centre.y, y0);
  const i128 l2 = dx * dx + dy * dy;
  const i128 dot = cx * dx + cy * dy;
  const i128 c2 = cx * cx + cy * cy;
  // With no movement, or with the circle's centre level with or behind the start, the start is the
  // nearest point of the path.
  if (l2 == 0 || dot <= 0) return c2 <= r2;
  // The squared distance to the line is c2 - dot * dot / l2; both sides are multiplied by l2 to
  // avoid the division. From (0, 0) to (10, 0) with centre (5, 3) and a summed radius of 3, 100 *
  // 34 - 50 * 50 = 900 <= 900, a touch that counts.
  if (dot < l2) return sub(mul(l2, c2), dot * dot) <= mul(l2, r2);
  return dist2(c.centre.x, c.centre.y, x1, y1) <= r2;
}

Shape Shape::rotated(std::int32_t a, std::int32_t b) const {
  if (const Box* bx = as_box()) {
    // The map reverses both axes, so the new minimum comes from the old maximum; otherwise the box
    // would be inside out. With a = 100, an x range of 10 to 30 becomes 70 to 90.
    const std::int32_t min_x = sub(a, bx->max.x);
    const std::int32_t min_y = sub(b, bx->max.y);
    const std::int32_t max_x = sub(a, bx->min.x);
    const std::int32_t max_y = sub(b, bx->min.y);
    return box({min_x, min_y}, {max_x, max_y});
  }
  const Circle& c = std::get<Circle>(v);
  return circle(c.radius, {sub(a, c.centre.x), sub(b, c.centre.y)});
}

std::optional<Vec2> Shape::push_out(std::int32_t x, std::int32_t y, std::int32_t r,
                                    bool prefer_positive) const {
  if (const Box* b = as_box()) {
    const Closest c = closest_point(*b, x, y);
    if (c.x != x || c.y != y) {
      const std::int64_t dx = sub(x, c.x), dy = sub(y, c.y);
      const std::int64_t d2 = add(dx * dx, dy * dy);
      if (d2 >= std::int64_t{r} * r) return std::nullopt;
      // The closest point differs from the centre here, so d2 is at least 1 and l is not zero. The
      // offset is stretched to length r from the closest point: an offset of (3, 4) with r = 10
      // has l = 5 and becomes (6, 8). Rounding away from zero keeps the division from shortening
      // the push.
      const std::int64_t l = fixed::isqrt(d2);
      const auto ox = fixed::narrow<std::int32_t>(div_away(mul(dx, std::int64_t{r}), l));
      const auto oy = fixed::narrow<std::int32_t>(div_away(mul(dy, std::int64_t{r}), l));
      return Vec2{add(c.x, ox), add(c.y, oy)};
    }
    const std::int32_t dl = sub(x, b->min.x), dr = sub(b->max.x, x);
    const std::int32_t db = sub(y, b->min.y), dt = sub(b->max.y, y);
    // The centre is in the box or on its edge, so it leaves by the nearest side and keeps its
    // other coordinate. Distances of 4 left, 6 right, 5 down and 9 up send it left. A tie between
    // the axes goes to the vertical exit.
    if (std::min(dl, dr) < std::min(db, dt)) {
      const bool right = dr < dl || (dr == dl && prefer_positive);
      return Vec2{right ? add(b->max.x, r) : sub(b->min.x, r), y};
    }
    const bool up = dt < db || (dt == db && prefer_positive);
    return Vec2{x, up ? add(b->max.y, r) : sub(b->min.y, r)};
  }
  const Circle& c = std::get<Circle>(v);
  const std::int64_t s = std::int64_t{c.radius} + r;
  const std::int64_t dx = sub(x, c.centre.x), dy = sub(y, c.centre.y);
  const std::int64_t d2 = add(dx * dx, dy * dy);
  if (d2 >= mul(s, s)) return std::nullopt;
  if (d2 > 0) {
    const std::int64_t l = fixed::isqrt(d2);
    const auto ox = fixed::narrow<std::int32_t>(div_away(mul(dx, s), l));
    const auto oy = fixed::narrow<std::int32_t>(div_away(mul(dy, s), l));
    return Vec2{add(c.centre.x, ox), add(c.centre.y, oy)};
  }
  // Coinciding centres give no direction to push along and a zero length to divide by, so the disc
  // moves the full summed radius along y.
  const auto s32 = fixed::narrow<std::int32_t>(s);
  return Vec2{c.centre.x, prefer_positive ? add(c.centre.y, s32) : sub(c.centre.y, s32)};
}

void debug_text(debug::DebugText& t, const Shape::Circle& v) {
  t.record("Circle").field("radius", v.radius).field("centre", v.centre);
}
void debug_text(debug::DebugText& t, const Shape::Box& v) {
  t.record("Box").field("min", v.min).field("max", v.max);
}
void debug_text(debug::DebugText& t, const Shape& v) { t.value(v.v); }

// ---- queries ----

namespace {

// The cells a coordinate touches: both neighbours on a cell line, clamped to [0, n - 1].
struct Span {
  std::int32_t lo, hi;
};
// With a cell of 500, 1200 touches cell 2 alone, while 1000 lies on a line and touches cells 1 and
// 2. Clamping folds the arena's edges inward: 0 would touch -1 and 0 and gives 0 twice. The top is
// held at 0 or above because std::clamp needs ordered bounds.
Span touched(std::int32_t v, std::int32_t cell, std::int32_t n) {
  const std::int32_t hi = fixed::floor_div(v, cell);
  const std::int32_t lo = fixed::rem(v, cell) == 0 ? hi - 1 : hi;
  const std::int32_t top = std::max(n - 1, 0);
  return {std::clamp(lo, 0, top), std::clamp(hi, 0, top)};
}

}  // namespace

std::uint8_t Arena::cell_bits(std::int32_t col, std::int32_t row) const {
  require(col >= 0 && row >= 0 && col < cols && row < rows, "arena cell off the grid");
  const std::size_t i = static_cast<std::size_t>(row) * static_cast<std::size_t>(cols) +
                        static_cast<std::size_t>(col);
  // The length of cells is stored apart from cols and rows, so a position on the grid alone does
  // not prove that the index is in range.
  require(i < cells.size(), "arena cell beyond the cells");
  return cells[i];
}

Vec2 Arena::from_frame(bool red, Vec2 p) const {
  if (!red) return p;
  return {sub(width, p.x), sub(height, p.y)};
}

std::uint8_t Arena::touching_bits(Vec2 p) const {
  // Must come before touched, whose clamping would make a point off the arena read the bits of an
  // edge cell.
  if (p.x < 0 || p.y < 0 || p.x > width || p.y > height) return 0;
  const Span c = touched(p.x, cell, cols);
  const Span r = touched(p.y, cell, rows);
  std::uint8_t bits = 0;
  for (std::int32_t row = r.lo; row <= r.hi; ++row)
    for (std::int32_t col = c.lo; col <= c.hi; ++col) bits |= cell_bits(col, row);
  return bits;
}

bool Arena::is_passable_ground(Vec2 p) const {
  // The bounds are tested again here because touching_bits gives 0 off the arena, which would
  // otherwise pass as dry.
  if (p.x < 0 || p.y < 0 || p.x > width || p.y > height) return false;
  return (touching_bits(p) & bit_water) == 0;
}

Vec2 Arena::nearest_near(Vec2 p) const {
  const auto into = [](std::int32_t v, std::int32_t size) {
    // The limits are 64-bit because twice the size may not fit in 32. The result does fit: a
    // clamped value moves from v toward zero for any size of zero or more.
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(v, -std::int64_t{size}, 2 * std::int64_t{size}));
  };
  return {into(p.x, width), into(p.y, height)};
}

std::uint8_t Arena::territory_zone(Vec2 p, bool red, PlacementKind placement,
                                   std::span<const Rect> enemy_rects) const {
  if (placement == PlacementKind::Anywhere || placement == PlacementKind::AnywhereButWater)
    return ZONE_LEGAL;
  // The river's first and last rows; water_y_max lies just past the band, hence the - 1. With a
  // cell of 500 and water from 15000 to 17000 they are 30 and 33. Both sides are compared with the
  // same rows, which suits a river centred on the arena.
  const std::int32_t w0 = water_y_min / cell;
  const std::int32_t w1 = water_y_max / cell - 1;
  const Span r = touched(p.y, cell, rows);
  // A point on a cell line touches two rows, and one refused row is enough to refuse it.
  for (std::int32_t u = r.lo; u <= r.hi; ++u) {
    const std::int32_t v = red ? rows - 1 - u : u;
    if (placement == PlacementKind::Building && v >= w0) return ZONE_FORBIDDEN;
    if (placement == PlacementKind::TroopTerritory && v >= w0 && v <= w1) return ZONE_FORBIDDEN;
  }
  if (placement == PlacementKind::TroopTerritory) {
    // These rectangles are compared with p as given, not turned into the side's frame, so they
    // must be in arena coordinates.
    for (const Rect& e : enemy_rects)
      if (e.min.x <= p.x && p.x <= e.max.x && e.min.y <= p.y && p.y <= e.max.y)
        return ZONE_FORBIDDEN;
  }
  return ZONE_LEGAL;
}

// The tests run in a fixed order and the first that fails sets the code, so a box over both water
// and no-deploy cells reports water.
std::uint8_t Arena::box_zone(const Rect& area, bool red, PlacementKind placement) const {
  if (area.min.x < 0 || area.min.y < 0 || area.max.x > width || area.max.y > height)
    return ZONE_OFF_ARENA;
  if (placement == PlacementKind::Anywhere) return ZONE_LEGAL;
  const std::int32_t c0 = std::max(area.min.x / cell, 0);
  // Taking 1 off the maximum keeps a box that ends on a cell line out of the next cell: with a
  // cell of 500, x from 1000 to 2000 covers columns 2 and 3.
  const std::int32_t c1 = std::min(fixed::floor_div(sub(area.max.x, 1), cell), cols - 1);
  const std::int32_t r0 = std::max(area.min.y / cell, 0);
  const std::int32_t r1 = std::min(fixed::floor_div(sub(area.max.y, 1), cell), rows - 1);
  std::uint8_t bits = 0;
  for (std::int32_t row = r0; row <= r1; ++row)
    for (std::int32_t col = c0; col <= c1; ++col) bits |= cell_bits(col, row);
  if (bits & bit_water) return ZONE_WATER;
  if (placement == PlacementKind::AnywhereButWater) return ZONE_LEGAL;
  if (bits & bit_no_deploy) return ZONE_NO_DEPLOY;
  // Turning the arena makes Red's minimum corner the forward one, so the larger y of the two
  // corners is the front edge for either side. For a building, the front row alone decides, since
  // its other rows lie nearer home.
  const std::int32_t yf = std::max(from_frame(red, area.min).y, from_frame(red, area.max).y);
  const std::int32_t f = fixed::floor_div(sub(yf, 1), cell);
  const std::int32_t w0 = water_y_min / cell;
  const std::int32_t w1 = water_y_max / cell - 1;
  if (placement == PlacementKind::Building) return f >= w0 ? ZONE_FORBIDDEN : ZONE_LEGAL;
  return (f >= w0 && f <= w1) ? ZONE_FORBIDDEN : ZONE_LEGAL;
}

Vec2 Arena::snap_placement(bool red, Vec2 tap, std::int32_t footprint_tiles) const {
  const Vec2 own = from_frame(red, tap);
  auto snap = [&](std::int32_t c) {
    // Rounding down happens in the side's own frame, so both sides round toward their own back
    // edge and mirrored taps give mirrored places. An odd footprint is then moved on by HALF_CELL;
    // an even, zero or negative one stays on the multiple of SUBTILE.
    std::int32_t s = mul(fixed::floor_div(c, fixed::SUBTILE), fixed::SUBTILE);
    if (footprint_tiles > 0 && footprint_tiles % 2 == 1) s = add(s, fixed::HALF_CELL);
    return s;
  };
  return from_frame(red, {snap(own.x), snap(own.y)});
}

Shape Arena::building_shape(FootprintModel model, Vec2 centre, std::int32_t radius,
                            std::optional<Team> king_of) const {
  switch (model) {
    case FootprintModel::CollisionRadiusCircle:
      return Shape::circle(radius, centre);
    case FootprintModel::TileSizeOverrideBox:
      return Shape::box({sub(centre.x, radius), sub(centre.y, radius)},
                        {add(centre.x, radius), add(centre.y, radius)});
    case FootprintModel::StaticBitmap: {
      // A king tower takes its block from the arena, and centre and radius are ignored.
      if (king_of) {
        const std::size_t t = team_index(*king_of);
        require(t < king_blocks.size(), "king block of a missing side");
        return Shape::box(king_blocks[t].min, king_blocks[t].max);
      }
      // Rounds the radius up to whole cells: with a cell of 500, 1200 becomes 1500 while 1000
      // stays 1000.
      const std::int32_t half = mul(fixed::div(sub(add(radius, cell), 1), cell), cell);
      return Shape::box({sub(centre.x, half), sub(centre.y, half)},
                        {add(centre.x, half), add(centre.y, half)});
    }
  }
  // Reached when model holds a value that is none of the enumerators, such as one cast from a bad
  // number.
  fault("unknown footprint model");
}

Vec2 Arena::king_tower_pos(Team team) const {
  const std::size_t t = team_index(team);
  require(t < king_blocks.size(), "king block of a missing side");
  const Rect& b = king_blocks[t];
  return {add(b.min.x, b.max.x) / 2, add(b.min.y, b.max.y) / 2};
}

Vec2 Arena::princess_tower_pos(std::uint8_t lane) const {
  require(lane < bridges.size(), "princess tower of a missing bridge");
  return {bridges[lane].center_x, sub(height, PRINCESS_TOWER_BACK_OFFSET)};
}

// Tries 18 by 18 offsets from -4250 to 4250 in steps of 500 on each axis, so p's own row and
// column are not among them. Gives none when no candidate is dry.
std::optional<Vec2> Arena::nearest_land_grid(Vec2 p) const {
  if (is_passable_ground(p)) return p;
  std::optional<Vec2> best;
  std::int64_t best_d = 0;
  for (std::int32_t i = -8; i <= 9; ++i) {
    const std::int32_t ox = 500 * i - 250;
    const std::int32_t x = add(p.x, ox * fixed::SUBTILE_PER_MILLITILE);
    if (x < 0 || x > width) continue;
    for (std::int32_t j = -8; j <= 9; ++j) {
      const std::int32_t oy = 500 * j - 250;
      const Vec2 c{x, add(p.y, oy * fixed::SUBTILE_PER_MILLITILE)};
      if (!is_passable_ground(c)) continue;
      const std::int64_t d = std::int64_t{ox} * ox + std::int64_t{oy} * oy;
      // The distance is measured in the offsets' own small units. The strict comparison keeps the
      // first of equal candidates, so ties go to the lower x, then the lower y.
      if (!best || d < best_d) {
        best = c;
        best_d = d;
      }
    }
  }
  return best;
}

// Searches four straight rays from p and keeps the nearest hit. A ray runs along a column or row
// of the arena, so a point off the arena on both axes has none and gives none.
std::optional<Vec2> Arena::nearest_passable_ground(Vec2 p, bool red) const {
  if (is_passable_ground(p)) return p;
  const std::int32_t row = fixed::floor_div(p.y, cell);
  const std::int32_t col = fixed::floor_div(p.x, cell);
  const bool x_on = 0 <= p.x && p.x <= width;
  const bool y_on = 0 <= p.y && p.y <= height;
  // The nearest counted candidate of each direction: up, down, right, left.
  std::optional<Vec2> found_at[4];
  std::int64_t dist[4] = {0, 0, 0, 0};
  // Off the arena this is true as well, so each use below tests the range of its moving coordinate
  // first.
  auto dry = [&](Vec2 c) { return (touching_bits(c) & bit_water) == 0; };
  if (x_on) {
    for (std::int64_t i = 0; i <= rows && !found_at[0]; ++i) {
      // One subtile past the line puts the candidate in a single row; on the line itself it would
      // also touch the row before, which may be wet. With a cell of 500 and p.y = 1200, i = 0
      // gives 1001, which is not above p, and i = 1 gives 1501. Candidates move away as i grows,
      // so the first dry one is the nearest.
      const std::int64_t y = std::int64_t{cell} * (row + i) + 1;
      if (p.y < y && y <= height && dry({p.x, static_cast<std::int32_t>(y)})) {
        found_at[0] = Vec2{p.x, static_cast<std::int32_t>(y)};
        dist[0] = y - p.y;
      }
    }
    for (std::int64_t i = 0; i <= rows && !found_at[1]; ++i) {
      const std::int64_t y = std::int64_t{cell} * (row - i) - 1;
      if (0 <= y && y < p.y && dry({p.x, static_cast<std::int32_t>(y)})) {
        found_at[1] = Vec2{p.x, static_cast<std::int32_t>(y)};
        dist[1] = p.y - y;
      }
    }
  }
  if (y_on) {
    for (std::int64_t i = 0; i <= cols && !found_at[2]; ++i) {
      const std::int64_t x = std::int64_t{cell} * (col + i) + 1;
      if (p.x < x && x <= width && dry({static_cast<std::int32_t>(x), p.y})) {
        found_at[2] = Vec2{static_cast<std::int32_t>(x), p.y};
        dist[2] = x - p.x;
      }
    }
    for (std::int64_t i = 0; i <= cols && !found_at[3]; ++i) {
      const std::int64_t x = std::int64_t{cell} * (col - i) - 1;
      if (0 <= x && x < p.x && dry({static_cast<std::int32_t>(x), p.y})) {
        found_at[3] = Vec2{static_cast<std::int32_t>(x), p.y};
        dist[3] = p.x - x;
      }
    }
  }
  // Ties: toward the side's own back edge, its left, its right, then forward.
  constexpr int UP = 0, DOWN = 1, RIGHT = 2, LEFT = 3;
  static constexpr int BLUE_ORDER[4] = {DOWN, LEFT, RIGHT, UP};
  static constexpr int RED_ORDER[4] = {UP, RIGHT, LEFT, DOWN};
  const int* order = red ? RED_ORDER : BLUE_ORDER;
  std::optional<Vec2> best;
  std::int64_t best_d = 0;
  for (int k = 0; k < 4; ++k) {
    const int d = order[k];
    // The strict comparison leaves a tie with the direction listed earlier.
    if (found_at[d] && (!best || dist[d] < best_d)) {
      best = found_at[d];
      best_d = dist[d];
    }
  }
  return best;
}

// ---- debug text ----

void debug_text(debug::DebugText& t, const Bridge& v) {
  t.record("Bridge").field("x_min", v.x_min).field("x_max", v.x_max).field("center_x", v.center_x);
}

void debug_text(debug::DebugText& t, const Rect& v) {
  t.record("Rect").field("min", v.min).field("max", v.max);
}

// fingerprint hashes this text, so renaming, reordering, adding or dropping a field changes the
// fingerprint of an unchanged arena.
void debug_text(debug::DebugText& t, const Arena& v) {
  t.record("Arena")
      .field("cols", v.cols)
      .field("rows", v.rows)
      .field("cell", v.cell)
      .field("width", v.width)
      .field("height", v.height)
      .field("cells", v.cells)
      .field("bit_lane_left", v.bit_lane_left)
      .field("bit_lane_right", v.bit_lane_right)
      .field("bit_no_deploy", v.bit_no_deploy)
      .field("bit_water", v.bit_water)
      .field("bridges", v.bridges)
      .field("water_y_min", v.water_y_min)
      .field("water_y_max", v.water_y_max)
      .field("king_blocks", v.king_blocks);
}

std::size_t princess_bridge(Team side, std::size_t k) {
  require(k == 1 || k == 2, "a princess tower is k = 1 or 2");
  // Blue's towers 1 and 2 map to bridges 0 and 1, Red's to 1 and 0. The check above also keeps the
  // unsigned subtraction from wrapping.
  return side == Team::Blue ? k - 1 : 2 - k;
}

std::array<std::array<Vec2, 3>, 2> tower_positions(const Arena& a) {
  require(a.bridges.size() >= 2, "tower positions need two bridges");
  std::array<std::array<Vec2, 3>, 2> out;
  const std::int32_t ys[2] = {PRINCESS_TOWER_BACK_OFFSET,
                              sub(a.height, PRINCESS_TOWER_BACK_OFFSET)};
  for (std::size_t t = 0; t < 2; ++t) {
    const Team side = team_of_index(t);
    out[t][0] = a.king_tower_pos(side);
    for (std::size_t k = 1; k < 3; ++k)
      out[t][k] = {a.bridges[princess_bridge(side, k)].center_x, ys[t]};
  }
  return out;
}

std::vector<std::vector<std::uint8_t>> passable_half_cells(const Arena& a) {
  std::vector<std::vector<std::uint8_t>> out(static_cast<std::size_t>(std::max(a.rows, 0)));
  const std::int32_t h = a.cell / 2;
  for (std::int32_t hy = 0; hy < a.rows; ++hy) {
    auto& row = out[static_cast<std::size_t>(hy)];
    row.reserve(static_cast<std::size_t>(std::max(a.cols, 0)));
    // Sampling at the cell's centre stays clear of the cell lines, where neighbouring cells would
    // count too.
    const std::int32_t y = add(mul(hy, a.cell), h);
    for (std::int32_t hx = 0; hx < a.cols; ++hx) {
      const Vec2 c{add(mul(hx, a.cell), h), y};
      row.push_back(a.is_passable_ground(c) ? 1 : 0);
    }
  }
  return out;
}

void debug_text(debug::DebugText& t, FootprintModel v) {
  // The value is used directly as an index, so the names must stand in enumerator order and v must
  // be a real enumerator.
  t.unit(json::Enum<FootprintModel>::names[static_cast<std::size_t>(v)]);
}
void debug_text(debug::DebugText& t, TerritoryModel v) {
  t.unit(json::Enum<TerritoryModel>::names[static_cast<std::size_t>(v)]);
}

// Equal arenas give equal values, but equal values do not prove equal arenas, since different
// texts can share a 64-bit hash.
std::uint64_t fingerprint(const Arena& a) { return debug::fnv1a64(debug::debug_string(a)); }

}  // namespace skirmosim::arena
