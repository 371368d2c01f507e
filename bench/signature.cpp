// The bench signature: a fixed set of battles (fighting crowds, walkers, random matches over the
// roster, plain and in evolved and hero forms), stepped to their ends on one core. Prints ticks
// per second of each set and one digest over the final state hashes; with --check <digest> it
// exits non-zero when the digest differs (the speed is reported, never judged).
// A second digest covers the sets added since the first was pinned (--check2).
// A set outside both digests is run only when named (--only stacked5000).
//   bench_signature [--check DIGEST] [--check2 DIGEST] [--only NAME]
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/fault.hpp"
#include "engine_support.hpp"
#include "state/engine.hpp"
#include "state/snapshot/state_hash.hpp"

namespace {

using namespace skirmosim;
using namespace skirmosim::state;

// splitmix64: the bench's own stream, the same on every platform.
struct Stream {
  std::uint64_t s;
  std::uint64_t next() {
    std::uint64_t z = (s += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  std::int64_t below(std::int64_t n) { return static_cast<std::int64_t>(next() % n); }
  bool coin() { return (next() >> 63) != 0; }
};

std::int64_t id_of(const Battle& b, const char* name) {
  for (std::size_t id = 0; id < b.catalogue_rows.size(); ++id)
    if (b.cards->row(b.catalogue_rows[id]).name == name) return static_cast<std::int64_t>(id);
  fault("a signature card is not in the catalogue");
}

Battle roster() { return build_battle(engine_test::build_args(std::nullopt)).battle.value(); }

// A battle object built with one strategy argument set to the given text.
Battle with_strategy(std::optional<std::string> BuildArgs::*argument, const char* text) {
  BuildArgs a = engine_test::build_args(std::nullopt);
  a.*argument = text;
  return build_battle(a).battle.value();
}

constexpr std::int32_t W = 324000, H = 576000;

// n Knights, sides alternating, in rows of `per_row` facing across the blue half: column i of a
// row at x0 + i * dx, Blue's rows from blue_y down and Red's from red_y up, dy apart.
struct Rows {
  std::int32_t per_row, x0, dx, blue_y, red_y, dy;
};

Battle knights_in_rows(Battle b, std::size_t n, const Rows& l, const char* name) {
  const std::int64_t knight = id_of(b, "Knight");
  ResetArgs r = engine_test::same_decks(5, {knight, knight, knight, knight});
  r.start_tick = 100;
  for (std::size_t k = 0; k < n; ++k) {
    const auto i = static_cast<std::int32_t>(k / 2);
    const std::int32_t x = l.x0 + (i % l.per_row) * l.dx;
    const std::int32_t row = i / l.per_row;
    const bool red = k % 2 == 1;
    const std::int32_t y = red ? l.red_y + row * l.dy : l.blue_y - row * l.dy;
    r.spawns.emplace_back(red ? 1 : 0, knight, x, y, -1);
  }
  if (const Status st = reset(b, r); !st.ok()) {
    std::fprintf(stderr, "%s\n", st.error().c_str());
    fault(std::string("the ") + name + " signature battle does not reset");
  }
  return b;
}

// n Knights in two facing rows, both sides in the blue half.
Battle fighters(std::size_t n) {
  return knights_in_rows(roster(), n, {16, 13500, 19000, 160000, 200000, 14000}, "fighting");
}

// n Knights, half a side, in facing rows of 17 across y = 195000 in the blue half, 15000 apart:
// all of them in melee from the first tick.
Battle melee(Battle b, std::size_t n) {
  return knights_in_rows(std::move(b), n, {17, 18000, 18000, 187500, 202500, 15000}, "melee");
}

// n Knights, sides alternating, all on one point in the blue half.
Battle stacked(std::size_t n) {
  return knights_in_rows(roster(), n, {1, 162000, 0, 195000, 195000, 0}, "stacked");
}

// n Knights, half a side, over the three lanes of their own half, walking from the first tick.
Battle walkers(std::size_t n) {
  Battle b = roster();
  const std::int64_t knight = id_of(b, "Knight");
  ResetArgs r = engine_test::walkers_of(knight, {knight, knight, knight, knight}, n);
  if (!reset(b, r).ok()) fault("the walking signature battle does not reset");
  return b;
}

// At most one command a side, each judged playable on the board as it stands.
std::vector<HostCommand> legal_plays(const Battle& b, Stream& rng) {
  std::vector<HostCommand> out;
  for (std::int64_t team = 0; team < 2; ++team) {
    if (rng.coin()) continue;
    std::vector<std::int64_t> presses;
    for (std::int64_t slot = 4; slot <= 6; ++slot)
      if (check_command(*b.state, team, slot, 0, 0) == 0) presses.push_back(slot);
    if (!presses.empty() && rng.coin()) {
      out.push_back(
          {team,
           presses[static_cast<std::size_t>(rng.below(static_cast<std::int64_t>(presses.size())))],
           0, 0});
      continue;
    }
    for (int k = 0; k < 6; ++k) {
      const HostCommand c{team, rng.below(4), static_cast<std::int32_t>(rng.below(W)),
                          static_cast<std::int32_t>(rng.below(H))};
      if (check_command(*b.state, c.team, c.slot, c.x, c.y) == 0) {
        out.push_back(c);
        break;
      }
    }
  }
  return out;
}

constexpr std::uint32_t MATCH_CAP = 9000;  // ticks: a match runs out well before

// A random match: random decks over the roster (or the given deck and forms on both sides),
// random legal plays every 30 ticks to the end.
Battle match(std::uint64_t seed, const std::vector<const char*>& deck,
             const std::vector<std::uint8_t>& forms) {
  Battle b = roster();
  Stream rng{seed};
  ResetArgs r;
  r.seed = seed;
  r.shuffle = 1;
  r.start_tick = 100;
  if (deck.empty()) {
    const auto n = static_cast<std::int64_t>(b.catalogue_rows.size());
    for (int side = 0; side < 2; ++side) {
      std::vector<std::int64_t> d;
      while (d.size() < 8) {
        const std::int64_t id = rng.below(n);
        if (std::find(d.begin(), d.end(), id) == d.end()) d.push_back(id);
      }
      r.decks.push_back(d);
    }
  } else {
    std::vector<std::int64_t> d;
    for (const char* name : deck) d.push_back(id_of(b, name));
    r.decks = {d, d};
    r.forms = std::vector<std::vector<std::uint8_t>>{forms, forms};
  }
  if (!reset(b, r).ok()) fault("a random signature match does not reset");
  while (!b.state->outcome && b.state->tick < MATCH_CAP) {
    const auto plays = legal_plays(b, rng);
    if (!step(b, plays, 30).rows.ok()) fault("a signature step is refused");
  }
  return b;
}

struct Set {
  const char* name;
  std::uint64_t ticks = 0;
  double seconds = 0;
};

double cpu_now() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::uint64_t mix(std::uint64_t digest, std::uint64_t h) {
  return (digest ^ h) * 0x100000001b3ull + 0x9e3779b97f4a7c15ull;
}

}  // namespace

int main(int argc, char** argv) {
  const char* check = nullptr;
  const char* check2 = nullptr;
  const char* only = nullptr;
  for (int k = 1; k < argc; ++k) {
    if (std::strcmp(argv[k], "--check") == 0 && k + 1 < argc) {
      check = argv[++k];
    } else if (std::strcmp(argv[k], "--check2") == 0 && k + 1 < argc) {
      check2 = argv[++k];
    } else if (std::strcmp(argv[k], "--only") == 0 && k + 1 < argc) {
      only = argv[++k];
    } else {
      std::fprintf(stderr, "usage: %s [--check DIGEST] [--check2 DIGEST] [--only NAME]\n", argv[0]);
      return 2;
    }
  }
  std::uint64_t digest = 0xcbf29ce484222325ull;
  std::vector<Set> sets;
  const auto run = [&](const char* name, int rounds, auto&& make, std::uint32_t ticks) {
    if (only && std::strcmp(only, name) != 0) return;
    Set set{name};
    for (int k = 0; k < rounds; ++k) {
      Battle b = make(k);
      const std::uint32_t t0 = b.state->tick;
      const double began = cpu_now();
      if (ticks != 0 && !step(b, {}, ticks).rows.ok()) fault("a signature step is refused");
      set.seconds += cpu_now() - began;
      set.ticks += b.state->tick - t0;
      digest = mix(digest, hash_state(*b.state, false));
    }
    sets.push_back(set);
  };
  run("idle", 1, [](int) { return fighters(0); }, 20000);
  run("fight40", 4, [](int) { return fighters(40); }, 1500);
  run("fight160", 1, [](int) { return fighters(160); }, 1500);
  run("walk40", 40, [](int) { return walkers(40); }, 120);
  // Whole matches: the time is taken around the match, plays included.
  const auto matches = [&](const char* name, int rounds, const std::vector<const char*>& deck,
                           const std::vector<std::uint8_t>& forms) {
    if (only && std::strcmp(only, name) != 0) return;
    Set set{name};
    for (int k = 0; k < rounds; ++k) {
      const double began = cpu_now();
      Battle b = match(static_cast<std::uint64_t>(k) + 1, deck, forms);
      set.seconds += cpu_now() - began;
      set.ticks += b.state->tick - 100;
      digest = mix(digest, hash_state(*b.state, false));
    }
    sets.push_back(set);
  };
  matches("roster", 12, {}, {});
  matches(
      "forms", 4,
      {"Barbarians", "Valkyrie", "Skeletons", "BattleRam", "Wizard", "Giant", "Bowler", "Balloon"},
      {1, 1, 1, 1, 2, 2, 2, 0});
  // The second digest: sets added after the first was pinned, so that it stays checkable. The
  // melee boards, then each accepted text of each strategy argument on them.
  const std::uint64_t first = digest;
  digest = 0xcbf29ce484222325ull;
  run("melee40", 4, [](int) { return melee(roster(), 40); }, 100);
  run("melee160", 1, [](int) { return melee(roster(), 160); }, 100);
  struct Option {
    const char* name;
    std::optional<std::string> BuildArgs::*argument;
    std::vector<const char*> texts;
  };
  const Option options[] = {
      {"path_search", &BuildArgs::path_search, {"client16402", "trace_fitted_astar"}},
      {"ground_y_clamp",
       &BuildArgs::ground_y_clamp,
       {"client16402_deploy_column_range", "deploy_column_range_own_frame", "none"}},
      {"ground_deploy_point", &BuildArgs::ground_deploy_point, {"client16402_one_unit", "none"}},
      {"death_spawn_pushback", &BuildArgs::death_spawn_pushback, {"not_read", "client_ring_slide"}},
      {"tap_snap", &BuildArgs::tap_snap, {"none", "client16402_tile_centre"}}};
  std::vector<std::string> names;  // the sets keep pointers into it
  names.reserve(64);
  for (const Option& o : options)
    for (const char* text : o.texts)
      for (const std::size_t n : {40u, 160u}) {
        names.push_back(std::string(o.name) + "=" + text + "/" + std::to_string(n));
        const auto make = [&o, text, n](int) { return melee(with_strategy(o.argument, text), n); };
        run(names.back().c_str(), n == 40 ? 4 : 1, make, 100);
      }
  const std::uint64_t second = digest;
  // Off both digests, and only when named: a board of units stacked on one point.
  if (only) run("stacked5000", 1, [](int) { return stacked(5000); }, 5);
  for (const Set& s : sets)
    std::printf("%10s: %10.0f ticks/s  %8.2f us/tick  (%llu ticks, %.3f s CPU)\n", s.name,
                static_cast<double>(s.ticks) / s.seconds,
                s.seconds * 1e6 / static_cast<double>(s.ticks),
                static_cast<unsigned long long>(s.ticks), s.seconds);
  char text[32], text2[32];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(first));
  std::snprintf(text2, sizeof text2, "%016llx", static_cast<unsigned long long>(second));
  std::printf("digest: %s\ndigest2: %s\n", text, text2);
  int status = 0;
  if (check && std::strcmp(check, text) != 0) {
    std::fprintf(stderr, "the signature digest %s differs from %s\n", text, check);
    status = 1;
  }
  if (check2 && std::strcmp(check2, text2) != 0) {
    std::fprintf(stderr, "the second signature digest %s differs from %s\n", text2, check2);
    status = 1;
  }
  return status;
}
