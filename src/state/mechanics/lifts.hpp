#pragma once
// What the lifts answer to the other phases of a tick.

#include <cstdint>

#include "state/battle_state.hpp"

namespace skirmosim::state {

// Whether a ground-to-air lift of the unit is past its transition, which keeps it from attacking.
bool lift_run_bars_attack(const BattleState& s, EntityId unit);
// Inline, as the attack gate asks it of every unit and there is nearly never a lift.
inline bool lift_bars_attack(const BattleState& s, EntityId unit) {
  return !s.lifts.empty() && lift_run_bars_attack(s, unit);
}

}  // namespace skirmosim::state
