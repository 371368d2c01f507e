/*
 * Checks two runs that end in a change to the hero: the siege, which drops the target on tick 20
 * and restores the original row on tick 60, and the lane switch, which sets a tunnel destination
 * one tick after firing. The tests append a run to the battle, set the tick and call siege_pass or
 * lane_pass directly. Both runs name their hero by id, so a unit that reuses the slot must stay
 * untouched.
 */
#include "state/mechanics/sieges.hpp"

#include <gtest/gtest.h>

#include "hero_forms_support.hpp"

namespace sieges_test {

namespace {

using namespace forms_test;

// The hero starts already in its siege form; the run carries the row to return to and the firing
// tick 0.
struct Sieged {
  Board b;
  std::uint32_t h = 0, foe = 0;
  explicit Sieged(Calib c = Calib::shipped()) : b(c) {
    h = b.put(Team::Blue, rows().siege_form, field());
    foe = b.put(Team::Red, rows().plain, Vec2{field().x, field().y + 20000});
    b.s.warps.sieges.push_back(SiegeRun{b.id(h), rows().sieger, 0});
  }
  void aim() {
    b.s.ents.target[h] = b.id(foe);
    b.s.ents.target_locked[h] = true;
  }
};

TEST(Sieges, TargetResetOnItsTickAndTheFormBackWhenTheBuffEnds) {
  Sieged g;
  BattleState& s = g.b.s;
  for (s.tick = 0; s.tick <= 60; ++s.tick) {
    // Aimed anew before each pass, so a missing target afterwards was cleared on that tick and not
    // left over from tick 20. The attack sequence is set again for the same reason.
    g.aim();
    s.ents.attack_seq[g.h] = 1;
    siege_pass(s, s.warps);
    const std::uint32_t t = s.tick;
    EXPECT_EQ(s.ents.target[g.h].has_value(), t != 20 && t < 60) << t;
    EXPECT_EQ(s.ents.stun_ms[g.h], 0) << "no hold under the shipped law";
    if (t < 60) {
      EXPECT_EQ(s.ents.card[g.h], rows().siege_form) << t;
      EXPECT_EQ(s.warps.sieges.size(), 1u) << t;
    }
  }
  EXPECT_EQ(s.ents.card[g.h], rows().sieger);
  EXPECT_EQ(s.ents.attack_seq[g.h], 0);
  EXPECT_TRUE(s.warps.sieges.empty());
}

TEST(Sieges, TheTwoTickHoldStunsOnTheResetTick) {
  Calib c = Calib::shipped();
  c.siege_reset_hold = SiegeResetHold::Client15535TwoTickHold;
  Sieged g(c);
  g.b.s.tick = 20;
  siege_pass(g.b.s, g.b.s.warps);
  EXPECT_EQ(g.b.s.ents.stun_ms[g.h], 150);
  // The same tick runs again with 400 on the timer: simply assigning 150 would cut the longer stun
  // short.
  g.b.s.ents.stun_ms[g.h] = 400;
  siege_pass(g.b.s, g.b.s.warps);
  EXPECT_EQ(g.b.s.ents.stun_ms[g.h], 400) << "a longer stun stays";
}

TEST(Sieges, ADeadHeroKeepsNothingAndIsNotTurnedBack) {
  Sieged g;
  const EntityId old = g.b.id(g.h);
  g.b.reuse(g.h);
  // Tick 60 is when the form would turn back, so matching by slot alone would give the newcomer
  // the sieger's row.
  g.b.s.tick = 60;
  siege_pass(g.b.s, g.b.s.warps);
  EXPECT_TRUE(g.b.s.warps.sieges.empty());
  EXPECT_EQ(g.b.s.ents.card[old.index], rows().plain);
}

TEST(LaneSwitches, TheTunnelGoesToTheMirroredPointOnTheTickAfterTheFiring) {
  Board b;
  const Vec2 at{60000, 200000};
  const std::uint32_t h = b.put(Team::Blue, rows().laner, at);
  const std::uint32_t foe = b.put(Team::Red, rows().plain, Vec2{60000, 220000});
  b.s.ents.target[h] = b.id(foe);
  b.s.ents.attack_phase[h] = AttackPhase::Windup;
  b.s.ents.attack_ms[h] = 300;
  // A dummy waypoint, there so that the emptied route can be seen.
  b.s.ents.route[h] = {Vec2{1, 1}};
  b.s.warps.lanes.push_back(LaneRun{b.id(h), 10});
  b.s.tick = 10;
  lane_pass(b.s, b.s.warps);
  EXPECT_EQ(b.s.ents.tunnel_dest[h], std::nullopt);
  EXPECT_EQ(b.s.warps.lanes.size(), 1u);
  b.s.tick = 11;
  lane_pass(b.s, b.s.warps);
  // Only x is mirrored across the arena's width; y stays, so the hero changes lane at the same
  // depth. Target, swing and route are dropped with it, as they belong to the old lane.
  EXPECT_EQ(b.s.ents.tunnel_dest[h], (Vec2{b.s.arena().width - 60000, 200000}));
  EXPECT_EQ(b.s.ents.target[h], std::nullopt);
  EXPECT_EQ(b.s.ents.attack_phase[h], AttackPhase::Idle);
  EXPECT_EQ(b.s.ents.attack_ms[h], 0);
  EXPECT_TRUE(b.s.ents.route[h].empty());
  EXPECT_TRUE(b.s.warps.lanes.empty());
}

TEST(LaneSwitches, ADeadHeroLeavesNoTunnelBehind) {
  Board b;
  const std::uint32_t h = b.put(Team::Blue, rows().laner, field());
  b.s.warps.lanes.push_back(LaneRun{b.id(h), 10});
  b.reuse(h);
  // The tick on which the tunnel would be set, so only the id check can keep it off the new unit.
  b.s.tick = 11;
  lane_pass(b.s, b.s.warps);
  EXPECT_TRUE(b.s.warps.lanes.empty());
  EXPECT_EQ(b.s.ents.tunnel_dest[h], std::nullopt);
}

}  // namespace

}  // namespace sieges_test
