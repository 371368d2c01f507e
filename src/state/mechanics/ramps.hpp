#pragma once
// The Status-phase side of ramping units: moving without attacking drains the grace time, and a
// stun, a freeze or a spent grace drops the ramp back to nothing.

#include <cstdint>

#include "state/battle_core.hpp"
#include "state/boards.hpp"

namespace skirmosim::state {

namespace detail {
void ramp_pass(BattleCore& s, std::vector<RampRun>& runs, const std::vector<EntityId>& walked);
void note_ramp_walks(const BattleCore& s, WarpBoard& w);
}  // namespace detail
// Drains the ramping units' grace and drops the ramps a stun, a freeze or a spent grace ends.
// The test runs inline, so that a tick with nothing to do pays no call.
inline void ramp_pass(BattleCore& s, WarpBoard& w) {
  if (!w.ramps.empty()) detail::ramp_pass(s, w.ramps, w.ramps_walked);
}
// Marks, at the end of the Move phase, the ramping units whose own walk stepped in it: the mark is
// saved with the board, as the walk itself is gone by the next Status phase.
inline void note_ramp_walks(const BattleCore& s, WarpBoard& w) {
  // With the last run gone the marks go too: a mark of no run would outlive its tick.
  if (s.calib().ramp_grace_move == RampGraceMove::Client15535OwnWalk &&
      (!w.ramps.empty() || !w.ramps_walked.empty()))
    detail::note_ramp_walks(s, w);
}

}  // namespace skirmosim::state
