/*
 * Checks ground and air movement from planning a route down to a single step. A planner takes an
 * arena with obstacles plus a request, and returns waypoints that end at the goal; walk_route then
 * uses up such a route tick by tick, sidestepping units on the way. Coordinates are integers, so
 * most tables demand exact points, and only the grid search is judged by whether its segments are
 * free. The tests on a whole BattleState must rebuild its obstacles or spatial index after
 * spawning, before they read the results from scratch.
 */
#include "movement/path.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "../battle_support.hpp"

namespace path_test {

namespace {

using namespace skirmosim;
using namespace skirmosim::path;

// Built on the first call and then shared, so the arena outlives each context made from it.
const Arena& A() {
  static const Arena a = Arena::shipped();
  return a;
}

Vec2 centre(std::int32_t col, std::int32_t row) { return A().half_to_subtile_center(col, row); }

// `half` is half the side: 27000 gives a square 54000 wide. The second part of the id is fixed at
// 1, and a request that is to ignore this box must name the same pair.
Obstacle box_at(Vec2 c, std::int32_t half, std::uint32_t id) {
  return {Shape::box({c.x - half, c.y - half}, {c.x + half, c.y + half}), {id, 1}, half, {}, false};
}
Obstacle disc_at(Vec2 c, std::int32_t r, std::uint32_t id) {
  return {Shape::circle(r, c), {id, 1}, r, {}, false};
}

// Blocked cells are worked out per radius, so the 5000 here is part of what a case tests; a test
// about narrow gaps has to override it.
NavRequest walker(Vec2 from, Vec2 to, bool flying = false) {
  NavRequest r;
  r.from = from;
  r.to = to;
  r.radius = 5000;
  r.flying = flying;
  return r;
}

// Every segment of the route, from the start, is a free straight line for the same unit.
void expect_walkable(const PathCtx& ctx, const NavRequest& req, const std::vector<Vec2>& route) {
  // ASSERT leaves the helper at once, because back() on an empty route is undefined. It ends only
  // this helper, and the calling test carries on.
  ASSERT_FALSE(route.empty());
  EXPECT_EQ(route.back(), req.to);
  // The mask needs the request's own radius and ignored entity, or a segment through the ignored
  // building would count as blocked.
  const std::vector<std::uint8_t> blocked = blocked_cells(ctx, req.radius, req.ignore);
  Vec2 at = req.from;
  for (const Vec2 p : route) {
    EXPECT_TRUE(GridAStar::line_clear(ctx.arena, blocked, at, p))
        << at.x << "," << at.y << " -> " << p.x << "," << p.y;
    at = p;
  }
}

// Looks at x alone, with x_min inside the span and x_max outside it. A point far from the river
// can pass too, so the caller has to test y.
bool on_a_bridge(Vec2 p) {
  for (const Bridge& b : A().bridges)
    if (p.x >= b.x_min && p.x < b.x_max) return true;
  return false;
}

// One table holds two kinds of expectation. With `points` 1 the goal must be the sole waypoint;
// with 0 there must be more than one and each segment must be free, but where the search turns is
// left open.
TEST(GridAStar, Routes) {
  const GridAStar model;
  const std::vector<Obstacle> none;
  const std::vector<Obstacle> wall = {box_at(centre(18, 16), 27000, 7)};
  struct Case {
    const char* name;
    const std::vector<Obstacle>& obstacles;
    NavRequest req;
    std::size_t points;  // 0: more than one
  } cases[] = {
      {"flying goes straight over the river", none, walker(centre(18, 20), centre(18, 44), true),
       1},
      {"the same cell", none, walker({100000, 100000}, {101000, 104000}), 1},
      {"a free straight line", none, walker(centre(12, 10), centre(24, 24)), 1},
      {"across the river by a bridge", none, walker(centre(18, 20), centre(18, 44)), 0},
      {"around a building", wall, walker(centre(18, 10), centre(18, 24)), 0},
      {"into its own target's footprint", wall,
       [] {
         NavRequest r = walker(centre(18, 10), centre(18, 24));
         // {7, 1} is the id box_at gave the wall. With it ignored the straight line is free again,
         // while the case above, with the same two ends, has to go round.
         r.ignore = EntityId{7, 1};
         return r;
       }(),
       1},
      // Nothing reaches a goal in the middle of the river: the walk heads straight for it.
      {"a goal in the river", none, walker(centre(18, 20), centre(18, 31)), 1},
  };
  for (const Case& c : cases) {
    const PathCtx ctx{A(), c.obstacles};
    const std::vector<Vec2> route = model.plan(ctx, c.req);
    if (c.points == 1) {
      EXPECT_EQ(route, (std::vector<Vec2>{c.req.to})) << c.name;
      continue;
    }
    EXPECT_GT(route.size(), 1u) << c.name;
    if (c.req.to != centre(18, 31)) expect_walkable(ctx, c.req, route);
  }
  // The river crossing keeps to a bridge.
  const PathCtx open{A(), none};
  const std::vector<Vec2> crossing = model.plan(open, walker(centre(18, 20), centre(18, 44)));
  // One waypoint is enough: within 18000 of the water in y and inside a bridge's span in x.
  bool bridged = false;
  for (const Vec2 p : crossing)
    bridged |= p.y > A().water_y_min - 18000 && p.y < A().water_y_max + 18000 && on_a_bridge(p);
  EXPECT_TRUE(bridged);
  // The grid model's steer hands back the waypoint it was given, here (5, 6), and not the
  // request's goal of (9, 9).
  EXPECT_EQ(model.steer(open, walker({0, 0}, {9, 9}), {5, 6}), (Vec2{5, 6}));
  EXPECT_THROW(Oracle2026().plan(open, walker({0, 0}, {9, 9})), Fault);
}

TEST(GridAStar, NeverCutsACorner) {
  // Both cells beside the diagonal from (10, 10) to (11, 11) hold a post: the route goes round.
  const std::vector<Obstacle> posts = {disc_at(centre(11, 10), 100, 1),
                                       disc_at(centre(10, 11), 100, 2)};
  const PathCtx ctx{A(), posts};
  NavRequest req = walker(centre(10, 10), {99500, 108000});
  // Replaces walker's 5000, so that each post closes just the cell it stands in and the diagonal
  // gap between them is what gets tested.
  req.radius = 100;
  const std::vector<Vec2> route = GridAStar().plan(ctx, req);
  EXPECT_GT(route.size(), 1u);
  expect_walkable(ctx, req, route);
  const std::vector<std::uint8_t> blocked = blocked_cells(ctx, req.radius, std::nullopt);
  // Cells are stored row by row, 36 to a row: cell (11, 10) is at 10 * 36 + 11 = 371, and its
  // neighbour (12, 10) at 372.
  EXPECT_EQ(blocked[10 * 36 + 11], 1);
  EXPECT_EQ(blocked[10 * 36 + 12], 0);  // a post blocks only the cell it stands in
}

// List 0 is Blue's view and list 1 is Red's, with the same building at the same index in both. The
// shapes differ by the rotation between the two frames, and `friendly` flips because a building is
// friendly to just one of the teams.
TEST(PathObstacles, BothFramesAndTheFriendlySignature) {
  using namespace battle_test;
  BattleState s = Start().must();
  s.build_obstacles();
  // Stops the test if the list has another size, since the loop below reads indexes 0 to 5.
  ASSERT_EQ(s.scratch.obstacles[0].size(), 6u);  // the six crown towers
  // A copy, taken while only the towers stand; later calls of build_obstacles overwrite the
  // signatures in scratch.
  const auto sig = s.scratch.friendly_sig;
  for (std::size_t k = 0; k < 6; ++k) {
    const Obstacle& blue = s.scratch.obstacles[0][k];
    const Obstacle& red = s.scratch.obstacles[1][k];
    EXPECT_EQ(red.shape, blue.shape.rotated(A().width, A().height));
    EXPECT_NE(blue.friendly, red.friendly);
  }
  // An enemy building leaves Blue's signature alone; a friendly one changes it.
  NewEntity e;
  e.kind = EntityKind::Building;
  e.team = Team::Red;
  e.pos = {162000, 400000};
  e.radius = 9000;
  e.hp = 100;
  s.ents.spawn(e);
  // The rebuild has to follow the spawn, or the signatures read next would still describe the
  // towers alone.
  s.build_obstacles();
  EXPECT_EQ(s.scratch.friendly_sig[0], sig[0]);
  EXPECT_NE(s.scratch.friendly_sig[1], sig[1]);
  e.team = Team::Blue;
  e.pos = {162000, 150000};
  s.ents.spawn(e);
  s.build_obstacles();
  // Red's building still stands but was shown above to leave this entry alone, so the change comes
  // from Blue's own building.
  EXPECT_NE(s.scratch.friendly_sig[0], sig[0]);
}

}  // namespace

namespace {

// The carry keeps the fraction of a unit lost to rounding, in 65536ths per axis. A step of 1 along
// (3, 4), length 5, is 0.6 and 0.8, or 39321 and 52428, and moves no whole unit. The next step
// doubles them to 78642 and 104856: one unit each is paid out, and 13106 and 39320 stay. Reaching
// the target clears the carry and returns the unused step, 25 - 10 = 15.
TEST(PathAdvance, ExactWithACarry) {
  struct Case {
    Vec2 from, to;
    std::int32_t step;
    Vec2 carry_in;
    Vec2 pos;
    std::int32_t leftover;
    Vec2 carry_out;
  } cases[] = {
      {{0, 0}, {10, 0}, 10, {7, 7}, {10, 0}, 0, {0, 0}},
      {{0, 0}, {10, 0}, 25, {0, 0}, {10, 0}, 15, {0, 0}},
      {{5, 5}, {5, 5}, 9, {100, -100}, {5, 5}, 9, {0, 0}},  // no way to go: the whole step
      {{0, 0}, {3, 4}, 1, {0, 0}, {0, 0}, 0, {39321, 52428}},
      {{0, 0}, {3, 4}, 1, {39321, 52428}, {1, 1}, 0, {13106, 39320}},
      {{0, 0}, {-3, -4}, 1, {0, 0}, {0, 0}, 0, {-39321, -52428}},  // the carry keeps its sign
      {{0, 0}, {100000, 0}, 1000, {0, 0}, {1000, 0}, 0, {0, 0}},
  };
  for (const Case& c : cases) {
    // advance updates the carry in place, so each case hands it a copy of its input.
    Vec2 carry = c.carry_in;
    const Advanced r = advance(c.from, c.to, c.step, carry);
    EXPECT_EQ(r.pos, c.pos);
    EXPECT_EQ(r.leftover, c.leftover);
    EXPECT_EQ(carry, c.carry_out);
  }
}

// A native point is 18 units and steps count native points. From x = 17, flooring gives native 0
// and a step of 1 lands on 18; rounding up gives 1 and lands on 36. The floor of -17 / 18 is -1,
// and two points further back is -3, or -54. On the diagonal, ten points are 7.07 per axis, cut to
// 7, which gives 126. A target within the step is returned as it is, even when it is no multiple
// of 18.
TEST(PathAdvance, ClientStepsOnTheNativeGrid) {
  struct Case {
    Vec2 from, to;
    std::int32_t step;
    bool ceil;
    Vec2 want;
  } cases[] = {
      {{17, 0}, {100, 0}, 1, false, {18, 0}},      // native start 0
      {{17, 0}, {100, 0}, 1, true, {36, 0}},       // native start 1
      {{0, 0}, {1000, 0}, 100, false, {1000, 0}},  // within the step: the target itself
      {{0, 0}, {5, 0}, 0, false, {5, 0}},          // one native point: the target
      {{0, 0}, {18, 0}, 1, false, {18, 0}},        // length 1 and a positive step
      {{0, 0}, {18, 0}, 0, false, {0, 0}},         // length 1 and no step
      {{-17, 0}, {-1000, 0}, 2, false, {-54, 0}},  // floor below zero: native -1
      {{0, 0}, {18000, 18000}, 10, false, {126, 126}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(advance_client(c.from.x, c.from.y, c.to.x, c.to.y, c.step, c.ceil), c.want)
        << c.from.x << " -> " << c.to.x;
}

}  // namespace

namespace {

// With the default sight of 0 the diagonal model plans no detour, so a case that wants one must
// pass a range.
NavRequest going(Vec2 from, Vec2 to, std::int32_t sight = 0) {
  NavRequest r;
  r.from = from;
  r.to = to;
  r.radius = 1000;
  r.speed = 1000;
  r.sight_range = sight;
  return r;
}

// Bridge waypoints stand 9000 off the water: 270000 - 9000 = 261000 and 306000 + 9000 = 315000.
// From (150000, 200000) the lane model first moves sideways at its own y to the bridge at 63000,
// as 150000 is below the middle at 162000. The diagonal model compares whole ways to `far`: about
// 412000 by that bridge against 274000 by the one at 261000.
TEST(LaneModels, Plans) {
  // The shipped river spans y 270,000 to 306,000; the bridges stand at x 63,000 and 261,000.
  const std::vector<Obstacle> none;
  // Covers the lane model's waypoint on the near bank, (63000, 261000); the expected route lacks
  // that point and keeps the others.
  const std::vector<Obstacle> on_bank = {box_at({63000, 261000}, 5000, 3)};
  // Stands on the straight line of the detour cases, 50000 from their start. The expected detour
  // point is 14230 to the side, more than the half width of 9000 plus the unit's radius of 1000.
  const std::vector<Obstacle> ahead = {box_at({162000, 150000}, 9000, 4)};
  const LaneSnap lane;
  const DiagonalLookahead diagonal;
  const Vec2 far{300000, 400000};
  struct Case {
    const char* name;
    // The cases hold references, so the models and obstacle lists are declared ahead of the table
    // and must outlive it.
    const Pathfinder& model;
    const std::vector<Obstacle>& obstacles;
    NavRequest req;
    std::vector<Vec2> route;
  } cases[] = {
      {"lane: one side of the river",
       lane,
       none,
       going({100000, 100000}, {200000, 200000}),
       {{200000, 200000}}},
      {"diagonal: one side of the river",
       diagonal,
       none,
       going({100000, 100000}, {200000, 200000}),
       {{200000, 200000}}},
      {"lane: the bridge of its own half",
       lane,
       none,
       going({150000, 200000}, far),
       {{63000, 200000}, {63000, 261000}, {63000, 315000}, far}},
      {"diagonal: the shorter bridge",
       diagonal,
       none,
       going({150000, 200000}, far),
       {{261000, 261000}, {261000, 315000}, far}},
      {"lane: on the bridge already",
       lane,
       none,
       going({63000, 288000}, {200000, 320000}),
       {{63000, 315000}, {200000, 320000}}},
      {"diagonal: on the bridge already",
       diagonal,
       none,
       going({63000, 288000}, {200000, 320000}),
       {{63000, 315000}, {200000, 320000}}},
      {"lane: a waypoint in a building is dropped",
       lane,
       on_bank,
       going({150000, 200000}, far),
       {{63000, 200000}, {63000, 315000}, far}},
      {"diagonal: a detour round a building in sight",
       diagonal,
       ahead,
       going({162000, 100000}, {162000, 200000}, 100000),
       {{176230, 150000}, {162000, 200000}}},
      {"diagonal: out of sight, no detour",
       diagonal,
       ahead,
       going({162000, 100000}, {162000, 200000}, 0),
       {{162000, 200000}}},
      {"flying",
       lane,
       none,
       [&] {
         NavRequest r = going({150000, 200000}, far);
         // The ends are those of the lane case that used the bridge at 63000; in the air the goal
         // alone is left.
         r.flying = true;
         return r;
       }(),
       {far}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.model.plan(PathCtx{A(), c.obstacles}, c.req), c.route) << c.name;
}

// Two ticks at speed 1000 reach 2000 ahead. The box at y 112000 has its near edge at 103000, 3000
// from the unit, which is those two ticks plus the radius of 1000, and the waypoint gives way to a
// point level with the box's centre. The box at y 150000 begins 41000 ahead and changes nothing.
TEST(LaneModels, SteerLooksTwoTicksAhead) {
  const LaneSnap lane;
  const Vec2 w{162000, 200000};
  struct Case {
    Vec2 box;
    Vec2 want;
  } cases[] = {
      {{162000, 150000}, w},                 // beyond the look-ahead
      {{162000, 112000}, {176230, 112000}},  // within it: beside the building
      {{100000, 112000}, w},                 // off the line
  };
  for (const Case& c : cases) {
    const std::vector<Obstacle> obstacles = {box_at(c.box, 9000, 5)};
    EXPECT_EQ(lane.steer(PathCtx{A(), obstacles}, going({162000, 100000}, w), w), c.want);
  }
  // model() picks a planner by number, and the casts check the concrete type behind the reference.
  // The number 4 has to raise a Fault, not fall back to some planner.
  EXPECT_NE(dynamic_cast<const GridAStar*>(&model(1)), nullptr);
  EXPECT_NE(dynamic_cast<const Oracle2026*>(&model(3)), nullptr);
  EXPECT_THROW(model(4), Fault);
}

}  // namespace

namespace {

// Keys made here and by key() differ in team_seq alone, so comparing two of them comes down to
// that number.
UnitBlocker unit_at(Vec2 p, std::uint32_t seq, bool friendly = true) {
  state::YieldKey k;
  k.team_seq = seq;
  return {p, 1000, k, friendly};
}

state::YieldKey key(std::uint32_t seq) {
  state::YieldKey k;
  k.team_seq = seq;
  return k;
}

// A side point lies level with the blocker and 2500 from it, the two radii of 1000 plus 500. For a
// blocker at x 100000 that offers 102500 and 97500: key 4 is below 5 and gets the side towards the
// middle, key 6 gets the other. A blocker off the line, at 100500, overrides the key, and 100500 -
// 2500 = 98000 is taken. A point outside the arena, such as 1000 - 2500 = -1500, yields to the
// opposite side.
TEST(UnitAvoidance, SidePoints) {
  struct Case {
    const char* name;
    Vec2 p, t0;
    std::vector<UnitBlocker> blockers;
    // Sequence number of the moving unit; the blockers carry 5 or 7, so 0 is the smaller key
    // against either.
    std::uint32_t own;
    bool flying;
    Vec2 want;
  } cases[] = {
      {"nobody", {100000, 100000}, {100000, 200000}, {}, 0, false, {100000, 200000}},
      {"behind",
       {100000, 100000},
       {100000, 200000},
       {unit_at({100000, 96000}, 5)},
       0,
       false,
       {100000, 200000}},
      {"beyond the look-ahead",
       {100000, 100000},
       {100000, 200000},
       {unit_at({100000, 110000}, 5)},
       0,
       false,
       {100000, 200000}},
      // Dead ahead: the smaller key takes the side nearer the centre line, the greater the far.
      {"dead ahead, smaller key",
       {100000, 100000},
       {100000, 200000},
       {unit_at({100000, 104000}, 5)},
       4,
       false,
       {102500, 104000}},
      {"dead ahead, greater key",
       {100000, 100000},
       {100000, 200000},
       {unit_at({100000, 104000}, 5)},
       6,
       false,
       {97500, 104000}},
      {"to the right: pass left",
       {100000, 100000},
       {100000, 200000},
       {unit_at({100500, 104000}, 5)},
       0,
       false,
       {98000, 104000}},
      {"the far side off the arena: the near one",
       {1000, 100000},
       {1000, 200000},
       {unit_at({1000, 104000}, 5)},
       6,
       false,
       {3500, 104000}},
      {"both sides in the river: straight on",
       {162000, 286000},
       {162000, 400000},
       {unit_at({162000, 290000}, 5)},
       0,
       false,
       {162000, 400000}},
      {"a flyer takes the wet side",
       {162000, 286000},
       {162000, 400000},
       {unit_at({162000, 290000}, 5)},
       0,
       true,
       {164500, 290000}},
      // The nearest wins; an enemy blocks like a friend.
      {"the nearest of two",
       {100000, 100000},
       {100000, 200000},
       {unit_at({100000, 104500}, 5, false), unit_at({100000, 104000}, 7, false)},
       0,
       false,
       {102500, 104000}},
  };
  // In the river cases the side points 159500 and 164500 at y 290000 are both water. A walker
  // therefore keeps its target, while the flyer may use them.
  for (const Case& c : cases)
    EXPECT_EQ(avoid_units(A(), c.p, c.t0, c.blockers, 5000, 1000, key(c.own), c.flying), c.want)
        << c.name;
}

TEST(UnitAvoidance, WalkAlongTheRoute) {
  const GridAStar model;
  const PathCtx ctx{A(), {}};
  // The route goes in by reference because walk_route removes reached waypoints, and the tests
  // look at what remains. Each call has its own carry, so no fraction passes from one walk to the
  // next.
  auto walk = [&](std::vector<Vec2>& route, std::int32_t speed, Team team,
                  std::vector<UnitBlocker> blockers = {}) {
    NavRequest req;
    req.speed = speed;
    req.radius = 1000;
    req.team = team;
    Vec2 carry;
    return walk_route(model, ctx, req, {100000, 100000}, route, carry, blockers, key(1));
  };
  // A reached waypoint with step left goes on to the next.
  std::vector<Vec2> route = {{100000, 101000}, {100000, 110000}};
  // The first 1000 of the step reaches the nearer waypoint, which is dropped; the other 500 goes
  // towards the second.
  EXPECT_EQ(walk(route, 1500, Team::Blue), (Vec2{0, 1500}));
  EXPECT_EQ(route, (std::vector<Vec2>{{100000, 110000}}));
  // The last waypoint stays.
  route = {{100000, 101000}};
  // The remaining 4000 of the step goes unused.
  EXPECT_EQ(walk(route, 5000, Team::Blue), (Vec2{0, 1000}));
  EXPECT_EQ(route.size(), 1u);
  // At most four waypoints a tick.
  route.clear();
  for (std::int32_t k = 1; k <= 6; ++k) route.push_back({100000, 100000 + 100 * k});
  // The step would cover all six points, 100 apart, but the cap ends the walk at the fourth, 400
  // from the start.
  EXPECT_EQ(walk(route, 10000, Team::Blue), (Vec2{0, 400}));
  EXPECT_EQ(route.size(), 2u);
  // Red walks in its own frame; the displacement comes back in the arena's.
  route = {{100000, 99000}};
  // The waypoint is in the same coordinates as the result: from y 100000 towards 99000 the
  // displacement is negative for Red as well.
  EXPECT_EQ(walk(route, 500, Team::Red), (Vec2{0, -500}));
  // Deflected by a unit, the walk ends where the step takes it.
  route = {{100000, 101000}, {100000, 110000}};
  // The unit stands on the line, 800 ahead. The exact deflection is left open: the checks want a
  // sideways part, a length within the step and both waypoints still in the route, as neither was
  // reached.
  const Vec2 moved = walk(route, 1500, Team::Blue, {unit_at({100000, 100800}, 9)});
  EXPECT_NE(moved.x, 0);
  EXPECT_LE(moved.len2(), std::int64_t{1500} * 1500);
  EXPECT_EQ(route.size(), 2u);
  route.clear();
  // With no waypoint there is nothing to head for, so the displacement is zero.
  EXPECT_EQ(walk(route, 1500, Team::Blue), (Vec2{}));
}

}  // namespace

namespace {

// Runs once per calibration value, which decides about a unit with a tunnel destination:
// Untouchable leaves it out, OrdinaryTroop counts it as a blocker. The mover itself, its target,
// flyers, buildings and distant units are left out under both.
TEST(UnitAvoidance, GatheringTheBlockers) {
  using namespace battle_test;
  for (const SpawnPathfindBody body :
       {SpawnPathfindBody::Untouchable, SpawnPathfindBody::OrdinaryTroop}) {
    Start st;
    st.calib.spawn_pathfind_body = body;
    BattleState s = st.must();
    // Returns the index into the per-unit arrays; storing a unit as a target takes its id, which
    // id_of supplies.
    auto put = [&](Vec2 p, Team team, bool flying = false, EntityKind kind = EntityKind::Troop) {
      NewEntity e;
      e.pos = p;
      e.team = team;
      e.flying = flying;
      e.kind = kind;
      e.radius = 1000;
      e.hp = 100;
      return s.ents.spawn(e).index;
    };
    const std::uint32_t me = put({100000, 200000}, Team::Red);
    const std::uint32_t friend_ = put({100000, 203000}, Team::Red);
    const std::uint32_t enemy = put({103000, 200000}, Team::Blue);
    put({100000, 197000}, Team::Blue, true);                        // another layer
    put({97000, 200000}, Team::Blue, false, EntityKind::Building);  // the models' business
    const std::uint32_t target = put({100000, 196000}, Team::Blue);
    const std::uint32_t under = put({98000, 202000}, Team::Blue);
    put({150000, 200000}, Team::Blue);  // far away
    s.ents.target[me] = s.ents.id_of(target);
    // Having a destination is what sets this unit apart from the other troops; the point (1, 1) is
    // not compared with anything below.
    s.ents.tunnel_dest[under] = Vec2{1, 1};
    // Comes after the last spawn and before gather_blockers, so that the spatial index holds all
    // units placed above.
    s.spatial.rebuild(s.ents);
    s.gather_blockers(me, 1000);
    std::vector<Vec2> seen;
    // Blockers are kept in the mover's own frame. Passing `true` converts from Red's frame back to
    // the arena's, where ents keeps its positions.
    for (const auto& b : s.scratch.blockers) seen.push_back(s.arena().from_frame(true, b.pos));
    std::vector<Vec2> want = {s.ents.pos[friend_], s.ents.pos[enemy]};
    if (body == SpawnPathfindBody::OrdinaryTroop) want.push_back(s.ents.pos[under]);
    // Sorting both lists by x and then y keeps the test independent of the order in which blockers
    // were gathered.
    std::sort(seen.begin(), seen.end(),
              [](Vec2 a, Vec2 b) { return std::pair{a.x, a.y} < std::pair{b.x, b.y}; });
    std::sort(want.begin(), want.end(),
              [](Vec2 a, Vec2 b) { return std::pair{a.x, a.y} < std::pair{b.x, b.y}; });
    EXPECT_EQ(seen, want);
    // The units stand at different places, so a position is enough to pick out friend_, the one
    // blocker that may be marked friendly.
    for (const auto& b : s.scratch.blockers)
      EXPECT_EQ(b.friendly, s.arena().from_frame(true, b.pos) == s.ents.pos[friend_]);
  }
}

}  // namespace

}  // namespace path_test
