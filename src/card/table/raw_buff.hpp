#pragma once
// The card table's buff object, written inline wherever a buff is applied. Every member is
// optional: an absent member and null both leave it unset, apart from 0, false and "".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "core/status.hpp"

namespace skirmosim::card {

// What a buff's carrier releases when it dies.
struct RawBuffDeathSpawn {
  std::optional<std::string> character;
  std::optional<std::int32_t> count;
  std::optional<bool> is_enemy;
  std::optional<bool> deploy_delay;
  std::optional<bool> same_location;
  std::optional<bool> other_buff_death_spawn_allowed;

  bool operator==(const RawBuffDeathSpawn&) const = default;
};

struct RawBuff {
  std::optional<std::string> name;
  std::optional<std::int32_t> speed_multiplier_raw;
  std::optional<std::int32_t> hit_speed_multiplier_raw;
  std::optional<std::int32_t> spawn_speed_multiplier_raw;
  std::optional<std::int32_t> damage_per_second;
  std::optional<std::int32_t> hit_frequency_ms;
  std::optional<std::int32_t> heal_per_second;
  std::optional<std::int32_t> damage_reduction;
  std::optional<std::int32_t> damage_multiplier;
  std::optional<std::int32_t> crown_tower_damage_percent;
  std::optional<bool> no_effect_to_crown_towers;
  std::optional<std::int32_t> building_damage_percent;
  std::optional<bool> enable_stacking;
  std::optional<std::int32_t> attract_percentage;
  std::optional<bool> hit_tick_from_source;
  std::optional<bool> controlled_by_parent;
  std::optional<RawBuffDeathSpawn> death_spawn;
  std::optional<bool> ignore_buildings;
  std::optional<std::int32_t> crown_tower_damage_per_hit;
  std::optional<bool> clone;
  std::optional<bool> not_cloned;
  std::optional<bool> invisible;
  std::optional<bool> no_pushed_by_ally;
  std::optional<bool> no_damage;
  std::optional<bool> no_pushed_by_enemy;
  std::optional<bool> unkillable;
  std::optional<std::int32_t> character_crown_tower_damage_percent;
  std::optional<std::int32_t> allowed_over_heal_pct;

  // Checks the buff and turns it into the catalogue's definition, or says why the engine does
  // not simulate it. `label` says where the buff sits and opens every message; `allow_marker`
  // admits a buff whose columns carry no mechanic; `allow_hero_columns` admits
  // DamageMultiplier, UNKILLABLE and CharacterCrownTowerDamagePercent. A death spawn's unit is
  // left unresolved (0xFFFF) for the loader to fill.
  Result<status::BuffDef> convert_opts(std::string_view label, bool allow_marker,
                                       bool allow_hero_columns) const;

  bool operator==(const RawBuff&) const = default;
};

// A member holding several buffs: absent or null is no list, [] an empty one.
using RawBuffList = std::optional<std::vector<RawBuff>>;

}  // namespace skirmosim::card
