/*
 * Tests the conversion of a whole card row into a CardDef, including the combinations of blocks
 * that are refused. Most tests append members to a minimal troop or building, run it through the
 * fixture and compare fields, references or the error text. Units named by a block are returned in
 * refs with their use, while the definition holds NO_ROW in their place. The fixture supplies a
 * buff table and lookup tables that keep their contents between conversions within one test. The
 * last two tests cover buildings without hit points, first how a row is classified and then how a
 * death bomb is built.
 */
#include "card/convert/convert_card.hpp"

#include <gtest/gtest.h>

#include "card/convert/convert_death_bomb.hpp"
#include "convert_support.hpp"

namespace convert_card_test {

namespace {

using namespace convert_support;

// A plain troop with `more` members beside (and overriding none of) its base columns.
std::string troop(std::string_view more = "") {
  std::string s =
      R"({"name":"Knight","kind":"troop","rarity":"Common","elixir":3,"hitpoints":600,"hit_speed_ms":1200,
          "range_milli":1200,"collision_radius_milli":500)";
  if (!more.empty()) s += "," + std::string(more);
  return s + "}";
}
// Builds a minimal building row without a hit speed or a range. A case that wants an attacking
// building has to add those itself, otherwise it fails on the missing columns.
std::string building(std::string_view more) {
  std::string s =
      R"({"name":"Hut","kind":"building","rarity":"Rare","hitpoints":900,"collision_radius_milli":1000)";
  if (!more.empty()) s += "," + std::string(more);
  return s + "}";
}

// GoogleTest creates a new fixture for each test, so tables and buff rows do not leak from one
// test to the next. Within a test they accumulate, and a buff that is used again keeps its row
// number.
struct CardTest : ::testing::Test {
  Tables t;
  Result<ConvertedCard> convert(std::string_view json) {
    // The namespace has to be spelled out because this method has the same name and hides the free
    // function.
    return card::convert(raw<RawCard>(json), t.buffs, t.ctx());
  }
  std::string error(std::string_view json) { return error_of(convert(json)); }
  // For rows that are expected to convert. A failure throws with the converter's message, which
  // ends the test instead of letting it read a definition that does not exist.
  CardDef def(std::string_view json) {
    auto r = convert(json);
    if (!r.ok()) throw std::runtime_error(r.error());
    return std::move(r->def);
  }
};

TEST_F(CardTest, BaseStats) {
  auto r =
      convert(troop(R"("display_name":"The Knight","damage":70,"speed":60,"deploy_time_ms":1000,
                           "mass":6,"lifetime_ms":9000,"death_damage_crown_pct":40,"flying_height":0,
                           "area_damage_radius_milli":100,"death_damage":30,"death_damage_radius_milli":200,
                           "summon_character":"KnightUnit","load_first_hit":true,"projectile_y_offset_milli":-10)"));
  ASSERT_TRUE(r.ok()) << r.error();
  const CardDef& d = r->def;
  // The display name is returned beside the definition; the definition itself keeps the row's name
  // and, separately, the unit name taken from summon_character.
  EXPECT_EQ(r->display_name, std::optional<std::string>("The Knight"));
  EXPECT_EQ(d.name, "Knight");
  EXPECT_EQ(d.unit_name, "KnightUnit");
  EXPECT_EQ(d.kind, CardKind::Troop);
  EXPECT_EQ(d.elixir, 3);
  EXPECT_EQ(d.hitpoints, 600);
  EXPECT_EQ(d.damage, 70);
  EXPECT_EQ(d.range, 21600);
  // The row gives no sight range, so it falls back to the attack range: 1200 * 18 = 21600 for
  // both.
  EXPECT_EQ(d.sight_range, 21600);
  EXPECT_EQ(d.collision_radius, 9000);
  EXPECT_EQ(d.mass, 6);
  EXPECT_EQ(d.lifetime_ms, 9000);
  EXPECT_EQ(d.death_crown_pct, 40);
  EXPECT_EQ(d.area_damage_radius, 1800);
  EXPECT_EQ(d.death_damage_radius, 3600);
  // Offsets keep their sign when scaled, so -10 becomes -180 where other columns refuse a negative
  // number.
  EXPECT_EQ(d.projectile_y_offset, -180);
  // From here on, most values are defaults for columns the row leaves out. A plain troop attacks
  // ground but not air, and has one projectile and one target.
  EXPECT_EQ(d.count, 1);
  EXPECT_EQ(d.crown_tower_damage_percent, 100);
  EXPECT_TRUE(d.attacks_ground);
  EXPECT_FALSE(d.attacks_air);
  EXPECT_TRUE(d.load_first_hit);
  EXPECT_EQ(d.multiple_projectiles, 1);
  EXPECT_EQ(d.multiple_targets, 1);
  EXPECT_FALSE(d.projectile_homing);
  // The summoned unit is the card's own, so it produces no reference.
  EXPECT_TRUE(r->refs.empty());

  // Zero, negative and missing counts all become 1 instead of failing; the third string leaves the
  // count out.
  for (const char* count : {R"("count":0)", R"("count":-3)", R"("crown_tower_damage_percent":100)"})
    EXPECT_EQ(def(troop(count)).count, 1) << count;
  EXPECT_EQ(def(troop(R"("count":3)")).count, 3);
  EXPECT_EQ(def(troop(R"("sight_range_milli":5500)")).sight_range, 99000);

  // The first five rows each lack one required column. Further down, card_table_kind is refused
  // when it matches the kind of the unit: a troop listed as a building card converts, but a troop
  // listed as a troop card does not.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"name":"K","kind":"troop","rarity":"Common","hitpoints":1,"hit_speed_ms":1,"collision_radius_milli":1})",
       "missing range_milli"},
      {R"({"name":"K","kind":"troop","rarity":"Common","hitpoints":1,"range_milli":1,"collision_radius_milli":1})",
       "missing hit_speed_ms"},
      {R"({"name":"K","kind":"troop","rarity":"Common","hit_speed_ms":1,"range_milli":1,"collision_radius_milli":1})",
       "missing hitpoints"},
      {R"({"name":"K","kind":"troop","rarity":"Common","hitpoints":1,"hit_speed_ms":1,"range_milli":1})",
       "missing collision_radius_milli"},
      {R"({"name":"K","kind":"troop","hitpoints":1,"hit_speed_ms":1,"range_milli":1,"collision_radius_milli":1})",
       "missing rarity"},
      {troop(R"("projectile_start_radius_milli":-5)"), "projectile_start_radius_milli -5 < 0"},
      {troop(R"("minimum_range_milli":-1)"), "minimum_range_milli -1 < 0"},
      {troop(R"("attack_pushback_milli":-2)"), "attack_pushback_milli -2 < 0"},
      {troop(R"("death_pushback_milli":-3)"), "death_pushback_milli -3 < 0"},
      {troop(R"("no_deploy_size_tiles":[0,3])"),
       "no_deploy_size_tiles [0, 3] is not two positive tile counts"},
      {troop(R"("target_only_troops":true,"target_only_buildings":true)"),
       "a unit that targets only troops and only buildings"},
      {troop(R"("card_table_kind":"building")"), "ok"},
      {troop(R"("card_table_kind":"troop")"),
       "a Troop card whose unit is a Troop is not simulated"},
      {building(R"("card_table_kind":"building","hit_speed_ms":1)"),
       "a Building card whose unit is a Building is not simulated"},
  };
  for (const auto& [row, e] : cases) EXPECT_EQ(error(row), e) << row;
  // A tile is worth 18000 units, the same as 1000 milli, so three tiles give 54000.
  EXPECT_EQ(def(troop(R"("no_deploy_size_tiles":[3,3])")).no_deploy_size, (Vec2{54000, 54000}));
  EXPECT_EQ(def(troop(R"("attack_pushback_milli":100,"death_pushback_milli":200)")).death_pushback,
            3600);

