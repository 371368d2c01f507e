/*
 * Checks how a hero picks a warp target, flies to it and strikes, and how a tether between two
 * units deals its pulses. Most tests put units on a board, push a run by hand into the battle's
 * warp state, set the tick and call one pass, then read back the runs, buffs or queued hits. The
 * scenario test drives whole ticks instead, so the order of the phases counts there too. Runs name
 * their units by entity id and not by slot, which is why a despawned unit must be told apart from
 * the one that takes its slot.
 */
#include "state/mechanics/warp_strikes.hpp"

#include <gtest/gtest.h>

#include "runs_support.hpp"

namespace warp_strikes_test {

namespace {

using namespace runs_test;

// Builds a run still on its way, with the fields it does not set left at their defaults. The tick
// in made matters to the schedule: a pass on that same tick takes a step of 0, and the flight
// begins on the next one.
WarpRun warp_of(EntityId hero, EntityId target, std::uint32_t made) {
  WarpRun w;
  w.id = hero;
  w.target = target;
  w.made = made;
  return w;
}

bool wears(const BattleState& s, std::uint32_t slot, std::uint16_t buff) {
  // A buff slot stores the buff's row number plus one, so the comparison has to add one as well;
  // comparing the bare row would match the neighbouring buff.
  for (const BuffSlot& b : s.ents.buffs_of(slot))
    if (b.id == buff + 1u) return true;
  return false;
}

// The three keys are tested in order of rank. With equal hitpoints the unit 200000 away beats the
// one at 20000; a maximum of 999 against 1000 then outweighs the distance. Once both stand 200000
// away with equal hitpoints, the creation order decides.
TEST(WarpPick, TheWeakestThenTheFarthestThenTheEarliest) {
  Board b = board();
  const std::uint32_t h = b.put(Team::Blue, heroes().warper, centre());
  const std::uint32_t near = b.put(Team::Red, heroes().grunt, at(20000, 0));
  const std::uint32_t far = b.put(Team::Red, heroes().grunt, at(0, 200000));
  EXPECT_EQ(warp_pick(b.s, h), b.id(far));
  b.s.ents.max_hp[near] = 999;
  EXPECT_EQ(warp_pick(b.s, h), b.id(near)) << "the lowest maximum hitpoints first";
  b.s.ents.max_hp[near] = 1000;
  b.s.ents.pos[near] = at(-200000, 0);
  // The expected winner is read from the creation sequence and not assumed from the order of the
  // put calls, so the check holds whichever of the two was numbered first.
  const bool near_first = b.s.ents.creation_seq[near] < b.s.ents.creation_seq[far];
  EXPECT_EQ(warp_pick(b.s, h), b.id(near_first ? near : far)) << "equal: the earlier created";
}

// Each case puts one enemy on the board and changes one thing about it, so whether a pick comes
// back depends on that change alone.
TEST(WarpPick, Candidates) {
  struct Case {
    const char* what;
    bool flying;
    void (*dress)(Entities&, std::uint32_t, EntityId carrier);
    bool picked;
  };
  const Case cases[] = {
      {"a flier", true, [](Entities&, std::uint32_t, EntityId) {}, true},
      {"invisible", false, [](Entities& e, std::uint32_t i, EntityId) { cloak(e, i); }, false},
      {"jumping", false, [](Entities& e, std::uint32_t i, EntityId) { e.jumping[i] = true; },
       false},
      {"under ground", false,
       [](Entities& e, std::uint32_t i, EntityId) { e.tunnel_dest[i] = Vec2{}; }, false},
      {"riding a live carrier", false,
       [](Entities& e, std::uint32_t i, EntityId c) { e.attached_to[i] = c; }, false},
      {"riding a dead carrier", false,
       [](Entities& e, std::uint32_t i, EntityId c) {
         // The rider keeps the carrier's id after the carrier is gone. That id no longer names a
         // live unit, so the rider counts as free and may be picked; a check for a set id alone
         // would refuse it.
         e.attached_to[i] = c;
         e.despawn(c);
       },
       true},
  };
  for (const Case& k : cases) {
    Board b = board();
    const std::uint32_t h = b.put(Team::Blue, heroes().warper, centre());
    // The carrier stands on the hero's own side, so it must not be picked itself. The refused
    // cases rest on this, since they expect no pick at all.
    const std::uint32_t carrier = b.put(Team::Blue, heroes().grunt, at(0, -300000));
    const std::uint32_t e =
        b.put(Team::Red, k.flying ? heroes().bat : heroes().grunt, at(0, 150000));
    k.dress(b.s.ents, e, b.id(carrier));
    EXPECT_EQ(warp_pick(b.s, h).has_value(), k.picked) << k.what;
  }
}

// The run is made on tick 10, so that tick's step is 0. The steps then go 343, 543, 743, each 200
// more than the last, and after that swing between 543 and 743. The five real steps add up to 2915
// millitiles, well short of the 11111 to the target, so the run is still there to be read each
// tick.
TEST(WarpPass, StepsRiseToTheSpeedThenSwingAboutIt) {
  for (const WarpHiding law : {WarpHiding::Arrival, WarpHiding::Client15535FirstStep}) {
    Calib c = Calib::shipped();
    c.warp_hiding = law;
    Board b = board(c);
    const std::uint32_t h = b.put(Team::Blue, heroes().warper, centre());
    const std::uint32_t e = b.put(Team::Red, heroes().grunt, at(0, 200000));
    b.s.warps.runs.push_back(warp_of(b.id(h), b.id(e), 10));
    std::vector<std::int32_t> steps;
    for (std::uint32_t t = 10; t <= 15; ++t) {
      b.s.tick = t;
      warp_pass(b.s, b.s.warps);
      steps.push_back(b.s.warps.runs[0].step);
      if (t == 11) {
        // On the first real step the two hiding laws differ: one has the hero wear the strike buff
        // already, the other does not give it until the arrival.
        EXPECT_EQ(wears(b.s, h, heroes().strike), law == WarpHiding::Client15535FirstStep);
      }
    }
    EXPECT_EQ(steps, (std::vector<std::int32_t>{0, 343, 543, 743, 543, 743}));
    EXPECT_EQ(b.s.warps.runs[0].moves, 5u);
  }
}

// Four runs go through one pass and one survives. They end for a target that died, a hero that
// died and an arrival made earlier; the fourth has both its units alive and flies on.
TEST(WarpPass, RunsEndWithTheirHeroTheirTargetOrTheirArrival) {
  Board b = board();
  const std::uint32_t lost = b.put(Team::Blue, heroes().warper, centre());
  const std::uint32_t dead = b.put(Team::Blue, heroes().warper, at(0, -50000));
  const std::uint32_t there = b.put(Team::Blue, heroes().warper, at(0, -100000));
  const std::uint32_t goes = b.put(Team::Blue, heroes().warper, at(0, -150000));
  const std::uint32_t e = b.put(Team::Red, heroes().grunt, at(0, 200000));
  const std::uint32_t gone = b.put(Team::Red, heroes().grunt, at(0, 150000));
  b.s.warps.runs.push_back(warp_of(b.id(lost), b.id(gone), 0));
  b.s.warps.runs.push_back(warp_of(b.id(dead), b.id(e), 0));
  b.s.warps.runs.push_back(warp_of(b.id(there), b.id(e), 0));
  b.s.warps.runs.back().arrived = true;
  b.s.warps.runs.push_back(warp_of(b.id(goes), b.id(e), 0));
  // Targets are set before the despawns so that the pass has something to clear. The run whose
  // target died must empty its hero's target, while the arrived one must leave it for the attack
  // that follows.
  for (const std::uint32_t i : {lost, there}) b.s.ents.target[i] = b.id(i == lost ? gone : e);
  b.s.ents.despawn(b.id(gone));
  b.s.ents.despawn(b.id(dead));
  b.s.tick = 1;
  warp_pass(b.s, b.s.warps);
  ASSERT_EQ(b.s.warps.runs.size(), 1u);
  EXPECT_EQ(b.s.warps.runs[0].id, b.id(goes));
  EXPECT_EQ(b.s.ents.target[lost], std::nullopt) << "its target died first";
  EXPECT_EQ(b.s.ents.target[there], b.id(e)) << "an arrival keeps its target";
}

// A whole battle: the hero flies to its target, arrives on its point, takes the strike buff and
// its strike window, and starts its attack; the next pass drops the run.
TEST(WarpScenario, ArrivesOnTheTargetAndStrikes) {
  Board b = board();
  const std::uint32_t h = b.put(Team::Blue, heroes().warper, dry(0, 0));
  const std::uint32_t e = b.put(Team::Red, heroes().grunt, dry(0, 60000));
  b.s.ents.stun_ms[e] = 100000;  // stands still
  b.s.warps.runs.push_back(warp_of(b.id(h), b.id(e), 0));
  b.s.ents.target[h] = b.id(e);
  std::optional<std::uint32_t> arrival;
  for (int k = 0; k < 20 && !arrival; ++k) {
    b.s.tick_once();
    // By the time tick_once returns, the counter already stands on the next tick, so the arrival
    // happened on the tick before it. Setting the optional also ends the loop, which leaves the
    // arrived run in place for the checks below.
    if (!b.s.warps.runs.empty() && b.s.warps.runs[0].arrived) arrival = b.s.tick - 1;
    EXPECT_EQ(b.s.ents.target[h], b.id(e)) << "the Target phase leaves the warp alone";
  }
  // 60000 subtiles are 3333 millitiles: 343 + 543 + 743 + 543 + 743 falls short, the sixth step
  // arrives, on tick 6.
  ASSERT_EQ(arrival, 6u);
  EXPECT_EQ(b.s.ents.pos[h], b.s.ents.pos[e]);
  EXPECT_TRUE(wears(b.s, h, heroes().strike));
  ASSERT_EQ(b.s.warps.strikes.size(), 1u);
  EXPECT_EQ(b.s.warps.strikes[0].id, b.id(h));
  // The strike window is counted from the arrival: 40 ticks after tick 6 gives 46.
  EXPECT_EQ(b.s.warps.strikes[0].until, 6u + 40u);
  b.s.tick_once();
  EXPECT_TRUE(b.s.warps.runs.empty());
}

// The row stored in the run is the monster's, and a pulse compares it with the unit at that end.
// The last argument is the tick of the first pulse, from which the later ones and the end are
// counted.
TetherRun tether_of(EntityId doctor, EntityId monster, std::int32_t level, std::uint32_t first) {
  return TetherRun{doctor, monster, heroes().monster, level, first};
}

// With the first pulse on tick 19 and a gap of 10, the eighth falls on 19 + 70 = 89. The tether
// outlives it by a full gap: it is still held on tick 98 and is gone on 99.
TEST(TetherPulses, EightPulsesTenTicksApartThenTheTetherGoes) {
  Board b = board();
  const std::uint32_t d = b.put(Team::Blue, heroes().doctor, centre());
  const std::uint32_t m = b.put(Team::Blue, heroes().monster, at(100000, 0));
  const std::uint32_t e = b.put(Team::Red, heroes().grunt, at(50000, 0));
  b.s.warps.tethers.push_back(tether_of(b.id(d), b.id(m), 1, 19));
  std::vector<std::uint32_t> pulses;
  for (std::uint32_t t = 0; t < 120; ++t) {
    b.s.tick = t;
    // Nothing else empties the queued hits when the pass is called alone, so without this a single
    // pulse would make every later tick look like one.
    b.s.dmg.hits.clear();
    tether_pulses(b.s, b.s.warps);
    if (!b.s.dmg.hits.empty()) pulses.push_back(t);
    if (t == 98) {
      EXPECT_EQ(b.s.warps.tethers.size(), 1u);
    }
  }
  EXPECT_EQ(pulses, (std::vector<std::uint32_t>{19, 29, 39, 49, 59, 69, 79, 89}));
  EXPECT_TRUE(b.s.warps.tethers.empty()) << "gone once the tick reaches 19 + 80";
  (void)e;
}

// Who a pulse along the line from (0, 0) to (100000, 0) reaches: radius 9000 + width 3000.
TEST(TetherPulses, TheLineBetweenTheTwoEnds) {
  struct Case {
    const char* what;
    Vec2 monster;
    Vec2 enemy;
    bool hit;
  };
  // The reach is 9000 + 3000 = 12000 and the limit itself still counts. Past an end the distance
  // is taken to that end, so 112000 is hit and 112001 is not. When both ends share a point the
  // line shrinks to a circle: (8500, 8500) lies about 12021 away and is missed, although neither
  // coordinate exceeds 12000.
  const Case cases[] = {
      {"on the line", {100000, 0}, {50000, 0}, true},
      {"beside it at the width", {100000, 0}, {50000, 12000}, true},
      {"one subtile farther", {100000, 0}, {50000, 12001}, false},
      {"beyond the monster", {100000, 0}, {112000, 0}, true},
      {"farther beyond it", {100000, 0}, {112001, 0}, false},
      {"behind the doctor", {100000, 0}, {-12001, 0}, false},
      {"both ends on one point", {0, 0}, {0, 12000}, true},
      {"both ends on one point, out of reach", {0, 0}, {8500, 8500}, false},
  };
  for (const Case& k : cases) {
    Board b = board();
    const std::uint32_t d = b.put(Team::Blue, heroes().doctor, centre());
    const std::uint32_t m = b.put(Team::Blue, heroes().monster, centre() + k.monster);
    b.put(Team::Red, heroes().grunt, centre() + k.enemy);
    b.put(Team::Blue, heroes().grunt, centre() + Vec2{50000, 0});  // its own side is spared
    b.s.warps.tethers.push_back(tether_of(b.id(d), b.id(m), 1, 0));
    tether_pulses(b.s, b.s.warps);
    EXPECT_EQ(b.s.dmg.hits.size(), k.hit ? 1u : 0u) << k.what;
  }
}

// Level 2 adds a tenth to both damages, 100 to 110 and 40 to 44. The kind is overwritten by hand,
// and it is what makes the second unit take the crown damage. The hits may come in either order,
// so each is matched by its target.
TEST(TetherPulses, CrownTowersTakeTheCrownDamageBothScaledByTheLevel) {
  Board b = board();
  const std::uint32_t d = b.put(Team::Blue, heroes().doctor, centre());
  const std::uint32_t m = b.put(Team::Blue, heroes().monster, at(100000, 0));
  const std::uint32_t troop = b.put(Team::Red, heroes().grunt, at(30000, 0));
  const std::uint32_t tower = b.put(Team::Red, heroes().princess, at(70000, 0));
  b.s.ents.kind[tower] = EntityKind::PrincessTower;
  b.s.warps.tethers.push_back(tether_of(b.id(d), b.id(m), 2, 0));
  tether_pulses(b.s, b.s.warps);
  ASSERT_EQ(b.s.dmg.hits.size(), 2u);
  for (const Hit& h : b.s.dmg.hits) {
    ASSERT_TRUE(h.target == b.id(troop) || h.target == b.id(tower));
    EXPECT_EQ(h.amount, h.target == b.id(troop) ? 110 : 44) << "100 and 40 at level 2";
  }
}

TEST(TetherPulses, EitherEndDyingOrAnotherRowDropsTheTether) {
  for (int k = 0; k < 3; ++k) {
    Board b = board();
    const std::uint32_t d = b.put(Team::Blue, heroes().doctor, centre());
    const std::uint32_t m = b.put(Team::Blue, heroes().monster, at(100000, 0));
    b.put(Team::Red, heroes().grunt, at(50000, 0));
    TetherRun r = tether_of(b.id(d), b.id(m), 1, 0);
    if (k == 2) r.card = heroes().plain;
    b.s.warps.tethers.push_back(r);
    if (k < 2) {
      b.s.ents.despawn(b.id(k == 0 ? d : m));
      // The freed slot is filled again at once, so a lookup by slot alone would find a live unit
      // there. The tether must notice that the id is stale and drop without a pulse, although an
      // enemy stands on the line.
      b.put(Team::Blue, heroes().monster, at(100000, 0));  // a new unit in the freed slot
    }
    tether_pulses(b.s, b.s.warps);
    EXPECT_TRUE(b.s.warps.tethers.empty()) << k;
    EXPECT_TRUE(b.s.dmg.hits.empty()) << k;
  }
}

// A level the row cannot scale is a broken precondition, not a case to skip, so the pass throws.
// The text is compared as well, which keeps some other fault from passing for this one.
TEST(TetherPulses, ALevelTheDoctorsRowRefusesIsAFault) {
  Board b = board();
  const std::uint32_t d = b.put(Team::Blue, heroes().doctor, centre());
  const std::uint32_t m = b.put(Team::Blue, heroes().monster, at(100000, 0));
  b.s.warps.tethers.push_back(tether_of(b.id(d), b.id(m), 99, 0));
  try {
    tether_pulses(b.s, b.s.warps);
    ADD_FAILURE() << "no fault";
  } catch (const Fault& x) {
    EXPECT_EQ(x.text(), "the Doctor's level is validated at try_new");
  }
}

}  // namespace

}  // namespace warp_strikes_test
