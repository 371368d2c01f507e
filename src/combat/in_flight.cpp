/*
 * Looks ahead over the shots in flight and returns flags indexed by entity slot. For doom, each
 * shot passes a filter, has its remaining flight replayed, and adds to its target's damage total
 * and latest arrival; both are then weighed against the unit's hitpoints and shield. The battle
 * overload only picks the shots and laws for that calculation, while the thrower check is a
 * separate scan.
 */
#include "combat/in_flight.hpp"

#include <algorithm>

#include "combat/shared_rules.hpp"
#include "path.hpp"
#include "state/battle_state.hpp"

namespace skirmosim::combat {

bool shots_in_flight_at(const Entities& ents, const state::Projectile& shot,
                        const card::CardDb* homing_only) {
  if (shot.straight || shot.hook || shot.carrier || shot.enchant) return false;
  if (!ents.is_alive(shot.target)) return false;
  // A shot without a firer card skips this test and counts even under the homing-only rule.
  if (homing_only && shot.firer_card) return homing_only->row(*shot.firer_card).projectile_homing;
  return true;
}

std::int32_t ticks_to_land(const state::Projectile& shot, Vec2 dest, bool native_steps) {
  Vec2 p = shot.pos;
  Vec2 carry = shot.frac;
  const std::int32_t native_step = shot.speed / 18;
  std::int32_t k = 0;
  while (k < LANDING_REPLAY_CAP) {
    ++k;
    p = native_steps
            ? path::advance_client(p.x, p.y, dest.x, dest.y, native_step, shot.team == Team::Red)
            : path::advance(p, dest, shot.speed, carry).pos;
    if (p == dest) break;
  }
  // A fresh shot waits one tick before moving, so four steps of flight count as five.
  return shot.fresh ? k + 1 : k;
}

std::vector<bool> doomed_by_shots_in_flight(const Entities& ents,
                                            std::span<const state::Projectile> shots,
                                            state::CrownRounding rounding, std::int32_t tick_ms,
                                            bool native_steps, const card::CardDb* homing_only) {
  const std::size_t n = ents.len();
  std::vector<std::int64_t> carried(n, 0);
  std::vector<std::int32_t> latest(n, 0);
  std::vector<bool> aimed(n, false);
  for (const state::Projectile& shot : shots) {
    if (!shots_in_flight_at(ents, shot, homing_only)) continue;
    const std::uint32_t u = shot.target.index;
    // The flat bonus is added after the crown percentage, so it is not scaled down.
    const std::int32_t amount =
        entity::is_crown_tower(ents.kind.at(u))
            ? fixed::add(crown_share(shot.damage, shot.crown_pct, rounding), shot.bonus_crown)
            : fixed::add(shot.damage, shot.bonus);
    carried[u] = fixed::add<std::int64_t>(carried[u], amount);
    // An unfixed shot is timed to where its target stands now; later movement is not predicted.
    const Vec2 dest = shot.fixed ? shot.aim : ents.pos.at(u);
    const std::int32_t ms = fixed::mul(ticks_to_land(shot, dest, native_steps), tick_ms);
    latest[u] = std::max(latest[u], ms);
    aimed[u] = true;
  }
  std::vector<bool> doomed(n, false);
  for (std::size_t i = 0; i < n; ++i) {
    if (!aimed[i] || carried[i] <= 0) continue;
    const std::int64_t need =
        fixed::add<std::int64_t>(std::max(ents.hp.at(i), 0), std::max(ents.shield.at(i), 0));
    // With 200 hitpoints and 100 shield, shots of 180 and 120 doom the unit if both land within
    // 600 ms. A further shot due at 900 ms clears the flag, because the latest arrival decides.
    doomed[i] = carried[i] >= need && latest[i] <= DOOMED_ETA_LIMIT_MS;
  }
  return doomed;
}

std::vector<bool> doomed_by_shots_in_flight(const state::BattleState& bs, std::size_t shots) {
  const state::Calib& c = bs.calib();
  const std::span<const state::Projectile> all(bs.projectiles);
  return doomed_by_shots_in_flight(
      bs.ents, all.first(std::min(shots, all.size())), c.crown_rounding, c.tick_ms,
      c.projectile_step == state::ProjectileStep::ClientNativeTruncated,
      c.doomed_set_shots == state::DoomedSetShots::ClientHomingOnly ? &bs.cards() : nullptr);
}

std::vector<bool> throwers_out(const Entities& ents, std::span<const state::Projectile> shots) {
  std::vector<bool> out;
  for (const state::Projectile& shot : shots) {
    if (!shot.straight || !shot.straight->thrower) continue;
    const EntityId t = *shot.straight->thrower;
    if (!ents.is_alive(t)) continue;
    // Allocated at the first live thrower, so callers must check for an empty result before
    // indexing by slot.
    if (out.empty()) out.assign(ents.len(), false);
    out[t.index] = true;
  }
  return out;
}

}  // namespace skirmosim::combat
