/*
 * Holds area-effect rows as plain data for the conversion to read, with no computation of its own.
 * RawAreaEffect is the top record: a strike area, two schedules, a clone action, a buff and an
 * action graph hang off it by value, and RawAreaEffectTable files the rows under their names.
 * Almost every member is optional, so a value that was not given stays apart from 0, false or an
 * empty text. Nested records are declared before the ones that hold them, because std::optional
 * needs a complete type.
 */
#pragma once
// Area effects and the records nested in them: strike areas with their target filters,
// schedules of timed actions and clone actions.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "card/table/raw_action_graph.hpp"
#include "card/table/raw_buff.hpp"
#include "json/value.hpp"

namespace skirmosim::card {

// Which units a strike area may strike or catch.
struct RawTargetFilter {
  // Each flag below has three states: unset, false and true. A plain if on the optional asks
  // whether the flag was given and passes even for a stored false, so read the value itself or use
  // value_or() with a chosen default.
  std::optional<std::string> name;
  std::optional<bool> match_team_enemy;
  std::optional<bool> match_team_own;
  std::optional<bool> match_type_characters;
  std::optional<bool> filter_buildings;
  std::optional<bool> filter_summoner;
  std::optional<bool> filter_princess_towers;
  std::optional<bool> filter_underground;
  std::optional<bool> filter_hidden;
  std::optional<bool> filter_invisible;
  std::optional<bool> filter_flying;
  std::optional<bool> filter_cloning;
  std::optional<bool> filter_dash_immune;
  std::optional<std::vector<std::string>> tags;

  // The defaulted comparison takes in new members by itself and recurses into nested records. A
  // member whose type has no == would turn the operator into a deleted one, and the error would
  // show up only where two records are compared.
  bool operator==(const RawTargetFilter&) const = default;
};

// One tier of a striking area.
struct RawStrikeTier {
  std::optional<RawBuff> buff;
  // The time sits beside the buff because RawBuff has no duration member; code that passes the
  // buff on must carry this value along.
  std::optional<std::int32_t> time_ms;
  std::optional<bool> add_as_individual_buff;

  bool operator==(const RawStrikeTier&) const = default;
};

// The action that holds a caught flier to the ground.
struct RawAirToGround {
  std::optional<std::int32_t> transition_ms;
  std::optional<std::int32_t> total_ms;
  std::optional<bool> abort_if_instigator_dies;
  std::optional<bool> singleton;
  std::optional<bool> allow_is_ground_tag_on_idle;

  bool operator==(const RawAirToGround&) const = default;
};

struct RawStrikeArea {
  std::optional<std::string> kind;
  std::optional<std::int32_t> start_delay_ms;
  std::optional<RawTargetFilter> filter;
  std::optional<std::vector<std::int32_t>> catch_offsets_ms;
  std::optional<bool> once_per_target;
  std::optional<std::string> selection_mode;
  std::optional<std::int32_t> radius_milli;
  std::optional<RawAirToGround> air_to_ground;
  std::optional<std::vector<RawBuff>> options;
  // A list of its own, whose length the record does not tie to that of options. Code that walks
  // both together must check both sizes.
  std::optional<std::vector<std::int32_t>> option_time_ms;
  std::optional<std::int32_t> first_hit_delay_ms;
  std::optional<std::int32_t> hit_frequency_ms;
  std::optional<std::int32_t> detection_radius_milli;
  std::optional<std::vector<std::int32_t>> max_units_per_list;
  std::optional<std::vector<RawStrikeTier>> tiers;

  bool operator==(const RawStrikeArea&) const = default;
};

// Where a scheduled spawn goes along one axis.
struct RawPosExpr {
  std::optional<std::string> form;
  std::optional<std::int32_t> offset_milli;

  bool operator==(const RawPosExpr&) const = default;
};

// A scheduled spawn's place as an offset relative to the area.
struct RawRelative {
  std::optional<std::int32_t> x;
  std::optional<std::int32_t> y;

