/*
 * Pins how the optional blocks of a card row are read from JSON, both inside a row and on their
 * own. The row helpers wrap members into a minimal troop row, and block_error merges the text and
 * tree errors of a block so that tables can hold one expected message per input. Most blocks
 * accept missing members and short arrays, but ramp and combo insist on some of theirs, and dash
 * tells a missing speed from a null one. Expectations that call text_error directly also fix the
 * column of the error, so changing their input shifts the number.
 */
#include <gtest/gtest.h>

#include <string>

#include "../../read_support.hpp"
#include "card/table/read_card.hpp"

namespace read_blocks_test {

namespace {

using namespace skirmosim;
using namespace skirmosim::card;
using read_support::both;
using read_support::from_tree;
using read_support::text_error;
using read_support::tree_error;

// A card row holding `members` beside its name and kind.
std::string row(std::string_view members) {
  // The fixed part ends in a comma, so members must hold at least one member or the row is not
  // valid JSON. That part is 27 characters long, and error columns in a row count from its start.
  return R"({"name":"U","kind":"troop",)" + std::string(members) + "}";
}
RawCard read_row(std::string_view members) { return both<RawCard>(row(members)); }

// Errors of a block read alone, the same from the text (its position dropped) and the tree.
template <class T>
std::string block_error(std::string_view text) {
  // Only the text error carries a position, so it is cut off to leave two strings that can be
  // equal.
  std::string t = text_error<T>(text);
  if (auto at = t.find(" at line "); at != std::string::npos) t.resize(at);
  std::string tr = tree_error<T>(text);
  // Differing errors come back joined under their labels, so a table can expect the difference
  // itself.
  if (tr != t) return "text: " + t + " / tree: " + tr;
  return t;
}

// Compares three ways to write a block on a card: null means no block, an empty object means a
// block with default members, and any plain value is an error.
TEST(ReadBlocks, HoldersTakeNullAsNoBlock) {
  // The right side needs some member to form a valid row, so it uses a null hitpoints, which
  // likewise leaves nothing set.
  EXPECT_EQ(read_row(R"("spawner":null,"dash":null,"ramp":null,"enchant_friends":null)"),
            read_row(R"("hitpoints":null)"));
  RawCard r = read_row(R"("spawner":{},"transform_at_hp":{},"parry":{},"attack_select":{})");
  EXPECT_EQ(r.spawner, RawSpawner{});
  EXPECT_EQ(r.transform_at_hp, RawTransform{});
  EXPECT_EQ(r.parry, RawParry{});
  EXPECT_EQ(r.attack_select, RawAttackSelect{});
  EXPECT_FALSE(r.charge);

  // A block that is no object or array names its record, whatever holds it.
  const std::pair<std::string, std::string> wrong[] = {
      {R"("spawner":"x")", "struct RawSpawner"},
      {R"("charge":5)", "struct RawCharge"},
      {R"("idle_buff":true)", "struct RawIdleBuff"},
      {R"("combo":1.5)", "struct RawCombo"},
      {R"("enchant_friends":"e")", "struct RawEnchantFriends"},
  };
  // Only the end of the message is checked, because the part before it changes with the value
  // given, such as a string, an integer or a boolean.
  for (const auto& [m, what] : wrong) {
    std::string e = tree_error<RawCard>(row(m));
    EXPECT_NE(e.find("expected " + what), std::string::npos) << m << " -> " << e;
  }
}

// Covers the blocks that bring further units into play, with their array order, skipped members
// and number limits.
TEST(ReadBlocks, SpawnerBlocks) {
  EXPECT_EQ(both<RawSpawner>(R"(["Skeleton",4])"),
            (RawSpawner{.character = "Skeleton", .number = 4}));
  EXPECT_EQ(both<RawSpawner>(R"({"number":2,"comment":{"any":[1,2,{"x":null}]}})"),
            (RawSpawner{.number = 2}));
  EXPECT_EQ(both<RawSpawner>(R"({"radius_milli":-1})"), (RawSpawner{.radius_milli = -1}));
  // The row's fixed part takes 27 characters, and the second "number" key ends 30 characters
  // later, which gives column 57. The position is where the repeated key ends, before its value is
  // read.
  EXPECT_EQ(text_error<RawCard>(row(R"("spawner":{"number":1,"number":2})")),
            "duplicate field `number` at line 1 column 57");
  EXPECT_EQ(block_error<RawSpawner>(R"({"radius_milli":2147483648})"),
            "invalid value: integer `2147483648`, expected i32");
  // Ten elements are more than the record has members. The nulls themselves are acceptable, so the
  // surplus is what each reader reports, in its own words.
  EXPECT_EQ(
      block_error<RawSpawner>(R"([null,null,null,null,null,null,null,null,null,null])"),
      "text: trailing characters / tree: invalid length 10, expected fewer elements in array");

  // Left out, pause_tags becomes an empty list, but null is not taken as a way to write that.
  EXPECT_EQ(both<RawIntervalSpawner>("{}").pause_tags, std::vector<std::string>{});
  EXPECT_EQ(block_error<RawIntervalSpawner>(R"({"pause_tags":null})"),
            "invalid type: null, expected a sequence");

  EXPECT_EQ(read_row(R"("summon_members":[])").summon_members, std::vector<RawSummonMember>{});
  // A card may set a block to null, but a list of blocks may not contain one: the valid first
  // member does not save the list.
  EXPECT_EQ(tree_error<RawCard>(row(R"("summon_members":[{"character":"A"},null])")),
            "invalid type: null, expected struct RawSummonMember");
  EXPECT_EQ(both<RawSecondSummon>(R"(["SpearGoblin",3])"),
            (RawSecondSummon{.character = "SpearGoblin", .count = 3}));
  EXPECT_EQ(both<RawSpawnPathfind>(R"({"speed":650})"), (RawSpawnPathfind{.speed = 650}));
  EXPECT_EQ(both<RawDeathSpawn>(R"(["Golemite",2,1500])"),
            (RawDeathSpawn{.character = "Golemite", .count = 2, .radius_milli = 1500}));
}

// Covers transform, mana, idle buff and life state, mainly the difference between empty, null and
// missing.
TEST(ReadBlocks, LifecycleBlocks) {
  RawTransform t = both<RawTransform>(R"({"group_delays_ms":[],"noop_spawns":null})");
  EXPECT_EQ(t.group_delays_ms, std::vector<std::int32_t>{});
  EXPECT_FALSE(t.noop_spawns);
  EXPECT_EQ(block_error<RawTransform>(R"({"group_delays_ms":[0,null]})"),
            "invalid type: null, expected i32");
  // Fractions are not rounded: 0.5 fails the whole list.
  EXPECT_EQ(block_error<RawTransform>(R"({"group_delays_ms":[0.5]})"),
            "invalid type: floating point `0.5`, expected i32");
  EXPECT_EQ(both<RawMana>(R"({"on_death_for_opponent":1000})").on_death_for_opponent, 1000);

  // A null area leaves the block without one, while an empty object gives it an area with default
  // members.
  EXPECT_FALSE(both<RawIdleBuff>(R"({"area":null})").area);
  EXPECT_EQ(both<RawIdleBuff>(R"({"area":{}})").area, RawIdleArea{});

  // One expected value serves both forms. The array must list its values in the order the members
  // are declared, as this initializer does, while the object below names them in another order and
  // gives the same record.
  RawLifeState ls{.action_delay_ms = 1000,
                  .spawn_interval_ms = 2200,
                  .character = "SpearGoblin_Dummy",
                  .number = 1,
                  .offset_milli = 1200,
                  .offset_angle_deg = 20,
                  .object_filter = "DefaultCharacterTargets"};
  EXPECT_EQ(both<RawLifeState>(R"([1000,2200,"SpearGoblin_Dummy",1,1200,20,
                                   "DefaultCharacterTargets"])"),
            ls);
  EXPECT_EQ(both<RawLifeState>(R"({"object_filter":"DefaultCharacterTargets","number":1,
      "offset_angle_deg":20,"character":"SpearGoblin_Dummy","offset_milli":1200,
      "spawn_interval_ms":2200,"action_delay_ms":1000})"),
            ls);
  // Three elements fill the first three members, and the remaining four keep their defaults.
  EXPECT_EQ(both<RawLifeState>(R"([1000,2200,"S"])"),
            (RawLifeState{.action_delay_ms = 1000, .spawn_interval_ms = 2200, .character = "S"}));
}

