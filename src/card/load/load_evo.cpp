/*
 * Turns one evolution element of the card table into catalogue rows: the evolved form itself and
 * the units its mechanic puts down. load_evo reads the element, finds the base card, converts the
 * row and lets the form's mechanic block claim each unit the row needs. The results gather in an
 * EvoForm, with units still unnumbered, while the form is compared with its base and its names and
 * rarities are checked. Only then does push_form add the rows, writing each new row number into
 * the place that refers to it. The form's own row goes in first, because the later pushes patch it
 * by its number.
 */
#include "card/load/load_evo.hpp"

#include <string>
#include <utility>
#include <vector>

#include "card/convert/convert_card.hpp"
#include "card/convert/convert_text.hpp"
#include "card/load/evo_blocks.hpp"
#include "card/load/form_common.hpp"
#include "card/table/read_card.hpp"
#include "card/table/read_evo.hpp"
#include "card/table/read_picked.hpp"

namespace skirmosim::card {

namespace {

using text::refuse;

// A unit row the walk loaded, with the name the evolved row asked for.
struct NamedRow {
  std::string name;
  CardDef row;
};

// What the unit-use walk took from the evolved row's uses.
struct Walk {
  std::optional<NamedRow> death_unit;  // at most one a form
  // The number is the member's place in the evolved row's summon_members, where push_walk writes
  // the row number.
  std::vector<std::pair<std::uint8_t, NamedRow>> members;
  // Kept unnumbered until push_form adds it and names it as the morph of the form's path.
  std::optional<CardDef> building;
  std::optional<AttachedArea> impact;
};

// The mechanic blocks, the capture roll aside: it is a spell form's shape, not a mechanic.
std::size_t block_count(const RawEvo& e) {
  // cycles_of relies on this list: a block left out of it would count as absent, and a troop form
  // carrying it would be refused for having no mechanic.
  const bool present[] = {
      e.evo_army.has_value(),
      e.evo_attack_area.has_value(),
      e.evo_axe.has_value(),
      e.evo_barrage.has_value(),
      e.evo_barrel.has_value(),
      e.evo_bounce.has_value(),
      e.evo_cage.has_value(),
      e.evo_chain.has_value(),
      e.evo_charge_after_shield.has_value(),
      e.evo_dart_poison.has_value(),
      e.evo_data_only.has_value(),
      e.evo_death_action.has_value(),
      e.evo_drill.has_value(),
      e.evo_duplication.has_value(),
      e.evo_fall.has_value(),
      e.evo_far_shot.has_value(),
      e.evo_fireworks.has_value(),
      e.evo_first_hit.has_value(),
      e.evo_freeze_volley.has_value(),
      e.evo_furnace.has_value(),
      e.evo_ghost.has_value(),
      e.evo_hit_rage.has_value(),
      e.evo_impact_area.has_value(),
      e.evo_kill_heal.has_value(),
      e.evo_mirror.has_value(),
      e.evo_net.has_value(),
      e.evo_rage_ghost.has_value(),
      e.evo_ram.has_value(),
      e.evo_ring.has_value(),
      e.evo_shield_blast.has_value(),
      e.evo_shot_spawn.has_value(),
      e.evo_snipe.has_value(),
      e.evo_soul_drain.has_value(),
      e.evo_spawn_below.has_value(),
      e.evo_spear.has_value(),
      e.evo_stages.has_value(),
      e.evo_uppercut.has_value(),
      e.evo_wind.has_value(),
  };
  std::size_t n = 0;
  for (bool p : present) n += p ? 1 : 0;
  return n;
}

// The unit the form leaves where it dies, when a block names one: the death action's, else
// the cage's.
std::optional<std::string> death_unit_name(const RawEvo& e) {
  // The death action is asked first, so its unit is the answer even if a cage is present too.
  if (e.evo_death_action) return e.evo_death_action->unit;
  if (e.evo_cage) return e.evo_cage->unit;
  return std::nullopt;
}

// Handles one unit reference of the converted row. The first branch whose block and use both match
// settles it, either by storing the unit or by returning a refusal; a use that no branch claims is
// refused at the end, so no reference is silently dropped.
Status take_use(const UnitUse& use, const std::string& name, CardDef& evolved,
                const EvoScope& scope, Walk& walk) {
  const RawEvo& e = scope.evo;
  const CardDb& db = scope.db;
  if (e.evo_mirror && use == UnitUse::Spell) return mirror_spell_unit(name, evolved, db);
  if (e.evo_drill && use == UnitUse::Morph) {
    // The third argument tells the helper whether an earlier use has already supplied the
    // building.
    auto b = drill_building(*e.evo_drill, name, walk.building.has_value(), scope);
    SK_TRY(b);
    walk.building = std::move(*b);
    return {};
  }
  if (use == UnitUse::DeathAreaEffect && e.evo_rage_ghost) {
    // The area already converted for the base card is copied, so the base must have one loaded.
    if (!scope.base.death_area_effect)
      return refuse("death area effect {}: its base {} has none loaded", {name, scope.base.name});
    evolved.death_area_effect = scope.base.death_area_effect;
    return {};
  }
  if (use == UnitUse::DeathAreaEffect && e.evo_freeze_volley) {
    auto area = freeze_volley_death_area(name, scope.buffs, scope.ctx);
    SK_TRY(area);
    evolved.death_area_effect = std::move(*area);
    return {};
  }
  if (e.evo_spawn_below && (use == UnitUse::Spawner || use == UnitUse::Attach)) {
    // These units are existing rows of the catalogue, so their numbers can be written at once and
    // nothing waits to be pushed.
    const auto troop = loaded_troop(db, name);
    if (!troop) return refuse("its unit {} is not a loaded troop", {name});
    if (use == UnitUse::Spawner) {
      // The reference alone is not enough: the row must have the spawner block that is to hold the
      // number.
      if (!evolved.spawner) return err("a spawner need with no spawner block");
      evolved.spawner->unit = *troop;
    } else {
      if (!evolved.attach) return err("a rider need with no rider block");
      evolved.attach->unit = *troop;
    }
    return {};
  }
  if (e.evo_soul_drain && use == UnitUse::Spawner) {
    const auto troop = loaded_troop(db, name);
    if (!troop) return refuse("its spawner's unit {} is not a loaded troop", {name});
    if (!evolved.spawner) return err("a spawner need with no spawner block");
    evolved.spawner->unit = *troop;
    return {};
  }
  if (e.evo_impact_area && use == UnitUse::ProjectileArea) {
    // As with the drill, the helper is told whether an area has been taken before.
    auto a = impact_area(*e.evo_impact_area, name, walk.impact.has_value(), evolved, scope.buffs,
                         scope.ctx);
    SK_TRY(a);
    walk.impact = std::move(*a);
    return {};
  }
  if (e.evo_ram && use == UnitUse::DeathSpawn) {
    const auto& rage = e.evo_ram->spawn_rage;
    if (!rage) return err("a ram with no spawn_rage");
    // Refuses both a foreign name and a second use of the right one, since the walk has room for
    // one death unit.
    if (!rage->unit || *rage->unit != name || walk.death_unit)
      return refuse("death spawn {} is not the ram's one rage unit {}",
                    {name, text::dbg(rage->unit)});
    auto row = load_form_unit(FormRole::DeathSpawn, name, scope);
    SK_TRY(row);
    // The loaded row is handed over by reference before it is stored, so what is kept is the row
    // as this step leaves it.
    SK_TRY(ram_rage_unit(*e.evo_ram, name, *row, scope));
    walk.death_unit = NamedRow{name, std::move(*row)};
    return {};
  }
  // The ram has its own branch above; here the name comes from a death action or a cage, and the
  // branch is passed over when neither names a unit.
  if (const auto death = death_unit_name(e); death && use == UnitUse::DeathSpawn) {
    if (*death != name || walk.death_unit)
      return refuse("death spawn {} is not the form's one death unit {}", {name, *death});
    auto row = load_form_unit(FormRole::DeathSpawn, name, scope);
    SK_TRY(row);
    walk.death_unit = NamedRow{name, std::move(*row)};
    return {};
  }
  if (use.tag == UnitUseTag::SummonMember) {
    if (!e.evo_spear)
      return refuse("needs member {}; only a spear form's members load here", {name});
    auto row = load_form_unit(FormRole::Member, name, scope);
    SK_TRY(row);
    // The payload of the use carries the member index, which is kept so that the row number can
    // later go to the right member.
    walk.members.emplace_back(static_cast<std::uint8_t>(use.payload),
                              NamedRow{name, std::move(*row)});
    return {};
  }
  // Reaching this point means the form's block has no place for the unit. Loading the form anyway
  // would leave a reference without a row.
  return refuse("needs unit {} loaded; a form with units of its own is not simulated", {name});
}

// Each present block fills its field of the evolution; the rows it needs are loaded already.
Status assemble(EvoDef& d, CardDef& evolved, const EvoScope& scope, const Walk& walk,
                std::optional<std::int32_t> row_damage, std::optional<RageGhost>& rage_ghost,
                std::optional<CardDef>& decoy) {
  // The tests run in sequence and the first present block returns. cycles_of has already limited a
  // form to one counted block, so the sequence does not decide between rivals.
  const RawEvo& e = scope.evo;
  BuffTable& buffs = scope.buffs;
  const ConvertContext& ctx = scope.ctx;
  // Stores a block's result in its field, or hands its refusal on.
  auto fill_in = [](auto& field, auto result) -> Status {
    // On failure the field is left untouched and the error goes back to the caller.
    SK_TRY(result);
    field = std::move(*result);
    return {};
  };

  if (e.evo_barrage) return fill_in(d.barrage, barrage_of(*e.evo_barrage, buffs));
  if (e.evo_duplication) return fill_in(d.duplication, duplication_of(*e.evo_duplication, evolved));
  if (e.evo_snipe) {
    // The block changes the row's shot, so a row without a projectile has nothing for it to act
    // on.
    if (!evolved.projectile) return err("a snipe on a row with no shot of its own");
    return fill_in(d.snipe, snipe_of(*e.evo_snipe));
  }
  if (e.evo_spear) {
    // The evolved row is worked on first, and the spear's own values are stored only if that
    // succeeds.
    SK_TRY(spear_area(*e.evo_spear, evolved, buffs, ctx));
    return fill_in(d.spear, spear_of(*e.evo_spear));
  }
  if (e.evo_ram) {
    // The form must have a charge and must outlive its hit, so a kamikaze row is turned away.
    if (!evolved.charge || evolved.kamikaze)
      return err("a ram form that does not charge, or dies on its hit");
    if (!walk.death_unit) return err("a ram form with no death spawn to rage");
    return fill_in(d.ram, ram_of(*e.evo_ram));
  }
  if (e.evo_hit_rage) return fill_in(d.hit_rage, hit_rage_of(*e.evo_hit_rage, buffs));
  if (e.evo_stages) {
    auto stages = stages_of(*e.evo_stages);
    SK_TRY(stages);
    // The comparison uses the damage of the table row, saved before conversion, and not a value
    // from the converted definition.
    SK_TRY(stages_match_row(*stages, row_damage));
    d.stages = *stages;
    return {};
  }
  if (e.evo_wind) {
    // The wind has to be stored first, because the buff to ignore is read from it on the next
    // step.
    SK_TRY(fill_in(d.wind, wind_of(*e.evo_wind, buffs)));
    // The form's own wind speeds it up too; it ignores exactly that buff.
    evolved.ignore_buffs = {d.wind->ally.buff};
    return {};
  }
  if (e.evo_ghost) return fill_in(d.ghost, ghost_of(*e.evo_ghost));
  if (e.evo_army) return fill_in(d.army, army_of(*e.evo_army, buffs));
  if (e.evo_barrel) return fill_in(d.barrel, barrel_of(*e.evo_barrel));
  if (e.evo_shot_spawn)
    return fill_in(d.shot_spawn, shot_spawn_of(*e.evo_shot_spawn, evolved, scope.db));
  if (e.evo_fall) return fill_in(d.fall, fall_of(*e.evo_fall, evolved, buffs, ctx));
  if (e.evo_first_hit) return fill_in(d.first_hit, first_hit_of(*e.evo_first_hit, buffs));
  if (e.evo_ring) return fill_in(d.ring, ring_of(*e.evo_ring, evolved, buffs));
  if (e.evo_charge_after_shield) {
    SK_TRY(charge_after_shield_check(*e.evo_charge_after_shield, evolved));
    d.charge_after_shield = true;
    return {};
  }
  if (e.evo_shield_blast)
    return fill_in(d.shield_blast, shield_blast_of(*e.evo_shield_blast, evolved, buffs, ctx));
  // Nothing is stored for this block; its check decides alone whether the form loads.
  if (e.evo_data_only) return data_only_check(*e.evo_data_only, evolved);
  if (e.evo_bounce) return fill_in(d.bounce, bounce_of(*e.evo_bounce, evolved));
  if (e.evo_attack_area)
    return fill_in(d.attack_area, attack_area_of(*e.evo_attack_area, buffs, ctx));
  if (e.evo_far_shot) return fill_in(d.far_shot, far_shot_of(*e.evo_far_shot, evolved));
  if (e.evo_uppercut) return fill_in(d.uppercut, uppercut_of(*e.evo_uppercut));
  if (e.evo_kill_heal) return fill_in(d.kill_heal, kill_heal_of(*e.evo_kill_heal, buffs));
  if (e.evo_death_action) {
    SK_TRY(death_action_check(evolved));
    d.death_on_kill_only = true;
    return {};
  }
  if (e.evo_impact_area) {
    // take_use fills the area when the row's shot refers to one, so an empty slot means the block
    // is present but the reference is not.
    if (!walk.impact) return err("an impact area whose shot leaves none");
    d.impact_area = *walk.impact;
    return {};
  }
  if (e.evo_fireworks)
    return fill_in(d.fireworks, fireworks_of(*e.evo_fireworks, evolved, buffs, ctx));
  if (e.evo_soul_drain)
    return fill_in(d.soul_drain, soul_drain_of(*e.evo_soul_drain, evolved, buffs));
  if (e.evo_cage) return fill_in(d.cage, cage_of(*e.evo_cage, evolved, buffs));
  if (e.evo_axe) return fill_in(d.axe, axe_of(*e.evo_axe, evolved));
  if (e.evo_spawn_below) return spawn_below_check(*e.evo_spawn_below, evolved);
  if (e.evo_freeze_volley)
    return fill_in(d.freeze_volley, freeze_volley_of(*e.evo_freeze_volley, evolved, buffs, ctx));
  if (e.evo_net) return fill_in(d.net, net_of(*e.evo_net, buffs));
  if (e.evo_dart_poison) return fill_in(d.dart_poison, dart_poison_of(*e.evo_dart_poison, evolved));
  if (e.evo_furnace) return fill_in(d.furnace, furnace_of(*e.evo_furnace, evolved, scope));
  if (e.evo_chain) return fill_in(d.chain, chain_of(*e.evo_chain, evolved));
  if (e.evo_drill) return fill_in(d.drill, drill_of(*e.evo_drill, walk.building, scope.db));
  if (e.evo_mirror) {
    if (!e.evo_mirror->unit) return err("a decoy barrel with no unit");
    // The decoy's row goes into its own slot and not into the evolution; push_decoy later gives it
    // a number.
    return fill_in(decoy, load_form_unit(FormRole::DecoyUnit, *e.evo_mirror->unit, scope));
  }
  if (e.evo_rage_ghost) {
    SK_TRY(fill_in(rage_ghost, rage_ghost_of(*e.evo_rage_ghost, scope)));
    // The definition joins the evolution now, while the ghost's row waits in `rage_ghost` for its
    // push, which fills in the unit number.
    d.rage_ghost = rage_ghost->def;
    return {};
  }
  // Reached by a spell form without a decoy, which has no mechanic block to assemble.
  return {};
}

// A form on its way into the catalogue: the evolved row and what its blocks made beside it.
struct EvoForm {
  // Changed by conversion, take_use and some blocks, then moved into the catalogue, after which
  // the row there is the one to update.
  CardDef evolved;
  std::optional<std::int32_t> row_damage;  // the table row's own, before conversion
  Walk walk;
  // Units that blocks ask for by themselves, outside the references of the converted row.
  ExtraUnits extra;
  EvoDef evo;
  std::optional<RageGhost> rage_ghost;
  std::optional<CardDef> decoy;
};

// The base card, by its own name.
Result<std::uint16_t> base_row_of(const CardDb& db, const RawEvo& e) {
  // The index may answer to other names too, so the row found must also bear the asked name as its
  // card name.
  const auto base_row = db.index(e.form_of);
  if (!base_row || db.row(*base_row).name != e.form_of)
    return refuse("its base card {} does not load", {e.form_of});
  const CardDef& base = db.row(*base_row);
  // Rules out summoned units and cards that are themselves evolved. The last test demands that
  // kind and content agree: a spell card has a spell, and another card has none.
  if (base.summon_only || base.evo || (base.kind == CardKind::Spell) != base.spell.has_value())
    return refuse("its base card {} is not a troop, building or spell card", {e.form_of});
  return *base_row;
}

// A troop or building form runs one block, a spell form none or its decoy; then its cycle.
Result<std::uint8_t> cycles_of(const RawEvo& e, const CardDef& base) {
  // Gives 0 for a plain spell form and 1 for a decoy spell, a troop or a building. A troop form
  // with two blocks is therefore refused just like one with none.
  const std::size_t required = base.kind == CardKind::Spell && !e.evo_mirror ? 0 : 1;
  if (block_count(e) != required)
    return err(
        "a troop or building form carries exactly one mechanic block here, a spell form "
        "none but a decoy");
  // An absent cycle count means 2; a given one must lie in 1 to 255 so that the cast below keeps
  // its value.
  if (!e.evo_cycles) return std::uint8_t{2};
  if (!within(e.evo_cycles, 1, 255))
    return refuse("an evolved cycle of {}", {std::to_string(*e.evo_cycles)});
  return static_cast<std::uint8_t>(*e.evo_cycles);
}

// The row's own graph is kept only where a block reads it; the capture gives the roll, so the
// table's rolling projectile is not a second shot.
Status trim_row(const RawEvo& e, RawCard& card) {
  // Removed before conversion, so that the converted row has no projectile from the table; the
  // spear block supplies the shot's data in assemble.
  if (e.evo_spear) card.projectile.reset();
  if (runs_mechanic(card.action_graph)) {
    // Two conditions hold for a graph that runs a mechanic: if it spawns anything, the block must
    // account for those spawns, and its action classes must all be ones the block allows.
    const RawActionGraph& g = *card.action_graph;
    if ((!g.spawns.empty() && !spawns_accounted(e, g.spawns)) ||
        !classes_allowed(g.class_types, allowed_action_classes(e)))
      return refuse("runs an action graph its block does not read ({})",
                    {text::join(g.class_types, ",")});
  }
  // Dropped only after the test above, which needs the graph. A spawn-below form keeps it for the
  // conversion.
  if (!e.evo_spawn_below) card.action_graph.reset();
  if (e.evo_capture && card.projectile && card.projectile->is_object())
    (void)card.projectile->remove("spawn_projectile");
  return {};
}

// The evolved row converted, every unit it puts down taken by a block, and the extra unit lists.
Status convert_form(RawCard card, const EvoScope& scope, EvoForm& f) {
  const RawEvo& e = scope.evo;
  // Saved here because the next call moves the card away.
  f.row_damage = card.damage;
  auto converted = convert(std::move(card), scope.buffs, scope.ctx);
  SK_TRY(converted);
  f.evolved = std::move(converted->def);
  // Comes before the walk over the references, so take_use sees the row with its roll in place.
  if (e.evo_capture) SK_TRY(capture_roll(*e.evo_capture, f.evolved, scope.buffs));
  for (const auto& [use, name] : converted->refs)
    SK_TRY(take_use(use, name, f.evolved, scope, f.walk));
  // These blocks name units of their own, which are collected in `extra` and pushed by
  // push_mechanic_units or push_form.
  if (e.evo_ghost) SK_TRY(ghost_pair_units(*e.evo_ghost, scope, f.extra));
  if (e.evo_army) SK_TRY(army_units(*e.evo_army, scope, f.extra));
  if (e.evo_barrel) SK_TRY(barrel_drops(*e.evo_barrel, f.evolved, scope, f.extra));
  if (e.evo_fall) SK_TRY(fall_grounded_row(*e.evo_fall, scope, f.extra));
  return {};
}

// The form is its base card played another way, with one spell object at most; then its
// mechanic is assembled.
Status assemble_form(const EvoScope& scope, EvoForm& f) {
  const RawEvo& e = scope.evo;
  const CardDef& base = scope.base;
  const CardDef& evolved = f.evolved;
  // Kind, cost and rarity all have to match: a 4 elixir form of a 3 elixir base is refused even if
  // the rest agrees.
  if (evolved.kind != base.kind || evolved.elixir != base.elixir || evolved.rarity != base.rarity)
    return refuse("a {} of {} elixir ({}) against its base's {} of {} ({})",
                  {text::dbg(evolved.kind), std::to_string(evolved.elixir), evolved.rarity,
                   text::dbg(base.kind), std::to_string(base.elixir), base.rarity});
  // Tested before assemble, so the row is judged as conversion and the walk left it.
  if (e.evo_barrage && carries_spell_object(evolved))
    return err(
        "a barrage on a row that carries another spell object; one spell object names one "
        "shape");
  if (e.evo_ghost && carries_spell_object(evolved))
    return err(
        "a ghost pair on a row that carries another spell object; one spell object names "
        "one shape");

  // Base and cycle count are set before the mechanic, so that every copy taken of the evolution
  // later includes them.
  f.evo.base = scope.base_row;
  f.evo.cycles = scope.cycles;
  SK_TRY(assemble(f.evo, f.evolved, scope, f.walk, f.row_damage, f.rage_ghost, f.decoy));
  if (e.cloned_version) {
    // The name may be the base card's unit or, for a ghost pair, the clone its block states. In
    // both cases the base row is what gets recorded.
    const bool own = *e.cloned_version == base.unit_name ||
                     (e.evo_ghost && e.evo_ghost->clone == e.cloned_version);
    if (!own)
      return refuse("ClonedVersion {} is not its base card's unit {}",
                    {*e.cloned_version, base.unit_name});
    f.evo.cloned_as = scope.base_row;
  }
  return {};
}

// The rarities of the form and of the units it puts down, and their names still free.
Status check_rows(const CardDb& db, EvoForm& f) {
  // Runs before the first push of push_form, so a bad rarity or a taken name is reported while the
  // form is still outside the catalogue.
  if (!rarity_known(db, f.evolved.rarity))
    return refuse("rarity {} not in rarities.csv", {f.evolved.rarity});
  if (f.walk.death_unit) {
    const NamedRow& u = *f.walk.death_unit;
    SK_TRY(check_rarity(FormRole::DeathSpawn, u.name, u.row, db));
    SK_TRY(check_name_free(FormRole::DeathSpawn, u.name, u.row, db));
  }
  for (auto& [index, m] : f.walk.members) {
    SK_TRY(check_rarity(FormRole::Member, m.name, m.row, db));
    // Members share the form's evolution and its shot's area, given to them before they are moved
    // into the catalogue.
    m.row.evo = f.evo;
    m.row.projectile_area = f.evolved.projectile_area;
  }
  for (const auto& [index, m] : f.walk.members)
    SK_TRY(check_name_free(FormRole::Member, m.name, m.row, db));
  return {};
}

// The pushes after the form's own row (`row`), in a fixed order; each row number is written
// where it is named once the row is in. Rows are looked up again after every push, since a push
// may move them.
EvoDef& evo_at(CardDb& db, std::uint16_t row) { return *db.row_mut(row).evo; }

// Adds the members and the death unit, in that order, and links each from the form's row.
Status push_walk(CardDb& db, std::uint16_t row, Walk& walk) {
  for (auto& [index, m] : walk.members) {
    auto r = db.push(std::move(m.row));
    SK_TRY(r);
    auto& members = db.row_mut(row).summon_members;
    // The index came from a reference and the list belongs to the row, so both are compared before
    // the element is written.
    require(members && index < members->size(), "a member use beyond the row's members");
    (*members)[index].unit = *r;
  }
  if (walk.death_unit) {
    auto r = db.push(std::move(walk.death_unit->row));
    SK_TRY(r);
    if (db.row_mut(row).death_spawn) db.row_mut(row).death_spawn->unit = *r;
  }
  return {};
}

// Each group follows one pattern: push the unit, write its number into the form's evolution, and
// then, where the unit carries the mechanic too, copy that evolution onto it.
Status push_mechanic_units(CardDb& db, std::uint16_t row, EvoForm& f) {
  ExtraUnits& extra = f.extra;
  for (std::size_t i = 0; i < extra.pair.size(); ++i) {
    auto r = db.push(std::move(extra.pair[i]));
    SK_TRY(r);
    // The pair in the block and the pair of rows run in the same order, so one index serves both.
    evo_at(db, row).ghost->pair[i].unit = *r;
  }
  // The general and the spectral unit come as a pair: a present general promises the other, which
  // is read without a test of its own.
  if (extra.general) {
    auto g = db.push(std::move(*extra.general));
    SK_TRY(g);
    auto s = db.push(std::move(*extra.spectral));
    SK_TRY(s);
    // Both numbers are written before either copy is made, so each of the two units knows its own
    // row and the other's.
    evo_at(db, row).army->general.unit = *g;
    evo_at(db, row).army->spectral.unit = *s;
    // The units a form puts down carry its mechanic.
    db.row_mut(*g).evo = evo_at(db, row);
    db.row_mut(*s).evo = evo_at(db, row);
  }
  if (f.rage_ghost) {
    auto r = db.push(std::move(f.rage_ghost->row));
    SK_TRY(r);
    evo_at(db, row).rage_ghost->ghost.unit = *r;
    // Copied after the number is written; an earlier copy would leave the ghost without its own
    // row number.
    db.row_mut(*r).evo = evo_at(db, row);
  }
  // Again one slot answers for two: the extra drop goes to the barrel block and the death drop to
  // the row's ordinary death spawn.
  if (extra.extra_drop) {
    auto x = db.push(std::move(*extra.extra_drop));
    SK_TRY(x);
    evo_at(db, row).barrel->extra.unit = *x;
    auto d = db.push(std::move(*extra.death_drop));
    SK_TRY(d);
    if (db.row_mut(row).death_spawn) db.row_mut(row).death_spawn->unit = *d;
  }
  return {};
}

// The decoy's unit, then the spell that releases it.
Status push_decoy(CardDb& db, std::uint16_t row, CardDef decoy) {
  // The unit goes in first because the spell has to hold its number before being pushed itself.
  auto u = db.push(std::move(decoy));
  SK_TRY(u);
  // A full copy of the form's row, so the decoy flies like the real spell. It then gets its own
  // name, becomes summon-only and loses the evolution.
  CardDef spell = db.row(row);
  spell.name = db.row(row).name + "_Decoy";
  spell.summon_only = true;
  spell.evo.reset();
  // The unit can be attached only to a projectile spell that already has a spawn; another shape
  // ends in an error.
  auto* flight = spell.spell ? spell.spell->shape.get_if<SpellShape::Projectile>() : nullptr;
  if (!flight || !flight->spawn) return err("a decoy barrel whose spell releases no unit");
  flight->spawn->unit = *u;
  auto s = db.push(std::move(spell));
  SK_TRY(s);
  evo_at(db, row).mirror = *s;
  return {};
}

// Takes the checked form and adds its rows. The evolution is put on the row before the first push;
// from then on numbers are written through evo_at to the catalogue's copy, and `f.evo` no longer
// follows.
Status push_form(CardDb& db, EvoForm f) {
  f.evolved.evo = f.evo;
  auto pushed = db.push(std::move(f.evolved));
  SK_TRY(pushed);
  const std::uint16_t row = *pushed;
  // A troop form puts itself down as its first member.
  if (auto& members = db.row_mut(row).summon_members; members && !members->empty())
    members->front().unit = row;

  // The walk's units come first, then those of the mechanic, the decoy, the building and the
  // grounded row. Row numbers depend on this order.
  SK_TRY(push_walk(db, row, f.walk));
  SK_TRY(push_mechanic_units(db, row, f));
  if (f.decoy) SK_TRY(push_decoy(db, row, std::move(*f.decoy)));
  if (f.walk.building) {
    CardDef building = std::move(*f.walk.building);
    // The building carries the mechanic as well, with the numbers written so far.
    building.evo = evo_at(db, row);
    auto b = db.push(std::move(building));
    SK_TRY(b);
    if (db.row_mut(row).spawn_pathfind) db.row_mut(row).spawn_pathfind->morph = *b;
  }
  if (f.extra.grounded) {
    auto g = db.push(std::move(*f.extra.grounded));
    SK_TRY(g);
    evo_at(db, row).fall->grounded.unit = *g;
  }

  db.evolution_links.emplace_back(f.evo.base, 1, row);
  // The pair marks the form's rows as a half-open range, so it is taken after the last push. A
  // form in row 40 followed by two more rows gives 40 and 43.
  db.evolution_pairs.emplace_back(row, static_cast<std::uint16_t>(db.rows.size()));
  return {};
}

}  // namespace

// The entry point. A failing step returns its error at once, and push_form comes last, so the
// form's rows are added only when reading, conversion and checks have all succeeded.
Status load_evo(CardDb& db, json::Value element, BuffTable& buffs, const ConvertContext& ctx) {
  // The element is read twice: its evo members, then the whole card row.
  auto raw_evo = read_evo(members_read_by<RawEvo>(element));
  if (!raw_evo) return refuse("evolutions: {}", {raw_evo.error()});
  auto read_row = read_card(std::move(element));
  if (!read_row) return refuse("evolutions: {}", {read_row.error()});
  const RawEvo& e = *raw_evo;

  auto base_row = base_row_of(db, e);
  SK_TRY(base_row);
  // A copy and not a reference, because the rows may move when new ones are pushed.
  const CardDef base = db.row(*base_row);
  auto cycles = cycles_of(e, base);
  SK_TRY(cycles);
  // The row has to be trimmed before conversion, which would otherwise take in the projectile or
  // action graph meant to be left out.
  SK_TRY(trim_row(e, *read_row));

  // Bundles what the helpers need, so that each block's function gets the same base, cycle count
  // and tables.
  const EvoScope scope{db, buffs, ctx, e, base, *base_row, *cycles};
  EvoForm f;
  SK_TRY(convert_form(std::move(*read_row), scope, f));
  SK_TRY(assemble_form(scope, f));
  SK_TRY(check_rows(db, f));
  return push_form(db, std::move(f));
}

}  // namespace skirmosim::card
