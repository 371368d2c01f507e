#pragma once
// A rolling spell on the ground: one step of its sweep along the caster's forward axis, striking
// and pushing every unit it meets once.

#include <cstdint>
#include <vector>

#include "combat/effect_buffer.hpp"
#include "combat/projectile.hpp"
#include "combat/spell_hit.hpp"
#include "core/fixed.hpp"
#include "core/lib.hpp"

namespace skirmosim::spell {

// One step of the roll of `card`'s rolling shape: moves `pos` and `travelled`, adds the units
// struck to `hit` (kept ascending by (index, generation)), queues their hits and pushes. With
// `first_call` the step length is 0 (the roll's first call at a landing). `near` is reused for
// the neighbour query. True while the roll goes on.
bool roll(const HitContext& ctx, Team team, std::uint16_t card, std::int32_t damage, Vec2& pos,
          std::int32_t& travelled, std::int32_t len, std::vector<EntityId>& hit,
          state::DamageBuffer& dmg, state::EffectBuffer& fx, std::vector<std::uint32_t>& near,
          bool first_call);

}  // namespace skirmosim::spell
