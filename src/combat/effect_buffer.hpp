#pragma once
// Effects found during a tick and applied when the buffer drains: knocks, stuns, buffs, hooks,
// enchantments and groundings, each list in the order its entries were queued.

#include <cstdint>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "combat/projectile.hpp"
#include "core/fixed.hpp"
#include "core/lib.hpp"
#include "core/status.hpp"

namespace skirmosim::state {

namespace knock {
// Move the unit by a vector in subtiles.
struct Displacement {
  EntityId id;
  Vec2 by;
  friend bool operator==(const Displacement&, const Displacement&) = default;
};
// A push along a pushback ladder; the source and the strength are native units.
struct Push {
  EntityId id;
  Vec2 src;
  std::int32_t strength = 0;
  Team caster = Team::Blue;
  bool now = false;
  friend bool operator==(const Push&, const Push&) = default;
};
}  // namespace knock

using Knock = std::variant<knock::Displacement, knock::Push>;

struct EffectBuffer {
  std::vector<Knock> knocks;
  std::vector<std::pair<EntityId, std::int32_t>> stuns;  // (unit, ms)
  std::vector<BuffHit> buffs;
  std::vector<std::tuple<EntityId, EntityId, Vec2>> hooks;  // (victim, thrower, landing point)
  std::vector<std::pair<EntityId, EnchantPayload>> enchants;
  std::vector<std::pair<EntityId, std::int32_t>> grounds;  // (unit, ms)

  bool empty() const {
    return knocks.empty() && stuns.empty() && buffs.empty() && hooks.empty() && enchants.empty() &&
           grounds.empty();
  }
  friend bool operator==(const EffectBuffer&, const EffectBuffer&) = default;
};

}  // namespace skirmosim::state
