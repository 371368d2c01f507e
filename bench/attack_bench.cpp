// The Attack phase with 40 units in contact on the compiled-in card table: two lines of twenty
// facing each other, each unit aimed at the one across. Melee lines and archer lines; reports the
// cost per unit per tick.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_battle.hpp"
#include "engine_support.hpp"
#include "state/battle_state.hpp"
#include "state/engine.hpp"

namespace attack_bench {

namespace {

using namespace skirmosim;
using namespace skirmosim::state;

// Times the Attack phase by itself on two facing lines of units with their targets already set.
// lines builds the board from one card; attack_phase then calls the phase over and over on that
// same board, doing by hand what it needs between rounds: emptying the lists the phase fills and
// moving the tick on. The two benchmarks differ only in the card they name.
constexpr std::int32_t PER_SIDE = 20;

// Stops with a fault if the card table lacks the unit. Both lines use the same card, so one radius
// and one range serve for both sides.
BattleState lines(const char* unit) {
  Battle b = bench::started();
  BattleState s = std::move(*b.state);
  const auto row = s.cards().index(unit);
  if (!row) fault("the bench unit is not in the card table");
  const card::CardDef& def = s.row(*row);
  std::vector<std::uint32_t> blue, red;
  for (std::int32_t k = 0; k < PER_SIDE; ++k) {
    for (const Team t : {Team::Blue, Team::Red}) {
      NewEntity e;
      e.team = t;
      e.card = *row;
      e.level = 11;
      e.hp = 1'000'000;
      e.damage = def.damage;
      e.radius = def.collision_radius;
      // The centres lie the range plus both radii apart, which leaves exactly the range between
      // the two edges. Along x the last pair stands at 9000 + 19 * 27000 = 522000.
      e.pos = {9000 + k * 27000, t == Team::Blue ? 250000 : 250000 + def.range + 2 * e.radius};
      const std::uint32_t i = s.ents.spawn(e).index;
      s.ents.max_hp[i] = e.hp;
      (t == Team::Blue ? blue : red).push_back(i);
    }
  }
  // Targets are ids, so they can be set only once both units of a pair have been spawned.
  for (std::int32_t k = 0; k < PER_SIDE; ++k) {
    s.ents.target[blue[k]] = s.ents.id_of(red[k]);
    s.ents.target[red[k]] = s.ents.id_of(blue[k]);
  }
  s.spatial.rebuild(s.ents);
  return s;
}

void attack_phase(benchmark::State& state, const char* unit) {
  BattleState s = lines(unit);
  std::int64_t released = 0;
  for (auto _ : state) {
    s.phase_attack_for();
    // Hits and projectiles are added up together, so the same counter serves units that strike
    // directly and units that shoot.
    released += static_cast<std::int64_t>(s.dmg.hits.size() + s.projectiles.size());
    // Without the clearing, the lists would grow from round to round and the count above would
    // take in earlier ticks again.
    s.dmg.hits.clear();
    s.projectiles.clear();
    s.effects.knocks.clear();
    s.effects.buffs.clear();
    // Only one phase is run, not a whole tick, so the clock is advanced here.
    ++s.tick;
  }
  state.SetItemsProcessed(state.iterations() * 2 * PER_SIDE);
  state.counters["hits_per_tick"] =
      static_cast<double>(released) / static_cast<double>(state.iterations());
  // A rate of 40 unit-ticks per iteration, inverted, so it gives time per unit per tick instead of
  // units per second.
  state.counters["ns_per_unit_tick"] =
      benchmark::Counter(static_cast<double>(state.iterations() * 2 * PER_SIDE),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_AttackPhaseMelee(benchmark::State& state) { attack_phase(state, "Knight"); }
void BM_AttackPhaseArchers(benchmark::State& state) { attack_phase(state, "Archer"); }
BENCHMARK(BM_AttackPhaseMelee);
BENCHMARK(BM_AttackPhaseArchers);

}  // namespace

}  // namespace attack_bench
