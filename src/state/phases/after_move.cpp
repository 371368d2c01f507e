// The end of the Move phase: the casts of presses that had to wait for their hero, and the hero
// runs that move units after everything else has walked.

#include "state/battle_state.hpp"
#include "state/mechanics/dismounts.hpp"
#include "state/mechanics/guard_charges.hpp"
#include "state/mechanics/warps_back.hpp"

namespace skirmosim::state {

void BattleState::late_casts() {
  for (const EntityId hero : scratch.late_casts)
    if (ents.is_alive(hero)) start_ability(hero);
  scratch.late_casts.clear();
}

void BattleState::passes_after_move() {
  // Each pass rebuilds the spatial hash when it moved a unit, so the next one queries it fresh.
  if (!warps.magic.empty()) magic_pass(*this, warps);
  if (!warps.guards.empty()) guard_moves(*this, warps);
  if (!warps.dismounts.empty()) dismount_hops(*this, warps);
}

}  // namespace skirmosim::state