// Covers a block made of nested records, where a null is refused in places that accept a missing
// member.
TEST(ReadBlocks, EnchantBlocks) {
  EXPECT_EQ(both<RawEnchantFriends>("{}"), RawEnchantFriends{});
  EXPECT_EQ(both<RawEnchantFriends>(R"([{"cooldown_ms":3000},{"speed":600}])"),
            (RawEnchantFriends{.collect = {.cooldown_ms = 3000}, .projectile = {.speed = 600}}));
  // Every level is an array here. In the third element, the enchant part, 3, 86, 86 and 5000 take
  // the first four places and the multipliers the fifth. The last element fills classes.
  RawEnchantFriends full = both<RawEnchantFriends>(R"([[1000],[600],[3,86,86,5000,[["V",500]]],
      ["PhoenixEgg"],["B","A"]])");
  // Multipliers are name and number pairs held in a list, not a map, so each is written as a
  // two-element array.
  EXPECT_EQ(full.enchant.multipliers,
            (std::vector<std::pair<std::string, std::int32_t>>{{"V", 500}}));
  // The order of the input is kept, so "B" stays ahead of "A".
  EXPECT_EQ(full.classes, (std::vector<std::string>{"B", "A"}));
  // The shipped block's extra members change nothing.
  EXPECT_EQ(both<RawEnchantFriends>(R"({"collect":{"action":"a","target_filter":"f",
      "max_targets":2},"projectile":{"name":"GiantBuffProjectile","speed":600}})"),
            (RawEnchantFriends{.collect = {.max_targets = 2}, .projectile = {.speed = 600}}));

  // To get the default collect block, leave it out, since null is an error. A pair that is too
  // short gives the same message from both readers, while one that is too long does not. An object
  // such as {"V":500} is not accepted as a pair.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"collect":null})", "invalid type: null, expected struct RawEnchantCollect"},
      {R"({"classes":null})", "invalid type: null, expected a sequence"},
      {R"({"enchant":{"multipliers":null}})", "invalid type: null, expected a sequence"},
      {R"({"enchant":{"multipliers":[["V"]]}})", "invalid length 1, expected a tuple of size 2"},
      {R"({"enchant":{"multipliers":[["V",1,2]]}})",
       "text: trailing characters / tree: invalid length 3, expected fewer elements in array"},
      {R"({"enchant":{"multipliers":[["V","500"]]}})",
       "invalid type: string \"500\", expected i32"},
      {R"({"enchant":{"multipliers":[{"V":500}]}})",
       "invalid type: map, expected a tuple of size 2"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(block_error<RawEnchantFriends>(in), want) << in;
}

