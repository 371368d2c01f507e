// The kinds that move the hero or the units around it: the warp strike, the slap, and the decoy
// warp with its power shot.

#include <utility>

#include "card/convert/convert_projectile.hpp"
#include "card/load/hero_abilities.hpp"
#include "card/load/hero_abilities_checks.hpp"
#include "card/load/load_hero_units.hpp"
#include "card/table/read_projectile.hpp"

namespace skirmosim::card {

using hero::fmt;
using hero::subtiles;

// Checks the table entries of abilities that move the hero or nearby units, and builds the
// definitions the battle runs them from. Values that must be present go through helpers that
// refuse, and each refusal ends the reader before an effect is made. The warp and the slap return
// an effect alone. The decoy warp also returns the decoy's unit definition, and it calls
// power_arrow twice, for the middle and the side shot. Distances need care, since most are
// converted to subtiles while the push and the warp distance stay in millitiles.
Result<HeroKind> read_warp(const HeroKindInput& in) {
  const RawAbilityEffect& e = in.ability.effect;
  const std::string_view label = in.label;
  constexpr std::string_view NO = "{}: a warp with no {}";
  constexpr std::string_view SHARE = "{}: a warp's {}";

  auto strike_ms = hero::need_positive(e.strike_ms, NO, label, "strike time");
  SK_TRY(strike_ms);
  BuffDef marker;
  marker.invisible = true;
  // Pushed only after the strike time has passed its check, as that time becomes the marker's
  // duration below.
  auto strike = in.buffs.push_own(marker, "MegaMinion_hero_Damage_Buff");
  SK_TRY(strike);
  auto speed = hero::need_positive(e.speed, NO, label, "speed");
  SK_TRY(speed);
  auto accel = hero::need_positive(e.accel, NO, label, "acceleration");
  SK_TRY(accel);
  auto instant = hero::need_positive(e.instant_range_milli, NO, label, "instant range");
  SK_TRY(instant);
  auto damage = hero::need_positive(e.strike_damage, NO, label, "strike damage");
  SK_TRY(damage);
  auto strike_crown = hero::need_percent(e.strike_crown_pct, SHARE, label, "strike crown share");
  SK_TRY(strike_crown);
  auto after_crown = hero::need_percent(e.after_crown_pct, SHARE, label, "crown share");
  SK_TRY(after_crown);

  WarpDef w;
  w.speed = *speed;
  w.accel = *accel;
  w.instant_range = subtiles(*instant);
  w.strike = BuffApply{*strike, *strike_ms};
  w.strike_damage = *damage;
  w.strike_crown_pct = *strike_crown;
  w.after_crown_pct = *after_crown;
  // Delays take a softer path than the values above: clamped_delay yields a plain number, so
  // neither of these can refuse the ability.
  w.after_delay_ms = hero::clamped_delay(e.after_delay_ms);
  w.available_after_ms = hero::clamped_delay(e.available_after_ms);
  return HeroKind{AbilityEffect(AbilityEffect::Warp{w}), std::nullopt, {}};
}

// Gathers two separate parts: the stun, hold and push for units within the radius, and a landing
// hit with its own radius and damage.
Result<HeroKind> read_slap(const HeroKindInput& in) {
  const RawAbilityEffect& e = in.ability.effect;
  const std::string_view label = in.label;
  constexpr std::string_view NO = "{}: a slap with no {}";

  if (!e.buff) return text::refuse("{}: a slap with no stun", {label});
  auto stun_ms = hero::need_positive(e.time_ms, NO, label, "stun time");
  SK_TRY(stun_ms);
  auto stun = in.buffs.apply(*e.buff, *stun_ms, "the slap's stun");
  SK_TRY(stun);
  auto landing_damage = hero::need_positive(e.landing_damage, NO, label, "landing damage");
  SK_TRY(landing_damage);
  auto landing_radius = hero::need_positive(e.landing_radius_milli, NO, label, "landing radius");
  SK_TRY(landing_radius);
  auto radius = hero::need_positive(e.radius_milli, NO, label, "radius");
  SK_TRY(radius);
  auto hold = hero::need_positive(e.hold_ms, NO, label, "hold");
  SK_TRY(hold);
  const std::int32_t push_delay = hero::clamped_delay(e.push_delay_ms);
  auto push = hero::need_positive(e.push_milli, NO, label, "push");
  SK_TRY(push);
  auto flight = hero::need_positive(e.flight_ms, NO, label, "flight");
  SK_TRY(flight);
  const std::int32_t retry = hero::clamped_delay(e.retry_ms);

  SpellHit hit;
  hit.damage = *landing_damage;
  // A full share, though it does not open crown towers to the hit: the flags below exclude them
  // and other buildings.
  hit.crown_pct = 100;
  hit.radius = subtiles(*landing_radius);
  hit.hits_ground = true;
  hit.only_enemies = true;
  hit.ignore_buildings = true;
  hit.no_effect_to_crown_towers = true;

  SlapDef s;
  s.radius = subtiles(*radius);
  s.hold_ms = *hold;
  s.push_delay_ms = push_delay;
  s.push = *push;  // millitiles, as the table gives it
  s.flight_ms = *flight;
  s.stun = *stun;
  s.landing = anywhere(SpellShape::AreaEffect{hit});
  s.landing_level_scaled = true;
  s.retry_ms = retry;
  return HeroKind{AbilityEffect(AbilityEffect::Slap{std::move(s)}), std::nullopt, {}};
}

// Accepts only a plain straight shot and refuses any projectile with a mechanic that PowerArrow
// could not carry, so that nothing in the table is dropped unnoticed.
Result<PowerArrow> power_arrow(const json::Value& projectile, std::string_view label) {
  // Reads from a clone because the original object is needed again below for the crown tower
  // share.
  auto read = read_projectile_obj(projectile.clone());
  if (!read) return text::refuse("{}: its power shot: {}", {label, read.error()});
  const RawProjectileObj& p = *read;
  const std::string_view name = text::name_or_empty(p.name);

  auto shot = range_shot_of(p);
  if (!shot)
    return text::refuse("{}: power shot {} is not a straight shot to a range", {label, name});
  if (!p.speed || *p.speed <= 0 || !p.damage || *p.damage <= 0)
    return text::refuse("{}: power shot {} has no speed or no damage", {label, name});
  // The member can be present yet hold a JSON null, which counts as no spawned projectile.
  const bool spawns = p.spawn_projectile && !p.spawn_projectile->is_null();
  // Zero is not a mechanic: a random delay of 0 or a chained hit count of 0 passes, while 1 in
  // either is refused.
  if (spawns || p.homing.value_or(false) || p.spawn_area_effect_object || p.target_buff ||
      shot->knockback || p.check_collisions.value_or(false) || p.pingpong_visual_time_ms ||
      p.random_delay_ms.value_or(0) > 0 || p.chained_hit_count.value_or(0) > 0)
    return text::refuse("{}: power shot {} carries a mechanic the power shot does not run",
                        {label, name});

  // Read from the object itself: a share written any other way than as a whole number is 100.
  std::int32_t crown_pct = 100;
  if (const json::Value* v = projectile.get("crown_tower_damage_percent")) {
    // The range test comes before the narrowing cast. A share of 30 is taken as 30, but 3000000000
    // is beyond 32 bits and leaves the 100 in place.
    if (auto n = v->as_i64(); n && *n >= INT32_MIN && *n <= INT32_MAX)
      crown_pct = static_cast<std::int32_t>(*n);
  }
  PowerArrow arrow;
  arrow.speed = *p.speed;
  arrow.damage = *p.damage;
  arrow.crown_pct = crown_pct;
  arrow.shot = *shot;
  // Knockback and collisions were refused above, so clearing them again just fixes the rule that a
  // stored arrow carries none of these three.
  arrow.shot.pingpong_ms.reset();
  arrow.shot.knockback.reset();
  arrow.shot.check_collisions = false;
  return arrow;
}

// The effect and the decoy leave here separately, the decoy as the HeroKind's unit, so the effect
// cannot name its row yet.
Result<HeroKind> read_decoy_warp(const HeroKindInput& in) {
  const RawAbilityEffect& e = in.ability.effect;
  const std::string_view label = in.label;
  constexpr std::string_view NOT_NEG = "{}: a decoy warp's {}";

  if (!e.buff) return text::refuse("{}: a decoy warp with no buff", {label});
  auto buff = in.buffs.apply_invisible(*e.buff, e.buff_ms, fmt("{} buff", {label}));
  SK_TRY(buff);
  // Only zero or a missing value is refused; a negative distance is valid and keeps its sign.
  if (!e.warp_y_milli || *e.warp_y_milli == 0)
    return text::refuse("{}: a warp of nothing", {label});
  auto decoy_delay = hero::need_not_negative(e.decoy_delay_ms, NOT_NEG, label, "decoy delay");
  SK_TRY(decoy_delay);
  // With negatives already refused, 0 is the one delay that passes, which is why the definition
  // below gets no decoy delay.
  if (*decoy_delay != 0)
    return text::refuse("{}: a decoy {} ms after the trigger is not simulated",
                        {label, text::num(*decoy_delay)});

  if (!e.power) return text::refuse("{}: a decoy warp with no power shot", {label});
  const RawPowerShot& power = *e.power;
  // One copy is the least allowed, and a distance of 0 is accepted, which puts the copies no
  // distance apart.
  if (power.count <= 0 || power.distance_milli < 0)
    return text::refuse("{}: a power shot of {} copies {} apart",
                        {label, text::num(power.count), text::num(power.distance_milli)});
  auto middle = power_arrow(power.middle, label);
  SK_TRY(middle);
  auto side = power_arrow(power.side, label);
  SK_TRY(side);
  PowerShotDef shot{*middle, *side, power.count, subtiles(power.distance_milli)};

  if (!e.unit) return text::refuse("{}: a decoy warp with no decoy", {label});
  // Both flags must be present and true; a missing one counts as false.
  if (!e.use_deploy.value_or(false) || !e.no_move.value_or(false))
    return text::refuse(
        "{}: a decoy put down without its deploy, or one that walks, is not simulated", {label});
  TableUnitPrep prep;
  prep.keep_ability = true;
  auto decoy = load_table_unit(label, *e.unit, prep, "on a decoy", true, in.db, in.buffs, in.ctx);
  SK_TRY(decoy);
  // This is what carries out no_move: the flag itself is not stored, so without this line the
  // decoy would keep its table speed.
  decoy->speed = 0;

  auto buff_delay = hero::need_not_negative(e.buff_delay_ms, NOT_NEG, label, "buff delay");
  SK_TRY(buff_delay);
  auto warp_delay = hero::need_not_negative(e.warp_delay_ms, NOT_NEG, label, "warp delay");
  SK_TRY(warp_delay);
  if (!e.decoy_life_ms || *e.decoy_life_ms <= 0)
    return text::refuse("{}: a decoy with no life", {label});
  if (!e.power_ms || *e.power_ms <= 0)
    return text::refuse("{}: a power shot with no time", {label});

  // Blocks pushes from both sides, since zero speed alone stops walking but not being shoved.
  BuffDef stay_def;
  stay_def.no_pushed_by_ally = true;
  stay_def.no_pushed_by_enemy = true;
  auto stay = in.buffs.push_own(stay_def, fmt("{} decoy stay", {in.ability.name}));
  SK_TRY(stay);

  DecoyWarpDef d;
  d.buff = *buff;
  d.buff_delay_ms = *buff_delay;
  d.warp_y = *e.warp_y_milli;  // millitiles, as the table gives it
  d.warp_delay_ms = *warp_delay;
  // No row number for the decoy is known at this point, so the field holds NO_ROW and must not be
  // used as an index until it is filled.
  d.decoy = NO_ROW;
  d.decoy_life_ms = *e.decoy_life_ms;
  d.power_ms = *e.power_ms;
  d.power = std::move(shot);
  d.stay = *stay;
  return HeroKind{AbilityEffect(AbilityEffect::DecoyWarp{std::move(d)}), std::move(*decoy), {}};
}

}  // namespace skirmosim::card
