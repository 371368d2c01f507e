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

// Finds how the three towers of the enemy side `side` stand for any walker, as live tells it:
// gone, standing, or standing but doomed in a way only the walker's own row decides.
[[gnu::noinline]] void find_walk_towers(const TargetCtx& ctx, std::size_t side) {
  const Calib& c = ctx.calib;
  auto& stands = ctx.walk_towers.stands[side];
  for (std::size_t k = 0; k < 3; ++k) {
    const std::optional<EntityId>& id = ctx.towers[side][k];
    TargetCtx::Stands st = TargetCtx::Stands::Up;
    if (!id || !ctx.ents.is_alive(*id))
      st = TargetCtx::Stands::Gone;
    else if (c.doomed_lane_tower == DoomedLaneTower::Standing ||
             ctx.ents.kind[id->index] != EntityKind::PrincessTower || !ctx.lane_doomed[id->index])
      st = TargetCtx::Stands::Up;
    else if (c.doomed_lane_tower == DoomedLaneTower::WalkersTakeKing)
      st = TargetCtx::Stands::Gone;
    else
      st = TargetCtx::Stands::PerUnit;
    stands[k] = st;
  }
  using S = TargetCtx::Stands;
  auto& pick = ctx.walk_towers.pick[side];
  ctx.walk_towers.alike[side] =
      stands[0] != S::PerUnit && stands[1] != S::PerUnit && stands[2] != S::PerUnit;
  for (std::size_t k = 0; k < 3; ++k)
    pick[k] = stands[k] == S::Up ? static_cast<std::uint8_t>(k) : stands[0] == S::Up ? 0 : 3;
  ctx.walk_towers.known[side] = true;
}

// live for the tower in slot k of the enemy side `side`, from how it stands where that is kept.
std::optional<EntityId> live_at(const TargetCtx& ctx, std::uint32_t unit, std::size_t side,
                                std::size_t k) {
  const std::optional<EntityId>& id = ctx.towers[side][k];
  if (!ctx.towers_kept) return live(ctx, unit, id);
  if (!ctx.walk_towers.known[side]) [[unlikely]]
    find_walk_towers(ctx, side);
  switch (ctx.walk_towers.stands[side][k]) {
    case TargetCtx::Stands::Up:
      return id;
    case TargetCtx::Stands::Gone:
      return std::nullopt;
    case TargetCtx::Stands::PerUnit:
      break;
  }
  return live(ctx, unit, id);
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
  if (!ctx.plain && (ctx.lane_towers.known[red ? 1 : 0] || find_lane_towers(ctx, red))) [[likely]]
    return ctx.lane_towers.tower[red ? 1 : 0][rx ? 1 : 0];
  return tower_at_bridge(red ? Team::Blue : Team::Red, lane_bridge(ctx, side, rx));
}

// The xpos lane rule below, told from the kept picks of a side none of whose towers a walker's
// own row decides: the slot of a lane's tower, else of the king, else 3.
std::uint8_t kept_pick(const TargetCtx& ctx, std::uint32_t unit, Team own, std::size_t side,
                       std::uint8_t spawn) {
  const Calib& c = ctx.calib;
  const Entities& e = ctx.ents;
  const auto& pick = ctx.walk_towers.pick[side];
  const auto& stands = ctx.walk_towers.stands[side];
  if (c.first_tower_pick != FirstTowerPick::CurrentX && spawn != 0) {
    const std::size_t b = (spawn & ctx.arena.bit_lane_left) != 0 ? 0 : 1;
    const std::size_t k = tower_at_bridge(team_of_index(side), b);
    if (ctx.tick <= e.lane_window_end[unit]) return pick[k];
    // A gone spawn-lane tower sends the walker to a standing king, wherever it stands; else the
    // lane rule gives what the spawn-lane rule would, the same pick.
    if (c.fallen_lane_tower_pick == FallenLaneTowerPick::Client16402SpawnLaneKing &&
        stands[k] != TargetCtx::Stands::Up && stands[0] == TargetCtx::Stands::Up)
      return 0;
  }
  return pick[lane_tower(ctx, own, e.pos[unit].x)];
}

// Flattened: a walker asks it every tick, and the few short tests it makes cost less inline than
// called. Out of line, as most walkers take the kept picks instead.
[[gnu::flatten, gnu::noinline]] std::optional<EntityId> asked_tower(const TargetCtx& ctx,
                                                                    std::uint32_t unit) {
  const Calib& c = ctx.calib;
  const Entities& e = ctx.ents;
  const Team own = e.team.at(unit);
  const Team enemy = team_of_index(1 - team_index(own));
  const std::size_t side = team_index(enemy);
  // The king is asked only where a lane's tower has fallen: most walkers never need it.
  const auto king = [&] { return live_at(ctx, unit, side, 0); };
  if (!c.xpos_based_tower_targeting) {
    std::optional<EntityId> best;
    RankKey best_key{};
    for (std::size_t t = 0; t < 3; ++t) {
      const auto l = live_at(ctx, unit, side, t);
      if (!l) continue;
      const RankKey k = key(ctx, unit, l->index);
      if (!best || k < best_key) best = l, best_key = k;
    }
    return best;
  }
  const auto lane_or_king = [&](std::size_t k) {
    const auto t = live_at(ctx, unit, side, k);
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
      asked_live = live_at(ctx, unit, side, k);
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

}  // namespace

std::optional<EntityId> default_tower(const TargetCtx& ctx, std::uint32_t unit) {
  if (ctx.towers_kept && ctx.calib.xpos_based_tower_targeting) {
    const Entities& e = ctx.ents;
    const Team own = e.team.at(unit);
    const std::size_t side = team_index(team_of_index(1 - team_index(own)));
    if (!ctx.walk_towers.known[side]) [[unlikely]]
      find_walk_towers(ctx, side);
    if (ctx.walk_towers.alike[side]) [[likely]] {
      const std::uint8_t p = kept_pick(ctx, unit, own, side, e.spawn_lane[unit]);
      return p > 2 ? std::nullopt : ctx.towers[side][p];
    }
  }
  return asked_tower(ctx, unit);
}

}  // namespace skirmosim::target
