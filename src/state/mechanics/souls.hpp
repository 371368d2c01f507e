#pragma once
// Soul heroes' counts and summoning runs, and the soul heals of evolved drainers.

#include <optional>

#include "state/battle_core.hpp"
#include "state/boards.hpp"

namespace skirmosim::state {

// Adds the troops of the Reap phase's wave of dead to each standing soul hero's count.
void reap_souls(BattleCore& s, WarpBoard& warps);
// Steps each summoning run: its shuffled ring on the first tick, then one unit a time when due.
// The shuffle and the ring draws take the client stream, seeded from the battle's on first use.
void soul_pass(BattleCore& s, WarpBoard& warps, std::optional<ClientRng>& client_rng);
// A unit died: when it came from an evolved drainer, the soul that flies back to the drainer is
// listed with its arrival tick.
void soul_drain(BattleCore& s, EvoBoard& evo, EntityId dead);
namespace detail {
void soul_heals(BattleCore& s, EvoBoard& evo);
}  // namespace detail
// Queues the heal of each soul that has arrived at its maker.
// The test runs inline, so that a tick with nothing to do pays no call.
inline void soul_heals(BattleCore& s, EvoBoard& evo) {
  if (!evo.souls.empty()) detail::soul_heals(s, evo);
}

}  // namespace skirmosim::state
