// The contacts and the trace-fitted plans take cut query ranges and keep routes and boxes between
// requests; a copy that takes the plain way beside each battle must tick alike with it.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../../engine_support.hpp"
#include "core/fault.hpp"
#include "state/engine.hpp"
#include "state/snapshot/state_hash.hpp"

namespace cut_paths_test {

namespace {

using namespace skirmosim;
using namespace skirmosim::state;
using Overrides = std::vector<std::pair<std::string, std::string>>;

struct Stream {
  std::uint64_t s;
  std::uint64_t next() {
    std::uint64_t z = (s += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  std::int64_t below(std::int64_t n) { return static_cast<std::int64_t>(next() % n); }
};

constexpr std::int32_t W = 324000, H = 576000;

Battle fitted(Overrides o = {}) {
  BuildArgs a = engine_test::build_args(std::nullopt);
  a.path_search = "trace_fitted_astar";
  a.calibration_overrides = std::move(o);
  Built b = build_battle(std::move(a));
  if (!b.battle.ok()) fault("the cut paths test's battle does not build: " + b.battle.error());
  return std::move(*b.battle);
}

std::int64_t id_of(const Battle& b, const char* name) {
  for (std::size_t id = 0; id < b.catalogue_rows.size(); ++id)
    if (b.cards->row(b.catalogue_rows[id]).name == name) return static_cast<std::int64_t>(id);
  fault("a card of the cut paths test is not in the catalogue");
}

// n Knights packed in facing rows 12000 apart across the middle of Blue's half, rows of 15:
// the back rows walk round the front ones, and every row shoves its neighbours. The hands hold
// buildings, which the plays set down among them.
Battle crowd(std::size_t n, Overrides o = {}) {
  Battle b = fitted(std::move(o));
  const std::int64_t knight = id_of(b, "Knight");
  ResetArgs r = engine_test::same_decks(
      7, {id_of(b, "Cannon"), id_of(b, "BombTower"), id_of(b, "Tombstone"), knight});
  r.start_tick = 100;
  for (std::size_t k = 0; k < n; ++k) {
    const auto i = static_cast<std::int32_t>(k / 2);
    const bool red = k % 2 == 1;
    const std::int32_t row = i / 15, x = 30000 + (i % 15) * 18000 + row * 3000;
    r.spawns.emplace_back(red ? 1 : 0, knight, x, red ? 204000 + row * 12000 : 186000 - row * 12000,
                          -1);
  }
  if (!reset(b, r).ok()) fault("the crowd board does not reset");
  return b;
}

Battle random_match(std::uint64_t seed, Overrides o = {}) {
  Battle b = fitted(std::move(o));
  Stream rng{seed};
  ResetArgs r;
  r.seed = seed;
  r.shuffle = 1;
  r.start_tick = 100;
  const auto n = static_cast<std::int64_t>(b.catalogue_rows.size());
  for (int tries = 0; tries < 20; ++tries) {
    r.decks.clear();
    for (int side = 0; side < 2; ++side) {
      std::vector<std::int64_t> d;
      while (d.size() < 8) {
        const std::int64_t id = rng.below(n);
        if (std::find(d.begin(), d.end(), id) == d.end()) d.push_back(id);
      }
      r.decks.push_back(d);
    }
    if (reset(b, r).ok()) return b;
  }
  fault("no random match resets");
}

// Often a play a side, each judged playable on the board as it stands: buildings come and go.
std::vector<HostCommand> plays(const Battle& b, Stream& rng) {
  std::vector<HostCommand> out;
  for (std::int64_t team = 0; team < 2; ++team)
    for (int k = 0; k < 8 && rng.below(2) == 0; ++k) {
      const HostCommand c{team, rng.below(4), static_cast<std::int32_t>(rng.below(W)),
                          static_cast<std::int32_t>(rng.below(H))};
      if (check_command(*b.state, c.team, c.slot, c.x, c.y) == 0) {
        out.push_back(c);
        break;
      }
    }
  return out;
}

// The first tick on which the battle and its plain copy part (0 when they never do).
std::uint32_t first_parting(Battle cut, std::uint32_t ticks, std::uint64_t seed) {
  Battle plain = cut;
  plain.state->scratch.cuts_off = true;
  Stream rng{seed ^ 0xc075};
  for (std::uint32_t k = 0; k < ticks && !cut.state->outcome; ++k) {
    const std::vector<HostCommand> cmds = k % 8 == 0 ? plays(cut, rng) : std::vector<HostCommand>{};
    const bool a = step(cut, cmds, 1).rows.ok(), b = step(plain, cmds, 1).rows.ok();
    if (a != b || hash_state(*cut.state, false) != hash_state(*plain.state, false))
      return cut.state->tick;
  }
  return 0;
}

TEST(CutPaths, RandomMatchesTickAlikeWithThePlainWayBeside) {
  for (std::uint64_t seed = 1; seed <= 4; ++seed)
    EXPECT_EQ(first_parting(random_match(seed), 1600, seed), 0u) << "seed " << seed;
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

}  // namespace

}  // namespace cut_paths_test
