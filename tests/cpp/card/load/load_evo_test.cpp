#include "card/load/load_evo.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "../convert/convert_support.hpp"
#include "card/load/form_common.hpp"

namespace load_evo_test {

namespace {

using namespace convert_support;

// A card-table row of a troop named `name`; `more` adds members (a leading comma is not needed).
std::string troop(std::string_view name, std::string_view more = "", int elixir = 3,
                  std::string_view rarity = "Common") {
  std::string s = R"({"name":")" + std::string(name) + R"(","kind":"troop","elixir":)" +
                  std::to_string(elixir) + R"(,"rarity":")" + std::string(rarity) +
                  R"(","hitpoints":600,"damage":70,"hit_speed_ms":1200,"speed":60,)"
                  R"("range_milli":1200,"collision_radius_milli":500,"deploy_time_ms":1000)";
  if (!more.empty()) s += "," + std::string(more);
  return s + "}";
}

// A building row with a death spawn, as a cage or a drill's hole is.
std::string building(std::string_view name, std::string_view more = "", int elixir = 4) {
  std::string s = R"({"name":")" + std::string(name) + R"(","kind":"building","elixir":)" +
                  std::to_string(elixir) +
                  R"(,"rarity":"Common","hitpoints":800,"hit_speed_ms":1000,"range_milli":5000,)"
                  R"("collision_radius_milli":600,"damage":50)";
  if (!more.empty()) s += "," + std::string(more);
  return s + "}";
}

CardDef base_row(std::string name, CardKind kind, int elixir, std::string rarity = "Common") {
  CardDef r;
  r.unit_name = name;
  r.name = std::move(name);
  r.kind = kind;
  r.elixir = elixir;
  r.rarity = std::move(rarity);
  return r;
}

// A catalogue with a few base cards, the card table's maps and the load's buff table.
struct Scene {
  Tables t;
  CardDb db;

  Scene() {
    for (const char* r : {"Common", "Rare", "Epic", "Mythic"})
      db.rarities.push_back(RarityRow{r, {}, 1, 0});
    db.rarities.pop_back();  // "Mythic" is a rarity no row of the table has
    push(base_row("Knight", CardKind::Troop, 3), "Sir Knight");
    push(base_row("Valkyrie", CardKind::Troop, 4, "Rare"));
    push(base_row("Oddity", CardKind::Troop, 3, "Mythic"));
    CardDef zap = base_row("Zap", CardKind::Spell, 2);
    zap.spell = anywhere(SpellShape::AreaEffect{});
    push(zap);
    CardDef skel = base_row("Skeleton", CardKind::Troop, 0);
    skel.summon_only = true;
    push(skel);
    push(base_row("Goblin", CardKind::Troop, 2));
    push(base_row("Tombstone", CardKind::Building, 3));
  }

  std::uint16_t push(CardDef r, std::optional<std::string> second = std::nullopt) {
    auto n = db.push(std::move(r), std::move(second));
    if (!n.ok()) throw std::runtime_error(n.error());
    return *n;
  }
  Status load(std::string_view json) { return load_evo(db, tree(json), t.buffs, t.ctx()); }
  std::string error(std::string_view json) { return error_of(load(json)); }
  const CardDef& named(std::string_view name) {
    auto r = db.index(name);
    if (!r) throw std::runtime_error("no row " + std::string(name));
    return db.row(*r);
  }
  void unit(std::string_view name, std::string_view more = "") {
    t.unit(name, troop(name, more, 0));
  }
};

struct EvoLoadTest : Scene, ::testing::Test {};

// ---- the frame ----

