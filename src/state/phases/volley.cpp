/*
 * Launches shots that fly along a fixed aim: a fan of one or more, and for a power volley a row of
 * side shots next to it. `straight_volley` works out the launch point, speed and damage once, then
 * gives each shot its own aim and hold, and either spends it on a unit at the launch point or
 * appends it to the battle's projectiles. The side shots are copied from the last projectile in
 * that list, so they can only be made after the fan. Holds come from random streams the whole
 * battle shares, so the number and order of draws affect everything drawn later.
 */
#include "state/phases/volley.hpp"

#include <algorithm>

#include "core/fixed.hpp"
#include "state/battle_state.hpp"
#include "state/phases/fire.hpp"
#include "state/phases/straight.hpp"

namespace skirmosim::combat {

using i64 = std::int64_t;

namespace {

// Takes `mult` as a percentage and cuts towards zero: 75 at 121 gives 90.
std::int32_t scale(std::int32_t x, std::int32_t mult) {
  return fixed::narrow<std::int32_t>(fixed::mul<i64>(x, mult) / 100);
}

// Rounds up for a non-negative `a` and a positive `b`: 120 by 50 is 169 / 50 = 3. The sum is taken
// in 64 bits, so a large `a` cannot overflow it.
std::int32_t ceil_div(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>((i64{a} + b - 1) / b);
}

// The ticks shot k of n waits at its launch point, drawn from the battle's streams.
std::int32_t hold_of(state::BattleState& s, const card::RangeShotDef& shot, std::int32_t k,
                     std::int32_t n) {
  const state::Calib& c = s.calib();
  const std::int32_t tick = c.tick_ms;
  // Under this law a lone shot leaves at once and draws nothing, while each shot of a larger
  // volley waits 1 to 4 ticks.
  if (c.projectile_collisions == state::ProjectileCollisions::NotRead)
    return n <= 1 ? 0 : static_cast<std::int32_t>(s.rng.next_u32() % 4) + 1;
  const std::int32_t r = shot.random_delay_ms;
  // Returning before the draw leaves both streams where they were.
  if (r <= 0) return 0;
  std::uint32_t u = 0;
  if (c.random_delay_stream == state::RandomDelayStream::Client15535BattleStream) {
    // The client stream is made on first use, from the state the battle's own stream has by then.
    if (!s.client_rng) s.client_rng = ClientRng::seeded_from(s.rng);
    u = s.client_rng->below(static_cast<std::uint32_t>(r));
    // The extra step falls between two shots and not after the last: with n = 3 it follows k = 0
    // and k = 1.
    if (k + 1 < n) s.client_rng->advance();
  } else {
    u = s.rng.below(static_cast<std::uint32_t>(r));
  }
  // The draw lies in 0 to r - 1 and is rounded up to whole ticks: with r = 150 and a tick of 50, a
  // draw of 0 waits 0 ticks, 1 waits 1, and 149 waits 3.
  return ceil_div(static_cast<std::int32_t>(u), tick);
}

}  // namespace

// `power` may be set only for a row whose ability holds the warp effect; without it, the row must
// carry both `range_shot` and `projectile`.
void straight_volley(state::BattleState& s, std::uint32_t a, EntityId target, const VolleyValues& v,
                     bool power) {
  const state::Calib& c = s.calib();
  const Entities& e = s.ents;
  const card::CardDef& row = s.row(e.card.at(a));
  const Vec2 from = e.pos[a], to = e.pos.at(target.index);
  const Team team = e.team[a];
  const card::PowerShotDef* pw = nullptr;
  if (power) {
    const auto* warp = row.ability->effect.get_if<card::AbilityEffect::DecoyWarp>();
    require(warp != nullptr, "a power volley of a row without its ability");
    pw = &warp->def.power;
  }
  const card::RangeShotDef& shot = pw ? pw->middle.shot : *row.range_shot;
  const std::int32_t n = c.multiple_projectiles == state::MultipleProjectiles::ClientFan
                             ? std::max(row.multiple_projectiles, 1)
                             : 1;
  const std::int32_t speed = fixed::mul(pw ? pw->middle.speed : row.projectile->speed,
                                        c.projectile_speed_to_subtiles_per_tick);
  std::int32_t damage = v.own, crown = v.crown;
  // A power volley ignores the damage and crown share passed in and derives its own from the
  // middle shot, scaled by `v.mult` and then by the firer's buffs.
  if (pw) {
    const auto slots = e.buffs_of(a);
    damage = own_damage(slots, s.cards().buffs, scale(pw->middle.damage, v.mult));
    crown = own_crown_pct(slots, s.cards().buffs).value_or(pw->middle.crown_pct);
  }
  const bool centre = c.projectile_launch == state::ProjectileLaunch::AttackerCentreSameTick;
  const Vec2 launch = centre ? from : fan_aim(from, to, row.projectile_start_radius, 0, team);
  // Only a lone shot gets a period. It is raised to at least 1, because 0 means there is none: 30
  // ms at a tick of 50 would otherwise divide down to 0.
  const std::int32_t period =
      n == 1 && shot.pingpong_ms ? std::max(*shot.pingpong_ms / c.tick_ms, 1) : 0;
  const bool columns = c.projectile_collisions == state::ProjectileCollisions::ClientColumns;

  for (std::int32_t k = 0; k < n; ++k) {
    // Shots alternate around the centre line, moving out by 7 every second one: k = 0 to 4 gives
    // 0, 7, -7, 14, -14.
    const std::int64_t step = 7 * ((k + 1) / 2);
    const std::int64_t offset = k == 0 ? 0 : (k % 2 == 1 ? step : -step);
    const Vec2 aim = fan_aim(from, to, shot.range, offset, team);
    // Drawn before the shot can be spent at launch, so the number of draws does not depend on what
    // stands there.
    const std::int32_t hold = hold_of(s, shot, k, n);
    state::Projectile p;
    p.team = team;
    p.pos = launch;
    p.target = target;
    p.aim = aim;
    p.speed = speed;
    p.damage = damage;
    p.crown_pct = crown;
    p.hits_air = shot.hits_air;
    p.hits_ground = shot.hits_ground;
    p.fresh = !centre;
    p.buff = v.buff;
    p.pulse = v.buff ? v.pulse : 0;
    p.firer_card = e.card[a];
    p.firer = e.id_of(a);
    p.buff_first = row.attack_buff_first;
    p.src_level = e.level[a];
    p.bonus = v.bonus;
    p.bonus_crown = v.bonus_crown;
    state::Straight st;
    st.origin = from;
    st.reach = shot.reach;
    st.push = shot.knockback ? shot.knockback->distance : 0;
    st.push_all = shot.knockback && shot.knockback->all;
    st.only_enemies = shot.only_enemies;
    st.hold = hold;
    st.period = period;
    st.start = row.projectile_start_radius;
    st.stop_on_hit = columns && shot.check_collisions;
    if (period > 0) st.thrower = e.id_of(a);
    p.straight = std::move(st);
    // A shot that starts on a unit strikes it on the tick it is made.
    if (p.fresh && period == 0) {
      const std::int32_t extra = columns ? shot.start_extra : 0;
      // The wider reach holds for this first strike only and is put back before the shot flies on.
      p.straight->reach = fixed::add(p.straight->reach, extra);
      const bool struck =
          straight_hits(s, p, launch.x, launch.y, s.dmg.hits, s.effects, s.scratch.near, s.tick);
      p.straight->reach = shot.reach;
      // A shot that stops on its first hit is spent here and never joins the list.
      if (struck && p.straight->stop_on_hit) continue;
    }
    s.projectiles.push_back(std::move(p));
  }

  if (!pw || s.projectiles.empty()) return;
  const state::Projectile& last = s.projectiles.back();
  // The fan may have added nothing, so the back of the list can belong to another firer; no side
  // shots are made then.
  if (!last.straight || last.firer != e.id_of(a)) return;
  // Held by value, as the appends below can move the list's storage and leave `last` dangling.
  const state::Projectile m = last;
  const card::PowerArrow& side = pw->side;
  // Taking `p0` off turns an aim point into a displacement, which can be added to any launch
  // point; the side shots therefore fly parallel to the centre line.
  const Vec2 p0 = fan_aim(from, to, 0, 0, team);
  const Vec2 dir = fan_aim(from, to, side.shot.range, 0, team).sub(p0);
  const auto slots = e.buffs_of(a);
  const std::int32_t side_damage = own_damage(slots, s.cards().buffs, scale(side.damage, v.mult));
  const std::int32_t side_crown = own_crown_pct(slots, s.cards().buffs).value_or(side.crown_pct);
  for (std::int32_t i = 0; i < pw->count; ++i) {
    // Spreads the shots evenly about the middle: a count of 3 gives -2, 0, 2, so offsets of minus
    // one distance, 0 and one distance; a count of 2 gives half a distance either way.
    const i64 mm = 2 * i64{i} - (pw->count - 1);
    const std::int32_t o = fixed::narrow<std::int32_t>(fixed::mul<i64>(mm, pw->distance) / 2);
    const Vec2 q =
        (o >= 0 ? fan_aim(from, to, o, 90, team) : fan_aim(from, to, -o, -90, team)).sub(p0);
    const Vec2 at = m.pos.add(q);
    state::Projectile p = m;
    // Starts from a blank state, so the middle shot's period, thrower and stop rule are not
    // inherited, while its team, firer, buff and bonus are.
    state::Straight st;
    st.origin = at;
    st.reach = side.shot.reach;
    st.push = side.shot.knockback ? side.shot.knockback->distance : 0;
    st.push_all = side.shot.knockback && side.shot.knockback->all;
    st.only_enemies = side.shot.only_enemies;
    st.hold = 1;
    p.straight = std::move(st);
    p.pos = at;
    p.aim = at.add(dir);
    p.frac = {};
    p.speed = fixed::mul(side.speed, c.projectile_speed_to_subtiles_per_tick);
    p.damage = side_damage;
    p.crown_pct = side_crown;
    p.hits_air = side.shot.hits_air;
    p.hits_ground = side.shot.hits_ground;
    s.projectiles.push_back(std::move(p));
  }
}

}  // namespace skirmosim::combat
