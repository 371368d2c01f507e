// Death slides, the end of a hook drag, and the arming of a pushback ladder.

#include <algorithm>

#include "movement/motion.hpp"
#include "movement/move16402.hpp"
#include "state/battle_state.hpp"

namespace skirmosim::state {

std::vector<Vec2> BattleState::slide_ends(Team team, Vec2 centre, std::int32_t members, bool slide,
                                          bool ring, std::uint32_t radius) const {
  // An empty result means that no fixed end points apply, not that there are no members.
  if (radius == 0 || !slide || calib().death_slide_aim != DeathSlideAim::FixedEndPoint) return {};
  const auto rho = fixed::narrow<std::int32_t>(radius / fixed::SUBTILE_PER_MILLITILE);
  if (ring)
    return container_ring_at(arena().width, arena().height, team, centre.x, centre.y, members, rho);
  // A count of zero or less still gives one point.
  const std::int32_t n = std::max(members, 1);
  std::vector<Vec2> out;
  out.reserve(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i) {
    const Vec2 o = fixed_ring_offset(i, n, rho);
    out.push_back(centre.add({fixed::mul(o.x, fixed::SUBTILE_PER_MILLITILE),
                              fixed::mul(o.y, fixed::SUBTILE_PER_MILLITILE)}));
  }
  return out;
}

// The four fields are cleared together, so no part of an old slide is left for the next one.
void BattleState::end_death_slides(const std::vector<std::uint32_t>& slots) {
  for (const std::uint32_t i : slots) {
    ents.death_slide_radius.at(i) = 0;
    ents.death_slide_centre.at(i) = {};
    ents.death_slide_until.at(i) = 0;
    ents.death_slide_end.at(i) = {};
  }
}

// Besides the special, the attack goes back to idle with its time at zero and the target lock is
// lifted.
void BattleCore::end_special(std::uint32_t slot) {
  ents.special_on.at(slot).reset();
  ents.special_ms.at(slot) = 0;
  ents.attack_phase.at(slot) = AttackPhase::Idle;
  ents.attack_ms.at(slot) = 0;
  ents.target_locked.at(slot) = false;
}

void BattleCore::end_drag(std::uint32_t victim, std::uint32_t hooker, std::uint32_t generation) {
  ents.hooked_by.at(victim).reset();
  // A hooker that has since taken another unit keeps its special running.
  const EntityId victim_id{victim, ents.generation.at(victim)};
  // The generation keeps a new unit that has taken the dead hooker's slot from having its own
  // special ended.
  if (ents.is_alive({hooker, generation}) && ents.special_on.at(hooker) == victim_id)
    end_special(hooker);
}

// Gives a direction of length one for a push that has none of its own: along y by side, or along x
// by whether the sequence number is even. Under NoPush there is none.
std::optional<Vec2> BattleCore::knock_fallback(std::uint32_t slot, Team side) const {
  switch (calib().knock_zero_vector) {
    case KnockZeroVector::CasterForward:
      return Vec2{0, side == Team::Blue ? 1 : -1};
    case KnockZeroVector::Client16402XByIdParity:
      return Vec2{ents.team_seq.at(slot) % 2 == 0 ? 1 : -1, 0};
    case KnockZeroVector::NoPush:
      break;
  }
  return std::nullopt;
}

// Returns true only when a new ladder was armed; otherwise the unit's push fields are left as they
// were.
bool BattleState::arm_ladder(std::uint32_t slot, Vec2 source, std::int32_t strength, Team side,
                             bool refuse) {
  if (refuse || ents.push_active.at(slot)) return false;  // a running ladder is never re-armed
  const std::optional<Vec2> fallback = knock_fallback(slot, side);
  const Vec2 p = ents.pos.at(slot);
  // Only the unit's position is converted, so the source must already be in native units.
  const Vec2 native{p.x / fixed::SUBTILE_PER_MILLITILE, p.y / fixed::SUBTILE_PER_MILLITILE};
  const auto ladder =
      move16402::start_pushback(native, source, strength, calib().max_pushback_length, fallback);
  // A push that yields no ladder changes nothing, so the fields below are written as a whole or
  // not at all.
  if (!ladder) return false;
  ents.push_target[slot] = ladder->target;
  ents.push_speed[slot] = ladder->speed;
  ents.push_active[slot] = true;
  return true;
}

}  // namespace skirmosim::state
