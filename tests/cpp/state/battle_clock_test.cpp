/*
 * Checks the parts of the battle that run by the clock: elixir gain, the refill of the hand, the
 * end of regular time and overtime, and the tiebreak that follows. The tests build a state with
 * `Start().must()`, write the tick, the overtime flag and tower hitpoints straight into it, and
 * then call one rule or the whole `tick_once`. A tick is 50 ms, so regular time ends with tick
 * 3599 and an overtime of 120 s with tick 5999. After that the board is frozen, and the drain
 * starts at tick 6067.
 */
#include <gtest/gtest.h>

#include "../battle_support.hpp"

namespace battle_clock_test {

namespace {

using namespace battle_test;

// The cases stand on both sides of each change of rate. Ticks 3599 and 3600 gain the same, so the
// start of overtime alone does not raise the rate; the triple rate waits for tick 4800.
TEST(BattleElixir, RegeneratesAtOneTwoAndThreeTimes) {
  struct Case {
    std::uint32_t tick;
    bool overtime;
    std::int64_t gained;
  };
  // Shipped: 500 units a tick at 1x, 1000 at 2x from tick 2400, 1505 at 3x from tick 4800.
  const Case cases[] = {{0, false, 500},     {2399, false, 500}, {2400, false, 1000},
                        {3599, false, 1000}, {3600, true, 1000}, {4799, true, 1000},
                        {4800, true, 1505}};
  for (const Case& c : cases) {
    BattleState s = Start().must();
    s.tick = c.tick;
    s.overtime = c.overtime;
    // From zero, the balance after one call is the gain itself, with the cap out of the way.
    s.players[0].mana = 0;
    s.regenerate_elixir();
    EXPECT_EQ(s.players[0].mana, c.gained) << c.tick;
  }
}

// One elixir is 28000 units, and 56 ticks of 500 give exactly that. Whole units keep the sum free
// of rounding.
TEST(BattleElixir, FillsToOneElixirIn56TicksAndStopsAtTheCap) {
  BattleState s = Start().must();
  EXPECT_EQ(s.mana_unit, 28000);
  EXPECT_EQ(s.mana_rate, (std::array<std::int64_t, 2>{500, 1000}));
  s.players[0].mana = 0;
  for (int i = 0; i < 56; ++i) s.regenerate_elixir();
  EXPECT_EQ(s.players[0].mana, 28000);
  // 100 units below the cap, less than one gain of 500, so the sum of 280400 must be cut to
  // 280000, which is ten elixir.
  s.players[0].mana = 279900;
  s.regenerate_elixir();
  EXPECT_EQ(s.players[0].mana, 280000);
}

// A triple rate of 0 means there is none. Tick 5000 in overtime lies past the change at 4800, so
// only the missing rate can hold the regime at double.
TEST(BattleElixir, WithoutAnOvertimeRateOvertimeStaysDouble) {
  Start st;
  st.calib.mana_regen_ms_3x = 0;
  BattleState s = st.must();
  s.tick = 5000;
  s.overtime = true;
  EXPECT_EQ(s.clock_regime(), BattleState::Regime::Double);
}

// The first call fills one slot, the lower one, and sets the timer to 1000 ms. The second slot has
// to wait until that has run down, 20 calls of 50 ms, although the queue has cards ready.
TEST(BattleHand, RefillsOneEmptySlotEachTimeTheTimerRunsOut) {
  BattleState s = Start().must();
  PlayerState& p = s.players[0];
  // Read before the refill, which takes this card off the queue.
  const std::uint16_t front = p.queue.front();
  p.hand[1] = NO_ROW;
  p.hand[3] = NO_ROW;
  s.refill_hands();
  EXPECT_EQ(p.hand[1], front);
  EXPECT_EQ(p.hand[3], NO_ROW);
  EXPECT_EQ(p.refill_ms, 1000);
  // After 19 calls 50 ms are left, so the slot must still be empty; the call after the loop uses
  // them up and fills it.
  for (int i = 0; i < 19; ++i) s.refill_hands();
  EXPECT_EQ(p.hand[3], NO_ROW);
  s.refill_hands();
  EXPECT_NE(p.hand[3], NO_ROW);
}

// The whole hand is compared, so a case also fails if a second empty slot is filled or a neighbour
// is changed. With {0xFFFE, E, E, 0}, slot 1 takes the card and slot 2 stays empty.
TEST(BattleHand, RefillsTheFirstEmptySlotOfAHandOfAnySize) {
  constexpr std::uint16_t E = NO_ROW;
  struct Case {
    std::vector<std::uint16_t> hand;
    int refilled;  // the slot that takes the queue's front, or -1 for none
  };
  // Rows whose bits are nearly all set stand beside the empty slot, and hands of other sizes are
  // asked too: only a slot of 0xFFFF is empty.
  const Case cases[] = {
      {{E, 0xFFFE, 0x7FFF, 0xFF00}, 0},
      {{0xFFFE, E, E, 0}, 1},
      {{0x00FF, 0xFFFE, E, 3}, 2},
      {{1, 2, 3, E}, 3},
      {{0xFFFE, 0x7FFF, 0xFF00, 0x00FF}, -1},
      {{0xFFFE, 0xFFFE, 0xFFFE, 0xFFFE}, -1},
      {{1, 2, E}, 2},
      {{1, 2, 3, 4, E}, 4},
      {{1, 2, 3, 4, 5}, -1},
      {{}, -1},
  };
  for (const Case& c : cases) {
    BattleState s = Start().must();
    PlayerState& p = s.players[0];
    const std::uint16_t front = p.queue.front();
    p.hand = c.hand;
    // With the timer at 0 the single call below may refill at once, whatever the start state left
    // in it.
    p.refill_ms = 0;
    s.refill_hands();
    std::vector<std::uint16_t> want = c.hand;
    if (c.refilled >= 0) want[static_cast<std::size_t>(c.refilled)] = front;
    EXPECT_EQ(p.hand, want) << c.refilled << " of " << c.hand.size();
    // The timer starts only when a card was dealt; a hand with no empty slot leaves it at 0.
    EXPECT_EQ(p.refill_ms, c.refilled >= 0 ? 1000 : 0) << c.refilled;
  }
}

// A refill that finds no card must not start the timer, or a slot would wait a further second for
// nothing.
TEST(BattleHand, AnEmptyQueueLeavesTheSlotEmptyAndTheTimerAtZero) {
  BattleState s = Start().must();
  PlayerState& p = s.players[0];
  p.queue.clear();
  p.hand[0] = NO_ROW;
  s.refill_hands();
  EXPECT_EQ(p.hand[0], NO_ROW);
  EXPECT_EQ(p.refill_ms, 0);
}

// ---- the match clock ----

enum class Down { None, RedKing, BothKings, RedPrincess, BluePrincess };

// One scenario for the end of a tick. `tick` and `overtime` are the state before the tick runs,
// `want` and `want_overtime` the state after it; an empty `want` means the battle goes on. The
// table below fills the fields by position, so a new field or a changed order must be carried
// through its rows. `name` becomes part of the test's name and must be unique, made of letters,
// digits and underscores.
struct ClockCase {
  const char* name;
  OvertimeTiebreak law;
  bool instant;
  std::int32_t overtime_s;
  std::uint32_t tick;
  bool overtime;
  Down down;
  std::array<std::int32_t, 2> weakest_hp;  // Blue's and Red's left princess hp (0: untouched)
  std::optional<Outcome> want;
  bool want_overtime;
};

// Holds no state of its own; it only ties the parameter type to the test, which builds a new
// battle for each case.
class BattleClock : public ::testing::TestWithParam<ClockCase> {};

// Sets up the tick before the judgement and runs one full `tick_once`, so the verdict is reached
// by the same path as in a battle and not by calling the rule directly.
TEST_P(BattleClock, JudgesAtTheTicksEnd) {
  const ClockCase& c = GetParam();
  Start st;
  st.calib.overtime_tiebreak = c.law;
  st.calib.three_crown_instant_win = c.instant;
  st.calib.overtime_s = c.overtime_s;
  BattleState s = st.must();
  s.tick = c.tick;
  s.overtime = c.overtime;
  // Takes a tower out by hand: the entity is removed and the flag set, as the two are kept apart.
  // Index 0 of a side is the king, 1 and 2 are the princesses.
  const auto knock = [&](std::size_t side, std::size_t k) {
    s.ents.despawn(*s.towers[side][k]);
    s.towers_down[side][k] = true;
  };
  switch (c.down) {
    case Down::None:
      break;
    case Down::RedKing:
      knock(1, 0);
      break;
    case Down::BothKings:
      knock(0, 0);
      knock(1, 0);
      break;
    case Down::RedPrincess:
      knock(1, 1);
      break;
    case Down::BluePrincess:
      knock(0, 2);
      break;
  }
  // Index 1 is the left princess. A value of 0 leaves its hitpoints alone and does not mean a
  // fallen tower; that is what `down` is for.
  for (std::size_t side = 0; side < 2; ++side)
    if (c.weakest_hp[side] > 0) s.ents.hp[s.towers[side][1]->index] = c.weakest_hp[side];
  s.tick_once();
  EXPECT_EQ(s.outcome, c.want);
  EXPECT_EQ(s.overtime, c.want_overtime);
}

// The laws part ways at tick 5999 with no tower down: `NONE` draws, `ABS` compares hitpoints and
// draws if they are level, and `DRAIN` decides nothing yet. `FRAC` has its own test further down.
const auto DRAIN = OvertimeTiebreak::ClientHpDrain;
const auto ABS = OvertimeTiebreak::LowestTowerHpAbsolute;
const auto FRAC = OvertimeTiebreak::LowestTowerHpFraction;
const auto NONE = OvertimeTiebreak::NoneDraw;

// Several rows come in pairs around a limit. The same crown lead is undecided at tick 3598 and
// wins at 3599; level towers under the drain are undecided at 6146 and draw at 6147, 80 ticks
// after the first drain tick. Without the instant win, a fallen king decides nothing at tick 100
// and wins by crowns at 3599. Level crowns at 3599 open overtime, unless its length is 0, which
// makes it a draw at once. In overtime, one fallen princess ends the battle without waiting for
// the last tick.
INSTANTIATE_TEST_SUITE_P(Scenarios, BattleClock,
                         ::testing::Values(ClockCase{"king_down_wins_at_once",
                                                     DRAIN,
                                                     true,
                                                     120,
                                                     100,
                                                     false,
                                                     Down::RedKing,
                                                     {0, 0},
                                                     Outcome::winner(Team::Blue),
                                                     false},
                                           ClockCase{"both_kings_draw",
                                                     DRAIN,
                                                     true,
                                                     120,
                                                     100,
                                                     false,
                                                     Down::BothKings,
                                                     {0, 0},
                                                     Outcome::draw(),
                                                     false},
                                           ClockCase{"king_down_no_instant_goes_on",
                                                     DRAIN,
                                                     false,
                                                     120,
                                                     100,
                                                     false,
                                                     Down::RedKing,
                                                     {0, 0},
                                                     std::nullopt,
                                                     false},
                                           ClockCase{"king_down_no_instant_wins_at_regular_end",
                                                     DRAIN,
                                                     false,
                                                     120,
                                                     3599,
                                                     false,
                                                     Down::RedKing,
                                                     {0, 0},
                                                     Outcome::winner(Team::Blue),
                                                     false},
                                           ClockCase{"crown_lead_wins_at_regular_end",
                                                     DRAIN,
                                                     true,
                                                     120,
                                                     3599,
                                                     false,
                                                     Down::BluePrincess,
                                                     {0, 0},
                                                     Outcome::winner(Team::Red),
                                                     false},
                                           ClockCase{"regular_time_runs_before_its_last_tick",
                                                     DRAIN,
                                                     true,
                                                     120,
                                                     3598,
                                                     false,
                                                     Down::BluePrincess,
                                                     {0, 0},
                                                     std::nullopt,
                                                     false},
                                           ClockCase{"level_crowns_start_overtime",
                                                     DRAIN,
                                                     true,
                                                     120,
                                                     3599,
                                                     false,
                                                     Down::None,
                                                     {0, 0},
                                                     std::nullopt,
                                                     true},
                                           ClockCase{"no_overtime_draws",
                                                     DRAIN,
                                                     true,
                                                     0,
                                                     3599,
                                                     false,
                                                     Down::None,
                                                     {0, 0},
                                                     Outcome::draw(),
                                                     false},
                                           ClockCase{"princess_in_overtime_wins",
                                                     DRAIN,
                                                     true,
                                                     120,
                                                     4000,
                                                     true,
                                                     Down::RedPrincess,
                                                     {0, 0},
                                                     Outcome::winner(Team::Blue),
                                                     true},
                                           ClockCase{"none_draw_at_overtime_end",
                                                     NONE,
                                                     true,
                                                     120,
                                                     5999,
                                                     true,
                                                     Down::None,
                                                     {0, 0},
                                                     Outcome::draw(),
                                                     true},
                                           ClockCase{"absolute_lower_tower_loses",
                                                     ABS,
                                                     true,
                                                     120,
                                                     5999,
                                                     true,
                                                     Down::None,
                                                     {2000, 1500},
                                                     Outcome::winner(Team::Blue),
                                                     true},
                                           ClockCase{"absolute_level_towers_draw",
                                                     ABS,
                                                     true,
                                                     120,
                                                     5999,
                                                     true,
                                                     Down::None,
                                                     {0, 0},
                                                     Outcome::draw(),
                                                     true},
                                           ClockCase{"hp_drain_no_decision_at_overtime_end",
                                                     DRAIN,
                                                     true,
                                                     120,
                                                     5999,
                                                     true,
                                                     Down::None,
                                                     {0, 0},
                                                     std::nullopt,
                                                     true},
                                           ClockCase{"hp_drain_level_towers_draw_late",
                                                     DRAIN,
                                                     true,
                                                     120,
                                                     6147,
                                                     true,
                                                     Down::None,
                                                     {0, 0},
                                                     Outcome::draw(),
                                                     true},
                                           ClockCase{"hp_drain_level_towers_not_yet",
                                                     DRAIN,
                                                     true,
                                                     120,
                                                     6146,
                                                     true,
                                                     Down::None,
                                                     {0, 0},
                                                     std::nullopt,
                                                     true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The numbers are chosen so that the two ways of comparing disagree: by hitpoints Red's 1500 is
// lowest and Blue would win, by ratio Blue's 50% is lowest and Red wins.
TEST(BattleTiebreak, FractionComparesRatiosNotHitpoints) {
  Start st;
  st.calib.overtime_tiebreak = FRAC;
  BattleState s = st.must();
  // Blue's weakest: 2000 of 4000 (50%); Red's: 1500 of 2500 (60%).
  s.ents.hp[s.towers[0][0]->index] = 2000;
  // Blue's princesses stand at their full 2500, so the king is the side's weakest tower by ratio.
  for (std::size_t k = 1; k < 3; ++k) s.ents.hp[s.towers[0][k]->index] = 2500;
  s.ents.hp[s.towers[1][1]->index] = 1500;
  EXPECT_EQ(s.overtime_tiebreak(), Outcome::winner(Team::Red));
}

// The first drain tick takes 50 from kings and princesses alike, even when the sides are level:
// 2500 becomes 2450 and 4000 becomes 3950. On the next tick the lowest towers are still level, so
// nothing more is taken.
TEST(BattleTiebreak, LevelTowersDrainOnceThenDraw) {
  BattleState s = Start().must();
  s.overtime = true;
  // One tick before the drain starts, to show that its start is exact.
  s.tick = 6066;
  s.tick_once();
  EXPECT_EQ(s.ents.hp[s.towers[1][1]->index], 2500);
  s.tick_once();  // 6067: the first drain tick, unconditional
  EXPECT_EQ(s.ents.hp[s.towers[1][1]->index], 2450);
  EXPECT_EQ(s.ents.hp[s.towers[0][0]->index], 3950);
  s.tick_once();
  EXPECT_EQ(s.ents.hp[s.towers[1][1]->index], 2450);
}

// The step is set by the lowest tower on the board and then taken from the others too. With 15
// hitpoints left it is 1, so the full tower goes from 2500 to 2499, where a board at full
// hitpoints loses 50 at a time.
TEST(BattleTiebreak, DrainStepFollowsTheLowestTower) {
  BattleState s = Start().must();
  s.overtime = true;
  s.tick = 6070;
  s.ents.hp[s.towers[1][2]->index] = 15;
  // Called directly, so no other part of a tick can touch the hitpoints. Tick 6070 is past the
  // unconditional first drain, and the step goes on because the sides differ.
  s.tiebreak_drain();
  EXPECT_EQ(s.ents.hp[s.towers[1][2]->index], 14);
  EXPECT_EQ(s.ents.hp[s.towers[0][1]->index], 2499);
}

// Overtime has ended at tick 6002 and no winner is known, so the board is cleared for the drain.
// Troops go, towers stay, and what was still waiting to enter is dropped.
TEST(BattleTiebreak, BoardClearRemovesAllButTowersAndDropsWaitingCommands) {
  BattleState s = Start().must();
  const Catalogue& c = catalogue();
  s.overtime = true;
  s.tick = 6002;
  auto k = s.spawn_with(Team::Blue, c.knight, 1, 150000, 150000, EntityKind::Troop, true);
  ASSERT_TRUE(k.ok());
  // The command's later tick, 6010, still lies ahead when 6002 runs. It is nevertheless taken from
  // the queue now, and it is answered with an error, not silently lost.
  s.commands.push_back(PendingCommand{Team::Red, 6000, 6010, 3, CommandKind::deploy(c.knight, {})});
  s.spawn_queue.push_back(PendingSpawn{});
  s.tick_once();
  EXPECT_FALSE(s.ents.is_alive(k.value()));
  for (const auto& side : s.towers)
    for (const auto& id : side) EXPECT_TRUE(s.ents.is_alive(*id));
  EXPECT_TRUE(s.commands.empty());
  // The count is asserted first because the next line reads element 0.
  ASSERT_EQ(s.commands_run.size(), 1u);
  EXPECT_EQ(std::get<DeployError>(s.commands_run[0].result).kind, DeployErrorKind::GameOver);
  EXPECT_TRUE(s.spawn_queue.empty());
}

// Tick 6000 is the first after an overtime of 120 s. No tick is run and no outcome is set here, so
// the refusal must come from the clock itself: plays are closed during the tiebreak, before a
// winner is known.
TEST(BattleTiebreak, FrozenBoardRefusesPlays) {
  BattleState s = Start().must();
  s.overtime = true;
  s.tick = 6000;
  const auto r = s.check_deploy_slot(0, 0, 100000, 100000);
  // The result holds an error when the play is refused and is empty otherwise, so it must be
  // checked before it is read.
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->kind, DeployErrorKind::GameOver);
}

}  // namespace

}  // namespace battle_clock_test
