#include "spell/strike.hpp"

namespace skirmosim::spell {

void strike(const StrikeContext&, Team, std::uint16_t, std::int32_t, std::int32_t,
            const card::StrikeDef&, Vec2, std::vector<EntityId>&, std::vector<state::Projectile>&,
            std::vector<std::uint32_t>&) {}

}  // namespace skirmosim::spell
