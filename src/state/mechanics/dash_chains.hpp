#pragma once
// What the dash chains answer to the other phases of a tick.

#include <algorithm>
#include <cstdint>

#include "state/battle_core.hpp"
#include "state/boards.hpp"

namespace skirmosim::state {

// Whether a dash chain of the unit runs, which keeps it from attacking.
// Inline, as the attack gate asks it of every unit and the list is nearly always empty.
inline bool dash_chain_bars_attack(const std::vector<ChainRun>& chains, EntityId unit) {
  return std::any_of(chains.begin(), chains.end(), [&](const ChainRun& r) { return r.id == unit; });
}

// The nearest enemy ground troop within reach that the chain has not struck.
std::optional<EntityId> chain_pick(const BattleCore& s, std::uint32_t hero, std::int32_t reach,
                                   const std::vector<EntityId>& skip);
// Steps every chain; an ended chain puts its hero's ability on cooldown in `heroes`.
void chain_pass(BattleCore& s, std::vector<ChainRun>& chains, std::vector<HeroUnit>& heroes);

}  // namespace skirmosim::state
