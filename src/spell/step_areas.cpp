// The standing spell objects: one-shot and clone areas, pulsing areas, fuses, timetables, strike
// series and areas riding on units.

#include <algorithm>
#include <variant>

#include "core/fault.hpp"
#include "spell/cast.hpp"
#include "spell/catch_units.hpp"
#include "spell/definitions.hpp"
#include "spell/laser.hpp"
#include "spell/step_motions.hpp"
#include "spell/step_spells.hpp"
#include "spell/strike.hpp"

namespace skirmosim::spell {

using card::SpellShape;
using state::Spell;
namespace motion = state::motion;

namespace {

using i64 = std::int64_t;

// The area clock of an application: the age counts the current tick.
AreaClock clock_of(Vec2 pos, std::int32_t full_ms, std::int32_t left_ms, std::int32_t hit_speed,
                   std::int32_t t) {
  // With a full life of 1000 ms, 900 ms left and a tick of 50 ms the age is 150; at the very first
  // step it is one tick, not 0.
  return AreaClock{pos, fixed::add(fixed::sub(full_ms, left_ms), t), left_ms, hit_speed};
}

}  // namespace

bool Stepper::area(Spell& s, const SpellShape& shape) {
  const auto& a = std::get<motion::Area>(s.motion);
  // step_one lets only these two shapes through to here, so the second lookup cannot come back
  // null.
  const card::SpellHit& hit = shape.is<SpellShape::AreaEffect>()
                                  ? shape.get_if<SpellShape::AreaEffect>()->hit
                                  : shape.get_if<SpellShape::Echo>()->hit;
  // Remembers where this object's buffs begin, so that the loop below leaves buffs queued earlier
  // by others alone.
  const std::size_t from = fx.buffs.size();
  apply(s, hit, a.pos, std::nullopt);
  const card::CardDef& row = cards().row(s.card);
  // A unit's spawn area starts its buffs' pulses one tick into their period.
  if (s.depth == 0 && row.spawn_area_effect && shape_of(row) == &row.spawn_area_effect->shape) {
    for (std::size_t k = from; k < fx.buffs.size(); ++k) {
      BuffHit& b = fx.buffs[k];
      if (b.first_pulse_ms || b.buff >= cards().buffs.size()) continue;
      // A period of 1000 ms with a 50 ms tick gives a first pulse after 950 ms; a period shorter
      // than the tick gives 0. Buffs that already carry a first pulse keep it.
      b.first_pulse_ms = std::max(fixed::sub(cards().buffs[b.buff].hit_frequency_ms, t), 0);
    }
  }
  return false;
}

bool Stepper::clone(Spell& s, const SpellShape::Clone& shape) {
  const Vec2 at = std::get<motion::Area>(s.motion).pos;
  const Entities& e = ctx.hit.ents;
  const card::SpellHit& hit = shape.hit;
  // The sum is made in 64 bits and capped, so the narrowing cast in the query cannot overflow.
  const i64 query =
      std::min<i64>(fixed::add<i64>(hit.radius, ctx.hit.spatial.max_radius), INT32_MAX);
  ctx.hit.spatial.neighbours_within(e.pos, at.x, at.y, static_cast<std::int32_t>(query), near);
  const bool edge = calib().aoe_hit_test == state::AoeHitTest::EdgeInclusive;
  std::erase_if(near, [&](std::uint32_t i) {
    // A crown tower is one of a side's three: a copy would stand outside the tower slots.
    if (!eligible(e, i, s.team, hit, calib()) || e.cloned[i] ||
        cards().row(e.card[i]).ignore_clone || entity::is_crown_tower(e.kind[i]))
      return true;
    // Radius 3000 against a unit of radius 500 reaches 3500 under the edge test and 3000 under the
    // centre test. The query above covers the wider case.
    const i64 reach = fixed::add<i64>(hit.radius, edge ? e.radius[i] : 0);
    return at.dist2(e.pos[i]) > fixed::mul(reach, reach);
  });
  // This order decides the order of both the clone requests and the hold buffs; equal keys keep
  // the query's order.
  std::stable_sort(near.begin(), near.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return e.team_seq[a] < e.team_seq[b]; });
  for (const std::uint32_t i : near) {
    const EntityId id = e.id_of(i);
    out.clones.push_back(CloneRequest{id, s.level, s.card});
    BuffHit h;
    h.target = id;
    h.buff = shape.hold.buff;
    h.time_ms = shape.hold.time_ms;
    fx.buffs.push_back(h);
  }
  return false;
}

