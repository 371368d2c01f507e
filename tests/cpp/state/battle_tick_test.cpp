/*
 * Drives a BattleState by hand and checks what one tick does to it: the order of its phases, the
 * deploy countdown, the stop once an outcome stands, and the scratch lists. Each test builds its
 * own battle from Start, with calibration changes made before must(), then writes fields directly
 * to reach the state it needs. Most run the whole tick_once; the rider and first-look tests call a
 * single step of it.
 */
#include <gtest/gtest.h>

#include "../battle_support.hpp"

namespace battle_tick_test {

namespace {

using namespace battle_test;

TEST(BattleTick, PhaseOrderFollowsTheTickOrderLaw) {
  struct Case {
    TickOrder order;
    std::vector<std::uint8_t> phases;
  };
  // The first two orders differ in where phase 6 runs: before 4 and 5, or after them. The third
  // never logs a 6, so its list has ten entries.
  const Case cases[] = {
      {TickOrder::Client16402, {0, 1, 2, 3, 6, 4, 5, 7, 8, 9, 10}},
      {TickOrder::LegacyMoveBeforeAttack, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {TickOrder::ClientSequentialStrike, {0, 1, 2, 3, 4, 5, 7, 8, 9, 10}},
  };
  for (const Case& c : cases) {
    Start st;
    st.calib.tick_order = c.order;
    BattleState s = st.must();
    // The log has to exist before the tick, which fills it; it is dereferenced right after.
    s.phase_log.emplace();
    s.tick_once();
    EXPECT_EQ(*s.phase_log, c.phases) << static_cast<int>(c.order);
  }
}

TEST(BattleTick, DeployCountdownRunsOncePerTickInThePlaceItsOrderGives) {
  for (TickOrder order : {TickOrder::Client16402, TickOrder::LegacyMoveBeforeAttack,
                          TickOrder::ClientSequentialStrike}) {
    Start st;
    st.calib.tick_order = order;
    BattleState s = st.must();
    const Catalogue& c = catalogue();
    auto id = s.spawn_with(Team::Blue, c.knight, 1, 100000, 100000, EntityKind::Troop, true);
    ASSERT_TRUE(id.ok());
    s.tick_once();
    // A countdown takes off 50 ms, so 950 is one step down from 1000; a second in the same tick
    // would leave 900.
    EXPECT_EQ(s.ents.deploy_ms[id.value().index], 950);
  }
}

// Under the mirrored deploy a rider takes its mount's countdown, wherever it stands among the
// units: a later unit that rides nothing must not hide it.
TEST(BattleTick, ARiderMirrorsItsMountsDeployBeforeALaterUnit) {
  for (const bool later : {false, true}) {
    Start st;
    st.calib.rider_deploy = RiderDeploy::MirrorMount;
    BattleState s = st.must();
    const Catalogue& c = catalogue();
    auto mount = s.spawn_with(Team::Blue, c.knight, 1, 100000, 100000, EntityKind::Troop, true);
    auto rider = s.spawn_with(Team::Blue, c.knight, 1, 100000, 100000, EntityKind::Troop, true);
    ASSERT_TRUE(mount.ok() && rider.ok());
    if (later) {
      auto other = s.spawn_with(Team::Blue, c.knight, 1, 150000, 100000, EntityKind::Troop, true);
      ASSERT_TRUE(other.ok());
    }
    const std::uint32_t m = mount.value().index, r = rider.value().index;
    s.ents.attached_to[r] = mount.value();
    s.ents.deploy_ms[m] = 500;
    // Unlike the mount's 500, so the source of the result shows: the rider's own countdown would
    // give 850, and a copy taken before the mount's step 500.
    s.ents.deploy_ms[r] = 900;
    s.deploy_countdown();
    EXPECT_EQ(s.ents.deploy_ms[m], 450) << later;
    EXPECT_EQ(s.ents.deploy_ms[r], 450) << later;
  }
}

TEST(BattleTick, DecidedBattleChangesNothing) {
  BattleState s = Start().must();
  s.outcome = Outcome::winner(Team::Red);
  // A row planted here shows by the list's size whether the refused tick cleared or added to it.
  s.commands_run.push_back(CommandRun{DeployError::of(DeployErrorKind::GameOver), {}});
  const std::uint32_t t = s.tick;
  const std::int64_t mana = s.players[0].mana;
  s.tick_once();
  EXPECT_EQ(s.tick, t);
  EXPECT_EQ(s.players[0].mana, mana);
  EXPECT_EQ(s.commands_run.size(), 1u);
}

TEST(BattleTick, DecidingTickAdvancesTheCounterThenStops) {
  BattleState s = Start().must();
  // Hit points, entity and the towers_down flag are changed together, since no combat runs here to
  // bring down Red's tower.
  s.ents.hp[s.towers[1][0]->index] = 0;
  s.ents.despawn(*s.towers[1][0]);
  s.towers_down[1][0] = true;
  s.tick_once();
  ASSERT_TRUE(s.outcome.has_value());
  EXPECT_EQ(*s.outcome, Outcome::winner(Team::Blue));
  EXPECT_EQ(s.tick, 1u);
  s.tick_once();
  EXPECT_EQ(s.tick, 1u);
}

TEST(BattleTick, TickCounterOverflowIsAFault) {
  BattleState s = Start().must();
  // The largest 32-bit value: one more would wrap to 0.
  s.tick = 0xFFFFFFFFu;
  EXPECT_THROW(s.tick_once(), Fault);
}

TEST(BattleTick, MountFacingsStayEmptyWithoutRiders) {
  BattleState s = Start().must();
  s.tick_once();
  EXPECT_TRUE(s.scratch.mount_facings.empty());
}

TEST(BattleTick, FirstLooksRecordEveryLiveEntityOnlyWhenALookIsDue) {
  BattleState s = Start().must();
  s.note_first_looks();
  EXPECT_TRUE(s.scratch.first_looks.empty());
  // A spawner building whose first look is due: every live entity is recorded.
  auto db = std::make_shared<card::CardDb>(*catalogue().db);
  CardDef hut = base_row("LifeHut", CardKind::Building, 3);
  hut.life_state = card::LifeStateDef{};
  const std::uint16_t row = db->push(hut).value();
  // The new row exists only in this copy of the card table, so the battle must hold the copy
  // before the spawn names the row.
  s.config.cards = db;
  s.spawn_with(Team::Red, row, 1, 100000, 400000, EntityKind::Building, true).value();
  s.note_first_looks();
  // Six towers and the hut.
  EXPECT_EQ(s.scratch.first_looks.size(), 7u);
  EXPECT_EQ(s.scratch.first_looks[0].second, s.ents.pos[0]);
  Calib post = s.config.calib;
  post.life_state_first_look_aim = LifeStateFirstLookAim::PostMove;
  s.config.calib = post;
  // Under PostMove the call also drops the seven entries left by the one before.
  s.note_first_looks();
  EXPECT_TRUE(s.scratch.first_looks.empty());
}

}  // namespace

}  // namespace battle_tick_test
