/*
 * Converts one very full troop row and compares the debug text of the result with stored strings,
 * character by character. The JSON goes through raw<RawCard> and card::convert, which returns the
 * definition with its references and fills the buff table passed in; these three outputs are
 * checked separately. Two further records, a unit and a projectile, must be in the tables before
 * the conversion, since part of the expected text comes from them and not from the row. A field
 * added, renamed or printed in another order changes the text, so the stored strings have to move
 * together with such an edit.
 */
#include <gtest/gtest.h>

#include "card/convert/convert_card.hpp"
#include "convert_support.hpp"

namespace convert_golden_test {

namespace {

using namespace convert_support;

// One troop carrying every block a row can carry beside its one action block.
const char* EVERY_BLOCK = R"({
  "name":"Warlord","display_name":"The Warlord","kind":"troop","rarity":"Legendary","elixir":7,
  "hitpoints":3000,"damage":10,"hit_speed_ms":1500,"load_time_ms":700,"speed":60,"range_milli":5000,
  "sight_range_milli":7000,"collision_radius_milli":750,"mass":18,"deploy_time_ms":1000,
  "attacks_air":true,"flying_height":0,"area_damage_radius_milli":1000,"count":1,"shield_hitpoints":500,
  "crown_tower_damage_percent":40,"death_damage":200,"death_damage_radius_milli":2000,
  "death_damage_crown_pct":25,"lifetime_ms":60000,"summon_character":"WarlordUnit",
  "level_scaling":{"reading":"object_rarity_local_1","multiplier_percent_by_level":[100,110,121],"base_level":6},
  "projectile":{"name":"Axe","speed":900,"damage":180,"radius_milli":600,"homing":false,"chained_hit_count":3,
    "chained_hit_radius_milli":4000,"projectile_range_milli":6000,"projectile_radius_milli":700,"aoe_to_ground":true,
    "target_buff":{"name":"Daze","hit_speed_multiplier_raw":-30},"buff_time_ms":1000,
    "spawn_projectile":{"scatter":"Circle","spawn_count":4,"speed":300,"damage":20,"projectile_range_milli":2000,"projectile_radius_milli":200}},
  "attack_select":{"melee_range_milli":1600,"melee_ground_only":true,"melee_damage":123,"melee_index":1,"ranged_index":0},
  "action_graph":{"class_types":["ActionFilter","ActionSetAttackSequenceIndex","ActionRunOnInstigator","ActionDealDamage"]},
  "spawner":{"character":"Squire","number":2,"pause_time_ms":8000,"interval_ms":500,"limit":6,"radius_milli":1000},
  "death_spawn":{"character":"Banner","count":1,"deploy_time_ms":200},
  "charge":{"damage_special":400,"charge_range_raw":250,"charge_speed_multiplier_percent":200},
  "jump":{"speed":160,"height_raw":300},
  "dash":{"damage":150,"min_range_milli":3500,"max_range_milli":6000,"cooldown_ms":800,"speed":500},
  "reflected_attack":{"damage":30,"radius_milli":1000},
  "variable_damage":{"damage2":20,"damage3":40,"time1_ms":2000,"time2_ms":4000},
  "combo":{"sequence":[0,1,2],"stages":[{"damage":10},{"damage":20,"pushback_milli":300},{"damage":30,"pushback_all":true}]},
  "special":{"range_milli":7000,"load_time_ms":1000,"projectile":{"speed":900},"drag_margin_milli":500},
  "mana":{"on_death":1},
  "idle_buff":{"buff":{"name":"Guarded","damage_reduction":40},"time_ms":500},
  "ramp":{"grace_ms":400,"levels":[{"at":2,"until":4,"buff":{"name":"Fury","hit_speed_multiplier_raw":20}},{"at":5,"buff":{"name":"Fury2","hit_speed_multiplier_raw":40}}]},
  "ignore_targets_with_buff":{"name":"Marked","speed_multiplier_raw":-1},"deprioritize_targets_with_buff":true,
  "second_summon":{"character":"Page","count":1},"summon_width_milli":-1000,"summon_radius_milli":800,
  "summon_deploy_delay_ms":100,"summon_deploy_delay_second_ms":200,"spawn_radius_milli":300,
  "spawn_angle_shift_deg":15,"spawn_max_angle_deg":90,
  "deploy_projectile":{"name":"Landing","damage":60,"radius_milli":1500,"aoe_to_ground":true},
  "death_spawn_projectile":"Shards","deploy_area_effect":"Dust","spawn_area_object":"Aura",
  "projectile_start_radius_milli":200,"minimum_range_milli":1000,"projectile_y_offset_milli":100,
  "attack_pushback_milli":400,"death_pushback_milli":500,"no_deploy_size_tiles":[2,3],"kamikaze":false,
  "target_only_troops":true,"self_as_aoe_center":true,"ignore_pushback":true,"hovering":true,"load_first_hit":true,
  "ignore_clone":true,"ignore_resurrect":true,"fly_direct_paths":true,"override_attack_finish":true,
  "avoidance_as_obstacle":true,"omit_from_starting_hand":true,"summon_offsets_x_mirrored":true,"death_spawn_pushback":true,
  "ability":{"name":"Rally","mana_cost":2,"max_charges":1,"cast_ms":0,"trigger_delay_ms":500,"keep_current_target":true,
    "effect":{"kind":"guard","unit":"Bodyguard","hold_ms":2000,"spawn_delay_ms":100,"push_radius_milli":1000,"push_milli":500,"push_damage":80}}
})";