TEST_F(EvoLoadTest, FrameRefusals) {
  const std::string data_only = R"("evo_data_only":{"reads":[]})";
  const std::string one_block =
      "a troop or building form carries exactly one mechanic block here, a spell form none but a "
      "decoy";
  struct Case {
    std::string element;
    std::string expect;
  };
  const std::vector<Case> cases = {
      {"5", "evolutions: invalid type: integer `5`, expected struct RawEvolution"},
      {R"({"name":"Knight_EV1","kind":"troop"})", "evolutions: missing field `form_of`"},
      {troop("Knight_EV1", R"("form_of":7)"),
       "evolutions: invalid type: integer `7`, expected a string"},
      {troop("Knight_EV1", R"("form_of":"Nobody",)" + data_only),
       "its base card Nobody does not load"},
      // A second name of another row is no base card.
      {troop("Knight_EV1", R"("form_of":"Sir Knight",)" + data_only),
       "its base card Sir Knight does not load"},
      {troop("Knight_EV1", R"("form_of":"Skeleton",)" + data_only),
       "its base card Skeleton is not a troop, building or spell card"},
      {troop("Knight_EV1", R"("form_of":"Knight")"), one_block},
      {troop("Knight_EV1", R"("form_of":"Knight",)" + data_only + R"(,"evo_uppercut":{"every":2})"),
       one_block},
      {troop("Knight_EV1", R"("form_of":"Knight","evo_cycles":0,)" + data_only),
       "an evolved cycle of 0"},
      {troop("Knight_EV1", R"("form_of":"Knight","evo_cycles":256,)" + data_only),
       "an evolved cycle of 256"},
      {troop("Knight_EV1", R"("form_of":"Knight","evo_cycles":-1,)" + data_only),
       "an evolved cycle of -1"},
      {troop("Knight_EV1", R"("form_of":"Knight",)" + data_only, 4, "Rare"),
       "a Troop of 4 elixir (Rare) against its base's Troop of 3 (Common)"},
      {troop("Valkyrie_EV1", R"("form_of":"Valkyrie",)" + data_only, 4, "Rare"), "ok"},
      {troop("Oddity_EV1", R"("form_of":"Oddity",)" + data_only, 3, "Mythic"),
       "rarity Mythic not in rarities.csv"},
      {troop("Knight_EV1", R"("form_of":"Knight","cloned_version":"Knight",)" + data_only), "ok"},
      {troop("Knight_EV1", R"("form_of":"Knight","cloned_version":"Knight_EV1",)" + data_only),
       "ClonedVersion Knight_EV1 is not its base card's unit Knight"},
      {troop("Knight_EV1",
             R"("form_of":"Knight","death_spawn":{"character":"Skeleton"},)" + data_only),
       "needs unit Skeleton loaded; a form with units of its own is not simulated"},
      {troop(
           "Knight_EV1",
           R"("form_of":"Knight","count":2,"summon_character":"Knight_EV1","summon_members":[{"character":"Knight_EV1","offset_x_milli":0,"offset_y_milli":0},{"character":"Squire","offset_x_milli":500,"offset_y_milli":0}],)" +
               data_only),
       "needs member Squire; only a spear form's members load here"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    CardDb before = db;
    EXPECT_EQ(error(c.element), c.expect);
    if (c.expect != "ok") {
      EXPECT_EQ(db, before);  // nothing of a refused element stays
    } else {
      db = before;
    }
  }
}

TEST_F(EvoLoadTest, LoadedFormIsRecorded) {
  const std::size_t rows = db.rows.size();
  ASSERT_EQ(error(troop("Knight_EV1", R"("form_of":"Knight","evo_data_only":{"reads":[]})")), "ok");
  const std::uint16_t e = static_cast<std::uint16_t>(rows);
  const CardDef& row = db.row(e);
  EXPECT_EQ(row.name, "Knight_EV1");
  ASSERT_TRUE(row.evo);
  EXPECT_EQ(row.evo->base, *db.index("Knight"));
  EXPECT_EQ(row.evo->cycles, 2);  // absent: two
  EXPECT_FALSE(row.evo->cloned_as);
  EXPECT_FALSE(row.summon_only);
  EXPECT_EQ(db.evolution_links,
            (std::vector<std::tuple<std::uint16_t, std::uint16_t, std::uint16_t>>{
                {*db.index("Knight"), 1, e}}));
  EXPECT_EQ(db.evolution_pairs, (std::vector<std::pair<std::uint16_t, std::uint16_t>>{{e, e + 1}}));
  // The same name again is the catalogue's own refusal, at the push; an evolved row is no base.
  EXPECT_EQ(error(troop("Knight_EV1", R"("form_of":"Knight","evo_data_only":{"reads":[]})")),
            "duplicate card Knight_EV1");
  EXPECT_EQ(error(troop("Knight_EV2", R"("form_of":"Knight_EV1","evo_data_only":{"reads":[]})")),
            "its base card Knight_EV1 is not a troop, building or spell card");
}

TEST_F(EvoLoadTest, CyclesAndClonedVersion) {
  ASSERT_EQ(error(troop("Knight_EV1", R"("form_of":"Knight","evo_cycles":1,)"
                                      R"("cloned_version":"Knight","evo_data_only":{"reads":[]})")),
            "ok");
  EXPECT_EQ(named("Knight_EV1").evo->cycles, 1);
  EXPECT_EQ(named("Knight_EV1").evo->cloned_as, db.index("Knight"));
}

TEST_F(EvoLoadTest, SpellForms) {
  const std::string zap =
      R"({"name":"Zap_EV1","kind":"spell","elixir":2,"rarity":"Common","form_of":"Zap",)"
      R"("spell":{"area_effect_object":{"name":"ZapArea","radius_milli":2500,"damage":75,)"
      R"("hits_ground":true,"hits_air":true}})";
  EXPECT_EQ(error(zap + "}"), "ok");
  EXPECT_EQ(error(zap + R"(,"evo_uppercut":{"every":2}})"),
            "a troop or building form carries exactly one mechanic block here, a spell form none "
            "but a decoy");
}

// The row's own action graph: judged by the block's classes and spawns, then dropped.
TEST_F(EvoLoadTest, ActionGraphRule) {
  auto form = [](std::string_view graph) {
    return troop("Knight_EV1",
                 R"("form_of":"Knight","evo_first_hit":{"buff":{"name":"Shield","no_damage":true},)"
                 R"("time_ms":1000},"action_graph":)" +
                     std::string(graph));
  };
  struct Case {
    std::string graph;
    std::string expect;
  };
  const std::vector<Case> cases = {
      {R"({"class_types":["ActionNothingKnown"],"mechanic":false})", "ok"},
      {R"({"class_types":["ActionGroup","ActionSpawn"],"spawns":[],"mechanic":true})", "ok"},
      {R"({"class_types":["ActionSpawn"],"spawns":["BuffType:Shield"],"mechanic":true})", "ok"},
      {R"({"class_types":["ActionSpawn"],"spawns":["BuffType:Other"],"mechanic":true})",
       "runs an action graph its block does not read (ActionSpawn)"},
      {R"({"class_types":["ActionSpawn","ActionKill"],"mechanic":true})",
       "runs an action graph its block does not read (ActionSpawn,ActionKill)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.graph);
    CardDb before = db;
    EXPECT_EQ(error(form(c.graph)), c.expect);
    db = before;
  }
}

// ---- blocks that load units ----

const char* INVISIBLE = R"({"name":"Unseen","invisible":true})";

struct ArmyScene : Scene {
  ArmyScene() {
    push(base_row("SkeletonArmy", CardKind::Troop, 3, "Epic"));
    unit("Army_General");
    unit("Army_Spectral");
  }
  std::string army(std::string_view patch = "") {
    std::string block = R"({"general":"Army_General","spectral":"Army_Spectral",)"
                        R"("general_offset_x_milli":0,"general_offset_y_milli":500,)"
                        R"("spectral_buff_ms":536870911,"spectral_buff":)" +
                        std::string(INVISIBLE) + std::string(patch) + "}";
    return troop("SkeletonArmy_EV1", R"("form_of":"SkeletonArmy","count":15,"evo_army":)" + block,
                 3, "Epic");
  }
};
struct ArmyTest : ArmyScene, ::testing::Test {};

TEST_F(ArmyTest, LoadsGeneralAndSpectral) {
  const auto e = static_cast<std::uint16_t>(db.rows.size());
  ASSERT_EQ(error(army()), "ok");
  const CardDef& row = db.row(e);
  const ArmyDef& a = *row.evo->army;
  EXPECT_EQ(a.general.unit, e + 1);
  EXPECT_EQ(a.spectral.unit, e + 2);
  EXPECT_EQ(a.general_offset_y, 500);
  EXPECT_EQ(db.row(e + 1).name, "Army_General");
  EXPECT_EQ(db.row(e + 2).name, "Army_Spectral");
  EXPECT_TRUE(db.row(e + 1).summon_only && db.row(e + 2).summon_only);
  EXPECT_FALSE(db.row(e + 1).no_damage);
  EXPECT_TRUE(db.row(e + 2).no_damage);
  // The units a form puts down carry its mechanic.
  EXPECT_EQ(db.row(e + 1).evo, row.evo);
  EXPECT_EQ(db.row(e + 2).evo, row.evo);
  EXPECT_EQ(db.evolution_pairs.back(), (std::pair<std::uint16_t, std::uint16_t>{e, e + 3}));
}

TEST_F(ArmyTest, Refusals) {
  const std::string graph =
      R"("action_graph":{"class_types":["ActionSpawn"],"spawns":["CharacterType:Other"],"mechanic":true})";
  struct Case {
    std::string block_patch;
    std::function<void(Scene&)> setup;
    std::string expect;
  };
  const std::vector<Case> cases = {
      {R"(,"spectral":null)", nullptr, "an army with no spectral"},
      {R"(,"general":null)", nullptr, "an army with no general"},
      {R"(,"general":"Army_Nobody")", nullptr, "army unit Army_Nobody: no units record"},
      {"", [](Scene& f) { f.t.units["Army_General"] = tree("[1]"); },
       "army unit Army_General: not an object"},
      {"", [&](Scene& f) { f.unit("Army_Spectral", graph); },
       "army unit Army_Spectral runs an action graph the army does not read (ActionSpawn)"},
      {"",
       [](Scene& f) {
         f.unit(
             "Army_General",
             R"("action_graph":{"class_types":["ActionSpawn"],"spawns":["CharacterType:Army_Spectral","BuffType:X"],"mechanic":true})");
       },
       "ok"},
      {"", [](Scene& f) { f.unit("Army_General", R"("death_spawn":{"character":"Skeleton"})"); },
       "army unit Army_General needs Skeleton; not simulated"},
      {"", [](Scene& f) { f.t.unit("Army_General", troop("Army_General", "", 0, "Mythic")); },
       "army unit Army_General: rarity Mythic not in rarities.csv"},
      {"", [](Scene& f) { f.push(base_row("Army_General", CardKind::Troop, 0)); },
       "army unit Army_General is already loaded"},
      {R"(,"general_offset_x_milli":null)", nullptr, "an army with no offset"},
      {R"(,"spectral_buff":null)", nullptr, "an army whose Spectral hangs no buff"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expect);
    ArmyScene f;
    if (c.setup) c.setup(f);
    const CardDb before = f.db;
    EXPECT_EQ(f.error(f.army(c.block_patch)), c.expect);
    if (c.expect != "ok") {
      EXPECT_EQ(f.db, before);
    }
  }
}

// A drop of a barrel: a hit-point-less building that explodes and leaves units.
std::string drop(std::string_view name, std::string_view spawns = "Skeleton") {
  return R"({"name":")" + std::string(name) +
         R"(","rarity":"Common","deploy_time_ms":1000,"death_damage":80,)"
         R"("death_damage_radius_milli":2000,"collision_radius_milli":500,)"
         R"("death_spawn":{"character":")" +
         std::string(spawns) + R"(","count":3,"radius_milli":700}})";
}