// Covers attack choice, damage and special blocks, and shows both outcomes of a repeated member.
TEST(ReadBlocks, AttackBlocks) {
  EXPECT_EQ(both<RawAttackSelect>("[1600,true]"),
            (RawAttackSelect{.melee_range_milli = 1600, .melee_ground_only = true}));
  EXPECT_EQ(both<RawAttackSelect>("[]"), RawAttackSelect{});
  // Both keys are 19 characters with their quotes; the second starts at column 24 and so ends at
  // 42.
  EXPECT_EQ(text_error<RawAttackSelect>(R"({"melee_range_milli":1,"melee_range_milli":2})"),
            "duplicate field `melee_range_milli` at line 1 column 42");
  // The tree reader accepts the same input and gives the later value, 2.
  EXPECT_EQ(from_tree<RawAttackSelect>(R"({"melee_range_milli":1,"melee_range_milli":2})")
                .melee_range_milli,
            2);
  // A number written with a decimal point is refused for an i32 even when it is whole, as 123.0
  // is.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"melee_ground_only":1})", "invalid type: integer `1`, expected a boolean"},
      {R"({"melee_damage":123.0})", "invalid type: floating point `123.0`, expected i32"},
      {"[1,true,2,3,4,5]",
       "text: trailing characters / tree: invalid length 6, expected fewer elements in array"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(block_error<RawAttackSelect>(in), want) << in;

  EXPECT_EQ(both<RawVariableDamage>(R"({"damage2":47,"note":"x"})"),
            (RawVariableDamage{.damage2 = 47}));
  EXPECT_EQ(both<RawSpecial>(R"({"projectile":null,"range_milli":7000})"),
            (RawSpecial{.range_milli = 7000}));
  // The projectile is read as a record of its own here, so its unknown member spawn_character is
  // dropped. The expected homing must be a real false.
  RawSpecial hook = both<RawSpecial>(R"({"projectile":{"name":"FishermanProjectile",
      "speed":800,"homing":false,"spawn_character":"ignored"}})");
  EXPECT_EQ(hook.projectile,
            (RawProjectileObj{.speed = 800, .homing = false, .name = "FishermanProjectile"}));
  EXPECT_EQ(block_error<RawBuffOnDamage>(R"({"time_ms":2147483648})"),
            "invalid value: integer `2147483648`, expected i32");
  EXPECT_EQ(both<RawBuffOnDamage>(R"({"buff":{"name":"ZapFreeze"},"time_ms":500})"),
            (RawBuffOnDamage{.buff = RawBuff{.name = "ZapFreeze"}, .time_ms = 500}));
}

