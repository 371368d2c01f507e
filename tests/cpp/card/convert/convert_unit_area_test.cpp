/*
 * Checks the conversions for areas tied to a unit: idle, spawn and deploy areas, one-hit areas,
 * and areas that put a card's units down on a schedule. Each test parses JSON into a raw area,
 * hands it to one converter with the fixture's buff table and context, and compares either the
 * result or the exact error text. Areas that a record refers to by name have to be put in the
 * tables first, because the converter looks them up there.
 */
#include <gtest/gtest.h>

#include "card/convert/convert_area.hpp"
#include "convert_support.hpp"

namespace convert_unit_area_test {

namespace {

using namespace convert_support;

// area() only parses a record and hands it back, whereas t.area() also stores it under its name so
// that another record can refer to it.
struct UnitAreaTest : ::testing::Test {
  Tables t;
  RawAreaEffect area(std::string_view json) { return raw<RawAreaEffect>(json); }
};

const char* PULSE_CHILD = R"({"name":"Idle","radius_milli":100,"hits_ground":true,"hit_speed_ms":50,
    "life_duration_ms":100,"buff":{"speed_multiplier_raw":-5},"buff_time_ms":50,"spawn_area_effect_object":"Pop"})";

// Pop is stored first, so the first refusal is about the kind of area and not about a missing
// record. The records with a graph have no radius or damage either, yet the graph is what gets
// reported, with a prefix that depends on the converter called.
TEST_F(UnitAreaTest, IdleArea) {
  t.area(R"({"name":"Pop","radius_milli":100,"damage":3,"hits_ground":true})");
  EXPECT_EQ(error_of(convert_idle_area_effect(area(PULSE_CHILD), t.buffs, t.ctx())),
            "idle buff area Idle is neither a one-shot nor a pulsing area; not simulated");
  EXPECT_EQ(error_of(convert_idle_area_effect(
                area(R"({"name":"Idle","radius_milli":100,"damage":3,"hits_ground":true})"),
                t.buffs, t.ctx())),
            "ok");
  EXPECT_EQ(error_of(convert_idle_area_effect(
                area(R"({"name":"Idle","action_graph":{"class_types":["A"],"mechanic":true}})"),
                t.buffs, t.ctx())),
            "idle buff area Idle runs an action graph this loader does not read (A)");
  EXPECT_EQ(error_of(convert_spawn_area_effect(
                area(R"({"name":"Spawn","action_graph":{"class_types":["A"],"mechanic":true}})"),
                t.buffs, t.ctx())),
            "spawn area effect Spawn runs an action graph this loader does not read (A)");
}

TEST_F(UnitAreaTest, DeployAreaLetsThroughTheDeployOfItsOwnUnit) {
  // Only the spawned name varies. The graph is let through when it spawns the unit passed to the
  // converter, here Golem; for Imp the message lists the action class and the spawn it found.
  auto with_graph = [&](std::string_view spawn) {
    return area(R"({"name":"Land","radius_milli":2000,"damage":40,"hits_ground":true,
        "action_graph":{"class_types":["ActionSpawn"],"spawns":[")" +
                std::string(spawn) + R"("],"mechanic":true}})");
  };
  EXPECT_EQ(error_of(convert_deploy_area_effect(with_graph("CharacterType:Golem"), "Golem", t.buffs,
                                                t.ctx())),
            "ok");
  EXPECT_EQ(error_of(convert_deploy_area_effect(with_graph("CharacterType:Imp"), "Golem", t.buffs,
                                                t.ctx())),
            "deploy area effect Land runs an action graph this loader does not read (ActionSpawn; "
            "spawns CharacterType:Imp)");
}

