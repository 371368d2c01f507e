// Evolved spawning troops that also release a whole wave of their spawner's unit on a fixed
// schedule of ticks, whatever their own spawner's timer, stun or buffs.

#include "core/tick_time.hpp"
#include "state/battle_state.hpp"

namespace skirmosim::state {

void BattleState::witch_wave_pass() {
  if (evo.witch_waves.empty()) return;
  const std::int32_t p = calib().tick_ms;
  std::vector<Emission>& out = scratch.emissions;
  out.clear();
  // The list is compacted in place: `kept` never passes `n`, so a write only lands on an entry
  // already read. Units that died or whose row lacks the needed parts are dropped by the
  // `continue`s.
  std::size_t kept = 0;
  for (std::size_t n = 0; n < evo.witch_waves.size(); ++n) {
    auto [id, due] = evo.witch_waves[n];
    if (!ents.is_alive(id)) continue;
    const std::uint32_t i = id.index;
    const card::CardDef& d = row(ents.card[i]);
    if (!d.evo || !d.spawner || !d.evo->soul_drain) continue;
    if (tick >= due) {
      const card::SpawnerDef& sp = *d.spawner;
      const card::WitchWaves& w = d.evo->soul_drain->waves;
      auto level = cards().unit_level(ents.card[i], sp.unit, std::nullopt, ents.level[i]);
      require(level.ok(), "spawner level validated at deploy");
      std::vector<Vec2> points;
      if (w.count > 0) {
        // The measured ring is preferred; without one the wave takes a formation around the
        // spawner's usual spawn point.
        if (auto ring = measured_ring_points(i, sp.radius, w.count)) {
          points = std::move(*ring);
        } else {
          const card::CardDef& u = row(sp.unit);
          const Vec2 c = spawn_point(i, sp);
          points = formation_points(ents.team[i], w.count, u.collision_radius, u.flying_height > 0,
                                    c.x, c.y);
        }
      }
      for (std::int32_t k = 0; k < w.count && static_cast<std::size_t>(k) < points.size(); ++k) {
        PendingSpawn e;
        e.team = ents.team[i];
        e.card = sp.unit;
        e.level = level.value();
        e.pos = points[static_cast<std::size_t>(k)];
        e.owner = id;
        e.source = ents.source[i] != NO_ROW ? ents.source[i] : ents.card[i];
        e.deploy_ms = 0;
        out.push_back(Emission{e.team, ents.team_seq[i], static_cast<std::uint32_t>(k), e});
      }
      // Counted from the due tick, not the current one, so a late wave does not shift the
      // schedule. With 7000 ms and a 50 ms tick, a wave due at tick 200 is followed by one due at
      // 340.
      due = tick_at(due, static_cast<std::uint32_t>(std::max(w.every_ms / p, 0)));
    }
    evo.witch_waves[kept++] = {id, due};
  }
  evo.witch_waves.resize(kept);
  // Units are created only after the walk, so the entity store does not change while its columns
  // are being read.
  create_emissions(out, true);
}

}  // namespace skirmosim::state
