// The tick in which N Magma Hounds fall and each puts down its six pups, which take their first
// step in that tick, one by one: N = 1,000, 2,000 and 4,000. Each iteration ticks a copy of the
// battle as it stands just before the deaths. Spread over the arena at one density, put down at
// 0 hitpoints, the hounds fall in the first tick, whose cost should grow as N does; at 1 hitpoint
// under one Arrows, their pups crowd the spell's area ever more densely, and each pup's contact
// scans meet more of the others.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/fault.hpp"
#include "engine_support.hpp"
#include "state/engine.hpp"

namespace death_tick_bench {

namespace {

using namespace skirmosim;
using namespace skirmosim::state;

std::size_t units(const BattleState& s) { return s.ents.len() - s.ents.free.size(); }

Battle battle(const ResetArgs& r) {
  Battle b = build_battle(engine_test::build_args(std::vector<std::string>{"Arrows", "MagmaHound"}))
                 .battle.value();
  if (!reset(b, r).ok()) fault("the death tick battle does not reset");
  return b;
}

ResetArgs hounds() {
  ResetArgs r = engine_test::same_decks(5, {0, 1});
  r.start_tick = 100;
  r.elixir_milli = std::vector<std::int64_t>{10000, 10000};
  return r;
}

// Red's hounds at 0 hitpoints, 6,000 subtiles apart in rows of 52 across the arena.
Battle spread(std::int32_t n) {
  ResetArgs r = hounds();
  for (std::int32_t k = 0; k < n; ++k)
    r.spawns.emplace_back(1, 1, 6000 + k % 52 * 6000, 57000 + k / 52 * 6000, 0);
  return battle(r);
}

// Red's hounds at 1 hitpoint in rows of 40 on its own half, Blue's Arrows on their middle; the
// battle ticked up to the tick whose deaths put the pups down.
Battle under_arrows(std::int32_t n) {
  ResetArgs r = hounds();
  for (std::int32_t k = 0; k < n; ++k)
    r.spawns.emplace_back(1, 1, 150000 + k % 40 * 100, 400000 + k / 40 * 50, 1);
  Battle b = battle(r);
  const std::vector<HostCommand> arrows{{0, 0, 152000, 400000 + n / 40 * 25}};
  if (!step(b, arrows, 0).rows.ok()) fault("the death tick's Arrows are refused");
  for (int t = 0; t < 100; ++t) {
    Battle next = b;
    (void)step(next, {}, 1);
    if (units(*next.state) >= units(*b.state) + static_cast<std::size_t>(n)) return b;
    b = std::move(next);
  }
  fault("the death tick battle never reaches its deaths");
}

// Out of line, so that an instruction count can be taken of it alone.
[[gnu::noinline]] void death_tick(Battle& b) { (void)step(b, {}, 1); }

void run(benchmark::State& state, const Battle& start) {
  std::size_t made = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Battle b = start;
    state.ResumeTiming();
    death_tick(b);
    made = units(*b.state) - units(*start.state);
    benchmark::DoNotOptimize(b.state->tick);
  }
  state.counters["units_made"] = static_cast<double>(made);
}

void BM_DeathTickSpread(benchmark::State& state) {
  run(state, spread(static_cast<std::int32_t>(state.range(0))));
}
void BM_DeathTickUnderArrows(benchmark::State& state) {
  run(state, under_arrows(static_cast<std::int32_t>(state.range(0))));
}
BENCHMARK(BM_DeathTickSpread)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeathTickUnderArrows)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace death_tick_bench
