/*
 * Builds the full building definition for a row that does nothing but explode when its deploy time
 * ends. The fuse, damage and radius come in as arguments, matching the fields of
 * Hitpointless::DeathBomb, and the rest is read from the row. Damage, radius and crown percentage
 * are written twice, to the death columns and to the spell's blast, so a change to one has to
 * reach the other.
 */
#include "card/convert/convert_death_bomb.hpp"

#include "card/convert/convert_blocks.hpp"
#include "card/convert/convert_text.hpp"
#include "card/convert/level_table.hpp"
#include "core/fixed.hpp"

namespace skirmosim::card {

Result<CardRefs> convert_death_bomb(const RawCard& row, std::int32_t fuse_ms,
                                    std::int32_t death_damage, std::int32_t death_radius_milli,
                                    bool death_spawn) {
  const std::int32_t crown = row.crown_tower_damage_percent.value_or(100);
  const std::int32_t radius = fixed::millitiles(death_radius_milli);
  auto levels = level_table_of(row.level_scaling);
  SK_TRY(levels);
  if (!row.rarity) return err("missing rarity");
  if (row.death_pushback_milli && *row.death_pushback_milli < 0)
    return text::refuse("death_pushback_milli {} < 0", {text::num(*row.death_pushback_milli)});

  CardRefs out;
  CardDef& d = out.def;
  d.name = row.name;
  d.unit_name = row.name;
  d.kind = CardKind::Building;
  d.rarity = *row.rarity;
  d.level_table = levels->table;
  d.level_base = levels->base_level;
  d.deploy_time_ms = fuse_ms;
  d.collision_radius = fixed::millitiles(row.collision_radius_milli.value_or(0));
  d.count = d.multiple_projectiles = d.multiple_targets = 1;
  d.crown_tower_damage_percent = crown;
  d.death_damage = death_damage;
  d.death_damage_radius = radius;
  d.death_pushback = fixed::millitiles(row.death_pushback_milli.value_or(0));
  d.death_spawn_pushback = row.death_spawn_pushback.value_or(false);
  // An error and an empty result are separate cases: the flag promises a unit, so a block that
  // names none is refused. The unit's name goes into refs for the loader to resolve.
  if (death_spawn) {
    auto spawn = convert_death_spawn(row.death_spawn);
    SK_TRY(spawn);
    if (!*spawn) return err("a container's death_spawner block names no DeathSpawnCharacter");
    d.death_spawn = (*spawn)->def;
    out.refs.emplace_back(UnitUse::DeathSpawn, (*spawn)->unit);
  }
  SpellHit blast;
  blast.damage = death_damage;
  blast.crown_pct = crown;
  blast.radius = radius;
  // A row that leaves both attack columns blank hits air and ground alike.
  blast.hits_air = row.attacks_air.value_or(true);
  blast.hits_ground = row.attacks_ground.value_or(true);
  blast.only_enemies = true;
  d.spell =
      SpellDef{SpellShape::Projectile{0, blast, 1, 0, std::nullopt}, SpellPlacement::Anywhere{}};
  return out;
}

}  // namespace skirmosim::card
