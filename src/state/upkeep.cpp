// Elixir regeneration and the hand refill, both paced by the match clock's regime.

#include <algorithm>
#include <cstring>

#include "state/battle_state.hpp"

namespace skirmosim::state {

using fixed::add;
using fixed::mul;
using fixed::sub;

BattleState::Regime BattleState::clock_regime() const {
  const Calib& c = config.calib;
  const std::int64_t t = mul<std::int64_t>(tick, c.tick_ms);
  const std::int64_t regular = mul<std::int64_t>(c.regular_time_s, 1000);
  if (overtime) {
    if (c.mana_regen_ms_3x > 0 &&
        sub(t, regular) >= mul<std::int64_t>(c.mana_triple_after_overtime_s, 1000))
      return Regime::Triple;
    return Regime::Double;
  }
  if (sub(regular, t) <= mul<std::int64_t>(c.mana_speed_up_remaining_s, 1000))
    return Regime::Double;
  return Regime::Single;
}

std::int64_t BattleState::triple_elixir() const {
  const Calib& c = config.calib;
  const std::int64_t full = mul(mul<std::int64_t>(c.tick_ms, c.max_mana), mana_unit);
  return fixed::div<std::int64_t>(full, c.mana_regen_ms_3x);
}

void BattleState::phase_upkeep() {
  if (config.calib.overtime_tiebreak == OvertimeTiebreak::ClientHpDrain && overtime && !outcome) {
    tiebreak_clear();
    tiebreak_drain();
  }
  regenerate_elixir();
  if (config.calib.tick_order == TickOrder::LegacyMoveBeforeAttack) deploy_countdown();
}

void BattleState::regenerate_elixir() {
  const Regime regime = clock_regime();
  const std::int64_t rate = regime == Regime::Triple   ? triple_elixir()
                            : regime == Regime::Double ? mana_rate[1]
                                                       : mana_rate[0];
  const std::int64_t cap = mul<std::int64_t>(config.calib.max_mana, mana_unit);
  for (PlayerState& p : players) p.mana = std::min(add(p.mana, rate), cap);
}

namespace {

// Whether some slot of the hand is empty. A hand of four is read as one word, as on most ticks it
// is full: a slot is empty when all sixteen of its bits are set, so when its complement is zero.
bool has_empty_slot(const std::vector<std::uint16_t>& hand) {
  static_assert(NO_ROW == 0xFFFF);
  if (hand.size() != 4) return std::find(hand.begin(), hand.end(), NO_ROW) != hand.end();
  std::uint64_t w = 0;
  std::memcpy(&w, hand.data(), sizeof w);
  const std::uint64_t x = ~w;
  return ((x - 0x0001000100010001u) & ~x & 0x8000800080008000u) != 0;
}

}  // namespace

void BattleState::refill_hands() {
  for (PlayerState& p : players) {
    // Taken wide: a draw under a period near the bottom of 32 bits leaves the timer there.
    const std::int64_t r = std::int64_t{p.refill_ms} - config.calib.tick_ms;
    p.refill_ms = static_cast<std::int32_t>(std::max<std::int64_t>(r, 0));
    if (r > 0) continue;
    if (!has_empty_slot(p.hand)) continue;
    for (std::uint16_t& slot : p.hand) {
      if (slot != NO_ROW) continue;
      if (!p.queue.empty()) {
        slot = p.queue.front();
        p.queue.pop_front();
        // The period is read only when a card is drawn: on most ticks none is.
        p.refill_ms = config.calib.hand_refill_ms[static_cast<std::size_t>(clock_regime())];
      }
      break;
    }
  }
}

std::int64_t gcd64(std::int64_t a, std::int64_t b) {
  while (b != 0) {
    const std::int64_t t = a % b;
    a = b;
    b = t;
  }
  return a;
}

}  // namespace skirmosim::state
