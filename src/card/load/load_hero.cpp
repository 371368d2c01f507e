/*
 * Turns one hero-form element into catalogue rows tied to an already loaded base card. The element
 * is read as a form and as a card row, converted, compared with its base, and has its unit
 * references resolved before its ability is built. Rows are then stored hero first, because later
 * rows' numbers are known only once pushed and are written back into the hero's ability. Until
 * that first push the catalogue is only read, though conversions may already have added buffs. The
 * link to the base is recorded last.
 */
#include "card/load/load_hero.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "card/convert/convert_area.hpp"
#include "card/convert/convert_card.hpp"
#include "card/convert/convert_text.hpp"
#include "card/load/form_common.hpp"
#include "card/load/hero_abilities.hpp"
#include "card/load/load_hero_units.hpp"
#include "card/table/read_card.hpp"
#include "card/table/read_hero.hpp"
#include "card/table/read_picked.hpp"
#include "core/fixed.hpp"

namespace skirmosim::card {

namespace {

// Holds for a graph with no classes too, so callers that want more than that must test for it
// themselves.
bool graph_has_only(const RawActionGraph& g, std::initializer_list<std::string_view> allowed) {
  return std::all_of(g.class_types.begin(), g.class_types.end(), [&](const std::string& c) {
    return std::find(allowed.begin(), allowed.end(), c) != allowed.end();
  });
}

// Some kinds drive in the card table, through client actions, what the ability runs here; such
// a graph never reaches the converter.
void clear_action_graph(RawCard& raw, std::string_view kind) {
  // What is not dropped here stays on the record and is left to convert. A level_up graph goes
  // whatever it contains; a siege or decoy_warp graph goes only if it spawns nothing and uses no
  // class beyond those listed, so an unexpected action still reaches the converter.
  if (!raw.action_graph) return;
  const RawActionGraph& g = *raw.action_graph;
  bool drop = false;
  if (kind == "level_up") {
    drop = true;
  } else if (kind == "siege") {
    drop = g.spawns.empty() &&
           graph_has_only(g, {"ActionGroup", "ActionFilter", "ActionInterval", "ActionPlayEffect",
                              "ActionSetVariable", "ActionSetAttackSequenceIndex"});
  } else if (kind == "decoy_warp") {
    drop = g.spawns.empty() && graph_has_only(g, {"ActionSetAttackSequenceIndex"});
  }
  if (drop) raw.action_graph.reset();
}

// The unit a re-roll's log releases, from the hero form's own table.
Result<CardDef> load_roll_unit(const std::string& name, const CardDb& db, BuffTable& buffs,
                               const ConvertContext& ctx) {
  // The context passed in is the hero's, so the name is looked up in the form's own units table.
  // The row is returned unpushed, because its number is needed only once the hero is stored.
  TableUnitResult r = convert_table_record(ctx.units, name, TableUnitPrep{}, buffs, ctx);
  if (!r.unit) {
    switch (r.failure.step) {
      case TableUnitFailure::Step::NoRecord:
        return text::refuse("its roll's unit {}: no units record", {name});
      case TableUnitFailure::Step::NotObject:
        return text::refuse("its roll's unit {}: not an object", {name});
      default:
        return text::refuse("its roll's unit {}: {}", {name, r.failure.text});
    }
  }
  if (!r.unit->refs.empty())
    return text::refuse("its roll's unit {} needs {} ({}); not simulated",
                        {name, r.unit->refs.front().second, text::dbg(r.unit->refs.front().first)});
  if (!rarity_known(db, r.unit->def.rarity))
    return text::refuse("its roll's unit {}: rarity {} not in rarities.csv",
                        {name, r.unit->def.rarity});
  r.unit->def.summon_only = true;
  return std::move(r.unit->def);
}

// The unit the hero leaves where it dies: a plain death bomb of its own table.
Result<CardDef> load_death_unit(const std::string& name, const CardDb& db, BuffTable& buffs,
                                const ConvertContext& ctx) {
  // Read as a building rather than with the default preparation, and with its ability kept on the
  // record so that conversion sees it.
  TableUnitPrep prep;
  prep.kind = TableUnitPrep::Kind::Building;
  prep.keep_ability = true;
  TableUnitResult r = convert_table_record(ctx.units, name, prep, buffs, ctx);
  if (!r.unit) {
    switch (r.failure.step) {
      case TableUnitFailure::Step::NoRecord:
        return text::refuse("death spawn {}: no units record", {name});
      case TableUnitFailure::Step::NotObject:
        return text::refuse("death spawn {}: not an object", {name});
      default:
        return text::refuse("death spawn {}: {}", {name, r.failure.text});
    }
  }
  const CardDef& unit = r.unit->def;
  // Plain means that the unit converts to a spell, refers to no further unit and has no death
  // spawn of its own, so a single row is enough to describe it.
  if (!unit.spell || !r.unit->refs.empty() || unit.death_spawn)
    return text::refuse("death spawn {} is not a plain death bomb; not simulated on a hero form",
                        {name});
  if (!rarity_known(db, unit.rarity))
    return text::refuse("death spawn {}: rarity {} not in rarities.csv", {name, unit.rarity});
  r.unit->def.summon_only = true;
  return std::move(r.unit->def);
}

// The units a converted hero row puts down by name, each resolved against what a hero form may
// load, in the order the row names them.
struct HeroUnits {
  // Converted rows waiting for their push. Each stays empty when the hero has no such reference,
  // and each holds one unit at most.
  std::optional<CardDef> roll;
  std::optional<CardDef> death;
};

Result<HeroUnits> resolve_unit_uses(const UnitRefList& refs, const RawHeroForm& form,
                                    std::uint16_t base_row, CardDef& hero, const CardDb& db,
                                    BuffTable& buffs, const ConvertContext& ctx) {
  const RawAbilityEffect& effect = form.ability.effect;
  HeroUnits made;
  // Each reference is taken by the first branch that fits, and one that fits none is refused at
  // the end. Roll and death units are kept back for pushing, while skeletons and death areas are
  // written into the hero right away.
  for (const auto& [use, name] : refs) {
    // The name must equal the unit the ability itself gives. A second spell reference finds the
    // roll already made and ends in the final refusal.
    if (use == UnitUse::Spell && effect.kind == "reroll" && effect.unit && name == *effect.unit &&
        !made.roll) {
      auto roll = load_roll_unit(name, db, buffs, ctx);
      SK_TRY(roll);
      made.roll = std::move(*roll);
      continue;
    }
    if (effect.kind == "tomb_monster" && (use == UnitUse::Spawner || use == UnitUse::DeathSpawn)) {
      // The tomb's skeletons are its base card's own.
      const CardDef& base = db.row(base_row);
      // The base must have both a spawner and a death spawn, and both must release the same loaded
      // row. That shared row then serves the hero too, so no copy of the skeleton is made.
      const bool same = base.spawner && base.spawner->unit != NO_ROW && base.death_spawn &&
                        base.death_spawn->unit == base.spawner->unit;
      if (!same || name != "Skeleton")
        return text::refuse("its tomb's {} is not its base's skeleton", {name});
      const std::uint16_t skeleton = base.spawner->unit;
      if (use == UnitUse::Spawner && hero.spawner) hero.spawner->unit = skeleton;
      if (use == UnitUse::DeathSpawn && hero.death_spawn) hero.death_spawn->unit = skeleton;
      continue;
    }
    // Only the first death spawn is loaded; another one falls through to the refusal below.
    if (use == UnitUse::DeathSpawn && !made.death) {
      auto death = load_death_unit(name, db, buffs, ctx);
      SK_TRY(death);
      made.death = std::move(*death);
      continue;
    }
    if (use == UnitUse::DeathAreaEffect) {
      // The form's own area table wins over the general one when both have the name.
      const RawAreaEffect* raw = find_area(form.tables.area_effect_objects, name);
      if (!raw) raw = find_area(ctx.area_effect_objects, name);
      if (!raw) return text::refuse("death area effect {}: no record", {name});
      auto area = convert_area_effect(*raw, buffs, ctx);
      if (!area) return text::refuse("death area effect {}: {}", {name, area.error()});
      if (!area->refs.empty())
        return text::refuse("death area effect {} releases units; not simulated on a hero form",
                            {name});
      hero.death_area_effect = anywhere(std::move(area->shape));
      continue;
    }
    return text::refuse("its unit needs {} ({}), which is not loaded for a hero form",
                        {name, text::dbg(use)});
  }
  return made;
}

Status check_charges(std::string_view label, const RawAbility& a) {
  // A missing charge count is refused just like a count of 2. The cooldown condition is lifted for
  // the warp kind alone, and the charge condition for none.
  const bool one = a.max_charges && *a.max_charges == 1;
  if (!one || (a.cooldown_ms && a.effect.kind != "warp"))
    return text::refuse(
        "{}: {} charges and cooldown {}; only one charge and no cooldown is simulated",
        {label, text::dbg(a.max_charges), text::dbg(a.cooldown_ms)});
  if (a.mana_cost < 0 || a.cast_ms < 0 || a.trigger_delay_ms < 0)
    return text::refuse("{}: a negative cost or time", {label});
  return {};
}

// The ability's own unit field, which the kind reader left unresolved.
void set_own_unit(AbilityEffect& effect, std::uint16_t row) {
  // Must name each kind for which read_hero_kind can return an own unit. A new kind of that sort
  // without a branch here ends in the fault, after the hero and its unit have been pushed.
  if (auto* e = effect.get_if<AbilityEffect::SpawnAhead>()) {
    e->unit = row;
  } else if (auto* e = effect.get_if<AbilityEffect::Throw>()) {
    e->unit = row;
  } else if (auto* e = effect.get_if<AbilityEffect::GroundToAir>()) {
    e->unit = row;
  } else if (auto* e = effect.get_if<AbilityEffect::DecoyWarp>()) {
    e->def.decoy = row;
  } else if (auto* e = effect.get_if<AbilityEffect::Siege>()) {
    e->def.unit = row;
  } else {
    fault("an ability's own unit on a kind that makes none");
  }
}

// References that the kind reader wrote as positions in its further rows, made row numbers.
void offset_further(AbilityEffect& effect, std::uint16_t first) {
  // With the further rows starting at row 120, position 2 becomes row 122. The sum is made in 32
  // bits and then narrowed, so the range is checked on the full result and not on a wrapped one.
  auto at = [first](std::uint16_t pos) {
    return fixed::narrow<std::uint16_t>(fixed::add<std::int32_t>(pos, first));
  };
  if (auto* f = effect.get_if<AbilityEffect::FlagSpawns>()) {
    // The flag is taken to be the first further row, so it gets that row number directly instead
    // of through a position.
    f->def.flag = first;
    for (FlagSpawn& s : f->def.spawns) s.unit = at(s.unit);
  } else if (auto* d = effect.get_if<AbilityEffect::Dismount>()) {
    d->def.walker = at(d->def.walker);
    d->def.mount = at(d->def.mount);
  } else if (auto* t = effect.get_if<AbilityEffect::TombMonster>()) {
    t->def.passive = at(t->def.passive);
    t->def.active = at(t->def.active);
  }
}

// The shape a spell finally delivers, past any strikes.
SpellShape& innermost(SpellShape& shape) {
  // Follows nested strikes down to the first shape that is something else. Strikes without a
  // delivery end the walk and are returned themselves. The result refers into the shape passed in
  // and lives only as long as that does.
  SpellShape* s = &shape;
  while (auto* strikes = s->get_if<SpellShape::Strikes>()) {
    if (!strikes->def->delivery) break;
    s = &**strikes->def->delivery;
  }
  return *s;
}

Result<std::uint16_t> push_row(CardDb& db, CardDef row) { return db.push(std::move(row)); }

}  // namespace

Status load_hero_form(CardDb& db, json::Value row, BuffTable& buffs, const ConvertContext& ctx) {
  // The element, read twice: its hero members and its card row.
  auto form_read = read_hero_form(members_read_by<RawHeroForm>(row));
  if (!form_read) return text::refuse("hero form: {}", {form_read.error()});
  // The form is kept whole to the end of conversion: hero_ctx uses its units table, and the kind
  // reader gets its tables and ability.
  const RawHeroForm form = std::move(form_read).value();
  auto card_read = read_card(std::move(row));
  if (!card_read) return text::refuse("hero form: {}", {card_read.error()});
  RawCard raw = std::move(card_read).value();
  raw.ability.reset();  // the hero's ability is the element's own
  const RawAbility& ability = form.ability;
  const std::string& kind = ability.effect.kind;

  clear_action_graph(raw, kind);

  // The base card: a loaded, playable, plain card with no hero form yet.
  const auto base_row = db.index(form.form_of);
  // Finding the name in the index is not enough; the row's own name must equal it. Summon-only and
  // evolved rows are turned away, and since a stored hero row is summon-only it can never be the
  // base of another form.
  if (!base_row || db.row(*base_row).name != form.form_of || db.row(*base_row).summon_only ||
      db.row(*base_row).evo)
    return text::refuse("base card {} is not a loaded card", {form.form_of});
  const std::uint16_t base = *base_row;
  for (const auto& [b, h] : db.hero_form_links) {
    if (b == base) return text::refuse("{} already has a hero form", {form.form_of});
  }

  // An empty list counts as none and passes.
  if (raw.ignore_buffs && !raw.ignore_buffs->empty())
    return err("a hero form whose row lists IgnoreBuff is not simulated");

  // The hero row; every later conversion of the element names units of its own table.
  const ConvertContext hero_ctx{form.tables.units, ctx.projectiles, ctx.area_effect_objects,
                                ctx.globals};
  // Consumes the card row, so the graph and the ability had to be cleared before this point. The
  // references it returns still carry names and are resolved below.
  auto converted = convert(std::move(raw), buffs, hero_ctx);
  SK_TRY(converted);
  CardDef hero = std::move(converted->def);
  const CardDef& base_def = db.row(base);
  // The last condition catches a unit card whose row converts to a spell, as a death bomb does,
  // even though its kind agrees with the base.
  if (hero.kind != base_def.kind || hero.elixir != base_def.elixir ||
      hero.rarity != base_def.rarity || (hero.kind != CardKind::Spell && hero.spell))
    return text::refuse("its kind, elixir or rarity is not its base card's ({} {} {})",
                        {text::dbg(hero.kind), text::num(hero.elixir), hero.rarity});

  // May change the hero row, so it runs before the kind reader, which is handed that row.
  auto units = resolve_unit_uses(converted->refs, form, base, hero, db, buffs, hero_ctx);
  SK_TRY(units);

  // What the engine runs of a press: one charge, and no cooldown but a warp's.
  const std::string label = text::fill("ability {}", {ability.name});
  SK_TRY(check_charges(label, ability));

  // Yields the effect, at most one own unit and a list of further rows. Unit numbers inside the
  // effect are not final yet: set_own_unit and offset_further fill them in after the pushes.
  auto made = read_hero_kind(
      HeroKindInput{label, ability, form.tables, form.form_of, base, hero, db, buffs, hero_ctx});
  SK_TRY(made);
  HeroKind& k = *made;

  // The ability and the hero row's own fields.
  hero.ability = AbilityDef{ability.mana_cost, ability.cast_ms, ability.trigger_delay_ms,
                            ability.keep_current_target, std::move(k.effect)};
  // Scales the shield already converted: 1000 hitpoints at 30 percent give 30000 / 100 = 300.
  // Multiplying first keeps the fraction from being lost, 0 removes the shield and 100 leaves it
  // unchanged.
  if (form.spawn_shield_pct) {
    const std::int32_t pct = *form.spawn_shield_pct;
    if (pct < 0 || pct > 100)
      return text::refuse("a shield share of {} % at the hero's creation", {text::num(pct)});
    hero.shield_hitpoints = fixed::div(fixed::mul(hero.shield_hitpoints, pct), 100);
  }
  hero.form_of = base;
  hero.summon_only = true;
  if (!rarity_known(db, hero.rarity))
    return text::refuse("rarity {} not in rarities.csv", {hero.rarity});

  // Names the store would refuse only after pushing the hero row.
  const bool taken = db.index(hero.name) || (k.own_unit && db.index(k.own_unit->name)) ||
                     (units->death && db.index(units->death->name));
  // Compares the hero, its own unit and its death unit with the rows already stored. Two equal
  // names among the new rows are not seen here; that is left to the push.
  if (taken) return err("a name already loaded");

  // Storing. The hero row goes first; the rows after it are resolved into it.
  auto h = push_row(db, std::move(hero));
  SK_TRY(h);
  // Looks the row up by number on each use, so no reference to it is held across a push, which may
  // move the stored rows. The effect accessor below goes through it for the same reason.
  auto hero_row = [&db, h = *h]() -> CardDef& { return db.row_mut(h); };
  auto hero_effect = [&]() -> AbilityEffect& { return hero_row().ability->effect; };

  if (k.own_unit) {
    auto u = push_row(db, std::move(*k.own_unit));
    SK_TRY(u);
    set_own_unit(hero_effect(), *u);
  }

  // The released unit and the log each need a number in the ability. The log is the last further
  // row and is taken off the list, so it is not pushed again below.
  if (hero_effect().is<AbilityEffect::ReRoll>()) {
    if (!units->roll) return err("a re-roll form whose roll releases no unit");
    auto r = push_row(db, std::move(*units->roll));
    SK_TRY(r);
    if (k.further.empty()) return err("a re-roll form with no log");
    CardDef log = std::move(k.further.back());
    k.further.pop_back();
    auto l = push_row(db, std::move(log));
    SK_TRY(l);
    auto& reroll = hero_effect().get_if<AbilityEffect::ReRoll>()->def;
    reroll.unit = *r;
    reroll.log = *l;
    if (hero_row().spell) {
      // The hero's own spell may release the same unit at the end of its projectile or roll. The
      // reference was put aside as the roll unit earlier, so its number is written in only now.
      SpellShape& shape = innermost(hero_row().spell->shape);
      if (auto* p = shape.get_if<SpellShape::Projectile>(); p && p->spawn) p->spawn->unit = *r;
      if (auto* p = shape.get_if<SpellShape::Rolling>(); p && p->spawn) p->spawn->unit = *r;
    }
    // The unit the roll releases is the hero again, with its ability.
    db.row_mut(*r).ability = hero_row().ability;
  }

  if (!k.further.empty()) {
    // Taken before the loop, as the number the first of these rows will get. They are pushed one
    // after another with nothing between them, so position p ends up at first + p.
    const auto first = static_cast<std::uint16_t>(db.rows.size());
    for (CardDef& extra : k.further) {
      auto pushed = push_row(db, std::move(extra));
      SK_TRY(pushed);
    }
    // Has to come before the ability is copied to other rows, or the copies would carry positions
    // instead of row numbers.
    offset_further(hero_effect(), first);
    // The flag, the walking rider and the monsters answer the hero's button.
    db.row_mut(first).ability = hero_row().ability;
    // This kind has two rows that answer the button, the first two of the list, so the kind reader
    // must have supplied at least two.
    if (hero_effect().is<AbilityEffect::TombMonster>())
      db.row_mut(fixed::narrow<std::uint16_t>(first + 1)).ability = hero_row().ability;
  }

  // Pushed after the further rows, so it cannot break their unbroken numbering. Its number goes
  // into the hero's death spawn, which the conversion had left unresolved.
  if (units->death) {
    auto d = push_row(db, std::move(*units->death));
    SK_TRY(d);
    if (hero_row().death_spawn) hero_row().death_spawn->unit = *d;
  }

  // Added only when all pushes have succeeded. A failure before this leaves no link, so the base
  // still counts as having no hero form.
  db.hero_form_links.emplace_back(base, *h);
  return {};
}

}  // namespace skirmosim::card
