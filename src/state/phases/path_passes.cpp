// The mechanic passes at the head of the Path phase: they settle the dash chains, spins and
// warps (and, under one law, late falls) that the path step then moves.

#include "state/battle_state.hpp"
#include "state/mechanics/dash_chains.hpp"
#include "state/mechanics/spin_chains.hpp"
#include "state/mechanics/warp_strikes.hpp"

namespace skirmosim::state {

void BattleState::path_passes() {
  chain_pass(*this, chains, hero_units);
  spin_seek(*this, spins);
  warp_pass(*this, warps);
  land_barrage_early();
  if (calib().fall_grounding == FallGrounding::Client15535LateKeptWalk && !falls.empty())
    fall_ground_late();
}

}  // namespace skirmosim::state