TEST_F(UnitAreaTest, OneHitAreaTakesTheDispatcherWhenItHasAGraph) {
  // The object is left open so that each call can close it or add a column. HitSpeed equals
  // LifeDuration, 300 and 300, so there is room for one hit only. An action graph, even an empty
  // one, is enough to have the same record refused as a pulsing area.
  const std::string once = R"({"name":"Splash","radius_milli":100,"damage":9,"hits_ground":true,
      "hit_speed_ms":300,"life_duration_ms":300,"buff":{"speed_multiplier_raw":-5},"buff_time_ms":50)";
  EXPECT_EQ(error_of(convert_one_hit_area(area(once + "}"), t.buffs, t.ctx())), "ok");
  EXPECT_EQ(error_of(convert_one_hit_area(area(once + R"(,"action_graph":{}})"), t.buffs, t.ctx())),
            "pulsing area effect Splash deals its own Damage every HitSpeed; not simulated");
}

// The fixed text ends in a comma, so more must hold at least one column.
std::string spawner(std::string_view more) {
  return R"({"name":"Portal","life_duration_ms":9000,"spawn_character":"Wiz",)" +
         std::string(more) + "}";
}

TEST_F(UnitAreaTest, DeploySpawnAreaOwnSpawns) {
  auto r = convert_deploy_spawn_area(
      area(spawner(R"("spawn_interval_ms":1000,"spawn_time_ms":500)")), "Wiz", 7, t.buffs, t.ctx());
  ASSERT_TRUE(r.ok()) << r.error();
  const auto* s = r->shape.get_if<SpellShape::ScheduledArea>();
  ASSERT_TRUE(s);
  // Spawns fall at 500, 1500 and so on up to 8500, which makes nine; the next, at 9500, is past
  // the life of 9000.
  ASSERT_EQ(s->schedule.size(), 9u);
  // The 7 is the unit row passed to the converter. The first delay fits the interval less the
  // SpawnTime, 1000 - 500.
  EXPECT_EQ(s->schedule.front(),
            (ScheduledSpawn{500, 7, 500, SpawnOffset::Relative{0, 0}, SpawnVia::OwnSpawn}));
  EXPECT_EQ(s->schedule.back().delay_ms, 8500);
  // The card's own unit already has its row, so no name is left to look up.
  EXPECT_TRUE(r->refs.empty());

  auto first = convert_deploy_spawn_area(area(spawner(R"("spawn_interval_ms":1000)")), "Wiz", 7,
                                         t.buffs, t.ctx());
  ASSERT_TRUE(first.ok());
  // Without a SpawnTime the first spawn waits the whole interval.
  EXPECT_EQ(first->shape.schedule().front().delay_ms, 1000);

  const std::string w = "area effect Portal: ";
  // An interval equal to the SpawnTime is refused, as the first delay would shrink to nothing.
  // Every 100 ms over a life of 9000 goes far beyond the cap of 32. The last two records have no
  // interval either, but the missing life and the foreign unit are reported before it.
  const std::pair<std::string, std::string> cases[] = {
      {spawner(R"("spawn_interval_ms":500,"spawn_time_ms":500)"),
       "its SpawnInterval is blank or not above its SpawnTime"},
      {spawner(R"("spawn_interval_ms":100)"), "more than 32 spawns"},
      {spawner(R"("spawn_interval_ms":1000,"spawn_time_ms":-1)"), "a negative SpawnTime -1"},
      {spawner(R"("spawn_interval_ms":1000,"spawn_max_count":3)"),
       "it sets SpawnInitialDelay or SpawnMaxCount"},
      {spawner(R"("spawn_interval_ms":1000,"pushback_milli":0)"),
       "an area that puts a card's units down also lands something of its own"},
      {spawner(R"("spawn_interval_ms":1000,"action_graph":{})"), "its action graph is not read"},
      {R"({"name":"Portal","spawn_character":"Wiz"})", "no LifeDuration"},
      {R"({"name":"Portal","life_duration_ms":9,"spawn_character":"Imp"})",
       "its SpawnCharacter Some(\"Imp\") is not the card's own unit Wiz"},
  };
  for (const auto& [a, reason] : cases)
    EXPECT_EQ(error_of(convert_deploy_spawn_area(area(a), "Wiz", 7, t.buffs, t.ctx())),
              w + reason + "; not simulated")
        << a;
}

