#pragma once
// A roll that gathers troops: it rolls a fixed length, catches up to a set number of troops on
// its second step, drags them to itself and sets them down where it ends.

#include <cstdint>
#include <utility>
#include <vector>

#include "card/spell_def.hpp"
#include "combat/effect_buffer.hpp"
#include "combat/projectile.hpp"
#include "combat/spell_hit.hpp"
#include "core/fixed.hpp"
#include "core/lib.hpp"
#include "spell/spell.hpp"

namespace skirmosim::spell {

// Where a gathered unit must stand this tick (subtiles).
using CaptiveMove = std::pair<EntityId, Vec2>;

// One step of a capture roll; `age` counts the steps taken, this one included. Hits go to `dmg`,
// buffs to `fx`, captive placements to `moves`. `near` is reused for the neighbour query. True
// while the spell stays.
bool capture_roll(const HitContext& ctx, Team team, std::uint16_t card, std::int32_t level,
                  std::int32_t damage, const card::CaptureRollDef& def, Vec2& pos,
                  std::int32_t& travelled, std::uint32_t& age,
                  std::vector<state::Captive>& captives, state::DamageBuffer& dmg,
                  state::EffectBuffer& fx, std::vector<CaptiveMove>& moves,
                  std::vector<std::uint32_t>& near);

}  // namespace skirmosim::spell
