/*
 * Checks where an ability puts a building, when a released unit comes into being and how its
 * attack clock is primed. place_as_building works in millitiles and steps row by row toward the
 * owner's side; ability_building_point takes and returns the finer position units, 18 to a
 * millitile, and adds the relative offset.
 */
#include <gtest/gtest.h>

#include "hero_forms_support.hpp"

namespace ability_buildings_test {

namespace {

using namespace forms_test;

using Point = std::pair<std::int32_t, std::int32_t>;

TEST(PlaceAsBuilding, AClearPointComesBackUnchanged) {
  Board b;
  EXPECT_EQ(b.s.place_as_building(Team::Blue, 9000, 10000, 0, 1, std::nullopt),
            (Point{9000, 10000}));
}

TEST(PlaceAsBuilding, APointInATowerMovesTowardTheOwnersSide) {
  Board b(Calib::shipped(), true);
  // The princess towers stand at (3500, 6500) and, mirrored, (14500, 25500) millitiles with a
  // radius of 900: the first row at least 900 away is two rows off, and the placement lands one
  // span past it.
  EXPECT_EQ(b.s.place_as_building(Team::Blue, 3500, 6500, 0, 1, std::nullopt), (Point{3500, 5000}));
  EXPECT_EQ(b.s.place_as_building(Team::Red, 14500, 25500, 0, 1, std::nullopt),
            (Point{14500, 27000}));
}

// Rows are 500 millitiles deep. From 16000 the search passes 15500 and 15000, finds land at 14500
// and lands one row further, at 14000.
TEST(PlaceAsBuilding, WaterIsLeftTowardTheOwnersSide) {
  Board b;
  const Point p = b.s.place_as_building(Team::Blue, 9000, 16000, 0, 1, std::nullopt);
  EXPECT_EQ(p, (Point{9000, 14000})) << "rows 31 and 30 are river, 29 is land";
}

TEST(PlaceAsBuilding, NoClearRowInReachReturnsTheInputUnclamped) {
  Board b;
  Arena& a = b.s.config.arena;
  // Column 7 starts at 3500 and so holds x = 3600. With each of its rows closed the search fails
  // for both sides, and 3600 must come back as given, not snapped to 3500.
  for (std::int32_t r = 0; r < a.rows; ++r) a.cells[r * a.cols + 7] |= a.bit_no_deploy;
  EXPECT_EQ(b.s.place_as_building(Team::Blue, 3600, 6500, 0, 1, std::nullopt), (Point{3600, 6500}));
  EXPECT_EQ(b.s.place_as_building(Team::Red, 3600, 6500, 0, 1, std::nullopt), (Point{3600, 6500}));
}

TEST(PlaceAsBuilding, TheClearanceHoldsOffTowersAndThePreviousPoint) {
  Board b(Calib::shipped(), true);
  // A clearance of 600 keeps rows 12 and 11 inside the tower's reach; row 10 is clear of it but
  // within 600 of the previous point, so row 9 is taken when there is one.
  EXPECT_EQ(b.s.place_as_building(Team::Blue, 3500, 6500, 600, 1, std::nullopt),
            (Point{3500, 4500}));
  // Row 10 is at 5000, only 200 from the previous point. Row 9 at 4500 is 700 away, which clears
  // 600, and one row past it is 4000.
  EXPECT_EQ(b.s.place_as_building(Team::Blue, 3500, 6500, 600, 1, Point{3500, 5200}),
            (Point{3500, 4000}));
}

// A tile is 18000 units. Under HalfTileOwnerLeft an offset of (1, 2) moves Blue by -9000 and
// +18000, so 162007 becomes 153007, and Red by the opposite amounts. Under TilesOwnerFrame (1, 1)
// moves Red by -18000 on both axes. The last two cases show x held 4500 units inside the arena's
// edges, at 4500 and 319500.
TEST(AbilityBuildingPoint, TheOffsetTurnsWithTheOwnerAndKeepsSubtilePrecision) {
  struct Case {
    Team team;
    Vec2 from;
    std::int32_t rel_x, rel_y;
    RelativeSpawnOffset law;
    Vec2 want;
  } cases[] = {
      {Team::Blue,
       {162007, 180005},
       0,
       0,
       RelativeSpawnOffset::HalfTileOwnerLeft,
       {162007, 180005}},
      {Team::Blue,
       {162007, 180005},
       1,
       2,
       RelativeSpawnOffset::HalfTileOwnerLeft,
       {153007, 198005}},
      {Team::Red, {100007, 400000}, 1, 2, RelativeSpawnOffset::HalfTileOwnerLeft, {109007, 382000}},
      {Team::Red, {100007, 400000}, 1, 1, RelativeSpawnOffset::TilesOwnerFrame, {82007, 382000}},
      {Team::Blue, {1000, 250000}, 0, 0, RelativeSpawnOffset::HalfTileOwnerLeft, {4500, 250000}},
      {Team::Blue,
       {320000, 250000},
       0,
       0,
       RelativeSpawnOffset::HalfTileOwnerLeft,
       {319500, 250000}},
  };
  for (const Case& k : cases) {
    Calib c = Calib::shipped();
    c.relative_spawn_offset = k.law;
    Board b(c);
    EXPECT_EQ(b.s.ability_building_point(k.team, k.from.x, k.from.y, k.rel_x, k.rel_y, rows().pad),
              k.want)
        << k.from.x << "," << k.from.y << " " << k.rel_x << "," << k.rel_y;
  }
}

TEST(AbilityBuildingPoint, AMovedCoordinateLandsOnTheMillitileGrid) {
  Board b(Calib::shipped(), true);
  // This is the tower case again in fine units: 117005 / 18 is 6500 and a remainder. The y that
  // moves is rebuilt from whole millitiles, 5000 * 18, and loses the remainder, while the x that
  // stays keeps its own.
  const Vec2 p = b.s.ability_building_point(Team::Blue, 63007, 117005, 0, 0, rows().pad);
  EXPECT_EQ(p.x, 63007) << "x never moves";
  EXPECT_EQ(p.y, 5000 * 18);
}

TEST(Release, TheTimingLawPicksTheQueueAndThePhaseThatCreatesTheUnit) {
  for (const ReleaseTiming t : {ReleaseTiming::EndOfEventPhase, ReleaseTiming::NextSpawnPhase}) {
    Calib c = Calib::shipped();
    c.release_timing = t;
    Board b(c);
    PendingSpawn e;
    e.team = Team::Blue;
    e.card = rows().plain;
    e.level = 1;
    e.pos = field();
    e.deploy_ms = 0;
    b.s.release(e);
    // Each timing uses one queue: phase_reap empties released and phase_spawn empties spawn_queue.
    // The count of 1 after both phases also shows that the unit is not made twice.
    const bool next = t == ReleaseTiming::NextSpawnPhase;
    EXPECT_EQ(b.s.spawn_queue.size(), next ? 1u : 0u);
    EXPECT_EQ(b.s.released.size(), next ? 0u : 1u);
    const auto count = [&] {
      std::size_t n = 0;
      for (std::uint32_t i : b.s.ents.live_indices()) n += b.s.ents.card[i] == rows().plain;
      return n;
    };
    b.s.phase_reap();
    EXPECT_EQ(count(), next ? 0u : 1u) << "made at the end of the same tick's Reap phase";
    b.s.phase_spawn();
    EXPECT_EQ(count(), 1u);
    EXPECT_TRUE(b.s.released.empty() && b.s.spawn_queue.empty());
  }
}

TEST(PrimeAfterRelease, OneTickShortOfAHitUnderTheProgressCycle) {
  struct Case {
    AttackCycle cycle;
    std::uint16_t card;
    AttackPhase phase;
    std::int32_t ms;
  } cases[] = {
      {AttackCycle::ProgressCredit, rows().plain, AttackPhase::Windup, 950},
      {AttackCycle::ProgressCredit, rows().quick, AttackPhase::Idle, 7},
      {AttackCycle::WindupLoadTime, rows().plain, AttackPhase::Idle, 7},
  };
  for (const Case& k : cases) {
    Board b;
    // Set past the ledger's checks: only the cycle matters here.
    b.s.config.calib.attack_cycle = k.cycle;
    const std::uint32_t u = b.put(Team::Blue, k.card, field());
    // The odd value 7 marks an untouched clock: the cases that expect 7 and Idle must leave the
    // attack as it was.
    b.s.ents.attack_ms[u] = 7;
    b.s.prime_after_release(u);
    EXPECT_EQ(b.s.ents.attack_phase[u], k.phase);
    EXPECT_EQ(b.s.ents.attack_ms[u], k.ms);
  }
}

}  // namespace

}  // namespace ability_buildings_test
