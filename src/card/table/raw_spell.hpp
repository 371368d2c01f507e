#pragma once
// The spell block of a spell card's row.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "card/table/raw_area.hpp"
#include "card/table/raw_projectile.hpp"

namespace skirmosim::card {

// The unit a spell puts down.
struct RawSummon {
  std::optional<std::string> character;
  std::optional<std::int32_t> count;

  bool operator==(const RawSummon&) const = default;
};

// One form of a card whose played form depends on the elixir available.
struct RawVariantOption {
  std::optional<std::int32_t> trigger_milli;  // thousandths of an elixir
  std::optional<std::int32_t> precast_pending_ms;
  std::optional<std::string> card;

  bool operator==(const RawVariantOption&) const = default;
};

struct RawVariant {
  std::vector<RawVariantOption> options;
  std::optional<bool> use_projected_time_summon;
  std::optional<bool> mirror_uses_root_spell;

  bool operator==(const RawVariant&) const = default;
};

struct RawSpell {
  std::optional<RawSpellProjectile> first_projectile;
  std::optional<RawAreaEffect> area_effect_object;
  std::optional<bool> spell_as_deploy;
  std::optional<bool> can_place_on_buildings;
  std::optional<bool> can_deploy_on_enemy_side;
  std::optional<std::int32_t> projectile_waves;
  std::optional<std::int32_t> projectile_wave_interval_ms;
  std::optional<std::int32_t> duration_seconds;
  std::optional<std::int32_t> radius_milli;
  std::optional<std::int32_t> multiple_projectiles;
  std::optional<RawSummon> summon;
  std::optional<bool> mirror;
  std::optional<RawVariant> variant;

  bool operator==(const RawSpell&) const = default;
};

}  // namespace skirmosim::card
