// The walk target: the enemy crown tower of a unit's lane, its spawn lane while the window is
// open, and the king once the lane's tower is gone.
#include <gtest/gtest.h>

#include "battle_support.hpp"
#include "target.hpp"

namespace {

using namespace battle_test;

struct Board {
  BattleState s = Start().must();
  std::uint32_t put(Team team, Vec2 at) {
    NewEntity e;
    e.team = team;
    e.card = catalogue().knight;
    e.hp = 100;
    e.pos = at;
    e.radius = 9000;
    return s.ents.spawn(e).index;
  }
  EntityId tower(Team t, std::size_t k) const { return *s.towers[team_index(t)][k]; }
};

TEST(TargetWalk, TheTowerOfTheLaneTheUnitStandsIn) {
  struct Case {
    const char* what;
    CentreLaneFrame law;
    Team team;
    std::int32_t x;
    std::size_t k;  // of the enemy
  } cases[] = {
      {"Blue in the arena's left lane", CentreLaneFrame::OwnFrameTieLeft, Team::Blue, 60000, 2},
      {"Blue in the arena's right lane", CentreLaneFrame::OwnFrameTieLeft, Team::Blue, 260000, 1},
      {"Red in the arena's left lane", CentreLaneFrame::OwnFrameTieLeft, Team::Red, 60000, 1},
      {"Red in the arena's right lane", CentreLaneFrame::OwnFrameTieLeft, Team::Red, 260000, 2},
      {"Blue on the centre line", CentreLaneFrame::OwnFrameTieLeft, Team::Blue, 162000, 2},
      {"Red on the centre line", CentreLaneFrame::OwnFrameTieLeft, Team::Red, 162000, 2},
      {"Blue on the line, engine frame", CentreLaneFrame::EngineFrameTieRight, Team::Blue, 162000,
       1},
      {"Red on the line, engine frame", CentreLaneFrame::EngineFrameTieRight, Team::Red, 162000, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board b;
    b.s.config.calib.centre_lane_frame = c.law;
    const std::uint32_t u = b.put(c.team, {c.x, 250000});
    const Team enemy = c.team == Team::Blue ? Team::Red : Team::Blue;
    const auto got = target::default_tower(b.s, u);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, b.tower(enemy, c.k));
    // The chosen tower stands on the unit's side of the centre line, or the line's own tie.
    if (c.x != 162000) {
      EXPECT_EQ(b.s.ents.pos[got->index].x < 162000, c.x < 162000);
    }
  }
}

TEST(TargetWalk, SpawnLaneWindowAndFallenTowers) {
  Board b;
  b.s.tick = 50;
  const std::uint32_t u = b.put(Team::Blue, {260000, 250000});
  b.s.ents.spawn_lane[u] = b.s.arena().bit_lane_left;
  b.s.ents.lane_window_end[u] = b.s.tick + 10;
  EXPECT_EQ(target::default_tower(b.s, u), b.tower(Team::Red, 2));  // the left-lane tower
  b.s.ents.lane_window_end[u] = b.s.tick - 1;
  EXPECT_EQ(target::default_tower(b.s, u), b.tower(Team::Red, 1));  // by position again
  b.s.ents.despawn(b.tower(Team::Red, 2));
  // After the window the fallen spawn-lane tower sends the unit to the king, though the tower
  // of the lane it stands in still stands.
  EXPECT_EQ(target::default_tower(b.s, u), b.tower(Team::Red, 0));
  b.s.config.calib.fallen_lane_tower_pick = FallenLaneTowerPick::CurrentX;
  EXPECT_EQ(target::default_tower(b.s, u), b.tower(Team::Red, 1));
  for (std::size_t k = 0; k < 3; ++k) b.s.ents.despawn(b.tower(Team::Red, k));
  EXPECT_FALSE(target::default_tower(b.s, u));
}

TEST(TargetWalk, DoomedLaneTowers) {
  Board b;
  const std::uint32_t u = b.put(Team::Blue, {60000, 250000});
  std::vector<bool> doomed(b.s.ents.len(), false);
  doomed[b.tower(Team::Red, 2).index] = true;
  // A melee walker keeps walking to a doomed tower; every walker gives it up under the
  // walkers-take-king law.
  EXPECT_EQ(target::default_tower(b.s, u, &doomed), b.tower(Team::Red, 2));
  b.s.config.calib.doomed_lane_tower = DoomedLaneTower::WalkersTakeKing;
  EXPECT_EQ(target::default_tower(b.s, u, &doomed), b.tower(Team::Red, 0));
  b.s.config.calib.doomed_lane_tower = DoomedLaneTower::Standing;
  EXPECT_EQ(target::default_tower(b.s, u, &doomed), b.tower(Team::Red, 2));
}

TEST(TargetWalk, NearestTowerWithoutTheLaneRule) {
  Board b;
  b.s.config.calib.xpos_based_tower_targeting = false;
  const std::uint32_t u = b.put(Team::Blue, {162000, 500000});
  EXPECT_EQ(target::default_tower(b.s, u), b.tower(Team::Red, 0));
}

}  // namespace
