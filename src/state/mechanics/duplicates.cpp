// Every so many fired attacks of a duplication group ask for a copy of the attacker; the Reap
// phase makes the copies.

#include "state/mechanics/duplicates.hpp"

#include <algorithm>

#include "core/fault.hpp"
#include "core/fixed.hpp"

namespace skirmosim::state {

void copy_request(BattleCore& s, EvoBoard& evo, std::uint32_t i) {
  const card::CardDef& def = s.row(s.ents.card[i]);
  if (!def.evo || !def.evo->duplication) return;
  const card::DuplicationDef& dup = *def.evo->duplication;
  const EntityId self = s.ents.id_of(i);
  const auto member = std::find_if(evo.members.begin(), evo.members.end(),
                                   [&](const UnitTick& m) { return m.first == self; });
  if (member == evo.members.end()) return;
  const std::uint32_t g = member->second;
  auto h =
      std::find_if(evo.hits.begin(), evo.hits.end(),
                   [&](const std::pair<std::uint32_t, std::uint32_t>& x) { return x.first == g; });
  if (h == evo.hits.end()) {
    evo.hits.emplace_back(g, 1u);
    h = std::prev(evo.hits.end());
  } else {
    // Read for its residue by the period: past 2^32 attacks it wraps.
    ++h->second;
  }
  require(dup.hits_per_copy != 0, "a duplication every 0 hits");
  if (h->second % dup.hits_per_copy != 0) return;
  std::int64_t n = 0;
  for (const auto& [id, group] : evo.members)
    if (group == g && s.ents.is_alive(id)) ++n;
  for (const EvoCopyRequest& q : s.scratch.evo_copies)
    if (q.group == g && q.granted) ++n;
  s.scratch.evo_copies.push_back(
      EvoCopyRequest{self, s.evo_copy_point(s.ents.pos[i], s.ents.team[i]), g, s.ents.level[i],
                     s.ents.card[i], s.ents.team[i], n < dup.group_max});
}

}  // namespace skirmosim::state
