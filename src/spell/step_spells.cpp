/*
 * Advances the spell objects by one tick and drops those that end. step_spells walks the list, and
 * step_one picks a Stepper method from the object's motion and the shape nested at its depth; the
 * method's answer decides whether the object stays. Hits go to the damage and effect buffers,
 * while newborn objects are queued in the release outputs instead of the list being walked. The
 * free functions at the end hold timing, release and push rules that the motions share.
 */
#include "spell/step_spells.hpp"

#include <algorithm>
#include <variant>

#include "core/fault.hpp"
#include "spell/cast.hpp"
#include "spell/definitions.hpp"
#include "spell/step_motions.hpp"

namespace skirmosim::spell {

using card::SpellShape;
using state::Spell;
namespace motion = state::motion;

void Stepper::apply(const Spell& s, const card::SpellHit& hit, Vec2 at,
                    const std::optional<AreaClock>& clock) {
  // Damage and pulse come from the object itself, not from a fresh card lookup. Repeating areas
  // pass a clock; one-time hits pass none.
  impact(ctx.hit, s.team, s.card, s.level, at.x, at.y, hit, s.damage, s.pulse, dmg, fx, near,
         clock);
}

void Stepper::give_birth(const Spell& s, const SpellShape& shape, Vec2 at) {
  // Guards the cast below: a depth of 256 would wrap to 0 and point back to the start of the
  // chain.
  require(s.depth < 255, "a spell chain deeper than 255 links");
  const CastArgs a{cards(), calib(), nullptr, s.team, s.card, s.level, ctx.tick};
  auto made = objects_for(a, static_cast<std::uint8_t>(s.depth + 1), shape, at.x, at.y);
  if (!made.ok()) return;
  for (Spell& o : *made) out.spells.push_back(std::move(o));
}

namespace {

// One object one tick; false when it ends, and when its definition cannot be found.
bool step_one(Stepper& st, Spell& s) {
  // Attached areas find their definition by part, not by depth, so they must leave before the
  // shape lookup; the switch has no case for them.
  if (std::holds_alternative<motion::Attached>(s.motion)) return st.attached(s);
  const card::SpellShape* top = shape_of(st.cards().row(s.card));
  const card::SpellShape* shape = top ? nested_shape(*top, s.depth) : nullptr;
  if (!shape) return false;
  // The case numbers are positions in SpellMotion, from 0 for Flight to 8 for Scheduled, so
  // reordering the variant means renumbering here. A shape that does not fit the motion ends the
  // object.
  switch (s.motion.index()) {
    case 0:
      return (shape->is<SpellShape::Projectile>() || shape->is<SpellShape::CaptureRoll>()) &&
             st.flight(s, *shape);
    case 1:
      if (const auto* r = shape->get_if<SpellShape::Rolling>()) return st.airborne(s, *r);
      return false;
    case 2:
      if (const auto* r = shape->get_if<SpellShape::Rolling>()) return st.rolling(s, *r);
      return false;
    case 3:
      if (const auto* c = shape->get_if<SpellShape::CaptureRoll>()) return st.capture(s, *c->def);
      return false;
    case 4:
      if (const auto* c = shape->get_if<SpellShape::Clone>()) return st.clone(s, *c);
      return (shape->is<SpellShape::AreaEffect>() || shape->is<SpellShape::Echo>()) &&
             st.area(s, *shape);
    case 5:
      if (const auto* p = shape->get_if<SpellShape::PulsingAreaEffect>()) return st.pulsing(s, *p);
      return false;
    case 6:
      if (const auto* f = shape->get_if<SpellShape::Fuse>()) return st.fuse(s, *f);
      return false;
    case 7:
      if (const auto* k = shape->get_if<SpellShape::Strikes>()) return st.strikes(s, *k->def);
      return false;
    case 8:
      if (const auto* a = shape->get_if<SpellShape::ScheduledArea>()) return st.scheduled(s, *a);
      return false;
    default:
      return false;
  }
}

}  // namespace

void step_spells(const StrikeContext& ctx, std::vector<Spell>& spells, state::DamageBuffer& dmg,
                 state::EffectBuffer& fx, ReleaseOutputs& out, std::vector<std::uint32_t>& near) {
  Stepper st{ctx, dmg, fx, out, near, ctx.hit.calib.tick_ms};
  std::size_t kept = 0;
  for (std::size_t k = 0; k < spells.size(); ++k) {
    if (!step_one(st, spells[k])) continue;
    // Survivors slide down in their old order. If the second of four ends, the third and fourth
    // move to places 1 and 2 and the tail from 3 is erased. The test avoids moving an object onto
    // itself.
    if (kept != k) spells[kept] = std::move(spells[k]);
    ++kept;
  }
  spells.erase(spells.begin() + static_cast<std::ptrdiff_t>(kept), spells.end());
}

void release_units(const card::CardDb& cards, Team team, std::uint16_t card, std::int32_t level,
                   const card::SpawnDef& spawn, Vec2 at, ReleaseOutputs& out) {
  // Without a spawn level no unit is released. Otherwise a single record carries the whole count.
  auto lv = cards.spawn_level(card, level);
  if (!lv.ok()) return;
  out.units.push_back(
      combat::UnitRelease{spawn.deploy_time_ms, *lv, at, spawn.count, spawn.unit, card, team});
}

std::int32_t delay_ticks(std::int32_t tick_ms, state::SubTickDelayRounding law, std::int32_t ms) {
  const std::int32_t t = tick_ms;
  const std::int32_t m = std::max(ms, 0);
  // 120 ms at a 50 ms tick is 3 ticks rounded up and 2 rounded down. Negative delays count as 0,
  // and the tick must not be 0.
  if (law == state::SubTickDelayRounding::CeilToTick) return m / t + (m % t != 0 ? 1 : 0);
  return m / t;
}

bool attract_lags(const card::CardDb& cards, state::AttractOnset law, const card::SpellHit& hit) {
  if (law != state::AttractOnset::ClientNextTick) return false;
  // Either buff slot is enough; an empty slot or a row outside the table counts as no attraction.
  // pulsing and attached use the answer to stay one step longer.
  for (const auto* b : {&hit.buff, &hit.buff2})
    if (*b && (*b)->buff < cards.buffs.size() && cards.buffs[(*b)->buff].attract_pct != 0)
      return true;
  return false;
}

std::optional<std::int32_t> death_bomb_push(const state::Calib& calib, const card::CardDef& row) {
  // An empty result makes flight keep the hit's own knockback, so a pushback of 0 or less does not
  // cancel it.
  if (!row.summon_only || !row.spell || row.death_pushback <= 0) return std::nullopt;
  switch (calib.death_pushback) {
    case state::DeathPushbackScope::ContainersLadder:
      if (row.death_spawn || row.dropped_by_ability) return row.death_pushback;
      return std::nullopt;
    case state::DeathPushbackScope::NotRead:
      return std::nullopt;
    case state::DeathPushbackScope::EveryDeathBombLadder:
      return row.death_pushback;
  }
  return std::nullopt;
}

}  // namespace skirmosim::spell
