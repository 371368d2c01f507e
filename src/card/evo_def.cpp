/*
 * Writes the evolution blocks as debug text, one overload per struct. Each overload opens a record
 * under the struct's name and chains one field call per member, in the order the header declares
 * them. EvoDef is the outermost record: it hands its blocks to field whole, as BarrageDef does
 * with its bombs, and does not spell out their members itself. Equality picks up a new struct
 * member by itself, but this text does not: the member needs a field call here as well.
 */
#include "card/evo_def.hpp"

#include "core/debug.hpp"

namespace skirmosim::card {

// Covers one entry of BarrageDef::bombs. The labels are literals, so renaming a member in the
// header leaves the text as it was until the label is edited too.
void debug_text(debug::DebugText& t, const BarrageBomb& v) {
  t.record("BarrageBomb").field("x", v.x).field("ahead", v.ahead).field("life_ms", v.life_ms);
}

// The bombs go over as a whole vector in stored order, the same order that counts when two
// barrages are compared.
void debug_text(debug::DebugText& t, const BarrageDef& v) {
  t.record("BarrageDef")
      .field("bombs", v.bombs)
      .field("shot", v.shot)
      .field("crown_damage", v.crown_damage);
}

void debug_text(debug::DebugText& t, const DuplicationDef& v) {
  t.record("DuplicationDef")
      .field("group_max", v.group_max)
      .field("hits_per_copy", v.hits_per_copy)
      .field("alive_required", v.alive_required);
}

// Label and member are paired by hand. Most members share one integer type, so a swap such as min
// with v.max would still compile and show wrong numbers.
void debug_text(debug::DebugText& t, const SnipeDef& v) {
  t.record("SnipeDef")
      .field("ammo", v.ammo)
      .field("min", v.min)
      .field("max", v.max)
      .field("clip", v.clip)
      .field("locked_clip", v.locked_clip)
      .field("skip_pending", v.skip_pending)
      .field("skip_towers", v.skip_towers)
      .field("reach", v.reach)
      .field("speed", v.speed)
      .field("damage", v.damage)
      .field("crown_pct", v.crown_pct);
}

// Several labels, such as min, speed and crown_pct, are the same as in SnipeDef; the record name
// tells the two apart.
void debug_text(debug::DebugText& t, const SpearDef& v) {
  t.record("SpearDef")
      .field("min", v.min)
      .field("max", v.max)
      .field("start_radius", v.start_radius)
      .field("speed", v.speed)
      .field("damage", v.damage)
      .field("crown_pct", v.crown_pct)
      .field("cooldown_ms", v.cooldown_ms)
      .field("trail_first_ms", v.trail_first_ms)
      .field("trail_every_ms", v.trail_every_ms);
}

void debug_text(debug::DebugText& t, const RamPushDef& v) {
  t.record("RamPushDef")
      .field("delay_ms", v.delay_ms)
      .field("radius", v.radius)
      .field("offset", v.offset)
      .field("strength", v.strength)
      .field("damage", v.damage);
}

// Keeps the extra level of the struct: the numbers belong to the RamPushDef under push and are not
// flattened into RamDef.
void debug_text(debug::DebugText& t, const RamDef& v) { t.record("RamDef").field("push", v.push); }

// apply is handed over whole, so a change inside BuffApply needs no edit here.
void debug_text(debug::DebugText& t, const HitRageDef& v) {
  t.record("HitRageDef").field("hits", v.hits).field("apply", v.apply);
}

// Both arrays go over with their full fixed length, four damages and three bounds, so entries left
// at 0 are included and resizing an array needs no edit here.
void debug_text(debug::DebugText& t, const StagesDef& v) {
  t.record("StagesDef")
      .field("damages", v.damages)
      .field("below", v.below)
      .field("cap", v.cap)
      .field("decay_ms", v.decay_ms);
}

void debug_text(debug::DebugText& t, const ShotSpawnDef& v) {
  t.record("ShotSpawnDef").field("unit", v.unit).field("deploy_ms", v.deploy_ms);
}

void debug_text(debug::DebugText& t, const BounceDef& v) {
  t.record("BounceDef").field("count", v.count).field("range", v.range);
}

void debug_text(debug::DebugText& t, const AxeDef& v) {
  t.record("AxeDef")
      .field("strong_damage", v.strong_damage)
      .field("strong_range", v.strong_range)
      .field("push", v.push);
}

// buff is optional and is passed as it is; dereferencing it here would be undefined when it is
// empty. The field call is made in both cases.
void debug_text(debug::DebugText& t, const FreezeVolleyDef& v) {
  t.record("FreezeVolleyDef")
      .field("every", v.every)
      .field("freeze", v.freeze)
      .field("buff", v.buff)
      .field("area", v.area);
}

void debug_text(debug::DebugText& t, const NetDef& v) {
  t.record("NetDef")
      .field("range", v.range)
      .field("cooldown_ms", v.cooldown_ms)
      .field("initial_ms", v.initial_ms)
      .field("cast_ms", v.cast_ms)
      .field("start_extra", v.start_extra)
      .field("speed", v.speed)
      .field("snare", v.snare);
}

// checks and damages are arrays of three each, yet stand apart because the text keeps the header's
// order, with the timing and target members between them.
void debug_text(debug::DebugText& t, const DartPoisonDef& v) {
  t.record("DartPoisonDef")
      .field("checks", v.checks)
      .field("interval_ms", v.interval_ms)
      .field("tower_ms", v.tower_ms)
      .field("radius", v.radius)
      .field("first_ms", v.first_ms)
      .field("hits_air", v.hits_air)
      .field("hits_ground", v.hits_ground)
      .field("delay_ms", v.delay_ms)
      .field("damages", v.damages)
      .field("crown_pct", v.crown_pct);
}

void debug_text(debug::DebugText& t, const EvoChainDef& v) {
  t.record("EvoChainDef")
      .field("remember", v.remember)
      .field("range", v.range)
      .field("strong", v.strong)
      .field("towers_until", v.towers_until)
      .field("weak_damage", v.weak_damage)
      .field("weak_speed", v.weak_speed)
      .field("invisible", v.invisible);
}

void debug_text(debug::DebugText& t, const FarShotDef& v) {
  t.record("FarShotDef").field("range", v.range).field("damage", v.damage);
}

void debug_text(debug::DebugText& t, const UppercutDef& v) {
  t.record("UppercutDef")
      .field("every", v.every)
      .field("push", v.push)
      .field("root_delay_ms", v.root_delay_ms)
      .field("root_ms", v.root_ms);
}

// below has two entries and buffs three, so the two lists differ in length by one even for a
// default block.
void debug_text(debug::DebugText& t, const KillHealDef& v) {
  t.record("KillHealDef").field("level", v.level).field("below", v.below).field("buffs", v.buffs);
}

// enemy and ally have the same type, BuffApply, so the label is what tells the two buffs apart.
void debug_text(debug::DebugText& t, const WindDef& v) {
  t.record("WindDef")
      .field("ahead", v.ahead)
      .field("half_w", v.half_w)
      .field("half_h", v.half_h)
      .field("life_ms", v.life_ms)
      .field("hit_speed_ms", v.hit_speed_ms)
      .field("stay_ms", v.stay_ms)
      .field("enemy", v.enemy)
      .field("ally", v.ally);
}

void debug_text(debug::DebugText& t, const RingDef& v) {
  t.record("RingDef")
      .field("on_start", v.on_start)
      .field("min_radius", v.min_radius)
      .field("max_radius", v.max_radius)
      .field("life_ms", v.life_ms)
      .field("hits_air", v.hits_air)
      .field("hits_ground", v.hits_ground)
      .field("damage", v.damage)
      .field("crown_hit", v.crown_hit)
      .field("stop", v.stop);
}

void debug_text(debug::DebugText& t, const AttackAreaDef& v) {
  t.record("AttackAreaDef").field("area", v.area).field("self_buff", v.self_buff);
}

void debug_text(debug::DebugText& t, const FireworksDef& v) {
  t.record("FireworksDef").field("big", v.big).field("small", v.small);
}

// Serves the waves member of SoulDrainDef, the one block that holds a WitchWaves.
void debug_text(debug::DebugText& t, const WitchWaves& v) {
  t.record("WitchWaves")
      .field("first_ms", v.first_ms)
      .field("every_ms", v.every_ms)
      .field("count", v.count);
}

void debug_text(debug::DebugText& t, const SoulDrainDef& v) {
  t.record("SoulDrainDef")
      .field("flight_ms", v.flight_ms)
      .field("heal", v.heal)
      .field("waves", v.waves);
}

void debug_text(debug::DebugText& t, const CageDef& v) {
  t.record("CageDef")
      .field("reach", v.reach)
      .field("grab_delay_ms", v.grab_delay_ms)
      .field("pause_ms", v.pause_ms)
      .field("damage", v.damage)
      .field("hit_ms", v.hit_ms)
      .field("cooldown_ms", v.cooldown_ms)
      .field("hide", v.hide);
}

// spirit is passed as the stored 16-bit number; no card table is consulted, so an unset one goes
// over as the value of NO_ROW.
void debug_text(debug::DebugText& t, const FurnaceDef& v) {
  t.record("FurnaceDef")
      .field("spirit", v.spirit)
      .field("move_ms", v.move_ms)
      .field("delay_ms", v.delay_ms)
      .field("quick_after_ms", v.quick_after_ms)
      .field("quick_ms", v.quick_ms)
      .field("launch_ms", v.launch_ms)
      .field("side_x", v.side_x)
      .field("back_y", v.back_y);
}

// waves is an array of two arrays of two and goes over whole, in stored order.
void debug_text(debug::DebugText& t, const DrillDef& v) {
  t.record("DrillDef")
      .field("thresholds", v.thresholds)
      .field("waves", v.waves)
      .field("hide_ms", v.hide_ms)
      .field("goblin", v.goblin)
      .field("goblin_deploy_ms", v.goblin_deploy_ms)
      .field("spawn_ms", v.spawn_ms);
}

void debug_text(debug::DebugText& t, const ArmyDef& v) {
  t.record("ArmyDef")
      .field("general", v.general)
      .field("general_offset_x", v.general_offset_x)
      .field("general_offset_y", v.general_offset_y)
      .field("spectral", v.spectral)
      .field("spectral_buff", v.spectral_buff);
}

void debug_text(debug::DebugText& t, const BarrelDef& v) {
  t.record("BarrelDef")
      .field("at_hp_pct", v.at_hp_pct)
      .field("extra", v.extra)
      .field("extra_offset_x", v.extra_offset_x)
      .field("extra_offset_y", v.extra_offset_y)
      .field("death_offset_x", v.death_offset_x)
      .field("death_offset_y", v.death_offset_y);
}

void debug_text(debug::DebugText& t, const FallDef& v) {
  t.record("FallDef")
      .field("at_hp_pct", v.at_hp_pct)
      .field("on_attack", v.on_attack)
      .field("transition_ms", v.transition_ms)
      .field("grounded", v.grounded)
      .field("landing", v.landing)
      .field("reset_path_ms", v.reset_path_ms);
}

// pair is a fixed array of two units, so both are passed even if one was left at its defaults.
void debug_text(debug::DebugText& t, const GhostDef& v) {
  t.record("GhostDef")
      .field("distance", v.distance)
      .field("pair", v.pair)
      .field("strike_delay_ms", v.strike_delay_ms)
      .field("strike", v.strike);
}

void debug_text(debug::DebugText& t, const RageGhostDef& v) {
  t.record("RageGhostDef")
      .field("ghost", v.ghost)
      .field("buff", v.buff)
      .field("life_ms", v.life_ms)
      .field("radius", v.radius)
      .field("pulse_ms", v.pulse_ms)
      .field("area_ms", v.area_ms)
      .field("buff_time_ms", v.buff_time_ms);
}

// A field call is made for each block, present or not, so the sequence of labels does not depend
// on which mechanics the row runs. Skipping the empty optionals here would make that sequence
// differ between rows. base, mirror and cloned_as are passed as stored numbers, without looking up
// a row.
void debug_text(debug::DebugText& t, const EvoDef& v) {
  t.record("EvoDef")
      .field("base", v.base)
      .field("cycles", v.cycles)
      .field("barrage", v.barrage)
      .field("duplication", v.duplication)
      .field("snipe", v.snipe)
      .field("spear", v.spear)
      .field("ram", v.ram)
      .field("hit_rage", v.hit_rage)
      .field("stages", v.stages)
      .field("wind", v.wind)
      .field("ghost", v.ghost)
      .field("army", v.army)
      .field("barrel", v.barrel)
      .field("shot_spawn", v.shot_spawn)
      .field("fall", v.fall)
      .field("first_hit", v.first_hit)
      .field("ring", v.ring)
      .field("shield_blast", v.shield_blast)
      .field("bounce", v.bounce)
      .field("attack_area", v.attack_area)
      .field("impact_area", v.impact_area)
      .field("fireworks", v.fireworks)
      .field("soul_drain", v.soul_drain)
      .field("death_on_kill_only", v.death_on_kill_only)
      .field("cage", v.cage)
      .field("axe", v.axe)
      .field("freeze_volley", v.freeze_volley)
      .field("net", v.net)
      .field("dart_poison", v.dart_poison)
      .field("furnace", v.furnace)
      .field("chain", v.chain)
      .field("drill", v.drill)
      .field("rage_ghost", v.rage_ghost)
      .field("mirror", v.mirror)
      .field("far_shot", v.far_shot)
      .field("uppercut", v.uppercut)
      .field("kill_heal", v.kill_heal)
      .field("charge_after_shield", v.charge_after_shield)
      .field("cloned_as", v.cloned_as);
}

}  // namespace skirmosim::card
