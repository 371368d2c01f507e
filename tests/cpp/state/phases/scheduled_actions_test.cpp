/*
 * Checks how queued actions count down and take effect, and where a scheduled spawn point lands.
 * Each case builds a fresh field, writes its queue straight into s.scheduled, and calls
 * fire_scheduled once for each tick it wants to pass; no other phase runs in between. Results are
 * read from the state the run leaves behind: the unit's card, the recorded hits and buffs, the
 * mana, and whatever is still queued. Where a calibration law decides the outcome, it is set
 * before the call. The point tests queue nothing and call scheduled_point directly.
 */
#include <gtest/gtest.h>

#include "../../combat/combat_field.hpp"
#include "core/fault.hpp"

namespace scheduled_actions_test {

namespace {

using namespace combat_test;

struct Sched : Field {
  // Countdowns are built from the calibrated tick length, so the expected run counts hold whatever
  // that length is.
  std::int32_t t() const { return s.calib().tick_ms; }
};

// A run takes one tick length T off the countdown and fires once nothing is left, so the firing
// run is the countdown over T rounded up, and at least the first. 4T + 1 still has 1 ms left after
// four runs and fires in the fifth; 2T - 1 fires in the second, and 0 in the first.
TEST(ScheduledActions, EachKindFiresInTheStatusPhaseItsCountdownEndsIn) {
  struct Case {
    const char* kind;
    std::int32_t ticks, extra;  // the countdown: ticks x T + extra
    int runs;
  } cases[] = {
      {"transform", 1, 0, 1}, {"transform", 1, 1, 2}, {"damage", 3, 0, 3},
      {"damage", 0, 0, 1},    {"buff", 2, -1, 2},     {"buff", 4, 1, 5},
  };
  for (const Case& k : cases) {
    Sched f;
    const std::uint32_t u = f.put(Team::Blue, Field::at(), f.melee);
    const EntityId id = f.s.ents.id_of(u);
    const std::int32_t ms = k.ticks * f.t() + k.extra;
    const std::string kind = k.kind;
    if (kind == "transform")
      f.s.scheduled.push_back({ms, action::Transform{id, f.ranged, false}});
    else if (kind == "damage")
      f.s.scheduled.push_back({ms, action::Damage{id, 120, 35}});
    else
      f.s.scheduled.push_back({ms, action::Buff{id, f.rage, 700}});
    // Every run before the last must leave the action queued and all three kinds of effect
    // untouched, so an early or partial firing shows up here.
    for (int n = 1; n < k.runs; ++n) {
      f.s.fire_scheduled();
      ASSERT_EQ(f.s.scheduled.size(), 1u) << kind << " " << ms << " early at run " << n;
      EXPECT_EQ(f.s.ents.card[u], f.melee);
      EXPECT_TRUE(f.s.dmg.hits.empty());
      EXPECT_TRUE(f.s.effects.buffs.empty());
    }
    f.s.fire_scheduled();
    EXPECT_TRUE(f.s.scheduled.empty()) << kind << " " << ms;
    if (kind == "transform") {
      EXPECT_EQ(f.s.ents.card[u], f.ranged);
    }
    if (kind == "damage") {
      // The full 120 lands: the 35 percent share applies to crown towers, and this target is a
      // troop.
      EXPECT_EQ(f.s.dmg.hits, (std::vector<Hit>{{id, 120, false, false}}));
    }
    if (kind == "buff") {
      ASSERT_EQ(f.s.effects.buffs.size(), 1u);
      const BuffHit& b = f.s.effects.buffs[0];
      EXPECT_EQ(b.target, id);
      EXPECT_EQ(b.buff, f.rage);
      EXPECT_EQ(b.time_ms, 700);
      EXPECT_FALSE(b.first_pulse_ms);
      EXPECT_FALSE(b.source);
    }
  }
}

// The share is amount x pct / 100, and the law settles the fraction. 101 at 33 percent is 33.33,
// giving 34 under CeilKeptShare and 33 under Floor; 150 at 33 percent is 49.5, which RoundHalfUp
// takes to 50. The row with tower false keeps its whole 100.
TEST(ScheduledActions, ADamageOnACrownTowerTakesItsShareByTheRoundingLaw) {
  struct Case {
    CrownRounding law;
    std::int32_t amount, pct;
    bool tower;
    std::int32_t hit;
  } cases[] = {
      {CrownRounding::CeilKeptShare, 100, 35, true, 35},
      {CrownRounding::CeilKeptShare, 100, 35, false, 100},
      {CrownRounding::CeilKeptShare, 101, 33, true, 34},
      {CrownRounding::Floor, 101, 33, true, 33},
      {CrownRounding::RoundHalfUp, 150, 33, true, 50},
  };
  for (const Case& k : cases) {
    Sched f;
    f.s.config.calib.crown_rounding = k.law;
    const EntityId target =
        k.tower ? *f.s.towers[1][1] : f.s.ents.id_of(f.put(Team::Red, Field::at(), f.melee));
    f.s.scheduled.push_back({1, action::Damage{target, k.amount, k.pct}});
    f.s.fire_scheduled();
    ASSERT_EQ(f.s.dmg.hits.size(), 1u);
    EXPECT_EQ(f.s.dmg.hits[0].amount, k.hit) << k.amount << " " << k.pct;
  }
}

TEST(ScheduledActions, ADueActionOnAGoneUnitDoesNothing) {
  Sched f;
  const std::uint32_t u = f.put(Team::Blue, Field::at(), f.melee);
  const EntityId old = f.s.ents.id_of(u);
  f.s.ents.despawn(old);
  const std::uint32_t v = f.put(Team::Blue, Field::at(), f.melee);
  // Without reuse the test would prove little: the danger is an old id reaching the new unit that
  // now sits in the same slot.
  ASSERT_EQ(v, u) << "the slot is reused";
  // All three are due in the first run, and each must leave the queue even though it finds no
  // target.
  f.s.scheduled = {{1, action::Transform{old, f.ranged, false}},
                   {1, action::Damage{old, 50, 100}},
                   {1, action::Buff{old, f.rage, 500}}};
  f.s.fire_scheduled();
  EXPECT_TRUE(f.s.scheduled.empty());
  EXPECT_EQ(f.s.ents.card[v], f.melee);
  EXPECT_TRUE(f.s.dmg.hits.empty());
  EXPECT_TRUE(f.s.effects.buffs.empty());
}

// Blue starts one unit below the cap and is owed 3, so the refund stops at the cap; Red goes from
// 0 to 2 units. The refund follows the team named in the action, not the hero's side, and is the
// same whether or not the ability had started.
TEST(ScheduledActions, AnAbilityOfADeadHeroRefundsItsCostCappedAtTheMaximum) {
  for (const bool started : {false, true}) {
    Sched f;
    const std::uint32_t u = f.put(Team::Blue, Field::at(), f.melee);
    const EntityId hero = f.s.ents.id_of(u);
    f.s.ents.despawn(hero);
    const std::int64_t unit = f.s.mana_unit;
    const std::int64_t cap = unit * f.s.calib().max_mana;
    f.s.player(Team::Blue).mana = cap - unit;
    f.s.player(Team::Red).mana = 0;
    f.s.scheduled = {{500, action::Ability{hero, Team::Blue, 3, started, false}},
                     {500, action::Ability{hero, Team::Red, 2, started, false}}};
    f.s.fire_scheduled();
    EXPECT_TRUE(f.s.scheduled.empty());
    EXPECT_EQ(f.s.player(Team::Blue).mana, cap);
    EXPECT_EQ(f.s.player(Team::Red).mana, 2 * unit);
  }
}

TEST(ScheduledActions, AStunnedHerosPressWaitsWithoutCountingDownThenCastsAfterTheMove) {
  struct Case {
    WaitedPressCast law;
    bool late;
  } cases[] = {{WaitedPressCast::AfterMove, true}, {WaitedPressCast::StatusStart, false}};
  for (const Case& k : cases) {
    Sched f;
    f.s.config.calib.waited_press_cast = k.law;
    const std::uint32_t u = f.put(Team::Blue, Field::at(), f.melee);
    const EntityId hero = f.s.ents.id_of(u);
    f.s.ents.stun_ms[u] = 1000;
    const std::int32_t ms = 2 * f.t();
    f.s.scheduled = {{ms, action::Ability{hero, Team::Blue, 3, false, false}}};
    // Three runs are one more than a 2T countdown needs, so a press that counted down while
    // stunned would already be gone.
    for (int n = 0; n < 3; ++n) f.s.fire_scheduled();
    ASSERT_EQ(f.s.scheduled.size(), 1u);
    // This reference points into the queue, so it is read before the next run, and the action is
    // fetched afresh afterwards.
    const auto& a = std::get<action::Ability>(f.s.scheduled[0].action);
    EXPECT_EQ(f.s.scheduled[0].ms, ms) << "no countdown while the hero waits";
    EXPECT_FALSE(a.started);
    EXPECT_EQ(a.waited, k.late);
    f.s.ents.stun_ms[u] = 0;
    f.s.fire_scheduled();
    ASSERT_EQ(f.s.scheduled.size(), 1u);
    EXPECT_TRUE(std::get<action::Ability>(f.s.scheduled[0].action).started);
    EXPECT_EQ(f.s.scheduled[0].ms, f.t()) << "the start tick counts down";
    // Only a press marked as waited, which happens under AfterMove, puts its hero on the late cast
    // list.
    EXPECT_EQ(f.s.scratch.late_casts,
              k.late ? std::vector<EntityId>{hero} : std::vector<EntityId>{});
    f.s.fire_scheduled();
    EXPECT_TRUE(f.s.scheduled.empty());
  }
}

TEST(ScheduledActions, AHeroHeldByItsBuffsWaitsAndOneOnlySlowedDoesNot) {
  for (const bool frozen : {true, false}) {
    Sched f;
    const std::uint32_t u = f.put(Team::Blue, Field::at(), f.melee);
    f.give(u, frozen ? f.freeze : f.weaken);
    f.s.scheduled = {{1000, action::Ability{f.s.ents.id_of(u), Team::Blue, 3, false, false}}};
    f.s.fire_scheduled();
    // The entry is read back after one run, so the 1000 ms countdown has to outlast a tick.
    EXPECT_EQ(std::get<action::Ability>(f.s.scheduled[0].action).started, !frozen);
  }
}

// A Relative offset counts in steps of 9000 and turns with the side: {1, 2} moves Blue by (-9000,
// +18000) and Red by (+9000, -18000). A MirroredToWall offset is taken as it stands, with x
// flipped by the half of the arena the base lies in and y by the team. The result is then clamped,
// so (1000, 600000) becomes (4500, 571500).
TEST(ScheduledPoint, OffsetsTurnIntoTheOwnersFrameAndStayOffTheEdges) {
  using Rel = card::SpawnOffset::Relative;
  using Wall = card::SpawnOffset::MirroredToWall;
  struct Case {
    const char* name;
    Team team;
    Vec2 base;
    card::SpawnOffset off;
    Vec2 want;
  } cases[] = {
      {"relative, Blue: x toward its left",
       Team::Blue,
       {100000, 200000},
       Rel{1, 2},
       {100000 - 9000, 200000 + 18000}},
      {"relative, Red: both negated",
       Team::Red,
       {100000, 200000},
       Rel{1, 2},
       {100000 + 9000, 200000 - 18000}},
      {"wall, left half", Team::Blue, {100000, 200000}, Wall{500, 700}, {100500, 200700}},
      {"wall, right half mirrors x",
       Team::Blue,
       {200000, 200000},
       Wall{500, 700},
       {199500, 200700}},
      {"wall, Red: y the other way", Team::Red, {100000, 200000}, Wall{500, 700}, {100500, 199300}},
      {"beyond the edge lands 4,500 inside",
       Team::Blue,
       {1000, 600000},
       Rel{0, 0},
       {4500, 576000 - 4500}},
  };
  for (const Case& k : cases) {
    Sched f;
    EXPECT_EQ(f.s.scheduled_point(k.team, k.base.x, k.base.y, k.off, false), k.want) << k.name;
  }
}

TEST(ScheduledPoint, AGroundPointInTheRiverIsMovedAshoreOnlyUnderTheEjectLaw) {
  for (const auto law : {ScheduledSpawnInvalidPoint::ClampKeepWater,
                         ScheduledSpawnInvalidPoint::ClampThenEjectToLand}) {
    Sched f;
    f.s.config.calib.scheduled_spawn_invalid_point = law;
    const Arena& a = f.s.arena();
    // Half a cell is added on each axis to land on the cell's centre.
    const Vec2 wet{a.cell * 18 + a.cell / 2, a.cell * 31 + a.cell / 2};
    // The point must start in water, or finding it ashore later would say nothing about the law.
    ASSERT_NE(a.touching_bits(wet) & a.bit_water, 0);
    const card::SpawnOffset none = card::SpawnOffset::Relative{0, 0};
    const Vec2 ground = f.s.scheduled_point(Team::Blue, wet.x, wet.y, none, false);
    const Vec2 air = f.s.scheduled_point(Team::Blue, wet.x, wet.y, none, true);
    // A flying unit's point stays over the river under both laws.
    EXPECT_EQ(air, wet);
    const bool ashore = (a.touching_bits(ground) & a.bit_water) == 0;
    EXPECT_EQ(ashore, law == ScheduledSpawnInvalidPoint::ClampThenEjectToLand);
  }
}

}  // namespace

}  // namespace scheduled_actions_test
