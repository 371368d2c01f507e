// Bodies alike on one point are met as one group by the path phase's scans. Battles whose units
// stand stacked (one side's copies on one point, both sides on it, several stacks with
// stragglers, and random matches whose crowds spawn on one point) tick beside a copy whose
// grouping is switched off, and their hashes are compared on every tick.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../../engine_support.hpp"
#include "core/fault.hpp"
#include "state/engine.hpp"
#include "state/snapshot/state_hash.hpp"

namespace stacked_test {

namespace {

using namespace skirmosim;
using namespace skirmosim::state;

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

Battle roster() {
  Built b = build_battle(engine_test::build_args(std::nullopt));
  if (!b.battle.ok()) fault("the stacked test's battle does not build: " + b.battle.error());
  return std::move(*b.battle);
}

std::int64_t id_of(const Battle& b, const char* name) {
  for (std::size_t id = 0; id < b.catalogue_rows.size(); ++id)
    if (b.cards->row(b.catalogue_rows[id]).name == name) return static_cast<std::int64_t>(id);
  fault("a card of the stacked test is not in the catalogue");
}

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

// A play for each side now and then, each judged playable on the board as it stands.
std::vector<HostCommand> plays(const Battle& b, Stream& rng) {
  std::vector<HostCommand> out;
  for (std::int64_t team = 0; team < 2; ++team)
    for (int k = 0; k < 6 && rng.below(4) == 0; ++k) {
      const HostCommand c{team, rng.below(4), static_cast<std::int32_t>(rng.below(W)),
                          static_cast<std::int32_t>(rng.below(H))};
      if (check_command(*b.state, c.team, c.slot, c.x, c.y) == 0) {
        out.push_back(c);
        break;
      }
    }
  return out;
}

// Ticks the battle and a copy with its grouping off beside it, with the same plays, and tells
// the first tick on which their hashes part (0 when they never do).
std::uint32_t first_parting(Battle fast, std::uint32_t ticks, std::uint64_t seed) {
  Battle plain = fast;
  plain.state->scratch.pass16402.index.grouping_off = true;
  Stream rng{seed};
  for (std::uint32_t k = 0; k < ticks && !fast.state->outcome; ++k) {
    const std::vector<HostCommand> cmds =
        seed != 0 && k % 10 == 0 ? plays(fast, rng) : std::vector<HostCommand>{};
    const bool a = step(fast, cmds, 1).rows.ok(), b = step(plain, cmds, 1).rows.ok();
    if (a != b || hash_state(*fast.state, false) != hash_state(*plain.state, false))
      return fast.state->tick;
  }
  return 0;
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
