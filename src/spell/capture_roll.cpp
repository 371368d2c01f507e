#include "spell/capture_roll.hpp"

namespace skirmosim::spell {

bool capture_roll(const HitContext&, Team, std::uint16_t, std::int32_t, std::int32_t,
                  const card::CaptureRollDef&, Vec2&, std::int32_t&, std::uint32_t&,
                  std::vector<state::Captive>&, state::DamageBuffer&, state::EffectBuffer&,
                  std::vector<CaptiveMove>&, std::vector<std::uint32_t>&) {
  return false;
}

}  // namespace skirmosim::spell
