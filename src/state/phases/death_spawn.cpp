// The placement of the units a dying unit leaves: the ring, its heading, the slide out of the
// parent, the rider's dismount point and the copy point ahead of a unit.

#include "movement/formation_geometry.hpp"
#include "movement/motion.hpp"
#include "movement/move16402.hpp"
#include "state/battle_state.hpp"

namespace skirmosim::state {

using fixed::add;
using fixed::mul;
using fixed::SUBTILE_PER_MILLITILE;

namespace {

// Scales a native point up to subtiles. fixed_ring_offset and death_slide_toward answer in native
// units while unit positions are in subtiles, so their results pass through here before they are
// added to a centre.
Vec2 scaled18(Vec2 native) {
  return {mul(native.x, SUBTILE_PER_MILLITILE), mul(native.y, SUBTILE_PER_MILLITILE)};
}

// The far edges still count as on the arena: x equal to the width passes, one subtile more does
// not.
bool off_arena(const Arena& a, Vec2 p) {
  return p.x < 0 || p.y < 0 || p.x > a.width || p.y > a.height;
}

// The arena bounds are tested first, so touching_bits is asked only about a point that lies on the
// arena.
bool bad_ground(const Arena& a, Vec2 p) {
  return off_arena(a, p) || (a.touching_bits(p) & a.bit_water) != 0;
}

// Moves a ground point off water or back onto the arena; a point that cannot move stays.
Vec2 onto_ground(const Arena& a, Team t, Vec2 p) {
  if (!bad_ground(a, p)) return p;
  return a.nearest_passable_ground(p, t == Team::Red).value_or(p);
}

// The match is exact, and an empty list matches nothing, which leaves every unit to the ordinary
// layouts.
bool listed(const std::vector<std::string>& names, const std::string& name) {
  for (const std::string& n : names)
    if (n == name) return true;
  return false;
}

// Multiplying before dividing keeps the lost fraction from adding up round the ring: member 3 of 7
// with o = 0 stands at 1080 / 7 = 154 degrees, where three steps of 51 would give 153. n must not
// be zero; the caller raises it to at least 1.
std::int32_t ring_step(std::int32_t o, std::int32_t i, std::int32_t n) {
  return static_cast<std::int32_t>(mul<std::int64_t>(add(o, i), 360) / n);
}

// r x v / (1024 s), truncating: a Q10 turned axis scaled to length r.
std::int32_t turned(std::int32_t r, std::int64_t v, std::int64_t s) {
  // The product is taken in 128 bits because v is already a product of an axis and a Q10 sine.
  // With r = 1800, v = 256 * 1024 and s = 256 the result is 1800, the full radius.
  const fixed::i128 q = fixed::i128{r} * v / (fixed::i128{1024} * s);
  return fixed::narrow<std::int32_t>(q);
}

}  // namespace

// Two separate schemes share the final ground correction. A slide puts units on a ring near the
// parent, and otherwise the calibrated layout turns a ring or grid by l.axis. A count below 1 is
// treated as one member in the rings, and a negative radius as zero.
std::vector<Vec2> BattleState::death_spawn_points(Team t, Vec2 c, const DeathLayout& l) const {
  const Calib& cal = calib();
  const Arena& a = arena();
  const std::int32_t n = std::max(1, l.count);
  const std::int32_t r = std::max(0, l.radius);
  // The comparison becomes 0 or 1 and shifts the ring by that many steps: with four members the
  // first stands at 90 degrees instead of 0.
  const std::int32_t o = cal.death_spawn_ring_order == DeathSpawnRingOrder::ClientOneStepOn;
  std::vector<Vec2> out;
  out.reserve(static_cast<std::size_t>(n));
  if (l.slide) {
    std::int32_t rho = r / SUBTILE_PER_MILLITILE;
    const bool step = cal.death_slide_birth == DeathSlideBirth::StepTowardEnd;
    // These units are born at most 250 native units from the parent, whatever the radius;
    // place_death_spawn asks slide_ends separately for where they are heading.
    if (!step) rho = std::min(rho, 250);
    if (l.container) {
      out = container_ring_at(a.width, a.height, t, c.x, c.y, l.count, rho);
    } else {
      for (std::int32_t i = 0; i < n; ++i)
        out.push_back(c.add(scaled18(fixed_ring_offset(i, n, rho))));
    }
    if (step)
      for (Vec2& k : out) {
        // Here the ring point is only a destination. Its offset goes back to native units, and the
        // position after death_slide_toward's step from the origin becomes the birth point.
        const Vec2 d{fixed::sub(k.x, c.x) / SUBTILE_PER_MILLITILE,
                     fixed::sub(k.y, c.y) / SUBTILE_PER_MILLITILE};
        k = c.add(scaled18(move16402::death_slide_toward(Vec2{}, d).pos));
      }
  } else {
    Vec2 axis = l.axis;
    // A zero axis would make every rotated offset zero in FacingRing and pile the members on the
    // centre, so the team's forward direction stands in: +y for Blue, -y for Red.
    if (axis == Vec2{}) axis = Vec2{0, t == Team::Blue ? 256 : -256};
    switch (cal.death_spawn_layout) {
      case DeathSpawnLayout::FacingRing: {
        const std::int64_t sum = axis.len2();
        const std::int64_t s = sum < 4 ? 1 : fixed::isqrt(sum);
        for (std::int32_t i = 0; i < n; ++i) {
          const std::int64_t th = add<std::int64_t>(ring_step(o, i, n), l.angle_shift);
          // The cosine is read as the sine a quarter turn further on, so both factors carry the
          // same Q10 scale that turned divides out.
          const std::int64_t cs = fixed::sin_deg(add<std::int64_t>(th, 90));
          const std::int64_t sn = fixed::sin_deg(th);
          // Plain rotation of the axis by th. With axis (0, 256) and th = 90 the cosine is 0 and
          // the sine 1024, so dx = -262144 and dy = 0; for r = 1800 the member lands 1800 to the
          // -x side.
          const std::int64_t dx = std::int64_t{axis.x} * cs - std::int64_t{axis.y} * sn;
          const std::int64_t dy = std::int64_t{axis.x} * sn + std::int64_t{axis.y} * cs;
          out.push_back({add(c.x, turned(r, dx, s)), add(c.y, turned(r, dy, s))});
        }
        break;
      }
      case DeathSpawnLayout::EngineGridWithinRadius:
        out = formation_grid(t, l.count, l.unit_radius, l.flying, c.x, c.y);
        for (Vec2& p : out) {
          const Vec2 d = p.sub(c);
          const std::int64_t len = fixed::isqrt(d.len2());
          // Pulls a grid point beyond the radius back along its own line to the centre: d = (300,
          // 400) with r = 250 has length 500 and becomes (150, 200). Since r is at least 0, len is
          // positive whenever the division runs.
          if (len > r)
            p = {add(c.x, fixed::narrow<std::int32_t>(mul<std::int64_t>(d.x, r) / len)),
                 add(c.y, fixed::narrow<std::int32_t>(mul<std::int64_t>(d.y, r) / len))};
        }
        break;
      case DeathSpawnLayout::FacingRingRounded: {
        // The axis is reduced to a whole-degree heading once, and each member's ring angle is
        // added to it, where FacingRing rotates the axis vector itself.
        const std::int32_t beta = add(formation::rounded_degree(axis.x, axis.y), l.angle_shift);
        for (std::int32_t i = 0; i < n; ++i)
          out.push_back(c.add(formation::ring_offset_native(r, add(ring_step(o, i, n), beta))));
        break;
      }
    }
  }
  // Corrected only after the layout is complete, one member at a time, so a ground unit may leave
  // its ring position while a flying one keeps a point over water.
  if (!l.flying)
    for (Vec2& p : out) p = onto_ground(a, t, p);
  return out;
}

// The point comes from the mount's position and facing, not the rider's. An empty answer, given
// under the RiderPosition rule or when the mount no longer stands, sends place_death_spawn on to
// its other placements.
std::optional<Vec2> BattleState::dismount_point(std::uint32_t u, bool flying) const {
  if (calib().rider_dismount_point == RiderDismountPoint::RiderPosition) return std::nullopt;
  const auto& mount = ents.attached_to.at(u);
  if (!standing(mount)) return std::nullopt;
  const std::uint32_t m = mount->index;
  const Vec2 f = ents.facing[m];
  Vec2 off;
  if (auto arc = rider_arc_offset(u, m, f.x, f.y)) {
    off = *arc;
  } else {
    // Turns the stored offset with the mount's facing, whose scale of 256 is divided out. Facing
    // (0, 256) leaves offset (100, 300) as it is; facing (256, 0) turns it into (300, -100). A
    // zero offset means the mount's centre.
    const Vec2 o = ents.attach_offset[u];
    if (o != Vec2{})
      off = {fixed::narrow<std::int32_t>(
                 add(mul<std::int64_t>(o.x, f.y), mul<std::int64_t>(o.y, f.x)) / 256),
             fixed::narrow<std::int32_t>(
                 fixed::sub(mul<std::int64_t>(o.y, f.y), mul<std::int64_t>(o.x, f.x)) / 256)};
  }
  const Vec2 p = ents.pos[m].add(off);
  return flying ? p : onto_ground(arena(), ents.team[u], p);
}

Vec2 BattleCore::evo_copy_point(Vec2 p, Team t) const {
  const std::int32_t fwd = t == Team::Blue ? fixed::SUBTILE : -fixed::SUBTILE;
  const Vec2 ahead{p.x, add(p.y, fwd)};
  if (calib().evo_copy_point == EvoCopyPoint::AheadOnly) return ahead;
  const Arena& a = arena();
  // Sideways means toward the nearer side wall; a unit exactly on the middle line goes to the +x
  // side.
  const Vec2 outward{p.x < a.width / 2 ? fixed::sub(p.x, fixed::SUBTILE) : add(p.x, fixed::SUBTILE),
                     p.y};
  const Vec2 behind{p.x, fixed::sub(p.y, fwd)};
  // The order is the preference: the first point on dry ground wins. If all three fail, the point
  // ahead is returned although it is bad ground.
  for (const Vec2 q : {ahead, outward, behind})
    if (!bad_ground(a, q)) return q;
  return ahead;
}

// Works out where and how each unit of one death spawn appears and writes it to members, replacing
// what was there; nothing is added to the board here. The heading must be settled before the
// layout, and the points before the slide times, which measure from the birth point.
void BattleState::place_death_spawn(std::uint32_t u, const card::DeathSpawnDef& d,
                                    std::vector<PendingSpawn>& members) const {
  const Calib& cal = calib();
  const card::CardDef& dead = row(ents.card[u]);
  const card::CardDef& spawned = row(d.unit);
  const Vec2 p = ents.pos[u];
  const Team t = ents.team[u];
  const std::int32_t n = std::max(1, d.count);
  const bool s_flying = spawned.flying_height > 0;

  std::int32_t r = 0;
  // A radius in the card data wins even when it is zero; the dead unit's own radius serves only
  // when none is given.
  if (d.radius) {
    r = *d.radius;
  } else if (cal.death_spawn_radius_default == DeathSpawnRadius::OwnCollisionRadius) {
    r = ents.radius[u];
  }

  Vec2 heading;
  bool chosen = false;
  // The walk of this tick's Move phase, which the Reap phase follows in every tick order.
  if (cal.death_ring_direction == DeathRingDirection::Client15535WalkStep) {
    const std::vector<Vec2>& starts = scratch.move_start.of(tick);
    if (u < starts.size()) {
      heading = p.sub(starts[u]);
      // A unit that ended the move where it began has no walking direction and falls through to
      // the target and facing below.
      chosen = heading != Vec2{};
    }
  } else if (cal.death_ring_direction == DeathRingDirection::Client15535Facing) {
    const std::vector<std::int32_t>& steps = scratch.walk_step.of(tick);
    if (u < steps.size() && steps[u] > 0) {
      // Scaled to subtiles so that this heading has the same units as one taken from positions;
      // both are divided back below.
      heading = {mul(ents.facing[u].x, SUBTILE_PER_MILLITILE),
                 mul(ents.facing[u].y, SUBTILE_PER_MILLITILE)};
      chosen = heading != Vec2{};
    }
  }
  if (!chosen) {
    heading = Vec2{};
    // A target on the very same spot gives a zero heading too, which is why the facing is tried
    // after this and not in an else.
    if (standing(ents.target[u])) heading = ents.pos[ents.target[u]->index].sub(p);
    if (heading == Vec2{}) heading = ents.facing[u];
  }
  DeathLayout l;
  l.count = d.count;
  l.unit_radius = spawned.collision_radius;
  l.angle_shift = dead.formation.spawn_angle_shift_deg;
  l.radius = r;
  l.flying = s_flying;
  std::optional<Vec2> facing;
  if (heading != Vec2{}) {
    Vec2 f{heading.x / SUBTILE_PER_MILLITILE, heading.y / SUBTILE_PER_MILLITILE};
    // When normalize_to answers 0 the axis keeps its default and no facing is handed on, so
    // death_spawn_points decides the direction by team.
    if (move16402::normalize_to(f, 256) != 0) {
      facing = f;
      l.axis = cal.death_ring_axis == DeathRingAxis::Client15535UnitHeading ? f : heading;
    }
  }
  l.slide = cal.death_spawn_pushback == DeathSpawnPushback::ClientRingSlide &&
            dead.death_spawn_pushback && spawned.kind == card::CardKind::Troop;

  const std::optional<Vec2> emission = death_emission_point(u, d);

  std::vector<Vec2> points;
  bool fixed_spot = false;
  const auto one_point = [&](Vec2 q) {
    points.assign(static_cast<std::size_t>(n), q);
    fixed_spot = true;
  };
  const std::optional<Vec2> dismount = dismount_point(u, s_flying);
  const bool ring_arm = l.angle_shift == 0 && !l.slide && cal.death_ring != DeathRingArm::None;
  if (dismount) {
    // The order of these branches is the priority: dismount point, emission point, listed fixed
    // ring, then the general layouts.
    one_point(*dismount);
  } else if (emission) {
    points.assign(static_cast<std::size_t>(n), *emission);
  } else if (ring_arm && listed(cal.death_ring_units, dead.unit_name)) {
    fixed_spot = true;
    const std::int32_t rho = std::max(0, r) / SUBTILE_PER_MILLITILE;
    for (std::int32_t i = 0; i < n; ++i) {
      // This ring takes no heading: its angles depend only on i and n, and each ground member is
      // corrected on its own.
      Vec2 q = p.add(scaled18(fixed_ring_offset(i, n, rho)));
      if (!s_flying) q = onto_ground(arena(), t, q);
      points.push_back(q);
    }
  } else {
    points = death_spawn_points(t, p, l);
  }

  // A radius of 4500 or less stores a zero centre and radius, yet l.slide still goes to slide_ends
  // below.
  const bool slides = l.slide && !emission && r > 4500;
  const Vec2 centre = slides ? p : Vec2{};
  const std::int32_t slide_r = slides ? r : 0;
  const std::vector<Vec2> ends =
      slide_ends(t, p, d.count, l.slide, false, static_cast<std::uint32_t>(slide_r));
  const bool keep_facing = facing && !emission && !l.slide && !fixed_spot &&
                           cal.death_spawn_layout == DeathSpawnLayout::FacingRingRounded;

  members.clear();
  for (std::size_t i = 0; i < points.size(); ++i) {
    PendingSpawn e;
    e.pos = points[i];
    e.slide_centre = centre;
    e.slide_radius = slide_r;
    if (i < ends.size()) {
      e.slide_end = ends[i];
      if (cal.death_slide_stop == DeathSlideStop::MoveCount) {
        const std::int64_t dx = std::abs(fixed::sub(ends[i].x, e.pos.x) / SUBTILE_PER_MILLITILE);
        const std::int64_t dy = std::abs(fixed::sub(ends[i].y, e.pos.y) / SUBTILE_PER_MILLITILE);
        // Time for the longer axis at 250 native units a tick, rounded up: dx = 600 and dy = 100
        // give 849 / 250 = 3. A zero distance still takes one tick, and the cap of 255 fits the
        // 8-bit field.
        e.slide_ticks = static_cast<std::uint8_t>(
            std::clamp<std::int64_t>((std::max(dx, dy) + 249) / 250, 1, 255));
      }
    }
    if (keep_facing) e.facing = facing;
    members.push_back(e);
  }
}

}  // namespace skirmosim::state
