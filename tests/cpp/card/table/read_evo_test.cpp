/*
 * Checks reading an evolution row and the blocks nested in it, in object form and in positional
 * array form. The Shape tables list the members of the blocks in array order; the full-row test
 * uses them to rewrite a row into arrays and to find members left without a value. The tests in
 * between take blocks one at a time, with inputs that must read and messages that must come back.
 * Where a case concerns the tree route alone, it goes through read_row. The last test runs the
 * embedded card table through the same reader.
 */
#include "card/table/read_evo.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "../../read_support.hpp"
#include "core/embedded.hpp"
#include "json/json.hpp"

namespace read_evo_test {

namespace {

namespace json = skirmosim::json;
using namespace skirmosim::card;
using skirmosim::Result;
using namespace read_support;

// Slots follow the positions of the array form, because the values are written in slot order and
// the reader takes them back by position. With damage before speed here, the full-row test would
// read 96 as the speed of the snipe shot.
const Shape SNIPE_SHOT_SHAPE = {{{"speed"}, {"damage"}, {"crown_tower_damage_percent"}}};
const Shape BARRAGE_BOMB_SHAPE = {{{"h"}, {"v"}, {"life_ms"}}};
const Shape RAM_PUSH_SHAPE = {
    {{"delay_ms"}, {"radius_milli"}, {"offset_milli"}, {"strength_milli"}, {"damage"}}};
// Serves two places: spawn_rage inside the ram block and evo_hit_rage in the row itself. A change
// of its order therefore affects both.
const Shape SPAWN_RAGE_SHAPE = {{{"unit"}, {"hits"}, {"time_ms"}, {"buff"}}};
const Shape RAGE_AREA_SHAPE = {{{"radius_milli"}, {"hit_speed_ms"}, {"life_ms"}, {"buff_time_ms"}}};
const Shape FAR_SHOT_SHAPE = {{{"range_milli"}, {"damage"}}};
const Shape FIRST_HIT_SHAPE = {{{"buff"}, {"time_ms"}}};
const Shape UPPERCUT_SHAPE = {{{"every"}, {"push_milli"}, {"root_delay_ms"}, {"root_ms"}}};
const Shape AXE_SHAPE = {{{"strong_damage"}, {"strong_range_milli"}, {"push_milli"}}};
const Shape BOUNCE_SHAPE = {{{"count"}, {"range_milli"}}};
const Shape EVO_CHAIN_SHAPE = {{{"remember"},
                                {"range_milli"},
                                {"strong"},
                                {"towers_until"},
                                {"weak_damage"},
                                {"weak_speed"},
                                {"invisible"}}};
const Shape STAGES_SHAPE = {{{"damages"}, {"below"}, {"cap"}, {"decay_ms"}}};
// The spear member points to the shape of a nested record, so the rewriting goes on inside it; a
// slot without a pointer is carried over in the form it has. The shapes pointed to are declared
// first and live as long as the program, so the pointers stay valid.
const Shape SPEAR_SHAPE = {{{"min_range_milli"},
                            {"max_range_milli"},
                            {"start_radius_milli"},
                            {"spear", &SNIPE_SHOT_SHAPE},
                            {"cooldown_ms"},
                            {"trail_first_ms"},
                            {"trail_every_ms"},
                            {"area"}}};
const Shape SHIELD_BLAST_SHAPE = {{{"area"}, {"shown_buff"}}};
const Shape CHARGE_AFTER_SHIELD_SHAPE = {{{"range_raw"}, {"buff"}}};
// Shot and freeze have no shape here: the block holds them as raw JSON, so their objects must
// reach it unchanged.
const Shape FREEZE_VOLLEY_SHAPE = {{{"every"}, {"shot"}, {"freeze"}}};
const Shape SNIPE_SHAPE = {{{"ammo"},
                            {"min_range_milli"},
                            {"max_range_milli"},
                            {"side_clip_milli"},
                            {"locked_side_clip_milli"},
                            {"skip_pending_damage"},
                            {"filter_towers"},
                            {"shot_range_milli"},
                            {"shot", &SNIPE_SHOT_SHAPE}}};
const Shape DART_POISON_SHAPE = {{{"checks"},
                                  {"interval_ms"},
                                  {"tower_ms"},
                                  {"radius_milli"},
                                  {"first_ms"},
                                  {"hits_air"},
                                  {"hits_ground"},
                                  {"delay_ms"},
                                  {"damages"},
                                  {"crown_pct"}}};
const Shape ATTACK_AREA_SHAPE = {{{"area"}, {"follow"}, {"self_buff"}, {"self_buff_ms"}}};
const Shape KILL_HEAL_SHAPE = {{{"level"}, {"below"}, {"time_ms"}, {"buffs"}}};
const Shape FIREWORKS_SHAPE = {{{"big"}, {"small"}}};
const Shape SHOT_SPAWN_SHAPE = {{{"unit"}, {"deploy_ms"}}};
const Shape SPAWN_BELOW_SHAPE = {{{"health_pct"}}};
const Shape DEATH_ACTION_SHAPE = {{{"unit"}}};
const Shape DUPLICATION_SHAPE = {{{"hits"}, {"group_max"}, {"spawner_alive_required"}}};
const Shape ARMY_SHAPE = {{{"general"},
                           {"general_offset_x_milli"},
                           {"general_offset_y_milli"},
                           {"spectral"},
                           {"spectral_buff"},
                           {"spectral_buff_ms"}}};
const Shape MIRROR_SHAPE = {{{"unit"}}};
const Shape GHOST_SHAPE = {{{"distance_milli"},
                            {"left"},
                            {"right"},
                            {"area_delay_ms"},
                            {"area_radius_milli"},
                            {"area_damage"},
                            {"clone"}}};
const Shape BARREL_SHAPE = {{{"at_hp_pct"},
                             {"extra"},
                             {"extra_offset_x_milli"},
                             {"extra_offset_y_milli"},
                             {"death"},
                             {"death_offset_x_milli"},
                             {"death_offset_y_milli"}}};
const Shape DRILL_SHAPE = {{{"morph"},
                            {"hide_ms"},
                            {"thresholds"},
                            {"waves"},
                            {"goblin"},
                            {"goblin_deploy_ms"},
                            {"spawn_ms"}}};
const Shape SOUL_DRAIN_SHAPE = {{{"flight_ms"},
                                 {"heal"},
                                 {"heal_ms"},
                                 {"unit"},
                                 {"waves_first_ms"},
                                 {"waves_every_ms"},
                                 {"waves_count"}}};
// ghost_record is raw JSON and buff has a row type of its own, so only rage is rewritten as a
// nested array.
const Shape RAGE_GHOST_SHAPE = {
    {{"ghost"}, {"ghost_record"}, {"buff"}, {"buff_ms"}, {"life_ms"}, {"rage", &RAGE_AREA_SHAPE}}};
const Shape RAM_SHAPE = {
    {{"keep_charging"}, {"push", &RAM_PUSH_SHAPE}, {"spawn_rage", &SPAWN_RAGE_SHAPE}}};
const Shape FALL_SHAPE = {{{"at_hp_pct"},
                           {"on_attack"},
                           {"transition_ms"},
                           {"grounded"},
                           {"landing_area"},
                           {"reset_path_ms"}}};
const Shape DATA_ONLY_SHAPE = {{{"reads"}}};
// The third value marks bombs as a list of records, so the bomb shape applies to the elements
// rather than to the list.
const Shape BARRAGE_SHAPE = {{{"bombs", &BARRAGE_BOMB_SHAPE, true},
                              {"radius_milli"},
                              {"pushback_milli"},
                              {"hits_air"},
                              {"hits_ground"},
                              {"only_enemies"},
                              {"buff"},
                              {"buff_time_ms"},
                              {"buff_damage_per_second"},
                              {"buff_crown_tower_damage_per_hit"},
                              {"buff_hit_frequency_ms"}}};
const Shape CAPTURE_SHAPE = {{{"roll_speed"},
                              {"roll_len_milli"},
                              {"radius_milli"},
                              {"damage"},
                              {"crown_tower_damage_percent"},
                              {"hits_air"},
                              {"hits_ground"},
                              {"hit_buff"},
                              {"hit_buff_ms"},
                              {"hold_buff"},
                              {"release_buff"},
                              {"release_ms"},
                              {"drag_ms"},
                              {"hide_distance_milli"},
                              {"max_units"}}};
const Shape FURNACE_SHAPE = {{{"start_counter_at_ms"},
                              {"interval_ms"},
                              {"character"},
                              {"deploy_time_ms"},
                              {"mirrored_x"},
                              {"mirrored_y"},
                              {"move_ms"},
                              {"delay_ms"},
                              {"quick_after_ms"},
                              {"quick_ms"},
                              {"launch_ms"},
                              {"side_x_milli"},
                              {"back_y_milli"}}};
const Shape IMPACT_AREA_SHAPE = {{{"area"}}};
const Shape NET_SHAPE = {{{"range_milli"},
                          {"cooldown_ms"},
                          {"initial_ms"},
                          {"cast_ms"},
                          {"start_extra_milli"},
                          {"speed"},
                          {"snare"},
                          {"snare_ms"}}};
const Shape CAGE_SHAPE = {{{"radius_milli"},
                           {"grab_delay_ms"},
                           {"pause_ms"},
                           {"damage"},
                           {"hit_ms"},
                           {"cooldown_ms"},
                           {"unit"}}};
// The thirteen slots match the thirteen positions that the ring checks below build by hand.
const Shape RING_SHAPE = {{{"area"},
                           {"on_start"},
                           {"on_appear"},
                           {"min_radius_milli"},
                           {"max_radius_milli"},
                           {"life_ms"},
                           {"hit_speed_ms"},
                           {"hits_air"},
                           {"hits_ground"},
                           {"damage"},
                           {"crown_hit"},
                           {"stop"},
                           {"buff_ms"}}};
const Shape WIND_SHAPE = {{{"offset_x_milli"},
                           {"offset_y_milli"},
                           {"stay_ms"},
                           {"life_ms"},
                           {"hit_speed_ms"},
                           {"width_milli"},
                           {"height_milli"},
                           {"enemy"},
                           {"enemy_ms"},
                           {"ally"},
                           {"ally_ms"}}};
// There are 42 slots: form_of, 39 blocks, then evo_cycles and cloned_version. A block added to the
// row needs a slot at the same position here, and the counts in the array checks below change with
// it: 41 nulls after the name, and 42 in the expected message.
const Shape EVOLUTION_SHAPE = {{{"form_of"},
                                {"evo_barrage", &BARRAGE_SHAPE},
                                {"evo_duplication", &DUPLICATION_SHAPE},
                                {"evo_snipe", &SNIPE_SHAPE},
                                {"evo_spear", &SPEAR_SHAPE},
                                {"evo_ram", &RAM_SHAPE},
                                {"evo_stages", &STAGES_SHAPE},
                                {"evo_wind", &WIND_SHAPE},
                                {"evo_ghost", &GHOST_SHAPE},
                                {"evo_army", &ARMY_SHAPE},
                                {"evo_capture", &CAPTURE_SHAPE},
                                {"evo_barrel", &BARREL_SHAPE},
                                {"evo_shot_spawn", &SHOT_SPAWN_SHAPE},
                                {"evo_fall", &FALL_SHAPE},
                                {"evo_first_hit", &FIRST_HIT_SHAPE},
                                {"evo_ring", &RING_SHAPE},
                                {"evo_charge_after_shield", &CHARGE_AFTER_SHIELD_SHAPE},
                                {"evo_shield_blast", &SHIELD_BLAST_SHAPE},
                                {"evo_data_only", &DATA_ONLY_SHAPE},
                                {"evo_hit_rage", &SPAWN_RAGE_SHAPE},
                                {"evo_bounce", &BOUNCE_SHAPE},
                                {"evo_attack_area", &ATTACK_AREA_SHAPE},
                                {"evo_far_shot", &FAR_SHOT_SHAPE},
                                {"evo_uppercut", &UPPERCUT_SHAPE},
                                {"evo_kill_heal", &KILL_HEAL_SHAPE},
                                {"evo_death_action", &DEATH_ACTION_SHAPE},
                                {"evo_impact_area", &IMPACT_AREA_SHAPE},
                                {"evo_fireworks", &FIREWORKS_SHAPE},
                                {"evo_soul_drain", &SOUL_DRAIN_SHAPE},
                                {"evo_cage", &CAGE_SHAPE},
                                {"evo_axe", &AXE_SHAPE},
                                {"evo_spawn_below", &SPAWN_BELOW_SHAPE},
                                {"evo_freeze_volley", &FREEZE_VOLLEY_SHAPE},
                                {"evo_net", &NET_SHAPE},
                                {"evo_dart_poison", &DART_POISON_SHAPE},
                                {"evo_furnace", &FURNACE_SHAPE},
                                {"evo_chain", &EVO_CHAIN_SHAPE},
                                {"evo_drill", &DRILL_SHAPE},
                                {"evo_mirror", &MIRROR_SHAPE},
                                {"evo_rage_ghost", &RAGE_GHOST_SHAPE},
                                {"evo_cycles"},
                                {"cloned_version"}}};

// Rewrites every record of `v` that `shape` knows in the array form; an absent member becomes
// null, and keys that are no members are left out.

std::string row(std::string_view members) {
  // A row cannot be read without form_of, so it is put in front and a failure then concerns the
  // members passed in. The comma is left out when there are none, since a trailing comma would
  // make the JSON malformed.
  return R"({"form_of": "Knight")" + std::string(members.empty() ? "" : ", ") +
         std::string(members) + "}";
}

// The row's reader, from a tree as the loader reads it.
Result<RawEvo> read_row(std::string_view doc) { return read_evo(json::parse(doc).value()); }

// ---- the evolution row ----

TEST(ReadEvo, FormOfIsTheOneRequiredMember) {
  // The expected value is a default RawEvo with form_of filled in, so the comparison also shows
  // that no block is present when the row names none.
  EXPECT_EQ(both<RawEvo>(row("")), with<RawEvo>([](auto& r) { r.form_of = "Knight"; }));
  // Several blocks may stand in one row, and forms may be mixed: the bounce block is an array
  // inside a row written as an object.
  RawEvo carried = both<RawEvo>(
      row(R"("evo_cycles": 2, "cloned_version": "Knight", "evo_far_shot": {"damage": 1},
             "evo_bounce": [2, 3000])"));
  EXPECT_EQ(carried.evo_cycles, 2);
  EXPECT_EQ(carried.cloned_version, "Knight");
  // this reader does not ask for at most one block
  EXPECT_EQ(carried.evo_far_shot, with<RawFarShot>([](auto& r) { r.damage = 1; }));
  EXPECT_EQ(carried.evo_bounce, (RawBounce{2, 3000}));
  // Null for a block or a scalar reads the same as leaving the key out.
  EXPECT_EQ(both<RawEvo>(row(R"("evo_barrage": null, "evo_cycles": null,
                                           "cloned_version": null)")),
            with<RawEvo>([](auto& r) { r.form_of = "Knight"; }));

  // the card-row keys and the keys nothing reads are skipped
  EXPECT_EQ(both<RawEvo>(
                R"({"name": "Knight_EV1", "kind": "Troop", "elixir": 3, "form_of": "Knight",
                    "spells_evolved_row": {"name": "x", "raw": [[[]]]}, "evo_cycles": 2,
                    "evo_data_only": {"reads": ["idle_buff"]}, "is_a_group": true,
                    "cloned_version": null, "hitpoints": 1400, "projectile": null})"),
            both<RawEvo>(row(R"("evo_cycles": 2, "evo_data_only": {"reads": ["idle_buff"]})")));

  // the array form: 42 elements, null for none
  std::string nulls;
  // With the name in front this makes 42 elements. Six characters are added per round, which lets
  // the refusal below drop exactly one element with substr(6).
  for (int i = 0; i < 41; ++i) nulls += ", null";
  EXPECT_EQ(both<RawEvo>(R"(["Knight")" + nulls + "]"),
            with<RawEvo>([](auto& r) { r.form_of = "Knight"; }));

  // The array form wants all 42 positions even though 41 of them may be null, so 41 elements are
  // refused. The count in such a message tells how far the reader got: a barrage given as an array
  // holding only an empty list of bombs fails at length 1 of 11. A wrong type inside a block is
  // reported as it is, without the name of the block.
  expect_all_refused<RawEvo>({
      {R"({"evo_cycles": 1})", "missing field `form_of`"},
      {R"({"form_of": null})", "invalid type: null, expected a string"},
      {R"({"form_of": 7})", "invalid type: integer `7`, expected a string"},
      {row(R"("evo_barrage": 5)"), "invalid type: integer `5`, expected struct RawBarrage"},
      {row(R"("evo_barrage": [[]])"),
       "invalid length 1, expected struct RawBarrage with 11 elements"},
      {row(R"("evo_cycles": 2147483648)"), "invalid value: integer `2147483648`, expected i32"},
      {row(R"("evo_cycles": "2")"), "invalid type: string \"2\", expected i32"},
      {row(R"("cloned_version": 3)"), "invalid type: integer `3`, expected a string"},
      // an error inside a block ends the row
      {row(R"("evo_ghost": {"left": 1})"), "invalid type: integer `1`, expected a string"},
      {R"(["Knight")" + nulls.substr(6) + "]",
       "invalid length 41, expected struct RawEvolution with 42 elements"},
      {"null", "invalid type: null, expected struct RawEvolution"},
      {"\"Knight_EV1\"", "invalid type: string \"Knight_EV1\", expected struct RawEvolution"},
  });
  // One element too many is tried through the tree only. The table above holds one message per
  // input, and the two readers word a surplus element differently.
  auto refused = read_row(R"(["Knight")" + nulls + ", null]");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "invalid length 43, expected fewer elements in array");
}

// ---- attack and hit modifiers ----

TEST(ReadEvoBlocks, AttackBlocksReadShapesOnly) {
  // The object and the array must give the same record, which pins range_milli to the first
  // position and damage to the second.
  EXPECT_EQ(both<RawFarShot>(R"({"range_milli": 4500, "damage": 55})"),
            both<RawFarShot>("[4500, 55]"));
  EXPECT_EQ(both<RawFarShot>(R"({"damage": 55})"),
            with<RawFarShot>([](auto& r) { r.damage = 55; }));
  // An empty object is fine because both members are optional, but the empty array is refused
  // further down: in array form an unset member still has to be written as null.
  EXPECT_EQ(both<RawFarShot>("{}"), RawFarShot{});
  EXPECT_EQ(both<RawFarShot>("[4500, null]"),
            with<RawFarShot>([](auto& r) { r.range_milli = 4500; }));
  // flight_ms is no member of the block and is passed over.
  EXPECT_EQ(both<RawUppercut>(
                R"({"every": 3, "push_milli": 2500, "root_delay_ms": 200, "root_ms": 1000,
                    "flight_ms": 600})"),
            (RawUppercut{3, 2500, 200, 1000}));
  // a shot object holds a whole projectile row; three of its members are read
  RawSnipe snipe = both<RawSnipe>(
      R"({"shot": {"name": "S", "speed": 1100, "damage": 96, "homing": true,
                   "target_buff": {"name": "B"}}, "delay_ms": 5, "filter": "x"})");
  // Of the shot's five members the reader keeps speed and damage; the crown tower percentage is
  // not written and stays unset. The surrounding keys delay_ms and filter leave nothing either.
  EXPECT_EQ(snipe, with<RawSnipe>([](auto& r) { r.shot = RawSnipeShot{1100, 96, std::nullopt}; }));
  EXPECT_EQ(both<RawStages>(R"({"damages": [1, 2, 3, 4, 5]})").damages->size(), 5u);
  RawFreezeVolley raw = both<RawFreezeVolley>(R"({"shot": 7, "freeze": null})");
  // The shot is stored as raw JSON, so a bare 7 gets through this reader; null for freeze means
  // unset.
  EXPECT_EQ(raw.shot, json::Value(7));
  EXPECT_FALSE(raw.freeze.has_value());
  RawKillHeal heal = both<RawKillHeal>(
      R"({"below": [40, 70], "buffs": [{"name": "S"}, {"name": "M"}, ["L", null, null]]})");
  EXPECT_EQ(heal.below, (std::vector<std::int32_t>{40, 70}));
  ASSERT_EQ(heal.buffs->size(), 3u);
  // The third buff is an array of three elements. Buff rows accept short arrays even inside a
  // block whose own array form has to be complete.
  EXPECT_EQ(heal.buffs->at(2).name, "L");
  RawAttackArea attack =
      both<RawAttackArea>(R"({"area": {"name": "A"}, "follow": false, "self_buff": null})");
  // Area and follow are required and can be used without a presence check, unlike the optional
  // self_buff.
  EXPECT_EQ(attack.area.name, "A");
  EXPECT_FALSE(attack.follow);
  EXPECT_FALSE(attack.self_buff.has_value());

  // A number with a fraction and a number past 2147483647 are both refused for an i32, but in
  // different words: the first is a wrong type, the second a wrong value.
  expect_all_refused<RawFarShot>({
      {"[4500]", "invalid length 1, expected struct RawFarShot with 2 elements"},
      {"[]", "invalid length 0, expected struct RawFarShot with 2 elements"},
      {"\"far\"", "invalid type: string \"far\", expected struct RawFarShot"},
      {"5", "invalid type: integer `5`, expected struct RawFarShot"},
      {"false", "invalid type: boolean `false`, expected struct RawFarShot"},
      {R"({"range_milli": 2147483648})", "invalid value: integer `2147483648`, expected i32"},
      {R"({"range_milli": 4500.5})", "invalid type: floating point `4500.5`, expected i32"},
  });
  // Reaches the block through a row, so the surplus element sits one level down; the length in the
  // message is that of the block, three elements for two positions.
  auto long_far = read_row(row(R"("evo_far_shot": [1, 2, 3])"));
  ASSERT_FALSE(long_far.ok());
  EXPECT_EQ(long_far.error(), "invalid length 3, expected fewer elements in array");

  // With both required members missing, area is reported, the first in member order. Null does not
  // stand in for a required member. In the array the optional tail still has to be present: three
  // elements of four are refused although the third is already null.
  expect_all_refused<RawAttackArea>({
      {R"({"area": {}})", "missing field `follow`"},
      {R"({"follow": true})", "missing field `area`"},
      {"{}", "missing field `area`"},
      {R"({"area": null, "follow": true})", "invalid type: null, expected struct RawAreaEffect"},
      {R"({"area": {}, "follow": null})", "invalid type: null, expected a boolean"},
      {R"([{}, true, null])", "invalid length 3, expected struct RawAttackArea with 4 elements"},
  });
  // A null inside the list is refused; that damages may be left out does not extend to its
  // elements.
  expect_all_refused<RawStages>({
      {R"({"damages": [1, null]})", "invalid type: null, expected i32"},
      {R"({"below": 3})", "invalid type: integer `3`, expected a sequence"},
  });
  expect_all_refused<RawKillHeal>({
      {R"({"buffs": {"name": "S"}})", "invalid type: map, expected a sequence"},
      {R"({"buffs": [null]})", "invalid type: null, expected struct RawBuff"},
  });
  // The spear's projectile uses the snipe shot record, hence that type name in the messages, and
  // its array needs all three positions.
  expect_all_refused<RawSpear>({
      {R"({"spear": 5})", "invalid type: integer `5`, expected struct RawSnipeShot"},
      {R"({"spear": [1, 2]})", "invalid length 2, expected struct RawSnipeShot with 3 elements"},
  });

  // a key written twice in the card table reaches a block once, with its later value
  auto twice = read_row(row(R"("evo_far_shot": {"damage": 1, "damage": 2})"));
  // The check uses the tree route because parsing settles the duplicate there: 2 has replaced 1
  // before the block is read.
  ASSERT_TRUE(twice.ok()) << twice.error();
  EXPECT_EQ(twice.value().evo_far_shot->damage, 2);
}

