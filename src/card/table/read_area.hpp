/*
 * Describes area effects and their nested records to the JSON layer as data: every record gets a
 * Record specialization that ties JSON keys to struct members, and the codec works from that
 * table. The nested records come first and RawAreaEffect last, with the action-graph and buff
 * readers pulled in by the includes. How a record treats unknown members or short arrays is a
 * matter for the shared EffectRecordFamily base, not for the single lists. Callers who already
 * hold a parsed tree go through the two functions at the end, which return the record or the
 * failure in a Result.
 */
#pragma once
// Reading area effects and the records nested in them.

#include "card/table/raw_area.hpp"
#include "card/table/read_action_graph.hpp"
#include "card/table/read_buff.hpp"
#include "card/table/read_family.hpp"
#include "core/result.hpp"
#include "json/value.hpp"

namespace skirmosim::json {

// A specialization has to be seen before anything makes the compiler instantiate Record for the
// same type, so it belongs in this header, next to the other readers, and not in a source file
// that happens to use it. The alias R is local to each specialization; when one is copied to start
// a new record, R must be changed too, or the list will point at the old type's members.
template <>
struct Record<card::RawTargetFilter> : card::EffectRecordFamily {
  using R = card::RawTargetFilter;
  // The name is a literal and does not follow the type, so renaming the struct means changing it
  // here as well.
  static constexpr std::string_view name = "RawTargetFilter";
  // The array's element type and size are deduced from the entries, which therefore must all have
  // one type, whatever the type of the member they point to. The size needs no upkeep when an
  // entry is added. Keys are literals too: renaming a C++ member leaves the JSON key as it was.
  static constexpr std::array fields = {
      field<&R::name>("name"),
      field<&R::match_team_enemy>("match_team_enemy"),
      field<&R::match_team_own>("match_team_own"),
      field<&R::match_type_characters>("match_type_characters"),
      field<&R::filter_buildings>("filter_buildings"),
      field<&R::filter_summoner>("filter_summoner"),
      field<&R::filter_princess_towers>("filter_princess_towers"),
      field<&R::filter_underground>("filter_underground"),
      field<&R::filter_hidden>("filter_hidden"),
      field<&R::filter_invisible>("filter_invisible"),
      field<&R::filter_flying>("filter_flying"),
      field<&R::filter_cloning>("filter_cloning"),
      field<&R::filter_dash_immune>("filter_dash_immune"),
      field<&R::tags>("tags"),
  };
};
// Goes with the DEFINE line for the same type in read_area.cpp, where the codec is compiled once
// for all users of this header; add or remove the two together.
SKIRMOSIM_JSON_ONCE_RECORD(card::RawTargetFilter)

template <>
struct Record<card::RawStrikeTier> : card::EffectRecordFamily {
  using R = card::RawStrikeTier;
  static constexpr std::string_view name = "RawStrikeTier";
  // The order of entries counts when a record is given as an array, since its elements have no
  // keys: here element 0 is buff, 1 is time_ms and 2 is add_as_individual_buff.
  static constexpr std::array fields = {
      field<&R::buff>("buff"),
      field<&R::time_ms>("time_ms"),
      field<&R::add_as_individual_buff>("add_as_individual_buff"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawStrikeTier)

template <>
struct Record<card::RawAirToGround> : card::EffectRecordFamily {
  using R = card::RawAirToGround;
  static constexpr std::string_view name = "RawAirToGround";
  static constexpr std::array fields = {
      field<&R::transition_ms>("transition_ms"),
      field<&R::total_ms>("total_ms"),
      field<&R::abort_if_instigator_dies>("abort_if_instigator_dies"),
      field<&R::singleton>("singleton"),
      field<&R::allow_is_ground_tag_on_idle>("allow_is_ground_tag_on_idle"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawAirToGround)

template <>
struct Record<card::RawStrikeArea> : card::EffectRecordFamily {
  using R = card::RawStrikeArea;
  static constexpr std::string_view name = "RawStrikeArea";
  // Several keys differ only by a prefix and fill separate members: start_delay_ms and
  // first_hit_delay_ms, radius_milli and detection_radius_milli, options and option_time_ms. None
  // of the fifteen has a default in this list.
  static constexpr std::array fields = {
      field<&R::kind>("kind"),
      field<&R::start_delay_ms>("start_delay_ms"),
      field<&R::filter>("filter"),
      field<&R::catch_offsets_ms>("catch_offsets_ms"),
      field<&R::once_per_target>("once_per_target"),
      field<&R::selection_mode>("selection_mode"),
      field<&R::radius_milli>("radius_milli"),
      field<&R::air_to_ground>("air_to_ground"),
      field<&R::options>("options"),
      field<&R::option_time_ms>("option_time_ms"),
      field<&R::first_hit_delay_ms>("first_hit_delay_ms"),
      field<&R::hit_frequency_ms>("hit_frequency_ms"),
      field<&R::detection_radius_milli>("detection_radius_milli"),
      field<&R::max_units_per_list>("max_units_per_list"),
      field<&R::tiers>("tiers"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawStrikeArea)

template <>
struct Record<card::RawPosExpr> : card::EffectRecordFamily {
  using R = card::RawPosExpr;
  static constexpr std::string_view name = "RawPosExpr";
  static constexpr std::array fields = {
      field<&R::form>("form"),
      field<&R::offset_milli>("offset_milli"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawPosExpr)

template <>
struct Record<card::RawRelative> : card::EffectRecordFamily {
  using R = card::RawRelative;
  static constexpr std::string_view name = "RawRelative";
  // As an array, [3, 7] would mean x 3 and y 7; swapping these two entries would exchange the axes
  // for such input while keyed input stayed right.
  static constexpr std::array fields = {
      field<&R::x>("x"),
      field<&R::y>("y"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawRelative)

template <>
struct Record<card::RawScheduleEntry> : card::EffectRecordFamily {
  using R = card::RawScheduleEntry;
  static constexpr std::string_view name = "RawScheduleEntry";
  // The member is class_ because class is a C++ keyword, while the JSON key stays plain "class".
  // Only unread has a default. It sits at position 7 of 14, so it can be left out by key, but
  // dropping it from an array would move action into its place and shift everything after it.
  static constexpr std::array fields = {
      field<&R::delay_ms>("delay_ms"),
      field<&R::class_>("class"),
      field<&R::cosmetic>("cosmetic"),
      field<&R::spawn_type>("spawn_type"),
      field<&R::spawn>("spawn"),
      field<&R::spawn_time_ms>("spawn_time_ms"),
      field<&R::buff>("buff"),
      field<&R::unread>("unread").or_default(),
      field<&R::action>("action"),
      field<&R::use_deploy>("use_deploy"),
      field<&R::deploy_time_ms>("deploy_time_ms"),
      field<&R::x>("x"),
      field<&R::y>("y"),
      field<&R::relative>("relative"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawScheduleEntry)

template <>
struct Record<card::RawSchedule> : card::EffectRecordFamily {
  using R = card::RawSchedule;
  static constexpr std::string_view name = "RawSchedule";
  // A schedule with no entries key gets the default for entries; root has no such fallback here.
  static constexpr std::array fields = {
      field<&R::root>("root"),
      field<&R::entries>("entries").or_default(),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawSchedule)

template <>
struct Record<card::RawOnCloned> : card::EffectRecordFamily {
  using R = card::RawOnCloned;
  static constexpr std::string_view name = "RawOnCloned";
  // The four keys also occur in RawScheduleEntry, but there spawn_time_ms comes before buff and
  // here after it, so the array forms do not line up.
  static constexpr std::array fields = {
      field<&R::spawn_type>("spawn_type"),
      field<&R::spawn>("spawn"),
      field<&R::buff>("buff"),
      field<&R::spawn_time_ms>("spawn_time_ms"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawOnCloned)

template <>
struct Record<card::RawCloneAction> : card::EffectRecordFamily {
  using R = card::RawCloneAction;
  static constexpr std::string_view name = "RawCloneAction";
  // With a single entry the array has size 1, and on_cloned stays one level down under its own
  // key.
  static constexpr std::array fields = {
      field<&R::on_cloned>("on_cloned"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawCloneAction)

template <>
struct Record<card::RawAreaEffect> : card::EffectRecordFamily {
  using R = card::RawAreaEffect;
  static constexpr std::string_view name = "RawAreaEffect";
  // There are 33 entries, from name at position 0 to clone_action at 32, and none has a default. A
  // new member put in the middle would move all later positions for array input, while one added
  // at the end leaves the existing ones alone. Similar keys stay apart: clone and clone_action, or
  // buff_time_ms and spawn_time_ms, each fill their own member.
  static constexpr std::array fields = {
      field<&R::name>("name"),
      field<&R::life_duration_ms>("life_duration_ms"),
      field<&R::radius_milli>("radius_milli"),
      field<&R::hit_speed_ms>("hit_speed_ms"),
      field<&R::damage>("damage"),
      field<&R::crown_tower_damage_percent>("crown_tower_damage_percent"),
      field<&R::no_effect_to_crown_towers>("no_effect_to_crown_towers"),
      field<&R::buff>("buff"),
      field<&R::buff_time_ms>("buff_time_ms"),
      field<&R::only_enemies>("only_enemies"),
      field<&R::only_own_troops>("only_own_troops"),
      field<&R::hits_ground>("hits_ground"),
      field<&R::hits_air>("hits_air"),
      field<&R::ignore_buildings>("ignore_buildings"),
      field<&R::pushback_milli>("pushback_milli"),
      field<&R::maximum_targets>("maximum_targets"),
      field<&R::projectile>("projectile"),
      field<&R::spawn_character>("spawn_character"),
      field<&R::spawn_interval_ms>("spawn_interval_ms"),
      field<&R::spawn_max_count>("spawn_max_count"),
      field<&R::spawn_initial_delay_ms>("spawn_initial_delay_ms"),
      field<&R::action_graph>("action_graph"),
      field<&R::cap_buff_time_to_area_effect_time>("cap_buff_time_to_area_effect_time"),
      field<&R::controls_buff>("controls_buff"),
      field<&R::spawn_area_effect_object>("spawn_area_effect_object"),
      field<&R::buff_number>("buff_number"),
      field<&R::hit_biggest_targets>("hit_biggest_targets"),
      field<&R::schedule>("schedule"),
      field<&R::on_hit>("on_hit"),
      field<&R::spawn_time_ms>("spawn_time_ms"),
      field<&R::strike_area>("strike_area"),
      field<&R::clone>("clone"),
      field<&R::clone_action>("clone_action"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawAreaEffect)

}  // namespace skirmosim::json

namespace skirmosim::card {

// An area effect kept in a tree (an evolution block's area, a hero ability's reach).
Result<RawAreaEffect> read_area_effect(json::Value tree);
// An area-effect table kept in a tree (a hero form's own table).
Result<RawAreaEffectTable> read_area_effect_table(json::Value tree);

}  // namespace skirmosim::card
