/*
 * Applies one spell hit to the units around a point and finds standing room for displaced units.
 * impact drives the first part: it queries the spatial hash with a widened radius, filters by
 * eligible, tests reach by the shape the calibration picks, then queues damage, buffs built by
 * spell_buff, and knocks. Those go into shared buffers that are appended to, and a barrage also
 * reads the buffs queued so far, so the order of impacts matters. settle stands apart and works
 * only on geometry. The choices between rules come from Calib, so one input can give different
 * results under different calibrations.
 */
#include "combat/spell_hit.hpp"

#include <algorithm>
#include <cstdlib>

#include "combat/damage.hpp"
#include "core/fixed.hpp"

namespace skirmosim::spell {

using state::Calib;

namespace {

using i64 = std::int64_t;

i64 sq(i64 v) { return fixed::mul(v, v); }

// The level-scaled amount, unscaled when the level is refused.
std::int32_t scaled_or_flat(const card::CardDb& cards, std::uint16_t card, std::int32_t level,
                            std::int32_t v) {
  // A refused level is not an error here: the base amount is used.
  const auto m = cards.level_multiplier(card, level);
  if (!m.ok()) return v;
  // The multiplier is a percentage and the result truncates: 50 at 121 gives 6050 / 100 = 60.
  return fixed::narrow<std::int32_t>(fixed::mul<i64>(v, *m) / 100);
}

// A square of half side `half` about the unit's centre, strictly inside radius r of the point.
bool square_reach(Vec2 p, Vec2 u, i64 half, i64 r) {
  // The gap from the point to the square on this axis, zero when the point is level with it. With
  // dx 30, dy 10 and half 20 the gaps are 10 and 0, so r = 11 reaches and r = 10 does not.
  const i64 ax = std::max<i64>(std::llabs(i64{p.x} - u.x) - half, 0);
  const i64 ay = std::max<i64>(std::llabs(i64{p.y} - u.y) - half, 0);
  return fixed::add(sq(ax), sq(ay)) < sq(r);
}

// Slots store the row plus one and 0 for empty, hence the shift before comparing.
bool has_buff_row(std::span<const BuffSlot, status::BUFF_SLOTS> slots, std::uint16_t row) {
  for (const BuffSlot& s : slots)
    if (s.id != 0 && s.id - 1 == row) return true;
  return false;
}

// Builds the buff record without queuing it. The caller passes the pulse amount, which is 0 for a
// second buff, and a clock only when a standing area is the source.
BuffHit spell_buff(const HitContext& ctx, EntityId unit, std::uint16_t card, std::int32_t level,
                   const BuffApply& b, std::int32_t pulse, const card::SpellHit& hit,
                   const std::optional<AreaClock>& clock) {
  const Calib& c = ctx.calib;
  BuffHit h;
  h.target = unit;
  h.buff = b.buff;
  h.time_ms = b.time_ms;
  h.pulse_amount = pulse;
  h.src_level = level;
  // A row outside the table leaves def null: the buff is still returned, but without a crown
  // amount or the settings tied to an area.
  const BuffDef* def = b.buff < ctx.cards.buffs.size() ? &ctx.cards.buffs[b.buff] : nullptr;
  if (def && def->crown_hit > 0) {
    h.crown_amount = c.crown_per_hit_scaling == state::CrownPerHitScaling::LevelScaled
                         ? scaled_or_flat(ctx.cards, card, level, def->crown_hit)
                         : def->crown_hit;
  }
  if (clock && def &&
      c.area_buff_source_binding == state::AreaBuffSourceBinding::ClientSourceBound) {
    if (hit.caps_buff_time) {
      // Limits the buff to the area's remaining life, less the current tick, plus one hit interval
      // of at least a tick. With life 200, tick 50 and hit speed 250 the cap is 150 + 250 = 400,
      // so a buff of 1000 ms is cut to 400.
      const i64 cap = fixed::add<i64>(fixed::sub<i64>(clock->life_ms, c.tick_ms),
                                      std::max(clock->hit_speed_ms, c.tick_ms));
      h.time_ms = static_cast<std::int32_t>(std::min<i64>(h.time_ms, cap));
    }
    // Pulses follow the area's age and not the moment the unit was hit, so units caught at
    // different times pulse together. At age 1100 with a period of 500 the first pulse is 400 ms
    // away; at age 1000 it is a full 500, not 0.
    if (def->hit_tick_from_source && def->hit_frequency_ms > 0) {
      const std::int32_t f = def->hit_frequency_ms;
      std::int32_t m = clock->age_ms % f;
      // The remainder of a negative age is negative in C++; adding the period keeps first_pulse_ms
      // between 1 and f.
      if (m < 0) m += f;
      h.first_pulse_ms = f - m;
    }
    if (def->controlled_by_parent && hit.controls_buff) h.source = clock->pos;
  }
  return h;
}

void queue_knock(const HitContext& ctx, Team team, std::uint32_t slot, std::int32_t x,
                 std::int32_t y, std::int32_t distance, bool now, state::EffectBuffer& fx) {
  if (ctx.calib.knock_law == state::KnockLaw::Client16402) {
    fx.knocks.emplace_back(
        state::knock::Push{ctx.ents.id_of(slot),
                           {x / fixed::SUBTILE_PER_MILLITILE, y / fixed::SUBTILE_PER_MILLITILE},
                           distance / fixed::SUBTILE_PER_MILLITILE,
                           team,
                           now});
    return;
  }
  // impact has already run pushable with the hit's own flag, so all is passed as true; the second
  // check inside push_from then cannot turn down a unit that impact accepted.
  push_from(ctx, team, slot, x, y, distance, true, now, fx);
}

}  // namespace

// Filters run from the unit's state to the hit's flags, and the bounds check must come first since
// the columns are indexed directly afterwards.
bool eligible(const Entities& e, std::uint32_t slot, Team team, const card::SpellHit& hit,
              const Calib& c) {
  if (slot >= e.len() || !e.alive[slot] || e.hp[slot] < 1) return false;
  // Under this setting a unit with a tunnel destination cannot be struck, by its own side's hits
  // either.
  if (c.spawn_pathfind_body == state::SpawnPathfindBody::Untouchable && e.tunnel_dest[slot])
    return false;
  if (c.rider_targetable == state::RiderTargetable::UntargetableImmune && e.attached(slot))
    return false;
  const EntityKind k = e.kind[slot];
  if (hit.only_own_troops) {
    if (e.team[slot] != team) return false;
    // Despite the flag's name, the scope decides which kinds on the caster's side qualify;
    // AllKinds lets buildings and crown towers through.
    switch (c.own_side_area_scope) {
      case state::OwnSideScope::AllKinds:
        break;
      case state::OwnSideScope::ExceptCrownTowers:
        if (entity::is_crown_tower(k)) return false;
        break;
      case state::OwnSideScope::TroopsOnly:
        if (k != EntityKind::Troop) return false;
        break;
    }
  }
  // With neither side flag set, both teams can be struck.
  if (hit.only_enemies && e.team[slot] == team) return false;
  // This leaves troops only, so any other kind is dropped along with buildings.
  if (hit.ignore_buildings && k != EntityKind::Troop) return false;
  if (hit.no_effect_to_crown_towers && entity::is_crown_tower(k)) return false;
  return e.in_air(slot) ? hit.hits_air : hit.hits_ground;
}

// For each unit the order is filter, reach, damage, buffs, knock. A hit with damage below 1 can
// still give buffs and pushes.
void impact(const HitContext& ctx, Team team, std::uint16_t card, std::int32_t level,
            std::int32_t x, std::int32_t y, const card::SpellHit& hit, std::int32_t damage,
            std::int32_t pulse, state::DamageBuffer& dmg, state::EffectBuffer& fx,
            std::vector<std::uint32_t>& near, const std::optional<AreaClock>& clock) {
  const Calib& c = ctx.calib;
  const Entities& e = ctx.ents;
  const i64 big_r = hit.radius;
  // The query must return at least the units the reach tests below could accept; a margin that is
  // too small would drop them silently.
  i64 margin = ctx.spatial.max_radius;
  // The square test for crown towers uses a fixed half side instead of the unit's radius, so
  // max_radius alone may not cover it.
  if (c.crown_tower_spell_reach == state::CrownTowerSpellReach::Square1000Strict)
    margin = std::max<i64>(margin, 25470);
  // A square's corner lies about 1.4142 half sides from its centre. For a max_radius of 1000 this
  // gives 1415 + 1 = 1416, just past the corner at 1414.2; the 1 makes up for the truncated
  // division.
  if (c.building_spell_reach == state::BuildingSpellReach::SquareRadiusStrict)
    margin = std::max<i64>(margin, fixed::mul<i64>(ctx.spatial.max_radius, 1415) / 1000 + 1);
  const Vec2 p{x, y};
  const i64 query = std::min<i64>(fixed::add(big_r, margin), INT32_MAX);
  ctx.spatial.neighbours_within(e.pos, x, y, static_cast<std::int32_t>(query), near);
  const auto& evo = ctx.cards.row(card).evo;
  const card::BarrageDef* barrage = evo && evo->barrage ? &*evo->barrage : nullptr;
  const bool tpo = c.target_buff_on_splash == state::TargetBuffScope::PrimaryTargetOnly;
  std::optional<std::uint32_t> primary;
  i64 primary_d2 = 0;
  for (std::uint32_t i : near) {
    // A barrage skips a unit that holds the buff or has it queued in fx, which prevents damage and
    // knocks as well as a second buff. The queue has to be searched because queued buffs are not
    // in the unit's slots yet.
    if (barrage && hit.buff) {
      bool held = has_buff_row(e.buffs_of(i), hit.buff->buff);
      for (const BuffHit& q : fx.buffs)
        held = held || (q.target.index == i && q.buff == hit.buff->buff);
      if (held) continue;
    }
    if (!eligible(e, i, team, hit, c)) continue;
    const i64 d2 = p.dist2(e.pos[i]);
    // Zero here means that the unit's centre, and not its edge, has to lie inside the circle.
    const i64 r = c.aoe_hit_test == state::AoeHitTest::EdgeInclusive ? e.radius[i] : 0;
    const EntityKind k = e.kind[i];
    bool reached = false;
    if (barrage) {
      // The first form ignores the hit's own radius; the second ignores the unit's.
      reached = c.barrage_reach == state::BarrageReach::DataRadiusEdge
                    ? d2 <= sq(fixed::add<i64>(r, 36000))
                    : d2 <= sq(big_r);
    } else if (entity::is_crown_tower(k) &&
               c.crown_tower_spell_reach == state::CrownTowerSpellReach::Square1000Strict) {
      reached = square_reach(p, e.pos[i], fixed::SUBTILE, big_r);
    } else if (k == EntityKind::Building &&
               c.building_spell_reach == state::BuildingSpellReach::SquareRadiusStrict) {
      reached = square_reach(p, e.pos[i], e.radius[i], big_r);
    } else {
      reached = d2 <= sq(fixed::add(big_r, r));
    }
    if (!reached) continue;
    const EntityId id = e.id_of(i);
    if (barrage && entity::is_crown_tower(k)) {
      // A barrage deals its own level-scaled figure to crown towers in place of a crown share, and
      // does so whatever the damage argument is.
      const std::int32_t a = scaled_or_flat(ctx.cards, card, level, barrage->crown_damage);
      if (a >= 1) dmg.hits.push_back({id, a, false, false});
    } else if (damage >= 1) {
      const std::int32_t a = entity::is_crown_tower(k)
                                 ? combat::crown_share(damage, hit.crown_pct, c.crown_rounding)
                                 : damage;
      dmg.hits.push_back({id, a, false, false});
    }
    if (!tpo) {
      if (hit.buff)
        fx.buffs.push_back(spell_buff(ctx, id, card, level, *hit.buff, pulse, hit, clock));
      if (hit.buff2)
        fx.buffs.push_back(spell_buff(ctx, id, card, level, *hit.buff2, 0, hit, clock));
    } else if (!primary || d2 < primary_d2) {
      primary = i;
      primary_d2 = d2;
    }
    // Knocks go to each reached unit that can be pushed, even when buffs are kept for the primary
    // target.
    if (hit.knockback && pushable(ctx, i, hit.knockback->all))
      queue_knock(ctx, team, i, x, y, hit.knockback->distance, barrage != nullptr, fx);
  }
  // The nearest unit is known only after the whole loop, so its buffs are queued here.
  if (tpo && primary) {
    const EntityId id = e.id_of(*primary);
    if (hit.buff)
      fx.buffs.push_back(spell_buff(ctx, id, card, level, *hit.buff, pulse, hit, clock));
    if (hit.buff2) fx.buffs.push_back(spell_buff(ctx, id, card, level, *hit.buff2, 0, hit, clock));
  }
}

// Applies the same test as the BattleState overload in shared_rules.cpp; changing one alone would
// make the two push paths disagree.
bool pushable(const HitContext& ctx, std::uint32_t slot, bool all) {
  const Entities& e = ctx.ents;
  if (e.kind.at(slot) != EntityKind::Troop || e.attached(slot)) return false;
  if (ctx.cards.row(e.card[slot]).ignore_pushback && !all) return false;
  return e.deploy_ms[slot] < 1 || ctx.calib.knock_affects_deploying;
}

// Mirrors the BattleState overload, reading from the context instead. The pusher's team matters
// for the Push record and for the forward case at zero distance.
void push_from(const HitContext& ctx, Team pusher, std::uint32_t slot, std::int32_t x,
               std::int32_t y, std::int32_t strength, bool all, bool now, state::EffectBuffer& fx) {
  if (!pushable(ctx, slot, all)) return;
  const Entities& e = ctx.ents;
  const EntityId id = e.id_of(slot);
  if (ctx.calib.knock_law == state::KnockLaw::Client16402) {
    fx.knocks.emplace_back(
        state::knock::Push{id,
                           {x / fixed::SUBTILE_PER_MILLITILE, y / fixed::SUBTILE_PER_MILLITILE},
                           strength / fixed::SUBTILE_PER_MILLITILE,
                           pusher,
                           now});
    return;
  }
  // Points from the source to the unit, so a positive strength pushes away.
  const Vec2 d = e.pos[slot].sub({x, y});
  const i64 q = d.len2();
  Vec2 by;
  if (q > 0) {
    // len is the distance times 256, matched by s256. For an offset of (300, 400) it is 128000,
    // and strength 1000 gives (600, 800).
    const i64 len = std::max<i64>(fixed::isqrt(fixed::mul<i64>(q, 65536)), 1);
    const fixed::i128 s256 = fixed::i128{strength} * 256;
    by = {fixed::narrow<std::int32_t>(fixed::i128{d.x} * s256 / len),
          fixed::narrow<std::int32_t>(fixed::i128{d.y} * s256 / len)};
  } else {
    // A zero offset has no direction and would leave the unit in place, so the calibration picks
    // one or drops the knock.
    switch (ctx.calib.knock_zero_vector) {
      case state::KnockZeroVector::CasterForward:
        by = {0, pusher == Team::Blue ? strength : fixed::neg(strength)};
        break;
      case state::KnockZeroVector::Client16402XByIdParity:
        by = {e.team_seq[slot] % 2 == 1 ? fixed::neg(strength) : strength, 0};
        break;
      case state::KnockZeroVector::NoPush:
        return;
    }
  }
  fx.knocks.emplace_back(state::knock::Displacement{id, by});
}

Vec2 settle(const Arena& arena, std::span<const arena::Shape> obstacles, Team team,
            std::int32_t radius, bool flying, Vec2 old_pt, Vec2 new_pt) {
  // std::clamp is undefined when the upper bound is below the lower, which a negative size would
  // cause.
  require(arena.width >= 0 && arena.height >= 0, "the arena has a negative size");
  const auto clamp = [&](Vec2 v) {
    return Vec2{std::clamp(v.x, 0, arena.width), std::clamp(v.y, 0, arena.height)};
  };
  Vec2 p = clamp(new_pt);
  // Flying units ignore water and obstacles, so the clamp is enough.
  if (flying) return p;
  const bool red = team == Team::Red;
  for (int attempt = 0; attempt < 4; ++attempt) {
    // The pushes are measured from the same p and summed, so the order of obstacles does not
    // matter. Two overlapping ones that each push 10 to the right move the point by 20, which the
    // later tests and attempts may correct.
    Vec2 move{};
    for (const arena::Shape& s : obstacles)
      if (auto to = s.push_out(p.x, p.y, radius, red)) move = move.add(to->sub(p));
    p = clamp(p.add(move));
    // Water is handled after the push, since leaving an obstacle may end in it. With no dry ground
    // to be found, further attempts are pointless.
    if (arena.touching_bits(p) & arena.bit_water) {
      const auto dry = arena.nearest_passable_ground(p, red);
      if (!dry) return old_pt;
      p = clamp(*dry);
    }
    // Both conditions are tested again on the final point, because the clamp or the move to dry
    // ground may have put it back in water or inside an obstacle.
    const bool wet = (arena.touching_bits(p) & arena.bit_water) != 0;
    bool inside = false;
    for (const arena::Shape& s : obstacles) inside = inside || s.penetrates(p.x, p.y, radius);
    if (!wet && !inside) return p;
  }
  // The old point is returned as given, neither clamped nor tested.
  return old_pt;
}

}  // namespace skirmosim::spell
