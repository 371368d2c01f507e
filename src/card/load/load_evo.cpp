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
  std::vector<std::pair<std::uint8_t, NamedRow>> members;
  std::optional<CardDef> building;
  std::optional<AttachedArea> impact;
};

// The mechanic blocks, the capture roll aside: it is a spell form's shape, not a mechanic.
std::size_t block_count(const RawEvo& e) {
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
  if (e.evo_death_action) return e.evo_death_action->unit;
  if (e.evo_cage) return e.evo_cage->unit;
  return std::nullopt;
}

Status take_use(const UnitUse& use, const std::string& name, CardDef& evolved,
                const EvoScope& scope, Walk& walk) {
  const RawEvo& e = scope.evo;
  const CardDb& db = scope.db;
  if (e.evo_mirror && use == UnitUse::Spell) return mirror_spell_unit(name, evolved, db);
  if (e.evo_drill && use == UnitUse::Morph) {
    auto b = drill_building(*e.evo_drill, name, walk.building.has_value(), scope);
    if (!b) return std::move(b).take_error();
    walk.building = std::move(*b);
    return {};
  }
  if (use == UnitUse::DeathAreaEffect && e.evo_rage_ghost) {
    if (!scope.base.death_area_effect)
      return refuse("death area effect {}: its base {} has none loaded", {name, scope.base.name});
    evolved.death_area_effect = scope.base.death_area_effect;
    return {};
  }
  if (use == UnitUse::DeathAreaEffect && e.evo_freeze_volley) {
    auto area = freeze_volley_death_area(name, scope.buffs, scope.ctx);
    if (!area) return std::move(area).take_error();
    evolved.death_area_effect = std::move(*area);
    return {};
  }
  if (e.evo_spawn_below && (use == UnitUse::Spawner || use == UnitUse::Attach)) {
    const auto troop = loaded_troop(db, name);
    if (!troop) return refuse("its unit {} is not a loaded troop", {name});
    if (use == UnitUse::Spawner) {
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
    auto a = impact_area(*e.evo_impact_area, name, walk.impact.has_value(), evolved, scope.buffs,
                         scope.ctx);
    if (!a) return std::move(a).take_error();
    walk.impact = std::move(*a);
    return {};
  }
  if (e.evo_ram && use == UnitUse::DeathSpawn) {
    const auto& rage = e.evo_ram->spawn_rage;
    if (!rage) return err("a ram with no spawn_rage");
    if (!rage->unit || *rage->unit != name || walk.death_unit)
      return refuse("death spawn {} is not the ram's one rage unit {}",
                    {name, text::dbg(rage->unit)});
    auto row = load_form_unit(FormRole::DeathSpawn, name, scope);
    if (!row) return std::move(row).take_error();
    if (auto s = ram_rage_unit(*e.evo_ram, name, *row, scope); !s) return s;
    walk.death_unit = NamedRow{name, std::move(*row)};
    return {};
  }
  if (const auto death = death_unit_name(e); death && use == UnitUse::DeathSpawn) {
    if (*death != name || walk.death_unit)
      return refuse("death spawn {} is not the form's one death unit {}", {name, *death});
    auto row = load_form_unit(FormRole::DeathSpawn, name, scope);
    if (!row) return std::move(row).take_error();
    walk.death_unit = NamedRow{name, std::move(*row)};
    return {};
  }
  if (use.tag == UnitUseTag::SummonMember) {
    if (!e.evo_spear)
      return refuse("needs member {}; only a spear form's members load here", {name});
    auto row = load_form_unit(FormRole::Member, name, scope);
    if (!row) return std::move(row).take_error();
    walk.members.emplace_back(static_cast<std::uint8_t>(use.payload),
                              NamedRow{name, std::move(*row)});
    return {};
  }
  return refuse("needs unit {} loaded; a form with units of its own is not simulated", {name});
}

// Each present block fills its field of the evolution; the rows it needs are loaded already.
Status assemble(EvoDef& d, CardDef& evolved, const EvoScope& scope, const Walk& walk,
                std::optional<std::int32_t> row_damage, std::optional<RageGhost>& rage_ghost,
                std::optional<CardDef>& decoy) {
  const RawEvo& e = scope.evo;
  BuffTable& buffs = scope.buffs;
  const ConvertContext& ctx = scope.ctx;
  // Stores a block's result in its field, or hands its refusal on.
  auto fill_in = [](auto& field, auto result) -> Status {
    if (!result) return std::move(result).take_error();
    field = std::move(*result);
    return {};
  };

  if (e.evo_barrage) return fill_in(d.barrage, barrage_of(*e.evo_barrage, buffs));
  if (e.evo_duplication) return fill_in(d.duplication, duplication_of(*e.evo_duplication, evolved));
  if (e.evo_snipe) {
    if (!evolved.projectile) return err("a snipe on a row with no shot of its own");
    return fill_in(d.snipe, snipe_of(*e.evo_snipe));
  }
  if (e.evo_spear) {
    if (auto s = spear_area(*e.evo_spear, evolved, buffs, ctx); !s) return s;
    return fill_in(d.spear, spear_of(*e.evo_spear));
  }
  if (e.evo_ram) {
    if (!evolved.charge || evolved.kamikaze)
      return err("a ram form that does not charge, or dies on its hit");
    if (!walk.death_unit) return err("a ram form with no death spawn to rage");
    return fill_in(d.ram, ram_of(*e.evo_ram));
  }
  if (e.evo_hit_rage) return fill_in(d.hit_rage, hit_rage_of(*e.evo_hit_rage, buffs));
  if (e.evo_stages) {
    auto stages = stages_of(*e.evo_stages);
    if (!stages) return std::move(stages).take_error();
    if (auto s = stages_match_row(*stages, row_damage); !s) return s;
    d.stages = *stages;
    return {};
  }
  if (e.evo_wind) {
    if (auto s = fill_in(d.wind, wind_of(*e.evo_wind, buffs)); !s) return s;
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
    if (auto s = charge_after_shield_check(*e.evo_charge_after_shield, evolved); !s) return s;
    d.charge_after_shield = true;
    return {};
  }
  if (e.evo_shield_blast)
    return fill_in(d.shield_blast, shield_blast_of(*e.evo_shield_blast, evolved, buffs, ctx));
  if (e.evo_data_only) return data_only_check(*e.evo_data_only, evolved);
  if (e.evo_bounce) return fill_in(d.bounce, bounce_of(*e.evo_bounce, evolved));
  if (e.evo_attack_area)
    return fill_in(d.attack_area, attack_area_of(*e.evo_attack_area, buffs, ctx));
  if (e.evo_far_shot) return fill_in(d.far_shot, far_shot_of(*e.evo_far_shot, evolved));
  if (e.evo_uppercut) return fill_in(d.uppercut, uppercut_of(*e.evo_uppercut));
  if (e.evo_kill_heal) return fill_in(d.kill_heal, kill_heal_of(*e.evo_kill_heal, buffs));
  if (e.evo_death_action) {
    if (auto s = death_action_check(evolved); !s) return s;
    d.death_on_kill_only = true;
    return {};
  }
  if (e.evo_impact_area) {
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
    return fill_in(decoy, load_form_unit(FormRole::DecoyUnit, *e.evo_mirror->unit, scope));
  }
  if (e.evo_rage_ghost) {
    if (auto s = fill_in(rage_ghost, rage_ghost_of(*e.evo_rage_ghost, scope)); !s) return s;
    d.rage_ghost = rage_ghost->def;
    return {};
  }
  return {};
}

}  // namespace

