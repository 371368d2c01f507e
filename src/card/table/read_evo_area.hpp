/*
 * Declares how nine kinds of evolution block are read from JSON, each as a Record that pairs keys
 * with struct members. The tables hold no logic: the codec works from them when read_evo meets a
 * block inside a row. The macro under each record answers to a DEFINE line in read_evo_area.cpp,
 * so a new block needs its struct, its Record, both macro lines and, if it hangs directly on the
 * row, a key in RawEvo's table.
 */
#pragma once
// The readers of the evolution blocks of area, capture and controls. Blocks are read from an
// evolution row's tree; the declarations serve the text as well.

#include <array>
#include <string_view>

#include "card/table/raw_evo_area.hpp"
#include "card/table/read_ability_family.hpp"
#include "card/table/read_buff.hpp"
#include "json/codec.hpp"

namespace skirmosim::json {

// Goes before Record<RawBarrage>, which has the bombs key, so that no use of the outer table can
// instantiate the generic Record for a bomb first.
template <>
struct Record<card::RawBarrageBomb> : card::AbilityRecordFamily {
  using R = card::RawBarrageBomb;
  static constexpr std::string_view name = "RawBarrageBomb";
  // The JSON must use the short keys h and v exactly as written here; matching goes by this text
  // and not by the member's name.
  static constexpr std::array fields = {
      field<&R::h>("h"),
      field<&R::v>("v"),
      field<&R::life_ms>("life_ms"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawBarrageBomb)

template <>
struct Record<card::RawBarrage> : card::AbilityRecordFamily {
  using R = card::RawBarrage;
  static constexpr std::string_view name = "RawBarrage";
  // The four buff_ keys sit beside buff in the block, not inside it. Three of them repeat a
  // RawBuff key behind the prefix, such as buff_hit_frequency_ms, yet they fill RawBarrage: a
  // buff_hit_frequency_ms of 500 lands in that member and does not touch the buff member.
  static constexpr std::array fields = {
      field<&R::bombs>("bombs"),
      field<&R::radius_milli>("radius_milli"),
      field<&R::pushback_milli>("pushback_milli"),
      field<&R::hits_air>("hits_air"),
      field<&R::hits_ground>("hits_ground"),
      field<&R::only_enemies>("only_enemies"),
      field<&R::buff>("buff"),
      field<&R::buff_time_ms>("buff_time_ms"),
      field<&R::buff_damage_per_second>("buff_damage_per_second"),
      field<&R::buff_crown_tower_damage_per_hit>("buff_crown_tower_damage_per_hit"),
      field<&R::buff_hit_frequency_ms>("buff_hit_frequency_ms"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawBarrage)

template <>
struct Record<card::RawCapture> : card::AbilityRecordFamily {
  using R = card::RawCapture;
  static constexpr std::string_view name = "RawCapture";
  // The three buffs have separate keys. hit_buff has a time key with the same stem, hit_buff_ms,
  // while hold_buff has none and release_ms leaves out the word buff.
  static constexpr std::array fields = {
      field<&R::roll_speed>("roll_speed"),
      field<&R::roll_len_milli>("roll_len_milli"),
      field<&R::radius_milli>("radius_milli"),
      field<&R::damage>("damage"),
      field<&R::crown_tower_damage_percent>("crown_tower_damage_percent"),
      field<&R::hits_air>("hits_air"),
      field<&R::hits_ground>("hits_ground"),
      field<&R::hit_buff>("hit_buff"),
      field<&R::hit_buff_ms>("hit_buff_ms"),
      field<&R::hold_buff>("hold_buff"),
      field<&R::release_buff>("release_buff"),
      field<&R::release_ms>("release_ms"),
      field<&R::drag_ms>("drag_ms"),
      field<&R::hide_distance_milli>("hide_distance_milli"),
      field<&R::max_units>("max_units"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawCapture)

template <>
struct Record<card::RawFurnace> : card::AbilityRecordFamily {
  using R = card::RawFurnace;
  static constexpr std::string_view name = "RawFurnace";
  // The table states no ranges: it does not refuse an interval_ms of 0, so code that steps or
  // divides by the interval cannot count on it for a positive value.
  static constexpr std::array fields = {
      field<&R::start_counter_at_ms>("start_counter_at_ms"),
      field<&R::interval_ms>("interval_ms"),
      field<&R::character>("character"),
      field<&R::deploy_time_ms>("deploy_time_ms"),
      field<&R::mirrored_x>("mirrored_x"),
      field<&R::mirrored_y>("mirrored_y"),
      field<&R::move_ms>("move_ms"),
      field<&R::delay_ms>("delay_ms"),
      field<&R::quick_after_ms>("quick_after_ms"),
      field<&R::quick_ms>("quick_ms"),
      field<&R::launch_ms>("launch_ms"),
      field<&R::side_x_milli>("side_x_milli"),
      field<&R::back_y_milli>("back_y_milli"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawFurnace)

template <>
struct Record<card::RawImpactArea> : card::AbilityRecordFamily {
  using R = card::RawImpactArea;
  static constexpr std::string_view name = "RawImpactArea";
  // With one entry the deduced type is an array of length one. The block is still an object,
  // {"area": ...}, so another key can be added without changing how existing rows are written.
  static constexpr std::array fields = {
      field<&R::area>("area"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawImpactArea)

template <>
struct Record<card::RawNet> : card::AbilityRecordFamily {
  using R = card::RawNet;
  static constexpr std::string_view name = "RawNet";
  // initial_ms and cooldown_ms are filled separately, and neither is derived from the other here.
  static constexpr std::array fields = {
      field<&R::range_milli>("range_milli"),
      field<&R::cooldown_ms>("cooldown_ms"),
      field<&R::initial_ms>("initial_ms"),
      field<&R::cast_ms>("cast_ms"),
      field<&R::start_extra_milli>("start_extra_milli"),
      field<&R::speed>("speed"),
      field<&R::snare>("snare"),
      field<&R::snare_ms>("snare_ms"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawNet)

template <>
struct Record<card::RawCage> : card::AbilityRecordFamily {
  using R = card::RawCage;
  static constexpr std::string_view name = "RawCage";
  // The same key text may serve several records, as cooldown_ms does in RawNet and here, because
  // each table describes its own object.
  static constexpr std::array fields = {
      field<&R::radius_milli>("radius_milli"),
      field<&R::grab_delay_ms>("grab_delay_ms"),
      field<&R::pause_ms>("pause_ms"),
      field<&R::damage>("damage"),
      field<&R::hit_ms>("hit_ms"),
      field<&R::cooldown_ms>("cooldown_ms"),
      field<&R::unit>("unit"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawCage)

template <>
struct Record<card::RawRing> : card::AbilityRecordFamily {
  using R = card::RawRing;
  static constexpr std::string_view name = "RawRing";
  // The two radius limits are plain entries and are not compared: a min_radius_milli of 3000 with
  // a max_radius_milli of 1000 passes this table as it stands.
  static constexpr std::array fields = {
      field<&R::area>("area"),
      field<&R::on_start>("on_start"),
      field<&R::on_appear>("on_appear"),
      field<&R::min_radius_milli>("min_radius_milli"),
      field<&R::max_radius_milli>("max_radius_milli"),
      field<&R::life_ms>("life_ms"),
      field<&R::hit_speed_ms>("hit_speed_ms"),
      field<&R::hits_air>("hits_air"),
      field<&R::hits_ground>("hits_ground"),
      field<&R::damage>("damage"),
      field<&R::crown_hit>("crown_hit"),
      field<&R::stop>("stop"),
      field<&R::buff_ms>("buff_ms"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawRing)

template <>
struct Record<card::RawWind> : card::AbilityRecordFamily {
  using R = card::RawWind;
  static constexpr std::string_view name = "RawWind";
  // enemy goes with enemy_ms and ally with ally_ms, but the four keys are matched one by one.
  // Nothing in this table makes one half of a pair call for the other.
  static constexpr std::array fields = {
      field<&R::offset_x_milli>("offset_x_milli"),
      field<&R::offset_y_milli>("offset_y_milli"),
      field<&R::stay_ms>("stay_ms"),
      field<&R::life_ms>("life_ms"),
      field<&R::hit_speed_ms>("hit_speed_ms"),
      field<&R::width_milli>("width_milli"),
      field<&R::height_milli>("height_milli"),
      field<&R::enemy>("enemy"),
      field<&R::enemy_ms>("enemy_ms"),
      field<&R::ally>("ally"),
      field<&R::ally_ms>("ally_ms"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawWind)

}  // namespace skirmosim::json
