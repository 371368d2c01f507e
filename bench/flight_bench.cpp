// The flight step per projectile in flight: homing shots, piercing straight shots that test for
// hits every tick, and splash shots that land, on a board of 40 units in the middle of the
// shipped arena. Reports the shots stepped per second.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine_support.hpp"
#include "state/engine.hpp"
#include "state/phases/flight.hpp"

namespace flight_bench {

namespace {

using namespace skirmosim;
using namespace skirmosim::state;

// volley() finds its targets by counting back this many rows from the end of the entity table, so
// these units must be the last ones spawned there.
constexpr int UNITS = 40;

BattleState board() {
  Battle b =
      build_battle(engine_test::build_args(std::vector<std::string>{"Knight"})).battle.value();
  if (!reset(b, engine_test::same_decks(5, {0})).ok()) fault("the bench battle does not reset");
  // The state is copied out, so it outlives the battle object it was built in.
  BattleState s = *b.state;
  Rng rng = Rng::seeded(9);
  for (int k = 0; k < UNITS; ++k) {
    NewEntity e;
    e.team = k % 2 ? Team::Red : Team::Blue;
    e.pos = {108000 + static_cast<std::int32_t>(rng.below(108000)),
             216000 + static_cast<std::int32_t>(rng.below(144000))};
    e.hp = 1000;
    e.radius = 5000 + static_cast<std::int32_t>(rng.below(4000));
    s.ents.spawn(e);
  }
  // The units went straight into the entity table, so the spatial index is rebuilt before a flight
  // step can use it.
  s.spatial.rebuild(s.ents);
  return s;
}

enum Kind { Homing = 0, Piercing = 1, Splash = 2 };

std::vector<Projectile> volley(const BattleState& s, Kind kind, int n) {
  std::vector<Projectile> out;
  const std::uint32_t first = static_cast<std::uint32_t>(s.ents.len()) - UNITS;
  for (int k = 0; k < n; ++k) {
    // Targets go round the 40 units: of 100 shots, the first 20 units get three each and the
    // others two.
    const std::uint32_t t = first + static_cast<std::uint32_t>(k % UNITS);
    Projectile p;
    p.team = s.ents.team[t] == Team::Red ? Team::Blue : Team::Red;
    p.pos = {18000 + 18 * (k % 16000), p.team == Team::Blue ? 18000 : 558000};
    p.target = s.ents.id_of(t);
    p.aim = s.ents.pos[t];
    p.speed = kind == Splash ? 18000 : 900;
    p.damage = 1;
    p.crown_pct = 100;
    p.hits_air = p.hits_ground = true;
    if (kind == Splash) p.splash = 18000;
    if (kind == Piercing) {
      // The aim is moved off the target to the far end of the shot's own column: shot 0 is Red, as
      // its target is Blue, and is aimed from (18000, 558000) at (18000, 18000).
      p.aim = {p.pos.x, p.team == Team::Blue ? 558000 : 18000};
      p.straight = Straight{};
      p.straight->origin = p.pos;
      p.straight->reach = 1800;
    }
    out.push_back(p);
  }
  return out;
}

void BM_FlightStep(benchmark::State& state) {
  BattleState s = board();
  const Kind kind = static_cast<Kind>(state.range(0));
  const int n = static_cast<int>(state.range(1));
  const std::vector<Projectile> start = volley(s, kind, n);
  std::vector<combat::AreaRelease> areas;
  std::vector<combat::UnitRelease> units;
  std::vector<std::uint32_t> scratch;
  combat::HopList hops;
  combat::Flight f{s, {}, scratch, areas, units, hops};
  std::int64_t stepped = 0;
  int passes = 0;
  s.projectiles = start;
  for (auto _ : state) {
    // The volley is put back, outside the timing, when no shot is left or on the 400th pass, so
    // shots that stay in flight are renewed too.
    if (s.projectiles.empty() || ++passes == 400) {
      state.PauseTiming();
      s.projectiles = start;
      s.dmg.hits.clear();
      s.effects = {};
      passes = 0;
      state.ResumeTiming();
    }
    // Counted before the step, since a step can take shots off the list.
    stepped += static_cast<std::int64_t>(s.projectiles.size());
    combat::step_projectiles(f);
    // The hits are dropped, not applied, so they do not pile up from step to step.
    s.dmg.hits.clear();
    benchmark::DoNotOptimize(s.projectiles.data());
  }
  state.counters["shots_per_s"] =
      benchmark::Counter(static_cast<double>(stepped), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FlightStep)
    ->ArgNames({"kind", "shots"})
    ->Args({Homing, 100})
    ->Args({Piercing, 100})
    ->Args({Splash, 100});

}  // namespace

}  // namespace flight_bench
