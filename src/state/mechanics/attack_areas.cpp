// Attack areas: every attack an evolved unit fired this tick leaves an area riding on it, cast
// once the tick's hits have landed, so a unit killed by them still leaves the area of its blow.

#include "state/mechanics/attack_areas.hpp"

#include <utility>

#include "combat/releases.hpp"
#include "spell/cast.hpp"
#include "state/mechanics/runs.hpp"

namespace skirmosim::state {

void attack_areas(BattleCore& s, EvoBoard& evo) {
  if (evo.attack_areas.empty()) return;
  const Calib& c = s.calib();
  // Taken whole, so the list is empty for the next tick's attacks whatever the walk meets.
  std::vector<EntityId> due = std::exchange(evo.attack_areas, {});
  for (const EntityId id : due) {
    if (!s.ents.is_alive(id)) continue;
    const std::uint32_t i = id.index;
    const card::CardDef& def = s.row(s.ents.card[i]);
    if (!def.evo || !def.evo->attack_area) continue;
    auto area = spell::attached_area(s.cards(), c.tick_ms, c.buff_pulse_amount, s.ents.team[i],
                                     s.ents.card[i], s.ents.level[i], id, s.ents.pos[i],
                                     combat::SELECT_ATTACK_AREA);
    require(area.ok(), "the area loads with its card");
    s.spells.push_back(std::move(*area));
    if (def.evo->attack_area->self_buff) runs::hero_buff(s, i, *def.evo->attack_area->self_buff);
  }
  // Hand the buffer back so the steady state allocates nothing.
  due.clear();
  if (evo.attack_areas.empty()) evo.attack_areas = std::move(due);
}

}  // namespace skirmosim::state
