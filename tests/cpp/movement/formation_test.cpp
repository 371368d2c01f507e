#include <gtest/gtest.h>

#include "../battle_support.hpp"
#include "movement/formation_geometry.hpp"

namespace formation_test {

namespace {

using namespace battle_test;

TEST(Formation, SineFoldsEveryQuadrant) {
  struct Case {
    std::int64_t deg;
    std::int32_t q10;
  };
  const Case cases[] = {{0, 0},      {30, 512},    {90, 1024},   {150, 512}, {180, 0},
                        {210, -512}, {270, -1024}, {-90, -1024}, {450, 1024}};
  for (const Case& c : cases) EXPECT_EQ(formation::sin_deg(c.deg), c.q10) << c.deg;
}

TEST(Formation, RingOffsetAndRoundedDegree) {
  EXPECT_EQ(formation::ring_offset_native(1000, 0), (Vec2{990, 0}));
  EXPECT_EQ(formation::ring_offset_native(1000, 90), (Vec2{0, 990}));
  EXPECT_EQ(formation::rounded_degree(1, 1), 45);
  EXPECT_EQ(formation::rounded_degree(-1, 0), 180);
  EXPECT_EQ(formation::rounded_degree(0, 0), 0);
  EXPECT_EQ(formation::rounded_degree(0, -256), 270);
}

// The whole-degree direction against a scan of all 360 degrees, the lowest winning a tie.
TEST(Formation, RoundedDegreeMatchesTheFullScan) {
  const auto full = [](std::int32_t vx, std::int32_t vy) {
    std::int32_t best = 0;
    fixed::i128 best_p = 0;
    for (std::int32_t a = 0; a < 360; ++a) {
      const fixed::i128 p = fixed::i128{formation::sin_deg_q30(a + 90)} * vx +
                            fixed::i128{formation::sin_deg_q30(a)} * vy;
      if (a == 0 || p > best_p) best = a, best_p = p;
    }
    return best;
  };
  std::vector<Vec2> vs = {{1, 0},
                          {0, 1},
                          {-1, 0},
                          {0, -1},
                          {1, -1},
                          {-1, -1},
                          {1000, 17},
                          {1000, -17},
                          {256, 0},
                          {0, 256},
                          {2147483647, 1},
                          {-2147483647 - 1, 0},
                          {1, -2147483647 - 1},
                          {-2147483647 - 1, -2147483647 - 1}};
  std::uint64_t s = 12345;
  const auto next = [&s] {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return s >> 33;
  };
  for (int k = 0; k < 20000; ++k) {
    // Magnitudes from a few units (where the table's rounding weighs most) to the full range.
    const int bits = 1 + static_cast<int>(next() % 31);
    const auto m = static_cast<std::int64_t>(1) << bits;
    const auto c = [&] {
      return static_cast<std::int32_t>(static_cast<std::int64_t>(next() % (2 * m)) - m);
    };
    vs.push_back({c(), c()});
  }
  // Whole degrees, and the bisectors between neighbours (near ties), at two magnitudes.
  const auto q = [](std::int32_t a) { return formation::sin_deg_q30(a); };
  for (std::int32_t a = 0; a < 360; ++a)
    for (const int shift : {1, 20}) {
      vs.push_back({static_cast<std::int32_t>(q(a + 90) >> shift),
                    static_cast<std::int32_t>(q(a) >> shift)});
      vs.push_back({static_cast<std::int32_t>((q(a + 90) + q(a + 91)) >> shift),
                    static_cast<std::int32_t>((q(a) + q(a + 1)) >> shift)});
    }
  // Normal to the chord between two neighbouring degrees: the two tie exactly.
  for (std::int32_t a = 0; a < 360; ++a)
    vs.push_back({static_cast<std::int32_t>(q(a + 1) - q(a)),
                  static_cast<std::int32_t>(q(a + 90) - q(a + 91))});
  EXPECT_EQ(formation::rounded_degree(static_cast<std::int32_t>(q(1) - q(0)),
                                      static_cast<std::int32_t>(q(90) - q(91))),
            0);
  for (const Vec2& v : vs)
    ASSERT_EQ(formation::rounded_degree(v.x, v.y), full(v.x, v.y)) << v.x << "," << v.y;
}

TEST(Formation, GridOfFiveAndRedMirror) {
  BattleState s = Start().must();
  const auto blue = s.formation_grid(Team::Blue, 5, 500, false, 100000, 100000);
  const std::vector<Vec2> want = {
      {99000, 100500}, {100000, 100500}, {101000, 100500}, {99500, 99500}, {100500, 99500}};
  EXPECT_EQ(blue, want);
  const auto red = s.formation_grid(Team::Red, 5, 500, false, 100000, 100000);
  for (std::size_t i = 0; i < 5; ++i)
    EXPECT_EQ(red[i], (Vec2{200000 - want[i].x, 200000 - want[i].y}));
  EXPECT_EQ(s.formation_grid(Team::Blue, 1, 500, false, 7, 8), (std::vector<Vec2>{Vec2{7, 8}}));
}

TEST(Formation, GridPointsOnWaterFallBackOrMoveToGround) {
  BattleState s = Start().must();
  const Arena& a = s.config.arena;
  Vec2 river;
  const auto wet = [&](std::int32_t x, std::int32_t y) {
    return (a.touching_bits(Vec2{x, y}) & a.bit_water) != 0;
  };
  for (std::int32_t x = 40500; x < a.width - 40500; x += 9000) {
    const std::int32_t y = a.water_y_min + 6000;
    if (wet(x - 12000, y) && wet(x + 12000, y)) {
      river = Vec2{x, y};
      break;
    }
  }
  ASSERT_NE(river.x, 0);
  const Vec2 centre{river.x, a.water_y_min - 6000};
  const auto grid = s.formation_grid(Team::Blue, 4, 12000, false, centre.x, centre.y);
  EXPECT_EQ(grid[0], centre);  // the forward row reaches the river: back to the centre
  EXPECT_EQ(grid[1], centre);
  EXPECT_EQ(grid[2], (Vec2{centre.x - 12000, centre.y - 12000}));
  const auto flying = s.formation_points(Team::Blue, 1, 0, true, river.x, river.y);
  EXPECT_EQ(flying[0], river);
  const auto ground = s.formation_points(Team::Blue, 1, 0, false, river.x, river.y);
  EXPECT_FALSE(a.touching_bits(ground[0]) & a.bit_water);
}

TEST(Formation, MemberOffsetsOfSmallRings) {
  // Two members side by side, three in a triangle, the seventh in the centre.
  const formation::MemberLayout two{2, 0, 500, 0, 0, 0, true};
  const Vec2 a = formation::member_offset(two, 0);
  const Vec2 b = formation::member_offset(two, 1);
  EXPECT_EQ(a.x, -b.x);
  EXPECT_EQ(a.y, -b.y);
  EXPECT_NE(a, b);
  const formation::MemberLayout seven{7, 0, 500, 0, 0, 2, true};
  EXPECT_EQ(formation::member_offset(seven, 0), (Vec2{0, 0}));
  const formation::MemberLayout one{1, 0, 500, 0, 0, 0, false};
  EXPECT_EQ(formation::member_offset(one, 0), (Vec2{0, 0}));
}

TEST(Formation, OneFlyingMemberStandsAtTheTap) {
  const Catalogue& c = catalogue();
  BattleState s = Start().must();
  const auto m = s.formation_members_with(Team::Blue, c.minion, 1, 123457, 200001);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].pos, (Vec2{123457, 200001}));
  EXPECT_FALSE(m[0].summon_x.has_value());
}

