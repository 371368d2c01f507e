#pragma once
// The rows a hero unit may run as besides its own: the shapes its ability gives it.

#include <cstdint>

#include "card/ability_def.hpp"

namespace skirmosim::state {

// Whether a unit of `row` answers the buttons of the hero card as its other shape.
bool companion(const card::AbilityEffect& e, std::uint16_t row);

// Whether the hero unit itself may run as `row`: its other shapes, and the forms its ability holds
// it in for a while (which answer no button).
bool hero_shape(const card::AbilityEffect& e, std::uint16_t row);

}  // namespace skirmosim::state
