#pragma once
// A catch: the selector's first buff on the unit in reach with the most hitpoints plus shield
// that the series has not caught yet, held on the ground when it flies. (Named catch_units
// because `catch` is a keyword.)

#include <cstdint>
#include <vector>

#include "card/spell_def.hpp"
#include "combat/effect_buffer.hpp"
#include "core/lib.hpp"
#include "spell/strike_context.hpp"

namespace skirmosim::spell {

// Catches at most one unit, adding it to `struck` (ascending by (index, generation)).
void catch_units(const StrikeContext& ctx, Team team, std::uint16_t card, std::int32_t level,
                 const card::StrikeDef& def, const card::SelectorDef& sel, Vec2 point,
                 std::vector<EntityId>& struck, state::EffectBuffer& fx,
                 std::vector<std::uint32_t>& near);

}  // namespace skirmosim::spell
