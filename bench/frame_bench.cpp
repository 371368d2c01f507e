// What a host pays to read the board and to copy a battle: the frame text of a mid-battle state
// of 40 units and of the towers alone, and a battle saved by one object and loaded by another.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

#include "engine_support.hpp"
#include "state/engine.hpp"

namespace frame_bench {

namespace {

using namespace skirmosim;
using namespace skirmosim::state;

// The snapshot benchmark's board of 40 units (six towers and 34 troops spawned, 56 live rows
// once the groups are down) 40 ticks in, or the towers alone at the same tick.
Battle board(int troops) {
  Battle b = std::move(build_battle(engine_test::build_args(std::nullopt)).battle).value();
  ResetArgs r = engine_test::same_decks(9, {0, 1, 2, 3, 4, 5, 6, 7});
  r.start_tick = 100;
  for (int k = 0; k < troops; ++k) {
    const int team = k % 2;
    r.spawns.emplace_back(team, k % 8, 40000 + 7000 * (k / 2 % 10),
                          team ? 400000 + 9000 * (k / 20) : 170000 - 9000 * (k / 20), -1);
  }
  if (!reset(b, r).ok()) std::abort();
  step(b, {}, 40);
  return b;
}

void frames_of(benchmark::State& state, const Battle& b) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto text = frame(b);
    if (!text.ok()) std::abort();
    bytes = text.value().size();
    benchmark::DoNotOptimize(text);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  std::size_t live = 0;
  for (std::uint32_t i : b.state->ents.live_indices()) live += i < b.state->ents.len();
  state.counters["entities"] = static_cast<double>(live);
}

void BM_Frame40Units(benchmark::State& state) { frames_of(state, board(34)); }
BENCHMARK(BM_Frame40Units)->Unit(benchmark::kMicrosecond);

void BM_FrameTowersOnly(benchmark::State& state) { frames_of(state, board(0)); }
BENCHMARK(BM_FrameTowersOnly)->Unit(benchmark::kMicrosecond);

// A search's copy: one object saves its battle (the one its reset made) and another loads it.
void BM_CopyBetweenObjects(benchmark::State& state) {
  const Battle b = board(34);
  Battle c = board(0);
  for (auto _ : state) {
    if (!load(c, save(*b.state)).ok()) std::abort();
  }
}
BENCHMARK(BM_CopyBetweenObjects)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace frame_bench