TEST(Formation, OneGroundMemberIsNudgedInNativeUnits) {
  const Catalogue& c = catalogue();
  BattleState s = Start().must();
  const Arena& a = s.config.arena;
  // Tapped on the world-left half: one native unit toward own-frame -x for Blue.
  const auto blue = s.formation_members_with(Team::Blue, c.knight, 1, 100009, 150017);
  EXPECT_EQ(blue[0].pos, (Vec2{(100009 / 18 - 1) * 18, 150017 / 18 * 18}));
  const Vec2 tap{a.width - 100009, a.height - 150017};
  const auto red = s.formation_members_with(Team::Red, c.knight, 1, tap.x, tap.y);
  // Red: +1 along own-frame x (tapped on the world-right half: no x nudge), +1 along own y.
  const Vec2 own = a.from_frame(true, tap);
  const Vec2 want = a.from_frame(true, Vec2{own.x / 18 * 18, (own.y / 18 + 1) * 18});
  EXPECT_EQ(red[0].pos, want);
}

TEST(Formation, MultiUnitCardsLayOutEveryMember) {
  const Catalogue& c = catalogue();
  BattleState s = Start().must();
  const Vec2 tap = own_half(Team::Blue);
  for (std::uint16_t card : {c.archers, c.barbs, c.goblins}) {
    const auto m = s.formation_members_with(Team::Blue, card, 1, tap.x, tap.y);
    ASSERT_EQ(m.size(), static_cast<std::size_t>(s.row(card).count));
    for (std::size_t i = 0; i < m.size(); ++i) {
      EXPECT_EQ(m[i].card, card);
      EXPECT_EQ(m[i].source, card);
      EXPECT_EQ(m[i].summon_x, tap.x);
      for (std::size_t j = 0; j < i; ++j) EXPECT_NE(m[i].pos, m[j].pos);
      EXPECT_LT(m[i].pos.dist2(tap), std::int64_t{30000} * 30000);
    }
    // Red's formation is Blue's turned half a turn about the arena centre, up to the nudge.
    const Arena& a = s.config.arena;
    const auto r = s.formation_members_with(Team::Red, card, 1, a.width - tap.x, a.height - tap.y);
    ASSERT_EQ(r.size(), m.size());
  }
}

