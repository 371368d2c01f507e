/*
 * Collects a whole card table under one root, RawCardsFile. Its cards and towers are typed RawCard
 * rows, while units, projectiles, globals, evolutions and hero forms wait as JSON trees. A RawCard
 * joins plain numbers and flags with the optional behaviour blocks from the other table headers,
 * and leaves a few members as trees too. Level multipliers have two homes, the rarity rows and a
 * table that a card row may bring itself.
 */
#pragma once
// The card table's top-level record, its card and tower rows and its rarity rows.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "card/card_kind.hpp"
#include "card/table/raw_ability.hpp"
#include "card/table/raw_action_graph.hpp"
#include "card/table/raw_area.hpp"
#include "card/table/raw_blocks.hpp"
#include "card/table/raw_buff.hpp"
#include "card/table/raw_spell.hpp"
#include "json/value.hpp"

namespace skirmosim::card {

// One row: a card, a crown tower, a unit a card puts down, or the base of an evolved or hero
// form. Only `name` and `kind` are required; in the array form all 101 elements must be there.
struct RawCard {
  // The members from here to ignore_buffs number 101, the same as the array form's elements.
  // Adding or removing one therefore has to be matched in the array form and its count.
  std::string name;
  std::optional<std::string> display_name;
  // Troop is just the starting value. In a record built by hand it does not show that a kind was
  // chosen.
  CardKind kind = CardKind::Troop;
  std::optional<std::int32_t> elixir;
  std::optional<std::string> rarity;
  std::optional<std::int32_t> hitpoints;
  std::optional<std::int32_t> damage;
  std::optional<std::int32_t> hit_speed_ms;
  std::optional<std::int32_t> load_time_ms;
  std::optional<std::int32_t> speed;
  std::optional<std::int32_t> stop_movement_after_ms;
  std::optional<std::int32_t> wait_ms;
  std::optional<std::int32_t> range_milli;
  std::optional<std::int32_t> sight_range_milli;
  std::optional<std::int32_t> collision_radius_milli;
  std::optional<std::int32_t> mass;
  std::optional<std::int32_t> deploy_time_ms;
  std::optional<bool> attacks_air;
  std::optional<bool> attacks_ground;
  std::optional<bool> target_only_buildings;
  std::optional<std::int32_t> flying_height;
  std::optional<std::int32_t> area_damage_radius_milli;
  // Since the tree is not typed here, holding a row says nothing about whether the projectile
  // inside it can be read.
  std::optional<json::Value> projectile;  // read later as a projectile record
  std::optional<std::int32_t> count;
  std::optional<std::int32_t> shield_hitpoints;
  std::optional<std::int32_t> crown_tower_damage_percent;
  std::optional<std::int32_t> death_damage;
  std::optional<std::int32_t> death_damage_radius_milli;
  std::optional<std::int32_t> death_damage_crown_pct;
  std::optional<bool> self_as_aoe_center;
  std::optional<std::int32_t> lifetime_ms;
  std::optional<json::Value> level_scaling;  // read later as a RawLevelScaling
  // The size is part of the type: exactly two numbers fit, where a vector would also take one or
  // three.
  std::optional<std::array<std::int32_t, 2>> no_deploy_size_tiles;
  std::optional<bool> ignore_pushback;
  std::optional<RawSpell> spell;
  std::optional<bool> hides_when_not_attacking;
  std::optional<std::int32_t> hide_time_ms;
  std::optional<std::int32_t> up_time_ms;
  std::optional<RawSpawner> spawner;
  std::optional<RawDeathSpawn> death_spawn;
  std::optional<RawCharge> charge;
  std::optional<RawJump> jump;
  std::optional<RawDash> dash;
  std::optional<RawActionGraph> action_graph;
  std::optional<RawLifeState> life_state_spawner;
  std::optional<RawTransform> transform_at_hp;
  std::optional<RawParry> parry;
  std::optional<bool> ignore_clone;
  std::optional<bool> ignore_resurrect;
  std::optional<bool> fly_direct_paths;
  std::optional<RawIdleInvisibility> idle_invisibility;
  std::optional<RawIdleBuff> idle_buff;
  std::optional<RawIntervalSpawner> interval_spawner;
  std::optional<RawMana> mana;
  std::optional<bool> omit_from_starting_hand;
  // A second kind beside the required one. Comparing it with kind while it is unset gives false
  // without any error, so test for presence first if a missing value matters.
  std::optional<CardKind> card_table_kind;
  std::optional<bool> target_only_troops;
  // A complete buff record, unlike ignore_buffs at the end of the row, which is a list of texts.
  std::optional<RawBuff> ignore_targets_with_buff;
  std::optional<bool> deprioritize_targets_with_buff;
  std::optional<RawEnchantFriends> enchant_friends;
  std::optional<std::string> death_area_effect;
  std::optional<bool> death_spawn_pushback;
  std::optional<bool> hovering;
  std::optional<std::int32_t> minimum_range_milli;
  std::optional<std::string> summon_character;
  std::optional<std::int32_t> summon_radius_milli;
  std::optional<std::int32_t> summon_width_milli;
  std::optional<std::int32_t> summon_deploy_delay_ms;
  // Independent of summon_deploy_delay_ms; the record does not fall back from one delay to the
  // other.
  std::optional<std::int32_t> summon_deploy_delay_second_ms;
  std::optional<RawSecondSummon> second_summon;
  // Whether the optional is filled is what counts; the tree's content plays no part.
  std::optional<json::Value> summon_resolution;  // only tested for presence
  std::optional<std::int32_t> spawn_radius_milli;
  std::optional<std::int32_t> spawn_angle_shift_deg;
  std::optional<std::int32_t> spawn_max_angle_deg;
  std::optional<std::int32_t> projectile_start_radius_milli;
  std::optional<std::int32_t> projectile_y_offset_milli;
  std::optional<bool> override_attack_finish;
  std::optional<bool> avoidance_as_obstacle;
  std::optional<bool> kamikaze;
  std::optional<std::int32_t> kamikaze_time_ms;
  std::optional<RawSpawnPathfind> spawn_pathfind;
  std::optional<bool> can_deploy_on_enemy_side;
  std::optional<RawBuffOnDamage> buff_on_damage;
  std::optional<RawReflectedAttack> reflected_attack;
  std::optional<json::Value> deploy_projectile;  // read later as a projectile record
  std::optional<bool> load_first_hit;
  std::optional<RawVariableDamage> variable_damage;
  std::optional<std::int32_t> attack_pushback_milli;
  std::optional<RawCombo> combo;
  std::optional<std::int32_t> death_pushback_milli;
  std::optional<RawSpecial> special;
  std::optional<RawRamp> ramp;
  // Held by value like the other blocks, so its header must be included; a forward declaration
  // would not be enough for std::optional.
  std::optional<RawAbility> ability;
  std::optional<std::string> death_spawn_projectile;
  std::optional<std::string> deploy_area_effect;
  std::optional<std::string> deploy_spawn_area;
  std::optional<std::string> spawn_area_object;
  // Unset means the row gives no explicit layout, while an empty list is a layout without members.
  // The conversion can tell the two apart.
  std::optional<std::vector<RawSummonMember>> summon_members;
  std::optional<bool> summon_offsets_x_mirrored;
  std::optional<RawAttackSelect> attack_select;
  std::optional<std::vector<std::string>> ignore_buffs;

