// The cost of a tick with two heroes on the board, their abilities pressed and fired, beside the
// same battle with the plain cards in their place. Reports ticks per second.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_battle.hpp"
#include "core/fault.hpp"
#include "engine_support.hpp"
#include "state/engine.hpp"

namespace heroes_bench {

namespace {

using namespace skirmosim;
using namespace skirmosim::state;

constexpr std::uint32_t TICKS = 400;

// Blue's Knight and Valkyrie, put down as their hero forms (or as the plain cards) in front of
// Red's same pair; with `heroes` both abilities are pressed and fired.
Battle two_heroes(bool heroes) {
  const std::vector<std::string> names{"Knight", "Valkyrie", "Archer", "Giant"};
  Battle b = build_battle(engine_test::build_args(names)).battle.value();
  ResetArgs r = engine_test::same_decks(3, {0, 1, 2, 3});
  r.forms = std::vector<std::vector<std::uint8_t>>{{2, 2, 0, 0}, {}};
  r.start_tick = 100;
  if (!reset(b, r).ok()) fault("the hero bench battle does not reset");
  BattleState& s = *b.state;
  s.players[0].mana = 10 * s.mana_unit;
  const auto put = [&](const char* name, Team team, Vec2 at) {
    const auto row = s.cards().index(name);
    auto id = s.spawn_with(team, *row, s.config.card_level[team_index(team)], at.x, at.y,
                           EntityKind::Troop, true);
    if (!id.ok()) fault("the hero bench unit is refused");
    return id.value();
  };
  const char* knight = heroes ? "Knight_hero" : "Knight";
  const char* valkyrie = heroes ? "Valkyrie_hero" : "Valkyrie";
  const EntityId k = put(knight, Team::Blue, Vec2{81000, 250000});
  const EntityId v = put(valkyrie, Team::Blue, Vec2{243000, 250000});
  put("Knight", Team::Red, Vec2{81000, 330000});
  put("Valkyrie", Team::Red, Vec2{243000, 330000});
  s.spatial.rebuild(s.ents);
  if (heroes) {
    for (std::uint64_t button = 0; button < 2; ++button)
      if (!s.press_ability_button(Team::Blue, button).ok()) fault("the hero bench press");
    s.fire_ability(k);
    s.fire_ability(v);
  }
  return b;
}

void run(benchmark::State& state, bool heroes) {
  bench::step_copies(state, two_heroes(heroes), TICKS);
}

void BM_TwoHeroes(benchmark::State& state) { run(state, true); }
void BM_TwoPlainCards(benchmark::State& state) { run(state, false); }
BENCHMARK(BM_TwoHeroes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoPlainCards)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace heroes_bench
