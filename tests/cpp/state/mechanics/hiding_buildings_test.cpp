#include "state/mechanics/hiding_buildings.hpp"

#include <gtest/gtest.h>

#include "hiding_field.hpp"

namespace hiding_buildings_test {

namespace {

using namespace mechanics_test;
using H = HideState;
using Step = std::pair<HideState, std::int32_t>;

// Runs the hide pass `n` times, a tick apart, and answers the state after each.
std::vector<Step> passes(MechField& f, std::uint32_t b, int n) {
  std::vector<Step> out;
  for (int k = 0; k < n; ++k) {
    f.s.spatial.rebuild(f.s.ents);
    hide_pass(f.s, f.s.evo.rings, f.s.scratch.candidates);
    out.emplace_back(f.s.ents.hide[b], f.s.ents.hide_ms[b]);
    ++f.s.tick;
  }
  return out;
}

void place(MechField& f, std::uint32_t u, Vec2 p) {
  f.s.ents.pos[u] = p;
  f.s.spatial.rebuild(f.s.ents);
}

const Vec2 FAR = Field::at(0, -400000);

TEST(HidingBuildings, ComesUpForAnEnemyAndGoesUnderAfterTheHideDelay) {
  MechField f;
  const std::uint32_t b = f.building(Team::Blue, Field::at(), f.burrow);
  f.s.ents.hide[b] = H::Hidden;
  const std::uint32_t e = f.put(Team::Red, FAR, f.melee);
  EXPECT_EQ(passes(f, b, 2), (std::vector<Step>{{H::Hidden, 0}, {H::Hidden, 0}}));
  place(f, e, Field::at(0, 36000));
  // Rising for one pass under the shipped rise law, then Up with 6 ticks of hide delay.
  EXPECT_EQ(passes(f, b, 2), (std::vector<Step>{{H::Rising, 0}, {H::Up, 300}}));
  place(f, e, FAR);
  EXPECT_EQ(
      passes(f, b, 6),
      (std::vector<Step>{
          {H::Up, 250}, {H::Up, 200}, {H::Up, 150}, {H::Up, 100}, {H::Up, 50}, {H::Hidden, 0}}));
  EXPECT_TRUE(f.s.evo.rings.empty());  // a plain building starts no ring
}

TEST(HidingBuildings, ATargetOrAnEnemyInReachHoldsItUp) {
  MechField f;
  const std::uint32_t b = f.building(Team::Blue, Field::at(), f.burrow);
  const std::uint32_t e = f.put(Team::Red, FAR, f.melee);
  f.s.ents.hide[b] = H::Up;
  f.s.ents.hide_ms[b] = 100;
  f.aim(b, e);  // a live target far away resets the countdown
  EXPECT_EQ(passes(f, b, 2), (std::vector<Step>{{H::Up, 300}, {H::Up, 300}}));
  f.s.ents.target[b].reset();
  f.s.ents.hide_ms[b] = 50;
  place(f, e, Field::at(0, 36000));
  // The countdown ran out: the wake test is taken again every tick while the enemy stays.
  EXPECT_EQ(passes(f, b, 3), (std::vector<Step>{{H::Up, 0}, {H::Up, 0}, {H::Up, 0}}));
  place(f, e, FAR);
  EXPECT_EQ(passes(f, b, 1), (std::vector<Step>{{H::Hidden, 0}}));
  // A dead target's slot reused by another unit does not hold the building up.
  f.s.ents.hide[b] = H::Up;
  f.s.ents.hide_ms[b] = 50;
  f.aim(b, e);
  ASSERT_TRUE(f.s.ents.despawn(f.s.ents.id_of(e)));
  const std::uint32_t again = f.put(Team::Red, FAR, f.melee);
  ASSERT_EQ(again, e);
  EXPECT_EQ(passes(f, b, 1), (std::vector<Step>{{H::Hidden, 0}}));
}

TEST(HidingBuildings, OtherLaws) {
  {
    Start st;
    st.calib.hide_delay_meaning = HideDelayMeaning::TimeSinceLastShot;
    MechField f(st);
    const std::uint32_t b = f.building(Team::Blue, Field::at(), f.burrow);
    const std::uint32_t e = f.put(Team::Red, Field::at(0, 36000), f.melee);
    f.aim(b, e);
    f.s.ents.hide_ms[b] = 100;
    // A countdown landing on 0 keeps it up one more tick; a target does not hold it.
    EXPECT_EQ(passes(f, b, 3), (std::vector<Step>{{H::Up, 50}, {H::Up, 0}, {H::Hidden, 0}}));
    // Coming up takes the hide time itself as its delay.
    EXPECT_EQ(passes(f, b, 2), (std::vector<Step>{{H::Rising, 0}, {H::Up, 1000}}));
  }
  {
    Start st;
    st.calib.hide_rise_law = RiseLaw::EngineRisingPhase;
    MechField f(st);
    const std::uint32_t b = f.building(Team::Blue, Field::at(), f.burrow);
    f.s.ents.hide[b] = H::Hidden;
    f.put(Team::Red, Field::at(0, 36000), f.melee);
    const auto got = passes(f, b, 11);
    std::vector<Step> want = {{H::Rising, 500}};
    for (std::int32_t ms = 450; ms > 0; ms -= 50) want.emplace_back(H::Rising, ms);
    want.emplace_back(H::Up, 1000);
    EXPECT_EQ(got, want);
  }
}

TEST(HidingBuildings, DeployingBuildingsAndTroopsAreNotStepped) {
  MechField f;
  const std::uint32_t b = f.building(Team::Blue, Field::at(), f.burrow);
  f.s.ents.deploy_ms[b] = 50;
  const std::uint32_t t = f.put(Team::Blue, Field::at(9000, 0), f.burrow);
  f.s.ents.hide_ms[t] = 50;
  EXPECT_EQ(passes(f, b, 2), (std::vector<Step>{{H::Up, 0}, {H::Up, 0}}));
  EXPECT_EQ(f.s.ents.hide[t], H::Up);
  EXPECT_EQ(f.s.ents.hide_ms[t], 50);
}

TEST(HidingBuildings, EachGoingUnderStartsARing) {
  MechField f;
  const std::uint32_t b = f.building(Team::Blue, Field::at(), f.evo_burrow);
  f.s.ents.hide_ms[b] = 0;
  f.s.tick = 40;
  passes(f, b, 1);
  ASSERT_EQ(f.s.evo.rings.size(), 1u);
  const RingRun& r = f.s.evo.rings[0];
  EXPECT_EQ(r.id, f.s.ents.id_of(b));
  EXPECT_EQ(r.team, Team::Blue);
  EXPECT_EQ(r.card, f.evo_burrow);
  EXPECT_EQ(r.at, Field::at());
  EXPECT_EQ(r.made, 40u);
  EXPECT_TRUE(r.taken.empty());
  passes(f, b, 3);  // staying under starts none
  EXPECT_EQ(f.s.evo.rings.size(), 1u);
  f.s.ents.hide[b] = H::Up;
  f.s.ents.hide_ms[b] = 0;
  passes(f, b, 1);
  ASSERT_EQ(f.s.evo.rings.size(), 2u);
  EXPECT_EQ(f.s.evo.rings[1].made, 44u);
}

}  // namespace

}  // namespace hiding_buildings_test