// The debug texts the card-data fingerprint hashes: a change here changes every fingerprint.
const char* GOLDEN_DEF =
    R"(CardDef { name: "Warlord", unit_name: "WarlordUnit", kind: Troop, elixir: 7, )"
    R"(rarity: "Legendary", hitpoints: 3000, damage: 180, hit_speed_ms: 1500, )"
    R"(load_time_ms: 700, speed: 60, range: 90000, sight_range: 126000, )"
    R"(collision_radius: 13500, mass: Some(18), deploy_time_ms: 1000, attacks_air: true, )"
    R"(attacks_ground: true, target_only_buildings: false, flying_height: 0, )"
    R"(area_damage_radius: 18000, projectile: Some(ProjectileDef { speed: 900, )"
    R"(radius: 10800 }), count: 1, shield_hitpoints: 500, crown_tower_damage_percent: 40, )"
    R"(death_damage: 200, death_damage_radius: 36000, death_crown_pct: Some(25), )"
    R"(self_as_aoe_center: true, lifetime_ms: Some(60000), level_table: Some([100, 110, )"
    R"(121]), no_deploy_size: Some(Vec2 { x: 36000, y: 54000 }), ignore_pushback: true, )"
    R"(spell: None, summon_only: false, stop_movement_after_ms: 0, wait_ms: 0, hide: None, )"
    R"(spawner: Some(SpawnerDef { unit: 65535, number: 2, interval_ms: 500, )"
    R"(start_time_ms: None, pause_time_ms: 8000, limit: Some(6), radius: Some(18000), )"
    R"(source: Columns, to_location: None, emit_deploy_ms: None, below_hp_pct: None }), )"
    R"(death_spawn: Some(DeathSpawnDef { unit: 65535, count: 1, radius: None, )"
    R"(deploy_time_ms: Some(200) }), charge: Some(ChargeDef { range_raw: 250, )"
    R"(damage_special: 400, speed_multiplier_percent: 200 }), )"
    R"(jump: Some(JumpDef { speed: 160, height_raw: 300 }), level_base: Some(6), )"
    R"(formation: FormationDef { summon_radius: 14400, summon_width: -18000, )"
    R"(summon_deploy_delay_ms: 100, summon_deploy_delay_second_ms: 200, spawn_radius: 5400, )"
    R"(spawn_angle_shift_deg: 15, second_summon: Some(SecondSummonDef { unit: 65535, )"
    R"(count: 1 }), spawn_max_angle_deg: 90 }, projectile_start_radius: 3600, )"
    R"(kamikaze: false, attack_buff: Some(BuffApply { buff: 1, time_ms: 1000 }), )"
    R"(projectile_homing: false, death_area_effect: None, death_spawn_pushback: true, )"
    R"(dash: Some(DashDef { damage: 150, min_range: 63000, max_range: 108000, )"
    R"(cooldown_ms: 800, radius: None, pushback_raw: None, immune_ms: None, speed: 500, )"
    R"(constant_time_ms: None, landing_time_ms: None }), )"
    R"(reflect: Some(ReflectDef { damage: 30, crown_tower_damage: None, radius: 18000, )"
    R"(buff: None }), range_shot: Some(RangeShotDef { range: 108000, reach: 12600, )"
    R"(hits_air: false, hits_ground: true, only_enemies: false, knockback: None, )"
    R"(pingpong_ms: None, check_collisions: false, start_extra: 0, random_delay_ms: 0 }), )"
    R"(multiple_projectiles: 3, custom_first_projectile: Some(CustomShotDef { speed: 1200, )"
    R"(damage: 300, radius: 1800, hits_air: false, hits_ground: true, crown_pct: 100 }), )"
    R"(multiple_targets: 2, all_targets_hit: true, )"
    R"(deploy_projectile: Some(SpellDef { shape: Projectile { speed: 0, )"
    R"(hit: Some(SpellHit { damage: 60, crown_pct: 100, radius: 27000, hits_air: false, )"
    R"(hits_ground: true, only_enemies: false, only_own_troops: false, )"
    R"(ignore_buildings: false, no_effect_to_crown_towers: false, knockback: None, )"
    R"(buff: None, buff2: None, caps_buff_time: false, controls_buff: false }), waves: 1, )"
    R"(wave_interval_ms: 0, spawn: None }, placement: Anywhere }), load_first_hit: true, )"
    R"(variable_damage: Some(VariableDamageDef { damage2: 20, damage3: 40, time1_ms: 2000, )"
    R"(time2_ms: 4000 }), attack_pushback: 7200, special: Some(SpecialDef { range: 126000, )"
    R"(min_range: 0, load_time_ms: 1000, projectile_speed: 900, drag_margin: 9000 }), )"
    R"(death_projectile: None, deploy_area_effect: None, spawn_area_effect: None, )"
    R"(hovering: true, minimum_range: 18000, spark: Some(SparkDef { count: 4, speed: 300, )"
    R"(damage: 20, crown_pct: 100, range: 36000, reach: 3600, hits_air: false, )"
    R"(hits_ground: false, only_enemies: false }), projectile_area: None, life_state: None, )"
    R"(invisible_when_idle: None, starts_visible: false, no_damage: false, )"
    R"(projectile_area_ahead: 0, spawn_pathfind: None, can_deploy_on_enemy_side: false, )"
    R"(mana: Some(ManaDef { collect: None, on_death: 1, on_death_for_opponent: 0 }), )"
    R"(omit_from_starting_hand: true, attach: None, target_only_troops: true, )"
    R"(deprioritize_buff: Some(2), summon_members: None, summon_offsets_x_mirrored: true, )"
    R"(attack_select: Some(AttackSelectDef { melee_range: 28800, ground_only: true, )"
    R"(melee_damage: 123 }), ignore_buffs: [], attack_buff_first: false, enchant: None, )"
    R"(transform_at_hp: None, parry: None, kamikaze_time_ms: 0, death_pushback: 9000, )"
    R"(dropped_by_ability: false, ignore_clone: true, ignore_resurrect: true, )"
    R"(fly_direct_paths: true, projectile_y_offset: 1800, evo: None, form_of: None, )"
    R"(ability: Some(AbilityDef { cost: 2, cast_ms: 0, trigger_ms: 500, keep_target: true, )"
    R"(effect: Guard(GuardDef { hold: BuffApply { buff: 3, time_ms: 2000 }, unit: 65535, )"
    R"(spawn_delay_ms: 100, push_radius: 18000, push: 9000, push_damage: 80 }) }), )"
    R"(idle_buff: Some(IdleBuffDef { own: Some(0), idle_ms: 500, area_every_ms: 0 }), )"
    R"(idle_area: None, deploy_spawn_area: None, combo: Some(ComboDef { order: [0, 1, 2, 0, )"
    R"(0, 0, 0, 0], len: 3, stages: [ComboStage { damage: 10, pushback: 0, )"
    R"(pushback_all: false }, ComboStage { damage: 20, pushback: 5400, )"
    R"(pushback_all: false }, ComboStage { damage: 30, pushback: 0, )"
    R"(pushback_all: true }] }), override_attack_finish: true, )"
    R"(chain_hit: Some(ChainHitDef { count: 3, radius: 72000 }), )"
    R"(ramp: Some(RampDef { grace_ms: 400, levels: [RampLevel { at: 2, until: Some(4), )"
    R"(buff: BuffApply { buff: 4, time_ms: 536870911 } }, RampLevel { at: 5, until: None, )"
    R"(buff: BuffApply { buff: 5, time_ms: 536870911 } }] }), avoidance_as_obstacle: true })";
