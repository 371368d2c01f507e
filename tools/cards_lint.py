#!/usr/bin/env python3
"""Lints data/derived/cards.json against the card table's record layouts.

The module's readers skip members they do not know, so a misspelt member is
silently lost there; this lint refuses it instead. It checks, per record, the
member names and their JSON kinds, the required members, and that every name a
row uses (units, areas, projectiles, variant forms, rarities) resolves in the
same document, and it cross-checks the ledger's card-value overlay and unit
lists against the table.

Usage: tools/cards_lint.py [cards.json] [calibration.json]
Exit status 0 when the table is clean; the problems are printed otherwise.
"""

import json
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent

I32 = "i32"
I64 = "i64"
BOOL = "bool"
STR = "str"
KIND = "kind"
PAIR = "pair"
RAW = "raw"


def rec(name):
    return ("rec", name)


def lst(t):
    return ("list", t)


def mp(t):
    return ("map", t)


# Each record: list of (member, type, kind) with kind "opt", "req" or "def"
# (defaulted: absent is fine, null is refused).
def o(m, t):
    return (m, t, "opt")


def r(m, t):
    return (m, t, "req")


def d(m, t):
    return (m, t, "def")


EVO_BLOCKS = [
    "evo_barrage", "evo_duplication", "evo_snipe", "evo_spear", "evo_ram", "evo_stages",
    "evo_wind", "evo_ghost", "evo_army", "evo_capture", "evo_barrel", "evo_shot_spawn",
    "evo_fall", "evo_first_hit", "evo_ring", "evo_charge_after_shield", "evo_shield_blast",
    "evo_data_only", "evo_hit_rage", "evo_bounce", "evo_attack_area", "evo_far_shot",
    "evo_uppercut", "evo_kill_heal", "evo_death_action", "evo_impact_area", "evo_fireworks",
    "evo_soul_drain", "evo_cage", "evo_axe", "evo_spawn_below", "evo_freeze_volley",
    "evo_net", "evo_dart_poison", "evo_furnace", "evo_chain", "evo_drill", "evo_mirror",
    "evo_rage_ghost",
]

