// Dashes, warps and jumps of the 16402 path phase, and the landings the pass settles after its
// unit loop.

#include <algorithm>
#include <limits>

#include "combat/spell_hit.hpp"
#include "core/tick_time.hpp"
#include "movement/jump16402.hpp"
#include "movement/move16402_tick.hpp"
#include "state/mechanics/uppercuts.hpp"
#include "state/phases/effects.hpp"
#include "state/phases/fire.hpp"
#include "state/phases/path16402_steps.hpp"
#include "target/target.hpp"

namespace skirmosim::state::p16402 {

namespace {

// Stands for an immunity without a set end while a dash runs; after_pass replaces it with a real
// tick, or 0, once the dash has ended.
constexpr std::uint32_t FOREVER = std::numeric_limits<std::uint32_t>::max();

// A moved point written like a walk step's, facing along the move.
void moved(BattleState& s, std::uint32_t i, Vec2 to) {
  Pass16402& p = s.scratch.pass16402;
  Vec2 f = to.sub(p.board[i].pos);
  move16402::normalize_to(f, move16402::HEADING);
  // A move of zero length has no direction, so the unit keeps the facing it had.
  if (f != Vec2{}) s.ents.facing[i] = p.board[i].heading = f;
  put(s, i, to);
  s.scratch.walk_step[i] = 0;
}

// The land search works in subtiles, so the native point is converted there and back. A point for
// which no land is found comes back unchanged.
Vec2 on_land(const BattleState& s, Vec2 native_pt) {
  if (const auto land = s.arena().nearest_land_grid(subtiles(native_pt))) return native(*land);
  return native_pt;
}

// Both points must be in subtiles; callers holding native board positions convert them first.
bool in_reach(const BattleState& s, std::uint32_t i, Vec2 at, Vec2 target, std::int32_t radius) {
  const Calib& c = s.calib();
  return target::in_attack_range(c.add_character_range_to_radius,
                                 c.attack_range_rule == AttackRangeRule::RangePlusTargetRadius,
                                 at.x, at.y, s.row(s.ents.card[i]).range, s.ents.radius[i],
                                 target.x, target.y, radius);
}

// The caller's point is changed in place, so this must run before the point is written with moved.
// It also makes the unit collidable again, which dash_block switched off, and queues the slot for
// the attack reset in after_pass.
void end_dash(BattleState& s, std::uint32_t i, Vec2& at) {
  if (!s.ents.flying[i]) at = on_land(s, at);
  s.ents.dash_state[i] = DashState::None;
  s.ents.dash_target[i].reset();
  s.scratch.pass16402.board[i].collidable = true;
  s.scratch.pass16402.ended_dashes.push_back(i);
}

// One tick of a running dash.
void dash_tick(BattleState& s, std::uint32_t i, const UnitStep& u, const card::DashDef& d) {
  Entities& e = s.ents;
  Pass16402& p = s.scratch.pass16402;
  const Vec2 goal = native(e.dash_goal[i]);
  Vec2 at = p.board[i].pos;
  bool ended = false;
  if (!d.constant_time_ms) {
    // The tick is split in two so that reach is tested midway and the dash can stop there. Integer
    // division drops an odd unit: a speed of 125 gives two steps of 62.
    const std::int32_t half = d.speed / 2;
    for (int k = 0; k < 2 && !ended; ++k) {
      const move16402::Slid st = move16402::dash_half_step(at, goal, half);
      at = st.pos;
      if (u.goal) {
        const std::uint32_t g = u.goal->index;
        const Vec2 tp = s.calib().dash_range_target_point == DashRangeTargetPoint::StartOfTick
                            ? e.pos[g]
                            : subtiles(p.board[g].pos);
        if (in_reach(s, i, subtiles(at), tp, e.radius[g])) {
          p.dash_landings.push_back({i, true, u.goal, subtiles(at)});
          ended = true;
        }
      }
      // Coming to the goal point without the target in reach ends the dash with no landing queued,
      // so no blow follows.
      ended = ended || st.done;
    }
  } else {
    at = move16402::dash_half_step(at, goal, d.speed).pos;
    // A timed dash lands by the clock, not by distance. With 50 ms ticks, 800 ms puts the blow 16
    // ticks after the start mark, and the dash ends 4 ticks after the blow.
    const std::uint32_t blow = tick_at(
        e.dash_mark[i], static_cast<std::uint32_t>(*d.constant_time_ms / s.calib().tick_ms));
    if (s.tick == blow) {
      // The landing is queued even without a goal, because an area blow needs only the point; the
      // struck flag then keeps after_pass from a single-target hit.
      p.dash_landings.push_back({i, u.goal.has_value(), u.goal, subtiles(at)});
      if (s.calib().timed_jump_blow_stop == TimedJumpBlowStop::Client15535StopsAtBlow) {
        if (!e.flying[i]) at = on_land(s, at);
        // With the goal moved to the present point, the ticks left until the end have no distance
        // to cover.
        e.dash_goal[i] = subtiles(at);
      }
    }
    ended = s.tick >= tick_at(blow, 4u);
  }
  if (ended) end_dash(s, i, at);
  moved(s, i, at);
}

// A blow on a crown tower keeps its share in percent, rounded by the law.
std::int64_t crown_share(CrownRounding law, std::int64_t dmg, std::int32_t pct) {
  // For 332 damage at 35 percent the product is 11620: CeilKeptShare gives 117, while Floor and
  // RoundHalfUp give 116.
  const std::int64_t x = fixed::mul<std::int64_t>(dmg, pct);
  switch (law) {
    case CrownRounding::CeilKeptShare:
      return fixed::floor_div<std::int64_t>(fixed::add<std::int64_t>(x, 99), 100);
    case CrownRounding::Floor:
      return fixed::floor_div<std::int64_t>(x, 100);
    case CrownRounding::RoundHalfUp:
      return fixed::floor_div<std::int64_t>(fixed::add<std::int64_t>(x, 50), 100);
  }
  return x / 100;
}

// An area blow at the landing point on the dasher's enemies, and the push of its victims.
void area_blow(BattleState& s, const DashLanding& l, const card::CardDef& row,
               std::int32_t damage) {
  Entities& e = s.ents;
  const Calib& c = s.calib();
  // The victim list borrows a scratch vector of the pass, so its contents last only until the next
  // user fills it.
  std::vector<std::uint32_t>& struck = s.scratch.pass16402.near;
  combat::splash(e, s.spatial, e.team[l.slot], l.at, *row.dash->radius, row.attacks_air,
                 row.attacks_ground, damage, row.crown_tower_damage_percent, c.crown_rounding,
                 s.dmg.hits, struck);
  if (c.dash_pushback != DashPushback::ClientLadderFromLanding || !row.dash->pushback_raw) return;
  const spell::HitContext ctx{e, s.spatial, s.cards(), c};
  const std::int32_t strength = fixed::mul(*row.dash->pushback_raw, fixed::SUBTILE_PER_MILLITILE);
  for (const std::uint32_t v : struck)
    if (e.hp[v] > 0 && e.team[v] != e.team[l.slot])
      spell::push_from(ctx, e.team[l.slot], v, l.at.x, l.at.y, strength, false, false, s.effects);
}

// Gives null both for a card without an ability and for one whose ability has another effect;
// callers treat the two alike.
const card::ability::DashChain* chain_ability(const BattleState& s, std::uint32_t i) {
  const auto& ability = s.row(s.ents.card[i]).ability;
  return ability ? ability->effect.get_if<card::AbilityEffect::DashChain>() : nullptr;
}

// The pending hits bring the unit down: their sum reaches its hitpoints with no shield left.
bool doomed_by_hits(const BattleState& s, const EntityId& id) {
  std::int64_t sum = 0;
  for (const Hit& h : s.dmg.hits)
    if (h.target == id && h.amount > 0) sum = fixed::add<std::int64_t>(sum, h.amount);
  // Pending hits of 120 and 90 doom a unit with 200 hitpoints, but any shield left makes the
  // answer false whatever the sum. The sum must be above 0, so a unit with no pending damage is
  // never reported.
  return sum > 0 && sum >= s.ents.hp[id.index] && s.ents.shield[id.index] <= 0;
}

}  // namespace

// Returns true only when it has moved the unit. On false the caller still has the unit to handle,
// possibly with dash_stand set. The run is matched by entity id rather than by slot alone.
bool chain_step(BattleState& s, std::uint32_t i, UnitStep& u) {
  Entities& e = s.ents;
  Pass16402& p = s.scratch.pass16402;
  const auto* ability = chain_ability(s, i);
  if (ability == nullptr) return false;
  ChainRun* run = nullptr;
  for (ChainRun& r : s.chains)
    if (r.id == e.id_of(i)) {
      run = &r;
      break;
    }
  if (run == nullptr) return false;
  const bool live = s.standing(run->target);
  if (s.calib().dash_chain_aim == DashChainAim::Client15535GoalCell) {
    // The aim follows the target through Aim and Poise; in Dash it is computed only if none is
    // stored, and then stays fixed for that dash.
    const bool keeps = run->phase == ChainPhase::Aim || run->phase == ChainPhase::Poise ||
                       (run->phase == ChainPhase::Dash && !run->aim);
    if (keeps && live) {
      const std::uint32_t g = run->target->index;
      // Poise leaves out the target's radius. With radii worth 500 and 600 millitiles, short_by is
      // 1100 in Aim and 500 in Poise.
      const std::int64_t short_by =
          fixed::add<std::int64_t>(e.radius[i], run->phase == ChainPhase::Poise ? 0 : e.radius[g]) /
          fixed::SUBTILE_PER_MILLITILE;
      run->aim = subtiles(dash_goal_native(p.board[i].pos, subtiles(p.board[g].pos), short_by));
    } else if (run->phase == ChainPhase::Seek || run->phase == ChainPhase::Landed) {
      // Clearing the aim here keeps the next dash from reusing the point of the last one.
      run->aim.reset();
    }
  }
  if (run->phase == ChainPhase::Landed || run->phase == ChainPhase::Poise ||
      (run->phase == ChainPhase::Dash && !live)) {
    u.dash_stand = true;
    return false;
  }
  if (run->phase != ChainPhase::Dash) return false;
  // A Dash whose target no longer stands has returned above, so the target can be dereferenced
  // from here on.
  const std::uint32_t g = run->target->index;
  const Vec2 from = p.board[i].pos;
  Vec2 at = from;
  bool landed = false;
  // The tick's distance is cut into pieces of at most MAX_WALK, with reach tested after each, so a
  // fast dash does not pass its target between tests. If MAX_WALK were 250, a speed of 600 would
  // run as 250, 250 and 100.
  for (std::int32_t budget = ability->speed; budget > 0;) {
    const std::int32_t step = std::min(budget, move16402::MAX_WALK);
    const Vec2 aim = run->aim ? native(*run->aim) : p.board[g].pos;
    at = move16402::dash_half_step(at, aim, step).pos;
    if (in_reach(s, i, subtiles(at), subtiles(p.board[g].pos), e.radius[g])) {
      p.chain_landings.emplace_back(i, *run->target);
      landed = true;
      break;
    }
    budget -= step;
  }
  // A doomed target matters too: once it no longer stands, a run in Dash only stands still, so a
  // ground unit has to be on land already.
  if ((landed || doomed_by_hits(s, *run->target)) && !e.flying[i]) at = on_land(s, at);
  moved(s, i, at);
  return true;
}

// The three stages are tested in sequence, so one call can go from None through Standing to
// Dashing. True means the dash moved the unit this tick.
bool dash_block(BattleState& s, std::uint32_t i, UnitStep& u) {
  Entities& e = s.ents;
  const Calib& c = s.calib();
  const card::CardDef& row = s.row(e.card[i]);
  if (c.dash_attack != DashAttack::ClientDash || !row.dash || u.held) return false;
  const card::DashDef& d = *row.dash;
  Pass16402& p = s.scratch.pass16402;
  if (e.dash_state[i] == DashState::None && !u.deploying &&
      e.attack_phase[i] == AttackPhase::Idle && e.retarget_wait[i] == 0 && u.goal) {
    const std::uint32_t g = u.goal->index;
    const std::int64_t d2 = e.pos[i].dist2(e.pos[g]);
    const std::int64_t both = fixed::add<std::int64_t>(e.radius[i], e.radius[g]);
    const std::int64_t far = fixed::add<std::int64_t>(d.max_range, e.radius[g]);
    // A changed goal counts as first sight, and only then is the minimum range tested. With a
    // minimum of 3500 and radii of 500 each, a target seen at 4000 is blocked (4000 < 4500) and
    // stays blocked if it later moves out to 5000.
    const bool first = e.dash_target[i] != u.goal;
    if (first) {
      e.dash_target[i] = u.goal;
      const std::int64_t near = fixed::add<std::int64_t>(d.min_range, both);
      e.dash_blocked[i] = d2 < fixed::mul(near, near);
    }
    if (d2 <= fixed::mul(far, far) && !e.dash_blocked[i]) {
      if (first && c.dash_first_sight_trigger == DashFirstSightTrigger::NextTick) {
        // Under this law the first sight only makes the unit stand; the next call finds the target
        // already stored and starts the wait.
        u.dash_stand = true;
      } else {
        e.dash_state[i] = DashState::Standing;
        // The current tick counts as part of the wait: 200 ms at 50 ms ticks gives 4, so the mark
        // lies 3 ticks ahead. The floor of 1 keeps the unsigned cast below from wrapping.
        const std::int32_t wait = std::max(d.cooldown_ms / c.tick_ms, 1);
        e.dash_mark[i] = tick_at(s.tick, static_cast<std::uint32_t>(wait - 1));
      }
    }
  }
  if (e.dash_state[i] == DashState::Standing) {
    if (!u.goal || e.dash_target[i] != u.goal || e.attack_phase[i] != AttackPhase::Idle) {
      // Losing or changing the goal, or starting an attack, drops the wait. dash_target is kept,
      // so returning to the same goal does not repeat the minimum range test.
      e.dash_state[i] = DashState::None;
    } else {
      const std::uint32_t g = u.goal->index;
      const Vec2 pos = p.board[i].pos;
      const std::int64_t short_by =
          fixed::add<std::int64_t>(e.radius[i], e.radius[g]) / fixed::SUBTILE_PER_MILLITILE;
      const Vec2 at = dash_goal_native(pos, e.pos[g], short_by);
      u.dash_stand = true;
      u.dash_face = at;
      if (s.tick >= e.dash_mark[i]) {
        // The goal point is fixed at launch and does not follow the target. dash_mark changes
        // meaning here, from the tick the wait ends to the tick the dash began, which dash_tick
        // counts from.
        e.dash_goal[i] = subtiles(at);
        e.dash_state[i] = DashState::Dashing;
        e.dash_mark[i] = s.tick;
        if (d.immune_ms) e.dash_immune_until[i] = FOREVER;
        p.board[i].collidable = false;
        e.route[i].clear();
        e.route_goal[i].reset();
        e.seg_dir[i] = {};
      }
    }
  }
  if (e.dash_state[i] != DashState::Dashing) return false;
  dash_tick(s, i, u, d);
  return true;
}

// Handles the first run of this unit that has not arrived and whose target is alive; with none, it
// returns false and leaves the unit where it is.
bool warp_step(BattleState& s, std::uint32_t i) {
  if (s.scratch.pass16402.warping[i] == 0) return false;
  Pass16402& p = s.scratch.pass16402;
  for (const WarpRun& w : s.warps.runs) {
    if (w.arrived || w.id != s.ents.id_of(i) || !s.ents.is_alive(w.target)) continue;
    const Vec2 at = p.board[i].pos;
    const Vec2 to = p.board[w.target.index].pos;
    const Vec2 delta = to.sub(at);
    const std::int64_t d = fixed::isqrt(delta.len2());
    Vec2 next = at;
    // With a step of 0 or less the unit holds its place, yet the call still returns true.
    if (w.step > 0) {
      if (d <= w.step) {
        next = to;
        p.warp_arrivals.emplace_back(i, w.target);
      } else {
        // The step is shared out along the line: a delta of (300, 400) has length 500, so a step
        // of 100 moves by (60, 80). The length is above the step here, so the divisor cannot be 0.
        next = at.add({fixed::narrow<std::int32_t>(std::int64_t{delta.x} * w.step / d),
                       fixed::narrow<std::int32_t>(std::int64_t{delta.y} * w.step / d)});
      }
    }
    moved(s, i, next);
    return true;
  }
  return false;
}

void leap(BattleState& s, std::uint32_t i, const UnitStep& u) {
  Entities& e = s.ents;
  Pass16402& p = s.scratch.pass16402;
  const Arena& a = s.arena();
  const auto& jump = s.row(e.card[i]).jump;
  if (!jump) {
    e.jumping[i] = false;
    return;
  }
  s.scratch.walk_step[i] = 0;
  s.scratch.jumped[i] = 1;
  move16402::Contact contact{{}, 0, move16402::decay_offset(e.avoid_offset[i])};
  const Vec2 pos = p.board[i].pos;
  // The aim is the route's last entry, else a goal still out of reach, else the unit's own
  // position, which leaves no distance and so leads to a landing.
  Vec2 aim = pos;
  if (!e.route[i].empty()) {
    aim = native(e.route[i].back());
  } else if (u.goal) {
    const std::uint32_t g = u.goal->index;
    if (!in_reach(s, i, e.pos[i], e.pos[g], e.radius[g])) aim = native(e.pos[g]);
  }
  if (e.seg_dir[i] == Vec2{} && !e.route[i].empty()) {
    Vec2 dir = aim.sub(pos);
    move16402::normalize_to(dir, move16402::HEADING);
    e.seg_dir[i] = dir;
  }
  const move16402::Walked w = move16402::move_towards_extra(
      pos, aim, jump->speed, true, contact, e.seg_dir[i], false, a, a.cols, a.rows, {});
  e.avoid_offset[i] = p.board[i].offset = contact.offset;
  e.push_applied[i] = w.push;
  e.push_neighbours[i] = w.push_count;
  if (w.turned) e.facing[i] = p.board[i].heading = w.heading;
  put(s, i, w.pos);
  require(jump->speed > 0, "a jump speed above 0");
  // Integer division sets the landing distance: at speed 100, 199 left gives 1 and lands, while
  // 200 gives 2 and flies on. The unit lands where it is, without covering the rest.
  if (move16402::saturating_len(aim.sub(w.pos)) / jump->speed < 2) {
    e.jumping[i] = false;
    p.landings.push_back(i);
    e.route[i].clear();
    e.route_goal[i].reset();
    e.seg_dir[i] = {};
    if (s.calib().jump_landing_contact == JumpLandingContact::LandingTick)
      p.board[i].collidable = true;
  }
}

// Settles what the unit loop queued. Damage, run changes and attack resets wait until here, after
// the units have moved.
void after_pass(BattleState& s) {
  Entities& e = s.ents;
  Pass16402& p = s.scratch.pass16402;
  const Calib& c = s.calib();
  for (const DashLanding& l : p.dash_landings) {
    const card::CardDef& row = s.row(e.card[l.slot]);
    if (!row.dash) continue;
    if (l.struck && l.target)
      uppercut_count(s, s.evo, l.slot, l.target->index, l.target->generation);
    auto mult = s.cards().level_multiplier(e.card[l.slot], e.level[l.slot]);
    require(mult.ok(), "a dasher's level multiplier");
    // The multiplier is in hundredths and the fraction is dropped: 165 damage at 115 gives 18975,
    // so 189.
    std::int64_t dmg = fixed::mul<std::int64_t>(row.dash->damage, mult.value()) / 100;
    // An area blow needs no struck target; the tests below apply only to a single-target dash.
    if (row.dash->radius) {
      area_blow(s, l, row, fixed::narrow<std::int32_t>(dmg));
      continue;
    }
    if (!l.struck || !s.standing(l.target)) continue;
    if (is_crown_tower(e.kind[l.target->index]))
      dmg = crown_share(c.crown_rounding, dmg, row.crown_tower_damage_percent);
    s.dmg.hits.push_back({*l.target, fixed::narrow<std::int32_t>(dmg), false, false});
  }
  for (const auto& [slot, target] : p.chain_landings) {
    const auto* ability = chain_ability(s, slot);
    if (ability == nullptr) continue;
    if (s.standing(target)) {
      auto mult = s.cards().level_multiplier(e.card[slot], e.level[slot]);
      require(mult.ok(), "a chain dasher's level multiplier");
      const std::int64_t dmg = fixed::mul<std::int64_t>(ability->damage, mult.value()) / 100;
      s.dmg.hits.push_back({target, fixed::narrow<std::int32_t>(dmg), false, false});
    }
    // The run advances even if the target fell before this point: it is recorded as hit and one
    // dash is used up, only the damage is left out.
    for (ChainRun& r : s.chains)
      if (r.id == e.id_of(slot)) {
        r.phase = ChainPhase::Landed;
        r.mark = s.tick;
        r.hit.push_back(target);
        r.left = fixed::sub(r.left, 1);
        break;
      }
  }
  const std::int32_t t = c.tick_ms;
  for (const auto& [slot, target] : p.warp_arrivals) {
    const auto& ability = s.row(e.card[slot]).ability;
    const auto* warp = ability ? ability->effect.get_if<card::AbilityEffect::Warp>() : nullptr;
    if (warp == nullptr) continue;
    const EntityId id = e.id_of(slot);
    for (WarpRun& w : s.warps.runs)
      if (w.id == id) {
        w.arrived = true;
        break;
      }
    e.target[slot] = target;
    BuffHit strike;
    // The strike's buff lands on the warping unit itself, not on its target.
    strike.target = id;
    strike.buff = warp->def.strike.buff;
    strike.time_ms = warp->def.strike.time_ms;
    land_buff(e, s.cards(), c, slot, strike);
    auto& strikes = s.warps.strikes;
    // Any earlier strike of this unit is removed first, so it holds one entry at a time.
    std::erase_if(strikes, [&](const StrikeRun& r) { return r.id == id; });
    strikes.push_back(StrikeRun{
        id, tick_at(s.tick, static_cast<std::uint32_t>(std::max(warp->def.strike.time_ms, 0) / t)),
        std::nullopt});
    const std::uint32_t g = target.index;
    // The target's position is passed for both points, so the distance is 0 and the result rests
    // on instant_range and the radii.
    if (target::in_attack_range(c.add_character_range_to_radius,
                                c.attack_range_rule == AttackRangeRule::RangePlusTargetRadius,
                                e.pos[g].x, e.pos[g].y, warp->def.instant_range, e.radius[slot],
                                e.pos[g].x, e.pos[g].y, e.radius[g])) {
      e.attack_phase[slot] = AttackPhase::Windup;
      // One tick of the hit time is taken off, with one tick as the least: 1500 ms at 50 ms ticks
      // leaves 1450.
      e.attack_ms[slot] = std::max(fixed::sub(s.row(e.card[slot]).hit_speed_ms, t), t);
    }
  }
  // The queue holds cancelled dashes as well as finished ones, so both restart the attack from
  // Idle with the full load time and trade the open-ended immunity for one counted from this tick.
  for (const std::uint32_t i : p.ended_dashes) {
    const card::CardDef& row = s.row(e.card[i]);
    e.attack_phase[i] = AttackPhase::Idle;
    e.attack_ms[i] = 0;
    e.attack_load_ms[i] = std::max(row.load_time_ms, 0);
    e.target_locked[i] = false;
    e.dash_immune_until[i] =
        row.dash && row.dash->immune_ms
            ? tick_at(s.tick, static_cast<std::uint32_t>(*row.dash->immune_ms / t))
            : 0;
  }
}

}  // namespace skirmosim::state::p16402
