#include "state/snapshot/debug_nudge.hpp"

#include <limits>
#include <string>

#include "state/valid_battle.hpp"

namespace skirmosim::state {

Result<bool> debug_nudge(BattleState& s, std::int64_t uid, std::int32_t dx, std::int32_t dy) {
  for (std::uint32_t i : s.ents.live_indices()) {
    if (s.ents.uid(i) != uid) continue;
    const Vec2 at = s.ents.pos.at(i);
    const std::int64_t x = std::int64_t{at.x} + dx, y = std::int64_t{at.y} + dy;
    const auto refused = [&](const std::string& why) {
      return err("debug_nudge: uid " + std::to_string(uid) + " moved to (" + std::to_string(x) +
                 ", " + std::to_string(y) + ") " + why);
    };
    constexpr std::int64_t LO = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t HI = std::numeric_limits<std::int32_t>::max();
    if (x < LO || y < LO || x > HI || y > HI) return refused("is not a 32-bit position");
    s.ents.pos.at(i) = Vec2{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
    s.spatial.rebuild(s.ents);
    // Wherever the moved battle is one a tick can run, the move stands.
    if (Status ok = check_battle(s); !ok.ok()) {
      s.ents.pos.at(i) = at;
      s.spatial.rebuild(s.ents);
      return refused("would not be a battle a tick can run: " + ok.error());
    }
    // A moved row is a board the last tick did not leave, idle or not.
    s.scratch.idle_mark.reset();
    return true;
  }
  return false;
}

}  // namespace skirmosim::state
