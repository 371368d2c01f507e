#pragma once
// What a unit does for itself or its side besides attacking: hiding, reflecting, parrying,
// enchanting friends, an idle buff, and elixir.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "card/spell_def.hpp"
#include "core/status.hpp"

namespace skirmosim::card {

struct HideDef {
  std::int32_t hide_time_ms = 0;
  std::int32_t up_time_ms = 0;
  bool operator==(const HideDef&) const = default;
};

struct ReflectDef {
  std::int32_t damage = 0;
  std::optional<std::int32_t> crown_tower_damage;
  std::int32_t radius = 0;
  std::optional<BuffApply> buff;
  bool operator==(const ReflectDef&) const = default;
};

struct ParryDef {
  std::int32_t cooldown_ms = 0;
  bool ready_at_deploy = false;
  std::int32_t taken_pct = 0;
  std::int32_t reflect_pct = 0;
  std::int32_t self_lock_ms = 0;
  BuffApply stun;
  std::array<std::int32_t, 4> delays_ms{};  // only the first group_len are used
  std::uint8_t group_len = 0;
  std::uint8_t stun_at = 0;
  std::uint8_t reflect_at = 0;
  bool operator==(const ParryDef&) const = default;
};

struct EnchantDef {
  std::int32_t first_ms = 0;
  std::int32_t cooldown_ms = 0;
  std::uint8_t max_targets = 0;
  std::int32_t pick_radius = 0;
  std::int32_t buff_radius = 0;
  std::int32_t buff_delay_ms = 0;
  std::int32_t bolt_speed = 0;
  std::uint8_t period = 0;
  std::int32_t added = 0;
  std::int32_t added_crown = 0;
  std::int32_t finish_ms = 0;
  // Per attacker name, a multiplier in thousandths of the added damage.
  std::vector<std::pair<std::string, std::int32_t>> multipliers;
  // Filled by the loader: (row, own-hit multiplier, released-projectile multiplier).
  std::vector<std::tuple<std::uint16_t, std::int32_t, std::int32_t>> per_attacker;
  std::vector<std::string> excluded_units;
  std::vector<std::uint16_t> excluded;  // ascending rows, filled by the loader
  bool operator==(const EnchantDef&) const = default;
};

struct IdleBuffDef {
  std::optional<std::uint16_t> own;  // buff row
  std::int32_t idle_ms = 0;
  std::int32_t area_every_ms = 0;
  bool operator==(const IdleBuffDef&) const = default;
};

struct ManaDef {
  std::optional<std::pair<std::int32_t, std::int32_t>> collect;  // (amount, time to collect, ms)
  std::int32_t on_death = 0;
  std::int32_t on_death_for_opponent = 0;
  bool operator==(const ManaDef&) const = default;
};

void debug_text(debug::DebugText& t, const HideDef& v);
void debug_text(debug::DebugText& t, const ReflectDef& v);
void debug_text(debug::DebugText& t, const ParryDef& v);
void debug_text(debug::DebugText& t, const EnchantDef& v);
void debug_text(debug::DebugText& t, const IdleBuffDef& v);
void debug_text(debug::DebugText& t, const ManaDef& v);

}  // namespace skirmosim::card
