#include <gtest/gtest.h>

#include <functional>

#include "../../target/target_support.hpp"

namespace {

using namespace target_test;

struct Case {
  const char* name;
  std::function<void(Calib&)> edit;
  bool runs;
};

TEST(FirstUpdate, ANewTroopDecidesInItsCreationTickUnderThe16402Step) {
  const Case cases[] = {
      {"the shipped laws", [](Calib&) {}, true},
      {"no first step", [](Calib& c) { c.spawned_first_step = SpawnedFirstStep::None; }, false},
      {"another path model", [](Calib& c) { c.path_model = PathModel::GridAStar; }, false},
      {"the fitted search", [](Calib& c) { c.path_search = PathSearch::TraceFittedAstar; }, false},
      {"the legacy tick order", [](Calib& c) { c.tick_order = TickOrder::LegacyMoveBeforeAttack; },
       false},
  };
  for (const Case& k : cases) {
    Calib c = Calib::shipped();
    c.path_model = PathModel::Oracle2026;
    c.path_search = PathSearch::Client16402;
    k.edit(c);
    Board b(c);
    const std::uint32_t u = b.put(Team::Blue, rows().melee, centre());
    const std::uint32_t t = b.put(Team::Red, rows().melee, at(0, 30000));
    const std::vector<std::uint32_t> units{u};
    b.s.first_update(units, false, {}, {});
    EXPECT_EQ(b.s.ents.target[u] == b.id(t), k.runs) << k.name;
    EXPECT_EQ(b.s.ents.target[t], std::nullopt) << "only the listed units decide";
  }
}

TEST(FirstUpdate, BuildingsAndTheDeadAreLeftOut) {
  Calib c = Calib::shipped();
  c.path_model = PathModel::Oracle2026;
  c.path_search = PathSearch::Client16402;
  Board b(c);
  const std::uint32_t cannon = b.put(Team::Blue, rows().cannon, centre());
  const std::uint32_t dead = b.put(Team::Blue, rows().melee, centre());
  b.put(Team::Red, rows().melee, at(0, 30000));
  b.s.ents.despawn(b.id(dead));
  const std::vector<std::uint32_t> units{cannon, dead, 999};
  const std::vector<std::uint32_t> before = b.s.spatial.items;
  b.s.ents.pos[cannon].x += 5000;
  b.s.first_update(units, true, {}, {});
  EXPECT_EQ(b.s.ents.target[cannon], std::nullopt);
  EXPECT_EQ(b.s.spatial.items, before) << "nothing ran, the hash was not rebuilt";
}

}  // namespace
