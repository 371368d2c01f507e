// The spatial hash is rebuilt several times a tick and queried many times per unit: a board of
// 100 entities spread over the shipped arena size.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/entity.hpp"
#include "core/lib.hpp"

namespace spatial_bench {

namespace {

using namespace skirmosim;

constexpr std::int32_t W = 324000, H = 576000;

Entities board(int n) {
  Entities e;
  Rng rng = Rng::seeded(11);
  for (int k = 0; k < n; ++k) {
    NewEntity ne;
    ne.team = k % 2 ? Team::Red : Team::Blue;
    ne.pos = {static_cast<std::int32_t>(rng.below(W)), static_cast<std::int32_t>(rng.below(H))};
    ne.radius = 500 + static_cast<std::int32_t>(rng.below(9000));
    e.spawn(ne);
  }
  return e;
}

void BM_Rebuild(benchmark::State& state) {
  const Entities e = board(static_cast<int>(state.range(0)));
  SpatialHash hash(W, H, 18000);
  for (auto _ : state) {
    hash.rebuild(e);
    benchmark::DoNotOptimize(hash.items.data());
  }
}
BENCHMARK(BM_Rebuild)->Arg(100);

// Queries around each entity in turn, at a sight-like radius (5.5 tiles plus the largest body).
void BM_RadiusQuery(benchmark::State& state) {
  const Entities e = board(100);
  SpatialHash hash(W, H, 18000);
  hash.rebuild(e);
  const std::int32_t r = static_cast<std::int32_t>(state.range(0));
  std::vector<std::uint32_t> out;
  std::uint32_t i = 0;
  std::size_t hits = 0;
  for (auto _ : state) {
    const Vec2 c = e.pos[i];
    hash.neighbours_within(e.pos, c.x, c.y, r + hash.max_radius, out);
    hits += out.size();
    benchmark::DoNotOptimize(out.data());
    i = (i + 1) % 100;
  }
  state.counters["hits_per_query"] =
      benchmark::Counter(static_cast<double>(hits), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RadiusQuery)->Arg(18000)->Arg(99000)->Arg(180000);

}  // namespace

}  // namespace spatial_bench
