#include "movement/path2026.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "../arena_support.hpp"
#include "ledger/calib.hpp"
#include "movement/path.hpp"

namespace path2026_test {

namespace {

using namespace skirmosim;
using path::NavRequest;
using path::Obstacle;
using path::PathCtx;

using arena_test::A;
using arena_test::centre;

NavRequest toward(Vec2 from, Vec2 to, std::int32_t reach) {
  NavRequest r;
  r.from = from;
  r.to = to;
  r.reach = reach;
  return r;
}

std::uint8_t bits_at(Vec2 p) {
  return A().cells[static_cast<std::size_t>((p.y / A().cell) * A().cols + p.x / A().cell)];
}

// A wall of building boxes across the whole width over rows 16 to 19.
std::vector<Obstacle> wall() {
  std::vector<Obstacle> w;
  for (std::int32_t x = 18000; x < 324000; x += 36000)
    w.push_back({Shape::box({x - 18000, 144000}, {x + 18000, 180000}),
                 {static_cast<std::uint32_t>(x), 1},
                 18000,
                 {},
                 false});
  return w;
}

TEST(Path2026, PlanWaypoints) {
  const state::Calib shipped = state::Calib::shipped();
  state::Calib block = shipped;
  block.occluded_cells = state::OccludedCells::Block;
  const std::vector<Obstacle> none, walls = wall();
  struct Case {
    const char* name;
    const state::Calib& calib;
    const std::vector<Obstacle>& obstacles;
    NavRequest req;
    bool found;
    std::vector<Vec2> route;  // checked when not empty
  } cases[] = {
      {"already in reach", shipped, none, toward(centre(18, 10), centre(18, 11), 9000), true, {}},
      {"no cell centre within reach", shipped, none, toward(centre(18, 10), {1, 1}, 0), false, {}},
      {"straight down, goal first",
       shipped,
       none,
       toward(centre(18, 10), centre(18, 14), 0),
       true,
       {centre(18, 14), centre(18, 13), centre(18, 12), centre(18, 11)}},
      {"over a wall it cannot go round, at its price",
       shipped,
       walls,
       toward(centre(18, 10), centre(18, 24), 0),
       true,
       {}},
      {"a blocking wall leaves no route",
       block,
       walls,
       toward(centre(18, 10), centre(18, 24), 0),
       false,
       {}},
  };
  for (const Case& c : cases) {
    const path2026::Waypoints w =
        path2026::plan_waypoints(PathCtx{A(), c.obstacles}, c.calib, c.req);
    EXPECT_EQ(w.found, c.found) << c.name;
    if (!c.route.empty() || !c.found) {
      EXPECT_EQ(w.route, c.route) << c.name;
    }
  }
}

TEST(Path2026, WaterAndNoDeployCells) {
  const state::Calib calib = state::Calib::shipped();
  const std::vector<Obstacle> none;
  // Across the river: never a water cell.
  const auto crossing = path2026::plan_waypoints(PathCtx{A(), none}, calib,
                                                 toward(centre(18, 20), centre(18, 44), 0));
  ASSERT_TRUE(crossing.found);
  EXPECT_EQ(crossing.route.front(), centre(18, 44));
  for (const Vec2 p : crossing.route) EXPECT_EQ(bits_at(p) & A().bit_water, 0);
  // A no-deploy cell is entered only as a goal: the corner cells within reach are, the ones on
  // the way are not.
  const auto corner = path2026::plan_waypoints(PathCtx{A(), none}, calib,
                                               toward(centre(2, 4), centre(0, 0), 13000));
  ASSERT_TRUE(corner.found);
  EXPECT_NE(bits_at(corner.route.front()) & A().bit_no_deploy, 0);
  for (std::size_t i = 1; i < corner.route.size(); ++i)
    EXPECT_EQ(bits_at(corner.route[i]) & A().bit_no_deploy, 0);
  const auto boxed =
      path2026::plan_waypoints(PathCtx{A(), none}, calib, toward(centre(2, 4), centre(0, 0), 0));
  EXPECT_FALSE(boxed.found);
  // The unit's own target never raises the price of its cells.
  const std::vector<Obstacle> target = {
      {Shape::box({153000, 117000}, {171000, 135000}), {9, 1}, 9000, {}, false}};
  NavRequest req = toward(centre(18, 10), centre(18, 14), 0);
  const auto around = path2026::plan_waypoints(PathCtx{A(), target}, calib, req);
  req.ignore = EntityId{9, 1};
  const auto into = path2026::plan_waypoints(PathCtx{A(), target}, calib, req);
  EXPECT_EQ(into.route,
            (std::vector<Vec2>{centre(18, 14), centre(18, 13), centre(18, 12), centre(18, 11)}));
  EXPECT_NE(around.route, into.route);
}

}  // namespace

}  // namespace path2026_test