RECORDS = {
    "RawCardsFile": [d("version", STR), r("cards", lst(rec("RawCard"))),
                     d("towers", lst(rec("RawCard"))), d("units", mp(RAW)),
                     d("rarities", mp(rec("RawRarity"))),
                     d("area_effect_objects", mp(rec("RawAreaEffect"))),
                     d("projectiles", mp(RAW)), d("globals", mp(RAW)),
                     d("evolutions", lst(RAW)), d("hero_forms", lst(RAW))],
    "RawCard": [r("name", STR), o("display_name", STR), r("kind", KIND), o("elixir", I32),
                o("rarity", STR), o("hitpoints", I32), o("damage", I32), o("hit_speed_ms", I32),
                o("load_time_ms", I32), o("speed", I32), o("stop_movement_after_ms", I32),
                o("wait_ms", I32), o("range_milli", I32), o("sight_range_milli", I32),
                o("collision_radius_milli", I32), o("mass", I32), o("deploy_time_ms", I32),
                o("attacks_air", BOOL), o("attacks_ground", BOOL),
                o("target_only_buildings", BOOL), o("flying_height", I32),
                o("area_damage_radius_milli", I32), o("projectile", RAW), o("count", I32),
                o("shield_hitpoints", I32), o("crown_tower_damage_percent", I32),
                o("death_damage", I32), o("death_damage_radius_milli", I32),
                o("death_damage_crown_pct", I32), o("self_as_aoe_center", BOOL),
                o("lifetime_ms", I32), o("level_scaling", RAW), o("no_deploy_size_tiles", PAIR),
                o("ignore_pushback", BOOL), o("spell", rec("RawSpell")),
                o("hides_when_not_attacking", BOOL), o("hide_time_ms", I32),
                o("up_time_ms", I32), o("spawner", rec("RawSpawner")),
                o("death_spawn", rec("RawDeathSpawn")), o("charge", rec("RawCharge")),
                o("jump", rec("RawJump")), o("dash", rec("RawDash")),
                o("action_graph", rec("RawActionGraph")),
                o("life_state_spawner", rec("RawLifeState")),
                o("transform_at_hp", rec("RawTransform")), o("parry", rec("RawParry")),
                o("ignore_clone", BOOL), o("ignore_resurrect", BOOL),
                o("fly_direct_paths", BOOL), o("idle_invisibility", rec("RawIdleInvisibility")),
                o("idle_buff", rec("RawIdleBuff")),
                o("interval_spawner", rec("RawIntervalSpawner")), o("mana", rec("RawMana")),
                o("omit_from_starting_hand", BOOL), o("card_table_kind", KIND),
                o("target_only_troops", BOOL), o("ignore_targets_with_buff", rec("RawBuff")),
                o("deprioritize_targets_with_buff", BOOL),
                o("enchant_friends", rec("RawEnchantFriends")), o("death_area_effect", STR),
                o("death_spawn_pushback", BOOL), o("hovering", BOOL),
                o("minimum_range_milli", I32), o("summon_character", STR),
                o("summon_radius_milli", I32), o("summon_width_milli", I32),
                o("summon_deploy_delay_ms", I32), o("summon_deploy_delay_second_ms", I32),
                o("second_summon", rec("RawSecondSummon")), o("summon_resolution", RAW),
                o("spawn_radius_milli", I32), o("spawn_angle_shift_deg", I32),
                o("spawn_max_angle_deg", I32), o("projectile_start_radius_milli", I32),
                o("projectile_y_offset_milli", I32), o("override_attack_finish", BOOL),
                o("avoidance_as_obstacle", BOOL), o("kamikaze", BOOL),
                o("kamikaze_time_ms", I32), o("spawn_pathfind", rec("RawSpawnPathfind")),
                o("can_deploy_on_enemy_side", BOOL),
                o("buff_on_damage", rec("RawBuffOnDamage")),
                o("reflected_attack", rec("RawReflectedAttack")), o("deploy_projectile", RAW),
                o("load_first_hit", BOOL), o("variable_damage", rec("RawVariableDamage")),
                o("attack_pushback_milli", I32), o("combo", rec("RawCombo")),
                o("death_pushback_milli", I32), o("special", rec("RawSpecial")),
                o("ramp", rec("RawRamp")), o("ability", rec("RawAbility")),
                o("death_spawn_projectile", STR),
                o("deploy_area_effect", STR), o("deploy_spawn_area", STR),
                o("spawn_area_object", STR), o("summon_members", lst(rec("RawSummonMember"))),
                o("summon_offsets_x_mirrored", BOOL), o("attack_select", rec("RawAttackSelect")),
                o("ignore_buffs", lst(STR))],
    "RawRarity": [o("level_count", I32), o("relative_level", I32),
                  o("multiplier_percent_by_level", lst(I32))],
    "RawLevelScaling": [o("multiplier_percent_by_level", lst(I32)), o("base_level", I32),
                        o("reading", STR)],
    "RawSpawner": [o("character", STR), o("number", I32), o("interval_ms", I32),
                   o("start_time_ms", I32), o("pause_time_ms", I32), o("limit", I32),
                   o("radius_milli", I32), o("attach", BOOL), o("character2", STR)],
    "RawDeathSpawn": [o("character", STR), o("count", I32), o("radius_milli", I32),
                      o("deploy_time_ms", I32)],
    "RawSummonMember": [o("character", STR), o("offset_x_milli", I32),
                        o("offset_y_milli", I32)],
    "RawSecondSummon": [o("character", STR), o("count", I32)],
    "RawSpawnPathfind": [o("speed", I32), o("morph", STR)],
    "RawIntervalSpawner": [o("start_counter_at_ms", I32), o("interval_ms", I32),
                           o("affected_by_spawn_speed", BOOL), d("pause_tags", lst(STR)),
                           o("character", STR), o("deploy_time_ms", I32), o("mirrored_x", I32),
                           o("mirrored_y", I32), o("health_pct", I32)],
    "RawLifeState": [o("action_delay_ms", I32), o("spawn_interval_ms", I32),
                     o("character", STR), o("number", I32), o("offset_milli", I32),
                     o("offset_angle_deg", I32), o("object_filter", STR)],
    "RawTransform": [o("pct", I32), o("into", STR), o("reset_target", BOOL),
                     o("group_delays_ms", lst(I32)), o("at", I32), o("noop_spawns", lst(STR))],
    "RawIdleArea": [o("interval_ms", I32), o("area", STR)],
    "RawMana": [o("collect_amount", I32), o("generate_time_ms", I32), o("on_death", I32),
                o("on_death_for_opponent", I32)],
    "RawEnchantFriends": [d("collect", rec("RawEnchantCollect")),
                          d("projectile", rec("RawEnchantBolt")),
                          d("enchant", rec("RawEnchantBuff")), d("excluded_units", lst(STR)),
                          d("classes", lst(STR))],
    "RawEnchantCollect": [o("action_delay_ms", I32), o("cooldown_ms", I32),
                          o("max_targets", I32), o("pick_radius_milli", I32),
                          o("buff_radius_milli", I32), o("buff_delay_ms", I32)],
    "RawEnchantBolt": [o("speed", I32)],
    "RawEnchantBuff": [o("attack_amount", I32), o("added_damage", I32),
                       o("added_crown_tower_damage", I32),
                       o("finish_if_instigator_dies_ms", I32),
                       d("multipliers", lst(("tuple", STR, I32)))],
    "RawAttackSelect": [o("melee_range_milli", I32), o("melee_ground_only", BOOL),
                        o("melee_damage", I32), o("melee_index", I32), o("ranged_index", I32)],
    "RawSpecial": [o("range_milli", I32), o("min_range_milli", I32), o("load_time_ms", I32),
                   o("projectile", rec("RawProjectileObj")), o("drag_margin_milli", I32)],
    "RawVariableDamage": [o("damage2", I32), o("damage3", I32), o("time1_ms", I32),
                          o("time2_ms", I32)],
    "RawBuffOnDamage": [o("buff", rec("RawBuff")), o("time_ms", I32)],
    "RawParry": [o("counter_cooldown_ms", I32), o("deploy_active", BOOL),
                 o("damage_scalar_pct", I32), o("defense_scalar_pct", I32),
                 o("root_delays_ms", lst(I32)), o("counter_at", I32),
                 o("self_delays_ms", lst(I32)), o("self_forced_ms", I32), o("self_tag_ms", I32),
                 o("instigator_delays_ms", lst(I32)), o("stun_at", I32), o("reflect_at", I32),
                 o("stun", rec("RawBuff")), o("stun_time_ms", I32),
                 o("reflect_level_scaling", BOOL)],
    "RawReflectedAttack": [o("damage", I32), o("crown_tower_damage", I32),
                           o("radius_milli", I32), o("buff", rec("RawBuff")),
                           o("buff_duration_ms", I32)],
    "RawIdleBuff": [o("buff_name", STR), o("buff", rec("RawBuff")), o("time_ms", I32),
                    o("area", rec("RawIdleArea")), o("action_graph", rec("RawActionGraph"))],
    "RawIdleInvisibility": [o("time_ms", I32), o("area_damage_when_invisible", BOOL),
                            o("starts_hidden", BOOL)],
    "RawDash": [o("damage", I32), o("min_range_milli", I32), o("max_range_milli", I32),
                o("radius_milli", I32), o("cooldown_ms", I32),
                o("immune_to_damage_time_ms", I32), o("pushback_milli", I32), o("speed", I32),
                o("constant_time_ms", I32), o("landing_time_ms", I32)],
    "RawJump": [o("height_raw", I32), o("speed", I32)],
    "RawCharge": [o("damage_special", I32), o("charge_range_raw", I32),
                  o("charge_speed_multiplier_percent", I32)],
    "RawRamp": [r("grace_ms", I32), r("levels", lst(rec("RawRampLevel")))],
    "RawRampLevel": [r("at", I32), o("until", I32), o("buff", rec("RawBuff"))],
    "RawCombo": [r("sequence", lst(I64)), r("stages", lst(rec("RawComboStage")))],
    "RawComboStage": [o("damage", I32), d("pushback_milli", I32), d("pushback_all", BOOL)],
    "RawBuff": [o("name", STR), o("speed_multiplier_raw", I32),
                o("hit_speed_multiplier_raw", I32), o("spawn_speed_multiplier_raw", I32),
                o("damage_per_second", I32), o("hit_frequency_ms", I32),
                o("heal_per_second", I32), o("damage_reduction", I32),
                o("damage_multiplier", I32), o("crown_tower_damage_percent", I32),
                o("no_effect_to_crown_towers", BOOL), o("building_damage_percent", I32),
                o("enable_stacking", BOOL), o("attract_percentage", I32),
                o("hit_tick_from_source", BOOL), o("controlled_by_parent", BOOL),
                o("death_spawn", rec("RawBuffDeathSpawn")), o("ignore_buildings", BOOL),
                o("crown_tower_damage_per_hit", I32), o("clone", BOOL), o("not_cloned", BOOL),
                o("invisible", BOOL), o("no_pushed_by_ally", BOOL), o("no_damage", BOOL),
                o("no_pushed_by_enemy", BOOL), o("unkillable", BOOL),
                o("character_crown_tower_damage_percent", I32),
                o("allowed_over_heal_pct", I32)],
    "RawBuffDeathSpawn": [o("character", STR), o("count", I32), o("is_enemy", BOOL),
                          o("deploy_delay", BOOL), o("same_location", BOOL),
                          o("other_buff_death_spawn_allowed", BOOL)],
    "RawActionGraph": [d("roots", mp(STR)), d("class_types", lst(STR)),
                       d("spawns", lst(STR)), o("mechanic", BOOL)],
    "RawTargetFilter": [o("name", STR), o("match_team_enemy", BOOL), o("match_team_own", BOOL),
                        o("match_type_characters", BOOL), o("filter_buildings", BOOL),
                        o("filter_summoner", BOOL), o("filter_princess_towers", BOOL),
                        o("filter_underground", BOOL), o("filter_hidden", BOOL),
                        o("filter_invisible", BOOL), o("filter_flying", BOOL),
                        o("filter_cloning", BOOL), o("filter_dash_immune", BOOL),
                        o("tags", lst(STR))],
    "RawSpellProjectile": [o("name", STR), o("speed", I32), o("damage", I32),
                           o("crown_tower_damage_percent", I32), o("radius_milli", I32),
                           o("aoe_to_air", BOOL), o("aoe_to_ground", BOOL),
                           o("only_enemies", BOOL), o("pushback_milli", I32),
                           o("pushback_all", BOOL), o("maximum_targets", I32),
                           o("projectile_radius_milli", I32),
                           o("projectile_radius_y_milli", I32),
                           o("projectile_range_milli", I32), o("min_distance_milli", I32),
                           o("spawn_character", STR), o("spawn_character_count", I32),
                           o("spawn_character_deploy_time_ms", I32),
                           o("spawn_character_level_index", I32),
                           o("spawn_area_effect_object", STR), o("target_buff", rec("RawBuff")),
                           o("buff_time_ms", I32),
                           o("spawn_projectile", rec("RawSpellProjectile")),
                           o("spawn_count", I32), o("scatter", STR),
                           o("action_graph", rec("RawActionGraph"))],
    "RawProjectileObj": [o("speed", I32), o("damage", I32), o("radius_milli", I32),
                         o("target_buff", rec("RawBuff")), o("buff_time_ms", I32),
                         o("homing", BOOL), o("name", STR),
                         o("spawn_projectile", rec("RawSpellProjectile")),
                         o("projectile_range_milli", I32), o("projectile_radius_milli", I32),
                         o("aoe_to_air", BOOL), o("aoe_to_ground", BOOL),
                         o("only_enemies", BOOL), o("pushback_milli", I32),
                         o("pushback_all", BOOL), o("pingpong_visual_time_ms", I32),
                         o("check_collisions", BOOL),
                         o("projectile_start_extra_radius_milli", I32),
                         o("random_delay_ms", I32), o("chained_hit_count", I32),
                         o("chained_hit_radius_milli", I32),
                         o("spawn_area_effect_object", STR),
                         o("apply_buff_before_damage", BOOL)],
    "RawStrikeArea": [o("kind", STR), o("start_delay_ms", I32),
                      o("filter", rec("RawTargetFilter")), o("catch_offsets_ms", lst(I32)),
                      o("once_per_target", BOOL), o("selection_mode", STR),
                      o("radius_milli", I32), o("air_to_ground", rec("RawAirToGround")),
                      o("options", lst(rec("RawBuff"))), o("option_time_ms", lst(I32)),
                      o("first_hit_delay_ms", I32), o("hit_frequency_ms", I32),
                      o("detection_radius_milli", I32), o("max_units_per_list", lst(I32)),
                      o("tiers", lst(rec("RawStrikeTier")))],
    "RawStrikeTier": [o("buff", rec("RawBuff")), o("time_ms", I32),
                      o("add_as_individual_buff", BOOL)],
    "RawAirToGround": [o("transition_ms", I32), o("total_ms", I32),
                       o("abort_if_instigator_dies", BOOL), o("singleton", BOOL),
                       o("allow_is_ground_tag_on_idle", BOOL)],
    "RawSchedule": [o("root", STR), d("entries", lst(rec("RawScheduleEntry")))],
    "RawScheduleEntry": [o("delay_ms", I32), o("class", STR), o("cosmetic", BOOL),
                         o("spawn_type", STR), o("spawn", STR), o("spawn_time_ms", I32),
                         o("buff", rec("RawBuff")), d("unread", lst(STR)), o("action", STR),
                         o("use_deploy", BOOL), o("deploy_time_ms", I32),
                         o("x", rec("RawPosExpr")), o("y", rec("RawPosExpr")),
                         o("relative", rec("RawRelative"))],
    "RawPosExpr": [o("form", STR), o("offset_milli", I32)],
    "RawRelative": [o("x", I32), o("y", I32)],
    "RawCloneAction": [o("on_cloned", rec("RawOnCloned"))],
    "RawOnCloned": [o("spawn_type", STR), o("spawn", STR), o("buff", rec("RawBuff")),
                    o("spawn_time_ms", I32)],
    "RawAreaEffect": [o("name", STR), o("life_duration_ms", I32), o("radius_milli", I32),
                      o("hit_speed_ms", I32), o("damage", I32),
                      o("crown_tower_damage_percent", I32),
                      o("no_effect_to_crown_towers", BOOL), o("buff", rec("RawBuff")),
                      o("buff_time_ms", I32), o("only_enemies", BOOL),
                      o("only_own_troops", BOOL), o("hits_ground", BOOL), o("hits_air", BOOL),
                      o("ignore_buildings", BOOL), o("pushback_milli", I32),
                      o("maximum_targets", I32), o("projectile", rec("RawSpellProjectile")),
                      o("spawn_character", STR), o("spawn_interval_ms", I32),
                      o("spawn_max_count", I32), o("spawn_initial_delay_ms", I32),
                      o("action_graph", rec("RawActionGraph")),
                      o("cap_buff_time_to_area_effect_time", BOOL), o("controls_buff", BOOL),
                      o("spawn_area_effect_object", STR), o("buff_number", I32),
                      o("hit_biggest_targets", BOOL), o("schedule", rec("RawSchedule")),
                      o("on_hit", rec("RawSchedule")), o("spawn_time_ms", I32),
                      o("strike_area", rec("RawStrikeArea")), o("clone", BOOL),
                      o("clone_action", rec("RawCloneAction"))],
    "RawSpell": [o("first_projectile", rec("RawSpellProjectile")),
                 o("area_effect_object", rec("RawAreaEffect")), o("spell_as_deploy", BOOL),
                 o("can_place_on_buildings", BOOL), o("can_deploy_on_enemy_side", BOOL),
                 o("projectile_waves", I32), o("projectile_wave_interval_ms", I32),
                 o("duration_seconds", I32), o("radius_milli", I32),
                 o("multiple_projectiles", I32), o("summon", rec("RawSummon")),
                 o("mirror", BOOL), o("variant", rec("RawVariant"))],
    "RawAbility": [r("name", STR), r("mana_cost", I32), o("max_charges", I32),
                   o("cooldown_ms", I32), r("cast_ms", I32), r("trigger_delay_ms", I32),
                   r("keep_current_target", BOOL), r("effect", rec("RawAbilityEffect"))],
    # The nested ability blocks (hero areas, steps, shots ...) are hero-form matter and
    # are not checked below their own member.
    "RawAbilityEffect": [r("kind", STR), o("relative_x", I32), o("relative_y", I32),
                         o("unit", STR), o("use_deploy", BOOL), o("validate_as_building", BOOL),
                         o("areas", lst(rec("RawHeroArea"))), o("radius_milli", I32),
                         o("selection", STR),
                         o("once_per_target", BOOL), o("wait_for_target", BOOL),
                         o("filter", mp(RAW)), o("count", I32), o("speed", I32), o("damage", I32),
                         o("secondary_range_milli", I32), o("immune_ms", I32),
                         o("pending_speed_multiplier", I32),
                         o("steps", lst(rec("RawAbilityStep"))),
                         o("buff", rec("RawBuff")), o("time_ms", I32), o("active_ms", I32),
                         o("seek_delay_ms", I32), o("spawn_delay_ms", I32),
                         o("start_offset_milli", I32), o("unit_deploy_ms", I32),
                         o("ramp_start_ms", I32), o("ramp_every_ms", I32), o("speeds", lst(I32)),
                         o("failsafe_start_ms", I32), o("failsafe_every_ms", I32),
                         o("landing", RAW), o("flying_height_milli", I32),
                         o("transition_ms", I32), o("total_ms", I32), o("air_unit", STR),
                         o("buff_ms", I32), o("instant_range_milli", I32), o("reach", RAW),
                         o("pending_delay_ms", I32), o("every_ms", I32), o("spin_ms", I32),
                         o("pending_buff", rec("RawBuff")), o("pending_ms", I32),
                         o("chain_buff", rec("RawBuff")), o("guard_buff", rec("RawBuff")),
                         o("guard_ms", I32), o("rest_buff", rec("RawBuff")), o("rest_ms", I32),
                         o("area", RAW), o("levels", lst(I32)), o("heal_missing_pct", I32),
                         o("quest", RAW), o("hold_ms", I32), o("push_delay_ms", I32),
                         o("push_milli", I32), o("flight_ms", I32), o("landing_damage", I32),
                         o("landing_radius_milli", I32), o("landing_level_scaled", BOOL),
                         o("retry_ms", I32), o("accel", I32), o("strike_ms", I32),
                         o("strike_damage", I32), o("strike_crown_pct", I32),
                         o("after_crown_pct", I32), o("after_delay_ms", I32),
                         o("available_after_ms", I32), o("buff_delay_ms", I32),
                         o("warp_y_milli", I32), o("warp_delay_ms", I32), o("no_move", BOOL),
                         o("decoy_delay_ms", I32), o("decoy_life_ms", I32), o("power_ms", I32),
                         o("power", RAW), o("offset_y_milli", I32), o("deploy_ms", I32),
                         o("roll", RAW), o("duration_ms", I32), o("width_milli", I32),
                         o("crown_damage", I32), o("push_radius_milli", I32),
                         o("push_damage", I32), o("window_ms", I32), o("fade_ms", I32),
                         o("kill_ms", I32), o("card_group", lst(STR)),
                         o("spawns", lst(rec("RawFlagSpawn"))),
                         o("no_attack_ms", I32), o("reset_target_ms", I32),
                         o("near_range_milli", I32), o("range_milli", I32),
                         o("sight_range_milli", I32), o("hit_speed_multiplier", I32),
                         o("far", RAW), o("near", RAW), o("normal_start_radius_milli", I32),
                         o("active", STR), o("hold", rec("RawBuff")), o("mount", STR),
                         o("no_collide_ms", I32), o("hop_y_milli", I32), o("hop_ms", I32),
                         o("hops", I32), o("mount_hold_ms", I32), o("blow_ms", I32),
                         o("max_count", I32), o("min_radius_milli", I32),
                         o("max_radius_milli", I32)],

    "RawEvolution": [r("form_of", STR)] + [o(b, RAW) for b in EVO_BLOCKS]
                    + [o("evo_cycles", I32), o("cloned_version", STR)],
    "RawHeroForm": [r("form_of", STR), r("ability", rec("RawAbility")), o("tables", RAW),
                    o("spawn_shield_pct", I32)],
    "RawHeroArea": [r("name", STR), o("life_ms", I32), o("hit_speed_ms", I32),
                    o("hit_speed_offset_ms", I32), o("damage", I32),
                    r("damage_level_scaling", BOOL), o("crown_tower_damage_percent", I32),
                    r("radius_milli", I32), o("hits_ground", BOOL), o("hits_air", BOOL),
                    r("only_enemies", BOOL), o("pushback_milli", I32),
                    r("follow_parent", BOOL), o("stay_after_parent_dies", BOOL),
                    o("buff", rec("RawBuff")), o("buff_time_ms", I32),
                    o("end_area", rec("RawHeroArea"))],
    "RawFlagSpawn": [r("unit", STR), r("dx_milli", I32), r("dy_milli", I32), r("delay_ms", I32)],
    "RawAbilityStep": [r("delay_ms", I32), r("do", STR), o("buff", rec("RawBuff")),
                       o("time_ms", I32), o("form", STR), o("override_attack_finish", BOOL),
                       o("attack_finish_time_ms", I32), o("pct", I32), o("radius_milli", I32),
                       o("life_ms", I32), o("hits_air", BOOL), o("hits_ground", BOOL),
                       o("troop_ms", I32), o("tower_ms", I32), o("stop_if_row", STR)],
    "RawSummon": [o("character", STR), o("count", I32)],
    "RawVariant": [d("options", lst(rec("RawVariantOption"))),
                   o("use_projected_time_summon", BOOL), o("mirror_uses_root_spell", BOOL)],
    "RawVariantOption": [o("trigger_milli", I32), o("precast_pending_ms", I32),
                         o("card", STR)],
}