Status load_evo(CardDb& db, json::Value element, BuffTable& buffs,
                      const ConvertContext& ctx) {
  // The element is read twice: its evolution members, then the whole card row.
  auto raw_evo = read_evo(members_read_by<RawEvo>(element));
  if (!raw_evo) return refuse("evolutions: {}", {raw_evo.error()});
  auto read_row = read_card(std::move(element));
  if (!read_row) return refuse("evolutions: {}", {read_row.error()});
  const RawEvo& e = *raw_evo;
  RawCard& card = *read_row;

  // The base card, by its own name.
  const auto base_row = db.index(e.form_of);
  if (!base_row || db.row(*base_row).name != e.form_of)
    return refuse("its base card {} does not load", {e.form_of});
  const CardDef base = db.row(*base_row);
  if (base.summon_only || base.evo || (base.kind == CardKind::Spell) != base.spell.has_value())
    return refuse("its base card {} is not a troop, building or spell card", {e.form_of});

  // 3-4. A troop or building form runs one block; a spell form none, or its decoy.
  const std::size_t required = base.kind == CardKind::Spell && !e.evo_mirror ? 0 : 1;
  if (block_count(e) != required)
    return err(
        "a troop or building form carries exactly one mechanic block here, a spell form "
        "none but a decoy");

  // 5-6.
  const auto allowed = allowed_action_classes(e);
  std::uint8_t cycles = 2;
  if (e.evo_cycles) {
    if (!within(e.evo_cycles, 1, 255))
      return refuse("an evolved cycle of {}", {std::to_string(*e.evo_cycles)});
    cycles = static_cast<std::uint8_t>(*e.evo_cycles);
  }

  // The row's own graph: kept only where a block reads it.
  if (e.evo_spear) card.projectile.reset();
  if (runs_mechanic(card.action_graph)) {
    const RawActionGraph& g = *card.action_graph;
    if ((!g.spawns.empty() && !spawns_accounted(e, g.spawns)) ||
        !classes_allowed(g.class_types, allowed))
      return refuse("runs an action graph its block does not read ({})",
                    {text::join(g.class_types, ",")});
  }
  if (!e.evo_spawn_below) card.action_graph.reset();

  // The capture gives the roll; the table's rolling projectile is not a second shot.
  if (e.evo_capture && card.projectile && card.projectile->is_object())
    (void)card.projectile->remove("spawn_projectile");

  const std::optional<std::int32_t> row_damage = card.damage;
  auto converted = convert(std::move(card), buffs, ctx);
  if (!converted) return std::move(converted).take_error();
  CardDef evolved = std::move(converted->def);
  if (e.evo_capture) {
    if (auto s = capture_roll(*e.evo_capture, evolved, buffs); !s) return s;
  }

  // Every unit the row puts down must be taken by a block.
  const EvoScope scope{db, buffs, ctx, e, base, *base_row, cycles};
  Walk walk;
  for (const auto& [use, name] : converted->refs)
    if (auto s = take_use(use, name, evolved, scope, walk); !s) return s;

  // The extra unit lists.
  ExtraUnits extra;
  if (e.evo_ghost) {
    if (auto s = ghost_pair_units(*e.evo_ghost, scope, extra); !s) return s;
  }
  if (e.evo_army) {
    if (auto s = army_units(*e.evo_army, scope, extra); !s) return s;
  }
  if (e.evo_barrel) {
    if (auto s = barrel_drops(*e.evo_barrel, evolved, scope, extra); !s) return s;
  }
  if (e.evo_fall) {
    if (auto s = fall_grounded_row(*e.evo_fall, scope, extra); !s) return s;
  }

  // The form is its base card, played another way.
  if (evolved.kind != base.kind || evolved.elixir != base.elixir || evolved.rarity != base.rarity)
    return refuse("a {} of {} elixir ({}) against its base's {} of {} ({})",
                  {text::dbg(evolved.kind), std::to_string(evolved.elixir), evolved.rarity,
                   text::dbg(base.kind), std::to_string(base.elixir), base.rarity});
  if (e.evo_barrage && carries_spell_object(evolved))
    return err(
        "a barrage on a row that carries another spell object; one spell object names one "
        "shape");
  if (e.evo_ghost && carries_spell_object(evolved))
    return err(
        "a ghost pair on a row that carries another spell object; one spell object names "
        "one shape");

  EvoDef evo;
  evo.base = *base_row;
  evo.cycles = cycles;
  std::optional<RageGhost> rage_ghost;
  std::optional<CardDef> decoy;
  if (auto s = assemble(evo, evolved, scope, walk, row_damage, rage_ghost, decoy); !s) return s;
  if (e.cloned_version) {
    const bool own = *e.cloned_version == base.unit_name ||
                     (e.evo_ghost && e.evo_ghost->clone == e.cloned_version);
    if (!own)
      return refuse("ClonedVersion {} is not its base card's unit {}",
                    {*e.cloned_version, base.unit_name});
    evo.cloned_as = *base_row;
  }

  // 15-16.
  if (!rarity_known(db, evolved.rarity))
    return refuse("rarity {} not in rarities.csv", {evolved.rarity});
  if (walk.death_unit) {
    const NamedRow& u = *walk.death_unit;
    if (auto s = check_rarity(FormRole::DeathSpawn, u.name, u.row, db); !s) return s;
    if (auto s = check_name_free(FormRole::DeathSpawn, u.name, u.row, db); !s) return s;
  }
  for (auto& [index, m] : walk.members) {
    if (auto s = check_rarity(FormRole::Member, m.name, m.row, db); !s) return s;
    m.row.evo = evo;
    m.row.projectile_area = evolved.projectile_area;
  }
  for (const auto& [index, m] : walk.members)
    if (auto s = check_name_free(FormRole::Member, m.name, m.row, db); !s) return s;

  // The pushes; row numbers are written where they are named once the row is in.
  evolved.evo = evo;
  auto pushed = db.push(std::move(evolved));
  if (!pushed) return std::move(pushed).take_error();
  const std::uint16_t row = *pushed;
  auto own = [&]() -> CardDef& { return db.row_mut(row); };
  auto own_evo = [&]() -> EvoDef& { return *own().evo; };
  // A troop form puts itself down as its first member.
  if (own().summon_members && !own().summon_members->empty())
    own().summon_members->front().unit = row;

  for (auto& [index, m] : walk.members) {
    auto r = db.push(std::move(m.row));
    if (!r) return std::move(r).take_error();
    auto& members = own().summon_members;
    require(members && index < members->size(), "a member use beyond the row's members");
    (*members)[index].unit = *r;
  }
  if (walk.death_unit) {
    auto r = db.push(std::move(walk.death_unit->row));
    if (!r) return std::move(r).take_error();
    if (own().death_spawn) own().death_spawn->unit = *r;
  }
  for (std::size_t i = 0; i < extra.pair.size(); ++i) {
    auto r = db.push(std::move(extra.pair[i]));
    if (!r) return std::move(r).take_error();
    own_evo().ghost->pair[i].unit = *r;
  }
  if (extra.general) {
    auto g = db.push(std::move(*extra.general));
    if (!g) return std::move(g).take_error();
    auto s = db.push(std::move(*extra.spectral));
    if (!s) return std::move(s).take_error();
    own_evo().army->general.unit = *g;
    own_evo().army->spectral.unit = *s;
    // The units a form puts down carry its mechanic.
    db.row_mut(*g).evo = own_evo();
    db.row_mut(*s).evo = own_evo();
  }
  if (rage_ghost) {
    auto r = db.push(std::move(rage_ghost->row));
    if (!r) return std::move(r).take_error();
    own_evo().rage_ghost->ghost.unit = *r;
    db.row_mut(*r).evo = own_evo();
  }
  if (extra.extra_drop) {
    auto x = db.push(std::move(*extra.extra_drop));
    if (!x) return std::move(x).take_error();
    own_evo().barrel->extra.unit = *x;
    auto d = db.push(std::move(*extra.death_drop));
    if (!d) return std::move(d).take_error();
    if (own().death_spawn) own().death_spawn->unit = *d;
  }
  if (decoy) {
    auto u = db.push(std::move(*decoy));
    if (!u) return std::move(u).take_error();
    CardDef spell = own();
    spell.name = own().name + "_Decoy";
    spell.summon_only = true;
    spell.evo.reset();
    auto* flight = spell.spell ? spell.spell->shape.get_if<SpellShape::Projectile>() : nullptr;
    if (!flight || !flight->spawn) return err("a decoy barrel whose spell releases no unit");
    flight->spawn->unit = *u;
    auto s = db.push(std::move(spell));
    if (!s) return std::move(s).take_error();
    own_evo().mirror = *s;
  }
  if (walk.building) {
    CardDef building = std::move(*walk.building);
    building.evo = own_evo();
    auto b = db.push(std::move(building));
    if (!b) return std::move(b).take_error();
    if (own().spawn_pathfind) own().spawn_pathfind->morph = *b;
  }
  if (extra.grounded) {
    auto g = db.push(std::move(*extra.grounded));
    if (!g) return std::move(g).take_error();
    own_evo().fall->grounded.unit = *g;
  }

  db.evolution_links.emplace_back(*base_row, 1, row);
  db.evolution_pairs.emplace_back(row, static_cast<std::uint16_t>(db.rows.size()));
  return {};
}

}  // namespace skirmosim::card
