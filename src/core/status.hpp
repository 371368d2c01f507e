#pragma once
// Buff records: the catalogue's buff rows, the requests that carry a buff to a unit, and the four
// buff slots each unit has.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/fault.hpp"
#include "core/fixed.hpp"
#include "core/lib.hpp"

namespace skirmosim::debug {
class DebugText;
}

namespace skirmosim::status {

inline constexpr std::size_t BUFF_SLOTS = 4;  // buff slots per entity

// The units a buff's carrier releases when it dies.
struct BuffDeathSpawn {
  std::uint16_t unit = 0xFFFF;  // catalogue row; 0xFFFF until the loader resolves it
  std::int32_t count = 0;
  bool for_other_side = false;
  bool deploy_delay = false;
  bool same_location = false;
  friend bool operator==(const BuffDeathSpawn&, const BuffDeathSpawn&) = default;
};

// One row of the catalogue's buff table. Percent speeds: positive = percent of normal, negative
// = a slowdown by that many percent, 0 = no effect.
struct BuffDef {
  std::int32_t speed_pct = 0;
  std::int32_t hit_speed_pct = 0;
  std::int32_t spawn_speed_pct = 0;
  std::int32_t damage_per_second = 0;
  std::int32_t heal_per_second = 0;
  std::int32_t hit_frequency_ms = 0;
  std::int32_t crown_pct = 0;
  std::int32_t building_pct = 0;
  bool no_effect_to_crown_towers = false;
  bool enable_stacking = false;
  std::int32_t attract_pct = 0;
  bool hit_tick_from_source = false;
  bool controlled_by_parent = false;
  std::optional<BuffDeathSpawn> death_spawn;
  bool ignore_buildings = false;
  std::int32_t crown_hit = 0;
  bool clone_hold = false;
  bool not_cloned = false;
  bool invisible = false;
  bool no_pushed_by_ally = false;
  bool no_pushed_by_enemy = false;
  bool no_damage = false;
  std::int32_t damage_reduction = 0;
  std::int32_t damage_pct = 0;
  bool unkillable = false;
  std::int32_t char_crown_pct = 0;
  std::int32_t over_heal_pct = 0;

  // True when the row changes none of the effects the engine models through these columns.
  bool is_inert() const;

  friend bool operator==(const BuffDef&, const BuffDef&) = default;
};

// A buff to apply: its 0-based buff row and duration.
struct BuffApply {
  std::uint16_t buff = 0;
  std::int32_t time_ms = 0;
  friend bool operator==(const BuffApply&, const BuffApply&) = default;
};

// A buff on its way to one unit, applied when the effect buffer drains.
struct BuffHit {
  EntityId target;
  std::uint16_t buff = 0;  // 0-based buff row
  std::int32_t time_ms = 0;
  std::int32_t pulse_amount = 0;
  std::optional<std::int32_t> first_pulse_ms;
  std::optional<Vec2> source;
  std::int32_t src_level = 0;
  bool before_damage = false;
  std::int32_t crown_amount = 0;
  bool reach_hidden = false;
  friend bool operator==(const BuffHit&, const BuffHit&) = default;
};

// One live buff on a unit. id is the buff row plus one; 0 marks an empty slot, whose other
// fields are then all zero, none or false.
struct BuffSlot {
  std::uint16_t id = 0;
  std::int32_t ms = 0;
  std::int32_t pulse_ms = 0;
  std::int32_t pulse_amount = 0;
  std::optional<Vec2> source;
  std::int32_t src_level = 0;
  std::int32_t crown_amount = 0;
  bool reach_hidden = false;

  bool empty() const { return id == 0; }
  void clear() { *this = BuffSlot{}; }
  friend bool operator==(const BuffSlot&, const BuffSlot&) = default;
};

// The buff row a slot names, or null for an empty slot or an id beyond the table.
inline const BuffDef* slot_def(std::span<const BuffDef> table, const BuffSlot& s) {
  if (s.id == 0 || s.id > table.size()) return nullptr;
  return &table[s.id - 1];
}

// The four slots of entity row `index` in the `buffs` column; a short column is a fault.
inline std::span<BuffSlot, BUFF_SLOTS> slots_of(std::vector<BuffSlot>& buffs, std::size_t index) {
  require(index < buffs.size() / BUFF_SLOTS, "buff slots of a row beyond the buffs column");
  return std::span<BuffSlot, BUFF_SLOTS>(buffs.data() + BUFF_SLOTS * index, BUFF_SLOTS);
}
inline std::span<const BuffSlot, BUFF_SLOTS> slots_of(const std::vector<BuffSlot>& buffs,
                                                      std::size_t index) {
  require(index < buffs.size() / BUFF_SLOTS, "buff slots of a row beyond the buffs column");
  return std::span<const BuffSlot, BUFF_SLOTS>(buffs.data() + BUFF_SLOTS * index, BUFF_SLOTS);
}

// Whether all four slots are empty, as they are for most units most ticks: one joined test.
inline bool all_empty(std::span<const BuffSlot, BUFF_SLOTS> slots) {
  static_assert(BUFF_SLOTS == 4);
  return (slots[0].id | slots[1].id | slots[2].id | slots[3].id) == 0;
}

// The strongest speed-up (at least 100) times the remaining share after the strongest slowdown
// (clamped to 0..100): 10000 is normal speed, below 100 is a standstill. `pct` picks the field
// (speed_pct or hit_speed_pct). Slots that name no row are skipped.
std::uint64_t speed_product(std::span<const BuffDef> table, std::span<const BuffSlot> slots,
                            std::int32_t BuffDef::*pct);

// Empties every slot of row `index` whose id is one of `rows` plus one (0-based buff rows).
void clear_buff_rows(std::vector<BuffSlot>& buffs, std::size_t index,
                     std::span<const std::uint16_t> rows);

// Empties the slots of row `index` that hold one of the ramp levels' buffs. Levels are any
// records with a `buff` member that is a BuffApply (the card's ramp steps).
template <class Levels>
void ramp_clear(std::vector<BuffSlot>& buffs, std::size_t index, const Levels& levels) {
  for (BuffSlot& s : slots_of(buffs, index)) {
    if (s.id == 0) continue;
    for (const auto& level : levels) {
      if (s.id == fixed::add(std::int32_t{level.buff.buff}, std::int32_t{1})) {
        s.clear();
        break;
      }
    }
  }
}

void debug_text(debug::DebugText& t, const BuffDeathSpawn& v);
void debug_text(debug::DebugText& t, const BuffDef& v);
void debug_text(debug::DebugText& t, const BuffApply& v);

}  // namespace skirmosim::status

namespace skirmosim {
using status::BuffApply;
using status::BuffDeathSpawn;
using status::BuffDef;
using status::BuffHit;
using status::BuffSlot;
}  // namespace skirmosim
