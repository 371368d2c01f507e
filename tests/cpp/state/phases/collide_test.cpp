// The contacts of the frame-planned arms: the water rule, separation by the push models, and the
// push out of building footprints.
#include "state/phases/collide.hpp"

#include <gtest/gtest.h>

#include "../../battle_support.hpp"

namespace collide_test {

namespace {

using namespace battle_test;

struct Board {
  BattleState s = Start().must();
  Board() {
    // Only the troops below take part: the towers' footprints are not in the obstacle list.
    s.scratch.obstacles[0].clear();
  }
  std::uint32_t put(Team team, Vec2 at, std::int32_t radius, std::optional<std::int32_t> mass,
                    bool flying = false) {
    NewEntity e;
    e.team = team;
    e.card = catalogue().knight;
    e.hp = 100;
    e.pos = at;
    e.radius = radius;
    e.mass = mass;
    e.speed = 900;
    e.flying = flying;
    return s.ents.spawn(e).index;
  }
};

TEST(Collide, SeparationSharesTheOverlapByThePushModel) {
  struct Case {
    const char* what;
    PushModel model;
    Team a_team, b_team;
    Vec2 a, b;
    std::optional<std::int32_t> ma, mb;
    Vec2 a_after, b_after;
  } cases[] = {
      {"equal masses",
       PushModel::MassWeighted,
       Team::Blue,
       Team::Blue,
       {100000, 100000},
       {100600, 100000},
       10,
       10,
       {99800, 100000},
       {100800, 100000}},
      {"heavy and light",
       PushModel::MassWeighted,
       Team::Blue,
       Team::Blue,
       {100000, 100000},
       {100600, 100000},
       30,
       10,
       {99900, 100000},
       {100900, 100000}},
      {"a mass absent",
       PushModel::MassWeighted,
       Team::Blue,
       Team::Blue,
       {100000, 100000},
       {100600, 100000},
       30,
       std::nullopt,
       {99800, 100000},
       {100800, 100000}},
      {"edges touching",
       PushModel::MassWeighted,
       Team::Blue,
       Team::Blue,
       {100000, 100000},
       {101000, 100000},
       10,
       10,
       {100000, 100000},
       {101000, 100000}},
      {"Blue pair on one point",
       PushModel::MassWeighted,
       Team::Blue,
       Team::Blue,
       {100000, 100000},
       {100000, 100000},
       10,
       10,
       {99500, 100000},
       {100500, 100000}},
      {"Red pair on one point",
       PushModel::EqualSplit,
       Team::Red,
       Team::Red,
       {100000, 100000},
       {100000, 100000},
       10,
       10,
       {100500, 100000},
       {99500, 100000}},
      {"Blue and Red on one point",
       PushModel::EqualSplit,
       Team::Blue,
       Team::Red,
       {100000, 100000},
       {100000, 100000},
       10,
       10,
       {100000, 99500},
       {100000, 100500}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board b;
    b.s.config.push_model = static_cast<std::uint8_t>(c.model);
    const std::uint32_t i = b.put(c.a_team, c.a, 500, c.ma);
    const std::uint32_t j = b.put(c.b_team, c.b, 500, c.mb);
    collide::contact_step(b.s);
    EXPECT_EQ(b.s.ents.pos[i], c.a_after);
    EXPECT_EQ(b.s.ents.pos[j], c.b_after);
  }
}

TEST(Collide, OnlyMobileUnitsOfOneLayerPush) {
  Board b;
  const std::uint32_t ground = b.put(Team::Blue, {100000, 100000}, 500, 10);
  const std::uint32_t flyer = b.put(Team::Blue, {100300, 100000}, 500, 10, true);
  const std::uint32_t under = b.put(Team::Blue, {99700, 100000}, 500, 10);
  b.s.ents.tunnel_dest[under] = Vec2{0, 0};
  collide::contact_step(b.s);
  EXPECT_EQ(b.s.ents.pos[ground], (Vec2{100000, 100000}));
  EXPECT_EQ(b.s.ents.pos[flyer], (Vec2{100300, 100000}));
  EXPECT_EQ(b.s.ents.pos[under], (Vec2{99700, 100000}));
}

TEST(Collide, DryStepKeepsTheDryAxis) {
  const Arena a = Arena::shipped();
  const Vec2 p{100000, 265000};
  EXPECT_EQ(collide::dry_step(a, p, {101000, 266000}), (Vec2{101000, 266000}));
  EXPECT_EQ(collide::dry_step(a, p, {101000, 280000}), (Vec2{101000, 265000}));
  // On a bridge's edge column the x move leads into water, the y move stays on the bridge.
  const Vec2 q{79000, 280000};
  EXPECT_EQ(collide::dry_step(a, q, {82000, 281000}), (Vec2{79000, 281000}));
  EXPECT_EQ(collide::dry_step(a, {100000, 200000}, {100000, 200000}), (Vec2{100000, 200000}));
  EXPECT_EQ(collide::clamp_to(a, {-5, 600000}), (Vec2{0, 576000}));
}

// A clamp on an arena of negative size is a fault naming the first negative side; one of size 0
// clamps every point to its corner.
TEST(Collide, AClampOnANegativeArenaFaults) {
  struct Case {
    std::int32_t width, height;
    const char* text;  // nullptr: no fault
  } cases[] = {{-3, 10, "min > max. min = 0, max = -3"},
               {10, -7, "min > max. min = 0, max = -7"},
               {-3, -7, "min > max. min = 0, max = -3"},
               {0, 0, nullptr}};
  for (const Case& c : cases) {
    Arena a;
    a.width = c.width;
    a.height = c.height;
    if (c.text == nullptr) {
      EXPECT_EQ(collide::clamp_to(a, {5, -5}), (Vec2{0, 0}));
      continue;
    }
    try {
      collide::clamp_to(a, {5, 5});
      ADD_FAILURE() << c.text;
    } catch (const Fault& f) {
      EXPECT_EQ(f.text(), c.text);
    }
  }
}

TEST(Collide, BuildingPushOutRunsWithoutSeparation) {
  Board b;
  b.s.config.calib.separation_iterations = 0;
  b.s.build_obstacles();
  const std::uint32_t u = b.put(Team::Blue, {162000, 70000}, 500, 10);
  const std::uint32_t f = b.put(Team::Blue, {162000, 70000}, 500, 10, true);
  collide::contact_step(b.s);
  EXPECT_NE(b.s.ents.pos[u], (Vec2{162000, 70000}));
  EXPECT_EQ(b.s.ents.pos[f], (Vec2{162000, 70000}));
}

// Each iteration reads only the positions, so once one moves nothing the pass ends there: a law of
// any count leaves a settling crowd where enough iterations leave it.
TEST(Collide, APassEndsOnceAnIterationMovesNothing) {
  const auto crowd = [](std::int32_t iterations) {
    Board b;
    b.s.config.calib.separation_iterations = iterations;
    for (std::int32_t k = 0; k < 6; ++k)
      b.put(Team::Blue, {100000 + 150 * k, 100000 + 70 * (k % 3)}, 500, 10 + k);
    collide::contact_step(b.s);
    return b.s.ents.pos;
  };
  const auto settled = crowd(1000);
  EXPECT_NE(crowd(1), settled);
  for (const std::int32_t n : {1001, 100000000, INT32_MAX}) EXPECT_EQ(crowd(n), settled) << n;
}

// A crowd packed in a corner, which the clamp keeps from ever settling, runs every iteration of
// the law: the pass asks the host's stop as it goes, which ends it.
TEST(Collide, ACrowdThatNeverSettlesAsksTheStop) {
  Board b;
  b.s.config.calib.separation_iterations = INT32_MAX;
  for (std::int32_t k = 0; k < 200; ++k)
    b.put(Team::Blue, {9000 + (k * 7919 % 30) * 100, 9000 + (k * 104729 % 30) * 100}, 9000, 6);
  std::int32_t asked = 0;
  const std::function<bool()> hook = [&] { return ++asked == 3; };
  const TickStopSet set(b.s.scratch.stop, &hook);
  EXPECT_THROW(collide::contact_step(b.s), TickAbandoned);
  EXPECT_EQ(asked, 3);
}

}  // namespace

}  // namespace collide_test
