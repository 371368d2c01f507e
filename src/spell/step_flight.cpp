// The moving spell objects: bolts and capture rolls in flight, rolling spells in the air and on
// the ground, and capture rolls gathering their units.

#include <variant>

#include "core/fault.hpp"
#include "movement/path.hpp"
#include "spell/capture_roll.hpp"
#include "spell/definitions.hpp"
#include "spell/roll.hpp"
#include "spell/step_motions.hpp"
#include "spell/step_spells.hpp"

namespace skirmosim::spell {

using card::SpellShape;
using state::Spell;
namespace motion = state::motion;

namespace {

// The next point toward `aim`; an object too slow to move arrives at once rather than hang.
Vec2 fly(const state::Calib& c, Team team, Vec2 pos, Vec2 aim, Vec2& frac, std::int32_t step) {
  // FractionCarry moves in subtiles and keeps the remainder in frac. The other law uses whole
  // millitiles, clears frac, and treats a step below one millitile as arrival.
  if (c.projectile_step == state::ProjectileStep::FractionCarry) {
    if (step <= 0) return aim;
    return path::advance(pos, aim, step, frac).pos;
  }
  frac = {};
  if (step / fixed::SUBTILE_PER_MILLITILE <= 0) return aim;
  const Vec2 next = path::advance_client(pos.x, pos.y, aim.x, aim.y,
                                         step / fixed::SUBTILE_PER_MILLITILE, team == Team::Red);
  // A step shorter than the native grid's diagonal can truncate to no move at all.
  return next == pos ? aim : next;
}

enum class BombClass : std::uint8_t { WithUnits, WithoutUnits, Other };

// death_spawn is tested first, so a card that has it counts as WithUnits even when an ability
// drops it.
BombClass bomb_class(const card::CardDef& row) {
  if (!row.spell || !row.summon_only) return BombClass::Other;
  if (row.death_spawn) return BombClass::WithUnits;
  return row.dropped_by_ability ? BombClass::Other : BombClass::WithoutUnits;
}

// Counts a flight's delay down; true when the flight moves in this step.
bool delay_over(Stepper& st, Spell& s, motion::Flight& f, BombClass cls) {
  if (f.delay_ms <= 0) return true;
  f.delay_ms = fixed::sub(f.delay_ms, st.t);
  // Other cards spend the step in which the delay runs out: 100 ms at a 50 ms tick takes two steps
  // and the flight moves in the third. A bomb under AtFuseEnd already moves in the second.
  if (cls == BombClass::Other || f.delay_ms > 0) return false;
  const state::Calib& c = st.calib();
  if (cls == BombClass::WithoutUnits &&
      c.death_bomb_timing_scope == state::DeathBombTimingScope::Containers)
    return false;
  switch (c.death_bomb_spawn_timing) {
    case state::DeathBombSpawnTiming::AtFuseEnd:
      return true;
    case state::DeathBombSpawnTiming::WithTheHit:
      return false;
    case state::DeathBombSpawnTiming::UnitsAtFuseEnd:
      if (cls == BombClass::WithUnits) st.out.fuse_ends.push_back({s.level, f.aim, s.card, s.team});
      // The marker tells the landing code in flight that this fuse end has been dealt with, so its
      // units are not reported a second time.
      f.delay_ms = FUSE_RELEASED;
      return false;
  }
  return false;
}

}  // namespace

bool Stepper::flight(Spell& s, const SpellShape& shape) {
  const state::Calib& c = calib();
  auto& f = std::get<motion::Flight>(s.motion);
  if (const auto* cr = shape.get_if<SpellShape::CaptureRoll>()) {
    const std::int32_t step =
        fixed::mul(cr->def->flight_speed, c.projectile_speed_to_subtiles_per_tick);
    f.pos = fly(c, s.team, f.pos, f.aim, f.frac, step);
    // The new motion is built from f.aim before it replaces the flight. Afterwards f refers to a
    // destroyed object, so nothing may read it past this line.
    if (f.pos == f.aim) s.motion = motion::CaptureRoll{f.aim, 0, 0, {}};
    return true;
  }
  const auto& p = *shape.get_if<SpellShape::Projectile>();
  const card::CardDef& row = cards().row(s.card);
  const BombClass cls = bomb_class(row);
  if (!delay_over(*this, s, f, cls)) return true;
  f.pos = fly(c, s.team, f.pos, f.aim, f.frac,
              fixed::mul(p.speed, c.projectile_speed_to_subtiles_per_tick));
  // Counts the steps in which the flight moved; steps spent on the delay return earlier.
  if (s.flown < 65535) ++s.flown;
  if (f.pos != f.aim) return true;
  if (p.hit) {
    // Works on a copy because the changes below apply to this landing and must not reach the
    // card's shared definition.
    card::SpellHit hit = *p.hit;
    // Depth 1 is where the bolts of an AreaCentre strike series fly. Under AreaRow they take the
    // building rule from the series' hit instead of their own.
    if (s.depth == 1 &&
        c.area_projectile_ignore_buildings == state::AreaProjectileIgnoreBuildings::AreaRow) {
      const SpellShape* top = shape_of(row);
      const auto* k = top ? top->get_if<SpellShape::Strikes>() : nullptr;
      if (k && k->def->pick == card::StrikePick::AreaCentre)
        hit.ignore_buildings = k->def->hit.ignore_buildings;
    }
    if (const auto push = death_bomb_push(c, row))
      hit.knockback = card::KnockbackDef{*push, hit.knockback && hit.knockback->all};
    apply(s, hit, f.pos, std::nullopt);
  }
  // Units not reported at the fuse's end are reported here with the landing, which gives one
  // report per flight.
  if (cls == BombClass::WithUnits && f.delay_ms != FUSE_RELEASED)
    out.fuse_ends.push_back({s.level, f.aim, s.card, s.team});
  if (p.spawn) release_units(cards(), s.team, s.card, s.level, *p.spawn, f.aim, out);
  return false;
}

bool Stepper::airborne(Spell& s, const SpellShape::Rolling& shape) {
  const state::Calib& c = calib();
  auto& a = std::get<motion::Airborne>(s.motion);
  const std::int32_t step =
      fixed::mul(shape.airborne_speed, c.projectile_speed_to_subtiles_per_tick);
  // A speed that yields no step lands at once instead of leaving the object in the air for good.
  a.pos = step <= 0 ? a.aim : path::advance(a.pos, a.aim, step, a.frac).pos;
  if (a.pos != a.aim) return true;
  // The ground roll starts at roll_start, which is stored apart from the landing point.
  motion::Rolling r{a.roll_start, 0, a.roll_len, {}};
  bool goes_on = true;
  switch (c.roll_first_step) {
    case state::RollFirstStep::TickAfterLanding:
      break;
    case state::RollFirstStep::HitOnLandingTickStepAfter:
      // roll writes into r, so progress and struck units from the landing tick carry over into the
      // ground motion.
      goes_on = roll(ctx.hit, s.team, s.card, s.damage, r.pos, r.travelled, r.len, r.hit, dmg, fx,
                     near, true);
      break;
    case state::RollFirstStep::OnLandingTick:
      goes_on = roll(ctx.hit, s.team, s.card, s.damage, r.pos, r.travelled, r.len, r.hit, dmg, fx,
                     near, false);
      break;
  }
  if (!goes_on) {
    // A roll with nothing left to roll still puts its unit down.
    if (shape.spawn) release_units(cards(), s.team, s.card, s.level, *shape.spawn, r.pos, out);
    return false;
  }
  // Replaces the airborne record, so `a` must not be used after this.
  s.motion = std::move(r);
  return true;
}

bool Stepper::rolling(Spell& s, const SpellShape::Rolling& shape) {
  auto& r = std::get<motion::Rolling>(s.motion);
  if (roll(ctx.hit, s.team, s.card, s.damage, r.pos, r.travelled, r.len, r.hit, dmg, fx, near,
           false))
    return true;
  // roll has already moved r.pos, so the unit appears where the roll ended.
  if (shape.spawn) release_units(cards(), s.team, s.card, s.level, *shape.spawn, r.pos, out);
  return false;
}

bool Stepper::capture(Spell& s, const card::CaptureRollDef& def) {
  auto& r = std::get<motion::CaptureRoll>(s.motion);
  return capture_roll(ctx.hit, s.team, s.card, s.level, s.damage, def, r.pos, r.travelled, r.age,
                      r.captives, dmg, fx, out.captive_moves, near);
}

}  // namespace skirmosim::spell
