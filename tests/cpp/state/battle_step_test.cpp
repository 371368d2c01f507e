/*
 * Drives a battle the way a host does: apply_commands answers a batch with one row per command,
 * and run_ticks advances the clock and returns a log of delayed plays. Accepted plays wait in the
 * spawn queue or, with a delay set, among the pending commands until their tick. The tests pin the
 * numeric reason codes, the limits of the tick counter and the points at which a step may stop.
 * The queries are checked for answers that leave the battle's clock alone.
 */
#include <gtest/gtest.h>

#include <array>
#include <limits>

#include "../battle_support.hpp"
#include "state/host_step.hpp"
#include "state/queries.hpp"
#include "state/snapshot/state_hash.hpp"

namespace battle_step_test {

namespace {

using namespace battle_test;

// The clock is moved by hand, so no tick runs and hands and mana are still those of the reset.
// Commands are accepted at tick 100, as the passing plays below show.
BattleState ready() {
  BattleState s = Start().must();
  s.tick = 100;
  return s;
}

// Nothing could be resolved to a card, so card_id is -1 while the tick and the tap are echoed
// unchanged. Slot 5 gets its own code, 15, unlike slots -2 and 9, which get 2.
TEST(BattleStep, BadTeamsAndSlotsAnswerWithoutACard) {
  BattleState s = ready();
  const auto ids = card_ids();
  const Vec2 p = own_half(Team::Blue);
  const std::vector<HostCommand> cmds = {
      {-1, 0, p.x, p.y}, {0, -2, p.x, p.y}, {0, 9, p.x, p.y}, {0, 5, p.x, p.y}, {2, 0, 1, 1}};
  const auto rows = apply_commands(s, cmds, ids).value();
  const std::uint8_t want[] = {1, 2, 2, 15, 1};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].card_id, -1) << i;
    EXPECT_EQ(rows[i].reason, want[i]) << i;
    EXPECT_EQ(rows[i].tick, 100u);
    EXPECT_EQ(rows[i].x, cmds[i].x);
  }
}

// Rows answer in the order of the commands, but the spawn queue is filled Blue first even though
// Red's command came first. Blue's second command gets 11 because one of its commands has already
// passed in this batch.
TEST(BattleStep, OnePassingCommandASideAppliedBlueFirst) {
  const Catalogue& c = catalogue();
  BattleState s = ready();
  const auto ids = card_ids();
  const Vec2 b = own_half(Team::Blue);
  const Vec2 r = own_half(Team::Red);
  const std::vector<HostCommand> cmds = {{1, 0, r.x, r.y}, {0, 0, b.x, b.y}, {0, 1, b.x, b.y}};
  const auto rows = apply_commands(s, cmds, ids).value();
  EXPECT_EQ(rows[0].reason, 0);
  EXPECT_EQ(rows[1].reason, 0);
  EXPECT_EQ(rows[2].reason, 11);
  EXPECT_EQ(rows[1].card_id, c.id(c.knight));
  ASSERT_EQ(s.spawn_queue.size(), 2u);
  EXPECT_EQ(s.spawn_queue[0].team, Team::Blue);
  // The rows carry where the card went down: the tile centre of the tap.
  EXPECT_EQ(rows[1].x % 18000, 9000);
  // A refused command keeps the raw tap; only an accepted one reports the snapped point.
  EXPECT_EQ(rows[2].x, b.x);
}

// The outcome is looked at before the team and the slot: the command with team 7 and slot -3 also
// gets 10, not the code for a bad team.
TEST(BattleStep, DecidedBattleRefusesEverythingAndRunsNoTick) {
  BattleState s = ready();
  s.outcome = Outcome::draw();
  const auto ids = card_ids();
  const std::vector<HostCommand> cmds = {{0, 0, 1, 1}, {7, -3, 1, 1}};
  const auto rows = apply_commands(s, cmds, ids).value();
  EXPECT_EQ(rows[0].reason, 10);
  EXPECT_EQ(rows[1].reason, 10);
  EXPECT_TRUE(run_ticks(s, 5, ids).empty());
  EXPECT_EQ(s.tick, 100u);
}

// Blue's delay of 2 moves a play made at tick 100 to tick 102, where it is resolved and logged
// with reason 0. The card's final point is settled only then.
TEST(BattleStep, DelayedCommandsAreLoggedOnTheirTick) {
  const Catalogue& c = catalogue();
  Start st;
  st.delay = {2, 0};
  BattleState s = st.must();
  s.tick = 100;
  const auto ids = card_ids();
  const Vec2 p = own_half(Team::Blue);
  const std::vector<HostCommand> cmds = {{0, 0, p.x, p.y}};
  const auto rows = apply_commands(s, cmds, ids).value();
  EXPECT_EQ(rows[0].x, p.x);  // queued: the tap itself
  // With the first play still pending, a further command for the same side is answered with 18.
  EXPECT_EQ(check_command(s, 0, 0, p.x, p.y), 18);
  const auto log = run_ticks(s, 5, ids);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], (StepLogRow{102, 0, false, c.id(c.knight), 0}));
  EXPECT_EQ(s.tick, 105u);
}

