#pragma once
// An area a hero's ability lays around the hero. An area may name the area that follows it when
// it ends, so a chain is written as nested objects; each area owns the next.

#include <cstdint>
#include <optional>
#include <string>

#include "card/box.hpp"
#include "card/table/raw_buff.hpp"

namespace skirmosim::card {

struct RawHeroArea {
  std::string name;
  std::optional<std::int32_t> life_ms;
  std::optional<std::int32_t> hit_speed_ms;
  std::optional<std::int32_t> hit_speed_offset_ms;  // how much sooner than one interval
  std::optional<std::int32_t> damage;
  bool damage_level_scaling = false;
  std::optional<std::int32_t> crown_tower_damage_percent;
  std::int32_t radius_milli = 0;
  std::optional<bool> hits_ground;
  std::optional<bool> hits_air;
  bool only_enemies = false;
  std::optional<std::int32_t> pushback_milli;
  bool follow_parent = false;
  std::optional<bool> stay_after_parent_dies;
  std::optional<RawBuff> buff;
  std::optional<std::int32_t> buff_time_ms;
  std::optional<Box<RawHeroArea>> end_area;

  bool operator==(const RawHeroArea&) const = default;
};

}  // namespace skirmosim::card
