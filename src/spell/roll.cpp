/*
 * Moves a roll along y by one step and strikes what the swept box touches. roll saves the step in
 * a Sweep, gathers nearby units, filters them through touches and the hit list, then queues damage
 * and, through push, a knock. The hit list must be kept between calls, as it is what limits a unit
 * to one strike per roll. The calibration picks the touch test and the knock direction.
 */
#include "spell/roll.hpp"

#include <algorithm>

#include "combat/damage.hpp"
#include "combat/struck.hpp"

namespace skirmosim::spell {

using state::Calib;
using state::RollDirection;
using state::RollHitShape;

namespace {

using i64 = std::int64_t;

using fixed::SUBTILE_PER_MILLITILE;

// The closed box the roll sweeps in one step.
struct Swept {
  Vec2 min;
  Vec2 max;
};

// Only two of the laws use the unit's radius; RectContainsCentre looks at the centre alone, edges
// included.
bool touches(const Calib& c, const Swept& r, Vec2 u, std::int32_t radius) {
  switch (c.rolling_hit_shape) {
    case RollHitShape::RectVsCircleEdge:
      return arena::Shape::box(r.min, r.max).covers_disc(u.x, u.y, radius);
    case RollHitShape::RectContainsCentre:
      return u.x >= r.min.x && u.x <= r.max.x && u.y >= r.min.y && u.y <= r.max.y;
    case RollHitShape::ClientMaxYEdgeOpen: {
      // The point of the box nearest the unit's centre; it equals the centre when that lies
      // inside.
      const Vec2 near{std::clamp(u.x, r.min.x, r.max.x), std::clamp(u.y, r.min.y, r.max.y)};
      const i64 q = u.dist2(near);
      const i64 rr = i64{radius} * radius;
      // A disc that just meets the box counts, except for a centre at or past the max y edge. With
      // radius 5, a unit 5 below the box is hit and one 5 above it is not.
      return u.y < r.max.y ? q <= rr : q < rr;
    }
  }
  return false;
}

// One step of the centre: x, and y before and after it.
struct Sweep {
  std::int32_t x = 0;
  std::int32_t old_y = 0;
  std::int32_t new_y = 0;
  std::int32_t s = 1;  // the caster's forward sign
};

// The knock of a struck unit away from the roll.
void push(const HitContext& ctx, Team team, std::uint32_t slot,
          const card::SpellShape::Rolling& shape, const Sweep& w, state::EffectBuffer& fx) {
  const Calib& c = ctx.calib;
  const Entities& e = ctx.ents;
  const card::KnockbackDef& kb = *shape.hit.knockback;
  const Vec2 u = e.pos[slot];
  const std::int32_t big_r = e.radius[slot];
  // Keeps the contact point in step with touches, which ignores the radius under this law.
  const std::int32_t r = c.rolling_hit_shape == RollHitShape::RectContainsCentre ? 0 : big_r;
  const std::int32_t s = w.s;
  // The centre's y when it met the unit, held within the stretch rolled this step.
  const i64 lo = std::min(i64{s} * w.old_y, i64{s} * w.new_y);
  const i64 hi = std::max(i64{s} * w.old_y, i64{s} * w.new_y);
  // Multiplying by s makes forward the rising direction for both teams. A unit at 100 with half
  // depth 10 and radius 5 is met when the centre is at 85; if the step ran from 90 to 100, it is
  // held at 90.
  const i64 reach = fixed::sub<i64>(fixed::sub<i64>(i64{s} * u.y, shape.half_depth), r);
  const std::int32_t cy = fixed::narrow<std::int32_t>(s * std::clamp(reach, lo, hi));
  const EntityId id = e.id_of(slot);
  // This law queues a source point and distance divided down from subtiles. The other path works
  // out a vector in subtiles and goes through push_from.
  if (c.knock_law == state::KnockLaw::Client16402) {
    Vec2 src;
    switch (c.knock_direction_rolling) {
      case RollDirection::RadialFromCentre:
        src = {w.x / SUBTILE_PER_MILLITILE, cy / SUBTILE_PER_MILLITILE};
        break;
      case RollDirection::TravelDirection:
        // A source one unit behind on the same x makes the push run straight forward.
        src = {u.x / SUBTILE_PER_MILLITILE, fixed::sub(u.y / SUBTILE_PER_MILLITILE, s)};
        break;
      case RollDirection::RadialFromContactPoint:
        src = {w.x / SUBTILE_PER_MILLITILE,
               fixed::sub(u.y / SUBTILE_PER_MILLITILE,
                          fixed::mul(s, fixed::add(big_r / SUBTILE_PER_MILLITILE,
                                                   c.knock_rolling_contact_radius)))};
        break;
      case RollDirection::RadialFromTickEndCentre:
        src = {w.x / SUBTILE_PER_MILLITILE, w.new_y / SUBTILE_PER_MILLITILE};
        break;
    }
    fx.knocks.emplace_back(
        state::knock::Push{id, src, kb.distance / SUBTILE_PER_MILLITILE, team, false});
    return;
  }
  Vec2 v;
  switch (c.knock_direction_rolling) {
    case RollDirection::RadialFromCentre:
      v = {fixed::sub(u.x, w.x), fixed::sub(u.y, cy)};
      break;
    case RollDirection::TravelDirection:
      v = {0, fixed::mul(s, kb.distance)};
      break;
    case RollDirection::RadialFromContactPoint:
      v = {fixed::sub(u.x, w.x),
           fixed::mul(s,
                      fixed::add(fixed::mul(SUBTILE_PER_MILLITILE, c.knock_rolling_contact_radius),
                                 big_r))};
      break;
    case RollDirection::RadialFromTickEndCentre:
      v = {fixed::sub(u.x, w.x), fixed::sub(u.y, w.new_y)};
      break;
  }
  // Source and unit coincide, so there is no direction to scale; the unit is moved straight
  // forward by the full distance.
  if (v == Vec2{}) {
    fx.knocks.emplace_back(state::knock::Displacement{id, {0, fixed::mul(s, kb.distance)}});
    return;
  }
  // Pushed from the point v behind the unit: the push runs along v, scaled to the distance.
  const Vec2 from = u.sub(v);
  push_from(ctx, team, slot, from.x, from.y, kb.distance, kb.all, false, fx);
}

}  // namespace

bool roll(const HitContext& ctx, Team team, std::uint16_t card, std::int32_t damage, Vec2& pos,
          std::int32_t& travelled, std::int32_t len, std::vector<EntityId>& hit,
          state::DamageBuffer& dmg, state::EffectBuffer& fx, std::vector<std::uint32_t>& near,
          bool first_call) {
  const Calib& c = ctx.calib;
  const Entities& e = ctx.ents;
  const auto& spell = ctx.cards.row(card).spell;
  const card::SpellShape::Rolling* shape =
      spell ? spell->shape.get_if<card::SpellShape::Rolling>() : nullptr;
  // Only the row's own top-level spell is consulted; without a rolling shape there, the roll ends
  // at once.
  if (!shape) return false;
  const std::int32_t s = team == Team::Blue ? 1 : -1;
  std::int32_t step = 0;
  // The first call strikes around the starting point without moving.
  if (!first_call) {
    const std::int32_t per_tick = fixed::mul(shape->speed, c.projectile_speed_to_subtiles_per_tick);
    // Cut to the length left: 90 of 100 travelled at 30 a tick gives 10. Past the end it is 0,
    // never backwards.
    step = std::max(std::min(fixed::sub(len, travelled), per_tick), 0);
  }
  // Must be built before pos.y changes, since the box and the knock need both ends of the step.
  const Sweep w{pos.x, pos.y, fixed::add(pos.y, fixed::mul(s, step)), s};
  pos.y = w.new_y;
  travelled = fixed::add(travelled, step);

  const std::int32_t hw = shape->half_width, hd = shape->half_depth;
  // A negative half size could put min above max, which std::clamp does not allow.
  if (c.rolling_hit_shape == RollHitShape::ClientMaxYEdgeOpen)
    require(hw >= 0 && hd >= 0, "a rolling shape with a negative half size");
  // Spanning both ends of the step keeps a fast roll from jumping over a unit between them.
  const Swept box{{fixed::sub(w.x, hw), fixed::sub(std::min(w.old_y, w.new_y), hd)},
                  {fixed::add(w.x, hw), fixed::add(std::max(w.old_y, w.new_y), hd)}};
  const std::int32_t mid_y = fixed::narrow<std::int32_t>((i64{w.old_y} + w.new_y) / 2);
  // A generous circle around the middle of the step, which touches narrows down. Half width 10,
  // half depth 4, step 6 and largest radius 5 give 10 + 5 + 14 = 29.
  const i64 query = fixed::add<i64>(
      fixed::add<i64>(std::max<i64>(hw, fixed::add<i64>(hd, step)), ctx.spatial.max_radius),
      fixed::add<i64>(hw, hd));
  ctx.spatial.neighbours_within(e.pos, w.x, mid_y, fixed::narrow<std::int32_t>(query), near);

  for (const std::uint32_t i : near) {
    if (!eligible(e, i, team, shape->hit, c)) continue;
    const EntityId id = e.id_of(i);
    if (combat::struck_contains(hit, id)) continue;
    if (!touches(c, box, e.pos[i], e.radius[i])) continue;
    combat::struck_insert(hit, id);
    const std::int32_t amount =
        entity::is_crown_tower(e.kind[i])
            ? combat::crown_share(damage, shape->hit.crown_pct, c.crown_rounding)
            : damage;
    dmg.hits.push_back({id, amount, false, false});
    if (shape->hit.knockback && pushable(ctx, i, shape->hit.knockback->all))
      push(ctx, team, i, *shape, w, fx);
  }
  // With a length of 0 the first call still strikes once, then reports the end.
  return travelled < len;
}

}  // namespace skirmosim::spell