# Members the readers skip on purpose: the table carries them as notes.
SKIPPED = {
    "RawEvolution": {"spells_evolved_row", "is_a_group"},
    "RawCardsFile": {"provenance", "vintage_warning", "conventions", "thin_slice",
                     "thin_slice_display", "buffs", "not_in_use_skipped"},
    "RawCard": {"source_table", "raw"},
    "RawEnchantBolt": {"name"},
    "RawEnchantCollect": {"action", "target_filter"},
    "RawEnchantBuff": {"action"},
}

CARD_KINDS = {"troop", "building", "spell"}
GLOBAL_INTS = {"CLONE_LEVEL_OFFSET", "CLONE_DISTANCE_X", "CLONE_DISTANCE_Y",
               "MIRROR_LEVEL_OFFSET"}
GLOBAL_FLAGS = {"CLONE_PRESERVE_SHIELD", "CLONE_CLONED_UNITS", "CLONE_MOVE_PARENT",
                "CLONE_DEATH_SPAWN_UNITS", "CLONE_DEATH_SPAWN_BUILDINGS", "CLONE_RESET_TARGET",
                "CLONE_RESET_CHARGE", "CLONE_INHERIT_CHARGE"}


class Lint:
    def __init__(self):
        self.problems = []

    def bad(self, path, text):
        self.problems.append("%s: %s" % (path, text))

    # -- kinds

    def value(self, path, v, t, nullable):
        if v is None:
            if not nullable:
                self.bad(path, "null where a value is required")
            return
        if t == I32 or t == I64:
            lim = 2 ** 31 if t == I32 else 2 ** 63
            if type(v) is not int:
                self.bad(path, "not an integer: %r" % (v,))
            elif not -lim <= v < lim:
                self.bad(path, "out of the %s range: %d" % (t, v))
        elif t == BOOL:
            if type(v) is not bool:
                self.bad(path, "not a flag: %r" % (v,))
        elif t == STR:
            if not isinstance(v, str):
                self.bad(path, "not a text: %r" % (v,))
        elif t == KIND:
            if v not in CARD_KINDS:
                self.bad(path, "not a card kind: %r" % (v,))
        elif t == PAIR:
            if not (isinstance(v, list) and len(v) == 2 and all(type(x) is int for x in v)):
                self.bad(path, "not a pair of integers: %r" % (v,))
        elif t == RAW:
            pass
        elif t[0] == "rec":
            self.record(path, v, t[1])
        elif t[0] == "tuple":
            if not (isinstance(v, list) and len(v) == 2):
                self.bad(path, "not a pair: %r" % (v,))
            else:
                self.value(path + "[0]", v[0], t[1], False)
                self.value(path + "[1]", v[1], t[2], False)
        elif t[0] == "list":
            if not isinstance(v, list):
                self.bad(path, "not a list")
            else:
                for i, x in enumerate(v):
                    self.value("%s[%d]" % (path, i), x, t[1], False)
        elif t[0] == "map":
            if not isinstance(v, dict):
                self.bad(path, "not an object")
            else:
                for k, x in v.items():
                    self.value("%s.%s" % (path, k), x, t[1], t[1] == RAW)

    def record(self, path, v, name, also=None):
        members = RECORDS[name]
        others = {m for m, _, _ in RECORDS[also]} if also else set()
        if isinstance(v, list):
            self.bad(path, "%s in array form: author rows as objects" % name)
            return
        if not isinstance(v, dict):
            self.bad(path, "not a %s object" % name)
            return
        known = {m: (t, k) for m, t, k in members}
        for key, x in v.items():
            if key not in known:
                if key not in SKIPPED.get(name, ()) and key not in others:
                    self.bad("%s.%s" % (path, key), "no member of %s (the reader would skip it)"
                             % name)
                continue
            t, kind = known[key]
            self.value("%s.%s" % (path, key), x, t, kind == "opt")
        for m, t, kind in members:
            if kind == "req" and m not in v:
                self.bad(path, "%s lacks its required member %s" % (name, m))


