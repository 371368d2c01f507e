#pragma once
// The only operations that put a buff or a stun on a unit directly, and the hook test; every
// other pass queues its effects in the effect buffer for BattleState::apply_effects.

#include <cstdint>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include "card/card_db.hpp"
#include "core/arena.hpp"
#include "core/entity.hpp"
#include "ledger/calib.hpp"
#include "state/drain_scratch.hpp"

namespace skirmosim::state {

// Stores the buff in one of the unit's four slots (refreshing a slot of the same row). Answers
// whether the buff is a hold (a full stop); false when the unit's row or kind refuses the buff.
// A hold that finds no free slot still counts as a hold.
bool land_buff(Entities& e, const card::CardDb& cards, const Calib& c, std::uint32_t slot,
               const BuffHit& hit);

// Stuns the unit for `ms` and applies what a stun does to its target, attack and charge.
void land_stun(Entities& e, std::span<const card::CardDef> rows, const Calib& c, std::uint32_t slot,
               std::int32_t ms);

// Whether the thrower may hook the victim.
bool hookable(const Entities& e, HookBuildings law, std::uint32_t thrower, std::uint32_t victim);

}  // namespace skirmosim::state
