#pragma once
// The uppercuts: the count of an evolved attacker's attacks and the knocks it arms.

#include <cstdint>

#include "state/battle_core.hpp"
#include "state/boards.hpp"

namespace skirmosim::state {

// Counts an evolved attacker's attack on a unit and arms an uppercut on every so many.
void uppercut_count(BattleCore& s, EvoBoard& evo, std::uint32_t attacker, std::uint32_t struck,
                    std::uint32_t generation);
namespace detail {
void uppercut_runs(BattleCore& s, EvoBoard& evo);
}  // namespace detail
// The test runs inline, so that a tick with nothing to do pays no call.
inline void uppercut_runs(BattleCore& s, EvoBoard& evo) {
  if (!evo.uppercut_counts.empty() || !evo.uppercuts.empty()) detail::uppercut_runs(s, evo);
}

}  // namespace skirmosim::state
