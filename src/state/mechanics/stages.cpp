// Damage stages: an evolved unit's damage climbs over consecutive swings and falls back to its
// first stage when it is held, or when it has not started a swing for the decay time.

#include "state/mechanics/stages.hpp"

#include <algorithm>

#include "core/fixed.hpp"
#include "core/tick_time.hpp"
#include "state/held.hpp"

namespace skirmosim::state {

void stage_pass(BattleCore& s, std::vector<UnitTick>& stages) {
  const Calib& c = s.calib();
  for (auto& [unit, last] : stages) {
    if (!s.ents.is_alive(unit)) continue;
    const card::CardDef& d = s.row(s.ents.card[unit.index]);
    if (!d.evo || !d.evo->stages) continue;
    const std::uint32_t u = unit.index;
    const auto n = fixed::narrow<std::uint32_t>(d.evo->stages->decay_ms / c.tick_ms);
    if (held_under(s.ents, s.cards().buffs, u, c.full_stop_buff_is_stun)) s.ents.combo_ix[u] = 0;
    if (s.tick >= tick_at(last, n)) {
      s.ents.combo_ix[u] = 0;
      last = s.tick;
    }
  }
}

}  // namespace skirmosim::state
