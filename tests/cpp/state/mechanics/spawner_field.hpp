#pragma once
// A battle with rows that emit other units, put down directly, for the spawner tests.

#include <vector>

#include "../../combat/combat_field.hpp"

namespace spawner_test {

using namespace combat_test;

struct Spawners : Field {
  std::uint16_t imp = 0, bat = 0, haste = 0, slow = 0;

  explicit Spawners(Start st = Start()) : Field(st) {
    CardDef i = base_row("Imp", CardKind::Troop, 1);
    i.collision_radius = 4500;
    i.deploy_time_ms = 1000;
    imp = db->push(i).value();
    CardDef b = base_row("Bat", CardKind::Troop, 1);
    b.collision_radius = 4500;
    b.flying_height = 500;
    bat = db->push(b).value();
    BuffDef d;
    d.spawn_speed_pct = 135;
    db->buffs.push_back(d);
    haste = static_cast<std::uint16_t>(db->buffs.size() - 1);
    d.spawn_speed_pct = -35;
    db->buffs.push_back(d);
    slow = static_cast<std::uint16_t>(db->buffs.size() - 1);
  }

  std::uint16_t row_with(CardDef d) { return db->push(std::move(d)).value(); }

  std::uint16_t spawner_row(card::SpawnerDef sp, CardKind kind = CardKind::Building) {
    CardDef d = base_row("Den" + std::to_string(db->rows.size()), kind, 4);
    if (sp.unit == NO_ROW) sp.unit = imp;
    d.spawner = sp;
    d.collision_radius = 9000;
    return row_with(d);
  }

  // A spawner put down and activated, as at the end of its deploy.
  std::uint32_t spawner(Team t, Vec2 at, card::SpawnerDef sp, std::int32_t hp = 1000) {
    const std::uint32_t u = put(t, at, spawner_row(sp), hp, EntityKind::Building);
    s.ents.spawn_tick[u] = s.tick;
    s.on_deployed(u);
    return u;
  }

  std::int32_t children(std::uint32_t maker) const {
    std::int32_t n = 0;
    const EntityId id = s.ents.id_of(maker);
    for (std::uint32_t k : s.ents.live_indices())
      if (s.ents.spawned_by[k] == id) ++n;
    return n;
  }

  // Runs `pass` once a tick for `ticks` ticks; the ticks (from the first) on which `maker`'s
  // live children grew, once per new child.
  template <class Pass>
  std::vector<std::uint32_t> emission_ticks(std::uint32_t maker, std::uint32_t ticks, Pass pass) {
    std::vector<std::uint32_t> out;
    const std::uint32_t t0 = s.tick;
    std::int32_t had = children(maker);
    for (std::uint32_t k = 0; k < ticks; ++k) {
      pass();
      for (std::int32_t n = children(maker); had < n; ++had) out.push_back(s.tick - t0);
      ++s.tick;
    }
    return out;
  }
};

}  // namespace spawner_test
