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

}  // namespace engine_test
