/*
 * Checks the update that freshly created units get within their creation tick: they choose a
 * target and take a first step without waiting for the next tick. The tests place units on a
 * board, pass a list of unit indices to first_update and read targets, positions and the scratch
 * data left by the path step. The update depends on a set of calibration laws, so the tests start
 * from the shipped ones and set the path model and the path search. The second argument selects
 * whether the units are stepped one after another.
 */
#include <gtest/gtest.h>

#include <functional>

#include "../../target/target_support.hpp"

namespace first_update_test {

namespace {

using namespace target_test;

struct Case {
  const char* name;
  std::function<void(Calib&)> edit;
  bool runs;
};

// Changes one law at a time from a set under which the update runs; a single wrong law is enough
// to leave the unit without a target. The enemy is not in the list and must stay undecided in each
// case.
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
    // Runs after the two path laws are set. In the other order those lines would overwrite the
    // cases that change the path model or the search.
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

// None of the three entries may act: a building, a slot whose unit is despawned, and index 999,
// which lies past the units on this board. With nobody left to update, the shared spatial hash
// must stay as it was.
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
  // Moves the cannon after the hash was saved, so a rebuild would work from a position that the
  // saved list does not know.
  b.s.ents.pos[cannon].x += 5000;
  b.s.first_update(units, true, {}, {});
  EXPECT_EQ(b.s.ents.target[cannon], std::nullopt);
  EXPECT_EQ(b.s.spatial.items, before) << "nothing ran, the hash was not rebuilt";
}

}  // namespace

namespace {

// The laws that let first_update run; the tests below change them further where they need to.
Calib walking() {
  Calib c = Calib::shipped();
  c.path_model = PathModel::Oracle2026;
  c.path_search = PathSearch::Client16402;
  return c;
}

// In Blue's half, clear of the river, with the enemy up the lane.
Vec2 home() { return Vec2{162000, 150000}; }
Vec2 near(std::int32_t dx, std::int32_t dy) { return home() + Vec2{dx, dy}; }

// From subtiles to the units of the path board, 18 to one. The division drops the remainder: home
// is (9000, 8333), the y being 150000 / 18 = 8333.3.
Vec2 native_of(Vec2 p) { return {p.x / 18, p.y / 18}; }

// A walker at the row's speed, which the board's bare put leaves at 0.
std::uint32_t walker(Board& b, Vec2 at) {
  const std::uint32_t u = b.put(Team::Blue, rows().melee, at);
  b.s.ents.speed[u] = b.s.row(rows().melee).speed * b.s.calib().speed_to_subtiles_per_tick;
  return u;
}

// Choosing and walking happen in one call: the unit has no target before it, so a move up the lane
// shows that the step used the fresh choice.
TEST(FirstUpdate, ANewTroopTakesItsFirstStep) {
  Board b(walking());
  const std::uint32_t u = walker(b, home());
  b.put(Team::Red, rows().melee, near(0, 90000));
  const std::vector<std::uint32_t> units{u};
  b.s.first_update(units, false, {}, {});
  EXPECT_GT(b.s.ents.pos[u].y, home().y) << "it walks toward the enemy it has just chosen";
}

// A stun holds the first step whatever the buffs; a slot that names no buff row holds nothing,
// nor does it slow the stomp.
TEST(FirstUpdate, AStunHoldsTheFirstStepAndAnUnknownBuffDoesNot) {
  // The cases cross a stun with a slot whose id points past the buff table, so that a wrong lookup
  // cannot pass as a hold and cannot cancel one.
  struct Hold {
    const char* name;
    std::int32_t stun_ms;
    std::uint16_t slot_id;  // in the third slot; 0 leaves it empty
    bool walks;
  } cases[] = {
      {"free", 0, 0, true},
      {"stunned", 50, 0, false},
      {"stunned with a slot naming no row", 50, 60000, false},
      {"a slot naming no row", 0, 60000, true},
  };
  for (const Hold& k : cases) {
    Board b(walking());
    const std::uint32_t u = walker(b, home());
    b.put(Team::Red, rows().melee, near(0, 90000));
    b.s.ents.stun_ms[u] = k.stun_ms;
    // Written straight into the slot, as landing a buff refuses a row that does not exist. The 500
    // ms below make the slot look live.
    b.s.ents.buffs_of(u)[2].id = k.slot_id;
    b.s.ents.buffs_of(u)[2].ms = k.slot_id != 0 ? 500 : 0;
    const std::vector<std::uint32_t> units{u};
    b.s.first_update(units, false, {}, {});
    EXPECT_EQ(b.s.ents.pos[u].y > home().y, k.walks) << k.name;
  }
}

// The doomed marks are kept by slot and not by generation, so a unit created in a reused slot
// finds the mark of the one before it. The update has to clear it before the step, or the new unit
// would stand still.
TEST(FirstUpdate, ADoomedMarkLeftOnTheSlotDoesNotHoldTheNewUnit) {
  Calib c = walking();
  c.dying_unit_visibility = DyingUnitVisibility::CreationOrderBeforeVictim;
  Board b(c);
  const std::uint32_t u = walker(b, home());
  b.put(Team::Red, rows().melee, near(0, 90000));
  // Sized after both units are placed, so that the index of the walker is valid.
  b.s.scratch.path_doomed.assign(b.s.ents.len(), 0);
  b.s.scratch.path_doomed[u] = 1;  // what the slot's previous unit left in this tick
  const std::vector<std::uint32_t> units{u};
  b.s.first_update(units, false, {}, {});
  EXPECT_EQ(b.s.scratch.path_doomed[u], 0);
  EXPECT_NE(b.s.ents.pos[u], home()) << "a doomed unit would have stood still";
}

// Three walkers stand 40000 subtiles apart and are stepped in list order, with the board built
// again for each. What remains in the scratch data is the board of the third step, which shows the
// first two where their own steps had taken them.
TEST(FirstUpdate, OneByOneStepsEachUnitOnTheBoardTheEarlierOnesLeft) {
  Board b(walking());
  const std::vector<Vec2> starts{near(-40000, 0), near(0, 0), near(40000, 0)};
  std::vector<std::uint32_t> units;
  for (const Vec2 p : starts) units.push_back(walker(b, p));
  b.put(Team::Red, rows().melee, near(0, 90000));
  b.s.first_update(units, true, {}, {});
  for (std::size_t k = 0; k < units.size(); ++k)
    EXPECT_NE(b.s.ents.pos[units[k]], starts[k]) << "unit " << k << " had a step of its own";
  // The board of the last call was built after the first two units had moved.
  const auto& board = b.s.scratch.pass16402.board;
  for (std::size_t k = 0; k < 2; ++k) {
    EXPECT_EQ(board[units[k]].pos, native_of(b.s.ents.pos[units[k]])) << k;
    EXPECT_FALSE(board[units[k]].collidable) << "the other new units move with it";
  }
  // The third unit is the one being stepped on this board, and it alone of the new units counts as
  // collidable there.
  EXPECT_TRUE(board[units[2]].collidable);
}

}  // namespace

}  // namespace first_update_test
