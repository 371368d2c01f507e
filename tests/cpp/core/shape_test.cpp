#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "core/arena.hpp"
#include "core/debug.hpp"

namespace shape_test {

using namespace skirmosim;

namespace {

const Shape TILE_BOX = Shape::box({0, 0}, {18000, 18000});
const Shape DISC = Shape::circle(2000, {50000, 50000});

TEST(Shape, OverlapTestsAtTheEdges) {
  struct Case {
    const char* what;
    Shape shape;
    std::int32_t x, y, r;
    bool covers, penetrates;
    std::optional<Vec2> pushed;
  };
  const Case cases[] = {
      {"box, disc touching from outside", TILE_BOX, 19000, 9000, 1000, true, false, std::nullopt},
      {"box, disc 1 inside", TILE_BOX, 18999, 9000, 1000, true, true, Vec2{19000, 9000}},
      {"box, radius 0 at a corner", TILE_BOX, 18000, 18000, 0, true, true, std::nullopt},
      {"box, radius 0 on an edge", TILE_BOX, 9000, 0, 0, true, true, std::nullopt},
      {"box, far away", TILE_BOX, 40000, 40000, 1000, false, false, std::nullopt},
      {"box, diagonal near a corner", TILE_BOX, 18600, 18800, 1000, true, false, std::nullopt},
      {"box, diagonal overlap at a corner", TILE_BOX, 18300, 18400, 1000, true, true,
       Vec2{18600, 18800}},
      {"circles exactly r + R apart", DISC, 53000, 50000, 1000, true, false, std::nullopt},
      {"circles 1 closer", DISC, 52999, 50000, 1000, true, true, Vec2{53000, 50000}},
      {"circles, diagonal overlap", DISC, 51000, 51000, 1000, true, true, Vec2{52122, 52122}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.shape.covers_disc(c.x, c.y, c.r), c.covers) << c.what;
    EXPECT_EQ(c.shape.penetrates(c.x, c.y, c.r), c.penetrates) << c.what;
    if (c.pushed || !c.penetrates) {
      EXPECT_EQ(c.shape.push_out(c.x, c.y, c.r, false), c.pushed) << c.what;
    }
  }
}

TEST(Shape, PushOutOfTheInside) {
  struct Case {
    const char* what;
    Shape shape;
    std::int32_t x, y, r;
    bool prefer_positive;
    Vec2 want;
  };
  const Shape wide = Shape::box({0, 0}, {40000, 10000});
  const Shape tall = Shape::box({0, 0}, {10000, 40000});
  const Case cases[] = {
      {"coinciding centres, up", DISC, 50000, 50000, 1000, true, {50000, 53000}},
      {"coinciding centres, down", DISC, 50000, 50000, 1000, false, {50000, 47000}},
      {"square middle, up", TILE_BOX, 9000, 9000, 500, true, {9000, 18500}},
      {"square middle, down", TILE_BOX, 9000, 9000, 500, false, {9000, -500}},
      {"wide box middle goes vertically", wide, 20000, 5000, 500, true, {20000, 10500}},
      {"tall box middle goes sideways", tall, 5000, 20000, 500, true, {10500, 20000}},
      {"tall box middle, negative side", tall, 5000, 20000, 500, false, {-500, 20000}},
      {"nearest side wins", TILE_BOX, 1000, 9000, 500, true, {-500, 9000}},
      {"nearest top", TILE_BOX, 9000, 17000, 500, false, {9000, 18500}},
      {"centre on the edge", TILE_BOX, 18000, 9000, 300, false, {18300, 9000}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.shape.push_out(c.x, c.y, c.r, c.prefer_positive), c.want) << c.what;
}

TEST(Shape, PushOutRoundsAwayFromZero) {
  // Overlap along a slant: the components are rounded outward, so the disc ends on or just
  // outside the contact distance.
  for (std::int32_t dx = -900; dx <= 900; dx += 37) {
    for (std::int32_t dy = -900; dy <= 900; dy += 41) {
      const std::int32_t x = 50000 + dx, y = 50000 + dy;
      const std::optional<Vec2> p = DISC.push_out(x, y, 1000, true);
      ASSERT_TRUE(p) << dx << "," << dy;
      ASSERT_FALSE(DISC.penetrates(p->x, p->y, 1000)) << dx << "," << dy;
    }
  }
}

TEST(Shape, SegmentHits) {
  const Shape box = Shape::box({10000, 10000}, {20000, 20000});
  struct Case {
    const char* what;
    Shape shape;
    std::int32_t x0, y0, x1, y1, r;
    bool want;
  };
  const Case cases[] = {
      {"straight through", box, 0, 15000, 30000, 15000, 0, true},
      {"passes above", box, 0, 21001, 30000, 21001, 1000, false},
      {"grazes the grown top edge", box, 0, 21000, 30000, 21000, 1000, true},
      {"grazes the grown corner exactly", box, 0, 12000, 12000, 0, 1000, false},
      {"touches only the grown corner point", box, 8000, 20000, 10000, 22000, 1000, true},
      {"passes just outside the corner", box, 8000, 20002, 10000, 22002, 1000, false},
      {"ends on the grown boundary", box, 0, 15000, 9000, 15000, 1000, true},
      {"ends short of it", box, 0, 15000, 8999, 15000, 1000, false},
      {"reversed direction", box, 30000, 15000, 21000, 15000, 1000, true},
      {"zero length inside", box, 15000, 15000, 15000, 15000, 0, true},
      {"zero length on the grown edge", box, 9000, 15000, 9000, 15000, 1000, true},
      {"zero length outside", box, 8999, 15000, 8999, 15000, 1000, false},
      {"vertical outside in x", box, 5000, 0, 5000, 30000, 1000, false},
      {"circle, passes at exactly R", DISC, 0, 53000, 100000, 53000, 1000, true},
      {"circle, passes at R + 1", DISC, 0, 53001, 100000, 53001, 1000, false},
      {"circle, behind the start", DISC, 53000, 50000, 90000, 50000, 1000, true},
      {"circle, behind the start, out", DISC, 53001, 50000, 90000, 50000, 1000, false},
      {"circle, past the end", DISC, 0, 50000, 47000, 50000, 1000, true},
      {"circle, short of it", DISC, 0, 50000, 46999, 50000, 1000, false},
      {"circle, zero length", DISC, 50000, 52999, 50000, 52999, 1000, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.shape.segment_hits(c.x0, c.y0, c.x1, c.y1, c.r), c.want) << c.what;
}

TEST(Shape, BoundRadiusAndRotation) {
  EXPECT_EQ(DISC.bound_radius(), 2000);
  EXPECT_EQ(Shape::box({0, 0}, {36000, 36000}).bound_radius(), 25458);
  EXPECT_EQ(Shape::box({7, 7}, {7, 7}).bound_radius(), 2);

  const std::int32_t w = 324000, h = 576000;
  const Shape b = Shape::box({10, 20}, {300, 4000});
  EXPECT_EQ(b.rotated(w, h), Shape::box({w - 300, h - 4000}, {w - 10, h - 20}));
  EXPECT_EQ(b.rotated(w, h).rotated(w, h), b);
  EXPECT_EQ(DISC.rotated(w, h), Shape::circle(2000, {w - 50000, h - 50000}));
  EXPECT_EQ(DISC.rotated(w, h).rotated(w, h), DISC);
  EXPECT_THROW(Shape::box({std::numeric_limits<std::int32_t>::min(), 0}, {0, 0}).rotated(1, 0),
               Fault);
}

TEST(Shape, DebugText) {
  EXPECT_EQ(debug::debug_string(DISC),
            "Circle { radius: 2000, centre: Vec2 { x: 50000, y: 50000 } }");
  EXPECT_EQ(debug::debug_string(TILE_BOX),
            "Box { min: Vec2 { x: 0, y: 0 }, max: Vec2 { x: 18000, y: 18000 } }");
}

}  // namespace

}  // namespace shape_test
