/*
 * Checks how a unit whose hitpoints fall to its threshold is rebound to another catalogue row in
 * place, keeping its slot. Most tests set hitpoints by hand and call the health triggers directly;
 * one goes through the whole phase, which runs the triggers before targets are decided. Units
 * rebound at once are recorded in the scratch switched list, which keeps them out of that tick's
 * target decisions until it is cleared.
 */
#include <gtest/gtest.h>

#include "../../target/target_support.hpp"
#include "core/fault.hpp"

namespace transform_test {

namespace {

using namespace target_test;

// The threshold is half of the maximum, 500 of 1000, so the laws differ only at exactly 500.
TEST(Transform, TheThresholdByTheCompareLaw) {
  struct Case {
    TransformCompare law;
    std::int32_t hp;
    bool turns;
  } cases[] = {
      {TransformCompare::AtOrBelow, 500, true},
      {TransformCompare::AtOrBelow, 501, false},
      {TransformCompare::StrictlyBelow, 500, false},
      {TransformCompare::StrictlyBelow, 499, true},
  };
  for (const Case& k : cases) {
    Calib c = Calib::shipped();
    c.transform_compare = k.law;
    Board b(c);
    const std::uint32_t u = b.put(Team::Blue, rows().shell, centre());
    b.s.ents.max_hp[u] = 1000;
    b.s.ents.hp[u] = k.hp;
    b.s.health_triggers(std::nullopt);
    EXPECT_EQ(b.s.ents.card[u] == rows().hatched, k.turns) << k.hp;
    if (!k.turns) continue;
    EXPECT_EQ(b.s.ents.hp[u], k.hp) << "hitpoints are carried";
    // Damage and radius come from the new row, unlike the hitpoints above.
    EXPECT_EQ(b.s.ents.damage[u], 250);
    EXPECT_EQ(b.s.ents.radius[u], 7000);
    EXPECT_EQ(b.s.ents.id_of(u).generation, b.id(u).generation);
  }
}

// Slot order and creation order are made to disagree: the third unit takes the first one's freed
// slot, below the second. A walk in slot order would list the third before the second.
TEST(Transform, UnitsCrossingTogetherAreReboundInCreationOrder) {
  Board b(Calib::shipped(), true);
  const std::uint32_t first = b.put(Team::Blue, rows().seed, centre());
  const std::uint32_t second = b.put(Team::Blue, rows().seed, at(0, 30000));
  b.s.ents.despawn(b.id(first));
  const std::uint32_t third = b.put(Team::Blue, rows().seed, at(0, 60000));
  ASSERT_LT(third, second) << "the freed lower slot is reused";
  for (std::uint32_t u : {second, third}) b.s.ents.hp[u] = 1;
  b.s.health_triggers(std::nullopt);
  EXPECT_EQ(b.s.scratch.switched, (std::vector<EntityId>{b.id(second), b.id(third)}));
}

TEST(Transform, ADelayedTriggerIsQueuedOnce) {
  Board b;
  const std::uint32_t u = b.put(Team::Blue, rows().slow, centre());
  b.s.ents.hp[u] = 100;
  b.s.health_triggers(std::nullopt);
  // The unit is still below its threshold and still on its old row, so a second test must notice
  // the pending change and not queue another.
  b.s.health_triggers(std::nullopt);
  ASSERT_EQ(b.s.scheduled.size(), 1u);
  EXPECT_EQ(b.s.scheduled[0], (Scheduled{1000, action::Transform{b.id(u), rows().hatched, false}}));
  EXPECT_EQ(b.s.ents.card[u], rows().slow) << "it acts as before meanwhile";
  const std::uint32_t other = b.put(Team::Blue, rows().slow, at(0, 30000));
  b.s.ents.hp[other] = 100;
  // Passing nullopt tests every unit, while a list limits the test to its members. The other unit
  // is also at 100 hitpoints, so only its absence from the list keeps the queue at one.
  const std::vector<std::uint32_t> only{u};
  b.s.health_triggers(only);
  EXPECT_EQ(b.s.scheduled.size(), 1u) << "a unit left out of the list is not tested";
}

// The seed row turns into a building and the shell row into a troop, so the same push state is
// cleared on one and kept on the other.
TEST(Transform, ABuildingLosesItsPushesATroopKeepsThem) {
  Board b;
  const std::uint32_t to_building = b.put(Team::Blue, rows().seed, centre());
  const std::uint32_t to_troop = b.put(Team::Blue, rows().shell, at(0, 30000));
  for (std::uint32_t u : {to_building, to_troop}) {
    b.s.ents.push_active[u] = true;
    b.s.ents.push_speed[u] = 40;
    b.s.ents.knock_ms[u] = 200;
    b.s.ents.route[u] = {Vec2{1, 2}};
    b.s.ents.hp[u] = 1;
  }
  b.s.health_triggers(std::nullopt);
  EXPECT_EQ(b.s.ents.kind[to_building], EntityKind::Building);
  EXPECT_FALSE(b.s.ents.push_active[to_building]);
  EXPECT_EQ(b.s.ents.knock_ms[to_building], 0);
  EXPECT_TRUE(b.s.ents.push_active[to_troop]);
  EXPECT_EQ(b.s.ents.push_speed[to_troop], 40);
  EXPECT_TRUE(b.s.ents.route[to_troop].empty()) << "every rebind drops the route";
}

TEST(Transform, AResetRebindMakesNoDecisionThatTick) {
  Board b;
  const std::uint32_t u = b.put(Team::Blue, rows().seed, centre());
  const std::uint32_t t = b.put(Team::Red, rows().melee, at(0, 40000));
  b.phase();
  ASSERT_EQ(b.s.ents.target[u], b.id(t));
  b.s.ents.attack_phase[u] = AttackPhase::Windup;
  b.s.ents.hp[u] = 10;
  b.phase();
  EXPECT_EQ(b.s.ents.card[u], rows().cannon);
  EXPECT_EQ(b.s.ents.target[u], std::nullopt);
  EXPECT_EQ(b.s.ents.attack_phase[u], AttackPhase::Idle);
  // The phase does not clear this list itself, so the test empties it to stand for the start of a
  // new tick; otherwise the unit would be skipped again.
  b.s.scratch.switched.clear();
  b.phase();
  EXPECT_EQ(b.s.ents.target[u], b.id(t)) << "the next tick it decides again";
}

// The rebind is called directly, without the health triggers. The fault is caught by hand because
// its text is checked too, and a normal return is reported as a failure.
TEST(Transform, ALevelTheRowCannotScaleToIsAFault) {
  Board b;
  const std::uint32_t u = b.put(Team::Blue, rows().shell, centre());
  b.s.ents.level[u] = 999;
  try {
    b.s.rebind_unit(u, rows().hatched, false);
    ADD_FAILURE() << "no fault";
  } catch (const Fault& f) {
    EXPECT_EQ(f.text(), "the transformation's level validated at deploy");
  }
}

}  // namespace

}  // namespace transform_test
