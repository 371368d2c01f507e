// The state hash of an idle board (the six crown towers) and of one with 40 units besides, under
// the shipped calibration. Reports the bytes fed per call.
#include <benchmark/benchmark.h>

#include <memory>

#include "state/snapshot/state_hash.hpp"

namespace state_hash_bench {

namespace {

using namespace skirmosim;
using namespace skirmosim::state;

// Builds a battle state by hand, without the engine, and times hash_state on it. Fixed seeds make
// the board the same on each run, so timings and byte counts can be compared.
BattleState board(int units) {
  BattleState s;
  s.config.calib = Calib::shipped();
  auto db = std::make_shared<card::CardDb>();
  card::CardDef tower;
  tower.name = "Tower";
  tower.kind = card::CardKind::Building;
  (void)db->push(tower);
  // Pushed second, so its row is 1; the hands, the queues and the troop entities below refer to it
  // by that number.
  card::CardDef troop;
  troop.name = "Troop";
  troop.kind = card::CardKind::Troop;
  (void)db->push(troop);
  s.config.cards = db;
  s.rng = Rng::seeded(5);
  // A separate generator, so placing entities does not advance the one stored in the state.
  Rng place = Rng::seeded(9);
  s.players[0].hand = s.players[1].hand = {1, 1, 1, 1};
  s.players[0].queue = s.players[1].queue = {1, 1, 1, 1};
  for (int k = 0; k < 6 + units; ++k) {
    NewEntity e;
    e.team = k % 2 ? Team::Red : Team::Blue;
    e.kind = k < 6 ? EntityKind::PrincessTower : EntityKind::Troop;
    e.card = k < 6 ? 0 : 1;
    e.pos = {static_cast<std::int32_t>(place.below(324000)),
             static_cast<std::int32_t>(place.below(576000))};
    e.hp = 1000;
    const EntityId id = s.ents.spawn(e);
    // Troops get a two-point route straight to y 288000, half the board's height.
    if (k >= 6) s.ents.route[id.index] = {e.pos, Vec2{e.pos.x, 288000}};
  }
  // Sized after the spawns to hold one entry per entity, 46 with 40 units.
  s.lifetime_ms.resize(s.ents.len());
  s.lifetime_acc.resize(s.ents.len());
  return s;
}

void BM_StateHash(benchmark::State& state) {
  const BattleState s = board(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(hash_state(s, false));
  // Counted once after the loop, so it adds nothing to the timing.
  state.counters["bytes_fed"] = static_cast<double>(digest_state(s, false).bytes);
}
BENCHMARK(BM_StateHash)->Arg(0)->Arg(40)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace state_hash_bench
