/*
 * Follows two kinds of delayed unit, the guard called by a hero and the ghost left by an evolved
 * unit, from the run that announces them to its end. A run waits for its due tick, a spawn is
 * released, and the bind pass then looks for a unit created on that same tick and stores its id in
 * the run. Ghost runs go on to check whether the ghost is still in its area and queue its death
 * when its time is up. Some tests call these passes singly, others go through the reap phase to
 * check their order.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "guard_field.hpp"

namespace guards_test {

namespace {

using namespace guard_test;

bool queued(const BattleState& s, EntityId id) {
  return std::find(s.death_queue.begin(), s.death_queue.end(), id) != s.death_queue.end();
}

TEST(GuardSpawn, TheGuardIsPutDownBehindTheHeroOnItsDueTick) {
  struct Case {
    Team team;
    Vec2 offset;
  };
  // Fired on tick 100 with 150 ms of delay at 50 ms a tick, the guard is due on 103, so 102 must
  // release nothing. Red's offset is Blue's with both signs turned, which puts the guard behind
  // either hero.
  for (const Case c : {Case{Team::Blue, {324, -34992}}, Case{Team::Red, {-324, 34992}}}) {
    GuardField f;
    f.s.tick = 100;
    const Vec2 from = Field::at(0, 20000);
    f.fire(c.team, from);
    f.s.tick = 102;
    guard_spawns(f.s, f.s.warps);
    EXPECT_TRUE(f.s.released.empty());
    f.s.tick = 103;
    guard_spawns(f.s, f.s.warps);
    ASSERT_EQ(f.s.released.size(), 1u);
    const PendingSpawn& p = f.s.released[0];
    EXPECT_EQ(p.team, c.team);
    EXPECT_EQ(p.card, f.guard);
    EXPECT_EQ(p.pos, from.add(c.offset));
    EXPECT_EQ(p.source, 0xFFFF);
    EXPECT_TRUE(p.action_made);
    EXPECT_FALSE(p.first_update || p.acquire_delay || p.cloned || p.owner || p.deploy_ms);
  }
}

TEST(GuardBind, TheNearestGuardCreatedThisTickIsBound) {
  GuardField f;
  f.s.tick = 100;
  const Vec2 from = Field::at(0, 20000);
  f.fire(Team::Blue, from);
  // The spot is taken from the run itself, so the distances below are measured from the very point
  // the bind pass searches around.
  const Vec2 spot = guards::spawn_point(f.s.warps.guards[0]);
  f.s.tick = 103;
  f.put(Team::Blue, spot, f.guard);   // created earlier
  f.born(Team::Red, spot, f.guard);   // the other side
  f.born(Team::Blue, spot, f.melee);  // another row
  // The farther guard is created first, so taking the first match would fail. The next two are
  // both 600 away, and the lower slot must win the tie.
  const std::uint32_t far = f.born(Team::Blue, spot.add({0, 900}), f.guard);
  const std::uint32_t near = f.born(Team::Blue, spot.add({600, 0}), f.guard);
  const std::uint32_t tie = f.born(Team::Blue, spot.add({-600, 0}), f.guard);
  ASSERT_LT(near, tie);
  (void)far;
  bind_guards_and_ghosts(f.s, f.s.warps, f.s.evo);
  ASSERT_EQ(f.s.warps.guards.size(), 1u);
  EXPECT_EQ(f.s.warps.guards[0].guard, f.s.ents.id_of(near));
  EXPECT_EQ(f.s.warps.guards[0].born, 103u);
}

TEST(GuardBind, UnboundRunsWaitForTheirTickAndAreDroppedWithoutAUnit) {
  struct Case {
    std::uint32_t now;
    bool ability;
    bool unit;
    bool kept;
  };
  // In order: not yet due, so kept; due without a unit, so dropped; one tick late, so dropped even
  // though a unit was born; a row without the ability, dropped before its due tick; due with a
  // unit, so kept and bound.
  for (const Case c :
       {Case{102, true, false, true}, Case{103, true, false, false}, Case{104, true, true, false},
        Case{102, false, false, false}, Case{103, true, true, true}}) {
    GuardField f;
    f.s.tick = 100;
    GuardRun& r = f.fire(Team::Blue, Field::at());
    if (!c.ability) r.card = f.melee;
    f.s.tick = c.now;
    if (c.unit) f.born(Team::Blue, guards::spawn_point(r), f.guard);
    bind_guards_and_ghosts(f.s, f.s.warps, f.s.evo);
    EXPECT_EQ(f.s.warps.guards.size(), c.kept ? 1u : 0u) << c.now << c.ability << c.unit;
  }
}

TEST(GuardBind, TwoRunsDueTogetherBindTheSameUnit) {
  GuardField f;
  f.s.tick = 100;
  f.fire(Team::Blue, Field::at());
  // Only one guard is born for the two runs, whose spawn points lie 100 apart. A guard that is
  // already bound stays open to another run, unlike a ghost, which goes to one run only.
  f.fire(Team::Blue, Field::at(100, 0));
  f.s.tick = 103;
  const std::uint32_t g = f.born(Team::Blue, guards::spawn_point(f.s.warps.guards[0]), f.guard);
  bind_guards_and_ghosts(f.s, f.s.warps, f.s.evo);
  ASSERT_EQ(f.s.warps.guards.size(), 2u);
  EXPECT_EQ(f.s.warps.guards[0].guard, f.s.ents.id_of(g));
  EXPECT_EQ(f.s.warps.guards[1].guard, f.s.ents.id_of(g));
}

TEST(GuardSpawn, ReleasedInALaterSpawnPhaseTheRunIsDroppedUnbound) {
  Start st;
  st.calib.release_timing = ReleaseTiming::NextSpawnPhase;
  GuardField f(st);
  f.s.tick = 100;
  f.fire(Team::Blue, Field::at());
  f.s.tick = 103;
  // Under this timing the spawn goes to spawn_queue instead of released. No guard exists when the
  // bind pass runs on the due tick, and the run does not wait for a later one.
  guard_spawns(f.s, f.s.warps);
  EXPECT_TRUE(f.s.released.empty());
  EXPECT_EQ(f.s.spawn_queue.size(), 1u);
  bind_guards_and_ghosts(f.s, f.s.warps, f.s.evo);
  EXPECT_TRUE(f.s.warps.guards.empty());
}

TEST(RageGhost, ADeathOfTheEvolvedRowLeavesARunAndTheGhostsOwnDoesNot) {
  GuardField f;
  f.s.tick = 40;
  const std::uint32_t e = f.put(Team::Red, Field::at(500, 0), f.evolved);
  const std::uint32_t g = f.put(Team::Red, Field::at(), f.ghost);
  const std::uint32_t m = f.put(Team::Red, Field::at(), f.melee);
  f.s.ents.level[e] = 3;
  // The generation is one ahead of what the slot holds, so this id matches no unit on the board
  // although its index is valid.
  const EntityId stale{m, f.s.ents.generation[m] + 1};
  f.s.scratch.reap.dead = {f.s.ents.id_of(g), f.s.ents.id_of(e), f.s.ents.id_of(m), stale};
  reap_rage_ghosts(f.s, f.s.evo);
  ASSERT_EQ(f.s.evo.rage_ghosts.size(), 1u);
  EXPECT_EQ(f.s.evo.rage_ghosts[0],
            (RageGhostRun{Team::Red, f.evolved, 3, Field::at(500, 0), 40, std::nullopt, 0}));
}

TEST(RageGhost, EqualGhostsGoToTheRunsInOrderAndALeftoverRunIsDropped) {
  GuardField f;
  const Vec2 p = Field::at();
  // Three runs from tick 50 are due on 62, twelve ticks later, but only two Blue ghosts are born.
  // The first run takes the lower slot, the second takes the other ghost, the third finds none and
  // is dropped. The run from tick 51 stays unbound and moves up to index 2.
  for (int k = 0; k < 3; ++k)
    f.s.evo.rage_ghosts.push_back(RageGhostRun{Team::Blue, f.evolved, 1, p, 50, std::nullopt, 0});
  f.s.evo.rage_ghosts.push_back(
      RageGhostRun{Team::Blue, f.evolved, 1, p, 51, std::nullopt, 0});  // due next tick
  f.s.tick = 62;
  const std::uint32_t a = f.born(Team::Blue, p.add({0, 400}), f.ghost);
  const std::uint32_t b = f.born(Team::Blue, p.add({0, -400}), f.ghost);
  // This ghost lies exactly on the spot, closer than the two Blue ones, so a search that ignored
  // the team would pick it.
  f.born(Team::Red, p, f.ghost);
  bind_guards_and_ghosts(f.s, f.s.warps, f.s.evo);
  const auto& runs = f.s.evo.rage_ghosts;
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].ghost, f.s.ents.id_of(a));
  EXPECT_EQ(runs[1].ghost, f.s.ents.id_of(b));
  EXPECT_EQ(runs[0].last_in, 62u);
  EXPECT_FALSE(runs[2].ghost);
  // A buff slot stores the buff's index plus one, hence the + 1 in the comparison.
  const auto holds = [&](std::uint32_t i) {
    for (const BuffSlot& s : f.s.ents.buffs_of(i))
      if (s.id == f.ghost_buff + 1) return true;
    return false;
  };
  EXPECT_TRUE(holds(a));
  EXPECT_TRUE(holds(b));
}

// The age (ticks after the bind) at which the ghost is removed.
struct Life {
  std::int32_t pulse_ms, area_ms, life_ms;
  std::uint32_t leaves_at;  // age it steps out of its area; large: never
  std::uint32_t removed;
};

TEST(RageGhost, TheGhostIsRemovedAtItsGraceLimitOrAtTheEndOfItsLife) {
  // Ticks of 50 ms; 3 ticks of grace after the last sighting, plus 5.
  for (const Life c : {Life{100, 500, 1000, 999, 16},   // check stops at age 10: last seen at 8
                       Life{100, 500, 1000, 3, 10},     // last seen at 2
                       Life{0, 500, 1000, 4, 11},       // checked every tick: last seen at 3
                       Life{100, 1000, 1000, 999, 20},  // its life ends first
                       Life{100, 1000, 400, 999, 8}}) {
    // For the first case, 100 ms means a check every 2 ticks and 500 ms ends the checks at age 10.
    // The last sighting is at 8, and 8 + 3 + 5 gives 16. In the last case a life of 400 ms ends at
    // age 8, before any grace limit is reached.
    GuardField f;
    // The row is edited before the bind, in the same db the fixture gave to the battle, so the
    // passes read these times.
    card::RageGhostDef& d = *f.db->rows[f.evolved].evo->rage_ghost;
    d.pulse_ms = c.pulse_ms;
    d.area_ms = c.area_ms;
    d.life_ms = c.life_ms;
    const Vec2 p = Field::at();
    f.s.tick = 12;
    const std::uint32_t g = f.born(Team::Blue, p, f.ghost);
    f.s.evo.rage_ghosts.push_back(RageGhostRun{Team::Blue, f.evolved, 1, p, 0, std::nullopt, 0});
    bind_guards_and_ghosts(f.s, f.s.warps, f.s.evo);
    const EntityId id = f.s.ents.id_of(g);
    std::uint32_t removed = 0;
    for (std::uint32_t age = 0; age < 40 && !removed; ++age) {
      f.s.tick = 12 + age;
      // One unit beyond the 27000 radius. The move comes before the pass, so a check at this age
      // already misses the ghost.
      if (age == c.leaves_at) f.s.ents.pos[g] = p.add({27001, 0});
      // Emptied before each pass so that finding the id dates the removal to this age.
      f.s.death_queue.clear();
      rage_ghosts(f.s, f.s.evo);
      if (queued(f.s, id)) removed = age;
    }
    EXPECT_EQ(removed, c.removed) << c.pulse_ms << " " << c.area_ms << " " << c.leaves_at;
    EXPECT_TRUE(f.s.evo.rage_ghosts.empty());
  }
}

TEST(RageGhost, AGhostThatDiedOrWhoseSlotWasReusedEndsItsRunQuietly) {
  for (const bool reused : {false, true}) {
    GuardField f;
    const Vec2 p = Field::at();
    f.s.tick = 12;
    const std::uint32_t g = f.born(Team::Blue, p, f.ghost);
    f.s.evo.rage_ghosts.push_back(RageGhostRun{Team::Blue, f.evolved, 1, p, 0, std::nullopt, 0});
    bind_guards_and_ghosts(f.s, f.s.warps, f.s.evo);
    ASSERT_TRUE(f.s.evo.rage_ghosts[0].ghost);
    f.s.ents.despawn(f.s.ents.id_of(g));
    if (reused) {
      // The replacement matches the ghost in team, row, place and slot. If the run compared
      // anything less than the full id, it would go on to queue the death of a unit it never
      // bound.
      ASSERT_EQ(f.put(Team::Blue, p, f.ghost), g);
    }
    f.s.tick = 13;
    f.s.death_queue.clear();
    rage_ghosts(f.s, f.s.evo);
    EXPECT_TRUE(f.s.evo.rage_ghosts.empty());
    EXPECT_TRUE(f.s.death_queue.empty());
  }
}

// The live units of the row, in slot order.
std::vector<std::uint32_t> units_of(const BattleState& s, std::uint16_t card) {
  std::vector<std::uint32_t> out;
  for (const std::uint32_t i : s.ents.live_indices())
    if (s.ents.card[i] == card) out.push_back(i);
  return out;
}

TEST(RageGhost, TheGhostComesTwelveTicksAfterTheDeathWhereItDiedAndIsBoundInThatReap) {
  GuardField f;
  const Vec2 p = Field::at(500, -300);
  const std::uint32_t e = f.put(Team::Red, p, f.evolved);
  f.s.ents.level[e] = 2;
  f.s.tick = 40;
  // No combat runs here, so the death is staged by hand: hp goes to zero and the id goes into the
  // queue that the reap phase works through.
  f.s.ents.hp[e] = 0;
  f.s.death_queue = {f.s.ents.id_of(e)};
  f.s.phase_reap();
  ASSERT_EQ(f.s.evo.rage_ghosts.size(), 1u);
  // The battle's own tick is the loop counter, and the loop ends with it at 52. That is twelve
  // ticks after the death, so the next call is the one that must create the ghost.
  for (f.s.tick = 41; f.s.tick < 52; ++f.s.tick) {
    f.s.phase_reap();
    EXPECT_TRUE(units_of(f.s, f.ghost).empty()) << f.s.tick;
  }
  f.s.phase_reap();  // tick 52
  const auto made = units_of(f.s, f.ghost);
  ASSERT_EQ(made.size(), 1u);
  const std::uint32_t g = made[0];
  EXPECT_EQ(f.s.ents.pos[g], p);
  EXPECT_EQ(f.s.ents.team[g], Team::Red);
  EXPECT_EQ(f.s.ents.level[g], 2);
  EXPECT_EQ(f.s.ents.spawn_tick[g], 52u);
  ASSERT_EQ(f.s.evo.rage_ghosts.size(), 1u);
  EXPECT_EQ(f.s.evo.rage_ghosts[0].ghost, f.s.ents.id_of(g));
  EXPECT_EQ(f.s.evo.rage_ghosts[0].last_in, 52u);
  bool buffed = false;
  for (const BuffSlot& b : f.s.ents.buffs_of(g)) buffed = buffed || b.id == f.ghost_buff + 1;
  EXPECT_TRUE(buffed);
}

TEST(TimedUnits, OnOneTickTheGuardIsQueuedBeforeTheGhost) {
  GuardField f;
  f.s.tick = 100;
  // A copy is taken because timed_units works on the stored run, and the expected spawn point is
  // computed afterwards.
  const GuardRun guard_run = f.fire(Team::Blue, Field::at());
  f.s.evo.rage_ghosts.push_back(
      RageGhostRun{Team::Red, f.evolved, 2, Field::at(0, 900), 91, std::nullopt, 0});
  f.s.evo.rage_ghosts.push_back(  // due on the next tick
      RageGhostRun{Team::Red, f.evolved, 2, Field::at(0, 900), 92, std::nullopt, 0});
  f.s.tick = 103;
  timed_units(f.s, f.s.warps, f.s.evo);
  ASSERT_EQ(f.s.released.size(), 2u);
  EXPECT_EQ(f.s.released[0].pos, guards::spawn_point(guard_run));
  PendingSpawn ghost;
  ghost.team = Team::Red;
  ghost.card = f.ghost;
  ghost.level = 2;
  ghost.pos = Field::at(0, 900);
  ghost.source = 0xFFFF;
  ghost.action_made = true;
  EXPECT_EQ(f.s.released[1], ghost);
}

TEST(TimedUnits, UnderTheNextSpawnPhaseTheGhostWaitsAndItsRunIsDropped) {
  Start st;
  st.calib.release_timing = ReleaseTiming::NextSpawnPhase;
  GuardField f(st);
  f.s.evo.rage_ghosts.push_back(
      RageGhostRun{Team::Blue, f.evolved, 1, Field::at(), 0, std::nullopt, 0});
  f.s.tick = 12;
  // This one phase both queues the spawn and tries to bind. With no ghost on the board yet, the
  // run is dropped on its due tick.
  f.s.phase_reap();
  ASSERT_EQ(f.s.spawn_queue.size(), 1u);
  EXPECT_EQ(f.s.spawn_queue[0].card, f.ghost);
  EXPECT_TRUE(units_of(f.s, f.ghost).empty());
  EXPECT_TRUE(f.s.evo.rage_ghosts.empty());
}

TEST(TimedUnits, ALevelTheUnitRowRefusesIsAFault) {
  struct Case {
    bool guard;
    const char* text;
  };
  for (const Case c : {Case{true, "the guard's level is validated at try_new"},
                       Case{false, "the ghost's level is validated at try_new"}}) {
    GuardField f;
    // Each branch sets level 99 and moves to the tick on which that unit is due, 3 for the guard
    // and 12 for the ghost, since the level is only looked at on release.
    if (c.guard) {
      f.fire(Team::Blue, Field::at()).level = 99;
      f.s.tick = 3;
    } else {
      f.s.evo.rage_ghosts.push_back(
          RageGhostRun{Team::Blue, f.evolved, 99, Field::at(), 0, std::nullopt, 0});
      f.s.tick = 12;
    }
    try {
      timed_units(f.s, f.s.warps, f.s.evo);
      ADD_FAILURE() << "no fault: " << c.text;
    } catch (const Fault& x) {
      EXPECT_EQ(x.text(), c.text);
    }
  }
}

}  // namespace

}  // namespace guards_test