def unit_row(entry):
    """A `units` entry as the loader reads it."""
    row = dict(entry)
    row["kind"] = "building" if entry.get("source_table") == "buildings" else "troop"
    row.setdefault("count", 1)
    return row


def lint(doc, ledger=None):
    L = Lint()
    L.record("cards.json", doc, "RawCardsFile")
    if L.problems:
        return L.problems
    if doc.get("version") != "cards-15535.1":
        L.bad("version", "is %r; the ledger's overlay is tied to cards-15535.1"
              % doc.get("version"))

    units = doc.get("units", {})
    areas = doc.get("area_effect_objects", {})
    projectiles = doc.get("projectiles", {})
    rarities = doc.get("rarities", {})
    cards = doc.get("cards", [])
    towers = doc.get("towers", [])

    for name, g in doc.get("globals", {}).items():
        if name in GLOBAL_INTS and type(g) is not int:
            L.bad("globals." + name, "is not an integer")
        if name in GLOBAL_FLAGS and type(g) is not bool:
            L.bad("globals." + name, "is not a flag")
    for name in sorted(GLOBAL_INTS | GLOBAL_FLAGS):
        if name not in doc.get("globals", {}):
            L.bad("globals", "lacks %s" % name)

    for name, rr in rarities.items():
        ladder = rr.get("multiplier_percent_by_level") or []
        n = rr.get("level_count")
        if not n or n < 1 or len(ladder) < n or ladder[:1] != [100]:
            L.bad("rarities." + name, "ladder does not start at 100 and cover its levels")
        if rr.get("relative_level") is None or rr["relative_level"] < 0:
            L.bad("rarities." + name, "no relative level")

    # Rows the loader reads from trees.
    rows = []
    for i, c in enumerate(cards):
        rows.append(("cards[%d] %s" % (i, c.get("name")), c))
    for i, c in enumerate(towers):
        rows.append(("towers[%d] %s" % (i, c.get("name")), c))
    for k, u in units.items():
        if not isinstance(u, dict):
            L.bad("units." + k, "not an object")
            continue
        row = unit_row(u)
        L.record("units." + k, row, "RawCard")
        rows.append(("units." + k, row))
    for k, p in projectiles.items():
        # One row serves both readers; a member either of them takes is fine.
        L.record("projectiles." + k, p, "RawSpellProjectile", also="RawProjectileObj")
        L.record("projectiles." + k, p, "RawProjectileObj", also="RawSpellProjectile")
        if isinstance(p, dict) and p.get("name") not in (None, k):
            L.bad("projectiles." + k, "carries the name %r" % p.get("name"))
    for k, a in areas.items():
        if a.get("name") not in (None, k):
            L.bad("area_effect_objects." + k, "carries the name %r" % a.get("name"))

    evo_members = {m for m, _, _ in RECORDS["RawEvolution"]}
    card_members = {m for m, _, _ in RECORDS["RawCard"]}
    evolved = []
    for i, e in enumerate(doc.get("evolutions", [])):
        path = "evolutions[%d] %s" % (i, e.get("name") if isinstance(e, dict) else "?")
        L.record(path, e, "RawCard", also="RawEvolution")
        L.record(path, e, "RawEvolution", also="RawCard")
        if isinstance(e, dict) and "name" in e and "kind" in e:
            evolved.append((path, e))

    heroes = []
    for i, h in enumerate(doc.get("hero_forms", [])):
        path = "hero_forms[%d] %s" % (i, h.get("name") if isinstance(h, dict) else "")
        L.record(path, h, "RawCard", also="RawHeroForm")
        L.record(path, h, "RawHeroForm", also="RawCard")
        if isinstance(h, dict) and "name" in h and "kind" in h:
            heroes.append((path, h))
        tables = h.get("tables") if isinstance(h, dict) else None
        if isinstance(tables, dict):
            for k, u in (tables.get("units") or {}).items():
                L.record("%s.tables.units.%s" % (path, k), dict(u, kind="troop"), "RawCard")
            for k, a in (tables.get("area_effect_objects") or {}).items():
                L.record("%s.tables.area_effect_objects.%s" % (path, k), a, "RawAreaEffect")

    names = {}
    for path, c in rows[:len(cards) + len(towers)]:
        if c["name"] in names:
            L.bad(path, "repeats the card name %s" % c["name"])
        names[c["name"]] = c
    for path, e in evolved:
        base = names.get(e.get("form_of"))
        if base is None:
            L.bad(path, "its base card %s is not a card" % e.get("form_of"))
            continue
        for m in ("kind", "elixir", "rarity"):
            if e.get(m) != base.get(m):
                L.bad(path, "%s %r differs from its base's %r" % (m, e.get(m), base.get(m)))
        own = base.get("summon_character", base["name"])
        if e.get("cloned_version") not in (None, own):
            L.bad(path, "cloned_version %s is not its base's unit %s"
                  % (e["cloned_version"], own))
        if e["name"] in names:
            L.bad(path, "repeats the card name %s" % e["name"])
        blocks = [b for b in EVO_BLOCKS if e.get(b) is not None and b != "evo_capture"]
        if len(blocks) != (0 if e["kind"] == "spell" and "evo_mirror" not in e else 1):
            L.bad(path, "carries the blocks %s" % blocks)
    rows += evolved
    hero_bases = set()
    for path, h in heroes:
        base = names.get(h.get("form_of"))
        if base is None:
            L.bad(path, "its base card %s is not a card" % h.get("form_of"))
            continue
        for m in ("kind", "elixir", "rarity"):
            if h.get(m) != base.get(m):
                L.bad(path, "%s %r differs from its base's %r" % (m, h.get(m), base.get(m)))
        if h["name"] != base["name"] + "_hero":
            L.bad(path, "is not named after its base (%s_hero)" % base["name"])
        if base["name"] in hero_bases:
            L.bad(path, "a second hero form of %s" % base["name"])
        hero_bases.add(base["name"])
        if h["name"] in names:
            L.bad(path, "repeats the card name %s" % h["name"])

    for path, c in rows:
        if c.get("rarity") is not None and c["rarity"] not in rarities:
            L.bad(path, "rarity %s is not in rarities" % c["rarity"])

    def unit_known(n):
        if n in units:
            return True
        c = names.get(n)
        return c is not None and c.get("summon_character", c["name"]) == n

    def need_unit(path, n):
        if n is None:
            return
        if n in names and names[n]["kind"] == "spell":
            L.bad(path, "unit %s is a spell card's name" % n)
        elif not unit_known(n):
            L.bad(path, "unit %s is neither a units entry nor a card's own unit" % n)

    def need_area(path, n):
        if n is not None and n not in areas:
            L.bad(path, "area %s is not in area_effect_objects" % n)

    def check_projectile(path, p, spell_form):
        if p is None:
            return
        L.record(path, p, "RawSpellProjectile" if spell_form else "RawProjectileObj")
        if not isinstance(p, dict):
            return
        n = p.get("name")
        if n is not None and n in projectiles and projectiles[n] != p:
            L.bad(path, "differs from projectiles.%s" % n)
        need_unit(path + ".spawn_character", p.get("spawn_character"))
        need_area(path + ".spawn_area_effect_object", p.get("spawn_area_effect_object"))
        if p.get("spawn_projectile") is not None:
            check_projectile(path + ".spawn_projectile", p["spawn_projectile"], True)

    def check_area(path, a):
        need_area(path + ".spawn_area_effect_object", a.get("spawn_area_effect_object"))
        need_unit(path + ".spawn_character", a.get("spawn_character"))
        if a.get("projectile") is not None:
            check_projectile(path + ".projectile", a["projectile"], True)
        for sched in ("schedule", "on_hit"):
            for j, e in enumerate((a.get(sched) or {}).get("entries", [])):
                if e.get("spawn_type") == "CharacterType":
                    need_unit("%s.%s.entries[%d]" % (path, sched, j), e.get("spawn"))
                if e.get("spawn_type") == "AreaEffectType":
                    need_area("%s.%s.entries[%d]" % (path, sched, j), e.get("spawn"))

    for k, a in areas.items():
        check_area("area_effect_objects." + k, a)

    for path, c in rows:
        if c.get("level_scaling") is not None:
            L.record(path + ".level_scaling", c["level_scaling"], "RawLevelScaling")
        for m in ("spawner", "death_spawn", "second_summon", "life_state_spawner",
                  "interval_spawner"):
            if c.get(m):
                need_unit(path + "." + m, c[m].get("character"))
        if c.get("transform_at_hp"):
            need_unit(path + ".transform_at_hp", c["transform_at_hp"].get("into"))
        if c.get("spawn_pathfind") and not c.get("evo_drill"):
            # An evolved drill's building is the block's copy of its base's, not a unit row.
            need_unit(path + ".spawn_pathfind", c["spawn_pathfind"].get("morph"))
        for j, m in enumerate(c.get("summon_members") or []):
            if j:
                need_unit("%s.summon_members[%d]" % (path, j), m.get("character"))
        for m in ("death_area_effect", "deploy_area_effect", "deploy_spawn_area",
                  "spawn_area_object"):
            need_area(path + "." + m, c.get(m))
        if c.get("idle_buff") and c["idle_buff"].get("area"):
            need_area(path + ".idle_buff.area", c["idle_buff"]["area"].get("area"))
        if c.get("death_spawn_projectile") is not None \
                and c["death_spawn_projectile"] not in projectiles:
            L.bad(path, "death projectile %s is not in projectiles" % c["death_spawn_projectile"])
        if c.get("deploy_projectile") is not None:
            check_projectile(path + ".deploy_projectile", c["deploy_projectile"], True)
        if c.get("projectile") is not None:
            check_projectile(path + ".projectile", c["projectile"], c["kind"] == "spell")
        s = c.get("spell")
        if s:
            if c["kind"] != "spell":
                L.bad(path, "a spell block on a %s" % c["kind"])
            if s.get("summon"):
                need_unit(path + ".spell.summon", s["summon"].get("character"))
            if s.get("area_effect_object"):
                a = s["area_effect_object"]
                check_area(path + ".spell.area_effect_object", a)
                if a.get("name") in areas and areas[a["name"]] != a:
                    L.bad(path + ".spell.area_effect_object",
                          "differs from area_effect_objects.%s" % a["name"])
            for j, opt in enumerate((s.get("variant") or {}).get("options", [])):
                if opt.get("card") not in names:
                    L.bad("%s.spell.variant.options[%d]" % (path, j),
                          "form %s is not a card" % opt.get("card"))
        elif c["kind"] == "spell":
            L.bad(path, "a spell card without a spell block")

    for t in ("KingTower", "PrincessTower"):
        if not any(c["name"] == t for c in towers):
            L.bad("towers", "lacks %s" % t)

    if ledger is not None:
        lint_ledger(L, ledger, doc, names, unit_known)
    return L.problems