  // A building that does not attack needs no range, and no hit speed when it makes elixir.
  const CardDef hut =
      def(building(R"("mana":{"collect_amount":1,"generate_time_ms":9000},"attacks_air":true)"));
  EXPECT_EQ(hut.range, 0);
  EXPECT_EQ(hut.hit_speed_ms, 0);
  // The row sets attacks_air, but a building that does not attack ends up with both flags cleared.
  EXPECT_FALSE(hut.attacks_air || hut.attacks_ground);
  EXPECT_EQ(hut.mana, (ManaDef{std::pair{1, 9000}, 0, 0}));
  // Without the mana block the building has no excuse for lacking a hit speed, and the conversion
  // fails.
  EXPECT_EQ(error(building("")), "missing hit_speed_ms");
}

TEST_F(CardTest, KamikazeAndDeploySide) {
  // With a time given, the plain kamikaze flag is turned off and the time alone describes the
  // behaviour. The flag stays on only when there is no time, as in the next case, so code that
  // reads the flag alone misses the timed kind.
  CardDef k = def(troop(R"("kamikaze":true,"kamikaze_time_ms":500)"));
  EXPECT_FALSE(k.kamikaze);
  EXPECT_EQ(k.kamikaze_time_ms, 500);
  CardDef spirit = def(troop(R"("kamikaze":true)"));
  EXPECT_TRUE(spirit.kamikaze);
  EXPECT_EQ(spirit.kamikaze_time_ms, 0);
  // Only an underground walker may be played on the enemy's side.
  EXPECT_FALSE(def(troop(R"("can_deploy_on_enemy_side":true)")).can_deploy_on_enemy_side);
  // The underground block makes the difference here; the same permission without it was dropped
  // just above.
  CardDef miner = def(troop(R"("can_deploy_on_enemy_side":true,"spawn_pathfind":{"speed":90})"));
  EXPECT_TRUE(miner.can_deploy_on_enemy_side);
  EXPECT_EQ(miner.spawn_pathfind, (SpawnPathfindDef{90, std::nullopt}));
}

