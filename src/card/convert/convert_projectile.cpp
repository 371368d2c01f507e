/*
 * Converts the special projectiles of a unit row into engine definitions. Death and deploy
 * projectiles become one-wave spells that share projectile_hit, while the first shot, strip shot
 * and spark volley get definitions of their own. The first three refuse with an error whatever
 * their result cannot carry; range_shot_of and spark_of instead return none, leaving the caller to
 * treat the projectile as another shape. Only the death projectile can bring a buff or a released
 * unit, so it alone takes the BuffTable and returns unit references.
 */
#include "card/convert/convert_projectile.hpp"

#include "card/convert/action_graph.hpp"
#include "card/convert/convert_text.hpp"
#include "card/convert/raw_checks.hpp"
#include "card/table/read_buff.hpp"
#include "card/table/read_projectile.hpp"
#include "core/fixed.hpp"

namespace skirmosim::card {

using detail::given;
using detail::on;
using detail::positive;
using text::dbg;
using text::num;
using text::refuse;

namespace {

SpellDef one_wave(std::int32_t speed, std::optional<SpellHit> hit, std::optional<SpawnDef> spawn) {
  return SpellDef{SpellShape::Projectile{speed, std::move(hit), 1, 0, std::move(spawn)},
                  SpellPlacement::Anywhere{}};
}

// The hit of a unit's death or deploy projectile: its own damage over its own radius.
SpellHit own_hit(const RawSpellProjectile& p) {
  // Both optionals are dereferenced untested, so a caller must first have checked that damage is
  // given and the radius is positive, as the two callers here do.
  return projectile_hit(p, *p.damage, fixed::millitiles(*p.radius_milli));
}

}  // namespace

// Damage and radius are arguments, so they need not be the projectile's own columns. A crown tower
// percentage left blank becomes 100, and a pushback that is blank, zero or negative leaves the
// knockback unset.
SpellHit projectile_hit(const RawSpellProjectile& p, std::int32_t damage, std::int32_t radius) {
  SpellHit h;
  h.damage = damage;
  h.crown_pct = p.crown_tower_damage_percent.value_or(100);
  h.radius = radius;
  h.hits_air = on(p.aoe_to_air);
  h.hits_ground = on(p.aoe_to_ground);
  h.only_enemies = on(p.only_enemies);
  if (positive(p.pushback_milli))
    h.knockback = KnockbackDef{fixed::millitiles(*p.pushback_milli), on(p.pushback_all)};
  return h;
}

// The result has a hit, a spawn or both. Chained projectiles, target caps and area effects are
// refused up front because neither part can express them.
Result<SpellRefs> convert_death_projectile(const RawSpellProjectile& p, BuffTable& buffs) {
  const std::string name = p.name.value_or("");
  const std::string subject = "death projectile " + name;
  SK_TRY(refuse_action_mechanic(p.action_graph, subject));
  if (p.spawn_projectile || p.maximum_targets || p.spawn_area_effect_object)
    return refuse(
        "death projectile {} with a chained projectile, a target cap or an area effect is not "
        "simulated",
        {name});
  // The buff is converted before the hit exists and is held here until it can be attached.
  std::optional<BuffApply> buff;
  if (given(p.target_buff)) {
    auto raw = read_buff(p.target_buff->clone());
    if (!raw) return refuse("death projectile {} TargetBuff: {}", {name, raw.error()});
    auto def = raw->convert_opts(subject, false, false);
    SK_TRY(def);
    auto applied = buffs.apply_def(*def, *raw, p.buff_time_ms, subject);
    SK_TRY(applied);
    buff = *applied;
    // The buff travels on the hit, and without damage no hit is built to carry it.
    if (!p.damage)
      return refuse("death projectile {} carries a TargetBuff and no damage; not simulated",
                    {name});
  }
  if (!p.damage && !p.spawn_character)
    return refuse("death projectile {} neither deals damage nor releases a unit", {name});
  std::optional<SpellHit> hit;
  if (p.damage) {
    // A radius is demanded only together with damage; a projectile that merely releases a unit may
    // leave it blank.
    if (!positive(p.radius_milli))
      return refuse("death projectile {} deals damage but has no radius", {name});
    hit = own_hit(p);
    hit->buff = buff;
  }
  std::optional<SpawnDef> spawn;
  UnitRefList refs;
  if (p.spawn_character) {
    // A blank count releases one unit, whereas a written 0 is refused. A blank deploy time becomes
    // 0 and a negative one is refused.
    const std::int32_t count = p.spawn_character_count.value_or(1);
    if (count < 1 || (p.spawn_character_deploy_time_ms && *p.spawn_character_deploy_time_ms < 0))
      return refuse(
          "death projectile {}: SpawnCharacterCount {} / SpawnCharacterDeployTime {} out of range",
          {name, num(count), dbg(p.spawn_character_deploy_time_ms)});
    // The name goes to refs because the spawn itself holds only NO_ROW until the loader resolves
    // it.
    refs.emplace_back(UnitUse::DeathProjectileRelease, *p.spawn_character);
    spawn = SpawnDef{NO_ROW, count, p.spawn_character_deploy_time_ms.value_or(0),
                     p.spawn_character_level_index};
  }
  return SpellRefs{one_wave(p.speed.value_or(0), std::move(hit), std::move(spawn)),
                   std::move(refs)};
}

// The return type has no room for unit references and no BuffTable is passed in, so a projectile
// that spawns or carries a buff cannot be converted here. Damage and a positive radius are both
// required.
Result<SpellDef> convert_deploy_projectile(const json::Value& value) {
  auto read = read_spell_projectile(value.clone());
  if (!read) return refuse("deploy_projectile: {}", {read.error()});
  const RawSpellProjectile& p = *read;
  const std::string name = p.name.value_or("");
  SK_TRY(refuse_action_mechanic(p.action_graph, "deploy projectile " + name));
  if (p.spawn_character || p.spawn_projectile || p.spawn_area_effect_object || p.maximum_targets ||
      given(p.target_buff))
    return refuse(
        "deploy projectile {} with a spawn, a target cap, an area effect or a buff is not "
        "simulated",
        {name});
  if (!p.damage) return refuse("deploy projectile {} carries no damage", {name});
  if (!positive(p.radius_milli))
    return refuse("deploy projectile {} deals damage but has no radius", {name});
  // A blank, zero or negative speed becomes 0 instead of an error.
  return one_wave(positive(p.speed) ? *p.speed : 0, own_hit(p), std::nullopt);
}

// Unlike the deploy projectile, this shot must have a positive speed but may lack damage or
// radius, which then become 0. Pushback is refused as well, since nothing in the result is filled
// from it.
Result<CustomShotDef> custom_shot_of(std::string_view name,
                                     const RawMap<json::Value>& projectiles) {
  auto it = projectiles.find(std::string(name));
  if (it == projectiles.end())
    return refuse(
        "CustomFirstProjectile {} has no projectiles record in cards.json (the file lists {})",
        {name, num(static_cast<std::int64_t>(projectiles.size()))});
  auto read = read_spell_projectile(it->second.clone());
  if (!read) return refuse("CustomFirstProjectile {}: {}", {name, read.error()});
  const RawSpellProjectile& p = *read;
  SK_TRY(refuse_action_mechanic(p.action_graph, "CustomFirstProjectile " + std::string(name)));
  if (p.spawn_character || p.spawn_projectile || p.spawn_area_effect_object || p.maximum_targets ||
      positive(p.pushback_milli) || given(p.target_buff))
    return refuse(
        "CustomFirstProjectile {} carries a spawn, a target cap, a pushback or a buff; not "
        "simulated",
        {name});
  if (!positive(p.speed)) return refuse("CustomFirstProjectile {} without speed", {name});
  CustomShotDef out;
  out.speed = *p.speed;
  out.damage = p.damage.value_or(0);
  out.radius = p.radius_milli ? fixed::millitiles(*p.radius_milli) : 0;
  out.crown_pct = p.crown_tower_damage_percent.value_or(100);
  out.hits_air = on(p.aoe_to_air);
  out.hits_ground = on(p.aoe_to_ground);
  return out;
}

// Range and projectile_radius_milli must both be positive, otherwise the projectile is no strip
// shot. The reach comes from that column and not from radius_milli, which the area hits use.
std::optional<RangeShotDef> range_shot_of(const RawProjectileObj& p) {
  if (!positive(p.projectile_range_milli) || !positive(p.projectile_radius_milli))
    return std::nullopt;
  RangeShotDef out;
  out.range = fixed::millitiles(*p.projectile_range_milli);
  out.reach = fixed::millitiles(*p.projectile_radius_milli);
  out.hits_air = on(p.aoe_to_air);
  out.hits_ground = on(p.aoe_to_ground);
  out.only_enemies = on(p.only_enemies);
  if (positive(p.pushback_milli))
    out.knockback = KnockbackDef{fixed::millitiles(*p.pushback_milli), on(p.pushback_all)};
  // The value is copied only when positive, so a zero or negative time leaves the field at its
  // default.
  if (positive(p.pingpong_visual_time_ms)) out.pingpong_ms = p.pingpong_visual_time_ms;
  out.check_collisions = on(p.check_collisions);
  out.start_extra = positive(p.projectile_start_extra_radius_milli)
                        ? fixed::millitiles(*p.projectile_start_extra_radius_milli)
                        : 0;
  out.random_delay_ms = positive(p.random_delay_ms) ? *p.random_delay_ms : 0;
  return out;
}

// A value that fails to read gives none just like one of another shape, so the read error is not
// reported.
std::optional<SparkDef> spark_of(const json::Value& value) {
  auto read = read_spell_projectile(value.clone());
  if (!read) return std::nullopt;
  const RawSpellProjectile& p = *read;
  const bool scatters = p.scatter == "Circle" || p.scatter == "Line";
  // A pushback of 0 or less counts as no pushback here, while any action graph or target buff
  // disqualifies the value.
  const bool plain = !p.spawn_character && !p.spawn_projectile && !p.spawn_area_effect_object &&
                     !p.maximum_targets && !p.action_graph && !given(p.target_buff) &&
                     (!p.pushback_milli || *p.pushback_milli < 1);
  // Damage only has to be present, so 0 is accepted, but the count must be positive: a spawn_count
  // of 5 with damage 0 is a volley, a spawn_count of 0 is not. These checks also cover every
  // optional dereferenced below.
  const bool complete = positive(p.spawn_count) && positive(p.speed) && p.damage &&
                        positive(p.projectile_range_milli) && positive(p.projectile_radius_milli);
  if (!scatters || !plain || !complete) return std::nullopt;
  SparkDef out;
  out.count = *p.spawn_count;
  out.speed = *p.speed;
  out.damage = *p.damage;
  out.crown_pct = p.crown_tower_damage_percent.value_or(100);
  out.range = fixed::millitiles(*p.projectile_range_milli);
  out.reach = fixed::millitiles(*p.projectile_radius_milli);
  out.hits_air = on(p.aoe_to_air);
  out.hits_ground = on(p.aoe_to_ground);
  out.only_enemies = on(p.only_enemies);
  return out;
}

}  // namespace skirmosim::card
