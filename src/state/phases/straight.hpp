#pragma once
// Straight shots: the piercing hit test at one point, the flight of a straight shot, and the
// sparks a carrier releases where it lands.

#include <cstdint>
#include <vector>

#include "combat/effect_buffer.hpp"
#include "combat/projectile.hpp"

namespace skirmosim::state {
struct BattleState;
}

namespace skirmosim::combat {

struct Flight;

// Strikes every eligible unit within the shot's reach of (x, y) that it has not struck yet;
// true when it struck at least one. The units go into `Straight.hit`, their hits into `hits`.
bool straight_hits(const state::BattleState& bs, state::Projectile& shot, std::int32_t x,
                   std::int32_t y, std::vector<state::Hit>& hits, state::EffectBuffer& effects,
                   std::vector<std::uint32_t>& scratch, std::uint32_t tick);

// The carrier card's fan of sparks from the landing point on along the carrier's line, each
// tested where it starts; appended to `new_shots`.
void release_sparks(const state::BattleState& bs, const state::Projectile& carrier,
                    const state::Carrier& k, std::vector<state::Hit>& hits,
                    state::EffectBuffer& effects, std::vector<std::uint32_t>& scratch,
                    std::vector<state::Projectile>& new_shots, std::uint32_t tick);

// One tick of a straight shot; false when it ends.
bool step_straight(Flight& f, state::Projectile& shot);

}  // namespace skirmosim::combat
