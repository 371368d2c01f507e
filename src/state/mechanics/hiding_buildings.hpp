#pragma once
// What the hiding buildings answer to the other phases of a tick.

#include <cstdint>

#include "state/battle_state.hpp"

namespace skirmosim::state {

// Whether the building stands hidden, or rises under the law that keeps a rising one from
// attacking.
bool hiding_bars_attack(const BattleState& s, std::uint32_t slot);

}  // namespace skirmosim::state