TEST(Formation, StaggerOfATroopCardAndOfABuilding) {
  const Catalogue& c = catalogue();
  BattleState s = Start().must();
  const Vec2 tap = own_half(Team::Blue);
  const auto g = s.formation_members_with(Team::Blue, c.goblins, 1, tap.x, tap.y);
  EXPECT_FALSE(g[0].deploy_ms.has_value());
  EXPECT_EQ(g[0].stagger_ms, 0);
  EXPECT_EQ(g[1].deploy_ms, 1500);
  EXPECT_EQ(g[2].deploy_ms, 2000);
  EXPECT_EQ(g[2].stagger_ms, 1000);
  Start st;
  st.calib.formation_deploy_stagger = DeployStagger::None;
  const auto n = st.must().formation_members_with(Team::Blue, c.goblins, 1, tap.x, tap.y);
  for (const auto& m : n) EXPECT_FALSE(m.deploy_ms.has_value());
}

TEST(Formation, EngineGridLayout) {
  const Catalogue& c = catalogue();
  Start st;
  st.calib.formation_layout = FormationLayout::EngineGrid;
  BattleState s = st.must();
  const auto m = s.formation_members_with(Team::Blue, c.barbs, 1, 100000, 100000);
  EXPECT_EQ(m.size(), 5u);
  EXPECT_EQ(m[0].pos, (Vec2{100000 - 18000, 100000 + 9000}));
}

TEST(Formation, NearestLaneOfEachSide) {
  const Arena a = Arena::shipped();
  EXPECT_EQ(formation::nearest_lane(a, 20000, 100000), a.bit_lane_left);
  EXPECT_EQ(formation::nearest_lane(a, a.width - 20000, 100000), a.bit_lane_right);
  EXPECT_EQ(creation_lane(a, true, 20000, 100000), a.bit_lane_left);
}

