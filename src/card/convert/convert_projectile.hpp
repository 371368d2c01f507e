#pragma once
// Projectiles of a unit row that do one particular job: the one fired at its death, the one
// fired at its deploy, a different first shot, a shot down a straight strip, a spark volley.

#include <cstdint>
#include <optional>
#include <string_view>

#include "card/card_def.hpp"
#include "card/convert/buff_table.hpp"
#include "card/convert/convert_context.hpp"
#include "card/table/raw_projectile.hpp"
#include "core/result.hpp"
#include "json/value.hpp"

namespace skirmosim::card {

struct SpellRefs {
  SpellDef spell;
  UnitRefList refs;
};

// The hit a projectile's columns give, without buffs: `damage` within `radius` (subtiles).
SpellHit projectile_hit(const RawSpellProjectile& p, std::int32_t damage, std::int32_t radius);
// The projectile a unit fires when it dies; refs name the unit it releases.
Result<SpellRefs> convert_death_projectile(const RawSpellProjectile& record, BuffTable& buffs);
// The row's `deploy_projectile` value.
Result<SpellDef> convert_deploy_projectile(const json::Value& value);
// The row's custom first shot, looked up by name in the card table's projectiles.
Result<CustomShotDef> custom_shot_of(std::string_view name, const RawMap<json::Value>& projectiles);
// A shot that flies a fixed strip, or none for a projectile of another shape.
std::optional<RangeShotDef> range_shot_of(const RawProjectileObj& projectile);
// A volley of sparks, or none for a value of another shape (or one that does not read).
std::optional<SparkDef> spark_of(const json::Value& value);

}  // namespace skirmosim::card
