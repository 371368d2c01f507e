// What targeting costs: the Target phase per unit and tick with 40 units in contact, and the
// sight scan per unit on a board of 100 units, then with a fixed crowd in sight while the rest
// of the board grows (the cost should follow the units in sight, not all units).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_battle.hpp"
#include "engine_support.hpp"
#include "state/engine.hpp"
#include "state/target_context.hpp"
#include "target/target.hpp"

namespace target_bench {

namespace {

using namespace skirmosim;
using namespace skirmosim::state;

std::uint32_t put(BattleState& s, Team team, const char* card, Vec2 p) {
  const std::uint16_t row = *s.cards().index(card);
  const EntityId id = s.spawn_with(team, row, 11, p.x, p.y, EntityKind::Troop, false).value();
  s.ents.deploy_ms[id.index] = 0;
  return id.index;
}

void BM_TargetPhase40InContact(benchmark::State& state) {
  Battle b = bench::started();
  BattleState& s = *b.state;
  for (std::int32_t i = 0; i < 40; ++i) {
    const Team t = i % 2 == 0 ? Team::Blue : Team::Red;
    put(s, t, i % 4 < 2 ? "Knight" : "Archer",
        Vec2{120000 + (i % 8) * 12000, 260000 + (i / 8) * 12000});
  }
  for (auto _ : state) {
    s.phase_target_with(std::nullopt, s.projectiles.size());
    benchmark::DoNotOptimize(s.ents.target.data());
  }
  state.SetItemsProcessed(state.iterations() * 40);
}
BENCHMARK(BM_TargetPhase40InContact)->Unit(benchmark::kMicrosecond);

// 100 units spread over the middle of the arena: one scan for each.
void BM_ScanEachOf100(benchmark::State& state) {
  Battle b = bench::started();
  BattleState& s = *b.state;
  std::vector<std::uint32_t> units;
  for (std::int32_t i = 0; i < 100; ++i)
    units.push_back(put(s, i % 2 == 0 ? Team::Blue : Team::Red, "Knight",
                        Vec2{18000 + (i % 10) * 30000, 150000 + (i / 10) * 30000}));
  s.spatial.rebuild(s.ents);
  const target::TargetCtx ctx = target::context_of(s);
  std::vector<std::uint32_t> buf;
  for (auto _ : state)
    for (std::uint32_t u : units) benchmark::DoNotOptimize(target::scan(ctx, u, buf));
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_ScanEachOf100)->Unit(benchmark::kMicrosecond);

// One seeker with ten enemies in sight, and range(0) units in all.
void BM_ScanWithTenInSight(benchmark::State& state) {
  Battle b = bench::started();
  BattleState& s = *b.state;
  const std::uint32_t seeker = put(s, Team::Blue, "Archer", Vec2{162000, 288000});
  for (std::int32_t i = 0; i < 10; ++i)
    put(s, Team::Red, "Knight", Vec2{130000 + i * 7000, 300000});
  for (std::int64_t i = 11; i < state.range(0); ++i)
    put(s, Team::Red, "Knight",
        Vec2{static_cast<std::int32_t>(9000 + (i % 16) * 19000),
             static_cast<std::int32_t>(i % 2 == 0 ? 20000 + (i / 32) * 2000
                                                  : 480000 + (i / 32) * 2000)});
  s.spatial.rebuild(s.ents);
  const target::TargetCtx ctx = target::context_of(s);
  std::vector<std::uint32_t> buf;
  for (auto _ : state) benchmark::DoNotOptimize(target::scan(ctx, seeker, buf));
}
BENCHMARK(BM_ScanWithTenInSight)->Arg(100)->Arg(400)->Arg(1600)->Unit(benchmark::kNanosecond);

}  // namespace

}  // namespace target_bench
