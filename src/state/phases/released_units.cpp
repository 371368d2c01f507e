// Units a landing shot puts down: their points by the release formation law, each queued for
// the end of this tick's Reap phase or for the next Spawn phase.

#include <algorithm>
#include <vector>

#include "movement/formation_geometry.hpp"
#include "state/battle_state.hpp"

namespace skirmosim::state {

using fixed::add;
using fixed::mul;
using fixed::sub;

namespace {

// The tight ring of a count about a point: member offsets in the side's own frame, clamped off
// the arena's edges, and ground units moved out of the river.
std::vector<Vec2> ring_points(const BattleState& bs, const combat::UnitRelease& r,
                              const card::CardDef& unit) {
  const Arena& a = bs.arena();
  const bool red = r.team == Team::Red;
  const Vec2 own = red ? Vec2{sub(a.width, r.pos.x), sub(a.height, r.pos.y)} : r.pos;
  const std::int32_t k = std::max(r.count, 1);
  const std::int32_t m = a.cell / 36;
  const std::int32_t wn = a.width / fixed::SUBTILE_PER_MILLITILE,
                     hn = a.height / fixed::SUBTILE_PER_MILLITILE;
  require(m <= wn / 2 && m <= hn / 2, "the release margin exceeds half the arena");
  const formation::MemberLayout layout{k,
                                       0,
                                       unit.collision_radius / fixed::SUBTILE_PER_MILLITILE,
                                       0,
                                       0,
                                       formation::nearest_lane(a, own.x, own.y),
                                       bs.calib().lane_id_based_deploy_sequence};
  std::vector<Vec2> out;
  for (std::int32_t i = 0; i < k; ++i) {
    const Vec2 off = formation::member_offset(layout, i);
    Vec2 p{mul(std::clamp(add(own.x / fixed::SUBTILE_PER_MILLITILE, off.x), m, wn - m),
               fixed::SUBTILE_PER_MILLITILE),
           mul(std::clamp(add(own.y / fixed::SUBTILE_PER_MILLITILE, off.y), m, hn - m),
               fixed::SUBTILE_PER_MILLITILE)};
    if (red) p = {sub(a.width, p.x), sub(a.height, p.y)};
    if (unit.flying_height <= 0) {
      const bool outside = p.x < 0 || p.y < 0 || p.x > a.width || p.y > a.height;
      if (outside || (a.touching_bits(p) & a.bit_water) != 0)
        if (auto dry = a.nearest_passable_ground(p, red)) p = *dry;
    }
    out.push_back(p);
  }
  return out;
}

}  // namespace

void BattleState::release_units(std::span<const combat::UnitRelease> units) {
  const Calib& c = calib();
  for (const combat::UnitRelease& r : units) {
    const card::CardDef& unit = row(r.unit);
    const std::vector<Vec2> points =
        c.projectile_spawn_formation == ProjectileSpawnFormation::EngineGrid
            ? formation_points(r.team, r.count, unit.collision_radius, unit.flying_height > 0,
                               r.pos.x, r.pos.y)
            : ring_points(*this, r, unit);
    std::vector<PendingSpawn>& queue =
        c.release_timing == ReleaseTiming::NextSpawnPhase ? spawn_queue : released;
    for (const Vec2 p : points) {
      PendingSpawn e;
      e.deploy_ms = r.deploy_ms;
      e.level = r.level;
      e.pos = p;
      e.card = r.unit;
      e.source = r.card;
      e.team = r.team;
      e.first_update =
          c.scheduled_unit_first_update == ScheduledUnitFirstUpdate::ClientCreationTick;
      queue.push_back(e);
    }
  }
}

}  // namespace skirmosim::state
