#pragma once
// Stepping a run list: every run once, in list order, keeping those whose step answers true.

#include <cstddef>
#include <utility>
#include <vector>

namespace skirmosim::state {

template <class Run, class Step>
void step_runs(std::vector<Run>& runs, Step&& step) {
  std::size_t kept = 0;
  for (std::size_t k = 0; k < runs.size(); ++k) {
    if (!step(runs[k])) continue;
    if (kept != k) runs[kept] = std::move(runs[k]);
    ++kept;
  }
  runs.resize(kept);
}

}  // namespace skirmosim::state
