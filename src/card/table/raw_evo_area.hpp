#pragma once
// Evolution blocks of areas, captures and control: barrage, capture roll, furnace, impact area,
// net, cage, ring and wind. Every member is optional unless noted.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "card/table/raw_buff.hpp"

namespace skirmosim::card {

// One bomb of a barrage, positioned in half tiles; every member is required.
struct RawBarrageBomb {
  std::int32_t h = 0;  // sideways
  std::int32_t v = 0;  // ahead
  std::int32_t life_ms = 0;

  bool operator==(const RawBarrageBomb&) const = default;
};

// A volley of bombs in a fixed pattern; `bombs` is required.
struct RawBarrage {
  std::vector<RawBarrageBomb> bombs;
  std::optional<std::int32_t> radius_milli;
  std::optional<std::int32_t> pushback_milli;
  std::optional<bool> hits_air;
  std::optional<bool> hits_ground;
  std::optional<bool> only_enemies;
  std::optional<std::string> buff;  // the name the damage buff is filed under
  std::optional<std::int32_t> buff_time_ms;
  std::optional<std::int32_t> buff_damage_per_second;
  std::optional<std::int32_t> buff_crown_tower_damage_per_hit;
  std::optional<std::int32_t> buff_hit_frequency_ms;

  bool operator==(const RawBarrage&) const = default;
};

// A roll that captures the units it meets, holds them and releases them.
struct RawCapture {
  std::optional<std::int32_t> roll_speed;
  std::optional<std::int32_t> roll_len_milli;
  std::optional<std::int32_t> radius_milli;
  std::optional<std::int32_t> damage;
  std::optional<std::int32_t> crown_tower_damage_percent;
  std::optional<bool> hits_air;
  std::optional<bool> hits_ground;
  std::optional<RawBuff> hit_buff;
  std::optional<std::int32_t> hit_buff_ms;
  std::optional<RawBuff> hold_buff;
  std::optional<RawBuff> release_buff;
  std::optional<std::int32_t> release_ms;
  std::optional<std::int32_t> drag_ms;
  std::optional<std::int32_t> hide_distance_milli;
  std::optional<std::int32_t> max_units;

  bool operator==(const RawCapture&) const = default;
};

// An evolved interval spawner and the timings of its launches.
struct RawFurnace {
  std::optional<std::int32_t> start_counter_at_ms;
  std::optional<std::int32_t> interval_ms;
  std::optional<std::string> character;
  std::optional<std::int32_t> deploy_time_ms;
  std::optional<std::int32_t> mirrored_x;
  std::optional<std::int32_t> mirrored_y;
  std::optional<std::int32_t> move_ms;
  std::optional<std::int32_t> delay_ms;
  std::optional<std::int32_t> quick_after_ms;
  std::optional<std::int32_t> quick_ms;
  std::optional<std::int32_t> launch_ms;
  std::optional<std::int32_t> side_x_milli;
  std::optional<std::int32_t> back_y_milli;

  bool operator==(const RawFurnace&) const = default;
};

// The area of the evolved unit's impact, by name.
struct RawImpactArea {
  std::optional<std::string> area;

  bool operator==(const RawImpactArea&) const = default;
};

// A net thrown at a target that snares it.
struct RawNet {
  std::optional<std::int32_t> range_milli;
  std::optional<std::int32_t> cooldown_ms;
  std::optional<std::int32_t> initial_ms;
  std::optional<std::int32_t> cast_ms;
  std::optional<std::int32_t> start_extra_milli;
  std::optional<std::int32_t> speed;
  std::optional<RawBuff> snare;
  std::optional<std::int32_t> snare_ms;

  bool operator==(const RawNet&) const = default;
};

// A cage that captures a unit within its radius and damages it.
struct RawCage {
  std::optional<std::int32_t> radius_milli;
  std::optional<std::int32_t> grab_delay_ms;
  std::optional<std::int32_t> pause_ms;
  std::optional<std::int32_t> damage;
  std::optional<std::int32_t> hit_ms;
  std::optional<std::int32_t> cooldown_ms;
  std::optional<std::string> unit;

  bool operator==(const RawCage&) const = default;
};

// A ring that grows from the building when it comes up.
struct RawRing {
  std::optional<std::string> area;
  std::optional<bool> on_start;
  std::optional<bool> on_appear;
  std::optional<std::int32_t> min_radius_milli;
  std::optional<std::int32_t> max_radius_milli;
  std::optional<std::int32_t> life_ms;
  std::optional<std::int32_t> hit_speed_ms;
  std::optional<bool> hits_air;
  std::optional<bool> hits_ground;
  std::optional<std::int32_t> damage;
  std::optional<std::int32_t> crown_hit;
  std::optional<RawBuff> stop;
  std::optional<std::int32_t> buff_ms;

  bool operator==(const RawRing&) const = default;
};

// A rectangle of wind ahead of the unit: one buff on enemies inside, another on allies.
struct RawWind {
  std::optional<std::int32_t> offset_x_milli;
  std::optional<std::int32_t> offset_y_milli;
  std::optional<std::int32_t> stay_ms;
  std::optional<std::int32_t> life_ms;
  std::optional<std::int32_t> hit_speed_ms;
  std::optional<std::int32_t> width_milli;
  std::optional<std::int32_t> height_milli;
  std::optional<RawBuff> enemy;
  std::optional<std::int32_t> enemy_ms;
  std::optional<RawBuff> ally;
  std::optional<std::int32_t> ally_ms;

  bool operator==(const RawWind&) const = default;
};

}  // namespace skirmosim::card
