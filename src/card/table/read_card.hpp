/*
 * Maps the card table's JSON onto raw structs: the top level, its card rows, and the rarity and
 * level-scaling blocks. The whole text goes through read_cards_file first. Rows that it leaves as
 * raw values become structs later through read_card or read_level_scaling, using the same Record
 * tables, so a key added to RawCard serves both paths. The three readers hold no state of their
 * own and return a Result, so a failed read comes back as a value that the caller has to test.
 */
#pragma once
// Reading the card table: its top level, card and tower rows and rarity rows.

#include <string_view>
#include <vector>

#include "card/table/raw_card.hpp"
#include "card/table/read_ability.hpp"
#include "card/table/read_action_graph.hpp"
#include "card/table/read_area.hpp"
#include "card/table/read_blocks.hpp"
#include "card/table/read_buff.hpp"
#include "card/table/read_family.hpp"
#include "card/table/read_spell.hpp"
#include "core/result.hpp"
#include "json/value.hpp"

namespace skirmosim::json {

// Written "troop", "building" or "spell"; also {"troop": null}.
template <>
struct Enum<card::CardKind> {
  // Holds names only, with no enumerator beside them, so position is the link to card::CardKind:
  // index 0 is "troop", 1 is "building" and 2 is "spell". Keep this order in step with the enum;
  // swapping the last two would make "spell" read as index 1. The size is written out, so a fourth
  // name fails to build, while a dropped one builds and leaves an empty name at the end.
  static constexpr std::array<std::string_view, 3> names = {"troop", "building", "spell"};
};

// Card rows have keys for areas, buffs, spells, abilities and action graphs, so the headers for
// those come first: the specializations a row needs must be visible before its codec is
// instantiated.
template <>
struct Record<card::RawCard> : card::CardRecordFamily {
  using R = card::RawCard;
  static constexpr std::string_view name = "RawCard";
  // One flat list serves troop, building and spell rows. Nothing in it ties a block to the kind,
  // so this table does not turn away a "spell" key on a row whose kind is "troop". Key endings are
  // not uniform either: crown_tower_damage_percent stands near death_damage_crown_pct, and both
  // spellings are part of the JSON form. None of these entries carries or_default(), unlike those
  // of the top-level table below.
  static constexpr std::array fields = {
      field<&R::name>("name"),
      field<&R::display_name>("display_name"),
      field<&R::kind>("kind"),
      field<&R::elixir>("elixir"),
      field<&R::rarity>("rarity"),
      field<&R::hitpoints>("hitpoints"),
      field<&R::damage>("damage"),
      field<&R::hit_speed_ms>("hit_speed_ms"),
      field<&R::load_time_ms>("load_time_ms"),
      field<&R::speed>("speed"),
      field<&R::stop_movement_after_ms>("stop_movement_after_ms"),
      field<&R::wait_ms>("wait_ms"),
      field<&R::range_milli>("range_milli"),
      field<&R::sight_range_milli>("sight_range_milli"),
      field<&R::collision_radius_milli>("collision_radius_milli"),
      field<&R::mass>("mass"),
      field<&R::deploy_time_ms>("deploy_time_ms"),
      field<&R::attacks_air>("attacks_air"),
      field<&R::attacks_ground>("attacks_ground"),
      field<&R::target_only_buildings>("target_only_buildings"),
      field<&R::flying_height>("flying_height"),
      field<&R::area_damage_radius_milli>("area_damage_radius_milli"),
      field<&R::projectile>("projectile"),
      field<&R::count>("count"),
      field<&R::shield_hitpoints>("shield_hitpoints"),
      field<&R::crown_tower_damage_percent>("crown_tower_damage_percent"),
      field<&R::death_damage>("death_damage"),
      field<&R::death_damage_radius_milli>("death_damage_radius_milli"),
      field<&R::death_damage_crown_pct>("death_damage_crown_pct"),
      field<&R::self_as_aoe_center>("self_as_aoe_center"),
      field<&R::lifetime_ms>("lifetime_ms"),
      field<&R::level_scaling>("level_scaling"),
      field<&R::no_deploy_size_tiles>("no_deploy_size_tiles"),
      field<&R::ignore_pushback>("ignore_pushback"),
      field<&R::spell>("spell"),
      field<&R::hides_when_not_attacking>("hides_when_not_attacking"),
      field<&R::hide_time_ms>("hide_time_ms"),
      field<&R::up_time_ms>("up_time_ms"),
      field<&R::spawner>("spawner"),
      field<&R::death_spawn>("death_spawn"),
      field<&R::charge>("charge"),
      field<&R::jump>("jump"),
      field<&R::dash>("dash"),
      field<&R::action_graph>("action_graph"),
      field<&R::life_state_spawner>("life_state_spawner"),
      field<&R::transform_at_hp>("transform_at_hp"),
      field<&R::parry>("parry"),
      field<&R::ignore_clone>("ignore_clone"),
      field<&R::ignore_resurrect>("ignore_resurrect"),
      field<&R::fly_direct_paths>("fly_direct_paths"),
      field<&R::idle_invisibility>("idle_invisibility"),
      field<&R::idle_buff>("idle_buff"),
      field<&R::interval_spawner>("interval_spawner"),
      field<&R::mana>("mana"),
      field<&R::omit_from_starting_hand>("omit_from_starting_hand"),
      field<&R::card_table_kind>("card_table_kind"),
      field<&R::target_only_troops>("target_only_troops"),
      field<&R::ignore_targets_with_buff>("ignore_targets_with_buff"),
      field<&R::deprioritize_targets_with_buff>("deprioritize_targets_with_buff"),
      field<&R::enchant_friends>("enchant_friends"),
      field<&R::death_area_effect>("death_area_effect"),
      field<&R::death_spawn_pushback>("death_spawn_pushback"),
      field<&R::hovering>("hovering"),
      field<&R::minimum_range_milli>("minimum_range_milli"),
      field<&R::summon_character>("summon_character"),
      field<&R::summon_radius_milli>("summon_radius_milli"),
      field<&R::summon_width_milli>("summon_width_milli"),
      field<&R::summon_deploy_delay_ms>("summon_deploy_delay_ms"),
      field<&R::summon_deploy_delay_second_ms>("summon_deploy_delay_second_ms"),
      field<&R::second_summon>("second_summon"),
      field<&R::summon_resolution>("summon_resolution"),
      field<&R::spawn_radius_milli>("spawn_radius_milli"),
      field<&R::spawn_angle_shift_deg>("spawn_angle_shift_deg"),
      field<&R::spawn_max_angle_deg>("spawn_max_angle_deg"),
      field<&R::projectile_start_radius_milli>("projectile_start_radius_milli"),
      field<&R::projectile_y_offset_milli>("projectile_y_offset_milli"),
      field<&R::override_attack_finish>("override_attack_finish"),
      field<&R::avoidance_as_obstacle>("avoidance_as_obstacle"),
      field<&R::kamikaze>("kamikaze"),
      field<&R::kamikaze_time_ms>("kamikaze_time_ms"),
      field<&R::spawn_pathfind>("spawn_pathfind"),
      field<&R::can_deploy_on_enemy_side>("can_deploy_on_enemy_side"),
      field<&R::buff_on_damage>("buff_on_damage"),
      field<&R::reflected_attack>("reflected_attack"),
      field<&R::deploy_projectile>("deploy_projectile"),
      field<&R::load_first_hit>("load_first_hit"),
      field<&R::variable_damage>("variable_damage"),
      field<&R::attack_pushback_milli>("attack_pushback_milli"),
      field<&R::combo>("combo"),
      field<&R::death_pushback_milli>("death_pushback_milli"),
      field<&R::special>("special"),
      field<&R::ramp>("ramp"),
      field<&R::ability>("ability"),
      field<&R::death_spawn_projectile>("death_spawn_projectile"),
      field<&R::deploy_area_effect>("deploy_area_effect"),
      field<&R::deploy_spawn_area>("deploy_spawn_area"),
      field<&R::spawn_area_object>("spawn_area_object"),
      field<&R::summon_members>("summon_members"),
      field<&R::summon_offsets_x_mirrored>("summon_offsets_x_mirrored"),
      field<&R::attack_select>("attack_select"),
      field<&R::ignore_buffs>("ignore_buffs"),
  };
};
// Has to follow the specialization, which may not appear after a use that has already instantiated
// it. Its partner is the DEFINE line for RawCard in read_card.cpp, so keep the two lists in step.
SKIRMOSIM_JSON_ONCE_RECORD(card::RawCard)

template <>
struct Record<card::RawRarity> : card::CardBlockFamily {
  using R = card::RawRarity;
  static constexpr std::string_view name = "RawRarity";
  // multiplier_percent_by_level is a key of RawLevelScaling too, where it goes with base_level
  // instead of level_count and relative_level. The tables are separate, so renaming the key in one
  // leaves the other as it was.
  static constexpr std::array fields = {
      field<&R::level_count>("level_count"),
      field<&R::relative_level>("relative_level"),
      field<&R::multiplier_percent_by_level>("multiplier_percent_by_level"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawRarity)

template <>
struct Record<card::RawLevelScaling> : card::CardBlockFamily {
  using R = card::RawLevelScaling;
  static constexpr std::string_view name = "RawLevelScaling";
  // These keys belong to the level_scaling block itself. read_level_scaling must be given that
  // block's tree and not the whole row, because the RawCard table has none of the three at its top
  // level.
  static constexpr std::array fields = {
      field<&R::multiplier_percent_by_level>("multiplier_percent_by_level"),
      field<&R::base_level>("base_level"),
      field<&R::reading>("reading"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawLevelScaling)

template <>
struct Record<card::RawCardsFile> : card::CardRecordFamily {
  using R = card::RawCardsFile;
  static constexpr std::string_view name = "RawCardsFile";
  // Nine of the ten entries carry or_default(); cards is the one without. A text holding just
  // {"cards": ...} leaves the other nine to their defaults, while a text without cards has no such
  // fallback here. The or_default() call has to hand back the same type as a plain field call, or
  // the array's element type could not be deduced.
  static constexpr std::array fields = {
      field<&R::version>("version").or_default(),
      field<&R::cards>("cards"),
      field<&R::towers>("towers").or_default(),
      field<&R::units>("units").or_default(),
      field<&R::rarities>("rarities").or_default(),
      field<&R::area_effect_objects>("area_effect_objects").or_default(),
      field<&R::projectiles>("projectiles").or_default(),
      field<&R::globals>("globals").or_default(),
      field<&R::evolutions>("evolutions").or_default(),
      field<&R::hero_forms>("hero_forms").or_default(),
  };
};
// The top level comes last, so the row and rarity records that it may need are already declared.
SKIRMOSIM_JSON_ONCE_RECORD(card::RawCardsFile)

}  // namespace skirmosim::json

namespace skirmosim::card {

// The whole card table, read from its text in one pass; only the members kept as raw values
// are built as trees. Errors end " at line L column C".
Result<RawCardsFile> read_cards_file(std::string_view text);

// A card row kept as a tree (a unit, evolution or hero-form row, a released unit).
Result<RawCard> read_card(json::Value tree);

// A row's `level_scaling` block, from its tree.
Result<RawLevelScaling> read_level_scaling(json::Value tree);

}  // namespace skirmosim::card
