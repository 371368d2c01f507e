// The Resolve phase on a crowded board: 40 knights and the six towers, 200 hits a tick spread
// over the knights; reports the cost per hit landed.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_battle.hpp"
#include "engine_support.hpp"
#include "state/battle_state.hpp"
#include "state/engine.hpp"

namespace resolve_bench {

namespace {

using namespace skirmosim;
using namespace skirmosim::state;

// Times phase_resolve on its own. A started battle's state is moved out, the knights are spawned
// straight into its entity store, and one prebuilt hit list is copied in before each call. The
// board is set up once, so damage carries over from one iteration to the next.
constexpr std::int32_t UNITS = 40;
constexpr std::int32_t HITS = 200;

void BM_ResolvePhase(benchmark::State& state) {
  Battle b = bench::started();
  BattleState s = std::move(*b.state);
  const auto row = s.cards().index("Knight");
  if (!row) fault("the bench unit is not in the card table");
  std::vector<EntityId> units;
  for (std::int32_t k = 0; k < UNITS; ++k) {
    NewEntity e;
    e.team = k % 2 ? Team::Red : Team::Blue;
    e.card = *row;
    e.level = 11;
    // A knight is listed for five hits of 1 to 5 damage per iteration, 25 points at most, so this
    // pool covers 80 million iterations.
    e.hp = 2'000'000'000;
    e.radius = s.row(*row).collision_radius;
    e.pos = {9000 + (k / 2) * 13500, 250000 + (k % 2) * 40000};
    const EntityId id = s.ents.spawn(e);
    s.ents.max_hp[id.index] = e.hp;
    units.push_back(id);
  }
  s.spatial.rebuild(s.ents);
  std::vector<Hit> hits;
  // 7 shares no factor with 40, so each run of 40 hits reaches each knight once: h = 0, 1, 6 gives
  // knights 0, 7, 2.
  for (std::int32_t h = 0; h < HITS; ++h)
    hits.push_back(Hit{units[static_cast<std::size_t>(h * 7 % UNITS)], 1 + h % 5, false, false});
  for (auto _ : state) {
    // This copy is inside the timed loop, so its cost is part of the reported figure.
    s.dmg.hits.assign(hits.begin(), hits.end());
    s.phase_resolve();
    benchmark::DoNotOptimize(s.ents.hp.data());
    ++s.tick;
  }
  state.SetItemsProcessed(state.iterations() * HITS);
  // The inverted rate is seconds per hit; the library prints it with a suffix, so 40n means 40
  // nanoseconds.
  state.counters["ns_per_hit"] =
      benchmark::Counter(static_cast<double>(state.iterations() * HITS),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ResolvePhase);

}  // namespace

}  // namespace resolve_bench
