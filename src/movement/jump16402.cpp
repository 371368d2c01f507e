/*
 * Picks cell centres in native units, either straight from a column and row or for the end of a
 * dash, which is measured back from the target toward the start and then snapped to the cell it
 * falls in.
 */
#include "movement/jump16402.hpp"

#include "movement/move16402.hpp"

namespace skirmosim::jump16402 {

using move16402::CELL;

Vec2 cell_centre(std::int32_t col, std::int32_t row) {
  return {fixed::add(fixed::mul(col, CELL), CELL / 2), fixed::add(fixed::mul(row, CELL), CELL / 2)};
}

}  // namespace skirmosim::jump16402

namespace skirmosim::state {

Vec2 dash_goal_native(Vec2 start, Vec2 target, std::int64_t dist) {
  using fixed::add;
  using fixed::mul;
  using move16402::CELL;
  const std::int64_t tx = target.x / fixed::SUBTILE_PER_MILLITILE;
  const std::int64_t ty = target.y / fixed::SUBTILE_PER_MILLITILE;
  const std::int64_t dx = start.x - tx, dy = start.y - ty;
  std::int64_t px = tx, py = ty;
  if (dx != 0 || dy != 0) {
    const std::int64_t q = add(dx * dx, dy * dy);
    // Squares of 1 to 3 have a floor root of 1, so the divisor is at least 1.
    const std::int64_t l = q < 4 ? 1 : fixed::isqrt(q);
    px = add(px, mul(dist, dx) / l);
    py = add(py, mul(dist, dy) / l);
  }
  // Floor division keeps negative points in their own cell: with cells of 500, 2200 gives 2250 and
  // -1 gives -250.
  const auto centre = [](std::int64_t v) {
    return fixed::narrow<std::int32_t>(add(
        mul(fixed::floor_div<std::int64_t>(v, CELL), std::int64_t{CELL}), std::int64_t{CELL / 2}));
  };
  return {centre(px), centre(py)};
}

}  // namespace skirmosim::state
