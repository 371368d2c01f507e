/*
 * Checks how buff definitions are judged inert, how a row of buff slots folds into one speed
 * factor, how chosen buffs are cleared from a row, and how these records print. The slot tests
 * share one numbering rule: a slot's id is the buff's table index plus one, and id 0 means empty.
 * Slots lie flat in memory, four to a row, so row 1 starts at slot 4. Each test builds its own
 * data, so they can run in any order.
 */
#include "core/status.hpp"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "card/attack.hpp"
#include "core/debug.hpp"

namespace status_test {

using namespace skirmosim;
using debug::debug_string;

namespace {

TEST(BuffDef, IsInert) {
  struct Case {
    const char* what;
    void (*edit)(BuffDef&);
    bool inert;
  };
  // Four fields leave a definition inert when set alone: invisible, crown_pct, hit_frequency_ms
  // and clone_hold. The later cases each set one field that must count as an effect, even at a
  // value as small as 1.
  const Case cases[] = {
      {"all zero", [](BuffDef&) {}, true},
      {"invisible only", [](BuffDef& b) { b.invisible = true; }, true},
      {"crown_pct only", [](BuffDef& b) { b.crown_pct = 40; }, true},
      {"hit_frequency_ms only", [](BuffDef& b) { b.hit_frequency_ms = 1000; }, true},
      {"clone_hold only", [](BuffDef& b) { b.clone_hold = true; }, true},
      {"damage_pct 100", [](BuffDef& b) { b.damage_pct = 100; }, false},
      {"no_pushed_by_ally", [](BuffDef& b) { b.no_pushed_by_ally = true; }, false},
      {"no_pushed_by_enemy", [](BuffDef& b) { b.no_pushed_by_enemy = true; }, false},
      {"speed", [](BuffDef& b) { b.speed_pct = -35; }, false},
      {"hit speed", [](BuffDef& b) { b.hit_speed_pct = 135; }, false},
      {"spawn speed", [](BuffDef& b) { b.spawn_speed_pct = 50; }, false},
      {"damage over time", [](BuffDef& b) { b.damage_per_second = 1; }, false},
      {"heal over time", [](BuffDef& b) { b.heal_per_second = 1; }, false},
      {"attract", [](BuffDef& b) { b.attract_pct = 1; }, false},
      {"damage reduction", [](BuffDef& b) { b.damage_reduction = 30; }, false},
      {"death spawn", [](BuffDef& b) { b.death_spawn = BuffDeathSpawn{}; }, false},
      {"unkillable", [](BuffDef& b) { b.unkillable = true; }, false},
      {"no damage", [](BuffDef& b) { b.no_damage = true; }, false},
  };
  for (const Case& c : cases) {
    // A fresh definition for each case keeps one edit from leaking into the next.
    BuffDef b;
    c.edit(b);
    EXPECT_EQ(b.is_inert(), c.inert) << c.what;
  }
}

TEST(BuffSlots, SpeedProduct) {
  std::vector<BuffDef> table(4);
  table[0].speed_pct = 135;
  table[1].speed_pct = 120;
  table[2].speed_pct = -35;
  table[3].speed_pct = -120;
  struct Case {
    std::array<std::uint16_t, 4> ids;
    std::uint64_t want;
  };
  // The product is scaled so that 10000 means unchanged speed. A positive percentage is the factor
  // itself and a negative one is taken off 100, so ids 1 and 3 give 135 * 65 = 8775. A result
  // below zero, as with -120, stops at 0. Empty slots and ids past the table's four entries leave
  // the product alone.
  const Case cases[] = {
      {{1, 2, 0, 0}, 13500},                         // 135 %
      {{1, 3, 0, 0}, 8775},                          // 135 % then 65 %
      {{4, 0, 0, 0}, 0},                             // -120 alone: standstill
      {{0, 0, 0, 0}, 10000}, {{9, 0, 0, 0}, 10000},  // beyond the table
  };
  for (const Case& c : cases) {
    std::array<BuffSlot, 4> slots{};
    for (int k = 0; k < 4; ++k) slots[k].id = c.ids[k];
    EXPECT_EQ(status::speed_product(table, slots, &BuffDef::speed_pct), c.want);
  }
  std::vector<BuffDef> extreme(1);
  // The lowest 32-bit value is not clamped to a standstill as -120 is; it must raise Fault.
  extreme[0].speed_pct = std::numeric_limits<std::int32_t>::min();
  std::array<BuffSlot, 4> one{};
  one[0].id = 1;
  EXPECT_THROW(status::speed_product(extreme, one, &BuffDef::speed_pct), Fault);
}

// Holds nothing but a buff member, which shows that ramp_clear needs no more than that from a
// level type.
struct Level {
  BuffApply buff;
};

TEST(BuffSlots, RampClearAndRowClear) {
  std::vector<BuffSlot> buffs(8);
  const std::uint16_t ids[] = {5, 10, 6, 0, 10, 5, 1, 2};
  for (int k = 0; k < 8; ++k) {
    buffs[k].id = ids[k];
    if (ids[k]) buffs[k].ms = 100;
    // Set on the empty slot too, and nonzero so that the whole-slot comparison below can tell
    // whether clearing resets the source.
    buffs[k].source = Vec2{1, 2};
  }
  // Levels name buffs by table index, so 4 and 9 match slot ids 5 and 10. Id 6 in slot 2 guards
  // against an off-by-one match.
  const std::vector<Level> levels{{BuffApply{4, 1000}}, {BuffApply{9, 2000}}};
  status::ramp_clear(buffs, 0, levels);
  EXPECT_TRUE(buffs[0].empty());
  EXPECT_TRUE(buffs[1].empty());
  EXPECT_EQ(buffs[0], BuffSlot{});  // every field cleared, source none
  EXPECT_EQ(buffs[2].id, 6);
  EXPECT_EQ(buffs[4].id, 10);  // row 1 untouched
  // Eight slots make rows 0 and 1 only, so row 2 is out of range.
  EXPECT_THROW(status::ramp_clear(buffs, 2, levels), Fault);

  // These are buff table indexes, not slot rows: index 0 matches id 1, which sits in slot 6 of
  // slot row 1. Id 2 beside it must survive.
  const std::uint16_t rows[] = {0};
  status::clear_buff_rows(buffs, 1, rows);
  EXPECT_EQ(buffs[6].id, 0);
  EXPECT_EQ(buffs[7].id, 2);
}

// Runs the same clearing with the card's own level type in place of the local one; ids 5 and 10
// go, and 7 stays.
TEST(BuffSlots, RampClearTakesTheCardsRampLevels) {
  std::vector<BuffSlot> buffs(4);
  buffs[0].id = 5;
  buffs[1].id = 10;
  buffs[2].id = 7;
  std::vector<card::RampLevel> levels(2);
  levels[0].buff = BuffApply{4, 500};
  levels[1].buff = BuffApply{9, 500};
  status::ramp_clear(buffs, 0, levels);
  EXPECT_EQ(buffs[0].id, 0);
  EXPECT_EQ(buffs[1].id, 0);
  EXPECT_EQ(buffs[2].id, 7);
}

TEST(BuffRecords, DebugText) {
  BuffDef b;
  b.speed_pct = -35;
  b.invisible = true;
  const std::string plain = debug_string(b);
  // The whole string is compared, so adding, renaming or reordering a printed field means updating
  // this text.
  EXPECT_EQ(plain,
            "BuffDef { speed_pct: -35, hit_speed_pct: 0, spawn_speed_pct: 0, damage_per_second: 0, "
            "heal_per_second: 0, hit_frequency_ms: 0, crown_pct: 0, building_pct: 0, "
            "no_effect_to_crown_towers: false, enable_stacking: false, attract_pct: 0, "
            "hit_tick_from_source: false, controlled_by_parent: false, death_spawn: None, "
            "ignore_buildings: false, crown_hit: 0, clone_hold: false, not_cloned: false, "
            "invisible: true, no_pushed_by_ally: false, no_pushed_by_enemy: false, "
            "no_damage: false, damage_reduction: 0, damage_pct: 0, unkillable: false, "
            "char_crown_pct: 0, over_heal_pct: 0 }");
  b.death_spawn = BuffDeathSpawn{0xFFFF, 1, true, false, true};
  // Searching through to ignore_buildings pins both the nested text and its place in the record.
  // An optional that holds a value prints inside Some, and the unit prints in decimal, 0xFFFF as
  // 65535.
  EXPECT_NE(debug_string(b).find("death_spawn: Some(BuffDeathSpawn { unit: 65535, count: 1, "
                                 "for_other_side: true, deploy_delay: false, "
                                 "same_location: true }), ignore_buildings"),
            std::string::npos);

  // The buff number prints as the stored index, 2, without the plus one used by slot ids.
  std::array<std::optional<BuffApply>, 3> kill_heal{BuffApply{2, 500}, std::nullopt, std::nullopt};
  EXPECT_EQ(debug_string(kill_heal), "[Some(BuffApply { buff: 2, time_ms: 500 }), None, None]");
  EXPECT_EQ(debug_string(std::vector<BuffDef>{}), "[]");
}

}  // namespace

}  // namespace status_test
