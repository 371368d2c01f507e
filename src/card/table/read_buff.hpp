/*
 * Ties JSON keys to the members of a buff and of its death-spawn block, and declares the call that
 * turns a kept tree into a RawBuff. Each Record specialization adds a name and a key table to what
 * its family base gives, and the generic codec works from those. The macro under each record comes
 * after it because it needs the finished specialization.
 */
#pragma once
// Reading the buff object and its death-spawn block.

#include "card/table/raw_buff.hpp"
#include "card/table/read_family.hpp"
#include "core/result.hpp"
#include "json/value.hpp"

namespace skirmosim::json {

// Stands before Record<RawBuff>, whose table has the death_spawn key. A specialization has to be
// declared before the first use that would instantiate it, so the nested block comes first.
template <>
struct Record<card::RawBuffDeathSpawn> : card::EffectRecordFamily {
  using R = card::RawBuffDeathSpawn;
  static constexpr std::string_view name = "RawBuffDeathSpawn";
  // The array type is deduced, so every field call must give the same type, whatever the type of
  // its member. The length, six here, follows the list.
  static constexpr std::array fields = {
      field<&R::character>("character"),
      field<&R::count>("count"),
      field<&R::is_enemy>("is_enemy"),
      field<&R::deploy_delay>("deploy_delay"),
      field<&R::same_location>("same_location"),
      field<&R::other_buff_death_spawn_allowed>("other_buff_death_spawn_allowed"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawBuffDeathSpawn)

template <>
struct Record<card::RawBuff> : card::EffectRecordFamily {
  using R = card::RawBuff;
  static constexpr std::string_view name = "RawBuff";
  // The compiler checks the member pointer but not the key text: a misspelt key still builds and
  // then fails to match the JSON.
  static constexpr std::array fields = {
      field<&R::name>("name"),
      field<&R::speed_multiplier_raw>("speed_multiplier_raw"),
      field<&R::hit_speed_multiplier_raw>("hit_speed_multiplier_raw"),
      field<&R::spawn_speed_multiplier_raw>("spawn_speed_multiplier_raw"),
      field<&R::damage_per_second>("damage_per_second"),
      field<&R::hit_frequency_ms>("hit_frequency_ms"),
      field<&R::heal_per_second>("heal_per_second"),
      field<&R::damage_reduction>("damage_reduction"),
      field<&R::damage_multiplier>("damage_multiplier"),
      field<&R::crown_tower_damage_percent>("crown_tower_damage_percent"),
      field<&R::no_effect_to_crown_towers>("no_effect_to_crown_towers"),
      field<&R::building_damage_percent>("building_damage_percent"),
      field<&R::enable_stacking>("enable_stacking"),
      field<&R::attract_percentage>("attract_percentage"),
      field<&R::hit_tick_from_source>("hit_tick_from_source"),
      field<&R::controlled_by_parent>("controlled_by_parent"),
      field<&R::death_spawn>("death_spawn"),
      field<&R::ignore_buildings>("ignore_buildings"),
      field<&R::crown_tower_damage_per_hit>("crown_tower_damage_per_hit"),
      field<&R::clone>("clone"),
      field<&R::not_cloned>("not_cloned"),
      field<&R::invisible>("invisible"),
      field<&R::no_pushed_by_ally>("no_pushed_by_ally"),
      field<&R::no_damage>("no_damage"),
      field<&R::no_pushed_by_enemy>("no_pushed_by_enemy"),
      field<&R::unkillable>("unkillable"),
      field<&R::character_crown_tower_damage_percent>("character_crown_tower_damage_percent"),
      field<&R::allowed_over_heal_pct>("allowed_over_heal_pct"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawBuff)

}  // namespace skirmosim::json

namespace skirmosim::card {

// A buff kept as a tree (a spell projectile's `target_buff`), read where it is used.
Result<RawBuff> read_buff(json::Value tree);

}  // namespace skirmosim::card
