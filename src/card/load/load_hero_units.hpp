#pragma once
// Units that a hero form loads from its own unit table: the ability's unit, a decoy, a siege
// form, a flag and its units, an air form, monsters, a rider and its mount, a roll's unit and a
// death-spawn unit. They share the reading and converting; each caller words its own refusals.

#include <cstdint>
#include <string>
#include <string_view>

#include "card/card_db.hpp"
#include "card/card_def.hpp"
#include "card/convert/buff_table.hpp"
#include "card/convert/convert_context.hpp"
#include "core/result.hpp"
#include "json/value.hpp"

namespace skirmosim::card {

// How a unit record is prepared before it is read and converted.
struct TableUnitPrep {
  enum class Kind : std::uint8_t { Troop, Building, BySourceTable };
  Kind kind = Kind::Troop;
  bool keep_ability = false;           // the record's own ability is converted with it
  bool drop_projectile_graph = false;  // the record's projectile object loses its action graph
  bool building_defaults = false;      // no damage nor hit speed: hit speed 0; no radius: 0
  bool drop_bare_charge = false;       // a charge with neither range nor speed is dropped
};

// A converted unit with the units it puts down itself.
struct TableUnit {
  CardDef def;
  UnitRefList refs;
};

// Why a unit record did not convert; `text` is the reader's or the converter's own.
struct TableUnitFailure {
  enum class Step : std::uint8_t { NoRecord, NotObject, Read, Convert };
  Step step = Step::NoRecord;
  std::string text;
};

struct TableUnitResult {
  std::optional<TableUnit> unit;
  TableUnitFailure failure;  // meaningful when `unit` is empty
};

// Looks `name` up in `units`, prepares a copy of the record, reads it as a card row and converts
// it with `ctx`.
TableUnitResult convert_table_record(const RawMap<json::Value>& units, std::string_view name,
                                     const TableUnitPrep& prep, BuffTable& buffs,
                                     const ConvertContext& ctx);

// Why a units record could not be made into a row, under the form's label.
Error table_unit_refusal(std::string_view label, std::string_view name,
                         const TableUnitFailure& failure);

// The refusal of a unit that puts something down itself, or none; `suffix` ends the text
// ("on an ability's unit", "on a flag", ...).
std::optional<Error> unit_puts_down(std::string_view label, std::string_view name,
                                    const UnitRefList& refs, std::string_view suffix);

// The refusal of a unit whose rarity the catalogue does not know, or none.
std::optional<Error> unit_rarity_unknown(std::string_view label, std::string_view name,
                                         const CardDef& unit, const CardDb& db);

// The whole loading of one unit an ability puts down: the record converted, nothing put down by
// the unit itself and (with `check_rarity`) a known rarity; the row comes back summon_only.
Result<CardDef> load_table_unit(std::string_view label, std::string_view name,
                                const TableUnitPrep& prep, std::string_view suffix,
                                bool check_rarity, const CardDb& db, BuffTable& buffs,
                                const ConvertContext& ctx);

}  // namespace skirmosim::card
