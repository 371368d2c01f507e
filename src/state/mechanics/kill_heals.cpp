// Kill heals: an evolved attacker whose attack of this tick finished its target is healed over
// time, more for a heavier victim. The victim's weight is its row's hitpoints at a fixed level,
// so a boosted or damaged victim weighs the same as any other of its card.

#include "state/mechanics/kill_heals.hpp"

#include "combat/damage.hpp"
#include "core/fixed.hpp"
#include "state/phases/effects.hpp"

namespace skirmosim::state {

namespace {

std::int64_t victim_weight(const BattleCore& s, std::uint32_t v, std::int32_t level) {
  const std::uint16_t card = s.ents.card[v];
  const auto m = s.cards().level_multiplier(card, level);
  if (m.ok()) {
    const std::int64_t h = fixed::mul<std::int64_t>(s.row(card).hitpoints, *m) / 100;
    if (h > 0) return h;
  }
  return s.ents.max_hp[v];
}

const BuffApply& tier(const card::KillHealDef& k, std::int64_t weight) {
  if (weight < k.below[0]) return k.buffs[0];
  if (weight < k.below[1]) return k.buffs[1];
  return k.buffs[2];
}

}  // namespace

void kill_heals(BattleCore& s) {
  const Calib& c = s.calib();
  for (const auto& [killer, victim] : s.scratch.kill_pairs) {
    if (!s.ents.is_alive(killer) || !s.ents.is_alive(victim)) continue;
    const std::uint32_t k = killer.index, v = victim.index;
    if (s.ents.hp[k] <= 0 || s.ents.hp[v] > 0) continue;
    const card::CardDef& def = s.row(s.ents.card[k]);
    if (!def.evo || !def.evo->kill_heal) continue;
    const BuffApply& b = tier(*def.evo->kill_heal, victim_weight(s, v, def.evo->kill_heal->level));
    const auto m = s.cards().level_multiplier(s.ents.card[k], s.ents.level[k]);
    if (!m.ok()) continue;
    require(b.buff < s.cards().buffs.size(), "a kill heal names no buff row");
    BuffHit h;
    h.target = killer;
    h.buff = b.buff;
    h.time_ms = b.time_ms;
    h.pulse_amount = combat::pulse_amount(c.buff_pulse_amount, s.cards().buffs[b.buff], *m);
    land_buff(s.ents, s.cards(), c, k, h);
  }
  s.scratch.kill_pairs.clear();
}

}  // namespace skirmosim::state
