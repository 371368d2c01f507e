#pragma once
// Reading a projectile row as a spell projectile and as a projectile object.

#include "card/box.hpp"
#include "card/table/raw_projectile.hpp"
#include "card/table/read_action_graph.hpp"
#include "card/table/read_buff.hpp"
#include "card/table/read_family.hpp"
#include "core/result.hpp"
#include "json/value.hpp"

namespace skirmosim::json {

// A boxed value reads and writes as the value it holds; null is its holder's business.
template <class T>
struct Codec<card::Box<T>> {
  static bool read(Reader& r, card::Box<T>& out) { return Codec<T>::read(r, *out); }
  static bool read(TreeReader& t, Value&& v, card::Box<T>& out) {
    return Codec<T>::read(t, std::move(v), *out);
  }
  static void write(Out& o, const card::Box<T>& v) { Codec<T>::write(o, *v); }
};

template <>
struct Record<card::RawSpellProjectile> : card::EffectRecordFamily {
  using R = card::RawSpellProjectile;
  static constexpr std::string_view name = "RawSpellProjectile";
  static constexpr std::array fields = {
      field<&R::name>("name"),
      field<&R::speed>("speed"),
      field<&R::damage>("damage"),
      field<&R::crown_tower_damage_percent>("crown_tower_damage_percent"),
      field<&R::radius_milli>("radius_milli"),
      field<&R::aoe_to_air>("aoe_to_air"),
      field<&R::aoe_to_ground>("aoe_to_ground"),
      field<&R::only_enemies>("only_enemies"),
      field<&R::pushback_milli>("pushback_milli"),
      field<&R::pushback_all>("pushback_all"),
      field<&R::maximum_targets>("maximum_targets"),
      field<&R::projectile_radius_milli>("projectile_radius_milli"),
      field<&R::projectile_radius_y_milli>("projectile_radius_y_milli"),
      field<&R::projectile_range_milli>("projectile_range_milli"),
      field<&R::min_distance_milli>("min_distance_milli"),
      field<&R::spawn_character>("spawn_character"),
      field<&R::spawn_character_count>("spawn_character_count"),
      field<&R::spawn_character_deploy_time_ms>("spawn_character_deploy_time_ms"),
      field<&R::spawn_character_level_index>("spawn_character_level_index"),
      field<&R::spawn_area_effect_object>("spawn_area_effect_object"),
      field<&R::target_buff>("target_buff"),
      field<&R::buff_time_ms>("buff_time_ms"),
      field<&R::spawn_projectile>("spawn_projectile"),
      field<&R::spawn_count>("spawn_count"),
      field<&R::scatter>("scatter"),
      field<&R::action_graph>("action_graph"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawSpellProjectile)

// The one record of its family whose array form must give every member.
template <>
struct Record<card::RawProjectileObj> : card::EffectRecordFamily {
  using R = card::RawProjectileObj;
  static constexpr std::string_view name = "RawProjectileObj";
  static constexpr ArrayForm array_form = ArrayForm::Strict;
  static constexpr std::array fields = {
      field<&R::speed>("speed"),
      field<&R::damage>("damage"),
      field<&R::radius_milli>("radius_milli").with_alias("radius"),
      field<&R::target_buff>("target_buff"),
      field<&R::buff_time_ms>("buff_time_ms"),
      field<&R::homing>("homing"),
      field<&R::name>("name"),
      field<&R::spawn_projectile>("spawn_projectile"),
      field<&R::projectile_range_milli>("projectile_range_milli"),
      field<&R::projectile_radius_milli>("projectile_radius_milli"),
      field<&R::aoe_to_air>("aoe_to_air"),
      field<&R::aoe_to_ground>("aoe_to_ground"),
      field<&R::only_enemies>("only_enemies"),
      field<&R::pushback_milli>("pushback_milli"),
      field<&R::pushback_all>("pushback_all"),
      field<&R::pingpong_visual_time_ms>("pingpong_visual_time_ms"),
      field<&R::check_collisions>("check_collisions"),
      field<&R::projectile_start_extra_radius_milli>("projectile_start_extra_radius_milli"),
      field<&R::random_delay_ms>("random_delay_ms"),
      field<&R::chained_hit_count>("chained_hit_count"),
      field<&R::chained_hit_radius_milli>("chained_hit_radius_milli"),
      field<&R::spawn_area_effect_object>("spawn_area_effect_object"),
      field<&R::apply_buff_before_damage>("apply_buff_before_damage"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawProjectileObj)

}  // namespace skirmosim::json

namespace skirmosim::card {

// A projectile kept as a tree: a `projectiles` row, a card's `projectile` or
// `deploy_projectile`, an area's `projectile`, a projectile object's `spawn_projectile`.
Result<RawSpellProjectile> read_spell_projectile(json::Value tree);
// A unit's own shot kept as a tree: a card row's `projectile`, a power shot's shots.
Result<RawProjectileObj> read_projectile_obj(json::Value tree);

}  // namespace skirmosim::card
