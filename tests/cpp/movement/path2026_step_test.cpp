#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "../arena_support.hpp"
#include "core/fault.hpp"
#include "ledger/laws.hpp"
#include "movement/path2026.hpp"

namespace path2026_step_test {

namespace {

using namespace skirmosim;
using path2026::arrived;
using path2026::norm256;
using path2026::step_delta;
using state::WaypointArriveRule;

using arena_test::A;
using arena_test::centre;

TEST(Path2026Step, TriggerGoalCell) {
  struct Case {
    const char* name;
    Vec2 from, to;
    std::int32_t target_radius, reach;
    std::pair<std::int32_t, std::int32_t> cell;
  } cases[] = {
      {"no reach: the walk ends on the goal's row", centre(5, 10), centre(20, 40), 0, 0, {20, 40}},
      {"the column is pulled into the goal's span",
       centre(5, 10),
       centre(20, 40),
       27000,
       30000,
       {17, 39}},
      {"walking down toward a goal below", centre(5, 50), centre(20, 40), 27000, 30000, {17, 41}},
      // Nearer the goal's middle column, an earlier row is already within reach.
      {"a column inside the span stays", centre(21, 10), centre(20, 40), 27000, 30000, {21, 37}},
      {"already in reach: the unit's own row", centre(20, 39), centre(20, 40), 0, 9000, {20, 39}},
      {"a goal off every centre stops on its row", centre(3, 3), {1, 200000}, 0, 0, {0, 22}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(path2026::trigger_goal_cell(A(), c.from, c.to, c.target_radius, c.reach), c.cell)
        << c.name;
  EXPECT_THROW(path2026::trigger_goal_cell(Arena{}, {}, {}, 0, 0), Fault);
}

TEST(Path2026Step, HeadingsAndSteps) {
  struct Norm {
    Vec2 d, heading;
  } norms[] = {
      {{0, 0}, {0, 0}},            // no direction
      {{17, -17}, {0, 0}},         // under one native unit on both axes
      {{18, 0}, {256, 0}},         // a length of 1 divides by 1
      {{54, 72}, {153, 204}},      // (3, 4) native
      {{36, 18}, {256, 128}},      // floor of the root of 5 is 2
      {{-54, -72}, {-153, -204}},  // truncated toward zero
      {{-54 - 17, 0}, {-256, 0}},  // -71 / 18 is -3 native
  };
  for (const Norm& n : norms) EXPECT_EQ(norm256(n.d.x, n.d.y), n.heading) << n.d.x << "," << n.d.y;

  struct Step {
    std::int32_t speed;
    Vec2 heading, delta;
  } steps[] = {
      {900, {153, 204}, {522, 702}},      // 50 native: 29 and 39 native a tick
      {900, {-153, -204}, {-522, -702}},  // truncated toward zero
      {917, {256, 0}, {900, 0}},          // the speed is truncated to native first
      {17, {256, 256}, {0, 0}},
  };
  for (const Step& s : steps) EXPECT_EQ(step_delta(s.speed, s.heading), s.delta) << s.speed;
}

TEST(Path2026Step, StompCycleOfTheClockAndOfTheTickCounter) {
  // Walk 600 ms, pause 300 ms, 50 ms a tick: 13 walking ticks and 5 paused ones, over and over.
  std::int32_t clock = 0;
  std::string by_clock, by_counter, clocks;
  for (std::uint32_t k = 0; k < 36; ++k) {
    const path2026::Stomp s = path2026::stomp_clock_step(clock, 50, 600, 300);
    clock = s.clock;
    by_clock += s.paused ? 'p' : 'w';
    by_counter += path2026::stomp_paused(50, 600, 300, k) ? 'p' : 'w';
    if (k == 11 || k == 12 || k == 16 || k == 17) clocks += std::to_string(clock) + " ";
  }
  const std::string cycle = std::string(12, 'w') + std::string(5, 'p') + "w";
  EXPECT_EQ(by_clock.substr(0, 18), cycle);
  EXPECT_EQ(by_clock.substr(18, 18), cycle);
  EXPECT_EQ(by_counter, by_clock);
  EXPECT_EQ(clocks, "600 650 850 0 ");

  // No cycle without a stop time; a cycle of no length cannot be told by the counter.
  EXPECT_EQ(path2026::stomp_clock_step(70, 50, 0, 300).clock, 70);
  EXPECT_FALSE(path2026::stomp_clock_step(70, 50, 0, 300).paused);
  EXPECT_FALSE(path2026::stomp_paused(50, 0, 300, 5));
  EXPECT_THROW(path2026::stomp_paused(50, 5, -5, 0), Fault);
  EXPECT_THROW(path2026::stomp_clock_step(std::numeric_limits<std::int32_t>::max(), 1, 5, 5),
               Fault);
}

TEST(Path2026Step, Arrived) {
  const auto projection = WaypointArriveRule::SegmentProjection;
  const auto euclid = WaypointArriveRule::EuclidPostMove;
  struct Case {
    const char* name;
    WaypointArriveRule rule;
    std::int32_t radius;
    Vec2 waypoint, at, seg_dir;
    bool arrived;
  } cases[] = {
      // 1000 native short along the segment and 1000 beside it: 1414 in a straight line.
      {"beside the waypoint, along the segment",
       projection,
       18000,
       {0, 18000},
       {18000, 0},
       {0, 256},
       true},
      {"beside the waypoint, in a straight line",
       euclid,
       18000,
       {0, 18000},
       {18000, 0},
       {0, 256},
       false},
      {"no frozen heading measures straight",
       projection,
       18000,
       {0, 18000},
       {18000, 0},
       {0, 0},
       false},
      {"one native unit too far along", projection, 18000, {0, 18018}, {0, 0}, {0, 256}, false},
      {"walked past it", projection, 18000, {0, 0}, {0, 9000}, {0, 256}, true},
      {"straight, on the radius", euclid, 18000, {18000, 0}, {0, 0}, {256, 0}, true},
      // -255 / 256 is floored to -1, which a truncation would make 0.
      {"the projection is floored", projection, -18, {0, 0}, {18, 0}, {255, 0}, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(arrived(c.rule, c.radius, c.waypoint, c.at, c.seg_dir), c.arrived) << c.name;
}

}  // namespace

}  // namespace path2026_step_test
