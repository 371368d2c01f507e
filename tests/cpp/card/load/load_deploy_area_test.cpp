#include <gtest/gtest.h>

#include <string>

#include "card/load/load_catalogue_state.hpp"
#include "load_support.hpp"

namespace load_deploy_area_test {

namespace {

using namespace skirmosim;
using namespace skirmosim::card;
using namespace load_support;

// An area that puts the card's own unit "Trio" down every 300 ms of its 500, and sets off
// "Side" at 300 ms, 5 to the right; "Side" puts one "Other" down.
RawCardsFile table() {
  RawCardsFile t;
  RawAreaEffect drop;
  drop.name = "DropArea";
  drop.life_duration_ms = 500;
  drop.spawn_interval_ms = 300;
  drop.spawn_character = "Trio";
  RawScheduleEntry e;
  e.delay_ms = 300;
  e.class_ = "ActionSpawnToLocation";
  e.spawn_type = "AreaEffectType";
  e.spawn = "Side";
  e.relative = RawRelative{5, std::nullopt};
  e.action = "SpawnSide";
  drop.schedule = RawSchedule{std::nullopt, {e}};
  t.area_effect_objects["Drop"] = drop;

  RawAreaEffect side;
  side.name = "Side";
  side.action_graph = RawActionGraph{};
  side.action_graph->class_types = {"ActionSpawn"};
  side.action_graph->spawns = {"CharacterType:Other"};
  t.area_effect_objects["Side"] = side;

  RawAreaEffect lands = drop;
  lands.damage = 10;
  t.area_effect_objects["Lands"] = lands;
  return t;
}

TEST(LoadDeployArea, TheAreaBecomesTheRowsTimetable) {
  const RawCardsFile t = table();
  LoadState s(CardDb{}, t);
  push(s.db, playable("Filler"));
  const std::uint16_t row = push(s.db, playable("Trio"));
  auto attached = attach_deploy_spawn_area(s, row, "Drop");
  ASSERT_TRUE(attached.ok()) << attached.error();
  EXPECT_EQ(attached->refs, (NamedRefs{{UnitUse::DeploySpawn(1), "Other"}}));
  ASSERT_EQ(attached->entries.size(), 1u);
  EXPECT_EQ(attached->entries[0].row, row);
  EXPECT_EQ(attached->entries[0].index, 1);
  EXPECT_EQ(attached->entries[0].area, "Side");

  const auto& area = s.db.row(row).deploy_spawn_area;
  ASSERT_TRUE(area);
  EXPECT_TRUE(area->placement.is<SpellPlacement::Anywhere>());
  const auto* shape = area->shape.get_if<SpellShape::ScheduledArea>();
  ASSERT_TRUE(shape);
  EXPECT_EQ(shape->life_ms, 500);
  ASSERT_EQ(shape->schedule.size(), 2u);
  EXPECT_EQ(shape->schedule[0].delay_ms, 300);
  EXPECT_EQ(shape->schedule[0].unit, row);
  EXPECT_EQ(shape->schedule[0].via, SpawnVia::OwnSpawn);
  EXPECT_EQ(shape->schedule[1].unit, NO_ROW);
  EXPECT_EQ(shape->schedule[1].offset, SpawnOffset(SpawnOffset::Relative{5, 0}));
  EXPECT_EQ(shape->schedule[1].via, SpawnVia::DeployArea);
}

TEST(LoadDeployArea, Refusals) {
  const RawCardsFile t = table();
  const std::string carries =
      "the card already carries a spell, an area or a projectile, and one spell object names one";
  struct Case {
    const char* what;
    std::string area;
    void (*dress)(CardDef&);
    std::string want;
  };
  const Case cases[] = {
      {"a death projectile", "Drop", [](CardDef& d) { d.death_projectile = area_spell(); },
       "deploy spawn area Drop: " + carries},
      {"a projectile area", "Drop", [](CardDef& d) { d.projectile_area = area_spell(); },
       "deploy spawn area Drop: " + carries},
      {"a second one", "Drop", [](CardDef& d) { d.deploy_spawn_area = area_spell(); },
       "deploy spawn area Drop: " + carries},
      {"no record", "Nowhere", [](CardDef&) {},
       "deploy spawn area Nowhere: no area_effect_objects record in cards.json (the file lists 3)"},
      {"the area lands something", "Lands", [](CardDef&) {},
       "deploy spawn area Lands: area effect DropArea: an area that puts a card's units down also "
       "lands something of its own; not simulated"},
      {"another card's unit", "Drop", [](CardDef& d) { d.unit_name = "Solo"; },
       "deploy spawn area Drop: area effect DropArea: its SpawnCharacter Some(\"Trio\") is not the "
       "card's own unit Solo; not simulated"},
  };
  for (const Case& c : cases) {
    LoadState s(CardDb{}, t);
    CardDef d = playable("Trio");
    c.dress(d);
    const std::uint16_t row = push(s.db, d);
    auto attached = attach_deploy_spawn_area(s, row, c.area);
    ASSERT_FALSE(attached.ok()) << c.what;
    EXPECT_EQ(attached.error(), c.want) << c.what;
  }
}

}  // namespace

}  // namespace load_deploy_area_test