// ---- spawns, deaths and transformations ----

TEST(ReadEvoBlocks, SpawnBlocksAndTheirRequiredMembers) {
  EXPECT_EQ(both<RawShotSpawn>("{}"), RawShotSpawn{});
  EXPECT_EQ(both<RawShotSpawn>(R"(["Goblin", 500])"), (RawShotSpawn{"Goblin", 500}));
  EXPECT_EQ(both<RawShotSpawn>(R"(["Goblin", null])"),
            with<RawShotSpawn>([](auto& r) { r.unit = "Goblin"; }));
  EXPECT_FALSE(both<RawEvo>(row(R"("evo_shot_spawn": null)")).evo_shot_spawn);
  // keys the blocks do not name are left unread
  EXPECT_EQ(both<RawDuplication>(
                R"({"hits": 3, "buff_ms": 1, "buff": {}, "spawn_number": 2,
                    "spawn_interval_ms": 3, "spawn_limit": 4})"),
            with<RawDuplication>([](auto& r) { r.hits = 3; }));
  EXPECT_EQ(both<RawDeathAction>(R"({"unit": "B", "blow": {"x": 1}})"), (RawDeathAction{"B"}));
  EXPECT_EQ(both<RawMirror>(R"({"projectile": "P"})"), RawMirror{});
  RawRageGhost ghost = both<RawRageGhost>(
      R"({"ghost": "G", "ghost_record": null, "life_ms": 3000,
          "rage": [3000, 300, 2000, 2000]})");
  // ghost_record must be written but may be null: it is raw JSON, so null is a value of its own.
  // Leaving the key out is refused below.
  EXPECT_TRUE(ghost.ghost_record.is_null());
  EXPECT_EQ(ghost.rage, (RawRageArea{3000, 300, 2000, 2000}));
  // An empty list satisfies the required member; a missing or null one does not.
  EXPECT_EQ(both<RawDataOnly>(R"({"reads": []})").reads, std::vector<std::string>{});
  // Waves is a list of lists, and an inner list may be empty.
  EXPECT_EQ(both<RawDrill>(R"({"thresholds": [66, 33, 1], "waves": [[-1, 1], [], [1]]})")
                .thresholds->size(),
            3u);
  // Comparing the optional with false also fails when it is unset, so this tells an explicit false
  // from a missing key.
  EXPECT_EQ(both<RawRam>(R"({"keep_charging": false})").keep_charging, false);
  // All levels are positional here: the ram's three positions hold a flag, the five numbers of the
  // push and the four members of the rage, whose last null leaves its buff unset.
  RawRam ram = both<RawRam>(R"([true, [100, 1500, 500, 2200, 40], ["Rider", 2, 3000, null]])");
  EXPECT_EQ(ram.push, (RawRamPush{100, 1500, 500, 2200, 40}));
  EXPECT_EQ(ram.spawn_rage, (RawSpawnRage{"Rider", 2, 3000, std::nullopt}));
  // Extra keeps whatever JSON it is given, but for death null means unset, in contrast to
  // ghost_record above, where the null itself is kept.
  RawBarrel barrel = both<RawBarrel>(R"({"extra": [1, "x"], "death": null})");
  EXPECT_EQ(barrel.extra, json::parse(R"([1, "x"])").value());
  EXPECT_FALSE(barrel.death.has_value());

  // A string of digits is not converted, and 2.0 is not taken as 2.
  expect_all_refused<RawShotSpawn>({
      {"[]", "invalid length 0, expected struct RawShotSpawn with 2 elements"},
      {R"(["Goblin"])", "invalid length 1, expected struct RawShotSpawn with 2 elements"},
      {R"({"deploy_ms": 2.0})", "invalid type: floating point `2.0`, expected i32"},
      {R"({"deploy_ms": "5"})", "invalid type: string \"5\", expected i32"},
      {R"({"deploy_ms": 3000000000})", "invalid value: integer `3000000000`, expected i32"},
  });
  // A missing member is reported only after the members present have been read, so a null ghost
  // gives the type error although three other members are missing as well. If several are missing,
  // the first in member order is named: without hit_speed_ms and buff_time_ms, the rage area below
  // reports hit_speed_ms.
  expect_all_refused<RawRageGhost>({
      {R"({"ghost": "G", "ghost_record": {}, "rage": [1, 1, 1, 1]})", "missing field `life_ms`"},
      {R"({"ghost_record": {}, "rage": [1, 1, 1, 1]})", "missing field `ghost`"},
      {R"({"ghost": "G", "life_ms": 1, "rage": [1, 1, 1, 1]})", "missing field `ghost_record`"},
      {R"({"ghost": null})", "invalid type: null, expected a string"},
      {R"({"ghost": "G", "ghost_record": 1, "life_ms": 1, "rage": null})",
       "invalid type: null, expected struct RawRageArea"},
  });
  expect_all_refused<RawRageArea>({
      {R"({"radius_milli": 1, "life_ms": 1})", "missing field `hit_speed_ms`"},
      {"[1, 1, 1]", "invalid length 3, expected struct RawRageArea with 4 elements"},
  });
  expect_all_refused<RawDataOnly>({
      {"{}", "missing field `reads`"},
      {R"({"reads": null})", "invalid type: null, expected a sequence"},
      {R"({"reads": [1]})", "invalid type: integer `1`, expected a string"},
      {"[]", "invalid length 0, expected struct RawDataOnly with 1 element"},
  });
  expect_all_refused<RawDrill>({
      {R"({"waves": [[1, null]]})", "invalid type: null, expected i32"},
      {R"({"waves": [1]})", "invalid type: integer `1`, expected a sequence"},
  });
  // The type named is that of the innermost record that failed, RawRamPush or RawBuff, not the ram
  // block.
  expect_all_refused<RawRam>({
      {R"({"push": [1]})", "invalid length 1, expected struct RawRamPush with 5 elements"},
      {R"({"spawn_rage": {"buff": 1}})", "invalid type: integer `1`, expected struct RawBuff"},
  });
  // evo_hit_rage shares its record with the ram's rage, so its message names RawSpawnRage.
  expect_all_refused<RawEvo>({
      {row(R"("evo_fall": 5)"), "invalid type: integer `5`, expected struct RawFall"},
      {row(R"("evo_hit_rage": "x")"), "invalid type: string \"x\", expected struct RawSpawnRage"},
  });
  auto long_spawn = read_row(row(R"("evo_shot_spawn": ["Goblin", 500, 1])"));
  ASSERT_FALSE(long_spawn.ok());
  EXPECT_EQ(long_spawn.error(), "invalid length 3, expected fewer elements in array");
}

