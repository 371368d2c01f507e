// An army's soldiers rise again as Spectrals while their general lives; the general's fall takes
// its Spectrals with it.

#include "state/mechanics/armies.hpp"

#include <algorithm>
#include <unordered_set>
#include <utility>
#include <vector>

#include "state/reap_scratch.hpp"

namespace skirmosim::state {

// A list may hold any number of records, of one unit too: each question below is a look-up in a
// set built once a wave, never a scan of the list.
void reap_armies(BattleCore& s, EvoBoard& evo) {
  if (evo.armies.empty()) return;
  std::vector<EntityId>& dead = s.scratch.reap.dead;
  std::unordered_set<std::uint64_t> fallen_ids;
  fallen_ids.reserve(dead.size());
  for (const EntityId id : dead) fallen_ids.insert(id_key(id));
  const auto fallen = [&](const ArmyMember& m) { return fallen_ids.contains(id_key(m.id)); };
  std::unordered_set<std::uint32_t> standing;  // groups with a general live and not falling
  std::unordered_set<std::uint32_t> fell;      // groups with a general among the dead
  std::vector<std::pair<std::uint64_t, std::uint32_t>> generals;  // (unit, group), by unit
  for (const ArmyMember& g : evo.armies) {
    if (g.role != ArmyRole::General) continue;
    generals.emplace_back(id_key(g.id), g.group);
    if (fallen(g))
      fell.insert(g.group);
    else if (s.ents.is_alive(g.id))
      standing.insert(g.group);
  }
  std::sort(generals.begin(), generals.end());
  for (const ArmyMember& m : evo.armies) {
    if (m.role == ArmyRole::General || !s.ents.is_alive(m.id) || !fallen(m)) continue;
    const std::uint32_t i = m.id.index;
    const card::CardDef& d = s.row(s.ents.card[i]);
    if (!d.evo || !d.evo->army || !standing.contains(m.group)) continue;
    s.scratch.spectrals.push_back(SpectralToMake{s.ents.level[i], s.ents.pos[i], m.group,
                                                 s.ents.radius[i], d.evo->army->spectral.unit,
                                                 s.ents.team[i], s.ents.flying[i]});
  }
  for (const ArmyMember& m : evo.armies) {
    if (m.role != ArmyRole::Spectral || !s.ents.is_alive(m.id) || fallen(m) ||
        !fell.contains(m.group))
      continue;
    dead.push_back(m.id);
    fallen_ids.insert(id_key(m.id));
    // A unit listed as a general too falls as one, for the records after it.
    const auto [from, to] = std::equal_range(
        generals.begin(), generals.end(), std::pair{id_key(m.id), std::uint32_t{0}},
        [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto g = from; g != to; ++g) fell.insert(g->second);
  }
  std::erase_if(evo.armies, fallen);
}

}  // namespace skirmosim::state
