#pragma once
// What the hiding buildings answer to the other phases of a tick.

#include <cstdint>

#include "state/battle_core.hpp"
#include "state/boards.hpp"

namespace skirmosim::state {

// Whether the building stands hidden, or rises under the law that keeps a rising one from
// attacking.
// Inline, as the attack gate asks it of every unit.
inline bool hiding_bars_attack(const BattleCore& s, std::uint32_t slot) {
  return s.ents.hide[slot] == HideState::Hidden ||
         (s.ents.hide[slot] == HideState::Rising &&
          s.calib().hide_rise_law == RiseLaw::EngineRisingPhase);
}

// Steps every hiding building, arming a stun ring on each that rises; `candidates` is reused for
// the wake test's neighbour query.
void hide_pass(BattleCore& s, std::vector<RingRun>& rings, std::vector<std::uint32_t>& candidates);

}  // namespace skirmosim::state
