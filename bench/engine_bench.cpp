// What a host pays per environment: building a battle object on the compiled-in tables (every
// playable card, and none), and starting a battle on it.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

#include "engine_support.hpp"
#include "state/engine.hpp"

namespace engine_bench {

namespace {

using namespace skirmosim;
using namespace skirmosim::state;

using engine_test::build_args;

void BM_BuildEveryCard(benchmark::State& state) {
  for (auto _ : state) {
    Built b = build_battle(build_args(std::nullopt));
    benchmark::DoNotOptimize(b);
  }
}
BENCHMARK(BM_BuildEveryCard)->Unit(benchmark::kMicrosecond);

void BM_BuildTowersOnly(benchmark::State& state) {
  for (auto _ : state) {
    Built b = build_battle(build_args(std::vector<std::string>{}));
    benchmark::DoNotOptimize(b);
  }
}
BENCHMARK(BM_BuildTowersOnly)->Unit(benchmark::kMicrosecond);

void BM_ResetEightCardDecks(benchmark::State& state) {
  Battle b = build_battle(build_args(std::nullopt)).battle.value();
  const ResetArgs r = engine_test::same_decks(1, {0, 1, 2, 3, 4, 5, 6, 7});
  for (auto _ : state) {
    if (!reset(b, r).ok()) {
      state.SkipWithError("the reset is refused");
      return;
    }
    benchmark::DoNotOptimize(b.state);
  }
}
BENCHMARK(BM_ResetEightCardDecks)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace engine_bench