bool Stepper::pulsing(Spell& s, const SpellShape::PulsingAreaEffect& shape) {
  auto& p = std::get<motion::Pulsing>(s.motion);
  // Life still equals the full value only in the first step, since the code below takes a tick off
  // it. The child is therefore born once, before the parent's first pulse.
  if (shape.child && calib().child_area_birth == state::ChildAreaBirth::OnParentFirstUpdate &&
      p.life_ms == shape.life_ms)
    give_birth(s, **shape.child, p.pos);
  // Overshoot carries into the next gap: a 120 ms hit speed with a 50 ms tick and next_ms starting
  // at 0 pulses in steps 0, 3 and 5. The max with the tick keeps the loop finite for a hit speed
  // of 0, which then pulses once a step.
  while (p.next_ms <= 0 && p.life_ms > 0) {
    apply(s, shape.hit, p.pos, clock_of(p.pos, shape.life_ms, p.life_ms, shape.hit_speed_ms, t));
    p.next_ms = fixed::add(p.next_ms, std::max(shape.hit_speed_ms, t));
  }
  p.next_ms = fixed::sub(p.next_ms, t);
  p.life_ms = fixed::sub(p.life_ms, t);
  if (p.life_ms > 0) return true;
  // An attracting area stays one step past its life. With a 50 ms tick, life 0 keeps it and life
  // -50 ends it; the loop above applies nothing in that extra step.
  return attract_lags(cards(), calib().attract_onset, shape.hit) && p.life_ms > -t;
}

bool Stepper::fuse(Spell& s, const SpellShape::Fuse& shape) {
  auto& f = std::get<motion::Fuse>(s.motion);
  // A 100 ms fuse with a 50 ms tick gives birth in its second step under UnitDeployLaw. Otherwise
  // the step that reaches 0 still waits, and birth comes in the third.
  if (calib().summon_fuse_start == state::SummonFuseStart::UnitDeployLaw) {
    f.ms = fixed::sub(f.ms, t);
    if (f.ms > 0) return true;
  } else if (f.ms > 0) {
    f.ms = fixed::sub(f.ms, t);
    return true;
  }
  give_birth(s, *shape.then, f.pos);
  return false;
}

bool Stepper::scheduled(Spell& s, const SpellShape::ScheduledArea& shape) {
  auto& a = std::get<motion::Scheduled>(s.motion);
  const state::Calib& c = calib();
  const std::int32_t elapsed =
      ctx.tick > a.born ? fixed::narrow<std::int32_t>(std::int64_t{ctx.tick} - a.born) : 0;
  std::int32_t sum_ms = 0;  // of the entries not spawned by the area itself, so far
  for (std::size_t k = 0; k < shape.schedule.size(); ++k) {
    require(k < 32, "a timetable of more than 32 entries");
    const card::ScheduledSpawn& e = shape.schedule[k];
    std::int32_t due = 0;
    // An area's own spawns come one tick after their delay and stay out of the running sum. For
    // other entries of 500 and 300 ms at a 50 ms tick, the due ticks are 10 and 16 when
    // cumulative, 10 and 6 when not.
    if (e.via == card::SpawnVia::OwnSpawn) {
      due = fixed::add(delay_ticks(t, c.sub_tick_delay_rounding, e.delay_ms), 1);
    } else {
      sum_ms = fixed::add(sum_ms, e.delay_ms);
      const std::int32_t d =
          c.sub_actions_delay == state::SubActionsDelay::Cumulative ? sum_ms : e.delay_ms;
      due = delay_ticks(t, c.sub_tick_delay_rounding, d);
    }
    const std::uint32_t bit = std::uint32_t{1} << k;
    if ((a.fired & bit) != 0 || due > elapsed) continue;
    // The bit is set before the level lookup, so an entry without a level counts as carried out
    // and is not tried again.
    a.fired |= bit;
    auto lv = cards().unit_level(s.card, e.unit, std::nullopt, s.level);
    if (!lv.ok()) continue;
    out.scheduled.push_back(
        ScheduledRelease{e.offset, e.deploy_time_ms, *lv, a.pos, e.unit, s.card, s.team, e.via});
  }
  // Looks one tick ahead: a life of 10 ticks makes the step with elapsed 9 the last one.
  return delay_ticks(t, c.sub_tick_delay_rounding, shape.life_ms) > fixed::add(elapsed, 1);
}

