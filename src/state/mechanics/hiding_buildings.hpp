#pragma once
// What the hiding buildings answer to the other phases of a tick.

#include <cstdint>

#include "state/battle_state.hpp"

namespace skirmosim::state {

// Whether the building stands hidden, or rises under the law that keeps a rising one from
// attacking.
bool hiding_bars_attack(const BattleState& s, std::uint32_t slot);

// Steps every hiding building; `candidates` is reused for the wake test's neighbour query.
void hide_pass(BattleState& s, std::vector<std::uint32_t>& candidates);

}  // namespace skirmosim::state
