/*
 * Turns catalogue shapes into spell objects. cast looks up the row's shape and objects_for
 * collects what make appends for it, one branch per kind of shape. Echoes, pulsing areas and fuses
 * may hold a further shape, which make_children builds at the same point with the depth raised by
 * one. Each object carries its depth, counted from the shape cast starts with. Failures travel
 * back as error results, while broken catalogue assumptions go to require. attached_area stands
 * apart and fills its single object directly.
 */
#include "spell/cast.hpp"

#include <algorithm>
#include <utility>
#include <variant>

#include "combat/damage.hpp"
#include "core/fault.hpp"
#include "spell/definitions.hpp"

namespace skirmosim::spell {

using state::Spell;
namespace motion = state::motion;
using Spells = std::vector<Spell>;

namespace {

using i64 = std::int64_t;

// The product is taken in 64 bits and the division drops the fraction: 159 at 121 percent is 19239
// / 100, so 192.
std::int32_t scale(std::int32_t base, std::int32_t percent) {
  return fixed::narrow<std::int32_t>(fixed::mul<i64>(base, percent) / 100);
}

// Depth is stored in eight bits; without the check, link 256 would wrap to 0 and pass for a
// top-level object.
std::uint8_t child_depth(std::uint8_t depth) {
  require(depth < 255, "a spell chain deeper than 255 links");
  return static_cast<std::uint8_t>(depth + 1);
}

// Damage and pulse of one hit at the call's level.
struct Amounts {
  std::int32_t damage = 0;
  std::int32_t pulse = 0;
};

// Damage and pulse share one multiplier lookup, so a level the catalogue refuses fails both.
Result<Amounts> amounts(const CastArgs& a, const card::SpellHit& hit) {
  auto m = a.cards.level_multiplier(a.card, a.level);
  if (!m.ok()) return std::move(m).take_error();
  return Amounts{scale(hit.damage, *m), hit_pulse(a.cards, a.calib.buff_pulse_amount, hit, *m)};
}

Spell object(const CastArgs& a, std::uint8_t depth, Amounts am, state::SpellMotion m) {
  Spell s;
  s.team = a.team;
  s.card = a.card;
  s.level = a.level;
  s.damage = am.damage;
  s.pulse = am.pulse;
  s.motion = std::move(m);
  s.depth = depth;
  return s;
}

// The first hit of a standing area: its offset for rows the ledger lists by name.
std::int32_t first_pulse_ms(const CastArgs& a, const card::SpellShape::PulsingAreaEffect& p) {
  // Two of the settings answer for every row alike; only HitSpeedOffset goes on to the table of
  // names, where a row that is not listed starts at 0.
  switch (a.calib.pulsing_area_effect) {
    case state::PulsingArea::FromLanding:
      return 0;
    case state::PulsingArea::Delayed:
      return p.hit_speed_ms;
    case state::PulsingArea::HitSpeedOffset:
      break;
  }
  const std::string& name = a.cards.row(a.card).name;
  for (const auto& [row, ms] : a.calib.pulsing_area_offsets)
    if (row == name) return ms;
  return 0;
}

// Declared ahead because make and make_children call each other.
Status make(const CastArgs& a, std::uint8_t depth, const card::SpellShape& shape, Vec2 at,
            Spells& out);

Status make_children(const CastArgs& a, std::uint8_t depth, const card::SpellShape& shape, Vec2 at,
                     Spells& out) {
  return make(a, child_depth(depth), shape, at, out);
}

// Appends to out and may leave part of its objects there on an error; objects_for then drops the
// whole list. A parent is pushed before its children are made, which gives the order callers rely
// on.
Status make(const CastArgs& a, std::uint8_t depth, const card::SpellShape& shape, Vec2 at,
            Spells& out) {
  using Shape = card::SpellShape;
  const state::Calib& c = a.calib;
  const std::string& name = a.cards.row(a.card).name;
  if (const auto* p = shape.get_if<Shape::Projectile>()) {
    Amounts am;
    // A projectile without a hit still flies, with damage and pulse at 0.
    if (p->hit) {
      auto r = amounts(a, *p->hit);
      if (!r.ok()) return std::move(r).take_error();
      am = *r;
    }
    if (!a.arena) return err("a projectile down a spell chain has no launch point");
    const Vec2 from = launch_point(*a.arena, a.team);
    // Waves share one path and differ in delay: three waves 200 ms apart get 0, 200 and 400. A
    // count of 0 makes no object.
    for (std::int32_t i = 0; i < p->waves; ++i)
      out.push_back(object(a, depth, am,
                           motion::Flight{from, at, Vec2{}, fixed::mul(i, p->wave_interval_ms)}));
    return {};
  }
  if (const auto* e = shape.get_if<Shape::AreaEffect>()) {
    auto r = amounts(a, e->hit);
    if (!r.ok()) return std::move(r).take_error();
    out.push_back(object(a, depth, *r, motion::Area{at}));
    return {};
  }
  if (const auto* e = shape.get_if<Shape::Echo>()) {
    auto r = amounts(a, e->hit);
    if (!r.ok()) return std::move(r).take_error();
    out.push_back(object(a, depth, *r, motion::Area{at}));
    // Taken after the echo's own area is pushed, so only its descendants are delayed. An echo
    // inside an echo delays its fuses once per level, two ticks in all.
    const std::size_t from = out.size();
    SK_TRY(make_children(a, depth, *e->then, at, out));
    // The echo's own area takes a tick: the fuses it starts wait that much longer.
    for (std::size_t k = from; k < out.size(); ++k)
      if (auto* f = std::get_if<motion::Fuse>(&out[k].motion)) f->ms = fixed::add(f->ms, c.tick_ms);
    return {};
  }
  if (const auto* p = shape.get_if<Shape::PulsingAreaEffect>()) {
    auto r = amounts(a, p->hit);
    if (!r.ok()) return std::move(r).take_error();
    // One tick is taken off the first offset, but never below 0: with 50 ms ticks, 300 becomes 250
    // and 0 stays 0.
    const std::int32_t next = std::max(fixed::sub(first_pulse_ms(a, *p), c.tick_ms), 0);
    out.push_back(object(a, depth, *r, motion::Pulsing{at, p->life_ms, next}));
    // Under another birth setting no child object is made here.
    if (p->child && c.child_area_birth == state::ChildAreaBirth::WithParent)
      SK_TRY(make_children(a, depth, **p->child, at, out));
    return {};
  }
  if (const auto* r = shape.get_if<Shape::Rolling>()) {
    auto am = amounts(a, r->hit);
    if (!am.ok()) return std::move(am).take_error();
    const std::int32_t s = a.team == Team::Blue ? 1 : -1;
    const std::int32_t m = r->airborne_min_distance;
    // The models differ in where the flight ends and how much roll is left. From behind, it starts
    // m back, ends at the tap and keeps the full range. Tap forward, it ends m ahead and m comes
    // off the range: range 10 with m 3 leaves 7. The instant model skips the flight.
    switch (c.spell_as_deploy_launch) {
      case state::LaunchModel::AirborneFromBehind:
        out.push_back(object(a, depth, *am,
                             motion::Airborne{Vec2{at.x, fixed::sub(at.y, fixed::mul(s, m))}, at,
                                              Vec2{}, at, r->range}));
        break;
      case state::LaunchModel::AirborneFromTapForward: {
        const Vec2 ahead{at.x, fixed::add(at.y, fixed::mul(s, m))};
        out.push_back(object(
            a, depth, *am,
            motion::Airborne{at, ahead, Vec2{}, ahead, std::max(fixed::sub(r->range, m), 0)}));
        break;
      }
      case state::LaunchModel::InstantRollAtTap:
        out.push_back(object(a, depth, *am, motion::Rolling{at, 0, r->range, {}}));
        break;
    }
    return {};
  }
  if (const auto* cr = shape.get_if<Shape::CaptureRoll>()) {
    auto m = a.cards.level_multiplier(a.card, a.level);
    if (!m.ok()) return std::move(m).take_error();
    if (!a.arena) return err("a capture roll down a spell chain has no launch point");
    // A capture roll begins as a flight from the king block, like a projectile. Its pulse is fixed
    // at 0, so only the multiplier is needed here, not amounts.
    out.push_back(object(a, depth, Amounts{scale(cr->def->hit.damage, *m), 0},
                         motion::Flight{launch_point(*a.arena, a.team), at, Vec2{}, 0}));
    return {};
  }
  if (const auto* f = shape.get_if<Shape::Fuse>()) {
    // A zero fuse can be skipped altogether. The child still goes through make_children, so its
    // depth counts the missing fuse and keeps matching the nesting of the shapes.
    if (f->fuse_ms == 0 && c.area_spawned_area_start == state::AreaSpawnedAreaStart::WithParent)
      return make_children(a, depth, *f->then, at, out);
    out.push_back(object(a, depth, Amounts{}, motion::Fuse{at, f->fuse_ms}));
    return {};
  }
  if (const auto* st = shape.get_if<Shape::Strikes>()) {
    const card::StrikeDef& d = *st->def;
    // front() below must not be called on an empty list.
    require(!d.gaps_ms.empty(), "a strike series without gaps");
    auto m = a.cards.level_multiplier(a.card, a.level);
    if (!m.ok()) return std::move(m).take_error();
    out.push_back(object(a, depth, Amounts{scale(d.hit.damage, *m), 0},
                         motion::Strikes{at, d.life_ms, d.gaps_ms.front(), 0, {}}));
    return {};
  }
  // A summon succeeds with no spell objects, so an empty list is a valid result.
  if (shape.is<Shape::Summon>()) return {};
  if (shape.is<Shape::Mirror>())
    return err(name + " replays its side's last play; it is never cast");
  if (shape.is<Shape::Variant>())
    return err(name + " chooses a form at the play; it is never cast");
  if (shape.is<Shape::ScheduledArea>()) {
    out.push_back(object(a, depth, Amounts{}, motion::Scheduled{at, a.tick, 0}));
    return {};
  }
  // Clone is the last kind left. A new shape kind without its own branch above ends up at this
  // check.
  require(shape.is<Shape::Clone>(), "a spell shape of no known kind");
  out.push_back(object(a, depth, Amounts{}, motion::Area{at}));
  return {};
}

}  // namespace

std::int32_t hit_pulse(const card::CardDb& cards, state::PulseAmount law, const card::SpellHit& hit,
                       std::int32_t percent) {
  // A hit without a buff, or with a buff index past the table, has no pulse.
  if (!hit.buff || hit.buff->buff >= cards.buffs.size()) return 0;
  return combat::pulse_amount(law, cards.buffs[hit.buff->buff], percent);
}

Vec2 launch_point(const Arena& arena, Team team) {
  const std::size_t k = team_index(team);
  require(k < arena.king_blocks.size(), "a team without a king block");
  const Rect& r = arena.king_blocks[k];
  // Halving drops the fraction, so edges at 3 and 8 give 5.
  return {fixed::add(r.min.x, r.max.x) / 2, fixed::add(r.min.y, r.max.y) / 2};
}

Result<Spells> objects_for(const CastArgs& a, std::uint8_t depth, const card::SpellShape& shape,
                           std::int32_t x, std::int32_t y) {
  Spells out;
  SK_TRY(make(a, depth, shape, Vec2{x, y}, out));
  return out;
}

Result<Spells> cast(const CastArgs& a, std::int32_t x, std::int32_t y) {
  const card::CardDef& row = a.cards.row(a.card);
  const card::SpellShape* shape = shape_of(row);
  if (!shape) return err(row.name + " is not a spell");
  return objects_for(a, 0, *shape, x, y);
}

Result<Spell> attached_area(const card::CardDb& cards, std::int32_t tick_ms, state::PulseAmount law,
                            Team team, std::uint16_t card, std::int32_t level, EntityId parent,
                            Vec2 pos, std::uint8_t selector) {
  const card::AttachedArea* def = attached_def(cards, card, selector);
  if (!def) return err(cards.row(card).name + " has no ability area " + std::to_string(selector));
  auto m = cards.level_multiplier(card, level);
  if (!m.ok()) return std::move(m).take_error();
  Spell s;
  s.team = team;
  s.card = card;
  s.level = level;
  // Only damage can opt out of level scaling; the pulse below is scaled either way.
  s.damage = def->level_scaled ? scale(def->hit.damage, *m) : def->hit.damage;
  s.pulse = hit_pulse(cards, law, def->hit, *m);
  // The first_ms value is stored one tick short and not held at 0: a first_ms of 0 with 50 ms
  // ticks gives -50.
  s.motion =
      motion::Attached{parent, pos, selector, def->life_ms, fixed::sub(def->first_ms, tick_ms)};
  return s;
}

}  // namespace skirmosim::spell
