/*
 * Reads the buff table through the slots that name its rows, and empties slots by row. A slot
 * stores its row plus one, so lookups go through slot_def and removals compare against the row
 * plus one. The rest writes buff records as debug text.
 */
#include "core/status.hpp"

#include <algorithm>

#include "core/debug.hpp"

namespace skirmosim::status {

// Columns left out of the test do not count: a row that sets only invisible or enable_stacking is
// still inert.
bool BuffDef::is_inert() const {
  return speed_pct == 0 && hit_speed_pct == 0 && spawn_speed_pct == 0 && damage_per_second == 0 &&
         heal_per_second == 0 && attract_pct == 0 && damage_reduction == 0 && damage_pct == 0 &&
         !death_spawn.has_value() && !unkillable && !no_pushed_by_ally && !no_pushed_by_enemy &&
         !no_damage;
}

// Buffs do not add up; only the strongest of each direction counts. Speeds of 135 and 120 with
// slowdowns of -30 and -15 give 135 * 70 = 9450. A positive percent under 100 changes nothing,
// since up starts at 100.
std::uint64_t speed_product(std::span<const BuffDef> table, std::span<const BuffSlot> slots,
                            std::int32_t BuffDef::*pct) {
  std::int64_t up = 100;
  std::int64_t slow = 0;
  for (const BuffSlot& s : slots) {
    const BuffDef* def = slot_def(table, s);
    if (def == nullptr) continue;
    const std::int32_t v = def->*pct;
    if (v > 0) up = std::max<std::int64_t>(up, v);
    if (v < 0) slow = std::max<std::int64_t>(slow, fixed::neg(v));
  }
  // A slowdown of 100 or more leaves a share of 0, so the product is 0 however strong the
  // speed-up. The clamp also keeps the value non-negative for the unsigned cast.
  const std::int64_t share = std::clamp<std::int64_t>(100 - slow, 0, 100);
  return static_cast<std::uint64_t>(up) * static_cast<std::uint64_t>(share);
}

void clear_buff_rows(std::vector<BuffSlot>& buffs, std::size_t index,
                     std::span<const std::uint16_t> rows) {
  // Goes through all four slots, so a buff held in several of them is removed from each. An index
  // past the column faults in slots_of.
  for (BuffSlot& s : slots_of(buffs, index)) {
    if (s.id == 0) continue;
    for (std::uint16_t r : rows) {
      // Added in 32 bits: row 0xFFFF gives 65536, which no 16-bit id equals, where a 16-bit sum
      // would wrap to the empty id 0.
      if (s.id == fixed::add(std::int32_t{r}, std::int32_t{1})) {
        s.clear();
        break;
      }
    }
  }
}

void debug_text(debug::DebugText& t, const BuffDeathSpawn& v) {
  t.record("BuffDeathSpawn")
      .field("unit", v.unit)
      .field("count", v.count)
      .field("for_other_side", v.for_other_side)
      .field("deploy_delay", v.deploy_delay)
      .field("same_location", v.same_location);
}

// Lists the columns by hand in the order BuffDef declares them; a new column shows up in the text
// only once it is added here too.
void debug_text(debug::DebugText& t, const BuffDef& v) {
  t.record("BuffDef")
      .field("speed_pct", v.speed_pct)
      .field("hit_speed_pct", v.hit_speed_pct)
      .field("spawn_speed_pct", v.spawn_speed_pct)
      .field("damage_per_second", v.damage_per_second)
      .field("heal_per_second", v.heal_per_second)
      .field("hit_frequency_ms", v.hit_frequency_ms)
      .field("crown_pct", v.crown_pct)
      .field("building_pct", v.building_pct)
      .field("no_effect_to_crown_towers", v.no_effect_to_crown_towers)
      .field("enable_stacking", v.enable_stacking)
      .field("attract_pct", v.attract_pct)
      .field("hit_tick_from_source", v.hit_tick_from_source)
      .field("controlled_by_parent", v.controlled_by_parent)
      .field("death_spawn", v.death_spawn)
      .field("ignore_buildings", v.ignore_buildings)
      .field("crown_hit", v.crown_hit)
      .field("clone_hold", v.clone_hold)
      .field("not_cloned", v.not_cloned)
      .field("invisible", v.invisible)
      .field("no_pushed_by_ally", v.no_pushed_by_ally)
      .field("no_pushed_by_enemy", v.no_pushed_by_enemy)
      .field("no_damage", v.no_damage)
      .field("damage_reduction", v.damage_reduction)
      .field("damage_pct", v.damage_pct)
      .field("unkillable", v.unkillable)
      .field("char_crown_pct", v.char_crown_pct)
      .field("over_heal_pct", v.over_heal_pct);
}

void debug_text(debug::DebugText& t, const BuffApply& v) {
  t.record("BuffApply").field("buff", v.buff).field("time_ms", v.time_ms);
}

}  // namespace skirmosim::status
