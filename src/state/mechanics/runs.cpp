/*
 * Applies and clears buffs on a unit's slots for the ability runs, and looks up ids in their
 * lists.
 */
#include "state/mechanics/runs.hpp"

#include <algorithm>

#include "state/phases/effects.hpp"

namespace skirmosim::state::runs {

void hero_buff(BattleCore& s, std::uint32_t slot, const BuffApply& apply) {
  BuffHit hit;
  hit.target = s.ents.id_of(slot);
  hit.buff = apply.buff;
  hit.time_ms = apply.time_ms;
  land_buff(s.ents, s.cards(), s.calib(), slot, hit);
}

void clear_buff(Entities& e, std::uint32_t slot, std::uint16_t buff) {
  // Slots hold the buff row plus one, with 0 for empty: row 4 is stored as 5.
  for (BuffSlot& b : e.buffs_of(slot))
    if (b.id != 0 && b.id - 1u == buff) b = BuffSlot{};
}

bool listed(const std::vector<EntityId>& list, const EntityId& id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

}  // namespace skirmosim::state::runs
