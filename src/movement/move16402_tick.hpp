#pragma once
// Single ticks of one body on a contact board, as the 16402 path phase runs them: a walking
// contact step and a knockback-ladder tick. Native units; the board is read, never changed.

#include <cstdint>
#include <optional>
#include <span>

#include "core/arena.hpp"
#include "movement/move16402.hpp"

namespace skirmosim::move16402 {

inline constexpr std::int32_t OFFSET_DECAY = 10;
// The avoidance offset's decay by 10 a step toward 0; inline, as every walking step takes it.
inline std::int32_t decay_offset(std::int32_t offset) {
  if (offset > 0) return offset < OFFSET_DECAY ? 0 : offset - OFFSET_DECAY;
  if (offset < 0) return offset > -OFFSET_DECAY ? 0 : offset + OFFSET_DECAY;
  return 0;
}

struct ContactStep {
  Vec2 pos;
  Vec2 heading;
  std::int32_t offset = 0;  // decayed
  bool arrived = false;
  bool waypoint_blocked = false;
};
// Body `me` walks toward `aim`: avoidance (unless attacking), offset decay, separation from
// every team, the step, and the cell stop with the water test while deploying.
ContactStep contact_step(std::span<const Body> bodies, std::uint32_t me, Vec2 aim,
                         std::int32_t speed, bool set_dir, Vec2 seg, std::int32_t offset,
                         bool deploying, bool attacking, std::optional<Vec2> waypoint,
                         const Arena& arena);

struct PushbackStep {
  Vec2 pos;
  std::int32_t remaining = 0;
  bool active = false;  // remaining >= 0 after the tick
};
// One ladder tick of body `me` toward `target`: while length remains, separation and (on the
// ground) water ejection; then the countdown by 25 and a step of what remains, turned by offset.
PushbackStep pushback_step(std::span<const Body> bodies, std::uint32_t me, Vec2 target,
                           std::int32_t remaining, std::int32_t offset, bool deploying,
                           const Arena& arena);

}  // namespace skirmosim::move16402