// The answers of an arena's cells are kept between calls: an arena changed in place, or another
// arena asked about in between, must get its own answers.
TEST(Formation, NearestLaneFollowsTheArenaItIsAsked) {
  // Five columns by three rows of 1000-subtile cells: Left at (0, 1), Right at (4, 1).
  Arena a;
  a.cols = 5;
  a.rows = 3;
  a.cell = 1000;
  a.bit_lane_left = 1;
  a.bit_lane_right = 2;
  a.cells.assign(15, 0);
  a.cells[5] = 1;
  a.cells[9] = 2;
  Arena both = a;  // and a middle cell (2, 1) carrying both lanes
  both.cells[7] = 3;
  struct Case {
    std::int32_t x, y;
    std::uint8_t lane, in_both, after_edit;  // after_edit: Left's cell gone from `a`
  };
  const Case lanes[] = {
      {500, 1500, 1, 1, 2},    // on Left's cell
      {4500, 1500, 2, 2, 2},   // on Right's cell
      {1500, 500, 1, 1, 2},    // as near Left as the middle: the lower column wins
      {2999, 1999, 1, 3, 2},   // the middle cell, as near Left as Right
      {2500, 2500, 1, 3, 2},   // below the middle
      {3000, 1000, 2, 3, 2},   // a cell corner: the cell to its right and below, by Right
      {-7000, 1500, 1, 1, 2},  // off the grid to the left
      {9000, -4000, 2, 2, 2},  // off the grid, up and to the right
  };
  for (const Case& c : lanes) {
    EXPECT_EQ(formation::nearest_lane(a, c.x, c.y), c.lane) << c.x << ", " << c.y;
    EXPECT_EQ(formation::nearest_lane(both, c.x, c.y), c.in_both) << c.x << ", " << c.y;
    EXPECT_EQ(formation::nearest_lane(a, c.x, c.y), c.lane) << c.x << ", " << c.y;
  }
  a.cells[5] = 0;
  for (const Case& c : lanes)
    EXPECT_EQ(formation::nearest_lane(a, c.x, c.y), c.after_edit) << c.x << ", " << c.y;
  a.cells[9] = 0;
  EXPECT_EQ(formation::nearest_lane(a, 4500, 1500), 0);  // no lane left anywhere
}

// The lane cell nearest by squared cell distance, the first of equals column by column.
std::uint8_t every_cell_nearest(const Arena& a, std::int32_t rc, std::int32_t rr) {
  const std::uint8_t lanes = a.bit_lane_left | a.bit_lane_right;
  std::int64_t best = -1;
  std::uint8_t out = 0;
  for (std::int32_t c = 0; c < a.cols; ++c)
    for (std::int32_t r = 0; r < a.rows; ++r)
      if (const std::uint8_t bits = a.cells[r * a.cols + c] & lanes) {
        const std::int64_t d = std::int64_t{c - rc} * (c - rc) + std::int64_t{r - rr} * (r - rr);
        if (best < 0 || d < best) {
          best = d;
          out = bits;
        }
      }
  return out;
}

// Every cell of the shipped arena and of sparse random ones, whose lanes lie in ties, and points
// off the grid all round, against every cell weighed in turn.
TEST(Formation, NearestLaneIsTheNearestOfEveryLaneCell) {
  std::vector<Arena> arenas{Arena::shipped()};
  std::uint64_t seed = 12345;
  const auto next = [&] {
    return (seed = seed * 6364136223846793005ull + 1442695040888963407ull) >> 33;
  };
  for (int k = 0; k < 6; ++k) {
    Arena a = Arena::shipped();
    const std::uint8_t kinds[] = {a.bit_lane_left, a.bit_lane_right,
                                  static_cast<std::uint8_t>(a.bit_lane_left | a.bit_lane_right),
                                  a.bit_water};
    for (std::uint8_t& cell : a.cells) cell = next() % 40 == 0 ? kinds[next() % 4] : 0;
    arenas.push_back(a);
  }
  for (const Arena& a : arenas)
    for (std::int32_t rr = -3; rr < a.rows + 3; ++rr)
      for (std::int32_t rc = -3; rc < a.cols + 3; ++rc) {
        const std::int32_t x = rc * a.cell + a.cell / 2, y = rr * a.cell + a.cell / 2;
        ASSERT_EQ(formation::nearest_lane(a, x, y), every_cell_nearest(a, rc, rr))
            << &a - arenas.data() << ": " << rc << ", " << rr;
      }
}

}  // namespace

}  // namespace formation_test
