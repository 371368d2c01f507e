/*
 * Maps JSON to the raw evolution records by data alone: each Record specialisation pairs keys with
 * member pointers, and the shared codec walks that list, matching by key for an object and by
 * position for an array. The declarations hold no conversion or range check, so whatever uses a
 * raw record has to check its values. A record nested in another must be specialised before the
 * outer codec is instantiated, so inner records belong above outer ones.
 */
#pragma once
// The readers of the evolution blocks of spawn, death and transformations. Blocks are read from an
// evolution row's tree; the declarations serve the text as well.

#include <array>
#include <string_view>

#include "card/table/raw_evo_spawn.hpp"
#include "card/table/read_ability_family.hpp"
#include "card/table/read_buff.hpp"
#include "json/codec.hpp"

namespace skirmosim::json {

template <>
struct Record<card::RawShotSpawn> : card::AbilityRecordFamily {
  using R = card::RawShotSpawn;
  static constexpr std::string_view name = "RawShotSpawn";
  // List order is the array form's order: [a, b] puts a in unit and b in deploy_ms. Swapping two
  // lines leaves objects matching by key as before but changes what an array means.
  static constexpr std::array fields = {
      field<&R::unit>("unit"),
      field<&R::deploy_ms>("deploy_ms"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawShotSpawn)

template <>
struct Record<card::RawSpawnBelow> : card::AbilityRecordFamily {
  using R = card::RawSpawnBelow;
  static constexpr std::string_view name = "RawSpawnBelow";
  // With a single member the array form has one element, so [50] and an object giving health_pct
  // as 50 read alike.
  static constexpr std::array fields = {
      field<&R::health_pct>("health_pct"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawSpawnBelow)

template <>
struct Record<card::RawDeathAction> : card::AbilityRecordFamily {
  using R = card::RawDeathAction;
  static constexpr std::string_view name = "RawDeathAction";
  static constexpr std::array fields = {
      field<&R::unit>("unit"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawDeathAction)

template <>
struct Record<card::RawDuplication> : card::AbilityRecordFamily {
  using R = card::RawDuplication;
  static constexpr std::string_view name = "RawDuplication";
  // The array's length is deduced from the list, so a new member takes one line here besides the
  // one in the raw struct. Append it: placed after hits, it would move group_max from position 2
  // to 3 and change existing arrays.
  static constexpr std::array fields = {
      field<&R::hits>("hits"),
      field<&R::group_max>("group_max"),
      field<&R::spawner_alive_required>("spawner_alive_required"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawDuplication)

template <>
struct Record<card::RawArmy> : card::AbilityRecordFamily {
  using R = card::RawArmy;
  static constexpr std::string_view name = "RawArmy";
  // The offsets stand flat beside general rather than in a nested point. In array form general and
  // its x and y take positions 1 to 3, the spectral members 4 to 6.
  static constexpr std::array fields = {
      field<&R::general>("general"),
      field<&R::general_offset_x_milli>("general_offset_x_milli"),
      field<&R::general_offset_y_milli>("general_offset_y_milli"),
      field<&R::spectral>("spectral"),
      field<&R::spectral_buff>("spectral_buff"),
      field<&R::spectral_buff_ms>("spectral_buff_ms"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawArmy)

template <>
struct Record<card::RawMirror> : card::AbilityRecordFamily {
  using R = card::RawMirror;
  static constexpr std::string_view name = "RawMirror";
  static constexpr std::array fields = {
      field<&R::unit>("unit"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawMirror)

template <>
struct Record<card::RawGhost> : card::AbilityRecordFamily {
  using R = card::RawGhost;
  static constexpr std::string_view name = "RawGhost";
  // The area is spread over three flat area_ keys. A nested "area" object would match no field and
  // be skipped as unknown, leaving these members unread.
  static constexpr std::array fields = {
      field<&R::distance_milli>("distance_milli"),
      field<&R::left>("left"),
      field<&R::right>("right"),
      field<&R::area_delay_ms>("area_delay_ms"),
      field<&R::area_radius_milli>("area_radius_milli"),
      field<&R::area_damage>("area_damage"),
      field<&R::clone>("clone"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawGhost)

template <>
struct Record<card::RawBarrel> : card::AbilityRecordFamily {
  using R = card::RawBarrel;
  static constexpr std::string_view name = "RawBarrel";
  // Seven positions, with x before y in both offset pairs. An array cannot leave out a value in
  // the middle, since everything after it would move up one place; an object can.
  static constexpr std::array fields = {
      field<&R::at_hp_pct>("at_hp_pct"),
      field<&R::extra>("extra"),
      field<&R::extra_offset_x_milli>("extra_offset_x_milli"),
      field<&R::extra_offset_y_milli>("extra_offset_y_milli"),
      field<&R::death>("death"),
      field<&R::death_offset_x_milli>("death_offset_x_milli"),
      field<&R::death_offset_y_milli>("death_offset_y_milli"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawBarrel)

template <>
struct Record<card::RawDrill> : card::AbilityRecordFamily {
  using R = card::RawDrill;
  static constexpr std::string_view name = "RawDrill";
  // The columns are layout only: the list runs across, then down, so position 2 is hide_ms and
  // position 3 is thresholds. The lone spawn_ms comes last.
  static constexpr std::array fields = {
      field<&R::morph>("morph"),           field<&R::hide_ms>("hide_ms"),
      field<&R::thresholds>("thresholds"), field<&R::waves>("waves"),
      field<&R::goblin>("goblin"),         field<&R::goblin_deploy_ms>("goblin_deploy_ms"),
      field<&R::spawn_ms>("spawn_ms"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawDrill)

template <>
struct Record<card::RawSoulDrain> : card::AbilityRecordFamily {
  using R = card::RawSoulDrain;
  static constexpr std::string_view name = "RawSoulDrain";
  // Here unit is the fourth position, not the first as in RawShotSpawn, so arrays of the two
  // records are not interchangeable.
  static constexpr std::array fields = {
      field<&R::flight_ms>("flight_ms"),
      field<&R::heal>("heal"),
      field<&R::heal_ms>("heal_ms"),
      field<&R::unit>("unit"),
      field<&R::waves_first_ms>("waves_first_ms"),
      field<&R::waves_every_ms>("waves_every_ms"),
      field<&R::waves_count>("waves_count"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawSoulDrain)

template <>
struct Record<card::RawRageArea> : card::AbilityRecordFamily {
  using R = card::RawRageArea;
  static constexpr std::string_view name = "RawRageArea";
  // The key is buff_time_ms here but buff_ms in RawRageGhost. Keys match by spelling and neither
  // field declares an alias, so using one record's spelling in the other gets the value skipped.
  static constexpr std::array fields = {
      field<&R::radius_milli>("radius_milli"),
      field<&R::hit_speed_ms>("hit_speed_ms"),
      field<&R::life_ms>("life_ms"),
      field<&R::buff_time_ms>("buff_time_ms"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawRageArea)

template <>
struct Record<card::RawRageGhost> : card::AbilityRecordFamily {
  using R = card::RawRageGhost;
  static constexpr std::string_view name = "RawRageGhost";
  static constexpr std::array fields = {
      field<&R::ghost>("ghost"),     field<&R::ghost_record>("ghost_record"),
      field<&R::buff>("buff"),       field<&R::buff_ms>("buff_ms"),
      field<&R::life_ms>("life_ms"), field<&R::rage>("rage"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawRageGhost)

template <>
struct Record<card::RawSpawnRage> : card::AbilityRecordFamily {
  using R = card::RawSpawnRage;
  static constexpr std::string_view name = "RawSpawnRage";
  // As in the rest of this header, no field is marked or_default, the mark with which
  // read_hero.hpp lets its tables be left off.
  static constexpr std::array fields = {
      field<&R::unit>("unit"),
      field<&R::hits>("hits"),
      field<&R::time_ms>("time_ms"),
      field<&R::buff>("buff"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawSpawnRage)

template <>
struct Record<card::RawRamPush> : card::AbilityRecordFamily {
  using R = card::RawRamPush;
  static constexpr std::string_view name = "RawRamPush";
  // The _ms and _milli suffixes are part of the keys, and nothing is scaled on the way in: 1500
  // under delay_ms is stored as 1500.
  static constexpr std::array fields = {
      field<&R::delay_ms>("delay_ms"),
      field<&R::radius_milli>("radius_milli"),
      field<&R::offset_milli>("offset_milli"),
      field<&R::strength_milli>("strength_milli"),
      field<&R::damage>("damage"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawRamPush)

template <>
struct Record<card::RawRam> : card::AbilityRecordFamily {
  using R = card::RawRam;
  static constexpr std::string_view name = "RawRam";
  static constexpr std::array fields = {
      field<&R::keep_charging>("keep_charging"),
      field<&R::push>("push"),
      field<&R::spawn_rage>("spawn_rage"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawRam)

template <>
struct Record<card::RawFall> : card::AbilityRecordFamily {
  using R = card::RawFall;
  static constexpr std::string_view name = "RawFall";
  // Six positions, again across and then down: on_attack is second, transition_ms third and
  // reset_path_ms last.
  static constexpr std::array fields = {
      field<&R::at_hp_pct>("at_hp_pct"),         field<&R::on_attack>("on_attack"),
      field<&R::transition_ms>("transition_ms"), field<&R::grounded>("grounded"),
      field<&R::landing_area>("landing_area"),   field<&R::reset_path_ms>("reset_path_ms"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawFall)

template <>
struct Record<card::RawDataOnly> : card::AbilityRecordFamily {
  using R = card::RawDataOnly;
  static constexpr std::string_view name = "RawDataOnly";
  // Only this one key is kept; other members of the block are skipped as unknown and leave no
  // trace in the raw record.
  static constexpr std::array fields = {
      field<&R::reads>("reads"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawDataOnly)

}  // namespace skirmosim::json
