// The path phase's driver, and the building obstacles the path models share in both frames.

#include "debug.hpp"
#include "state/battle_state.hpp"
#include "state/motion.hpp"

namespace skirmosim::state {

namespace {

// Low 32 bits of FNV-1a 64 over each friendly obstacle's centre and radius, little-endian.
std::uint32_t friendly_signature(const std::vector<path::Obstacle>& list) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (const path::Obstacle& o : list) {
    if (!o.friendly) continue;
    const Vec2 c = path::shape_centre(o.shape);
    for (const std::int32_t v : {c.x, c.y, o.radius}) {
      const auto u = static_cast<std::uint32_t>(v);
      const char bytes[4] = {static_cast<char>(u & 0xff), static_cast<char>((u >> 8) & 0xff),
                             static_cast<char>((u >> 16) & 0xff), static_cast<char>(u >> 24)};
      h = debug::fnv1a64(std::string_view(bytes, 4), h);
    }
  }
  return static_cast<std::uint32_t>(h);
}

}  // namespace

void BattleState::build_obstacles() {
  auto& lists = scratch.obstacles;
  lists[0].clear();
  lists[1].clear();
  const Arena& a = arena();
  for (std::uint32_t i = 0; i < ents.len(); ++i) {
    if (!ents.alive[i] || ents.kind[i] == EntityKind::Troop) continue;
    const Team team = ents.team[i];
    const std::optional<Team> king =
        ents.kind[i] == EntityKind::KingTower ? std::optional{team} : std::nullopt;
    const Shape shape = a.building_shape(config.footprint_model, ents.pos[i], ents.radius[i], king);
    const path::Obstacle blue{shape, ents.id_of(i), ents.radius[i], yield_key(ents, i),
                              team == Team::Blue};
    lists[0].push_back(blue);
    path::Obstacle red = blue;
    red.shape = shape.rotated(a.width, a.height);
    red.friendly = team == Team::Red;
    lists[1].push_back(red);
  }
  scratch.friendly_sig = {friendly_signature(lists[0]), friendly_signature(lists[1])};
}

void BattleState::gather_blockers(std::uint32_t walker, std::int32_t speed) {
  scratch.blockers.clear();
  const Vec2 at = ents.pos.at(walker);
  const std::int32_t r = ents.radius[walker];
  const std::int32_t within =
      fixed::add(fixed::add(fixed::mul(2, r), spatial.max_radius), fixed::mul(2, speed));
  spatial.neighbours_within(ents.pos, at.x, at.y, within, scratch.near);
  const bool red = ents.team[walker] == Team::Red;
  const std::optional<EntityId>& target = ents.target[walker];
  // A unit travelling under ground is no blocker unless the ledger makes it an ordinary troop.
  const bool skip_under = calib().spawn_pathfind_body == SpawnPathfindBody::Untouchable;
  for (const std::uint32_t j : scratch.near) {
    if (j == walker || !ents.alive[j] || ents.kind[j] != EntityKind::Troop) continue;
    if (ents.flying[j] != ents.flying[walker] || ents.attached(j)) continue;
    if (target && *target == ents.id_of(j)) continue;
    if (skip_under && ents.tunnel_dest[j]) continue;
    scratch.blockers.push_back({arena().from_frame(red, ents.pos[j]), ents.radius[j],
                                yield_key(ents, j), ents.team[j] == ents.team[walker]});
  }
}

// Every driver walks the units under ground first; the frame-planned models and the fitted 2026
// step share the obstacle lists, which the 16402 phase builds for itself.
void BattleState::phase_path() {
  phase_tunnel();
  const bool client16402 = config.path_model == static_cast<std::uint8_t>(PathModel::Oracle2026) &&
                           calib().path_search == PathSearch::Client16402;
  if (!client16402) build_obstacles();
}

}  // namespace skirmosim::state
