// The contacts and the trace-fitted plans take cut query ranges and keep routes and boxes between
// requests; a copy that takes the plain way beside each battle must tick alike with it.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "beside_support.hpp"

namespace cut_paths_test {

namespace {

using namespace beside_test;

Battle fitted(Overrides o = {}) { return roster(std::move(o), "trace_fitted_astar"); }

// n Knights packed in facing rows 12000 apart across the middle of Blue's half, rows of 15:
// the back rows walk round the front ones, and every row shoves its neighbours. The hands hold
// buildings, which the plays set down among them.
Battle crowd(std::size_t n, Overrides o = {}) {
  Battle b = fitted(std::move(o));
  ResetArgs r = engine_test::same_decks(
      7, {id_of(b, "Cannon"), id_of(b, "BombTower"), id_of(b, "Tombstone"), id_of(b, "Knight")});
  return knights_in_rows(std::move(b), n,
                         {.per_row = 15,
                          .x0 = 30000,
                          .dx = 18000,
                          .blue_y = 186000,
                          .red_y = 204000,
                          .dy = 12000,
                          .shift = 3000},
                         std::move(r));
}

// Often a play a side: buildings come and go.
std::uint32_t first_parting(Battle cut, std::uint32_t ticks, std::uint64_t seed) {
  return beside_test::first_parting(std::move(cut), [](Scratch& s) { s.cuts_off = true; }, ticks,
                                    Stream{seed ^ 0xc075}, {.every = 8, .tries = 8, .odds = 2});
}

TEST(CutPaths, RandomMatchesTickAlikeWithThePlainWayBeside) {
  for (std::uint64_t seed = 1; seed <= 4; ++seed)
    EXPECT_EQ(first_parting(random_match(fitted(), seed), 1600, seed), 0u) << "seed " << seed;
}

// A packed crowd under the planner's and the contacts' laws, with plays landing among it.
TEST(CutPaths, ACrowdTicksAlikeUnderEachLaw) {
  const std::vector<Overrides> laws{
      {},
      {{"pathfinding.TIE_BREAK", "\"diag_first\""}},
      {{"pathfinding.HEURISTIC_FORM", "\"octile_over_goal_set\""}},
      {{"pathfinding.OCCLUDED_CELL_TREATMENT", "\"block\""}},
      {{"collision.PUSH_MODEL", "\"speed_weighted\""}},
      {{"collision.SEPARATION_ITERATIONS", "3"}},
  };
  for (std::size_t k = 0; k < laws.size(); ++k) {
    const std::string what = laws[k].empty() ? "shipped" : laws[k][0].first;
    EXPECT_EQ(first_parting(crowd(120, laws[k]), 160, k), 0u) << what;
  }
}

// A heap of units of both sides, ground and air, dropped on a few points close together: pairs
// on one point, whole rows overlapping, fliers over walkers. Just below the river, so that the
// shoves reach the water rows.
Battle heap(Overrides o = {}) {
  Battle b = fitted(std::move(o));
  const std::int64_t knight = id_of(b, "Knight"), minions = id_of(b, "Minions");
  ResetArgs r = engine_test::same_decks(11, {knight, minions, id_of(b, "Cannon"), knight});
  r.start_tick = 100;
  for (std::int32_t k = 0; k < 48; ++k) {
    const std::int32_t x = 150000 + (k % 4) * 4000, y = 262000 + (k % 3) * 3000;
    r.spawns.emplace_back(k % 2, k % 6 == 5 ? minions : knight, x, y, -1);
  }
  if (const Status st = reset(b, r); !st.ok()) fault("the heap does not reset: " + st.error());
  return b;
}

TEST(CutPaths, AHeapOnFewPointsTicksAlike) {
  const std::vector<Overrides> laws{{}, {{"collision.PUSH_MODEL", "\"equal_split\""}}};
  for (std::size_t k = 0; k < laws.size(); ++k)
    EXPECT_EQ(first_parting(heap(laws[k]), 120, 40 + k), 0u) << k;
}

}  // namespace

}  // namespace cut_paths_test
