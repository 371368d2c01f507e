/*
 * Decides whether a unit is invisible at a given tick, first from its buffs, which count whatever
 * the law, and then from its card's idle rule.
 */
#include <algorithm>

#include "fixed.hpp"
#include "target.hpp"

namespace skirmosim::target {

bool invisible_at(std::int32_t tick_ms, state::Invisibility law, const card::CardDb& cards,
                  const Entities& ents, std::uint32_t tick, std::uint32_t unit) {
  for (const BuffSlot& s : ents.buffs_of(unit)) {
    if (s.id == 0) continue;
    require(s.id - 1u < cards.buffs.size(), "a buff slot names a row outside the buff table");
    if (cards.buffs[s.id - 1u].invisible) return true;
  }
  if (law == state::Invisibility::NotRead) return false;
  const auto& idle = cards.row(ents.card.at(unit)).invisible_when_idle;
  if (!idle) return false;
  const std::uint32_t r = ents.reveal_from.at(unit);
  if (r == 0) return true;
  const auto window =
      static_cast<std::uint32_t>(std::max<std::int32_t>(*idle / std::max(tick_ms, 1), 1));
  // With 50 ms ticks, an idle time of 1600 ms and r = 100, the unit shows from tick 100 up to, but
  // not including, 132 plus the extra.
  const std::uint32_t end = fixed::add(fixed::add(r, window), INVIS_VISIBLE_AFTER_HIT_EXTRA);
  return tick < r || tick >= end;
}

}  // namespace skirmosim::target
