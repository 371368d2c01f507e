// Where an ability puts a building down, the placement rule that keeps it off other buildings,
// water and no-deploy cells, and the routing of units that abilities and containers let out.

#include <algorithm>
#include <string>

#include "core/fault.hpp"
#include "state/battle_core.hpp"

namespace skirmosim::state {

using fixed::add;
using fixed::mul;
using fixed::sub;

namespace {

// A clamp whose bounds are crossed only on an arena narrower than half a tile.
std::int32_t checked_clamp(std::int32_t v, std::int32_t lo, std::int32_t hi) {
  // std::clamp has undefined behaviour when the bounds are crossed, so that case faults first.
  if (lo > hi) fault("min > max. min = " + std::to_string(lo) + ", max = " + std::to_string(hi));
  return std::clamp(v, lo, hi);
}

bool cell_blocked(const Arena& a, std::int32_t col, std::int32_t row) {
  return (a.cell_bits(col, row) & (a.bit_water | a.bit_no_deploy)) != 0;
}

// A building or crown tower overlaps the point with the clearance, or the point comes closer than
// the clearance to the previous one (tested only when no entity blocks).
bool point_blocked(const Entities& e, std::int32_t x, std::int32_t y, std::int32_t c,
                   const std::optional<std::pair<std::int32_t, std::int32_t>>& previous) {
  // Walks every slot, dead ones included, so the alive test must come before the rest of the slot
  // is used. Troops never block a building.
  for (std::uint32_t i = 0; i < e.len(); ++i) {
    if (!e.alive[i] || e.kind[i] == EntityKind::Troop) continue;
    // Entity positions and radii are stored in subtiles and brought down to millitiles here, the
    // unit of x, y and c.
    const std::int64_t dx = sub<std::int64_t>(x, e.pos[i].x / fixed::SUBTILE_PER_MILLITILE);
    const std::int64_t dy = sub<std::int64_t>(y, e.pos[i].y / fixed::SUBTILE_PER_MILLITILE);
    const std::int64_t r = add<std::int64_t>(e.radius[i] / fixed::SUBTILE_PER_MILLITILE, c);
    // The comparison is strict, so touching is allowed: with radius 1000 and clearance 500, a
    // distance of 1499 blocks and 1500 does not.
    if (add(mul(dx, dx), mul(dy, dy)) < mul(r, r)) return true;
  }
  if (!previous) return false;
  const std::int64_t dx = sub<std::int64_t>(x, previous->first);
  const std::int64_t dy = sub<std::int64_t>(y, previous->second);
  return add(mul(dx, dx), mul(dy, dy)) < mul<std::int64_t>(c, c);
}

}  // namespace

// Keeps the clamped point if it is free, and otherwise searches up to nine rows of 500 in the same
// column: upward in row number for Red, downward for the other team.
std::pair<std::int32_t, std::int32_t> BattleCore::place_as_building(
    Team team, std::int32_t x, std::int32_t y, std::int32_t clearance, std::int32_t span,
    std::optional<std::pair<std::int32_t, std::int32_t>> previous) const {
  const Arena& a = arena();
  const std::int32_t xc = checked_clamp(x, 0, sub(mul(a.cols, 500), 1));
  const std::int32_t yc = checked_clamp(y, 0, sub(mul(a.rows, 500), 1));
  const std::int32_t col = xc / 500, row = yc / 500;
  // The previous point is left out here: ability_building_point passes the start point itself as
  // previous, and at distance zero it would block any positive clearance.
  if (!point_blocked(ents, xc, yc, clearance, std::nullopt) && !cell_blocked(a, col, row))
    return {xc, yc};
  const bool red = team == Team::Red;
  const std::int32_t h = span / 2;
  const auto clear_row = [&](std::int32_t r) {
    return r >= 0 && r < a.rows && !cell_blocked(a, col, r);
  };
  for (std::int32_t k = 1; k <= 9; ++k) {
    const std::int32_t cr = red ? add(row, k) : sub(row, k);
    // Both edge rows of the span must be on the board and clear before the point itself is tested.
    if (!clear_row(sub(cr, h)) || !clear_row(add(cr, h))) continue;
    if (point_blocked(ents, xc, mul(cr, 500), clearance, previous)) continue;
    const std::int32_t base = sub(cr, h);
    // The answer is counted from the lower edge row, not from the row tested: for Red with span 1
    // and tested row 21, it is row 22, so y is 11000.
    return {xc, mul(red ? add(base, span) : sub(base, span), 500)};
  }
  // When all nine rows fail, the input comes back unclamped, so a caller must bound it itself.
  return {x, y};
}

// Works in subtiles, drops to millitiles for the two placement passes and returns subtiles inside
// the arena.
Vec2 BattleCore::ability_building_point(Team team, std::int32_t x, std::int32_t y,
                                        std::int32_t rel_x, std::int32_t rel_y,
                                        std::uint16_t building) const {
  std::int32_t ox = 0, oy = 0;
  switch (calib().relative_spawn_offset) {
    case RelativeSpawnOffset::TilesOwnerFrame:
      ox = mul(rel_x, 1000);
      oy = mul(rel_y, 1000);
      break;
    case RelativeSpawnOffset::HalfTileOwnerLeft:
      ox = mul(rel_x, -500);
      oy = mul(rel_y, 500);
      break;
  }
  // Red faces the other way, so its offset is turned half round: an offset of (-1000, 1500)
  // becomes (1000, -1500).
  if (team == Team::Red) {
    ox = fixed::neg(ox);
    oy = fixed::neg(oy);
  }
  const std::int32_t px = add(x, mul(18, ox)), py = add(y, mul(18, oy));
  // Flooring keeps points just off the board negative: -1 subtile becomes -1 millitile, where
  // plain division would give 0.
  const std::int32_t tx = fixed::floor_div(px, 18), ty = fixed::floor_div(py, 18);
  // The first pass treats the building as a bare point; the second starts from its result with the
  // real radius.
  const auto [ax, ay] = place_as_building(team, tx, ty, 0, 1, std::nullopt);
  const std::int32_t r = row(building).collision_radius / 18;
  // The span grows by one just past each half tile: radius 500 gives 1, and 501 gives 2.
  const std::int32_t span = add(r, 499) / 1000 + 1;
  const auto [bx, by] = place_as_building(team, ax, ay, r, span, std::make_pair(ax, ay));
  const Arena& a = arena();
  // An axis that placement did not move keeps its exact subtiles: 1000 stays 1000, where going
  // through 55 millitiles would give 990.
  const std::int32_t px2 = bx != tx ? mul(bx, 18) : px;
  const std::int32_t py2 = by != ty ? mul(by, 18) : py;
  return Vec2{checked_clamp(px2, 4500, sub(a.width, 4500)),
              checked_clamp(py2, 4500, sub(a.height, 4500))};
}

// The calibration picks the list: the queue of the next spawn phase, or the separate list of
// released units.
void BattleCore::release(PendingSpawn spawn) {
  if (calib().release_timing == ReleaseTiming::NextSpawnPhase)
    spawn_queue.push_back(std::move(spawn));
  else
    released.push_back(std::move(spawn));
}

void BattleCore::prime_after_release(std::uint32_t slot) {
  const Calib& c = calib();
  if (c.attack_cycle != AttackCycle::ProgressCredit) return;
  require(slot < ents.len(), "an entity slot outside the table");
  const std::int32_t hs = row(ents.card[slot]).hit_speed_ms;
  // A hit speed of one tick or less would leave no windup time, so such a unit is left as it is.
  if (hs <= c.tick_ms) return;
  ents.attack_phase[slot] = AttackPhase::Windup;
  // The unit starts with all but one tick of its hit speed counted: 1200 ms with a 50 ms tick
  // gives 1150.
  ents.attack_ms[slot] = sub(hs, c.tick_ms);
}

}  // namespace skirmosim::state