TEST_F(CardTest, SpellsAndHitpointlessBuildings) {
  // A spell row has none of the hit point, range or radius columns that a troop requires, and its
  // display name must survive this separate route.
  auto spell = convert(R"({"name":"Zap","kind":"spell","rarity":"Common","display_name":"Zapper",
      "spell":{"area_effect_object":{"name":"Zap","radius_milli":2500,"damage":75,"hits_ground":true}}})");
  ASSERT_TRUE(spell.ok()) << spell.error();
  EXPECT_EQ(spell->display_name, std::optional<std::string>("Zapper"));
  EXPECT_TRUE(spell->def.spell);

  // The row also lacks hit points, yet the message is about the bottle. Such buildings must
  // therefore be recognised before the required columns are checked.
  EXPECT_EQ(
      error(
          R"({"name":"Bottle","kind":"building","rarity":"Common","deploy_time_ms":500,"death_area_effect":"Rage"})"),
      "a hitpoint-less building whose death leaves an area is a spell summon's bottle; only a "
      "spell summon releases one");
  // This building becomes a death bomb instead of failing on the missing hit points and collision
  // radius. Its blast radius is 3000 * 18 = 54000.
  auto bomb = convert(
      R"({"name":"Bomb","kind":"building","rarity":"Common","display_name":"B","deploy_time_ms":3000,
                          "death_damage":94,"death_damage_radius_milli":3000})");
  ASSERT_TRUE(bomb.ok()) << bomb.error();
  EXPECT_EQ(bomb->display_name, std::optional<std::string>("B"));
  EXPECT_EQ(bomb->def.death_damage_radius, 54000);
}

TEST_F(CardTest, ActionBlocksOneAtATime) {
  const std::string life =
      R"("life_state_spawner":{"character":"Gob","number":1,"spawn_interval_ms":2200,"action_delay_ms":1000,
          "offset_milli":1200,"offset_angle_deg":20,"object_filter":"DefaultCharacterTargets"})";
  const std::string interval =
      R"("interval_spawner":{"character":"Gob","affected_by_spawn_speed":true,"start_counter_at_ms":0,
          "interval_ms":5000,"mirrored_x":0,"mirrored_y":-5})";
  // An empty counter block still counts as present, as the message naming three blocks shows.
  const std::string parry = R"("parry":{})";
  // Two names are joined with "and"; three are separated by a comma first and "and" last.
  EXPECT_EQ(error(troop(life + "," + interval)),
            "the unit carries more than one action block (a life-state controller and an interval "
            "spawner); not simulated");
  EXPECT_EQ(error(troop(life + "," + interval + "," + parry)),
            "the unit carries more than one action block (a life-state controller, an interval "
            "spawner and a counter); not simulated");
  // On its own, a graph marked as a mechanic is refused and its class names are listed in the
  // message.
  const std::string mechanic = R"("action_graph":{"class_types":["ActionGroup"],"mechanic":true})";
  EXPECT_EQ(error(troop(mechanic)),
            "the unit runs an action graph this loader does not read (ActionGroup)");
  // A row with one action block leaves its graph to that block.
  auto r = convert(troop(life + "," + mechanic));
  ASSERT_TRUE(r.ok()) << r.error();
  // The action delay of 1000 comes before the spawn interval of 2200 in the definition, although
  // the JSON gives them the other way round. The offset is scaled, 1200 * 18 = 21600, and the
  // angle stays 20.
  EXPECT_EQ(r->def.life_state, (LifeStateDef{NO_ROW, 1, 1000, 2200, 21600, 20}));
  EXPECT_EQ(r->refs, (UnitRefList{{UnitUse::LifeState, "Gob"}}));
}

TEST_F(CardTest, SpawnersRidersAndIntervals) {
  // The graph contains a health condition next to the interval. It is accepted when the spawner
  // block gives a matching health_pct, and refused as doing more than the block says when that is
  // missing.
  const std::string graph =
      R"("action_graph":{"class_types":["ActionInterval","ActionRunActionAtHealth"],"spawns":["CharacterType:Gob"]})";
  // Adds the given members inside the interval spawner, closes it and appends the graph, so a case
  // varies the block while the graph stays the same.
  auto interval = [&](std::string_view health) {
    return R"("interval_spawner":{"character":"Gob","affected_by_spawn_speed":true,"start_counter_at_ms":0,
              "interval_ms":5000,"mirrored_x":0,"mirrored_y":-5)" +
           std::string(health) + "}," + graph;
  };
  // The attach flag sends this spawner block to the rider conversion, which leaves the card's
  // periodic spawner slot open for the interval spawner.
  const std::string riders = R"("spawner":{"character":"Rider","number":1,"attach":true})";
  auto r = convert(troop(riders + "," + interval(R"(,"health_pct":50)")));
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r->def.attach, (AttachDef{NO_ROW, 1, std::nullopt}));
  ASSERT_TRUE(r->def.spawner);
  // Riders and an interval spawner may stand together here because the spawner waits for 50
  // percent health. The same pair without that condition is refused further down.
  EXPECT_EQ(r->def.spawner->below_hp_pct, 50);
  // The references come in a fixed order, with the spawned unit before the rider, whatever order
  // the blocks have in the row.
  EXPECT_EQ(r->refs, (UnitRefList{{UnitUse::Spawner, "Gob"}, {UnitUse::Attach, "Rider"}}));
  EXPECT_EQ(error(troop(riders + "," + interval(R"(,"deploy_time_ms":0)"))),
            "the unit's interval spawner: the graph runs more than the interval and its spawn "
            "(ActionInterval, ActionRunActionAtHealth); not simulated");
  EXPECT_EQ(
      error(troop(riders + R"(,"interval_spawner":{"character":"Gob","affected_by_spawn_speed":true,
              "start_counter_at_ms":0,"interval_ms":5000,"mirrored_x":0,"mirrored_y":-5},
              "action_graph":{"class_types":["ActionInterval"],"spawns":["CharacterType:Gob"]})")),
      "the unit carries attached riders and an interval spawner; not simulated");
  // A periodic Spawn* block and an interval spawner are refused together, even with the health
  // condition that lets riders through.
  EXPECT_EQ(error(troop(R"("spawner":{"character":"S","number":1,"pause_time_ms":9},)" +
                        interval(R"(,"health_pct":50)"))),
            "the unit carries a Spawn* block and an interval spawner; not simulated");
  EXPECT_EQ(error(building(R"("hit_speed_ms":1,"damage":1,"range_milli":1,)" + riders)),
            "an attached rider on a building is not simulated");
  // The definition has space for one periodic unit, so a second character is an error and is not
  // silently dropped.
  EXPECT_EQ(
      error(troop(R"("spawner":{"character":"S","character2":"T","number":1,"pause_time_ms":9})")),
      "spawner SpawnCharacter2 T: a second periodic unit is not simulated");
}