def lint_ledger(L, ledger, doc, names, unit_known):
    own_units = {c.get("summon_character", c["name"]) for c in names.values()}
    own_units |= {h.get("summon_character", h.get("name")) for h in doc.get("hero_forms", [])}
    for where, n in ledger_unit_names(ledger):
        if n in LEDGER_NAMES_NOT_YET:
            continue
        if not unit_known(n) and n not in names and n not in own_units:
            L.bad("calibration " + where, "names %s, which the table lacks" % n)
    offsets = ledger.get("spells", {}).get("PULSING_AREA_EFFECT", {}).get(
        "hit_speed_offset_ms", {})
    for n in offsets:
        if n not in doc.get("area_effect_objects", {}):
            L.bad("calibration spells.PULSING_AREA_EFFECT.hit_speed_offset_ms",
                  "names the area %s, which the table lacks" % n)
    entry = ledger.get("cards", {}).get("CLIENT16402_VALUES", {}).get("value", {})
    if entry.get("table") != doc.get("version"):
        L.bad("calibration cards.CLIENT16402_VALUES.value.table",
              "%r is not the table's version" % entry.get("table"))
    for card, cols in entry.get("values", {}).items():
        row = names.get(card)
        if row is None:
            L.bad("calibration overlay " + card, "no card of that name")
            continue
        for col in cols:
            if col == "Hitpoints" and row["kind"] == "spell":
                L.bad("calibration overlay %s.%s" % (card, col), "a spell has no hitpoints")
            if col == "ProjectileDamage" and row.get("projectile") is None:
                L.bad("calibration overlay %s.%s" % (card, col), "the card fires nothing")
            area = (row.get("spell") or {}).get("area_effect_object")
            if area is None and row.get("spell") is None and row.get("death_area_effect"):
                area = doc.get("area_effect_objects", {}).get(row["death_area_effect"])
            v = cols[col]
            if col == "AreaHitSpeed":
                strikes = area is not None and (area.get("hit_biggest_targets")
                                                or area.get("projectile") is not None)
                if not strikes:
                    L.bad("calibration overlay %s.%s" % (card, col), "the card does not strike")
                elif not 0 < v <= area.get("life_duration_ms", 0):
                    L.bad("calibration overlay %s.%s" % (card, col),
                          "%d never strikes inside the area's life" % v)
            if col == "AreaBuffTime" and (area is None or area.get("buff") is None or v <= 0):
                L.bad("calibration overlay %s.%s" % (card, col), "no area buff takes %d" % v)


