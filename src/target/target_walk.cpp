// The walk target of a unit that has no target: a lane rule over the enemy crown towers.

#include "core/arena.hpp"
#include "target/target.hpp"

namespace skirmosim::target {

namespace {

using state::Calib;
using state::CentreLaneFrame;
using state::DoomedLaneTower;
using state::FallenLaneTowerPick;
using state::FirstTowerPick;

bool lane_fallen(const TargetCtx& ctx, std::uint32_t unit, const EntityId& tower) {
  const Calib& c = ctx.calib;
  if (c.doomed_lane_tower == DoomedLaneTower::Standing) return false;
  if (ctx.ents.kind[tower.index] != EntityKind::PrincessTower) return false;
  if (!ctx.lane_doomed[tower.index]) return false;
  if (c.doomed_lane_tower == DoomedLaneTower::WalkersTakeKing) return true;
  return drops_when_doomed(ctx, unit, tower.index, false);
}

std::optional<EntityId> live(const TargetCtx& ctx, std::uint32_t unit,
                             const std::optional<EntityId>& id) {
  if (!id || !ctx.ents.is_alive(*id) || lane_fallen(ctx, unit, *id)) return std::nullopt;
  return id;
}

// The princess tower of `side` that stands at bridge b (0 or 1): Blue's tower 1 stands at bridge
// 0, Red's at bridge 1, as `arena::princess_bridge` places them. Asked here without its call, as
// the walkers ask it every tick.
std::size_t tower_at_bridge(Team side, std::size_t b) {
  return (side == Team::Blue) == (b == 0) ? 1 : 2;
}

// Whether a point lies right of the centre line, as the lane rule decides it for `side`.
bool right_of_centre(const TargetCtx& ctx, Team side, std::int32_t x) {
  const std::int64_t w = ctx.arena.width;
  const bool own = ctx.calib.centre_lane_frame == CentreLaneFrame::OwnFrameTieLeft;
  const std::int64_t u = own && side == Team::Red ? w - x : x;
  return own ? 2 * u > w : !(2 * u < w);
}

// The bridge of the lane on the half `rx` of the centre line.
std::size_t lane_bridge(const TargetCtx& ctx, Team side, bool rx) {
  const auto& b = ctx.arena.bridges;
  if (rx == right_of_centre(ctx, side, b.at(0).center_x)) return 0;
  if (rx == right_of_centre(ctx, side, b.at(1).center_x)) return 1;
  return 0;
}

// Finds the context's LaneTowers for one side, unless the arena has fewer than two bridges:
// lane_bridge then faults for only some points, and each walker asks it.
[[gnu::noinline]] bool find_lane_towers(const TargetCtx& ctx, bool red) {
  const auto& b = ctx.arena.bridges;
  if (b.size() < 2) return false;
  const Team side = red ? Team::Red : Team::Blue, enemy = red ? Team::Blue : Team::Red;
  // lane_bridge's two tests, each asked of both halves.
  const bool r0 = right_of_centre(ctx, side, b[0].center_x);
  const bool r1 = right_of_centre(ctx, side, b[1].center_x);
  auto& t = ctx.lane_towers.tower[red ? 1 : 0];
  t[r0 ? 1 : 0] = static_cast<std::uint8_t>(tower_at_bridge(enemy, 0));
  t[r0 ? 0 : 1] = static_cast<std::uint8_t>(tower_at_bridge(enemy, r1 != r0 ? 1 : 0));
  ctx.lane_towers.known[red ? 1 : 0] = true;
  return true;
}

// The enemy tower of the lane a point lies in.
std::size_t lane_tower(const TargetCtx& ctx, Team side, std::int32_t x) {
  const bool red = side == Team::Red;
  const bool rx = right_of_centre(ctx, side, x);
  if (ctx.lane_towers.known[red ? 1 : 0] || find_lane_towers(ctx, red)) [[likely]]
    return ctx.lane_towers.tower[red ? 1 : 0][rx ? 1 : 0];
  return tower_at_bridge(red ? Team::Blue : Team::Red, lane_bridge(ctx, side, rx));
}

}  // namespace

// Flattened: a walker asks it every tick, and the few short tests it makes cost less inline than
// called.
[[gnu::flatten]] std::optional<EntityId> default_tower(const TargetCtx& ctx, std::uint32_t unit) {
  const Calib& c = ctx.calib;
  const Entities& e = ctx.ents;
  const Team own = e.team.at(unit);
  const Team enemy = team_of_index(1 - team_index(own));
  const auto& towers = ctx.towers[team_index(enemy)];
  // The king is asked only where a lane's tower has fallen: most walkers never need it.
  const auto king = [&] { return live(ctx, unit, towers[0]); };
  if (!c.xpos_based_tower_targeting) {
    std::optional<EntityId> best;
    RankKey best_key{};
    for (const auto& t : towers) {
      const auto l = live(ctx, unit, t);
      if (!l) continue;
      const RankKey k = key(ctx, unit, l->index);
      if (!best || k < best_key) best = l, best_key = k;
    }
    return best;
  }
  const auto lane_or_king = [&](std::size_t k) {
    const auto t = live(ctx, unit, towers[k]);
    return t ? t : king();
  };
  const std::uint8_t spawn = e.spawn_lane[unit];
  // The spawn lane's tower once asked, kept for the lane the unit stands in, most often the same.
  std::size_t asked = 0;
  std::optional<EntityId> asked_live;
  if (c.first_tower_pick != FirstTowerPick::CurrentX && spawn != 0) {
    const std::size_t b = (spawn & ctx.arena.bit_lane_left) != 0 ? 0 : 1;
    const std::size_t k = tower_at_bridge(enemy, b);
    if (ctx.tick <= e.lane_window_end[unit]) return lane_or_king(k);
    if (c.fallen_lane_tower_pick == FallenLaneTowerPick::Client16402SpawnLaneKing) {
      asked_live = live(ctx, unit, towers[k]);
      if (!asked_live) {
        if (const auto k_live = king()) return k_live;
      }
      asked = k;
    }
  }
  const std::size_t k = lane_tower(ctx, own, e.pos[unit].x);
  if (k == asked) return asked_live ? asked_live : king();
  return lane_or_king(k);
}

}  // namespace skirmosim::target
