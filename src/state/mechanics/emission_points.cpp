// Where a spawner's units appear: one point in front of it, turned aside from the river, or a
// ring of whole-degree points around it.

#include <algorithm>

#include "movement/formation_geometry.hpp"
#include "state/battle_core.hpp"

namespace skirmosim::state {

namespace {

using fixed::add;
using fixed::mul;

// Whether a disc touches a water cell of the arena (strictly: a zero radius never does).
bool disc_touches_water(const Arena& a, std::int32_t x, Vec2 c, std::int32_t r) {
  const std::int64_t r2 = std::int64_t{r} * r;
  // Cell range under the disc's bounding box, clamped to the grid. floor_div rounds negative edges
  // down, so a disc wholly off the arena gives an empty range and no water. Columns come from x
  // but distances from c.x, so callers must pass the same value for both.
  const std::int32_t j0 = std::max(fixed::floor_div(fixed::sub(x, r), a.cell), 0);
  const std::int32_t j1 = std::min(fixed::floor_div(add(x, r), a.cell), a.cols - 1);
  const std::int32_t i0 = std::max(fixed::floor_div(fixed::sub(c.y, r), a.cell), 0);
  const std::int32_t i1 = std::min(fixed::floor_div(add(c.y, r), a.cell), a.rows - 1);
  for (std::int32_t i = i0; i <= i1; ++i)
    for (std::int32_t j = j0; j <= j1; ++j) {
      const std::uint8_t bits = a.cells.at(static_cast<std::size_t>(i) * a.cols + j);
      if (!(bits & a.bit_water)) continue;
      const std::int64_t lo_x = std::int64_t{j} * a.cell, lo_y = std::int64_t{i} * a.cell;
      // Distance from the centre to the nearest point of the cell, zero on an axis where the
      // centre lies within it. A cell spanning 200 to 300 with the centre at 320 gives 20.
      const std::int64_t dx = c.x - std::clamp<std::int64_t>(c.x, lo_x, lo_x + a.cell);
      const std::int64_t dy = c.y - std::clamp<std::int64_t>(c.y, lo_y, lo_y + a.cell);
      if (dx * dx + dy * dy < r2) return true;
    }
  return false;
}

// The whole degree that points most nearly along v on the Q10 table, ties to the smaller.
std::int32_t facing_degree_q10(Vec2 v) {
  std::int32_t best = 0;
  std::int64_t best_p = 0;
  for (std::int32_t a = 0; a < 360; ++a) {
    const std::int64_t p =
        std::int64_t{formation::sin_deg(a + 90)} * v.x + std::int64_t{formation::sin_deg(a)} * v.y;
    // Degree 0 seeds the search even when its product is negative. After that a strict comparison
    // keeps the smaller degree on ties, so a zero vector gives 0.
    if (a == 0 || p > best_p) {
      best = a;
      best_p = p;
    }
  }
  return best;
}

}  // namespace

// Forward is +y for Blue and -y for the other side. Two of the laws return from the switch; the
// client ones go on to place the new unit's disc edge to edge with the spawner's.
Vec2 BattleCore::spawn_point(std::uint32_t slot, const card::SpawnerDef& sp) const {
  const Vec2 p = ents.pos.at(slot);
  const std::int32_t s = ents.team[slot] == Team::Blue ? 1 : -1;
  const std::int32_t own = ents.radius[slot];
  switch (calib().spawner_spawn_point) {
    case SpawnPoint::InFrontAtOwnRadius:
      return {p.x, add(p.y, mul(s, sp.radius.value_or(own)))};
    case SpawnPoint::AtCentre:
      return p;
    case SpawnPoint::ClientRoundedFacingDegree:
    case SpawnPoint::Client16402Measured:
      break;
  }
  // A spawner of radius 500 and a unit of radius 300 put the point 800 ahead.
  const std::int32_t u = row(sp.unit).collision_radius;
  const std::int32_t d = add(own, u);
  const Vec2 c{p.x, add(p.y, mul(s, d))};
  if (calib().emission_water_turn == EmissionWaterTurn::None) return c;
  // The radius is floored at zero because it gets squared: a negative one would otherwise count as
  // a real disc.
  if (!disc_touches_water(arena(), p.x, c, std::max(u, 0))) return c;
  // The turn goes toward the nearer side edge, at the same distance d but level with the spawner.
  // A spawner exactly on the middle line goes to the larger x.
  const bool west = mul<std::int64_t>(p.x, 2) < arena().width;
  return {west ? fixed::sub(p.x, d) : add(p.x, d), p.y};
}

// Without a radius there is no ring and the result is empty; with one, a count of zero or less
// still gives one point.
std::optional<std::vector<Vec2>> BattleCore::measured_ring_points(
    std::uint32_t slot, std::optional<std::int32_t> radius, std::int32_t count) const {
  if (!radius) return std::nullopt;
  const bool rounded = calib().spawner_spawn_point == SpawnPoint::ClientRoundedFacingDegree;
  const std::int32_t shift = row(ents.card.at(slot)).formation.spawn_angle_shift_deg;
  std::int64_t a0 = 0;
  // The facing counts only for a card with an angle shift; otherwise the ring starts at degree 0
  // whichever way the spawner looks.
  if (shift != 0) {
    const Vec2 f = ents.facing[slot];
    a0 = std::int64_t{rounded ? formation::rounded_degree(f.x, f.y) : facing_degree_q10(f)} + shift;
  }
  // Whole degrees, so the remainder falls into the last gap: a count of 7 steps by 51, puts its
  // last point at 306 and leaves 54. Above 360 the step is 0 and the points coincide.
  const std::int64_t step = count > 0 ? 360 / count : 0;
  const std::int32_t n = std::max(count, 1);
  const Vec2 p = ents.pos[slot];
  std::vector<Vec2> out;
  out.reserve(static_cast<std::size_t>(n));
  for (std::int32_t k = 0; k < n; ++k) {
    // Reduced here so that any shift and count stays within the table's argument range.
    const std::int32_t a = static_cast<std::int32_t>(((a0 + k * step) % 360 + 360) % 360);
    if (rounded) {
      out.push_back(p.add(formation::ring_offset_native(*radius, a)));
    } else {
      // Widened before the product with the table value, which is scaled by 1024. The division
      // applies to the offset alone and truncates toward zero: radius 1000 with a table value of
      // 512 moves 500.
      const std::int64_t b = *radius;
      out.push_back({fixed::narrow<std::int32_t>(p.x + b * formation::sin_deg(a + 90) / 1024),
                     fixed::narrow<std::int32_t>(p.y + b * formation::sin_deg(a) / 1024)});
    }
  }
  return out;
}

// Has a value just for a unit that has a spawner and whose name is on the calibration's list,
// under the MeasuredList law. The point starts from where the spawner would emit, then passes
// through the formation of a single unit.
std::optional<Vec2> BattleCore::death_emission_point(std::uint32_t slot,
                                                     const card::DeathSpawnDef& d) const {
  const Calib& c = calib();
  if (c.death_spawn_at_emission != DeathAtEmission::MeasuredList) return std::nullopt;
  const card::CardDef& own = row(ents.card.at(slot));
  if (!own.spawner) return std::nullopt;
  const auto& names = c.death_spawn_at_emission_units;
  if (std::find(names.begin(), names.end(), own.unit_name) == names.end()) return std::nullopt;
  const Vec2 q = spawn_point(slot, *own.spawner);
  const card::CardDef& spawned = row(d.unit);
  // The spawner's point was found with the radius of the spawner's own unit; the formation takes
  // that of the death spawn, which may be another card.
  const std::vector<Vec2> pts = formation_points(ents.team[slot], 1, spawned.collision_radius,
                                                 spawned.flying_height > 0, q.x, q.y);
  require(!pts.empty(), "a formation has at least one point");
  return pts.front();
}

}  // namespace skirmosim::state
