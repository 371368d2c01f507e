// Whole matches stepped tick by tick through the front door on the compiled-in card table: an
// idle board (crown towers only) and one with a few dozen units put down by plays. Reports ticks
// per second.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_battle.hpp"
#include "engine_support.hpp"
#include "state/engine.hpp"

namespace battle_bench {

namespace {

using namespace skirmosim;
using namespace skirmosim::state;

constexpr std::uint32_t MATCH_TICKS = 3600;

void BM_IdleMatch(benchmark::State& state) {
  const Battle start = bench::started();
  std::int64_t ticks = 0;
  for (auto _ : state) {
    Battle b = start;
    (void)step(b, {}, MATCH_TICKS);
    ticks += b.state->tick;
    benchmark::DoNotOptimize(b.state->players[0].mana);
  }
  state.counters["ticks_per_s"] =
      benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_IdleMatch)->Unit(benchmark::kMillisecond);

// Both sides play a card from each of their hand slots in turn, one tick apart, until some three
// dozen units stand on the board; then the match runs out.
void BM_BusyMatch(benchmark::State& state) {
  const Battle start = bench::started();
  std::int64_t ticks = 0;
  std::size_t units = 0;
  std::vector<HostCommand> plays(2);
  for (auto _ : state) {
    Battle b = start;
    BattleState& s = *b.state;
    std::int64_t slot = 0;
    while (s.tick < MATCH_TICKS && !s.outcome) {
      plays.clear();
      if (s.ents.len() < 42) {
        const std::int32_t x = 40000 + static_cast<std::int32_t>(slot % 4) * 60000;
        for (std::uint8_t team = 0; team < 2; ++team) {
          const Vec2 p = s.config.arena.from_frame(team == 1, Vec2{x, 150000});
          plays.push_back(HostCommand{team, slot % 4, p.x, p.y});
        }
        ++slot;
      }
      (void)step(b, plays, 1);
    }
    ticks += s.tick;
    units = s.ents.len();
  }
  state.counters["ticks_per_s"] =
      benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
  state.counters["entities"] = static_cast<double>(units);
}
BENCHMARK(BM_BusyMatch)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// n knights, half a side, spread over the three lanes of their own half, walking from the first
// tick; the battle restarts before they reach the towers so that every timed tick walks them.
Battle walkers(std::size_t n) {
  Battle b = build_battle(engine_test::build_args(std::vector<std::string>{
                              "Knight", "Archer", "Goblins", "Barbarians"}))
                 .battle.value();
  ResetArgs r = engine_test::walkers_of(0, {0, 1, 2, 3}, n);
  if (!reset(b, r).ok()) fault("the walking bench battle does not reset");
  return b;
}

constexpr std::uint32_t WALK_TICKS = 120;  // before the first walkers come in range

// The Path and Move phases alone, per tick.
void BM_WalkPhases(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const Battle start = walkers(n);
  BattleState s = *start.state;
  std::uint32_t t = 0;
  for (auto _ : state) {
    if (t++ == WALK_TICKS) {
      state.PauseTiming();
      s = *start.state;
      t = 0;
      state.ResumeTiming();
    }
    s.phase_path();
    s.phase_move();
    benchmark::DoNotOptimize(s.ents.pos.data());
  }
  state.counters["units"] = static_cast<double>(n);
  state.counters["ns_per_unit"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}
BENCHMARK(BM_WalkPhases)->Arg(40)->Arg(100)->Unit(benchmark::kMicrosecond);

// Whole ticks of a board of walkers.
void BM_WalkingTicks(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const Battle start = walkers(n);
  std::int64_t ticks = 0;
  for (auto _ : state) {
    Battle b = start;
    (void)step(b, {}, WALK_TICKS);
    ticks += WALK_TICKS;
    benchmark::DoNotOptimize(b.state->ents.pos.data());
  }
  state.counters["ticks_per_s"] =
      benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WalkingTicks)->Arg(40)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace battle_bench
