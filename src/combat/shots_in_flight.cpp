#include "combat/shots_in_flight.hpp"

#include <algorithm>

#include "combat/damage.hpp"
#include "core/fault.hpp"
#include "core/fixed.hpp"
#include "movement/path.hpp"

namespace skirmosim::combat {

using fixed::add;

bool shots_in_flight_at(const Entities& ents, const state::Projectile& p,
                        const card::CardDb* cards) {
  if (p.straight || p.hook || p.carrier || p.enchant) return false;
  if (!ents.is_alive(p.target)) return false;
  if (cards != nullptr && p.firer_card) return cards->row(*p.firer_card).projectile_homing;
  return true;
}

namespace {

// The step at which a shot replaying its own movement reaches `destination`, or cap + 1 when it
// is still out after `cap` steps.
std::int32_t steps_to_land(const state::Projectile& p, Vec2 destination, bool native_step,
                           std::int32_t cap) {
  Vec2 at = p.pos;
  Vec2 carry = p.frac;
  for (std::int32_t k = 1; k <= cap; ++k) {
    if (native_step) {
      at = path::advance_client(at.x, at.y, destination.x, destination.y,
                                p.speed / fixed::SUBTILE_PER_MILLITILE, p.team == Team::Red);
    } else {
      at = path::advance(at, destination, p.speed, carry).pos;
    }
    if (at == destination) return k;
  }
  return cap + 1;
}

}  // namespace

std::int32_t ticks_to_land(const state::Projectile& p, Vec2 destination, bool native_step) {
  // A shot still out after the step cap counts as landing at the cap.
  const std::int32_t k =
      std::min(steps_to_land(p, destination, native_step, LANDING_STEP_CAP), LANDING_STEP_CAP);
  return p.fresh ? add(k, 1) : k;
}

bool lands_within(const state::Projectile& p, Vec2 destination, bool native_step,
                  std::int32_t limit) {
  // A fresh shot counts one tick more than its steps.
  const std::int32_t steps = p.fresh ? limit - 1 : limit;
  if (steps < 1) return false;
  // A shot still out after the step cap counts as landing at the cap.
  if (steps >= LANDING_STEP_CAP) return true;
  return steps_to_land(p, destination, native_step, steps) <= steps;
}

void doomed_by_shots_in_flight(const Entities& ents, std::span<const state::Projectile> shots,
                               state::CrownRounding rounding, std::int32_t tick_ms,
                               bool native_step, const card::CardDb* cards, FlagColumn& out) {
  out.clear();
  const std::size_t n = ents.len();
  // Replaying a flight is the costly part: it is done only for a unit the shots at it would kill,
  // and only as far as the limit in ticks, so that no landing time is taken in milliseconds
  // whatever the tick's length. Kept for their capacity: most ticks of a fight have shots out.
  thread_local std::vector<std::int64_t> sum;
  thread_local std::vector<std::uint32_t> struck;  // the target of each counted shot
  struck.clear();
  for (const state::Projectile& p : shots) {
    if (!shots_in_flight_at(ents, p, cards)) continue;
    if (struck.empty()) sum.assign(n, 0);
    const std::uint32_t u = p.target.index;
    const std::int32_t amount =
        entity::is_crown_tower(ents.kind[u])
            ? add(crown_share(p.damage, p.crown_pct, rounding), p.bonus_crown)
            : add(p.damage, p.bonus);
    sum[u] = add<std::int64_t>(sum[u], amount);
    struck.push_back(u);
  }
  if (struck.empty()) return;
  out.assign(n, false);
  // Only a unit a counted shot flies at has a sum; one shot at twice is flagged twice alike.
  for (const std::uint32_t i : struck) {
    const std::int64_t need =
        add<std::int64_t>(std::max(ents.hp[i], 0), std::max(ents.shield[i], 0));
    out[i] = sum[i] > 0 && sum[i] >= need;
  }
  // The last shot lands in time when every one does.
  const std::int32_t limit = DOOMED_ETA_LIMIT_MS / tick_ms;
  for (const state::Projectile& p : shots) {
    if (!shots_in_flight_at(ents, p, cards)) continue;
    const std::uint32_t u = p.target.index;
    if (!out[u]) continue;
    const Vec2 dest = p.fixed ? p.aim : ents.pos[u];
    if (!lands_within(p, dest, native_step, limit)) out[u] = false;
  }
}

void detail::throwers_out(const Entities& ents, std::span<const state::Projectile> shots,
                          FlagColumn& out) {
  out.clear();
  for (const state::Projectile& p : shots) {
    if (!p.straight || !p.straight->thrower || !ents.is_alive(*p.straight->thrower)) continue;
    if (out.empty()) out.assign(ents.len(), false);
    out[p.straight->thrower->index] = true;
  }
}

}  // namespace skirmosim::combat
