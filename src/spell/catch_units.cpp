/*
 * Searches the selector's candidates for the one with the largest sum of hitpoints and shield,
 * marks it in struck and queues the first buff for it. Since struck is also the filter, passing
 * the same list to later calls moves the catch on to other units. A flying unit gets a ground
 * entry as well.
 */
#include "spell/catch_units.hpp"

#include <algorithm>
#include <optional>

#include "combat/struck.hpp"
#include "spell/selector.hpp"

namespace skirmosim::spell {

using i64 = std::int64_t;

void catch_units(const StrikeContext& ctx, Team team, std::uint16_t card, std::int32_t level,
                 const card::StrikeDef& def, const card::SelectorDef& sel, Vec2 point,
                 std::vector<EntityId>& struck, state::EffectBuffer& fx,
                 std::vector<std::uint32_t>& near) {
  if (sel.buffs.empty()) return;
  const Entities& e = ctx.hit.ents;
  std::optional<std::uint32_t> best;
  i64 best_value = 0;
  for (const std::uint32_t i : selector_candidates(ctx, team, def, sel, point, near)) {
    if (combat::struck_contains(struck, e.id_of(i))) continue;
    const i64 value = fixed::add<i64>(std::max(e.shield[i], 0), e.hp[i]);
    // On equal sums the lower team_seq wins, so the candidate order does not decide.
    if (!best || value > best_value || (value == best_value && e.team_seq[i] < e.team_seq[*best])) {
      best = i;
      best_value = value;
    }
  }
  if (!best) return;
  const EntityId id = e.id_of(*best);
  combat::struck_insert(struck, id);
  const BuffApply& b0 = sel.buffs.front();
  deliver(ctx.hit.cards, ctx.hit.calib, card, level, id, b0.time_ms, b0.buff,
          !sel.filter.skip_hidden, fx);
  if (e.flying[*best] && sel.ground) {
    const card::GroundDef& g = *sel.ground;
    // With a total of 1000 and transitions of 200, the longer window is 1400.
    const std::int32_t ms =
        ctx.hit.calib.air_to_ground_window == state::AirToGroundWindow::TotalPlusBothTransitions
            ? fixed::add(g.total_ms, fixed::mul(2, g.transition_ms))
            : g.total_ms;
    fx.grounds.emplace_back(id, ms);
  }
}

}  // namespace skirmosim::spell
