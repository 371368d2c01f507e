/*
 * Ties JSON keys to struct members for a whole ability, with one Record specialization per struct.
 * Each specialization holds a constexpr array of entries that pair a member pointer with its key,
 * so text and tree reading rest on the same table and neither has parsing code of its own here.
 * The records run from the inside out: the step and the blocks first, then the effect, and the
 * ability last. They share AbilityRecordFamily as their base, so a change to that base reaches all
 * of them. Each is followed by a macro line that has its counterpart in read_ability.cpp.
 */
#pragma once
// The readers of an ability, its effect and the blocks below the effect, from the card table's
// text (a champion card's ability) or from a tree (a hero form's). Each record is one
// declaration; json::read, json::from_tree and json::read_value serve it.

#include <array>
#include <optional>
#include <string_view>

#include "card/table/raw_ability.hpp"
#include "card/table/read_ability_family.hpp"
#include "card/table/read_area.hpp"
#include "card/table/read_buff.hpp"
#include "card/table/read_hero_area.hpp"
#include "core/result.hpp"
#include "json/codec.hpp"
#include "json/value.hpp"

namespace skirmosim::json {

// An explicit specialization has to be declared before anything makes the compiler instantiate the
// primary Record for the same type. Records of nested values therefore stand above the records
// that hold them; one moved below its first use would make the program ill-formed.
template <>
struct Record<card::RawAbilityStep> : card::AbilityRecordFamily {
  using R = card::RawAbilityStep;
  // Written out by hand and not derived from the type, so renaming the struct leaves this text
  // unchanged until it is edited too. The alias R follows the struct in one place, which spares
  // the field entries the same edit.
  static constexpr std::string_view name = "RawAbilityStep";
  // std::array deduces its length and element type from this list, which compiles only if the
  // entries all have one type, whatever the types of the members they point to. A new entry needs
  // no count to be updated. The string is the key in the data and the pointer picks the member, so
  // the two may differ: key "do" belongs to do_, because do is a C++ keyword and cannot name a
  // member.
  static constexpr std::array fields = {
      field<&R::delay_ms>("delay_ms"),
      field<&R::do_>("do"),
      field<&R::buff>("buff"),
      field<&R::time_ms>("time_ms"),
      field<&R::form>("form"),
      field<&R::override_attack_finish>("override_attack_finish"),
      field<&R::attack_finish_time_ms>("attack_finish_time_ms"),
      field<&R::pct>("pct"),
      field<&R::radius_milli>("radius_milli"),
      field<&R::life_ms>("life_ms"),
      field<&R::hits_air>("hits_air"),
      field<&R::hits_ground>("hits_ground"),
      field<&R::troop_ms>("troop_ms"),
      field<&R::tower_ms>("tower_ms"),
      field<&R::stop_if_row>("stop_if_row"),
  };
};
// Has its partner in the SKIRMOSIM_JSON_DEFINE_RECORD line for the same type in read_ability.cpp.
// The two lists hold the same types in the same order, so a record added or removed here needs the
// same change there.
SKIRMOSIM_JSON_ONCE_RECORD(card::RawAbilityStep)

template <>
struct Record<card::RawPowerShot> : card::AbilityRecordFamily {
  using R = card::RawPowerShot;
  static constexpr std::string_view name = "RawPowerShot";
  // The compiler checks only the member half of an entry. A misspelt member name fails to build,
  // while a typo in the string builds and ties the member to a key that the card table does not
  // use.
  static constexpr std::array fields = {
      field<&R::middle>("middle"),
      field<&R::side>("side"),
      field<&R::count>("count"),
      field<&R::distance_milli>("distance_milli"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawPowerShot)

template <>
struct Record<card::RawSpinArea> : card::AbilityRecordFamily {
  using R = card::RawSpinArea;
  static constexpr std::string_view name = "RawSpinArea";
  // Units travel in the names, as in life_ms and radius_milli, and an entry carries no factor:
  // nothing in this table rescales a 1500 written under "life_ms". A member kept in another unit
  // would need its conversion elsewhere.
  static constexpr std::array fields = {
      field<&R::name>("name"),
      field<&R::life_ms>("life_ms"),
      field<&R::radius_milli>("radius_milli"),
      field<&R::damage>("damage"),
      field<&R::crown_tower_damage_percent>("crown_tower_damage_percent"),
      field<&R::hits_ground>("hits_ground"),
      field<&R::hits_air>("hits_air"),
      field<&R::only_enemies>("only_enemies"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawSpinArea)

template <>
struct Record<card::RawSiegeShot> : card::AbilityRecordFamily {
  using R = card::RawSiegeShot;
  static constexpr std::string_view name = "RawSiegeShot";
  static constexpr std::array fields = {
      field<&R::projectile>("projectile"),
      field<&R::start_radius_milli>("start_radius_milli"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawSiegeShot)

template <>
struct Record<card::RawThrowLanding> : card::AbilityRecordFamily {
  using R = card::RawThrowLanding;
  static constexpr std::string_view name = "RawThrowLanding";
  static constexpr std::array fields = {
      field<&R::radius_milli>("radius_milli"),
      field<&R::damage>("damage"),
      field<&R::crown_tower_damage_percent>("crown_tower_damage_percent"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawThrowLanding)

template <>
struct Record<card::RawQuest> : card::AbilityRecordFamily {
  using R = card::RawQuest;
  static constexpr std::string_view name = "RawQuest";
  // RawQuest is one of the six types that read_ability.cpp gives a read_optional and a
  // read_optional_text. Both go through std::optional<RawQuest> and so depend on this record; a
  // key changed here changes for text and tree together.
  static constexpr std::array fields = {
      field<&R::start_delay_ms>("start_delay_ms"),
      field<&R::interval_ms>("interval_ms"),
      field<&R::per_hit_ms>("per_hit_ms"),
      field<&R::max_resets>("max_resets"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawQuest)

template <>
struct Record<card::RawReach> : card::AbilityRecordFamily {
  using R = card::RawReach;
  static constexpr std::string_view name = "RawReach";
  // "damage" is also a key of the spin area, the throw landing and the effect. Keys belong to
  // their own record, so they do not clash: a 5 read through this table goes to RawReach::damage,
  // a 9 read through the effect's table to RawAbilityEffect::damage.
  static constexpr std::array fields = {
      field<&R::offset_y_milli>("offset_y_milli"),
      field<&R::tornado>("tornado"),
      field<&R::damage>("damage"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawReach)

template <>
struct Record<card::RawFlagSpawn> : card::AbilityRecordFamily {
  using R = card::RawFlagSpawn;
  static constexpr std::string_view name = "RawFlagSpawn";
  // Unlike the six blocks above, this type gets no read_optional pair in read_ability.cpp, so it
  // is read through the generic json functions alone.
  static constexpr std::array fields = {
      field<&R::unit>("unit"),
      field<&R::dx_milli>("dx_milli"),
      field<&R::dy_milli>("dy_milli"),
      field<&R::delay_ms>("delay_ms"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawFlagSpawn)

template <>
struct Record<card::RawAbilityEffect> : card::AbilityRecordFamily {
  using R = card::RawAbilityEffect;
  static constexpr std::string_view name = "RawAbilityEffect";
  // One flat table serves every value of "kind", and nothing in it ties a key to the kinds that
  // use it. Two kinds that write the same key therefore fill the same member, and a value with a
  // separate meaning needs a key of its own, as "radius_milli", "push_radius_milli" and
  // "landing_radius_milli" show. A new value takes a member in RawAbilityEffect and an entry here;
  // a member without an entry still compiles but has no key in this record.
  static constexpr std::array fields = {
      field<&R::kind>("kind"),
      field<&R::relative_x>("relative_x"),
      field<&R::relative_y>("relative_y"),
      field<&R::unit>("unit"),
      field<&R::use_deploy>("use_deploy"),
      field<&R::validate_as_building>("validate_as_building"),
      field<&R::areas>("areas"),
      field<&R::radius_milli>("radius_milli"),
      field<&R::selection>("selection"),
      field<&R::once_per_target>("once_per_target"),
      field<&R::wait_for_target>("wait_for_target"),
      field<&R::filter>("filter"),
      field<&R::count>("count"),
      field<&R::speed>("speed"),
      field<&R::damage>("damage"),
      field<&R::secondary_range_milli>("secondary_range_milli"),
      field<&R::immune_ms>("immune_ms"),
      field<&R::pending_speed_multiplier>("pending_speed_multiplier"),
      field<&R::steps>("steps"),
      field<&R::buff>("buff"),
      field<&R::time_ms>("time_ms"),
      field<&R::active_ms>("active_ms"),
      field<&R::seek_delay_ms>("seek_delay_ms"),
      field<&R::spawn_delay_ms>("spawn_delay_ms"),
      field<&R::start_offset_milli>("start_offset_milli"),
      field<&R::unit_deploy_ms>("unit_deploy_ms"),
      field<&R::ramp_start_ms>("ramp_start_ms"),
      field<&R::ramp_every_ms>("ramp_every_ms"),
      field<&R::speeds>("speeds"),
      field<&R::failsafe_start_ms>("failsafe_start_ms"),
      field<&R::failsafe_every_ms>("failsafe_every_ms"),
      field<&R::landing>("landing"),
      field<&R::flying_height_milli>("flying_height_milli"),
      field<&R::transition_ms>("transition_ms"),
      field<&R::total_ms>("total_ms"),
      field<&R::air_unit>("air_unit"),
      field<&R::buff_ms>("buff_ms"),
      field<&R::instant_range_milli>("instant_range_milli"),
      field<&R::reach>("reach"),
      field<&R::pending_delay_ms>("pending_delay_ms"),
      field<&R::every_ms>("every_ms"),
      field<&R::spin_ms>("spin_ms"),
      field<&R::pending_buff>("pending_buff"),
      field<&R::pending_ms>("pending_ms"),
      field<&R::chain_buff>("chain_buff"),
      field<&R::guard_buff>("guard_buff"),
      field<&R::guard_ms>("guard_ms"),
      field<&R::rest_buff>("rest_buff"),
      field<&R::rest_ms>("rest_ms"),
      field<&R::area>("area"),
      field<&R::levels>("levels"),
      field<&R::heal_missing_pct>("heal_missing_pct"),
      field<&R::quest>("quest"),
      field<&R::hold_ms>("hold_ms"),
      field<&R::push_delay_ms>("push_delay_ms"),
      field<&R::push_milli>("push_milli"),
      field<&R::flight_ms>("flight_ms"),
      field<&R::landing_damage>("landing_damage"),
      field<&R::landing_radius_milli>("landing_radius_milli"),
      field<&R::landing_level_scaled>("landing_level_scaled"),
      field<&R::retry_ms>("retry_ms"),
      field<&R::accel>("accel"),
      field<&R::strike_ms>("strike_ms"),
      field<&R::strike_damage>("strike_damage"),
      field<&R::strike_crown_pct>("strike_crown_pct"),
      field<&R::after_crown_pct>("after_crown_pct"),
      field<&R::after_delay_ms>("after_delay_ms"),
      field<&R::available_after_ms>("available_after_ms"),
      field<&R::buff_delay_ms>("buff_delay_ms"),
      field<&R::warp_y_milli>("warp_y_milli"),
      field<&R::warp_delay_ms>("warp_delay_ms"),
      field<&R::no_move>("no_move"),
      field<&R::decoy_delay_ms>("decoy_delay_ms"),
      field<&R::decoy_life_ms>("decoy_life_ms"),
      field<&R::power_ms>("power_ms"),
      field<&R::power>("power"),
      field<&R::offset_y_milli>("offset_y_milli"),
      field<&R::deploy_ms>("deploy_ms"),
      field<&R::roll>("roll"),
      field<&R::duration_ms>("duration_ms"),
      field<&R::width_milli>("width_milli"),
      field<&R::crown_damage>("crown_damage"),
      field<&R::push_radius_milli>("push_radius_milli"),
      field<&R::push_damage>("push_damage"),
      field<&R::window_ms>("window_ms"),
      field<&R::fade_ms>("fade_ms"),
      field<&R::kill_ms>("kill_ms"),
      field<&R::card_group>("card_group"),
      field<&R::spawns>("spawns"),
      field<&R::no_attack_ms>("no_attack_ms"),
      field<&R::reset_target_ms>("reset_target_ms"),
      field<&R::near_range_milli>("near_range_milli"),
      field<&R::range_milli>("range_milli"),
      field<&R::sight_range_milli>("sight_range_milli"),
      field<&R::hit_speed_multiplier>("hit_speed_multiplier"),
      field<&R::far>("far"),
      field<&R::near>("near"),
      field<&R::normal_start_radius_milli>("normal_start_radius_milli"),
      field<&R::active>("active"),
      field<&R::hold>("hold"),
      field<&R::mount>("mount"),
      field<&R::no_collide_ms>("no_collide_ms"),
      field<&R::hop_y_milli>("hop_y_milli"),
      field<&R::hop_ms>("hop_ms"),
      field<&R::hops>("hops"),
      field<&R::mount_hold_ms>("mount_hold_ms"),
      field<&R::blow_ms>("blow_ms"),
      field<&R::max_count>("max_count"),
      field<&R::min_radius_milli>("min_radius_milli"),
      field<&R::max_radius_milli>("max_radius_milli"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawAbilityEffect)

template <>
struct Record<card::RawAbility> : card::AbilityRecordFamily {
  using R = card::RawAbility;
  static constexpr std::string_view name = "RawAbility";
  // "effect" is where an ability opens into the large record above, so one read of an ability also
  // covers what is nested below its effect. Values such as "cooldown_ms" and "cast_ms" belong
  // beside the effect's object, not inside it, because the effect's table has no entries for them.
  static constexpr std::array fields = {
      field<&R::name>("name"),
      field<&R::mana_cost>("mana_cost"),
      field<&R::max_charges>("max_charges"),
      field<&R::cooldown_ms>("cooldown_ms"),
      field<&R::cast_ms>("cast_ms"),
      field<&R::trigger_delay_ms>("trigger_delay_ms"),
      field<&R::keep_current_target>("keep_current_target"),
      field<&R::effect>("effect"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawAbility)

}  // namespace skirmosim::json

namespace skirmosim::card {

// Reads an ability from a tree (a hero form's), consuming it; the error carries no position.
Result<RawAbility> read_ability(json::Value tree);

}  // namespace skirmosim::card