// The tap lies on Blue's own princess tower. The building is accepted at a shifted position, and
// the row has to report that position so the host knows where it went.
TEST(BattleStep, AcceptedBuildingCarriesItsMovedPoint) {
  const Catalogue& c = catalogue();
  BattleState s = ready();
  hold(s, Team::Blue, c.cannon);
  const Vec2 tower = s.ents.pos[s.towers[0][1]->index];
  const std::vector<HostCommand> cmds = {{0, 0, tower.x + 100, tower.y + 100}};
  const auto rows = apply_commands(s, cmds, card_ids()).value();
  EXPECT_EQ(rows[0].reason, 0);
  EXPECT_NE(rows[0].x, tower.x + 100);
}

// The 10000 ticks are an upper limit; the run ends as soon as there is an outcome. Nobody plays,
// so the sides stay equal and their towers fall together. The counter reads 6148 because it has
// already moved past the deciding tick, 6147.
TEST(BattleStep, BattlePlayedToItsEndByTime) {
  BattleState s = Start().must();
  const auto log = run_ticks(s, 10000, card_ids());
  EXPECT_TRUE(log.empty());
  ASSERT_TRUE(s.outcome.has_value());
  EXPECT_EQ(*s.outcome, Outcome::draw());
  EXPECT_EQ(s.tick, 6148u);  // level towers draw on tick 6147 under the hp drain
  EXPECT_TRUE(s.overtime);
  Start older;
  // This tiebreak compares hitpoints at the end of overtime without a drain. Red's tower at 10
  // loses at once, at tick 6000.
  older.calib.overtime_tiebreak = OvertimeTiebreak::LowestTowerHpAbsolute;
  BattleState t = older.must();
  t.ents.hp[t.towers[1][2]->index] = 10;
  run_ticks(t, 10000, card_ids());
  EXPECT_EQ(t.outcome, Outcome::winner(Team::Blue));
  EXPECT_EQ(t.tick, 6000u);
}

TEST(BattleQueries, TowerRectanglesPreviewsAndMirrorTarget) {
  const Catalogue& c = catalogue();
  // The rectangles depend on the card table and the standard arena, not on a running battle, and
  // are indexed by team and then tower.
  const auto rects = tower_no_deploy_rects(*c.db).value();
  const Arena a = Arena::shipped();
  EXPECT_EQ(rects[0][0].min, (a.king_tower_pos(Team::Blue) - Vec2{9 * 18000, 8 * 18000}));
  // The query lists towers by the host convention: left on the first bridge for both teams.
  EXPECT_EQ(rects[1][1].max,
            (arena::tower_positions(a)[1][1] + Vec2{5 * 18000 + 9000, 10 * 18000 + 9000}));
  card::CardDb empty;
  EXPECT_EQ(tower_no_deploy_rects(empty).error(),
            "KingTower has no no_deploy_size_tiles in cards.json");

  BattleState s = ready();
  const auto mirror = formation_preview(s, Team::Blue, "Mirror", 1, 1);
  EXPECT_EQ(mirror.error(),
            "UnsupportedCard(\"Mirror\", \"a Mirror replays its side's last play; play it from a "
            "hand, or place the copied card by name\")");
  const auto variant = formation_preview(s, Team::Blue, "Variant", 1, 1);
  // Only part of the message is searched for, so the wording around it may change without failing
  // here.
  EXPECT_NE(variant.error().find(
                "its form is chosen by the elixir at play; place a form by name (FormA, FormB)"),
            std::string::npos);
  EXPECT_EQ(formation_preview(s, Team::Blue, "Nobody", 1, 1).error(), "UnknownCard(\"Nobody\")");
  const auto goblins = formation_preview(s, Team::Blue, "Goblins", 100000, 100000).value();
  ASSERT_EQ(goblins.size(), 3u);
  EXPECT_EQ(goblins[0].name, "Goblins");
  EXPECT_EQ(goblins[0].deploy_ms, 1000);
  // Members of one formation deploy in turn: the second goblin needs 500 ms more than the first.
  EXPECT_EQ(goblins[1].deploy_ms, 1500);

  const auto ids = card_ids();
  // Before a side has played anything, there is nothing to copy and the answer is -1. Afterwards
  // last_played, a row number, is translated into the host's card id.
  EXPECT_EQ(mirror_target(s, Team::Blue, ids), -1);
  s.players[0].last_played = c.giant;
  EXPECT_EQ(mirror_target(s, Team::Blue, ids), c.id(c.giant));
}

