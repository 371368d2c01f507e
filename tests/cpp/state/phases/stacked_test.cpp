// Bodies alike on one point are met as one group by the path phase's scans. Battles whose units
// stand stacked (one side's copies on one point, both sides on it, several stacks with
// stragglers, and random matches whose crowds spawn on one point) tick beside a copy whose
// grouping is switched off, and their hashes are compared on every tick.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "beside_support.hpp"

namespace stacked_test {

namespace {

using namespace beside_test;

struct Stack {
  const char* card;
  std::int64_t team;  // 2: both sides in turn
  std::int32_t x, y;
  std::size_t n;
};

Battle stacked(const std::vector<Stack>& stacks) {
  Battle b = roster();
  const std::int64_t knight = id_of(b, "Knight");
  ResetArgs r = engine_test::same_decks(5, {knight, knight, knight, knight});
  r.start_tick = 100;
  for (const Stack& s : stacks) {
    const std::int64_t card = id_of(b, s.card);
    for (std::size_t k = 0; k < s.n; ++k)
      r.spawns.emplace_back(s.team == 2 ? static_cast<std::int64_t>(k % 2) : s.team, card, s.x, s.y,
                            -1);
  }
  if (const Status st = reset(b, r); !st.ok())
    fault("a stacked board does not reset: " + st.error());
  return b;
}

// Ticks the battle and a copy with its grouping off beside it, with a play for each side now and
// then (none for seed 0), and tells the first tick on which their hashes part (0 when they never
// do).
std::uint32_t first_parting(Battle fast, std::uint32_t ticks, std::uint64_t seed) {
  Rhythm rhythm;
  if (seed == 0) rhythm.every = 0;
  return beside_test::first_parting(
      std::move(fast), [](Scratch& s) { s.scans_off = true; }, ticks, Stream{seed}, rhythm);
}

TEST(Stacked, StackedBoardsTickAlikeWithTheGroupingOff) {
  const std::vector<std::pair<const char*, std::vector<Stack>>> boards{
      {"one side on one point", {{"Knight", 0, 162000, 150000, 300}}},
      {"both sides on one point", {{"Knight", 2, 162000, 195000, 300}}},
      {"two stacks and stragglers",
       {{"Knight", 0, 150000, 190000, 120},
        {"Valkyrie", 1, 170000, 200000, 120},
        {"Knight", 2, 90000, 150000, 1},
        {"Giant", 1, 160000, 230000, 1},
        {"Skeletons", 0, 140000, 180000, 40},
        {"Knight", 1, 60000, 200000, 3}}},
  };
  for (const auto& [name, stacks] : boards)
    EXPECT_EQ(first_parting(stacked(stacks), 60, 0), 0u) << name;
}

TEST(Stacked, RandomPlayOverStacksTicksAlike) {
  for (std::uint64_t seed = 1; seed <= 3; ++seed)
    EXPECT_EQ(first_parting(stacked({{"Knight", 2, 162000, 195000, 60},
                                     {"Barbarians", 1, 100000, 330000, 20}}),
                            600, seed),
              0u)
        << "seed " << seed;
}

}  // namespace

}  // namespace stacked_test