// The definition keeps 65535 in its unit fields, and the matching name is listed here with the use
// it belongs to, so "Squire" pairs with spawner and "Banner" with death_spawn. Shards, Dust and
// Aura appear in the definition as None, so a lost entry here would drop them from the result. The
// order is that of the conversion and not of the JSON: the guard unit comes from the ability,
// written last in the row, and still stands first.
const char* GOLDEN_REFS =
    R"([(GuardUnit, "Bodyguard"), (Spawner, "Squire"), (DeathSpawn, "Banner"), )"
    R"((SecondSummon, "Page"), (DeathProjectile, "Shards"), (DeployAreaEffect, "Dust"), )"
    R"((SpawnAreaEffect, "Aura")])";
// Six rows, whose positions matter because the definition points at them by index. Row 0 is the
// idle buff with damage_reduction 40, row 1 the projectile's target buff with hit speed -30, row 2
// the buff of the ignored targets with speed -1, rows 4 and 5 the two ramp levels with 20 and 40.
// Row 3 has no buff block in the JSON: it is the hold of the guard ability, speed -100 with
// crown_pct and building_pct 0 where the others have 100. Converting the blocks in another order
// would renumber the rows and alter the definition as well.
const char* GOLDEN_BUFFS =
    R"([BuffDef { speed_pct: 0, hit_speed_pct: 0, spawn_speed_pct: 0, damage_per_second: 0, )"
    R"(heal_per_second: 0, hit_frequency_ms: 0, crown_pct: 100, building_pct: 100, )"
    R"(no_effect_to_crown_towers: false, enable_stacking: false, attract_pct: 0, )"
    R"(hit_tick_from_source: false, controlled_by_parent: false, death_spawn: None, )"
    R"(ignore_buildings: false, crown_hit: 0, clone_hold: false, not_cloned: false, )"
    R"(invisible: false, no_pushed_by_ally: false, no_pushed_by_enemy: false, )"
    R"(no_damage: false, damage_reduction: 40, damage_pct: 0, unkillable: false, )"
    R"(char_crown_pct: 0, over_heal_pct: 0 }, BuffDef { speed_pct: 0, hit_speed_pct: -30, )"
    R"(spawn_speed_pct: 0, damage_per_second: 0, heal_per_second: 0, hit_frequency_ms: 0, )"
    R"(crown_pct: 100, building_pct: 100, no_effect_to_crown_towers: false, )"
    R"(enable_stacking: false, attract_pct: 0, hit_tick_from_source: false, )"
    R"(controlled_by_parent: false, death_spawn: None, ignore_buildings: false, )"
    R"(crown_hit: 0, clone_hold: false, not_cloned: false, invisible: false, )"
    R"(no_pushed_by_ally: false, no_pushed_by_enemy: false, no_damage: false, )"
    R"(damage_reduction: 0, damage_pct: 0, unkillable: false, char_crown_pct: 0, )"
    R"(over_heal_pct: 0 }, BuffDef { speed_pct: -1, hit_speed_pct: 0, spawn_speed_pct: 0, )"
    R"(damage_per_second: 0, heal_per_second: 0, hit_frequency_ms: 0, crown_pct: 100, )"
    R"(building_pct: 100, no_effect_to_crown_towers: false, enable_stacking: false, )"
    R"(attract_pct: 0, hit_tick_from_source: false, controlled_by_parent: false, )"
    R"(death_spawn: None, ignore_buildings: false, crown_hit: 0, clone_hold: false, )"
    R"(not_cloned: false, invisible: false, no_pushed_by_ally: false, )"
    R"(no_pushed_by_enemy: false, no_damage: false, damage_reduction: 0, damage_pct: 0, )"
    R"(unkillable: false, char_crown_pct: 0, over_heal_pct: 0 }, BuffDef { speed_pct: -100, )"
    R"(hit_speed_pct: 0, spawn_speed_pct: 0, damage_per_second: 0, heal_per_second: 0, )"
    R"(hit_frequency_ms: 0, crown_pct: 0, building_pct: 0, no_effect_to_crown_towers: false, )"
    R"(enable_stacking: false, attract_pct: 0, hit_tick_from_source: false, )"
    R"(controlled_by_parent: false, death_spawn: None, ignore_buildings: false, )"
    R"(crown_hit: 0, clone_hold: false, not_cloned: false, invisible: false, )"
    R"(no_pushed_by_ally: false, no_pushed_by_enemy: false, no_damage: false, )"
    R"(damage_reduction: 0, damage_pct: 0, unkillable: false, char_crown_pct: 0, )"
    R"(over_heal_pct: 0 }, BuffDef { speed_pct: 0, hit_speed_pct: 20, spawn_speed_pct: 0, )"
    R"(damage_per_second: 0, heal_per_second: 0, hit_frequency_ms: 0, crown_pct: 100, )"
    R"(building_pct: 100, no_effect_to_crown_towers: false, enable_stacking: false, )"
    R"(attract_pct: 0, hit_tick_from_source: false, controlled_by_parent: false, )"
    R"(death_spawn: None, ignore_buildings: false, crown_hit: 0, clone_hold: false, )"
    R"(not_cloned: false, invisible: false, no_pushed_by_ally: false, )"
    R"(no_pushed_by_enemy: false, no_damage: false, damage_reduction: 0, damage_pct: 0, )"
    R"(unkillable: false, char_crown_pct: 0, over_heal_pct: 0 }, BuffDef { speed_pct: 0, )"
    R"(hit_speed_pct: 40, spawn_speed_pct: 0, damage_per_second: 0, heal_per_second: 0, )"
    R"(hit_frequency_ms: 0, crown_pct: 100, building_pct: 100, )"
    R"(no_effect_to_crown_towers: false, enable_stacking: false, attract_pct: 0, )"
    R"(hit_tick_from_source: false, controlled_by_parent: false, death_spawn: None, )"
    R"(ignore_buildings: false, crown_hit: 0, clone_hold: false, not_cloned: false, )"
    R"(invisible: false, no_pushed_by_ally: false, no_pushed_by_enemy: false, )"
    R"(no_damage: false, damage_reduction: 0, damage_pct: 0, unkillable: false, )"
    R"(char_crown_pct: 0, over_heal_pct: 0 }])";

