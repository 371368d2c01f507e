#include "spell/catch_units.hpp"

namespace skirmosim::spell {

void catch_units(const StrikeContext&, Team, std::uint16_t, std::int32_t, const card::StrikeDef&,
                 const card::SelectorDef&, Vec2, std::vector<EntityId>&, state::EffectBuffer&,
                 std::vector<std::uint32_t>&) {}

}  // namespace skirmosim::spell
