/*
 * Walks the compiled-in card table once, keeps the largest speeds, percents and distances found in
 * it, and judges from these maxima whether a given speed can run. any_speed and unit_speed raise
 * the members of one Fastest, fastest caches the result for the life of the program, and
 * unit_speed_fit tests a speed in the worst case against the 32-bit range.
 */
#include "card/fastest.hpp"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "core/embedded.hpp"
#include "core/fault.hpp"
#include "json/reader.hpp"

namespace skirmosim::card {

namespace {

// A missing or non-integer value counts as 0 and so raises no maximum; taking the magnitude makes
// a backward speed count like a forward one.
std::int64_t int_of(const json::Value* v) {
  const auto i = v ? v->as_i64() : std::nullopt;
  return i ? std::abs(*i) : 0;
}

// The speed columns the conversion copies as they stand: "speed", "roll_speed", "weak_speed"
// and the elements of "speeds"; hit speeds and multipliers are times and percents.
void any_speed(const json::Value& v, Fastest& f) {
  for (const json::Member& m : v.members()) {
    const std::string_view k = m.key;
    if (k == "speed" || k == "roll_speed" || k == "weak_speed")
      f.any = std::max(f.any, int_of(&m.value));
    if (k == "speeds")
      for (const json::Value& s : m.value.items()) f.any = std::max(f.any, int_of(&s));
    if (k == "speed_multiplier_raw") f.buff_pct = std::max(f.buff_pct, int_of(&m.value));
    if (k == "pending_speed_multiplier") f.pending_pct = std::max(f.pending_pct, int_of(&m.value));
    if (k == "collision_radius_milli") f.radius = std::max(f.radius, 18 * int_of(&m.value));
    // collision_radius_milli ends this way too: a value of 500 raises both radius and distance to
    // at least 9000.
    if (k.ends_with("_milli")) f.distance = std::max(f.distance, 18 * int_of(&m.value));
    if (k == "charge_speed_multiplier_percent")
      f.charge_pct = std::max(f.charge_pct, int_of(&m.value));
  }
  for (const json::Member& m : v.members()) any_speed(m.value, f);
  for (const json::Value& e : v.items()) any_speed(e, f);
}

// A unit row's speed; a stomping unit walks (stop + wait) / stop of it.
void unit_speed(const json::Value& row, Fastest& f) {
  const std::int64_t speed = int_of(row.get("speed"));
  const std::int64_t stop = int_of(row.get("stop_movement_after_ms"));
  const std::int64_t wait = int_of(row.get("wait_ms"));
  // With speed 60, stop 800 and wait 400 this is 1200 * 60 / 800 = 90; a stop of 0 skips the
  // division.
  f.unit = std::max(f.unit, stop > 0 ? (stop + wait) * speed / stop : speed);
}

}  // namespace

const Fastest& fastest() {
  static const Fastest cell = [] {
    auto table = json::parse(embedded::cards_json());
    require(table.ok(), "the compiled-in card table parses");
    Fastest f;
    any_speed(*table, f);
    for (std::string_view section : {"cards", "towers", "units", "evolutions", "hero_forms"})
      if (const json::Value* rows = table->get(section)) {
        for (const json::Value& row : rows->items()) unit_speed(row, f);
        for (const json::Member& row : rows->members()) unit_speed(row.value, f);
      }
    // A stomping unit can exceed the plain speed columns, so any has to take in the unit maximum
    // as well.
    f.any = std::max(f.any, f.unit);
    return f;
  }();
  return cell;
}

SpeedFit unit_speed_fit(std::int64_t speed) {
  using i128 = __int128;
  const Fastest& f = fastest();
  constexpr i128 TOP = std::numeric_limits<std::int32_t>::max();
  // Widening before the sign change keeps even the lowest 64-bit speed exact. The two percents
  // leave pace 10000 times too large, hence that factor on both sides of the next test.
  const i128 pace = (speed < 0 ? -i128{speed} : i128{speed}) * f.buff_pct * f.charge_pct;
  // With both percents at 100 and a radius of 0, a speed of 1073741823 passes and 1073741824 is
  // too fast.
  if (2 * pace + 3 * i128{f.radius} * 10000 > TOP * 10000) return SpeedFit::TooFast;
  // Comes second, so a negative speed that fails both tests is reported as TooFast.
  if (speed < 0 && pace / 10000 / 18 * f.pending_pct / 100 * 256 > TOP)
    return SpeedFit::TooFastBackward;
  return SpeedFit::Runs;
}

}  // namespace skirmosim::card
