#include "state/snapshot/debug_nudge.hpp"

namespace skirmosim::state {

bool debug_nudge(BattleState& s, std::int64_t uid, std::int32_t dx, std::int32_t dy) {
  for (std::uint32_t i : s.ents.live_indices()) {
    if (s.ents.uid(i) != uid) continue;
    s.ents.pos.at(i) = s.ents.pos.at(i) + Vec2{dx, dy};
    s.spatial.rebuild(s.ents);
    return true;
  }
  return false;
}

}  // namespace skirmosim::state
