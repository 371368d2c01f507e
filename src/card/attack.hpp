#pragma once
// How a row attacks when its attack is more than a plain hit for CardDef.damage.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "card/spell_def.hpp"
#include "core/status.hpp"

namespace skirmosim::card {

struct ProjectileDef {
  std::int32_t speed = 0;
  std::int32_t radius = 0;
  bool operator==(const ProjectileDef&) const = default;
};

// A shot that flies out a fixed distance and hits every unit on its path.
struct RangeShotDef {
  std::int32_t range = 0;
  std::int32_t reach = 0;
  bool hits_air = false;
  bool hits_ground = false;
  bool only_enemies = false;
  std::optional<KnockbackDef> knockback;
  std::optional<std::int32_t> pingpong_ms;  // present when the shot comes back to the thrower
  bool check_collisions = false;
  std::int32_t start_extra = 0;
  std::int32_t random_delay_ms = 0;
  bool operator==(const RangeShotDef&) const = default;
};

// A different projectile for the unit's first attack.
struct CustomShotDef {
  std::int32_t speed = 0;
  std::int32_t damage = 0;
  std::int32_t radius = 0;
  bool hits_air = false;
  bool hits_ground = false;
  std::int32_t crown_pct = 0;
  bool operator==(const CustomShotDef&) const = default;
};

// Damage that steps up on one target; the first step is CardDef.damage.
struct VariableDamageDef {
  std::int32_t damage2 = 0;
  std::int32_t damage3 = 0;
  std::int32_t time1_ms = 0;
  std::int32_t time2_ms = 0;
  bool operator==(const VariableDamageDef&) const = default;
};

// A ranged hook attack.
struct SpecialDef {
  std::int32_t range = 0;
  std::int32_t min_range = 0;
  std::int32_t load_time_ms = 0;
  std::int32_t projectile_speed = 0;
  std::int32_t drag_margin = 0;
  bool operator==(const SpecialDef&) const = default;
};

struct SparkDef {
  std::int32_t count = 0;
  std::int32_t speed = 0;
  std::int32_t damage = 0;
  std::int32_t crown_pct = 0;
  std::int32_t range = 0;
  std::int32_t reach = 0;
  bool hits_air = false;
  bool hits_ground = false;
  bool only_enemies = false;
  bool operator==(const SparkDef&) const = default;
};

// A melee attack beside the ranged one.
struct AttackSelectDef {
  std::int32_t melee_range = 0;
  bool ground_only = false;
  std::int32_t melee_damage = 0;
  bool operator==(const AttackSelectDef&) const = default;
};

struct ChainHitDef {
  std::int32_t count = 0;
  std::int32_t radius = 0;
  bool operator==(const ChainHitDef&) const = default;
};

struct ComboStage {
  std::int32_t damage = 0;
  std::int32_t pushback = 0;
  bool pushback_all = false;
  bool operator==(const ComboStage&) const = default;
};

struct ComboDef {
  std::array<std::uint8_t, 8> order{};  // stage index of each attack; entries past len are 0
  std::uint8_t len = 0;
  std::array<ComboStage, 3> stages{};
  bool operator==(const ComboDef&) const = default;
};

struct RampLevel {
  std::uint8_t at = 0;
  std::optional<std::uint8_t> until;  // absent for the last step
  BuffApply buff;
  bool operator==(const RampLevel&) const = default;
};

struct RampDef {
  std::int32_t grace_ms = 0;
  std::vector<RampLevel> levels;
  bool operator==(const RampDef&) const = default;
};

void debug_text(debug::DebugText& t, const ProjectileDef& v);
void debug_text(debug::DebugText& t, const RangeShotDef& v);
void debug_text(debug::DebugText& t, const CustomShotDef& v);
void debug_text(debug::DebugText& t, const VariableDamageDef& v);
void debug_text(debug::DebugText& t, const SpecialDef& v);
void debug_text(debug::DebugText& t, const SparkDef& v);
void debug_text(debug::DebugText& t, const AttackSelectDef& v);
void debug_text(debug::DebugText& t, const ChainHitDef& v);
void debug_text(debug::DebugText& t, const ComboStage& v);
void debug_text(debug::DebugText& t, const ComboDef& v);
void debug_text(debug::DebugText& t, const RampLevel& v);
void debug_text(debug::DebugText& t, const RampDef& v);

}  // namespace skirmosim::card
