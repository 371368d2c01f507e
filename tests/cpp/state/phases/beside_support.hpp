#pragma once
// Battles on the whole roster, random or packed in rows, stepped beside a copy that takes the
// plain way with the same plays: the check of every fast way a scratch switch turns off.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../../engine_support.hpp"
#include "core/fault.hpp"
#include "state/engine.hpp"
#include "state/snapshot/state_hash.hpp"

namespace beside_test {

using namespace skirmosim;
using namespace skirmosim::state;
using Overrides = std::vector<std::pair<std::string, std::string>>;

// splitmix64: the same on every platform.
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

// Every playable card, under the given laws and path search (none: the ledger's).
inline Battle roster(Overrides o = {}, std::optional<std::string> path_search = std::nullopt) {
  BuildArgs a = engine_test::build_args(std::nullopt);
  a.path_search = std::move(path_search);
  a.calibration_overrides = std::move(o);
  Built b = build_battle(std::move(a));
  if (!b.battle.ok()) fault("a side-by-side test battle does not build: " + b.battle.error());
  return std::move(*b.battle);
}

inline std::int64_t id_of(const Battle& b, const char* name) {
  for (std::size_t id = 0; id < b.catalogue_rows.size(); ++id)
    if (b.cards->row(b.catalogue_rows[id]).name == name) return static_cast<std::int64_t>(id);
  fault(std::string("a side-by-side test card is not in the catalogue: ") + name);
}

// A reset with two random decks of 8 from the seed; a pair the reset refuses is drawn again.
inline Battle random_match(Battle b, std::uint64_t seed) {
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

// n Knights, sides alternating, in rows of `per_row` facing across the blue half: column i of a
// row at x0 + i * dx, moved on by `shift` each row, Blue's rows from blue_y down and Red's from
// red_y up, dy apart.
struct Rows {
  std::int32_t per_row, x0, dx, blue_y, red_y, dy, shift = 0;
};

// The rows put down by the reset `r` (its decks and seed), past the opening lockout on plays.
inline Battle knights_in_rows(Battle b, std::size_t n, const Rows& l, ResetArgs r) {
  const std::int64_t knight = id_of(b, "Knight");
  r.start_tick = 100;
  for (std::size_t k = 0; k < n; ++k) {
    const auto i = static_cast<std::int32_t>(k / 2);
    const std::int32_t row = i / l.per_row, x = l.x0 + (i % l.per_row) * l.dx + row * l.shift;
    const bool red = k % 2 == 1;
    r.spawns.emplace_back(red ? 1 : 0, knight, x,
                          red ? l.red_y + row * l.dy : l.blue_y - row * l.dy, -1);
  }
  if (const Status st = reset(b, r); !st.ok())
    fault("a board of rows does not reset: " + st.error());
  return b;
}

// n Knights in facing rows across y = 195000 in Blue's half, every one in melee from the start:
// within a few dozen ticks nothing on the board moves.
inline Battle melee_rows(std::size_t n, Overrides o = {}) {
  Battle b = roster(std::move(o));
  const std::int64_t knight = id_of(b, "Knight");
  return knights_in_rows(
      std::move(b), n,
      {.per_row = 17, .x0 = 18000, .dx = 18000, .blue_y = 187500, .red_y = 202500, .dy = 15000},
      engine_test::same_decks(5, {knight, knight, knight, knight}));
}

// The first n live troops of the battle that `also` accepts, or fewer where there are no more.
inline std::vector<std::uint32_t> first_troops(
    const Battle& b, std::size_t n, const std::function<bool(std::uint32_t)>& also = {}) {
  const Entities& e = b.state->ents;
  std::vector<std::uint32_t> units;
  for (std::uint32_t i = 0; i < e.len() && units.size() < n; ++i)
    if (e.alive[i] && e.kind[i] == EntityKind::Troop && (!also || also(i))) units.push_back(i);
  return units;
}

// The first of them; the board's length when there is none.
inline std::uint32_t first_troop(const Battle& b,
                                 const std::function<bool(std::uint32_t)>& also = {}) {
  const std::vector<std::uint32_t> units = first_troops(b, 1, also);
  return units.empty() ? static_cast<std::uint32_t>(b.state->ents.len()) : units[0];
}

// A change made to a unit between two ticks, named.
using Touch = std::function<void(BattleState&, std::uint32_t)>;
using Touches = std::vector<std::pair<const char*, Touch>>;

// Each touch on a copy of `settled` and on a copy `plain` turns to the plain way: given to each
// of the units in turn, alike in both, after which the two tick `ticks` ticks hashing alike, and
// `alike`, when given, holds of them.
inline void touched_tick_alike(
    const Battle& settled, const std::vector<std::uint32_t>& units, const Touches& touches,
    int ticks, const std::function<void(Scratch&)>& plain,
    const std::function<bool(const Battle&, const Battle&)>& alike = {}) {
  for (const auto& [what, touch] : touches) {
    Battle fast = settled, slow = settled;
    plain(slow.state->scratch);
    for (const std::uint32_t u : units) {
      touch(*fast.state, u);
      touch(*slow.state, u);
      for (int k = 0; k < ticks; ++k) {
        step(fast, {}, 1);
        step(slow, {}, 1);
        ASSERT_EQ(hash_state(*fast.state, false), hash_state(*slow.state, false))
            << what << ", unit " << u << ", tick " << fast.state->tick;
        if (alike) {
          ASSERT_TRUE(alike(fast, slow)) << what << ", unit " << u << ", tick " << fast.state->tick;
        }
      }
    }
  }
}

// How often the sides play: every `every` ticks (0: never) each side tries up to `tries` random
// points and slots while a roll of 1 in `odds` comes up, and plays the first one judged playable
// on the board as it stands.
struct Rhythm {
  std::uint32_t every = 10;
  int tries = 6;
  std::int64_t odds = 4;
};

inline std::vector<HostCommand> plays(const Battle& b, Stream& rng, const Rhythm& rhythm) {
  std::vector<HostCommand> out;
  for (std::int64_t team = 0; team < 2; ++team)
    for (int k = 0; k < rhythm.tries && rng.below(rhythm.odds) == 0; ++k) {
      const HostCommand c{team, rng.below(4), static_cast<std::int32_t>(rng.below(W)),
                          static_cast<std::int32_t>(rng.below(H))};
      if (check_command(*b.state, c.team, c.slot, c.x, c.y) == 0) {
        out.push_back(c);
        break;
      }
    }
  return out;
}

// Ticks the battle and a copy whose scratch `plain` switches to the plain way beside it, with the
// same plays drawn from `rng`, and tells the first tick on which their hashes part (0 when they
// never do).
inline std::uint32_t first_parting(Battle fast, const std::function<void(Scratch&)>& plain,
                                   std::uint32_t ticks, Stream rng, const Rhythm& rhythm = {}) {
  Battle slow = fast;
  plain(slow.state->scratch);
  for (std::uint32_t k = 0; k < ticks && !fast.state->outcome; ++k) {
    const std::vector<HostCommand> cmds = rhythm.every != 0 && k % rhythm.every == 0
                                              ? plays(fast, rng, rhythm)
                                              : std::vector<HostCommand>{};
    const bool a = step(fast, cmds, 1).rows.ok(), b = step(slow, cmds, 1).rows.ok();
    if (a != b || hash_state(*fast.state, false) != hash_state(*slow.state, false))
      return fast.state->tick;
  }
  return 0;
}

}  // namespace beside_test
