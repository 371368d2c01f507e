#pragma once
// Projectile flight: every shot in flight one tick on, and the landing of those that arrive,
// with what they leave behind for the Projectile phase to make after its pass.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "combat/hop_list.hpp"
#include "combat/projectile.hpp"
#include "combat/releases.hpp"
#include "core/fixed.hpp"
#include "core/lib.hpp"

namespace skirmosim::state {
struct BattleState;
}

namespace skirmosim::combat {

// What every step of one pass sees besides the battle: the deflectors (unit, radius), the scratch
// list of spatial queries, and the lists the pass fills.
struct Flight {
  state::BattleState& bs;
  std::span<const std::pair<EntityId, std::int32_t>> deflectors;
  std::vector<std::uint32_t>& scratch;
  std::vector<AreaRelease>& areas;
  std::vector<UnitRelease>& units;
  HopList& hops;
};

// Steps every shot of the battle's projectile list once and removes those that end; the others
// keep their order.
void step_projectiles(Flight& f);
// One shot one tick; false when it lands or ends.
bool step_projectile(Flight& f, state::Projectile& shot);

// The shot's move toward its aim by the battle's projectile step law.
Vec2 move_shot(const state::BattleState& bs, state::Projectile& shot);

}  // namespace skirmosim::combat
