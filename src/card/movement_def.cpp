/*
 * Writes the movement definitions of a card as debug text. Each overload opens a record under the
 * type's name and adds the members in the order the struct declares them. Values go out as stored,
 * with no unit conversion.
 */
#include "card/movement_def.hpp"

#include "core/debug.hpp"

namespace skirmosim::card {

void debug_text(debug::DebugText& t, const ChargeDef& v) {
  t.record("ChargeDef")
      .field("range_raw", v.range_raw)
      .field("damage_special", v.damage_special)
      .field("speed_multiplier_percent", v.speed_multiplier_percent);
}

// The optional members are handed over still wrapped, so a dash without a radius is passed as
// absent, not as 0.
void debug_text(debug::DebugText& t, const DashDef& v) {
  t.record("DashDef")
      .field("damage", v.damage)
      .field("min_range", v.min_range)
      .field("max_range", v.max_range)
      .field("cooldown_ms", v.cooldown_ms)
      .field("radius", v.radius)
      .field("pushback_raw", v.pushback_raw)
      .field("immune_ms", v.immune_ms)
      .field("speed", v.speed)
      .field("constant_time_ms", v.constant_time_ms)
      .field("landing_time_ms", v.landing_time_ms);
}

void debug_text(debug::DebugText& t, const JumpDef& v) {
  t.record("JumpDef").field("speed", v.speed).field("height_raw", v.height_raw);
}

void debug_text(debug::DebugText& t, const AttachDef& v) {
  t.record("AttachDef").field("unit", v.unit).field("number", v.number).field("radius", v.radius);
}

}  // namespace skirmosim::card