TEST_F(CardTest, IdleInvisibilityAndHiding) {
  // The object is left open so that cases can add members to it. Each use has to supply the
  // closing brace.
  const std::string inv =
      R"("idle_invisibility":{"area_damage_when_invisible":true,"time_ms":1500)";
  CardDef d = def(troop(inv + "}"));
  EXPECT_EQ(d.invisible_when_idle, 1500);
  // An idle invisibility starts hidden unless the row says otherwise; starts_hidden set to false
  // reverses that in the next check.
  EXPECT_FALSE(d.starts_visible);
  EXPECT_TRUE(def(troop(inv + R"(,"starts_hidden":false})")).starts_visible);
  EXPECT_EQ(error(troop(R"("idle_invisibility":{"time_ms":1})")),
            "an invisibility that keeps area damage off is not simulated");
  EXPECT_EQ(error(troop(R"("idle_invisibility":{"area_damage_when_invisible":true})")),
            "an invisibility with no BuffWhenNotAttackingTime on a unit that survives its hit");
  // The idle time may be missing on a kamikaze unit, which does not survive its hit, and is stored
  // as 0. The same block on an ordinary troop was refused just above.
  EXPECT_EQ(def(troop(R"("kamikaze":true,"idle_invisibility":{"area_damage_when_invisible":true})"))
                .invisible_when_idle,
            0);
  EXPECT_EQ(error(troop(inv + R"(},"idle_buff":{})")),
            "a unit with an idle invisibility and an idle buff; not simulated");

  // Registers a record under the name that troop() uses, so the converter can look up columns that
  // the card row does not carry.
  t.unit("Knight", R"({"raw":{"BuffWhenNotAttacking":"Shield"}})");
  EXPECT_EQ(
      error(troop()),
      "the unit's BuffWhenNotAttacking Shield is read by nothing in this file; not simulated");
  // The same column is accepted once the row has an idle invisibility, because that block accounts
  // for it.
  EXPECT_EQ(error(troop(inv + "}")), "ok");
  t.unit("Knight", R"({"raw":{"BuffWhenNotAttacking":""}})");
  EXPECT_EQ(error(troop()), "ok");

  // A hide time of 0 is valid, but both times have to be present and the unit has to be a
  // building.
  EXPECT_EQ(
      def(building(
              R"("hit_speed_ms":1,"damage":3,"range_milli":1,"hides_when_not_attacking":true,"hide_time_ms":0,"up_time_ms":900)"))
          .hide,
      (HideDef{0, 900}));
  EXPECT_EQ(
      error(troop(R"("hides_when_not_attacking":true,"hide_time_ms":1,"up_time_ms":2)")),
      "hides_when_not_attacking needs non-negative hide_time_ms and up_time_ms on a building; "
      "got Some(1) / Some(2) on a Troop");
  // Hiding times without the flag are reported, so that a half-filled row does not pass as a unit
  // that never hides.
  EXPECT_EQ(error(troop(R"("up_time_ms":2)")),
            "hide_time_ms None / up_time_ms Some(2) on a card that does not hide");
}

TEST_F(CardTest, RawColumns) {
  // Puts the given columns into Knight's raw record and converts a troop that fires Arrow. The
  // record must be set before the conversion, which reads it.
  auto with_raw = [&](std::string_view raw_members) {
    t.unit("Knight", R"({"raw":{)" + std::string(raw_members) + "}}");
    return convert(troop(R"("projectile":{"name":"Arrow","speed":800})"));
  };
  // Null counts as absent, but nothing is coerced: the text "3" and the fraction 2.5 are both
  // refused. The last value is one more than a 32-bit signed integer can hold, and 2147483647 is
  // accepted below.
  const std::pair<std::string, std::string> counts[] = {
      {R"("MultipleProjectiles":null)", "ok"},
      {R"("MultipleProjectiles":0)", "MultipleProjectiles 0 is not a count of at least 1"},
      {R"("MultipleProjectiles":"3")", "MultipleProjectiles \"3\" is not a count of at least 1"},
      {R"("MultipleTargets":2.5)", "MultipleTargets 2.5 is not a count of at least 1"},
      {R"("MultipleTargets":2147483648)",
       "MultipleTargets 2147483648 is not a count of at least 1"},
  };
  for (const auto& [cols, e] : counts) EXPECT_EQ(error_of(with_raw(cols)), e) << cols;
  auto r = with_raw(
      R"("MultipleProjectiles":5,"MultipleTargets":2147483647,"AllTargetsHit":true,"CustomFirstProjectile":"Arrow")");
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r->def.multiple_projectiles, 5);
  EXPECT_EQ(r->def.multiple_targets, 2147483647);
  EXPECT_TRUE(r->def.all_targets_hit);
  // Arrow is already the unit's regular projectile, so a first shot with the same name sets
  // nothing. No record named Arrow has been registered either, and the conversion still succeeds.
  EXPECT_FALSE(r->def.custom_first_projectile);
  // The flag needs a JSON true. The text "TRUE" reads as false and raises no error.
  EXPECT_FALSE(with_raw(R"("AllTargetsHit":"TRUE")")->def.all_targets_hit);
  // This is the one projectile record in the tables, which is where the count of 1 in the message
  // below comes from.
  t.projectile("Opener", R"({"speed":900,"damage":5})");
  auto first = with_raw(R"("CustomFirstProjectile":"Opener")");
  ASSERT_TRUE(first.ok()) << first.error();
  EXPECT_EQ(first->def.custom_first_projectile->speed, 900);
  EXPECT_EQ(
      error_of(with_raw(R"("CustomFirstProjectile":"Lost")")),
      "CustomFirstProjectile Lost has no projectiles record in cards.json (the file lists 1)");
}

