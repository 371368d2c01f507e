#pragma once
// A traveller reaching its destination under ground, and the carriers that leave as buildings.

#include <cstdint>

#include "state/battle_core.hpp"

namespace skirmosim::state {

// A traveller arrives: it comes up itself, or turns into its building.
void surface(BattleCore& s, std::uint32_t slot);
// Removes, without dying, the carriers that surfaced as their building.
void despawn_surfaced(BattleCore& s);

}  // namespace skirmosim::state