// The last tick itself is allowed and one past it is not. From tick 100 a delay of LAST - 100
// lands exactly on LAST, while LAST - 99 would be one too far. Added in 32 bits, that sum would
// wrap to 0 and look like an early tick.
TEST(BattleStep, WhatTheTickRangeCannotHoldIsRefusedBeforeAnythingIsApplied) {
  constexpr std::uint32_t LAST = std::numeric_limits<std::uint32_t>::max();
  const Vec2 b = own_half(Team::Blue);
  const Vec2 r = own_half(Team::Red);
  const std::vector<HostCommand> both = {{0, 0, b.x, b.y}, {1, 0, r.x, r.y}};
  struct Case {
    std::array<std::uint32_t, 2> delay;
    std::uint32_t tick;
    std::uint32_t ticks;
    const char* text;  // nullptr: the step can run
  } cases[] = {
      {{0, LAST},
       100,
       0,
       "Red's command delay of 4294967295 ticks from tick 100 carries the play past the last "
       "tick, 4294967295"},
      {{LAST - 99, 0},
       100,
       0,
       "Blue's command delay of 4294967196 ticks from tick 100 carries the play past the last "
       "tick, 4294967295"},
      {{LAST - 100, 0}, 100, 0, nullptr},
      {{0, 0},
       LAST,
       1,
       "ticks=1 from tick 4294967295 would carry the tick counter past 4294967295"},
      {{0, 0}, LAST, 0, nullptr},
      {{0, 0}, LAST - 1, 1, nullptr},
  };
  for (const Case& c : cases) {
    Start st;
    st.delay = c.delay;
    BattleState s = st.must();
    s.tick = c.tick;
    // Read before either call, so a charge made by check_step or by apply_commands would show up
    // in the comparison below.
    const std::int64_t blue_mana = s.players[0].mana;
    const Status checked = check_step(s, both, c.ticks);
    EXPECT_EQ(checked.ok() ? "" : checked.error(), c.text ? c.text : "") << c.tick;
    // The two kinds of refusal are told apart by ticks being 0. apply_commands is not given a tick
    // count, so it must accept the batch that check_step refuses for running too far.
    const bool delay_refused = c.text && c.ticks == 0;
    // apply_commands refuses the delay too, before Blue's play is paid for.
    const auto applied = apply_commands(s, both, card_ids());
    EXPECT_EQ(applied.ok() ? "" : applied.error(), delay_refused ? c.text : "") << c.tick;
    // In the first case Blue's own play is valid and Red's delay is at fault. The whole batch must
    // still be dropped, with no mana spent and nothing queued.
    if (delay_refused) {
      EXPECT_EQ(s.players[0].mana, blue_mana);
      EXPECT_TRUE(s.spawn_queue.empty() && s.commands.empty());
    }
  }
}

TEST(BattleStep, AStopAnsweredTrueEndsTheStepAtATickBoundary) {
  Start st;
  st.calib.regular_time_s = 1'000'000;
  BattleState s = st.must();
  const std::uint32_t start = s.tick;
  std::vector<std::uint32_t> asked;  // the tick counter at each call
  // The callback records the counter before answering, so its seventh call sees start + 7 and
  // returns true, and the other 43 requested ticks do not run.
  run_ticks(s, 50, card_ids(), [&] {
    asked.push_back(s.tick);
    return asked.size() == 7;
  });
  // Asked between every two ticks, never before the first: the seventh answer ends it after 7.
  std::vector<std::uint32_t> boundaries;
  for (std::uint32_t k = 1; k <= 7; ++k) boundaries.push_back(start + k);
  EXPECT_EQ(asked, boundaries);
  EXPECT_EQ(s.tick, start + 7);
  // The ticks that ran are whole: the battle is the one 7 unasked ticks make.
  BattleState whole = st.must();
  run_ticks(whole, 7, card_ids());
  // Both battles come from the same Start, so equal hashes show that neither asking nor stopping
  // early changes the state.
  EXPECT_EQ(hash_state(whole, false), hash_state(s, false));
  BattleState t = st.must();
  // A single tick has no boundary between two ticks, so even a callback that returns true has no
  // say and the tick runs.
  run_ticks(t, 1, card_ids(), [] { return true; });  // never asked
  EXPECT_EQ(t.tick, start + 1);
}

}  // namespace

}  // namespace battle_step_test
