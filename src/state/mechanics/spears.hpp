#pragma once
// Spears: an evolved unit throws a spear in place of its ordinary attack when the cooldown since
// its last throw is over and its target stands beyond its inner range and within its outer one.

#include <cstdint>

#include "state/battle_core.hpp"

namespace skirmosim::state {

// Chooses each spear unit's next attack: the throw once its cooldown is over and its target
// stands between the inner and outer ranges.
void spear_pass(BattleCore& s, std::vector<std::pair<EntityId, std::int32_t>>& spears);

}  // namespace skirmosim::state
