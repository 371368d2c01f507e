/*
 * Flies straight shots tick by tick, strikes the units they touch and fans out a carrier's sparks.
 * The step picks one of three motions (out and back, held in place, or plain flight), tests the
 * shot's place against nearby units and reports whether the shot flies on. Strikes are appended to
 * the hit and effect buffers, and hitpoints are not lowered here, so the kill test has to add up
 * the hits already queued this tick. Each shot carries its own list of struck units, which keeps a
 * unit from being struck again on later ticks until that list is cleared.
 */
#include "state/phases/straight.hpp"

#include <algorithm>
#include <climits>

#include "combat/damage.hpp"
#include "combat/spell_hit.hpp"
#include "combat/struck.hpp"
#include "state/battle_state.hpp"
#include "state/phases/fire.hpp"
#include "state/phases/flight.hpp"

namespace skirmosim::combat {

using fixed::i128;
using state::Projectile;

namespace {

// Taken in 128 bits because the difference of two 32-bit coordinates can reach about 2^32, whose
// square no longer fits in 64.
i128 sq(i128 v) { return v * v; }

spell::HitContext hit_context(const state::BattleState& bs) {
  return spell::HitContext{bs.ents, bs.spatial, bs.cards(), bs.calib()};
}

// A rider on a live mount, or a unit under ground, is out of reach by the laws in force.
bool shielded_by_law(const state::BattleState& bs, std::uint32_t i) {
  const state::Calib& c = bs.calib();
  const Entities& e = bs.ents;
  if (c.rider_targetable == state::RiderTargetable::UntargetableImmune && e.attached(i))
    return true;
  if (c.spawn_pathfind_body == state::SpawnPathfindBody::Untouchable && e.tunnel_dest.at(i))
    return true;
  return c.hide_hidden_immune && e.hide.at(i) == HideState::Hidden;
}

// The square test measures from the edge of a box of half-side r and is strict; the round one
// measures between centres and includes the rim. With radius 50 and reach 100, a unit 120 away on
// both axes is in square reach (70, 70: 9800 < 10000) but out of round reach (28800 > 22500).
// Troops are round in either case.
bool in_reach(const Entities& e, std::uint32_t i, std::int32_t x, std::int32_t y,
              std::int32_t reach, bool square) {
  const i128 dx = i128{x} - e.pos[i].x, dy = i128{y} - e.pos[i].y;
  const std::int32_t r = e.radius[i];
  if (square && e.kind[i] != EntityKind::Troop) {
    const i128 ex = std::max<i128>((dx < 0 ? -dx : dx) - r, 0);
    const i128 ey = std::max<i128>((dy < 0 ? -dy : dy) - r, 0);
    return sq(ex) + sq(ey) < sq(reach);
  }
  return sq(dx) + sq(dy) <= sq(i128{r} + reach);
}

// The hits of this tick already carry the unit's hitpoints, after its reduction.
bool killed_this_tick(const state::BattleState& bs, std::uint32_t i, std::uint32_t tick,
                      std::span<const state::Hit> hits) {
  const Entities& e = bs.ents;
  const state::Calib& c = bs.calib();
  const EntityId id = e.id_of(i);
  const std::int32_t p =
      damage_reduction_of(e, bs.cards(), c.idle_buff, c.damage_reduction, tick, i);
  std::int64_t sum = 0;
  for (const state::Hit& h : hits) {
    if (h.target != id || h.amount <= 0) continue;
    // The unit's own hits count in full and others after reduction, so the sum compares with raw
    // hitpoints. Shields are not considered, which is why the caller asks this only of units
    // without one.
    const std::int32_t landed = h.own ? h.amount : reduce_hit(h.amount, p, c.damage_reduction);
    sum = fixed::add<std::int64_t>(sum, landed);
  }
  return sum >= e.hp[i];
}

bool dash_immune(const Entities& e, std::uint32_t i, std::uint32_t tick) {
  // The column may be shorter than the rows, and a unit beyond its end is not immune. The bound is
  // exclusive: a value of 20 covers tick 19 but not tick 20.
  return i < e.dash_immune_until.size() && tick < e.dash_immune_until[i];
}

}  // namespace

// Returns whether at least one unit was struck. It does not stop at the first: even a stop-on-hit
// shot strikes all units that qualify at this place, and the caller then ends it. The scratch list
// is overwritten with the candidates.
bool straight_hits(const state::BattleState& bs, Projectile& shot, std::int32_t x, std::int32_t y,
                   std::vector<state::Hit>& hits, state::EffectBuffer& effects,
                   std::vector<std::uint32_t>& scratch, std::uint32_t tick) {
  if (!shot.straight) return false;
  state::Straight& st = *shot.straight;
  const Entities& e = bs.ents;
  const state::Calib& c = bs.calib();
  const bool square = c.straight_shot_building_reach ==
                          state::StraightShotBuildingReach::Client15535RoundedSquare &&
                      st.stop_on_hit;
  const std::int64_t m = bs.spatial.max_radius;
  // The search must be wide enough for in_reach to see all its candidates. A box's corner lies r
  // times the square root of 2 from its centre, hence the factor 1.415, and the 1 makes up for the
  // division's cut: a radius of 1000 gives 1416.
  const std::int64_t q = (square ? m * 1415 / 1000 + 1 : m) + st.reach;
  bs.spatial.neighbours_within(
      e.pos, x, y, static_cast<std::int32_t>(std::clamp<std::int64_t>(q, 0, INT32_MAX)), scratch);

  const card::CardDef* firer = shot.firer_card ? &bs.row(*shot.firer_card) : nullptr;
  const card::AxeDef* axe = firer && firer->evo && firer->evo->axe ? &*firer->evo->axe : nullptr;
  bool struck = false;
  for (const std::uint32_t i : scratch) {
    if (!e.alive.at(i) || e.hp[i] <= 0) continue;
    if (st.only_enemies && e.team[i] == shot.team) continue;
    if (e.in_air(i) ? !shot.hits_air : !shot.hits_ground) continue;
    if (shielded_by_law(bs, i)) continue;
    if (!in_reach(e, i, x, y, st.reach, square)) continue;
    // A stop-on-hit shot flies past a unit that this tick's hits already kill, rather than being
    // spent on it. The test comes before the insertion below, so a unit passed over is not
    // recorded as struck.
    if (st.stop_on_hit && e.shield[i] <= 0 && !dash_immune(e, i, tick) &&
        killed_this_tick(bs, i, tick, hits))
      continue;
    const EntityId id = e.id_of(i);
    if (!struck_insert(st.hit, id)) continue;

    std::int32_t dmg = shot.damage;
    if (axe) {
      // Strong range is measured from the thrower where it stands now or, once it is dead or
      // unknown, from the throw's origin with the card's radius. Both bodies' radii are added, so
      // the range runs from edge to edge.
      const bool live = st.thrower && e.is_alive(*st.thrower);
      const Vec2 src = live ? e.pos[st.thrower->index] : st.origin;
      const std::int64_t reach = fixed::add<std::int64_t>(
          std::int64_t{live ? e.radius[st.thrower->index] : firer->collision_radius} +
              axe->strong_range,
          e.radius[i]);
      const i128 dx = i128{src.x} - e.pos[i].x, dy = i128{src.y} - e.pos[i].y;
      if (sq(dx) + sq(dy) <= sq(reach)) {
        const auto mult = bs.cards().level_multiplier(*shot.firer_card, shot.src_level);
        dmg = mult.ok() ? fixed::narrow<std::int32_t>(
                              fixed::mul<std::int64_t>(axe->strong_damage, *mult) / 100)
                        : axe->strong_damage;
        // Only the outward half pushes: with a period of 40, t = 20 still does and t = 21 does
        // not.
        if (fixed::mul(2, st.t) <= st.period)
          spell::push_from(hit_context(bs), shot.team, i, src.x, src.y, axe->push, false, false,
                           effects);
      }
    }
    // The flat bonus is added after the crown share is taken, so that share does not reduce it.
    const std::int32_t amount =
        entity::is_crown_tower(e.kind[i])
            ? fixed::add(crown_share(dmg, shot.crown_pct, c.crown_rounding), shot.bonus_crown)
            : fixed::add(dmg, shot.bonus);
    hits.push_back(state::Hit{id, amount, false, false});
    if (shot.buff) {
      BuffHit b;
      b.target = id;
      b.buff = shot.buff->buff;
      b.time_ms = shot.buff->time_ms;
      b.pulse_amount = shot.pulse;
      b.first_pulse_ms = 0;
      b.src_level = shot.src_level;
      b.before_damage = shot.buff_first;
      effects.buffs.push_back(b);
    }
    if (st.push > 0)
      spell::push_from(hit_context(bs), shot.team, i, x, y, st.push, st.push_all, false, effects);
    struck = true;
  }
  return struck;
}

void release_sparks(const state::BattleState& bs, const Projectile& carrier,
                    const state::Carrier& k, std::vector<state::Hit>& hits,
                    state::EffectBuffer& effects, std::vector<std::uint32_t>& scratch,
                    std::vector<Projectile>& new_shots, std::uint32_t tick) {
  const auto& spark = bs.row(k.card).spark;
  if (!spark || spark->count <= 0) return;
  const Vec2 a = carrier.aim;
  // The launch point mirrored through the aim gives the fan its middle direction: from 100 through
  // 300 leads to 500.
  const Vec2 far{
      fixed::narrow<std::int32_t>(fixed::sub<std::int64_t>(2 * std::int64_t{a.x}, k.from.x)),
      fixed::narrow<std::int32_t>(fixed::sub<std::int64_t>(2 * std::int64_t{a.y}, k.from.y))};
  const std::int32_t n = spark->count;
  const std::int32_t v = fixed::mul(spark->speed, bs.calib().projectile_speed_to_subtiles_per_tick);
  for (std::int32_t i = 0; i < n; ++i) {
    // Sparks stand 16 degrees apart, centred on the carrier's line: five give -32, -16, 0, 16 and
    // 32, four give -24, -8, 8 and 24.
    const std::int64_t deg = 8 * (2 * std::int64_t{i} - (n - 1));
    Projectile s;
    s.straight = state::Straight{};
    s.straight->origin = a;
    s.straight->reach = spark->reach;
    s.straight->only_enemies = spark->only_enemies;
    s.team = carrier.team;
    s.pos = a;
    s.target = carrier.target;
    s.aim = fan_aim(a, far, spark->range, deg, carrier.team);
    s.speed = v;
    s.damage = k.damage;
    s.crown_pct = spark->crown_pct;
    s.hits_air = spark->hits_air;
    s.hits_ground = spark->hits_ground;
    s.bonus = k.bonus;
    s.bonus_crown = k.bonus_crown;
    s.firer = carrier.firer;
    s.firer_card = carrier.firer_card;
    s.src_level = carrier.src_level;
    // Each spark strikes around the burst point before it flies. Its struck list goes with it, so
    // it spares those units later, but the lists are separate and one unit can be struck by
    // several sparks. A strike here does not keep the spark from being queued.
    straight_hits(bs, s, a.x, a.y, hits, effects, scratch, tick);
    new_shots.push_back(std::move(s));
  }
}

namespace {

// The end of a straight shot; its firer's fireworks leave their small area where it stands.
bool end_straight(Flight& f, const Projectile& shot) {
  // Always returns false, so that the step can pass it on as its own answer that the shot is over.
  if (shot.firer_card) {
    const auto& evo = f.bs.row(*shot.firer_card).evo;
    if (evo && evo->fireworks)
      f.areas.push_back(AreaRelease{std::nullopt, shot.src_level, shot.pos, SELECT_FIREWORKS_SMALL,
                                    *shot.firer_card, shot.team});
  }
  return false;
}

// Red rounds up where the other side rounds down, which keeps mirrored positions mirrored: at 10
// subtiles to the unit, 25 becomes 3 for Red and 2 otherwise, while -25 becomes -2 and -3.
std::int32_t native(std::int32_t v, Team team) {
  return team == Team::Red
             ? fixed::neg(fixed::floor_div(fixed::neg(v), fixed::SUBTILE_PER_MILLITILE))
             : fixed::floor_div(v, fixed::SUBTILE_PER_MILLITILE);
}

// The out-and-back position at flight time t: along origin->aim on a half sine.
Vec2 out_and_back(const state::Straight& st, Vec2 aim, Team team) {
  const i128 ox = native(st.origin.x, team), oy = native(st.origin.y, team);
  const i128 dx = native(aim.x, team) - ox, dy = native(aim.y, team) - oy;
  // At least 1, as the length divides below; an aim equal to the origin then leaves the shot at
  // its origin.
  const i128 len = std::max<i128>(fixed::isqrt(static_cast<std::int64_t>(dx * dx + dy * dy)), 1);
  const i128 s0 = st.start / fixed::SUBTILE_PER_MILLITILE;
  // At exactly half the period the sine is read one tick early: for a period of 40, t = 20 uses
  // 19.
  const std::int64_t delta = fixed::mul(2, st.t) == st.period ? 1 : 0;
  const i128 sine = fixed::sin_pi_frac(std::int64_t{st.t} - delta, st.period);
  // The distance swings from the start offset out to the full length and back: with 1000 and 5000,
  // a sine of one half gives 3000.
  const i128 reach = s0 + (len - s0) * sine / fixed::Q20_ONE;
  return {fixed::narrow<std::int32_t>(
              fixed::mul<i128>(ox + dx * reach / len, fixed::SUBTILE_PER_MILLITILE)),
          fixed::narrow<std::int32_t>(
              fixed::mul<i128>(oy + dy * reach / len, fixed::SUBTILE_PER_MILLITILE))};
}

}  // namespace

// Returns true while the shot flies on. The shot must have its straight part set, as it is read
// without a test.
bool step_straight(Flight& f, Projectile& shot) {
  state::BattleState& bs = f.bs;
  state::Straight& st = *shot.straight;
  const auto test = [&](Vec2 at) {
    return straight_hits(bs, shot, at.x, at.y, bs.dmg.hits, bs.effects, f.scratch, bs.tick);
  };
  if (st.period > 0) {
    st.t = fixed::add(st.t, 1);
    if (st.t > st.period) return end_straight(f, shot);
    const std::int64_t twice = fixed::mul<std::int64_t>(2, st.t);
    // True on just the first tick past the half, t = 21 for a period of 40, so units struck on the
    // way out can be struck once more on the way back.
    if (twice > st.period && twice - 2 <= st.period) st.hit.clear();
    // Tested before the move, so at the place the previous tick left it, whereas plain flight
    // below tests after moving.
    const bool struck = test(shot.pos);
    shot.pos = out_and_back(st, shot.aim, shot.team);
    return st.stop_on_hit && struck ? end_straight(f, shot) : true;
  }
  if (st.hold > 0) {
    st.hold -= 1;
    if (st.stop_on_hit && bs.calib().held_shot_test == state::HeldShotTest::Client15535Untested)
      return true;
    const bool struck = test(shot.pos);
    return st.stop_on_hit && struck ? end_straight(f, shot) : true;
  }
  const Vec2 next = move_shot(bs, shot);
  // The step that lands on the aim is not tested, and the shot ends with its position still at the
  // previous point.
  if (next == shot.aim) return end_straight(f, shot);
  shot.pos = next;
  const bool struck = test(shot.pos);
  return st.stop_on_hit && struck ? end_straight(f, shot) : true;
}

}  // namespace skirmosim::combat