bool Stepper::strikes(Spell& s, const card::StrikeDef& def) {
  auto& k = std::get<motion::Strikes>(s.motion);
  const state::Calib& c = calib();
  // Both clocks run down before the due test, unlike in pulsing, where they run down after the
  // hits.
  k.next_ms = fixed::sub(k.next_ms, t);
  k.life_ms = fixed::sub(k.life_ms, t);
  const bool at_zero = def.pick == card::StrikePick::AreaCentre &&
                       c.strike_due == state::StrikeDue::ClockAtOrBelowZero;
  // A timer landing exactly on 0 strikes now when at_zero holds, and otherwise waits for the next
  // step.
  const bool due = at_zero ? k.next_ms <= 0 : k.next_ms < 0;
  const std::size_t gaps = def.gaps_ms.size();
  if (due && k.k < gaps) {
    switch (def.pick) {
      case card::StrikePick::HighestHp:
        strike(ctx, s.team, s.card, s.level, s.damage, def, k.pos, k.struck, out.projectiles, near);
        break;
      case card::StrikePick::AreaCentre: {
        require(s.depth < 255, "a spell chain deeper than 255 links");
        Spell bolt;
        bolt.team = s.team;
        bolt.card = s.card;
        bolt.level = s.level;
        bolt.damage = s.damage;
        // The bolt starts on its aim with no delay, so it lands in its first step. Its greater
        // depth makes step_one read the shape nested one link further in.
        bolt.motion = motion::Flight{k.pos, k.pos, Vec2{}, 0};
        bolt.depth = static_cast<std::uint8_t>(s.depth + 1);
        out.spells.push_back(std::move(bolt));
        break;
      }
      case card::StrikePick::RankedCatches:
        if (def.selector)
          catch_units(ctx, s.team, s.card, s.level, def, **def.selector, k.pos, k.struck, fx, near);
        break;
      case card::StrikePick::CountTiers:
        if (def.selector) laser(ctx, s.team, s.card, s.level, def, **def.selector, k.pos, fx, near);
        break;
    }
    require(k.k < 255, "a strike series of more than 255 strikes");
    ++k.k;
    // The index is already advanced, so this is the wait before the next strike. With 20 ms
    // overshoot and a 500 ms gap the timer becomes 480 when carried and 500 when not.
    const std::int32_t gap = k.k < gaps ? def.gaps_ms[k.k] : 0;
    k.next_ms = c.strike_timer_leftover == state::StrikeLeftover::Carried
                    ? fixed::add(k.next_ms, gap)
                    : gap;
  }
  // Under WithLastStrike the remaining life is ignored; otherwise running out of life ends the
  // series even with strikes left.
  if (c.strike_area_end == state::StrikeAreaEnd::WithLastStrike) return k.k < gaps;
  return k.k < gaps && k.life_ms > 0;
}

bool Stepper::attached(Spell& s) {
  auto& a = std::get<motion::Attached>(s.motion);
  const card::AttachedArea* def = attached_def(cards(), s.card, a.part);
  if (!def) return false;
  const Entities& e = ctx.hit.ents;
  if (e.is_alive(a.parent)) {
    // Once the parent is dead a staying area keeps the last position it was given.
    if (def->follow) a.pos = e.pos[a.parent.index];
  } else if (!def->stay) {
    return false;
  }
  const std::int32_t life_before = a.life_ms;
  while (a.next_ms <= 0 && a.life_ms > 0) {
    apply(s, def->hit, a.pos, clock_of(a.pos, def->life_ms, a.life_ms, def->hit_speed_ms, t));
    // A hit speed of 0 means a single application; the object leaves here without starting its
    // follow-up area.
    if (def->hit_speed_ms == 0) return false;
    a.next_ms = fixed::add(a.next_ms, std::max(def->hit_speed_ms, t));
  }
  a.next_ms = fixed::sub(a.next_ms, t);
  a.life_ms = fixed::sub(a.life_ms, t);
  // Life already spent on entry marks the extra step granted for attraction. Ending here keeps the
  // follow-up area from being queued twice.
  if (life_before <= 0) return false;
  if (a.life_ms > 0) return true;
  if (def->end) {
    auto next = attached_area(cards(), calib().tick_ms, calib().buff_pulse_amount, s.team, s.card,
                              s.level, a.parent, a.pos, *def->end);
    if (next.ok()) out.spells.push_back(std::move(*next));
  }
  return attract_lags(cards(), calib().attract_onset, def->hit);
}

}  // namespace skirmosim::spell
