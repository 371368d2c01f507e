#pragma once
// What the spin chains answer to the other phases of a tick.

#include <algorithm>
#include <cstdint>

#include "state/battle_core.hpp"
#include "state/boards.hpp"

namespace skirmosim::state {

// Whether a begun spin of the unit keeps it from attacking.
// Inline, as the attack gate asks it of every unit and the list is nearly always empty.
inline bool spin_chain_bars_attack(const std::vector<SpinRun>& spins, EntityId unit) {
  return std::any_of(spins.begin(), spins.end(),
                     [&](const SpinRun& r) { return r.id == unit && r.began.has_value(); });
}

// The same pick among visible enemies.
std::optional<EntityId> spin_pick(const BattleCore& s, std::uint32_t hero, std::int32_t reach,
                                  const std::vector<EntityId>& skip);
void spin_seek(BattleCore& s, std::vector<SpinRun>& spins);
namespace detail {
void spin_runs(BattleCore& s, std::vector<SpinRun>& spins);
}  // namespace detail
// The spin strike step: enemies reached, the spin's blows and the end of the run.
// The test runs inline, so that a tick with nothing to do pays no call.
inline void spin_runs(BattleCore& s, std::vector<SpinRun>& spins) {
  if (!spins.empty()) detail::spin_runs(s, spins);
}

}  // namespace skirmosim::state
