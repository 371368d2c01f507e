#pragma once
// Contacts of the frame-planned path arms: the water rule of a ground move, the separation of
// overlapping units and the push out of building footprints.

#include <algorithm>

#include "core/arena.hpp"
#include "core/fixed.hpp"

namespace skirmosim::state {
struct BattleState;
}

namespace skirmosim::collide {

// The fault of a clamp on an arena of negative size, out of line.
[[noreturn]] void clamp_fault(const Arena& a);
// Clamps a point to the arena; a negative arena size is an internal fault. Inline, as every move
// of a unit asks it.
inline Vec2 clamp_to(const Arena& a, Vec2 p) {
  if (a.width < 0 || a.height < 0) [[unlikely]]
    clamp_fault(a);
  return {std::clamp(p.x, 0, a.width), std::clamp(p.y, 0, a.height)};
}
// Where a ground unit at p that moves to q (clamped) ends: q when dry, else the x move alone,
// else the y move alone, else p.
Vec2 dry_step(const Arena& a, Vec2 p, Vec2 q);
// Alive, a troop, not under ground and not riding a live mount.
bool is_mobile_unit(const state::BattleState& s, std::uint32_t i);
// The separation iterations, the building push-out, then the spatial hash rebuilt.
void contact_step(state::BattleState& s);

}  // namespace skirmosim::collide
