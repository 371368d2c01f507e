#include "state/validity/entities.hpp"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "card/fastest.hpp"
#include "movement/move16402.hpp"
#include "movement/path16402.hpp"
#include "state/validity/bounds.hpp"
#include "state/validity/entity_checks.hpp"
#include "state/validity/entity_columns.hpp"
#include "state/validity/holds.hpp"
#include "state/validity/levels.hpp"
#include "state/validity/refusal.hpp"

namespace skirmosim::state::validity {

// Named, as the engine's sources are compiled together.
namespace entity_bounds {
namespace {

using fixed::i128;

bool fits32(i128 v) { return v >= I32_MIN && v <= I32_MAX; }

// Every live unit at a level its card has, crown towers at a tower level.
Status check_levels(const BattleCore& s, LevelChecks& levels) {
  for (std::uint32_t i : s.ents.live_indices()) {
    const EntityKind k = s.ents.kind[i];
    const std::int32_t level = s.ents.level[i];
    Status ok = k == EntityKind::KingTower || k == EntityKind::PrincessTower
                    ? levels.tower(level)
                    : levels.card(s.ents.card[i], level);
    if (!ok.ok()) return refuse_as(entity_checks::entry("level", i), ok.error());
  }
  for (std::size_t n = 0; n < s.spawn_queue.size(); ++n) {
    const PendingSpawn& e = s.spawn_queue[n];
    if (auto ok = levels.card(e.card, e.level); !ok.ok()) {
      const Name m = at("spawn_queue", n);
      return refuse_as(m.dot("level"), ok.error());
    }
  }
  return {};
}

// What one tick may add to a unit's clocks, from one pass over the catalogue: to attack_ms, the
// progress of a tick under the fastest hit-speed buff, or the rest of a hit period when a charged
// hit skips its windup; to a stomp clock, a tick's walk under the fastest speed buff; and the
// longest stomp cycle a walk may take off.
struct TickSteps {
  std::int64_t attack = 0, credit = 0, cycle = 0;
};

TickSteps tick_steps(const BattleCore& s) {
  std::int64_t hit_pct = 100, speed_pct = 100, period = 0, cycle = 0;
  for (const BuffDef& d : s.cards().buffs) {
    hit_pct = std::max<std::int64_t>(hit_pct, d.hit_speed_pct);
    speed_pct = std::max<std::int64_t>(speed_pct, d.speed_pct);
  }
  for (const card::CardDef& r : s.cards().rows) {
    period = std::max<std::int64_t>(period, r.hit_speed_ms);
    if (r.stop_movement_after_ms > 0)
      cycle = std::max(cycle, std::int64_t{r.stop_movement_after_ms} + r.wait_ms);
  }
  const std::int64_t t = s.config.calib.tick_ms;
  return {std::max(t * hit_pct / 100, period), t * speed_pct / 100, cycle};
}

std::string pair_text(Vec2 p) {
  std::string out = "(";
  out.append(str(p.x)).append(", ").append(str(p.y)).append(")");
  return out;
}

// A buff slot's pulse as the Status phase runs it, step by step in 32 bits: the countdown, its
// negation, the periods it catches up on and their sum, the amount they multiply and what a heal,
// a building or a crown tower takes of it.
bool pulse_runs(const BuffSlot& b, const BuffDef& d, std::int32_t t) {
  const i128 left = i128{b.pulse_ms} - t;
  if (!fits32(left)) return false;
  if (left > 0) return true;
  const i128 period = std::max(d.hit_frequency_ms, t);
  if (!fits32(-left)) return false;
  const i128 n = -left / period + 1;
  const i128 periods = n * period;
  const i128 a = i128{b.pulse_amount} * n;
  if (!fits32(n) || !fits32(periods) || !fits32(left + periods) || !fits32(a)) return false;
  if (a <= 0) return fits32(-a);
  // A crown share rounds up by 99 hundredths at most.
  const i128 share = a * d.crown_pct;
  return fits32(a * d.building_pct / 100) && fits32(i128{b.crown_amount} * n) &&
         fits32(share / 100) && fits32((share + 99) / 100);
}

}  // namespace
}  // namespace entity_bounds

namespace entity_checks {

using namespace entity_bounds;

// A troop stands on the arena or near it: pushes may carry it a little past an edge. A building
// or a tower stands where it was put, on the arena, and its footprint blocks the grid there; but
// a building a troop becomes stands where the troop was, which a capture roll that held it may
// have carried past an edge.
Status positions(const BattleCore& s) {
  const Entities& e = s.ents;
  const std::int64_t cols = std::int64_t{s.arena().cols} * path16402::CELL;
  const std::int64_t rows = std::int64_t{s.arena().rows} * path16402::CELL;
  const auto far_off = [&](Vec2 p) { return !s.arena().is_near(p.x, p.y); };
  const auto off = [&](std::string_view column, std::uint32_t i, Vec2 p) {
    return refuse(entry(column, i), pair_text(p) + " lies far off the arena");
  };
  for (std::uint32_t i : e.live_indices()) {
    if (far_off(e.pos[i])) return off("pos", i, e.pos[i]);
    // In the native units the grid's occluders are saved in, as the load reads them.
    const Vec2 n = fixed::native(e.pos[i]);
    if (e.kind[i] != EntityKind::Troop && (n.x < 0 || n.y < 0 || n.x > cols || n.y > rows) &&
        (is_crown_tower(e.kind[i]) || !troop_form(s.cards(), e.card[i])))
      return refuse(entry("pos", i),
                    pair_text(e.pos[i]) + " is not on the arena, where a building stands");
    for (const Vec2 p : e.route[i])
      if (far_off(p)) return off("route", i, p);
    if (e.route_goal[i] && far_off(*e.route_goal[i])) return off("route_goal", i, *e.route_goal[i]);
  }
  return {};
}

Status timers(const BattleCore& s) {
  // Countdowns stop at none or a tick below it; this floor leaves any tick room to count on.
  constexpr std::int32_t FLOOR = -(1 << 30);
  const Entities& e = s.ents;
  const std::pair<const char*, const std::vector<std::int32_t>*> countdowns[] = {
      {"attack_ms", &e.attack_ms},     {"attack_load_ms", &e.attack_load_ms},
      {"deploy_ms", &e.deploy_ms},     {"stun_ms", &e.stun_ms},
      {"life_ms", &e.life_ms},         {"mana_ms", &e.mana_ms},
      {"enchant_ms", &e.enchant_ms},   {"parry_ms", &e.parry_ms},
      {"stagger_ms", &e.stagger_ms},   {"special_ms", &e.special_ms},
      {"grounded_ms", &e.grounded_ms}, {"knock_ms", &e.knock_ms},
      {"hide_ms", &e.hide_ms},         {"spawn_ms", &e.spawn_ms}};
  // The cycle adds its step to attack_ms in 32 bits, and a cycle that keeps hitting keeps adding.
  const std::int64_t step = tick_steps(s).attack, attack_top = I32_MAX - step;
  // A load starts at a row's load time, or at what is left of it and a tick when a windup is
  // refunded, and counts down to none.
  std::int64_t load_top = 0;
  for (const card::CardDef& r : s.cards().rows)
    load_top = std::max<std::int64_t>(load_top, r.load_time_ms);
  load_top += std::max(s.config.calib.tick_ms, 0);
  for (std::uint32_t i : e.live_indices()) {
    for (const auto& [name, column] : countdowns)
      if ((*column)[i] < FLOOR)
        return refuse(entry(name, i), str((*column)[i]) + " is below any timer a tick counts down");
    if (e.attack_load_ms[i] < 0 || e.attack_load_ms[i] > load_top)
      return refuse(entry("attack_load_ms", i), str(e.attack_load_ms[i]) +
                                                    " is not between 0 and " + str(load_top) +
                                                    ", the longest load and a tick's refund");
    if (e.attack_ms[i] > attack_top)
      return refuse(entry("attack_ms", i), str(e.attack_ms[i]) +
                                               " leaves no room for a tick's attack step (above " +
                                               str(attack_top) + ")");
    // A step a tick since the unit was made, and one more a dash may set: a clock set back
    // behind the unit's making leaves it one.
    const std::int64_t ran = s.tick >= e.spawn_tick[i] ? std::int64_t{s.tick} - e.spawn_tick[i] : 0;
    if (const i128 most = i128{ran + 1} * step; e.attack_ms[i] > most)
      return refuse(entry("attack_ms", i), str(e.attack_ms[i]) + " is more than " + str(ran + 1) +
                                               " attack steps of " + str(step) +
                                               " ms since the unit was made");
  }
  return {};
}

// Radii are card values; squares of sums of them stay inside 64 bits.
Status radius(const BattleCore& s) {
  constexpr std::int32_t CEILING = 1 << 24;
  const Entities& e = s.ents;
  for (std::uint32_t i : e.live_indices()) {
    if (e.radius[i] < 0 || e.radius[i] > CEILING)
      return refuse(entry("radius", i), str(e.radius[i]) + " is not between 0 and " + str(CEILING));
    // The make and the rebind write the row's own.
    const card::CardDef& d = s.row(e.card[i]);
    if (e.radius[i] != d.collision_radius)
      return refuse(entry("radius", i), str(e.radius[i]) + " is not the radius " +
                                            str(d.collision_radius) + " of its row " + d.name);
  }
  return {};
}

// A speed is written from the unit's row alone (buffs and charges act on it where it is read), so
// no unit is faster than its row, and the row's speed is one the calibration's check let run.
Status speed(const BattleCore& s) {
  const Entities& e = s.ents;
  for (std::uint32_t i : e.live_indices()) {
    const std::int32_t v = e.speed[i];
    if (card::unit_speed_fit(v) != card::SpeedFit::Runs)
      return refuse(entry("speed", i), str(v) + " is faster than a step's arithmetic holds");
    const std::int32_t own = s.row_speed(e.card[i]);
    if (v < std::min(own, 0) || v > std::max(own, 0))
      return refuse(entry("speed", i), str(v) + " is not between 0 and the speed " + str(own) +
                                           " of its row " + s.row(e.card[i]).name);
  }
  return {};
}

// The walk adds its credit to the stomp clock and takes a cycle off it, in 32 bits.
Status stomp_clock(const BattleCore& s) {
  const TickSteps steps = tick_steps(s);
  const std::int64_t top = I32_MAX - steps.credit, floor = I32_MIN + steps.cycle;
  const Entities& e = s.ents;
  for (std::uint32_t i : e.live_indices())
    if (e.stomp_clock[i] > top || e.stomp_clock[i] < floor)
      return refuse(entry("stomp_clock", i),
                    str(e.stomp_clock[i]) + " is not between " + str(floor) + " and " + str(top) +
                        ", where a walk's credit and cycle run in 32 bits");
  return {};
}

// The card a unit came from names the row its path plan and its frame read.
Status source(const BattleCore& s) {
  const Entities& e = s.ents;
  for (std::uint32_t i : e.live_indices())
    if (e.source[i] != card::NO_ROW && e.source[i] >= s.cards().rows.size())
      return refuse(entry("source", i), str(e.source[i]) + " is not a catalogue row");
  return {};
}

Status headings(const BattleCore& s) {
  // A segment's way, scaled to a heading's length over the floor root of its saturated square:
  // a way wider than that root comes out longer, up to a 32-bit component's share. The walk
  // measures along it in 64 bits.
  constexpr std::int32_t SEGMENT = static_cast<std::int32_t>(
      (std::int64_t{1} << 31) * move16402::HEADING / move16402::SAT_COMPONENT);
  // A rider's seat is turned by its mount's heading and divided by 256 in 32 bits.
  constexpr std::int32_t SEAT = 1 << 22;
  const auto outside = [](std::string_view column, std::uint32_t i, Vec2 p, std::int32_t most) {
    return refuse(entry(column, i), pair_text(p) + " has a component beyond " + str(most));
  };
  const auto beyond = [](Vec2 p, std::int32_t most) {
    return p.x < -most || p.x > most || p.y < -most || p.y > most;
  };
  const Entities& e = s.ents;
  for (std::uint32_t i : e.live_indices()) {
    if (beyond(e.facing[i], HEADING)) return outside("facing", i, e.facing[i], HEADING);
    if (beyond(e.seg_dir[i], SEGMENT)) return outside("seg_dir", i, e.seg_dir[i], SEGMENT);
    if (beyond(e.attach_offset[i], SEAT))
      return outside("attach_offset", i, e.attach_offset[i], SEAT);
  }
  return {};
}

// Every slot names a buff row or none; a live unit's slots count down and pulse in 32 bits.
Status buffs(const BattleCore& s) {
  const Entities& e = s.ents;
  const auto& table = s.cards().buffs;
  const std::int32_t t = s.config.calib.tick_ms;
  for (std::size_t k = 0; k < e.buffs.size(); ++k)
    if (const Name m = at("ents.buffs", k); e.buffs[k].id > table.size())
      return refuse(m.dot("id"), str(e.buffs[k].id) + " names no buff row (the table has " +
                                     str(static_cast<std::int64_t>(table.size())) + ")");
  for (std::uint32_t i : e.live_indices()) {
    const auto slots = e.buffs_of(i);
    for (std::size_t k = 0; k < slots.size(); ++k) {
      const BuffSlot& b = slots[k];
      if (b.empty()) continue;
      const Name name = at("ents.buffs", status::BUFF_SLOTS * i + k);
      // The countdown takes a tick off before it looks.
      if (!fits32(i128{b.ms} - t))
        return refuse(name.dot("ms"), str(b.ms) + " is below any timer a tick counts down");
      if (b.pulse_amount != 0 && !pulse_runs(b, table[b.id - 1u], t))
        return refuse(name.dot("pulse_ms"), str(b.pulse_ms) + " with pulse_amount " +
                                                str(b.pulse_amount) +
                                                " makes a pulse past 32 bits");
    }
  }
  return {};
}

// An enchantment counts its carrier's attacks, one a tick at most, in 32 bits.
Status enchant(const BattleCore& s) {
  const Entities& e = s.ents;
  for (std::uint32_t i : e.live_indices()) {
    const auto& en = e.enchant[i];
    if (!en) continue;
    const Name carrier = entry("enchant", i), name = carrier.dot("count");
    if (en->count == std::numeric_limits<std::uint32_t>::max())
      return refuse(name, str(en->count) + " leaves no room for the next attack");
    if (en->count > std::int64_t{s.tick} + 1)
      return refuse(name, str(en->count) + " is more attacks than the " + str(s.tick) +
                              " ticks of the battle hold");
  }
  return {};
}

}  // namespace entity_checks

Status check_entities(const BattleCore& s, LevelChecks& levels) {
  SK_TRY(entity_bounds::check_levels(s, levels));
  // A lifetime's drain carries the hundredths of a hitpoint it has not yet taken.
  for (std::size_t i = 0; i < s.lifetime_acc.size(); ++i)
    if (s.lifetime_acc[i] <= -100 || s.lifetime_acc[i] >= 100)
      return refuse(at("lifetime_acc", i),
                    str(s.lifetime_acc[i]) + " is not the hundredths of one hitpoint");
  // A lifetime starts at its card's and a tick is taken off it until it runs out.
  const Bounds b(s);
  for (std::size_t i = 0; i < s.lifetime_ms.size(); ++i)
    if (const auto& life = s.lifetime_ms[i]) SK_TRY(b.countdown(at("lifetime_ms", i), *life));
  return check_entity_members(s);
}

}  // namespace skirmosim::state::validity