  bool operator==(const RawCard&) const = default;
};

// One rarity's level ladder.
struct RawRarity {
  std::optional<std::int32_t> level_count;
  std::optional<std::int32_t> relative_level;
  // level_count is stored separately and not derived from this list, so the two can disagree.
  // Check the list's own size before indexing it.
  std::optional<std::vector<std::int32_t>> multiplier_percent_by_level;

  bool operator==(const RawRarity&) const = default;
};

// A card row's own level table.
struct RawLevelScaling {
  std::optional<std::vector<std::int32_t>> multiplier_percent_by_level;
  // Kept with the list it belongs to, since a row's own table need not share the base of a
  // rarity's. RawCard holds this record as a tree, so the row alone does not give typed access to
  // it.
  std::optional<std::int32_t> base_level;
  // Plain text and not an enum, so the record accepts any wording.
  std::optional<std::string> reading;

  bool operator==(const RawLevelScaling&) const = default;
};

// The whole card table. Rows that later loaders look up are kept as trees.
struct RawCardsFile {
  std::string version;
  // A vector keeps the rows in order and would hold two rows of the same name side by side,
  // whereas the maps below keep one entry for each name. Finding a card by name here takes a
  // search.
  std::vector<RawCard> cards;
  std::vector<RawCard> towers;
  // Being a std::map, it is walked in name order whatever the order of insertion, and references
  // to its entries stay valid while others are added.
  RawMap<json::Value> units;
  RawMap<RawRarity> rarities;
  RawAreaEffectTable area_effect_objects;
  RawMap<json::Value> projectiles;
  RawMap<json::Value> globals;
  // Each row is read twice, as a RawEvo for the evolution's own part and as a whole card row. The
  // tree keeps both halves together until then.
  std::vector<json::Value> evolutions;
  std::vector<json::Value> hero_forms;

  bool operator==(const RawCardsFile&) const = default;
};

}  // namespace skirmosim::card
