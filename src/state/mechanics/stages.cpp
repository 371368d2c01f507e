// Damage stages: an evolved unit's damage climbs over consecutive swings and falls back to its
// first stage when it is held, or when it has not started a swing for the decay time.

#include <algorithm>

#include "core/fixed.hpp"
#include "state/battle_state.hpp"
#include "state/held.hpp"

namespace skirmosim::state {

void BattleState::stage_pass() {
  const Calib& c = calib();
  for (auto& [unit, last] : evo.stages) {
    if (!ents.is_alive(unit)) continue;
    const card::CardDef& d = row(ents.card[unit.index]);
    if (!d.evo || !d.evo->stages) continue;
    const std::uint32_t u = unit.index;
    const auto n = fixed::narrow<std::uint32_t>(d.evo->stages->decay_ms / c.tick_ms);
    if (held_under(ents, cards().buffs, u, c.full_stop_buff_is_stun)) ents.combo_ix[u] = 0;
    if (tick >= fixed::add(last, n)) {
      ents.combo_ix[u] = 0;
      last = tick;
    }
  }
}

}  // namespace skirmosim::state
