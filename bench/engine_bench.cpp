// What a host pays per environment: building a battle object on the compiled-in tables (every
// playable card, and none), and starting a battle on it.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

#include "state/engine.hpp"

namespace {

using namespace skirmosim;
using namespace skirmosim::state;

BuildArgs args_of(std::optional<std::vector<std::string>> names) {
  BuildArgs a;
  a.card_names = std::move(names);
  a.slot_of_k = {{{0, 1, 2}, {0, 1, 2}}};
  return a;
}

void BM_BuildEveryCard(benchmark::State& state) {
  for (auto _ : state) {
    Built b = build_battle(args_of(std::nullopt));
    benchmark::DoNotOptimize(b);
  }
}
BENCHMARK(BM_BuildEveryCard)->Unit(benchmark::kMicrosecond);

void BM_BuildTowersOnly(benchmark::State& state) {
  for (auto _ : state) {
    Built b = build_battle(args_of(std::vector<std::string>{}));
    benchmark::DoNotOptimize(b);
  }
}
BENCHMARK(BM_BuildTowersOnly)->Unit(benchmark::kMicrosecond);

void BM_ResetEightCardDecks(benchmark::State& state) {
  Battle b = build_battle(args_of(std::nullopt)).battle.value();
  ResetArgs r;
  r.seed = 1;
  r.decks = {{0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 3, 4, 5, 6, 7}};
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
