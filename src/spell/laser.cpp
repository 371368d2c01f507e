#include "spell/laser.hpp"

namespace skirmosim::spell {

void laser(const StrikeContext&, Team, std::uint16_t, std::int32_t, const card::StrikeDef&,
           const card::SelectorDef&, Vec2, state::EffectBuffer&, std::vector<std::uint32_t>&) {}

}  // namespace skirmosim::spell
