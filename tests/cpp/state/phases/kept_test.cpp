// The kept ways, each switched off by `Scratch::kept_off`:
// - a mount's heading rounds to the same degree whenever it is the same, so the last few degrees
//   its riders' ring offsets were found from are kept with their headings;
// - a fan's turn, its cosine and sine, is a function of its degrees alone, so the last few turns
//   are kept with their degrees;
// - a landing on a board where at most half the rows live walks the live rows alone: a row
//   outside them is not alive, so it neither lands nor dies, and the live rows are walked in the
//   same ascending order.
// The check below ticks a copy with the kept ways switched off beside each battle and compares
// their hashes on every tick.

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "beside_support.hpp"

namespace kept_test {

namespace {

using namespace beside_test;

std::uint32_t first_parting(Battle fast, std::uint32_t ticks, std::uint64_t seed,
                            const Rhythm& rhythm = {}) {
  return beside_test::first_parting(
      std::move(fast), [](Scratch& s) { s.kept_off = true; }, ticks, Stream{seed ^ 0x6e97}, rhythm);
}

TEST(Kept, RandomMatchesTickAlikeWithThePlainWayBeside) {
  for (std::uint64_t seed = 1; seed <= 3; ++seed)
    EXPECT_EQ(first_parting(random_match(roster(), seed), 2400, seed), 0u) << "seed " << seed;
}

// Mounts turn as they walk and fight, their riders carried round on the ring; shooters aim their
// shots and fans along turned bearings. The plays come often, so the deaths leave many rows dead
// while new units take the freed ones.
TEST(Kept, RidersShotsAndManyDeathsTickAlike) {
  const std::vector<std::vector<const char*>> decks{
      {"GoblinGiant", "RamRider", "Knight", "Archer"},
      {"Hunter", "Princess", "Firecracker", "Archer"},
  };
  for (std::size_t k = 0; k < decks.size(); ++k) {
    Battle b = roster();
    std::vector<std::int64_t> deck;
    for (const char* name : decks[k]) deck.push_back(id_of(b, name));
    ResetArgs r = engine_test::same_decks(9 + k, deck);
    r.start_tick = 100;
    ASSERT_TRUE(reset(b, r).ok());
    EXPECT_EQ(first_parting(b, 1600, 9 + k, {.every = 5, .tries = 8, .odds = 2}), 0u)
        << decks[k][0];
  }
}

}  // namespace

}  // namespace kept_test
