// The frame's text over random battles on the whole roster, held to the digest of the frames the
// writer wrote before it was reworked for speed: any byte that moves changes the digest.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "../engine_support.hpp"
#include "core/debug.hpp"

namespace frame_text_test {

namespace {

using namespace skirmosim;
using namespace skirmosim::state;

// Every frame of the battles below, digested in order.
constexpr std::uint64_t PINNED_FRAMES = 16327820182155604903ull;

struct Board {
  std::uint64_t seed;
  std::array<std::uint32_t, 2> delay;  // command delay ticks, for the pending rows
  bool overridden;                     // a calibration override, for the frame's overrides member
  bool weak_towers;                    // towers that fall, for the fallen rows and the outcome
};

TEST(FrameText, RandomBattlesWriteThePinnedFrames) {
  const std::vector<Board> boards = {{1, {0, 0}, false, false}, {2, {0, 0}, false, true},
                                     {3, {6, 2}, false, false}, {4, {0, 0}, true, false},
                                     {5, {0, 0}, false, true},  {6, {3, 0}, false, false}};
  std::uint64_t digest = debug::fnv1a64("");
  std::size_t frames = 0;
  // What the frames held at least once, so that the digest covers more than empty lists.
  std::size_t spells = 0, projectiles = 0, pending = 0, buffs = 0, decided = 0;
  for (const Board& board : boards) {
    BuildArgs args = engine_test::build_args(std::nullopt);
    if (board.overridden) args.calibration_overrides = {{"match.DEPLOY_LOCKOUT_TICKS", "0"}};
    Built built = build_battle(args);
    ASSERT_TRUE(built.battle.ok()) << built.battle.error();
    Battle b = std::move(built.battle).value();
    b.command_delay_ticks = board.delay;
    std::mt19937_64 rng(board.seed);
    const auto pick = [&](std::uint64_t n) { return static_cast<std::int64_t>(rng() % n); };
    ResetArgs r;
    r.seed = board.seed;
    r.shuffle = 1;
    r.start_tick = 100;
    if (board.weak_towers) r.tower_hp = {{400, 300, 300}, {400, 300, 300}};
    for (int side = 0; side < 2; ++side) {
      std::vector<std::int64_t> deck;
      while (deck.size() < 8) {
        const std::int64_t id = pick(b.catalogue_rows.size());
        if (std::find(deck.begin(), deck.end(), id) == deck.end()) deck.push_back(id);
      }
      r.decks.push_back(deck);
    }
    // Evolved and hero forms where the decks admit them, the plain cards where they do not.
    r.forms.emplace();
    for (int side = 0; side < 2; ++side) {
      std::vector<std::uint8_t> forms;
      for (int c = 0; c < 8; ++c) forms.push_back(static_cast<std::uint8_t>(pick(3)));
      r.forms->push_back(forms);
    }
    bool started = reset(b, r).ok();
    if (!started) {
      r.forms.reset();
      started = reset(b, r).ok();
    }
    ASSERT_TRUE(started);
    for (int k = 0; k < 240; ++k) {
      std::vector<HostCommand> commands;
      for (std::int64_t team = 0; team < 2; ++team) {
        const std::int32_t y =
            static_cast<std::int32_t>(team == 0 ? 1 + pick(269999) : 306001 + pick(269999));
        commands.push_back({team, pick(4), static_cast<std::int32_t>(1 + pick(323999)), y});
      }
      const auto out = step(b, commands, 1 + static_cast<std::uint32_t>(pick(20)));
      ASSERT_TRUE(out.rows.ok()) << out.rows.error();
      const auto text = frame(b);
      ASSERT_TRUE(text.ok()) << text.error();
      const std::string& t = text.value();
      digest = debug::fnv1a64(t, digest);
      spells += t.find("\"spells\":[]") == std::string::npos;
      projectiles += t.find("\"projectiles\":[]") == std::string::npos;
      pending += t.find("\"pending\":[[") != std::string::npos;
      buffs += t.find("[[\"") != std::string::npos;
      decided += t.find("\"game_over\":true") != std::string::npos;
      ++frames;
      if (b.state->outcome) break;
    }
  }
  EXPECT_GT(frames, 1000u);
  EXPECT_GT(spells, 0u);
  EXPECT_GT(projectiles, 0u);
  EXPECT_GT(pending, 0u);
  EXPECT_GT(buffs, 0u);
  EXPECT_GT(decided, 0u);
  EXPECT_EQ(digest, PINNED_FRAMES);
}

}  // namespace

}  // namespace frame_text_test
