// The unit rows an evolved form makes: from the card table's units in the role it needs them,
// and from the whole unit records some blocks write inline (drops, a grounded row, a ghost).

#include <string>
#include <utility>

#include "card/convert/convert_card.hpp"
#include "card/convert/convert_text.hpp"
#include "card/load/evo_blocks.hpp"
#include "card/load/form_common.hpp"
#include "core/fixed.hpp"

namespace skirmosim::card {

namespace {

using text::fill;
using text::refuse;

// The wording that opens a refusal for each role. There is no default case, so a value outside the
// enumerators leaves the switch and ends in the fault.
std::string_view prefix(FormRole role) {
  switch (role) {
    case FormRole::ArmyUnit:
      return "army unit";
    case FormRole::PairUnit:
      return "pair unit";
    case FormRole::DecoyUnit:
      return "decoy unit";
    case FormRole::Member:
      return "member";
    case FormRole::DeathSpawn:
      return "death spawn";
  }
  fault("unknown form role");
}

std::string joined(const std::vector<std::string>& classes) { return text::join(classes, ","); }

// Judges the unit's graph by its role's rule; drops it where the role says so.
Status graph_rule(FormRole role, std::string_view name, RawCard& unit, const EvoScope& scope) {
  // Splits graphs into those that matter to the simulation and those that do not. For pair, decoy
  // and death spawn units the harmless graph stays on the record, and convert gets to judge it.
  if (!runs_mechanic(unit.action_graph)) {
    // A graph that does nothing of its own goes to the conversion, except where the role
    // drops every graph.
    if (role == FormRole::ArmyUnit || role == FormRole::Member) unit.action_graph.reset();
    return {};
  }
  // The dereference relies on runs_mechanic being true only when a graph is present.
  const RawActionGraph& g = *unit.action_graph;
  switch (role) {
    case FormRole::ArmyUnit:
      // This role may be used only while the form has an army block, because the spectral's name
      // is read from it without a test.
      if (!army_spawns_ok(*scope.evo.evo_army, g.spawns) ||
          !classes_allowed(g.class_types, army_action_classes()))
        return refuse("army unit {} runs an action graph the army does not read ({})",
                      {name, joined(g.class_types)});
      break;
    case FormRole::Member:
      // A member's graph may not spawn anything at all, whereas an army unit may spawn the
      // spectral and buffs.
      if (!g.spawns.empty() || !classes_allowed(g.class_types, spear_action_classes()))
        return refuse("member {} runs an action graph the spear does not read ({})",
                      {name, joined(g.class_types)});
      break;
    case FormRole::PairUnit:
    case FormRole::DecoyUnit:
    case FormRole::DeathSpawn:
      return refuse("{} {} runs an action graph; not simulated", {prefix(role), name});
  }
  // An accepted graph is removed as well. It has only been checked for classes the form's block
  // covers, and convert must not see it a second time as a mechanic of the unit.
  unit.action_graph.reset();
  return {};
}

// A row built from a whole unit record written inside the block.
Result<ConvertedCard> inline_row(const json::Value& record, std::string_view kind,
                                 const EvoScope& scope) {
  auto raw = read_unit_record(record, kind);
  SK_TRY(raw);
  return convert(std::move(*raw), scope.buffs, scope.ctx);
}

// Converts one drop and resolves its death spawn at once, which works because the released unit
// must already be loaded. The row comes back unpushed.
Result<CardDef> barrel_drop(const std::optional<json::Value>& record, const EvoScope& scope) {
  if (!record) return err("a barrel with a drop missing");
  if (!record->is_object()) return err("a barrel drop that is not an object");
  auto conv = inline_row(*record, "building", scope);
  if (!conv) return refuse("a barrel drop: {}", {conv.error()});
  CardDef row = std::move(conv->def);
  row.summon_only = true;
  if (!row.spell || !row.death_spawn)
    return refuse("barrel drop {} is not a death bomb with a death spawn", {row.name});
  // Only death spawn references are accepted, and each must be found in the catalogue; no unit is
  // loaded from the table on a drop's behalf.
  for (const auto& [use, unit] : conv->refs) {
    const auto r = scope.db.index(unit);
    if (use != UnitUse::DeathSpawn || !r)
      return refuse("barrel drop {}: needs {}, which is not loaded", {row.name, unit});
    row.death_spawn->unit = *r;
  }
  if (scope.db.index(row.name) || !rarity_known(scope.db, row.rarity))
    return refuse("barrel drop {}: a name already loaded or a rarity not in rarities.csv",
                  {row.name});
  return row;
}

}  // namespace

// Takes a named unit through record lookup, graph rule, conversion and reference check, and
// returns a row that is not yet in the catalogue. Army and pair units also have rarity and name
// checked here. For the other roles the caller has to run check_rarity and check_name_free itself
// before pushing.
Result<CardDef> load_form_unit(FormRole role, std::string_view name, const EvoScope& scope) {
  const std::string_view who = prefix(role);
  const json::Value* record = find_record(scope.ctx.units, name);
  if (!record) return refuse("{} {}: no units record", {who, name});
  if (!record->is_object()) return refuse("{} {}: not an object", {who, name});
  auto raw = read_unit_record(*record, "troop");
  if (!raw) return refuse("{} {}: {}", {who, name, raw.error()});
  SK_TRY(graph_rule(role, name, *raw, scope));
  // A member attacks with the spear alone.
  if (role == FormRole::Member) raw->projectile.reset();
  auto conv = convert(std::move(*raw), scope.buffs, scope.ctx);
  if (!conv) return refuse("{} {}: {}", {who, name, conv.error()});
  // A reference left by the conversion means the unit releases another unit. Nothing here would
  // load that one, so the row would keep an unresolved number.
  if (!conv->refs.empty())
    return refuse("{} {} needs {}; not simulated", {who, name, conv->refs.front().second});
  CardDef row = std::move(conv->def);
  if (role == FormRole::ArmyUnit || role == FormRole::PairUnit) {
    SK_TRY(check_rarity(role, name, row, scope.db));
    if (scope.db.index(row.name)) return refuse("{} {} is already loaded", {who, name});
  }
  row.summon_only = true;
  return row;
}

Status check_rarity(FormRole role, std::string_view name, const CardDef& row, const CardDb& db) {
  if (rarity_known(db, row.rarity)) return {};
  return refuse("{} {}: rarity {} not in rarities.csv", {prefix(role), name, row.rarity});
}

// The role changes only the wording: a member gets a fixed text without its name, the other roles
// name the unit asked for. The lookup uses the row's own name, which is what the catalogue is
// indexed by.
Status check_name_free(FormRole role, std::string_view name, const CardDef& row, const CardDb& db) {
  if (!db.index(row.name)) return {};
  if (role == FormRole::Member) return err("a member's name is already loaded");
  return refuse("{} {} is already loaded", {prefix(role), name});
}

// Appends left before right, so position in the pair carries the side. If the right unit is
// refused, the left one is already in the output, which the caller must then discard.
Status ghost_pair_units(const RawGhost& raw, const EvoScope& scope, ExtraUnits& out) {
  for (const std::optional<std::string>* name : {&raw.left, &raw.right}) {
    if (!*name) return err("a ghost pair with an unnamed unit");
    auto row = load_form_unit(FormRole::PairUnit, **name, scope);
    SK_TRY(row);
    out.pair.push_back(std::move(*row));
  }
  return {};
}

// Both units are loaded before the output is touched, so a refusal of either leaves it as it was.
Status army_units(const RawArmy& raw, const EvoScope& scope, ExtraUnits& out) {
  if (!raw.spectral) return err("an army with no spectral");
  if (!raw.general) return err("an army with no general");
  auto general = load_form_unit(FormRole::ArmyUnit, *raw.general, scope);
  SK_TRY(general);
  auto spectral = load_form_unit(FormRole::ArmyUnit, *raw.spectral, scope);
  SK_TRY(spectral);
  // Set on the converted row, after its own damage values were read, so the flag overrides them
  // for the spectral only and not for the general.
  spectral->no_damage = true;
  out.general = std::move(*general);
  out.spectral = std::move(*spectral);
  return {};
}

Status barrel_drops(const RawBarrel& raw, CardDef& evolved, const EvoScope& scope,
                    ExtraUnits& out) {
  // Tested first because the evolved row's death spawn is overwritten at the end; one of its own
  // would be lost without a word.
  if (evolved.death_spawn) return err("a barrel form whose row has a death spawn beside its drops");
  auto extra = barrel_drop(raw.extra, scope);
  SK_TRY(extra);
  auto death = barrel_drop(raw.death, scope);
  SK_TRY(death);
  out.extra_drop = std::move(*extra);
  out.death_drop = std::move(*death);
  // The evolved row takes over the base card's death spawn, whose unit is already a row number. If
  // the base has none, the evolved row has none either.
  evolved.death_spawn = scope.base.death_spawn;
  return {};
}

Status fall_grounded_row(const RawFall& raw, const EvoScope& scope, ExtraUnits& out) {
  if (!raw.grounded) return err("a fall with no grounded row");
  if (!raw.grounded->is_object()) return err("a grounded row that is not an object");
  auto conv = inline_row(*raw.grounded, "troop", scope);
  if (!conv) return refuse("a grounded row: {}", {conv.error()});
  CardDef row = std::move(conv->def);
  // Three separate conditions share one text, so the message alone does not tell which one failed.
  // The name tested is the one in the converted row.
  if (!conv->refs.empty() || scope.db.index(row.name) || !rarity_known(scope.db, row.rarity))
    return refuse(
        "grounded row {}: it needs a unit, its name is loaded or its rarity is not in "
        "rarities.csv",
        {row.name});
  row.summon_only = true;
  out.grounded = std::move(row);
  return {};
}

// Builds two things that travel together: the ghost's unit row and the definition that holds its
// buff, its life and the Rage area's timing. The definition carries no row number, so the link has
// to be made once the row is pushed.
Result<RageGhost> rage_ghost_of(const RawRageGhost& raw, const EvoScope& scope) {
  const std::string& ghost = raw.ghost;
  if (!raw.ghost_record.is_object()) return err("a ghost record that is not an object");
  auto rec = read_unit_record(raw.ghost_record, "troop");
  if (!rec) return refuse("ghost {}: {}", {ghost, rec.error()});
  // Here a graph with a mechanic is always refused, not dropped as for a member or an army unit.
  if (runs_mechanic(rec->action_graph))
    return refuse("ghost {} runs a graph its block did not clear", {ghost});
  auto conv = convert(std::move(*rec), scope.buffs, scope.ctx);
  if (!conv) return refuse("ghost {}: {}", {ghost, conv.error()});
  if (!conv->refs.empty())
    return refuse("ghost {} needs {}; not simulated", {ghost, conv->refs.front().second});
  CardDef row = std::move(conv->def);
  // The row keeps its record's own name; the block's name only labels it.
  if (!rarity_known(scope.db, row.rarity) || scope.db.index(row.name))
    return refuse("ghost {}: a rarity not in rarities.csv or a name already loaded", {ghost});
  const RawRageArea& rage = raw.rage;
  // Zero is refused along with negative values, for the ghost's life and for the area's radius,
  // pulse, life and buff time alike.
  if (raw.life_ms <= 0 || rage.radius_milli <= 0 || rage.hit_speed_ms <= 0 || rage.life_ms <= 0 ||
      rage.buff_time_ms <= 0)
    return err("a ghost with no life or a Rage with no clock");
  row.summon_only = true;
  row.no_damage = true;
  if (!raw.buff) return err("a ghost with no Invisible");
  // The buff is interned only after the row has passed its checks, which keeps those refusals from
  // adding it to the table. The text passed along labels errors with the ghost's name.
  auto buff = scope.buffs.apply_invisible(*raw.buff, raw.buff_ms, text::fill("ghost {}", {ghost}));
  SK_TRY(buff);
  RageGhostDef d;
  d.buff = *buff;
  d.life_ms = raw.life_ms;
  // The table gives the radius in thousandths of a tile, so a value of 2500 stands for two and a
  // half tiles. The times are copied over in milliseconds unchanged.
  d.radius = fixed::millitiles(rage.radius_milli);
  d.pulse_ms = rage.hit_speed_ms;
  d.area_ms = rage.life_ms;
  d.buff_time_ms = rage.buff_time_ms;
  return RageGhost{std::move(d), std::move(row)};
}

}  // namespace skirmosim::card
