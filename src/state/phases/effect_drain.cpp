// The effect buffer's drain: buffs, clone holds, groundings, deprioritised targets, stuns, knocks
// and their consequences, the first ladder steps, hooks and enchantments, in that order.

#include <algorithm>

#include "combat/spell_hit.hpp"
#include "core/fixed.hpp"
#include "movement/move16402.hpp"
#include "state/battle_state.hpp"
#include "state/phases/effects.hpp"

namespace skirmosim::state {

namespace {

// The latest knock that takes hold decides a unit's state. A displacement after a push, or the
// reverse, replaces the earlier kind, and step 7 moves only the units that end as displaced.
constexpr std::uint8_t KNOCK_NONE = 0, KNOCK_LADDER = 1, KNOCK_DISPLACED = 2;

// Whether an effect may take hold on the unit now.
bool takes_effect(const BattleState& s, EntityId id, bool hidden_ok) {
  // Alive and having hit points are separate tests because a unit can be at zero hit points while
  // its entity still counts as alive; step 1 relies on that gap for buffs that spawn on death.
  const Entities& e = s.ents;
  if (!e.is_alive(id)) return false;
  const std::uint32_t i = id.index;
  if (e.hp[i] <= 0) return false;
  if (!hidden_ok && e.hide[i] == HideState::Hidden) return false;
  const Calib& c = s.calib();
  if (c.spawn_pathfind_body == SpawnPathfindBody::Untouchable && e.tunnel_dest[i]) return false;
  return !(c.rider_targetable == RiderTargetable::UntargetableImmune && e.attached(i));
}

// Times for one unit do not add up; the longest stands. 500 followed by 300 leaves 500.
void raise(std::vector<std::int32_t>& v, std::uint32_t i, std::int32_t ms) {
  v[i] = std::max(v[i], ms);
}

// Truncates toward zero, so a small negative value becomes 0 and not -1.
std::int32_t native(std::int32_t v) { return v / fixed::SUBTILE_PER_MILLITILE; }

// One native step along a freshly armed ladder, stopped at the arena's outer half-cell edges.
Vec2 ladder_point(const BattleState& s, std::uint32_t i, bool held, std::int32_t v) {
  // Everything below is in native units, including the result; apply_effects scales it back to
  // subtiles before settling the unit.
  const Entities& e = s.ents;
  const Vec2 p = e.pos[i];
  const Vec2 at{native(p.x), native(p.y)};
  const Vec2 d = e.push_target[i].sub(at);
  // At least 1, so that a unit already standing on its push target divides by 1 and gets a zero
  // step.
  const std::int32_t len = std::max(move16402::saturating_len(d), 1);
  // The shortest of the distance left, the speed and 250, so the step does not pass the target:
  // len 900 and v 400 give 250. A negative speed gives no step.
  const std::int32_t step = std::max(std::min({len, v, 250}), 0);
  const Vec2 dir{fixed::mul(d.x, 256) / len, fixed::mul(d.y, 256) / len};
  // Both divisions truncate, so the step can fall slightly short: d = (300, 400) with step 250
  // gives the direction (153, 204) and then (149, 199).
  Vec2 sv{dir.x * step / 256, dir.y * step / 256};
  const std::int32_t k = e.avoid_offset[i];
  if (held && k != 0) {
    const std::int32_t c = std::clamp(k, -256, 256);
    const std::int32_t a = 256 - (c < 0 ? -c : c);
    // Blends the forward step with its perpendicular (y, -x) by the held offset: k = 64 weighs
    // them 192 to 64. Blending shortens the vector, so normalize_to brings it back to the step
    // length.
    Vec2 t{fixed::floor_div(c * sv.y, 256) + fixed::floor_div(a * sv.x, 256),
           fixed::floor_div(-c * sv.x, 256) + fixed::floor_div(a * sv.y, 256)};
    move16402::normalize_to(t, step);
    sv = t;
  }
  const Arena& ar = s.arena();
  const auto limit = [](std::int32_t pos, std::int32_t cur, std::int32_t delta, std::int32_t n) {
    const std::int32_t cell = pos / fixed::HALF_CELL;
    const std::int32_t base = cell * (fixed::HALF_CELL / fixed::SUBTILE_PER_MILLITILE);
    const std::int32_t to = fixed::add(cur, delta);
    // Only a unit already in the outermost half cell and moving outward is held back, to that
    // cell's outer edge on this side and to base + 499 on the far side. Steps from inner cells
    // pass unchanged.
    if (delta < 0 && cell - 1 < 0) return std::max(to, base);
    if (delta > 0 && cell + 1 >= n) return std::min(to, base + 499);
    return to;
  };
  return {limit(p.x, at.x, sv.x, ar.cols), limit(p.y, at.y, sv.y, ar.rows)};
}

}  // namespace

// Empties the queue in numbered steps whose order matters: buffs feed the hold and stun times
// applied after them, knocks are gathered before their consequences, and moves come before the
// spatial rebuild that hooks and enchantments follow.
void BattleState::apply_effects() {
  // Asked before the buffer is taken: most calls find nothing queued.
  if (effects.empty()) return;
  EffectBuffer fx;
  // Taking the lists out first means that code called below can queue effects without changing a
  // list that is being walked.
  std::swap(fx, effects);
  const Calib& c = calib();
  const card::CardDb& db = cards();
  DrainScratch& w = scratch.drain;
  const std::size_t n = ents.len();
  // The scratch outlives the call, so every per-unit entry is reset here; a stale time or knock
  // would otherwise strike a unit again.
  w.stun_ms.assign(n, 0);
  w.hold_ms.assign(n, 0);
  w.landed.clear();
  w.knock.assign(n, KNOCK_NONE);
  w.knock_sum.assign(n, Vec2{});
  w.hit_ticks.clear();

  // 1. Buffs.
  for (const BuffHit& b : fx.buffs) {
    // The exception below lets a unit already at zero hit points take a buff that was queued ahead
    // of its damage, when that buff spawns something on death.
    bool lands = takes_effect(*this, b.target, b.reach_hidden);
    if (!lands && c.apply_buff_before_damage == ApplyBuffBeforeDamage::LandsOnAUnitTheHitKills &&
        b.before_damage && b.buff < db.buffs.size() && db.buffs[b.buff].death_spawn &&
        ents.is_alive(b.target) && ents.hp[b.target.index] <= 0)
      lands = true;
    if (!lands) continue;
    const std::uint32_t i = b.target.index;
    // Only a hold gives a time to apply. Clone holds are kept apart from stuns because step 2
    // writes them without land_stun, resetting just what the two clone flags ask for.
    if (land_buff(ents, db, c, i, b)) {
      if (db.buffs[b.buff].clone_hold) {
        raise(w.hold_ms, i, b.time_ms);
      } else {
        raise(w.stun_ms, i, b.time_ms);
      }
    }
    w.landed.emplace_back(i, b.target.generation, b.buff);
  }

  // 2. Clone holds.
  const bool reset_target = db.globals.clone_flag("CLONE_RESET_TARGET").value_or(false);
  const bool reset_charge = db.globals.clone_flag("CLONE_RESET_CHARGE").value_or(false);
  for (std::uint32_t i = 0; i < n; ++i) {
    if (w.hold_ms[i] <= 0) continue;
    // Under RefreshMax a shorter hold cannot cut a longer one; otherwise the new time replaces it,
    // so 800 left and a hold of 500 give 500.
    ents.stun_ms[i] = c.same_buff_reapply == BuffReapply::RefreshMax
                          ? std::max(ents.stun_ms[i], w.hold_ms[i])
                          : w.hold_ms[i];
    if (reset_target) {
      ents.target_locked[i] = false;
      ents.retarget_on_resume[i] = true;
    }
    if (reset_charge) {
      ents.charged[i] = false;
      ents.charge_progress[i] = 0;
    }
  }

  // 3. Groundings.
  for (const auto& [id, ms] : fx.grounds)
    if (takes_effect(*this, id, false))
      ents.grounded_ms[id.index] = std::max(ents.grounded_ms[id.index], ms);

  // 4. Units that drop a target a landed buff deprioritises.
  if (c.deprioritized_target_buff == DeprioritizedTargetBuff::RescanOnLandingKeepProgress &&
      !w.landed.empty()) {
    for (std::uint32_t i : ents.live_indices()) {
      const auto& dep = row(ents.card[i]).deprioritize_buff;
      const auto& t = ents.target[i];
      if (!dep || !t) continue;
      // The generation is part of the match, so a target whose slot has since been reused is not
      // mistaken for the unit that took the buff.
      const bool marked = std::find(w.landed.begin(), w.landed.end(),
                                    std::tuple{t->index, t->generation, *dep}) != w.landed.end();
      if (marked) {
        ents.target[i].reset();
        ents.target_locked[i] = false;
      }
    }
  }

  // 5. Stuns, each unit stunned once with its longest time.
  for (const auto& [id, ms] : fx.stuns)
    if (takes_effect(*this, id, false)) raise(w.stun_ms, id.index, ms);
  // Holds from step 1 and queued stuns meet in the same array: a hold of 500 and a stun of 1000
  // give one land_stun of 1000, whatever order they were queued in.
  for (std::uint32_t i = 0; i < n; ++i)
    if (w.stun_ms[i] > 0) land_stun(ents, db.rows, c, i, w.stun_ms[i]);

  // 6. Knocks.
  bool undone = false;
  for (const Knock& k : fx.knocks) {
    if (const auto* p = std::get_if<knock::Push>(&k)) {
      if (!takes_effect(*this, p->id, false)) continue;
      const std::uint32_t i = p->id.index;
      bool held = false;
      // A push armed at the hit starts from where the unit stood at the start of the tick, so its
      // move is taken back first. The id check keeps a newcomer in a reused slot from inheriting
      // the old unit's snapshot.
      if (p->now && c.combo_pushback == ComboPushback::Client15535LadderArmedAtHit &&
          i < scratch.tick_start.size() && scratch.tick_start[i].saved &&
          scratch.tick_start[i].id == p->id) {
        const TickStart& t = scratch.tick_start[i];
        // Remembered even if the ladder is then not armed, because the position has changed and
        // step 9 must rebuild the spatial index.
        undone = undone || ents.pos[i] != t.pos;
        ents.pos[i] = t.pos;
        ents.stomp_clock[i] = t.stomp_clock;
        ents.move_ticks[i] = t.move_ticks;
        if (c.combo_step_offset == ComboStepOffset::Client15535HeldOffset) {
          ents.avoid_offset[i] = t.avoid_offset;
          held = true;
        }
      }
      if (arm_ladder(i, p->src, p->strength, p->caster, w.knock[i] != KNOCK_NONE)) {
        w.knock[i] = KNOCK_LADDER;
        if (p->now) w.hit_ticks.emplace_back(i, held);
      }
    } else {
      const auto& d = std::get<knock::Displacement>(k);
      if (!takes_effect(*this, d.id, false)) continue;
      const std::uint32_t i = d.id.index;
      // Displacements in a row add up, (100, 0) and (0, 50) to (100, 50); one that follows a push
      // starts a fresh sum.
      w.knock_sum[i] = w.knock[i] == KNOCK_DISPLACED ? w.knock_sum[i].add(d.by) : d.by;
      w.knock[i] = KNOCK_DISPLACED;
    }
  }

  // 7. What a knock does to the unit's attack, target and charge.
  bool moved = false;
  for (std::uint32_t i = 0; i < n; ++i) {
    if (w.knock[i] == KNOCK_NONE) continue;
    const AttackPhase ph = ents.attack_phase[i];
    // One rule resets an attack in any phase but idle, the others only one still winding up.
    const bool reset = c.knock_attack_reset == KnockAttackReset::ResetAttackKeepTarget
                           ? ph != AttackPhase::Idle
                           : ph == AttackPhase::Windup;
    if (c.ladder_path_request == LadderPathRequest::Client15535OnRelease && !ents.flying[i]) {
      const EntityId id = ents.id_of(i);
      // Drops the unit's earlier request so that it has at most one. This must run before the
      // resets below, since the request reads the target and the lock they clear.
      std::erase_if(ladder_asks, [&](const auto& a) { return std::get<0>(a) == id; });
      const bool ask =
          (reset || ents.target_locked[i]) && ents.route[i].empty() && ents.target[i].has_value();
      ladder_asks.emplace_back(id, ents.target[i], ask);
    }
    if (reset) {
      ents.attack_phase[i] = AttackPhase::Idle;
      ents.attack_ms[i] = 0;
      ents.target_locked[i] = false;
      if (c.push_load_timer == PushLoadTimer::ResetToLoadTime)
        ents.attack_load_ms[i] = std::max(row(ents.card[i]).load_time_ms, 0);
    }
    const bool displaced = w.knock[i] == KNOCK_DISPLACED;
    if (displaced && c.charge_reset_on_knockback) {
      ents.charged[i] = false;
      ents.charge_progress[i] = 0;
    }
    if (c.knock_attack_reset == KnockAttackReset::ResetWindupClearTarget) {
      ents.target[i].reset();
      ents.target_locked[i] = false;
    }
    if (!displaced) continue;
    if (c.knock_duration_ms > 0) {
      // With a knock duration the move is stored, not made: what is left of an earlier knock is
      // added to, and its clock starts again.
      ents.knock_rem[i] = ents.knock_rem[i].add(w.knock_sum[i]);
      ents.knock_ms[i] = c.knock_duration_ms;
      continue;
    }
    if (!moved) {
      // The obstacle shapes are gathered for the first unit that moves and reused by the rest of
      // this step and by step 8, with moved as the marker that they are ready.
      current_obstacles();
      w.shapes.clear();
      for (const path::Obstacle& o : scratch.obstacles[0]) w.shapes.push_back(o.shape);
    }
    ents.pos[i] = spell::settle(arena(), w.shapes, ents.team[i], ents.radius[i], ents.flying[i],
                                ents.pos[i], ents.pos[i].add(w.knock_sum[i]));
    moved = true;
  }

  // 8. The first ladder step of pushes that take it on the hit tick.
  for (const auto& [i, held] : w.hit_ticks) {
    if (!moved) {
      current_obstacles();
      w.shapes.clear();
      for (const path::Obstacle& o : scratch.obstacles[0]) w.shapes.push_back(o.shape);
    }
    // The speed drops by 25 before the step is taken: 200 moves the unit at most 175 native units.
    // A push that reaches exactly 0 stays active for now, and one below 0 ends.
    const std::int32_t v = fixed::sub(ents.push_speed[i], 25);
    const Vec2 to = ladder_point(*this, i, held, v);
    ents.pos[i] =
        spell::settle(arena(), w.shapes, ents.team[i], ents.radius[i], ents.flying[i], ents.pos[i],
                      {fixed::mul(to.x, fixed::SUBTILE_PER_MILLITILE),
                       fixed::mul(to.y, fixed::SUBTILE_PER_MILLITILE)});
    ents.push_speed[i] = v;
    ents.push_active[i] = v >= 0;
    moved = true;
  }

  // 9. One rebuild for every move of this drain.
  if (moved || undone) spatial.rebuild(ents);

  // 10. Hooks.
  for (const auto& [victim, thrower, point] : fx.hooks) {
    // A hook counts only while the thrower lives and its special still aims at this victim; a
    // victim that can no longer be hooked ends the special instead.
    if (!ents.is_alive(thrower) || ents.special_on[thrower.index] != victim) continue;
    const std::uint32_t b = thrower.index;
    if (!takes_effect(*this, victim, false) || !hookable(ents, c.hook_buildings, b, victim.index)) {
      end_special(b);
      continue;
    }
    const std::uint32_t a = victim.index;
    if (c.hook_buildings == HookBuildings::ClientPullSelf && ents.kind[a] != EntityKind::Troop) {
      // The roles are swapped for a victim that is not a troop: the thrower is marked as hooked by
      // it, and the victim stays where it is.
      ents.hooked_by[b] = victim;
      continue;
    }
    ents.hooked_by[a] = thrower;
    if (c.hook_landing == HookLanding::ClientHookPoint) {
      ents.pos[a] = {std::clamp(point.x, 0, arena().width), std::clamp(point.y, 0, arena().height)};
      // Step 9 has already run, so a victim moved here needs its own rebuild.
      spatial.rebuild(ents);
    }
  }

  // 11. Enchantments.
  for (const auto& [id, pay] : fx.enchants) {
    // An enchantment already held is kept; a second one does not replace it.
    if (!takes_effect(*this, id, false) || ents.enchant[id.index]) continue;
    if (pay.card >= db.rows.size() || !db.row(pay.card).enchant) continue;
    const card::EnchantDef& def = *db.row(pay.card).enchant;
    std::int32_t finish = -1;
    if (ents.is_alive(pay.source)) {
      if (c.enchant_buff_range_check == EnchantBuffRange::AtArrival) {
        const Vec2 a = ents.pos[pay.source.index], b = ents.pos[id.index];
        const Vec2 d{native(a.x) - native(b.x), native(a.y) - native(b.y)};
        const std::int64_t r = native(def.buff_radius);
        // Compared as squares in native units, with the edge included: d = (3000, 4000) against a
        // radius of 5000 still lands.
        if (d.len2() > r * r) continue;
      }
    } else {
      if (c.enchant_instigator_death == EnchantInstigatorDeath::EndsAtDeath) continue;
      finish = def.finish_ms;
    }
    // A finish of -1 marks a source that was alive when the enchantment landed; a dead source
    // gives the definition's own finishing time.
    ents.enchant[id.index] = EnchantSlot{pay.source, pay.card, pay.level, 0, finish};
  }

  // 12. Entries queued while draining go with the drained ones; the lists keep their capacity.
  fx.knocks.clear();
  fx.stuns.clear();
  fx.buffs.clear();
  fx.hooks.clear();
  fx.enchants.clear();
  fx.grounds.clear();
  effects = std::move(fx);
}

// Takes the snapshot that step 6 of apply_effects restores, so it must run before the tick's
// moves. Under any other pushback rule the list stays empty, and the bounds check there then skips
// the restore.
void BattleState::note_tick_start() {
  std::vector<TickStart>& st = scratch.tick_start;
  st.clear();
  if (config.calib.combo_pushback != ComboPushback::Client15535LadderArmedAtHit) return;
  st.resize(ents.len());
  for (const std::uint32_t i : ents.live_indices())
    st[i] = {true,
             ents.id_of(i),
             ents.pos[i],
             ents.stomp_clock[i],
             ents.move_ticks[i],
             ents.avoid_offset[i]};
}

}  // namespace skirmosim::state
