#pragma once
// The landing of a whole tick's damage buffer: every hit is reduced by itself, the reduced
// amounts are summed per unit, and each unit's shield or hitpoints change once.

#include <cstdint>
#include <span>
#include <vector>

#include "card/card_db.hpp"
#include "combat/damage.hpp"
#include "combat/projectile.hpp"
#include "core/entity.hpp"

namespace skirmosim::combat {

// Lands and empties `hits` into `report` (cleared first; its lists keep their capacity). `sums`
// is per-slot working space. Because the amounts are summed first, the order of the hits changes
// nothing. `report.dead` ends as every live unit at or below 0 hitpoints, hit or not.
void resolve(Entities& e, const card::CardDb& cards, IdleBuffLaw idle, DamageReductionLaw law,
             std::vector<Hit>& hits, Immunity imm, std::uint32_t tick,
             std::vector<std::int64_t>& sums, LandingReport& report);
// The same, told rows in ascending order among which every live one is: only those are landed and
// asked, which on a board of mostly dead rows is far fewer.
void resolve(Entities& e, const card::CardDb& cards, IdleBuffLaw idle, DamageReductionLaw law,
             std::vector<Hit>& hits, Immunity imm, std::uint32_t tick,
             std::vector<std::int64_t>& sums, LandingReport& report,
             std::span<const std::uint32_t> live);

}  // namespace skirmosim::combat
