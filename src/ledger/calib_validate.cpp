#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "card/fastest.hpp"
#include "core/arena.hpp"
#include "core/fixed.hpp"
#include "ledger/calib.hpp"

namespace skirmosim::state {

namespace {

// Variant names, as the refusal names them (not the ledger texts).
constexpr std::string_view KNOCK_LAW_NAMES[] = {"Client16402", "FixedDistance"};
constexpr std::string_view KNOCK_STACKING_NAMES[] = {"VectorSum", "FirstWinsWhileActive"};

// The post-kill wait is counted in 16 bits, ticks minus one.
constexpr std::int32_t POST_KILL_WAIT_CEILING = 32768;

using fixed::i128;
constexpr i128 WIDE_I32_MAX = std::numeric_limits<std::int32_t>::max();
constexpr i128 WIDE_I32_MIN = std::numeric_limits<std::int32_t>::min();
constexpr i128 WIDE_I64_MAX = std::numeric_limits<std::int64_t>::max();
constexpr i128 WIDE_I64_MIN = std::numeric_limits<std::int64_t>::min();

std::string wide_text(i128 v) {
  const bool minus = v < 0;
  std::string out;
  for (i128 m = minus ? -v : v; out.empty() || m != 0; m /= 10)
    out.insert(out.begin(), static_cast<char>('0' + static_cast<int>(m % 10)));
  return minus ? "-" + out : out;
}

Status within(std::string_view name, std::int64_t v, std::int64_t lo, std::int64_t hi,
              std::string_view what) {
  if (v >= lo && v <= hi) return {};
  return err(std::string(name) + " = " + std::to_string(v) + " is not " + std::string(what) + " (" +
             std::to_string(lo) + "..=" + std::to_string(hi) + ")");
}

Status cannot_run(std::string_view name, std::int64_t v, std::string_view why) {
  return err(std::string(name) + " = " + std::to_string(v) + " cannot run: " + std::string(why));
}

constexpr std::string_view COSTS = "pathfinding.PATHFINDING_COSTS.value.";
constexpr std::string_view DIAGONAL = "pathfinding.DIAGONAL_COST_RATIO.value.";

// The grid searches' sums. A searched cell's g adds one step for each cell on its chain of
// parents, at most every other cell of the grid, a step costing 14 x its price (a diagonal);
// its key adds the weighted heuristic, at most the far corner's 10 x 63 + 4 x 35 = 770 x the
// weight on the 36 x 64 grid. Both in 32 bits: 14 x 2303 x price + 770 x |weight| <= 2^31 - 1,
// a price near 66,600 at the shipped weight. The diagonal search prices a step price x num / den
// and its heuristic weight x num / den, each held in 32 bits.
Status path_sums(const Calib& c) {
  static const std::pair<std::int32_t, std::int32_t> grid = [] {
    const Arena a = Arena::shipped();
    return std::pair{a.cols, a.rows};
  }();
  const auto [cols, rows] = grid;
  const i128 steps = i128{cols} * rows - 1;
  const i128 far = i128{10} * (std::max(cols, rows) - 1) + i128{4} * (std::min(cols, rows) - 1);
  const std::pair<std::string_view, std::int32_t> prices[] = {{"default", c.path_cost_default},
                                                              {"road", c.path_cost_road},
                                                              {"blocked", c.path_cost_blocked},
                                                              {"water", c.path_cost_water},
                                                              {"building", c.path_cost_building}};
  // The dearest price by magnitude, a negative one paying back as much.
  std::string_view dearest_member = "default";
  std::int32_t dearest_price = 0;
  i128 dearest = 0;
  for (const auto& [member, price] : prices) {
    const i128 a = price < 0 ? -i128{price} : i128{price};
    if (a > dearest) dearest_member = member, dearest_price = price, dearest = a;
  }
  const i128 weight =
      c.path_cost_heuristic < 0 ? -i128{c.path_cost_heuristic} : i128{c.path_cost_heuristic};
  const i128 g = 14 * steps * dearest, h = far * weight;
  if (g + h > WIDE_I32_MAX) {
    const bool by_weight = h > g;
    return cannot_run(std::string(COSTS).append(by_weight ? "defaultheuristic" : dearest_member),
                      by_weight ? c.path_cost_heuristic : dearest_price,
                      "a path search's sums, 14 x " + wide_text(steps) + " x " +
                          wide_text(dearest) + " + " + wide_text(far) + " x " + wide_text(weight) +
                          ", pass the 32-bit range");
  }
  const auto diagonal = [&](i128 v) { return v * c.diag_num / c.diag_den; };
  const i128 step = std::max(diagonal(dearest), diagonal(weight));
  if (step > WIDE_I32_MAX)
    return cannot_run(std::string(DIAGONAL).append("num"), c.diag_num,
                      "a diagonal step, " + wide_text(std::max(dearest, weight)) + " x " +
                          std::to_string(c.diag_num) + " / " + std::to_string(c.diag_den) +
                          ", passes the 32-bit range");
  return {};
}

// Speeds are a card's column times the multiplier, in 32 bits: a unit's within what its steps
// take, a shot's (and a roll's, a hop's, a throw's) as it is held while it flies.
Status speed_products(const Calib& c) {
  const card::Fastest& f = card::fastest();
  const auto magnitude = [](std::int64_t v) { return v < 0 ? -i128{v} : i128{v}; };
  const std::int64_t fastest = f.unit * std::int64_t{c.speed_to_subtiles_per_tick};
  const card::SpeedFit fit = card::unit_speed_fit(fastest);
  if (fit != card::SpeedFit::Runs) {
    if (fit == card::SpeedFit::TooFast)
      return cannot_run("time.SPEED_TO_SUBTILES_PER_TICK", c.speed_to_subtiles_per_tick,
                        "the fastest unit, " + std::to_string(f.unit) + " x the multiplier x " +
                            std::to_string(f.buff_pct) + "% buffed x " +
                            std::to_string(f.charge_pct) +
                            "% charging, twice over and three radii of " +
                            std::to_string(f.radius) + " added, passes the 32-bit range");
    const i128 backward =
        magnitude(fastest) * f.buff_pct * f.charge_pct / 10000 / 18 * f.pending_pct / 100;
    return cannot_run("time.SPEED_TO_SUBTILES_PER_TICK", c.speed_to_subtiles_per_tick,
                      "the fastest unit walks backward " + wide_text(backward) +
                          " native units a tick, whose 256-long step passes the 32-bit range");
  }
  if (f.any * magnitude(c.projectile_speed_to_subtiles_per_tick) > WIDE_I32_MAX)
    return cannot_run("time.PROJECTILE_SPEED_TO_SUBTILES_PER_TICK",
                      c.projectile_speed_to_subtiles_per_tick,
                      "the fastest speed column, " + std::to_string(f.any) +
                          " x the multiplier, passes the 32-bit range");
  return {};
}

// A reach is a card's distance plus the radii of the two units, each at most the table's widest
// distance column, and the extensions the targeting adds to it, summed in 32 bits.
Status reach_sums(const Calib& c) {
  const std::pair<std::string_view, std::int32_t> extensions[] = {
      {"targeting.EXTRA_SIGHT_RANGE_TO_CROWN_TOWERS", c.extra_sight_range_to_crown_towers},
      {"targeting.EXTRA_SIGHT_RANGE_TO_BUILDING", c.extra_sight_range_to_building},
      {"targeting.LOGIC_RANGE_EXTENSION_TO_KEEP_TARGET", c.range_extension_to_keep_target},
      {"targeting.LOGIC_CANCEL_HIT_FROM_LONG_DISTANCE_RANGE",
       c.cancel_hit_from_long_distance_range}};
  const i128 widest = card::fastest().distance;
  i128 sum = 3 * widest;
  std::pair<std::string_view, std::int32_t> longest = extensions[0];
  for (const auto& e : extensions) {
    const i128 a = e.second < 0 ? -i128{e.second} : i128{e.second};
    sum += a;
    if (a > (longest.second < 0 ? -i128{longest.second} : i128{longest.second})) longest = e;
  }
  if (sum <= WIDE_I32_MAX) return {};
  return cannot_run(longest.first, longest.second,
                    "a reach, three distances of up to " + wide_text(widest) +
                        " subtiles and the four extensions, " + wide_text(sum) +
                        " in all, passes the 32-bit range");
}

// The hand refill: a play sets the countdown to the period plus a tick, in 32 bits, so a period
// within a tick of the top cannot run. A draw sets it to the period and each tick takes a tick
// off it, stopping at none, taken wide: any period below runs, the most negative too.
Status refill_sums(const Calib& c) {
  constexpr std::string_view NAMES[] = {"match.HAND_REFILL_MS_1X", "match.HAND_REFILL_MS_2X",
                                        "match.HAND_REFILL_MS_3X"};
  for (std::size_t k = 0; k < c.hand_refill_ms.size(); ++k) {
    const i128 period = c.hand_refill_ms[k];
    if (period + c.tick_ms > WIDE_I32_MAX)
      return cannot_run(NAMES[k], c.hand_refill_ms[k],
                        "the refill countdown, " + wide_text(period) + " ms and a " +
                            std::to_string(c.tick_ms) + " ms tick, passes the 32-bit range");
  }
  return {};
}

// Elixir is counted in 64 bits, in units that both regeneration periods divide (their least
// common multiple, below 2^62). A scripted start of up to the cap in thousandths is taken times
// the unit, and each tick adds one regeneration rate, tick x cap x unit / period, to at most the
// larger of the cap and the start. A negative cap has no floor to stop at: its rate drains a side
// on every tick the clock can count.
Status elixir_sums(const Calib& c) {
  const auto gcd = [](i128 a, i128 b) {
    while (b != 0) a = std::exchange(b, a % b);
    return a;
  };
  const i128 r1 = c.mana_regen_ms_1x, r2 = c.mana_regen_ms_2x;
  const i128 unit = r1 / gcd(r1, r2) * r2;
  const i128 full = i128{c.tick_ms} * c.max_mana;
  i128 rate = std::max(full * (unit / r1), full * (unit / r2));
  // The triple rate divides the whole product by its period.
  const i128 triple = c.mana_regen_ms_3x > 0 ? full * unit : 0;
  if (c.mana_regen_ms_3x > 0) rate = std::max(rate, triple / c.mana_regen_ms_3x);
  // A collector paced by the elixir rate is paid a tick times the rate, over the single rate.
  const i128 paced = c.production_rate == ProductionRate::ScaledWithElixirRate
                         ? i128{c.tick_ms} * std::max(full * (unit / r1), full * (unit / r2))
                         : 0;
  // A negative start is taken times the unit too.
  const i128 held =
      std::max<i128>(c.max_mana, c.start_mana < 0 ? -i128{c.start_mana} : c.start_mana) * unit;
  const bool by_start = held > i128{c.max_mana} * unit;
  const std::string name = by_start ? "match.START_MANA" : "match.MAX_MANA";
  const std::int32_t v = by_start ? c.start_mana : c.max_mana;
  if (c.max_mana < 0) {
    const i128 drain = -std::min({full * (unit / r1), full * (unit / r2),
                                  c.mana_regen_ms_3x > 0 ? triple / c.mana_regen_ms_3x : 0});
    constexpr i128 TICKS = i128{1} << 32;
    if (held + drain * TICKS > WIDE_I64_MAX)
      return cannot_run("match.MAX_MANA", c.max_mana,
                        "a negative cap drains " + wide_text(drain) +
                            " elixir units a tick, which the clock's 2^32 ticks take past the "
                            "64-bit range");
    // Counted in units, and stated by the frame in thousandths, in 64 bits: the lowest a side
    // reaches, from below none at its start or cap, stays within them both.
    const i128 lowest = std::min<i128>({0, c.start_mana, c.max_mana}) * unit - drain * TICKS;
    if (lowest < WIDE_I64_MIN || lowest * 1000 / unit < WIDE_I64_MIN)
      return cannot_run("match.MAX_MANA", c.max_mana,
                        "a negative cap drains " + wide_text(drain) +
                            " elixir units a tick, which the clock's 2^32 ticks take to " +
                            wide_text(lowest) + " units, " + wide_text(lowest * 1000 / unit) +
                            " thousandths of elixir, past the 64-bit range");
    return {};
  }
  if (i128{c.max_mana} * 1000 * unit > WIDE_I64_MAX || held + rate > WIDE_I64_MAX ||
      triple > WIDE_I64_MAX || paced > WIDE_I64_MAX)
    return cannot_run(name, v,
                      "elixir of " + std::to_string(v) + " in units of " + wide_text(unit) +
                          " (the regeneration periods' common multiple), with a rate of " +
                          wide_text(rate) + " a tick, passes the 64-bit range");
  return {};
}

// A rolling knock from its contact point reaches the contact radius past the unit's own, R, in
// 32 bits: the ladder's source lies u.y / 18 - s x (R / 18 + radius) along y, for a unit up to
// twice the arena's height in native units; the fixed-distance knock runs along
// (u.x - centre x, s x (18 x radius + R)), whose square, times 65,536 for its scaling, stays in
// 64 bits for two points near the arena (three widths apart along x). Read under that direction
// alone.
Status rolling_contact(const Calib& c) {
  if (c.knock_direction_rolling != RollDirection::RadialFromContactPoint) return {};
  static const std::pair<i128, i128> arena = [] {
    const Arena a = Arena::shipped();
    return std::pair{i128{a.width}, i128{a.height}};
  }();
  const i128 widest = card::fastest().radius;
  i128 lo = 0, hi = 0;
  if (c.knock_law == KnockLaw::Client16402) {
    const i128 room = WIDE_I32_MAX - 2 * (arena.second / fixed::SUBTILE_PER_MILLITILE);
    lo = -room;
    hi = room - widest / fixed::SUBTILE_PER_MILLITILE;
  } else {
    const i128 across = 3 * arena.first;
    const i128 room =
        fixed::isqrt(static_cast<std::int64_t>((WIDE_I64_MAX >> 16) - across * across));
    lo = -(room / fixed::SUBTILE_PER_MILLITILE);
    hi = (room - widest) / fixed::SUBTILE_PER_MILLITILE;
  }
  const i128 v = c.knock_rolling_contact_radius;
  if (v >= lo && v <= hi) return {};
  return cannot_run("knockback.ROLLING_CONTACT_RADIUS", c.knock_rolling_contact_radius,
                    "a rolling knock from its contact point, past a unit's radius of up to " +
                        wide_text(widest) + " subtiles, leaves the range its push is taken in; " +
                        wide_text(lo) + " to " + wide_text(hi) + " runs");
}

// Values outside input may set that the tick adds up: each within the range its arithmetic
// holds.
Status ranges(const Calib& c) {
  if (Status s = within("combat.POST_KILL_RETARGET_WAIT.value.ticks", c.post_kill_wait_ticks,
                        INT32_MIN, POST_KILL_WAIT_CEILING, "a wait in ticks");
      !s.ok())
    return s;
  // A hiding building's countdown is the wait in milliseconds.
  const std::int64_t wait_ms = std::int64_t{std::max(c.post_kill_wait_ticks, 1)} * c.tick_ms;
  if (wait_ms > INT32_MAX)
    return err("combat.POST_KILL_RETARGET_WAIT.value.ticks = " +
               std::to_string(c.post_kill_wait_ticks) + " is not a wait in ticks (times " +
               "time.TICK_MS = " + std::to_string(c.tick_ms) + " it passes the 32-bit range)");
  if (Status s = speed_products(c); !s.ok()) return s;
  if (Status s = reach_sums(c); !s.ok()) return s;
  if (Status s = path_sums(c); !s.ok()) return s;
  if (Status s = refill_sums(c); !s.ok()) return s;
  if (Status s = rolling_contact(c); !s.ok()) return s;
  return elixir_sums(c);
}

}  // namespace

Status Calib::validate() const {
  if (tower_ladder_cap_level < 1)
    return err("combat.TOWER_HITPOINT_LADDER.value.cap_level = " +
               std::to_string(tower_ladder_cap_level) + " is not a tower level");

  // Each displacement law runs with exactly one stacking law: the one at the other position.
  const auto law = static_cast<std::size_t>(knock_law);
  const auto stacking = static_cast<std::size_t>(knock_stacking);
  if (law == stacking)
    return err("knockback.STACKING = " + std::string(KNOCK_STACKING_NAMES[stacking]) +
               " has no engine implementation under knockback.DISPLACEMENT_LAW = " +
               std::string(KNOCK_LAW_NAMES[law]));

  const bool credit = attack_cycle == AttackCycle::ProgressCredit;
  if (variable_damage == VariableDamage::AttackProgressStages && !credit)
    return err(
        "combat.VARIABLE_DAMAGE = client16402_attack_progress_stages has no engine implementation "
        "under combat.ATTACK_CYCLE other than progress_credit");
  if (load_first_hit == LoadFirstHit::LoadTimeFromDeployEnd && !credit)
    return err(
        "combat.LOAD_FIRST_HIT = load_time_from_deploy_end has no engine implementation under "
        "combat.ATTACK_CYCLE other than progress_credit");
  if (attack_pushback == AttackPushback::LadderAwayFromTarget) {
    if (knock_law != KnockLaw::Client16402)
      return err(
          "knockback.ATTACK_PUSHBACK = ladder_away_from_target has no engine implementation "
          "under knockback.DISPLACEMENT_LAW other than client16402");
    if (!credit)
      return err(
          "knockback.ATTACK_PUSHBACK = ladder_away_from_target has no engine implementation "
          "under combat.ATTACK_CYCLE other than progress_credit");
  }

  if (projectile_speed_to_subtiles_per_tick <= 0 || knock_duration_ms < 0 ||
      max_pushback_length <= 0)
    return err(
        "calibration.json: non-positive projectile speed / pushback cap or negative knockback "
        "duration");
  if (tick_ms <= 0 || mana_regen_ms_1x <= 0 || mana_regen_ms_2x <= 0 ||
      (repath_interval_ticks && *repath_interval_ticks <= 0))
    return err("calibration.json: non-positive tick / regen / repath value");
  if (path_cost_default <= 0 || path_cost_road <= 0 || path_cost_water <= 0 || diag_num <= 0 ||
      diag_den <= 0)
    return err("calibration.json: non-positive pathfinding cost or diagonal ratio");
  return ranges(*this);
}

}  // namespace skirmosim::state
