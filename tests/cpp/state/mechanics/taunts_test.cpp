/*
 * Checks the taunt pass, which works on a board of two lists: open areas, each with the ids it has
 * already taken, and entries that bind a victim to its taunter until a given tick. A pass lets
 * enemies in reach be taken, writes or replaces their entries, and drops entries and areas that
 * have run out or lost what they rest on. The tests push areas by hand, set the tick and call the
 * pass; the last one goes through the Target phase to see the entry steer a unit.
 */
#include "state/mechanics/taunts.hpp"

#include <gtest/gtest.h>

#include "runs_support.hpp"

namespace taunts_test {

namespace {

using namespace runs_test;

TauntRun area_of(EntityId by, std::uint32_t made) { return TauntRun{by, made, {}}; }

// Whether an enemy at an offset is taken by an area of radius 54000 (3500 millitiles with the
// victim's radius), each coordinate truncated to millitiles on its own.
TEST(TauntPass, WhoIsTaken) {
  struct Case {
    const char* what;
    std::uint16_t row;
    Vec2 offset;
    // A plain function pointer, so the lambdas in the table cannot capture anything and must work
    // from their two arguments.
    void (*dress)(Entities&, std::uint32_t);
    bool taken;
  };
  const auto none = [](Entities&, std::uint32_t) {};
  const Case cases[] = {
      {"on the boundary", heroes().grunt, {63000, 0}, none, true},
      {"truncated onto the boundary", heroes().grunt, {63017, 0}, none, true},
      {"beyond it", heroes().grunt, {63018, 0}, none, false},
      {"a flier, ground only", heroes().bat, {20000, 0}, none, false},
      {"a grounded flier",
       heroes().bat,
       {20000, 0},
       [](Entities& e, std::uint32_t i) { e.grounded_ms[i] = 300; },
       true},
      {"under ground",
       heroes().grunt,
       {20000, 0},
       [](Entities& e, std::uint32_t i) { e.tunnel_dest[i] = Vec2{}; },
       false},
      {"at 0 hitpoints",
       heroes().grunt,
       {20000, 0},
       [](Entities& e, std::uint32_t i) { e.hp[i] = 0; },
       false},
  };
  for (const Case& k : cases) {
    Board b = board();
    const std::uint32_t h = b.put(Team::Blue, heroes().taunter, centre());
    const std::uint32_t e = b.put(Team::Red, k.row, centre() + k.offset);
    b.put(Team::Blue, heroes().grunt, at(10000, 0));  // its own side is never taken
    k.dress(b.s.ents, e);
    b.s.taunts.areas.push_back(area_of(b.id(h), 0));
    taunt_pass(b.s, b.s.taunts);
    // Both lists are checked: the entry holds the victim, and the area's own list keeps it from
    // being taken twice.
    EXPECT_EQ(b.s.taunts.taunted.size(), k.taken ? 1u : 0u) << k.what;
    EXPECT_EQ(b.s.taunts.areas[0].taken.size(), k.taken ? 1u : 0u) << k.what;
  }
}

TEST(TauntPass, TroopsAndBuildingsHoldLongerThanTowers) {
  Board b = board();
  const std::uint32_t h = b.put(Team::Blue, heroes().taunter, centre());
  const std::uint32_t troop = b.put(Team::Red, heroes().grunt, at(20000, 0));
  const std::uint32_t tower = b.put(Team::Red, heroes().princess, at(-20000, 0));
  b.s.ents.kind[tower] = EntityKind::PrincessTower;
  // A start tick other than 0 shows that the hold is added to the current tick: 7 + 40 for the
  // troop, 7 + 20 for the tower.
  b.s.tick = 7;
  b.s.taunts.areas.push_back(area_of(b.id(h), 7));
  taunt_pass(b.s, b.s.taunts);
  ASSERT_EQ(b.s.taunts.taunted.size(), 2u);
  // The order of the entries is left open, so each one is matched by its victim's id.
  for (const Taunted& t : b.s.taunts.taunted) {
    ASSERT_TRUE(t.victim == b.id(troop) || t.victim == b.id(tower));
    EXPECT_EQ(t.until, t.victim == b.id(troop) ? 7u + 40u : 7u + 20u);
  }
}

TEST(TauntPass, AnAreaTakesAUnitOnceAndClosesAfterItsLife) {
  Board b = board();
  const std::uint32_t h = b.put(Team::Blue, heroes().taunter, centre());
  const std::uint32_t e = b.put(Team::Red, heroes().grunt, at(20000, 0));
  b.s.taunts.areas.push_back(area_of(b.id(h), 0));
  for (std::uint32_t t = 0; t < 60; ++t) {
    b.s.tick = t;
    taunt_pass(b.s, b.s.taunts);
    EXPECT_EQ(b.s.taunts.areas.size(), 1u) << t;
    // The entry ends at tick 40 while the area stays open to tick 60 with the unit still in reach.
    // Only the area's list of taken ids stops a second taunt during ticks 40 to 59.
    EXPECT_EQ(b.s.taunts.taunted.size(), t < 40 ? 1u : 0u) << t << ": not taken again";
  }
  b.s.tick = 60;
  taunt_pass(b.s, b.s.taunts);
  EXPECT_TRUE(b.s.taunts.areas.empty()) << "3000 ms after opening";
  (void)e;
}

TEST(TauntPass, TheLaterAreaOfTwoWritesTheSurvivingEntry) {
  Board b = board();
  const std::uint32_t first = b.put(Team::Blue, heroes().taunter, centre());
  const std::uint32_t second = b.put(Team::Blue, heroes().shade, at(0, 30000));
  const std::uint32_t e = b.put(Team::Red, heroes().grunt, at(20000, 0));
  b.s.taunts.areas.push_back(area_of(b.id(first), 0));
  b.s.taunts.areas.push_back(area_of(b.id(second), 0));
  taunt_pass(b.s, b.s.taunts);
  ASSERT_EQ(b.s.taunts.taunted.size(), 1u);
  EXPECT_EQ(b.s.taunts.taunted[0].victim, b.id(e));
  EXPECT_EQ(b.s.taunts.taunted[0].by, b.id(second));
  // The later entry wins even though it is shorter: the shade's hold ends at tick 20, where the
  // first taunter's would have lasted to 40.
  EXPECT_EQ(b.s.taunts.taunted[0].until, 20u);
  EXPECT_EQ(b.s.taunts.areas[0].taken, std::vector<EntityId>{b.id(e)});
}

// An entry goes with its taunter, its victim, the taunter's Taunt step, or the victim turning into
// the row that ends taunts; an area with its taunter or its step.
TEST(TauntPass, WhatReleasesAUnit) {
  for (int k = 0; k < 4; ++k) {
    Board b = board();
    const std::uint32_t h = b.put(Team::Blue, heroes().taunter, centre());
    const std::uint32_t e = b.put(Team::Red, heroes().grunt, at(20000, 0));
    b.s.taunts.areas.push_back(area_of(b.id(h), 0));
    taunt_pass(b.s, b.s.taunts);
    ASSERT_EQ(b.s.taunts.taunted.size(), 1u);
    switch (k) {
      case 0:
        b.s.ents.despawn(b.id(h));
        // Ids carry a generation, so the newcomer must inherit neither the old area nor the old
        // entry.
        b.put(Team::Blue, heroes().taunter, centre());  // a new taunter in the freed slot
        break;
      case 1:
        b.s.ents.despawn(b.id(e));
        break;
      case 2:
        // Changing the row in place keeps the id alive, so the release can only come from looking
        // the row up again.
        b.s.ents.card[h] = heroes().plain;
        break;
      case 3:
        b.s.ents.card[e] = heroes().plain;
        break;
    }
    b.s.tick = 1;
    taunt_pass(b.s, b.s.taunts);
    EXPECT_TRUE(b.s.taunts.taunted.empty()) << k;
    // Cases 0 and 2 take away the taunter or its Taunt step and close the area. Cases 1 and 3
    // touch only the victim, so the area stays, and in case 3 its taken list keeps the unit from
    // being caught again.
    EXPECT_EQ(b.s.taunts.areas.size(), k >= 1 ? (k == 2 ? 0u : 1u) : 0u) << k;
  }
}

// The Target phase turns a taunted unit onto its taunter, and lets it go when the entry ends.
TEST(TauntScenario, TheTargetPhaseFollowsTheEntry) {
  Board b = board();
  const std::uint32_t h = b.put(Team::Blue, heroes().taunter, centre());
  // The bait stands 15000 from the enemy and the taunter 45000, so without the taunt the enemy
  // would pick the bait.
  const std::uint32_t bait = b.put(Team::Blue, heroes().grunt, at(30000, 0));
  const std::uint32_t e = b.put(Team::Red, heroes().grunt, at(45000, 0));
  b.s.taunts.areas.push_back(area_of(b.id(h), 0));
  b.phase();
  EXPECT_EQ(b.s.ents.target[e], b.id(h));
  // Clears the areas along with the entries. The target is reset as well, so the next phase has to
  // choose afresh.
  b.s.taunts = TauntBoard{};
  b.s.ents.target[e].reset();
  b.phase();
  EXPECT_EQ(b.s.ents.target[e], b.id(bait)) << "the nearer unit once free";
}

}  // namespace

}  // namespace taunts_test
