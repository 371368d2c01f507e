#include "state/snapshot/debug_nudge.hpp"

#include <string>

namespace skirmosim::state {

Result<bool> debug_nudge(BattleState& s, std::int64_t uid, std::int32_t dx, std::int32_t dy) {
  for (std::uint32_t i : s.ents.live_indices()) {
    if (s.ents.uid(i) != uid) continue;
    const Vec2 at = s.ents.pos.at(i);
    const std::int64_t x = std::int64_t{at.x} + dx, y = std::int64_t{at.y} + dy;
    const Arena& a = s.arena();
    // The board a scripted spawn may stand on; off it, a tick has nothing to move the unit on.
    if (x < 0 || y < 0 || x > a.width || y > a.height)
      return err("debug_nudge: uid " + std::to_string(uid) + " moved to (" + std::to_string(x) +
                 ", " + std::to_string(y) + ") would leave the arena (0..=" +
                 std::to_string(a.width) + ", 0..=" + std::to_string(a.height) + ")");
    s.ents.pos.at(i) = Vec2{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
    s.spatial.rebuild(s.ents);
    return true;
  }
  return false;
}

}  // namespace skirmosim::state
