#pragma once
// The arguments of a battle object on the compiled-in tables and of its reset, shared by the
// front-door tests and the benchmarks (no test framework here).

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "state/engine.hpp"

namespace engine_test {

// The named cards (none: every playable card), towers in their own slots.
inline skirmosim::state::BuildArgs build_args(std::optional<std::vector<std::string>> names) {
  skirmosim::state::BuildArgs a;
  a.card_names = std::move(names);
  a.slot_of_k = {{{0, 1, 2}, {0, 1, 2}}};
  return a;
}

// A reset with the same deck of catalogue ids on both sides.
inline skirmosim::state::ResetArgs same_decks(std::uint64_t seed, std::vector<std::int64_t> deck) {
  skirmosim::state::ResetArgs r;
  r.seed = seed;
  r.decks = {deck, std::move(deck)};
  return r;
}

// n units of one row, sides alternating, spread over the three lanes of their own half from the
// start tick 100, so that they walk at each other from the first tick.
inline skirmosim::state::ResetArgs walkers_of(std::int64_t row, std::vector<std::int64_t> deck,
                                              std::size_t n) {
  skirmosim::state::ResetArgs r = same_decks(3, std::move(deck));
  r.start_tick = 100;
  const std::int32_t lanes[3] = {63000, 162000, 261000};
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t i = k / 2;
    const std::int32_t x = lanes[i % 3] + static_cast<std::int32_t>((i / 3) % 3) * 12000 - 12000;
    const std::int32_t y = 140000 + static_cast<std::int32_t>(i / 9) * 20000;
    const bool red = k % 2 == 1;
    r.spawns.emplace_back(red ? 1 : 0, row, red ? 324000 - x : x, red ? 576000 - y : y, -1);
  }
  return r;
}

}  // namespace engine_test
