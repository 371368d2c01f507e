/*
 * Gives the codec the JSON shape of seventeen evolution blocks that change attacks and hits. A
 * block is reached through a key of the evolution row or of another block; the codec then takes
 * that block's table, matches the keys and fills the members. The area and buff headers are
 * included first because specializations needed by nested values must be visible before the codecs
 * here are instantiated. The tables neither check nor scale numbers.
 */
#pragma once
// The readers of the evolution blocks of attack and hit modifiers. Blocks are read from an
// evolution row's tree; the declarations serve the text as well.

#include <array>
#include <string_view>

#include "card/table/raw_evo_attack.hpp"
#include "card/table/read_ability_family.hpp"
#include "card/table/read_area.hpp"
#include "card/table/read_buff.hpp"
#include "json/codec.hpp"

namespace skirmosim::json {

template <>
struct Record<card::RawFarShot> : card::AbilityRecordFamily {
  using R = card::RawFarShot;
  static constexpr std::string_view name = "RawFarShot";
  // A card row has range_milli and damage as well. Here they sit inside the block, so they fill
  // RawFarShot and leave the row's own values alone.
  static constexpr std::array fields = {
      field<&R::range_milli>("range_milli"),
      field<&R::damage>("damage"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawFarShot)

template <>
struct Record<card::RawFirstHit> : card::AbilityRecordFamily {
  using R = card::RawFirstHit;
  static constexpr std::string_view name = "RawFirstHit";
  // RawBuff's table has no time_ms, so the value has to be written beside buff and not inside it.
  static constexpr std::array fields = {
      field<&R::buff>("buff"),
      field<&R::time_ms>("time_ms"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawFirstHit)

template <>
struct Record<card::RawUppercut> : card::AbilityRecordFamily {
  using R = card::RawUppercut;
  static constexpr std::string_view name = "RawUppercut";
  // RawFreezeVolley has a key named every too. Neither table keeps out 0, so code that divides by
  // the value cannot rely on the read to do so.
  static constexpr std::array fields = {
      field<&R::every>("every"),
      field<&R::push_milli>("push_milli"),
      field<&R::root_delay_ms>("root_delay_ms"),
      field<&R::root_ms>("root_ms"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawUppercut)

template <>
struct Record<card::RawAxe> : card::AbilityRecordFamily {
  using R = card::RawAxe;
  static constexpr std::string_view name = "RawAxe";
  // push_milli is spelled as in RawUppercut, not pushback_milli as in RawBarrage. Both spellings
  // are part of the JSON form, and making them alike would stop existing rows from matching.
  static constexpr std::array fields = {
      field<&R::strong_damage>("strong_damage"),
      field<&R::strong_range_milli>("strong_range_milli"),
      field<&R::push_milli>("push_milli"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawAxe)

template <>
struct Record<card::RawBounce> : card::AbilityRecordFamily {
  using R = card::RawBounce;
  static constexpr std::string_view name = "RawBounce";
  static constexpr std::array fields = {
      field<&R::count>("count"),
      field<&R::range_milli>("range_milli"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawBounce)

template <>
struct Record<card::RawEvoChain> : card::AbilityRecordFamily {
  using R = card::RawEvoChain;
  static constexpr std::string_view name = "RawEvoChain";
  // Entries stand two to a line, seven on four lines, so look across as well as down before adding
  // a key.
  static constexpr std::array fields = {
      field<&R::remember>("remember"),       field<&R::range_milli>("range_milli"),
      field<&R::strong>("strong"),           field<&R::towers_until>("towers_until"),
      field<&R::weak_damage>("weak_damage"), field<&R::weak_speed>("weak_speed"),
      field<&R::invisible>("invisible"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawEvoChain)

template <>
struct Record<card::RawStages> : card::AbilityRecordFamily {
  using R = card::RawStages;
  static constexpr std::string_view name = "RawStages";
  // damages, below and cap are matched one by one and nothing here relates them, so a successful
  // read does not prove that they agree with each other.
  static constexpr std::array fields = {
      field<&R::damages>("damages"),
      field<&R::below>("below"),
      field<&R::cap>("cap"),
      field<&R::decay_ms>("decay_ms"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawStages)

template <>
struct Record<card::RawSnipeShot> : card::AbilityRecordFamily {
  using R = card::RawSnipeShot;
  static constexpr std::string_view name = "RawSnipeShot";
  // Declared before RawFreezeVolley and RawSnipe, the two records further down with a shot key.
  // The shot's values stay apart from the row's keys of the same names: a row with damage 100 and
  // a shot with damage 250 fill two different members.
  static constexpr std::array fields = {
      field<&R::speed>("speed"),
      field<&R::damage>("damage"),
      field<&R::crown_tower_damage_percent>("crown_tower_damage_percent"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawSnipeShot)

template <>
struct Record<card::RawSpear> : card::AbilityRecordFamily {
  using R = card::RawSpear;
  static constexpr std::string_view name = "RawSpear";
  // spear is one more key within this block, not another name for the block. trail_first_ms and
  // trail_every_ms are also separate, and the table does not fill one from the other when a row
  // gives just one.
  static constexpr std::array fields = {
      field<&R::min_range_milli>("min_range_milli"),
      field<&R::max_range_milli>("max_range_milli"),
      field<&R::start_radius_milli>("start_radius_milli"),
      field<&R::spear>("spear"),
      field<&R::cooldown_ms>("cooldown_ms"),
      field<&R::trail_first_ms>("trail_first_ms"),
      field<&R::trail_every_ms>("trail_every_ms"),
      field<&R::area>("area"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawSpear)

template <>
struct Record<card::RawShieldBlast> : card::AbilityRecordFamily {
  using R = card::RawShieldBlast;
  static constexpr std::string_view name = "RawShieldBlast";
  static constexpr std::array fields = {
      field<&R::area>("area"),
      field<&R::shown_buff>("shown_buff"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawShieldBlast)

template <>
struct Record<card::RawChargeAfterShield> : card::AbilityRecordFamily {
  using R = card::RawChargeAfterShield;
  static constexpr std::string_view name = "RawChargeAfterShield";
  // range_raw ends in _raw where the other range keys in this header end in _milli. The table
  // converts nothing, so do not mix this number with those without checking its unit.
  static constexpr std::array fields = {
      field<&R::range_raw>("range_raw"),
      field<&R::buff>("buff"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawChargeAfterShield)

template <>
struct Record<card::RawFreezeVolley> : card::AbilityRecordFamily {
  using R = card::RawFreezeVolley;
  static constexpr std::string_view name = "RawFreezeVolley";
  static constexpr std::array fields = {
      field<&R::every>("every"),
      field<&R::shot>("shot"),
      field<&R::freeze>("freeze"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawFreezeVolley)

template <>
struct Record<card::RawSnipe> : card::AbilityRecordFamily {
  using R = card::RawSnipe;
  static constexpr std::string_view name = "RawSnipe";
  // side_clip_milli and locked_side_clip_milli are filled from their own keys, and the table
  // copies neither into the other, so a row that gives one says nothing about the other.
  // shot_range_milli belongs to this block, while the values of the shot itself are under shot.
  static constexpr std::array fields = {
      field<&R::ammo>("ammo"),
      field<&R::min_range_milli>("min_range_milli"),
      field<&R::max_range_milli>("max_range_milli"),
      field<&R::side_clip_milli>("side_clip_milli"),
      field<&R::locked_side_clip_milli>("locked_side_clip_milli"),
      field<&R::skip_pending_damage>("skip_pending_damage"),
      field<&R::filter_towers>("filter_towers"),
      field<&R::shot_range_milli>("shot_range_milli"),
      field<&R::shot>("shot"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawSnipe)

template <>
struct Record<card::RawDartPoison> : card::AbilityRecordFamily {
  using R = card::RawDartPoison;
  static constexpr std::string_view name = "RawDartPoison";
  // Ten entries on five lines. The key here is crown_pct, where RawSnipeShot has
  // crown_tower_damage_percent, so JSON cannot be pasted from one block to the other unchanged.
  // first_ms, interval_ms and delay_ms are separate values, not derived from one another.
  static constexpr std::array fields = {
      field<&R::checks>("checks"),           field<&R::interval_ms>("interval_ms"),
      field<&R::tower_ms>("tower_ms"),       field<&R::radius_milli>("radius_milli"),
      field<&R::first_ms>("first_ms"),       field<&R::hits_air>("hits_air"),
      field<&R::hits_ground>("hits_ground"), field<&R::delay_ms>("delay_ms"),
      field<&R::damages>("damages"),         field<&R::crown_pct>("crown_pct"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawDartPoison)

template <>
struct Record<card::RawAttackArea> : card::AbilityRecordFamily {
  using R = card::RawAttackArea;
  static constexpr std::string_view name = "RawAttackArea";
  // self_buff_ms stands beside self_buff, and this table has no rule that one calls for the other.
  static constexpr std::array fields = {
      field<&R::area>("area"),
      field<&R::follow>("follow"),
      field<&R::self_buff>("self_buff"),
      field<&R::self_buff_ms>("self_buff_ms"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawAttackArea)

template <>
struct Record<card::RawKillHeal> : card::AbilityRecordFamily {
  using R = card::RawKillHeal;
  static constexpr std::string_view name = "RawKillHeal";
  // time_ms is given once for the block, beside buffs and not within it.
  static constexpr std::array fields = {
      field<&R::level>("level"),
      field<&R::below>("below"),
      field<&R::time_ms>("time_ms"),
      field<&R::buffs>("buffs"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawKillHeal)

template <>
struct Record<card::RawFireworks> : card::AbilityRecordFamily {
  using R = card::RawFireworks;
  static constexpr std::string_view name = "RawFireworks";
  // The keys carry no hint of unit or type; what each holds is set by the member's declaration in
  // the raw struct, which the codec knows through the member pointer.
  static constexpr std::array fields = {
      field<&R::big>("big"),
      field<&R::small>("small"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawFireworks)

}  // namespace skirmosim::json