// ---- areas, captures and control ----

TEST(ReadEvoBlocks, AreaBlocksBombsAndKeyOrder) {
  // Bombs is the one member the barrage requires, and an empty list is enough; the record then
  // equals a default one.
  RawBarrage empty = both<RawBarrage>(R"({"bombs": []})");
  EXPECT_EQ(empty, RawBarrage{});
  EXPECT_EQ(both<RawBarrageBomb>("[3, 3, 1300]"), (RawBarrageBomb{3, 3, 1300}));
  // h may be negative, and area is no member of a bomb, so it is dropped.
  EXPECT_EQ(both<RawBarrageBomb>(R"({"h": -3, "v": 3, "life_ms": 1, "area": "A"})"),
            (RawBarrageBomb{-3, 3, 1}));
  EXPECT_EQ(both<RawImpactArea>(R"(["Impact"])"), (RawImpactArea{"Impact"}));
  EXPECT_EQ(both<RawImpactArea>("[null]"), RawImpactArea{});
  // The closing bracket is left off here, so that the ring check below can close the thirteen
  // elements and the refusal further down can first cut the last six characters, one null with its
  // separator, to get twelve.
  std::string thirteen = "[null";
  for (int i = 1; i < 13; ++i) thirteen += ", null";
  EXPECT_EQ(both<RawRing>(thirteen + "]"), RawRing{});
  // Keys are matched with their case, so Damage is an unknown key and is passed over rather than
  // read as damage.
  EXPECT_EQ(both<RawRing>(R"({"Damage": 5})"), RawRing{});
  // The two ends of the i32 range are accepted, -2147483648 here and 2147483647 in the cage below;
  // one more than the upper end is refused for the ring.
  EXPECT_EQ(both<RawCapture>(R"({"hit_buff": null, "damage": -2147483648})"),
            with<RawCapture>([](auto& r) { r.damage = -2147483648; }));
  EXPECT_EQ(both<RawCage>(R"({"damage": 2147483647, "grab_ahead_milli": 1, "drag_ms": 2})"),
            with<RawCage>([](auto& r) { r.damage = 2147483647; }));
  EXPECT_FALSE(both<RawEvo>(row(R"("evo_barrage": null)")).evo_barrage);

  expect_all_refused<RawBarrage>({
      {"{}", "missing field `bombs`"},
      {R"({"bombs": null})", "invalid type: null, expected a sequence"},
      {R"({"bombs": [null]})", "invalid type: null, expected struct RawBarrageBomb"},
      {R"({"bombs": [[3, 3]]})",
       "invalid length 2, expected struct RawBarrageBomb with 3 elements"},
      {"[]", "invalid length 0, expected struct RawBarrage with 11 elements"},
  });
  expect_all_refused<RawBarrageBomb>({
      {R"({"h": 3, "life_ms": 1300})", "missing field `v`"},
      {R"({"h": null, "v": 1, "life_ms": 1})", "invalid type: null, expected i32"},
  });
  // An optional single member can be null in the array, as above, but the position itself must
  // exist.
  expect_all_refused<RawImpactArea>({
      {"[]", "invalid length 0, expected struct RawImpactArea with 1 element"},
  });
  expect_all_refused<RawRing>({
      {thirteen.substr(0, thirteen.size() - 6) + "]",
       "invalid length 12, expected struct RawRing with 13 elements"},
      {"\"ring\"", "invalid type: string \"ring\", expected struct RawRing"},
      {R"({"damage": 2000.0})", "invalid type: floating point `2000.0`, expected i32"},
      {R"({"damage": "2000"})", "invalid type: string \"2000\", expected i32"},
      {R"({"damage": 2147483648})", "invalid value: integer `2147483648`, expected i32"},
  });
  expect_all_refused<RawCapture>({
      {R"({"hold_buff": 5})", "invalid type: integer `5`, expected struct RawBuff"},
  });
  // The surplus is two levels down, in a bomb inside the list, and the message gives the length of
  // that bomb, 4, against its three positions.
  auto long_bomb = read_row(row(R"("evo_barrage": {"bombs": [[1, 2, 3, 4]]})"));
  ASSERT_FALSE(long_bomb.ok());
  EXPECT_EQ(long_bomb.error(), "invalid length 4, expected fewer elements in array");

  // with two faulty members, a tree reports the one whose key sorts first
  auto two_bad = read_row(row(R"("evo_cage": {"radius_milli": "r", "damage": "d"})"));
  ASSERT_FALSE(two_bad.ok());
  // The expected error is for damage although radius_milli stands first in the input, so the order
  // of writing must not be relied on when a row has several faults.
  EXPECT_EQ(two_bad.error(), "invalid type: string \"d\", expected i32");
}

