// The house's fixed battle, the one whose digest the Python tests pin: the same digest from the
// C++ build, so that the sanitizer build is held to it too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../engine_support.hpp"
#include "state/snapshot/state_hash.hpp"

namespace fixed_battle_test {

namespace {

using namespace skirmosim;
using namespace skirmosim::state;

// Keep equal to PINNED in tests/py/test_battle_sweep.py.
constexpr std::uint64_t PINNED = 4567961242727899581ull;

std::int64_t id_of(const Battle& b, const std::string& name) {
  for (std::size_t id = 0; id < b.catalogue_rows.size(); ++id)
    if (b.cards->row(b.catalogue_rows[id]).name == name) return static_cast<std::int64_t>(id);
  ADD_FAILURE() << name << " is not in the catalogue";
  return -1;
}

TEST(FixedBattle, HasThePinnedDigest) {
  auto built = build_battle(engine_test::build_args(std::nullopt));
  ASSERT_TRUE(built.battle.ok()) << built.battle.error();
  Battle b = std::move(built.battle).value();
  std::vector<std::int64_t> deck;
  for (const char* n :
       {"Knight", "Giant", "Archer", "Goblins", "Cannon", "Fireball", "Arrows", "Mirror"})
    deck.push_back(id_of(b, n));
  ResetArgs r = engine_test::same_decks(7, deck);
  r.shuffle = 0;
  r.start_tick = 100;
  ASSERT_TRUE(reset(b, r).ok());
  const std::vector<std::vector<HostCommand>> plays = {
      {{0, 0, 63000, 144000}}, {{1, 1, 261000, 432000}}, {}, {{0, 2, 162000, 108000}}};
  for (std::size_t i = 0; i < 60; ++i) {
    const auto out = step(b, plays[i % plays.size()], 20);
    ASSERT_TRUE(out.rows.ok()) << out.rows.error();
  }
  EXPECT_EQ(hash_state(*b.state, false), PINNED);
}

}  // namespace

}  // namespace fixed_battle_test
