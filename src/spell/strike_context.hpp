#pragma once
// What one strike of a striking area reads of the battle besides the spell itself.

#include <cstdint>
#include <span>

#include "combat/spell_hit.hpp"
#include "core/fixed.hpp"

namespace skirmosim::spell {

struct StrikeContext {
  HitContext hit;
  std::span<const Vec2> planned;  // each slot's planned step of this tick; (0, 0) past the end
  std::uint32_t tick = 0;
};

}  // namespace skirmosim::spell
