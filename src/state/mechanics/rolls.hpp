#pragma once
// The rolls: the logs the rerolls release and the hero's ride.

#include <cstdint>

#include "card/ability_def.hpp"
#include "state/battle_core.hpp"
#include "state/boards.hpp"

namespace skirmosim::state {

// How far along y a hero still rising moves from the tick the battle runs next, up to where it
// stops and its log starts to roll.
std::int64_t rise_left(const BattleCore& s, const RerollRun& r, const card::ReRollDef& def,
                       Team team);
// The log each reroll due this tick rolls from the hero's anchor.
void reroll_logs(BattleCore& s, WarpBoard& warps);
namespace detail {
void roll_pass(BattleCore& s, WarpBoard& warps);
}  // namespace detail
// The test runs inline, so that a tick with nothing to do pays no call.
inline void roll_pass(BattleCore& s, WarpBoard& warps) {
  if (!warps.rerolls.empty()) detail::roll_pass(s, warps);
}

}  // namespace skirmosim::state
