/*
 * Checks when a spawner emits, what holds it back and where its units stand. A test builds a
 * SpawnerDef, puts a unit with it on the field and calls spawner_pass once per tick, either
 * directly or through emission_ticks, which answers the ticks on which children appeared. The laws
 * in config.calib must be set before the pass they are to govern. Where the contents of an
 * emission matter, the next-tick law keeps it in spawn_queue to be read; otherwise the units are
 * made within the pass and counted on the field. A tick is 50 ms, which all the expected ticks
 * rest on.
 */
#include <gtest/gtest.h>

#include "spawner_field.hpp"

namespace periodic_spawners_test {

namespace {

using namespace spawner_test;
using card::SpawnerDef;

// A wave is n units `gap` ms apart, and `pause` ms separate the waves; a gap of 0 brings the whole
// wave out on one tick. Without `start` the first-wave law decides when the first one comes.
SpawnerDef waves(std::int32_t n, std::int32_t gap, std::int32_t pause,
                 std::optional<std::int32_t> start = std::nullopt) {
  SpawnerDef sp;
  sp.number = n;
  sp.interval_ms = gap;
  sp.pause_time_ms = pause;
  sp.start_time_ms = start;
  return sp;
}

// The ticks after activation on which each unit comes out, for one spawner and one set of laws.
TEST(PeriodicSpawner, WavesPausesAndStartTimesAreExactToTheTick) {
  struct Case {
    const char* name;
    SpawnerDef sp;
    PauseAnchor anchor;
    TimerLeftover leftover;
    FirstWave first;
    std::vector<std::uint32_t> ticks;
  };
  // The timer loses 50 ms before it is tested. From 0 it falls to -50 on tick 0 and emits;
  // carried, the next pause starts at 5000 - 50 = 4950 and ends on tick 99, after which nothing is
  // left over and waves come 100 ticks apart. Dropped, it starts at the full 5000 and ends on tick
  // 100. For four units 500 ms apart, a pause after the last repeats every 1500 + 3000 ms, or 90
  // ticks, and one after the first every 60.
  const Case cases[] = {
      {"whole wave at once, overshoot carried",
       waves(3, 0, 5000),
       PauseAnchor::AfterLastUnit,
       TimerLeftover::Carried,
       FirstWave::AfterStartTimeOrImmediately,
       {0, 0, 0, 99, 99, 99, 199, 199, 199}},
      {"overshoot dropped",
       waves(3, 0, 5000),
       PauseAnchor::AfterLastUnit,
       TimerLeftover::Dropped,
       FirstWave::AfterStartTimeOrImmediately,
       {0, 0, 0, 100, 100, 100, 200, 200, 200}},
      {"one pause first",
       waves(1, 0, 1000),
       PauseAnchor::AfterLastUnit,
       TimerLeftover::Carried,
       FirstWave::AfterOnePause,
       {19, 39, 59, 79, 99, 119, 139, 159, 179, 199}},
      {"a gap after the last unit",
       waves(4, 500, 3000),
       PauseAnchor::AfterLastUnit,
       TimerLeftover::Carried,
       FirstWave::AfterStartTimeOrImmediately,
       {0, 9, 19, 29, 89, 99, 109, 119, 179, 189, 199}},
      {"waves anchored on their first unit",
       waves(4, 500, 3000),
       PauseAnchor::AfterFirstUnit,
       TimerLeftover::Carried,
       FirstWave::AfterStartTimeOrImmediately,
       {0, 9, 19, 29, 59, 69, 79, 89, 119, 129, 139, 149, 179, 189, 199}},
      {"a start time",
       waves(2, 0, 2000, 1000),
       PauseAnchor::AfterLastUnit,
       TimerLeftover::Carried,
       FirstWave::AfterStartTimeOrImmediately,
       {19, 19, 59, 59, 99, 99, 139, 139, 179, 179}},
  };
  for (const Case& k : cases) {
    Spawners f;
    Calib& c = f.s.config.calib;
    c.spawner_pause_anchor = k.anchor;
    c.spawner_timer_leftover = k.leftover;
    c.spawner_first_wave = k.first;
    const std::uint32_t u = f.spawner(Team::Blue, Field::at(), k.sp);
    // The window of 201 ticks covers 0 to 200, so the last wave of the dropped case, on tick 200,
    // is still seen.
    const auto got = f.emission_ticks(u, 201, [&] { f.s.spawner_pass(); });
    EXPECT_EQ(got, k.ticks) << k.name;
  }
}

// With neither a gap nor a pause the spawner is due every tick, one whole wave a tick.
TEST(PeriodicSpawner, NoGapAndNoPauseGiveOneWaveATickNeverMore) {
  Spawners f;
  // With both delays 0 nothing is added back to the timer and it stays due after a wave, so the
  // pass must stop by itself after two units.
  const std::uint32_t u = f.spawner(Team::Blue, Field::at(), waves(2, 0, 0));
  const auto got = f.emission_ticks(u, 3, [&] { f.s.spawner_pass(); });
  EXPECT_EQ(got, (std::vector<std::uint32_t>{0, 0, 1, 1, 2, 2}));
}

// Timers run down by the spawn step: the buffs, the stun, the limit and the hitpoint gate.
TEST(PeriodicSpawner, GatesHoldTheTimerOrOnlyTheUnits) {
  struct Case {
    const char* name;
    std::optional<std::int32_t> limit;
    bool stun;
    card::SpawnerSource source;
    std::vector<std::uint32_t> ticks;
    std::int32_t timer;  // spawn_ms after 50 ticks
  };
  // After the unit of tick 39 the timer is back at 1000, and the ten steps of ticks 40 to 49 leave
  // 500. The limit holds back the unit due on 39 but lets the timer restart, hence the same 500.
  // The stun freezes the timer itself at the 950 left after tick 0.
  const Case cases[] = {
      {"free", std::nullopt, false, card::SpawnerSource::Columns, {0, 19, 39}, 500},
      {"a limit of two", 2, false, card::SpawnerSource::Columns, {0, 19}, 500},
      {"stunned", std::nullopt, true, card::SpawnerSource::Columns, {0}, 950},
      {"stun does not stop an interval block",
       std::nullopt,
       true,
       card::SpawnerSource::ActionInterval,
       {0, 19, 39},
       500},
  };
  for (const Case& k : cases) {
    Spawners f;
    SpawnerDef sp = waves(1, 0, 1000);
    sp.limit = k.limit;
    sp.source = k.source;
    sp.start_time_ms = 0;
    const std::uint32_t u = f.spawner(Team::Blue, Field::at(), sp);
    const auto got = f.emission_ticks(u, 50, [&] {
      // The stun comes on tick 1, after the first unit is out, and outlasts the 50 ticks watched.
      if (k.stun && f.s.tick - f.s.ents.spawn_tick[u] == 1) f.s.ents.stun_ms[u] = 100000;
      f.s.spawner_pass();
    });
    EXPECT_EQ(got, k.ticks) << k.name;
    EXPECT_EQ(f.s.ents.spawn_ms[u], k.timer) << k.name;
  }
}

TEST(PeriodicSpawner, SpawnSpeedBuffsScaleTheStep) {
  struct Case {
    std::vector<std::uint16_t> buffs;
    std::int32_t step;
  };
  Spawners f;
  // With both buffs the step is 43, between the slow 32 and the plain 50: they combine, and
  // neither replaces the other.
  const Case cases[] = {{{}, 50}, {{f.haste}, 67}, {{f.slow}, 32}, {{f.haste, f.slow}, 43}};
  for (const Case& k : cases) {
    const std::uint32_t u = f.put(Team::Blue, Field::at(), f.imp);
    for (std::uint16_t b : k.buffs) f.give(u, b);
    EXPECT_EQ(f.s.spawn_step(u), k.step) << k.buffs.size();
    // The field is shared by all cases, so each unit is removed before the next one is put on the
    // same point.
    f.s.ents.despawn(f.s.ents.id_of(u));
  }
}

TEST(PeriodicSpawner, AHitpointGateArmsOnTheTickItIsReachedAndOpensTheNext) {
  Spawners f;
  SpawnerDef sp = waves(1, 0, 1000, 100);
  sp.below_hp_pct = 50;
  const std::uint32_t u = f.spawner(Team::Blue, Field::at(), sp);
  const auto got = f.emission_ticks(u, 30, [&] {
    // Lowered before that tick's pass, so the same pass arms the gate.
    if (f.s.tick - f.s.ents.spawn_tick[u] == 5) f.s.ents.hp[u] = 500;
    f.s.spawner_pass();
  });
  // Armed on tick 5 with its start time of 100 ms; runs from tick 6: 50, 0 -> emits on tick 7.
  EXPECT_EQ(got, (std::vector<std::uint32_t>{7, 27}));
  ASSERT_EQ(f.s.evo.spawn_gates.size(), 1u);
  // The gate stores the first tick on which the timer may run, one after the tick that armed it.
  EXPECT_EQ(f.s.evo.spawn_gates[0].second, f.s.ents.spawn_tick[u] + 6);
}

// What one emission carries, read from the spawn queue under the next-tick law.
TEST(PeriodicSpawner, EmissionsCarryTheSpawnerAsOwnerAndSourceAndStandWhereTheLawSays) {
  struct Case {
    const char* name;
    Team team;
    std::optional<std::pair<std::int32_t, std::int32_t>> to;
    card::SpawnerSource source;
    SpawnedDeploy deploy;
    Vec2 offset;
    std::optional<std::int32_t> deploy_ms;
    bool acquire_delay;
  };
  // Red's offsets are mirrored on both axes: location {1, 2} at 9000 a step becomes {-9000,
  // -18000}. For a Columns spawner the law picks the deploy time, 0 or none so that the unit's own
  // applies; an ActionInterval spawner uses its emit_deploy_ms of 500 even under the Zero law, and
  // it alone sets the acquire delay.
  const Case cases[] = {
      {"blue in front",
       Team::Blue,
       std::nullopt,
       card::SpawnerSource::Columns,
       SpawnedDeploy::Zero,
       {0, 13500},
       0,
       false},
      {"red in front",
       Team::Red,
       std::nullopt,
       card::SpawnerSource::Columns,
       SpawnedDeploy::UnitOwnDeployTime,
       {0, -13500},
       std::nullopt,
       false},
      {"red to a location",
       Team::Red,
       std::pair{1, 2},
       card::SpawnerSource::ActionInterval,
       SpawnedDeploy::Zero,
       {-9000, -18000},
       500,
       true},
  };
  for (const Case& k : cases) {
    Spawners f;
    Calib& c = f.s.config.calib;
    // Without this law the units would be made within the pass and no entry would be left to read.
    c.spawner_emission_timing = SpawnerEmission::SpawnPhaseNextTick;
    c.spawner_spawned_deploy_time = k.deploy;
    SpawnerDef sp = waves(1, 100, 1000);
    sp.to_location = k.to;
    sp.source = k.source;
    sp.emit_deploy_ms = 500;
    const Vec2 p = k.team == Team::Blue ? Field::at() : own_half(Team::Red);
    const std::uint32_t u = f.spawner(k.team, p, sp);
    f.s.spawner_pass();
    ASSERT_EQ(f.s.spawn_queue.size(), 1u) << k.name;
    const PendingSpawn& e = f.s.spawn_queue[0];
    EXPECT_EQ(e.pos, p.add(k.offset)) << k.name;
    EXPECT_EQ(e.owner, f.s.ents.id_of(u)) << k.name;
    EXPECT_EQ(e.source, f.s.ents.card[u]) << k.name;
    EXPECT_EQ(e.card, f.imp) << k.name;
    EXPECT_EQ(e.team, k.team) << k.name;
    EXPECT_EQ(e.deploy_ms, k.deploy_ms) << k.name;
    EXPECT_EQ(e.acquire_delay, k.acquire_delay) << k.name;
    EXPECT_EQ(f.children(u), 0) << "nothing made before the next Spawn phase";
  }
}

TEST(PeriodicSpawner, ARingWaveStandsInDescendingAngleUnderTheShippedOrder) {
  Spawners f;
  f.s.config.calib.spawner_emission_timing = SpawnerEmission::SpawnPhaseNextTick;
  SpawnerDef sp = waves(4, 0, 1000);
  sp.radius = 18000;
  const std::uint32_t u = f.spawner(Team::Blue, Field::at(), sp);
  f.s.spawner_pass();
  const auto ring = f.s.measured_ring_points(u, 18000, 4);
  // The points are optional, so they must be known to exist before they are dereferenced below.
  ASSERT_TRUE(ring);
  ASSERT_EQ(f.s.spawn_queue.size(), 4u);
  // The ring lists its points in ascending angle, so the first unit queued takes the last point,
  // index 3.
  for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(f.s.spawn_queue[k].pos, (*ring)[3 - k]) << k;
}

// A spawner killed in the tick it emits keeps what it emitted; its death spawn comes on top.
TEST(PeriodicSpawner, ASpawnerDestroyedInTheTickItEmitsLosesNoUnit) {
  Spawners f;
  CardDef d = base_row("Grave", CardKind::Building, 3);
  d.spawner = waves(2, 0, 3000);
  d.spawner->unit = f.imp;
  // Three imps on death against two in a wave, so that a lost part shows in the total of 5.
  d.death_spawn = card::DeathSpawnDef{f.imp, 3, 9000, std::nullopt};
  const std::uint32_t u = f.put(Team::Blue, Field::at(), f.row_with(d), 1000, EntityKind::Building);
  // The unit is put directly and not through f.spawner, so its activation has to be called by hand
  // before the pass.
  f.s.on_deployed(u);
  f.s.spawner_pass();
  EXPECT_EQ(f.children(u), 2);
  f.s.ents.hp[u] = 0;
  f.s.death_queue.push_back(f.s.ents.id_of(u));
  // Taken before the reap, since the slot's current id may no longer name this unit afterwards.
  const EntityId grave = f.s.ents.id_of(u);
  f.s.phase_reap();
  EXPECT_FALSE(f.s.ents.is_alive(grave));
  // Counts every imp on the field and not only f.children(u), so the death spawn's units are
  // included whoever they name as their spawner.
  std::int32_t imps = 0;
  for (std::uint32_t k : f.s.ents.live_indices()) imps += f.s.ents.card[k] == f.imp;
  EXPECT_EQ(imps, 5);
  f.s.spawner_pass();  // no spawner left: nothing more, no fault
  imps = 0;
  for (std::uint32_t k : f.s.ents.live_indices()) imps += f.s.ents.card[k] == f.imp;
  EXPECT_EQ(imps, 5);
}

// Points in the river or off the board never fault; the units stand on the board.
TEST(PeriodicSpawner, EmissionsTowardWaterOrOffTheBoardStayOnTheBoard) {
  const Arena a = Arena::shipped();
  struct Case {
    const char* name;
    Vec2 at;
    std::optional<std::pair<std::int32_t, std::int32_t>> to;
    std::optional<std::int32_t> ring = std::nullopt;
  };
  // Blue isn't mirrored, so {4, 8} adds 36000 and 72000 to a point 9000 short of both far edges,
  // and {-4, -8} leads from 9000, 9000 to -27000, -63000.
  const Case cases[] = {
      {"a ring past the side edge", {a.width - 9000, 200000}, std::nullopt, 36000},
      {"a ring past the back corner", {9000, 9000}, std::nullopt, 36000},
      {"front point in the river", {a.width / 2 + 45000, a.height / 2 - 20000}, std::nullopt},
      {"a location past the far edge", {a.width - 9000, a.height - 9000}, std::pair{4, 8}},
      {"a location behind the back edge", {9000, 9000}, std::pair{-4, -8}},
  };
  for (const Case& k : cases) {
    Spawners f;
    SpawnerDef sp = waves(3, 0, 1000);
    sp.to_location = k.to;
    sp.radius = k.ring;
    const std::uint32_t u = f.spawner(Team::Blue, k.at, sp);
    f.s.spawner_pass();
    // A bad point may move a unit but must not cost one: all three have to be there.
    EXPECT_EQ(f.children(u), 3) << k.name;
    for (std::uint32_t j : f.s.ents.live_indices()) {
      // The towers and the spawner itself are live too; only its children are measured.
      if (f.s.ents.spawned_by[j] != f.s.ents.id_of(u)) continue;
      const Vec2 p = f.s.ents.pos[j];
      EXPECT_TRUE(p.x >= 0 && p.x <= a.width && p.y >= 0 && p.y <= a.height) << k.name;
    }
  }
}

}  // namespace

}  // namespace periodic_spawners_test
