#pragma once
// What the dash chains answer to the other phases of a tick.

#include <cstdint>

#include "state/battle_state.hpp"

namespace skirmosim::state {

// Whether a dash chain of the unit runs, which keeps it from attacking.
bool dash_chain_bars_attack(const BattleState& s, EntityId unit);

// The nearest enemy ground troop within reach that the chain has not struck.
std::optional<EntityId> chain_pick(const BattleState& s, std::uint32_t hero, std::int32_t reach,
                                   const std::vector<EntityId>& skip);
void chain_pass(BattleState& s);

}  // namespace skirmosim::state
