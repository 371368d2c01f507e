/*
 * Checks the run that sends a hero back toward its own side some ticks after it began, along with
 * the timed steps some rows add: buffs, an attack reset and the end of a decoy. A test pushes a
 * run with its start tick, then calls the two passes in their battle order for each tick; the
 * order matters because the first works on the runs and the second makes the jump. Other tests run
 * whole ticks, or make the hero's id stale to see which steps still happen.
 */
#include "state/mechanics/warps_back.hpp"

#include <gtest/gtest.h>

#include "hero_forms_support.hpp"

namespace warps_back_test {

namespace {

using namespace forms_test;

// Slot ids are one above the buff's row number, hence the added one.
bool wears(const BattleState& s, std::uint32_t u, std::uint16_t buff) {
  for (const BuffSlot& b : status::slots_of(s.ents.buffs, u))
    if (b.id == buff + 1) return true;
  return false;
}

// Turns a point half round the arena's centre. Red's hero then stands where Blue's would seen from
// its own side, so the same jump must come out with the opposite sign.
Vec2 mirrored(const BattleState& s, Vec2 p) {
  return Vec2{s.arena().width - p.x, s.arena().height - p.y};
}

// Both passes of a tick, in tick order: the Status pass, then the warp after the Move phase.
void both(BattleState& s) {
  magic_runs(s, s.warps);
  magic_pass(s, s.warps);
}

// The run begins on tick 100 and the jump comes 20 ticks later. Target, lock and route are filled
// beforehand because the jump must clear all three; kept, they would lead the hero from its new
// place by its old plans.
TEST(WarpsBack, TheHeroJumpsBackOnItsTickAndTheRunGoesTheTickAfter) {
  struct Case {
    Team team;
    std::int32_t dy;
  } cases[] = {{Team::Blue, -54000}, {Team::Red, 54000}};
  for (const Case& k : cases) {
    Board b;
    const Vec2 from = k.team == Team::Blue ? field() : mirrored(b.s, field());
    const std::uint32_t h = b.put(k.team, rows().warper, from);
    const std::uint32_t foe = b.put(k.team == Team::Blue ? Team::Red : Team::Blue, rows().plain,
                                    Vec2{from.x + 20000, from.y});
    b.s.ents.target[h] = b.id(foe);
    b.s.ents.target_locked[h] = true;
    b.s.ents.route[h] = {Vec2{1, 1}};
    b.s.warps.magic.push_back(MagicRun{b.id(h), k.team, rows().warper, 100});
    // The loop ends with the counter on 120 but without a pass for it, so the next call is the
    // first that may jump.
    for (b.s.tick = 100; b.s.tick < 120; ++b.s.tick) both(b.s);
    EXPECT_EQ(b.s.ents.pos[h], from) << "no jump before its tick";
    both(b.s);  // tick 120
    EXPECT_EQ(b.s.ents.pos[h], (Vec2{from.x, from.y + k.dy}));
    EXPECT_EQ(b.s.ents.target[h], std::nullopt);
    EXPECT_FALSE(b.s.ents.target_locked[h]);
    EXPECT_TRUE(b.s.ents.route[h].empty());
    EXPECT_EQ(b.s.warps.magic.size(), 1u) << "kept through its warp tick";
    b.s.tick = 121;
    both(b.s);
    EXPECT_TRUE(b.s.warps.magic.empty());
    EXPECT_EQ(b.s.ents.pos[h], (Vec2{from.x, from.y + k.dy})) << "one jump only";
  }
}

// A jump covers 54000 and a walking step far less, so a drop of more than 40000 within one tick
// marks the jump whatever the hero walked in that same tick.
TEST(WarpsBack, InABattleTheJumpComesRightAfterTheMovePhaseOfItsTick) {
  Board b(Calib::shipped(), true);
  const std::uint32_t h = b.put(Team::Blue, rows().warper, field());
  b.s.warps.magic.push_back(MagicRun{b.id(h), Team::Blue, rows().warper, 0});
  std::vector<std::uint32_t> jumps;
  for (std::uint32_t t = 0; t < 40; ++t) {
    const std::int32_t before = b.s.ents.pos[h].y;
    b.s.tick_once();
    ASSERT_FALSE(b.s.outcome);
    if (b.s.ents.pos[h].y < before - 40000) jumps.push_back(t);
  }
  EXPECT_EQ(jumps, (std::vector<std::uint32_t>{20}));
}

// The run carries the id from before the slot was reused. On its jump tick the new unit in the
// slot must stay put, and the run must still be gone one tick later.
TEST(WarpsBack, AWarpForADeadOrReusedHeroMovesNothing) {
  Board b;
  const std::uint32_t h = b.put(Team::Blue, rows().warper, field());
  const EntityId old = b.id(h);
  b.reuse(h);
  b.s.warps.magic.push_back(MagicRun{old, Team::Blue, rows().warper, 0});
  b.s.tick = 20;
  both(b.s);
  EXPECT_EQ(b.s.ents.pos[h], field());
  b.s.tick = 21;
  both(b.s);
  EXPECT_TRUE(b.s.warps.magic.empty());
}

TEST(WarpsBack, ARunWhoseRowHasNoWarpIsDropped) {
  Board b;
  const std::uint32_t h = b.put(Team::Blue, rows().warper, field());
  b.s.warps.magic.push_back(MagicRun{b.id(h), Team::Blue, rows().plain, 0});
  both(b.s);
  EXPECT_TRUE(b.s.warps.magic.empty());
}

// One run from tick 0 through its whole schedule: the stay buff on tick 1, the power buff from 10,
// the jump of 36000 on 20, the attack sequence reset on 30, the hit on the decoy on 40, and the
// run dropped on 41.
TEST(DecoyWarps, BuffPowerWindowDecoyStayAndDecoyDeath) {
  Board b;
  const std::uint32_t h = b.put(Team::Blue, rows().decoyer, field());
  const std::uint32_t decoy = b.put(Team::Blue, rows().decoy, Vec2{field().x + 9000, field().y});
  const std::uint32_t theirs = b.put(Team::Red, rows().decoy, Vec2{field().x - 9000, field().y});
  // The tick is moved on so that this decoy is created one tick after the run began; it is on the
  // right side and of the right row, and its creation tick alone rules it out.
  b.s.tick = 1;
  const std::uint32_t later = b.put(Team::Blue, rows().decoy, Vec2{field().x, field().y + 9000});
  b.s.ents.shield[decoy] = 40;
  b.s.ents.attack_seq[h] = 1;
  b.s.warps.magic.push_back(MagicRun{b.id(h), Team::Blue, rows().decoyer, 0});
  for (b.s.tick = 0; b.s.tick <= 41; ++b.s.tick) {
    const std::uint32_t t = b.s.tick;
    // Hits pile up over the loop, so each tick is compared with the count before it. The hit on
    // tick 40 takes hitpoints and shield together, 1000 + 40.
    const std::size_t hits = b.s.dmg.hits.size();
    both(b.s);
    if (t == 1) {
      EXPECT_TRUE(wears(b.s, decoy, rows().stay_buff));
      EXPECT_FALSE(wears(b.s, theirs, rows().stay_buff)) << "only the run's side";
      EXPECT_FALSE(wears(b.s, later, rows().stay_buff)) << "only those made on the firing tick";
    }
    EXPECT_EQ(wears(b.s, h, rows().power_buff), t >= 10) << t;
    EXPECT_EQ(b.s.ents.attack_seq[h], t < 30 ? 1 : 0) << t;
    if (t == 20) {
      EXPECT_EQ(b.s.ents.pos[h].y, field().y - 36000);
    }
    if (t == 40) {
      ASSERT_EQ(b.s.dmg.hits.size(), hits + 1);
      EXPECT_EQ(b.s.dmg.hits.back(), (Hit{b.id(decoy), 1000 + 40, false, true}));
    } else {
      EXPECT_EQ(b.s.dmg.hits.size(), hits) << t;
    }
    EXPECT_EQ(b.s.warps.magic.empty(), t > 40) << t;
  }
}

// The decoy's end does not depend on the hero. At 0 hitpoints the amount would come to nothing, so
// it is raised to 1.
TEST(DecoyWarps, TheDecoyStepsGoOnAfterTheHeroDies) {
  Board b;
  const std::uint32_t h = b.put(Team::Blue, rows().decoyer, field());
  const std::uint32_t decoy = b.put(Team::Blue, rows().decoy, Vec2{field().x + 9000, field().y});
  b.s.ents.hp[decoy] = 0;
  b.s.warps.magic.push_back(MagicRun{b.id(h), Team::Blue, rows().decoyer, 0});
  b.reuse(h);
  for (b.s.tick = 0; b.s.tick <= 40; ++b.s.tick) both(b.s);
  ASSERT_EQ(b.s.dmg.hits.size(), 1u);
  EXPECT_EQ(b.s.dmg.hits[0].target, b.id(decoy));
  EXPECT_EQ(b.s.dmg.hits[0].amount, 1) << "a decoy at 0 hitpoints still takes a hit";
  EXPECT_EQ(b.s.ents.pos[h], field()) << "the reused slot is not warped";
  EXPECT_FALSE(wears(b.s, h, rows().power_buff));
}

}  // namespace

}  // namespace warps_back_test
