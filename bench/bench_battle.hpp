#pragma once
// The battle the benchmarks start from: four cards on the compiled-in table, reset.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/fault.hpp"
#include "engine_support.hpp"
#include "state/engine.hpp"

namespace bench {

inline skirmosim::state::Battle started() {
  using namespace skirmosim::state;
  Battle b = build_battle(engine_test::build_args(std::vector<std::string>{
                              "Knight", "Archer", "Goblins", "Barbarians"}))
                 .battle.value();
  if (!reset(b, engine_test::same_decks(3, {0, 1, 2, 3})).ok())
    skirmosim::fault("the bench battle does not reset");
  return b;
}

// Steps a fresh copy of `start` for `ticks` ticks each iteration and reports ticks per second.
inline void step_copies(benchmark::State& state, const skirmosim::state::Battle& start,
                        std::uint32_t ticks) {
  std::int64_t total = 0;
  for (auto _ : state) {
    skirmosim::state::Battle b = start;
    (void)skirmosim::state::step(b, {}, ticks);
    total += ticks;
    benchmark::DoNotOptimize(b.state->tick);
  }
  state.counters["ticks_per_s"] =
      benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
}

}  // namespace bench
