/*
 * Collects the units in reach, turns their count into an index into the selector's buffs and
 * delivers that one buff to each of them. No memory is kept between sweeps, so a unit can be
 * buffed again by the next.
 */
#include "spell/laser.hpp"

#include <algorithm>

#include "spell/selector.hpp"

namespace skirmosim::spell {

void laser(const StrikeContext& ctx, Team team, std::uint16_t card, std::int32_t level,
           const card::StrikeDef& def, const card::SelectorDef& sel, Vec2 point,
           state::EffectBuffer& fx, std::vector<std::uint32_t>& near) {
  const std::vector<std::uint32_t> units = selector_candidates(ctx, team, def, sel, point, near);
  if (units.empty()) return;
  // The tier is the first limit the count does not exceed; past every limit, the last tier.
  const auto limit = std::find_if(sel.limits.begin(), sel.limits.end(), [&](std::int32_t l) {
    // With limits 2 and 5, two units give tier 0, three give tier 1 and six give tier 2.
    return std::cmp_greater_equal(l, units.size());
  });
  const auto tier = static_cast<std::size_t>(limit - sel.limits.begin());
  // A tier without a buff of its own delivers nothing.
  if (tier >= sel.buffs.size()) return;
  const BuffApply& b = sel.buffs[tier];
  for (const std::uint32_t i : units)
    deliver(ctx.hit.cards, ctx.hit.calib, card, level, ctx.hit.ents.id_of(i), b.time_ms, b.buff,
            !sel.filter.skip_hidden, fx);
}

}  // namespace skirmosim::spell
