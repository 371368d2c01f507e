// The cost of a tick with evolved units whose attacks, first damage and low hitpoints act (rage,
// kill heal, freezing volley, attack areas, barrel drop), beside the same battle with the plain
// cards in their place. Reports ticks per second.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_battle.hpp"
#include "core/fault.hpp"
#include "engine_support.hpp"
#include "state/engine.hpp"

namespace evolved_hits_bench {

namespace {

using namespace skirmosim;
using namespace skirmosim::state;

constexpr std::uint32_t TICKS = 400;

const std::vector<std::string> CARDS{"Valkyrie",   "CourtGiant", "Princess",    "SkeletonBalloon",
                                     "Barbarians", "Ironclad",   "MinionHorde", "Bats"};

// Each side puts down the first four cards (Blue) or the last four (Red) across the bridge line,
// as their evolved rows or as the plain cards.
Battle fight(bool evolved) {
  Battle b = build_battle(engine_test::build_args(CARDS)).battle.value();
  ResetArgs r = engine_test::same_decks(3, {0, 1, 2, 3, 4, 5, 6, 7});
  r.start_tick = 100;
  if (!reset(b, r).ok()) fault("the evolved bench battle does not reset");
  BattleState& s = *b.state;
  const auto put = [&](const std::string& card, Team team, Vec2 at) {
    const auto row = s.cards().index(evolved ? card + "_EV1" : card);
    if (!row) fault("the evolved bench names a row the catalogue lacks");
    if (!s.spawn_with(team, *row, s.config.card_level[team_index(team)], at.x, at.y,
                      EntityKind::Troop, true)
             .ok())
      fault("the evolved bench unit is refused");
  };
  for (std::int32_t k = 0; k < 4; ++k) {
    const std::int32_t x = 60000 + 68000 * k;
    put(CARDS[k], Team::Blue, Vec2{x, 250000});
    put(CARDS[k + 4], Team::Red, Vec2{x, 330000});
  }
  s.spatial.rebuild(s.ents);
  return b;
}

void run(benchmark::State& state, bool evolved) {
  bench::step_copies(state, fight(evolved), TICKS);
}

void BM_EvolvedHitters(benchmark::State& state) { run(state, true); }
void BM_PlainHitters(benchmark::State& state) { run(state, false); }
BENCHMARK(BM_EvolvedHitters)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainHitters)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace evolved_hits_bench
