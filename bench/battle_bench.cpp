// Whole matches stepped tick by tick: an idle board (crown towers only) and one with a few dozen
// units put down by plays. Reports ticks per second.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "state/battle_state.hpp"

namespace {

using namespace skirmosim;
using namespace skirmosim::state;
using card::CardDef;
using card::CardKind;

CardDef row(std::string name, CardKind kind, std::int32_t elixir, std::int32_t count) {
  CardDef d;
  d.name = std::move(name);
  d.kind = kind;
  d.elixir = elixir;
  d.rarity = "Common";
  d.hitpoints = 1000;
  d.damage = 100;
  d.collision_radius = 9000;
  d.speed = 60;
  d.deploy_time_ms = 1000;
  d.count = count;
  d.formation.summon_radius = 12600;
  return d;
}

struct Setup {
  std::shared_ptr<card::CardDb> db = std::make_shared<card::CardDb>();
  std::vector<std::uint16_t> playable;
  Calib calib = Calib::shipped();

  Setup() {
    db->rarities = {card::RarityRow{
        "Common", {110, 121, 133, 146, 160, 176, 193, 212, 233, 256, 281, 309}, 13, 0}};
    CardDef k = row("KingTower", CardKind::Building, 0, 1);
    k.hitpoints = 4000;
    k.collision_radius = 21000;
    k.deploy_time_ms = 0;
    k.no_deploy_size = Vec2{18 * 18000, 16 * 18000};
    (void)db->push(k);
    CardDef p = row("PrincessTower", CardKind::Building, 0, 1);
    p.collision_radius = 16200;
    p.deploy_time_ms = 0;
    p.no_deploy_size = Vec2{11 * 18000, 21 * 18000};
    (void)db->push(p);
    for (const auto& [name, count] : std::vector<std::pair<std::string, int>>{
             {"Knight", 1}, {"Archers", 2}, {"Goblins", 3}, {"Barbarians", 5}})
      playable.push_back(db->push(row(name, CardKind::Troop, 2, count)).value());
  }

  BattleState battle() const {
    const Result<Calib> cal(calib);
    ResetContext ctx;
    ctx.catalogue = playable;
    ctx.cards = db;
    ctx.calib = &cal;
    ctx.card_level = 1;
    ResetArgs args;
    args.seed = 3;
    args.decks = {{0, 1, 2, 3}, {0, 1, 2, 3}};
    return reset_battle(ctx, args).value();
  }
};

constexpr std::uint32_t MATCH_TICKS = 3600;

void BM_IdleMatch(benchmark::State& state) {
  const Setup setup;
  const BattleState start = setup.battle();
  std::int64_t ticks = 0;
  for (auto _ : state) {
    BattleState s = start;
    for (std::uint32_t t = 0; t < MATCH_TICKS && !s.outcome; ++t) s.tick_once();
    ticks += s.tick;
    benchmark::DoNotOptimize(s.players[0].mana);
  }
  state.counters["ticks_per_s"] =
      benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_IdleMatch)->Unit(benchmark::kMillisecond);

// Both sides play a card from each of their hand slots in turn whenever they can afford it,
// until some three dozen units stand on the board; then the match runs out.
void BM_BusyMatch(benchmark::State& state) {
  const Setup setup;
  const BattleState start = setup.battle();
  std::int64_t ticks = 0;
  std::size_t units = 0;
  for (auto _ : state) {
    BattleState s = start;
    std::size_t slot = 0;
    for (std::uint32_t t = 0; t < MATCH_TICKS && !s.outcome; ++t) {
      if (s.ents.len() < 42) {
        const std::int32_t x = 40000 + static_cast<std::int32_t>(slot % 4) * 60000;
        for (std::uint8_t team = 0; team < 2; ++team) {
          const Vec2 p = s.config.arena.from_frame(team == 1, Vec2{x, 150000});
          if (!s.check_deploy_slot(team, slot % 4, p.x, p.y))
            (void)s.deploy_slot(team, slot % 4, p.x, p.y);
        }
        ++slot;
      }
      s.tick_once();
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