TEST_F(CardTest, ProjectileAndAttackBuffs) {
  const std::string slow = R"({"name":"Slow","speed_multiplier_raw":-30})";
  // The same buff with the same time is given by the projectile and by buff_on_damage. Because the
  // two agree, they become a single attack buff; with times of 100 and 200 the table below expects
  // a refusal.
  auto r = convert(
      troop(R"("damage":5,"projectile":{"name":"Ice","speed":700,"damage":90,"radius_milli":400,
        "homing":false,"apply_buff_before_damage":true,"chained_hit_count":2,"chained_hit_radius_milli":0,
        "spawn_area_effect_object":"Puddle","target_buff":)" +
            slow + R"(,"buff_time_ms":2000},
        "buff_on_damage":{"buff":)" +
            slow + R"(,"time_ms":2000})"));
  ASSERT_TRUE(r.ok()) << r.error();
  const CardDef& d = r->def;
  // The speed stays 700 and the radius is scaled: 400 * 18 = 7200.
  EXPECT_EQ(d.projectile, (ProjectileDef{700, 7200}));
  // The projectile's damage of 90 replaces the 5 given on the row.
  EXPECT_EQ(d.damage, 90);
  EXPECT_FALSE(d.projectile_homing);
  EXPECT_TRUE(d.attack_buff_first);
  EXPECT_EQ(d.attack_buff, (BuffApply{0, 2000}));
  EXPECT_EQ(d.chain_hit, (ChainHitDef{2, 0}));
  EXPECT_EQ(r->refs, (UnitRefList{{UnitUse::ProjectileArea, "Puddle"}}));

  // A projectile without damage leaves the row's own damage.
  EXPECT_EQ(def(troop(R"("damage":5,"projectile":{"speed":1})")).damage, 5);
  // A projectile homes unless told otherwise, whereas a troop without one reports false in the
  // base test.
  EXPECT_TRUE(def(troop(R"("projectile":{"speed":1})")).projectile_homing);
  // A chain of one hit is an ordinary hit and leaves no chain definition. Two hits with a radius
  // of 0 did produce one above.
  EXPECT_FALSE(def(troop(R"("projectile":{"speed":1,"chained_hit_count":1})")).chain_hit);
  EXPECT_EQ(def(troop(R"("buff_on_damage":{"buff":)" + slow + R"(,"time_ms":100})")).attack_buff,
            (BuffApply{0, 100}));

  // A bare projectile name is not enough because the speed has to come from the object. Ignoring
  // targets with a buff is supported just as a lower priority, so that flag must be present and
  // true.
  const std::pair<std::string, std::string> cases[] = {
      {troop(R"("projectile":"Arrow")"),
       "projectile given as \"Arrow\" carries no speed; need an object"},
      {troop(R"("projectile":[1])"), "projectile given as [1] carries no speed; need an object"},
      {troop(R"("projectile":{"damage":"x"})"),
       "projectile: invalid type: string \"x\", expected i32"},
      {troop(R"("projectile":{"damage":5})"), "projectile without speed"},
      {troop(R"("projectile":{"speed":1,"target_buff":)" + slow + R"(,"buff_time_ms":100},
              "buff_on_damage":{"buff":)" +
             slow + R"(,"time_ms":200})"),
       "the unit carries both a projectile TargetBuff and a BuffOnDamage; not simulated"},
      {troop(R"("buff_on_damage":{"time_ms":200})"), "buff_on_damage without a buff"},
      {troop(R"("buff_on_damage":{"buff":)" + slow + "}"),
       "the unit's BuffOnDamage: buff Slow without BuffTime"},
      {troop(R"("ignore_targets_with_buff":)" + slow),
       "a unit that ignores every target carrying a buff "
       "(IgnoreTargetsWithBuff without "
       "DeprioritizeTargetsWithBuff) is not simulated"},
      {troop(R"("ignore_targets_with_buff":)" + slow +
             R"(,"deprioritize_targets_with_buff":false)"),
       "a unit that ignores every target carrying a buff (IgnoreTargetsWithBuff without "
       "DeprioritizeTargetsWithBuff) is not simulated"},
      {troop(R"("deprioritize_targets_with_buff":true)"),
       "DeprioritizeTargetsWithBuff with no IgnoreTargetsWithBuff"},
      {troop(R"("projectile":{"speed":1,"spawn_area_effect_object":"A"},"death_area_effect":"B")"),
       "a card whose death and projectile both leave areas is not simulated"},
  };
  for (const auto& [row, e] : cases) EXPECT_EQ(error(row), e) << row;
  // The result is a buff row number, not a flag. It is 0 because Slow took the first row in the
  // earlier conversions, so test for presence and not for a nonzero value.
  EXPECT_EQ(def(troop(R"("ignore_targets_with_buff":)" + slow +
                      R"(,"deprioritize_targets_with_buff":true)"))
                .deprioritize_buff,
            0);
}

