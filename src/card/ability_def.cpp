/*
 * Turns the ability records into debug text, one overload per type. A plain record opens under its
 * type name and adds its members as label and value, in the order the struct declares them, while
 * the thin wrappers pass their one member to tuple_record. The two variant types add no name of
 * their own and hand over to the overload of whatever they hold, so an AbilityDef leads through
 * its effect down to the payload record. Nothing ties these lists to the structs: a member added
 * there must be added here by hand, or values that compare unequal can give the same text.
 */
#include "card/ability_def.hpp"

#include "core/debug.hpp"

namespace skirmosim::card {

// Reached through the `quest` field of LevelUp. The members are plain integers, so a quest nobody
// filled in reads the same as one set to zeros.
void debug_text(debug::DebugText& t, const QuestDef& v) {
  t.record("QuestDef")
      .field("start_delay_ms", v.start_delay_ms)
      .field("interval_ms", v.interval_ms)
      .field("per_hit_ms", v.per_hit_ms)
      .field("max_resets", v.max_resets);
}

// `stop_unit` goes to field as the optional itself and is not unwrapped here, so an empty one
// needs no check at this point.
void debug_text(debug::DebugText& t, const TauntDef& v) {
  t.record("TauntDef")
      .field("radius", v.radius)
      .field("life_ms", v.life_ms)
      .field("hits_air", v.hits_air)
      .field("hits_ground", v.hits_ground)
      .field("troop_ms", v.troop_ms)
      .field("tower_ms", v.tower_ms)
      .field("stop_unit", v.stop_unit);
}

void debug_text(debug::DebugText& t, const WarpDef& v) {
  t.record("WarpDef")
      .field("speed", v.speed)
      .field("accel", v.accel)
      .field("instant_range", v.instant_range)
      .field("strike", v.strike)
      .field("strike_damage", v.strike_damage)
      .field("strike_crown_pct", v.strike_crown_pct)
      .field("after_crown_pct", v.after_crown_pct)
      .field("after_delay_ms", v.after_delay_ms)
      .field("available_after_ms", v.available_after_ms);
}

// `stun` and `landing` are whole records handed over in one piece. A change to the members of
// BuffApply or SpellDef therefore needs no change in this function.
void debug_text(debug::DebugText& t, const SlapDef& v) {
  t.record("SlapDef")
      .field("radius", v.radius)
      .field("hold_ms", v.hold_ms)
      .field("push_delay_ms", v.push_delay_ms)
      .field("push", v.push)
      .field("flight_ms", v.flight_ms)
      .field("stun", v.stun)
      .field("landing", v.landing)
      .field("landing_level_scaled", v.landing_level_scaled)
      .field("retry_ms", v.retry_ms);
}

// Comes out twice for each PowerShotDef, under `middle` and `side`. The type name is the same both
// times, so only those labels tell the two arrows apart.
void debug_text(debug::DebugText& t, const PowerArrow& v) {
  t.record("PowerArrow")
      .field("speed", v.speed)
      .field("damage", v.damage)
      .field("crown_pct", v.crown_pct)
      .field("shot", v.shot);
}

void debug_text(debug::DebugText& t, const PowerShotDef& v) {
  t.record("PowerShotDef")
      .field("middle", v.middle)
      .field("side", v.side)
      .field("count", v.count)
      .field("distance", v.distance);
}

// `power` nests further than it looks: a PowerShotDef holds two PowerArrow records, and each of
// those holds a RangeShotDef whose overload is in attack.cpp. `decoy` is passed as the bare row
// number, so an unset one goes out as the NO_ROW value and not as an empty field.
void debug_text(debug::DebugText& t, const DecoyWarpDef& v) {
  t.record("DecoyWarpDef")
      .field("buff", v.buff)
      .field("buff_delay_ms", v.buff_delay_ms)
      .field("warp_y", v.warp_y)
      .field("warp_delay_ms", v.warp_delay_ms)
      .field("decoy", v.decoy)
      .field("decoy_life_ms", v.decoy_life_ms)
      .field("power_ms", v.power_ms)
      .field("power", v.power)
      .field("stay", v.stay);
}

void debug_text(debug::DebugText& t, const SiegeDef& v) {
  t.record("SiegeDef")
      .field("buff", v.buff)
      .field("rate", v.rate)
      .field("no_attack_ms", v.no_attack_ms)
      .field("reset_target_ms", v.reset_target_ms)
      .field("unit", v.unit)
      .field("near_range", v.near_range)
      .field("near_start", v.near_start);
}

void debug_text(debug::DebugText& t, const WarpBackDef& v) {
  t.record("WarpBackDef")
      .field("buff", v.buff)
      .field("warp_delay_ms", v.warp_delay_ms)
      .field("warp_y", v.warp_y)
      .field("charges", v.charges)
      .field("cooldown_ms", v.cooldown_ms);
}

void debug_text(debug::DebugText& t, const LaneSwitchDef& v) {
  t.record("LaneSwitchDef").field("bomb", v.bomb).field("speed", v.speed);
}

void debug_text(debug::DebugText& t, const SoulSummonDef& v) {
  t.record("SoulSummonDef")
      .field("unit", v.unit)
      .field("base", v.base)
      .field("limit", v.limit)
      .field("first_ms", v.first_ms)
      .field("every_ms", v.every_ms)
      .field("deploy_ms", v.deploy_ms)
      .field("min_radius", v.min_radius)
      .field("max_radius", v.max_radius)
      .field("area_radius", v.area_radius)
      .field("life_ms", v.life_ms);
}

void debug_text(debug::DebugText& t, const FlagSpawn& v) {
  t.record("FlagSpawn")
      .field("unit", v.unit)
      .field("dx", v.dx)
      .field("dy", v.dy)
      .field("delay_ms", v.delay_ms);
}

// The two vectors are passed whole. The elements of `group` are bare row numbers, while those of
// `spawns` are records with the FlagSpawn overload above.
void debug_text(debug::DebugText& t, const FlagSpawnsDef& v) {
  t.record("FlagSpawnsDef")
      .field("flag", v.flag)
      .field("hide", v.hide)
      .field("window_ms", v.window_ms)
      .field("fade_ms", v.fade_ms)
      .field("kill_ms", v.kill_ms)
      .field("group", v.group)
      .field("spawns", v.spawns);
}

void debug_text(debug::DebugText& t, const GuardDef& v) {
  t.record("GuardDef")
      .field("hold", v.hold)
      .field("unit", v.unit)
      .field("spawn_delay_ms", v.spawn_delay_ms)
      .field("push_radius", v.push_radius)
      .field("push", v.push)
      .field("push_damage", v.push_damage);
}

void debug_text(debug::DebugText& t, const TetherDef& v) {
  t.record("TetherDef")
      .field("unit", v.unit)
      .field("monster", v.monster)
      .field("duration_ms", v.duration_ms)
      .field("width", v.width)
      .field("damage", v.damage)
      .field("crown_damage", v.crown_damage)
      .field("every_ms", v.every_ms);
}

void debug_text(debug::DebugText& t, const ReRollDef& v) {
  t.record("ReRollDef")
      .field("unit", v.unit)
      .field("log", v.log)
      .field("hide", v.hide)
      .field("offset", v.offset)
      .field("spawn_delay_ms", v.spawn_delay_ms)
      .field("deploy_ms", v.deploy_ms)
      .field("heal_missing_pct", v.heal_missing_pct);
}

void debug_text(debug::DebugText& t, const DismountDef& v) {
  t.record("DismountDef")
      .field("walker", v.walker)
      .field("mount", v.mount)
      .field("no_collide_ms", v.no_collide_ms)
      .field("hop_y", v.hop_y)
      .field("hop_ms", v.hop_ms)
      .field("hops", v.hops)
      .field("mount_hold_ms", v.mount_hold_ms)
      .field("blow_ms", v.blow_ms);
}

void debug_text(debug::DebugText& t, const TombMonsterDef& v) {
  t.record("TombMonsterDef")
      .field("passive", v.passive)
      .field("active", v.active)
      .field("base", v.base)
      .field("hide", v.hide)
      .field("hold", v.hold)
      .field("window_ms", v.window_ms)
      .field("fade_ms", v.fade_ms);
}

namespace action {
// tuple_record takes no label, so the member name `apply` is not passed on and renaming the member
// leaves the text alone. The labels given to field are string literals, which a rename in the
// struct does not update either.
void debug_text(debug::DebugText& t, const OwnBuff& v) { t.tuple_record("OwnBuff", v.apply); }
void debug_text(debug::DebugText& t, const FormWhileBuff& v) {
  t.record("FormWhileBuff").field("buff", v.buff).field("finish_override", v.finish_override);
}
void debug_text(debug::DebugText& t, const SetShield& v) {
  t.record("SetShield").field("shield", v.shield).field("pct", v.pct);
}
void debug_text(debug::DebugText& t, const Taunt& v) { t.tuple_record("Taunt", v.def); }
}  // namespace action

namespace ability {
// This overload and the ones after it have to stay in namespace ability. The visitor for
// AbilityEffect calls debug_text unqualified, and argument-dependent lookup finds them through the
// namespace of the alternative.
void debug_text(debug::DebugText& t, const DashChain& v) {
  t.record("DashChain")
      .field("radius", v.radius)
      .field("count", v.count)
      .field("speed", v.speed)
      .field("damage", v.damage)
      .field("second_range", v.second_range)
      .field("immune_ms", v.immune_ms)
      .field("pending_speed_pct", v.pending_speed_pct);
}

void debug_text(debug::DebugText& t, const SpawnAhead& v) {
  t.record("SpawnAhead")
      .field("unit", v.unit)
      .field("relative_x", v.relative_x)
      .field("relative_y", v.relative_y)
      .field("validate_as_building", v.validate_as_building);
}

// The order of `areas` carries meaning when reading the text, because the `end` of an AttachedArea
// names the next area by its position in this list.
void debug_text(debug::DebugText& t, const Areas& v) {
  t.record("Areas").field("areas", v.areas).field("start", v.start);
}

// The way from an effect to the actions: each element is an AbilityStep, whose `action` field
// leads to the AbilityAction visitor below.
void debug_text(debug::DebugText& t, const ActionGroup& v) {
  t.record("ActionGroup").field("steps", v.steps);
}

void debug_text(debug::DebugText& t, const Throw& v) {
  t.record("Throw")
      .field("radius", v.radius)
      .field("unit", v.unit)
      .field("unit_deploy_ms", v.unit_deploy_ms)
      .field("start_offset", v.start_offset)
      .field("speeds", v.speeds);
}

void debug_text(debug::DebugText& t, const Deflect& v) {
  t.record("Deflect")
      .field("buff", v.buff)
      .field("active_ms", v.active_ms)
      .field("radius", v.radius)
      .field("stay", v.stay);
}

// Labels its buff through record, where OwnBuff, which also holds a lone BuffApply, uses
// tuple_record. The two texts thus differ in form as well as in name.
void debug_text(debug::DebugText& t, const SelfBuff& v) {
  t.record("SelfBuff").field("buff", v.buff);
}

// Three members share the type BuffApply, so the labels are what tells the pending, chain and
// guard buffs apart.
void debug_text(debug::DebugText& t, const SpinChain& v) {
  t.record("SpinChain")
      .field("radius", v.radius)
      .field("count", v.count)
      .field("pending_delay_ms", v.pending_delay_ms)
      .field("every_ms", v.every_ms)
      .field("spin_ms", v.spin_ms)
      .field("pending_buff", v.pending_buff)
      .field("chain_buff", v.chain_buff)
      .field("guard_buff", v.guard_buff)
      .field("rest_ms", v.rest_ms)
      .field("area", v.area);
}

void debug_text(debug::DebugText& t, const GroundToAir& v) {
  t.record("GroundToAir")
      .field("unit", v.unit)
      .field("transition_ms", v.transition_ms)
      .field("total_ms", v.total_ms)
      .field("buff", v.buff)
      .field("instant_range", v.instant_range);
}

void debug_text(debug::DebugText& t, const LevelUp& v) {
  t.record("LevelUp")
      .field("levels", v.levels)
      .field("heal_missing_pct", v.heal_missing_pct)
      .field("quest", v.quest);
}

// From here to TombMonster the wrapper puts its own name around a `def` that has a record overload
// above. A Warp whose speed is 5 goes out as Warp, inside it WarpDef, and inside that speed 5.
void debug_text(debug::DebugText& t, const Warp& v) { t.tuple_record("Warp", v.def); }
void debug_text(debug::DebugText& t, const Slap& v) { t.tuple_record("Slap", v.def); }
void debug_text(debug::DebugText& t, const DecoyWarp& v) { t.tuple_record("DecoyWarp", v.def); }
void debug_text(debug::DebugText& t, const Siege& v) { t.tuple_record("Siege", v.def); }
void debug_text(debug::DebugText& t, const WarpBack& v) { t.tuple_record("WarpBack", v.def); }
void debug_text(debug::DebugText& t, const LaneSwitch& v) { t.tuple_record("LaneSwitch", v.def); }
void debug_text(debug::DebugText& t, const SoulSummon& v) { t.tuple_record("SoulSummon", v.def); }
void debug_text(debug::DebugText& t, const FlagSpawns& v) { t.tuple_record("FlagSpawns", v.def); }
void debug_text(debug::DebugText& t, const Guard& v) { t.tuple_record("Guard", v.def); }
void debug_text(debug::DebugText& t, const Tether& v) { t.tuple_record("Tether", v.def); }
void debug_text(debug::DebugText& t, const ReRoll& v) { t.tuple_record("ReRoll", v.def); }
void debug_text(debug::DebugText& t, const Dismount& v) { t.tuple_record("Dismount", v.def); }
void debug_text(debug::DebugText& t, const TombMonster& v) { t.tuple_record("TombMonster", v.def); }
}  // namespace ability

// Adds no AbilityAction name, so a step shows the held action directly. Every alternative needs
// its own overload: an AbilityAction can be built implicitly from an alternative, so a forgotten
// overload could select this function again instead of failing to compile.
void debug_text(debug::DebugText& t, const AbilityAction& v) {
  // The generic lambda is compiled once per alternative, which is how overload resolution picks
  // the right function without a switch on the index.
  std::visit([&t](const auto& alt) { debug_text(t, alt); },
             static_cast<const AbilityActionVariant&>(v));
}

void debug_text(debug::DebugText& t, const AbilityStep& v) {
  t.record("AbilityStep").field("delay_ms", v.delay_ms).field("action", v.action);
}

// Works as the AbilityAction visitor does, with the same need for one overload per alternative.
// std::visit throws std::bad_variant_access if the variant is valueless, which can only come from
// an exception while its value was being changed.
void debug_text(debug::DebugText& t, const AbilityEffect& v) {
  // The cast passes the std::variant base itself, so the call does not depend on std::visit
  // accepting a class derived from a variant.
  std::visit([&t](const auto& alt) { debug_text(t, alt); },
             static_cast<const AbilityEffectVariant&>(v));
}

// The root of the text: cost and timing come first, then `effect`, which shows under the name of
// the alternative it holds.
void debug_text(debug::DebugText& t, const AbilityDef& v) {
  t.record("AbilityDef")
      .field("cost", v.cost)
      .field("cast_ms", v.cast_ms)
      .field("trigger_ms", v.trigger_ms)
      .field("keep_target", v.keep_target)
      .field("effect", v.effect);
}

}  // namespace skirmosim::card