// Covers parry, idle invisibility, idle buff and reflected attack.
TEST(ReadBlocks, DefenceAndIdleBlocks) {
  RawParry p = both<RawParry>(R"({"root_delays_ms":[]})");
  EXPECT_EQ(p.root_delays_ms, std::vector<std::int32_t>{});
  // self_delays_ms was left out and stays unset, whereas the empty root_delays_ms above is a
  // present list without elements.
  EXPECT_FALSE(p.self_delays_ms);
  EXPECT_EQ(block_error<RawParry>(R"({"instigator_delays_ms":[50,"300"]})"),
            "invalid type: string \"300\", expected i32");
  // A lone number is not wrapped into a list of one.
  EXPECT_EQ(block_error<RawParry>(R"({"root_delays_ms":5})"),
            "invalid type: integer `5`, expected a sequence");

  // buff and use_attack_range do not appear in the expected record, so changing them in the input
  // has no effect on the result.
  RawIdleInvisibility ghost = both<RawIdleInvisibility>(
      R"({"buff":"Invisibility","time_ms":2000,"use_attack_range":true,
          "area_damage_when_invisible":true})");
  EXPECT_EQ(ghost, (RawIdleInvisibility{.time_ms = 2000, .area_damage_when_invisible = true}));
  EXPECT_EQ(both<RawIdleInvisibility>(R"({"starts_hidden":false})").starts_hidden, false);

  // Repeating a member with the same value is still a duplicate for the text reader.
  EXPECT_EQ(text_error<RawIdleBuff>(R"({"time_ms":50,"time_ms":50})"),
            "duplicate field `time_ms` at line 1 column 23");
  EXPECT_EQ(both<RawIdleBuff>(R"(["SuperKnight_ShieldBuff"])"),
            (RawIdleBuff{.buff_name = "SuperKnight_ShieldBuff"}));
  EXPECT_EQ(block_error<RawIdleBuff>(R"({"buff_name":7})"),
            "invalid type: integer `7`, expected a string");
  // The fourth position holds a whole record, written as an object inside the array.
  EXPECT_EQ(both<RawReflectedAttack>(R"([75,38,2000,{"name":"ZapFreeze"},500])").buff,
            RawBuff{.name = "ZapFreeze"});
}

// The speed of a dash has three states, so code that uses it can tell "not written" from "written
// as null". In the array form it is the eighth element: seven elements leave it Absent, a null in
// eighth place makes it Null, and 250 there makes it Given.
TEST(ReadBlocks, DashKeepsAbsentApartFromNull) {
  using S = json::Tristate<std::int32_t>::State;
  // value counts only when speed is Given; the other rows put 0 there as filler.
  struct Case {
    std::string in;
    S speed;
    std::int32_t value;
  } cases[] = {
      {R"({"damage":152,"min_range_milli":3500})", S::Absent, 0},
      {R"({"damage":152,"speed":null})", S::Null, 0},
      {R"({"speed":500})", S::Given, 500},
      {"[1,2,3,4,5,6,7]", S::Absent, 0},
      {"[1,2,3,4,5,6,7,null]", S::Null, 0},
      {"[1,2,3,4,5,6,7,250,800]", S::Given, 250},
  };
  for (const auto& c : cases) {
    RawDash d = both<RawDash>(c.in);
    EXPECT_EQ(d.speed.state, c.speed) << c.in;
    // No value is expected for the Absent and Null states, so the test does not pin what the field
    // holds then.
    if (c.speed == S::Given) {
      EXPECT_EQ(d.speed.value, c.value) << c.in;
    }
  }
  EXPECT_EQ(both<RawDash>("[1,2,3,4,5,6,7]").constant_time_ms, std::nullopt);
  // A null counts as an occurrence, so a number after it is a duplicate and not a late first
  // value.
  EXPECT_EQ(text_error<RawDash>(R"({"speed":null,"speed":500})"),
            "duplicate field `speed` at line 1 column 21");

  EXPECT_EQ(both<RawJump>(R"({"height_raw":4000,"speed":160})"),
            (RawJump{.height_raw = 4000, .speed = 160}));
  EXPECT_EQ(both<RawJump>("[]"), RawJump{});
  // Unlike the dash speed, this member reads the same whether it is null or missing.
  EXPECT_EQ(both<RawCharge>(R"({"charge_range_raw":null})"), RawCharge{});
  EXPECT_EQ(block_error<RawCharge>(R"({"charge_range_raw":"300"})"),
            "invalid type: string \"300\", expected i32");
}

