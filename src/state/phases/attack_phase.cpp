// The Attack phase: every unit's attack cycle one tick on, and the follow-ups of a released hit.

#include <algorithm>
#include <bit>

#include "combat/shots_in_flight.hpp"
#include "core/fixed.hpp"
#include "core/tick_time.hpp"
#include "movement/move16402.hpp"
#include "state/battle_state.hpp"
#include "state/held.hpp"
#include "state/listed.hpp"
#include "state/mechanics/dash_chains.hpp"
#include "state/mechanics/hiding_buildings.hpp"
#include "state/mechanics/lifts.hpp"
#include "state/mechanics/live_units.hpp"
#include "state/mechanics/parries.hpp"
#include "state/mechanics/spin_chains.hpp"
#include "state/mechanics/warp_strikes.hpp"
#include "state/phases/effects.hpp"
#include "state/phases/fire.hpp"
#include "state/target_context.hpp"
#include "target/target.hpp"

namespace skirmosim::state {

namespace {

// Whether any of the unit's buff slots holds a buff.
bool carries_buff(const Entities& e, std::uint32_t i) {
  for (const BuffSlot& b : e.buffs_of(i))
    if (!b.empty()) return true;
  return false;
}

// Whether the target names a live unit, as `standing` answers it; written out here, as the cycle
// asks it of every unit mid-swing and the compiler keeps the store's own test out of line there.
// `rows`: the store's rows, as its length gives them.
[[gnu::always_inline]] inline bool live_target(const Entities& e, const std::optional<EntityId>& t,
                                               std::size_t rows) {
  return t && t->index < rows && e.alive[t->index] && e.generation[t->index] == t->generation;
}
[[gnu::always_inline]] inline bool live_target(const Entities& e,
                                               const std::optional<EntityId>& t) {
  return live_target(e, t, e.alive.size());
}

// The attack progress a tick gives under the unit's hit speed buffs.
std::int32_t progress_step(const BattleState& s, std::uint32_t i) {
  const std::int32_t t = s.calib().tick_ms;
  if (s.calib().hit_speed_buff == HitSpeedBuff::None) return t;
  std::int64_t up = 100, slow = 0;
  for (const BuffSlot& b : s.ents.buffs_of(i)) {
    const BuffDef* d = status::slot_def(s.cards().buffs, b);
    if (!d) continue;
    if (d->hit_speed_pct > up) up = d->hit_speed_pct;
    if (d->hit_speed_pct < 0) slow = std::max<std::int64_t>(slow, -std::int64_t{d->hit_speed_pct});
  }
  const std::int64_t scaled = fixed::mul<std::int64_t>(t, up) / 100;
  return fixed::narrow<std::int32_t>(
      fixed::mul<std::int64_t>(scaled, std::clamp<std::int64_t>(100 - slow, 0, 100)) / 100);
}

// Whether the unit reaches its target `j` this tick, with the range of its selected attack. Under
// `walk_rule` a walking unit's own radius may not count.
[[gnu::always_inline]] inline bool reaches_target(const BattleState& s, std::uint32_t i,
                                                  const card::CardDef& def, std::uint32_t j,
                                                  bool walk_rule) {
  const Entities& e = s.ents;
  const Calib& c = s.calib();
  std::int32_t own_r = e.radius[i];
  if (walk_rule && e.route_goal[i]) {
    switch (c.variable_damage_walk_reach) {
      case VariableDamageWalkReach::RangePlusBothRadii:
        break;
      case VariableDamageWalkReach::Client16402NoOwnRadiusWalking:
        if (def.variable_damage && def.flying_height > 0) own_r = 0;
        break;
      case VariableDamageWalkReach::Client15535NoOwnRadiusWalkingEveryRow:
        if (def.variable_damage || def.combo) own_r = 0;
        break;
    }
  }
  std::int32_t range = def.range;
  if (def.evo && def.evo->snipe && e.attack_seq[i] == 1) {
    range = def.evo->snipe->reach;
  } else if (def.evo && def.evo->spear && e.attack_seq[i] == 1) {
    range = def.evo->spear->max;
  }
  return target::in_attack_range(c.add_character_range_to_radius,
                                 c.attack_range_rule == AttackRangeRule::RangePlusTargetRadius,
                                 e.pos[i].x, e.pos[i].y, range, own_r, e.pos[j].x, e.pos[j].y,
                                 e.radius[j]);
}

// Whether the load timer stands still this tick instead of running down; `held` is asked only
// under the law that reads it.
template <class Held>
bool load_stands(const Entities& e, const Calib& c, std::uint32_t i, Held&& held) {
  if (e.load_hold[i] == 2) return true;
  return c.load_timer_target_loss == LoadTimerTargetLoss::Client15535StandsWhileHeld &&
         (held() || (!e.push_active[i] && (e.knock_ms[i] > 0 || e.hooked_by[i].has_value())));
}

// A unit with nothing in reach and no swing under way (most towers, most ticks, every walker)
// only runs down its load timer: what the cycle does for it, without the gate it can neither fail
// nor pass, for either way the swing does not start. A locked target, a hook special and a hero's
// stunned cast take the whole way. True when it is done.
bool idle_cycle(BattleState& s, std::uint32_t i, const card::CardDef& def) {
  Entities& e = s.ents;
  if (e.attack_phase[i] != AttackPhase::Idle || e.attack_ms[i] != 0 || e.target_locked[i])
    return false;
  const Calib& c = s.calib();
  if ((def.special && c.special_hook == SpecialHook::ClientHookDrag) ||
      (def.ability && def.ability->keep_target && e.stun_ms[i] > 0))
    return false;
  // With no target and no load to run down or hold the cycle changes nothing: most towers.
  if (!e.target[i] && e.attack_load_ms[i] == 0 && e.load_hold[i] != 1 && c.tick_ms >= 0)
    return true;
  // The progress cycle measures the reach by the walking rule, and drops a swing out of reach
  // only while it has run no longer than a tick, which a swing at 0 has not.
  if (s.standing(e.target[i]) &&
      (c.tick_ms < 0 || reaches_target(s, i, def, e.target[i]->index,
                                       c.attack_cycle == AttackCycle::ProgressCredit)))
    return false;
  std::int32_t load = 0;
  if (c.attack_cycle == AttackCycle::ProgressCredit) {
    load = e.attack_load_ms[i];
    const bool stands = load_stands(
        e, c, i, [&] { return held_under(e, s.cards().buffs, i, c.full_stop_buff_is_stun); });
    if (!stands) load = std::max(fixed::sub(load, c.tick_ms), 0);
  }
  if (e.load_hold[i] == 1) e.load_hold[i] = 2;
  e.attack_load_ms[i] = load;
  return true;
}

// A heading kept per slot by face_target: the points and the difference it was found for.
struct Turned {
  Vec2 self, target, v, to;  // to (0, 0): the facing is left as it is
};

// The heading normalize_to(v, 256) gives v, worked out in place: in a crowd most fighters' headings
// are found afresh each tick, where the call and its narrowing cost a third of the work. Below a
// saturated square each component is at most the floor root, so each quotient is at most 256.
[[gnu::always_inline]] inline Vec2 heading_of(Vec2 v) {
  const std::int32_t q = move16402::saturating_len2(v);
  if (q <= 0) return v;
  if (q == move16402::SATURATED) [[unlikely]] {
    move16402::normalize_to(v, 256);
    return v;
  }
  const std::int64_t l = fixed::isqrt(q);
  return {static_cast<std::int32_t>(std::int64_t{v.x} * 256 / l),
          static_cast<std::int32_t>(std::int64_t{v.y} * 256 / l)};
}

// The headings kept from one tick to the next. Looked up once a phase: a thread's own store costs
// its guard and its address at every reading.
std::vector<Turned>& kept_turns() {
  thread_local std::vector<Turned> turned;
  return turned;
}

// The kept headings with a slot for each of the first n rows (null without `kept`): grown here, so
// that the turn of each unit needs no test of its slot. A slot grown holds the origin.
[[gnu::always_inline]] inline Turned* turns_for(std::vector<Turned>* kept, std::size_t n) {
  if (kept == nullptr) return nullptr;
  if (kept->size() < n) [[unlikely]]
    kept->resize(std::max(n, 2 * kept->size()));
  return kept->data();
}

// Turns the unit toward the target it swings at, as the facing law asks. A fighter mostly swings
// from where it swung last tick at a target that stands where it stood, or near enough that the
// difference the heading is found from is the same, so the heading, a function of that difference
// alone, is kept per slot in `turned` (as turns_for gives it, with a slot for i) with the points
// and the difference it was found for. A slot never turned holds the origin for all three with no
// heading, which is what they give.
[[gnu::always_inline]] inline void face_kept(Entities& e, std::uint32_t i, std::uint32_t j,
                                             Turned* turned) {
  const Vec2 tp = e.pos[j], op = e.pos[i];
  Turned& m = turned[i];
  // Each pair of points as one word: the same test as the pair's, in two compares.
  const auto word = [](Vec2 v) { return std::bit_cast<std::uint64_t>(v); };
  if ((word(m.self) ^ word(op)) | (word(m.target) ^ word(tp))) [[unlikely]] {
    Vec2 v{tp.x / fixed::SUBTILE_PER_MILLITILE - op.x / fixed::SUBTILE_PER_MILLITILE,
           tp.y / fixed::SUBTILE_PER_MILLITILE - op.y / fixed::SUBTILE_PER_MILLITILE};
    if (v != m.v) {
      m.v = v;
      m.to = heading_of(v);
    }
    m.self = op;
    m.target = tp;
  }
  if (word(m.to) != 0) e.facing[i] = m.to;
}

// face_kept, or without `turned` (the full way the settled test runs beside the fast one) the
// heading found afresh.
[[gnu::always_inline]] inline void face_target(Entities& e, std::uint32_t i, std::uint32_t j,
                                               Turned* turned) {
  if (turned != nullptr) [[likely]] {
    face_kept(e, i, j, turned);
    return;
  }
  const Vec2 tp = e.pos[j], op = e.pos[i];
  Vec2 v{tp.x / fixed::SUBTILE_PER_MILLITILE - op.x / fixed::SUBTILE_PER_MILLITILE,
         tp.y / fixed::SUBTILE_PER_MILLITILE - op.y / fixed::SUBTILE_PER_MILLITILE};
  if (v.x == 0 && v.y == 0) return;
  move16402::normalize_to(v, 256);
  if (v.x != 0 || v.y != 0) e.facing[i] = v;
}

// What the settled way reads the same for every unit of the phase, found once: the laws, the kept
// headings, the throwers' flags, the store's length and the buff column. A full attack may make a
// unit and so lengthen the store, the column and the headings: the phase finds them again after
// each.
struct SettledWay {
  bool on = false;           // the progress cycle on a forward clock, and the settled way not off
  bool hook = false;         // the hook special law
  bool facing = false;       // a swing turns its unit toward the target
  bool charged = false;      // a charged swing hits on its first pass
  bool lock_shot = false;    // a swing started locks the target of an attacker that shoots
  bool lock_all = false;     // ... and of any attacker
  Turned* turned = nullptr;  // the kept headings, with a slot for every row; set when `on` is
  // The store's rows, and the buff column where it holds every row: its slots are then read
  // without the bound's test.
  std::size_t rows = 0;
  const BuffSlot* buffs = nullptr;
  // The throwers' flags, where a shot in flight marks one: mostly none is, and they are not read.
  const FlagColumn* throwers = nullptr;
};

// The buff column, where it holds every row, else null.
const BuffSlot* whole_buffs(const Entities& e) {
  return e.buffs.size() / status::BUFF_SLOTS >= e.len() ? e.buffs.data() : nullptr;
}

SettledWay settled_way(BattleState& s, std::vector<Turned>* kept) {
  const Calib& c = s.calib();
  SettledWay w;
  w.on = !s.scratch.settled_off && c.attack_cycle == AttackCycle::ProgressCredit && c.tick_ms > 0;
  w.hook = c.special_hook == SpecialHook::ClientHookDrag;
  w.facing = c.attack_facing == AttackFacing::TowardTarget;
  w.charged = c.charged_hit_timing == ChargedHitTiming::FirstAttackPassNoWindup;
  w.lock_shot = c.preserve_target_if_hit_started;
  w.lock_all = w.lock_shot && c.preserve_target_scope == PreserveTargetScope::AllAttackers;
  w.turned = turns_for(kept, s.ents.len());
  w.rows = s.ents.len();
  w.buffs = whole_buffs(s.ents);
  if (!s.scratch.throwers.empty()) w.throwers = &s.scratch.throwers;
  return w;
}

void release_hit(BattleState& s, std::uint32_t i, const card::CardDef& def, bool charged,
                 std::uint32_t reveal_before);

// How a unit's cycle went: left to the whole way, done, or done with a hit released (which may
// have made or removed a unit).
enum class Settled : std::uint8_t { Full, Done, Hit, HitMade };

// A unit mid-swing at a live target that nothing holds, bars or drives, with no buff, no special
// and no choice of attack, whose progress runs on this tick: what the gate and the cycle do for
// it, the progress and the load timer a tick on, without the tests that cannot turn it another
// way. Its gate passes (no buff, so only a stun would hold it, and the progress is a whole tick);
// its swing neither starts nor drops, so no selection or swing start runs, and a hit it releases
// is followed up as the whole way follows it. A charged swing, a fresh cycle, a king, the other
// cycle law and every unit the gate would stop take the whole way.
// `runs`: whether a mechanic that can bar an attack has a run under way, as runs_under_way tells.
// The phase asks it only of a row with a hit speed of at least 1.
Settled settled_cycle(BattleState& s, std::uint32_t i, const card::CardDef& def, bool runs,
                      const SettledWay& w) {
  Entities& e = s.ents;
  const std::int32_t p0 = e.attack_ms[i];
  if (!w.on || e.attack_phase[i] == AttackPhase::Idle || p0 <= 0) return Settled::Full;
  // Every live slot lies below the column's rows when it holds them all.
  if (def.attack_select || (def.evo && def.evo->far_shot) || (def.special && w.hook) ||
      e.kind[i] == EntityKind::KingTower ||
      (w.buffs != nullptr ? !status::all_empty(std::span<const BuffSlot, status::BUFF_SLOTS>(
                                w.buffs + std::size_t{status::BUFF_SLOTS} * i, status::BUFF_SLOTS))
                          : carries_buff(e, i)))
    return Settled::Full;
  const bool thrower = w.throwers != nullptr && i < w.throwers->size() && (*w.throwers)[i];
  // The byte flags read as one test: each is a bare byte, read without a fault.
  const bool flagged = (unsigned{e.push_active[i].v} | unsigned{e.hooked_by[i].has_value()} |
                        unsigned{e.jumping[i].v} | unsigned{thrower}) != 0;
  if (e.stun_ms[i] > 0 || e.knock_ms[i] > 0 || flagged || e.retarget_wait[i] > 0 ||
      e.death_slide_radius[i] > 0 || e.deploy_ms[i] != 0 || e.dash_state[i] == DashState::Dashing ||
      e.hide[i] != HideState::Up)
    return Settled::Full;
  // A mechanic's run is looked for only while one is under way.
  if (runs) {
    const EntityId self = e.id_of(i);
    if ((!s.chains.empty() && dash_chain_bars_attack(s.chains, self)) ||
        (!s.spins.empty() && spin_chain_bars_attack(s.spins, self)) ||
        (!s.lifts.empty() && lift_bars_attack(s, self)) ||
        (!s.warps.runs.empty() && warp_strike_bars_attack(s.warps, self)))
      return Settled::Full;
  }
  const auto& tgt = e.target[i];
  if (!live_target(e, tgt, w.rows)) return Settled::Full;
  const std::int32_t h_ms = def.hit_speed_ms;
  if (w.charged && def.charge && e.charged[i]) return Settled::Full;
  const std::int32_t t_ms = s.calib().tick_ms;
  const std::int32_t q = p0 / h_ms, r = p0 % h_ms;
  if (r <= t_ms && !reaches_target(s, i, def, tgt->index, true)) return Settled::Full;
  const std::int32_t p = fixed::add(p0, t_ms);
  if (p / h_ms > q) {
    // A hit: the load starts afresh and the swing cools down, unlocked.
    if (e.load_hold[i] == 1) e.load_hold[i] = 2;
    e.attack_phase[i] = AttackPhase::Cooldown;
    if (w.facing) face_kept(e, i, tgt->index, w.turned);
    e.attack_ms[i] = p;
    e.attack_load_ms[i] = std::max(def.load_time_ms, 0);
    const std::uint32_t reveal_before = e.reveal_from[i];
    if (def.invisible_when_idle) e.reveal_from[i] = tick_at(s.tick, 1u);
    if (s.calib().hide_delay_meaning == HideDelayMeaning::TimeSinceLastShot &&
        e.kind[i] == EntityKind::Building && def.hide)
      e.hide_ms[i] = def.hide->hide_time_ms;
    e.target_locked[i] = false;
    const std::uint32_t made = e.creation_counter;
    const std::size_t freed = e.free.size();
    release_hit(s, i, def, false, reveal_before);
    return made != e.creation_counter || freed != e.free.size() ? Settled::HitMade : Settled::Hit;
  }
  std::int32_t load = e.attack_load_ms[i];
  if (e.load_hold[i] != 2) load = std::max(fixed::sub(load, t_ms), 0);
  if (e.load_hold[i] == 1) e.load_hold[i] = 2;
  e.attack_phase[i] = AttackPhase::Windup;
  if (w.facing) face_kept(e, i, tgt->index, w.turned);
  e.attack_ms[i] = p;
  e.attack_load_ms[i] = load;
  e.target_locked[i] = w.lock_all | (w.lock_shot & def.projectile.has_value());
  return Settled::Done;
}

// Whether a mechanic that can bar an attack has a run under way. Only a full attack starts or ends
// one, so the phase asks again after each.
bool runs_under_way(const BattleState& s) {
  return !s.chains.empty() || !s.spins.empty() || !s.lifts.empty() || !s.warps.runs.empty();
}

struct Cycle {
  AttackPhase phase = AttackPhase::Idle;
  std::int32_t ms = 0;
  std::int32_t load = 0;
  bool hit = false;
  bool charged = false;
};

// What a released hit sets off: the shot or blow, its follow-ups and the attacker's own columns
// that the hit moves on. `charged`: whether the swing was a charged one that hit on its first
// pass; `reveal_before`, the attacker's reveal tick before the cycle wrote it.
void release_hit(BattleState& s, std::uint32_t i, const card::CardDef& def, bool charged,
                 std::uint32_t reveal_before) {
  const Calib& c = s.calib();
  const EntityId self = s.ents.id_of(i);
  const std::int32_t t_ms = c.tick_ms;
  const std::int32_t l0 = std::max(def.load_time_ms, 0);
  const auto& tgt = s.ents.target[i];
  const bool far = def.evo && def.evo->far_shot;
  const bool at_load =
      far && c.far_shot_select_moment == FarShotSelectMoment::Client15535AtLoadStart;
  const bool selects = def.attack_select || far;
  const bool at_fire = c.attack_select_moment == AttackSelectMoment::AtFire;
  const std::uint32_t j = tgt->index;
  const EntityId primary = *tgt;
  s.scratch.extra_targets.clear();
  if (c.multiple_targets == MultipleTargets::ClientBoltsPerTarget && def.multiple_targets >= 2 &&
      !def.projectile && def.area_damage_radius < 1)
    s.extra_bolts(i, primary);
  if (auto& en = s.ents.enchant[i]) en->count = fixed::add(en->count, 1u);
  const bool melee_alt = def.attack_select && s.ents.attack_seq[i] == 1 &&
                         (!def.attack_select->ground_only || !s.ents.in_air(j));
  const bool launched =
      (def.evo && def.evo->spear && s.ents.attack_seq[i] == 1) || (def.projectile && !melee_alt);
  const std::size_t hits_from = s.dmg.hits.size();
  const std::size_t shots_from = s.projectiles.size();
  combat::fire(s, i, j, primary.generation, s.scratch.extra_targets, s.scratch.near);
  s.hit_follow_ups(i, shots_from, primary, reveal_before);
  s.swing_started(i);
  if (def.ability && s.ents.attack_seq[i] == 1 &&
      def.ability->effect.is<card::AbilityEffect::DecoyWarp>())
    s.ents.attack_seq[i] = 0;
  if ((c.combo_pushback != ComboPushback::NotRead || c.attack_combo != AttackCombo::NotRead) &&
      def.combo) {
    const std::uint32_t n = std::max<std::uint32_t>(def.combo->len, 1);
    const std::uint32_t next = s.ents.combo_ix[i] % n + 1;
    s.ents.combo_ix[i] = static_cast<std::uint8_t>(next == n ? 0 : next);
  }
  if (c.enchant_bonus_attacks == EnchantBonusAttacks::FirstThree && s.ents.enchant[i]) {
    const EnchantSlot& en = *s.ents.enchant[i];
    const auto& ed = s.row(en.card).enchant;
    if ((!ed && en.count != 0) || (ed && en.count >= ed->period)) s.ents.enchant[i].reset();
  }
  note_parry_candidates(s, i, hits_from);
  if (c.tick_order == TickOrder::ClientSequentialStrike) parry_pass(s);
  if (c.tick_order == TickOrder::ClientSequentialStrike && !launched) {
    std::vector<std::pair<EntityId, std::int32_t>> struck;  // with hitpoints before the strike
    for (std::size_t k = hits_from; k < s.dmg.hits.size(); ++k) {
      const EntityId v = s.dmg.hits[k].target;
      struck.emplace_back(v, s.ents.is_alive(v) ? s.ents.hp[v.index] : 0);
    }
    s.land_strike(hits_from);
    for (const auto& [v, hp_before] : struck) {
      if (hp_before <= 0 || !s.ents.is_alive(v) || s.ents.hp[v.index] >= 1 ||
          s.ents.kind[v.index] != EntityKind::Troop)
        continue;
      const bool seen = std::any_of(s.scratch.strike_lethal.begin(), s.scratch.strike_lethal.end(),
                                    [&](const auto& e) { return std::get<0>(e) == v; });
      if (!seen) s.scratch.strike_lethal.emplace_back(v, s.ents.creation_seq[i]);
    }
  }
  if (c.doomed_target_drop != DoomedTargetDrop::Keep && launched) s.ents.fired_at[i] = primary;
  if (launched && c.preserve_target_scope == PreserveTargetScope::ProjectileAttackersOnly) {
    bool beyond = false;
    if (!s.ents.is_alive(primary)) {
      beyond = false;
    } else if (entity::is_crown_tower(s.ents.kind[i]) &&
               c.launch_beyond_position == LaunchBeyondPosition::Client15535AfterMove) {
      beyond = true;
    } else {
      beyond =
          !target::in_attack_range(c.add_character_range_to_radius,
                                   c.attack_range_rule == AttackRangeRule::RangePlusTargetRadius,
                                   s.ents.pos[i].x, s.ents.pos[i].y, def.range, s.ents.radius[i],
                                   s.ents.pos[j].x, s.ents.pos[j].y, s.ents.radius[j]);
    }
    s.ents.launched_beyond[i] = beyond;
  }
  if (c.reflect_attack == ReflectAttack::ClientReflectStun && !def.projectile) {
    const auto reflect_from = [&](std::uint32_t k) {
      if (!s.ents.alive[k] || s.ents.hide[k] == HideState::Hidden) return;
      const auto& rf = s.row(s.ents.card[k]).reflect;
      if (!rf) return;
      const std::int64_t reach = fixed::add<std::int64_t>(rf->radius, s.ents.radius[i]);
      if (s.ents.pos[k].dist2(s.ents.pos[i]) > fixed::mul(reach, reach)) return;
      const auto m = s.cards().level_multiplier(s.ents.card[k], s.ents.level[k]);
      require(m.ok(), "level validated at spawn");
      s.dmg.hits.push_back(
          {self, fixed::narrow<std::int32_t>(fixed::mul<std::int64_t>(rf->damage, *m) / 100), false,
           false});
      if (rf->buff) {
        BuffHit b;
        b.target = self;
        b.buff = rf->buff->buff;
        b.time_ms = rf->buff->time_ms;
        if (land_buff(s.ents, s.cards(), c, i, b))
          land_stun(s.ents, s.cards().rows, c, i, b.time_ms);
      }
    };
    if (def.area_damage_radius < 1) {
      reflect_from(j);
    } else {
      for (std::uint32_t k : s.scratch.near) reflect_from(k);
    }
  }
  if ((charged || c.charge_reset_on_attack) && s.ents.charged[i] && !(def.evo && def.evo->ram)) {
    s.ents.charged[i] = false;
    s.ents.charge_progress[i] = 0;
  }
  if (def.kamikaze) {
    const std::int64_t self_hit =
        std::int64_t{std::max(s.ents.shield[i], 0)} + (s.ents.hp[i] >= 1 ? s.ents.hp[i] : 0);
    s.dmg.hits.push_back({self,
                          static_cast<std::int32_t>(std::min<std::int64_t>(self_hit, INT32_MAX)),
                          false, true});
    if (def.evo && def.evo->death_on_kill_only) {
      s.scratch.kamikaze_deaths.push_back(self);
      s.ents.death_damage[i] = 0;
    }
    if (c.kamikaze_launch_pass != KamikazeLaunchPass::Buffered &&
        c.tick_order == TickOrder::ClientSequentialStrike) {
      s.land_strike(s.dmg.hits.size() - 1);
      s.scratch.launched.push_back(self);
    }
  }
  if (c.kamikaze_time != KamikazeTime::NotTaken && def.kamikaze_time_ms > 0 &&
      s.ents.kamikaze_from[i] == 0) {
    s.ents.kamikaze_from[i] = tick_at(s.tick, 1u);
    const std::int64_t k = def.kamikaze_time_ms < 2 ? 1 : def.kamikaze_time_ms;
    const std::int64_t drain =
        std::max<std::int64_t>(fixed::mul<std::int64_t>(t_ms, s.ents.max_hp[i]) / k, 1);
    s.dmg.hits.push_back({self, fixed::narrow<std::int32_t>(drain), true, true});
  }
  if (c.attack_pushback == AttackPushback::LadderAwayFromTarget) {
    if (def.attack_pushback > 17 && s.ents.is_alive(primary)) {
      const Vec2 tp = s.ents.pos[j];
      const Vec2 src{tp.x / fixed::SUBTILE_PER_MILLITILE, tp.y / fixed::SUBTILE_PER_MILLITILE};
      if (s.arm_ladder(i, src, def.attack_pushback / fixed::SUBTILE_PER_MILLITILE, s.ents.team[j],
                       false)) {
        if (c.ladder_path_request == LadderPathRequest::Client15535OnRelease && !s.ents.flying[i]) {
          std::erase_if(s.ladder_asks, [&](const auto& a) { return std::get<0>(a) == self; });
          s.ladder_asks.emplace_back(self, primary, s.ents.route[i].empty());
        }
        s.ents.attack_phase[i] = AttackPhase::Idle;
        s.ents.attack_ms[i] = 0;
        s.ents.target_locked[i] = false;
        s.ents.attack_load_ms[i] = l0;
      }
    }
    for (RamState& ram : s.evo.rams) {
      if (ram.id != self) continue;
      ram.recoil = s.ents.push_active[i];
      if (c.recoil_route == RecoilRoute::Client15535Replanned && s.ents.push_active[i] &&
          ram.recoil)
        s.ents.route[i].clear();
      break;
    }
  }
  if (selects && !at_load && !at_fire) s.ents.attack_seq[i] = s.select_attack(i) ? 1 : 0;
}

}  // namespace

void BattleState::phase_attack_for(std::optional<std::span<const std::uint32_t>> only) {
  combat::throwers_out(ents, projectiles, scratch.throwers);
  std::vector<Turned>* const kept = scratch.settled_off ? nullptr : &kept_turns();
  SettledWay way = settled_way(*this, kept);
  // The live slots are walked in ascending order. A unit an attack makes or removes is seen as the
  // walk over every row would see it: the slots are read again, and the walk goes on past the
  // attacker. An idle cycle makes no unit and changes no row; the kept list still names a unit
  // marked dead in the tick.
  const bool up = only && ascending(*only);
  std::uint32_t from = 0;
  for (bool again = true; again;) {
    again = false;
    const std::span<const card::CardDef> rows = cards().rows;
    const std::span<const std::uint32_t> live = live_slots(*this);
    auto it = from == 0 ? live.begin() : std::lower_bound(live.begin(), live.end(), from);
    bool runs = runs_under_way(*this);
    for (; it != live.end(); ++it) {
      const std::uint32_t i = *it;
      if (!ents.alive[i]) continue;
      const std::uint16_t r = ents.card[i];
      require(r < rows.size(), "catalogue row out of range");
      const card::CardDef& def = rows[r];
      if (def.hit_speed_ms < 1) continue;
      if (only && !names(*only, up, i)) continue;
      // The two ways take exclusive phases: each of the other's asks nothing.
      Settled step = Settled::Full;
      if (ents.attack_phase[i] == AttackPhase::Idle) {
        if (idle_cycle(*this, i, def)) continue;
      } else {
        step = settled_cycle(*this, i, def, runs, way);
        if (step == Settled::Done) continue;
      }
      if (step == Settled::Full) {
        const std::uint32_t made = ents.creation_counter;
        const std::size_t freed = ents.free.size();
        attack_unit(i);
        if (made != ents.creation_counter || freed != ents.free.size()) step = Settled::HitMade;
      }
      runs = runs_under_way(*this);
      way.rows = ents.len();
      way.buffs = whole_buffs(ents);
      way.turned = turns_for(kept, ents.len());
      if (step == Settled::HitMade) {
        from = i + 1;
        again = true;
        break;
      }
    }
  }
  if (!scratch.parry_candidates.empty()) parry_pass(*this);
  scratch.throwers.clear();
}

void BattleState::attack_unit(std::uint32_t i) {
  const Calib& c = calib();
  // Looked up in place, as the phase did before the call: out of line it costs a call a unit.
  const std::span<const card::CardDef> rows = cards().rows;
  require(ents.card[i] < rows.size(), "catalogue row out of range");
  const card::CardDef& def = rows[ents.card[i]];
  const EntityId self = ents.id_of(i);
  const std::int32_t t_ms = c.tick_ms;
  const bool hook = c.special_hook == SpecialHook::ClientHookDrag;

  // ---- the gate ----
  // Most units carry no buff: then only a stun holds them and the progress is a whole tick,
  // which the buff slots are walked once to learn.
  const bool buffed = carries_buff(ents, i);
  const bool held =
      buffed ? held_under(ents, cards().buffs, i, c.full_stop_buff_is_stun) : ents.stun_ms[i] > 0;
  const bool thrower = i < scratch.throwers.size() && scratch.throwers[i];
  const bool blocked = held || ents.knock_ms[i] > 0 || ents.push_active[i] || ents.hooked_by[i] ||
                       ents.retarget_wait[i] > 0 || ents.death_slide_radius[i] > 0 || thrower;
  // Each mechanic that can hold a unit answers for itself; the unit's own columns are asked first,
  // and a mechanic with no run under way is not asked.
  const bool barred = ents.deploy_ms[i] != 0 || blocked || ents.jumping[i] ||
                      ents.dash_state[i] == DashState::Dashing ||
                      (ents.hide[i] != HideState::Up && hiding_bars_attack(*this, i)) ||
                      (!chains.empty() && dash_chain_bars_attack(chains, self)) ||
                      (!spins.empty() && spin_chain_bars_attack(spins, self)) ||
                      (!lifts.empty() && lift_bars_attack(*this, self)) ||
                      (!warps.runs.empty() && warp_strike_bars_attack(warps, self));

  bool may = !barred;
  bool special_called = false;
  // The hook special answers false at once for a unit without one.
  const bool special = hook && def.special;
  if (may) {
    if (ents.kind[i] == EntityKind::KingTower) may = king_active[team_index(ents.team[i])];
    if (special) {
      if (special_step(i, may)) return;
      special_called = true;
    }
  }
  if (!may) {
    if (special && !special_called && special_step(i, false)) return;
    if (ents.stun_ms[i] > 0) {
      for (const HeroUnit& h : hero_units)
        if (h.id == self && h.casting && def.ability && def.ability->keep_target) return;
    }
  }

  // ---- the cycle ----
  const std::int32_t h_ms = def.hit_speed_ms;
  const std::int32_t l_ms = def.load_time_ms;
  const std::int32_t l0 = std::max(l_ms, 0);
  const auto& tgt = ents.target[i];
  const bool valid = live_target(ents, tgt);
  const AttackPhase old_phase = ents.attack_phase[i];
  const std::int32_t old_ms = ents.attack_ms[i];
  Cycle cy{old_phase, old_ms, ents.attack_load_ms[i], false, false};

  const auto in_reach = [&](bool walk_rule) {
    return reaches_target(*this, i, def, tgt->index, walk_rule);
  };

  if (c.attack_cycle == AttackCycle::ProgressCredit) {
    // A special step may have changed the unit's buffs.
    const std::int32_t s_ms = buffed || special_called ? progress_step(*this, i) : t_ms;
    const bool stands = load_stands(ents, c, i, [&] { return held; });
    if (!stands) cy.load = std::max(fixed::sub(cy.load, t_ms), 0);
    std::int32_t refund = cy.load;
    if (def.load_first_hit && old_ms > 0 && old_ms < h_ms &&
        c.load_first_hit_leave == LoadFirstHitLeave::Client15535WindupRefunded)
      refund = std::max(l0 - old_ms, 0);
    if (s_ms <= 0 || !may) {
      // frozen: only the load timer moves
    } else if (h_ms <= 0 || !valid) {
      cy = {AttackPhase::Idle, 0, refund, false, false};
    } else {
      const bool reach = in_reach(true);
      std::int32_t p = old_ms;
      const std::int32_t q = p / h_ms, r = p % h_ms;
      if (!reach && r <= t_ms) {
        cy = {AttackPhase::Idle, 0, refund, false, false};
      } else {
        bool waiting = false;
        if (def.charge && ents.charged[i] &&
            c.charged_hit_timing == ChargedHitTiming::FirstAttackPassNoWindup) {
          p = fixed::add(p, h_ms - r);
          cy.charged = true;
        } else if (p > 0) {
          p = fixed::add(p, s_ms);
        } else if (l_ms <= h_ms) {
          p = fixed::add(l0 - cy.load, s_ms);
          cy.load = l0;
        } else if (cy.load <= h_ms) {
          p = s_ms;
          cy.load = 0;
        } else {
          waiting = true;
        }
        cy.ms = p;
        cy.hit = !waiting && p / h_ms > q;
        cy.phase = cy.hit ? AttackPhase::Cooldown : AttackPhase::Windup;
        if (cy.hit) cy.load = l0;
      }
    }
  } else {
    cy.load = 0;
    if (may) {
      const std::int32_t cool = std::max(h_ms - l0, 0);
      const auto windup_reach = [&] { return valid && in_reach(false); };
      bool windup = false;
      switch (old_phase) {
        case AttackPhase::Cooldown:
          cy.ms = fixed::add(old_ms, t_ms);
          if (cy.ms >= cool) {
            if (windup_reach()) {
              cy.ms -= cool;
              windup = true;
            } else {
              cy.phase = AttackPhase::Idle;
              cy.ms = 0;
            }
          }
          break;
        case AttackPhase::Windup:
          if (valid) {
            cy.ms = fixed::add(old_ms, t_ms);
            windup = true;
          } else {
            cy.phase = AttackPhase::Idle;
            cy.ms = 0;
          }
          break;
        case AttackPhase::Idle:
          if (windup_reach()) {
            cy.ms = t_ms;
            windup = true;
          }
          break;
      }
      if (windup) {
        cy.hit = cy.ms >= l0;
        if (cy.hit) cy.ms -= l0;
        cy.phase = cy.hit ? AttackPhase::Cooldown : AttackPhase::Windup;
      }
    }
  }

  // ---- selection and swing start ----
  if (ents.load_hold[i] == 1) ents.load_hold[i] = 2;
  const bool far = def.evo && def.evo->far_shot;
  const bool at_load =
      far && c.far_shot_select_moment == FarShotSelectMoment::Client15535AtLoadStart;
  const bool selects = def.attack_select || far;
  const bool starts = old_phase == AttackPhase::Idle && cy.phase != AttackPhase::Idle;
  const bool at_fire = c.attack_select_moment == AttackSelectMoment::AtFire;
  if (selects && at_load) {
    const std::int32_t hh = std::max(h_ms, 1);
    const std::int32_t ll = std::clamp(l_ms, 0, hh);
    const std::int32_t before = starts ? 0 : old_ms % hh;
    if (cy.phase != AttackPhase::Idle && cy.ms % hh >= hh - ll && before < hh - ll)
      ents.attack_seq[i] = select_attack(i) ? 1 : 0;
  } else if (selects && ((!at_fire && starts) || (at_fire && cy.hit))) {
    ents.attack_seq[i] = select_attack(i) ? 1 : 0;
  }
  if (starts) {
    swing_started(i);
    for (UnitTick& st : evo.stages)
      if (st.first == self) st.second = tick;
  }

  // ---- writes of the cycle ----
  ents.attack_phase[i] = cy.phase;
  if (c.attack_facing == AttackFacing::TowardTarget && cy.phase != AttackPhase::Idle && valid)
    face_target(ents, i, tgt->index,
                scratch.settled_off ? nullptr : turns_for(&kept_turns(), std::size_t{i} + 1));
  ents.attack_ms[i] = cy.ms;
  ents.attack_load_ms[i] = cy.load;
  const std::uint32_t reveal_before = ents.reveal_from[i];
  if (cy.hit) {
    if (def.invisible_when_idle) ents.reveal_from[i] = tick_at(tick, 1u);
    if (c.hide_delay_meaning == HideDelayMeaning::TimeSinceLastShot &&
        ents.kind[i] == EntityKind::Building && def.hide)
      ents.hide_ms[i] = def.hide->hide_time_ms;
  }
  if (!blocked)
    ents.target_locked[i] =
        cy.phase == AttackPhase::Windup && c.preserve_target_if_hit_started &&
        (def.projectile || c.preserve_target_scope == PreserveTargetScope::AllAttackers);
  if (!cy.hit) return;

  release_hit(*this, i, def, cy.charged, reveal_before);
}

void BattleState::extra_bolts(std::uint32_t i, EntityId primary) {
  const card::CardDef& def = row(ents.card[i]);
  const Calib& c = calib();
  const std::size_t n = static_cast<std::size_t>(def.multiple_targets - 1);
  const target::TargetCtx ctx = target::context_of(*this);
  auto& keys = scratch.bolt_keys;
  keys.clear();
  for (std::uint32_t j = 0; j < ents.len(); ++j) {
    if (j == primary.index || !target::can_target(ctx, i, j, false)) continue;
    if (!target::in_attack_range(c.add_character_range_to_radius,
                                 c.attack_range_rule == AttackRangeRule::RangePlusTargetRadius,
                                 ents.pos[i].x, ents.pos[i].y, def.range, ents.radius[i],
                                 ents.pos[j].x, ents.pos[j].y, ents.radius[j]))
      continue;
    keys.emplace_back(ents.pos[i].dist2(ents.pos[j]), ents.team_seq[j], j);
  }
  std::sort(keys.begin(), keys.end());  // the slot makes every key unique
  for (std::size_t k = 0; k < keys.size() && k < n; ++k)
    scratch.extra_targets.push_back(ents.id_of(std::get<2>(keys[k])));
  if (def.all_targets_hit)
    while (scratch.extra_targets.size() < n) scratch.extra_targets.push_back(primary);
}

}  // namespace skirmosim::state