struct BarrelTest : Scene, ::testing::Test {
  std::uint16_t skeleton = *db.index("Skeleton");
  BarrelTest() {
    CardDef balloon = base_row("SkeletonBalloon", CardKind::Troop, 3, "Epic");
    balloon.death_spawn = DeathSpawnDef{skeleton, 3, 12600, std::nullopt};
    push(balloon);
  }
  std::string barrel(std::string_view extra, std::string_view death, std::string_view more = "") {
    return troop("SkeletonBalloon_EV1",
                 R"("form_of":"SkeletonBalloon","flying_height":1500,"evo_barrel":{"at_hp_pct":50,)"
                 R"("extra_offset_x_milli":0,"extra_offset_y_milli":100,"death_offset_x_milli":0,)"
                 R"("death_offset_y_milli":0,"extra":)" +
                     std::string(extra) + R"(,"death":)" + std::string(death) + "}" +
                     std::string(more),
                 3, "Epic");
  }
};

TEST_F(BarrelTest, LoadsBothDrops) {
  const auto e = static_cast<std::uint16_t>(db.rows.size());
  ASSERT_EQ(error(barrel(drop("Balloon_Extra"), drop("Balloon_Death"))), "ok");
  const CardDef& row = db.row(e);
  EXPECT_EQ(row.evo->barrel->extra.unit, e + 1);
  EXPECT_EQ(row.evo->barrel->extra_offset_y, 1800);
  // The form keeps its base's death spawn, now dropping the death bomb.
  ASSERT_TRUE(row.death_spawn);
  EXPECT_EQ(*row.death_spawn,
            (DeathSpawnDef{static_cast<std::uint16_t>(e + 2), 3, 12600, std::nullopt}));
  for (std::uint16_t r : {e + 1, e + 2}) {
    EXPECT_TRUE(db.row(r).summon_only);
    EXPECT_EQ(db.row(r).kind, CardKind::Building);
    EXPECT_TRUE(db.row(r).spell);
    EXPECT_EQ(db.row(r).death_spawn->unit, skeleton);
  }
}

TEST_F(BarrelTest, Refusals) {
  const std::string ok = drop("Balloon_Extra");
  // A death spawn of the form's own row is a unit no block takes: the walk refuses it first.
  EXPECT_EQ(error(barrel(ok, drop("Balloon_Death"), R"(,"death_spawn":{"character":"Skeleton"})")),
            "needs unit Skeleton loaded; a form with units of its own is not simulated");
  EXPECT_EQ(error(barrel(ok, "null")), "a barrel with a drop missing");
  EXPECT_EQ(error(barrel("\"Balloon_Extra\"", ok)), "a barrel drop that is not an object");
  EXPECT_EQ(error(barrel(ok, drop("Balloon_Death", "Ghoul"))),
            "barrel drop Balloon_Death: needs Ghoul, which is not loaded");
  EXPECT_EQ(error(barrel(ok, troop("Balloon_Death"))),
            "barrel drop Balloon_Death is not a death bomb with a death spawn");
  EXPECT_EQ(error(barrel(ok, drop("Skeleton"))),
            "barrel drop Skeleton: a name already loaded or a rarity not in rarities.csv");
  EXPECT_EQ(error(barrel(ok, R"({"name":"Balloon_Death"})")).substr(0, 14), "a barrel drop:");
}

struct CageTest : Scene, ::testing::Test {
  CageTest() {
    CardDef cage = base_row("GoblinCage", CardKind::Building, 4);
    push(cage);
    unit("GoblinBrawler");
  }
  std::string cage(std::string_view spawn = "GoblinBrawler",
                   std::string_view cage_unit = "GoblinBrawler") {
    return building("GoblinCage_EV1",
                    R"("form_of":"GoblinCage","death_spawn":{"character":")" + std::string(spawn) +
                        R"("},"evo_cage":{"radius_milli":2000,"grab_delay_ms":0,"pause_ms":500,)"
                        R"("damage":40,"hit_ms":1000,"cooldown_ms":0,"unit":")" +
                        std::string(cage_unit) + R"("})");
  }
};

TEST_F(CageTest, LoadsItsDeathSpawn) {
  const auto e = static_cast<std::uint16_t>(db.rows.size());
  ASSERT_EQ(error(cage()), "ok");
  EXPECT_EQ(db.row(e).death_spawn->unit, e + 1);
  EXPECT_EQ(db.row(e + 1).name, "GoblinBrawler");
  EXPECT_TRUE(db.row(e + 1).summon_only);
  EXPECT_FALSE(db.row(e + 1).evo);
  EXPECT_EQ(db.row(e).evo->cage->reach, 36000);
  EXPECT_EQ(db.evolution_pairs.back().second, e + 2);
}

TEST_F(CageTest, DeathSpawnRefusals) {
  EXPECT_EQ(error(cage("Goblin")),
            "death spawn Goblin is not the form's one death unit GoblinBrawler");
  unit("GoblinBrawler", R"("action_graph":{"class_types":["ActionHide"],"mechanic":true})");
  EXPECT_EQ(error(cage()), "death spawn GoblinBrawler runs an action graph; not simulated");
  t.unit("GoblinBrawler", troop("GoblinBrawler", "", 0, "Mythic"));
  EXPECT_EQ(error(cage()), "death spawn GoblinBrawler: rarity Mythic not in rarities.csv");
  unit("GoblinBrawler");
  push(base_row("GoblinBrawler", CardKind::Troop, 0));
  EXPECT_EQ(error(cage()), "death spawn GoblinBrawler is already loaded");
}

