// The whole load of the compiled-in card table, which a process pays once, on its first battle
// object. The read alone is timed beside it, to show what the steps after it cost.
#include <benchmark/benchmark.h>

#include <string>

#include "card/card_db.hpp"
#include "card/table/read_card.hpp"
#include "core/embedded.hpp"

namespace catalogue_bench {

namespace {

using namespace skirmosim;
using namespace skirmosim::card;

std::string size_label(const CardDb& db) {
  return std::to_string(embedded::cards_json().size()) + " bytes, " +
         std::to_string(db.rows.size()) + " rows, " + std::to_string(db.buffs.size()) + " buffs";
}

void BM_LoadCompiledInCatalogue(benchmark::State& state) {
  std::string label;
  for (auto _ : state) {
    auto db = CardDb::from_json_str();
    if (!db) {
      state.SkipWithError(db.error().c_str());
      return;
    }
    if (label.empty()) label = size_label(*db);
    benchmark::DoNotOptimize(db);
  }
  state.SetLabel(label);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(embedded::cards_json().size()));
}
BENCHMARK(BM_LoadCompiledInCatalogue)->Unit(benchmark::kMillisecond);

void BM_ReadCompiledInTable(benchmark::State& state) {
  for (auto _ : state) {
    auto table = read_cards_file(embedded::cards_json());
    if (!table) {
      state.SkipWithError(table.error().c_str());
      return;
    }
    benchmark::DoNotOptimize(table);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(embedded::cards_json().size()));
}
BENCHMARK(BM_ReadCompiledInTable)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace catalogue_bench
