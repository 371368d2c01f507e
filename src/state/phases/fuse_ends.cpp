// The units of a death bomb whose fuse ended: where its container bursts, and the ring or slide
// its units come down on.

#include <algorithm>
#include <cstdlib>

#include "movement/move16402.hpp"
#include "spell/outputs.hpp"
#include "state/battle_state.hpp"

namespace skirmosim::state {

using fixed::add;
using fixed::mul;

// Works in millitiles: each ground unit overlapping the point pushes it away from the unit's
// centre, and the point moves by the average of those pushes. Without an overlapping unit, or
// under the None law, the input comes back unchanged.
Vec2 BattleState::container_burst_point(Team team, std::int32_t x, std::int32_t y) const {
  if (calib().container_burst_push == ContainerBurstPush::None) return {x, y};
  using i64 = std::int64_t;
  const Vec2 c{x / fixed::SUBTILE_PER_MILLITILE, y / fixed::SUBTILE_PER_MILLITILE};
  i64 sx = 0, sy = 0, count = 0;
  for (std::uint32_t i = 0; i < ents.len(); ++i) {
    if (!ents.alive[i] || ents.flying[i] || ents.jumping[i] || ents.hooked_by[i] ||
        ents.radius[i] < fixed::SUBTILE_PER_MILLITILE)
      continue;
    // A unit riding a living carrier gives no push of its own; once the carrier is gone it counts
    // again.
    if (const auto& carrier = ents.attached_to[i]; carrier && ents.is_alive(*carrier)) continue;
    const i64 r = ents.radius[i] / fixed::SUBTILE_PER_MILLITILE;
    i64 dx = c.x - ents.pos[i].x / fixed::SUBTILE_PER_MILLITILE;
    i64 dy = c.y - ents.pos[i].y / fixed::SUBTILE_PER_MILLITILE;
    if (std::llabs(dx) > r || std::llabs(dy) > r) continue;
    const i64 q = dx * dx + dy * dy;
    if (std::max<i64>(q, 1) > r * r) continue;
    // A unit exactly on the point gives no direction, so the push runs along y alone, up or down
    // by team.
    if (q == 0) dy = team == Team::Blue ? -1 : 1;
    // Squared distances 0 to 3 all count as length 1, which also keeps the divisions below from
    // dividing by zero.
    const i64 len = q < 4 ? 1 : fixed::isqrt(q);
    const i64 overlap = std::min<i64>(std::max<i64>(r - len, 0), 300);
    const auto& own = ents.mass[i];
    // Without a usable mass one is derived from the radius: for r = 500, 500 * 500 / 250 = 1000,
    // then 500 * 1000 / 62500 = 8.
    i64 m = own && *own != 0 ? *own : r * (r * r / 250) / 62500;
    m = std::clamp<i64>(m, 1, 20);
    // The weight lies between 1 and 300: overlap 40 with mass 5 gives 201, while overlap 100 with
    // mass 8 stops at 300.
    const i64 w = std::min<i64>(overlap * m, 299) + 1;
    if (q != 0) sx += dx * w / len;
    sy += dy * w / len;
    ++count;
  }
  if (count == 0) return {x, y};
  i64 ax = sx / count, ay = sy / count;
  const bool wide = std::llabs(ax) > 46340 || std::llabs(ay) > 46340;
  // 22500 is 150 squared, so an average push longer than 150 millitiles is cut to that length with
  // its direction kept.
  const bool long_ = wide || ax * ax + ay * ay > INT32_MAX || ax * ax + ay * ay > 22500;
  Vec2 avg{fixed::narrow<std::int32_t>(ax), fixed::narrow<std::int32_t>(ay)};
  if (long_) move16402::normalize_to(avg, 150);
  const Arena& a = arena();
  return {std::clamp(mul(add(c.x, avg.x), fixed::SUBTILE_PER_MILLITILE), 0, a.width),
          std::clamp(mul(add(c.y, avg.y), fixed::SUBTILE_PER_MILLITILE), 0, a.height)};
}

// Only the layout is centred on the pushed burst point; the slide ends and the slide centre are
// taken from the fuse's own position.
void BattleState::release_fuse_end(const spell::FuseEnd& f) {
  const Calib& c = calib();
  const card::CardDef& d = row(f.card);
  if (!d.death_spawn) return;
  const card::DeathSpawnDef& ds = *d.death_spawn;
  const card::CardDef& unit = row(ds.unit);
  auto lv = cards().unit_level(f.card, ds.unit, std::nullopt, f.level);
  require(lv.ok(), "death spawn level validated at deploy");
  std::optional<std::int32_t> deploy = ds.deploy_time_ms;
  // A deploy time missing from the card stays unset unless the law makes it zero.
  if (!deploy && c.death_spawn_deploy_default == DeathSpawnDeploy::Zero) deploy = 0;
  const Vec2 burst = container_burst_point(f.team, f.pos.x, f.pos.y);
  const std::int32_t radius = ds.radius.value_or(0);
  const bool slide = c.death_spawn_pushback == DeathSpawnPushback::ClientRingSlide &&
                     d.death_spawn_pushback && unit.kind == card::CardKind::Troop && radius >= 4501;
  DeathLayout l;
  l.count = ds.count;
  l.unit_radius = unit.collision_radius;
  l.angle_shift = d.formation.spawn_angle_shift_deg;
  l.radius = radius;
  l.flying = unit.flying_height > 0;
  l.slide = slide;
  l.container = true;
  const std::vector<Vec2> points = death_spawn_points(f.team, burst, l);
  const std::vector<Vec2> ends = slide_ends(f.team, f.pos, ds.count, slide, true,
                                            static_cast<std::uint32_t>(slide ? radius : 0));
  std::vector<PendingSpawn>& queue =
      c.release_timing == ReleaseTiming::NextSpawnPhase ? spawn_queue : released;
  for (std::size_t i = 0; i < points.size(); ++i) {
    PendingSpawn e;
    e.team = f.team;
    e.card = ds.unit;
    e.level = *lv;
    e.pos = points[i];
    e.deploy_ms = deploy;
    e.source = f.card;
    if (slide) {
      e.slide_centre = f.pos;
      e.slide_radius = radius;
      e.slide_ticks = 4;
    }
    // There may be fewer slide ends than points; a unit without one keeps its slide end unset.
    if (i < ends.size()) e.slide_end = ends[i];
    e.acquire_delay = true;
    e.first_update = !d.death_spawn_pushback;
    queue.push_back(e);
  }
}

}  // namespace skirmosim::state
