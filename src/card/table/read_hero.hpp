#pragma once
// The reader of a `hero_forms` row's hero members and tables, from the row's tree. The row is
// also a card row; every key that is not one of these members is skipped.

#include <array>
#include <string_view>

#include "card/table/raw_hero.hpp"
#include "card/table/read_ability.hpp"
#include "card/table/read_ability_family.hpp"
#include "card/table/read_area.hpp"
#include "card/table/read_buff.hpp"
#include "core/result.hpp"
#include "json/codec.hpp"
#include "json/value.hpp"

namespace skirmosim::json {

// Both tables may be left off, in either form.
template <>
struct Record<card::RawHeroTables> : card::AbilityRecordFamily {
  using R = card::RawHeroTables;
  static constexpr std::string_view name = "RawHeroTables";
  static constexpr std::array fields = {
      field<&R::units>("units").or_default(),
      field<&R::area_effect_objects>("area_effect_objects").or_default(),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawHeroTables)

template <>
struct Record<card::RawHeroForm> : card::AbilityRecordFamily {
  using R = card::RawHeroForm;
  static constexpr std::string_view name = "RawHeroForm";
  static constexpr std::array fields = {
      field<&R::form_of>("form_of"),
      field<&R::spawn_shield_pct>("spawn_shield_pct"),
      field<&R::ability>("ability"),
      field<&R::tables>("tables").or_default(),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawHeroForm)

}  // namespace skirmosim::json

namespace skirmosim::card {

// Reads one `hero_forms` row, consuming the tree; the error carries no position.
Result<RawHeroForm> read_hero_form(json::Value row);

}  // namespace skirmosim::card