// Here leaving out a member can be an error. The object and array forms also differ in what they
// let a caller omit, so each is tested on its own.
TEST(ReadBlocks, RampAndComboHaveRequiredMembers) {
  // With both members missing, grace_ms is reported. A null counts as a wrong type, not as
  // missing. Arrays must be complete: [3,5] has two of the three elements of a level and is
  // refused, though the object form needs only "at".
  const std::pair<std::string, std::string> ramps[] = {
      {"{}", "missing field `grace_ms`"},
      {R"({"levels":[]})", "missing field `grace_ms`"},
      {R"({"grace_ms":300})", "missing field `levels`"},
      {R"({"grace_ms":null,"levels":[]})", "invalid type: null, expected i32"},
      {R"({"grace_ms":300,"levels":null})", "invalid type: null, expected a sequence"},
      {R"({"grace_ms":300,"levels":[{"until":5}]})", "missing field `at`"},
      {R"({"grace_ms":300,"levels":[[3,5]]})",
       "invalid length 2, expected struct RawRampLevel with 3 elements"},
      {R"({"grace_ms":300,"levels":[null]})", "invalid type: null, expected struct RawRampLevel"},
      {"[300]", "invalid length 1, expected struct RawRamp with 2 elements"},
      {"7", "invalid type: integer `7`, expected struct RawRamp"},
  };
  for (const auto& [in, want] : ramps) EXPECT_EQ(block_error<RawRamp>(in), want) << in;
  EXPECT_EQ(both<RawRamp>(R"({"grace_ms":300,"levels":[]})"), (RawRamp{.grace_ms = 300}));
  // The object {"at":3} leaves out the other two members, while the array form must fill their
  // places with null. The "at" values run 3, 6, 3, so reading neither sorts the levels nor refuses
  // repeats.
  RawRamp ramp = both<RawRamp>(R"([300,[{"at":3},[6,null,null],
      {"at":3,"until":5,"buff":{"name":"YoungPrinceLvl1","hit_speed_multiplier_raw":200}}]])");
  // Guards the indexing below, which would run past the end if fewer levels were read.
  ASSERT_EQ(ramp.levels.size(), 3u);
  EXPECT_EQ(ramp.levels[0], RawRampLevel{.at = 3});
  EXPECT_EQ(ramp.levels[1], RawRampLevel{.at = 6});
  EXPECT_EQ(ramp.levels[2].buff->hit_speed_multiplier_raw, 200);

  // For pushback_milli and pushback_all, missing is fine but null is not. An empty array is no
  // valid stage, although an empty object is one, as the next input shows.
  const std::pair<std::string, std::string> combos[] = {
      {R"({"stages":[]})", "missing field `sequence`"},
      {"[[0,1,2]]", "invalid length 1, expected struct RawCombo with 2 elements"},
      {R"({"sequence":[2.0],"stages":[]})", "invalid type: floating point `2.0`, expected i64"},
      {R"({"sequence":[0],"stages":[{"pushback_milli":null}]})",
       "invalid type: null, expected i32"},
      {R"({"sequence":[0],"stages":[{"pushback_all":null}]})",
       "invalid type: null, expected a boolean"},
      {R"({"sequence":[0],"stages":[[]]})",
       "invalid length 0, expected struct RawComboStage with 3 elements"},
      {R"({"sequence":[0],"stages":[null]})", "invalid type: null, expected struct RawComboStage"},
  };
  for (const auto& [in, want] : combos) EXPECT_EQ(block_error<RawCombo>(in), want) << in;
  // 2147483648 does not fit an i32 but is kept, since sequence holds i64. Reading does not compare
  // sequence with stages either: there are only three stages here.
  RawCombo monk = both<RawCombo>(R"({"sequence":[0,1,2147483648],"stages":[{},[165],
      {"damage":165,"pushback_milli":1800,"pushback_all":true}]})");
  EXPECT_EQ(monk.sequence, (std::vector<std::int64_t>{0, 1, 2147483648}));
  EXPECT_EQ(monk.stages[0], RawComboStage{});
  // One element is enough for a stage array: damage is 165 and the two pushback members keep their
  // defaults, even though the refusal of an empty array speaks of 3 elements.
  EXPECT_EQ(monk.stages[1], RawComboStage{.damage = 165});
  EXPECT_EQ(monk.stages[2],
            (RawComboStage{.damage = 165, .pushback_milli = 1800, .pushback_all = true}));
}

}  // namespace

}  // namespace read_blocks_test
