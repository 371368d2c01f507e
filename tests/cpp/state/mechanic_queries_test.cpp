/*
 * Sets mechanic fields directly on units, then reads them back through the state's query
 * functions. The queries build rows from the live state at the time of the call, so a test that
 * changes a field must query again to see it. Units are matched by uid, since a slot index can
 * pass to another unit.
 */
#include "state/mechanic_queries.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "mechanics/hiding_field.hpp"
#include "state/view.hpp"

namespace mechanic_queries_test {

namespace {

using namespace mechanics_test;

std::int64_t uid(const MechField& f, std::uint32_t slot) { return view(f.s, slot).uid(); }

template <class Rows>
auto row_of(const Rows& rows, std::int64_t u) {
  return std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.uid == u; });
}

TEST(MechanicQueries, RouteCellsRoundTowardMinusInfinity) {
  MechField f;
  const std::uint32_t t = f.put(Team::Blue, Field::at(), f.melee);
  const std::uint32_t idle = f.put(Team::Blue, Field::at(20000), f.melee);
  // A cell is 9000 units wide and the division rounds down. So 17999 is in cell 1, -1 in cell -1
  // and -9001 in cell -2; rounding toward zero would put -1 in cell 0 and -9001 in cell -1.
  f.s.ents.route[t] = {{-1, 17999}, {9000, 0}, {-9001, -9000}};
  const auto rows = debug_units(f.s);
  const auto walker = row_of(rows, uid(f, t));
  ASSERT_NE(walker, rows.end());
  EXPECT_EQ(walker->route_cells, (std::vector<Vec2>{{-1, 1}, {1, 0}, {-2, -1}}));
  EXPECT_EQ(walker->name, "Swordsman");
  EXPECT_EQ(walker->pos, Field::at());
  const auto still = row_of(rows, uid(f, idle));
  ASSERT_NE(still, rows.end());
  EXPECT_TRUE(still->route_cells.empty());
}

TEST(MechanicQueries, ARisingBuildingIsListedButNotHidden) {
  MechField f;
  const std::uint32_t b = f.building(Team::Blue, Field::at(), f.burrow);
  // Rising still has a row, with its state as the number 2 and its remaining time, but hidden_uids
  // takes only Hidden.
  f.s.ents.hide[b] = HideState::Rising;
  f.s.ents.hide_ms[b] = 250;
  const auto rows = hide_states(f.s);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].uid, uid(f, b));
  EXPECT_EQ(rows[0].hide, 2);
  EXPECT_EQ(rows[0].ms, 250);
  EXPECT_TRUE(hidden_uids(f.s).empty());
  f.s.ents.hide[b] = HideState::Hidden;
  EXPECT_EQ(hidden_uids(f.s), std::vector<std::int64_t>{uid(f, b)});
}

TEST(MechanicQueries, AGoneEnchanterAndADeadMountAreNotNamed) {
  MechField f;
  const std::uint32_t source = f.put(Team::Blue, Field::at(), f.melee);
  const std::uint32_t buffed = f.put(Team::Blue, Field::at(20000), f.melee);
  const std::uint32_t rider = f.put(Team::Blue, Field::at(40000), f.melee);
  // Both links hold the source's entity id rather than its bare slot, which is what lets the
  // queries notice that it has gone.
  f.s.ents.enchant[buffed] = EnchantSlot{f.s.ents.id_of(source), f.melee, 1, 2, 4000};
  f.s.ents.attached_to[rider] = f.s.ents.id_of(source);
  auto enchanted = enchant_states(f.s);
  ASSERT_EQ(enchanted.size(), 1u);
  EXPECT_EQ(enchanted[0].source_uid, uid(f, source));
  EXPECT_EQ(enchanted[0].count, 2u);
  EXPECT_EQ(enchanted[0].finish_ms, 4000);
  const auto riders = rider_states(f.s);
  ASSERT_EQ(riders.size(), 1u);
  EXPECT_EQ(riders[0].uid, uid(f, rider));
  EXPECT_EQ(riders[0].mount_uid, uid(f, source));

  f.s.ents.despawn(f.s.ents.id_of(source));
  f.put(Team::Blue, Field::at(60000), f.melee);  // may reuse the slot
  // The two queries treat a lost link differently: the enchantment outlives its source and keeps
  // its row with source_uid -1, while the rider's row disappears. A new unit in the freed slot
  // must not be named in either.
  enchanted = enchant_states(f.s);
  ASSERT_EQ(enchanted.size(), 1u);
  EXPECT_EQ(enchanted[0].source_uid, -1);
  EXPECT_TRUE(rider_states(f.s).empty());
}

TEST(MechanicQueries, CopiesAndGroundedUnits) {
  MechField f;
  const std::uint32_t copy = f.put(Team::Blue, Field::at(), f.melee);
  const std::uint32_t held = f.put(Team::Blue, Field::at(20000), f.flier);
  f.put(Team::Blue, Field::at(40000), f.melee);
  f.s.ents.cloned[copy] = true;
  f.s.ents.grounded_ms[held] = 300;
  const auto rows = clone_states(f.s);
  // The third unit is neither a copy nor grounded, so it gets no row.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ((std::tuple{rows[0].uid, rows[0].cloned, rows[0].grounded_ms}),
            (std::tuple{uid(f, copy), true, 0}));
  EXPECT_EQ((std::tuple{rows[1].uid, rows[1].cloned, rows[1].grounded_ms}),
            (std::tuple{uid(f, held), false, 300}));
}

}  // namespace

}  // namespace mechanic_queries_test
