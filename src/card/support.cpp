/*
 * Writes the support definitions as debug text, one overload per struct. Each overload opens a
 * record under the struct's name and chains its members in declaration order, each labelled with
 * its own name. Members that are optionals, buffs, arrays or vectors go to the same `field` call
 * as plain numbers, so their formatting is decided outside these functions.
 */
#include "card/support.hpp"

#include "core/debug.hpp"

namespace skirmosim::card {

void debug_text(debug::DebugText& t, const HideDef& v) {
  t.record("HideDef").field("hide_time_ms", v.hide_time_ms).field("up_time_ms", v.up_time_ms);
}

void debug_text(debug::DebugText& t, const ReflectDef& v) {
  t.record("ReflectDef")
      .field("damage", v.damage)
      .field("crown_tower_damage", v.crown_tower_damage)
      .field("radius", v.radius)
      .field("buff", v.buff);
}

// All four `delays_ms` entries are written, also those past `group_len`; the defaulted equality
// compares them too, so a difference there shows in the text.
void debug_text(debug::DebugText& t, const ParryDef& v) {
  t.record("ParryDef")
      .field("cooldown_ms", v.cooldown_ms)
      .field("ready_at_deploy", v.ready_at_deploy)
      .field("taken_pct", v.taken_pct)
      .field("reflect_pct", v.reflect_pct)
      .field("self_lock_ms", v.self_lock_ms)
      .field("stun", v.stun)
      .field("delays_ms", v.delays_ms)
      .field("group_len", v.group_len)
      .field("stun_at", v.stun_at)
      .field("reflect_at", v.reflect_at);
}

// The name lists and the row lists the loader fills from outside are both written, so a
// definition's text changes once `per_attacker` or `excluded` is filled.
void debug_text(debug::DebugText& t, const EnchantDef& v) {
  t.record("EnchantDef")
      .field("first_ms", v.first_ms)
      .field("cooldown_ms", v.cooldown_ms)
      .field("max_targets", v.max_targets)
      .field("pick_radius", v.pick_radius)
      .field("buff_radius", v.buff_radius)
      .field("buff_delay_ms", v.buff_delay_ms)
      .field("bolt_speed", v.bolt_speed)
      .field("period", v.period)
      .field("added", v.added)
      .field("added_crown", v.added_crown)
      .field("finish_ms", v.finish_ms)
      .field("multipliers", v.multipliers)
      .field("per_attacker", v.per_attacker)
      .field("excluded_units", v.excluded_units)
      .field("excluded", v.excluded);
}

void debug_text(debug::DebugText& t, const IdleBuffDef& v) {
  t.record("IdleBuffDef")
      .field("own", v.own)
      .field("idle_ms", v.idle_ms)
      .field("area_every_ms", v.area_every_ms);
}

void debug_text(debug::DebugText& t, const ManaDef& v) {
  t.record("ManaDef")
      .field("collect", v.collect)
      .field("on_death", v.on_death)
      .field("on_death_for_opponent", v.on_death_for_opponent);
}

}  // namespace skirmosim::card