TEST_F(EvoLoadTest, DeathAction) {
  push(base_row("Wallbreakers", CardKind::Troop, 2, "Epic"));
  unit("Wallbreaker_Runner");
  auto form = [](std::string_view spawn_radius) {
    return troop("Wallbreakers_EV1",
                 R"("form_of":"Wallbreakers","death_damage":200,"death_damage_radius_milli":1500,)"
                 R"("death_damage_crown_pct":50,"death_spawn":{"character":"Wallbreaker_Runner",)"
                 R"("count":1,"deploy_time_ms":0,"radius_milli":)" +
                     std::string(spawn_radius) +
                     R"(},"evo_death_action":{"unit":"Wallbreaker_Runner"})",
                 2, "Epic");
  };
  EXPECT_EQ(error(form("500")),
            "a death action that is not one unit on the point and a blow; not simulated");
  const auto e = static_cast<std::uint16_t>(db.rows.size());
  ASSERT_EQ(error(form("0")), "ok");
  EXPECT_TRUE(db.row(e).evo->death_on_kill_only);
  EXPECT_EQ(db.row(e).death_spawn->unit, e + 1);
}

struct DrillTest : Scene, ::testing::Test {
  std::uint16_t hole = 0;
  DrillTest() {
    CardDef h = base_row("GoblinDrillDig", CardKind::Building, 0);
    h.summon_only = true;
    h.death_spawn = DeathSpawnDef{*db.index("Goblin"), 2, std::nullopt, std::nullopt};
    hole = push(h);
    CardDef drill = base_row("GoblinDrill", CardKind::Building, 4, "Epic");
    drill.spawn_pathfind = SpawnPathfindDef{400, hole};
    push(drill);
  }
  std::string drill(std::string_view morph = "GoblinDrillDig_EV1") {
    return R"({"name":"GoblinDrill_EV1","kind":"building","elixir":4,"rarity":"Epic",)"
           R"("hitpoints":900,"hit_speed_ms":1100,"range_milli":500,"collision_radius_milli":600,)"
           R"("spawn_pathfind":{"speed":400,"morph":")" +
           std::string(morph) +
           R"("},"can_deploy_on_enemy_side":true,"form_of":"GoblinDrill",)"
           R"("evo_drill":{"morph":"GoblinDrillDig_EV1","goblin":"Goblin","thresholds":[66,33],)"
           R"("waves":[[-1,1],[-1]],"hide_ms":1000,"goblin_deploy_ms":0,"spawn_ms":500}})";
  }
};

TEST_F(DrillTest, TheBuildingIsACopyOfTheBasesDig) {
  const auto e = static_cast<std::uint16_t>(db.rows.size());
  ASSERT_EQ(error(drill()), "ok");
  const CardDef& b = db.row(e + 1);
  EXPECT_EQ(b.name, "units.GoblinDrillDig_EV1");
  EXPECT_EQ(b.unit_name, "GoblinDrillDig_EV1");
  EXPECT_TRUE(b.summon_only);
  EXPECT_EQ(b.death_spawn, db.row(hole).death_spawn);
  EXPECT_EQ(b.evo, db.row(e).evo);
  EXPECT_EQ(db.row(e).spawn_pathfind->morph, e + 1);
  EXPECT_EQ(db.row(e).evo->drill->goblin, *db.index("Goblin"));
  EXPECT_EQ(error(drill("Other")),
            "morph Other is not the drill's one building GoblinDrillDig_EV1");
}

TEST_F(EvoLoadTest, FallLoadsItsGroundedRowLast) {
  push(base_row("CourtBoars", CardKind::Troop, 4, "Rare"));
  t.area(R"({"name":"Thud","radius_milli":1000,"hits_ground":true,"damage":60})");
  auto form = [](std::string_view grounded, std::string_view flying = "1500") {
    return troop("CourtBoars_EV1",
                 R"("form_of":"CourtBoars","flying_height":)" + std::string(flying) +
                     R"(,"evo_fall":{"at_hp_pct":50,"transition_ms":800,"landing_area":"Thud",)"
                     R"("grounded":)" +
                     std::string(grounded) + "}",
                 4, "Rare");
  };
  const auto e = static_cast<std::uint16_t>(db.rows.size());
  ASSERT_EQ(error(form(troop("CourtBoars_EV1_Ground", "", 4, "Rare"))), "ok");
  EXPECT_EQ(db.row(e).evo->fall->grounded.unit, e + 1);
  EXPECT_EQ(db.row(e + 1).name, "CourtBoars_EV1_Ground");
  EXPECT_TRUE(db.row(e + 1).summon_only);

  EXPECT_EQ(error(form("null")), "a fall with no grounded row");
  EXPECT_EQ(error(form("[]")), "a grounded row that is not an object");
  EXPECT_EQ(error(form(troop("Grounded", R"("death_spawn":{"character":"Skeleton"})"))),
            "grounded row Grounded: it needs a unit, its name is loaded or its rarity is not in "
            "rarities.csv");
  EXPECT_EQ(error(form(troop("Grounded", "", 3, "Mythic"))),
            "grounded row Grounded: it needs a unit, its name is loaded or its rarity is not in "
            "rarities.csv");
  EXPECT_EQ(error(form(troop("Grounded"), "0")), "a fall on a row that does not fly");
}

// ---- pairs, ghosts, decoys ----

TEST_F(EvoLoadTest, GhostPairs) {
  push(base_row("Ghost", CardKind::Troop, 3, "Legendary"));
  db.rarities.push_back(RarityRow{"Legendary", {}, 1, 0});
  unit("Ghost_Left");
  unit("Ghost_Right");
  auto form = [](std::string_view right, std::string_view more = "") {
    return troop("Ghost_EV1",
                 R"("form_of":"Ghost","evo_ghost":{"left":"Ghost_Left",)" + std::string(right) +
                     R"("distance_milli":2000,"area_delay_ms":200,"area_radius_milli":1000,)"
                     R"("area_damage":32,"clone":"GhostClone"})" +
                     std::string(more),
                 3, "Legendary");
  };
  EXPECT_EQ(error(form("")), "a ghost pair with an unnamed unit");
  unit("Ghost_Right", R"("action_graph":{"class_types":["ActionX"],"mechanic":true})");
  EXPECT_EQ(error(form(R"("right":"Ghost_Right",)")),
            "pair unit Ghost_Right runs an action graph; not simulated");
  unit("Ghost_Right", R"("action_graph":{"class_types":["ActionX"],"mechanic":false})");
  EXPECT_EQ(error(form(R"("right":"Ghost_Right",)", R"(,"cloned_version":"Other")")),
            "ClonedVersion Other is not its base card's unit Ghost");
  const auto e = static_cast<std::uint16_t>(db.rows.size());
  // The block's clone name serves as the form's cloned version too.
  ASSERT_EQ(error(form(R"("right":"Ghost_Right",)", R"(,"cloned_version":"GhostClone")")), "ok");
  const GhostDef& g = *db.row(e).evo->ghost;
  EXPECT_EQ(g.pair[0].unit, e + 1);
  EXPECT_EQ(g.pair[1].unit, e + 2);
  EXPECT_EQ(db.row(e + 1).name, "Ghost_Left");
  EXPECT_TRUE(db.row(e + 2).summon_only);
  EXPECT_EQ(db.row(e).evo->cloned_as, db.index("Ghost"));

  // A later element naming the same unit finds it loaded by the earlier one.
  push(base_row("Ghost2", CardKind::Troop, 3, "Legendary"));
  std::string again = form(R"("right":"Ghost_Right",)");
  const std::string of = R"("form_of":"Ghost")";
  again.replace(again.find("Ghost_EV1"), 9, "Ghost2_EV1");
  again.replace(again.find(of), of.size(), R"("form_of":"Ghost2")");
  EXPECT_EQ(error(again), "pair unit Ghost_Left is already loaded");
}

