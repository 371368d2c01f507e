/*
 * Turns one named record of a unit table into a card row, or into a refusal that carries the
 * form's label. convert_table_record looks the record up, applies the edits the prep asks for,
 * reads it and converts it, and reports a failure as the step it stopped at plus a text.
 * load_table_unit runs that first, then the checks on what the unit puts down and on its rarity,
 * and returns at the first one that refuses. No row is pushed into the catalogue here: the caller
 * receives the definition and stores it.
 */
#include "card/load/load_hero_units.hpp"

#include <utility>

#include "card/convert/convert_card.hpp"
#include "card/convert/convert_text.hpp"
#include "card/load/form_common.hpp"

namespace skirmosim::card {

namespace {

// A record without source_table, or with one other than "buildings", counts as a troop. The fault
// after the switch is reached only by a value outside the enum.
std::string_view kind_of(const json::Value& record, TableUnitPrep::Kind kind) {
  switch (kind) {
    case TableUnitPrep::Kind::Troop:
      return "troop";
    case TableUnitPrep::Kind::Building:
      return "building";
    case TableUnitPrep::Kind::BySourceTable: {
      const json::Value* table = record.get("source_table");
      const bool buildings = table && table->as_string() == std::string_view("buildings");
      return buildings ? "building" : "troop";
    }
  }
  fault("unit kind rule out of range");
}

TableUnitResult failed(TableUnitFailure::Step step, std::string text = {}) {
  return TableUnitResult{std::nullopt, TableUnitFailure{step, std::move(text)}};
}

}  // namespace

TableUnitResult convert_table_record(const RawMap<json::Value>& units, std::string_view name,
                                     const TableUnitPrep& prep, BuffTable& buffs,
                                     const ConvertContext& ctx) {
  const json::Value* found = find_record(units, name);
  if (!found) return failed(TableUnitFailure::Step::NoRecord);
  if (!found->is_object()) return failed(TableUnitFailure::Step::NotObject);

  const std::string_view kind = kind_of(*found, prep.kind);
  // The table is const and shared, so the edit goes to a clone, made only when there is an action
  // graph to remove; otherwise the record is read in place.
  std::optional<json::Value> edited;
  if (prep.drop_projectile_graph) {
    if (const json::Value* shot = found->get("projectile");
        shot && shot->is_object() && shot->get("action_graph")) {
      edited = found->clone();
      (void)edited->get("projectile")->remove("action_graph");
    }
  }
  auto read = read_unit_record(edited ? *edited : *found, kind);
  if (!read) return failed(TableUnitFailure::Step::Read, read.error());
  RawCard raw = std::move(read).value();
  if (!prep.keep_ability) raw.ability.reset();
  if (prep.building_defaults) {
    // Hit speed becomes 0 only when damage is absent too; a record with damage but no hit speed
    // reaches convert as it stands.
    if (!raw.damage && !raw.hit_speed_ms) raw.hit_speed_ms = 0;
    if (!raw.collision_radius_milli) raw.collision_radius_milli = 0;
  }
  // Either one of the two values is enough to keep the charge.
  if (prep.drop_bare_charge && raw.charge && !raw.charge->charge_range_raw &&
      !raw.charge->charge_speed_multiplier_percent)
    raw.charge.reset();

  auto converted = convert(std::move(raw), buffs, ctx);
  if (!converted) return failed(TableUnitFailure::Step::Convert, converted.error());
  return TableUnitResult{TableUnit{std::move(converted->def), std::move(converted->refs)}, {}};
}

// Only the first reference is named, even when the unit has several. The suffix joins the template
// before it is filled, so it should hold no placeholder of its own.
std::optional<Error> unit_puts_down(std::string_view label, std::string_view name,
                                    const UnitRefList& refs, std::string_view suffix) {
  if (refs.empty()) return std::nullopt;
  std::string tpl = "{}: units.{} needs {} ({}); not simulated";
  if (!suffix.empty()) tpl.append(" ").append(suffix);
  return text::refuse(tpl, {label, name, refs.front().second, text::dbg(refs.front().first)});
}

std::optional<Error> unit_rarity_unknown(std::string_view label, std::string_view name,
                                         const CardDef& unit, const CardDb& db) {
  if (rarity_known(db, unit.rarity)) return std::nullopt;
  return text::refuse("{}: units.{}: rarity {} not in rarities.csv", {label, name, unit.rarity});
}

Error table_unit_refusal(std::string_view label, std::string_view name,
                         const TableUnitFailure& failure) {
  switch (failure.step) {
    case TableUnitFailure::Step::NoRecord:
      return text::refuse("{}: no units record {}", {label, name});
    case TableUnitFailure::Step::NotObject:
      return text::refuse("{}: units.{} is not an object", {label, name});
    case TableUnitFailure::Step::Read:
    case TableUnitFailure::Step::Convert:
      break;
  }
  return text::refuse("{}: units.{}: {}", {label, name, failure.text});
}

Result<CardDef> load_table_unit(std::string_view label, std::string_view name,
                                const TableUnitPrep& prep, std::string_view suffix,
                                bool check_rarity, const CardDb& db, BuffTable& buffs,
                                const ConvertContext& ctx) {
  TableUnitResult r = convert_table_record(ctx.units, name, prep, buffs, ctx);
  // A failed conversion has no definition or references to look at, so it must be turned away
  // before the checks below.
  if (!r.unit) return table_unit_refusal(label, name, r.failure);
  if (auto e = unit_puts_down(label, name, r.unit->refs, suffix)) return std::move(*e);
  if (check_rarity) {
    if (auto e = unit_rarity_unknown(label, name, r.unit->def, db)) return std::move(*e);
  }
  r.unit->def.summon_only = true;
  return std::move(r.unit->def);
}

}  // namespace skirmosim::card
