// A traveller reaching its destination under ground: it comes up and starts its deploy, or, as a
// carrier, leaves its building there and goes away without dying at the next Reap.

#include <limits>

#include "state/battle_state.hpp"

namespace skirmosim::state {

void BattleState::surface(std::uint32_t slot) {
  const std::optional<Vec2> dest = ents.tunnel_dest.at(slot);
  if (!dest) return;
  ents.route[slot].clear();
  ents.route_goal[slot].reset();
  ents.seg_dir[slot] = Vec2{};
  const card::CardDef& d = row(ents.card[slot]);
  const Team team = ents.team[slot];
  if (d.spawn_pathfind && d.spawn_pathfind->morph) {
    const std::uint16_t m = *d.spawn_pathfind->morph;
    auto level = cards().unit_level(ents.card[slot], m, std::nullopt, ents.level[slot]);
    require(level.ok(), "the building's level is validated at the play (check_levels)");
    scratch.surfaced.push_back(ents.id_of(slot));
    PendingSpawn e;
    e.team = team;
    e.card = m;
    e.level = level.value();
    e.pos = *dest;
    e.source = ents.source[slot] != NO_ROW ? ents.source[slot] : ents.card[slot];
    e.morph_birth = true;
    released.push_back(e);
    if (row(m).spawn_area_effect) {
      auto cast = cast_spells(team, m, level.value(), *dest);
      require(cast.ok(), "the spawn area's level is validated at the play");
      for (Spell& s : cast.value()) spells.push_back(std::move(s));
    }
    return;
  }
  ents.tunnel_dest[slot].reset();
  ents.pos[slot] = *dest;
  ents.deploy_ms[slot] = d.deploy_time_ms;
  const Calib& c = calib();
  if (c.first_tower_pick != FirstTowerPick::CurrentX && ents.kind[slot] == EntityKind::Troop) {
    ents.spawn_lane[slot] = creation_lane(arena(), team == Team::Red, dest->x, dest->y);
    ents.lane_window_end[slot] = std::numeric_limits<std::uint32_t>::max();
  }
  if (ents.deploy_ms[slot] == 0) on_deployed(slot);
}

void BattleState::despawn_surfaced() {
  for (const EntityId id : scratch.surfaced) ents.despawn(id);
  scratch.surfaced.clear();
}

}  // namespace skirmosim::state
