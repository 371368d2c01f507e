// A standing unit whose own body and whose neighbourhood are as they were at its last separation
// scan gets that scan's answer again, after a pass in which few bodies moved. Battles tick beside
// a copy that scans every time, and their hashes are compared on every tick: random matches,
// crowds that settle into melee, and settled crowds touched between ticks in each thing a scan
// reads.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "beside_support.hpp"

namespace recalled_scans_test {

namespace {

using namespace beside_test;

void plain(Scratch& s) { s.scans_off = true; }

std::uint32_t first_parting(Battle fast, std::uint32_t ticks, std::uint64_t seed,
                            const Rhythm& rhythm = {}) {
  return beside_test::first_parting(std::move(fast), plain, ticks, Stream{seed ^ 0x4eca11}, rhythm);
}

TEST(RecalledScans, RandomMatchesTickAlikeWithEveryScanBeside) {
  for (std::uint64_t seed = 1; seed <= 4; ++seed)
    EXPECT_EQ(first_parting(random_match(roster(), seed), 1600, seed), 0u) << "seed " << seed;
}

// A settled crowd that the sides play buildings, splash and swarms into, often.
TEST(RecalledScans, PlaysAmongASettledCrowdTickAlike) {
  for (std::uint64_t seed = 1; seed <= 3; ++seed) {
    Battle b = roster();
    ResetArgs r = engine_test::same_decks(seed, {id_of(b, "Cannon"), id_of(b, "Tombstone"),
                                                 id_of(b, "Valkyrie"), id_of(b, "Skeletons")});
    b = knights_in_rows(
        std::move(b), 60,
        {.per_row = 17, .x0 = 18000, .dx = 18000, .blue_y = 187500, .red_y = 202500, .dy = 15000},
        std::move(r));
    EXPECT_EQ(first_parting(std::move(b), 400, seed, {.every = 15, .tries = 8, .odds = 2}), 0u)
        << "seed " << seed;
  }
}

// Crowds that settle, with no play and with plays landing among them.
TEST(RecalledScans, SettlingCrowdsTickAlike) {
  EXPECT_EQ(first_parting(melee_rows(40), 300, 1, {.every = 0}), 0u);
  EXPECT_EQ(first_parting(melee_rows(40), 300, 2), 0u);
  EXPECT_EQ(first_parting(melee_rows(160), 200, 3, {.every = 20}), 0u);
  EXPECT_EQ(
      first_parting(melee_rows(40, {{"match.TICK_ORDER", "\"client_sequential_strike\""}}), 200, 4),
      0u);
}

// A settled crowd touched between two ticks, in both copies alike, in something a scan reads of
// a unit or of its neighbours.
TEST(RecalledScans, ATouchedSettledCrowdTicksAlike) {
  const Touches touches{
      {"a nudge", [](BattleState& s, std::uint32_t u) { s.ents.pos[u].x += 18; }},
      {"a long move", [](BattleState& s, std::uint32_t u) { s.ents.pos[u].y += 20000; }},
      {"a grown radius", [](BattleState& s, std::uint32_t u) { s.ents.radius[u] += 3600; }},
      {"a heavier body", [](BattleState& s, std::uint32_t u) { s.ents.mass[u] = 20; }},
      {"a flight", [](BattleState& s, std::uint32_t u) { s.ents.flying[u] = true; }},
      {"a knock", [](BattleState& s, std::uint32_t u) { s.ents.knock_ms[u] = 300; }},
      {"a death", [](BattleState& s, std::uint32_t u) { s.ents.hp[u] = 0; }},
  };
  Battle settled = melee_rows(40);
  for (int k = 0; k < 30; ++k) step(settled, {}, 1);
  ASSERT_TRUE(settled.state->scratch.pass16402.index.recalling);
  // Three knights side by side in the middle of the front rows.
  const std::vector<std::uint32_t> units = first_troops(
      settled, 3, [&](std::uint32_t i) { return settled.state->ents.pos[i].x >= 130000; });
  ASSERT_EQ(units.size(), 3u);
  touched_tick_alike(settled, units, touches, 30, plain);
}

}  // namespace

}  // namespace recalled_scans_test