struct RageGhostTest : Scene, ::testing::Test {
  RageGhostTest() {
    CardDef rb = base_row("RageBarbarian", CardKind::Troop, 4, "Epic");
    rb.death_area_effect = anywhere(SpellShape::AreaEffect{});
    push(rb);
    push(base_row("Plain", CardKind::Troop, 4, "Epic"));
  }
  std::string form(std::string_view base = "RageBarbarian", std::string_view patch = "") {
    return troop("RageBarbarian_EV1",
                 R"("form_of":")" + std::string(base) +
                     R"(","death_area_effect":"RageArea","evo_rage_ghost":{"ghost":"RageGhost",)"
                     R"("ghost_record":)" +
                     troop("RageBarbarianEvoGhost", "", 0, "Epic") +
                     R"(,"buff":{"name":"Forever","invisible":true},"buff_ms":999999999,)"
                     R"("life_ms":5500,"rage":{"radius_milli":3000,"hit_speed_ms":300,)"
                     R"("life_ms":5500,"buff_time_ms":1000})" +
                     std::string(patch) + "}",
                 4, "Epic");
  }
};

TEST_F(RageGhostTest, GhostRowNamesItself) {
  const auto e = static_cast<std::uint16_t>(db.rows.size());
  ASSERT_EQ(error(form()), "ok");
  const CardDef& row = db.row(e);
  EXPECT_EQ(row.death_area_effect, named("RageBarbarian").death_area_effect);
  const RageGhostDef& g = *row.evo->rage_ghost;
  EXPECT_EQ(g.ghost.unit, e + 1);
  EXPECT_EQ(g.radius, 54000);
  EXPECT_EQ(g.buff.time_ms, 999999999);
  const CardDef& ghost = db.row(e + 1);
  EXPECT_EQ(ghost.name, "RageBarbarianEvoGhost");
  EXPECT_TRUE(ghost.summon_only && ghost.no_damage);
  EXPECT_EQ(ghost.evo, row.evo);
}

TEST_F(RageGhostTest, Refusals) {
  EXPECT_EQ(error(form("Plain")), "death area effect RageArea: its base Plain has none loaded");
  EXPECT_EQ(error(form("RageBarbarian", R"(,"ghost_record":"RageBarbarianEvoGhost")")),
            "a ghost record that is not an object");
  EXPECT_EQ(
      error(form("RageBarbarian",
                 R"(,"rage":{"radius_milli":3000,"hit_speed_ms":0,"life_ms":1,"buff_time_ms":1})")),
      "a ghost with no life or a Rage with no clock");
  EXPECT_EQ(
      error(form("RageBarbarian",
                 R"(,"buff":{"name":"Forever","invisible":true,"speed_multiplier_raw":-20})")),
      "ghost RageGhost: buff Forever is not an Invisible marker alone; not simulated");
  EXPECT_EQ(error(form("RageBarbarian", R"(,"buff":null)")), "a ghost with no Invisible");
  EXPECT_EQ(error(form("RageBarbarian", R"(,"ghost_record":)" + troop("Plain", "", 0, "Epic"))),
            "ghost RageGhost: a rarity not in rarities.csv or a name already loaded");
}

struct MirrorTest : Scene, ::testing::Test {
  MirrorTest() {
    CardDef barrel = base_row("GoblinBarrel", CardKind::Spell, 3, "Epic");
    barrel.spell = anywhere(SpellShape::Projectile{400, std::nullopt, 1, 0, SpawnDef{}});
    push(barrel);
    unit("GoblinDummy");
  }
  std::string form(std::string_view block = R"({"unit":"GoblinDummy"})",
                   std::string_view releases = "Goblin") {
    return R"({"name":"GoblinBarrel_EV1","kind":"spell","elixir":3,"rarity":"Epic",)"
           R"("projectile":{"name":"GoblinBarrelSpell","speed":400,"spawn_character":")" +
           std::string(releases) +
           R"(","spawn_character_count":3},"spell":{"can_deploy_on_enemy_side":true},)"
           R"("form_of":"GoblinBarrel","evo_mirror":)" +
           std::string(block) + "}";
  }
};

TEST_F(MirrorTest, DecoySpellReleasesTheDecoy) {
  const auto e = static_cast<std::uint16_t>(db.rows.size());
  ASSERT_EQ(error(form()), "ok");
  const CardDef& row = db.row(e);
  EXPECT_EQ(row.spell->shape.get_if<SpellShape::Projectile>()->spawn->unit, *db.index("Goblin"));
  EXPECT_EQ(db.row(e + 1).name, "GoblinDummy");
  EXPECT_TRUE(db.row(e + 1).summon_only);
  const CardDef& decoy = db.row(e + 2);
  EXPECT_EQ(decoy.name, "GoblinBarrel_EV1_Decoy");
  EXPECT_TRUE(decoy.summon_only);
  EXPECT_FALSE(decoy.evo);
  EXPECT_EQ(decoy.spell->shape.get_if<SpellShape::Projectile>()->spawn->unit, e + 1);
  EXPECT_EQ(row.evo->mirror, e + 2);
  EXPECT_EQ(db.evolution_pairs.back(), (std::pair<std::uint16_t, std::uint16_t>{e, e + 3}));
}

TEST_F(MirrorTest, Refusals) {
  EXPECT_EQ(error(form(R"({"unit":"GoblinDummy"})", "Tombstone")),
            "its barrel's unit Tombstone is not a loaded troop");
  EXPECT_EQ(error(form("{}")), "a decoy barrel with no unit");
  EXPECT_EQ(error(form(R"({"unit":"Nobody"})")), "decoy unit Nobody: no units record");
  unit("GoblinDummy", R"("action_graph":{"class_types":["ActionX"],"mechanic":true})");
  EXPECT_EQ(error(form()), "decoy unit GoblinDummy runs an action graph; not simulated");
  // A decoy's name is tested by the push itself; the evolved row is in by then.
  unit("GoblinDummy");
  push(base_row("GoblinDummy", CardKind::Troop, 0));
  const auto e = static_cast<std::uint16_t>(db.rows.size());
  EXPECT_EQ(error(form()), "duplicate card GoblinDummy");
  EXPECT_EQ(db.rows.size(), e + 1u);
  EXPECT_TRUE(db.evolution_links.empty());
}

