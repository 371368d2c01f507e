/*
 * Tests spear_pass, which decides whether a thrower's next attack is the spear throw and leaves
 * the answer as 1 or 0 in attack_seq. The fixture puts down one thrower with an entry in
 * evo.spears that pairs its id with a cooldown in ms. The tests aim it at a foe, set its timer or
 * attack state, and call the pass directly, so no other phase moves the units or fires the attack
 * in between.
 */
#include "state/mechanics/spears.hpp"

#include <gtest/gtest.h>

#include "mechanics_field.hpp"

namespace spears_test {

namespace {

using namespace mechanics_test;

// A Blue spear thrower with inner and outer ranges of 3.5 and 5 tiles; with both radii of half a
// tile counted, a target centre 4.5 to 6 tiles away is in the throwing band.
struct SpearField : Mech {
  std::uint32_t u = 0;
  std::uint16_t slow30 = 0, thrower = 0;
  SpearField() {
    BuffDef b;
    b.hit_speed_pct = -30;
    db->buffs.push_back(b);
    slow30 = static_cast<std::uint16_t>(db->buffs.size() - 1);
    thrower = evolved([](card::EvoDef& e) {
      e.spear = card::SpearDef{63000, 90000, 3600, 600, 111, 100, 5000, 200, 160};
    });
    u = put(Team::Blue, Field::at(), thrower);
    // The cooldown starts at 0, so the throw is ready at the first pass unless a test sets the
    // timer.
    s.evo.spears.emplace_back(id(u), 0);
  }
  std::int32_t& timer() { return s.evo.spears[0].second; }
  std::uint32_t foe_at(std::int32_t dy) {
    const std::uint32_t t = put(Team::Red, Field::at(0, dy), melee);
    aim(u, t);
    return t;
  }
  std::uint8_t seq() const { return s.ents.attack_seq[u]; }
};

TEST(Spears, TheThrowIsWantedOnlyInTheBandBetweenTheRanges) {
  struct Case {
    std::int32_t dy;
    bool wanted;
  };
  // The near edge is excluded and the far edge included: 63000 + 18000 = 81000 is still too close,
  // while 90000 + 18000 = 108000 is still in reach.
  const Case cases[] = {{54000, false}, {81000, false}, {81001, true},
                        {100000, true}, {108000, true}, {108001, false}};
  for (const Case& k : cases) {
    SpearField f;
    f.foe_at(k.dy);
    spear_pass(f.s, f.s.evo.spears);
    EXPECT_EQ(f.seq(), k.wanted ? 1 : 0) << k.dy;
  }
  SpearField f;
  // Set by hand so that the pass has a choice to clear.
  f.s.ents.attack_seq[f.u] = 1;
  spear_pass(f.s, f.s.evo.spears);
  EXPECT_EQ(f.seq(), 0) << "no target";
}

TEST(Spears, TheCooldownRunsDownByHitSpeedAndSlows) {
  SpearField f;
  f.foe_at(100000);
  f.timer() = 40;
  // The slow leaves 70% of a 50 ms tick, so 40 falls by 35 to 5, and the next pass stops at 0
  // instead of going to -30.
  f.give(f.u, f.slow30);
  spear_pass(f.s, f.s.evo.spears);
  EXPECT_EQ(f.timer(), 5);
  EXPECT_EQ(f.seq(), 0);
  spear_pass(f.s, f.s.evo.spears);
  EXPECT_EQ(f.timer(), 0);
  EXPECT_EQ(f.seq(), 1) << "wanted in the very pass the timer reaches 0";

  SpearField g;
  g.timer() = 5000;
  g.give(g.u, g.rage);
  spear_pass(g.s, g.s.evo.spears);
  EXPECT_EQ(g.timer(), 5000 - 67);

  SpearField h;
  h.foe_at(100000);
  h.timer() = -10;
  spear_pass(h.s, h.s.evo.spears);
  EXPECT_EQ(h.timer(), -10) << "a negative timer is never run down";
  EXPECT_EQ(h.seq(), 0);
}

TEST(Spears, ADeployingUnitNeverWantsTheThrow) {
  SpearField f;
  f.foe_at(100000);
  f.s.ents.deploy_ms[f.u] = 50;
  spear_pass(f.s, f.s.evo.spears);
  EXPECT_EQ(f.seq(), 0);
}

TEST(Spears, AThrowUnderWayKeepsItsChoiceWhileItsTargetLives) {
  SpearField f;
  const std::uint32_t t = f.foe_at(100000);
  spear_pass(f.s, f.s.evo.spears);
  ASSERT_EQ(f.seq(), 1);
  // From the windup on the distance no longer counts; only the loss of the target cancels the
  // throw.
  f.s.ents.attack_phase[f.u] = AttackPhase::Windup;
  f.s.ents.attack_ms[f.u] = 300;
  f.s.ents.pos[t] = Field::at(0, 40000);  // inside the inner range
  spear_pass(f.s, f.s.evo.spears);
  EXPECT_EQ(f.seq(), 1);
  EXPECT_EQ(f.s.ents.attack_ms[f.u], 300);
  f.kill(t);
  const EntityId gone = f.s.ents.target[f.u].value();
  spear_pass(f.s, f.s.evo.spears);
  EXPECT_EQ(f.seq(), 0);
  EXPECT_EQ(f.s.ents.attack_phase[f.u], AttackPhase::Idle);
  EXPECT_EQ(f.s.ents.attack_ms[f.u], 0);
  EXPECT_EQ(f.s.ents.target[f.u], gone) << "the target is left to the Target phase";

  SpearField g;
  const std::uint32_t v = g.foe_at(100000);
  spear_pass(g.s, g.s.evo.spears);
  g.s.ents.pos[v] = Field::at(0, 40000);
  spear_pass(g.s, g.s.evo.spears);
  EXPECT_EQ(g.seq(), 0) << "an idle choice follows the distance";
}

TEST(Spears, ADeadOrReplacedCarrierIsSkippedAndItsEntryKept) {
  SpearField f;
  const std::uint32_t foe = f.foe_at(100000);
  f.timer() = 1000;
  f.kill(f.u);
  EXPECT_NO_THROW(spear_pass(f.s, f.s.evo.spears));
  EXPECT_EQ(f.timer(), 1000);
  const std::uint32_t heir = f.put(Team::Blue, Field::at(), f.thrower);
  ASSERT_EQ(heir, f.u);
  f.aim(heir, foe);
  // Aim, distance and timer all allow a throw here, so only the id in the entry, still the dead
  // unit's, holds it back.
  f.timer() = 0;
  spear_pass(f.s, f.s.evo.spears);
  EXPECT_EQ(f.s.ents.attack_seq[heir], 0) << "the new unit in the slot is not the thrower";
  ASSERT_EQ(f.s.evo.spears.size(), 1u);
}

}  // namespace

}  // namespace spears_test
