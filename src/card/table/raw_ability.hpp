#pragma once
// A champion's or hero form's ability as the card table writes it: cost and timing in
// RawAbility, and what it does in one flat RawAbilityEffect whose `kind` says which of its
// optional members matter. The small blocks below hang off the effect.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "card/table/raw_action_graph.hpp"
#include "card/table/raw_area.hpp"
#include "card/table/raw_buff.hpp"
#include "card/table/raw_hero_area.hpp"
#include "core/result.hpp"
#include "json/reader.hpp"
#include "json/value.hpp"

namespace skirmosim::card {

// One step of an action group; `do_` (key "do") says what it does.
struct RawAbilityStep {
  std::int32_t delay_ms = 0;
  std::string do_;
  std::optional<RawBuff> buff;
  std::optional<std::int32_t> time_ms;
  std::optional<std::string> form;
  std::optional<bool> override_attack_finish;
  std::optional<std::int32_t> attack_finish_time_ms;
  std::optional<std::int32_t> pct;
  std::optional<std::int32_t> radius_milli;
  std::optional<std::int32_t> life_ms;
  std::optional<bool> hits_air;
  std::optional<bool> hits_ground;
  std::optional<std::int32_t> troop_ms;
  std::optional<std::int32_t> tower_ms;
  std::optional<std::string> stop_if_row;

  bool operator==(const RawAbilityStep&) const = default;
};

// The two shots are projectile objects kept as written (null included) for the conversion.
struct RawPowerShot {
  json::Value middle;
  json::Value side;
  std::int32_t count = 0;
  std::int32_t distance_milli = 0;

  bool operator==(const RawPowerShot&) const = default;

  // One block from a tree (consumed) or at the reader's position: null gives none.
  static Result<std::optional<RawPowerShot>> read_optional(json::Value v);
  static Result<std::optional<RawPowerShot>> read_optional_text(json::Reader& r);
};

// The area each blow of a spin attaches to the hero.
struct RawSpinArea {
  std::string name;
  std::int32_t life_ms = 0;
  std::int32_t radius_milli = 0;
  std::int32_t damage = 0;
  std::int32_t crown_tower_damage_percent = 0;
  bool hits_ground = false;
  bool hits_air = false;
  bool only_enemies = false;

  bool operator==(const RawSpinArea&) const = default;

  // One block from a tree (consumed) or at the reader's position: null gives none.
  static Result<std::optional<RawSpinArea>> read_optional(json::Value v);
  static Result<std::optional<RawSpinArea>> read_optional_text(json::Reader& r);
};

// One shot of a siege; `projectile` is a projectile object kept as written.
struct RawSiegeShot {
  json::Value projectile;
  std::int32_t start_radius_milli = 0;

  bool operator==(const RawSiegeShot&) const = default;

  // One block from a tree (consumed) or at the reader's position: null gives none.
  static Result<std::optional<RawSiegeShot>> read_optional(json::Value v);
  static Result<std::optional<RawSiegeShot>> read_optional_text(json::Reader& r);
};

// The hit a thrown unit makes where it lands.
struct RawThrowLanding {
  std::int32_t radius_milli = 0;
  std::int32_t damage = 0;
  std::int32_t crown_tower_damage_percent = 0;

  bool operator==(const RawThrowLanding&) const = default;

  // One block from a tree (consumed) or at the reader's position: null gives none.
  static Result<std::optional<RawThrowLanding>> read_optional(json::Value v);
  static Result<std::optional<RawThrowLanding>> read_optional_text(json::Reader& r);
};

// The clock of a level-up quest.
struct RawQuest {
  std::int32_t start_delay_ms = 0;
  std::int32_t interval_ms = 0;
  std::int32_t per_hit_ms = 0;
  std::int32_t max_resets = 0;

  bool operator==(const RawQuest&) const = default;

  // One block from a tree (consumed) or at the reader's position: null gives none.
  static Result<std::optional<RawQuest>> read_optional(json::Value v);
  static Result<std::optional<RawQuest>> read_optional_text(json::Reader& r);
};

// What the shot of a hero's air form lays down ahead of it; `damage` is an area, not a number.
struct RawReach {
  std::int32_t offset_y_milli = 0;
  RawAreaEffect tornado;
  RawAreaEffect damage;

  bool operator==(const RawReach&) const = default;

  // One block from a tree (consumed) or at the reader's position: null gives none.
  static Result<std::optional<RawReach>> read_optional(json::Value v);
  static Result<std::optional<RawReach>> read_optional_text(json::Reader& r);
};

// One unit a flag ability puts down.
struct RawFlagSpawn {
  std::string unit;
  std::int32_t dx_milli = 0;
  std::int32_t dy_milli = 0;
  std::int32_t delay_ms = 0;

