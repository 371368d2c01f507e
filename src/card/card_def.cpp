/*
 * Holds the code a catalogue row needs beyond its data: construction, copying, moving and
 * destruction, the text print of its fields, and the test for champions. The parts share no state
 * and work on one CardDef at a time. The special members and the defaulted comparison pick up a
 * new member from the struct without help, while the print lists its fields by hand, so a member
 * added to CardDef has to be added here too, at the place it has in the struct. The champion test
 * depends on the ability effect kinds instead and changes with those.
 */
#include "card/card_def.hpp"

#include "core/debug.hpp"

namespace skirmosim::card {

// With constructors declared, CardDef is not an aggregate and cannot be built from a braced list
// of member values: a row starts from its member defaults and is then filled field by field.
CardDef::CardDef() = default;
CardDef::CardDef(const CardDef&) = default;
// std::vector moves its elements on growth when this is noexcept and would otherwise copy them,
// which is costly for a row with so many strings, vectors and nested definitions. A member whose
// move did throw would end the program through std::terminate.
CardDef::CardDef(CardDef&&) noexcept = default;
CardDef& CardDef::operator=(const CardDef&) = default;
CardDef& CardDef::operator=(CardDef&&) noexcept = default;
CardDef::~CardDef() = default;

// Each call pairs a member's value with its name as a literal, and both reach the fingerprint.
// Renaming a literal, swapping two lines or dropping one therefore changes the fingerprint even
// when the card data is the same.
void debug_text(debug::DebugText& t, const CardDef& v) {
  t.record("CardDef")
      .field("name", v.name)
      .field("unit_name", v.unit_name)
      .field("kind", v.kind)
      .field("elixir", v.elixir)
      .field("rarity", v.rarity)
      .field("hitpoints", v.hitpoints)
      .field("damage", v.damage)
      .field("hit_speed_ms", v.hit_speed_ms)
      .field("load_time_ms", v.load_time_ms)
      .field("speed", v.speed)
      .field("range", v.range)
      .field("sight_range", v.sight_range)
      .field("collision_radius", v.collision_radius)
      .field("mass", v.mass)
      .field("deploy_time_ms", v.deploy_time_ms)
      .field("attacks_air", v.attacks_air)
      .field("attacks_ground", v.attacks_ground)
      .field("target_only_buildings", v.target_only_buildings)
      .field("flying_height", v.flying_height)
      .field("area_damage_radius", v.area_damage_radius)
      .field("projectile", v.projectile)
      .field("count", v.count)
      .field("shield_hitpoints", v.shield_hitpoints)
      .field("crown_tower_damage_percent", v.crown_tower_damage_percent)
      .field("death_damage", v.death_damage)
      .field("death_damage_radius", v.death_damage_radius)
      .field("death_crown_pct", v.death_crown_pct)
      .field("self_as_aoe_center", v.self_as_aoe_center)
      .field("lifetime_ms", v.lifetime_ms)
      .field("level_table", v.level_table)
      .field("no_deploy_size", v.no_deploy_size)
      .field("ignore_pushback", v.ignore_pushback)
      .field("spell", v.spell)
      .field("summon_only", v.summon_only)
      .field("stop_movement_after_ms", v.stop_movement_after_ms)
      .field("wait_ms", v.wait_ms)
      .field("hide", v.hide)
      .field("spawner", v.spawner)
      .field("death_spawn", v.death_spawn)
      .field("charge", v.charge)
      .field("jump", v.jump)
      .field("level_base", v.level_base)
      .field("formation", v.formation)
      .field("projectile_start_radius", v.projectile_start_radius)
      .field("kamikaze", v.kamikaze)
      .field("attack_buff", v.attack_buff)
      .field("projectile_homing", v.projectile_homing)
      .field("death_area_effect", v.death_area_effect)
      .field("death_spawn_pushback", v.death_spawn_pushback)
      .field("dash", v.dash)
      .field("reflect", v.reflect)
      .field("range_shot", v.range_shot)
      .field("multiple_projectiles", v.multiple_projectiles)
      .field("custom_first_projectile", v.custom_first_projectile)
      .field("multiple_targets", v.multiple_targets)
      .field("all_targets_hit", v.all_targets_hit)
      .field("deploy_projectile", v.deploy_projectile)
      .field("load_first_hit", v.load_first_hit)
      .field("variable_damage", v.variable_damage)
      .field("attack_pushback", v.attack_pushback)
      .field("special", v.special)
      .field("death_projectile", v.death_projectile)
      .field("deploy_area_effect", v.deploy_area_effect)
      .field("spawn_area_effect", v.spawn_area_effect)
      .field("hovering", v.hovering)
      .field("minimum_range", v.minimum_range)
      .field("spark", v.spark)
      .field("projectile_area", v.projectile_area)
      .field("life_state", v.life_state)
      .field("invisible_when_idle", v.invisible_when_idle)
      .field("starts_visible", v.starts_visible)
      .field("no_damage", v.no_damage)
      .field("projectile_area_ahead", v.projectile_area_ahead)
      .field("spawn_pathfind", v.spawn_pathfind)
      .field("can_deploy_on_enemy_side", v.can_deploy_on_enemy_side)
      .field("mana", v.mana)
      .field("omit_from_starting_hand", v.omit_from_starting_hand)
      .field("attach", v.attach)
      .field("target_only_troops", v.target_only_troops)
      .field("deprioritize_buff", v.deprioritize_buff)
      .field("summon_members", v.summon_members)
      .field("summon_offsets_x_mirrored", v.summon_offsets_x_mirrored)
      .field("attack_select", v.attack_select)
      .field("ignore_buffs", v.ignore_buffs)
      .field("attack_buff_first", v.attack_buff_first)
      .field("enchant", v.enchant)
      .field("transform_at_hp", v.transform_at_hp)
      .field("parry", v.parry)
      .field("kamikaze_time_ms", v.kamikaze_time_ms)
      .field("death_pushback", v.death_pushback)
      .field("dropped_by_ability", v.dropped_by_ability)
      .field("ignore_clone", v.ignore_clone)
      .field("ignore_resurrect", v.ignore_resurrect)
      .field("fly_direct_paths", v.fly_direct_paths)
      .field("projectile_y_offset", v.projectile_y_offset)
      .field("evo", v.evo)
      .field("form_of", v.form_of)
      .field("ability", v.ability)
      .field("idle_buff", v.idle_buff)
      .field("idle_area", v.idle_area)
      .field("deploy_spawn_area", v.deploy_spawn_area)
      .field("combo", v.combo)
      .field("override_attack_finish", v.override_attack_finish)
      .field("chain_hit", v.chain_hit)
      .field("ramp", v.ramp)
      .field("avoidance_as_obstacle", v.avoidance_as_obstacle);
}

// Decides from the ability's effect alternative alone: kind, name and form_of play no part, so a
// caller that cares about them has to test them itself. An effect alternative outside the list,
// such as a newly added one, answers false until it is named here.
bool is_champion(const CardDef& c) {
  // The ability is optional and its effect is read through it, so this test has to come first.
  if (!c.ability) return false;
  const auto& e = c.ability->effect;
  return e.is<AbilityEffect::DashChain>() || e.is<AbilityEffect::Deflect>() ||
         e.is<AbilityEffect::SelfBuff>() || e.is<AbilityEffect::WarpBack>() ||
         e.is<AbilityEffect::LaneSwitch>() || e.is<AbilityEffect::SoulSummon>() ||
         e.is<AbilityEffect::Guard>() || e.is<AbilityEffect::Tether>();
}

}  // namespace skirmosim::card
