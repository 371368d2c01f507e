// Troops walking the shipped arena: lanes, the king's corner, meetings, crowds, pushes, flyers,
// jumps and dashes, each pinned to exact positions, headings and contact states.
#include <gtest/gtest.h>

#include <algorithm>

#include "walk_support.hpp"

namespace walk_test {

namespace {

using namespace walk_test;

std::int64_t gap(const Walk& w, std::uint32_t i, std::uint32_t j) {
  const auto& e = w.b.state->ents;
  return fixed::isqrt(e.pos[i].dist2(e.pos[j])) - e.radius[i] - e.radius[j];
}

struct Pinned {
  Vec2 pos;
  Vec2 facing;
  std::int32_t offset;
  Vec2 seg;
};

void expect_pinned(Walk& w, std::uint32_t i, const Pinned& p, const char* what) {
  SCOPED_TRACE(what);
  EXPECT_EQ(w.pos(i), p.pos);
  EXPECT_EQ(w.facing(i), p.facing);
  EXPECT_EQ(w.s().ents.avoid_offset[i], p.offset);
  EXPECT_EQ(w.s().ents.seg_dir[i], p.seg);
}

// A troop walks its lane to the enemy princess tower and stops in range; it never stands in
// water and never moves again once there.
TEST(Walk, LaneWalkStopsInRangeOfThePrincessTower) {
  struct Case {
    const char* what;
    Put put;
    std::size_t tower_k;  // of the enemy side
    Pinned at_300;
  } cases[] = {
      {"Blue knight from the left bridge",
       {Team::Blue, KNIGHT, {63000, 240000}},
       2,
       {{67158, 410814}, {-22, 255}, 0, {0, 0}}},
      {"Red knight from the right bridge",
       {Team::Red, KNIGHT, {261000, 336000}},
       2,
       {{265158, 165024}, {-22, -255}, 0, {0, 0}}},
      {"Red giant from the left bridge",
       {Team::Red, GIANT, {63000, 336000}},
       1,
       {{67158, 169398}, {-20, -255}, 0, {0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Walk w({c.put});
    const std::uint32_t u = w.troops().at(0);
    const Team enemy = c.put.team == Team::Blue ? Team::Red : Team::Blue;
    for (int t = 0; t < 300; ++t) {
      w.run(1);
      ASSERT_TRUE(dry(w.s().arena(), w.pos(u))) << "tick " << w.s().tick;
    }
    expect_pinned(w, u, c.at_300, "after 300 ticks");
    const Vec2 tower = w.tower(enemy, c.tower_k);
    const std::uint32_t tslot = w.s().towers[team_index(enemy)][c.tower_k]->index;
    EXPECT_EQ(w.pos(tslot), tower);
    const auto& e = w.s().ents;
    const std::int64_t reach = w.s().row(e.card[u]).range + e.radius[u] + e.radius[tslot];
    EXPECT_LE(fixed::isqrt(w.pos(u).dist2(tower)), reach);
    const Vec2 stop = w.pos(u);
    w.run(40);
    EXPECT_EQ(w.pos(u), stop);
    EXPECT_TRUE(w.s().ents.route[u].empty());
  }
}

// Deployed behind its own king, a troop walks around the king's block and out to a lane; it may
// cut a corner cell of the block, never more.
TEST(Walk, BehindTheKingWalksAroundIt) {
  Walk w({{Team::Blue, KNIGHT, {162000, 18000}}});
  const std::uint32_t u = w.troops().at(0);
  const Rect block = w.s().arena().king_blocks[0];
  const std::int32_t cell = w.s().arena().cell;
  const Rect king{block.min.add({cell, cell}), block.max.sub({cell, cell})};
  for (int t = 0; t < 120; ++t) {
    w.run(1);
    const Vec2 p = w.pos(u);
    ASSERT_FALSE(p.x > king.min.x && p.x < king.max.x && p.y > king.min.y && p.y < king.max.y)
        << "inside the king's block at tick " << w.s().tick << " at " << p.x << "," << p.y;
  }
  expect_pinned(w, u, {{232776, 103788}, {65, 247}, -170, {38, 253}}, "after 120 ticks");
  EXPECT_GT(w.pos(u).y, block.max.y);
}

// Two giants, which seek only buildings and so never fight each other, meet head-on on a bridge,
// turn aside by their avoidance offsets and pass.
TEST(Walk, HeadOnMeetingPasses) {
  Walk w({{Team::Blue, GIANT, {63000, 240000}}, {Team::Red, GIANT, {63000, 340000}}});
  const auto t = w.troops();
  std::int64_t closest = 1 << 30;
  bool turned = false;
  for (int k = 0; k < 100; ++k) {
    w.run(1);
    closest = std::min(closest, gap(w, t[0], t[1]));
    turned = turned || w.s().ents.avoid_offset[t[0]] != 0;
  }
  EXPECT_TRUE(turned);
  EXPECT_GT(closest, -9000);  // bodies never sink more than half a radius into each other
  EXPECT_GT(w.pos(t[0]).y, w.pos(t[1]).y);
  expect_pinned(w, t[0], {{72090, 309204}, {-59, 249}, 0, {-58, 249}}, "Blue after 100 ticks");
  expect_pinned(w, t[1], {{54576, 273366}, {114, -229}, 0, {58, -249}}, "Red after 100 ticks");
}

// A played formation spreads out: after it walks a while no two members overlap by more than a
// sliver.
TEST(Walk, AFormationSpreadsWithoutOverlap) {
  Walk w({}, {BARBARIANS, KNIGHT, GIANT, SKELETONS, BOAR_RIDER, ASSASSIN, MINIONS, GRAND_KNIGHT});
  const HostCommand play{0, 0, 100000, 200000};
  w.run(1, {&play, 1});
  w.run(80);
  const auto t = w.troops();
  ASSERT_EQ(t.size(), 5u);
  for (std::size_t a = 0; a < t.size(); ++a)
    for (std::size_t b = a + 1; b < t.size(); ++b) EXPECT_GT(gap(w, t[a], t[b]), -2000);
  std::vector<Vec2> at;
  for (const std::uint32_t i : t) at.push_back(w.pos(i));
  EXPECT_EQ(
      at,
      (std::vector<Vec2>{
          {69732, 305622}, {91944, 263106}, {83070, 220410}, {75708, 237924}, {58158, 286254}}));
}

// Separation moves the light unit of an overlapping pair more than the heavy one; both stand
// still deploying, so only the push moves them.
TEST(Walk, AHeavyUnitPushesALightOne) {
  Walk w({{Team::Blue, GIANT, {100000, 150000}}, {Team::Blue, SKELETONS, {106000, 150000}}});
  const auto t = w.troops();
  for (const std::uint32_t i : t) w.s().ents.deploy_ms[i] = 1000;
  const Vec2 g0 = w.pos(t[0]), s0 = w.pos(t[1]);
  w.run(1);
  EXPECT_LT(w.pos(t[0]).x, g0.x);
  EXPECT_GT(w.pos(t[1]).x, s0.x);
  EXPECT_GT(w.pos(t[1]).x - s0.x, 4 * (g0.x - w.pos(t[0]).x));
  expect_pinned(w, t[0], {{99684, 149994}, {0, 256}, 0, {0, 0}}, "giant");
  expect_pinned(w, t[1], {{108684, 149994}, {0, 256}, 0, {0, 0}}, "skeleton");
  EXPECT_EQ(w.s().ents.push_neighbours[t[1]], 1);
}

// A flyer crosses the river off the bridges, straight over the water.
TEST(Walk, AFlyerCrossesTheRiver) {
  Walk w({{Team::Blue, MINIONS, {130000, 250000}}});
  const std::uint32_t u = w.troops().at(0);
  bool over_water = false;
  for (int t = 0; t < 200; ++t) {
    w.run(1);
    over_water = over_water || !dry(w.s().arena(), w.pos(u));
  }
  EXPECT_TRUE(over_water);
  expect_pinned(w, u, {{87570, 390852}, {-74, 245}, 0, {-73, 245}}, "after 200 ticks");
}

// A jumper whose route crosses the river off a bridge leaps over it and lands on dry ground.
TEST(Walk, AJumperLeapsTheRiver) {
  Walk w({{Team::Blue, BOAR_RIDER, {110000, 250000}}});
  const std::uint32_t u = w.troops().at(0);
  std::uint32_t leapt = 0;
  for (int t = 0; t < 200; ++t) {
    w.run(1);
    if (w.s().ents.jumping[u]) ++leapt;
    if (!w.s().ents.jumping[u]) {
      ASSERT_TRUE(dry(w.s().arena(), w.pos(u))) << "tick " << w.s().tick;
    }
  }
  EXPECT_GT(leapt, 0u);
  EXPECT_GT(w.pos(u).y, 306000);
  expect_pinned(w, u, {{67698, 417366}, {-28, 254}, 0, {0, 0}}, "after 200 ticks");
}

// A dasher in reach of its tower stands, dashes and lands its blow on the tower.
TEST(Walk, ADasherStandsDashesAndStrikes) {
  Walk w({{Team::Blue, ASSASSIN, {63000, 340000}}});
  const std::uint32_t u = w.troops().at(0);
  const auto tower_hp = [&](std::size_t k) { return w.s().ents.hp[w.s().towers[1][k]->index]; };
  const std::int32_t full = tower_hp(2);
  std::vector<std::pair<std::uint32_t, DashState>> states;
  for (int t = 0; t < 200 && tower_hp(2) == full; ++t) {
    w.run(1);
    const DashState d = w.s().ents.dash_state[u];
    if (states.empty() || states.back().second != d) states.emplace_back(w.s().tick, d);
  }
  EXPECT_LT(tower_hp(2), full);
  EXPECT_EQ(tower_hp(1), w.s().ents.max_hp[w.s().towers[1][1]->index]);
  // The stand starts on first sight and lasts 800 / 50 - 1 ticks; the dash takes 8.
  EXPECT_EQ(states,
            (std::vector<std::pair<std::uint32_t, DashState>>{
                {101, DashState::Standing}, {116, DashState::Dashing}, {124, DashState::None}}));
  expect_pinned(w, u, {{66618, 420660}, {12, 256}, 0, {0, 0}}, "after the blow");
}

}  // namespace

}  // namespace walk_test
