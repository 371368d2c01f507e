// Building placement: the snapped footprint, moved to a nearby legal spot on rings of tiles when
// blocked; the building overlap test and the enemy towers' no-deploy rectangles.

#include "state/battle_state.hpp"

namespace skirmosim::state {

using fixed::add;
using fixed::mul;
using fixed::sub;

namespace {
constexpr std::int32_t TILE = fixed::SUBTILE;

// Strict comparisons: boxes that share only an edge or a corner do not overlap, so buildings may
// stand flush against each other.
bool overlap(const Rect& a, const Rect& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

Rect box_around(Vec2 c, std::int32_t half) {
  return Rect{Vec2{sub(c.x, half), sub(c.y, half)}, Vec2{add(c.x, half), add(c.y, half)}};
}
}  // namespace

// Doubling in 64 bits avoids overflow before the check. The limit lies 18000 below the largest
// 32-bit value, which leaves room for the 17999 added next. The final + 1 makes even a radius of 0
// take at least one tile.
std::int32_t footprint_tiles(std::int32_t radius) {
  const std::int64_t two_r = mul<std::int64_t>(2, radius);
  require(two_r <= 2147465647, "integer overflow in a footprint size");
  return static_cast<std::int32_t>((two_r + 17999) / TILE + 1);
}

// Orders offsets by direction with integers only: from negative y through negative x and positive
// y to positive x. Each quadrant holds a fraction that grows from 0 along the turn, so (-1,-1)
// gives 1/2 and (-3,-1) gives 3/4, and the first comes before the second.
bool clockwise_before(Vec2 a, Vec2 b) {
  struct Q {
    int q;
    std::int64_t num, den;
  };
  const auto quad = [](Vec2 v) {
    const std::int64_t x = v.x;
    const std::int64_t y = v.y;
    if (x <= 0 && y < 0) return Q{0, -x, -x - y};
    if (x < 0 && y >= 0) return Q{1, y, y - x};
    if (x >= 0 && y > 0) return Q{2, x, x + y};
    // Only the zero offset reaches here with a difference of 0; the 1 keeps its denominator
    // positive.
    const std::int64_t den = x - y;
    return Q{3, -y, den >= 2 ? den : 1};
  };
  const Q qa = quad(a);
  const Q qb = quad(b);
  if (qa.q != qb.q) return qa.q < qb.q;
  // Cross-multiplying keeps the comparison exact, and both denominators are positive, so its sense
  // holds. Offsets in the same direction compare false both ways.
  return mul(qa.num, qb.den) < mul(qb.num, qa.den);
}

std::vector<Rect> BattleState::enemy_no_deploy_rects(std::uint8_t team) const {
  std::vector<Rect> out;
  // The list is built afresh on each call from standing towers, so a fallen tower stops blocking
  // at once.
  for (const auto& id : towers[1 - (team & 1)]) {
    if (!standing(id)) continue;
    const auto& size = row(ents.card[id->index]).no_deploy_size;
    if (!size) continue;
    const Vec2 p = ents.pos[id->index];
    out.push_back(Rect{Vec2{sub(p.x, size->x / 2), sub(p.y, size->y / 2)},
                       Vec2{add(p.x, size->x / 2), add(p.y, size->y / 2)}});
  }
  return out;
}

// Tests square tile footprints, not collision circles, against every live entity that is not a
// troop.
bool BattleState::box_hits_a_building(const Rect& box) const {
  for (std::uint32_t i : ents.live_indices()) {
    if (ents.kind[i] == EntityKind::Troop) continue;
    const std::int32_t half = mul(footprint_tiles(ents.radius[i]), TILE / 2);
    if (overlap(box_around(ents.pos[i], half), box)) return true;
  }
  return false;
}

std::optional<BuildingPlacement> BattleState::building_placement(std::uint8_t team,
                                                                 std::uint16_t card, std::int32_t x,
                                                                 std::int32_t y) const {
  const card::CardDef& d = row(card);
  if (d.kind != card::CardKind::Building) return std::nullopt;
  const Calib& c = config.calib;
  const Arena& a = config.arena;
  const bool red = team == 1;
  // Under this setting a card that morphs on arrival is measured by the radius of the card it
  // becomes, so the space is checked for the final building.
  const bool morph_footprint =
      d.spawn_pathfind &&
      c.spawn_pathfind_destination == SpawnPathfindDestination::ClientTileCentreMorphFootprint;
  std::int32_t r = d.collision_radius;
  if (morph_footprint && d.spawn_pathfind->morph)
    r = row(*d.spawn_pathfind->morph).collision_radius;
  const std::int32_t n = footprint_tiles(r);
  const std::int32_t half = mul(n, TILE / 2);
  const PlacementKind kind = deploy_rule(card);
  const std::vector<Rect> rects = enemy_no_deploy_rects(team);
  // The bounds are strict: a tap exactly on the arena's border is refused.
  if (!(x > 0 && x < a.width && y > 0 && y < a.height)) return std::nullopt;
  // These tests judge the raw tap, before any snapping or relocation. Anywhere skips them all,
  // AnywhereButWater stops after the water test, and the other kinds must also pass the no-deploy
  // and territory tests.
  if (kind != PlacementKind::Anywhere) {
    const std::uint8_t bits = a.touching_bits(Vec2{x, y});
    if (bits & a.bit_water) return std::nullopt;
    if (kind != PlacementKind::AnywhereButWater) {
      if (bits & a.bit_no_deploy) return std::nullopt;
      if (a.territory_zone(Vec2{x, y}, red, kind, rects) != arena::ZONE_LEGAL) return std::nullopt;
    }
  }
  Vec2 c0;
  if (c.placement_snap_even == PlacementSnapEven::Absolute) {
    // An odd footprint centres on the middle of a tile, an even one on a tile corner. A tap 2.7
    // tiles along gives 2.5 for n = 3 and 2 for n = 4.
    const std::int32_t s = n % 2 == 1 ? TILE / 2 : 0;
    c0 = Vec2{add(mul(fixed::floor_div(x, TILE), TILE), s),
              add(mul(fixed::floor_div(y, TILE), TILE), s)};
  } else {
    c0 = a.snap_placement(red, Vec2{x, y}, n);
  }
  // The enemy towers' rectangles are not passed here: they limit the tap, not where the footprint
  // ends up.
  const auto fits = [&](Vec2 cand) {
    const Rect box = box_around(cand, half);
    return a.box_zone(box, red, kind) == arena::ZONE_LEGAL && !box_hits_a_building(box);
  };
  if (fits(c0)) return BuildingPlacement{c0, box_around(c0, half)};
  if (c.placement_illegal_tap == PlacementIllegalTap::Refuse) return std::nullopt;
  const bool interleaved =
      c.relocation_tie_order == RelocationTieOrder::Client15535InterleavedRing && !morph_footprint;
  const Vec2 tap{x, y};
  std::optional<Vec2> best;
  std::int64_t best_d = 0;
  // Keeps the candidate nearest to the tap, not to the snapped centre. On equal distance the
  // earlier candidate stays unless a tie rule below prefers the new one, so the scan order of the
  // rings decides the remaining ties.
  const auto consider = [&](Vec2 cand) {
    if (!fits(cand)) return;
    const std::int64_t dd = cand.dist2(tap);
    if (!best) {
      best = cand;
      best_d = dd;
      return;
    }
    bool better = dd < best_d;
    if (dd == best_d) {
      if (morph_footprint) {
        better = a.from_frame(red, cand).y > a.from_frame(red, *best).y;
      } else if (c.relocation_tie_order == RelocationTieOrder::Client15535ArenaClockwise) {
        better = clockwise_before(cand - tap, *best - tap);
      }
    }
    if (better) {
      best = cand;
      best_d = dd;
    }
  };
  // The ordinary scan steps in the side's own frame, so Red's candidates come in the mirrored
  // order of Blue's.
  const Vec2 own0 = a.from_frame(red, c0);
  for (std::int32_t m = 1; m <= 30; ++m) {
    if (interleaved) {
      // Walks the four sides together, one step each, starting from the corners. For m = 1 the
      // corners come first (k = 0), then the edge middles (k = 1), 8 tiles in all.
      for (std::int32_t k = 0; k < 2 * m; ++k) {
        const std::array<Vec2, 4> offs = {Vec2{k - m, -m}, Vec2{-m, m - k}, Vec2{m - k, m},
                                          Vec2{m, k - m}};
        for (const Vec2& o : offs) consider(c0 + Vec2{mul(o.x, TILE), mul(o.y, TILE)});
      }
    } else {
      const auto own_cand = [&](std::int32_t i, std::int32_t j) {
        consider(a.from_frame(red, own0 + Vec2{mul(i, TILE), mul(j, TILE)}));
      };
      // Two full rows, then the columns without their corners, so no tile is tried twice: for m =
      // 1, 6 + 2 tiles.
      for (std::int32_t i = -m; i <= m; ++i) {
        own_cand(i, -m);
        own_cand(i, m);
      }
      for (std::int32_t j = -m + 1; j <= m - 1; ++j) {
        own_cand(-m, j);
        own_cand(m, j);
      }
    }
    // The break waits for the whole ring, so the nearest spot of that ring wins. Otherwise all 30
    // rings compete.
    if (best && c.placement_illegal_tap == PlacementIllegalTap::RelocateFirstFittingRing) break;
  }
  if (!best) return std::nullopt;
  return BuildingPlacement{*best, box_around(*best, half)};
}

}  // namespace skirmosim::state
