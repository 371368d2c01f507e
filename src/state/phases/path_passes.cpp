// The mechanic passes at the head of the Path phase: they settle the dash chains, spins and
// warps (and, under one law, late falls) that the path step then moves.

#include "state/battle_state.hpp"
#include "state/mechanics/dash_chains.hpp"
#include "state/mechanics/spin_chains.hpp"
#include "state/mechanics/warp_strikes.hpp"

namespace skirmosim::state {

// Each pass is called only when its list holds something, as on most ticks none does and the
// calls cost more than the tests; the list of ended chains is still emptied.
void BattleState::path_passes() {
  if (chains.empty())
    scratch.chain_ended.clear();
  else
    chain_pass(*this, chains, hero_units);
  scratch.chain_ended.filled_for(tick);
  if (!spins.empty()) spin_seek(*this, spins);
  if (!warps.runs.empty()) warp_pass(*this, warps);
  // A bomb that lands early is a spell on the board.
  if (!spells.empty()) land_barrage_early();
  if (calib().fall_grounding == FallGrounding::Client15535LateKeptWalk && !falls.empty())
    fall_ground_late();
}

}  // namespace skirmosim::state
