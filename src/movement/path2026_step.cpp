// The pure pieces of one tick of the 2026 step: the replan cell, headings, steps, the stomp cycle
// and the arrival test.

#include <algorithm>

#include "core/fault.hpp"
#include "ledger/laws.hpp"
#include "movement/path2026.hpp"

namespace skirmosim::path2026 {

using fixed::add;
using fixed::floor_div;
using fixed::mul;
using fixed::narrow;
using fixed::sub;

namespace {

using fixed::SUBTILE_PER_MILLITILE;

}  // namespace

// The column stays as near the unit's own as the goal's span allows, then the rows are walked from
// the unit toward the goal until one is within reach.
std::pair<std::int32_t, std::int32_t> trigger_goal_cell(const Arena& arena, Vec2 from, Vec2 to,
                                                        std::int32_t target_radius,
                                                        std::int32_t reach) {
  const auto [uc, ur] = cell_of(arena, from);
  const auto tr = cell_of(arena, to).second;
  const auto column = [&](std::int32_t x) {
    return std::clamp(floor_div(x, arena.cell), 0, arena.cols - 1);
  };
  const std::int32_t lo = column(sub(to.x, target_radius));
  // The right end is exclusive: taking 1 off keeps a span ending on a cell border out of the next
  // column. With radius 0 and to.x 500 in cells of 100, lo is 5 and hi 4, hence the min and max
  // below.
  const std::int32_t hi = column(sub(add(to.x, target_radius), 1));
  const std::int32_t col = std::clamp(uc, std::min(lo, hi), std::max(lo, hi));
  const std::int64_t reach2 = mul<std::int64_t>(reach, reach);
  const std::int32_t dir = tr >= ur ? 1 : -1;
  // The goal's own row ends the walk even when its centre is out of reach, so the loop cannot run
  // past it.
  for (std::int32_t row = ur;; row += dir) {
    if (arena.half_to_subtile_center(col, row).dist2(to) <= reach2 || row == tr) return {col, row};
  }
}

Vec2 norm256(std::int32_t dx, std::int32_t dy) {
  const std::int64_t nx = dx / SUBTILE_PER_MILLITILE, ny = dy / SUBTILE_PER_MILLITILE;
  const std::int64_t q = add(nx * nx, ny * ny);
  if (q == 0) return {};
  // Native (3, 4) has l = 5 and gives (153, 204): truncation leaves the heading slightly short of
  // 256.
  const std::int64_t l = q < 4 ? 1 : fixed::isqrt(q);
  return {narrow<std::int32_t>(nx * 256 / l), narrow<std::int32_t>(ny * 256 / l)};
}

Vec2 step_delta(std::int32_t speed, Vec2 heading) {
  const std::int64_t s = speed / SUBTILE_PER_MILLITILE;
  const auto axis = [&](std::int32_t h) {
    // Truncated in native units first, so a step is a multiple of 18 subtiles: speed 90 is 5,
    // along 153 that is 765 / 256 = 2, or 36 subtiles.
    return mul(narrow<std::int32_t>(mul<std::int64_t>(s, h) / 256), SUBTILE_PER_MILLITILE);
  };
  return {axis(heading.x), axis(heading.y)};
}

Stomp stomp_clock_step(std::int32_t clock, std::int32_t credit, std::int32_t stop,
                       std::int32_t wait) {
  if (stop <= 0) return {clock, false};
  const std::int32_t c = add(clock, credit);
  if (c <= stop) return {c, false};
  // With stop 1000 and wait 500, a clock of 1030 is paused and 1520 starts the next walk at 20, so
  // the overshoot is kept.
  const std::int32_t r = sub(c, add(stop, wait));
  return r >= 0 ? Stomp{r, false} : Stomp{c, true};
}

bool stomp_paused(std::int32_t tick_ms, std::int32_t stop, std::int32_t wait, std::uint32_t k) {
  if (stop <= 0) return false;
  const std::int64_t period = add<std::int64_t>(wait, stop);
  require(period != 0, "a stomp cycle of no length");
  // k + 1 counts the current tick as spent. With ticks of 50, stop 100 and wait 100, k = 1 gives
  // 100, still walking, and k = 2 gives 150, paused.
  const std::int64_t t = mul<std::int64_t>(tick_ms, add<std::int64_t>(k, 1));
  std::int64_t m = t % period;
  if (m < 0) m += period < 0 ? -period : period;
  return m > stop;
}

bool arrived(state::WaypointArriveRule rule, std::int32_t radius, Vec2 waypoint, Vec2 at,
             Vec2 seg_dir) {
  const Vec2 d = waypoint.sub(at);
  const std::int64_t nx = d.x / SUBTILE_PER_MILLITILE, ny = d.y / SUBTILE_PER_MILLITILE;
  std::int64_t m = 0;
  if (rule == state::WaypointArriveRule::EuclidPostMove || seg_dir == Vec2{}) {
    m = fixed::isqrt(add(nx * nx, ny * ny));
  } else {
    // The distance left along the segment turns negative once the unit has passed the waypoint, so
    // an overshoot counts as arrived.
    m = floor_div<std::int64_t>(add(nx * seg_dir.x, ny * seg_dir.y), 256);
  }
  return m <= radius / SUBTILE_PER_MILLITILE;
}

}  // namespace skirmosim::path2026