TEST_F(UnitAreaTest, DeploySpawnAreaEntries) {
  // Drop1 puts one character down by a single ActionSpawn and is accepted. Drop2 differs only by
  // the extra ActionGroup class, which is enough for a refusal.
  t.area(
      R"({"name":"Drop1","action_graph":{"class_types":["ActionSpawn"],"spawns":["CharacterType:Ice"]}})");
  t.area(
      R"({"name":"Drop2","action_graph":{"class_types":["ActionSpawn","ActionGroup"],"spawns":["CharacterType:Ice"]}})");
  auto with = [](std::string_view entry, int every = 3000) {
    return R"({"name":"Portal","life_duration_ms":9000,"spawn_character":"Wiz","spawn_interval_ms":)" +
           std::to_string(every) +
           R"(,"schedule":{"entries":[{"class":"ActionSpawnToLocation","spawn_type":"AreaEffectType",)" +
           std::string(entry) + "}]}}";
  };
  auto r = convert_deploy_spawn_area(
      area(with(R"("spawn":"Drop1","delay_ms":200,"relative":{"x":-900})")), "Wiz", 3, t.buffs,
      t.ctx());
  ASSERT_TRUE(r.ok()) << r.error();
  const auto& sched = r->shape.schedule();
  ASSERT_EQ(sched.size(), 3u);  // own spawns at 3000 and 6000, then the entry
  // Own spawns come first and entries follow, so the list is not sorted by time: this one is due
  // at 200 ms but sits at index 2. Unlike a strike, a spawn at the very end of the life is left
  // out, so there is none at 9000.
  EXPECT_EQ(sched[2], (ScheduledSpawn{200, NO_ROW, std::nullopt, SpawnOffset::Relative{-900, 0},
                                      SpawnVia::DeployArea}));
  // The 2 is the index in the schedule, which ties the unit name here and the area name below to
  // the entry whose row is still NO_ROW.
  EXPECT_EQ(r->refs, (UnitRefList{{UnitUse::DeploySpawn(2), "Ice"}}));
  EXPECT_EQ(r->areas, (std::vector<std::pair<std::uint8_t, std::string>>{{2, "Drop1"}}));

  const std::string w = "area effect Portal: ";
  // An action without a name is reported as (inline). An empty relative passes the placement
  // check, but a missing one or one with y does not. With an interval of 281 the area has exactly
  // 32 own spawns, the last at 8992, so the single entry is what goes over the cap.
  const std::pair<std::string, std::string> cases[] = {
      {with(R"("spawn":"Drop2","relative":{})"),
       w + "its action (inline) makes Drop2, which does not put one character down; not simulated"},
      {with(R"("spawn":"Lost","relative":{},"action":"Go")"),
       "area effect Portal: its action Go makes Lost, which has no area_effect_objects record"},
      {with(R"("spawn":"Drop1","relative":{"y":5})"),
       w + "its action (inline) places its area by anything but a RelativeX; not simulated"},
      {with(R"("spawn":"Drop1")"),
       w + "its action (inline) places its area by anything but a RelativeX; not simulated"},
      {with(R"("spawn":"Drop1","relative":{},"delay_ms":9000)"),
       w + "its action (inline) is due at 9000 ms, outside the area's life of 9000; not simulated"},
      {with(R"("relative":{})"), w + "its action (inline) names no area; not simulated"},
      {with(R"("spawn":"Drop1","relative":{},"unread":["z"])"),
       w + "its action (inline) is not an ActionSpawnToLocation of an area read whole; not "
           "simulated"},
      {with(R"("spawn":"Drop1","relative":{})", 281), w + "more than 32 spawns; not simulated"},
  };
  for (const auto& [a, e] : cases)
    EXPECT_EQ(error_of(convert_deploy_spawn_area(area(a), "Wiz", 3, t.buffs, t.ctx())), e) << a;
}

}  // namespace

}  // namespace convert_unit_area_test