// ---- walk handlers of the shot, area and counter blocks ----

TEST_F(EvoLoadTest, SpearMembersTakeTheFormsMechanic) {
  push(base_row("AngryBarbarians", CardKind::Troop, 6, "Epic"));
  unit("AngryBarbarian_Member");
  t.area(
      R"({"name":"Rage","radius_milli":500,"hits_ground":true,"hit_speed_ms":250,)"
      R"("life_duration_ms":2000,"buff":{"name":"Rage","speed_multiplier_raw":35},"buff_time_ms":500})");
  auto form = [](std::string_view member) {
    return troop(
        "AngryBarbarians_EV1",
        R"("form_of":"AngryBarbarians","count":2,"summon_character":"AngryBarbarians_EV1",)"
        R"("summon_members":[)"
        R"({"character":"AngryBarbarians_EV1","offset_x_milli":0,"offset_y_milli":0},)"
        R"({"character":")" +
            std::string(member) +
            R"(","offset_x_milli":500,"offset_y_milli":0}],"evo_spear":{"min_range_milli":3500,)"
            R"("max_range_milli":5000,"start_radius_milli":200,"cooldown_ms":5000,)"
            R"("trail_first_ms":200,"trail_every_ms":160,"spear":{"speed":600,)"
            R"("damage":111},"area":"Rage"})",
        6, "Epic");
  };
  const auto e = static_cast<std::uint16_t>(db.rows.size());
  ASSERT_EQ(error(form("AngryBarbarian_Member")), "ok");
  const CardDef& row = db.row(e);
  ASSERT_TRUE(row.summon_members);
  EXPECT_EQ((*row.summon_members)[0].unit, e);  // the form puts itself down first
  EXPECT_EQ((*row.summon_members)[1].unit, e + 1);
  const CardDef& m = db.row(e + 1);
  EXPECT_EQ(m.evo, row.evo);
  EXPECT_EQ(m.projectile_area, row.projectile_area);
  EXPECT_FALSE(m.projectile);
  EXPECT_TRUE(m.summon_only);

  t.unit("AngryBarbarian_Member", troop("AngryBarbarian_Member", "", 0, "Mythic"));
  EXPECT_EQ(error(form("AngryBarbarian_Member")),
            "member AngryBarbarian_Member: rarity Mythic not in rarities.csv");
  unit("AngryBarbarian_Member", R"("action_graph":{"class_types":["ActionKill"],"mechanic":true})");
  EXPECT_EQ(error(form("AngryBarbarian_Member")),
            "member AngryBarbarian_Member runs an action graph the spear does not read "
            "(ActionKill)");
  unit("Second_Member");
  push(base_row("Second_Member", CardKind::Troop, 0));
  EXPECT_EQ(error(form("Second_Member")), "a member's name is already loaded");
}

TEST_F(EvoLoadTest, RamRageUnitCarriesTheHitRage) {
  push(base_row("BattleRam", CardKind::Troop, 4, "Rare"));
  unit("Barbarian_EV1");
  auto form = [](std::string_view spawn) {
    return troop("BattleRam_EV1",
                 R"("form_of":"BattleRam","charge":{"damage_special":200,)"
                 R"("charge_range_raw":300,"charge_speed_multiplier_percent":200},)"
                 R"("death_spawn":{"character":")" +
                     std::string(spawn) +
                     R"(","count":2},"evo_ram":{"keep_charging":true,"push":{"delay_ms":825,)"
                     R"("radius_milli":1000,"offset_milli":800,"strength_milli":2500,"damage":83},)"
                     R"("spawn_rage":{"unit":"Barbarian_EV1","hits":1,"time_ms":5000,)"
                     R"("buff":{"name":"Rage","speed_multiplier_raw":35}}})",
                 4, "Rare");
  };
  EXPECT_EQ(error(form("Goblin")),
            R"(death spawn Goblin is not the ram's one rage unit Some("Barbarian_EV1"))");
  const auto e = static_cast<std::uint16_t>(db.rows.size());
  ASSERT_EQ(error(form("Barbarian_EV1")), "ok");
  EXPECT_EQ(db.row(e).evo->ram->push.strength, 2500);
  EXPECT_EQ(db.row(e).death_spawn->unit, e + 1);
  const CardDef& u = db.row(e + 1);
  ASSERT_TRUE(u.evo);
  EXPECT_TRUE(u.summon_only);
  EXPECT_EQ(u.evo->base, *db.index("BattleRam"));
  EXPECT_EQ(u.evo->cycles, 2);
  ASSERT_TRUE(u.evo->hit_rage);
  EXPECT_EQ(u.evo->hit_rage->hits, 1u);
  EXPECT_EQ(u.evo->hit_rage->apply.time_ms, 5000);
  EvoDef only = *u.evo;
  only.hit_rage.reset();
  EXPECT_EQ(only, (EvoDef{*db.index("BattleRam"), 2}));
}

TEST_F(EvoLoadTest, CaptureRollThroughTheFrame) {
  CardDef snow = base_row("Snowball", CardKind::Spell, 2);
  snow.spell = anywhere(SpellShape::AreaEffect{});
  push(snow);
  const std::string capture =
      R"({"roll_speed":300,"roll_len_milli":4000,"radius_milli":2500,"damage":110,)"
      R"("hits_air":true,"hits_ground":true,"hit_buff":{"name":"Slow","speed_multiplier_raw":-35},)"
      R"("hit_buff_ms":2500,"hold_buff":{"name":"Hold","speed_multiplier_raw":-100,)"
      R"("hit_speed_multiplier_raw":-100},"release_buff":{"name":"Release",)"
      R"("speed_multiplier_raw":-35},"release_ms":500,"drag_ms":300,"max_units":5})";
  // The table's rolling projectile is the capture's roll, not a second shot.
  const std::string row =
      R"({"name":"Snowball_EV1","kind":"spell","elixir":2,"rarity":"Common","form_of":"Snowball",)"
      R"("projectile":{"name":"SnowSpell","speed":800,"damage":0,"radius_milli":2500,)"
      R"("aoe_to_air":true,"aoe_to_ground":true,"spawn_projectile":{"name":"Roll","speed":300,)"
      R"("damage":50,"radius_milli":2500}},"spell":{},"evo_capture":)" +
      capture + "}";
  const auto e = static_cast<std::uint16_t>(db.rows.size());
  ASSERT_EQ(error(row), "ok");
  const auto* roll = db.row(e).spell->shape.get_if<SpellShape::CaptureRoll>();
  ASSERT_TRUE(roll);
  EXPECT_EQ(roll->def->flight_speed, 800);
  EXPECT_EQ(roll->def->roll_len, 72000);
  EXPECT_FALSE(db.row(e).evo->barrage);
}

