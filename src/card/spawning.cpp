/*
 * Writes the spawning definitions as debug text, one overload per type. Structs become a record
 * with their members in declaration order, and the SpawnerSource enum becomes a bare name. Unit
 * members are written as catalogue row numbers, so the text does not name the unit, and a row not
 * yet resolved shows up as NO_ROW's value.
 */
#include "card/spawning.hpp"

#include "core/debug.hpp"

namespace skirmosim::card {

void debug_text(debug::DebugText& t, SpawnerSource v) {
  switch (v) {
    case SpawnerSource::Columns:
      t.unit("Columns");
      return;
    case SpawnerSource::ActionInterval:
      t.unit("ActionInterval");
      return;
  }
  // Both enumerators return above, so only a value outside the enum gets here. A new enumerator
  // needs its own case or it ends in this fault.
  fault("SpawnerSource out of range");
}

// The defaulted operator== picks up a new member by itself, but this list does not. Add the member
// here as well, or two unequal definitions can give the same text.
void debug_text(debug::DebugText& t, const SpawnerDef& v) {
  t.record("SpawnerDef")
      .field("unit", v.unit)
      .field("number", v.number)
      .field("interval_ms", v.interval_ms)
      .field("start_time_ms", v.start_time_ms)
      .field("pause_time_ms", v.pause_time_ms)
      .field("limit", v.limit)
      .field("radius", v.radius)
      .field("source", v.source)
      .field("to_location", v.to_location)
      .field("emit_deploy_ms", v.emit_deploy_ms)
      .field("below_hp_pct", v.below_hp_pct);
}

void debug_text(debug::DebugText& t, const DeathSpawnDef& v) {
  t.record("DeathSpawnDef")
      .field("unit", v.unit)
      .field("count", v.count)
      .field("radius", v.radius)
      .field("deploy_time_ms", v.deploy_time_ms);
}

void debug_text(debug::DebugText& t, const LifeStateDef& v) {
  t.record("LifeStateDef")
      .field("unit", v.unit)
      .field("number", v.number)
      .field("action_delay_ms", v.action_delay_ms)
      .field("interval_ms", v.interval_ms)
      .field("offset", v.offset)
      .field("offset_angle_deg", v.offset_angle_deg);
}

void debug_text(debug::DebugText& t, const SecondSummonDef& v) {
  t.record("SecondSummonDef").field("unit", v.unit).field("count", v.count);
}

// second_summon is an optional struct and is handed over whole, so its unit and count are not
// flattened into this record.
void debug_text(debug::DebugText& t, const FormationDef& v) {
  t.record("FormationDef")
      .field("summon_radius", v.summon_radius)
      .field("summon_width", v.summon_width)
      .field("summon_deploy_delay_ms", v.summon_deploy_delay_ms)
      .field("summon_deploy_delay_second_ms", v.summon_deploy_delay_second_ms)
      .field("spawn_radius", v.spawn_radius)
      .field("spawn_angle_shift_deg", v.spawn_angle_shift_deg)
      .field("second_summon", v.second_summon)
      .field("spawn_max_angle_deg", v.spawn_max_angle_deg);
}

// morph is passed as an optional row; absent means the unit travels as itself.
void debug_text(debug::DebugText& t, const SpawnPathfindDef& v) {
  t.record("SpawnPathfindDef").field("speed", v.speed).field("morph", v.morph);
}

void debug_text(debug::DebugText& t, const TransformDef& v) {
  t.record("TransformDef")
      .field("pct", v.pct)
      .field("unit", v.unit)
      .field("reset_target", v.reset_target)
      .field("delay_ms", v.delay_ms);
}

}  // namespace skirmosim::card
