// Around a unit's attack cycle: which of its attacks runs next, the bookkeeping of a swing's
// start, the hook special that takes the cycle over, and hits landed at once.

#include <algorithm>

#include "combat/damage.hpp"
#include "core/fixed.hpp"
#include "state/battle_state.hpp"
#include "state/phases/effects.hpp"
#include "state/phases/fire.hpp"
#include "target/target.hpp"

namespace skirmosim::state {

namespace {

// Reaches are squared to compare with dist2, which spares a square root; the 64-bit parameter
// widens a 32-bit reach before it is multiplied.
std::int64_t sq(std::int64_t v) { return fixed::mul(v, v); }

}  // namespace

// Reads the frozen columns only and answers by distance to the current target. A row with a far
// shot is judged by that alone, so its attack_select is not looked at; no standing target, or
// neither row entry, gives false.
bool BattleState::select_attack(std::uint32_t slot) const {
  const auto& t = ents.target.at(slot);
  if (!standing(t)) return false;
  const std::uint32_t j = t->index;
  const std::int64_t d2 = ents.pos[slot].dist2(ents.pos[j]);
  const std::int64_t radii = std::int64_t{ents.radius[slot]} + ents.radius[j];
  const bool centre = calib().attack_select_range == AttackSelectRange::CentreDistance;
  const card::CardDef& def = row(ents.card[slot]);
  if (def.evo && def.evo->far_shot) {
    const std::int64_t h = def.evo->far_shot->range;
    // Strictly beyond: with a range of 4000 and radii of 500 each, a target at 5000 gives false
    // and one at 5001 gives true. Under CentreDistance the radii are left out and the limit is
    // 4000.
    return d2 > sq(centre ? h : fixed::add(h, radii));
  }
  if (def.attack_select) {
    const std::int64_t m = def.attack_select->melee_range;
    const bool inside = d2 <= sq(centre ? m : fixed::add(m, radii));
    // Inclusive, unlike the far shot, and a ground_only row gives false for an airborne target
    // however close it is.
    return inside && !(def.attack_select->ground_only && ents.in_air(j));
  }
  return false;
}

void BattleState::swing_started(std::uint32_t slot) {
  const card::CardDb& db = cards();
  const std::uint16_t card = ents.card.at(slot);
  const Calib& c = calib();
  if (const card::SiegeDef* sg = db.unit_row(card) ? db.siege_of(card) : nullptr) {
    const auto& t = ents.target[slot];
    const bool near =
        standing(t) && target::in_attack_range(
                           c.add_character_range_to_radius,
                           c.attack_range_rule == AttackRangeRule::RangePlusTargetRadius,
                           ents.pos[slot].x, ents.pos[slot].y, sg->near_range, ents.radius[slot],
                           ents.pos[t->index].x, ents.pos[t->index].y, ents.radius[t->index]);
    // With no standing target `near` is false, so the sequence falls to 1.
    ents.attack_seq[slot] = near ? 2 : 1;
  }
  const auto& ramp = row(card).ramp;
  if (!ramp) return;
  const EntityId id = ents.id_of(slot);
  for (RampRun& run : warps.ramps) {
    if (run.id != id) continue;
    // The grace is refilled at every swing, whether or not a level is reached.
    run.grace_ms = ramp->grace_ms;
    for (const card::RampLevel& lv : ramp->levels) {
      // Only an exact match lands a buff: with levels at 3 and 6, a count of 4 leaves the buffs as
      // they are. The count itself is not changed here.
      if (lv.at != run.count) continue;
      // Cleared before the landing, since the new buff is itself one of these levels and a later
      // clear would cover it too.
      status::ramp_clear(ents.buffs, slot, ramp->levels);
      BuffHit h;
      h.target = id;
      h.buff = lv.buff.buff;
      h.time_ms = lv.buff.time_ms;
      land_buff(ents, db, c, slot, h);
      break;
    }
    break;
  }
}

// True means the special holds the attack cycle this tick. A held target is served first; a new
// one is sought only when nothing is held and `may_start` allows it.
bool BattleState::special_step(std::uint32_t slot, bool may_start) {
  const card::CardDef& def = row(ents.card.at(slot));
  if (!def.special) return false;
  const Calib& c = calib();
  const std::int32_t t_ms = c.tick_ms;
  const auto& held = ents.special_on[slot];
  if (held && ents.is_alive(*held)) {
    ents.attack_load_ms[slot] = std::max(fixed::sub(ents.attack_load_ms[slot], t_ms), 0);
    // The launch comes on the tick that brings the timer to 0, and the test for more than 0 keeps
    // it from repeating. With 100 ms to load and 50 ms ticks, it fires on the second allowed tick
    // after the start. Without `may_start` this timer stands still while the attack load above
    // still runs down.
    if (may_start && ents.special_ms[slot] > 0) {
      ents.special_ms[slot] = std::max(fixed::sub(ents.special_ms[slot], t_ms), 0);
      if (ents.special_ms[slot] == 0) {
        const std::uint32_t v = held->index;
        const combat::Launch l =
            combat::launch_point(ents, c, def.projectile_start_radius, def.projectile_y_offset,
                                 cards().unit_row(ents.card[slot]), false, slot, v);
        Projectile p;
        p.team = ents.team[slot];
        p.pos = l.pos;
        p.target = *held;
        p.aim = ents.pos[v];
        p.speed =
            fixed::mul(def.special->projectile_speed, c.projectile_speed_to_subtiles_per_tick);
        p.crown_pct = 100;
        p.hits_ground = true;
        p.fresh = l.fresh;
        p.firer = ents.id_of(slot);
        p.hook = ents.id_of(slot);
        p.firer_card = ents.card[slot];
        p.src_level = ents.level[slot];
        projectiles.push_back(std::move(p));
      }
    }
    ents.attack_phase[slot] = AttackPhase::Windup;
    return true;
  }
  // The held target has died: the special ends, and no new target is taken in the same call.
  if (held) {
    end_special(slot);
    return false;
  }
  if (!may_start) return false;
  const auto& t = ents.target[slot];
  if (!standing(t)) return false;
  const std::uint32_t j = t->index;
  if (!hookable(ents, c.hook_buildings, slot, j)) return false;
  const std::int64_t d2 = ents.pos[slot].dist2(ents.pos[j]);
  // Only the target's radius extends the range, not the unit's own.
  if (d2 > sq(fixed::add<std::int64_t>(def.special->range, ents.radius[j]))) return false;
  if (fixed::in_range_edge(ents.pos[slot], ents.pos[j], def.special->min_range, ents.radius[j]))
    return false;
  ents.special_on[slot] = t;
  ents.special_ms[slot] = def.special->load_time_ms;
  // The ordinary load loses a tick on the starting tick too, while the special's own timer starts
  // full.
  ents.attack_load_ms[slot] = std::max(fixed::sub(ents.attack_load_ms[slot], t_ms), 0);
  ents.attack_phase[slot] = AttackPhase::Windup;
  ents.attack_ms[slot] = 0;
  ents.target_locked[slot] = false;
  return true;
}

// Lands the hits from index `from` on at once and leaves the earlier ones in the buffer. `from`
// may equal the size, which lands an empty strike.
void BattleState::land_strike(std::size_t from) {
  require(from <= dmg.hits.size(), "a strike from beyond the damage buffer");
  const Calib& c = calib();
  const auto hits = std::span<const Hit>(dmg.hits).subspan(from);
  const combat::LandingReport rep = combat::land_at_once(
      ents, cards(), c.idle_buff, c.damage_reduction, hits, c.hide_hidden_immune,
      c.spawn_pathfind_body == SpawnPathfindBody::Untouchable,
      c.rider_targetable == RiderTargetable::UntargetableImmune, tick);
  // The span above views this buffer, so the cut must wait until the landing is done; without it
  // these hits would stay queued.
  dmg.hits.resize(from);
  // Only an unset wake time is set to 0, so one already running is not overwritten.
  for (std::size_t t = 0; t < 2; ++t)
    if (rep.king_hit[t] && !king_wake_ms[t]) king_wake_ms[t] = 0;
  // Appended rather than assigned, so what earlier strikes reported is kept.
  scratch.first_hits.insert(scratch.first_hits.end(), rep.first_hits.begin(), rep.first_hits.end());
  scratch.shield_breaks.insert(scratch.shield_breaks.end(), rep.shield_breaks.begin(),
                               rep.shield_breaks.end());
}

}  // namespace skirmosim::state
