#pragma once
// A battle object on the shipped tables a few plays in, shared by the loading tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "../../engine_support.hpp"
#include "state/engine.hpp"

namespace load_test {

using namespace skirmosim;

// The battle object after `plays` rounds of one play a side, each followed by 60 ticks.
inline state::Battle played(std::vector<std::int64_t> deck, int plays, std::uint64_t seed = 5) {
  auto built = state::build_battle(engine_test::build_args(std::nullopt));
  EXPECT_TRUE(built.battle.ok());
  state::Battle b = std::move(built.battle).value();
  auto args = engine_test::same_decks(seed, std::move(deck));
  args.start_tick = 100;  // past the opening deploy lockout
  EXPECT_TRUE(state::reset(b, args).ok());
  for (int k = 0; k < plays; ++k) {
    const std::vector<state::HostCommand> cmds = {{0, k % 4, 81000 + 9000 * k, 180000},
                                                  {1, (k + 1) % 4, 243000 - 9000 * k, 396000}};
    auto stepped = state::step(b, cmds, 60);
    EXPECT_TRUE(stepped.rows.ok()) << stepped.rows.error();
  }
  return b;
}

}  // namespace load_test
