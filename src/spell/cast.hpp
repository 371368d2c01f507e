#pragma once
// Making spell objects: a card's spell at a point, the objects of one shape (also for death areas
// and for shapes nested in a running object), and an area that rides on a unit. Nothing here
// touches a battle: the caller appends the objects, in the order returned.

#include <cstdint>
#include <vector>

#include "card/card_db.hpp"
#include "core/arena.hpp"
#include "core/fixed.hpp"
#include "core/lib.hpp"
#include "core/result.hpp"
#include "ledger/calib.hpp"
#include "spell/spell.hpp"

namespace skirmosim::spell {

// What one shape makes, besides the shape itself.
struct CastArgs {
  const card::CardDb& cards;
  const state::Calib& calib;
  const Arena* arena = nullptr;  // none down a spell chain: shapes that launch from it fail
  Team team = Team::Blue;
  std::uint16_t card = 0;  // the row whose top-level shape the objects belong to
  std::int32_t level = 0;
  std::uint32_t tick = 0;
};

// The objects of the row's top-level spell shape at (x, y); "{name} is not a spell" without one.
Result<std::vector<state::Spell>> cast(const CastArgs& a, std::int32_t x, std::int32_t y);

// The objects `shape` makes at (x, y) at nesting depth `depth`, parents before their children.
Result<std::vector<state::Spell>> objects_for(const CastArgs& a, std::uint8_t depth,
                                              const card::SpellShape& shape, std::int32_t x,
                                              std::int32_t y);

// The area `selector` of the row rides on `parent` from `pos`.
Result<state::Spell> attached_area(const card::CardDb& cards, std::int32_t tick_ms,
                                   state::PulseAmount law, Team team, std::uint16_t card,
                                   std::int32_t level, EntityId parent, Vec2 pos,
                                   std::uint8_t selector);

// The centre of the team's king block, where bolts and capture rolls leave from.
Vec2 launch_point(const Arena& arena, Team team);

// A hit's level-scaled pulse: the buff's hitpoint change per pulse, 0 when it changes none.
std::int32_t hit_pulse(const card::CardDb& cards, state::PulseAmount law, const card::SpellHit& hit,
                       std::int32_t percent);

}  // namespace skirmosim::spell
