// Recognising the hit-point-less buildings: bottles and death bombs.

#include "card/convert/convert_death_bomb.hpp"
#include "card/convert/raw_checks.hpp"

namespace skirmosim::card {

using detail::positive;

namespace {

bool zero_or_absent(const std::optional<std::int32_t>& v) { return !v || *v == 0; }

}  // namespace

// Rows that match neither shape, or match one but carry anything extra, come back as Ordinary, the
// variant's first alternative.
Hitpointless hitpointless_building(const RawCard& r) {
  // The two tests exclude each other, since a bottle needs death_damage blank and a bomb needs it
  // positive. A death_damage written as 0 fits neither.
  const bool bottle = positive(r.deploy_time_ms) && r.death_area_effect && !r.death_damage &&
                      !r.death_damage_radius_milli;
  const bool bomb = positive(r.deploy_time_ms) && positive(r.death_damage) &&
                    positive(r.death_damage_radius_milli);
  if (!bottle && !bomb) return {};
  // Any other behaviour on the row would be lost in these reduced shapes, so one such column is
  // enough to make it Ordinary. Death spawn and death area are left out of this list because the
  // branches below judge them per shape.
  const bool bare = r.kind == CardKind::Building && !r.hitpoints && !r.damage && !r.hit_speed_ms &&
                    !r.range_milli && !r.lifetime_ms && zero_or_absent(r.speed) &&
                    zero_or_absent(r.shield_hitpoints) &&
                    (!r.projectile || r.projectile->is_null()) && !r.spawner &&
                    !r.death_spawn_projectile && !r.deploy_area_effect && !r.spawn_area_object &&
                    !r.action_graph && !r.spawn_pathfind && !r.charge && !r.jump &&
                    !r.buff_on_damage && !r.second_summon &&
                    !r.hides_when_not_attacking.value_or(false) && !r.kamikaze.value_or(false);
  if (!bare) return {};
  if (bottle && !r.death_spawn)
    return {Hitpointless::Bottle{*r.death_area_effect, *r.deploy_time_ms}};
  if (bomb && !r.death_area_effect)
    return {Hitpointless::DeathBomb{*r.deploy_time_ms, *r.death_damage,
                                    *r.death_damage_radius_milli, r.death_spawn.has_value()}};
  return {};
}

}  // namespace skirmosim::card
