#pragma once
// What the shots already in flight will do: the units they will kill on arrival, and the units
// whose own thrown shot is still out.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "card/card_db.hpp"
#include "combat/projectile.hpp"
#include "core/entity.hpp"
#include "ledger/calib.hpp"

namespace skirmosim::combat {

// The last counted shot must land within this time for its target to count as doomed.
inline constexpr std::int32_t DOOMED_ETA_LIMIT_MS = 600;
// A shot that has not arrived after this many replayed steps never will.
inline constexpr std::int32_t LANDING_STEP_CAP = 100000;

// Whether a shot flies at its target: a plain shot at a live slot; with `cards`, only a shot of a
// homing firer row (or of no firer row).
bool shots_in_flight_at(const Entities& ents, const state::Projectile& p,
                        const card::CardDb* cards);
// Ticks until a shot reaches its destination, replaying its own movement.
std::int32_t ticks_to_land(const state::Projectile& p, Vec2 destination, bool native_step);

// Whether `ticks_to_land(p, destination, native_step) <= limit`, replaying no further than that.
bool lands_within(const state::Projectile& p, Vec2 destination, bool native_step,
                  std::int32_t limit);

// One flag per slot into `out` (left empty when no shot counts): the counted shots carry at least
// the unit's hitpoints and shield and the last of them lands within the limit.
void doomed_by_shots_in_flight(const Entities& ents, std::span<const state::Projectile> shots,
                               state::CrownRounding rounding, std::int32_t tick_ms,
                               bool native_step, const card::CardDb* cards, FlagColumn& out);
namespace detail {
void throwers_out(const Entities& ents, std::span<const state::Projectile> shots, FlagColumn& out);
}  // namespace detail
// One flag per slot into `out` (left empty when no thrower is marked). Most ticks have no shot in
// flight, which is answered inline.
inline void throwers_out(const Entities& ents, std::span<const state::Projectile> shots,
                         FlagColumn& out) {
  out.clear();
  if (!shots.empty()) detail::throwers_out(ents, shots, out);
}

}  // namespace skirmosim::combat
