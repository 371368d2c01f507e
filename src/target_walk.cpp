// The walk target of a unit that has no target: a lane rule over the enemy crown towers.

#include "arena.hpp"
#include "state/battle_state.hpp"
#include "target.hpp"

namespace skirmosim::target {

namespace {

using state::BattleState;
using state::Calib;
using state::CentreLaneFrame;
using state::DoomedLaneTower;
using state::FallenLaneTowerPick;
using state::FirstTowerPick;

// Tells whether a tower still standing counts as fallen for this unit. A tower of a kind other
// than PrincessTower never does, so a doomed flag cannot drop it.
bool lane_fallen(const BattleState& s, std::uint32_t unit, const EntityId& tower,
                 const std::vector<bool>* lane_doomed) {
  const Calib& c = s.calib();
  if (c.doomed_lane_tower == DoomedLaneTower::Standing) return false;
  if (s.ents.kind[tower.index] != EntityKind::PrincessTower) return false;
  // A null list or an index past its end reads as not doomed, and testing both first keeps the
  // lookup in range.
  if (lane_doomed == nullptr || tower.index >= lane_doomed->size() || !(*lane_doomed)[tower.index])
    return false;
  if (c.doomed_lane_tower == DoomedLaneTower::WalkersTakeKing) return true;
  // Only a unit that fires projectiles and has not yet shot at the tower gives it up.
  return s.row(s.ents.card[unit]).projectile.has_value() && s.ents.fired_at[unit] != tower;
}

std::optional<EntityId> live(const BattleState& s, std::uint32_t unit,
                             const std::optional<EntityId>& id,
                             const std::vector<bool>* lane_doomed) {
  if (!s.standing(id) || lane_fallen(s, unit, *id, lane_doomed)) return std::nullopt;
  return id;
}

// The princess tower of `side` that stands at bridge b.
std::size_t tower_at_bridge(Team side, std::size_t b) {
  return arena::princess_bridge(side, 1) == b ? 1 : 2;
}

// The bridge of the lane a point lies in, decided on the centre line.
std::size_t lane_bridge(const BattleState& s, Team side, std::int32_t x) {
  const Arena& a = s.arena();
  const std::int64_t w = a.width;
  const bool own = s.calib().centre_lane_frame == CentreLaneFrame::OwnFrameTieLeft;
  // A point exactly on the centre line goes left in the own frame and right otherwise: with w =
  // 100 and v = 50, 100 > 100 is false but !(100 < 100) is true. Red's own frame is mirrored, so v
  // = 60 becomes 40, which is left.
  const auto right = [&](std::int32_t v) {
    const std::int64_t u = own && side == Team::Red ? w - v : v;
    return own ? 2 * u > w : !(2 * u < w);
  };
  const bool rx = right(x);
  // Bridge 0 is tested first, so it wins if both bridges lie on the same half, and it is also the
  // answer when neither matches.
  if (rx == right(a.bridges.at(0).center_x)) return 0;
  if (rx == right(a.bridges.at(1).center_x)) return 1;
  return 0;
}

}  // namespace

std::optional<EntityId> default_tower(const BattleState& s, std::uint32_t unit,
                                      const std::vector<bool>* lane_doomed) {
  const Calib& c = s.calib();
  const Team own = s.ents.team.at(unit);
  const Team enemy = team_of_index(1 - team_index(own));
  const auto& towers = s.towers[team_index(enemy)];
  // Worked out once, as the lane rules below fall back on it; it is empty when slot 0 has no live
  // tower.
  const auto king = live(s, unit, towers[0], lane_doomed);
  if (!c.xpos_based_tower_targeting) {
    std::optional<EntityId> best;
    std::int64_t best_d = 0;
    for (const auto& t : towers) {
      const auto l = live(s, unit, t, lane_doomed);
      if (!l) continue;
      const std::int64_t d = s.ents.pos[unit].dist2(s.ents.pos[l->index]);
      // The strict comparison leaves a tie with the tower in the earlier slot.
      if (!best || d < best_d) best = l, best_d = d;
    }
    return best;
  }
  const auto lane_or_king = [&](std::size_t k) {
    const auto t = live(s, unit, towers[k], lane_doomed);
    return t ? t : king;
  };
  const std::uint8_t spawn = s.ents.spawn_lane[unit];
  if (c.first_tower_pick != FirstTowerPick::CurrentX && spawn != 0) {
    const std::size_t b = (spawn & s.arena().bit_lane_left) != 0 ? 0 : 1;
    const std::size_t k = tower_at_bridge(enemy, b);
    if (s.tick <= s.ents.lane_window_end[unit]) return lane_or_king(k);
    if (c.fallen_lane_tower_pick == FallenLaneTowerPick::Client16402SpawnLaneKing) {
      const auto t = live(s, unit, towers[k], lane_doomed);
      // With the king gone too, control falls through to the lane the unit stands in now, whose
      // tower may still be live.
      if (!t && king) return king;
    }
  }
  return lane_or_king(tower_at_bridge(enemy, lane_bridge(s, own, s.ents.pos[unit].x)));
}

}  // namespace skirmosim::target
