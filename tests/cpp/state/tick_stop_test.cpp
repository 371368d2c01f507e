// A stop heard inside a heavy tick: the tick is abandoned and the battle put back at the boundary
// before it, from which it plays on as if never stopped.
#include "state/tick_stop.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../battle_support.hpp"
#include "state/engine.hpp"
#include "state/host_step.hpp"
#include "state/snapshot/state_hash.hpp"

namespace tick_stop_test {

namespace {

using namespace battle_test;

// Two crowds of Knights, each stacked on one point, close enough to fight: past the heavy
// board's rows, with both the walk and the target scans busy.
Start crowds() {
  const Catalogue& c = catalogue();
  Start st;
  st.calib.regular_time_s = 1'000'000;
  st.args.start_tick = 100;  // past the opening lockout on plays
  const Vec2 p = own_half(Team::Blue);
  for (int k = 0; k < 300; ++k) {
    st.args.spawns.emplace_back(0, c.id(c.knight), p.x, p.y, -1);
    st.args.spawns.emplace_back(1, c.id(c.knight), p.x, p.y + 3000, -1);
  }
  return st;
}

constexpr std::uint32_t WARM_TICKS = 30;  // past the deploys, into the fight

BattleState warmed() {
  BattleState s = crowds().must();
  run_ticks(s, WARM_TICKS, card_ids());
  EXPECT_TRUE(heavy_board(s));
  return s;
}

// Where each call of a stop that never answers true came: the tick it ran in (from 0) and the
// phase, or none at a boundary.
struct Call {
  std::uint32_t tick = 0;
  std::optional<std::uint8_t> phase;
};

std::vector<Call> calls_of(BattleState s, std::uint32_t ticks) {
  s.phase_log.emplace();
  const std::uint32_t start = s.tick;
  std::vector<Call> calls;
  std::size_t per_tick = 0;
  run_ticks(s, ticks, card_ids(), [&] {
    const std::size_t done = s.tick - start;
    if (done == 1 && per_tick == 0) per_tick = s.phase_log->size();
    const bool boundary = done != 0 && s.phase_log->size() == done * per_tick;
    calls.push_back({static_cast<std::uint32_t>(done),
                     boundary ? std::nullopt : std::optional(s.phase_log->back())});
    return false;
  });
  return calls;
}

TEST(TickStop, AStopInsideATickPutsTheBattleBackAtTheBoundaryBeforeIt) {
  const BattleState warm = warmed();
  const auto ids = card_ids();
  constexpr std::uint32_t TICKS = 3;
  // The uninterrupted run: the battle at each boundary.
  std::vector<BattleState> at{warm};
  for (std::uint32_t t = 0; t < TICKS + 2; ++t) {
    at.push_back(at.back());
    run_ticks(at.back(), 1, ids);
  }
  // The first and the last call of each phase that asks, in the first and the second tick.
  const std::vector<Call> calls = calls_of(warm, TICKS);
  std::vector<std::size_t> ks;
  std::vector<std::uint8_t> phases;
  for (std::size_t k = 0; k < calls.size(); ++k) {
    const Call& c = calls[k];
    if (!c.phase || c.tick > 1) continue;
    const bool first = k == 0 || calls[k - 1].phase != c.phase;
    const bool last = k + 1 == calls.size() || calls[k + 1].phase != c.phase;
    if (first || last) ks.push_back(k);
    if (first && c.tick == 0) phases.push_back(*c.phase);
  }
  EXPECT_EQ(phases, (std::vector<std::uint8_t>{static_cast<std::uint8_t>(Phase::Target),
                                               static_cast<std::uint8_t>(Phase::Path)}));
  for (const std::size_t k : ks) {
    const std::uint32_t stopped_in = calls[k].tick;
    BattleState s = warm;
    std::size_t asked = 0;
    run_ticks(s, TICKS, ids, [&] { return asked++ == k; });
    const std::string where = "call " + std::to_string(k) + " in tick " +
                              std::to_string(stopped_in) + ", phase " +
                              std::to_string(*calls[k].phase);
    EXPECT_EQ(asked, k + 1) << where;
    EXPECT_EQ(s.tick, warm.tick + stopped_in) << where;
    EXPECT_EQ(hash_state(s, false), hash_state(at[stopped_in], false)) << where;
    EXPECT_EQ(save(s), save(at[stopped_in])) << where;
    // Stepped on, it plays as the uninterrupted battle does, tick by tick.
    for (std::uint32_t t = stopped_in + 1; t < at.size(); ++t) {
      run_ticks(s, 1, ids, [] { return false; });
      EXPECT_EQ(hash_state(s, false), hash_state(at[t], false)) << where << ", then tick " << t;
    }
  }
}

TEST(TickStop, AnAbandonedFirstTickTakesBackTheStepsCommands) {
  const BattleState warm = warmed();
  const auto ids = card_ids();
  BattleState s = warm;
  const Vec2 p = own_half(Team::Blue);
  const std::vector<HostCommand> knight = {{0, 0, p.x, p.y}};
  hold(s, Team::Blue, catalogue().knight);
  const BattleState before = s;
  ASSERT_EQ(apply_commands(s, knight, ids).value().at(0).reason, 0);
  ASSERT_NE(hash_state(s, false), hash_state(before, false));
  std::size_t asked = 0;
  run_ticks(s, 5, ids, [&] { return ++asked == 3; }, std::make_unique<BattleState>(before));
  EXPECT_EQ(asked, 3u);
  EXPECT_EQ(hash_state(s, false), hash_state(before, false));
  EXPECT_EQ(save(s), save(before));
}

TEST(TickStop, AStopThatNeverAnswersTrueChangesNothing) {
  BattleState asked = warmed();
  BattleState plain = asked;
  run_ticks(asked, 4, card_ids(), [] { return false; });
  run_ticks(plain, 4, card_ids());
  EXPECT_EQ(hash_state(asked, false), hash_state(plain, false));
  EXPECT_EQ(save(asked), save(plain));
}

TEST(TickStop, ALightBoardIsNeverAskedInsideATick) {
  BattleState s = Start().must();
  ASSERT_FALSE(heavy_board(s));
  std::size_t asked = 0;
  run_ticks(s, 5, card_ids(), [&] { return ++asked == 100; });
  EXPECT_EQ(asked, 4u);  // at the four boundaries alone
}

}  // namespace

}  // namespace tick_stop_test
