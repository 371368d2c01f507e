#pragma once
// The readers of a hero area: one declaration serves the object form, the array form, the text
// and a tree. An end area is read into its own allocation, so a chain of areas nests only as
// deep as the document allows.

#include <array>
#include <string_view>

#include "card/table/raw_hero_area.hpp"
#include "card/table/read_ability_family.hpp"
#include "card/table/read_buff.hpp"
#include "json/codec.hpp"

namespace skirmosim::json {

template <>
struct Record<card::RawHeroArea> : card::AbilityRecordFamily {
  using R = card::RawHeroArea;
  static constexpr std::string_view name = "RawHeroArea";
  static constexpr std::array fields = {
      field<&R::name>("name"),
      field<&R::life_ms>("life_ms"),
      field<&R::hit_speed_ms>("hit_speed_ms"),
      field<&R::hit_speed_offset_ms>("hit_speed_offset_ms"),
      field<&R::damage>("damage"),
      field<&R::damage_level_scaling>("damage_level_scaling"),
      field<&R::crown_tower_damage_percent>("crown_tower_damage_percent"),
      field<&R::radius_milli>("radius_milli"),
      field<&R::hits_ground>("hits_ground"),
      field<&R::hits_air>("hits_air"),
      field<&R::only_enemies>("only_enemies"),
      field<&R::pushback_milli>("pushback_milli"),
      field<&R::follow_parent>("follow_parent"),
      field<&R::stay_after_parent_dies>("stay_after_parent_dies"),
      field<&R::buff>("buff"),
      field<&R::buff_time_ms>("buff_time_ms"),
      field<&R::end_area, card::OptionalBoxCodec<card::RawHeroArea>>("end_area"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawHeroArea)

}  // namespace skirmosim::json
