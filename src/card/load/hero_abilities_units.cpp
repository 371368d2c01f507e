// The kinds that put a unit of the hero form's own table down: one ahead of the hero, thrown
// units, the hero's air form, and the tomb's two monsters.

#include <utility>

#include "card/convert/convert_area.hpp"
#include "card/load/form_common.hpp"
#include "card/load/hero_abilities.hpp"
#include "card/load/hero_abilities_checks.hpp"
#include "card/load/load_hero_units.hpp"

namespace skirmosim::card {

using hero::fmt;
using hero::subtiles;

// Turns a hero ability's table entry into a checked HeroKind when the ability puts down units of
// the hero form's own table. Each reader follows the same path: it checks the raw effect, loads
// the unit or units, adjusts them, and returns the effect together with the unit definitions. The
// first missing or unsupported value ends the reader with a refusal text, so no half-built result
// leaves it. Three readers hand back one unit beside the effect; the tomb's reader hands back two
// in the further list, which its effect refers to by position.
Result<HeroKind> read_spawn_ahead(const HeroKindInput& in) {
  const RawAbilityEffect& e = in.ability.effect;
  if (!e.unit) return text::refuse("{}: spawn_ahead without a unit", {in.label});
  // A missing flag counts as false, so an entry that leaves it out is refused like one that says
  // no.
  if (!e.use_deploy.value_or(false))
    return text::refuse("{}: a unit put down without its deploy is not simulated", {in.label});
  TableUnitPrep prep;
  prep.kind = TableUnitPrep::Kind::BySourceTable;
  prep.keep_ability = true;
  auto unit = load_table_unit(in.label, *e.unit, prep, "on an ability's unit", true, in.db,
                              in.buffs, in.ctx);
  SK_TRY(unit);
  AbilityEffect::SpawnAhead ahead;
  // Missing offsets become 0, and both go in as the table gives them, without the subtiles
  // conversion read_throw applies to its start offset.
  ahead.relative_x = e.relative_x.value_or(0);
  ahead.relative_y = e.relative_y.value_or(0);
  ahead.validate_as_building = e.validate_as_building.value_or(false);
  return HeroKind{AbilityEffect(ahead), std::move(*unit), {}};
}

// Splits the throw in two: the landing hit is hung on the thrown unit, while the effect keeps the
// radius, deploy time, start offset and speeds.
Result<HeroKind> read_throw(const HeroKindInput& in) {
  const RawAbilityEffect& e = in.ability.effect;
  const std::string_view label = in.label;
  // The throw runs only on the timings it was measured with.
  const struct {
    std::string_view name;
    // Refers to the optional inside the raw effect instead of copying it, so the array must not
    // outlive that effect.
    const std::optional<std::int32_t>& given;
    std::int32_t measured;
  } timings[] = {
      {"seek_delay_ms", e.seek_delay_ms, 50},
      {"spawn_delay_ms", e.spawn_delay_ms, 50},
      {"ramp_start_ms", e.ramp_start_ms, 50},
      {"ramp_every_ms", e.ramp_every_ms, 150},
      {"failsafe_start_ms", e.failsafe_start_ms, 50},
      {"failsafe_every_ms", e.failsafe_every_ms, 500},
  };
  for (const auto& t : timings) {
    // A missing timing is refused like a different one: ramp_every_ms must be present and exactly
    // 150, so 149 is turned down. The effect built below takes none of these six values, so
    // another timing let through here would be lost silently.
    if (!t.given || *t.given != t.measured)
      return text::refuse("{}: {} {}, where the throw was measured at {}",
                          {label, t.name, hero::opt_text(t.given), text::num(t.measured)});
  }
  if (!e.unit) return text::refuse("{}: a throw without a unit", {label});
  // The emptiness test is needed because the loop over an empty list would leave the flag true.
  // One bad entry refuses the whole list: speeds of 600 and 0 end as false.
  bool speeds = e.speeds && !e.speeds->empty();
  if (speeds) {
    for (std::int32_t s : *e.speeds) speeds = speeds && s >= 1;
  }
  if (!speeds) return text::refuse("{}: a throw with no speeds", {label});
  if (!e.landing) return text::refuse("{}: a throw with no landing", {label});

  auto unit = load_table_unit(label, *e.unit, TableUnitPrep{.keep_ability = true},
                              "on an ability's unit", true, in.db, in.buffs, in.ctx);
  SK_TRY(unit);
  SpellHit landing;
  landing.damage = e.landing->damage;
  landing.crown_pct = e.landing->crown_tower_damage_percent;
  landing.radius = subtiles(e.landing->radius_milli);
  landing.hits_ground = true;
  landing.only_enemies = true;
  // Replaces whatever spawn area the loaded unit had with the landing hit.
  unit->spawn_area_effect = anywhere(SpellShape::AreaEffect{landing});

  if (!e.radius_milli || *e.radius_milli <= 0)
    return text::refuse("{}: a throw with no radius", {label});
  if (!e.unit_deploy_ms || *e.unit_deploy_ms <= 0)
    return text::refuse("{}: a throw's unit with no deploy", {label});
  AbilityEffect::Throw t;
  t.radius = subtiles(*e.radius_milli);
  t.unit_deploy_ms = *e.unit_deploy_ms;
  t.start_offset = subtiles(e.start_offset_milli.value_or(0));
  t.speeds = *e.speeds;
  return HeroKind{AbilityEffect(std::move(t)), std::move(*unit), {}};
}

// Loads the air form, checks it against the ability's own numbers, then gives its shot an area
// made of one hit and one pulsing pull. The ground form is not touched here.
Result<HeroKind> read_ground_to_air(const HeroKindInput& in) {
  const RawAbilityEffect& e = in.ability.effect;
  const std::string_view label = in.label;
  constexpr std::string_view NO = "{}: a lift with no {}";

  auto transition = hero::need_positive(e.transition_ms, NO, label, "transition");
  SK_TRY(transition);
  auto total = hero::need_positive(e.total_ms, NO, label, "total time");
  SK_TRY(total);
  // Both transitions must fit with time left between them: with a transition of 500, a total of
  // 1000 is refused and 1001 passes.
  if (*total <= fixed::mul(*transition, 2))
    return text::refuse("{}: a lift of {} ms is no longer than its two transitions",
                        {label, text::num(*total)});
  if (!e.buff) return text::refuse("{}: a lift with no buff", {label});
  auto buff = in.buffs.apply_own(*e.buff, e.buff_ms, fmt("{} buff", {label}));
  SK_TRY(buff);
  if (!e.air_unit) return text::refuse("{}: a lift with no air form", {label});
  if (!e.reach) return text::refuse("{}: a lift whose air form's shot reaches nothing", {label});

  const std::string& name = *e.air_unit;
  auto air = load_table_unit(label, name, TableUnitPrep{.drop_projectile_graph = true},
                             "on an air form", false, in.db, in.buffs, in.ctx);
  SK_TRY(air);
  // This test must stay ahead of the assignment to projectile_area below, which fills the very
  // slot that has to be empty here.
  if (air->flying_height <= 0 || !air->projectile || air->projectile_area)
    return text::refuse("{}: {} is not a flying shooter whose shot leaves nothing of its own",
                        {label, name});
  // The two heights are compared without conversion, so they must be in the same unit. The
  // ability's figure is only a cross-check; the height used stays the air form's.
  if (!e.flying_height_milli || *e.flying_height_milli != air->flying_height)
    return text::refuse(
        "{}: a lift to {}, where its air form flies at {}",
        {label, hero::opt_text(e.flying_height_milli), text::num(air->flying_height)});

  auto damage = convert_area_effect(e.reach->damage, in.buffs, in.ctx);
  if (!damage) return text::refuse("{}: its damage area: {}", {label, damage.error()});
  auto tornado = convert_area_effect(e.reach->tornado, in.buffs, in.ctx);
  if (!tornado) return text::refuse("{}: its pulling area: {}", {label, tornado.error()});
  // Points into damage's shape, so damage must stay alive and unmoved until the hit is copied into
  // the Echo.
  const auto* hit = damage->shape.get_if<SpellShape::AreaEffect>();
  if (!hit) return text::refuse("{}: its damage area is not one hit", {label});
  const auto* pull = tornado->shape.get_if<SpellShape::PulsingAreaEffect>();
  if (!damage->refs.empty() || !tornado->refs.empty() || !pull || pull->child)
    return text::refuse("{}: its pulling area is not a plain pulsing area", {label});

  // Moves the whole pulling shape out, so pull must not be read after this line.
  air->projectile_area =
      anywhere(SpellShape::Echo{hit->hit, Box<SpellShape>(std::move(tornado->shape))});
  air->projectile_area_ahead = subtiles(e.reach->offset_y_milli);
  if (auto refused = unit_rarity_unknown(label, name, *air, in.db)) return std::move(*refused);

  auto instant = hero::need_positive(e.instant_range_milli, NO, label, "instant range");
  SK_TRY(instant);
  AbilityEffect::GroundToAir lift;
  lift.transition_ms = *transition;
  lift.total_ms = *total;
  lift.buff = *buff;
  lift.instant_range = subtiles(*instant);
  return HeroKind{AbilityEffect(lift), std::move(*air), {}};
}

namespace {

// One of the tomb's monsters: its death area puts the base's skeletons down.
Result<CardDef> tomb_monster(const HeroKindInput& in, const std::string& name,
                             std::uint16_t skeleton) {
  const std::string_view label = in.label;
  // Converts the record directly, because its references are needed here: the skeleton in the
  // death area has to become the base's row.
  TableUnitResult r = convert_table_record(in.ctx.units, name, TableUnitPrep{}, in.buffs, in.ctx);
  if (!r.unit) return table_unit_refusal(label, name, r.failure);
  CardDef& monster = r.unit->def;
  // Goes over all references before any area is converted, so the second loop can treat each name
  // as a death area.
  for (const auto& [use, unit] : r.unit->refs) {
    if (use != UnitUse::DeathAreaEffect)
      return text::refuse("{}: units.{} needs {} ({}); not simulated",
                          {label, name, unit, text::dbg(use)});
  }
  for (const auto& [use, area_name] : r.unit->refs) {
    const RawAreaEffect* raw = find_area(in.tables.area_effect_objects, area_name);
    if (!raw) return text::refuse("{}: death area effect {}: no record", {label, area_name});
    auto area = convert_area_effect(*raw, in.buffs, in.ctx);
    if (!area)
      return text::refuse("{}: death area effect {}: {}", {label, area_name, area.error()});
    // A mutable view into the area's shape; the rows have to be written through it before the
    // shape is moved into the monster.
    auto schedule = area->shape.schedule_mut();
    for (const auto& [area_use, unit] : area->refs) {
      if (area_use.tag != UnitUseTag::Scheduled)
        return text::refuse("{}: death area effect {} needs {} ({})",
                            {label, area_name, unit, text::dbg(area_use)});
      if (unit != "Skeleton")
        return text::refuse("{}: death area effect {} puts {} down, not its base's skeleton",
                            {label, area_name, unit});
      // The payload is an index into the schedule, so it is checked before the write: with two
      // entries, 0 and 1 pass and 2 is refused.
      if (area_use.payload >= schedule.size())
        return text::refuse("{}: death area effect {}: no entry {}",
                            {label, area_name, text::num(area_use.payload)});
      schedule[area_use.payload].unit = skeleton;
    }
    monster.death_area_effect = anywhere(std::move(area->shape));
  }
  if (auto refused = unit_rarity_unknown(label, name, monster, in.db)) return std::move(*refused);
  monster.summon_only = true;
  return std::move(monster);
}

}  // namespace

// Builds both monsters first, then the two buffs and the times, and returns the monsters in the
// further list with no single unit set.
Result<HeroKind> read_tomb_monster(const HeroKindInput& in) {
  const RawAbilityEffect& e = in.ability.effect;
  const std::string_view label = in.label;
  const CardDef& base = in.db.row(in.base);
  if (!base.spawner || base.spawner->unit == NO_ROW)
    return text::refuse("{}: its base has no skeleton", {label});
  const std::uint16_t skeleton = base.spawner->unit;

  const std::vector<std::string> group = e.card_group.value_or(std::vector<std::string>{});
  // The group must hold exactly the base and then this hero, in that order; a missing group is
  // compared as an empty list and refused too.
  if (group != std::vector<std::string>{std::string(in.form_of), in.hero.name})
    return text::refuse("{}: a card group {} other than its base and itself",
                        {label, text::dbg(group)});

  HeroKind out;
  // The order matters: the unit row lands at position 0 and the active row at position 1, matching
  // the passive and active numbers set below. Swapping them here would swap the monsters' roles.
  for (const std::optional<std::string>* name : {&e.unit, &e.active}) {
    if (!*name) return text::refuse("{}: a monster row missing", {label});
    auto monster = tomb_monster(in, **name, skeleton);
    SK_TRY(monster);
    out.further.push_back(std::move(*monster));
  }

  if (!e.hold) return text::refuse("{}: a monster with no hold", {label});
  auto hold = in.buffs.apply_own(*e.hold, e.hold_ms, fmt("{} hold", {label}));
  SK_TRY(hold);
  BuffDef wait;
  wait.invisible = true;
  wait.no_damage = true;
  auto hide = in.buffs.push_own(wait, fmt("{} wait", {in.ability.name}));
  SK_TRY(hide);

  if (!e.window_ms || *e.window_ms <= 0)
    return text::refuse("{}: a monster with no window", {label});
  // Unlike the window, which must be at least 1 ms, a fade of 0 is accepted; only a missing or
  // negative one is refused.
  if (!e.fade_ms || *e.fade_ms < 0) return text::refuse("{}: a monster with no fade", {label});

  TombMonsterDef tomb;
  tomb.passive = 0;
  tomb.active = 1;
  tomb.base = in.base;
  // The hide buff gets the whole battle as its time, whereas the hold keeps the time given in the
  // table.
  tomb.hide = BuffApply{*hide, WHOLE_BATTLE_MS};
  tomb.hold = *hold;
  tomb.window_ms = *e.window_ms;
  tomb.fade_ms = *e.fade_ms;
  out.effect = AbilityEffect(AbilityEffect::TombMonster{tomb});
  return out;
}

}  // namespace skirmosim::card
