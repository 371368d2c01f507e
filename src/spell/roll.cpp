#include "spell/roll.hpp"

namespace skirmosim::spell {

bool roll(const HitContext&, Team, std::uint16_t, std::int32_t, Vec2&, std::int32_t&, std::int32_t,
          std::vector<EntityId>&, state::DamageBuffer&, state::EffectBuffer&,
          std::vector<std::uint32_t>&, bool) {
  return false;
}

}  // namespace skirmosim::spell
