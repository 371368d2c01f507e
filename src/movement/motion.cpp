/*
 * Turns a slide read from the entity store into a step for the caller to apply, and builds release
 * rings from single native offsets, scaled to subtiles and placed in the side's own frame.
 */
#include "movement/motion.hpp"

#include <algorithm>

#include "movement/move16402.hpp"

namespace skirmosim::state {

using fixed::add;
using fixed::mul;
using fixed::sub;

std::pair<Vec2, bool> frame_planned_slide(const Entities& ents, std::uint32_t slot) {
  const std::size_t i = slot;
  const Vec2 pos = ents.pos.at(i);
  const move16402::Slid s = move16402::death_slide_to(
      pos, ents.death_slide_centre.at(i), ents.death_slide_radius.at(i), FRAME_SLIDE_STEP);
  // A unit on the centre, or already at the radius, gets a zero step and done.
  return {s.pos.sub(pos), s.done};
}

// With n = 7, i = 0 gives (360 + 6) / 7 = 52 degrees; the last point reaches 360, which is +x.
Vec2 fixed_ring_offset(std::int32_t i, std::int32_t n, std::int32_t rho) {
  // Rounded up to a whole degree.
  const std::int64_t theta = fixed::div<std::int64_t>(
      add<std::int64_t>(mul<std::int64_t>(360, add<std::int64_t>(i, 1)), n - std::int64_t{1}), n);
  // The cosine, taken as the sine 90 degrees on; both are Q10, hence the division by 1024.
  const std::int64_t c = fixed::sin_deg(add<std::int64_t>(theta, 90));
  const std::int64_t s = fixed::sin_deg(theta);
  return {fixed::narrow<std::int32_t>(mul<std::int64_t>(rho, c) / 1024),
          fixed::narrow<std::int32_t>(fixed::neg(mul<std::int64_t>(rho, s)) / 1024)};
}

std::vector<Vec2> container_ring_at(std::int32_t width, std::int32_t height, Team team,
                                    std::int32_t x, std::int32_t y, std::int32_t count,
                                    std::int32_t rho) {
  const bool red = team == Team::Red;
  // Red is turned into its own frame here and back below, so the left-half test means the same for
  // both sides.
  if (red) x = sub(width, x), y = sub(height, y);
  // At least 1, as the ring angle divides by n.
  const std::int32_t n = std::max(1, count);
  std::vector<Vec2> out;
  out.reserve(static_cast<std::size_t>(n));
  for (std::int32_t k = 0; k < n; ++k) {
    const Vec2 f = fixed_ring_offset(k, n, rho);
    const std::int32_t fx = mul(f.x, fixed::SUBTILE_PER_MILLITILE);
    const std::int32_t fy = mul(f.y, fixed::SUBTILE_PER_MILLITILE);
    // A centre in the left half of its frame mirrors the ring across its vertical.
    Vec2 p{x < width / 2 ? sub(x, fx) : add(x, fx), add(y, fy)};
    if (red) p = {sub(width, p.x), sub(height, p.y)};
    out.push_back(p);
  }
  return out;
}

}  // namespace skirmosim::state