  bool operator==(const RawRelative&) const = default;
};

// The place can be written per axis through x and y or as one offset through relative. The record
// can hold both at once and gives neither precedence.
struct RawScheduleEntry {
  std::optional<std::int32_t> delay_ms;
  // The underscore is needed because class is a C++ keyword, so the member and its JSON key have
  // different names.
  std::optional<std::string> class_;  // key "class"
  std::optional<bool> cosmetic;
  std::optional<std::string> spawn_type;
  std::optional<std::string> spawn;
  std::optional<std::int32_t> spawn_time_ms;
  std::optional<RawBuff> buff;
  // Empty means nothing was left over. A non-empty list tells later code that the other members do
  // not describe the whole action.
  std::vector<std::string> unread;  // parts of the action this table does not express
  std::optional<std::string> action;
  std::optional<bool> use_deploy;
  std::optional<std::int32_t> deploy_time_ms;
  std::optional<RawPosExpr> x;
  std::optional<RawPosExpr> y;
  std::optional<RawRelative> relative;

  bool operator==(const RawScheduleEntry&) const = default;
};

struct RawSchedule {
  std::optional<std::string> root;
  // Equality depends on the order: the same entries arranged differently make a different
  // schedule.
  std::vector<RawScheduleEntry> entries;

  bool operator==(const RawSchedule&) const = default;
};

// The spawn run on each copy a cloning area makes.
struct RawOnCloned {
  std::optional<std::string> spawn_type;
  std::optional<std::string> spawn;
  std::optional<RawBuff> buff;
  std::optional<std::int32_t> spawn_time_ms;

  bool operator==(const RawOnCloned&) const = default;
};

struct RawCloneAction {
  std::optional<RawOnCloned> on_cloned;

  bool operator==(const RawCloneAction&) const = default;
};

struct RawAreaEffect {
  std::optional<std::string> name;
  std::optional<std::int32_t> life_duration_ms;
  std::optional<std::int32_t> radius_milli;
  std::optional<std::int32_t> hit_speed_ms;
  std::optional<std::int32_t> damage;
  std::optional<std::int32_t> crown_tower_damage_percent;
  std::optional<bool> no_effect_to_crown_towers;
  std::optional<RawBuff> buff;
  std::optional<std::int32_t> buff_time_ms;
  // Separate flags, so the record can hold both this one and only_own_troops as true; it does not
  // resolve the combination.
  std::optional<bool> only_enemies;
  std::optional<bool> only_own_troops;
  std::optional<bool> hits_ground;
  std::optional<bool> hits_air;
  std::optional<bool> ignore_buildings;
  std::optional<std::int32_t> pushback_milli;
  std::optional<std::int32_t> maximum_targets;
  // Kept as a tree, so this header needs no projectile record.
  std::optional<json::Value> projectile;  // read as a RawSpellProjectile by the conversion
  std::optional<std::string> spawn_character;
  std::optional<std::int32_t> spawn_interval_ms;
  std::optional<std::int32_t> spawn_max_count;
  std::optional<std::int32_t> spawn_initial_delay_ms;
  std::optional<RawActionGraph> action_graph;
  std::optional<bool> cap_buff_time_to_area_effect_time;
  std::optional<bool> controls_buff;
  std::optional<std::string> spawn_area_effect_object;
  std::optional<std::int32_t> buff_number;
  std::optional<bool> hit_biggest_targets;
  // This member and on_hit share one type but are separate schedules, each with its own root;
  // swapping them by mistake would still compile.
  std::optional<RawSchedule> schedule;
  std::optional<RawSchedule> on_hit;
  std::optional<std::int32_t> spawn_time_ms;
  std::optional<RawStrikeArea> strike_area;
  std::optional<bool> clone;
  std::optional<RawCloneAction> clone_action;

  bool operator==(const RawAreaEffect&) const = default;
};

// Area effects by name.
using RawAreaEffectTable = RawMap<RawAreaEffect>;

}  // namespace skirmosim::card
