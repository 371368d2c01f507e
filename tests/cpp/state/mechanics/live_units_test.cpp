#include "state/mechanics/live_units.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "spawner_field.hpp"

namespace live_units_test {

namespace {

using namespace spawner_test;

bool lists(BattleState& s, std::uint32_t slot) {
  const auto slots = live_slots(s);
  return std::find(slots.begin(), slots.end(), slot) != slots.end();
}

card::SpawnerDef three_at_once() {
  card::SpawnerDef sp;
  sp.number = 3;
  sp.pause_time_ms = 5000;
  return sp;
}

// Inside a tick the reading is kept; a unit made, removed or turned into another row must still
// be seen by the next pass that asks.
TEST(LiveUnits, AKeptReadingFollowsUnitsMadeRemovedAndRebound) {
  Spawners f;
  const std::uint16_t den = f.spawner_row(three_at_once());
  CardDef ch = base_row("Lancer", CardKind::Troop, 4);
  ch.charge = card::ChargeDef{2000, 200, 200};
  const std::uint16_t lancer = f.row_with(ch);

  const KeepLiveUnits keep(f.s);
  EXPECT_FALSE(any_live(f.s, trait::SPAWNER));
  const std::size_t before = live_slots(f.s).size();

  const std::uint32_t u = f.put(Team::Blue, Field::at(), den, 1000, EntityKind::Building);
  EXPECT_TRUE(any_live(f.s, trait::SPAWNER));
  EXPECT_EQ(live_slots(f.s).size(), before + 1);
  EXPECT_TRUE(lists(f.s, u));

  const std::uint32_t m = f.put(Team::Red, Field::at(0, 20000), f.melee);
  EXPECT_FALSE(any_live(f.s, trait::CHARGE));
  f.s.rebind_unit(m, lancer, false);
  EXPECT_TRUE(any_live(f.s, trait::CHARGE));

  ASSERT_TRUE(f.s.ents.despawn(f.s.ents.id_of(u)));
  EXPECT_FALSE(lists(f.s, u));
  EXPECT_TRUE(lists(f.s, m));
  EXPECT_EQ(live_slots(f.s).size(), before + 1);
}

// Between ticks a test or a loaded snapshot may rewrite rows in place, with no unit made: a pass
// called on its own, and the next tick, must read them afresh.
TEST(LiveUnits, RowsChangedInPlaceBetweenTicksAreReadAfresh) {
  {
    Spawners f;
    const std::uint32_t u = f.spawner(Team::Blue, Field::at(), three_at_once());
    card::CardDef& d = f.db->row_mut(f.s.ents.card[u]);
    const card::SpawnerDef sp = *d.spawner;
    d.spawner.reset();
    f.s.tick_once();
    EXPECT_FALSE(any_live(f.s, trait::SPAWNER));
    d.spawner = sp;
    EXPECT_TRUE(any_live(f.s, trait::SPAWNER)) << "a query after the tick";
  }
  {
    Spawners f;
    const std::uint32_t u = f.spawner(Team::Blue, Field::at(), three_at_once());
    card::CardDef& d = f.db->row_mut(f.s.ents.card[u]);
    const card::SpawnerDef sp = *d.spawner;
    d.spawner.reset();
    f.s.tick_once();
    d.spawner = sp;
    for (int k = 0; k < 3; ++k) f.s.tick_once();
    EXPECT_EQ(f.children(u), 3) << "the ticks after";
  }
}

// A row is read once for each run of its units and not again right after one other row; a row
// met after two others, or new, must still add its traits.
TEST(LiveUnits, EveryRowOfTheSlotsAddsItsTraitsWhateverItsNeighbours) {
  struct Case {
    const char* order;  // I imp, B bat, S spawner, one unit a letter in slot order
    bool spawner;
  } cases[] = {
      {"IBIB", false}, {"S", true},      {"IBIS", true},  {"IBSB", true},
      {"IBSI", true},  {"IIBBIS", true}, {"SIBIB", true}, {"BIBIBS", true},
  };
  for (const Case& c : cases) {
    Spawners f;
    const std::uint16_t den = f.spawner_row(three_at_once());
    std::int32_t y = 0;
    for (const char* k = c.order; *k != 0; ++k, y += 3000) {
      if (*k == 'S')
        f.put(Team::Blue, Field::at(0, y), den, 1000, EntityKind::Building);
      else
        f.put(Team::Blue, Field::at(0, y), *k == 'I' ? f.imp : f.bat);
    }
    EXPECT_EQ(any_live(f.s, trait::SPAWNER), c.spawner) << c.order;
  }
}

// The list holds the live slots alone, in order, however many freed slots lie between them.
TEST(LiveUnits, TheListSkipsFreedSlotsBetweenLiveOnes) {
  Spawners f;
  const std::vector<std::uint32_t> towers(live_slots(f.s).begin(), live_slots(f.s).end());
  std::vector<std::uint32_t> put;
  for (std::int32_t k = 0; k < 5; ++k)
    put.push_back(f.put(Team::Blue, Field::at(0, 3000 * k), f.imp));
  ASSERT_TRUE(f.s.ents.despawn(f.s.ents.id_of(put[1])));
  ASSERT_TRUE(f.s.ents.despawn(f.s.ents.id_of(put[3])));
  std::vector<std::uint32_t> want = towers;
  for (const std::size_t k : {0u, 2u, 4u}) want.push_back(put[k]);
  const auto got = live_slots(f.s);
  EXPECT_EQ(std::vector<std::uint32_t>(got.begin(), got.end()), want);
}

// The list must name the slots a walk of the live column bit by bit names: for ends inside a word
// and at its edge, and with set bits past the end, left from a column that was cut.
TEST(LiveUnits, TheListMatchesABitByBitWalkOfTheLiveColumn) {
  Spawners f;
  for (std::int32_t k = 0; f.s.ents.len() < 200; ++k)
    f.put(Team::Blue, Field::at(0, 100 * k), k % 3 == 0 ? f.bat : f.imp);
  std::mt19937 rng(11);
  for (const std::size_t n : {0u, 1u, 63u, 64u, 65u, 127u, 128u, 129u, 200u}) {
    for (int trial = 0; trial < 8; ++trial) {
      FlagColumn& alive = f.s.ents.alive;
      alive.assign(200, true);
      alive.resize(n);
      // A trial in four keeps every slot live, one in four none.
      for (std::size_t i = 0; i < n; ++i)
        alive[i] = trial % 4 == 0 || (trial % 4 != 1 && rng() % 3 != 0);
      std::vector<std::uint32_t> want;
      for (std::uint32_t i = 0; i < n; ++i)
        if (alive[i]) want.push_back(i);
      const auto got = live_slots(f.s);
      EXPECT_EQ(std::vector<std::uint32_t>(got.begin(), got.end()), want) << n << " " << trial;
    }
  }
}

}  // namespace

}  // namespace live_units_test
