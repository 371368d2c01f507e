// The walk target: the enemy crown tower of a unit's lane, its spawn lane while the window is
// open, and the king once the lane's tower is gone.
#include <gtest/gtest.h>

#include <stdexcept>

#include "../battle_support.hpp"
#include "state/target_context.hpp"
#include "target/target.hpp"

namespace target_walk_test {

namespace {

using namespace battle_test;

// Asked afresh, and from the tower standings a context keeps, which must agree.
std::optional<EntityId> walk(const BattleState& s, std::uint32_t u,
                             const FlagColumn* lane_doomed = nullptr) {
  target::TargetCtx ctx = target::context_of(s);
  ctx.lane_doomed = target::Flags{lane_doomed};
  const std::optional<EntityId> plain = target::default_tower(ctx, u);
  target::TargetCtx kept = target::context_of(s);
  kept.lane_doomed = target::Flags{lane_doomed};
  kept.towers_kept = true;
  EXPECT_EQ(target::default_tower(kept, u), plain) << "from the kept standings";
  EXPECT_EQ(target::default_tower(kept, u), plain) << "asked again";
  return plain;
}

struct Board {
  BattleState s = Start().must();
  std::uint32_t put(Team team, Vec2 at, std::uint16_t card = catalogue().knight) {
    NewEntity e;
    e.team = team;
    e.card = card;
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
    const auto got = walk(b.s, u);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, b.tower(enemy, c.k));
    // The chosen tower stands on the unit's side of the centre line, or the line's own tie.
    if (c.x != 162000) {
      EXPECT_EQ(b.s.ents.pos[got->index].x < 162000, c.x < 162000);
    }
  }
}

TEST(TargetWalk, OneContextAskedForBothSidesAndHalves) {
  // A context keeps each side's lane towers once the first walker of the side asks: walkers of
  // both sides on both halves, asked of one context in turn, each get their own lane's tower.
  struct Walker {
    Team team;
    std::int32_t x;
    std::size_t k;           // of the enemy, with the bridges as shipped
    std::size_t k_one_half;  // with both bridges left of the centre line
  } walkers[] = {
      {Team::Blue, 60000, 2, 2}, {Team::Red, 260000, 2, 1}, {Team::Blue, 260000, 1, 2},
      {Team::Red, 60000, 1, 1},  {Team::Blue, 60000, 2, 2}, {Team::Red, 260000, 2, 1},
  };
  for (const bool one_half : {false, true})
    for (const bool kept : {false, true}) {
      SCOPED_TRACE(one_half ? "both bridges on one half" : "the bridges as shipped");
      SCOPED_TRACE(kept ? "tower standings kept" : "asked afresh");
      Board b;
      if (one_half) b.s.config.arena.bridges[1].center_x = 40000;
      std::vector<std::uint32_t> units;
      for (const Walker& w : walkers) units.push_back(b.put(w.team, {w.x, 250000}));
      target::TargetCtx ctx = target::context_of(b.s);
      ctx.towers_kept = kept;
      for (std::size_t i = 0; i < units.size(); ++i) {
        const Walker& w = walkers[i];
        const Team enemy = w.team == Team::Blue ? Team::Red : Team::Blue;
        EXPECT_EQ(target::default_tower(ctx, units[i]),
                  b.tower(enemy, one_half ? w.k_one_half : w.k))
            << i;
      }
    }
}

TEST(TargetWalk, OneBridgeFaultsOnlyOffItsHalf) {
  // With the second bridge missing, a walker on the first bridge's half is sent to that lane's
  // tower; one on the other half asks for the second bridge and faults, each time it is asked.
  Board b;
  b.s.config.arena.bridges.resize(1);
  const std::uint32_t left = b.put(Team::Blue, {60000, 250000});
  const std::uint32_t right = b.put(Team::Blue, {260000, 250000});
  const target::TargetCtx ctx = target::context_of(b.s);
  EXPECT_EQ(target::default_tower(ctx, left), b.tower(Team::Red, 2));
  EXPECT_THROW(target::default_tower(ctx, right), std::out_of_range);
  EXPECT_EQ(target::default_tower(ctx, left), b.tower(Team::Red, 2));
  EXPECT_THROW(target::default_tower(ctx, right), std::out_of_range);
}

TEST(TargetWalk, SpawnLaneWindowAndFallenTowers) {
  Board b;
  b.s.tick = 50;
  const std::uint32_t u = b.put(Team::Blue, {260000, 250000});
  b.s.ents.spawn_lane[u] = b.s.arena().bit_lane_left;
  b.s.ents.lane_window_end[u] = b.s.tick + 10;
  EXPECT_EQ(walk(b.s, u), b.tower(Team::Red, 2));  // the left-lane tower
  b.s.ents.lane_window_end[u] = b.s.tick - 1;
  EXPECT_EQ(walk(b.s, u), b.tower(Team::Red, 1));  // by position again
  b.s.ents.despawn(b.tower(Team::Red, 2));
  // After the window the fallen spawn-lane tower sends the unit to the king, though the tower
  // of the lane it stands in still stands.
  EXPECT_EQ(walk(b.s, u), b.tower(Team::Red, 0));
  b.s.config.calib.fallen_lane_tower_pick = FallenLaneTowerPick::CurrentX;
  EXPECT_EQ(walk(b.s, u), b.tower(Team::Red, 1));
  for (std::size_t k = 0; k < 3; ++k) b.s.ents.despawn(b.tower(Team::Red, k));
  EXPECT_FALSE(walk(b.s, u));
}

TEST(TargetWalk, PastTheWindowInTheSpawnLaneItself) {
  // Spawned in the lane it still stands in: the lane's tower while it stands, then the king.
  struct Case {
    const char* what;
    Team team;
    std::int32_t x;
    bool left;
    std::size_t k;  // of the enemy
  } cases[] = {
      {"Blue in the arena's left lane", Team::Blue, 60000, true, 2},
      {"Blue in the arena's right lane", Team::Blue, 260000, false, 1},
      {"Red in the arena's left lane", Team::Red, 60000, true, 1},
      {"Red in the arena's right lane", Team::Red, 260000, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board b;
    b.s.tick = 50;
    const std::uint32_t u = b.put(c.team, {c.x, 250000});
    const Team enemy = c.team == Team::Blue ? Team::Red : Team::Blue;
    b.s.ents.spawn_lane[u] = c.left ? b.s.arena().bit_lane_left : b.s.arena().bit_lane_right;
    b.s.ents.lane_window_end[u] = b.s.tick - 1;
    EXPECT_EQ(walk(b.s, u), b.tower(enemy, c.k));
    b.s.ents.despawn(b.tower(enemy, c.k));
    EXPECT_EQ(walk(b.s, u), b.tower(enemy, 0));
    b.s.ents.despawn(b.tower(enemy, 0));
    EXPECT_FALSE(walk(b.s, u));
  }
}

TEST(TargetWalk, DoomedLaneTowers) {
  Board b;
  const std::uint32_t u = b.put(Team::Blue, {60000, 250000});
  FlagColumn doomed(b.s.ents.len(), false);
  doomed[b.tower(Team::Red, 2).index] = true;
  // A melee walker keeps walking to a doomed tower; every walker gives it up under the
  // walkers-take-king law.
  EXPECT_EQ(walk(b.s, u, &doomed), b.tower(Team::Red, 2));
  b.s.config.calib.doomed_lane_tower = DoomedLaneTower::WalkersTakeKing;
  EXPECT_EQ(walk(b.s, u, &doomed), b.tower(Team::Red, 0));
  b.s.config.calib.doomed_lane_tower = DoomedLaneTower::Standing;
  EXPECT_EQ(walk(b.s, u, &doomed), b.tower(Team::Red, 2));
}

TEST(TargetWalk, ProjectileWalkersGiveUpADoomedLaneTower) {
  Board b;
  auto shooters = std::make_shared<card::CardDb>(*catalogue().db);
  shooters->rows[catalogue().archers].projectile = card::ProjectileDef{};
  b.s.config.cards = shooters;
  const std::uint32_t u = b.put(Team::Blue, {60000, 250000}, catalogue().archers);
  FlagColumn doomed(b.s.ents.len(), false);
  doomed[b.tower(Team::Red, 2).index] = true;
  EXPECT_EQ(walk(b.s, u, &doomed), b.tower(Team::Red, 0));
  EXPECT_EQ(walk(b.s, u), b.tower(Team::Red, 2));
  // Under the keeping law no doomed target is dropped, so the lane tower stays the walk target.
  b.s.config.calib.doomed_target_drop = DoomedTargetDrop::Keep;
  EXPECT_EQ(walk(b.s, u, &doomed), b.tower(Team::Red, 2));
}

TEST(TargetWalk, NearestTowerWithoutTheLaneRule) {
  Board b;
  b.s.config.calib.xpos_based_tower_targeting = false;
  const std::uint32_t u = b.put(Team::Blue, {162000, 500000});
  EXPECT_EQ(walk(b.s, u), b.tower(Team::Red, 0));
  // The ranking key decides, not the squared distance: measured to the edge, the king's wider
  // body wins over a princess tower whose centre is a little nearer.
  b.s.config.calib.target_rank_distance = TargetRankDistance::CentreMinusTargetRadius;
  b.s.config.calib.add_character_range_to_radius = true;
  const EntityId king = b.tower(Team::Red, 0), left = b.tower(Team::Red, 2);
  const Vec2 kp = b.s.ents.pos[king.index], lp = b.s.ents.pos[left.index];
  const std::int32_t dr = b.s.ents.radius[king.index] - b.s.ents.radius[left.index];
  ASSERT_GT(dr, 2000);
  // Between the two centres, dr / 4 nearer the princess: its centre is the nearer by dr / 2,
  // the king's edge the nearer by dr / 2.
  const std::int64_t dx = kp.x - lp.x, dy = kp.y - lp.y;
  const std::int64_t gap = fixed::isqrt(dx * dx + dy * dy);
  const std::int64_t back = dr / 4;
  b.s.ents.pos[u] = {static_cast<std::int32_t>((lp.x + kp.x) / 2 - dx * back / gap),
                     static_cast<std::int32_t>((lp.y + kp.y) / 2 - dy * back / gap)};
  ASSERT_LT(b.s.ents.pos[u].dist2(lp), b.s.ents.pos[u].dist2(kp));
  EXPECT_EQ(walk(b.s, u), king);
}

}  // namespace

}  // namespace target_walk_test