// Putting the blocks in one row exposes how they interact. The row's damage of 10 gives way to the
// projectile's 180, range_shot gets hits_air false from the projectile although the row attacks
// air, and with deprioritize_targets_with_buff set the Marked buff ends up in deprioritize_buff as
// row 2 while ignore_buffs stays empty.
TEST(ConvertGolden, ARowCarryingEveryBlock) {
  // Starts with no buff rows, which the indexes 0 to 5 in the golden texts rely on. A table
  // already used by another conversion would shift them.
  Tables t;
  // The record is stored under the row's summon_character, not under its name. Its raw columns
  // have no counterpart in the card row and show up in the definition as multiple_projectiles 3,
  // multiple_targets 2 and all_targets_hit true. CustomFirstProjectile holds a name to be looked
  // up among the projectiles, so it depends on the record registered next.
  t.unit(
      "WarlordUnit",
      R"({"raw":{"MultipleProjectiles":3,"MultipleTargets":2,"AllTargetsHit":true,"CustomFirstProjectile":"Opener"}})");
  // Becomes custom_first_projectile: speed 1200 and damage 300 pass through, the radius turns into
  // 100 * 18 = 1800, hits_ground follows aoe_to_ground, and crown_pct is 100 since the record
  // gives none. The key has to match the name in the unit's column, because custom_shot_of reports
  // a name without a record as an error.
  t.projectile(
      "Opener",
      R"({"name":"Opener","speed":1200,"damage":300,"radius_milli":100,"aoe_to_ground":true})");
  // The context is taken after both records are registered. t.buffs is an output here: the
  // conversion adds rows while it builds the definition and stores their indexes in fields such as
  // attack_buff. Those indexes mean nothing without this table, so the comparison of the rows
  // below must use the same one and come after this call.
  auto r = card::convert(raw<RawCard>(EVERY_BLOCK), t.buffs, t.ctx());
  // Ends the test on failure, since the checks below reach into the result. The error text is read
  // just in that case.
  ASSERT_TRUE(r.ok()) << r.error();
  // Compared apart from the texts because display_name belongs to the result and does not appear
  // in the CardDef text; a change to it leaves GOLDEN_DEF untouched.
  EXPECT_EQ(r->display_name, std::optional<std::string>("The Warlord"));
  // Lengths given in thousandths are multiplied by 18: range_milli 5000 prints as 90000, and a
  // summon width of -1000 keeps its sign as -18000. The sizes 2 and 3 in no_deploy_size_tiles
  // become 36000 and 54000, that is 18000 per tile. Values such as hit_speed_ms 1500 and
  // charge_range_raw 250 pass through unchanged. The combo order is padded with zeros to eight
  // places, so code that walks it has to stop at len, here 3; going on would repeat stage 0.
  EXPECT_EQ(text_of(r->def), GOLDEN_DEF);
  // Fails on a change in the order in which references are collected, even when the same names are
  // present.
  EXPECT_EQ(text_of(r->refs), GOLDEN_REFS);
  // Checks the rows behind the indexes in the definition: attack_buff 1 is the row with hit speed
  // -30, and the guard's hold is row 3. The durations, 1000 and 2000 ms, sit in the BuffApply of
  // the definition, so a wrong time fails the definition check and not this one.
  EXPECT_EQ(text_of(t.buffs.rows()), GOLDEN_BUFFS);
}

}  // namespace

}  // namespace convert_golden_test
