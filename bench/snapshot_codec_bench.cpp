// Writing and reading the snapshot's record lists: a thousand projectiles with every attachment,
// a thousand spells across the motions, and a busy warp board. Each benchmark reports bytes per
// second of compact text.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "state/snapshot/codec_boards.hpp"
#include "state/snapshot/codec_projectiles.hpp"
#include "state/snapshot/codec_spells.hpp"

namespace snapshot_codec_bench {

namespace {

using namespace skirmosim;
using namespace skirmosim::state;

// Times the JSON codec on three synthetic record sets whose fields vary with the index. Each set
// goes through three templates: writing to text, reading from text, and rebuilding from an already
// parsed tree. All three count bytes of the written text, so their rates can be compared for the
// same set. The values only have to fit their fields; they do not form a playable battle.
std::vector<Projectile> projectiles() {
  std::vector<Projectile> out(1000);
  for (std::uint32_t i = 0; i < out.size(); ++i) {
    Projectile& p = out[i];
    p.team = i % 2 ? Team::Red : Team::Blue;
    p.pos = {std::int32_t(i * 18), -std::int32_t(i)};
    p.target = {i, i / 3};
    p.damage = std::int32_t(i * 7);
    p.buff = BuffApply{std::uint16_t(i), 3000};
    p.firer = EntityId{i + 1, 0};
    p.straight = Straight{{1, 2}, 3, 4, true, false, 5, 6, 7, 8, {{i, 1}, {i + 1, 0}}, true, {}};
    p.release = std::pair<std::uint16_t, std::int32_t>{7, 11};
    p.chain = ChainHop{3, 5400, {{i, 1}}, 2, EvoHop{1, i}};
  }
  return out;
}

// The index picks the motion, so the four alternatives of the variant get 250 spells each and the
// codec keeps switching between them.
std::vector<Spell> spells() {
  std::vector<Spell> out;
  for (std::uint32_t i = 0; i < 1000; ++i) {
    SpellMotion m;
    switch (i % 4) {
      case 0:
        m = motion::Flight{{1, 2}, {3, 4}, {5, 6}, 50};
        break;
      case 1:
        m = Pulse{{0, 0}, 3000, 500};
        break;
      case 2:
        m = motion::Strikes{{1, 1}, 2, 3, 4, {{i, 0}, {i + 1, 0}}};
        break;
      default:
        m = motion::Attached{{i, 3}, {4, 4}, 1, 1000, 250};
    }
    out.push_back(Spell{Team::Red, std::uint16_t(i), 11, 300, 0, m, 1, 0});
  }
  return out;
}

// Fills three lists with 200 records each; ids are derived from the index, so their printed width
// changes along the list.
WarpBoard warps() {
  WarpBoard b;
  for (std::uint32_t i = 0; i < 200; ++i) {
    b.runs.push_back({{i, 1}, {i + 1, 1}, i, -4, 5, false});
    b.guards.push_back({Team::Red, 1, 11, i, {4, 5}, EntityId{i, 6}, 7, {}, {{i, 9}}});
    b.soul_runs.push_back({{i, 1}, Team::Blue, 12, 11, i, {1, 2}, 4, 0, {2, 0, 1}});
  }
  return b;
}

// Sizes are summed inside the loop, so the total covers each text actually written.
template <class T>
void write_bench(benchmark::State& st, const T& v) {
  std::size_t bytes = 0;
  for (auto _ : st) {
    std::string s = json::write(v);
    bytes += s.size();
    benchmark::DoNotOptimize(s);
  }
  st.SetBytesProcessed(std::int64_t(bytes));
}

// The text is made once before the loop, so only parsing and building the records is timed.
template <class T>
void read_bench(benchmark::State& st, const T& v) {
  const std::string text = json::write(v);
  for (auto _ : st) {
    auto r = json::read<T>(text);
    benchmark::DoNotOptimize(r);
  }
  st.SetBytesProcessed(std::int64_t(st.iterations() * text.size()));
}

template <class T>
void tree_bench(benchmark::State& st, const T& v) {
  // The tree is built once and stays unchanged; each pass hands from_tree a fresh clone, so the
  // rate includes the cost of cloning.
  const json::Value tree = json::to_tree(v);
  // No text is parsed here; this size only puts the rate on the same scale as read_bench.
  const std::size_t size = json::write(v).size();
  for (auto _ : st) {
    auto r = json::from_tree<T>(tree.clone());
    benchmark::DoNotOptimize(r);
  }
  st.SetBytesProcessed(std::int64_t(st.iterations() * size));
}

// The captured argument is evaluated inside the registered function, so the records are built
// again on each call, before the timed loop, and live until that call returns.
BENCHMARK_CAPTURE(write_bench, projectiles, projectiles());
BENCHMARK_CAPTURE(read_bench, projectiles, projectiles());
BENCHMARK_CAPTURE(tree_bench, projectiles, projectiles());
BENCHMARK_CAPTURE(write_bench, spells, spells());
BENCHMARK_CAPTURE(read_bench, spells, spells());
BENCHMARK_CAPTURE(tree_bench, spells, spells());
BENCHMARK_CAPTURE(write_bench, warps, warps());
BENCHMARK_CAPTURE(read_bench, warps, warps());
BENCHMARK_CAPTURE(tree_bench, warps, warps());

}  // namespace

}  // namespace snapshot_codec_bench
