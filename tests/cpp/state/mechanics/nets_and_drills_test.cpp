#include <gtest/gtest.h>

#include "mechanics_field.hpp"

namespace nets_and_drills_test {

namespace {

using namespace mechanics_test;

struct Hunting : Mech {
  std::uint16_t hunter_row = 0;
  std::uint32_t hunter = 0, prey = 0;
  Hunting() {
    hunter_row = evolved([&](card::EvoDef& e) {
      e.net = card::NetDef{36000, 5000, 1000, 200, 3600, 600, BuffApply{freeze, 2000}};
    });
    db->row_mut(hunter_row).projectile_start_radius = 5400;
    hunter = put(Team::Blue, Field::at(), hunter_row);
    prey = put(Team::Red, Field::at(0, 54000), melee, 100000);
    s.tick = 100;
    // As the evolved-unit setup leaves it: ready 1000 ms plus the row's deploy time later.
    s.evo.nets.push_back(NetRun{id(hunter), 100 + 40, std::nullopt, 0, std::nullopt});
  }
  const NetRun& run() const { return s.evo.nets.at(0); }
  void step() {
    s.net_runs();
    ++s.tick;
  }
  std::vector<std::uint32_t> launches(std::uint32_t last) {
    std::vector<std::uint32_t> at;
    while (s.tick <= last) {
      const std::size_t n = s.projectiles.size();
      step();
      if (s.projectiles.size() > n) at.push_back(s.tick - 1);
    }
    return at;
  }
};

// Ready on tick 140 and holding its target since 100: the throw is decided on 140 and the net
// leaves four ticks later, then one every 105 ticks while the target stays in reach.
TEST(Nets, AHunterThrowsOnItsScheduleAtAHeldTarget) {
  Hunting f;
  f.aim(f.hunter, f.prey);
  const auto at = f.launches(400);
  EXPECT_EQ(at, (std::vector<std::uint32_t>{144, 249, 354}));
  const Projectile& net = f.s.projectiles.at(0);
  EXPECT_EQ(net.target, f.id(f.prey));
  EXPECT_EQ(net.pos, Field::at(0, 3600 + 5400));
  EXPECT_EQ(net.aim, Field::at(0, 54000));
  EXPECT_EQ(net.speed, 600 * 18);
  EXPECT_EQ(net.damage, 0);
  EXPECT_TRUE(net.fresh);
  EXPECT_EQ(net.buff, (BuffApply{f.freeze, 2000}));
  EXPECT_EQ(net.firer, f.id(f.hunter));
}

TEST(Nets, WhatHoldsAThrowBack) {
  {
    // A new target restarts the five-tick hold.
    Hunting f;
    f.s.tick = 138;
    f.aim(f.hunter, f.prey);
    EXPECT_EQ(f.launches(200), (std::vector<std::uint32_t>{147}));
  }
  {
    // Still deploying: no decision until the deploy is over.
    Hunting f;
    f.aim(f.hunter, f.prey);
    f.s.ents.deploy_ms[f.hunter] = 100;
    while (f.s.tick < 150) f.step();
    f.s.ents.deploy_ms[f.hunter] = 0;
    EXPECT_EQ(f.launches(200), (std::vector<std::uint32_t>{154}));
  }
  {
    // Out of reach: the range plus both radii.
    Hunting f;
    f.s.ents.pos[f.prey] = Field::at(0, 36000 + 18000 + 1);
    f.aim(f.hunter, f.prey);
    EXPECT_TRUE(f.launches(200).empty());
  }
}

// A decided throw whose target dies is dropped, and the cooldown starts all the same; a dead
// hunter's run goes.
TEST(Nets, DeathsOfTargetAndHunter) {
  Hunting f;
  f.aim(f.hunter, f.prey);
  while (f.s.tick <= 141) f.step();
  ASSERT_EQ(f.run().throw_at, 144u);
  f.kill(f.prey);
  f.s.ents.target[f.hunter] = EntityId{f.prey, f.s.ents.generation[f.prey] - 1};
  while (f.s.tick <= 144) f.step();
  EXPECT_TRUE(f.s.projectiles.empty());
  EXPECT_FALSE(f.run().throw_at);
  EXPECT_EQ(f.run().ready_at, 245u);
  f.kill(f.hunter);
  f.step();
  EXPECT_TRUE(f.s.evo.nets.empty());
}

struct Drilling : Mech {
  std::uint16_t goblin = 0, drill_row = 0;
  std::uint32_t drill = 0;
  explicit Drilling(std::array<std::array<std::int8_t, 2>, 2> waves = {{{-1, 1}, {-1, 0}}}) {
    goblin = catalogue().goblins;
    drill_row = evolved(
        [&](card::EvoDef& e) { e.drill = card::DrillDef{{66, 33}, waves, 1000, goblin, 500, 50}; },
        CardKind::Building);
    db->row_mut(drill_row).spawner = card::SpawnerDef{};
    db->row_mut(drill_row).spawner->unit = goblin;
    drill = put(Team::Blue, Field::at(), drill_row, 1000, EntityKind::Building);
    s.evo.drills.push_back(DrillRun{id(drill), 0, 0, 0, 0});
    s.tick = 100;
    // The wave is handed over to the next Spawn phase, so that a step leaves it to be read.
    s.config.calib.spawner_emission_timing = SpawnerEmission::SpawnPhaseNextTick;
  }
  const std::vector<PendingSpawn>& wave() const { return s.spawn_queue; }
  const DrillRun& run() const { return s.evo.drills.at(0); }
  void step() {
    s.spawn_queue.clear();
    s.drill_runs();
    ++s.tick;
  }
};

// At 66 % the building dives, its wave comes one tick later, and it surfaces 39 ticks after the
// dive; only then may the second dive come, even when the hitpoints fell below both shares.
TEST(Drills, DiveWaveSurfaceAndDiveAgain) {
  Drilling f;
  f.step();
  EXPECT_EQ(f.run().under_at, 0u);
  f.s.ents.hp[f.drill] = 300;  // below both shares at once
  f.step();                    // 101
  EXPECT_EQ(f.run().under_at, 101u);
  EXPECT_EQ(f.run().next, 1);
  EXPECT_EQ(f.s.ents.hide[f.drill], HideState::Hidden);
  EXPECT_TRUE(f.wave().empty());
  f.step();  // 102: the wave
  ASSERT_EQ(f.wave().size(), 2u);
  const PendingSpawn& e = f.wave()[0];
  EXPECT_EQ(e.card, f.goblin);
  EXPECT_EQ(e.deploy_ms, 500);
  EXPECT_EQ(e.owner, f.id(f.drill));
  EXPECT_TRUE(e.acquire_delay);
  EXPECT_EQ(e.pos, Field::at(500 * 18, 0));
  EXPECT_EQ(f.wave()[1].pos, Field::at(-500 * 18, 0));
  while (f.s.tick < 140) f.step();
  EXPECT_EQ(f.s.ents.hide[f.drill], HideState::Hidden);
  f.step();  // 140: surfaced and at once under again
  EXPECT_EQ(f.run().under_at, 140u);
  EXPECT_EQ(f.run().next, 2);
  f.step();
  EXPECT_EQ(f.wave().size(), 1u);
  while (f.s.tick <= 300) f.step();
  EXPECT_EQ(f.s.ents.hide[f.drill], HideState::Up);
  EXPECT_EQ(f.run().next, 2);
}

TEST(Drills, WavePointsBySideAndPair) {
  struct Case {
    const char* name;
    std::array<std::int8_t, 2> pair;
    Team side;
    std::vector<std::int32_t> dx;  // native units from the building
  };
  const Case cases[] = {
      {"a pair, Blue", {-1, 1}, Team::Blue, {500, -500}},
      {"a pair, Red mirrored", {-1, 1}, Team::Red, {-500, 500}},
      {"one unit", {-1, 0}, Team::Blue, {500}},
      {"none", {0, 0}, Team::Blue, {}},
  };
  for (const Case& k : cases) {
    Drilling f(std::array<std::array<std::int8_t, 2>, 2>{k.pair, k.pair});
    f.s.ents.team[f.drill] = k.side;
    f.s.ents.hp[f.drill] = 600;
    f.step();
    f.step();
    std::vector<std::int32_t> dx;
    for (const auto& w : f.wave()) dx.push_back((w.pos.x - f.s.ents.pos[f.drill].x) / 18);
    EXPECT_EQ(dx, k.dx) << k.name;
    EXPECT_EQ(f.run().under_at, 100u) << k.name;
  }
}

// A ground unit's wave point in the river moves to the nearest passable ground.
TEST(Drills, AWavePointInTheRiverMovesAshore) {
  Drilling f;
  const Arena& a = f.s.arena();
  Vec2 wet{};
  for (std::int32_t y = 0; y < a.height && wet == Vec2{}; y += 900)
    for (std::int32_t x = 0; x < a.width; x += 900)
      if (a.touching_bits({x, y}) & a.bit_water) {
        wet = {x, y};
        break;
      }
  ASSERT_NE(wet, Vec2{});
  f.s.ents.pos[f.drill] = {wet.x - 500 * 18, wet.y};
  f.s.ents.hp[f.drill] = 600;
  f.step();
  f.step();
  ASSERT_EQ(f.wave().size(), 2u);
  const Vec2 p = f.wave()[0].pos;
  EXPECT_EQ(p, a.nearest_passable_ground(wet, false).value());
  EXPECT_EQ(a.touching_bits(p) & a.bit_water, 0);
}

// A building that dies while under takes its run with it; nothing is emitted for it.
TEST(Drills, ABuildingDyingUnderGroundEmitsNothing) {
  Drilling f;
  f.s.ents.hp[f.drill] = 600;
  f.step();
  f.kill(f.drill);
  f.put(Team::Blue, Field::at(), f.drill_row, 100, EntityKind::Building);
  f.step();
  EXPECT_TRUE(f.s.evo.drills.empty());
  EXPECT_TRUE(f.wave().empty());
}

}  // namespace

}  // namespace nets_and_drills_test
