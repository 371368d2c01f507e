#pragma once
// Small pieces the hero-ability runs share: the ability a unit's current row carries, a
// whole-tick span of milliseconds, a buff the hero gives itself and the clearing of one.

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "state/battle_core.hpp"

namespace skirmosim::state::runs {

// The ability effect of kind T on the unit's current row, or null.
template <class T>
const T* ability_of(const BattleCore& s, std::uint32_t slot) {
  const auto& ability = s.row(s.ents.card[slot]).ability;
  return ability ? ability->effect.get_if<T>() : nullptr;
}

// Milliseconds as whole ticks, the quotient truncated.
inline std::uint32_t whole_ticks(std::int32_t ms, const Calib& c) {
  return static_cast<std::uint32_t>(std::max(ms, 0) / c.tick_ms);
}

// The hero buffs itself; a refused buff is of no consequence here.
void hero_buff(BattleCore& s, std::uint32_t slot, const BuffApply& apply);

// Empties every buff slot of the unit that holds buff row `buff`.
void clear_buff(Entities& e, std::uint32_t slot, std::uint16_t buff);

// The nearest enemy ground troop within `reach` of the hero that is neither jumping, hooked nor
// under ground and not in `skip`; ties go to the earlier created, then the lower slot.
std::optional<EntityId> nearest_troop(const BattleCore& s, std::uint32_t hero, std::int32_t reach,
                                      const std::vector<EntityId>& skip, bool visible_only);

// Whether the list holds the id (index and generation compared).
bool listed(const std::vector<EntityId>& list, const EntityId& id);

}  // namespace skirmosim::state::runs
