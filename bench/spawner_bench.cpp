// A whole match with four spawner buildings emitting on the compiled-in card table: two a side,
// put down again as they expire, elixir kept full. Reports ticks per second and the peak number
// of units on the board.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/fault.hpp"
#include "engine_support.hpp"
#include "state/engine.hpp"

namespace spawner_bench {

namespace {

using namespace skirmosim;
using namespace skirmosim::state;

// Times whole matches, each starting from a copy of one battle that was reset beforehand. A match
// advances one tick at a time until this tick or an outcome. Before each step the live entities
// are scanned, for the peak and to decide whether both sides should play another building. Ticks
// add up over all matches for the rate, while the peak is the highest seen in any of them.
constexpr std::uint32_t MATCH_TICKS = 3600;

void BM_SpawnerMatch(benchmark::State& state) {
  Battle start = build_battle(engine_test::build_args(std::vector<std::string>{
                                  "Tombstone", "BarbarianHut", "GoblinPartyHut", "FirespiritHut"}))
                     .battle.value();
  ResetArgs r = engine_test::same_decks(3, {0, 1, 2, 3});
  r.start_tick = 100;
  if (!reset(start, r).ok()) fault("the spawner bench battle does not reset");
  std::int64_t ticks = 0;
  std::size_t peak = 0;
  std::vector<HostCommand> plays;
  for (auto _ : state) {
    // The copy leaves the reset battle ready for the next iteration, and its cost is timed too.
    Battle b = start;
    BattleState& s = *b.state;
    std::int64_t slot = 0;
    while (s.tick < MATCH_TICKS && !s.outcome) {
      plays.clear();
      std::size_t buildings = 0, units = 0;
      for (std::uint32_t i : s.ents.live_indices()) {
        // Counts each live entity, buildings included, so the peak is not troops alone.
        ++units;
        buildings += s.ents.kind[i] == EntityKind::Building && s.row(s.ents.card[i]).spawner;
        buildings += s.ents.kind[i] == EntityKind::Building && s.row(s.ents.card[i]).life_state;
      }
      peak = std::max(peak, units);
      if (buildings < 4) {
        for (std::uint8_t team = 0; team < 2; ++team) {
          // Elixir is stored in units of mana_unit, so the maximum is scaled before it is written.
          s.players[team].mana = std::int64_t{s.config.calib.max_mana} * s.mana_unit;
          // Even slots give x 60000 and odd ones 260000; slot 5 plays hand slot 1 at 260000.
          const std::int32_t x = 60000 + static_cast<std::int32_t>(slot % 2) * 200000;
          const Vec2 p = s.config.arena.from_frame(team == 1, Vec2{x, 120000});
          plays.push_back(HostCommand{team, slot % 4, p.x, p.y});
        }
        // Advances after both teams, so they share the hand slot and column on a given tick.
        ++slot;
      }
      (void)step(b, plays, 1);
    }
    // The clock starts at 100, so a match that runs to the limit adds 3500 ticks.
    ticks += s.tick - r.start_tick;
  }
  state.counters["ticks_per_s"] =
      benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
  state.counters["peak_units"] = static_cast<double>(peak);
}
BENCHMARK(BM_SpawnerMatch)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace spawner_bench
