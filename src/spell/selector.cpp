#include "spell/selector.hpp"

namespace skirmosim::spell {

std::vector<std::uint32_t> selector_candidates(const StrikeContext&, Team, const card::StrikeDef&,
                                               const card::SelectorDef&, Vec2,
                                               std::vector<std::uint32_t>&) {
  return {};
}

void deliver(const card::CardDb&, const state::Calib&, std::uint16_t, std::int32_t, EntityId,
             std::int32_t, std::uint16_t, bool, state::EffectBuffer&) {}

}  // namespace skirmosim::spell
