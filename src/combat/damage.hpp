#pragma once
// How an amount of damage becomes shield and hitpoint loss: the crown-tower share, a buff's pulse,
// the hits that land on nothing, damage reduction, the unkillable floor, heals and the landing of
// hits one at a time outside the Resolve phase.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "card/card_db.hpp"
#include "combat/projectile.hpp"
#include "core/entity.hpp"
#include "core/lib.hpp"
#include "ledger/laws.hpp"

namespace skirmosim::combat {

using state::CrownRounding;
using state::DamageReductionLaw;
using state::Hit;
using state::IdleBuffLaw;

// What one landing pass did; each unit appears at most once in each list.
struct LandingReport {
  std::vector<EntityId> dead;  // filled by the Resolve landing only, ascending slot order
  std::vector<EntityId> first_hits;
  std::vector<EntityId> shield_breaks;
  std::array<bool, 2> king_hit{};  // by Team
};

// One queued heal.
struct BuffHeal {
  EntityId target;
  std::int32_t amount = 0;
  std::int32_t over_heal_pct = 0;
  friend bool operator==(const BuffHeal&, const BuffHeal&) = default;
};

// The immunities a landing tests besides the target's own row and buffs.
struct Immunity {
  bool hidden = false;       // hidden units take only hits that ignore hiding
  bool underground = false;  // units travelling under ground take nothing
  bool riders = false;       // riders on a live mount take nothing
};

// The share of `amount` a crown tower takes at `pct` percent.
std::int32_t crown_share(std::int32_t amount, std::int32_t pct, CrownRounding rounding);

// The hitpoint change of one pulse of a buff row at a level multiplier (negative heals); 0 for a
// row that does not pulse.
std::int32_t pulse_amount(state::PulseAmount law, const BuffDef& row, std::int32_t mult);

// True when a hit on the live slot lands on nothing for the moment: under ground, hidden, dash
// immune or riding a live mount.
bool untouchable_now(const Entities& e, std::uint32_t slot, bool ignores_hide, Immunity imm,
                     std::uint32_t tick);

// The unit's own idle buff is on.
bool idle_on(const Entities& e, std::span<const card::CardDef> rows, IdleBuffLaw law,
             std::uint32_t tick, std::uint32_t slot);

// The strongest damage reduction of the unit, in percent; reductions never add up.
std::int32_t damage_reduction_of(const Entities& e, const card::CardDb& cards, IdleBuffLaw idle,
                                 DamageReductionLaw law, std::uint32_t tick, std::uint32_t slot);

// The amount landed of a hit of `amount` on a unit reduced by `pct` percent.
std::int32_t reduce_hit(std::int32_t amount, std::int32_t pct, DamageReductionLaw law);

// An unkillable buff holds the unit at 1 hitpoint.
void unkillable_floor(Entities& e, std::span<const BuffDef> buffs, std::uint32_t slot);

// Whether the hit is dropped before any arithmetic: stale target, nothing to land, an immunity,
// or a target whose row or buffs take no damage.
bool lands_on_nothing(const Entities& e, const card::CardDb& cards, const Hit& h, Immunity imm,
                      std::uint32_t tick);

// Lands an already reduced amount on one unit (shield first, the excess lost) and notes first
// hits and shield breaks once each in the report.
void land_amount(Entities& e, const card::CardDb& cards, std::uint32_t slot, std::int64_t d,
                 LandingReport& report);

// Lands the hits one by one, in order; never sums them.
LandingReport land_at_once(Entities& e, const card::CardDb& cards, IdleBuffLaw idle,
                           DamageReductionLaw law, std::span<const Hit> hits, bool hidden_immune,
                           bool underground_untouchable, bool riders_immune, std::uint32_t tick);

// Heals a live unit with hitpoints left, up to its cap; the over-heal percent raises the cap
// above the maximum only when above 100. Shields are never healed.
void heal(Entities& e, const BuffHeal& h);

}  // namespace skirmosim::combat
