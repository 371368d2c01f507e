/*
 * Pins down the exact text that debug_string prints for card records, so a renamed, added or
 * reordered field shows up as a failed comparison. A default row is spelled out in full, and a
 * table of blocks gives, for single fields, the default text, a function that sets the field and
 * the text expected afterwards. The main test applies the blocks to one row and makes the matching
 * replacements in the default text, so the two must end up equal. Smaller tests cover ability and
 * evo records, the globals and the kinds of unit use.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "card/card_db.hpp"
#include "core/debug.hpp"

namespace card_debug_test {

namespace {

using namespace skirmosim;
using namespace skirmosim::card;
using debug::debug_string;

// A hit whose text is easy to spell out: only damage and the two side flags vary.
SpellHit hit(std::int32_t damage) {
  // The values set here are repeated as fixed text in hit_text, so the two have to change
  // together. Fields left alone print their defaults, such as hits_air false.
  SpellHit h;
  h.damage = damage;
  h.crown_pct = 100;
  h.radius = 1800;
  h.hits_ground = true;
  h.only_enemies = true;
  return h;
}
// The caller passes the finished text of the buff, with its Some(...) included. Damage and buff
// are the only parts that vary, so a hit with a knockback needs its text written out in full.
std::string hit_text(std::int32_t damage, const std::string& buff = "None") {
  return "SpellHit { damage: " + std::to_string(damage) +
         ", crown_pct: 100, radius: 1800, hits_air: false, hits_ground: true, only_enemies: true, "
         "only_own_troops: false, ignore_buildings: false, no_effect_to_crown_towers: false, "
         "knockback: None, buff: " +
         buff + ", buff2: None, caps_buff_time: false, controls_buff: false }";
}

// This is both the expected text of a default row and the template in which FullyPopulatedRow
// replaces one default after another. Unset optional fields print None, while formation is held by
// value and prints its eight fields even when nothing is set. A field added to CardDef has to be
// added here too, at its place in the printed order.
const std::string EMPTY_ROW =
    "CardDef { name: \"\", unit_name: \"\", kind: Troop, elixir: 0, rarity: \"\", hitpoints: 0, "
    "damage: 0, hit_speed_ms: 0, load_time_ms: 0, speed: 0, range: 0, sight_range: 0, "
    "collision_radius: 0, mass: None, deploy_time_ms: 0, attacks_air: false, attacks_ground: "
    "false, target_only_buildings: false, flying_height: 0, area_damage_radius: 0, projectile: "
    "None, count: 0, shield_hitpoints: 0, crown_tower_damage_percent: 0, death_damage: 0, "
    "death_damage_radius: 0, death_crown_pct: None, self_as_aoe_center: false, lifetime_ms: None, "
    "level_table: None, no_deploy_size: None, ignore_pushback: false, spell: None, summon_only: "
    "false, stop_movement_after_ms: 0, wait_ms: 0, hide: None, spawner: None, death_spawn: None, "
    "charge: None, jump: None, level_base: None, formation: FormationDef { summon_radius: 0, "
    "summon_width: 0, summon_deploy_delay_ms: 0, summon_deploy_delay_second_ms: 0, spawn_radius: "
    "0, spawn_angle_shift_deg: 0, second_summon: None, spawn_max_angle_deg: 0 }, "
    "projectile_start_radius: 0, kamikaze: false, attack_buff: None, projectile_homing: false, "
    "death_area_effect: None, death_spawn_pushback: false, dash: None, reflect: None, range_shot: "
    "None, multiple_projectiles: 0, custom_first_projectile: None, multiple_targets: 0, "
    "all_targets_hit: false, deploy_projectile: None, load_first_hit: false, variable_damage: "
    "None, attack_pushback: 0, special: None, death_projectile: None, deploy_area_effect: None, "
    "spawn_area_effect: None, hovering: false, minimum_range: 0, spark: None, projectile_area: "
    "None, life_state: None, invisible_when_idle: None, starts_visible: false, no_damage: false, "
    "projectile_area_ahead: 0, spawn_pathfind: None, can_deploy_on_enemy_side: false, mana: None, "
    "omit_from_starting_hand: false, attach: None, target_only_troops: false, deprioritize_buff: "
    "None, summon_members: None, summon_offsets_x_mirrored: false, attack_select: None, "
    "ignore_buffs: [], attack_buff_first: false, enchant: None, transform_at_hp: None, parry: "
    "None, kamikaze_time_ms: 0, death_pushback: 0, dropped_by_ability: false, ignore_clone: "
    "false, ignore_resurrect: false, fly_direct_paths: false, projectile_y_offset: 0, evo: None, "
    "form_of: None, ability: None, idle_buff: None, idle_area: None, deploy_spawn_area: None, "
    "combo: None, override_attack_finish: false, chain_hit: None, ramp: None, "
    "avoidance_as_obstacle: false }";

TEST(CardText, EmptyRowListsEveryField) {
  const std::string text = debug_string(CardDef{});
  EXPECT_EQ(text, EMPTY_ROW);
  std::size_t fields = 0;
  // In this text a colon and a space follow each field name and occur nowhere else, so counting
  // them counts the fields. The step of ++p moves past the match just found, without which the
  // search would find it again for ever. The formation itself is one of the 106, and its inner
  // fields are the eight added.
  for (std::size_t p = 0; (p = text.find(": ", p)) != std::string::npos; ++p) ++fields;
  // 106 row fields and the eight of the nested formation.
  EXPECT_EQ(fields, 106u + 8u);
  // The format-3 upgrade relies on the first 31 fields standing first.
  EXPECT_NE(text.find("no_deploy_size: None, ignore_pushback: "), std::string::npos);
}

// Every block a row can hold, set once, with the text it must print in place of its default.
struct Block {
  // The default in empty must be spelled exactly as EMPTY_ROW prints it, since the main test
  // searches for it there and stops with the field's name if it is not found. The setter and text
  // describe the same change, once on the row and once in print.
  std::string field, empty;
  std::function<void(CardDef&)> set;
  std::string text;
};

// The table is used twice: with all blocks on one row, and with each block on a row of its own. A
// setter must therefore write its own field only and not count on another block having run. The
// first entry puts a quote and a backslash into the name, and both must come out escaped.
std::vector<Block> blocks() {
  const std::string buff7 = "Some(BuffApply { buff: 7, time_ms: 2000 })";
  return {
      {"name", "\"\"", [](CardDef& d) { d.name = "Kn\"ight\\"; }, "\"Kn\\\"ight\\\\\""},
      {"kind", "Troop", [](CardDef& d) { d.kind = CardKind::Building; }, "Building"},
      {"elixir", "0", [](CardDef& d) { d.elixir = -1; }, "-1"},
      {"mass", "None", [](CardDef& d) { d.mass = 6; }, "Some(6)"},
      {"projectile", "None", [](CardDef& d) { d.projectile = ProjectileDef{600, 0}; },
       "Some(ProjectileDef { speed: 600, radius: 0 })"},
      {"level_table", "None",
       [](CardDef& d) { d.level_table = std::vector<std::int32_t>{100, 120}; }, "Some([100, 120])"},
      {"no_deploy_size", "None", [](CardDef& d) { d.no_deploy_size = Vec2{54000, -9000}; },
       "Some(Vec2 { x: 54000, y: -9000 })"},
      {"spell", "None",
       [](CardDef& d) {
         SpellShape::Projectile p;
         p.speed = 600;
         p.hit = hit(200);
         p.hit->buff = BuffApply{7, 2000};
         p.waves = 1;
         // NO_ROW prints as the plain number 65535. A level index of 0 prints Some(0), which keeps
         // it apart from the None of the deploy time that is not set.
         p.spawn = SpawnDef{NO_ROW, 2, std::nullopt, 0};
         // A placement with a field prints its name and braces; one without fields, such as
         // Anywhere, prints the bare name.
         d.spell = SpellDef{p, SpellPlacement::TroopTerritory{true}};
       },
       "Some(SpellDef { shape: Projectile { speed: 600, hit: Some(" +
           hit_text(200, "Some(BuffApply { buff: 7, time_ms: 2000 })") +
           "), waves: 1, wave_interval_ms: 0, spawn: Some(SpawnDef { unit: 65535, count: 2, "
           "deploy_time_ms: None, level_index: Some(0) }) }, placement: TroopTerritory { "
           "on_buildings: true } })"},
      {"hide", "None", [](CardDef& d) { d.hide = HideDef{100, 200}; },
       "Some(HideDef { hide_time_ms: 100, up_time_ms: 200 })"},
      {"spawner", "None",
       [](CardDef& d) {
         SpawnerDef s;
         s.unit = 4;
         s.number = 1;
         s.pause_time_ms = 7000;
         s.source = SpawnerSource::ActionInterval;
         // A pair prints as a tuple in round brackets, so the optional location becomes Some((-1,
         // 2)). Lists and arrays print in square brackets.
         s.to_location = std::pair{-1, 2};
         d.spawner = s;
       },
       "Some(SpawnerDef { unit: 4, number: 1, interval_ms: 0, start_time_ms: None, pause_time_ms: "
       "7000, limit: None, radius: None, source: ActionInterval, to_location: Some((-1, 2)), "
       "emit_deploy_ms: None, below_hp_pct: None })"},
      {"death_spawn", "None", [](CardDef& d) { d.death_spawn = DeathSpawnDef{5, 1, 900, {}}; },
       "Some(DeathSpawnDef { unit: 5, count: 1, radius: Some(900), deploy_time_ms: None })"},
      {"charge", "None", [](CardDef& d) { d.charge = ChargeDef{300, 500, 200}; },
       "Some(ChargeDef { range_raw: 300, damage_special: 500, speed_multiplier_percent: 200 })"},
      {"jump", "None", [](CardDef& d) { d.jump = JumpDef{160, 0}; },
       "Some(JumpDef { speed: 160, height_raw: 0 })"},
      {"level_base", "None", [](CardDef& d) { d.level_base = 5; }, "Some(5)"},
      {"formation",
       "FormationDef { summon_radius: 0, summon_width: 0, summon_deploy_delay_ms: 0, "
       "summon_deploy_delay_second_ms: 0, spawn_radius: 0, spawn_angle_shift_deg: 0, "
       "second_summon: None, spawn_max_angle_deg: 0 }",
       [](CardDef& d) {
         // The formation is not optional, so the default of this block is the whole nested record,
         // and the replacement repeats it with two values changed.
         d.formation.summon_radius = 12600;
         d.formation.second_summon = SecondSummonDef{NO_ROW, 3};
       },
       "FormationDef { summon_radius: 12600, summon_width: 0, summon_deploy_delay_ms: 0, "
       "summon_deploy_delay_second_ms: 0, spawn_radius: 0, spawn_angle_shift_deg: 0, "
       "second_summon: Some(SecondSummonDef { unit: 65535, count: 3 }), spawn_max_angle_deg: 0 }"},
      {"attack_buff", "None", [](CardDef& d) { d.attack_buff = BuffApply{7, 2000}; }, buff7},
      {"death_area_effect", "None",
       [](CardDef& d) {
         // The child is an optional Box. The text shows Some(...) for the optional but nothing for
         // the Box, so a boxed shape reads like one held directly.
         SpellShape::PulsingAreaEffect p{hit(10), 4000, 250,
                                         Box<SpellShape>(SpellShape::AreaEffect{hit(1)})};
         d.death_area_effect = SpellDef{p, SpellPlacement::Anywhere{}};
       },
       "Some(SpellDef { shape: PulsingAreaEffect { hit: " + hit_text(10) +
           ", life_ms: 4000, hit_speed_ms: 250, child: Some(AreaEffect { hit: " + hit_text(1) +
           " }) }, placement: Anywhere })"},
      {"dash", "None",
       [](CardDef& d) { d.dash = DashDef{300, 3000, 6000, 800, {}, {}, {}, 500, {}, {}}; },
       "Some(DashDef { damage: 300, min_range: 3000, max_range: 6000, cooldown_ms: 800, radius: "
       "None, pushback_raw: None, immune_ms: None, speed: 500, constant_time_ms: None, "
       "landing_time_ms: None })"},
      {"reflect", "None", [](CardDef& d) { d.reflect = ReflectDef{50, 20, 1800, {}}; },
       "Some(ReflectDef { damage: 50, crown_tower_damage: Some(20), radius: 1800, buff: None })"},
      {"range_shot", "None",
       [](CardDef& d) {
         // The values go in by position, so two neighbouring flags in the wrong order would still
         // compile. The text shows which is which: hits_air is false, hits_ground and only_enemies
         // are true.
         d.range_shot = RangeShotDef{90000, 1800, false, true, true, {}, {}, true, 0, 0};
       },
       "Some(RangeShotDef { range: 90000, reach: 1800, hits_air: false, hits_ground: true, "
       "only_enemies: true, knockback: None, pingpong_ms: None, check_collisions: true, "
       "start_extra: 0, random_delay_ms: 0 })"},
      {"custom_first_projectile", "None",
       [](CardDef& d) { d.custom_first_projectile = CustomShotDef{800, 90, 0, true, true, 35}; },
       "Some(CustomShotDef { speed: 800, damage: 90, radius: 0, hits_air: true, hits_ground: true, "
       "crown_pct: 35 })"},
      {"deploy_projectile", "None",
       [](CardDef& d) {
         SpellShape::Rolling r{0, 0, 200, 180000, 9000, 3600, hit(5), std::nullopt};
         // This is why the block does not use hit_text: that helper prints the knockback as None.
         r.hit.knockback = KnockbackDef{1800, true};
         d.deploy_projectile = SpellDef{r, SpellPlacement::AnywhereButWater{}};
       },
       "Some(SpellDef { shape: Rolling { airborne_speed: 0, airborne_min_distance: 0, speed: 200, "
       "range: 180000, half_width: 9000, half_depth: 3600, hit: SpellHit { damage: 5, crown_pct: "
       "100, radius: 1800, hits_air: false, hits_ground: true, only_enemies: true, "
       "only_own_troops: false, ignore_buildings: false, no_effect_to_crown_towers: false, "
       "knockback: Some(KnockbackDef { distance: 1800, all: true }), buff: None, buff2: None, "
       "caps_buff_time: false, controls_buff: false }, spawn: None }, placement: "
       "AnywhereButWater })"},
      {"variable_damage", "None",
       [](CardDef& d) { d.variable_damage = VariableDamageDef{100, 400, 2000, 2000}; },
       "Some(VariableDamageDef { damage2: 100, damage3: 400, time1_ms: 2000, time2_ms: 2000 })"},
      {"special", "None", [](CardDef& d) { d.special = SpecialDef{126000, 0, 1300, 1000, 0}; },
       "Some(SpecialDef { range: 126000, min_range: 0, load_time_ms: 1300, projectile_speed: "
       "1000, drag_margin: 0 })"},
      {"death_projectile", "None",
       [](CardDef& d) {
         // Strikes holds a whole StrikeDef and prints it in round brackets, as Strikes(StrikeDef {
         // ... }). Projectile and Clone have their fields directly in braces, so the two forms
         // must not be mixed when a text is extended.
         StrikeDef s;
         s.hit = hit(3);
         s.life_ms = 3000;
         s.gaps_ms = {500, 500};
         s.pick = StrikePick::RankedCatches;
         SelectorDef sel;
         // The first and the last of the seven filter flags are set, so flags printed under
         // shifted names would give a different text.
         sel.filter.skip_hidden = true;
         sel.filter.king_tower = true;
         sel.buffs = {BuffApply{1, 100}};
         sel.ground = GroundDef{300, 1500};
         s.selector = Box<SelectorDef>(sel);
         d.death_projectile = SpellDef{SpellShape::Strikes{s}, {}};
       },
       "Some(SpellDef { shape: Strikes(StrikeDef { hit: " + hit_text(3) +
           ", life_ms: 3000, gaps_ms: [500, 500], speed: 0, pick: RankedCatches, delivery: None, "
           "selector: Some(SelectorDef { filter: SelectorFilter { skip_hidden: true, "
           "skip_underground: false, skip_dash_immune: false, skip_untargetable: false, "
           "buildings: false, princess_towers: false, king_tower: true }, buffs: [BuffApply { "
           "buff: 1, time_ms: 100 }], limits: [], ground: Some(GroundDef { transition_ms: 300, "
           "total_ms: 1500 }) }) }), placement: Anywhere })"},
      {"deploy_area_effect", "None",
       [](CardDef& d) {
         // The hold is a BuffApply held by value, so it prints without Some. The four rule flags
         // alternate between true and false, so any two neighbours printed in swapped order would
         // be noticed.
         SpellShape::Clone c{hit(0), BuffApply{2, 100}, CloneRules{250, true, false, true, false}};
         d.deploy_area_effect = SpellDef{c, {}};
       },
       "Some(SpellDef { shape: Clone { hit: " + hit_text(0) +
           ", hold: BuffApply { buff: 2, time_ms: 100 }, rules: CloneRules { distance_y: 250, "
           "preserve_shield: true, reset_target: false, reset_charge: true, death_spawns: false "
           "} }, placement: Anywhere })"},
      {"spawn_area_effect", "None",
       [](CardDef& d) {
         SpellShape::ScheduledArea a;
         a.life_ms = 2000;
         // The two entries differ in each of their five fields. A mirrored offset prints dx and
         // dy, a relative one x and y, and only the first entry has a deploy time, shown as
         // Some(1000) against None.
         a.schedule = {
             ScheduledSpawn{0, NO_ROW, 1000, SpawnOffset::MirroredToWall{9000, 0},
                            SpawnVia::OwnSpawn},
             ScheduledSpawn{500, 3, {}, SpawnOffset::Relative{0, 9000}, SpawnVia::DeployArea}};
         d.spawn_area_effect = SpellDef{a, {}};
       },
       "Some(SpellDef { shape: ScheduledArea { life_ms: 2000, schedule: [ScheduledSpawn { "
       "delay_ms: 0, unit: 65535, deploy_time_ms: Some(1000), offset: MirroredToWall { dx: 9000, "
       "dy: 0 }, via: OwnSpawn }, ScheduledSpawn { delay_ms: 500, unit: 3, deploy_time_ms: None, "
       "offset: Relative { x: 0, y: 9000 }, via: DeployArea }] }, placement: Anywhere })"},
      {"spark", "None",
       [](CardDef& d) { d.spark = SparkDef{6, 400, 50, 100, 36000, 900, false, true, true}; },
       "Some(SparkDef { count: 6, speed: 400, damage: 50, crown_pct: 100, range: 36000, reach: "
       "900, hits_air: false, hits_ground: true, only_enemies: true })"},
      {"projectile_area", "None",
       [](CardDef& d) {
         // The hold here is a bare buff row and prints as 4, while release is a full BuffApply
         // with its time.
         CaptureRollDef c{500, 3600, 90000, hit(2), 4, BuffApply{5, 500}, 0, 3};
         d.projectile_area = SpellDef{SpellShape::CaptureRoll{c}, {}};
       },
       "Some(SpellDef { shape: CaptureRoll(CaptureRollDef { flight_speed: 500, roll_speed: 3600, "
       "roll_len: 90000, hit: " +
           hit_text(2) +
           ", hold: 4, release: BuffApply { buff: 5, time_ms: 500 }, hide_distance: 0, "
           "max_units: 3 }), placement: Anywhere })"},
      {"life_state", "None",
       [](CardDef& d) { d.life_state = LifeStateDef{9, 2, 100, 300, 900, -45}; },
       "Some(LifeStateDef { unit: 9, number: 2, action_delay_ms: 100, interval_ms: 300, offset: "
       "900, offset_angle_deg: -45 })"},
      {"invisible_when_idle", "None", [](CardDef& d) { d.invisible_when_idle = 1000; },
       "Some(1000)"},
      {"spawn_pathfind", "None", [](CardDef& d) { d.spawn_pathfind = SpawnPathfindDef{120, 8}; },
       "Some(SpawnPathfindDef { speed: 120, morph: Some(8) })"},
      {"mana", "None", [](CardDef& d) { d.mana = ManaDef{std::pair{1, 13000}, 0, 0}; },
       "Some(ManaDef { collect: Some((1, 13000)), on_death: 0, on_death_for_opponent: 0 })"},
      {"attach", "None", [](CardDef& d) { d.attach = AttachDef{NO_ROW, 1, {}}; },
       "Some(AttachDef { unit: 65535, number: 1, radius: None })"},
      {"deprioritize_buff", "None", [](CardDef& d) { d.deprioritize_buff = 3; }, "Some(3)"},
      {"summon_members", "None",
       [](CardDef& d) {
         // This list is optional, so a set one prints as Some([...]). The list in ignore_buffs is
         // not: its default is [] and it prints no Some.
         d.summon_members = std::vector<SummonMemberDef>{{1, -900, 0}, {2, 900, 0}};
       },
       "Some([SummonMemberDef { unit: 1, offset_x: -900, offset_y: 0 }, SummonMemberDef { unit: "
       "2, offset_x: 900, offset_y: 0 }])"},
      {"attack_select", "None",
       [](CardDef& d) { d.attack_select = AttackSelectDef{2000, true, 70}; },
       "Some(AttackSelectDef { melee_range: 2000, ground_only: true, melee_damage: 70 })"},
      {"ignore_buffs", "[]", [](CardDef& d) { d.ignore_buffs = {1, 2}; }, "[1, 2]"},
      {"enchant", "None",
       [](CardDef& d) {
         // Entries of multipliers and per_attacker print as tuples without a type name:
         // (\"Arrow\", 500) and (4, 500, 1000). Of the two lists of exclusions, excluded_units
         // holds names, printed in quotes, and excluded holds numbers.
         EnchantDef e;
         e.max_targets = 2;
         e.period = 3;
         e.multipliers = {{"Arrow", 500}};
         e.per_attacker = {{4, 500, 1000}};
         e.excluded_units = {"Golem"};
         e.excluded = {6};
         d.enchant = e;
       },
       "Some(EnchantDef { first_ms: 0, cooldown_ms: 0, max_targets: 2, pick_radius: 0, "
       "buff_radius: 0, buff_delay_ms: 0, bolt_speed: 0, period: 3, added: 0, added_crown: 0, "
       "finish_ms: 0, multipliers: [(\"Arrow\", 500)], per_attacker: [(4, 500, 1000)], "
       "excluded_units: [\"Golem\"], excluded: [6] })"},
      {"transform_at_hp", "None",
       [](CardDef& d) { d.transform_at_hp = TransformDef{50, 10, true, 0}; },
       "Some(TransformDef { pct: 50, unit: 10, reset_target: true, delay_ms: 0 })"},
      {"parry", "None",
       [](CardDef& d) {
         ParryDef p;
         p.cooldown_ms = 5000;
         p.stun = BuffApply{3, 500};
         // The array has a fixed length of four, and all four values print even though group_len
         // is 2. The stun is held by value and prints without Some.
         p.delays_ms = {100, 200, 0, 0};
         p.group_len = 2;
         p.reflect_at = 1;
         d.parry = p;
       },
       "Some(ParryDef { cooldown_ms: 5000, ready_at_deploy: false, taken_pct: 0, reflect_pct: 0, "
       "self_lock_ms: 0, stun: BuffApply { buff: 3, time_ms: 500 }, delays_ms: [100, 200, 0, 0], "
       "group_len: 2, stun_at: 0, reflect_at: 1 })"},
      {"evo", "None",
       [](CardDef& d) {
         // Of the optional parts only bounce is set, so the text also fixes the order of all the
         // others, each printed as None. The base and the cycles are plain numbers and print
         // without Some.
         EvoDef e;
         e.base = 12;
         e.cycles = 2;
         e.bounce = BounceDef{2, 36000};
         d.evo = e;
       },
       "Some(EvoDef { base: 12, cycles: 2, barrage: None, duplication: None, snipe: None, spear: "
       "None, ram: None, hit_rage: None, stages: None, wind: None, ghost: None, army: None, "
       "barrel: None, shot_spawn: None, fall: None, first_hit: None, ring: None, shield_blast: "
       "None, bounce: Some(BounceDef { count: 2, range: 36000 }), attack_area: None, impact_area: "
       "None, fireworks: None, soul_drain: None, death_on_kill_only: false, cage: None, axe: None, "
       "freeze_volley: None, net: None, dart_poison: None, furnace: None, chain: None, drill: "
       "None, rage_ghost: None, mirror: None, far_shot: None, uppercut: None, kill_heal: None, "
       "charge_after_shield: false, cloned_as: None })"},
      {"form_of", "None", [](CardDef& d) { d.form_of = 7; }, "Some(7)"},
      {"ability", "None",
       [](CardDef& d) {
         AbilityEffect::ActionGroup g;
         // The two steps show both ways an action prints: OwnBuff holds a BuffApply and puts it in
         // round brackets, while FormWhileBuff has fields of its own in braces.
         g.steps = {AbilityStep{0, AbilityAction::OwnBuff{BuffApply{1, 3000}}},
                    AbilityStep{250, AbilityAction::FormWhileBuff{1, true}}};
         d.ability = AbilityDef{1, 500, 300, true, g};
       },
       "Some(AbilityDef { cost: 1, cast_ms: 500, trigger_ms: 300, keep_target: true, effect: "
       "ActionGroup { steps: [AbilityStep { delay_ms: 0, action: OwnBuff(BuffApply { buff: 1, "
       "time_ms: 3000 }) }, AbilityStep { delay_ms: 250, action: FormWhileBuff { buff: 1, "
       "finish_override: true } }] } })"},
      {"idle_buff", "None", [](CardDef& d) { d.idle_buff = IdleBuffDef{{}, 1500, 0}; },
       "Some(IdleBuffDef { own: None, idle_ms: 1500, area_every_ms: 0 })"},
      {"idle_area", "None",
       [](CardDef& d) {
         // The shapes are nested as echo, fuse, mirror. FullyPopulatedRow later reaches through
         // this block to change fuse_ms, so idle_area has to stay an echo around a fuse, or that
         // access finds no fuse to write to.
         SpellShape inner = SpellShape::Fuse{1000, Box<SpellShape>(SpellShape::Mirror{})};
         d.idle_area = SpellDef{SpellShape::Echo{hit(4), inner}, {}};
       },
       "Some(SpellDef { shape: Echo { hit: " + hit_text(4) +
           ", then: Fuse { fuse_ms: 1000, then: Mirror } }, placement: Anywhere })"},
      {"deploy_spawn_area", "None",
       [](CardDef& d) {
         d.deploy_spawn_area = SpellDef{
             SpellShape::Variant{{VariantOption{5000, 0, 3}, VariantOption{1, 100, NO_ROW}}}, {}};
       },
       "Some(SpellDef { shape: Variant { options: [VariantOption { trigger_milli: 5000, "
       "precast_pending_ms: 0, card: 3 }, VariantOption { trigger_milli: 1, precast_pending_ms: "
       "100, card: 65535 }] }, placement: Anywhere })"},
      {"combo", "None",
       [](CardDef& d) {
         ComboDef c;
         // All eight places of the order print, although len is 3. The unused ones are written as
         // 0 here and must appear in the expected text.
         c.order = {0, 1, 2, 0, 0, 0, 0, 0};
         c.len = 3;
         c.stages = {ComboStage{10, 0, false}, ComboStage{20, 900, false},
                     ComboStage{30, 1800, true}};
         d.combo = c;
       },
       "Some(ComboDef { order: [0, 1, 2, 0, 0, 0, 0, 0], len: 3, stages: [ComboStage { damage: 10, "
       "pushback: 0, pushback_all: false }, ComboStage { damage: 20, pushback: 900, pushback_all: "
       "false }, ComboStage { damage: 30, pushback: 1800, pushback_all: true }] })"},
      {"chain_hit", "None", [](CardDef& d) { d.chain_hit = ChainHitDef{3, 1800}; },
       "Some(ChainHitDef { count: 3, radius: 1800 })"},
      {"ramp", "None",
       [](CardDef& d) {
         // The field until is optional: the first level prints Some(3), and the second, given {},
         // prints None.
         d.ramp = RampDef{
             1000, {RampLevel{1, 3, BuffApply{1, 1000}}, RampLevel{3, {}, BuffApply{2, 1000}}}};
       },
       "Some(RampDef { grace_ms: 1000, levels: [RampLevel { at: 1, until: Some(3), buff: "
       "BuffApply { buff: 1, time_ms: 1000 } }, RampLevel { at: 3, until: None, buff: BuffApply "
       "{ buff: 2, time_ms: 1000 } }] })"},
  };
}

TEST(CardText, FullyPopulatedRow) {
  CardDef row;
  // The expected text starts from the defaults and takes the same changes as the row, block by
  // block, so both reach the full state together.
  std::string want = EMPTY_ROW;
  for (const Block& b : blocks()) {
    b.set(row);
    // The leading comma and space tie the match to a whole field name, so projectile cannot be
    // taken for the tail of deploy_projectile. The name is the first field of the row and follows
    // the opening brace instead.
    const std::string from = (b.field == "name" ? "{ " : ", ") + b.field + ": " + b.empty;
    const std::string to = (b.field == "name" ? "{ " : ", ") + b.field + ": " + b.text;
    // The first match counts, so text put in by an earlier block must not contain the same field
    // with the same default ahead of the real one. Replacements change the length of the text,
    // which is why the position is searched anew each time.
    const auto at = want.find(from);
    // The test has to stop here on a miss, because replace throws when the position is npos.
    ASSERT_NE(at, std::string::npos) << b.field;
    want.replace(at, from.size(), to);
  }
  EXPECT_EQ(debug_string(row), want);
  // Each block on its own row prints the same text.
  for (const Block& b : blocks()) {
    // A new row for each block shows that its text does not depend on the blocks set before it.
    CardDef one;
    b.set(one);
    EXPECT_NE(debug_string(one).find(b.field + ": " + b.text), std::string::npos) << b.field;
  }
  // A copy holds everything by value, nested shapes included.
  CardDef copy = row;
  EXPECT_EQ(copy, row);
  EXPECT_EQ(debug_string(copy), want);
  // This overwrites the 1000 of the nested fuse in the copy alone. If a copied Box shared its
  // contents with the first, row would change as well and both checks below would fail.
  copy.idle_area->shape.get_if<SpellShape::Echo>()->then->get_if<SpellShape::Fuse>()->fuse_ms = 1;
  EXPECT_NE(copy, row);
  EXPECT_EQ(debug_string(row), want);
}

TEST(CardText, AbilityAndEvoRecords) {
  struct Case {
    std::string got, want;
  };
  AbilityEffect warp =
      AbilityEffect::Warp{WarpDef{500, 10, 2000, BuffApply{1, 100}, 50, 35, 20, 300, 0}};
  // Only parts of this record are printed below: the whole stages and drill, the ghost's pair, the
  // buffs of kill_heal and the bombs of the barrage.
  EvoDef evo;
  evo.stages = StagesDef{{10, 20, 30, 40}, {1, 3, 5}, 6, 2000};
  // The waves print as lists within a list, [[-1, 1], [0, 1]], in square brackets where a pair
  // would have round ones. NO_ROW again comes out as 65535.
  evo.drill = DrillDef{{66, 33}, {{{-1, 1}, {0, 1}}}, 500, NO_ROW, 1000, 200};
  evo.ghost = GhostDef{1500,
                       {PairUnit{3}, PairUnit{4}},
                       0,
                       SpellDef{SpellShape::Projectile{1, hit(9), 1, 0, {}}, {}}};
  evo.kill_heal = KillHealDef{11, {300, 1000}, {BuffApply{1, 1}, BuffApply{2, 2}, BuffApply{3, 3}}};
  evo.barrage = BarrageDef{{BarrageBomb{27000, 153000, 1000}}, SpellDef{}, 0};
  // An effect or action prints the name of its alternative first, as in Warp(WarpDef { ... }),
  // while a record or list taken out of evo prints directly, without the Some that its optional
  // holder would add.
  const Case cases[] = {
      {debug_string(warp),
       "Warp(WarpDef { speed: 500, accel: 10, instant_range: 2000, strike: BuffApply { buff: 1, "
       "time_ms: 100 }, strike_damage: 50, strike_crown_pct: 35, after_crown_pct: 20, "
       "after_delay_ms: 300, available_after_ms: 0 })"},
      {debug_string(AbilityEffect{AbilityEffect::SpawnAhead{7, 0, -2, true}}),
       "SpawnAhead { unit: 7, relative_x: 0, relative_y: -2, validate_as_building: true }"},
      {debug_string(AbilityAction{
           AbilityAction::Taunt{TauntDef{3600, 2000, true, false, 1000, 500, std::nullopt}}}),
       "Taunt(TauntDef { radius: 3600, life_ms: 2000, hits_air: true, hits_ground: false, "
       "troop_ms: 1000, tower_ms: 500, stop_unit: None })"},
      {debug_string(AbilityEffect{
           AbilityEffect::Areas{{AttachedArea{hit(1), true, 3000, 500, 0, true, false, 1}}, {0}}}),
       "Areas { areas: [AttachedArea { hit: " + hit_text(1) +
           ", level_scaled: true, life_ms: 3000, hit_speed_ms: 500, first_ms: 0, follow: true, "
           "stay: false, end: Some(1) }], start: [0] }"},
      {debug_string(*evo.stages),
       "StagesDef { damages: [10, 20, 30, 40], below: [1, 3, 5], cap: 6, decay_ms: 2000 }"},
      {debug_string(*evo.drill),
       "DrillDef { thresholds: [66, 33], waves: [[-1, 1], [0, 1]], hide_ms: 500, goblin: 65535, "
       "goblin_deploy_ms: 1000, spawn_ms: 200 }"},
      {debug_string(evo.ghost->pair), "[PairUnit { unit: 3 }, PairUnit { unit: 4 }]"},
      {debug_string(evo.kill_heal->buffs),
       "[BuffApply { buff: 1, time_ms: 1 }, BuffApply { buff: 2, time_ms: 2 }, BuffApply { buff: "
       "3, time_ms: 3 }]"},
      {debug_string(evo.barrage->bombs),
       "[BarrageBomb { x: 27000, ahead: 153000, life_ms: 1000 }]"},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, so one run reports all the texts that differ.
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(CardText, GlobalsAndUnitUses) {
  CardGlobals g;
  g.mirror_level_offset = 1;
  // Slot 2 is the one that answers to CLONE_DISTANCE_Y in the lookups below.
  g.clone_numbers[2] = 250;
  g.clone_flags[0] = true;
  // Slots 0 and 7 are the first and last of the eight flags, read back as CLONE_PRESERVE_SHIELD
  // and CLONE_INHERIT_CHARGE. This one is set to false to show that a flag given as false,
  // Some(false), stays distinct from a flag not given, None.
  g.clone_flags[7] = false;
  EXPECT_EQ(debug_string(g),
            "CardGlobals { mirror_level_offset: Some(1), clone_numbers: [None, None, Some(250)], "
            "clone_flags: [Some(true), None, None, None, None, None, None, Some(false)] }");
  EXPECT_EQ(g.clone_flag("CLONE_PRESERVE_SHIELD"), std::optional<bool>(true));
  EXPECT_EQ(g.clone_flag("CLONE_INHERIT_CHARGE"), std::optional<bool>(false));
  EXPECT_EQ(g.clone_flag("CLONE_RESET_TARGET"), std::nullopt);
  // Flags and numbers are looked up separately. The name of a number gives nothing when asked for
  // as a flag, and CLONE_PRESERVE_SHIELD gives nothing as a number although its flag is set.
  EXPECT_EQ(g.clone_flag("CLONE_DISTANCE_Y"), std::nullopt);
  EXPECT_TRUE(g.clone_number("CLONE_DISTANCE_Y"));
  EXPECT_FALSE(g.clone_number("CLONE_DISTANCE_X"));
  EXPECT_FALSE(g.clone_number("CLONE_PRESERVE_SHIELD"));

  // Kinds without an index print the bare name; the indexed ones add the index in round brackets,
  // as in SummonMember(2).
  EXPECT_EQ(debug_string(UnitUse::Spell), "Spell");
  EXPECT_EQ(debug_string(UnitUse::DeploySpawnArea), "DeploySpawnArea");
  EXPECT_EQ(debug_string(UnitUse::SummonMember(2)), "SummonMember(2)");
  // The index 300 does not fit in eight bits, so it would print differently if the kind stored it
  // in a single byte.
  EXPECT_EQ(debug_string(UnitUse::BuffDeathSpawn(300)), "BuffDeathSpawn(300)");
  EXPECT_EQ(debug_string(UnitRefKind::EvoForm(1)), "EvoForm(1)");
  EXPECT_EQ(debug_string(UnitRefKind::Ability), "Ability");
  // Two uses are equal only if both kind and index agree: the same kind with index 2 differs, and
  // so does index 1 under another kind.
  EXPECT_EQ(UnitUse::Scheduled(1), UnitUse::Scheduled(1));
  EXPECT_NE(UnitUse::Scheduled(1), UnitUse::Scheduled(2));
  EXPECT_NE(UnitUse::Scheduled(1), UnitUse::DeploySpawn(1));
}

}  // namespace

}  // namespace card_debug_test
