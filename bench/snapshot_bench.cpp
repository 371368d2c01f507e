// Saving and loading a mid-battle state of 40 units (six towers and 34 troops a few seconds in):
// the document's size, and the time of each half.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

#include "engine_support.hpp"
#include "state/engine.hpp"
#include "state/snapshot/load.hpp"

namespace snapshot_bench {

namespace {

using namespace skirmosim;
using namespace skirmosim::state;

// Measures saving and loading on one battle that is built, reset with its troops and stepped
// before timing starts. Saving turns the state into a text document, and loading rebuilds a state
// from such a text using the battle's own card table. The round trip loads each document back into
// the battle it came from, so each pass saves what the last one restored. A refused reset or load
// aborts the run, so failures are not timed as results.
Battle mid_battle() {
  Battle b = std::move(build_battle(engine_test::build_args(std::nullopt)).battle).value();
  ResetArgs r = engine_test::same_decks(9, {0, 1, 2, 3, 4, 5, 6, 7});
  r.start_tick = 100;
  for (int k = 0; k < 34; ++k) {
    const int team = k % 2;
    // Pairs fill columns of ten, then start a new row further back: k = 23 is team 1, card 7, at x
    // 47000 and y 409000.
    r.spawns.emplace_back(team, k % 8, 40000 + 7000 * (k / 2 % 10),
                          team ? 400000 + 9000 * (k / 20) : 170000 - 9000 * (k / 20), -1);
  }
  if (!reset(b, r).ok()) std::abort();
  step(b, {}, 40);
  // An empty live range means there is nobody left to save, which would make the timings
  // meaningless.
  if (b.state->ents.live_indices().begin() == b.state->ents.live_indices().end()) std::abort();
  return b;
}

void BM_Save(benchmark::State& state) {
  const Battle b = mid_battle();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string doc = save(*b.state);
    bytes = doc.size();
    benchmark::DoNotOptimize(doc);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["entities"] = static_cast<double>(b.state->ents.len());
}
BENCHMARK(BM_Save)->Unit(benchmark::kMicrosecond);

void BM_Load(benchmark::State& state) {
  const Battle b = mid_battle();
  // Saved once before the loop, so only loading is timed.
  const std::string doc = save(*b.state);
  for (auto _ : state) {
    auto s = load_with(doc, b.cards, Arena::shipped());
    if (!s.ok()) std::abort();
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_Load)->Unit(benchmark::kMicrosecond);

void BM_SaveAndLoad(benchmark::State& state) {
  Battle b = mid_battle();
  for (auto _ : state) {
    if (!load(b, save(*b.state)).ok()) std::abort();
  }
}
BENCHMARK(BM_SaveAndLoad)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace snapshot_bench
