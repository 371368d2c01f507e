// The 16402 plan takes its goal cells from the grid's goal memo and its routes from the route memo
// or a straight run; a copy that chooses every goal cell and runs every search in full beside each
// battle must tick alike with it.

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "beside_support.hpp"

namespace plan_memos_test {

namespace {

using namespace beside_test;

std::uint32_t first_parting(Battle fast, std::uint32_t ticks, std::uint64_t seed,
                            const Rhythm& rhythm = {}) {
  return beside_test::first_parting(
      std::move(fast), [](Scratch& s) { s.plans_off = true; }, ticks, Stream{seed ^ 0x91a5},
      rhythm);
}

// Knights over the three lanes of each half, walking at each other from the first tick: every
// chaser asks for a goal cell round a moving target, and searches again as it moves.
Battle walkers(std::size_t n) {
  Battle b = roster();
  const std::int64_t knight = id_of(b, "Knight");
  ResetArgs r = engine_test::walkers_of(knight, {knight, knight, knight, knight}, n);
  if (const Status st = reset(b, r); !st.ok()) fault("the walkers do not reset: " + st.error());
  return b;
}

// Random decks bring long reaches, flyers, hovering and jumping rows, and buildings that come
// and go under the plays, so that the occlusion changes and the memos are dropped.
TEST(PlanMemos, RandomMatchesTickAlikeWithThePlainWayBeside) {
  for (std::uint64_t seed = 1; seed <= 4; ++seed)
    EXPECT_EQ(first_parting(random_match(roster(), seed), 1500, seed), 0u) << "seed " << seed;
}

TEST(PlanMemos, WalkersTickAlike) { EXPECT_EQ(first_parting(walkers(40), 200, 1), 0u); }

// Knights in rows with long-reaching rows and buildings played among them: long reaches round
// still targets, and routes round the boxes as they come and go.
TEST(PlanMemos, RangedRowsRoundBuildingsTickAlike) {
  Battle b = roster();
  ResetArgs r = engine_test::same_decks(
      11, {id_of(b, "Princess"), id_of(b, "Cannon"), id_of(b, "Archer"), id_of(b, "Tombstone")});
  const Battle board = knights_in_rows(
      std::move(b), 30,
      {.per_row = 5, .x0 = 40000, .dx = 60000, .blue_y = 150000, .red_y = 430000, .dy = 20000}, r);
  EXPECT_EQ(first_parting(board, 600, 2, {.every = 15, .tries = 8, .odds = 2}), 0u);
}

}  // namespace

}  // namespace plan_memos_test
