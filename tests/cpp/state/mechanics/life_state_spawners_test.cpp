/*
 * Checks a building that stays idle until an enemy comes within reach and then emits a unit at a
 * fixed interval. `tick_pass` stands in for the parts of a tick that matter here: it notes first
 * looks, then runs the pass that wakes the building, picks its aim and emits. The tests read the
 * result from the emission ticks, the spawn queue or the `life_target` and `life_n` columns.
 * Several of them switch a calibration law first, because who can wake the building and when a
 * lost aim is replaced both depend on it.
 */
#include <gtest/gtest.h>

#include "spawner_field.hpp"

namespace life_state_spawners_test {

namespace {

using namespace spawner_test;

struct Huts : Spawners {
  std::uint16_t shack = 0;
  explicit Huts(std::int32_t delay_ms = 1000) {
    CardDef d = base_row("Shack", CardKind::Building, 5);
    d.range = 90000;
    d.collision_radius = 18000;
    // The emission interval is 2200 ms, 44 ticks of 50 ms, and `delay_ms` is the wait before the
    // building can first wake.
    d.life_state = card::LifeStateDef{imp, 1, delay_ms, 2200, 21600, 20};
    shack = row_with(d);
  }
  std::uint32_t hut(Team t = Team::Blue) {
    const std::uint32_t u = put(t, Field::at(), shack, 1000, EntityKind::Building);
    s.ents.radius[u] = 18000;
    return u;
  }
  // Reach in subtiles: (range + radius) plus the enemy's radius, at the edge.
  std::uint32_t enemy_at(std::int32_t dy, EntityKind kind = EntityKind::Troop) {
    return put(Team::Red, Field::at(0, dy), melee, 1000, kind);
  }
  // First looks are noted before the pass, so a building without a delay can emit on the very tick
  // it is first seen, tick 0.
  void tick_pass() {
    s.note_first_looks();
    s.life_state_pass();
  }
};

TEST(LifeStateSpawner, WakesAfterItsDelayThenEmitsEveryInterval) {
  struct Case {
    const char* name;
    std::int32_t delay_ms;
    std::optional<std::uint32_t> enemy_from;  // tick the enemy walks in; none: there from start
    std::vector<std::uint32_t> ticks;
  };
  // A delay of 1000 ms is 20 ticks. With an enemy there from the start, the first gap is 43 ticks
  // (20 to 63) and the later ones 44. A building whose delay ran out before its waker came gets
  // the full 44 from its first wave: 30, 74, 118.
  const Case cases[] = {
      {"an enemy in reach", 1000, std::nullopt, {20, 63, 107, 151}},
      {"no delay: the first look is the first visit", 0, std::nullopt, {0, 43, 87, 131}},
      {"waits for a waker, then the full interval", 1000, 30, {30, 74, 118}},
  };
  for (const Case& k : cases) {
    Huts f(k.delay_ms);
    const std::uint32_t h = f.hut();
    const std::uint32_t e = f.enemy_at(k.enemy_from ? 400000 : 60000);
    const auto got = f.emission_ticks(h, 160, [&] {
      // Moved before the pass runs, so the enemy is already in reach when tick 30 is worked out
      // and the first wave falls on that same tick.
      if (k.enemy_from && f.s.tick == *k.enemy_from) f.s.ents.pos[e] = Field::at(0, 60000);
      f.tick_pass();
    });
    EXPECT_EQ(got, k.ticks) << k.name;
  }
}

TEST(LifeStateSpawner, WavesAlternateSidesWhateverTheAim) {
  Huts f(0);
  // Keeps the waves in `spawn_queue`, where their points can be read before any unit moves.
  // Without a delay they come on ticks 0, 43, 87 and 131, so 150 ticks hold four.
  f.s.config.calib.spawner_emission_timing = SpawnerEmission::SpawnPhaseNextTick;
  const std::uint32_t h = f.hut();
  f.enemy_at(60000);
  for (int k = 0; k < 150; ++k) {
    f.tick_pass();
    ++f.s.tick;
  }
  ASSERT_EQ(f.s.spawn_queue.size(), 4u);
  const std::int32_t x = f.s.ents.pos[h].x;
  // Straight ahead the two points share a y: the first is the one with the larger x.
  EXPECT_GT(f.s.spawn_queue[0].pos.x, x);
  EXPECT_LT(f.s.spawn_queue[1].pos.x, x);
  EXPECT_GT(f.s.spawn_queue[2].pos.x, x);
  EXPECT_LT(f.s.spawn_queue[3].pos.x, x);
  EXPECT_EQ(f.s.ents.life_n[h], 4u);
  for (const PendingSpawn& e : f.s.spawn_queue) {
    EXPECT_TRUE(e.acquire_delay);
    EXPECT_FALSE(e.deploy_ms) << "the unit's own deploy time";
    EXPECT_EQ(e.owner, f.s.ents.id_of(h));
  }
}

TEST(LifeStateSpawner, WakersAreEnemyTroopsAndBuildingsWithinReachNeverCrownTowers) {
  // Reach: (90000 + 18000) / 18 = 6000 millitiles from the centre to the waker's edge.
  struct Case {
    const char* name;
    EntityKind kind;
    std::int32_t edge_beyond;  // millitiles past the reach
    LifeWakeTargets targets;
    LifeWakeReach reach;
    bool wakes;
  };
  const Case cases[] = {
      {"a troop at the edge", EntityKind::Troop, 0, LifeWakeTargets::TroopsAndBuildings,
       LifeWakeReach::BuildingsFurther, true},
      {"a troop past it", EntityKind::Troop, 1, LifeWakeTargets::TroopsAndBuildings,
       LifeWakeReach::BuildingsFurther, false},
      {"a building 200 past", EntityKind::Building, 200, LifeWakeTargets::TroopsAndBuildings,
       LifeWakeReach::BuildingsFurther, true},
      {"a building 200 past, same reach", EntityKind::Building, 200,
       LifeWakeTargets::TroopsAndBuildings, LifeWakeReach::Same, false},
      {"a building, troops only", EntityKind::Building, 0, LifeWakeTargets::TroopsOnly,
       LifeWakeReach::BuildingsFurther, false},
      {"a crown tower", EntityKind::PrincessTower, -1000, LifeWakeTargets::TroopsAndBuildings,
       LifeWakeReach::BuildingsFurther, false},
  };
  for (const Case& k : cases) {
    Huts f;
    f.s.config.calib.life_state_wake_targets = k.targets;
    f.s.config.calib.life_state_wake_reach = k.reach;
    const std::uint32_t h = f.hut();
    // The enemy's radius is 9000 (500 millitiles): its centre stands 500 past its edge.
    const std::uint32_t j = f.enemy_at((6000 + 500 + k.edge_beyond) * 18, k.kind);
    // The edge is the distance to the enemy's near side in millitiles. A building 200 past the
    // reach stands at 6700 * 18 = 120600 subtiles, and taking off its radius of 500 leaves 6200.
    const auto [wakes, edge] = f.s.life_waker_edge(h, j);
    EXPECT_EQ(wakes, k.wakes) << k.name;
    // The edge is left unchecked for buildings and towers that do not wake it, as only the verdict
    // counts there.
    if (wakes || k.kind == EntityKind::Troop) {
      EXPECT_EQ(edge, 6000 + k.edge_beyond) << k.name;
    }
  }
}

TEST(LifeStateSpawner, ALostAimIsReplacedAtTheNextTickOrAtTheNextWave) {
  for (const LifeStateAimRepick law : {LifeStateAimRepick::OnAimLost, LifeStateAimRepick::OnWave}) {
    Huts f(0);
    f.s.config.calib.life_state_aim_repick = law;
    const std::uint32_t h = f.hut();
    // Both enemies are within reach, so when the nearer one goes there is another to aim at.
    const std::uint32_t near = f.enemy_at(40000);
    const std::uint32_t far = f.enemy_at(80000);
    f.tick_pass();
    ++f.s.tick;
    ASSERT_EQ(f.s.ents.life_target[h], f.s.ents.id_of(near));
    f.s.ents.despawn(f.s.ents.id_of(near));
    // This is tick 1, long before the second wave on tick 43, so only the law that reacts to a
    // lost aim may change the target here. Under the other law the id of the fallen enemy stays in
    // `life_target`.
    f.tick_pass();
    ++f.s.tick;
    if (law == LifeStateAimRepick::OnAimLost)
      EXPECT_EQ(f.s.ents.life_target[h], f.s.ents.id_of(far));
    else
      EXPECT_EQ(f.s.ents.life_target[h], f.s.ents.id_of(near)) << "kept until the next wave";
  }
}

}  // namespace

}  // namespace life_state_spawners_test
