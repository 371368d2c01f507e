/*
 * Applies buffs and stuns to a unit's slot and decides whether a hook may take hold. A buff is
 * first checked against the unit's immunities, then refreshes its existing slot or takes an empty
 * one; the result tells the caller whether the buff amounts to a full stop. A stun is kept in a
 * separate timer and may also disturb the target, attack and charge. The laws in Calib choose
 * between the variants.
 */
#include <algorithm>

#include "core/fixed.hpp"
#include "state/phases/effects.hpp"

namespace skirmosim::state {

namespace {

// A speed percent that stops its unit: the same product as Entities::held reads.
bool zeroes(std::int32_t pct) {
  // The product falls below 100 only when nothing of the speed is left: -100 gives 100 * 0 = 0,
  // while -99 gives 100 * 1 = 100 and still moves.
  const std::int64_t up = std::max<std::int64_t>(100, pct);
  const std::int64_t left = std::clamp<std::int64_t>(std::int64_t{100} + pct, 0, 100);
  return up * left < 100;
}

}  // namespace

bool land_buff(Entities& e, const card::CardDb& cards, const Calib& c, std::uint32_t slot,
               const BuffHit& hit) {
  if (hit.buff >= cards.buffs.size()) return false;
  const BuffDef& def = cards.buffs[hit.buff];
  if (def.ignore_buildings && e.kind.at(slot) != EntityKind::Troop) return false;
  const auto& immune = cards.row(e.card.at(slot)).ignore_buffs;
  if (std::find(immune.begin(), immune.end(), hit.buff) != immune.end()) return false;

  bool hold = false;
  switch (c.full_stop_buff_is_stun) {
    case FullStopBuff::StunTimer:
      hold = zeroes(def.speed_pct);
      break;
    case FullStopBuff::SpeedAndHitSpeedZero:
      hold = zeroes(def.speed_pct) && zeroes(def.hit_speed_pct);
      break;
    case FullStopBuff::BuffOnly:
      break;
  }
  std::int32_t first_pulse = 0;
  if (hit.first_pulse_ms) {
    first_pulse = *hit.first_pulse_ms;
  } else if (c.buff_pulse_timing == PulseTiming::AfterFirstPeriod) {
    first_pulse = std::max(def.hit_frequency_ms, 0);
  }
  // Slot ids are the buff row plus one; release_orphaned_buffs compares them with ids built by the
  // same offset.
  const std::uint16_t id = fixed::narrow<std::uint16_t>(std::int32_t{hit.buff} + 1);
  auto slots = e.buffs_of(slot);
  BuffSlot* same = nullptr;
  BuffSlot* free = nullptr;
  for (BuffSlot& s : slots) {
    if (s.id == id && !same) same = &s;
    if (s.empty() && !free) free = &s;
  }
  const auto carry = [&](BuffSlot& s) {
    s.pulse_amount = hit.pulse_amount;
    s.source = hit.source;
    s.src_level = hit.src_level;
    s.crown_amount = hit.crown_amount;
    s.reach_hidden = hit.reach_hidden;
  };
  // A buff already present keeps its pulse timer, so reapplying it does not delay the next pulse.
  // Under RefreshMax 400 ms left beats a new 300 ms; otherwise the new time replaces the old one.
  if (same) {
    same->ms = c.same_buff_reapply == BuffReapply::RefreshMax ? std::max(same->ms, hit.time_ms)
                                                              : hit.time_ms;
    carry(*same);
  } else if (free) {
    // Only a new buff starts its pulse timer. With no slot free nothing is stored, yet the result
    // still reports a full stop.
    free->id = id;
    free->ms = hit.time_ms;
    free->pulse_ms = first_pulse;
    carry(*free);
  }
  return hold;
}

void land_stun(Entities& e, std::span<const card::CardDef> rows, const Calib& c, std::uint32_t slot,
               std::int32_t ms) {
  std::int32_t& stun = e.stun_ms.at(slot);
  // Stuns do not add up: the longer one stands under RefreshMax, otherwise the latest.
  stun = c.same_buff_reapply == BuffReapply::RefreshMax ? std::max(stun, ms) : ms;
  if (c.stun_retarget_on_resume) {
    e.target_locked[slot] = false;
    e.retarget_on_resume[slot] = true;
  }
  if (c.stun_clears_target == StunClearsTarget::ClientCleared) {
    e.target[slot].reset();
    e.target_locked[slot] = false;
  }
  require(e.card[slot] < rows.size(), "a unit's card names no catalogue row");
  const card::CardDef& row = rows[e.card[slot]];
  // Any one of the three laws is enough to restart the attack; the last two concern only cards
  // with variable damage or a ramp.
  const bool reset =
      c.stun_attack_timer == StunTimerModel::Reset ||
      (c.variable_damage == VariableDamage::AttackProgressStages && row.variable_damage) ||
      (c.ramp_stun_restart == RampStunRestart::Client15535Restart && row.ramp);
  if (reset) {
    e.attack_phase[slot] = AttackPhase::Idle;
    e.attack_ms[slot] = 0;
    e.target_locked[slot] = false;
  }
  if (c.charge_reset_on_stun) {
    e.charged[slot] = false;
    e.charge_progress[slot] = 0;
  }
}

// Allies are refused first. An enemy troop must be on the ground and not already hooked; other
// kinds depend on the law alone.
bool hookable(const Entities& e, HookBuildings law, std::uint32_t thrower, std::uint32_t victim) {
  if (e.team.at(thrower) == e.team.at(victim)) return false;
  if (e.kind[victim] == EntityKind::Troop) return !e.flying[victim] && !e.hooked_by[victim];
  return law == HookBuildings::ClientPullSelf;
}

}  // namespace skirmosim::state
