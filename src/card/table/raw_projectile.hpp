#pragma once
// A projectile row of the card table, in the two forms its readers take out of it: the spell
// projectile (spells, areas, deaths, deploys, volleys) and the projectile object (a unit's own
// shots). The two take different members of the same objects.

#include <cstdint>
#include <optional>
#include <string>

#include "card/box.hpp"
#include "card/table/raw_action_graph.hpp"
#include "card/table/raw_buff.hpp"
#include "json/value.hpp"

namespace skirmosim::card {

struct RawSpellProjectile {
  std::optional<std::string> name;
  std::optional<std::int32_t> speed;
  std::optional<std::int32_t> damage;
  std::optional<std::int32_t> crown_tower_damage_percent;
  std::optional<std::int32_t> radius_milli;
  std::optional<bool> aoe_to_air;
  std::optional<bool> aoe_to_ground;
  std::optional<bool> only_enemies;
  std::optional<std::int32_t> pushback_milli;
  std::optional<bool> pushback_all;
  std::optional<std::int32_t> maximum_targets;
  std::optional<std::int32_t> projectile_radius_milli;
  std::optional<std::int32_t> projectile_radius_y_milli;
  std::optional<std::int32_t> projectile_range_milli;
  std::optional<std::int32_t> min_distance_milli;
  std::optional<std::string> spawn_character;
  std::optional<std::int32_t> spawn_character_count;
  std::optional<std::int32_t> spawn_character_deploy_time_ms;
  std::optional<std::int32_t> spawn_character_level_index;
  std::optional<std::string> spawn_area_effect_object;
  std::optional<json::Value> target_buff;  // read as a RawBuff where it is used
  std::optional<std::int32_t> buff_time_ms;
  std::optional<Box<RawSpellProjectile>> spawn_projectile;
  std::optional<std::int32_t> spawn_count;
  std::optional<std::string> scatter;
  std::optional<RawActionGraph> action_graph;

  bool operator==(const RawSpellProjectile&) const = default;
};

struct RawProjectileObj {
  std::optional<std::int32_t> speed;
  std::optional<std::int32_t> damage;
  std::optional<std::int32_t> radius_milli;  // also key "radius"
  std::optional<RawBuff> target_buff;
  std::optional<std::int32_t> buff_time_ms;
  std::optional<bool> homing;
  std::optional<std::string> name;
  std::optional<json::Value> spawn_projectile;  // read as a RawSpellProjectile where it is used
  std::optional<std::int32_t> projectile_range_milli;
  std::optional<std::int32_t> projectile_radius_milli;
  std::optional<bool> aoe_to_air;
  std::optional<bool> aoe_to_ground;
  std::optional<bool> only_enemies;
  std::optional<std::int32_t> pushback_milli;
  std::optional<bool> pushback_all;
  std::optional<std::int32_t> pingpong_visual_time_ms;
  std::optional<bool> check_collisions;
  std::optional<std::int32_t> projectile_start_extra_radius_milli;
  std::optional<std::int32_t> random_delay_ms;
  std::optional<std::int32_t> chained_hit_count;
  std::optional<std::int32_t> chained_hit_radius_milli;
  std::optional<std::string> spawn_area_effect_object;
  std::optional<bool> apply_buff_before_damage;

  bool operator==(const RawProjectileObj&) const = default;
};

}  // namespace skirmosim::card
