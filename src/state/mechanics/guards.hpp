#pragma once
// What a guard run reads of its hero's row: the ability, the spawn point and the due tick.

#include <cstdint>

#include "card/card_def.hpp"
#include "state/battle_state.hpp"

namespace skirmosim::state::guards {

// The Guard ability on the row, or null.
const card::GuardDef* guard_of(const card::CardDef& d);
// Behind the hero's firing position as seen from its side.
Vec2 spawn_point(const GuardRun& r);
// The tick the guard unit is put down and bound.
std::uint32_t due(const GuardRun& r, const card::GuardDef& g, const Calib& c);

}  // namespace skirmosim::state::guards
