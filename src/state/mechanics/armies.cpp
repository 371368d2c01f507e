// An army's soldiers rise again as Spectrals while their general lives; the general's fall takes
// its Spectrals with it.

#include "state/mechanics/armies.hpp"

#include <algorithm>

#include "state/mechanics/runs.hpp"
#include "state/reap_scratch.hpp"

namespace skirmosim::state {

void reap_armies(BattleCore& s, EvoBoard& evo) {
  if (evo.armies.empty()) return;
  std::vector<EntityId>& dead = s.scratch.reap.dead;
  const auto fallen = [&](const ArmyMember& m) { return runs::listed(dead, m.id); };
  const auto general_stands = [&](std::uint32_t group) {
    return std::any_of(evo.armies.begin(), evo.armies.end(), [&](const ArmyMember& g) {
      return g.role == ArmyRole::General && g.group == group && s.ents.is_alive(g.id) && !fallen(g);
    });
  };
  const auto general_fell = [&](std::uint32_t group) {
    return std::any_of(evo.armies.begin(), evo.armies.end(), [&](const ArmyMember& g) {
      return g.role == ArmyRole::General && g.group == group && fallen(g);
    });
  };
  for (const ArmyMember& m : evo.armies) {
    if (m.role == ArmyRole::General || !s.ents.is_alive(m.id) || !fallen(m)) continue;
    const std::uint32_t i = m.id.index;
    const card::CardDef& d = s.row(s.ents.card[i]);
    if (!d.evo || !d.evo->army || !general_stands(m.group)) continue;
    s.scratch.spectrals.push_back(SpectralToMake{s.ents.level[i], s.ents.pos[i], m.group,
                                                 s.ents.radius[i], d.evo->army->spectral.unit,
                                                 s.ents.team[i], s.ents.flying[i]});
  }
  // Only Spectrals join the dead here, so the generals that fell stay the same through the loop.
  for (const ArmyMember& m : evo.armies)
    if (m.role == ArmyRole::Spectral && s.ents.is_alive(m.id) && !fallen(m) &&
        general_fell(m.group))
      dead.push_back(m.id);
  std::erase_if(evo.armies, fallen);
}

}  // namespace skirmosim::state
