/*
 * Picks the evolution members out of a row's tree and fills a RawEvo with them. The key tables of
 * the nested blocks come from the three included read_evo_ headers, so a block is read by its own
 * record. read_evo takes the tree by value and moves it into the codec, so a row that also goes
 * through read_card needs a separate Value for each call.
 */
#pragma once
// The reader of an evolution row's own members, from the row's tree. The row is also a card row;
// every key that is not one of these members is skipped.

#include <array>
#include <string_view>

#include "card/table/raw_evo.hpp"
#include "card/table/read_ability_family.hpp"
#include "card/table/read_evo_area.hpp"
#include "card/table/read_evo_attack.hpp"
#include "card/table/read_evo_spawn.hpp"
#include "core/result.hpp"
#include "json/codec.hpp"
#include "json/value.hpp"

namespace skirmosim::json {

// Shares AbilityRecordFamily with the block records, so a change to that base reaches the row and
// its blocks together. RawCard, which reads the same row's card members, names a different base.
template <>
struct Record<card::RawEvo> : card::AbilityRecordFamily {
  using R = card::RawEvo;
  static constexpr std::string_view name = "RawEvolution";  // the name refusals quote
  // The keys start with evo_ except for form_of and cloned_version, so a search by that prefix
  // misses those two. A misspelt key in the JSON is passed over just as a card key is, with no
  // error to point at it.
  static constexpr std::array fields = {
      field<&R::form_of>("form_of"),
      field<&R::evo_barrage>("evo_barrage"),
      field<&R::evo_duplication>("evo_duplication"),
      field<&R::evo_snipe>("evo_snipe"),
      field<&R::evo_spear>("evo_spear"),
      field<&R::evo_ram>("evo_ram"),
      field<&R::evo_stages>("evo_stages"),
      field<&R::evo_wind>("evo_wind"),
      field<&R::evo_ghost>("evo_ghost"),
      field<&R::evo_army>("evo_army"),
      field<&R::evo_capture>("evo_capture"),
      field<&R::evo_barrel>("evo_barrel"),
      field<&R::evo_shot_spawn>("evo_shot_spawn"),
      field<&R::evo_fall>("evo_fall"),
      field<&R::evo_first_hit>("evo_first_hit"),
      field<&R::evo_ring>("evo_ring"),
      field<&R::evo_charge_after_shield>("evo_charge_after_shield"),
      field<&R::evo_shield_blast>("evo_shield_blast"),
      field<&R::evo_data_only>("evo_data_only"),
      field<&R::evo_hit_rage>("evo_hit_rage"),
      field<&R::evo_bounce>("evo_bounce"),
      field<&R::evo_attack_area>("evo_attack_area"),
      field<&R::evo_far_shot>("evo_far_shot"),
      field<&R::evo_uppercut>("evo_uppercut"),
      field<&R::evo_kill_heal>("evo_kill_heal"),
      field<&R::evo_death_action>("evo_death_action"),
      field<&R::evo_impact_area>("evo_impact_area"),
      field<&R::evo_fireworks>("evo_fireworks"),
      field<&R::evo_soul_drain>("evo_soul_drain"),
      field<&R::evo_cage>("evo_cage"),
      field<&R::evo_axe>("evo_axe"),
      field<&R::evo_spawn_below>("evo_spawn_below"),
      field<&R::evo_freeze_volley>("evo_freeze_volley"),
      field<&R::evo_net>("evo_net"),
      field<&R::evo_dart_poison>("evo_dart_poison"),
      field<&R::evo_furnace>("evo_furnace"),
      field<&R::evo_chain>("evo_chain"),
      field<&R::evo_drill>("evo_drill"),
      field<&R::evo_mirror>("evo_mirror"),
      field<&R::evo_rage_ghost>("evo_rage_ghost"),
      field<&R::evo_cycles>("evo_cycles"),
      field<&R::cloned_version>("cloned_version"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawEvo)

}  // namespace skirmosim::json

namespace skirmosim::card {

// Reads one `evolutions` row, consuming the tree; the error carries no position.
Result<RawEvo> read_evo(json::Value row);

}  // namespace skirmosim::card