// An evolution row with every block, every member of each block, card keys and skipped keys;
// some nested records are already written in the array form.
constexpr std::string_view FULL_ROW = R"__({
  "name": "Everything_EV1",
  "kind": "Troop",
  "elixir": 4,
  "hitpoints": 1200,
  "form_of": "Everything",
  "spells_evolved_row": {
    "name": "Everything_EV1",
    "raw": {"Deep": [[[1]]]}
  },
  "evo_barrage": {
    "bombs": [{"h": -3, "v": 3, "life_ms": 1300, "area": "X"}, [0, 5, 1400], {"life_ms": 1500, "v": 7, "h": 3}],
    "radius_milli": 2000,
    "pushback_milli": 700,
    "hits_air": false,
    "hits_ground": true,
    "only_enemies": false,
    "buff": "BarrageBuff",
    "buff_time_ms": 100,
    "buff_damage_per_second": 91,
    "buff_crown_tower_damage_per_hit": 27,
    "buff_hit_frequency_ms": -1,
    "projectile": {"name": "skipped"},
    "always_apply_pushback": true,
    "projectile_damage": 5
  },
  "evo_duplication": {
    "hits": 3,
    "group_max": 8,
    "spawner_alive_required": true,
    "buff_ms": 1,
    "spawn_limit": 2
  },
  "evo_snipe": {
    "ammo": 4,
    "min_range_milli": 2500,
    "max_range_milli": 9000,
    "side_clip_milli": 1200,
    "locked_side_clip_milli": 1600,
    "skip_pending_damage": true,
    "filter_towers": false,
    "shot_range_milli": 9500,
    "shot": {"name": "SnipeShot", "speed": 1100, "damage": 96, "crown_tower_damage_percent": 35, "homing": true},
    "delay_ms": 5,
    "filter": {"x": 1}
  },
  "evo_spear": {
    "min_range_milli": 1000,
    "max_range_milli": 6000,
    "start_radius_milli": 600,
    "spear": [800, 120, null],
    "cooldown_ms": 3000,
    "trail_first_ms": 100,
    "trail_every_ms": 150,
    "area": "SpearTrail",
    "sight_range_milli": 1,
    "trail_action_delay_ms": 2
  },
  "evo_ram": {
    "keep_charging": true,
    "push": {"delay_ms": 100, "radius_milli": 1500, "offset_milli": 500, "strength_milli": 2200, "damage": 40},
    "spawn_rage": {"unit": "RamRider", "hits": 2, "time_ms": 3000, "buff": {"name": "Rage", "speed_multiplier_raw": 135}}
  },
  "evo_stages": {
    "damages": [10, 20, 40, 80],
    "below": [2, 5, 9],
    "cap": 12,
    "decay_ms": 2400
  },
  "evo_wind": {
    "offset_x_milli": 0,
    "offset_y_milli": 1500,
    "stay_ms": 100,
    "life_ms": 400,
    "hit_speed_ms": 50,
    "width_milli": 3000,
    "height_milli": 4000,
    "enemy": {"name": "WindSlow", "speed_multiplier_raw": -30},
    "enemy_ms": 500,
    "ally": {"name": "WindFast", "speed_multiplier_raw": 130},
    "ally_ms": 600
  },
  "evo_ghost": {
    "distance_milli": 800,
    "left": "GhostL",
    "right": "GhostR",
    "area_delay_ms": 0,
    "area_radius_milli": 1800,
    "area_damage": 75,
    "clone": "GhostClone"
  },
  "evo_army": {
    "general": "General",
    "general_offset_x_milli": -400,
    "general_offset_y_milli": 900,
    "spectral": "Spectral",
    "spectral_buff": {"name": "Spectral_Invisible", "invisible": true},
    "spectral_buff_ms": 99999
  },
  "evo_capture": {
    "roll_speed": 250,
    "roll_len_milli": 3500,
    "radius_milli": 2300,
    "damage": 66,
    "crown_tower_damage_percent": 40,
    "hits_air": false,
    "hits_ground": true,
    "hit_buff": {"name": "Snowed", "speed_multiplier_raw": -35},
    "hit_buff_ms": 2500,
    "hold_buff": ["Held", -100, -100],
    "release_buff": {"name": "Released"},
    "release_ms": 500,
    "drag_ms": 300,
    "hide_distance_milli": -5,
    "max_units": 6
  },
  "evo_barrel": {
    "at_hp_pct": 50,
    "extra": {"name": "ExtraBomb", "kind": "Building", "death_spawn": null},
    "extra_offset_x_milli": 0,
    "extra_offset_y_milli": -200,
    "death": ["not", "an", "object"],
    "death_offset_x_milli": 10,
    "death_offset_y_milli": 20
  },
  "evo_shot_spawn": {
    "unit": "Goblin",
    "deploy_ms": 500
  },
  "evo_fall": {
    "at_hp_pct": 30,
    "on_attack": false,
    "transition_ms": 600,
    "grounded": {"name": "Grounded", "speed": 60},
    "landing_area": "FallLanding",
    "reset_path_ms": -1
  },
  "evo_first_hit": {
    "buff": {"name": "FirstHitStun", "speed_multiplier_raw": -100, "hit_speed_multiplier_raw": -99},
    "time_ms": 500
  },
  "evo_ring": {
    "area": "RingArea",
    "on_start": false,
    "on_appear": true,
    "min_radius_milli": 500,
    "max_radius_milli": 5000,
    "life_ms": 1000,
    "hit_speed_ms": 50,
    "hits_air": false,
    "hits_ground": true,
    "damage": 200,
    "crown_hit": 60,
    "stop": {"name": "RingStop", "speed_multiplier_raw": -100},
    "buff_ms": 300
  },
  "evo_charge_after_shield": {
    "range_raw": 3500,
    "buff": "ChargeBuff"
  },
  "evo_shield_blast": {
    "area": "ShieldBlastArea",
    "shown_buff": "ShieldShown"
  },
  "evo_data_only": {
    "reads": ["idle_buff", "second"]
  },
  "evo_hit_rage": {
    "unit": "Barbarian",
    "hits": 3,
    "time_ms": 4000,
    "buff": {"name": "HitRage", "hit_speed_multiplier_raw": 140}
  },
  "evo_bounce": {
    "count": 2,
    "range_milli": 3000
  },
  "evo_attack_area": {
    "area": {"name": "SpinArea", "life_duration_ms": 200, "radius_milli": 2000, "damage": 50, "buff": {"name": "AreaBuff", "damage_per_second": 10}},
    "follow": true,
    "self_buff": {"name": "SelfBuff", "damage_reduction": 15},
    "self_buff_ms": 800
  },
  "evo_far_shot": {
    "range_milli": 4500,
    "damage": 55
  },
  "evo_uppercut": {
    "every": 3,
    "push_milli": 2500,
    "root_delay_ms": 200,
    "root_ms": 1000,
    "flight_ms": 600
  },
  "evo_kill_heal": {
    "level": 11,
    "below": [40, 70],
    "time_ms": 1000,
    "buffs": [{"name": "HealS", "heal_per_second": 10}, ["HealM", null, null, null, null, null, 20], {"name": "HealL", "heal_per_second": 30}]
  },
  "evo_death_action": {
    "unit": "BombDropped",
    "blow": {"radius_milli": 1}
  },
  "evo_impact_area": {
    "area": "ImpactArea"
  },
  "evo_fireworks": {
    "big": "FireworksBig",
    "small": "FireworksSmall"
  },
  "evo_soul_drain": {
    "flight_ms": 700,
    "heal": {"name": "SoulHeal", "heal_per_second": 45},
    "heal_ms": 1000,
    "unit": "Skeleton",
    "waves_first_ms": 1500,
    "waves_every_ms": 7000,
    "waves_count": 3
  },
  "evo_cage": {
    "radius_milli": 1200,
    "grab_delay_ms": 0,
    "pause_ms": 350,
    "damage": 44,
    "hit_ms": 1000,
    "cooldown_ms": 1,
    "unit": "CagedGoblin",
    "grab_ahead_milli": 2,
    "drag_ms": 3
  },
  "evo_axe": {
    "strong_damage": 300,
    "strong_range_milli": 2000,
    "push_milli": 1500
  },
  "evo_spawn_below": {
    "health_pct": 50
  },
  "evo_freeze_volley": {
    "every": 3,
    "shot": {"name": "Arrow", "speed": 800},
    "freeze": {"name": "FreezeArrow", "speed": 700, "target_buff": null}
  },
  "evo_net": {
    "range_milli": 5000,
    "cooldown_ms": 4000,
    "initial_ms": 500,
    "cast_ms": 300,
    "start_extra_milli": 0,
    "speed": 600,
    "snare": {"name": "Netted", "speed_multiplier_raw": -100},
    "snare_ms": 1500,
    "ground_ms": 3
  },
  "evo_dart_poison": {
    "checks": [1, 2, 3],
    "interval_ms": 1000,
    "tower_ms": 3000,
    "radius_milli": 500,
    "first_ms": 100,
    "hits_air": true,
    "hits_ground": false,
    "delay_ms": 1001,
    "damages": [12, 24, 36],
    "crown_pct": 25
  },
  "evo_furnace": {
    "start_counter_at_ms": 0,
    "interval_ms": 7000,
    "character": "FireSpirit",
    "deploy_time_ms": 1000,
    "mirrored_x": 1,
    "mirrored_y": -1,
    "move_ms": 400,
    "delay_ms": 50,
    "quick_after_ms": 2,
    "quick_ms": 500,
    "launch_ms": 3,
    "side_x_milli": 600,
    "back_y_milli": 700,
    "flight_speed": 12
  },
  "evo_chain": {
    "remember": 5,
    "range_milli": 4000,
    "strong": 1,
    "towers_until": 0,
    "weak_damage": 30,
    "weak_speed": 1200,
    "invisible": false
  },
  "evo_drill": {
    "morph": "DrillBuilding",
    "hide_ms": 1000,
    "thresholds": [66, 33],
    "waves": [[-1, 1], [1]],
    "goblin": "Goblin",
    "goblin_deploy_ms": 0,
    "spawn_ms": 200
  },
  "evo_mirror": {
    "unit": "Decoy",
    "projectile": "skipped"
  },
  "evo_rage_ghost": {
    "ghost": "RageGhost",
    "ghost_record": {"name": "RageGhost", "hitpoints": 1},
    "buff": {"name": "GhostInvisible", "invisible": true},
    "buff_ms": 99999,
    "life_ms": 3000,
    "rage": {"radius_milli": 3000, "hit_speed_ms": 300, "life_ms": 2000, "buff_time_ms": 2001}
  },
  "evo_cycles": 2,
  "is_a_group": true,
  "cloned_version": "Everything_unit"
})__";