TEST_F(CardTest, Ramp) {
  // Wraps the given levels in a ramp block with a grace time that the last case sets to 0.
  auto ramp = [&](std::string_view levels, int grace = 400) {
    return troop(R"("ramp":{"grace_ms":)" + std::to_string(grace) + R"(,"levels":[)" +
                 std::string(levels) + "]}");
  };
  // Both the name and the hit speed depend on the count, for example Heat3 with 13 and Heat255
  // with 265. Different levels therefore have different definitions and take separate buff rows.
  auto level = [](int at, std::string_view until = "") {
    return R"({"at":)" + std::to_string(at) + std::string(until) + R"(,"buff":{"name":"Heat)" +
           std::to_string(at) + R"(","hit_speed_multiplier_raw":)" + std::to_string(10 + at) + "}}";
  };
  auto r = convert(ramp(level(3, R"(,"until":6)") + "," + level(255)));
  ASSERT_TRUE(r.ok()) << r.error();
  // The levels carry no buff time of their own, and both receive the same fixed duration. A level
  // without an upper count stays open-ended, shown by nullopt.
  EXPECT_EQ(r->def.ramp, (RampDef{400,
                                  {RampLevel{3, 6, BuffApply{0, 536870911}},
                                   RampLevel{255, std::nullopt, BuffApply{1, 536870911}}}}));
  // A count of 255 converts above and 256 does not. The same limit holds for the last count in the
  // next check, with its own message.
  EXPECT_EQ(error(ramp(level(256))), "a ramp level's count");
  EXPECT_EQ(error(ramp(level(1, R"(,"until":256)"))), "a ramp level's last count");
  EXPECT_EQ(error(ramp(R"({"at":1})")), "a ramp level with no buff");
  EXPECT_EQ(error(ramp("")), "a ramp with no grace or no level");
  EXPECT_EQ(error(ramp(level(1), 0)), "a ramp with no grace or no level");
}

TEST_F(CardTest, SummonLayout) {
  const std::string members =
      R"("summon_character":"Gob","count":3,"summon_members":[
          {"character":"Gob","offset_x_milli":0,"offset_y_milli":0},
          {"character":"Spear","offset_x_milli":-500,"offset_y_milli":300},
          {"character":"Gob","offset_x_milli":500,"offset_y_milli":300}])";
  auto r = convert(troop(members));
  ASSERT_TRUE(r.ok()) << r.error();
  // Member offsets are kept as given, -500 and 300, and are not multiplied by 18 like the widths
  // and radii further down.
  EXPECT_EQ(r->def.summon_members, (std::vector<SummonMemberDef>{
                                       {NO_ROW, 0, 0}, {NO_ROW, -500, 300}, {NO_ROW, 500, 300}}));
  // The first member is the card's own unit and needs no reference. The others are listed by
  // index, even the third, which is Gob again.
  EXPECT_EQ(r->refs,
            (UnitRefList{{UnitUse::SummonMember(1), "Spear"}, {UnitUse::SummonMember(2), "Gob"}}));

  auto second = convert(troop(
      R"("second_summon":{"character":"Pup","count":1},"summon_width_milli":-1000,"summon_radius_milli":100)"));
  ASSERT_TRUE(second.ok()) << second.error();
  // A negative width is accepted here, beside a second summon of one. The table below refuses it
  // when the second summon has a count of 2.
  EXPECT_EQ(second->def.formation.summon_width, -18000);
  EXPECT_EQ(second->def.formation.summon_radius, 1800);
  EXPECT_EQ(second->def.formation.second_summon, (SecondSummonDef{NO_ROW, 1}));
  EXPECT_EQ(second->refs, (UnitRefList{{UnitUse::SecondSummon, "Pup"}}));
  // With a summon resolution the second summon is not read, so members may stand beside it.
  EXPECT_EQ(
      error(troop(members +
                  R"(,"summon_resolution":{},"second_summon":{"character":"Pup","count":1})")),
      "ok");

  // The number of members has to equal the card's count, and the first member has to be the card's
  // own unit. An offset that is missing is an error and does not default to 0.
  const std::pair<std::string, std::string> cases[] = {
      {troop(
           R"("summon_character":"Gob","count":2,"summon_members":[{"character":"Gob","offset_x_milli":0,"offset_y_milli":0},{"character":"A","offset_x_milli":0,"offset_y_milli":0},{"character":"B","offset_x_milli":0,"offset_y_milli":0}])"),
       "summon_members: 3 members for a card of 2"},
      {troop(members + R"(,"second_summon":{"character":"Pup","count":1})"),
       "summon_members beside a SummonWidth line or a second summon is not simulated"},
      {troop(
           R"("count":2,"summon_members":[{"character":"Gob","offset_x_milli":0},{"character":"A","offset_x_milli":0,"offset_y_milli":0}])"),
       "summon_members[0] Gob: an offset is blank"},
      {troop(
           R"("count":2,"summon_members":[{"character":"Gob","offset_x_milli":0,"offset_y_milli":0},{"offset_x_milli":0,"offset_y_milli":0}])"),
       "summon_members[0] Gob is not the card's own unit None"},
      {troop(
           R"("summon_character":"Gob","count":2,"summon_members":[{"character":"Gob","offset_x_milli":0,"offset_y_milli":0},{"character":"","offset_x_milli":0,"offset_y_milli":0}])"),
       "summon_members[1]: no character"},
      {troop(R"("second_summon":{"character":"Pup"})"),
       "second_summon block half blank: Some(\"Pup\") / None"},
      {troop(R"("second_summon":{"character":"Pup","count":0})"), "second_summon Pup: count 0 < 1"},
      {troop(R"("second_summon":{"character":"Pup","count":2},"summon_width_milli":-1)"),
       "summon_width_milli -1 < 0"},
      {troop(R"("spawn_max_angle_deg":-1)"), "spawn_max_angle_deg -1 < 0"},
      {troop(R"("summon_deploy_delay_second_ms":-1)"), "summon_deploy_delay_second_ms -1 < 0"},
  };
  // Every row is converted against the same fixture tables, and the row text is printed when a
  // message differs.
  for (const auto& [row, e] : cases) EXPECT_EQ(error(row), e) << row;
}

