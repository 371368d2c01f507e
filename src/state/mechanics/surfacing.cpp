// A traveller reaching its destination under ground: it comes up and starts its deploy, or, as a
// carrier, leaves its building there and goes away without dying at the next Reap.

#include "state/mechanics/surfacing.hpp"

#include <limits>
#include <optional>

namespace skirmosim::state {

void surface(BattleCore& s, std::uint32_t slot) {
  // Taken by copy, since the slot's own entry is reset below while the destination is still in
  // use.
  const std::optional<Vec2> dest = s.ents.tunnel_dest.at(slot);
  if (!dest) return;
  s.ents.route[slot].clear();
  s.ents.route_goal[slot].reset();
  s.ents.seg_dir[slot] = Vec2{};
  const card::CardDef& d = s.row(s.ents.card[slot]);
  const Team team = s.ents.team[slot];
  // The carrier keeps its tunnel_dest and its old position on this path, so passes that skip
  // travellers, such as ring_pass, go on skipping it until despawn_surfaced removes it.
  if (d.spawn_pathfind && d.spawn_pathfind->morph) {
    const std::uint16_t m = *d.spawn_pathfind->morph;
    auto level = s.cards().unit_level(s.ents.card[slot], m, std::nullopt, s.ents.level[slot]);
    require(level.ok(), "the building's level is validated at the play (check_levels)");
    s.scratch.surfaced.push_back(s.ents.id_of(slot));
    PendingSpawn e;
    e.team = team;
    e.card = m;
    e.level = level.value();
    e.pos = *dest;
    // A carrier that came from another card hands that source on; one without a source names its
    // own card.
    e.source = s.ents.source[slot] != NO_ROW ? s.ents.source[slot] : s.ents.card[slot];
    e.morph_birth = true;
    s.released.push_back(e);
    if (s.row(m).spawn_area_effect) {
      auto cast = s.cast_spells(team, m, level.value(), *dest);
      require(cast.ok(), "the spawn area's level is validated at the play");
      for (Spell& sp : cast.value()) s.spells.push_back(std::move(sp));
    }
    return;
  }
  // From here on the unit is no longer a traveller. This has to come before on_deployed, which may
  // run at once below.
  s.ents.tunnel_dest[slot].reset();
  s.ents.pos[slot] = *dest;
  s.ents.deploy_ms[slot] = d.deploy_time_ms;
  const Calib& c = s.calib();
  // The lane follows from where the unit comes up, not from where it set out, and its window gets
  // the largest end a tick can hold.
  if (c.first_tower_pick != FirstTowerPick::CurrentX && s.ents.kind[slot] == EntityKind::Troop) {
    s.ents.spawn_lane[slot] = creation_lane(s.arena(), team == Team::Red, dest->x, dest->y);
    s.ents.lane_window_end[slot] = std::numeric_limits<std::uint32_t>::max();
  }
  // With no deploy time there is no countdown left to finish, so the unit is reported deployed
  // right away.
  if (s.ents.deploy_ms[slot] == 0) s.on_deployed(slot);
}

void despawn_surfaced(BattleCore& s) {
  // The list must be emptied after this loop, or the next call would despawn the same ids again.
  for (const EntityId id : s.scratch.surfaced) s.ents.despawn(id);
  s.scratch.surfaced.clear();
}

}  // namespace skirmosim::state
