/*
 * Tests the two steps that drive a spinning hero: spin_seek begins the chain and picks its
 * targets, and spin_runs marks enemies as reached, strikes the timed blows and ends the run. Both
 * work on a list of SpinRun records that name their hero by entity id, so a run never passes to a
 * unit that takes over the slot. Most tests push a record by hand and step the two functions
 * through chosen ticks without moving the hero, so distances change only where a test sets a
 * position. One scenario runs the Target phase to check that it respects the chain.
 */
#include "state/mechanics/spin_chains.hpp"

#include <gtest/gtest.h>

#include "runs_support.hpp"
#include "state/mechanics/dash_chains.hpp"

namespace spin_chains_test {

namespace {

using namespace runs_test;

bool wears(const BattleState& s, std::uint32_t slot, std::uint16_t buff) {
  // A buff slot holds the buff's row number plus one, hence the offset in the comparison.
  for (const BuffSlot& b : s.ents.buffs_of(slot))
    if (b.id == buff + 1u) return true;
  return false;
}

// Makes a run that has only been fired: the other fields keep their defaults, so it has not begun,
// has struck no blow and has no target.
SpinRun fired_at(EntityId hero, std::uint32_t tick) {
  SpinRun r;
  r.id = hero;
  r.fired = tick;
  return r;
}

// Both steps of one tick, at tick t.
void both(BattleState& s, std::uint32_t t) {
  s.tick = t;
  // Seeking comes first so that a chain begun on this tick can strike its first blow on the same
  // tick; in the other order the blow at tick 0 would be missed.
  spin_seek(s, s.spins);
  spin_runs(s, s.spins);
}

TEST(SpinPick, AnInvisibleEnemyIsNeverChosen) {
  Board b = board();
  const std::uint32_t h = b.put(Team::Blue, heroes().spinner, centre());
  const std::uint32_t near = b.put(Team::Red, heroes().grunt, at(20000, 0));
  const std::uint32_t far = b.put(Team::Red, heroes().grunt, at(60000, 0));
  // The nearer enemy is the one cloaked, so a pick by distance alone would return it, as
  // chain_pick does below.
  cloak(b.s.ents, near);
  EXPECT_EQ(spin_pick(b.s, h, 90000, {}), b.id(far));
  EXPECT_EQ(chain_pick(b.s, h, 90000, {}), b.id(near)) << "a dash chain would take it";
}

TEST(SpinSeek, WithoutAnEnemyOnlyThePendingBuffComes) {
  Board b = board();
  const std::uint32_t h = b.put(Team::Blue, heroes().spinner, centre());
  // One unit beyond the 90000 that the pick test uses as its reach, so the seek finds nobody.
  b.put(Team::Red, heroes().grunt, at(90001, 0));
  b.s.spins.push_back(fired_at(b.id(h), 10));
  for (std::uint32_t t = 10; t < 20; ++t) both(b.s, t);
  EXPECT_FALSE(b.s.spins[0].pending);
  EXPECT_FALSE(wears(b.s, h, heroes().pending));
  // Fired on tick 10, the run gets its pending buff 10 ticks of 50 ms later, on tick 20 and not on
  // 19.
  both(b.s, 20);
  EXPECT_TRUE(b.s.spins[0].pending) << "500 ms after firing";
  EXPECT_TRUE(wears(b.s, h, heroes().pending));
  for (std::uint32_t t = 21; t < 60; ++t) both(b.s, t);
  EXPECT_EQ(b.s.spins[0].began, std::nullopt);
  EXPECT_EQ(b.s.spins[0].blows, 0u);
}

TEST(SpinSeek, UnderTheNextTickLawTheChainWaitsOutTheFiringTick) {
  for (const SpinBegin law : {SpinBegin::PressTick, SpinBegin::Client15535NextTick}) {
    Calib c = Calib::shipped();
    c.spin_begin = law;
    Board b = board(c);
    const std::uint32_t h = b.put(Team::Blue, heroes().spinner, centre());
    const std::uint32_t e = b.put(Team::Red, heroes().grunt, at(80000, 0));
    // The hero is caught in the middle of an attack to show that the chain's start cancels it,
    // back to Idle with no time left.
    b.s.ents.attack_phase[h] = AttackPhase::Windup;
    b.s.ents.attack_ms[h] = 300;
    b.s.spins.push_back(fired_at(b.id(h), 5));
    b.s.tick = 5;
    spin_seek(b.s, b.s.spins);
    const bool now = law == SpinBegin::PressTick;
    EXPECT_EQ(b.s.spins[0].began.has_value(), now);
    b.s.tick = 6;
    spin_seek(b.s, b.s.spins);
    // By tick 6 the chain has begun under either law, so the rest of the state must match and only
    // the starting tick differs, 5 or 6.
    const SpinRun& r = b.s.spins[0];
    EXPECT_EQ(r.began, now ? 5u : 6u);
    EXPECT_TRUE(r.chaining);
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.target, b.id(e));
    EXPECT_EQ(b.s.ents.target[h], b.id(e));
    EXPECT_TRUE(wears(b.s, h, heroes().guard));
    EXPECT_TRUE(wears(b.s, h, heroes().chain));
    EXPECT_EQ(b.s.ents.attack_phase[h], AttackPhase::Idle);
    EXPECT_EQ(b.s.ents.attack_ms[h], 0);
  }
}

// Blows every 500 ms for 2000 ms: on the tick the chain began and 10, 20 and 30 ticks later; then
// the run ends and the hero is let go.
TEST(SpinStrike, FourBlowsThenTheEnd) {
  for (const PostKillWait wait : {PostKillWait::AttackFinish, PostKillWait::None}) {
    Calib c = Calib::shipped();
    c.post_kill_wait = wait;
    Board b = board(c);
    const std::uint32_t h = b.put(Team::Blue, heroes().spinner, centre());
    b.put(Team::Red, heroes().grunt, at(80000, 0));
    b.s.spins.push_back(fired_at(b.id(h), 0));
    std::vector<std::uint32_t> blow_ticks;
    // The last blow removes the run, so an empty list counts as a blow too; it is tested first
    // because spins[0] would no longer exist. The loop then stops, which leaves the tick at 30.
    for (std::uint32_t t = 0; t < 40 && !b.s.spins.empty(); ++t) {
      const std::uint32_t before = b.s.spins[0].blows;
      both(b.s, t);
      if (b.s.spins.empty() || b.s.spins[0].blows != before) blow_ticks.push_back(t);
    }
    EXPECT_EQ(blow_ticks, (std::vector<std::uint32_t>{0, 10, 20, 30}));
    EXPECT_TRUE(b.s.spins.empty());
    EXPECT_EQ(b.s.tick, 30u) << "ends on its last blow";
    EXPECT_FALSE(wears(b.s, h, heroes().pending));
    EXPECT_FALSE(wears(b.s, h, heroes().guard));
    EXPECT_FALSE(wears(b.s, h, heroes().chain));
    EXPECT_EQ(b.s.ents.target[h], std::nullopt);
    // Only the AttackFinish law makes the freed hero wait before it targets again.
    EXPECT_EQ(b.s.ents.retarget_wait[h], wait == PostKillWait::None ? 0 : 21);
  }
}

TEST(SpinStrike, ReachingTheLastEnemyEndsTheChainButNotTheSpin) {
  Board b = board();
  const std::uint32_t h = b.put(Team::Blue, heroes().spinner, centre());
  const std::uint32_t near = b.put(Team::Red, heroes().grunt, at(30000, 0));
  const std::uint32_t far = b.put(Team::Red, heroes().grunt, at(80000, 0));
  b.s.spins.push_back(fired_at(b.id(h), 0));
  // The near enemy, 30000 away, counts as reached at once, which takes the count from 2 to 1 and
  // turns the hero to the far one.
  both(b.s, 0);
  EXPECT_EQ(b.s.spins[0].reached, std::vector<EntityId>{b.id(near)});
  EXPECT_EQ(b.s.spins[0].left, 1);
  EXPECT_EQ(b.s.ents.target[h], b.id(far)) << "on to the next";
  // Moving the hero by hand brings the far enemy from 80000 to 30000 away, the distance at which
  // the first one was reached.
  b.s.ents.pos[h] = at(50000, 0);
  both(b.s, 1);
  const SpinRun& r = b.s.spins[0];
  EXPECT_EQ(r.reached, (std::vector<EntityId>{b.id(near), b.id(far)}));
  EXPECT_EQ(r.left, 0);
  EXPECT_FALSE(r.chaining);
  EXPECT_EQ(r.target, std::nullopt);
  EXPECT_EQ(b.s.ents.target[h], std::nullopt);
  EXPECT_FALSE(wears(b.s, h, heroes().chain));
  EXPECT_TRUE(wears(b.s, h, heroes().guard)) << "only the chain buff goes";
  both(b.s, 2);
  EXPECT_EQ(b.s.spins.size(), 1u) << "the spin goes on in place";
}

TEST(SpinSeek, ADeadTargetIsReplacedByAnEnemyNotYetReached) {
  Board b = board();
  const std::uint32_t h = b.put(Team::Blue, heroes().spinner, centre());
  const std::uint32_t reached = b.put(Team::Red, heroes().grunt, at(20000, 0));
  const std::uint32_t doomed = b.put(Team::Red, heroes().grunt, at(60000, 0));
  const std::uint32_t last = b.put(Team::Red, heroes().grunt, at(0, 80000));
  SpinRun r = fired_at(b.id(h), 0);
  r.began = 0;
  r.chaining = true;
  r.left = 1;
  // The closest living enemy is already on the reached list, so the replacement must be the
  // farther one at 80000.
  r.reached = {b.id(reached)};
  r.target = b.id(doomed);
  b.s.spins.push_back(r);
  b.s.ents.despawn(b.id(doomed));
  b.s.tick = 3;
  spin_seek(b.s, b.s.spins);
  EXPECT_EQ(b.s.spins[0].target, b.id(last));
  EXPECT_EQ(b.s.ents.target[h], b.id(last));
}

TEST(SpinRuns, ADeadHeroOrALostAbilityEndsTheRunWithoutCleanUp) {
  for (const bool dies : {true, false}) {
    Board b = board();
    const std::uint32_t h = b.put(Team::Blue, heroes().spinner, centre());
    const std::uint32_t e = b.put(Team::Red, heroes().grunt, at(80000, 0));
    b.s.spins.push_back(fired_at(b.id(h), 0));
    both(b.s, 0);
    ASSERT_TRUE(b.s.spins[0].chaining);
    if (dies) {
      b.s.ents.despawn(b.id(h));
      // The newcomer is a spinner as well, so neither its slot nor its card tells it from the dead
      // hero; only the id does.
      b.put(Team::Blue, heroes().spinner, centre());  // the slot is reused at once
    } else {
      // The hero lives on but its row has no spin any more: the run is dropped, while the target
      // and the guard buff stay as they were.
      b.s.ents.card[h] = heroes().plain;
    }
    both(b.s, 1);
    EXPECT_TRUE(b.s.spins.empty());
    if (dies) {
      EXPECT_EQ(b.s.ents.target[h], std::nullopt) << "the slot's new unit is untouched";
      EXPECT_FALSE(wears(b.s, h, heroes().guard));
    } else {
      EXPECT_EQ(b.s.ents.target[h], b.id(e));
      EXPECT_TRUE(wears(b.s, h, heroes().guard));
    }
  }
}

// The Target phase keeps the run's target while the chain goes on, and decides again after.
TEST(SpinScenario, TheTargetPhaseKeepsTheChainsTarget) {
  Board b = board();
  const std::uint32_t h = b.put(Team::Blue, heroes().spinner, centre());
  const std::uint32_t near = b.put(Team::Red, heroes().grunt, at(45000, 0));
  // The run's target is the farther enemy, so keeping it cannot be mistaken for ordinary
  // targeting, which takes the near one afterwards.
  const std::uint32_t far = b.put(Team::Red, heroes().grunt, at(0, 85000));
  SpinRun r = fired_at(b.id(h), 0);
  r.began = 0;
  r.chaining = true;
  r.left = 2;
  r.target = b.id(far);
  b.s.spins.push_back(r);
  b.s.ents.target[h] = b.id(far);
  b.phase();
  EXPECT_EQ(b.s.ents.target[h], b.id(far));
  b.s.spins[0].chaining = false;
  b.phase();
  EXPECT_EQ(b.s.ents.target[h], b.id(near)) << "ordinary targeting once the chain is over";
}

// A battle whose spinner spins for `spin_ms`, blowing every 500 ms.
Board spin_of(std::int32_t spin_ms) {
  // The card table is copied before the edit because heroes() is shared by the other tests.
  auto db = std::make_shared<card::CardDb>(*heroes().db);
  db->rows[heroes().spinner].ability->effect.get_if<card::ability::SpinChain>()->spin_ms = spin_ms;
  return Board(db, heroes().playable, Calib::shipped(), false);
}

TEST(SpinStrike, ASpinTooShortForOneBlowNeverBlowsAndNeverEnds) {
  // 400 / 500 gives 0 whole blows. The run ends on its last blow, so with none to strike it stays
  // until the hero is gone.
  Board b = spin_of(400);
  const std::uint32_t h = b.put(Team::Blue, heroes().spinner, centre());
  b.put(Team::Red, heroes().grunt, at(80000, 0));
  b.s.spins.push_back(fired_at(b.id(h), 0));
  for (std::uint32_t t = 0; t < 40; ++t) both(b.s, t);
  ASSERT_EQ(b.s.spins.size(), 1u);
  EXPECT_EQ(b.s.spins[0].began, 0u);
  EXPECT_EQ(b.s.spins[0].blows, 0u);
  EXPECT_TRUE(b.s.spells.empty());
  EXPECT_TRUE(wears(b.s, h, heroes().guard)) << "no end step took its buffs";
  b.s.ents.despawn(b.id(h));
  both(b.s, 40);
  EXPECT_TRUE(b.s.spins.empty()) << "its hero's death ends it";
}

// Blows of a spin one blow long, every 500 ms: the first blow is also the last.
TEST(SpinStrike, ASpinOfOneBlowEndsOnIt) {
  Board b = spin_of(500);
  const std::uint32_t h = b.put(Team::Blue, heroes().spinner, centre());
  b.put(Team::Red, heroes().grunt, at(80000, 0));
  b.s.spins.push_back(fired_at(b.id(h), 0));
  both(b.s, 0);
  EXPECT_TRUE(b.s.spins.empty());
  // Each blow puts an area into the spell list, so one entry means one blow.
  EXPECT_EQ(b.s.spells.size(), 1u);
  EXPECT_FALSE(wears(b.s, h, heroes().guard));
}

TEST(SpinRuns, TheLastBlowEndsEveryRunOfItsHero) {
  Board b = board();
  const std::uint32_t h = b.put(Team::Blue, heroes().spinner, centre());
  const std::uint32_t other = b.put(Team::Blue, heroes().spinner, at(0, 40000));
  SpinRun last = fired_at(b.id(h), 0);
  last.began = 0;
  // Three blows are struck and the fourth is due at tick 30, so this call strikes the last one.
  last.blows = 3;
  SpinRun waiting = fired_at(b.id(h), 0);  // a second run of the same hero, not begun
  // The waiting run stands before the finishing one, so the removal must also cover entries
  // already passed; the other hero's run must survive.
  b.s.spins = {waiting, fired_at(b.id(other), 0), last};
  b.s.tick = 30;
  spin_runs(b.s, b.s.spins);
  ASSERT_EQ(b.s.spins.size(), 1u);
  EXPECT_EQ(b.s.spins[0].id, b.id(other));
}

TEST(SpinStrike, AnAreaTheHerosLevelCannotMakeIsAFault) {
  Board b = board();
  const std::uint32_t h = b.put(Team::Blue, heroes().spinner, centre());
  // A level the area cannot be made for, set after the hero is on the board so that the fault
  // comes from the blow.
  b.s.ents.level[h] = 99;
  SpinRun r = fired_at(b.id(h), 0);
  r.began = 0;
  b.s.spins.push_back(r);
  b.s.tick = 0;
  // Caught by hand rather than with a throw macro so that the message can be checked as well.
  try {
    spin_runs(b.s, b.s.spins);
    ADD_FAILURE() << "no fault";
  } catch (const Fault& x) {
    EXPECT_EQ(x.text(), "the spin's area loads with its card");
  }
}

}  // namespace

}  // namespace spin_chains_test
