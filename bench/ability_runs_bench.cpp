// What the hero-ability runs cost: the Path phase's chain, spin and warp passes and the spin strike
// step with a pick due in every run, on a board of 40 troops; and a whole tick of that board with
// two chains, two spins and two warps running beside the same tick without them.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_battle.hpp"
#include "engine_support.hpp"
#include "state/engine.hpp"
#include "state/mechanics/dash_chains.hpp"
#include "state/mechanics/spin_chains.hpp"
#include "state/mechanics/warp_strikes.hpp"

namespace ability_runs_bench {

namespace {

using namespace skirmosim;
using namespace skirmosim::state;

// Fills a board with 40 units, hands six of them a run in progress, and times the code that
// advances those runs. crowd looks up a hero row for each run kind by its ability effect, so no
// hero is named here, and returns the unit indices by role. seed_runs turns those indices into
// entries in the battle's three run lists, so it needs a crowd already on the board. One benchmark
// then calls the run passes directly, reseeding before each round; the other two tick the whole
// battle from a saved copy, with or without the runs.
template <class T>
std::optional<std::uint16_t> row_with(const BattleState& s) {
  for (std::size_t r = 0; r < s.cards().rows.size(); ++r) {
    const auto& a = s.row(static_cast<std::uint16_t>(r)).ability;
    if (a && a->effect.is<T>()) return static_cast<std::uint16_t>(r);
  }
  return std::nullopt;
}

// Clears the deploy time left and lifts hitpoints and their maximum together to a million, so the
// unit starts deployed with far more health than its card gives. The returned index is what crowd
// sorts into its lists.
std::uint32_t put(BattleState& s, Team team, std::uint16_t row, Vec2 p) {
  const EntityId id = s.spawn_with(team, row, 11, p.x, p.y, EntityKind::Troop, false).value();
  s.ents.deploy_ms[id.index] = 0;
  s.ents.hp[id.index] = s.ents.max_hp[id.index] = 1'000'000;
  return id.index;
}

// Holds entity indices, not ids; seed_runs asks for the current id of each when it fills a run.
struct Heroes {
  std::vector<std::uint32_t> chain, spin, warp;
  std::vector<std::uint32_t> enemies;
};

// 34 knights and six heroes (two of each run kind) in the middle of the board.
std::optional<Heroes> crowd(BattleState& s) {
  const auto chain = row_with<card::AbilityEffect::DashChain>(s);
  const auto spin = row_with<card::AbilityEffect::SpinChain>(s);
  const auto warp = row_with<card::AbilityEffect::Warp>(s);
  const auto knight = s.cards().index("Knight");
  if (!chain || !spin || !warp || !knight) return std::nullopt;
  Heroes h;
  for (std::int32_t i = 0; i < 40; ++i) {
    const Team t = i % 2 == 0 ? Team::Blue : Team::Red;
    // Eight columns and five rows, 24,000 apart: unit 13 stands at x = 60000 + 5 * 24000 = 180000
    // and y = 180000 + 24000 = 204000.
    const Vec2 p{60000 + (i % 8) * 24000, 180000 + (i / 8) * 24000};
    std::uint16_t row = *knight;
    std::vector<std::uint32_t>* list = nullptr;
    // Blue has the even numbers, so below 12 it gets six heroes: 0 and 2 chain, 4 and 6 spin, 8
    // and 10 warp.
    if (t == Team::Blue && i < 12) {
      row = i < 4 ? *chain : i < 8 ? *spin : *warp;
      list = i < 4 ? &h.chain : i < 8 ? &h.spin : &h.warp;
    }
    const std::uint32_t u = put(s, t, row, p);
    if (list) list->push_back(u);
    if (t == Team::Red) h.enemies.push_back(u);
  }
  // The units were placed after the battle was reset, so the spatial index is rebuilt once they
  // all stand.
  s.spatial.rebuild(s.ents);
  return h;
}

// Empties the lists first, so repeated calls leave two runs of each kind rather than piling them
// up.
void seed_runs(BattleState& s, const Heroes& h) {
  s.chains.clear();
  s.spins.clear();
  s.warps.runs.clear();
  for (const std::uint32_t u : h.chain) {
    ChainRun r;
    r.id = s.ents.id_of(u);
    r.phase = ChainPhase::Landed;
    r.left = 3;
    s.chains.push_back(r);
  }
  for (const std::uint32_t u : h.spin) {
    SpinRun r;
    r.id = s.ents.id_of(u);
    r.began = s.tick;
    r.chaining = true;
    r.left = 3;
    s.spins.push_back(r);
  }
  for (std::size_t k = 0; k < h.warp.size(); ++k) {
    WarpRun w;
    w.id = s.ents.id_of(h.warp[k]);
    // Pairs the k-th warp hero with the k-th red unit, so there must be at least as many enemies
    // as warp heroes; crowd gives 20 against two.
    w.target = s.ents.id_of(h.enemies[k]);
    s.warps.runs.push_back(w);
  }
}

void BM_RunPassesWithPicksDue(benchmark::State& state) {
  Battle b = bench::started();
  BattleState& s = *b.state;
  const auto h = crowd(s);
  if (!h) return state.SkipWithError("no hero rows of these kinds in the card table");
  s.tick = 100;
  for (auto _ : state) {
    // Reseeding restores only the run lists, and its small cost is part of the timed round.
    seed_runs(s, *h);
    chain_pass(s, s.chains, s.hero_units);
    spin_seek(s, s.spins);
    warp_pass(s, s.warps);
    spin_runs(s, s.spins);
    benchmark::DoNotOptimize(s.ents.target.data());
  }
}
BENCHMARK(BM_RunPassesWithPicksDue)->Unit(benchmark::kMicrosecond);

void tick_crowd(benchmark::State& state, bool runs) {
  Battle b = bench::started();
  BattleState& s = *b.state;
  const auto h = crowd(s);
  if (!h) return state.SkipWithError("no hero rows of these kinds in the card table");
  if (runs) seed_runs(s, *h);
  // Copied after seeding, so going back to it brings the runs back as well.
  const BattleState start = s;
  std::int32_t ticks = 0;
  for (auto _ : state) {
    // True on the first iteration and on every fortieth after it, so a stretch of ticks is at most
    // 40 long; the copy back is kept off the clock.
    if (ticks++ % 40 == 0) {
      state.PauseTiming();
      s = start;
      state.ResumeTiming();
    }
    s.tick_once();
  }
}
void BM_TickWithRuns(benchmark::State& state) { tick_crowd(state, true); }
void BM_TickWithoutRuns(benchmark::State& state) { tick_crowd(state, false); }
BENCHMARK(BM_TickWithRuns)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickWithoutRuns)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace ability_runs_bench
