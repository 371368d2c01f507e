// The frame-planned walk along a route, bending round the units in the way.

#include <algorithm>
#include <tuple>

#include "movement/path.hpp"

namespace skirmosim::path {

using fixed::add;
using fixed::i128;
using fixed::mul;
using fixed::narrow;

namespace {

constexpr int MAX_SEGMENTS = 4;

}  // namespace

// Looks a short way toward t0, picks the nearest blocker in that stretch and answers a point
// beside it; with nothing in the way t0 comes back unchanged.
Vec2 avoid_units(const Arena& arena, Vec2 p, Vec2 t0, std::span<const UnitBlocker> blockers,
                 std::int32_t ahead, std::int32_t radius, const state::YieldKey& own, bool flying) {
  const Vec2 d = t0.sub(p);
  const std::int64_t q = d.len2();
  if (q == 0 || blockers.empty()) return t0;
  const std::int64_t l = q < 4 ? 1 : fixed::isqrt(q);
  const std::int64_t reach = std::min<std::int64_t>(l, ahead);
  const Vec2 look{narrow<std::int32_t>(add<std::int64_t>(p.x, mul<std::int64_t>(d.x, reach) / l)),
                  narrow<std::int32_t>(add<std::int64_t>(p.y, mul<std::int64_t>(d.y, reach) / l))};
  const UnitBlocker* best = nullptr;
  auto rank = [&](const UnitBlocker& b) {
    // The same kind of order as in first_blocker, so the list's order does not decide between
    // blockers that differ in these fields.
    return std::tuple{p.dist2(b.pos), b.pos.x, b.pos.y, b.radius, b.key, !b.friendly};
  };
  for (const UnitBlocker& b : blockers) {
    const Vec2 to_b = b.pos.sub(p);
    const i128 dot = i128{to_b.x} * d.x + i128{to_b.y} * d.y;
    if (dot <= 0) continue;  // only what lies strictly ahead
    if (!Shape::circle(b.radius, b.pos).segment_hits(p.x, p.y, look.x, look.y, radius)) continue;
    if (!best || rank(b) < rank(*best)) best = &b;
  }
  if (!best) return t0;
  const std::int64_t clear = add<std::int64_t>(add<std::int64_t>(best->radius, radius), radius / 2);
  const std::int64_t ox = mul<std::int64_t>(clear, d.y) / l, oy = mul<std::int64_t>(clear, d.x) / l;
  const Vec2 s1{narrow<std::int32_t>(best->pos.x + ox), narrow<std::int32_t>(best->pos.y - oy)};
  const Vec2 s2{narrow<std::int32_t>(best->pos.x - ox), narrow<std::int32_t>(best->pos.y + oy)};
  // Positive when the blocker lies on s2's side of the line, so the unit passes on s1's, the
  // shorter bend.
  const i128 cross = (i128{best->pos.y} - p.y) * d.x - (i128{best->pos.x} - p.x) * d.y;
  bool first = cross > 0;
  if (cross == 0) {
    // Dead ahead: the smaller key takes the side nearer the centre line, the greater the far.
    const std::int64_t mid = arena.width / 2;
    const bool s1_near = std::llabs(s1.x - mid) <= std::llabs(s2.x - mid);
    // Two units meeting head on compare the same pair of keys from opposite ends, so with
    // different keys one goes near and the other far instead of both stepping the same way.
    first = own > best->key ? !s1_near : s1_near;
  }
  const Vec2 chosen = first ? s1 : s2, other = first ? s2 : s1;
  if (flying || dry_on_arena(arena, chosen)) return chosen;
  // With both sides wet the unit keeps to t0; a flying one has taken its side without this test.
  return dry_on_arena(arena, other) ? other : t0;
}

Vec2 walk_route(const Pathfinder& model, const PathCtx& ctx, NavRequest req, Vec2 at,
                std::vector<Vec2>& route, Vec2& carry, std::span<const UnitBlocker> blockers,
                const state::YieldKey& own) {
  const bool red = req.team == Team::Red;
  const Arena& a = ctx.arena;
  const std::int32_t ahead = add(mul(2, req.speed), req.radius / 2);  // two ticks and half a body
  // Routes and positions are kept in the team's frame while the arena and blockers are not, so
  // points are turned on reading and the result is turned back at the end.
  Vec2 p = a.from_frame(red, at);
  std::int32_t left = req.speed;
  for (int segments = 0; segments < MAX_SEGMENTS && !route.empty();) {
    const Vec2 w = a.from_frame(red, route.front());
    req.from = p;
    const Vec2 t0 = model.steer(ctx, req, w);
    const Vec2 t = avoid_units(a, p, t0, blockers, ahead, req.radius, own, req.flying);
    const Advanced step = advance(p, t, left, carry);
    p = step.pos;
    // Only exact arrival at the waypoint uses it up. A bend ends elsewhere and so ends the tick,
    // and the last waypoint is left in the route.
    if (p != w || route.size() < 2) break;
    route.erase(route.begin());
    ++segments;
    // The unspent distance goes into the next segment, so a corner costs no movement.
    left = step.leftover;
    if (left <= 0) break;
  }
  return a.from_frame(red, p).sub(at);
}

}  // namespace skirmosim::path
