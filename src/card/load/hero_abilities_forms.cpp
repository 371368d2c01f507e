// The kinds that turn the hero into other rows: the siege form, the rolling log and the rider
// who leaves its mount.

#include <utility>

#include "card/load/hero_abilities.hpp"
#include "card/load/hero_abilities_checks.hpp"
#include "card/load/load_hero_units.hpp"
#include "card/table/read_projectile.hpp"

namespace skirmosim::card {

using hero::fmt;
using hero::subtiles;

namespace {

// The `name` member of an entry's projectile object, when it has one.
const json::Value* shot_name(const json::Value& projectile) { return projectile.get("name"); }

}  // namespace

// Builds two buffs, loads the siege form and tests it against the far entry, then returns it as
// the hero's own unit. The near entry supplies just the start radius and the projectile name used
// in the comparison, while the near range is a member of the effect.
Result<HeroKind> read_siege(const HeroKindInput& in) {
  const RawAbilityEffect& e = in.ability.effect;
  const std::string_view label = in.label;
  constexpr std::string_view NOT_NEG = "{}: a siege's {}";

  if (!e.buff) return text::refuse("{}: a siege with no buff", {label});
  auto buff = in.buffs.apply_own(*e.buff, e.buff_ms, fmt("{} buff", {label}));
  SK_TRY(buff);
  if (!e.hit_speed_multiplier || *e.hit_speed_multiplier <= 0)
    return text::refuse("{}: a siege with no rate", {label});
  // The faster or slower attack becomes a buff of its own with nothing but a hit speed change. It
  // is later given the time of the siege buff, so both run equally long.
  BuffDef rate_def;
  rate_def.hit_speed_pct = *e.hit_speed_multiplier;
  auto rate = in.buffs.push_own(rate_def, fmt("{} siege rate", {in.ability.name}));
  SK_TRY(rate);
  if (!e.near || !e.far) return text::refuse("{}: a siege without its two entries", {label});
  if (!e.unit) return text::refuse("{}: a siege with no siege form", {label});

  const std::string& name = *e.unit;
  auto form = load_table_unit(label, name, TableUnitPrep{}, "on a siege form", false, in.db,
                              in.buffs, in.ctx);
  SK_TRY(form);
  // The form must be a plain projectile shooter whose range, sight range and projectile start
  // radius equal those of the effect. The effect's values are in millitiles and the loaded row's
  // are already converted, so they are compared after conversion.
  const bool shooter = form->projectile && !form->range_shot && !form->projectile_area &&
                       e.range_milli && subtiles(*e.range_milli) == form->range &&
                       e.sight_range_milli && subtiles(*e.sight_range_milli) == form->sight_range &&
                       subtiles(e.far->start_radius_milli) == form->projectile_start_radius;
  if (!shooter) return text::refuse("{}: {} is not the far entry's shooter", {label, name});
  const json::Value* near_name = shot_name(e.near->projectile);
  const json::Value* far_name = shot_name(e.far->projectile);
  // One entry with a name and one without count as different. Two unnamed entries are refused,
  // since nothing tells them apart.
  if ((!near_name && !far_name) || (near_name && far_name && *near_name == *far_name))
    return text::refuse("{}: its two entries fire one row", {label});
  // The sense is reversed here: a value means a refusal, and an empty result means the rarity is
  // fine.
  if (auto refused = unit_rarity_unknown(label, name, *form, in.db)) return std::move(*refused);

  // Writes to the caller's hero row, not to the result. When the member is absent, the start
  // radius from the hero's conversion stays.
  if (e.normal_start_radius_milli)
    in.hero.projectile_start_radius = subtiles(*e.normal_start_radius_milli);
  auto no_attack = hero::need_not_negative(e.no_attack_ms, NOT_NEG, label, "hold");
  SK_TRY(no_attack);
  auto reset_target = hero::need_not_negative(e.reset_target_ms, NOT_NEG, label, "target reset");
  SK_TRY(reset_target);
  if (!e.near_range_milli || *e.near_range_milli <= 0)
    return text::refuse("{}: a siege with no near range", {label});

  SiegeDef s;
  s.buff = *buff;
  s.rate = BuffApply{*rate, buff->time_ms};
  s.no_attack_ms = *no_attack;
  s.reset_target_ms = *reset_target;
  s.unit = NO_ROW;
  s.near_range = subtiles(*e.near_range_milli);
  s.near_start = subtiles(e.near->start_radius_milli);
  return HeroKind{AbilityEffect(AbilityEffect::Siege{s}), std::move(*form), {}};
}

// Reads the roll as a spell projectile, copies the hero row and gives the copy a rolling spell,
// then fills the re-roll's own numbers. The copy is the one further row returned.
Result<HeroKind> read_reroll(const HeroKindInput& in) {
  const RawAbilityEffect& e = in.ability.effect;
  const std::string_view label = in.label;

  if (!e.roll) return text::refuse("{}: a re-roll with no roll", {label});
  // The reader is given a clone, so the roll in the raw effect stays as it was.
  auto read = read_spell_projectile(e.roll->clone());
  if (!read) return text::refuse("{}: its roll: {}", {label, read.error()});
  const RawSpellProjectile& roll = *read;
  if (!roll.projectile_range_milli || *roll.projectile_range_milli <= 0)
    return text::refuse("{}: a roll with no range", {label});
  if (!roll.speed || *roll.speed <= 0) return text::refuse("{}: a roll with no speed", {label});
  // A target buff written as JSON null counts as absent, so it does not cause the refusal below.
  const bool buffs = roll.target_buff && !roll.target_buff->is_null();
  if (buffs || roll.spawn_projectile || roll.spawn_area_effect_object || roll.spawn_character)
    return text::refuse("{}: a roll with a mechanic the re-roll does not run", {label});
  if (!roll.damage) return text::refuse("{}: a roll without damage", {label});

  SpellHit hit;
  hit.damage = *roll.damage;
  hit.crown_pct = roll.crown_tower_damage_percent.value_or(100);
  hit.hits_air = roll.aoe_to_air.value_or(false);
  hit.hits_ground = roll.aoe_to_ground.value_or(false);
  hit.only_enemies = roll.only_enemies.value_or(false);
  // A missing or non-positive pushback gives no knockback, and then `pushback_all` has no effect.
  if (roll.pushback_milli && *roll.pushback_milli > 0)
    hit.knockback = KnockbackDef{subtiles(*roll.pushback_milli), roll.pushback_all.value_or(false)};

  // The log is the hero itself rolling: its row, with the rolling shape for a spell.
  CardDef log = in.hero;
  // A hero row named x gives x_reroll. The new name keeps the copy distinct from the hero row it
  // came from.
  log.name = fmt("{}_reroll", {in.hero.name});
  log.summon_only = true;
  // The copy would otherwise carry along any ability already set on the hero row.
  log.ability.reset();
  if (!roll.projectile_radius_milli || *roll.projectile_radius_milli <= 0)
    return text::refuse("{}: a roll without ProjectileRadius", {label});
  SpellShape::Rolling rolling;
  rolling.speed = *roll.speed;
  rolling.range = subtiles(*roll.projectile_range_milli);
  rolling.half_width = subtiles(*roll.projectile_radius_milli);
  // The depth may be left out and is then 0, whereas the radius that gives the width is required
  // and must be positive.
  rolling.half_depth = subtiles(roll.projectile_radius_y_milli.value_or(0));
  rolling.hit = hit;
  log.spell = anywhere(std::move(rolling));

  BuffDef hidden;
  hidden.invisible = true;
  hidden.no_damage = true;
  auto hide = in.buffs.push_own(hidden, fmt("{} re-roll", {in.ability.name}));
  SK_TRY(hide);
  if (!e.heal_missing_pct || *e.heal_missing_pct < 0 || *e.heal_missing_pct > 100)
    return text::refuse("{}: a re-roll's heal", {label});
  if (!e.offset_y_milli) return text::refuse("{}: a re-roll with no offset", {label});
  // The delay must be above 0, but the deploy time checked next may be 0.
  if (!e.spawn_delay_ms || *e.spawn_delay_ms <= 0)
    return text::refuse("{}: a re-roll with no delay", {label});
  if (!e.deploy_ms || *e.deploy_ms < 0)
    return text::refuse("{}: a re-roll with no deploy", {label});

  ReRollDef r;
  r.hide = BuffApply{*hide, WHOLE_BATTLE_MS};
  r.offset = *e.offset_y_milli;  // millitiles, as the table gives it
  r.spawn_delay_ms = *e.spawn_delay_ms;
  r.deploy_ms = *e.deploy_ms;
  r.heal_missing_pct = *e.heal_missing_pct;
  HeroKind out{AbilityEffect(AbilityEffect::ReRoll{r}), std::nullopt, {}};
  out.further.push_back(std::move(log));
  return out;
}

namespace {

// Loads the walker and the mount with the same preparation, so a change to these settings affects
// both rows.
Result<CardDef> dismount_unit(const HeroKindInput& in, const std::string& name) {
  TableUnitPrep prep;
  prep.drop_bare_charge = true;
  return load_table_unit(in.label, name, prep, "on a dismount", true, in.db, in.buffs, in.ctx);
}

}  // namespace

Result<HeroKind> read_dismount(const HeroKindInput& in) {
  const RawAbilityEffect& e = in.ability.effect;
  const std::string_view label = in.label;
  constexpr std::string_view NO = "{}: a dismount with no {}";

  if (!e.unit) return text::refuse("{}: a dismount with no walking row", {label});
  auto walker = dismount_unit(in, *e.unit);
  SK_TRY(walker);
  if (!e.mount) return text::refuse("{}: a dismount with no mount", {label});
  auto mount = dismount_unit(in, *e.mount);
  SK_TRY(mount);
  // The mount's blow comes from its deploy projectile, so a mount row without one is refused, as
  // is one that is not a troop.
  if (!mount->deploy_projectile || mount->kind != CardKind::Troop)
    return text::refuse("{}: a mount with no spawn blow", {label});

  auto no_collide = hero::need_positive(e.no_collide_ms, NO, label, "no-collide time");
  SK_TRY(no_collide);
  // The hop may be negative as well as positive; 0 is refused because it would move nothing.
  if (!e.hop_y_milli || *e.hop_y_milli == 0) return text::refuse("{}: a hop of nothing", {label});
  auto hop_ms = hero::need_positive(e.hop_ms, NO, label, "hop clock");
  SK_TRY(hop_ms);
  auto hops = hero::need_positive(e.hops, NO, label, "hop");
  SK_TRY(hops);
  auto hold = hero::need_positive(e.mount_hold_ms, NO, label, "mount hold");
  SK_TRY(hold);
  auto blow = hero::need_positive(e.blow_ms, NO, label, "blow delay");
  SK_TRY(blow);

  DismountDef d;
  // These are positions in `further`, so they depend on the walker being pushed first and the
  // mount second at the end of this method.
  d.walker = 0;
  d.mount = 1;
  d.no_collide_ms = *no_collide;
  d.hop_y = *e.hop_y_milli;  // millitiles, as the table gives it
  d.hop_ms = *hop_ms;
  d.hops = *hops;
  d.mount_hold_ms = *hold;
  d.blow_ms = *blow;
  HeroKind out{AbilityEffect(AbilityEffect::Dismount{d}), std::nullopt, {}};
  out.further.push_back(std::move(*walker));
  out.further.push_back(std::move(*mount));
  return out;
}

}  // namespace skirmosim::card
