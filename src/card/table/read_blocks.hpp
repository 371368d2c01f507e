/*
 * Ties the JSON keys of a card row's behaviour blocks to their structs, one Record specialization
 * with one constexpr field list for each block. The 25 blocks from spawning to movement take their
 * reading rules from CardBlockFamily, while the four ramp and combo records take the stricter ones
 * of CardRecordFamily. The lists hold no logic: they name a member, its key and sometimes a
 * default, and the codecs compiled in read_blocks.cpp do the work. Action graphs, buffs and
 * projectiles have readers of their own, brought in by the includes.
 */
#pragma once
// Reading the behaviour blocks of a card row.

#include "card/table/raw_blocks.hpp"
#include "card/table/read_action_graph.hpp"
#include "card/table/read_buff.hpp"
#include "card/table/read_family.hpp"
#include "card/table/read_projectile.hpp"

namespace skirmosim::json {

// ---- spawning ----

template <>
struct Record<card::RawSpawner> : card::CardBlockFamily {
  using R = card::RawSpawner;
  static constexpr std::string_view name = "RawSpawner";
  // Entries run left to right and then down, so number is position 1 and interval_ms position 2.
  // character2 stands last, at position 8, and not beside character; moving it up would shift the
  // seven members between them for array input.
  static constexpr std::array fields = {
      field<&R::character>("character"),         field<&R::number>("number"),
      field<&R::interval_ms>("interval_ms"),     field<&R::start_time_ms>("start_time_ms"),
      field<&R::pause_time_ms>("pause_time_ms"), field<&R::limit>("limit"),
      field<&R::radius_milli>("radius_milli"),   field<&R::attach>("attach"),
      field<&R::character2>("character2"),
  };
};
// Needs its partner line in read_blocks.cpp, as does every ONCE line below.
SKIRMOSIM_JSON_ONCE_RECORD(card::RawSpawner)

template <>
struct Record<card::RawDeathSpawn> : card::CardBlockFamily {
  using R = card::RawDeathSpawn;
  static constexpr std::string_view name = "RawDeathSpawn";
  // The amount is keyed "count" here but "number" in RawSpawner and RawLifeState. Keys belong to
  // one record alone, so the spelling of one block is no guide to another.
  static constexpr std::array fields = {
      field<&R::character>("character"),
      field<&R::count>("count"),
      field<&R::radius_milli>("radius_milli"),
      field<&R::deploy_time_ms>("deploy_time_ms"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawDeathSpawn)

template <>
struct Record<card::RawSummonMember> : card::CardBlockFamily {
  using R = card::RawSummonMember;
  static constexpr std::string_view name = "RawSummonMember";
  // The offset is given as two separate members, unlike RawLifeState, which has a single
  // offset_milli with an angle beside it.
  static constexpr std::array fields = {
      field<&R::character>("character"),
      field<&R::offset_x_milli>("offset_x_milli"),
      field<&R::offset_y_milli>("offset_y_milli"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawSummonMember)

template <>
struct Record<card::RawSecondSummon> : card::CardBlockFamily {
  using R = card::RawSecondSummon;
  static constexpr std::string_view name = "RawSecondSummon";
  // These two keys are also the first two of RawDeathSpawn, but the records are separate, and a
  // member added to one does not appear in the other.
  static constexpr std::array fields = {
      field<&R::character>("character"),
      field<&R::count>("count"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawSecondSummon)

template <>
struct Record<card::RawSpawnPathfind> : card::CardBlockFamily {
  using R = card::RawSpawnPathfind;
  static constexpr std::string_view name = "RawSpawnPathfind";
  // speed is a key in the dash, jump and enchant bolt blocks as well; the alias R decides which
  // struct's member it fills.
  static constexpr std::array fields = {
      field<&R::speed>("speed"),
      field<&R::morph>("morph"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawSpawnPathfind)

template <>
struct Record<card::RawIntervalSpawner> : card::CardBlockFamily {
  using R = card::RawIntervalSpawner;
  static constexpr std::string_view name = "RawIntervalSpawner";
  // pause_tags is the only member with a default, so a block that pauses for no tags can leave the
  // key out. It is position 3 of 9, and an array still has to hold a place for it to keep
  // character at position 4.
  static constexpr std::array fields = {
      field<&R::start_counter_at_ms>("start_counter_at_ms"),
      field<&R::interval_ms>("interval_ms"),
      field<&R::affected_by_spawn_speed>("affected_by_spawn_speed"),
      field<&R::pause_tags>("pause_tags").or_default(),
      field<&R::character>("character"),
      field<&R::deploy_time_ms>("deploy_time_ms"),
      field<&R::mirrored_x>("mirrored_x"),
      field<&R::mirrored_y>("mirrored_y"),
      field<&R::health_pct>("health_pct"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawIntervalSpawner)

// ---- lifecycle ----

template <>
struct Record<card::RawLifeState> : card::CardBlockFamily {
  using R = card::RawLifeState;
  static constexpr std::string_view name = "RawLifeState";
  // offset_milli and offset_angle_deg are read as two plain members; nothing at this stage
  // combines them into a position.
  static constexpr std::array fields = {
      field<&R::action_delay_ms>("action_delay_ms"),
      field<&R::spawn_interval_ms>("spawn_interval_ms"),
      field<&R::character>("character"),
      field<&R::number>("number"),
      field<&R::offset_milli>("offset_milli"),
      field<&R::offset_angle_deg>("offset_angle_deg"),
      field<&R::object_filter>("object_filter"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawLifeState)

template <>
struct Record<card::RawTransform> : card::CardBlockFamily {
  using R = card::RawTransform;
  static constexpr std::string_view name = "RawTransform";
  // An entry carries only a member and a key, so rules between members, such as how
  // group_delays_ms relates to at, cannot be expressed in this list and do not show in it. No
  // member has a default, noop_spawns included.
  static constexpr std::array fields = {
      field<&R::pct>("pct"),
      field<&R::into>("into"),
      field<&R::reset_target>("reset_target"),
      field<&R::group_delays_ms>("group_delays_ms"),
      field<&R::at>("at"),
      field<&R::noop_spawns>("noop_spawns"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawTransform)

template <>
struct Record<card::RawIdleArea> : card::CardBlockFamily {
  using R = card::RawIdleArea;
  static constexpr std::string_view name = "RawIdleArea";
  // interval_ms comes before area, which matters only for array input.
  static constexpr std::array fields = {
      field<&R::interval_ms>("interval_ms"),
      field<&R::area>("area"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawIdleArea)

template <>
struct Record<card::RawMana> : card::CardBlockFamily {
  using R = card::RawMana;
  static constexpr std::string_view name = "RawMana";
  // on_death and on_death_for_opponent are independent members; giving one does not fill the
  // other.
  static constexpr std::array fields = {
      field<&R::collect_amount>("collect_amount"),
      field<&R::generate_time_ms>("generate_time_ms"),
      field<&R::on_death>("on_death"),
      field<&R::on_death_for_opponent>("on_death_for_opponent"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawMana)

// ---- enchanting ----

template <>
struct Record<card::RawEnchantCollect> : card::CardBlockFamily {
  using R = card::RawEnchantCollect;
  static constexpr std::string_view name = "RawEnchantCollect";
  // The two radii and the three times are told apart by prefix alone. For array input the order is
  // action_delay_ms, cooldown_ms, max_targets, then pick_radius_milli before buff_radius_milli,
  // and buff_delay_ms last.
  static constexpr std::array fields = {
      field<&R::action_delay_ms>("action_delay_ms"),
      field<&R::cooldown_ms>("cooldown_ms"),
      field<&R::max_targets>("max_targets"),
      field<&R::pick_radius_milli>("pick_radius_milli"),
      field<&R::buff_radius_milli>("buff_radius_milli"),
      field<&R::buff_delay_ms>("buff_delay_ms"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawEnchantCollect)

template <>
struct Record<card::RawEnchantBolt> : card::CardBlockFamily {
  using R = card::RawEnchantBolt;
  static constexpr std::string_view name = "RawEnchantBolt";
  // A single entry still makes a record: the value is given under the key "speed" and not as a
  // bare number in place of the block.
  static constexpr std::array fields = {
      field<&R::speed>("speed"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawEnchantBolt)

template <>
struct Record<card::RawEnchantBuff> : card::CardBlockFamily {
  using R = card::RawEnchantBuff;
  static constexpr std::string_view name = "RawEnchantBuff";
  // Only multipliers falls back to a default; the four members before it have none in this list.
  static constexpr std::array fields = {
      field<&R::attack_amount>("attack_amount"),
      field<&R::added_damage>("added_damage"),
      field<&R::added_crown_tower_damage>("added_crown_tower_damage"),
      field<&R::finish_if_instigator_dies_ms>("finish_if_instigator_dies_ms"),
      field<&R::multipliers>("multipliers").or_default(),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawEnchantBuff)

template <>
struct Record<card::RawEnchantFriends> : card::CardBlockFamily {
  using R = card::RawEnchantFriends;
  static constexpr std::string_view name = "RawEnchantFriends";
  // Every member has a default, so an empty object {} is enough and leaves all five at their
  // defaults. The default covers a part that is left out as a whole; once a part is given, it is
  // read by the rules of its own type, and a default here does not fill gaps inside it.
  static constexpr std::array fields = {
      field<&R::collect>("collect").or_default(),
      field<&R::projectile>("projectile").or_default(),
      field<&R::enchant>("enchant").or_default(),
      field<&R::excluded_units>("excluded_units").or_default(),
      field<&R::classes>("classes").or_default(),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawEnchantFriends)

// ---- attacks ----

template <>
struct Record<card::RawAttackSelect> : card::CardBlockFamily {
  using R = card::RawAttackSelect;
  static constexpr std::string_view name = "RawAttackSelect";
  // The three melee values come first and the two indices last, so an array such as [1500, true,
  // 80, 0, 1] gives melee_damage 80, melee_index 0 and ranged_index 1.
  static constexpr std::array fields = {
      field<&R::melee_range_milli>("melee_range_milli"),
      field<&R::melee_ground_only>("melee_ground_only"),
      field<&R::melee_damage>("melee_damage"),
      field<&R::melee_index>("melee_index"),
      field<&R::ranged_index>("ranged_index"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawAttackSelect)

template <>
struct Record<card::RawSpecial> : card::CardBlockFamily {
  using R = card::RawSpecial;
  static constexpr std::string_view name = "RawSpecial";
  // The range comes before its minimum here, whereas RawDash puts the minimum before the maximum;
  // values copied between the two as arrays would land in the wrong members.
  static constexpr std::array fields = {
      field<&R::range_milli>("range_milli"),
      field<&R::min_range_milli>("min_range_milli"),
      field<&R::load_time_ms>("load_time_ms"),
      field<&R::projectile>("projectile"),
      field<&R::drag_margin_milli>("drag_margin_milli"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawSpecial)

template <>
struct Record<card::RawVariableDamage> : card::CardBlockFamily {
  using R = card::RawVariableDamage;
  static constexpr std::string_view name = "RawVariableDamage";
  // The numbering does not run in parallel: the damages are 2 and 3, the times 1 and 2. Entries
  // are grouped by kind and not in pairs, so [20, 30, 400, 800] means damage2 20, damage3 30,
  // time1_ms 400 and time2_ms 800.
  static constexpr std::array fields = {
      field<&R::damage2>("damage2"),
      field<&R::damage3>("damage3"),
      field<&R::time1_ms>("time1_ms"),
      field<&R::time2_ms>("time2_ms"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawVariableDamage)

template <>
struct Record<card::RawBuffOnDamage> : card::CardBlockFamily {
  using R = card::RawBuffOnDamage;
  static constexpr std::string_view name = "RawBuffOnDamage";
  // The buff's time is keyed "time_ms", as in RawIdleBuff, while RawReflectedAttack uses
  // "buff_duration_ms" and RawParry "stun_time_ms".
  static constexpr std::array fields = {
      field<&R::buff>("buff"),
      field<&R::time_ms>("time_ms"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawBuffOnDamage)

// ---- defence and idle ----

template <>
struct Record<card::RawParry> : card::CardBlockFamily {
  using R = card::RawParry;
  static constexpr std::string_view name = "RawParry";
  // Keys sharing a stem are distinct members: stun, stun_at and stun_time_ms, or self_delays_ms,
  // self_forced_ms and self_tag_ms. They are not adjacent in each case either: stun_at is position
  // 10, reflect_at 11 and stun 12 of the fifteen, so a new member is best added after
  // reflect_level_scaling if array input must keep its meaning.
  static constexpr std::array fields = {
      field<&R::counter_cooldown_ms>("counter_cooldown_ms"),
      field<&R::deploy_active>("deploy_active"),
      field<&R::damage_scalar_pct>("damage_scalar_pct"),
      field<&R::defense_scalar_pct>("defense_scalar_pct"),
      field<&R::root_delays_ms>("root_delays_ms"),
      field<&R::counter_at>("counter_at"),
      field<&R::self_delays_ms>("self_delays_ms"),
      field<&R::self_forced_ms>("self_forced_ms"),
      field<&R::self_tag_ms>("self_tag_ms"),
      field<&R::instigator_delays_ms>("instigator_delays_ms"),
      field<&R::stun_at>("stun_at"),
      field<&R::reflect_at>("reflect_at"),
      field<&R::stun>("stun"),
      field<&R::stun_time_ms>("stun_time_ms"),
      field<&R::reflect_level_scaling>("reflect_level_scaling"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawParry)

template <>
struct Record<card::RawReflectedAttack> : card::CardBlockFamily {
  using R = card::RawReflectedAttack;
  static constexpr std::string_view name = "RawReflectedAttack";
  // damage and crown_tower_damage are separate values; neither is worked out from the other while
  // reading.
  static constexpr std::array fields = {
      field<&R::damage>("damage"),
      field<&R::crown_tower_damage>("crown_tower_damage"),
      field<&R::radius_milli>("radius_milli"),
      field<&R::buff>("buff"),
      field<&R::buff_duration_ms>("buff_duration_ms"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawReflectedAttack)

template <>
struct Record<card::RawIdleBuff> : card::CardBlockFamily {
  using R = card::RawIdleBuff;
  static constexpr std::string_view name = "RawIdleBuff";
  // buff_name and buff are both read, each into its own member, and this list does not settle
  // which one counts when both are given. action_graph relies on the Record in
  // read_action_graph.hpp, which has to be visible before this block's codec is built.
  static constexpr std::array fields = {
      field<&R::buff_name>("buff_name"),       field<&R::buff>("buff"),
      field<&R::time_ms>("time_ms"),           field<&R::area>("area"),
      field<&R::action_graph>("action_graph"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawIdleBuff)

template <>
struct Record<card::RawIdleInvisibility> : card::CardBlockFamily {
  using R = card::RawIdleInvisibility;
  static constexpr std::string_view name = "RawIdleInvisibility";
  // All three members are listed without a default, the two that read like flags included.
  static constexpr std::array fields = {
      field<&R::time_ms>("time_ms"),
      field<&R::area_damage_when_invisible>("area_damage_when_invisible"),
      field<&R::starts_hidden>("starts_hidden"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawIdleInvisibility)

// ---- movement ----

template <>
struct Record<card::RawDash> : card::CardBlockFamily {
  using R = card::RawDash;
  static constexpr std::string_view name = "RawDash";
  // speed and constant_time_ms are both plain members, with no choice made between them at this
  // stage; the code that uses the record has to decide. For array input min_range_milli is
  // position 1 and max_range_milli position 2.
  static constexpr std::array fields = {
      field<&R::damage>("damage"),
      field<&R::min_range_milli>("min_range_milli"),
      field<&R::max_range_milli>("max_range_milli"),
      field<&R::radius_milli>("radius_milli"),
      field<&R::cooldown_ms>("cooldown_ms"),
      field<&R::immune_to_damage_time_ms>("immune_to_damage_time_ms"),
      field<&R::pushback_milli>("pushback_milli"),
      field<&R::speed>("speed"),
      field<&R::constant_time_ms>("constant_time_ms"),
      field<&R::landing_time_ms>("landing_time_ms"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawDash)

template <>
struct Record<card::RawJump> : card::CardBlockFamily {
  using R = card::RawJump;
  static constexpr std::string_view name = "RawJump";
  // The key ends in _raw and not in _milli as most lengths here do; the value goes into the member
  // under that name, with no scaling asked for in the entry.
  static constexpr std::array fields = {
      field<&R::height_raw>("height_raw"),
      field<&R::speed>("speed"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawJump)

template <>
struct Record<card::RawCharge> : card::CardBlockFamily {
  using R = card::RawCharge;
  static constexpr std::string_view name = "RawCharge";
  // The range again has the _raw ending, and the multiplier is keyed as a percent; neither entry
  // asks for a conversion.
  static constexpr std::array fields = {
      field<&R::damage_special>("damage_special"),
      field<&R::charge_range_raw>("charge_range_raw"),
      field<&R::charge_speed_multiplier_percent>("charge_speed_multiplier_percent"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawCharge)

// ---- ramps and combos: strict, with required members ----

template <>
struct Record<card::RawRampLevel> : card::CardRecordFamily {
  using R = card::RawRampLevel;
  // From here on the base is CardRecordFamily. Swapping it for CardBlockFamily would still look
  // right in the list but would change how incomplete input is treated.
  static constexpr std::string_view name = "RawRampLevel";
  // at, until and buff have no default, so each level has to state its own bounds; none is taken
  // from the level before it.
  static constexpr std::array fields = {
      field<&R::at>("at"),
      field<&R::until>("until"),
      field<&R::buff>("buff"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawRampLevel)

template <>
struct Record<card::RawRamp> : card::CardRecordFamily {
  using R = card::RawRamp;
  static constexpr std::string_view name = "RawRamp";
  // A ramp must name its levels: without or_default, a missing key is not quietly read as an empty
  // ramp.
  static constexpr std::array fields = {
      field<&R::grace_ms>("grace_ms"),
      field<&R::levels>("levels"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawRamp)

template <>
struct Record<card::RawComboStage> : card::CardRecordFamily {
  using R = card::RawComboStage;
  static constexpr std::string_view name = "RawComboStage";
  // Only damage is required. {"damage": 50} is a full stage, with pushback_milli and pushback_all
  // left at their defaults.
  static constexpr std::array fields = {
      field<&R::damage>("damage"),
      field<&R::pushback_milli>("pushback_milli").or_default(),
      field<&R::pushback_all>("pushback_all").or_default(),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawComboStage)

template <>
struct Record<card::RawCombo> : card::CardRecordFamily {
  using R = card::RawCombo;
  static constexpr std::string_view name = "RawCombo";
  // sequence and stages are both required and are read independently; whether the one fits the
  // other is not something a field list can state.
  static constexpr std::array fields = {
      field<&R::sequence>("sequence"),
      field<&R::stages>("stages"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawCombo)

}  // namespace skirmosim::json