TEST_F(CardTest, UndergroundWalkAndDeploySpawnArea) {
  // The pathfind object is left open so that a case can add a morph before closing it. The others
  // start with the closing brace.
  const std::string walk = R"("can_deploy_on_enemy_side":true,"spawn_pathfind":{"speed":90)";
  const std::string w = " beside the underground walk is not simulated";
  // The walk is limited to a single unit, so a larger count, a second summon and riders are each
  // refused, with a message that names the conflict.
  EXPECT_EQ(error(troop(walk + R"(},"count":2)")), "a count of 2" + w);
  EXPECT_EQ(error(troop(walk + R"(},"second_summon":{"character":"P","count":1})")),
            "a second summon" + w);
  EXPECT_EQ(error(troop(walk + R"(},"spawner":{"character":"R","number":1,"attach":true})")),
            "attached riders" + w);
  // A troop may walk underground without a morph, but a building has to name the unit it turns
  // into. That name comes back as a reference in the next case.
  EXPECT_EQ(error(building(R"("hit_speed_ms":1,"damage":1,"range_milli":1,)" + walk + "}")),
            "a building with no SpawnPathfindMorph" + w);
  auto morph = convert(
      building(R"("hit_speed_ms":1,"damage":1,"range_milli":1,)" + walk + R"(,"morph":"Digger"})"));
  ASSERT_TRUE(morph.ok()) << morph.error();
  EXPECT_EQ(morph->refs, (UnitRefList{{UnitUse::Morph, "Digger"}}));

  const std::string d = " beside a deploy spawn area is not simulated";
  // The area is passed on by name as a reference and is not looked up here. No record called
  // Portal exists in the tables, and the conversion still succeeds.
  auto r = convert(troop(R"("deploy_spawn_area":"Portal")"));
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r->refs, (UnitRefList{{UnitUse::DeploySpawnArea, "Portal"}}));
  // The area needs a troop card that places one unit. The checks that follow refuse a count of 3,
  // a second summon and a deploy area effect in turn.
  EXPECT_EQ(error(building(
                R"("hit_speed_ms":1,"damage":1,"range_milli":1,"deploy_spawn_area":"Portal")")),
            "a card of kind Building" + d);
  EXPECT_EQ(error(troop(R"("deploy_spawn_area":"Portal","count":3)")), "a count of 3" + d);
  EXPECT_EQ(
      error(troop(R"("deploy_spawn_area":"Portal","second_summon":{"character":"P","count":1})")),
      "a second summon or members at offsets" + d);
  EXPECT_EQ(error(troop(R"("deploy_spawn_area":"Portal","deploy_area_effect":"Land")")),
            "an underground walk, attached riders or a deploy area effect" + d);
}

TEST_F(CardTest, DeployProjectile) {
  auto r = convert(troop(R"("deploy_projectile":{"name":"Land","damage":50,"radius_milli":1000})"));
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_TRUE(r->def.deploy_projectile);
  // A null deploy projectile counts as absent, so the death area effect does not conflict with it.
  // An object in the same place does.
  EXPECT_EQ(error(troop(R"("deploy_projectile":null,"death_area_effect":"X")")), "ok");
  EXPECT_EQ(
      error(troop(R"("deploy_projectile":{"name":"Land"},"death_area_effect":"X")")),
      "the unit carries both a deploy projectile and a death area effect; not simulated (spell "
      "`shape_of` names one)");
}

// ---- buildings without hit points ----

std::string hitpointless(std::string_view more) {
  // Leaves out hit points, which is what makes these rows candidates for a bottle or a death bomb.
  // Adding them back turns a row into an ordinary building.
  return R"({"name":"Bomb","kind":"building","rarity":"Common","deploy_time_ms":3000,)" +
         std::string(more) + "}";
}

