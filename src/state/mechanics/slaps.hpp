#pragma once
// Slaps: the hero's grab, hold, fling and rest, stepped in the Projectile phase.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "state/battle_core.hpp"
#include "state/boards.hpp"

namespace skirmosim::state {

namespace detail {
void slap_runs(BattleCore& s, SlapBoard& slaps, std::vector<HeroUnit>& hero_units);
}  // namespace detail
// Steps every slap run; a grab marks the hero's unit as casting.
// The test runs inline, so that a tick with nothing to do pays no call.
inline void slap_runs(BattleCore& s, SlapBoard& slaps, std::vector<HeroUnit>& hero_units) {
  if (!slaps.runs.empty()) detail::slap_runs(s, slaps, hero_units);
}
// The enemy troop in reach a slap grabs, strongest first, never one already tried.
std::optional<EntityId> slap_pick(const BattleCore& s, std::uint32_t hero, std::int32_t radius,
                                  std::span<const EntityId> tried);

}  // namespace skirmosim::state
