/*
 * Writes the attack records as debug text, each under its type name with its members as labelled
 * values. The larger ones hold others: a RampDef leads to its RampLevel entries, and a ComboDef to
 * its ComboStage entries. Labels are literals kept by hand, so a renamed or added member needs its
 * line changed here too.
 */
#include "card/attack.hpp"

#include "core/debug.hpp"

namespace skirmosim::card {

void debug_text(debug::DebugText& t, const ProjectileDef& v) {
  t.record("ProjectileDef").field("speed", v.speed).field("radius", v.radius);
}

// Also reached from the ability side, since a PowerArrow holds one of these as its `shot`; a label
// changed here changes that text as well.
void debug_text(debug::DebugText& t, const RangeShotDef& v) {
  t.record("RangeShotDef")
      .field("range", v.range)
      .field("reach", v.reach)
      .field("hits_air", v.hits_air)
      .field("hits_ground", v.hits_ground)
      .field("only_enemies", v.only_enemies)
      .field("knockback", v.knockback)
      .field("pingpong_ms", v.pingpong_ms)
      .field("check_collisions", v.check_collisions)
      .field("start_extra", v.start_extra)
      .field("random_delay_ms", v.random_delay_ms);
}

void debug_text(debug::DebugText& t, const CustomShotDef& v) {
  t.record("CustomShotDef")
      .field("speed", v.speed)
      .field("damage", v.damage)
      .field("radius", v.radius)
      .field("hits_air", v.hits_air)
      .field("hits_ground", v.hits_ground)
      .field("crown_pct", v.crown_pct);
}

// The labels start at damage2, and the record's text has no first damage value, so the numbers
// alone do not give the full course of the damage.
void debug_text(debug::DebugText& t, const VariableDamageDef& v) {
  t.record("VariableDamageDef")
      .field("damage2", v.damage2)
      .field("damage3", v.damage3)
      .field("time1_ms", v.time1_ms)
      .field("time2_ms", v.time2_ms);
}

void debug_text(debug::DebugText& t, const SpecialDef& v) {
  t.record("SpecialDef")
      .field("range", v.range)
      .field("min_range", v.min_range)
      .field("load_time_ms", v.load_time_ms)
      .field("projectile_speed", v.projectile_speed)
      .field("drag_margin", v.drag_margin);
}

// Shares several labels with RangeShotDef but lists them itself and does not nest that record, so
// a change to one list does not carry over.
void debug_text(debug::DebugText& t, const SparkDef& v) {
  t.record("SparkDef")
      .field("count", v.count)
      .field("speed", v.speed)
      .field("damage", v.damage)
      .field("crown_pct", v.crown_pct)
      .field("range", v.range)
      .field("reach", v.reach)
      .field("hits_air", v.hits_air)
      .field("hits_ground", v.hits_ground)
      .field("only_enemies", v.only_enemies);
}

void debug_text(debug::DebugText& t, const AttackSelectDef& v) {
  t.record("AttackSelectDef")
      .field("melee_range", v.melee_range)
      .field("ground_only", v.ground_only)
      .field("melee_damage", v.melee_damage);
}

void debug_text(debug::DebugText& t, const ChainHitDef& v) {
  t.record("ChainHitDef").field("count", v.count).field("radius", v.radius);
}

void debug_text(debug::DebugText& t, const ComboStage& v) {
  t.record("ComboStage")
      .field("damage", v.damage)
      .field("pushback", v.pushback)
      .field("pushback_all", v.pushback_all);
}

// `order` and `stages` are passed whole and are not cut to `len` here, so compare them with `len`
// when reading the text.
void debug_text(debug::DebugText& t, const ComboDef& v) {
  t.record("ComboDef").field("order", v.order).field("len", v.len).field("stages", v.stages);
}

// `at` and `until` are passed as stored, without working out the span between them.
void debug_text(debug::DebugText& t, const RampLevel& v) {
  t.record("RampLevel").field("at", v.at).field("until", v.until).field("buff", v.buff);
}

void debug_text(debug::DebugText& t, const RampDef& v) {
  t.record("RampDef").field("grace_ms", v.grace_ms).field("levels", v.levels);
}

}  // namespace skirmosim::card
