// The lane-snap and diagonal look-ahead models: river crossings by bridge waypoints, and
// detours round the buildings a unit can see.

#include <algorithm>
#include <tuple>

#include "movement/path.hpp"

namespace skirmosim::path {

using fixed::add;
using fixed::i128;
using fixed::mul;
using fixed::narrow;
using fixed::sub;

namespace {

std::int64_t root_len(Vec2 a, Vec2 b) { return fixed::isqrt(a.dist2(b)); }

bool in_band(const Arena& a, std::int32_t y) { return a.water_y_min <= y && y <= a.water_y_max; }

// The entry and exit bank of a crossing from `from` toward `to`.
std::pair<std::int32_t, std::int32_t> banks(const Arena& a, Vec2 from, Vec2 to) {
  // Each bank lies one cell outside the water band. South is the side of greater y, so a walk
  // toward smaller y enters there and leaves in the north.
  const std::int32_t south = add(a.water_y_max, a.cell), north = sub(a.water_y_min, a.cell);
  return to.y < from.y ? std::pair{south, north} : std::pair{north, south};
}

}  // namespace

bool needs_crossing(const Arena& arena, Vec2 from, Vec2 to) {
  // Two points strictly beyond the same edge of the band settle it without sampling; a point
  // exactly on an edge does not.
  if ((from.y < arena.water_y_min && to.y < arena.water_y_min) ||
      (from.y > arena.water_y_max && to.y > arena.water_y_max))
    return false;
  const std::int64_t dx = sub<std::int64_t>(to.x, from.x), dy = sub<std::int64_t>(to.y, from.y);
  const std::int64_t len = root_len(from, to);
  const std::int64_t step = arena.cell / 4 >= 2 ? arena.cell / 4 : 1;
  // Rounding the count up keeps the samples no further apart than step, and at least 1 keeps the
  // divisions below defined. A length of 100 with step 30 gives 4 parts, sampled at 0, 25, 50, 75
  // and 100, both ends included.
  const std::int64_t count = len / step + 1;
  for (std::int64_t i = 0; i <= count; ++i) {
    const Vec2 p{narrow<std::int32_t>(add<std::int64_t>(from.x, mul(dx, i) / count)),
                 narrow<std::int32_t>(add<std::int64_t>(from.y, mul(dy, i) / count))};
    if (arena.touching_bits(p) & arena.bit_water) return true;
  }
  return false;
}

const Obstacle* first_blocker(std::span<const Obstacle> obstacles, Vec2 p, Vec2 q, std::int32_t r,
                              std::int32_t e, const NavRequest& req) {
  const Obstacle* best = nullptr;
  auto rank = [&](const Obstacle& o) {
    const Vec2 c = shape_centre(o.shape);
    // Nearest centre first; the further fields break ties by the obstacle's own data, so that the
    // order of the list matters only between obstacles equal in all of them. A friendly one sorts
    // before another, as false is less than true.
    return std::tuple{p.dist2(c), c.x, c.y, o.shape.bound_radius(), o.key, !o.friendly};
  };
  for (const Obstacle& o : obstacles) {
    if (req.ignore && o.id == *req.ignore) continue;
    const std::int64_t within = add<std::int64_t>(e, o.shape.bound_radius());
    // A cheap cut before the segment test: an obstacle counts only if its bounding circle comes
    // within e of p. Both sides are squared, so no root is taken.
    if (p.dist2(shape_centre(o.shape)) > mul(within, within)) continue;
    if (!o.shape.segment_hits(p.x, p.y, q.x, q.y, r)) continue;
    if (!best || rank(o) < rank(*best)) best = &o;
  }
  return best;
}

Vec2 detour_point(const Arena& arena, Vec2 p, Vec2 w, const Obstacle& obstacle, std::int32_t r) {
  const Vec2 c = shape_centre(obstacle.shape);
  // The detour point stands off the centre by the obstacle's bound, the mover's radius and half of
  // that again: radius 100 and bound 200 give 350.
  const std::int64_t clear =
      add<std::int64_t>(add<std::int64_t>(r, obstacle.shape.bound_radius()), r / 2);
  const Vec2 d = w.sub(p);
  const std::int64_t q = d.len2();
  std::int64_t l = q < 4 ? 1 : fixed::isqrt(q);
  if (l < 2) l = 1;
  // The offset is the walking direction turned a quarter and scaled to clear. For d = (0, 100) and
  // clear 50 the two candidates are the centre plus and minus (50, 0).
  const std::int64_t ox = mul<std::int64_t>(d.y, clear) / l, oy = mul<std::int64_t>(d.x, clear) / l;
  const Vec2 s1{narrow<std::int32_t>(c.x + ox), narrow<std::int32_t>(c.y - oy)};
  const Vec2 s2{narrow<std::int32_t>(c.x - ox), narrow<std::int32_t>(c.y + oy)};
  // The sign tells on which side of the line the obstacle's centre lies. In the example above, a
  // centre at smaller x than p gives a positive cross and takes s1, at greater x: the bend goes
  // round the side nearer the line.
  const i128 cross = i128{d.x} * (i128{c.y} - p.y) - i128{d.y} * (i128{c.x} - p.x);
  bool first = cross > 0;
  if (cross == 0) {
    // Dead ahead, the candidate nearer the arena's centre line wins, and s1 wins an exact tie.
    const std::int64_t mid = arena.width / 2;
    first = std::llabs(s1.x - mid) <= std::llabs(s2.x - mid);
  }
  const Vec2 chosen = first ? s1 : s2, other = first ? s2 : s1;
  if (dry_on_arena(arena, chosen)) return chosen;
  // The other side is a fallback for a wet or outlying first choice. When neither is dry the first
  // choice is returned all the same, so a caller cannot take the point to be walkable.
  return dry_on_arena(arena, other) ? other : chosen;
}

void prune(std::vector<Vec2>& waypoints, std::span<const Obstacle> obstacles,
           const NavRequest& req) {
  std::erase_if(waypoints, [&](Vec2 w) {
    return std::any_of(obstacles.begin(), obstacles.end(), [&](const Obstacle& o) {
      return !(req.ignore && o.id == *req.ignore) && o.shape.penetrates(w.x, w.y, req.radius);
    });
  });
}

std::vector<Vec2> LaneSnap::plan(const PathCtx& ctx, const NavRequest& req) const {
  const Arena& a = ctx.arena;
  if (req.flying || !needs_crossing(a, req.from, req.to)) return {req.to};
  // Each side takes the bridge on its own half: in Red's frame the arena is turned.
  const std::int32_t bx = a.bridges.at(mul(2, req.from.x) > a.width ? 1 : 0).center_x;
  const auto [entry, exit] = banks(a, req.from, req.to);
  std::vector<Vec2> route;
  // A unit already in the water band has no entry bank to walk to and heads straight for the exit.
  if (!in_band(a, req.from.y)) route = {{bx, req.from.y}, {bx, entry}};
  route.push_back({bx, exit});
  // Pruned before the target is added, so the target stays in the route even when it lies inside
  // an obstacle.
  prune(route, ctx.obstacles, req);
  route.push_back(req.to);
  return route;
}

Vec2 LaneSnap::steer(const PathCtx& ctx, const NavRequest& req, Vec2 waypoint) const {
  if (req.flying) return waypoint;
  const Vec2 d = waypoint.sub(req.from);
  const std::int64_t q = d.len2();
  if (q == 0) return waypoint;
  const std::int64_t l = fixed::isqrt(q);
  // Two ticks of walking and half the body ahead.
  const std::int64_t ahead =
      std::min<std::int64_t>(l, add<std::int64_t>(mul<std::int64_t>(2, req.speed), req.radius / 2));
  const Vec2 look{
      narrow<std::int32_t>(add<std::int64_t>(req.from.x, mul<std::int64_t>(d.x, ahead) / l)),
      narrow<std::int32_t>(add<std::int64_t>(req.from.y, mul<std::int64_t>(d.y, ahead) / l))};
  const Obstacle* b =
      first_blocker(ctx.obstacles, req.from, look, req.radius,
                    narrow<std::int32_t>(add<std::int64_t>(req.radius, ahead)), req);
  return b ? detour_point(ctx.arena, req.from, waypoint, *b, req.radius) : waypoint;
}

std::vector<Vec2> DiagonalLookahead::plan(const PathCtx& ctx, const NavRequest& req) const {
  const Arena& a = ctx.arena;
  if (req.flying) return {req.to};
  std::vector<Vec2> base;
  if (needs_crossing(a, req.from, req.to)) {
    const auto [entry, exit] = banks(a, req.from, req.to);
    const bool outside = !in_band(a, req.from.y);
    std::optional<std::pair<std::int64_t, std::int32_t>> best;  // length, bridge x
    for (const Bridge& b : a.bridges) {
      const Vec2 on{b.center_x, entry}, off{b.center_x, exit};
      // The whole way is compared: to the bank, across, and on to the target. From inside the band
      // the entry leg is left out. The strict comparison keeps the earlier bridge on a tie.
      const std::int64_t len =
          outside ? add(add(root_len(req.from, on), root_len(on, off)), root_len(off, req.to))
                  : add(root_len(req.from, off), root_len(off, req.to));
      if (!best || len < best->first) best = std::pair{len, b.center_x};
    }
    if (outside) base.push_back({best->second, entry});
    base.push_back({best->second, exit});
  }
  base.push_back(req.to);

  const std::int64_t sight = req.sight_range;
  const std::int32_t wide = add(req.radius, req.radius / 2);
  std::vector<Vec2> out;
  Vec2 p = req.from;
  for (const Vec2 w : base) {
    for (int detours = 0; detours < 3; ++detours) {
      // Sight is measured in a straight line from the unit's start to the current point, not along
      // the route, and shrinks the distance at which obstacles are considered.
      const std::int64_t left = sight - root_len(req.from, p);
      if (left <= 0) break;
      const Obstacle* b = first_blocker(ctx.obstacles, p, w, wide, narrow<std::int32_t>(left), req);
      if (!b) break;
      const Vec2 d = detour_point(a, p, w, *b, req.radius);
      // A detour point equal to p makes no progress, so the next base point is taken.
      if (d == p) break;
      out.push_back(p = d);
    }
    out.push_back(p = w);
  }
  // The last point is the target. It is taken off for the pruning and put back after it, so no
  // obstacle can remove it.
  out.pop_back();
  prune(out, ctx.obstacles, req);
  out.push_back(req.to);
  return out;
}

}  // namespace skirmosim::path
