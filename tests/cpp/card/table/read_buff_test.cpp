/*
 * Checks how a buff row is read from JSON and how it is then converted into a status::BuffDef. The
 * first test sends the same inputs through a text reader and a tree reader and compares values and
 * error messages. The later tests build RawBuff values directly and call convert_opts, so they do
 * not depend on the reader. One goes through the refusals and their precedence, the other compares
 * whole converted definitions.
 */
#include "card/table/read_buff.hpp"

#include <gtest/gtest.h>

#include <string>

#include "../../read_support.hpp"
#include "card/table/raw_buff.hpp"

namespace read_buff_test {

namespace {

using namespace skirmosim;
using card::RawBuff;
using card::RawBuffDeathSpawn;
using read_support::both;
using read_support::nulls;
using read_support::text_error;
using read_support::tree_error;

// A row may be an object or an array whose positions follow the member order; a short array is
// accepted and the rest stays unset. The text reader's messages end in a line and column and the
// tree reader's do not, so the two expectations differ even when both refuse.
TEST(ReadBuff, MembersForms) {
  EXPECT_EQ(both<RawBuff>("{}"), RawBuff{});
  EXPECT_EQ(both<RawBuff>("[]"), RawBuff{});
  EXPECT_EQ(both<RawBuff>(R"(["Rage",135])"),
            (RawBuff{.name = "Rage", .speed_multiplier_raw = 135}));
  EXPECT_EQ(both<RawBuff>(R"({"name":"Z","immune_to_anti_magic":null,"attached_inherit_as":"Q"})"),
            RawBuff{.name = "Z"});
  // Null means no death spawn, while an empty object gives a death spawn with nothing set. The
  // difference matters later, because convert_opts accepts a row without a spawn but refuses a
  // spawn that names no unit.
  EXPECT_FALSE(both<RawBuff>(R"({"death_spawn":null})").death_spawn);
  EXPECT_EQ(both<RawBuff>(R"({"death_spawn":{}})").death_spawn, RawBuffDeathSpawn{});
  EXPECT_EQ(both<RawBuff>(R"({"death_spawn":["Bat",1,false,true,true,true]})").death_spawn,
            (RawBuffDeathSpawn{.character = "Bat",
                               .count = 1,
                               .is_enemy = false,
                               .deploy_delay = true,
                               .same_location = true,
                               .other_buff_death_spawn_allowed = true}));
  EXPECT_EQ(both<card::RawBuffList>("null"), std::nullopt);
  EXPECT_EQ(both<card::RawBuffList>("[]"), std::vector<RawBuff>{});

  // The row has 28 positions. Each null with its comma takes five characters, so 28 of them fill
  // columns 2 to 141 and the text reader stops at 142, where the 29th element starts. The death
  // spawn has six positions: its array opens at column 16 and the seventh null starts at 47. A
  // repeated name is seen only by the text reader, since the tree holds one value per key.
  const read_support::ErrCase cases[] = {
      {nulls(29), "trailing characters at line 1 column 142",
       "invalid length 29, expected fewer elements in array"},
      {R"({"death_spawn":[null,null,null,null,null,null,null]})",
       "trailing characters at line 1 column 47",
       "invalid length 7, expected fewer elements in array"},
      {R"({"name":"a","name":"a"})", "duplicate field `name` at line 1 column 18", "<ok>"},
      {R"({"damage_reduction":-2147483649})",
       "invalid value: integer `-2147483649`, expected i32 at line 1 column 31",
       "invalid value: integer `-2147483649`, expected i32"},
      {R"({"death_spawn":"Bat"})",
       "invalid type: string \"Bat\", expected struct RawBuffDeathSpawn at line 1 column 20",
       "invalid type: string \"Bat\", expected struct RawBuffDeathSpawn"},
      {"7", "invalid type: integer `7`, expected struct RawBuff at line 1 column 1",
       "invalid type: integer `7`, expected struct RawBuff"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text_error<RawBuff>(c.in), c.text) << c.in;
    EXPECT_EQ(tree_error<RawBuff>(c.in), c.tree) << c.in;
  }
  // Null is accepted for the list as a whole but not for one of its rows.
  EXPECT_EQ(text_error<card::RawBuffList>("[null]"),
            "invalid type: null, expected struct RawBuff at line 1 column 5");
  EXPECT_EQ(card::read_buff(skirmosim::json::Value(5)).error(),
            "invalid type: integer `5`, expected struct RawBuff");
}

// Folds the result into one string, so that accepted and refused rows fit the same table. The
// context "here" comes back as the prefix of the messages expected below.
std::string refusal(const RawBuff& b, bool marker = false, bool hero = false) {
  auto r = b.convert_opts("here", marker, hero);
  return r.ok() ? "ok" : r.error();
}

RawBuffDeathSpawn spawn(std::optional<std::string> unit, std::optional<std::int32_t> count,
                        std::optional<bool> allowed) {
  return {.character = std::move(unit), .count = count, .other_buff_death_spawn_allowed = allowed};
}

// Where a row breaks two rules, the expected text fixes which check comes first. A crown tower hit
// of -3 on Slow is both negative and without damage over time, and the missing damage over time is
// reported; on P, which has damage over time, the same -3 is reported as negative.
TEST(BuffConvert, RefusalsInCheckOrder) {
  const RawBuff slow{.name = "Slow", .speed_multiplier_raw = -30};
  // Has a damage rate and a positive pulse interval, which the conversion wants together: removing
  // the interval, or setting it to 0 or -1, gives the same refusal.
  const RawBuff poison{.name = "P", .damage_per_second = 60, .hit_frequency_ms = 1000};
  struct Case {
    RawBuff b;
    // With marker set, a row without multiplier, damage or heal passes, as the invisible Inv
    // shows. With hero set, the damage multiplier and the crown tower percentage are checked by
    // value instead of being refused outright.
    bool marker, hero;
    std::string want;
  };
  // Takes the row by value, so the edit works on a copy and slow and poison stay unchanged for the
  // next case.
  auto with = [](RawBuff b, auto edit) {
    edit(b);
    return b;
  };
  // Damage reduction passes at 0 and 100 but not at -100 or 101. Under hero a damage multiplier of
  // -100 passes while -5 and 0 do not. An over heal limit needs both a heal and a value over 100:
  // 99 with a heal fails, 150 with only a speed change fails, 150 with a heal passes. False for
  // unkillable counts as unset, but a damage multiplier of 0 counts as carried.
  const Case cases[] = {
      {with(slow, [](RawBuff& b) { b.damage_multiplier = 120; }), false, false,
       "here: buff Slow carries DamageMultiplier, which is not simulated"},
      {with(slow, [](RawBuff& b) { b.damage_multiplier = 0; }), false, false,
       "here: buff Slow carries DamageMultiplier, which is not simulated"},
      {with(slow, [](RawBuff& b) { b.unkillable = true; }), false, false,
       "here: buff Slow carries the UNKILLABLE tag, which is not simulated"},
      {with(slow, [](RawBuff& b) { b.unkillable = false; }), false, false, "ok"},
      {with(slow, [](RawBuff& b) { b.character_crown_tower_damage_percent = 50; }), false, false,
       "here: buff Slow carries CharacterCrownTowerDamagePercent, which is not simulated"},
      {with(slow, [](RawBuff& b) { b.damage_multiplier = -100; }), false, true, "ok"},
      {with(slow, [](RawBuff& b) { b.damage_multiplier = 0; }), false, true,
       "here: buff Slow: a DamageMultiplier below 1 or a negative "
       "CharacterCrownTowerDamagePercent; not simulated"},
      {with(slow, [](RawBuff& b) { b.damage_multiplier = -5; }), false, true,
       "here: buff Slow: a DamageMultiplier below 1 or a negative "
       "CharacterCrownTowerDamagePercent; not simulated"},
      {with(slow, [](RawBuff& b) { b.character_crown_tower_damage_percent = -1; }), false, true,
       "here: buff Slow: a DamageMultiplier below 1 or a negative "
       "CharacterCrownTowerDamagePercent; not simulated"},
      {with(slow, [](RawBuff& b) { b.damage_reduction = -100; }), false, false,
       "here: buff Slow carries DamageReduction -100, outside 1..=100; not simulated"},
      {with(slow, [](RawBuff& b) { b.damage_reduction = 101; }), false, false,
       "here: buff Slow carries DamageReduction 101, outside 1..=100; not simulated"},
      {with(slow, [](RawBuff& b) { b.damage_reduction = 0; }), false, false, "ok"},
      {RawBuff{.name = "Shield", .damage_reduction = 100}, false, false, "ok"},
      {with(slow, [](RawBuff& b) { b.death_spawn = spawn(std::nullopt, 1, true); }), false, false,
       "here: buff Slow: a death spawn with no DeathSpawn"},
      {with(slow, [](RawBuff& b) { b.death_spawn = spawn("", 1, true); }), false, false,
       "here: buff Slow: a death spawn with no DeathSpawn"},
      {with(slow, [](RawBuff& b) { b.death_spawn = spawn("Skeleton", 5, true); }), false, false,
       "here: buff Slow: a buff death spawn of 5 units (Skeleton) has no measured layout; not "
       "simulated"},
      {with(slow, [](RawBuff& b) { b.death_spawn = spawn("Skeleton", 1, std::nullopt); }), false,
       false,
       "here: buff Slow: without OtherBuffDeathSpawnAllowed the carrier's own death spawn would "
       "be suppressed; not simulated"},
      {RawBuff{.name = "H",
               .hit_frequency_ms = 1000,
               .heal_per_second = 10,
               .allowed_over_heal_pct = 99},
       false, false,
       "here: buff H carries AllowedOverHealPerc 99 on no heal over 100 %; not simulated"},
      {RawBuff{.name = "H", .speed_multiplier_raw = 120, .allowed_over_heal_pct = 150}, false,
       false, "here: buff H carries AllowedOverHealPerc 150 on no heal over 100 %; not simulated"},
      {RawBuff{.name = "H",
               .hit_frequency_ms = 1000,
               .heal_per_second = 10,
               .allowed_over_heal_pct = 150},
       false, false, "ok"},
      {with(poison, [](RawBuff& b) { b.crown_tower_damage_per_hit = 14; }), false, false, "ok"},
      {with(slow, [](RawBuff& b) { b.crown_tower_damage_per_hit = 14; }), false, false,
       "here: buff Slow carries CrownTowerDamagePerHit 14 but deals no damage over time; not "
       "simulated"},
      {with(poison, [](RawBuff& b) { b.crown_tower_damage_per_hit = -3; }), false, false,
       "here: buff P: CrownTowerDamagePerHit -3 is negative"},
      {with(slow, [](RawBuff& b) { b.crown_tower_damage_per_hit = -3; }), false, false,
       "here: buff Slow carries CrownTowerDamagePerHit -3 but deals no damage over time; not "
       "simulated"},
      {RawBuff{}, false, false,
       "here: buff  has no multiplier, damage or heal: its mechanic is not in the columns"},
      {RawBuff{.name = "Inv", .invisible = true}, false, false,
       "here: buff Inv has no multiplier, damage or heal: its mechanic is not in the columns"},
      {RawBuff{.name = "Inv", .invisible = true}, true, false, "ok"},
      {RawBuff{.name = "Push", .no_pushed_by_enemy = true}, false, false, "ok"},
      {with(poison, [](RawBuff& b) { b.hit_frequency_ms.reset(); }), false, false,
       "here: buff P pulses damage or healing with no HitFrequency"},
      {with(poison, [](RawBuff& b) { b.hit_frequency_ms = 0; }), false, false,
       "here: buff P pulses damage or healing with no HitFrequency"},
      {with(poison, [](RawBuff& b) { b.hit_frequency_ms = -1; }), false, false,
       "here: buff P pulses damage or healing with no HitFrequency"},
  };
  for (const auto& c : cases) EXPECT_EQ(refusal(c.b, c.marker, c.hero), c.want) << c.want;
}

TEST(BuffConvert, FillsTheDefinition) {
  // The marker flag is needed here, because an empty row is otherwise refused for having no
  // mechanic. Both percentages become 100 when the row leaves them out, so unset is not the same
  // as 0.
  auto r = RawBuff{}.convert_opts("x", true, false);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(*r, (status::BuffDef{.crown_pct = 100, .building_pct = 100}));

  // The values must also pass the checks above: damage and heal come with an interval of 500, the
  // over heal limit 173 accompanies a heal, and the reduction 65 lies within 1 to 100. The numbers
  // differ between members, which reveals crossed fields.
  RawBuff full{.name = "Full",
               .speed_multiplier_raw = -15,
               .hit_speed_multiplier_raw = 135,
               .spawn_speed_multiplier_raw = 200,
               .damage_per_second = 60,
               .hit_frequency_ms = 500,
               .heal_per_second = 5,
               .damage_reduction = 65,
               .damage_multiplier = -100,
               .crown_tower_damage_percent = 30,
               .no_effect_to_crown_towers = true,
               .building_damage_percent = 50,
               .enable_stacking = true,
               .attract_percentage = 40,
               .hit_tick_from_source = true,
               .controlled_by_parent = true,
               .death_spawn = RawBuffDeathSpawn{.character = "Bat",
                                                .is_enemy = true,
                                                .deploy_delay = false,
                                                .same_location = true,
                                                .other_buff_death_spawn_allowed = true},
               .ignore_buildings = true,
               .crown_tower_damage_per_hit = 14,
               .clone = true,
               .not_cloned = true,
               .invisible = true,
               .no_pushed_by_ally = true,
               .no_damage = true,
               .no_pushed_by_enemy = true,
               .unkillable = true,
               .character_crown_tower_damage_percent = 80,
               .allowed_over_heal_pct = 173};
  // Hero is set because the row carries a damage multiplier, the unkillable tag and a crown tower
  // percentage for characters, which are refused without it.
  r = full.convert_opts("x", false, true);
  ASSERT_TRUE(r.ok()) << r.error();
  // The spawn's count was left out of the row and becomes 1, and is_enemy arrives as
  // for_other_side. The name Bat is not part of the result: the unit is 0xFFFF at this stage.
  status::BuffDef want{.speed_pct = -15,
                       .hit_speed_pct = 135,
                       .spawn_speed_pct = 200,
                       .damage_per_second = 60,
                       .heal_per_second = 5,
                       .hit_frequency_ms = 500,
                       .crown_pct = 30,
                       .building_pct = 50,
                       .no_effect_to_crown_towers = true,
                       .enable_stacking = true,
                       .attract_pct = 40,
                       .hit_tick_from_source = true,
                       .controlled_by_parent = true,
                       .death_spawn = status::BuffDeathSpawn{.unit = 0xFFFF,
                                                             .count = 1,
                                                             .for_other_side = true,
                                                             .deploy_delay = false,
                                                             .same_location = true},
                       .ignore_buildings = true,
                       .crown_hit = 14,
                       .clone_hold = true,
                       .not_cloned = true,
                       .invisible = true,
                       .no_pushed_by_ally = true,
                       .no_pushed_by_enemy = true,
                       .no_damage = true,
                       .damage_reduction = 65,
                       .damage_pct = -100,
                       .unkillable = true,
                       .char_crown_pct = 80,
                       .over_heal_pct = 173};
  EXPECT_EQ(*r, want);
}

}  // namespace

}  // namespace read_buff_test