TEST_F(EvoLoadTest, SpawnerUnitsOfSoulDrainAndSpawnBelow) {
  push(base_row("Witch", CardKind::Troop, 5, "Epic"));
  const std::string drain =
      R"("evo_soul_drain":{"flight_ms":1000,"heal_ms":50,"waves_first_ms":9000,)"
      R"("waves_every_ms":7000,"waves_count":4,"unit":"Goblin",)"
      R"("heal":{"name":"SoulHeal","heal_per_second":100,"hit_frequency_ms":250}})";
  auto witch = [&](std::string_view spawn) {
    return troop("Witch_EV1",
                 R"("form_of":"Witch","spawner":{"character":")" + std::string(spawn) +
                     R"(","number":3,"interval_ms":7000,"pause_time_ms":7000},)" + drain,
                 5, "Epic");
  };
  EXPECT_EQ(error(witch("Tombstone")), "its spawner's unit Tombstone is not a loaded troop");
  const auto e = static_cast<std::uint16_t>(db.rows.size());
  ASSERT_EQ(error(witch("Goblin")), "ok");
  EXPECT_EQ(db.row(e).spawner->unit, *db.index("Goblin"));
  EXPECT_EQ(db.row(e).evo->soul_drain->waves.count, 4);
  EXPECT_EQ(db.evolution_pairs.back().second, e + 1);  // the spawned unit is a loaded row
}

TEST_F(EvoLoadTest, ImpactAreaOfTheShot) {
  push(base_row("IceSpirits", CardKind::Troop, 1));
  t.area(R"({"name":"IceAOE","radius_milli":1500,"hits_ground":true,"hits_air":true,)"
         R"("damage":43,"hit_speed_ms":500,"life_duration_ms":500,)"
         R"("buff":{"name":"Freeze","speed_multiplier_raw":-100,"hit_speed_multiplier_raw":-100},)"
         R"("buff_time_ms":1200})");
  auto form = [](std::string_view area, std::string_view block) {
    return troop("IceSpirits_EV1",
                 R"("form_of":"IceSpirits","projectile":{"name":"Shard","speed":400,"damage":50,)"
                 R"("spawn_area_effect_object":")" +
                     std::string(area) + R"("},"evo_impact_area":)" + std::string(block),
                 1);
  };
  const auto e = static_cast<std::uint16_t>(db.rows.size());
  ASSERT_EQ(error(form("IceAOE", R"({"area":"IceAOE"})")), "ok");
  const CardDef& row = db.row(e);
  ASSERT_TRUE(row.projectile_area);
  EXPECT_TRUE(row.projectile_area->shape.is<SpellShape::PulsingAreaEffect>());
  EXPECT_EQ(row.evo->impact_area->life_ms, 500);
  EXPECT_EQ(row.evo->impact_area->first_ms, 500);
  EXPECT_EQ(error(form("IceAOE", R"({"area":"Other"})")),
            R"(area IceAOE is not the impact area Some("Other"))");
  EXPECT_EQ(error(troop("IceSpirits_EV2",
                        R"("form_of":"IceSpirits","evo_impact_area":{"area":"IceAOE"})", 1)),
            "an impact area whose shot leaves none");
}

TEST_F(EvoLoadTest, FreezeVolleyDeathAreaAndWindImmunity) {
  push(base_row("Princess", CardKind::Troop, 3, "Legendary"));
  db.rarities.push_back(RarityRow{"Legendary", {}, 1, 0});
  t.area(R"({"name":"Burst","radius_milli":2000,"hits_ground":true,"damage":60})");
  t.area(
      R"({"name":"Frost","radius_milli":500,"hits_ground":true,"hit_speed_ms":100,)"
      R"("life_duration_ms":1000,"buff":{"name":"Chill","speed_multiplier_raw":-30},"buff_time_ms":200})");
  const std::string volley =
      R"("evo_freeze_volley":{"every":2,"shot":{"speed":600,"damage":66},)"
      R"("freeze":{"speed":600,"damage":66,"spawn_area_effect_object":"Frost"}})";
  auto princess = [&](std::string_view burst) {
    return troop(
        "Princess_EV1",
        R"("form_of":"Princess","death_area_effect":")" + std::string(burst) + R"(",)" + volley, 3,
        "Legendary");
  };
  EXPECT_EQ(error(princess("Gone")), "death area effect Gone: no area_effect_objects record");
  const auto e = static_cast<std::uint16_t>(db.rows.size());
  ASSERT_EQ(error(princess("Burst")), "ok");
  EXPECT_TRUE(db.row(e).death_area_effect->shape.is<SpellShape::AreaEffect>());
  EXPECT_EQ(db.row(e).custom_first_projectile->damage, 66);

  push(base_row("BabyDragon", CardKind::Troop, 4, "Epic"));
  const std::string wind =
      R"("flying_height":1000,"ignore_buffs":["Anything"],"evo_wind":{"offset_y_milli":1500,)"
      R"("width_milli":8000,"height_milli":9000,"life_ms":6000,"hit_speed_ms":50,"stay_ms":2000,)"
      R"("enemy_ms":100,"ally_ms":100,"enemy":{"name":"Gust","speed_multiplier_raw":-30},)"
      R"("ally":{"name":"Tail","speed_multiplier_raw":30}})";
  const auto d = static_cast<std::uint16_t>(db.rows.size());
  ASSERT_EQ(error(troop("BabyDragon_EV1", R"("form_of":"BabyDragon",)" + wind, 4, "Epic")), "ok");
  // The form ignores its own wind's speed-up and nothing else the row listed.
  EXPECT_EQ(db.row(d).ignore_buffs, std::vector<std::uint16_t>{db.row(d).evo->wind->ally.buff});
}

TEST_F(EvoLoadTest, StagesStartAtTheRowsDamage) {
  push(base_row("InfernoDragon", CardKind::Troop, 4, "Legendary"));
  db.rarities.push_back(RarityRow{"Legendary", {}, 1, 0});
  auto form = [](std::string_view damage) {
    std::string row = troop("InfernoDragon_EV1",
                            R"("form_of":"InfernoDragon","evo_stages":{"damages":[14,47,165,330],)"
                            R"("below":[4,9,49],"cap":50,"decay_ms":7000})",
                            4, "Legendary");
    row.replace(row.find(R"("damage":70)"), 11, std::string(damage));
    return row;
  };
  EXPECT_EQ(error(form(R"("damage":15)")), "a stage 0 of 14 against the row's Damage Some(15)");
  ASSERT_EQ(error(form(R"("damage":14)")), "ok");
  EXPECT_EQ(named("InfernoDragon_EV1").evo->stages->below, (std::array<std::uint8_t, 3>{4, 9, 49}));
}