# Ledger entries whose value lists unit names, and the member holding each list.
LEDGER_UNIT_LISTS = [
    ("combat", "POST_KILL_RETARGET_WAIT", "units"),
    ("combat", "POST_KILL_RETARGET_WAIT", "attack_finish_override_units"),
    ("spawner", "DEATH_SPAWN_RING", "units"),
    ("spawner", "DEATH_SPAWN_AT_EMISSION_POINT", "units"),
]


# Named by the ledger for rows this version of the table does not carry yet.
LEDGER_NAMES_NOT_YET = set()


def ledger_unit_names(ledger):
    """(where, name) for every unit name the ledger's lists hold."""
    out = []
    for section, key, member in LEDGER_UNIT_LISTS:
        value = ledger.get(section, {}).get(key, {}).get("value", {})
        for n in value.get(member, []) if isinstance(value, dict) else []:
            out.append(("%s.%s.value.%s" % (section, key, member), n))
    return out


def main(argv):
    cards_path = pathlib.Path(argv[0]) if argv else ROOT / "data" / "derived" / "cards.json"
    ledger_path = pathlib.Path(argv[1]) if len(argv) > 1 else ROOT / "data" / "calibration.json"
    doc = json.loads(cards_path.read_text(encoding="utf-8"))
    ledger = json.loads(ledger_path.read_text(encoding="utf-8")) if ledger_path.exists() else None
    problems = lint(doc, ledger)
    for p in problems:
        print(p)
    print("%d problems" % len(problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
