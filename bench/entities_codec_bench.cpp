// Writing and reading the snapshot form of an entity table of 100 entities (each with a short
// route and its four buff slots): compact text out, text in, and a parsed tree in. Each
// benchmark reports bytes per second of snapshot text.

#include <benchmark/benchmark.h>

#include <string>

#include "state/snapshot/codec_entities.hpp"

namespace entities_codec_bench {

namespace {

using namespace skirmosim;

Entities table() {
  Entities e;
  Rng place = Rng::seeded(3);
  for (int k = 0; k < 100; ++k) {
    NewEntity n;
    n.team = k % 2 ? Team::Red : Team::Blue;
    n.kind = k < 6 ? EntityKind::PrincessTower : EntityKind::Troop;
    n.card = static_cast<std::uint16_t>(k % 40);
    n.pos = {static_cast<std::int32_t>(place.below(324000)),
             static_cast<std::int32_t>(place.below(576000))};
    n.hp = 1000 + k;
    n.mass = 4;
    const EntityId id = e.spawn(n);
    e.route[id.index] = {n.pos, Vec2{n.pos.x, 288000}, Vec2{162000, 288000}};
    e.target[id.index] = EntityId{static_cast<std::uint32_t>((k + 7) % 100), 0};
  }
  return e;
}

void BM_EntitiesWrite(benchmark::State& state) {
  const Entities e = table();
  std::size_t bytes = 0;
  for (auto _ : state) {
    json::Out o;
    json::write(o, e);
    bytes = o.buf.size();
    benchmark::DoNotOptimize(o.buf.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["text_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EntitiesWrite)->Unit(benchmark::kMicrosecond);

void BM_EntitiesReadText(benchmark::State& state) {
  const std::string text = json::write(table());
  for (auto _ : state) {
    auto r = json::read<Entities>(text);
    benchmark::DoNotOptimize(r.ok());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_EntitiesReadText)->Unit(benchmark::kMicrosecond);

// The parse of the tree is outside the timing: a format-3 load parses once, then reads.
void BM_EntitiesReadTree(benchmark::State& state) {
  const std::string text = json::write(table());
  const json::Value tree = json::parse(text).value();
  for (auto _ : state) {
    state.PauseTiming();
    json::Value copy = tree.clone();
    state.ResumeTiming();
    auto r = json::from_tree<Entities>(std::move(copy));
    benchmark::DoNotOptimize(r.ok());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_EntitiesReadTree)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace entities_codec_bench
