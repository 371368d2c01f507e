/*
 * Turns one raw buff record into the definition the simulation runs, or into an error that names
 * the buff and the column at fault. All refusals come before the definition is filled, so a caller
 * never sees a half-converted buff. Absent columns are read through defaults, and the checks work
 * on those defaulted values. The death spawn's unit is left unresolved; BuffTable keeps its name
 * beside the row.
 */
#include <string>

#include "card/table/raw_buff.hpp"

namespace skirmosim::card {

namespace {

// The name is left out when the record has none, so a message can start with "buff " and go
// straight on.
std::string head(std::string_view label, const std::optional<std::string>& name) {
  std::string s(label);
  s += ": buff ";
  if (name) s += *name;
  return s;
}

}  // namespace

// allow_marker admits a buff without an effect column, such as one that is merely invisible.
// allow_hero_columns admits DamageMultiplier, the UNKILLABLE tag and
// CharacterCrownTowerDamagePercent, which are otherwise refused.
Result<status::BuffDef> RawBuff::convert_opts(std::string_view label, bool allow_marker,
                                              bool allow_hero_columns) const {
  const std::string who = head(label, name);
  auto refuse = [&](std::string rest) { return err(who + rest); };

  if (!allow_hero_columns) {
    // The two numeric columns are tested for presence, so even a stored 0 is refused; the tag has
    // to be true. The first match is the one named.
    const char* column = damage_multiplier                      ? "DamageMultiplier"
                         : unkillable.value_or(false)           ? "the UNKILLABLE tag"
                         : character_crown_tower_damage_percent ? "CharacterCrownTowerDamagePercent"
                                                                : nullptr;
    if (column) return refuse(" carries " + std::string(column) + ", which is not simulated");
  } else if ((damage_multiplier && *damage_multiplier < 1 && *damage_multiplier != -100) ||
             character_crown_tower_damage_percent.value_or(0) < 0) {
    // Of the multipliers below 1 just -100 is let through: 0 and -50 are refused, while an absent
    // column passes.
    return refuse(
        ": a DamageMultiplier below 1 or a negative CharacterCrownTowerDamagePercent; not "
        "simulated");
  }

  const std::int32_t reduction = damage_reduction.value_or(0);
  if (reduction < 0 || reduction > 100)
    return refuse(" carries DamageReduction " + std::to_string(reduction) +
                  ", outside 1..=100; not simulated");

  if (death_spawn) {
    const RawBuffDeathSpawn& d = *death_spawn;
    if (!d.character || d.character->empty()) return refuse(": a death spawn with no DeathSpawn");
    // An absent count means one unit, and one is the number accepted.
    const std::int32_t n = d.count.value_or(1);
    if (n != 1)
      return refuse(": a buff death spawn of " + std::to_string(n) + " units (" + *d.character +
                    ") has no measured layout; not simulated");
    if (!d.other_buff_death_spawn_allowed.value_or(false))
      return refuse(
          ": without OtherBuffDeathSpawnAllowed the carrier's own death spawn would be "
          "suppressed; not simulated");
  }

  const std::int32_t dps = damage_per_second.value_or(0);
  const std::int32_t heal = heal_per_second.value_or(0);
  const std::int32_t over_heal = allowed_over_heal_pct.value_or(0);
  // An over-heal of 0 means none. Otherwise it needs a heal and at least 100: 150 with a heal of
  // 20 passes, 50 with the same heal does not, nor does 150 without a heal.
  if (over_heal != 0 && (over_heal < 100 || heal <= 0))
    return refuse(" carries AllowedOverHealPerc " + std::to_string(over_heal) +
                  " on no heal over 100 %; not simulated");

  const std::int32_t crown_hit = crown_tower_damage_per_hit.value_or(0);
  // A per-hit crown tower value needs damage or healing over time to act on.
  if (crown_hit != 0 && dps == 0 && heal == 0)
    return refuse(" carries CrownTowerDamagePerHit " + std::to_string(crown_hit) +
                  " but deals no damage over time; not simulated");
  if (crown_hit < 0)
    return refuse(": CrownTowerDamagePerHit " + std::to_string(crown_hit) + " is negative");

  auto set = [](const std::optional<std::int32_t>& v) { return v.value_or(0) != 0; };
  auto on = [](const std::optional<bool>& v) { return v.value_or(false); };
  // Invisible, clone and stacking flags are left out here, so a buff with nothing else needs
  // allow_marker to get through.
  const bool mechanic = set(speed_multiplier_raw) || set(hit_speed_multiplier_raw) ||
                        set(spawn_speed_multiplier_raw) || dps != 0 || heal != 0 ||
                        set(attract_percentage) || reduction != 0 || set(damage_multiplier) ||
                        death_spawn || on(unkillable) || on(no_pushed_by_ally) ||
                        on(no_pushed_by_enemy) || on(no_damage);
  if (!allow_marker && !mechanic)
    return refuse(" has no multiplier, damage or heal: its mechanic is not in the columns");

  // Damage and healing are given per second but land in pulses, so without a positive pulse
  // interval there is no moment at which to apply them.
  if ((dps != 0 || heal != 0 || over_heal != 0) && hit_frequency_ms.value_or(0) <= 0)
    return refuse(" pulses damage or healing with no HitFrequency");

  status::BuffDef d;
  d.speed_pct = speed_multiplier_raw.value_or(0);
  d.hit_speed_pct = hit_speed_multiplier_raw.value_or(0);
  d.spawn_speed_pct = spawn_speed_multiplier_raw.value_or(0);
  d.damage_per_second = dps;
  d.heal_per_second = heal;
  d.hit_frequency_ms = hit_frequency_ms.value_or(0);
  // The two damage shares default to 100, the full amount, while the multipliers above default to
  // 0, no change.
  d.crown_pct = crown_tower_damage_percent.value_or(100);
  d.building_pct = building_damage_percent.value_or(100);
  d.no_effect_to_crown_towers = on(no_effect_to_crown_towers);
  d.enable_stacking = on(enable_stacking);
  d.attract_pct = attract_percentage.value_or(0);
  d.hit_tick_from_source = on(hit_tick_from_source);
  d.controlled_by_parent = on(controlled_by_parent);
  if (death_spawn) {
    status::BuffDeathSpawn s;
    // 0xFFFF stands for a unit not yet resolved to a row. Two buffs that release different units
    // therefore look equal here, which is why BuffTable compares the unit name as well.
    s.unit = 0xFFFF;
    s.count = 1;
    s.for_other_side = on(death_spawn->is_enemy);
    s.deploy_delay = on(death_spawn->deploy_delay);
    s.same_location = on(death_spawn->same_location);
    d.death_spawn = s;
  }
  d.ignore_buildings = on(ignore_buildings);
  d.crown_hit = crown_hit;
  d.clone_hold = on(clone);
  d.not_cloned = on(not_cloned);
  d.invisible = on(invisible);
  d.no_pushed_by_ally = on(no_pushed_by_ally);
  d.no_pushed_by_enemy = on(no_pushed_by_enemy);
  d.no_damage = on(no_damage);
  d.damage_reduction = reduction;
  d.damage_pct = damage_multiplier.value_or(0);
  d.unkillable = on(unkillable);
  d.char_crown_pct = character_crown_tower_damage_percent.value_or(0);
  d.over_heal_pct = over_heal;
  return d;
}

}  // namespace skirmosim::card