// The evolved row of a ram form as the card-data fingerprint prints it: its own charge and death
// spawn, and the evolution naming its base, its cycles and its push.
TEST_F(EvoLoadTest, GoldenRamRow) {
  push(base_row("BattleRam", CardKind::Troop, 4, "Rare"));
  unit("Barbarian_EV1");
  const auto e = static_cast<std::uint16_t>(db.rows.size());
  ASSERT_EQ(error(troop("BattleRam_EV1",
                        R"("form_of":"BattleRam","evo_cycles":3,"cloned_version":"BattleRam",)"
                        R"("charge":{"damage_special":200,"charge_range_raw":300,)"
                        R"("charge_speed_multiplier_percent":200},"death_spawn":{)"
                        R"("character":"Barbarian_EV1","count":2,"radius_milli":500},)"
                        R"("evo_ram":{"keep_charging":true,"push":{"delay_ms":825,)"
                        R"("radius_milli":1000,"offset_milli":800,"strength_milli":2500,)"
                        R"("damage":83},"spawn_rage":{"unit":"Barbarian_EV1","hits":1,)"
                        R"("time_ms":5000,"buff":{"name":"Rage","speed_multiplier_raw":35}}})",
                        4, "Rare")),
            "ok");
  const std::string golden =
      "CardDef { name: \"BattleRam_EV1\", unit_name: \"BattleRam_EV1\", kind: Troop, elixir: 4, "
      "rarity: \"Rare\", hitpoints: 600, damage: 70, hit_speed_ms: 1200, load_time_ms: 0, "
      "speed: 60, range: 21600, sight_range: 21600, collision_radius: 9000, mass: None, "
      "deploy_time_ms: 1000, attacks_air: false, attacks_ground: true, "
      "target_only_buildings: false, flying_height: 0, area_damage_radius: 0, "
      "projectile: None, count: 1, shield_hitpoints: 0, crown_tower_damage_percent: 100, "
      "death_damage: 0, death_damage_radius: 0, death_crown_pct: None, "
      "self_as_aoe_center: false, lifetime_ms: None, level_table: None, no_deploy_size: None, "
      "ignore_pushback: false, spell: None, summon_only: false, stop_movement_after_ms: 0, "
      "wait_ms: 0, hide: None, spawner: None, death_spawn: Some(DeathSpawnDef { unit: 9, "
      "count: 2, radius: Some(9000), deploy_time_ms: None }), "
      "charge: Some(ChargeDef { range_raw: 300, damage_special: 200, "
      "speed_multiplier_percent: 200 }), jump: None, level_base: None, "
      "formation: FormationDef { summon_radius: 0, summon_width: 0, summon_deploy_delay_ms: 0, "
      "summon_deploy_delay_second_ms: 0, spawn_radius: 0, spawn_angle_shift_deg: 0, "
      "second_summon: None, spawn_max_angle_deg: 0 }, projectile_start_radius: 0, "
      "kamikaze: false, attack_buff: None, projectile_homing: false, death_area_effect: None, "
      "death_spawn_pushback: false, dash: None, reflect: None, range_shot: None, "
      "multiple_projectiles: 1, custom_first_projectile: None, multiple_targets: 1, "
      "all_targets_hit: false, deploy_projectile: None, load_first_hit: false, "
      "variable_damage: None, attack_pushback: 0, special: None, death_projectile: None, "
      "deploy_area_effect: None, spawn_area_effect: None, hovering: false, minimum_range: 0, "
      "spark: None, projectile_area: None, life_state: None, invisible_when_idle: None, "
      "starts_visible: false, no_damage: false, projectile_area_ahead: 0, "
      "spawn_pathfind: None, can_deploy_on_enemy_side: false, mana: None, "
      "omit_from_starting_hand: false, attach: None, target_only_troops: false, "
      "deprioritize_buff: None, summon_members: None, summon_offsets_x_mirrored: false, "
      "attack_select: None, ignore_buffs: [], attack_buff_first: false, enchant: None, "
      "transform_at_hp: None, parry: None, kamikaze_time_ms: 0, death_pushback: 0, "
      "dropped_by_ability: false, ignore_clone: false, ignore_resurrect: false, "
      "fly_direct_paths: false, projectile_y_offset: 0, evo: Some(EvoDef { base: 7, cycles: 3, "
      "barrage: None, duplication: None, snipe: None, spear: None, "
      "ram: Some(RamDef { push: RamPushDef { delay_ms: 825, radius: 18000, offset: 14400, "
      "strength: 2500, damage: 83 } }), hit_rage: None, stages: None, wind: None, ghost: None, "
      "army: None, barrel: None, shot_spawn: None, fall: None, first_hit: None, ring: None, "
      "shield_blast: None, bounce: None, attack_area: None, impact_area: None, "
      "fireworks: None, soul_drain: None, death_on_kill_only: false, cage: None, axe: None, "
      "freeze_volley: None, net: None, dart_poison: None, furnace: None, chain: None, "
      "drill: None, rage_ghost: None, mirror: None, far_shot: None, uppercut: None, "
      "kill_heal: None, charge_after_shield: false, cloned_as: Some(7) }), form_of: None, "
      "ability: None, idle_buff: None, idle_area: None, deploy_spawn_area: None, combo: None, "
      "override_attack_finish: false, chain_hit: None, ramp: None, "
      "avoidance_as_obstacle: false }";
  EXPECT_EQ(text_of(db.row(e)), golden);
}

// The spawn-below form keeps its graph for the conversion; its riders and interval spawns must
// be loaded troops.
TEST_F(EvoLoadTest, SpawnBelowTakesRidersAndSpawns) {
  push(base_row("GoblinGiant", CardKind::Troop, 6, "Epic"));
  auto form = [](std::string_view rider, int share) {
    return troop("GoblinGiant_EV1",
                 R"("form_of":"GoblinGiant","spawner":{"character":")" + std::string(rider) +
                     R"(","number":2,"radius_milli":900,"attach":true},"action_graph":{)"
                     R"("class_types":["ActionRunActionAtHealth","ActionInterval",)"
                     R"("ActionSpawnToLocation"],"spawns":["CharacterType:Goblin"],)"
                     R"("mechanic":true},"interval_spawner":{"start_counter_at_ms":0,)"
                     R"("interval_ms":2200,"affected_by_spawn_speed":true,"character":"Goblin",)"
                     R"("deploy_time_ms":500,)"
                     R"("mirrored_x":0,"mirrored_y":-5,"health_pct":50},)"
                     R"("evo_spawn_below":{"health_pct":)" +
                     std::to_string(share) + "}",
                 6, "Epic");
  };
  EXPECT_EQ(error(form("SpearGoblin", 50)), "its unit SpearGoblin is not a loaded troop");
  push(base_row("SpearGoblin", CardKind::Troop, 0));
  EXPECT_EQ(error(form("SpearGoblin", 51)),
            "a health-share interval the card's spawner does not carry");
  const auto e = static_cast<std::uint16_t>(db.rows.size());
  ASSERT_EQ(error(form("SpearGoblin", 50)), "ok");
  const CardDef& row = db.row(e);
  EXPECT_EQ(row.attach->unit, *db.index("SpearGoblin"));
  EXPECT_EQ(row.spawner->unit, *db.index("Goblin"));
  EXPECT_EQ(row.spawner->below_hp_pct, 50);
  EXPECT_EQ(db.evolution_pairs.back().second, e + 1);
}

}  // namespace

}  // namespace load_evo_test
