/*
 * Follows a hero's dash chain from the choice of an enemy to the end of the chain. chain_pick
 * chooses one enemy within a reach, leaving out the ids it is given; chain_pass moves the runs
 * from Seek to Dash, by way of Aim under the waiting law, then to Landed and on to Poise or the
 * end. The pass tests place a run in the middle of that path and set the tick by hand, since
 * pauses are counted from the run's mark. An ended run leaves the list, and a hero still alive is
 * reported in scratch.chain_ended until the next pass.
 */
#include "state/mechanics/dash_chains.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "runs_support.hpp"

namespace dash_chains_test {

namespace {

using namespace runs_test;

// The shipped laws with one change: a seeking run picks an enemy itself and aims for a tick, where
// the shipped law dashes at the hero's current target and stays seeking without one.
Calib waiting() {
  Calib c = Calib::shipped();
  c.dash_chain_pending = DashChainPending::WaitForGroundCharacter;
  return c;
}

// Builds a run as if it had entered the phase on tick mark, with left dashes still to come. The
// hit list starts empty, so a test that needs struck enemies fills it afterwards.
ChainRun run_of(EntityId hero, ChainPhase phase, std::uint32_t mark, std::optional<EntityId> target,
                std::int32_t left) {
  ChainRun r;
  r.id = hero;
  r.phase = phase;
  r.mark = mark;
  r.target = target;
  r.left = left;
  return r;
}

// Both enemies stand 40000 away, so distance cannot decide and the order of creation does. With
// the first one in the skip list the same pick falls to the other.
TEST(ChainPick, EqualDistanceGoesToTheEarlierCreatedWhateverTheSlot) {
  Board b = board();
  const std::uint32_t h = b.put(Team::Blue, heroes().dasher, centre());
  const std::uint32_t first = b.put(Team::Red, heroes().grunt, at(40000, 0));
  const std::uint32_t gone = b.put(Team::Red, heroes().grunt, at(0, 40000));
  b.s.ents.despawn(b.id(gone));
  const std::uint32_t later = b.put(Team::Red, heroes().grunt, at(-40000, 0));
  ASSERT_LT(later, first) << "the later unit reuses the lower slot";
  EXPECT_EQ(chain_pick(b.s, h, 90000, {}), b.id(first));
  EXPECT_EQ(chain_pick(b.s, h, 90000, {b.id(first)}), b.id(later));
}

// Which single enemy a pick of reach 90000 takes.
TEST(ChainPick, Candidates) {
  struct Case {
    const char* what;
    Vec2 offset;
    bool flying;
    void (*dress)(Entities&, std::uint32_t);
    bool picked;
  };
  const auto none = [](Entities&, std::uint32_t) {};
  // The reach includes its limit and runs from position to position with nothing added for the
  // size of either unit, so 90000 is taken and 90001 is not.
  const Case cases[] = {
      {"exactly at the reach", {90000, 0}, false, none, true},
      {"one subtile beyond", {90001, 0}, false, none, false},
      {"a flier", {30000, 0}, true, none, false},
      {"a grounded flier",
       {30000, 0},
       true,
       [](Entities& e, std::uint32_t i) { e.grounded_ms[i] = 500; },
       true},
      {"jumping",
       {30000, 0},
       false,
       [](Entities& e, std::uint32_t i) { e.jumping[i] = true; },
       false},
      {"hooked",
       {30000, 0},
       false,
       [](Entities& e, std::uint32_t i) { e.hooked_by[i] = EntityId{0, 0}; },
       false},
      {"under ground",
       {30000, 0},
       false,
       [](Entities& e, std::uint32_t i) { e.tunnel_dest[i] = Vec2{}; },
       false},
      {"at 0 hitpoints",
       {30000, 0},
       false,
       [](Entities& e, std::uint32_t i) { e.hp[i] = 0; },
       false},
      {"invisible", {30000, 0}, false, cloak, true},
  };
  for (const Case& k : cases) {
    Board b = board();
    const std::uint32_t h = b.put(Team::Blue, heroes().dasher, centre());
    const std::uint32_t e =
        b.put(Team::Red, k.flying ? heroes().bat : heroes().grunt, centre() + k.offset);
    k.dress(b.s.ents, e);
    EXPECT_EQ(chain_pick(b.s, h, 90000, {}).has_value(), k.picked) << k.what;
  }
}

// The old id and the new unit share a slot and differ only in generation. Comparing slots alone
// would skip the new unit and leave nothing to pick.
TEST(ChainPick, TheSkipListComparesGenerations) {
  Board b = board();
  const std::uint32_t h = b.put(Team::Blue, heroes().dasher, centre());
  const std::uint32_t e = b.put(Team::Red, heroes().grunt, at(30000, 0));
  const EntityId old = b.id(e);
  b.s.ents.despawn(old);
  const std::uint32_t again = b.put(Team::Red, heroes().grunt, at(30000, 0));
  ASSERT_EQ(again, e);
  EXPECT_EQ(chain_pick(b.s, h, 90000, {old}), b.id(again));
}

TEST(ChainPass, WaitingSeekAimsThenDashesOnTheNextTick) {
  Board b = board(waiting());
  const std::uint32_t h = b.put(Team::Blue, heroes().dasher, centre());
  const std::uint32_t e = b.put(Team::Red, heroes().grunt, at(50000, 0));
  b.s.tick = 10;
  b.s.chains.push_back(run_of(b.id(h), ChainPhase::Seek, 10, std::nullopt, 2));
  chain_pass(b.s, b.s.chains, b.s.hero_units);
  EXPECT_EQ(b.s.chains[0].phase, ChainPhase::Aim);
  EXPECT_EQ(b.s.chains[0].target, b.id(e));
  EXPECT_EQ(b.s.ents.target[h], b.id(e));
  // The tick has not moved, so a repeated call must not advance the run: Aim lasts until the tick
  // after the pick, however often the pass runs.
  chain_pass(b.s, b.s.chains, b.s.hero_units);
  EXPECT_EQ(b.s.chains[0].phase, ChainPhase::Aim) << "not on the tick of the pick";
  b.s.tick = 11;
  chain_pass(b.s, b.s.chains, b.s.hero_units);
  EXPECT_EQ(b.s.chains[0].phase, ChainPhase::Dash);
  EXPECT_EQ(b.s.chains[0].mark, 11u);
}

TEST(ChainPass, ShippedSeekDashesAtTheCurrentTargetOnlyWithinReach) {
  for (const std::int32_t dx : {90000 + 9000, 90000 + 9001}) {
    Board b = board();
    const std::uint32_t h = b.put(Team::Blue, heroes().dasher, centre());
    const std::uint32_t e = b.put(Team::Red, heroes().grunt, at(dx, 0));
    b.s.tick = 4;
    // The mark starts one tick behind the current tick, so a 4 afterwards shows a dash begun now
    // and a 3 shows a run left alone.
    b.s.chains.push_back(run_of(b.id(h), ChainPhase::Seek, 3, std::nullopt, 2));
    chain_pass(b.s, b.s.chains, b.s.hero_units);
    EXPECT_EQ(b.s.chains[0].phase, ChainPhase::Seek) << "no current target, no pick";
    b.s.ents.target[h] = b.id(e);
    chain_pass(b.s, b.s.chains, b.s.hero_units);
    const bool within = dx == 99000;
    EXPECT_EQ(b.s.chains[0].phase, within ? ChainPhase::Dash : ChainPhase::Seek) << dx;
    EXPECT_EQ(b.s.chains[0].mark, within ? 4u : 3u);
  }
}

// The landing is dated one tick back, to 19, so the two-tick pause is over on tick 21 and the next
// pick comes one tick after the loss. Dated to tick 20, it would come on tick 22.
TEST(ChainPass, ATargetLostMidDashLandsATickBackAndPicksOnTheNextTick) {
  Board b = board();
  const std::uint32_t h = b.put(Team::Blue, heroes().dasher, centre());
  const std::uint32_t lost = b.put(Team::Red, heroes().grunt, at(30000, 0));
  const std::uint32_t next = b.put(Team::Red, heroes().grunt, at(0, 60000));
  b.s.tick = 20;
  b.s.chains.push_back(run_of(b.id(h), ChainPhase::Dash, 18, b.id(lost), 2));
  b.s.ents.despawn(b.id(lost));
  chain_pass(b.s, b.s.chains, b.s.hero_units);
  ASSERT_EQ(b.s.chains.size(), 1u);
  EXPECT_EQ(b.s.chains[0].phase, ChainPhase::Landed);
  EXPECT_EQ(b.s.chains[0].mark, 19u);
  EXPECT_TRUE(b.s.chains[0].hit.empty()) << "no landing on a lost target";
  EXPECT_EQ(b.s.ents.target[h], std::nullopt) << "the dead target is not kept";
  b.s.tick = 21;
  chain_pass(b.s, b.s.chains, b.s.hero_units);
  EXPECT_EQ(b.s.chains[0].phase, ChainPhase::Poise);
  EXPECT_EQ(b.s.chains[0].target, b.id(next));
  EXPECT_EQ(b.s.ents.target[h], b.id(next));
}

// One dash is still left, but the only enemy in reach is in the hit list, so the run ends for want
// of a target once the pause from tick 30 is over on tick 32.
TEST(ChainPass, ALandedRunNeverPicksAStruckEnemyAndThenEnds) {
  Calib c = Calib::shipped();
  c.dash_chain_cooldown_ms = 3000;
  Board b = board(c);
  const std::uint32_t h = b.put(Team::Blue, heroes().dasher, centre());
  const std::uint32_t e = b.put(Team::Red, heroes().grunt, at(30000, 0));
  b.s.hero_units.push_back(HeroUnit{b.id(h)});
  ChainRun r = run_of(b.id(h), ChainPhase::Landed, 30, b.id(e), 1);
  r.hit = {b.id(e)};
  b.s.chains.push_back(r);
  b.s.ents.target[h] = b.id(e);
  b.s.ents.attack_phase[h] = AttackPhase::Cooldown;
  b.s.ents.attack_ms[h] = 400;
  b.s.tick = 31;
  chain_pass(b.s, b.s.chains, b.s.hero_units);
  ASSERT_EQ(b.s.chains.size(), 1u) << "the pause lasts two ticks";
  b.s.tick = 32;
  chain_pass(b.s, b.s.chains, b.s.hero_units);
  EXPECT_TRUE(b.s.chains.empty());
  EXPECT_EQ(b.s.scratch.chain_ended, std::vector<EntityId>{b.id(h)});
  // The end resets the hero for ordinary fighting: its target is dropped, a retarget wait of 2 is
  // set and the running attack is cleared, so the 400 ms on its timer do not carry over.
  EXPECT_EQ(b.s.ents.target[h], std::nullopt);
  EXPECT_EQ(b.s.ents.retarget_wait[h], 2);
  EXPECT_EQ(b.s.ents.attack_phase[h], AttackPhase::Idle);
  EXPECT_EQ(b.s.ents.attack_ms[h], 0);
  EXPECT_EQ(b.s.ents.attack_load_ms[h], 300);
  // The recharge counts from the tick of the end: 3000 ms at 50 ms a tick is 60 ticks, so it is
  // due on tick 92.
  EXPECT_EQ(b.s.hero_units[0].recharge_at, 32u + 60u);
  chain_pass(b.s, b.s.chains, b.s.hero_units);
  EXPECT_TRUE(b.s.scratch.chain_ended.empty()) << "emptied by every pass";
}

// A chain of count 0 lands once (leaving -1 dashes) and then ends with an enemy still in range.
TEST(ChainPass, NoDashLeftEndsTheChainWhateverIsInRange) {
  // Tick 2 is the first on which a run that landed on tick 0 may go on, so the dashes left alone
  // decide between another dash and the end.
  for (const std::int32_t left : {1, 0, -1}) {
    Board b = board();
    const std::uint32_t h = b.put(Team::Blue, heroes().dasher, centre());
    b.put(Team::Red, heroes().grunt, at(30000, 0));
    b.s.chains.push_back(run_of(b.id(h), ChainPhase::Landed, 0, std::nullopt, left));
    b.s.tick = 2;
    chain_pass(b.s, b.s.chains, b.s.hero_units);
    EXPECT_EQ(b.s.chains.size(), left > 0 ? 1u : 0u) << left;
  }
}

// The run ends here too, but the two changed laws leave the hero's state alone: the target stays,
// no retarget wait is set and the attack timer keeps its 400 ms.
TEST(ChainPass, UnderThePlainLawsAnEndedChainKeepsItsTargetAndAttack) {
  Calib c = Calib::shipped();
  c.dash_chain_end = DashChainEnd::KeepLastTarget;
  c.dash_chain_attack_cycle = DashChainAttackCycle::Kept;
  Board b = board(c);
  const std::uint32_t h = b.put(Team::Blue, heroes().dasher, centre());
  const std::uint32_t e = b.put(Team::Red, heroes().grunt, at(30000, 0));
  b.s.chains.push_back(run_of(b.id(h), ChainPhase::Landed, 0, b.id(e), 0));
  b.s.ents.target[h] = b.id(e);
  b.s.ents.attack_ms[h] = 400;
  b.s.tick = 2;
  chain_pass(b.s, b.s.chains, b.s.hero_units);
  EXPECT_TRUE(b.s.chains.empty());
  EXPECT_EQ(b.s.ents.target[h], b.id(e));
  EXPECT_EQ(b.s.ents.retarget_wait[h], 0);
  EXPECT_EQ(b.s.ents.attack_ms[h], 400);
}

TEST(ChainPass, ADeadHeroLeavesNoEndAndADeadTargetNoStaleId) {
  Board b = board();
  const std::uint32_t h = b.put(Team::Blue, heroes().dasher, centre());
  const std::uint32_t e = b.put(Team::Red, heroes().grunt, at(30000, 0));
  b.s.chains.push_back(run_of(b.id(h), ChainPhase::Dash, 0, b.id(e), 2));
  const EntityId hero = b.id(h);
  b.s.ents.despawn(hero);
  // The newcomer has the same slot and the same row as the dead hero, so only the generation in
  // the run's id shows that the run is not its own.
  const std::uint32_t reused = b.put(Team::Blue, heroes().dasher, centre());
  ASSERT_EQ(reused, h);
  b.s.tick = 1;
  chain_pass(b.s, b.s.chains, b.s.hero_units);
  EXPECT_TRUE(b.s.chains.empty());
  EXPECT_TRUE(b.s.scratch.chain_ended.empty());
  EXPECT_EQ(b.s.ents.target[reused], std::nullopt) << "the slot's new unit is untouched";
}

TEST(ChainPass, AHeroThatLostItsAbilityEndsItsChain) {
  Board b = board();
  const std::uint32_t h = b.put(Team::Blue, heroes().dasher, centre());
  const std::uint32_t e = b.put(Team::Red, heroes().grunt, at(30000, 0));
  b.s.chains.push_back(run_of(b.id(h), ChainPhase::Dash, 0, b.id(e), 2));
  // The row is swapped in place, so the hero keeps its id and lives on. Its chain therefore ends
  // in the ordinary way, reported and with a retarget wait, unlike that of a dead hero.
  b.s.ents.card[h] = heroes().plain;
  b.s.tick = 1;
  chain_pass(b.s, b.s.chains, b.s.hero_units);
  EXPECT_TRUE(b.s.chains.empty());
  EXPECT_EQ(b.s.scratch.chain_ended, std::vector<EntityId>{b.id(h)});
  EXPECT_EQ(b.s.ents.retarget_wait[h], 2);
}

// One pass covers three stages of the immunity: a chain past seeking holds the largest tick value,
// so no end is set yet; a seeking chain keeps what it had; an ended chain gets a real end, tick 5
// plus 20 ticks.
TEST(ChainPass, WholeChainImmunity) {
  Calib c = waiting();
  c.dash_chain_immunity = DashChainImmunity::Client15535WholeChain;
  Board b = board(c);
  const std::uint32_t runner = b.put(Team::Blue, heroes().dasher, centre());
  const std::uint32_t seeker = b.put(Team::Blue, heroes().dasher, at(0, -200000));
  const std::uint32_t done = b.put(Team::Blue, heroes().dasher, at(100000, -200000));
  const std::uint32_t e = b.put(Team::Red, heroes().grunt, at(30000, 0));
  b.s.ents.dash_immune_until[seeker] = 7;
  b.s.chains.push_back(run_of(b.id(runner), ChainPhase::Aim, 0, b.id(e), 2));
  b.s.chains.push_back(run_of(b.id(seeker), ChainPhase::Seek, 0, std::nullopt, 2));
  b.s.chains.push_back(run_of(b.id(done), ChainPhase::Landed, 0, std::nullopt, 0));
  b.s.tick = 5;
  chain_pass(b.s, b.s.chains, b.s.hero_units);
  EXPECT_EQ(b.s.ents.dash_immune_until[runner], std::numeric_limits<std::uint32_t>::max());
  EXPECT_EQ(b.s.ents.dash_immune_until[seeker], 7u) << "a seeking chain leaves it alone";
  EXPECT_EQ(b.s.ents.dash_immune_until[done], 5u + 20u) << "1000 ms after the end";
}

// A whole tick: the chain dashes at its current target, lands, strikes and goes on to the next
// enemy, which the Target phase leaves to the run.
TEST(ChainScenario, LandsStrikesAndTakesTheNextEnemy) {
  Board b = board();
  const std::uint32_t h = b.put(Team::Blue, heroes().dasher, dry(0, 0));
  const std::uint32_t first = b.put(Team::Red, heroes().grunt, dry(60000, 0));
  const std::uint32_t second = b.put(Team::Red, heroes().grunt, dry(60000, 50000));
  b.s.chains.push_back(run_of(b.id(h), ChainPhase::Seek, 0, std::nullopt, 2));
  b.s.ents.target[h] = b.id(first);
  std::optional<std::uint32_t> landed;
  for (int k = 0; k < 20 && !landed; ++k) {
    b.s.tick_once();
    // tick_once has already raised the tick when it returns, so the tick just played is one less.
    if (!b.s.chains.empty() && b.s.chains[0].phase == ChainPhase::Landed) landed = b.s.tick - 1;
  }
  // 7200 subtiles a tick from tick 0 closes the 20400 to reach on tick 2.
  ASSERT_EQ(landed, 2u);
  const ChainRun& r = b.s.chains[0];
  EXPECT_EQ(r.mark, *landed);
  EXPECT_EQ(r.hit, std::vector<EntityId>{b.id(first)});
  EXPECT_EQ(r.left, 1);
  EXPECT_EQ(b.s.ents.hp[first], 1000 - 200) << "the landing's blow, at level 1";
  // The pause after the landing on tick 2 still covers tick 3; on tick 4 the run goes on to the
  // second enemy, since the first is in its hit list.
  b.s.tick_once();
  EXPECT_EQ(b.s.chains[0].phase, ChainPhase::Landed);
  b.s.tick_once();
  ASSERT_EQ(b.s.chains.size(), 1u);
  EXPECT_EQ(b.s.chains[0].phase, ChainPhase::Poise);
  EXPECT_EQ(b.s.chains[0].mark, *landed + 2);
  EXPECT_EQ(b.s.ents.target[h], b.id(second)) << "kept through the Target phase";
}

}  // namespace

namespace {

// Under the no-body law a hero whose chain ended this tick has no body in the path step yet.
TEST(ChainPass, AnEndedChainsHeroIsBodilessForItsLastTickUnderTheNoBodyLaw) {
  for (const ChainLandedBody law :
       {ChainLandedBody::LandedBody, ChainLandedBody::Client15535NoBodyToEnd}) {
    Calib c = Calib::shipped();
    c.chain_landed_body = law;
    Board b = board(c);
    const std::uint32_t h = b.put(Team::Blue, heroes().dasher, dry(0, 0));
    b.put(Team::Red, heroes().grunt, dry(0, 150000));
    b.s.chains.push_back(run_of(b.id(h), ChainPhase::Landed, 0, std::nullopt, 0));
    b.s.tick = 2;
    // This call ends the run and records the hero in chain_ended, which has to be in place before
    // the path step decides who has a body.
    b.s.path_passes();
    ASSERT_EQ(b.s.scratch.chain_ended, std::vector<EntityId>{b.id(h)});
    b.s.phase_path();
    ASSERT_GT(b.s.scratch.pass16402.board.size(), h);
    EXPECT_EQ(b.s.scratch.pass16402.board[h].collidable, law == ChainLandedBody::LandedBody);
  }
}

}  // namespace

}  // namespace dash_chains_test
