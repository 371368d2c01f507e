#pragma once
// A laser sweep: every unit in reach gets one buff, the tier chosen by how many are in reach.

#include <cstdint>
#include <vector>

#include "card/spell_def.hpp"
#include "combat/effect_buffer.hpp"
#include "core/lib.hpp"
#include "spell/strike_context.hpp"

namespace skirmosim::spell {

void laser(const StrikeContext& ctx, Team team, std::uint16_t card, std::int32_t level,
           const card::StrikeDef& def, const card::SelectorDef& sel, Vec2 point,
           state::EffectBuffer& fx, std::vector<std::uint32_t>& near);

}  // namespace skirmosim::spell
