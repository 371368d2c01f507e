#pragma once
// What the dash chains answer to the other phases of a tick.

#include <cstdint>

#include "state/battle_core.hpp"
#include "state/boards.hpp"

namespace skirmosim::state {

// Whether a dash chain of the unit runs, which keeps it from attacking.
bool dash_chain_bars_attack(const std::vector<ChainRun>& chains, EntityId unit);

// The nearest enemy ground troop within reach that the chain has not struck.
std::optional<EntityId> chain_pick(const BattleCore& s, std::uint32_t hero, std::int32_t reach,
                                   const std::vector<EntityId>& skip);
// Steps every chain; an ended chain puts its hero's ability on cooldown in `heroes`.
void chain_pass(BattleCore& s, std::vector<ChainRun>& chains, std::vector<HeroUnit>& heroes);

}  // namespace skirmosim::state
