// The card-data text is built whole each time a snapshot is written or loaded; level
// multipliers are asked for whenever a unit is made. A catalogue of 600 rows, each with a spell
// and a few blocks, stands in for the shipped one.
#include <benchmark/benchmark.h>

#include "card/card_db.hpp"
#include "core/debug.hpp"

namespace card_bench {

namespace {

using namespace skirmosim;
using namespace skirmosim::card;

CardDb catalogue(int n) {
  CardDb db;
  db.rarities = {
      RarityRow{"Common", {110, 121, 133, 146, 160, 176, 193, 212, 233, 256, 281, 309}, 13, 0}};
  for (int i = 0; i < n; ++i) {
    CardDef d;
    d.name = "Row" + std::to_string(i);
    d.unit_name = d.name;
    d.rarity = "Common";
    d.hitpoints = 1000 + i;
    d.projectile = ProjectileDef{600, 0};
    SpellShape::Projectile p;
    p.hit = SpellHit{};
    p.hit->buff = BuffApply{1, 1000};
    p.spawn = SpawnDef{static_cast<std::uint16_t>(i), 1, std::nullopt, 0};
    d.spell = SpellDef{p, SpellPlacement::Anywhere{}};
    d.death_spawn = DeathSpawnDef{static_cast<std::uint16_t>(i), 2, 900, std::nullopt};
    d.ignore_buffs = {1, 2};
    (void)db.push(std::move(d));
  }
  db.buffs.resize(40);
  db.buff_names.resize(40);
  return db;
}

void BM_FingerprintText(benchmark::State& state) {
  const CardDb db = catalogue(static_cast<int>(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = fingerprint_text(db);
    bytes = text.size();
    benchmark::DoNotOptimize(debug::fnv1a64(text));
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FingerprintText)->Arg(600)->Unit(benchmark::kMillisecond);

void BM_LevelMultiplier(benchmark::State& state) {
  const CardDb db = catalogue(600);
  std::uint16_t row = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(db.level_multiplier(row, 11));
    row = static_cast<std::uint16_t>((row + 1) % 600);
  }
}
BENCHMARK(BM_LevelMultiplier);

}  // namespace

}  // namespace card_bench
