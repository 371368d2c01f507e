/*
 * Checks the order in which four kinds of spawner create their units when all are due in one tick,
 * and when those units appear. The fixture sets up one maker of each kind, runs whole ticks and
 * compares the makers of the new units, sorted by creation number, with the expected order:
 * furnace, periodic spawner, life-state building, wave. The timing law in `calib` decides whether
 * the units are made at once or wait in `spawn_queue`, and the order must be the same under both.
 */
#include <gtest/gtest.h>

#include "spawner_field.hpp"

namespace emission_timing_test {

namespace {

using namespace spawner_test;

// Four makers all due in one tick, put down in the reverse of the passes' order so that their
// creation order cannot come from the makers' own order.
struct Due : Spawners {
  std::uint32_t wave = 0, life = 0, periodic = 0, furnace = 0;
  Due() {
    CardDef w = base_row("Hag", CardKind::Troop, 5);
    w.spawner = card::SpawnerDef{};
    w.spawner->unit = imp;
    w.spawner->number = 1;
    w.spawner->pause_time_ms = 1000000;
    // Far beyond the two ticks the tests run, so the ordinary spawner stays silent and only the
    // wave entered below can make a unit.
    w.spawner->start_time_ms = 1000000;
    w.evo = card::EvoDef{};
    w.evo->soul_drain = card::SoulDrainDef{};
    w.evo->soul_drain->waves = card::WitchWaves{30, 7000, 1};
    wave = put(Team::Blue, Field::at(-60000, 0), row_with(w));
    s.on_deployed(wave);
    s.evo.witch_waves.emplace_back(s.ents.id_of(wave), s.tick);

    CardDef h = base_row("Shack", CardKind::Building, 5);
    h.range = 90000;
    h.life_state = card::LifeStateDef{imp, 1, 0, 2200, 21600, 20};
    life = put(Team::Blue, Field::at(-20000, 0), row_with(h), 1000, EntityKind::Building);
    // An enemy 40000 ahead of the building, well inside its range of 90000.
    put(Team::Red, Field::at(-20000, 40000), melee);

    card::SpawnerDef sp;
    sp.unit = imp;
    sp.number = 1;
    // The first unit comes at once, and the long pause keeps a second one out of the test.
    sp.pause_time_ms = 1000000;
    periodic = put(Team::Blue, Field::at(20000, 0), spawner_row(sp), 1000, EntityKind::Building);
    s.on_deployed(periodic);

    CardDef f = base_row("Stove", CardKind::Troop, 4);
    f.spawner = sp;
    f.spawner->source = card::SpawnerSource::ActionInterval;
    f.spawner->start_time_ms = 1000000;
    f.evo = card::EvoDef{};
    f.evo->furnace = card::FurnaceDef{imp, 5000, 1000, 500, 1000, 0, 9000, 4500};
    furnace = put(Team::Blue, Field::at(60000, 0), row_with(f));
    // The run is filled in by hand, already past its throw, with one landing due on the current
    // tick. The furnace's ordinary spawner is kept silent by its start time.
    FurnaceRun r;
    r.id = s.ents.id_of(furnace);
    r.team = Team::Blue;
    r.card = s.ents.card[furnace];
    r.level = 1;
    r.seq = s.ents.team_seq[furnace];
    r.at = s.ents.pos[furnace];
    r.landings = {{s.tick, Field::at(60000, -20000)}};
    s.evo.furnaces.push_back(r);
  }
  std::vector<EntityId> makers() const {
    return {s.ents.id_of(furnace), s.ents.id_of(periodic), s.ents.id_of(life), s.ents.id_of(wave)};
  }
  // The makers of the live children in creation order.
  std::vector<EntityId> created_by() const {
    std::vector<std::pair<std::uint32_t, EntityId>> kids;
    // Units put down by the fixture have no `spawned_by` and are skipped. The slot order of
    // live_indices need not be the creation order, hence the sort by `creation_seq`.
    for (std::uint32_t k : s.ents.live_indices())
      if (s.ents.spawned_by[k]) kids.emplace_back(s.ents.creation_seq[k], *s.ents.spawned_by[k]);
    std::sort(kids.begin(), kids.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<EntityId> out;
    for (const auto& k : kids) out.push_back(k.second);
    return out;
  }
};

TEST(EmissionTiming, TheFourPassesCreateInTheirOrderAtOnceInTheMovePhase) {
  Due f;
  f.s.config.calib.spawner_emission_timing = SpawnerEmission::MovePhaseImmediate;
  f.s.tick_once();
  EXPECT_EQ(f.created_by(), f.makers());
  EXPECT_TRUE(f.s.spawn_queue.empty());
}

TEST(EmissionTiming, UnderTheNextTickLawTheyWaitForTheNextSpawnPhaseInTheSameOrder) {
  Due f;
  f.s.config.calib.spawner_emission_timing = SpawnerEmission::SpawnPhaseNextTick;
  f.s.tick_once();
  EXPECT_TRUE(f.created_by().empty());
  std::vector<EntityId> queued;
  // The queue is read in its own order, which the next spawn phase must keep.
  for (const PendingSpawn& e : f.s.spawn_queue) queued.push_back(*e.owner);
  EXPECT_EQ(queued, f.makers());
  f.s.tick_once();
  const std::vector<EntityId> made = f.created_by();
  // Further units may follow the first four, so only those are compared; the assertion keeps
  // `begin() + 4` within the vector.
  ASSERT_GE(made.size(), 4u);
  EXPECT_EQ(std::vector<EntityId>(made.begin(), made.begin() + 4), f.makers());
}

}  // namespace

}  // namespace emission_timing_test
