// The Status phase: everything that runs on a clock rather than on contact. Scheduled actions,
// the hero and evolution timelines, status timers, buff pulses, lifetimes, the kamikaze drain
// and the kings' wake-up.

#include <algorithm>

#include "combat/damage.hpp"
#include "core/tick_time.hpp"
#include "state/battle_state.hpp"
#include "state/mechanics/barrel_drops.hpp"
#include "state/mechanics/dismounts.hpp"
#include "state/mechanics/live_units.hpp"
#include "state/mechanics/ramps.hpp"
#include "state/mechanics/rolls.hpp"
#include "state/mechanics/souls.hpp"
#include "state/mechanics/tombs.hpp"

namespace skirmosim::state {

using fixed::add;
using fixed::mul;
using fixed::sub;

namespace {

const BuffDef& slot_row(const BattleState& s, const BuffSlot& b) {
  const BuffDef* d = status::slot_def(s.cards().buffs, b);
  require(d != nullptr, "a buff slot names no row of the buff table");
  return *d;
}

// A slot whose buff pulses.
bool pulses(const BuffSlot& b) { return !b.empty() && b.pulse_amount != 0; }

// Whether a row's four buff slots, from its first, name no buff. They are joined rather than asked
// one by one: most units carry none.
bool no_buff(const BuffSlot* b) {
  static_assert(status::BUFF_SLOTS == 4);
  return (b[0].id | b[1].id | b[2].id | b[3].id) == 0;
}

// Whether some live unit's slot pulses: the pulses act on those alone. Where at most half the rows
// were live at the last reading, as in a long battle, the live units' slots are walked, a row's ids
// joined first as most units carry no buff; else the whole column, which costs less a slot.
[[gnu::always_inline]] inline bool any_live_pulse(BattleState& s) {
  const std::vector<BuffSlot>& buffs = s.ents.buffs;
  if (2 * status::BUFF_SLOTS * s.scratch.live_units.slots.size() > buffs.size() ||
      buffs.size() < status::BUFF_SLOTS * s.ents.len())
    return any_buff_slot(s.ents, pulses);
  const BuffSlot* const all = buffs.data();
  for (const std::uint32_t i : live_slots(s)) {
    const BuffSlot* const b = all + status::BUFF_SLOTS * i;
    if (no_buff(b)) continue;
    if (pulses(b[0]) || pulses(b[1]) || pulses(b[2]) || pulses(b[3])) return true;
  }
  return false;
}

// Grows the lifetime columns to the last live slot, as the walk would have grown them one slot
// at a time; the slots ascend, so the last is the highest.
[[gnu::always_inline]] inline void fit_lifetimes(BattleState& s) {
  const std::span<const std::uint32_t> live = live_slots(s);
  if (live.empty()) return;
  const std::size_t n = std::size_t{live.back()} + 1;
  if (s.lifetime_ms.size() < n) s.lifetime_ms.resize(n);
  if (s.lifetime_acc.size() < n) s.lifetime_acc.resize(n, 0);
}

// Which of the clocks the Status phase runs after its timers some live unit has: a buff, a
// lifetime, a kamikaze drain. Each is the test its pass asks of every unit before acting on it,
// and none of those passes gives a unit another.
struct Clocks {
  bool buffs = false;
  bool lives = false;
  bool drains = false;
};

// One walk for the three, each answer joined without a branch; `lifetime_ms` reaches the last
// live slot.
[[gnu::always_inline]] inline Clocks clocks_of(const BattleState& s,
                                               std::span<const std::uint32_t> live) {
  const BuffSlot* const buffs = s.ents.buffs.data();
  const std::optional<std::int32_t>* const lives = s.lifetime_ms.data();
  const std::uint32_t* const since = s.ents.kamikaze_from.data();
  std::uint32_t ids = 0, drains = 0;
  bool lifetime = false;
  for (const std::uint32_t i : live) {
    const BuffSlot* const b = buffs + status::BUFF_SLOTS * i;
    ids |= std::uint32_t{b[0].id} | b[1].id | b[2].id | b[3].id;
    lifetime |= lives[i].has_value();
    drains |= since[i];
  }
  return {ids != 0, lifetime, drains != 0};
}

// A hit the unit's own clock deals it: reaches it hidden, and counts as its own.
Hit own_hit(EntityId id, std::int32_t amount) { return Hit{id, amount, true, true}; }

}  // namespace

void BattleState::phase_status() {
  scratch.switched.clear();
  scratch.switched.filled_for(tick);
  if (!scheduled.empty()) fire_scheduled();
  // A pass is asked only when it has a unit to act on: a call that returns at once still costs its
  // register saves.
  if (any_live(*this, trait::BARREL)) barrel_drops(*this, evo);
  if (!evo.barrel_drops.empty())
    std::erase_if(evo.barrel_drops, [&](EntityId id) { return !ents.is_alive(id); });
  hero_form_passes();
  if (!warps.soul_runs.empty() && calib().soul_point_base == SoulPointBase::PreMove)
    soul_pass(*this, warps, client_rng);
  ramp_pass(*this, warps);
  roll_pass(*this, warps);
  dismount_pass(*this, warps);
  tomb_monsters(*this, warps);
  if (!hero_units.empty()) hero_recharge();
  // With the timers counted here, or the plain way, or a buffs column short of the rows (a fault
  // the timers report), each pass is asked on its own.
  if (calib().buff_expiry == BuffExpiry::OneTickShort || scratch.kept_off ||
      ents.buffs.size() < status::BUFF_SLOTS * ents.len()) {
    if (calib().buff_expiry == BuffExpiry::OneTickShort) tick_status_timers();
    // The slots are asked here too, as the call costs more than the walk over the live units.
    if (any_live_pulse(*this))
      buff_pulses();
    else
      scratch.buff_heals.clear();
    lifetimes();
    // The clocks are asked here, as the call costs more than the walk: most units run none.
    const std::span<const std::uint32_t> live = live_slots(*this);
    const std::uint32_t* const since = ents.kamikaze_from.data();
    if (std::any_of(live.begin(), live.end(), [since](std::uint32_t i) { return since[i] != 0; }))
      kamikaze_drain();
  } else {
    // Else one walk asks the three clocks below for every unit.
    fit_lifetimes(*this);
    const Clocks on = clocks_of(*this, live_slots(*this));
    if (on.buffs && any_live_pulse(*this))
      buff_pulses();
    else
      scratch.buff_heals.clear();
    if (on.lives) lifetimes();
    if (on.drains) kamikaze_drain();
  }
  wake_kings();
}

void BattleState::tick_status_timers() {
  const Calib& c = calib();
  const std::int32_t t = c.tick_ms;
  const bool forward = t >= 0;
  require(ents.buffs.size() >= status::BUFF_SLOTS * ents.len(), "a row beyond the buffs column");
  // One unit's countdown, kept out of the walk so that the walk's test holds its pointers in
  // registers: most units have nothing to count down.
  const auto count_down = [&](std::uint32_t i) __attribute__((noinline)) {
    ents.stun_ms[i] = std::max(sub(ents.stun_ms[i], t), 0);
    ents.parry_ms[i] = std::max(sub(ents.parry_ms[i], t), 0);
    ents.grounded_ms[i] = std::max(sub(ents.grounded_ms[i], t), 0);
    for (BuffSlot& b : ents.buffs_of(i)) {
      if (b.empty()) continue;
      b.ms = sub(b.ms, t);
      if (b.ms <= 0) b.clear();
    }
    std::optional<EnchantSlot>& en = ents.enchant[i];
    if (!en) return;
    if (en->finish_ms >= 0) {
      en->finish_ms = sub(en->finish_ms, t);
      if (en->finish_ms <= 0) en.reset();
    } else if (!ents.is_alive(en->source)) {
      if (c.enchant_instigator_death == EnchantInstigatorDeath::EndsAtDeath) {
        en.reset();
      } else {
        const auto& def = row(en->card).enchant;
        en->finish_ms = def ? def->finish_ms : 0;
        if (en->finish_ms <= 0) en.reset();
      }
    }
  };
  const std::span<const std::uint32_t> live = live_slots(*this);
  const std::int32_t* const hp = ents.hp.data();
  // A clock that runs back counts every unit.
  if (!forward) {
    for (const std::uint32_t i : live)
      if (hp[i] > 0) count_down(i);
    return;
  }
  // The test that leaves a unit as it is reads its columns through pointers taken once: the walk
  // makes and removes no unit, so no column moves.
  const std::int32_t* const stun = ents.stun_ms.data();
  const std::int32_t* const parry = ents.parry_ms.data();
  const std::int32_t* const grounded = ents.grounded_ms.data();
  const std::optional<EnchantSlot>* const enchant = ents.enchant.data();
  const BuffSlot* const buffs = ents.buffs.data();
  // Most units run no timer, carry no buff and no enchantment: counting down leaves them as they
  // are. The timers, the enchantment and the buff ids are joined into one test, and the hitpoints
  // are asked only of a unit that has something to count.
  const auto counts = [&](std::uint32_t i) __attribute__((always_inline)) {
    const BuffSlot* const b = buffs + status::BUFF_SLOTS * i;
    const std::uint32_t any = static_cast<std::uint32_t>(stun[i] | parry[i] | grounded[i]) |
                              std::uint32_t{enchant[i].has_value()} | b[0].id | b[1].id | b[2].id |
                              b[3].id;
    return any != 0 && hp[i] > 0;
  };
  // The search for the next unit to count holds no call, so that its pointers stay in registers
  // rather than being saved around each unit's call.
  const std::uint32_t* at = live.data();
  const std::uint32_t* const end = at + live.size();
  for (;;) {
    while (at != end && !counts(*at)) ++at;
    if (at == end) return;
    count_down(*at++);
  }
}

void BattleState::buff_pulses() {
  const Calib& c = calib();
  const std::int32_t t = c.tick_ms;
  scratch.buff_heals.clear();
  if (!any_live_pulse(*this)) return;
  for (const std::uint32_t i : live_slots(*this)) {
    if (ents.hp[i] <= 0) continue;
    const EntityKind kind = ents.kind[i];
    for (BuffSlot& b : ents.buffs_of(i)) {
      if (b.empty() || b.pulse_amount == 0) continue;
      const BuffDef& d = slot_row(*this, b);
      if (entity::is_crown_tower(kind) && d.no_effect_to_crown_towers) continue;
      const std::int32_t left = sub(b.pulse_ms, t);
      if (left > 0) {
        b.pulse_ms = left;
        continue;
      }
      // Periods are added until the countdown is above 0 again; each one is a pulse.
      const std::int32_t period = std::max(d.hit_frequency_ms, t);
      require(period > 0, "a buff pulse period of 0 ms");
      const std::int32_t n = add(fixed::neg(left) / period, 1);
      b.pulse_ms = add(left, mul(n, period));
      const std::int32_t a = mul(b.pulse_amount, n);
      const EntityId id = ents.id_of(i);
      if (a <= 0) {
        scratch.buff_heals.push_back(combat::BuffHeal{id, fixed::neg(a), d.over_heal_pct});
        continue;
      }
      std::int32_t amount = a;
      if (kind == EntityKind::Building) {
        amount = fixed::narrow<std::int32_t>(mul<std::int64_t>(a, d.building_pct) / 100);
      } else if (entity::is_crown_tower(kind)) {
        amount = b.crown_amount > 0 ? mul(b.crown_amount, n)
                                    : combat::crown_share(a, d.crown_pct, c.crown_rounding);
      }
      if (amount > 0) dmg.hits.push_back(Hit{id, amount, b.reach_hidden, false});
    }
  }
}

void BattleState::lifetimes() {
  const Calib& c = calib();
  const std::int32_t tl = c.tick_ms;
  const std::span<const std::uint32_t> live = live_slots(*this);
  fit_lifetimes(*this);
  // The lifetimes are asked through a pointer taken once: the walk resizes no column.
  const std::optional<std::int32_t>* const lives = lifetime_ms.data();
  for (const std::uint32_t i : live) {
    // Both laws below act only on a unit with a lifetime.
    if (!lives[i]) continue;
    if (c.stun_pauses_building_lifetime && ents.stun_ms[i] > 0) continue;
    const card::CardDef& d = row(ents.card[i]);
    if (d.evo && d.evo->drill) {
      const EntityId id = ents.id_of(i);
      const auto run = std::find_if(evo.drills.begin(), evo.drills.end(),
                                    [&](const DrillRun& r) { return r.id == id; });
      if (run != evo.drills.end() && run->under_at > 0 && run->under_at < tick) {
        const std::uint32_t hidden = static_cast<std::uint32_t>(d.evo->drill->hide_ms / tl);
        if (tick <= tick_at(tick_at(run->under_at, hidden), 19u)) continue;
      }
    }
    std::optional<std::int32_t>& life = lifetime_ms[i];
    const bool expiry =
        c.lifetime_hp_decay == LifetimeDecay::ExpiryHit ||
        (ents.kind[i] == EntityKind::Troop && c.troop_lifetime == TroopLifetime::ExpiryAtLifetime);
    if (expiry) {
      if (!life) continue;
      *life = sub(*life, c.tick_ms);
      if (*life > 0) continue;
      dmg.hits.push_back(own_hit(ents.id_of(i), add(ents.hp[i], ents.shield[i])));
      life.reset();
      continue;
    }
    if (ents.deploy_ms[i] > 0) continue;
    const auto drain = lifetime_drain_per_tick(i);
    if (!drain) continue;
    const std::int32_t acc = add(lifetime_acc[i], *drain);
    lifetime_acc[i] = acc % 100;
    if (acc / 100 >= 1) dmg.hits.push_back(own_hit(ents.id_of(i), acc / 100));
  }
}

void BattleState::kamikaze_drain() {
  const Calib& c = calib();
  if (c.kamikaze_time == KamikazeTime::NotTaken) return;
  // Read through a pointer taken once: the drain makes no unit, and most units have no clock.
  const std::uint32_t* const since = ents.kamikaze_from.data();
  for (const std::uint32_t i : live_slots(*this)) {
    const std::uint32_t from = since[i];
    if (from == 0 || from > tick) continue;
    const std::int32_t k = row(ents.card[i]).kamikaze_time_ms;
    std::int32_t amount = std::max(
        fixed::narrow<std::int32_t>(mul<std::int64_t>(c.tick_ms, ents.max_hp[i]) / std::max(k, 1)),
        1);
    if (c.kamikaze_time == KamikazeTime::FlatDrainThenExpire &&
        static_cast<std::int64_t>(tick - from) + 1 >= k / c.tick_ms)
      amount = add(ents.hp[i], ents.shield[i]);
    dmg.hits.push_back(own_hit(ents.id_of(i), amount));
  }
}

void BattleState::wake_kings() {
  const Calib& c = calib();
  for (std::size_t s = 0; s < 2; ++s) {
    // A king with no wake-up under way is passed over before its stun is looked at.
    if (!king_wake_ms[s]) continue;
    const std::optional<EntityId>& king = towers[s][0];
    if (standing(king) && ents.stun_ms[king->index] > 0 && c.stun_pauses_king_activation) continue;
    king_wake_ms[s] = add(*king_wake_ms[s], c.tick_ms);
    if (*king_wake_ms[s] >= c.king_activate_time_ms) king_active[s] = true;
  }
}

}  // namespace skirmosim::state
