// The crown towers a battle cannot do without, for a card table that lacks them. Read only then,
// by the same reader as the card table.

#include "card/load/load_catalogue_steps.hpp"

namespace skirmosim::card {

namespace {

constexpr std::string_view FALLBACK_TOWERS = R"json({"version": "fallback", "cards": [
{"name": "KingTower", "kind": "building", "elixir": 0, "rarity": "Common", "hitpoints": 2400,
 "damage": 50, "hit_speed_ms": 1000, "load_time_ms": 500, "speed": 0, "range_milli": 7000,
 "sight_range_milli": 7000, "collision_radius_milli": 1400, "deploy_time_ms": 0,
 "attacks_air": true, "attacks_ground": true, "projectile": {"speed": 1000}, "count": 1,
 "crown_tower_damage_percent": 100, "no_deploy_size_tiles": [18, 16]},
{"name": "PrincessTower", "kind": "building", "elixir": 0, "rarity": "Common", "hitpoints": 1400,
 "damage": 50, "hit_speed_ms": 800, "load_time_ms": 0, "speed": 0, "range_milli": 7500,
 "sight_range_milli": 7500, "collision_radius_milli": 1000, "deploy_time_ms": 0,
 "attacks_air": true, "attacks_ground": true, "projectile": {"speed": 600}, "count": 1,
 "crown_tower_damage_percent": 100, "no_deploy_size_tiles": [11, 21]}
]}
)json";

}  // namespace

std::string_view fallback_towers_json() { return FALLBACK_TOWERS; }

}  // namespace skirmosim::card