// One row is read four ways, and the three other results are compared with the tree reading of the
// object form. The array form is generated from the shapes, so the test also ties the slot order
// above to the reader's positions.
TEST(ReadEvo, FullRowReadsEqualFromTextTreeAndArrayForm) {
  auto tree = read_row(FULL_ROW);
  // The test has to end here on a failure, because the checks below use the value and dereference
  // its optional blocks.
  ASSERT_TRUE(tree.ok()) << tree.error();
  auto text = read_text<RawEvo>(FULL_ROW);
  ASSERT_TRUE(text.ok()) << text.error();
  EXPECT_EQ(text.value(), tree.value());

  // Records with a shape become arrays, and keys that are no members, such as elixir or flight_ms,
  // are dropped on the way, since an array has no place for them. Records already written as
  // arrays, such as the second bomb and the spear, must keep their values.
  std::string arrays = json::write(to_array(json::parse(FULL_ROW).value(), EVOLUTION_SHAPE));
  // Makes sure that the rewriting took place; an unchanged object would also read as equal and
  // prove nothing about the positions.
  ASSERT_EQ(arrays.front(), '[');
  auto array_tree = read_row(arrays);
  ASSERT_TRUE(array_tree.ok()) << array_tree.error();
  auto array_text = read_text<RawEvo>(arrays);
  ASSERT_TRUE(array_text.ok()) << array_text.error();
  EXPECT_EQ(array_tree.value(), tree.value());
  EXPECT_EQ(array_text.value(), tree.value());

  // every member of the row and of each block holds a value
  const json::Value written = json::to_tree(tree.value());
  expect_populated(written, EVOLUTION_SHAPE, "row");
  // Steps into the slots with a shape of their own, passing the block's key as the label.
  for (const Slot& s : EVOLUTION_SHAPE.slots)
    if (s.record) expect_populated(*written.get(s.key), *s.record, s.key);

  const RawEvo& e = tree.value();
  EXPECT_EQ(e.form_of, "Everything");
  ASSERT_EQ(e.evo_barrage->bombs.size(), 3u);
  EXPECT_EQ(e.evo_barrage->bombs[1], (RawBarrageBomb{0, 5, 1400}));
  // The third bomb is written with its keys in the reverse order and still lands by name: h 3, v
  // 7, life_ms 1500.
  EXPECT_EQ(e.evo_barrage->bombs[2], (RawBarrageBomb{3, 7, 1500}));
  EXPECT_EQ(e.evo_snipe->shot, (RawSnipeShot{1100, 96, 35}));
  // The null at the third position leaves the crown tower percentage unset, unlike the snipe's 35.
  EXPECT_EQ(e.evo_spear->spear, (RawSnipeShot{800, 120, std::nullopt}));
  EXPECT_EQ(e.evo_ram->push->strength_milli, 2200);
  EXPECT_EQ(e.evo_ram->spawn_rage->buff->speed_multiplier_raw, 135);
  // The hold buff is an array, and its third position is the hit speed.
  EXPECT_EQ(e.evo_capture->hold_buff->hit_speed_multiplier_raw, -100);
  EXPECT_EQ(e.evo_capture->hide_distance_milli, -5);
  // Death is kept as raw JSON, so even an array of strings is stored unchanged.
  EXPECT_EQ(e.evo_barrel->death, json::parse(R"(["not", "an", "object"])").value());
  EXPECT_EQ(e.evo_data_only->reads, (std::vector<std::string>{"idle_buff", "second"}));
  EXPECT_EQ(e.evo_attack_area->area.buff->damage_per_second, 10);
  // Twenty stands at the seventh position of the second buff's array, after the name and five
  // nulls, which is where heal_per_second belongs.
  EXPECT_EQ(e.evo_kill_heal->buffs->at(1).heal_per_second, 20);
  EXPECT_EQ(e.evo_drill->waves, (std::vector<std::vector<std::int32_t>>{{-1, 1}, {1}}));
  // The last value, 2001, differs from the life of 2000 by one, so swapping the last two members
  // would be noticed.
  EXPECT_EQ(e.evo_rage_ghost->rage, (RawRageArea{3000, 300, 2000, 2001}));
  EXPECT_EQ(e.evo_furnace->back_y_milli, 700);
  EXPECT_EQ(e.evo_wind->ally_ms, 600);
  EXPECT_EQ(e.evo_cycles, 2);
  EXPECT_EQ(e.cloned_version, "Everything_unit");
}

// Runs the reader over the evolution rows embedded in the program, so a change to the table or to
// the reader that no longer fits the other is caught here.
TEST(ReadEvo, EveryShippedRowReadsFromItsTree) {
  json::Value table = json::parse(skirmosim::embedded::cards_json()).value();
  const json::Value* rows = table.get("evolutions");
  // A table without an evolutions key ends the test as passed, with nothing read.
  if (!rows) return;
  for (const json::Value& row : rows->items()) {
    // Puts the row's name into a failure message, which would otherwise not tell which row failed.
    // The row has to have a name, since the pointer is dereferenced.
    SCOPED_TRACE(json::write(*row.get("name")));
    auto read = read_evo(row);
    // Ends the whole test at the first row that fails, leaving later rows unread, because there is
    // no value to compare after an error.
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read.value().form_of, row.get("form_of")->as_string().value());
  }
}

}  // namespace

}  // namespace read_evo_test