// Pins which rows count as a bottle, which as a death bomb and which as neither; a default
// Hitpointless is the answer for neither.
TEST(ConvertHitpointless, Shapes) {
  using H = Hitpointless;
  // Any extra that makes the row ambiguous gives neither shape, such as a death spawn beside the
  // area or a speed of 60 on a bomb. A speed or shield of 0 is treated as absent. The radius is
  // still the raw 3000 at this stage, and the final flag records that a death_spawn block exists,
  // even an empty one.
  const std::pair<std::string, H> cases[] = {
      {hitpointless(R"("death_area_effect":"Rage")"), H{H::Bottle{"Rage", 3000}}},
      {hitpointless(R"("death_area_effect":"Rage","hitpoints":1)"), H{}},
      {hitpointless(R"("death_area_effect":"Rage","death_spawn":{})"), H{}},
      {hitpointless(R"("death_damage":94,"death_damage_radius_milli":3000)"),
       H{H::DeathBomb{3000, 94, 3000, false}}},
      {hitpointless(
           R"("death_damage":94,"death_damage_radius_milli":3000,"death_spawn":{},"speed":0,"shield_hitpoints":0)"),
       H{H::DeathBomb{3000, 94, 3000, true}}},
      {hitpointless(R"("death_damage":94,"death_damage_radius_milli":3000,"speed":60)"), H{}},
      {hitpointless(
           R"("death_damage":94,"death_damage_radius_milli":3000,"death_area_effect":"X")"),
       H{}},
      {hitpointless(R"("death_damage":94)"), H{}},
      {R"({"name":"Bomb","kind":"troop","deploy_time_ms":3000,"death_area_effect":"Rage"})", H{}},
  };
  for (const auto& [row, answer] : cases)
    EXPECT_EQ(hitpointless_building(raw<RawCard>(row)), answer) << row;
}

TEST(ConvertHitpointless, DeathBombRow) {
  // Passes the deploy time, damage, radius and spawn flag separately, with the same values that
  // the row carries. The conversion does not work them out again, so the caller has to keep them
  // in step.
  auto bomb = [](std::string_view more) {
    RawCard row = raw<RawCard>(hitpointless(
        R"("death_damage":94,"death_damage_radius_milli":3000,"collision_radius_milli":450)" +
        std::string(more)));
    return convert_death_bomb(row, 3000, 94, 3000, row.death_spawn.has_value());
  };
  auto r = bomb("");
  ASSERT_TRUE(r.ok()) << r.error();
  const CardDef& d = r->def;
  EXPECT_EQ(d.kind, CardKind::Building);
  EXPECT_EQ(d.deploy_time_ms, 3000);
  EXPECT_EQ(d.collision_radius, 8100);
  EXPECT_EQ(d.hitpoints, 0);
  // The blast is stored as the hit of a projectile-shaped spell. The reference points into r,
  // which has to stay alive for the checks below.
  const SpellHit& h = *d.spell->shape.get_if<SpellShape::Projectile>()->hit;
  EXPECT_EQ(h.radius, 54000);
  // Air and ground are both hit by default here, unlike a plain troop, whose attack leaves air
  // out. Setting attacks_air to false switches air off in the next bomb.
  EXPECT_TRUE(h.hits_air && h.hits_ground && h.only_enemies);
  EXPECT_EQ(h.crown_pct, 100);
  EXPECT_TRUE(r->refs.empty());

  // The spawn block is converted like any other, so the unit's name appears in refs and its radius
  // and deploy time stay unset.
  auto spawning = bomb(
      R"(,"death_spawn":{"character":"Pup","count":2},"death_spawn_pushback":true,"attacks_air":false)");
  ASSERT_TRUE(spawning.ok()) << spawning.error();
  EXPECT_EQ(spawning->def.death_spawn, (DeathSpawnDef{NO_ROW, 2, std::nullopt, std::nullopt}));
  EXPECT_TRUE(spawning->def.death_spawn_pushback);
  EXPECT_FALSE(spawning->def.spell->shape.get_if<SpellShape::Projectile>()->hit->hits_air);
  EXPECT_EQ(spawning->refs, (UnitRefList{{UnitUse::DeathSpawn, "Pup"}}));
  // An empty block is an error here, although the death spawn converter on its own accepts one as
  // nothing to spawn. The flag has already said that this container releases a unit.
  EXPECT_EQ(error_of(bomb(R"(,"death_spawn":{})")),
            "a container's death_spawner block names no DeathSpawnCharacter");
  EXPECT_EQ(error_of(bomb(R"(,"death_spawn":{"count":2})")),
            "death_spawn block with DeathSpawn* columns but no DeathSpawnCharacter");
  EXPECT_EQ(error_of(bomb(R"(,"death_pushback_milli":-1)")), "death_pushback_milli -1 < 0");
  // The row has all the numbers the bomb needs but no rarity, which shows that this route checks
  // the rarity as well.
  RawCard no_rarity = raw<RawCard>(
      R"({"name":"B","kind":"building","deploy_time_ms":1,"death_damage":1,"death_damage_radius_milli":1})");
  EXPECT_EQ(error_of(convert_death_bomb(no_rarity, 1, 1, 1, false)), "missing rarity");
}

}  // namespace

}  // namespace convert_card_test
