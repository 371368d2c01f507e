// Actions due some time after the event that queued them: transformations, blows, buffs and
// hero abilities; and the point a scheduled spawn or area stands on.

#include <algorithm>

#include "combat/damage.hpp"
#include "core/tick_time.hpp"
#include "movement/move16402.hpp"
#include "state/battle_state.hpp"
#include "target/target.hpp"

namespace skirmosim::state {

using fixed::add;
using fixed::mul;
using fixed::sub;

namespace {

// Taken off each side in scheduled_point, so a scheduled spawn or area cannot end up on the
// arena's border through its offset.
constexpr std::int32_t EDGE_MARGIN = 4500;  // 250 native from every edge

using fixed::native;
using fixed::subtiles;

// One half step of the dash, or a second from there, arrives or brings the target into reach.
bool dash_ends_by_steps(const BattleState& s, std::uint32_t i, const card::DashDef& d) {
  const Entities& e = s.ents;
  const Calib& c = s.calib();
  const std::optional<EntityId>& t = e.dash_target[i];
  // With no target, or one that has died, the dash counts as ending, so it no longer holds the
  // hero's ability back.
  if (!t || !e.is_alive(*t)) return true;
  const std::uint32_t g = t->index;
  // The steps are tried on a local copy in native units, and the unit itself is not moved. Each
  // tried point goes back to subtiles for the reach test, which reads positions in those.
  Vec2 at = native(e.pos[i]);
  const Vec2 goal = native(e.dash_goal[i]);
  // The second round starts from where the first stopped. Each is given half the dash speed in
  // whole units, so a speed of 501 gives 250 twice.
  for (int k = 0; k < 2; ++k) {
    const move16402::Slid st = move16402::dash_half_step(at, goal, d.speed / 2);
    at = st.pos;
    if (st.done) return true;
    const Vec2 p = subtiles(at);
    if (target::in_attack_range(c.add_character_range_to_radius,
                                c.attack_range_rule == AttackRangeRule::RangePlusTargetRadius, p.x,
                                p.y, s.row(e.card[i]).range, e.radius[i], e.pos[g].x, e.pos[g].y,
                                e.radius[g]))
      return true;
  }
  return false;
}

// A dash with a constant time is judged by the clock, any other by trying its next steps. A unit
// in another dash state gets false, so hero_waits goes on holding it until that state is over.
bool dash_ends_now(const BattleState& s, std::uint32_t i) {
  const Entities& e = s.ents;
  if (e.dash_state[i] != DashState::Dashing) return false;
  const auto& d = s.row(e.card[i]).dash;
  if (!d) return false;
  if (d->constant_time_ms) {
    // The division drops a part tick. With a 50 ms tick, a constant time of 420 ms counts as 8
    // ticks, and the dash is taken as ending from 12 ticks after its mark.
    const std::uint32_t ticks =
        static_cast<std::uint32_t>(*d->constant_time_ms / s.calib().tick_ms);
    return s.tick >= tick_at(tick_at(e.dash_mark[i], ticks), 4u);
  }
  return dash_ends_by_steps(s, i, *d);
}

// The jump lands within a tick or so: the remaining distance is at most two of its steps.
bool jump_about_to_land(const BattleState& s, std::uint32_t i) {
  const Entities& e = s.ents;
  const auto& j = s.row(e.card[i]).jump;
  // The speed test also keeps the division at the end from dividing by zero.
  if (e.route[i].empty() || !j || j->speed <= 0) return false;
  const Vec2 a = native(e.pos[i]);
  // The distance is measured straight to the last point stored in the route, not along the points
  // between.
  const Vec2 b = native(e.route[i].back());
  const std::int64_t dx = sub<std::int64_t>(b.x, a.x), dy = sub<std::int64_t>(b.y, a.y);
  const std::int64_t d = fixed::isqrt(add(mul(dx, dx), mul(dy, dy)));
  // One step is taken off first and the division rounds down. At a speed of 100, a distance of 299
  // leaves 199, which gives 1 and passes, while 300 leaves 200, which gives 2 and fails.
  const std::int64_t rest = std::max<std::int64_t>(sub<std::int64_t>(d, j->speed), 0);
  return rest / j->speed <= 1;
}

// The buff slots bring the unit to a standstill.
bool buffs_stop(const BattleState& s, std::uint32_t i) {
  // Buffs do not add up: only the strongest speed-up and the strongest slow count.
  std::int32_t up = 100, slow = 0;
  for (const BuffSlot& b : s.ents.buffs_of(i)) {
    const BuffDef* d = status::slot_def(s.cards().buffs, b);
    if (d == nullptr) continue;
    if (d->speed_pct > 0) up = std::max(up, d->speed_pct);
    if (d->speed_pct < 0) slow = std::max(slow, -d->speed_pct);
  }
  // Since the speed-up is at least 100, the product falls below 100 only when the slow reaches
  // 100. A slow of 99 gives 100 * 1 = 100 and the unit still moves; a slow of 100 gives 0 whatever
  // the speed-up.
  return mul<std::int64_t>(up, std::clamp(100 - slow, 0, 100)) < 100;
}

// The caller passes the heroes whose dash is ending, found before any entry was changed. A dashing
// hero missing from that list waits.
bool hero_waits(const BattleState& s, std::uint32_t i, const std::vector<EntityId>& dash_ending) {
  const Entities& e = s.ents;
  if (e.deploy_ms[i] > 0 || e.stun_ms[i] > 0) return true;
  if (e.jumping[i] && !jump_about_to_land(s, i)) return true;
  if (e.dash_state[i] != DashState::None &&
      std::find(dash_ending.begin(), dash_ending.end(), e.id_of(i)) == dash_ending.end())
    return true;
  return buffs_stop(s, i);
}

}  // namespace

// Entries are first sorted into kept, due and refunded, and only then acted on. The scratch lists
// keep their storage between calls, so each must be emptied here.
void BattleState::fire_scheduled() {
  ScheduledScratch& w = scratch.scheduled_run;
  const Calib& c = calib();
  w.dash_ending.clear();
  w.started.clear();
  w.due.clear();
  w.refunds.clear();
  w.kept.clear();
  for (const Scheduled& s : scheduled) {
    const auto* a = std::get_if<action::Ability>(&s.action);
    if (a == nullptr || a->started || !ents.is_alive(a->hero)) continue;
    if (dash_ends_now(*this, a->hero.index)) w.dash_ending.push_back(a->hero);
  }
  for (Scheduled& s : scheduled) {
    if (auto* a = std::get_if<action::Ability>(&s.action)) {
      // This comes before the test of started, so a hero's death pays the cost back whether the
      // ability was still waiting or already counting down. The entry is dropped.
      if (!ents.is_alive(a->hero)) {
        w.refunds.emplace_back(a->team, a->cost);
        continue;
      }
      if (!a->started) {
        if (hero_waits(*this, a->hero.index, w.dash_ending)) {
          // The mark must be set before the entry is copied into the kept list, or it would be
          // lost by the next tick. A waiting entry's time does not run.
          if (c.waited_press_cast == WaitedPressCast::AfterMove) a->waited = true;
          w.kept.push_back(s);
          continue;
        }
        a->started = true;
        w.started.emplace_back(a->hero, a->waited);
      }
    }
    // An ability that started just now is counted down in this same call. With a 50 ms tick, 50 ms
    // left is due at once, and 120 ms goes to 70, 20 and -30, due on the third call.
    s.ms = sub(s.ms, c.tick_ms);
    if (s.ms > 0)
      w.kept.push_back(s);
    else
      w.due.push_back(s.action);
  }
  // Swapped before any action runs, so whatever an action adds to the queue joins the new list and
  // is not lost.
  scheduled.swap(w.kept);
  // Starts run before the due actions, so an ability that starts and falls due in one call is
  // started first. One that had to wait goes to the late casts instead.
  for (const auto& [hero, waited] : w.started) {
    if (waited)
      scratch.late_casts.push_back(hero);
    else
      start_ability(hero);
  }
  // Each action asks again whether its unit lives, since it may have died while the action was
  // queued. An action on a dead unit is dropped.
  for (const ScheduledAction& due : w.due) {
    if (const auto* t = std::get_if<action::Transform>(&due)) {
      if (ents.is_alive(t->entity)) rebind_unit(t->entity.index, t->into, t->reset_target);
    } else if (const auto* d = std::get_if<action::Damage>(&due)) {
      if (!ents.is_alive(d->target)) continue;
      const bool crown = entity::is_crown_tower(ents.kind[d->target.index]);
      const std::int32_t amount =
          crown ? combat::crown_share(d->amount, d->crown_pct, c.crown_rounding) : d->amount;
      // No hitpoints change here: the hit joins the others that phase_resolve lands together.
      dmg.hits.push_back(Hit{d->target, amount, false, false});
    } else if (const auto* b = std::get_if<action::Buff>(&due)) {
      if (!ents.is_alive(b->target)) continue;
      BuffHit h;
      h.target = b->target;
      h.buff = b->buff;
      h.time_ms = b->time_ms;
      effects.buffs.push_back(h);
    } else if (const auto* a = std::get_if<action::Ability>(&due)) {
      if (ents.is_alive(a->hero)) fire_ability(a->hero);
    }
  }
  const std::int64_t cap = mul<std::int64_t>(c.max_mana, mana_unit);
  for (const auto& [team, cost] : w.refunds) {
    PlayerState& p = player(team);
    // The sum is taken in 128 bits so that it cannot overflow before the cap cuts it. With a cap
    // of 10 mana, a refund of 4 on top of 8 gives 10.
    p.mana = static_cast<std::int64_t>(
        std::min<fixed::i128>(fixed::i128{p.mana} + fixed::i128{cost} * mana_unit, cap));
  }
}

Vec2 BattleCore::scheduled_point(Team team, std::int32_t x, std::int32_t y,
                                 const card::SpawnOffset& offset, bool flying) const {
  const Calib& c = calib();
  const Arena& a = arena();
  Vec2 p{x, y};
  if (const auto* r = std::get_if<card::SpawnOffset::Relative>(&offset)) {
    // The x factor is negative only in the half-tile law. There an offset of (1, 2) becomes (-500,
    // 1000) millitiles for Blue and, with both signs turned, (500, -1000) for Red.
    const bool half = c.relative_spawn_offset == RelativeSpawnOffset::HalfTileOwnerLeft;
    std::int32_t ox = half ? mul(r->x, -500) : mul(r->x, 1000);
    std::int32_t oy = half ? mul(r->y, 500) : mul(r->y, 1000);
    if (team == Team::Red) {
      ox = fixed::neg(ox);
      oy = fixed::neg(oy);
    }
    p = {add(x, mul(ox, fixed::SUBTILE_PER_MILLITILE)),
         add(y, mul(oy, fixed::SUBTILE_PER_MILLITILE))};
  } else {
    const auto& m = std::get<card::SpawnOffset::MirroredToWall>(offset);
    // Both sides are in millitiles, the right one being half the width. Right of the middle dx is
    // subtracted; on the middle line or left of it, dx is added.
    const std::int32_t sx = x / fixed::SUBTILE_PER_MILLITILE > a.width / 36 ? -1 : 1;
    // Under Forward, Blue's point moves by -dy and Red's by +dy; under any other direction the two
    // change places.
    const bool flip = (team == Team::Red) != (c.team_y_direction == TeamYDirection::Forward);
    const std::int32_t k = flip ? 1 : -1;
    p = {add(x, mul(m.dx, sx)), sub(y, mul(m.dy, k))};
  }
  // std::clamp needs its lower bound no greater than its upper one, which this ensures.
  require(a.width >= 2 * EDGE_MARGIN && a.height >= 2 * EDGE_MARGIN,
          "the arena is narrower than its spawn margins");
  p = {std::clamp(p.x, EDGE_MARGIN, a.width - EDGE_MARGIN),
       std::clamp(p.y, EDGE_MARGIN, a.height - EDGE_MARGIN)};
  // The water test reads the clamped point, so it must follow the clamp. If no dry point is found,
  // the clamped one stands.
  if (!flying &&
      c.scheduled_spawn_invalid_point == ScheduledSpawnInvalidPoint::ClampThenEjectToLand &&
      (a.touching_bits(p) & a.bit_water) != 0)
    if (auto dry = a.nearest_passable_ground(p, team == Team::Red)) p = *dry;
  return p;
}

}  // namespace skirmosim::state
