/*
 * Checks a troop that launches spirits while it fights and, when it does not, spawns units on an
 * ordinary interval. Each test puts the troop down with a FurnaceRun in `evo.furnaces`, sets its
 * attack phase by hand and calls `furnace_pass` or `spawner_pass` directly instead of running
 * whole ticks. The run carries the pending launches and landings, the quick flag and the hold that
 * stops the ordinary spawner. The passes do not move the clock, so the loops written out here
 * advance `tick` after or before each call.
 */
#include <gtest/gtest.h>

#include "spawner_field.hpp"

namespace interval_spawners_test {

namespace {

using namespace spawner_test;

struct Furnaces : Spawners {
  std::uint16_t stove = 0;
  explicit Furnaces(bool flying_spirit = false) {
    CardDef d = base_row("Stove", CardKind::Troop, 4);
    d.spawner = card::SpawnerDef{};
    d.spawner->unit = imp;
    d.spawner->number = 1;
    d.spawner->pause_time_ms = 1000;
    d.spawner->source = card::SpawnerSource::ActionInterval;
    d.evo = card::EvoDef{};
    // The 5000 is the walking time that ends quick launching, 100 ticks of 50 ms. The 9000 and
    // 4500 are the sideways and lengthwise offsets of a landing point from the unit.
    d.evo->furnace =
        card::FurnaceDef{flying_spirit ? bat : imp, 5000, 1000, 500, 1000, 0, 9000, 4500};
    stove = row_with(d);
  }
  // The run is pushed by hand because `put` alone leaves `evo.furnaces` without one. Its id ties
  // it to this very unit and not just to the slot.
  std::uint32_t unit(Team t, Vec2 at) {
    const std::uint32_t u = put(t, at, stove);
    FurnaceRun r;
    r.id = s.ents.id_of(u);
    r.team = t;
    r.card = stove;
    r.level = 1;
    r.seq = s.ents.team_seq[u];
    r.at = at;
    r.right = true;
    s.evo.furnaces.push_back(r);
    return u;
  }
};

TEST(IntervalSpawner, AFightLaunchesSpiritsRightThenLeftThatLandTenTicksLater) {
  for (const Team t : {Team::Blue, Team::Red}) {
    Furnaces f;
    const Vec2 p{100000, t == Team::Blue ? 200000 : 376000};
    const std::uint32_t u = f.unit(t, p);
    f.s.ents.attack_phase[u] = AttackPhase::Windup;
    const auto got = f.emission_ticks(u, 80, [&] { f.s.furnace_pass(); });
    EXPECT_EQ(got, (std::vector<std::uint32_t>{20, 39, 59, 79}));
  }
  // Where they land, read from the spawn queue before anything moves them.
  for (const Team t : {Team::Blue, Team::Red}) {
    Furnaces f;
    // With this timing the spirits stay in `spawn_queue`, since no spawn phase runs here to empty
    // it. The 40 ticks take in the first two landings, on ticks 20 and 39.
    f.s.config.calib.spawner_emission_timing = SpawnerEmission::SpawnPhaseNextTick;
    const Vec2 p{100000, t == Team::Blue ? 200000 : 376000};
    const std::uint32_t u = f.unit(t, p);
    f.s.ents.attack_phase[u] = AttackPhase::Windup;
    for (int k = 0; k < 40; ++k) {
      f.s.furnace_pass();
      ++f.s.tick;
    }
    // Right and forward are as the team sees them, so Red mirrors both axes. Blue at (100000,
    // 200000) gets its right spirit at (109000, 195500); Red at (100000, 376000) gets its own at
    // (91000, 380500).
    const std::int32_t s = t == Team::Blue ? 1 : -1;
    ASSERT_EQ(f.s.spawn_queue.size(), 2u);
    EXPECT_EQ(f.s.spawn_queue[0].pos, Vec2(p.x + s * 9000, p.y - s * 4500)) << "right first";
    EXPECT_EQ(f.s.spawn_queue[1].pos, Vec2(p.x - s * 9000, p.y - s * 4500));
    EXPECT_EQ(f.s.spawn_queue[0].owner, f.s.ents.id_of(u));
    EXPECT_EQ(f.s.spawn_queue[0].deploy_ms, 0);
  }
}

TEST(IntervalSpawner, ADeadUnitsSpiritsInFlightStillLandAndTheRunEnds) {
  Furnaces f;
  const std::uint32_t u = f.unit(Team::Blue, Field::at());
  const EntityId id = f.s.ents.id_of(u);
  f.s.ents.attack_phase[u] = AttackPhase::Windup;
  f.s.evo.furnaces[0].launches = {{f.s.tick + 3, false}};
  f.s.evo.furnaces[0].landings = {{f.s.tick + 2, Field::at(0, -9000)},
                                  {f.s.tick + 4, Field::at(0, -18000)}};
  f.s.ents.despawn(id);
  std::int32_t made = 0;
  for (int k = 0; k < 30; ++k) {
    f.s.furnace_pass();
    ++f.s.tick;
    // Counted afresh on each tick, so the value checked is the number of spirits on the board
    // after the last pass.
    made = 0;
    for (std::uint32_t j : f.s.ents.live_indices()) made += f.s.ents.spawned_by[j] == id;
  }
  EXPECT_EQ(made, 2) << "the pending launch was cancelled";
  EXPECT_TRUE(f.s.evo.furnaces.empty());
}

TEST(IntervalSpawner, AGroundSpiritLandingInTheRiverMovesToDryGround) {
  for (const bool flying : {false, true}) {
    Furnaces f(flying);
    f.s.config.calib.spawner_emission_timing = SpawnerEmission::SpawnPhaseNextTick;
    const Arena& a = f.s.arena();
    const Vec2 wet{a.width / 2, 9000 * 31};
    const std::uint32_t u = f.unit(Team::Blue, Field::at());
    // A landing due on the current tick, so a single pass queues it. The ground spirit may be
    // shifted only along y, while the flying one keeps the wet point.
    f.s.evo.furnaces[0].landings = {{f.s.tick, wet}};
    f.s.ents.attack_phase[u] = AttackPhase::Idle;
    f.s.furnace_pass();
    ASSERT_EQ(f.s.spawn_queue.size(), 1u);
    const Vec2 q = f.s.spawn_queue[0].pos;
    if (flying) {
      EXPECT_EQ(q, wet);
    } else {
      EXPECT_EQ(q.x, wet.x);
      EXPECT_FALSE(a.touching_bits(q) & a.bit_water);
    }
  }
}

TEST(IntervalSpawner, QuickLaunchingAndTheHoldStopTheUnitsOwnIntervalSpawner) {
  struct Case {
    const char* name;
    bool quick;
    std::uint32_t hold_ahead;  // hold_until - tick
    bool runs;
  };
  const Case cases[] = {
      {"free", false, 0, true}, {"quick", true, 0, false}, {"held to this tick", false, 1, false}};
  for (const Case& k : cases) {
    Furnaces f;
    // Away from 0, so that a `hold_until` of 0 lies in the past and leaves the spawner free.
    f.s.tick = 50;
    const std::uint32_t u = f.unit(Team::Blue, Field::at());
    // The interval has run out, so a missing child can only come from the quick flag or the hold.
    f.s.ents.spawn_ms[u] = 0;
    f.s.evo.furnaces[0].quick = k.quick;
    // A hold that ends on the current tick still blocks the spawner on that tick.
    f.s.evo.furnaces[0].hold_until = k.hold_ahead ? f.s.tick : 0;
    f.s.spawner_pass();
    EXPECT_EQ(f.children(u) == 1, k.runs) << k.name;
  }
}

}  // namespace

namespace {

TEST(IntervalSpawner, WalkingLongEnoughWithoutFightingEndsQuickLaunchingAndHoldsTheSpawner) {
  Furnaces f;
  const std::uint32_t u = f.unit(Team::Blue, Field::at());
  f.s.ents.attack_phase[u] = AttackPhase::Windup;
  f.s.furnace_pass();
  ASSERT_TRUE(f.s.evo.furnaces[0].quick);
  f.s.ents.attack_phase[u] = AttackPhase::Idle;
  std::uint32_t ended = 0;
  for (std::uint32_t k = 1; k <= 120 && !ended; ++k) {
    ++f.s.tick;
    // The unit has to change position on every tick for its steps to count as walking.
    f.s.ents.pos[u].y += 100;
    f.s.furnace_pass();
    if (!f.s.evo.furnaces[0].quick) ended = k;
  }
  // move_ms 5000: the hundredth step in a row that moved without fighting.
  EXPECT_EQ(ended, 100u);
  // The hold is 1000 ms, or 20 ticks, plus one: the spawner is held up to 21 ticks after the tick
  // that ended quick launching.
  EXPECT_EQ(f.s.evo.furnaces[0].hold_until, f.s.tick + 1000 / 50 + 1);
}

}  // namespace

}  // namespace interval_spawners_test
