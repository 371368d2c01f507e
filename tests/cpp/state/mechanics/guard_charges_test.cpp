/*
 * Drives a guard's charge and its strike by setting the tick and calling the guard pass directly,
 * without running a whole battle tick. The fixture binds a run to a guard by hand, so the tests
 * can choose where the guard starts relative to the aim and when it was born. From there they
 * follow the hold after birth, the steps towards the aim, the arrival, the strike and the release.
 * Later cases end the run early because the guard is gone or the hero's row has no ability.
 */
#include "state/mechanics/guard_charges.hpp"

#include <gtest/gtest.h>

#include "guard_field.hpp"

namespace guard_charges_test {

namespace {

using namespace guard_test;

const Vec2 FROM = Field::at(0, -20000);
const Vec2 AIM = FROM.add({4302, 55494});  // Blue's charge aim

// A Blue guard run already bound to a guard standing at `pos`, born on tick 100.
struct Charge : GuardField {
  std::uint32_t g = 0;
  // The run is fired before the guard is born because the two ticks matter separately. With a
  // delay of three ticks it was due on tick 93, but binding by hand bypasses that rule, so the
  // charge is timed from born alone.
  explicit Charge(Vec2 pos, Start st = Start()) : GuardField(st) {
    s.tick = 90;
    fire(Team::Blue, FROM);
    s.tick = 100;
    g = born(Team::Blue, pos, guard);
    GuardRun& r = s.warps.guards.back();
    r.guard = s.ents.id_of(g);
    r.born = 100;
  }
  const GuardRun& run() const { return s.warps.guards.at(0); }
  void at(std::uint32_t tick) {
    // Only this one pass runs, and its timing comes from the tick minus the birth tick. A test may
    // therefore jump straight to 107 without playing the ticks before it.
    s.tick = tick;
    guard_moves(s, s.warps);
  }
};

TEST(GuardCharge, TheGuardWaitsSevenTicksHeldThenSteps) {
  const Vec2 start = AIM.add({0, -30000});
  Charge f(start);
  for (std::uint32_t t = 100; t < 107; ++t) {
    // Clearing the stun before each pass shows that the hold is written again on every waiting
    // tick, not just once at birth.
    f.s.ents.stun_ms[f.g] = 0;
    f.at(t);
    EXPECT_EQ(f.s.ents.pos[f.g], start) << t;
    EXPECT_EQ(f.s.ents.stun_ms[f.g], 100) << t;
  }
  f.at(107);
  EXPECT_EQ(f.s.ents.pos[f.g], start.add({0, 7164}));
  EXPECT_FALSE(f.run().arrived);
}

TEST(GuardCharge, AStepWithinReachSnapsOntoTheAim) {
  struct Case {
    std::int32_t distance;
    std::uint32_t arrives;
  };
  // One step covers 7164. From 7165 the step on tick 107 leaves 1 unit, so arrival comes on 108,
  // while 7164 is covered at once. A distance of 0 still arrives on 107, because standing on the
  // aim does not shorten the wait.
  for (const Case c : {Case{7165, 108}, Case{7164, 107}, Case{1, 107}, Case{0, 107}}) {
    Charge f(AIM.add({0, -c.distance}));
    for (std::uint32_t t = 100; t <= 108 && !f.run().arrived; ++t) f.at(t);
    ASSERT_TRUE(f.run().arrived) << c.distance;
    EXPECT_EQ(*f.run().arrived, c.arrives) << c.distance;
    EXPECT_EQ(f.s.ents.pos[f.g], AIM);
  }
}

TEST(GuardCharge, AnArrivedGuardIsHeldOneMoreTickThenLetGo) {
  Charge f(AIM);
  f.at(107);
  ASSERT_EQ(f.run().arrived, 107u);
  f.s.ents.stun_ms[f.g] = 0;
  // A half-spent attack is planted here so that the release on tick 109 can be seen to clear it
  // and to set the load to the guard row's 700 ms.
  f.s.ents.attack_ms[f.g] = 300;
  f.at(108);
  EXPECT_EQ(f.s.ents.stun_ms[f.g], 50);
  ASSERT_EQ(f.s.warps.guards.size(), 1u);
  f.at(109);
  EXPECT_TRUE(f.s.warps.guards.empty());
  EXPECT_EQ(f.s.ents.attack_load_ms[f.g], 700);
  EXPECT_EQ(f.s.ents.attack_ms[f.g], 0);
}

TEST(GuardCharge, SubstepsWithinReachArriveOnTheGridAtOnce) {
  Start st;
  st.calib.guard_charge_step = GuardChargeStep::Client15535SubstepsToAim;
  const Vec2 aim = FROM.add({4500, 58500});
  // The start is deliberately off the 18-unit grid. Arrival in this mode leaves the guard on its
  // own grid point instead of moving it onto the aim, and the division rounds towards zero.
  const Vec2 start = aim.add({5, -18 * 240 - 7});
  Charge f(start, st);
  f.at(107);
  EXPECT_EQ(f.run().arrived, 107u);
  EXPECT_EQ(f.s.ents.pos[f.g], (Vec2{start.x / 18 * 18, start.y / 18 * 18}));
  // Far away: 400 grid units a tick, still on the grid.
  Charge far(aim.add({0, -18 * 2000}), st);
  far.at(107);
  EXPECT_FALSE(far.run().arrived);
  EXPECT_EQ(far.s.ents.pos[far.g], (Vec2{aim.x / 18 * 18, (aim.y / 18 - 1600) * 18}));
}

TEST(GuardStrike, EnemyGroundTroopsNearTheGuardAreHitOnceAndPushedInside) {
  Charge f(AIM);
  // The expected damage is scaled by the hero row's multiplier at level 1, the level the run was
  // fired with.
  const std::int32_t mult = f.db->level_multiplier(f.hero, 1).value();
  struct Case {
    Vec2 offset;
    Team team;
    EntityKind kind;
    bool flying;
    bool hit;
    bool pushed;
  };
  const std::vector<Case> cases = {
      {{9000, 0}, Team::Red, EntityKind::Troop, false, true, true},
      {{18000, 0}, Team::Red, EntityKind::Troop, false, true, false},   // on the push rim
      {{27000, 0}, Team::Red, EntityKind::Troop, false, true, false},   // inside by its radius
      {{27001, 0}, Team::Red, EntityKind::Troop, false, false, false},  // out of reach
      {{0, 9000}, Team::Red, EntityKind::Troop, true, false, false},    // flying
      {{0, -9000}, Team::Red, EntityKind::Building, false, false, false},
      {{-9000, 0}, Team::Red, EntityKind::PrincessTower, false, false, false},
      {{0, 4000}, Team::Blue, EntityKind::Troop, false, false, false},  // a friend
  };
  // Slots are kept in creation order, which is also the order expected in the run's hit list and
  // in the damage queue.
  std::vector<std::uint32_t> slots;
  for (const Case& c : cases) {
    slots.push_back(f.put(c.team, AIM.add(c.offset), f.melee, 1000, c.kind));
    f.s.ents.flying[slots.back()] = c.flying;
  }
  f.at(107);
  std::vector<EntityId> hit;
  for (std::size_t k = 0; k < cases.size(); ++k) {
    if (cases[k].hit) hit.push_back(f.s.ents.id_of(slots[k]));
    EXPECT_EQ(f.s.ents.push_active[slots[k]], cases[k].pushed) << k;
  }
  EXPECT_EQ(f.run().hit, hit);
  ASSERT_EQ(f.s.dmg.hits.size(), hit.size());
  for (std::size_t k = 0; k < hit.size(); ++k)
    EXPECT_EQ(f.s.dmg.hits[k], (Hit{hit[k], 100 * mult / 100, false, false}));
  // Passed again: no second hit, pushed again.
  f.s.ents.push_active[slots[0]] = false;
  // The strike works on a copy of the run that already carries its hit list. That list blocks a
  // second hit but not a second push.
  GuardRun r = f.run();
  guard_strike(f.s, r, *guards::guard_of(f.db->row(f.hero)), AIM);
  EXPECT_EQ(f.s.dmg.hits.size(), hit.size());
  EXPECT_TRUE(f.s.ents.push_active[slots[0]]);
}

TEST(GuardStrike, AHarderRunningPushIsKeptAndAnEqualOneReplaced) {
  Charge f(AIM);
  const std::uint32_t e = f.put(Team::Red, AIM.add({9000, 0}), f.melee);
  GuardRun r = f.run();
  const card::GuardDef& g = *guards::guard_of(f.db->row(f.hero));
  guard_strike(f.s, r, g, AIM);
  ASSERT_TRUE(f.s.ents.push_active[e]);
  const Vec2 target = f.s.ents.push_target[e];
  const std::int32_t speed = f.s.ents.push_speed[e];
  // With the planted target {1, 1}, a push running at speed + 1 keeps it, while one at exactly
  // speed gets the computed target back.
  for (const std::int32_t running : {speed + 1, speed}) {
    f.s.ents.push_speed[e] = running;
    f.s.ents.push_target[e] = Vec2{1, 1};
    guard_strike(f.s, r, g, AIM);
    EXPECT_EQ(f.s.ents.push_target[e], (running > speed ? Vec2{1, 1} : target)) << running;
  }
}

TEST(GuardCharge, AGuardThatDiedOrWhoseSlotWasReusedEndsTheRun) {
  for (const bool reused : {false, true}) {
    Charge f(AIM.add({0, -30000}));
    f.at(107);
    f.s.ents.despawn(f.s.ents.id_of(f.g));
    std::uint32_t other = 0;
    if (reused) {
      // The newcomer has the same team, row, place and slot, so only the generation in its id
      // tells it from the dead guard.
      other = f.put(Team::Blue, AIM.add({0, -30000}), f.guard);
      ASSERT_EQ(other, f.g);
    }
    f.at(108);
    EXPECT_TRUE(f.s.warps.guards.empty());
    if (reused) {
      EXPECT_EQ(f.s.ents.pos[other], AIM.add({0, -30000}));
    }
  }
}

TEST(GuardCharge, AHeroRowWithoutTheAbilityEndsTheRun) {
  Charge f(AIM.add({0, -30000}));
  f.s.warps.guards[0].card = f.melee;
  f.at(107);
  EXPECT_TRUE(f.s.warps.guards.empty());
  EXPECT_EQ(f.s.ents.pos[f.g], AIM.add({0, -30000}));
}

}  // namespace

}  // namespace guard_charges_test
