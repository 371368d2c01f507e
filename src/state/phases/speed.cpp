// A unit's speed after its buffs and charge, and the advance of its stomp clock.

#include <algorithm>

#include "state/battle_state.hpp"

namespace skirmosim::state {

namespace {

// The strongest speed-up (at least 100) and the share the strongest slow leaves (0 to 100), over
// the occupied slots that name a buff row; none when no slot is occupied.
struct Terms {
  std::int64_t up = 100;
  std::int64_t share = 100;
};

Terms occupied_terms(const BattleState& s, std::span<const BuffSlot, status::BUFF_SLOTS> slots) {
  Terms t;
  std::int64_t down = 0;
  for (const BuffSlot& b : slots) {
    const BuffDef* def = slot_def(s.cards().buffs, b);
    if (def == nullptr) continue;
    if (def->speed_pct > 0) t.up = std::max<std::int64_t>(t.up, def->speed_pct);
    if (def->speed_pct < 0) down = std::max<std::int64_t>(down, -std::int64_t{def->speed_pct});
  }
  t.share = std::clamp<std::int64_t>(100 - down, 0, 100);
  return t;
}

// Split so that the common case, no occupied slot, is answered where it is asked: the movement
// asks it of every unit several times a tick.
inline std::optional<Terms> buff_terms(const BattleState& s, std::uint32_t slot) {
  const auto slots = slots_of(s.ents.buffs, slot);
  if (all_empty(slots)) return std::nullopt;
  return occupied_terms(s, slots);
}

// The first occupied slot with a speed effect: its multiplier in percent (0 below -100).
std::optional<std::int64_t> first_multiplier(const BattleState& s, std::uint32_t slot) {
  for (const BuffSlot& b : slots_of(s.ents.buffs, slot)) {
    const BuffDef* def = b.id != 0 ? slot_def(s.cards().buffs, b) : nullptr;
    if (def == nullptr || def->speed_pct == 0) continue;
    const std::int64_t v = def->speed_pct;
    return v > 0 ? v : std::max<std::int64_t>(0, 100 + v);
  }
  return std::nullopt;
}

// The speed after buffs and charge, and the stomp clock's advance after buffs, worked out in full.
[[gnu::noinline]] std::int32_t buffed_speed(const BattleState& s, std::uint32_t slot);
[[gnu::noinline]] std::int32_t buffed_stomp(const BattleState& s, std::uint32_t slot);

}  // namespace

// A unit with no buff and no charge keeps its own speed, answered here without the register saves
// of the full reckoning; the same reads, in the same order, refuse a bad slot as it would.
std::int32_t BattleState::effective_speed(std::uint32_t slot) const {
  const std::int32_t speed = ents.speed.at(slot);
  const auto slots = slots_of(ents.buffs, slot);
  if (all_empty(slots) && !row(ents.card.at(slot)).charge) return speed;
  return buffed_speed(*this, slot);
}

namespace {

std::int32_t buffed_speed(const BattleState& s, std::uint32_t slot) {
  const Entities& ents = s.ents;
  std::int64_t speed = ents.speed.at(slot);
  // Buffs act on whole client speed units, so a buffed speed is a multiple of g.
  const std::int64_t g = std::max(1, s.calib().speed_to_subtiles_per_tick);
  if (const auto terms = buff_terms(s, slot)) {
    std::int64_t h = speed / g;
    switch (s.calib().buff_speed_composition) {
      case BuffComposition::StrongestUpAndDown:
        h = fixed::mul(h, terms->up) / 100 * terms->share / 100;
        break;
      case BuffComposition::SingleMultiplierFloor:
        if (const auto m = first_multiplier(s, slot)) h = fixed::mul(h, *m) / 100;
        break;
    }
    speed = fixed::mul(h, g);
  }
  if (const auto& charge = s.row(ents.card.at(slot)).charge) {
    bool applies = false;
    switch (s.calib().charge_multiplier_meaning) {
      case ChargeMultiplier::MovementWhenCharged:
        applies = ents.charged.at(slot);
        break;
      case ChargeMultiplier::MovementAlways:
        applies = true;
        break;
      case ChargeMultiplier::AccumulationRate:
        break;
    }
    if (applies)
      speed = fixed::mul(
          g, fixed::mul<std::int64_t>(charge->speed_multiplier_percent, speed / g) / 100);
  }
  return fixed::narrow<std::int32_t>(speed);
}

}  // namespace

// As for the speed: the common case, no buff, is answered before the full reckoning.
std::int32_t BattleState::stomp_advance(std::uint32_t slot) const {
  const auto slots = slots_of(ents.buffs, slot);
  if (all_empty(slots)) return calib().tick_ms;
  return buffed_stomp(*this, slot);
}

namespace {

std::int32_t buffed_stomp(const BattleState& s, std::uint32_t slot) {
  const std::int64_t t = s.calib().tick_ms;
  const Terms terms = occupied_terms(s, slots_of(s.ents.buffs, slot));
  // The doubled tick is halved at the end, as the client keeps half milliseconds.
  const std::int64_t doubled = fixed::mul<std::int64_t>(2, t);
  return fixed::narrow<std::int32_t>(fixed::mul(doubled, terms.up) / 100 * terms.share / 100 / 2);
}

}  // namespace

}  // namespace skirmosim::state
