/*
 * Checks the waves of units a row emits on its own schedule, apart from its ordinary spawner. A
 * row is built with a first delay, a period and a count; a unit of it is created with its wave
 * entry, and the wave pass is then called directly. The tests read either the ticks on which units
 * came out or the spawn queue the pass filled.
 */
#include <gtest/gtest.h>

#include "spawner_field.hpp"

namespace wave_spawns_test {

namespace {

using namespace spawner_test;

struct Witches : Spawners {
  // The ordinary spawner waits 1000000 ms, far beyond these tests, so the units seen come from the
  // waves. Naming the row after the table's size gives each new one its own name.
  std::uint16_t witch(std::int32_t first_ms, std::int32_t every_ms, std::int32_t count,
                      std::optional<std::int32_t> radius = 18000) {
    CardDef d = base_row("Hag" + std::to_string(db->rows.size()), CardKind::Troop, 5);
    d.spawner = card::SpawnerDef{};
    d.spawner->unit = imp;
    d.spawner->number = 1;
    d.spawner->pause_time_ms = 1000000;
    d.spawner->radius = radius;
    d.evo = card::EvoDef{};
    d.evo->soul_drain = card::SoulDrainDef{};
    d.evo->soul_drain->waves = card::WitchWaves{first_ms, every_ms, count};
    return row_with(d);
  }
  // A unit of the row created now, with its wave entry as its creation makes it.
  std::uint32_t made(std::uint16_t row) {
    const std::uint32_t u = put(Team::Blue, Field::at(), row);
    // The division drops the remainder: 1000 ms are 20 ticks and the wave is due 19 ticks on,
    // while 30 ms give 0 and would lead to -1, so the difference is held at 0 and the wave falls
    // in the creation tick.
    const std::int32_t q = row_def(row).evo->soul_drain->waves.first_ms / s.calib().tick_ms;
    s.evo.witch_waves.emplace_back(s.ents.id_of(u), s.tick + std::max(q - 1, 0));
    return u;
  }
  const CardDef& row_def(std::uint16_t r) const { return db->row(r); }
};

TEST(WaveSpawns, WavesComeOnTheirScheduleOfTicks) {
  struct Case {
    const char* name;
    std::int32_t first_ms, every_ms;
    std::vector<std::uint32_t> waves;  // ticks after creation
  };
  // A period of 7000 ms is 140 ticks. One of 20 ms rounds down to none, which must mean a wave on
  // every tick and not an endless loop within one.
  const Case cases[] = {{"a second, then seven", 1000, 7000, {19, 159, 299}},
                        {"first in the creation tick", 30, 7000, {0, 140, 280}},
                        {"a zero period emits every tick", 30, 20, {0, 1, 2, 3}}};
  for (const Case& k : cases) {
    Witches f;
    f.s.tick = 100;
    const std::uint32_t u = f.made(f.witch(k.first_ms, k.every_ms, 2));
    const std::uint32_t ticks = k.waves.back() + 1;
    const auto got = f.emission_ticks(u, ticks, [&] { f.s.witch_wave_pass(); });
    std::vector<std::uint32_t> want;
    // The count is 2, so each wave's tick is expected twice in a row.
    for (std::uint32_t t : k.waves) want.insert(want.end(), 2, t);
    EXPECT_EQ(got, want) << k.name;
  }
}

TEST(WaveSpawns, AWaveStandsOnTheRingInAscendingAngle) {
  Witches f;
  // With this timing the pass leaves the wave in the spawn queue, where its points and owners can
  // be read before any unit exists.
  f.s.config.calib.spawner_emission_timing = SpawnerEmission::SpawnPhaseNextTick;
  const std::uint32_t u = f.made(f.witch(30, 7000, 4));
  f.s.witch_wave_pass();
  const auto ring = f.s.measured_ring_points(u, 18000, 4);
  ASSERT_EQ(f.s.spawn_queue.size(), 4u);
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(f.s.spawn_queue[k].pos, (*ring)[k]);
    EXPECT_EQ(f.s.spawn_queue[k].deploy_ms, 0);
    EXPECT_EQ(f.s.spawn_queue[k].owner, f.s.ents.id_of(u));
  }
}

// The wave is due at once, so an entry that was kept would show up in the queue on this very pass.
TEST(WaveSpawns, ADeadUnitsEntryIsDroppedWithoutAWave) {
  Witches f;
  f.s.config.calib.spawner_emission_timing = SpawnerEmission::SpawnPhaseNextTick;
  const std::uint32_t u = f.made(f.witch(30, 7000, 3));
  f.s.ents.despawn(f.s.ents.id_of(u));
  f.s.witch_wave_pass();
  EXPECT_TRUE(f.s.evo.witch_waves.empty());
  EXPECT_TRUE(f.s.spawn_queue.empty());
}

// A count of 0 queues nothing, yet the entry stays for its next wave just as it does after a wave
// of 3.
TEST(WaveSpawns, WithoutARadiusAWaveIsAFormationAndACountOfZeroEmitsNothing) {
  for (const std::int32_t count : {0, 3}) {
    Witches f;
    f.s.config.calib.spawner_emission_timing = SpawnerEmission::SpawnPhaseNextTick;
    f.made(f.witch(30, 7000, count, std::nullopt));
    f.s.witch_wave_pass();
    EXPECT_EQ(f.s.spawn_queue.size(), static_cast<std::size_t>(count));
    EXPECT_EQ(f.s.evo.witch_waves.size(), 1u);
  }
}

}  // namespace

}  // namespace wave_spawns_test