  bool operator==(const RawFlagSpawn&) const = default;
};

struct RawAbilityEffect {
  std::string kind;
  std::optional<std::int32_t> relative_x;
  std::optional<std::int32_t> relative_y;
  std::optional<std::string> unit;
  std::optional<bool> use_deploy;
  std::optional<bool> validate_as_building;
  std::optional<std::vector<RawHeroArea>> areas;
  std::optional<std::int32_t> radius_milli;
  std::optional<std::string> selection;
  std::optional<bool> once_per_target;
  std::optional<bool> wait_for_target;
  std::optional<RawMap<json::Value>> filter;  // members kept unread, by key
  std::optional<std::int32_t> count;
  std::optional<std::int32_t> speed;
  std::optional<std::int32_t> damage;
  std::optional<std::int32_t> secondary_range_milli;
  std::optional<std::int32_t> immune_ms;
  std::optional<std::int32_t> pending_speed_multiplier;
  std::optional<std::vector<RawAbilityStep>> steps;
  std::optional<RawBuff> buff;
  std::optional<std::int32_t> time_ms;
  std::optional<std::int32_t> active_ms;
  std::optional<std::int32_t> seek_delay_ms;
  std::optional<std::int32_t> spawn_delay_ms;
  std::optional<std::int32_t> start_offset_milli;
  std::optional<std::int32_t> unit_deploy_ms;
  std::optional<std::int32_t> ramp_start_ms;
  std::optional<std::int32_t> ramp_every_ms;
  std::optional<std::vector<std::int32_t>> speeds;
  std::optional<std::int32_t> failsafe_start_ms;
  std::optional<std::int32_t> failsafe_every_ms;
  std::optional<RawThrowLanding> landing;
  std::optional<std::int32_t> flying_height_milli;
  std::optional<std::int32_t> transition_ms;
  std::optional<std::int32_t> total_ms;
  std::optional<std::string> air_unit;
  std::optional<std::int32_t> buff_ms;
  std::optional<std::int32_t> instant_range_milli;
  std::optional<RawReach> reach;
  std::optional<std::int32_t> pending_delay_ms;
  std::optional<std::int32_t> every_ms;
  std::optional<std::int32_t> spin_ms;
  std::optional<RawBuff> pending_buff;
  std::optional<std::int32_t> pending_ms;
  std::optional<RawBuff> chain_buff;
  std::optional<RawBuff> guard_buff;
  std::optional<std::int32_t> guard_ms;
  std::optional<RawBuff> rest_buff;
  std::optional<std::int32_t> rest_ms;
  std::optional<RawSpinArea> area;
  std::optional<std::vector<std::int32_t>> levels;
  std::optional<std::int32_t> heal_missing_pct;
  std::optional<RawQuest> quest;
  std::optional<std::int32_t> hold_ms;
  std::optional<std::int32_t> push_delay_ms;
  std::optional<std::int32_t> push_milli;
  std::optional<std::int32_t> flight_ms;
  std::optional<std::int32_t> landing_damage;
  std::optional<std::int32_t> landing_radius_milli;
  std::optional<bool> landing_level_scaled;
  std::optional<std::int32_t> retry_ms;
  std::optional<std::int32_t> accel;
  std::optional<std::int32_t> strike_ms;
  std::optional<std::int32_t> strike_damage;
  std::optional<std::int32_t> strike_crown_pct;
  std::optional<std::int32_t> after_crown_pct;
  std::optional<std::int32_t> after_delay_ms;
  std::optional<std::int32_t> available_after_ms;
  std::optional<std::int32_t> buff_delay_ms;
  std::optional<std::int32_t> warp_y_milli;
  std::optional<std::int32_t> warp_delay_ms;
  std::optional<bool> no_move;
  std::optional<std::int32_t> decoy_delay_ms;
  std::optional<std::int32_t> decoy_life_ms;
  std::optional<std::int32_t> power_ms;
  std::optional<RawPowerShot> power;
  std::optional<std::int32_t> offset_y_milli;
  std::optional<std::int32_t> deploy_ms;
  std::optional<json::Value> roll;  // a projectile object kept as written
  std::optional<std::int32_t> duration_ms;
  std::optional<std::int32_t> width_milli;
  std::optional<std::int32_t> crown_damage;
  std::optional<std::int32_t> push_radius_milli;
  std::optional<std::int32_t> push_damage;
  std::optional<std::int32_t> window_ms;
  std::optional<std::int32_t> fade_ms;
  std::optional<std::int32_t> kill_ms;
  std::optional<std::vector<std::string>> card_group;
  std::optional<std::vector<RawFlagSpawn>> spawns;
  std::optional<std::int32_t> no_attack_ms;
  std::optional<std::int32_t> reset_target_ms;
  std::optional<std::int32_t> near_range_milli;
  std::optional<std::int32_t> range_milli;
  std::optional<std::int32_t> sight_range_milli;
  std::optional<std::int32_t> hit_speed_multiplier;
  std::optional<RawSiegeShot> far;
  std::optional<RawSiegeShot> near;
  std::optional<std::int32_t> normal_start_radius_milli;
  std::optional<std::string> active;
  std::optional<RawBuff> hold;
  std::optional<std::string> mount;
  std::optional<std::int32_t> no_collide_ms;
  std::optional<std::int32_t> hop_y_milli;
  std::optional<std::int32_t> hop_ms;
  std::optional<std::int32_t> hops;
  std::optional<std::int32_t> mount_hold_ms;
  std::optional<std::int32_t> blow_ms;
  std::optional<std::int32_t> max_count;
  std::optional<std::int32_t> min_radius_milli;
  std::optional<std::int32_t> max_radius_milli;

  bool operator==(const RawAbilityEffect&) const = default;
};

struct RawAbility {
  std::string name;
  std::int32_t mana_cost = 0;  // whole elixir
  std::optional<std::int32_t> max_charges;
  std::optional<std::int32_t> cooldown_ms;
  std::int32_t cast_ms = 0;
  std::int32_t trigger_delay_ms = 0;
  bool keep_current_target = false;
  RawAbilityEffect effect;

  bool operator==(const RawAbility&) const = default;
};

}  // namespace skirmosim::card
