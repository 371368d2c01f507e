#pragma once
// A bolt strike: one homing bolt at the unit in reach with the most hitpoints that the series has
// not struck yet.

#include <cstdint>
#include <vector>

#include "card/spell_def.hpp"
#include "combat/projectile.hpp"
#include "core/lib.hpp"
#include "spell/strike_context.hpp"

namespace skirmosim::spell {

// Margin added to a bolt strike's reach under the shipped reach law (subtiles).
inline constexpr std::int32_t STRIKE_REACH_EXTRA = 3060;

// Adds the chosen unit to `struck` (ascending by (index, generation)) and its bolt to `shots`;
// does nothing when no unit qualifies. `near` is reused for the neighbour query.
void strike(const StrikeContext& ctx, Team team, std::uint16_t card, std::int32_t level,
            std::int32_t damage, const card::StrikeDef& def, Vec2 point,
            std::vector<EntityId>& struck, std::vector<state::Projectile>& shots,
            std::vector<std::uint32_t>& near);

}  // namespace skirmosim::spell
