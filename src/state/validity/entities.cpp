#include "state/validity/entities.hpp"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "card/fastest.hpp"
#include "state/validity/bounds.hpp"
#include "state/validity/levels.hpp"
#include "state/validity/refusal.hpp"

namespace skirmosim::state::validity {

// Named, as the engine's sources are compiled together.
namespace entity_bounds {
namespace {

using fixed::i128;

bool fits32(i128 v) { return v >= I32_MIN && v <= I32_MAX; }

std::string column_entry(std::string_view column, std::uint32_t slot) {
  std::string out = "ents.";
  out.append(column).append("[").append(std::to_string(slot)).append("]");
  return out;
}

// Every live unit at a level its card has, crown towers at a tower level.
Status check_levels(const BattleState& s, LevelChecks& levels) {
  for (std::uint32_t i : s.ents.live_indices()) {
    const EntityKind k = s.ents.kind[i];
    const std::int32_t level = s.ents.level[i];
    Status ok = k == EntityKind::KingTower || k == EntityKind::PrincessTower
                    ? levels.tower(level)
                    : levels.card(s.ents.card[i], level);
    if (!ok.ok()) return refuse_as("ents.level[" + str(i) + "]", ok.error());
  }
  for (std::size_t n = 0; n < s.spawn_queue.size(); ++n) {
    const PendingSpawn& e = s.spawn_queue[n];
    if (auto ok = levels.card(e.card, e.level); !ok.ok())
      return refuse_as(at("spawn_queue", n) + ".level", ok.error());
  }
  return {};
}

// The counters of the table: creations are counted in 32 bits, and no battle comes near the top.
Status check_counters(const Entities& e) {
  constexpr std::uint32_t COUNTER_CEILING = 1u << 30;
  if (e.creation_counter > COUNTER_CEILING)
    return refuse("ents.creation_counter", str(e.creation_counter) + " is past any battle's");
  for (std::size_t t = 0; t < 2; ++t)
    if (e.team_counter[t] > COUNTER_CEILING)
      return refuse(at("ents.team_counter", t), str(e.team_counter[t]) + " is past any battle's");
  return {};
}

// What one tick may add to a unit's clocks, from one pass over the catalogue: to attack_ms, the
// progress of a tick under the fastest hit-speed buff, or the rest of a hit period when a charged
// hit skips its windup; to a stomp clock, a tick's walk under the fastest speed buff; and the
// longest stomp cycle a walk may take off.
struct TickSteps {
  std::int64_t attack = 0, credit = 0, cycle = 0;
};

TickSteps tick_steps(const BattleState& s) {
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

// The live units' positions, timers, sizes and headings within what the tick arithmetic holds.
Status check_values(const BattleState& s) {
  // Countdowns stop at none or a tick below it; this floor leaves any tick room to count on.
  constexpr std::int32_t TIMER_FLOOR = -(1 << 30);
  // Speeds and radii are card values scaled by levels and buffs, far below this; squares of sums
  // of them stay inside 64 bits.
  constexpr std::int32_t SIZE_CEILING = 1 << 24;
  // The 16402 contact pass takes the dot product of two headings in 32 bits.
  constexpr std::int32_t HEADING_CEILING = 32767;
  // A rider's seat is turned by its mount's heading and divided by 256 in 32 bits.
  constexpr std::int32_t SEAT_CEILING = 1 << 22;
  const Entities& e = s.ents;
  const std::int64_t w = s.arena().width, h = s.arena().height;
  const std::pair<const char*, const std::vector<std::int32_t>*> timers[] = {
      {"attack_ms", &e.attack_ms},     {"attack_load_ms", &e.attack_load_ms},
      {"deploy_ms", &e.deploy_ms},     {"stun_ms", &e.stun_ms},
      {"life_ms", &e.life_ms},         {"mana_ms", &e.mana_ms},
      {"enchant_ms", &e.enchant_ms},   {"parry_ms", &e.parry_ms},
      {"stagger_ms", &e.stagger_ms},   {"special_ms", &e.special_ms},
      {"grounded_ms", &e.grounded_ms}, {"knock_ms", &e.knock_ms},
      {"hide_ms", &e.hide_ms},         {"spawn_ms", &e.spawn_ms}};
  const std::pair<const char*, const std::vector<std::int32_t>*> sizes[] = {{"radius", &e.radius}};
  // A unit stands on the arena or near it: pushes may carry it a little past an edge.
  const auto far_off = [&](Vec2 p) { return p.x < -w || p.y < -h || p.x > 2 * w || p.y > 2 * h; };
  const auto off = [&](std::string_view column, std::uint32_t i, Vec2 p) {
    std::string where = "(";
    where.append(str(p.x)).append(", ").append(str(p.y)).append(") lies far off the arena");
    return refuse(column_entry(column, i), where);
  };
  const auto outside = [&](std::string_view column, std::uint32_t i, Vec2 p, std::int32_t most) {
    std::string why = "(";
    why.append(str(p.x)).append(", ").append(str(p.y)).append(") has a component beyond ");
    return refuse(column_entry(column, i), why.append(str(most)));
  };
  const auto beyond = [](Vec2 p, std::int32_t most) {
    return p.x < -most || p.x > most || p.y < -most || p.y > most;
  };
  // The cycle adds its step to attack_ms in 32 bits, and a cycle that keeps hitting keeps adding.
  const TickSteps steps = tick_steps(s);
  const std::int64_t step = steps.attack, attack_top = I32_MAX - step;
  // The walk adds its credit to the stomp clock and takes a cycle off it, in 32 bits.
  const std::int64_t credit = steps.credit, cycle = steps.cycle;
  const std::int64_t stomp_top = I32_MAX - credit, stomp_floor = I32_MIN + cycle;
  for (std::uint32_t i : e.live_indices()) {
    if (far_off(e.pos[i])) return off("pos", i, e.pos[i]);
    for (const Vec2 p : e.route[i])
      if (far_off(p)) return off("route", i, p);
    if (e.route_goal[i] && far_off(*e.route_goal[i])) return off("route_goal", i, *e.route_goal[i]);
    for (const auto& [name, column] : timers)
      if ((*column)[i] < TIMER_FLOOR)
        return refuse(column_entry(name, i),
                      str((*column)[i]) + " is below any timer a tick counts down");
    if (e.attack_ms[i] > attack_top)
      return refuse(column_entry("attack_ms", i),
                    str(e.attack_ms[i]) + " leaves no room for a tick's attack step (above " +
                        str(attack_top) + ")");
    // A step a tick since the unit was made, and one more a dash may set: a clock set back
    // behind the unit's making leaves it one.
    const std::int64_t ran = s.tick >= e.spawn_tick[i] ? std::int64_t{s.tick} - e.spawn_tick[i] : 0;
    if (const i128 most = i128{ran + 1} * step; e.attack_ms[i] > most)
      return refuse(column_entry("attack_ms", i), str(e.attack_ms[i]) + " is more than " +
                                                      str(ran + 1) + " attack steps of " +
                                                      str(step) + " ms since the unit was made");
    for (const auto& [name, column] : sizes)
      if ((*column)[i] < 0 || (*column)[i] > SIZE_CEILING)
        return refuse(column_entry(name, i),
                      str((*column)[i]) + " is not between 0 and " + str(SIZE_CEILING));
    // A speed is a card's column times the calibration's multiplier, which the calibration's
    // check holds to what a step can take.
    if (card::unit_speed_fit(e.speed[i]) != card::SpeedFit::Runs)
      return refuse(column_entry("speed", i),
                    str(e.speed[i]) + " is faster than a step's arithmetic holds");
    if (e.stomp_clock[i] > stomp_top || e.stomp_clock[i] < stomp_floor)
      return refuse(column_entry("stomp_clock", i),
                    str(e.stomp_clock[i]) + " is not between " + str(stomp_floor) + " and " +
                        str(stomp_top) + ", where a walk's credit and cycle run in 32 bits");
    // The card a unit came from names the row its path plan and its frame read.
    if (e.source[i] != card::NO_ROW && e.source[i] >= s.cards().rows.size())
      return refuse(column_entry("source", i), str(e.source[i]) + " is not a catalogue row");
    if (beyond(e.facing[i], HEADING_CEILING))
      return outside("facing", i, e.facing[i], HEADING_CEILING);
    if (beyond(e.attach_offset[i], SEAT_CEILING))
      return outside("attach_offset", i, e.attach_offset[i], SEAT_CEILING);
  }
  return {};
}

// A buff slot's pulse as the Status phase runs it: the countdown, the periods it catches up on and
// the amount they multiply, each in 32 bits.
bool pulse_runs(const BuffSlot& b, const BuffDef& d, std::int32_t t) {
  const i128 left = i128{b.pulse_ms} - t;
  if (!fits32(left)) return false;
  if (left > 0) return true;
  const i128 period = std::max(d.hit_frequency_ms, t);
  const i128 n = -left / period + 1;
  const i128 a = i128{b.pulse_amount} * n;
  return fits32(n) && fits32(left + n * period) && fits32(a) && fits32(-a) &&
         fits32(i128{b.crown_amount} * n) && fits32(a * d.building_pct / 100);
}

// Every slot names a buff row or none; a live unit's slots count down and pulse in 32 bits.
Status check_buffs(const BattleState& s) {
  const Entities& e = s.ents;
  const auto& table = s.cards().buffs;
  const std::int32_t t = s.config.calib.tick_ms;
  for (std::size_t k = 0; k < e.buffs.size(); ++k)
    if (e.buffs[k].id > table.size())
      return refuse(at("ents.buffs", k) + ".id",
                    str(e.buffs[k].id) + " names no buff row (the table has " +
                        str(static_cast<std::int64_t>(table.size())) + ")");
  for (std::uint32_t i : e.live_indices()) {
    const auto slots = e.buffs_of(i);
    for (std::size_t k = 0; k < slots.size(); ++k) {
      const BuffSlot& b = slots[k];
      if (b.empty()) continue;
      const std::string name = at("ents.buffs", status::BUFF_SLOTS * i + k);
      // The countdown takes a tick off before it looks.
      if (!fits32(i128{b.ms} - t))
        return refuse(name + ".ms", str(b.ms) + " is below any timer a tick counts down");
      if (b.pulse_amount != 0 && !pulse_runs(b, table[b.id - 1u], t))
        return refuse(name + ".pulse_ms", str(b.pulse_ms) + " with pulse_amount " +
                                              str(b.pulse_amount) + " makes a pulse past 32 bits");
    }
  }
  return {};
}

// An enchantment counts its carrier's attacks, one a tick at most, in 32 bits.
Status check_enchants(const BattleState& s) {
  const Entities& e = s.ents;
  for (std::uint32_t i : e.live_indices()) {
    const auto& en = e.enchant[i];
    if (!en) continue;
    const std::string name = column_entry("enchant", i) + ".count";
    if (en->count == std::numeric_limits<std::uint32_t>::max())
      return refuse(name, str(en->count) + " leaves no room for the next attack");
    if (en->count > std::int64_t{s.tick} + 1)
      return refuse(name, str(en->count) + " is more attacks than the " + str(s.tick) +
                              " ticks of the battle hold");
  }
  return {};
}

}  // namespace
}  // namespace entity_bounds

using namespace entity_bounds;

Status check_entities(const BattleState& s, LevelChecks& levels) {
  SK_TRY(check_levels(s, levels));
  SK_TRY(check_counters(s.ents));
  SK_TRY(check_values(s));
  SK_TRY(check_buffs(s));
  return check_enchants(s);
}

}  // namespace skirmosim::state::validity
