// An army's soldiers rise again as Spectrals while their general lives; the general's fall takes
// its Spectrals with it.

#include "state/mechanics/armies.hpp"

#include <algorithm>
#include <vector>

#include "state/reap_scratch.hpp"

namespace skirmosim::state {

namespace {

// Marks a wave sets on army records: a unit's on its first record, a group's on the first record
// of the group.
constexpr std::uint8_t FALLEN = 1;  // the unit is among the dead
constexpr std::uint8_t STANDS = 2;  // a general of the group lives and is not among them
constexpr std::uint8_t FELL = 4;    // a general of the group is among them

}  // namespace

// A list may hold any number of records, of one unit too: each question below is a look-up in
// the list's keys, never a scan of the list.
void reap_armies(BattleCore& s, EvoBoard& evo) {
  if (evo.armies.empty()) return;
  ReapScratch& r = s.scratch.reap;
  std::vector<EntityId>& dead = r.dead;
  const std::vector<ArmyMember>& list = evo.armies;
  r.army_ids.assign(list, [](const ArmyMember& m) { return id_key(m.id); });
  r.army_groups.assign(list, [](const ArmyMember& m) { return m.group; });
  std::vector<std::uint8_t>& marks = r.army_marks;
  marks.assign(list.size(), 0);
  const auto unit = [&](const ArmyMember& m) -> std::uint8_t& {
    return marks[r.army_ids.first(id_key(m.id))];
  };
  const auto group = [&](std::uint32_t g) -> std::uint8_t& {
    return marks[r.army_groups.first(g)];
  };
  for (const EntityId id : dead)
    if (const std::size_t k = r.army_ids.first(id_key(id)); k != r.army_ids.NONE)
      marks[k] |= FALLEN;
  const auto fallen = [&](const ArmyMember& m) { return (unit(m) & FALLEN) != 0; };
  for (const ArmyMember& g : list) {
    if (g.role != ArmyRole::General) continue;
    if (fallen(g))
      group(g.group) |= FELL;
    else if (s.ents.is_alive(g.id))
      group(g.group) |= STANDS;
  }
  for (const ArmyMember& m : list) {
    if (m.role == ArmyRole::General || !s.ents.is_alive(m.id) || !fallen(m)) continue;
    const std::uint32_t i = m.id.index;
    const card::CardDef& d = s.row(s.ents.card[i]);
    if (!d.evo || !d.evo->army || (group(m.group) & STANDS) == 0) continue;
    s.scratch.spectrals.push_back(SpectralToMake{s.ents.level[i], s.ents.pos[i], m.group,
                                                 s.ents.radius[i], d.evo->army->spectral.unit,
                                                 s.ents.team[i], s.ents.flying[i]});
  }
  for (const ArmyMember& m : list) {
    if (m.role != ArmyRole::Spectral || !s.ents.is_alive(m.id) || fallen(m) ||
        (group(m.group) & FELL) == 0)
      continue;
    dead.push_back(m.id);
    unit(m) |= FALLEN;
    // A unit listed as a general too falls as one, for the records after it.
    r.army_ids.each(id_key(m.id), [&](std::size_t k) {
      if (list[k].role == ArmyRole::General) group(list[k].group) |= FELL;
    });
  }
  // The predicate meets each record before any is moved over it.
  std::erase_if(evo.armies, fallen);
}

}  // namespace skirmosim::state
