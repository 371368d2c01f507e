#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "core/entity.hpp"
#include "core/lib.hpp"

namespace spatial_test {

using namespace skirmosim;

namespace {

constexpr std::int32_t W = 324000, H = 576000, CELL = 18000;

struct Board {
  Entities e;
  SpatialHash hash{W, H, CELL};
  std::vector<std::uint32_t> out;

  std::uint32_t add(Vec2 p, std::int32_t radius = 500) {
    NewEntity n;
    n.pos = p;
    n.radius = radius;
    return e.spawn(n).index;
  }
  std::vector<std::uint32_t> query(Vec2 c, std::int32_t r) {
    hash.neighbours_within(e.pos, c.x, c.y, r, out);
    return out;
  }
};

TEST(SpatialHash, Sizes) {
  const SpatialHash h(W, H, CELL);
  EXPECT_EQ(h.cols, 19);
  EXPECT_EQ(h.rows, 33);
  EXPECT_EQ(h.starts.size(), 628u);
  for (std::int32_t c : {0, -5}) {
    const SpatialHash t(100, 50, c);
    EXPECT_EQ(t.cell, 1);
    EXPECT_EQ(t.cols, 101);
    EXPECT_EQ(t.rows, 51);
  }
  EXPECT_THROW(SpatialHash(std::numeric_limits<std::int32_t>::max(), 10, 1), Fault);
  EXPECT_THROW(SpatialHash(300000, 300000, 1), Fault);  // cols * rows overflows
  // A cell at the top of the range: one bucket and the border, counted without overflow.
  const SpatialHash wide(W, H, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(wide.cols, 2);
  EXPECT_EQ(wide.rows, 2);
}

TEST(SpatialHash, BucketOf) {
  const SpatialHash h(W, H, CELL);
  struct Case {
    std::int32_t x, y;
    std::uint32_t want;
  };
  const Case cases[] = {
      {-1, -1, 0},
      {0, 0, 0},
      {17999, 0, 0},
      {18000, 0, 1},
      {0, 18000, 19},
      {324000, 576000, 626},
      {1000000, 2000000, 626},
      {std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max(), 626},
      {std::numeric_limits<std::int32_t>::min(), 576000, 608},
  };
  for (const Case& c : cases) EXPECT_EQ(h.bucket_of(c.x, c.y), c.want) << c.x << "," << c.y;
}

TEST(SpatialHash, RangeOfClampsFloorBuckets) {
  const SpatialHash h(W, H, CELL);
  constexpr std::int32_t MAX = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t MIN = std::numeric_limits<std::int32_t>::min();
  struct Case {
    std::int32_t x, y, r;
    std::int32_t col_lo, col_hi, row_lo, row_hi;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 0, 0, 0},
      {18000, 36000, 1, 0, 1, 1, 2},       // one short of a line and one past it
      {-1, -1, 0, 0, 0, 0, 0},             // below 0 floors to -1, clamped
      {-20000, 5000, 1000, 0, 0, 0, 0},    // wholly below the grid on x
      {1000000, 100000, 0, 18, 18, 5, 5},  // past the last column
      {50000, 50000, -100, 2, 2, 2, 2},    // a negative reach turns the box inside out
      {MAX, MIN, MAX, 0, 18, 0, 0},        // each edge saturates at the 32-bit limits
      {MIN, MAX, MAX, 0, 0, 0, 32},
  };
  for (const Case& c : cases) {
    const SpatialHash::Range q = h.range_of(c.x, c.y, c.r);
    EXPECT_EQ(q.col_lo, c.col_lo) << c.x << "," << c.y << "," << c.r;
    EXPECT_EQ(q.col_hi, c.col_hi) << c.x << "," << c.y << "," << c.r;
    EXPECT_EQ(q.row_lo, c.row_lo) << c.x << "," << c.y << "," << c.r;
    EXPECT_EQ(q.row_hi, c.row_hi) << c.x << "," << c.y << "," << c.r;
  }
  // A grid out to the 32-bit limit with a cell that does not divide it: a saturated edge falls in
  // the last bucket below the limit, not in the spare column past the far edge.
  const SpatialHash wide(MAX - 5, 100, 1 << 20);
  ASSERT_EQ(wide.cols, 2049);
  EXPECT_EQ(wide.range_of(MAX, 0, MAX).col_hi, 2047);
  EXPECT_EQ(wide.range_of(MAX - 5, 0, 0).col_hi, 2047);
  EXPECT_EQ(wide.range_of(0, 50, 1 << 20).col_hi, 1);
}

TEST(SpatialHash, RadiusEdges) {
  Board b;
  const std::uint32_t a = b.add({50000, 50000});
  const std::uint32_t c = b.add({50000 + 3000, 50000 + 4000});  // 5000 away
  b.add({51000, 50000});
  b.hash.rebuild(b.e);
  EXPECT_EQ(b.query({50000, 50000}, 0), (std::vector<std::uint32_t>{a}));
  EXPECT_EQ(b.query({50000, 50000}, -7), (std::vector<std::uint32_t>{a}));
  EXPECT_EQ(b.query({50000, 50000}, 5000), (std::vector<std::uint32_t>{0, 1, 2}));
  EXPECT_EQ(b.query({50000, 50000}, 4999), (std::vector<std::uint32_t>{0, 2}));
  EXPECT_EQ(b.query({50000 + 3000, 50000 + 4000}, 0), (std::vector<std::uint32_t>{c}));
  EXPECT_TRUE(b.query({0, 0}, 1000).empty());
}

TEST(SpatialHash, BorderBucketsAndClampedRanges) {
  Board b;
  b.add({0, 0});
  b.add({W, H});
  b.add({-40000, -40000});  // off the grid: filed in bucket 0
  b.add({W + 90000, H});    // off the grid: the corner bucket
  b.hash.rebuild(b.e);
  EXPECT_EQ(b.query({-1000, -1000}, 2000), (std::vector<std::uint32_t>{0}));
  EXPECT_EQ(b.query({-40000, -40000}, 10), (std::vector<std::uint32_t>{2}));
  EXPECT_EQ(b.query({W, H}, 100000), (std::vector<std::uint32_t>{1, 3}));
  // A query far outside still reaches the border buckets and tests true distances.
  EXPECT_EQ(b.query({std::numeric_limits<std::int32_t>::max() - 5, H}, 1000),
            std::vector<std::uint32_t>{});
  EXPECT_EQ(b.query({0, 0}, std::numeric_limits<std::int32_t>::max()),
            (std::vector<std::uint32_t>{0, 1, 2, 3}));
}

TEST(SpatialHash, StaleUntilRebuild) {
  Board b;
  const std::uint32_t i = b.add({100000, 100000});
  b.hash.rebuild(b.e);
  b.e.pos[i] = {107000, 100000};  // moved within its bucket: still found
  EXPECT_EQ(b.query({107000, 100000}, 10), (std::vector<std::uint32_t>{i}));
  b.e.pos[i] = {109000, 100000};  // one bucket over: found only by a range that spans the old one
  EXPECT_TRUE(b.query({109000, 100000}, 10).empty());
  EXPECT_EQ(b.query({109000, 100000}, 1001), (std::vector<std::uint32_t>{i}));
  b.e.pos[i] = {200000, 300000};  // far away: missed until the next rebuild
  EXPECT_TRUE(b.query({200000, 300000}, 10).empty());
  b.hash.rebuild(b.e);
  EXPECT_EQ(b.query({200000, 300000}, 10), (std::vector<std::uint32_t>{i}));
  // An entity created after the rebuild is not found; one that died still is.
  b.add({200000, 300000});
  EXPECT_EQ(b.query({200000, 300000}, 10), (std::vector<std::uint32_t>{i}));
  b.hash.rebuild(b.e);
  b.e.despawn(b.e.id_of(i));
  EXPECT_EQ(b.query({200000, 300000}, 10), (std::vector<std::uint32_t>{0, 1}));
  b.hash.rebuild(b.e);
  EXPECT_EQ(b.query({200000, 300000}, 10), (std::vector<std::uint32_t>{1}));
}

TEST(SpatialHash, MaxRadiusOfLiveEntities) {
  Board b;
  b.hash.rebuild(b.e);
  EXPECT_EQ(b.hash.max_radius, 0);
  b.add({1, 1}, 700);
  const std::uint32_t big = b.add({2, 2}, 9000);
  b.add({3, 3}, -50);
  b.hash.rebuild(b.e);
  EXPECT_EQ(b.hash.max_radius, 9000);
  b.e.despawn(b.e.id_of(big));
  b.hash.rebuild(b.e);
  EXPECT_EQ(b.hash.max_radius, 700);
}

// Troops and the rest are told apart at a rebuild: per side the rows that are not troops,
// ascending, and the least and largest troop radius, of live rows only.
TEST(SpatialHash, StructuresAndTroopRadii) {
  using Rows = std::vector<std::uint32_t>;
  Board b;
  b.hash.rebuild(b.e);
  EXPECT_TRUE(b.hash.structures[0].empty());
  EXPECT_TRUE(b.hash.structures[1].empty());
  EXPECT_EQ(b.hash.troop_min_radius, 0);
  EXPECT_EQ(b.hash.troop_max_radius, 0);
  const std::uint32_t small = b.add({1, 1}, 500);
  const std::uint32_t tower = b.add({40000, 40000}, 21000);
  const std::uint32_t wide = b.add({3, 3}, 700);
  const std::uint32_t building = b.add({90000, 90000}, 9000);
  const std::uint32_t red_tower = b.add({200000, 500000}, 16200);
  b.e.kind[tower] = EntityKind::PrincessTower;
  b.e.kind[building] = EntityKind::Building;
  b.e.kind[red_tower] = EntityKind::KingTower;
  b.e.team[red_tower] = Team::Red;
  b.hash.rebuild(b.e);
  EXPECT_EQ(b.hash.structures[0], (Rows{tower, building}));
  EXPECT_EQ(b.hash.structures[1], (Rows{red_tower}));
  EXPECT_EQ(b.hash.troop_min_radius, 500);
  EXPECT_EQ(b.hash.troop_max_radius, 700);
  EXPECT_EQ(b.hash.max_radius, 21000);
  EXPECT_TRUE(b.hash.filed_troop(small));
  EXPECT_FALSE(b.hash.filed_troop(tower));
  EXPECT_FALSE(b.hash.filed_troop(99)) << "a row past the table";
  b.e.despawn(b.e.id_of(small));
  b.e.despawn(b.e.id_of(tower));
  b.hash.rebuild(b.e);
  EXPECT_EQ(b.hash.structures[0], (Rows{building}));
  EXPECT_EQ(b.hash.structures[1], (Rows{red_tower}));
  EXPECT_EQ(b.hash.troop_min_radius, 700);
  EXPECT_EQ(b.hash.troop_max_radius, 700);
  EXPECT_FALSE(b.hash.filed_troop(small)) << "dead";
  EXPECT_TRUE(b.hash.filed_troop(wide));
}

// The live troops of each side as of the last rebuild, and the larger count: buildings and towers,
// the dead and rows that changed side are counted where they now stand.
TEST(SpatialHash, TroopsPerSide) {
  using Count = std::array<std::uint32_t, 2>;
  Board b;
  b.hash.rebuild(b.e);
  EXPECT_EQ(b.hash.troops, (Count{0, 0}));
  EXPECT_EQ(b.hash.troops_most, 0u);
  std::vector<std::uint32_t> red;
  for (std::int32_t k = 0; k < 5; ++k) {
    red.push_back(b.add({1000 + 20000 * k, 300000}));
    b.e.team[red.back()] = Team::Red;
  }
  const std::uint32_t blue = b.add({5000, 5000});
  const std::uint32_t tower = b.add({40000, 40000}, 21000);
  b.e.kind[tower] = EntityKind::PrincessTower;
  const std::uint32_t building = b.add({90000, 90000}, 9000);
  b.e.kind[building] = EntityKind::Building;
  b.e.team[building] = Team::Red;
  b.hash.rebuild(b.e);
  EXPECT_EQ(b.hash.troops, (Count{1, 5}));
  EXPECT_EQ(b.hash.troops_most, 5u);
  b.e.despawn(b.e.id_of(red[0]));
  b.e.despawn(b.e.id_of(red[1]));
  b.e.team[red[2]] = Team::Blue;
  b.hash.rebuild(b.e);
  EXPECT_EQ(b.hash.troops, (Count{2, 2}));
  EXPECT_EQ(b.hash.troops_most, 2u);
  b.e.despawn(b.e.id_of(red[3]));
  b.e.despawn(b.e.id_of(red[4]));
  b.e.despawn(b.e.id_of(blue));
  b.hash.rebuild(b.e);
  EXPECT_EQ(b.hash.troops, (Count{1, 0}));
  EXPECT_EQ(b.hash.troops_most, 1u);
}

// A rebuild with nothing changed since the last one keeps what it holds; any one column changed
// alone, even where no bucket changes, is seen. Each case is checked against a fresh hash.
TEST(SpatialHash, ARebuildSeesEachColumnItReads) {
  struct Case {
    const char* what;
    void (*change)(Entities& e, std::uint32_t row);
  };
  const Case cases[] = {
      {"nothing", [](Entities&, std::uint32_t) {}},
      {"a step over a bucket edge", [](Entities& e, std::uint32_t i) { e.pos[i].x += 1; }},
      {"a step within the bucket", [](Entities& e, std::uint32_t i) { e.pos[i].y += 5; }},
      {"a radius alone", [](Entities& e, std::uint32_t i) { e.radius[i] = 30000; }},
      {"a side alone", [](Entities& e, std::uint32_t i) { e.team[i] = Team::Red; }},
      {"a kind alone", [](Entities& e, std::uint32_t i) { e.kind[i] = EntityKind::Building; }},
      {"a death alone", [](Entities& e, std::uint32_t i) { e.despawn(e.id_of(i)); }},
      {"a liveness written alone", [](Entities& e, std::uint32_t i) { e.alive[i] = false; }},
      {"a birth in the same place",
       [](Entities& e, std::uint32_t i) {
         NewEntity n;
         n.pos = e.pos[i];
         n.radius = e.radius[i];
         e.spawn(n);
       }},
  };
  // A few rows, and enough that the changed row's liveness lies past the first word of bits.
  for (const int before : {0, 70})
    for (const Case& c : cases) {
      SCOPED_TRACE(before);
      Board b;
      for (int k = 0; k < before; ++k) b.add({CELL * (k % 17) + 300, CELL * (k / 17) + 700}, 500);
      b.add({CELL * 3 + 500, CELL * 2 + 100}, 400);
      const std::uint32_t row = b.add({CELL * 5 - 1, CELL * 7}, 600);
      b.add({CELL * 9, CELL * 12}, 800);
      b.hash.rebuild(b.e);
      b.hash.rebuild(b.e);
      c.change(b.e, row);
      b.hash.rebuild(b.e);
      SpatialHash fresh(W, H, CELL);
      fresh.rebuild(b.e);
      EXPECT_EQ(b.hash.starts, fresh.starts) << c.what;
      EXPECT_EQ(b.hash.items, fresh.items) << c.what;
      EXPECT_EQ(b.hash.max_radius, fresh.max_radius) << c.what;
      EXPECT_EQ(b.hash.structures, fresh.structures) << c.what;
      EXPECT_EQ(b.hash.troop_max_radius, fresh.troop_max_radius) << c.what;
      EXPECT_EQ(b.hash.filed_troop(row), fresh.filed_troop(row)) << c.what;
      const SpatialHash::Range all{0, W, 0, H};
      for (Team t : {Team::Blue, Team::Red}) {
        const SpatialHash::Cols got = b.hash.side_rows_in(all, t),
                                want = fresh.side_rows_in(all, t);
        EXPECT_EQ(got.lo, want.lo) << c.what;
        EXPECT_EQ(got.hi, want.hi) << c.what;
      }
    }
}

// Random boards against a brute-force scan: every result ascending, exact, for hit counts from 0
// to several hundred (both sort paths).
TEST(SpatialHash, MatchesBruteForce) {
  Rng rng = Rng::seeded(2024);
  for (int board = 0; board < 6; ++board) {
    Board b;
    const int n = 50 + 150 * board;
    for (int k = 0; k < n; ++k)
      b.add({static_cast<std::int32_t>(rng.below(W + 20000)) - 10000,
             static_cast<std::int32_t>(rng.below(H + 20000)) - 10000});
    for (int k = 0; k < n / 7; ++k) b.e.despawn(b.e.id_of(rng.below(n)));
    b.hash.rebuild(b.e);
    std::size_t seen_many = 0;
    for (int q = 0; q < 300; ++q) {
      const Vec2 c{static_cast<std::int32_t>(rng.below(W)),
                   static_cast<std::int32_t>(rng.below(H))};
      const std::int32_t r = static_cast<std::int32_t>(rng.below(q % 3 == 0 ? 300000 : 60000));
      std::vector<std::uint32_t> want;
      for (std::uint32_t i : b.e.live_indices()) {
        if (b.e.pos[i].dist2(c) <= std::int64_t{r} * r) want.push_back(i);
      }
      ASSERT_EQ(b.query(c, r), want) << board << " " << q;
      seen_many += want.size() > 300;
    }
    if (board == 5) {
      EXPECT_GT(seen_many, 0u);
    }
  }
}

// Each side's buckets: per bucket row its first and last column, and its first and last row;
// empty before anything of that side is filed, and narrowing a query's range.
TEST(SpatialHash, SideExtents) {
  Board b;
  const auto put = [&](Vec2 p, Team t) {
    const std::uint32_t i = b.add(p);
    b.e.team[i] = t;
    return i;
  };
  b.hash.rebuild(b.e);
  const SpatialHash::Range all{0, 18, 0, 32};
  EXPECT_GT(b.hash.side_rows_in(all, Team::Blue).lo, b.hash.side_rows_in(all, Team::Blue).hi);
  put({40000, 100000}, Team::Blue);                            // col 2, row 5
  put({200000, 100000}, Team::Blue);                           // col 11, row 5
  put({-5000, 300000}, Team::Blue);                            // col 0 (off the grid), row 16
  const std::uint32_t red = put({100000, 500000}, Team::Red);  // col 5, row 27
  b.hash.rebuild(b.e);
  struct Case {
    Team side;
    std::int32_t row, lo, hi;
  };
  const Case cases[] = {{Team::Blue, 5, 2, 11},
                        {Team::Blue, 16, 0, 0},
                        {Team::Blue, 6, 19, -1},
                        {Team::Red, 27, 5, 5},
                        {Team::Red, 5, 19, -1}};
  for (const Case& c : cases) {
    const SpatialHash::Cols got = b.hash.side_cols_in(all, c.side, c.row);
    if (c.lo > c.hi) {
      EXPECT_GT(got.lo, got.hi) << c.row;
    } else {
      EXPECT_EQ(got.lo, c.lo) << c.row;
      EXPECT_EQ(got.hi, c.hi) << c.row;
    }
  }
  EXPECT_EQ(b.hash.side_rows_in(all, Team::Blue).lo, 5);
  EXPECT_EQ(b.hash.side_rows_in(all, Team::Blue).hi, 16);
  // Narrowed by the query's own range.
  const SpatialHash::Range q{4, 8, 6, 30};
  EXPECT_EQ(b.hash.side_rows_in(q, Team::Blue).lo, 6);
  EXPECT_EQ(b.hash.side_rows_in(q, Team::Blue).hi, 16);
  const SpatialHash::Cols five = b.hash.side_cols_in(q, Team::Blue, 5);
  EXPECT_EQ(five.lo, 4);
  EXPECT_EQ(five.hi, 8);
  // A dead row leaves its side's extents at the next rebuild, even in a bucket it shared.
  b.e.despawn(b.e.id_of(red));
  b.hash.rebuild(b.e);
  EXPECT_GT(b.hash.side_rows_in(all, Team::Red).lo, b.hash.side_rows_in(all, Team::Red).hi);
  // A freed row reused by the other side in the same bucket moves sides without moving bucket.
  put({100000, 500000}, Team::Blue);
  b.hash.rebuild(b.e);
  EXPECT_EQ(b.hash.side_rows_in(all, Team::Blue).hi, 27);
  EXPECT_EQ(b.hash.side_cols_in(all, Team::Blue, 27).lo, 5);
}

TEST(SpatialHash, ExactlyTwentyAndTwentyOneHits) {
  for (int n : {0, 1, 20, 21, 400}) {
    Board b;
    // Filed in reverse so the bucket order differs from the index order.
    for (int k = 0; k < n; ++k) b.add({200000 - 400 * k, 100000 + 37 * k});
    b.hash.rebuild(b.e);
    std::vector<std::uint32_t> want(n);
    for (int k = 0; k < n; ++k) want[k] = k;
    EXPECT_EQ(b.query({200000, 100000}, 200000), want) << n;
  }
}

// With the liveness counted, the first rebuild still reads every row's liveness, and each later
// one sees what spawn and despawn did: every case leaves the hash as a fresh one.
TEST(SpatialHash, CountedLivenessMatchesAFreshOne) {
  struct Case {
    const char* what;
    bool before_first;  // the change comes before the first rebuild under the counting
    void (*change)(Entities& e, std::uint32_t row);
  };
  const Case cases[] = {
      {"a liveness written alone", true, [](Entities& e, std::uint32_t i) { e.alive[i] = false; }},
      {"a death", false, [](Entities& e, std::uint32_t i) { e.despawn(e.id_of(i)); }},
      {"a birth", false,
       [](Entities& e, std::uint32_t) {
         NewEntity n;
         n.pos = {CELL * 2, CELL * 3};
         e.spawn(n);
       }},
      {"a death and a birth in the freed row", false,
       [](Entities& e, std::uint32_t i) {
         e.despawn(e.id_of(i));
         NewEntity n;
         n.pos = {CELL * 11, CELL * 20};
         e.spawn(n);
       }},
  };
  for (const Case& c : cases) {
    Board b;
    for (int k = 0; k < 70; ++k) b.add({CELL * (k % 17) + 300, CELL * (k / 17) + 700});
    const std::uint32_t row = 66;
    b.hash.rebuild(b.e);
    if (c.before_first) c.change(b.e, row);
    b.hash.count_liveness(true);
    b.hash.rebuild(b.e);
    if (!c.before_first) c.change(b.e, row);
    b.hash.rebuild(b.e);
    b.hash.count_liveness(false);
    SpatialHash fresh(W, H, CELL);
    fresh.rebuild(b.e);
    EXPECT_EQ(b.hash.starts, fresh.starts) << c.what;
    EXPECT_EQ(b.hash.items, fresh.items) << c.what;
  }
}

// Turned on knowing the live rows, the counting spares the first rebuild its liveness walk only
// when those are the rows the last rebuild filed: a liveness written between ticks, alone or
// swapped with a freed row's so that the count holds, still reaches the hash, over few rows and
// many, and a death after the first rebuild is seen as well.
TEST(SpatialHash, CountingFromTheLiveRowsMatchesAFreshOne) {
  struct Case {
    const char* what;
    void (*change)(Entities& e, std::uint32_t row);
  };
  const Case cases[] = {
      {"nothing written", [](Entities&, std::uint32_t) {}},
      {"a liveness written alone", [](Entities& e, std::uint32_t i) { e.alive[i] = false; }},
      {"a liveness swapped with a freed row's",
       [](Entities& e, std::uint32_t i) {
         e.alive[5] = true;
         e.alive[i] = false;
       }},
  };
  for (const std::uint32_t rows : {8u, 70u}) {
    for (const Case& c : cases) {
      Board b;
      for (std::uint32_t k = 0; k < rows; ++k) {
        const auto at = static_cast<std::int32_t>(k);
        b.add({CELL * (at % 17) + 300, CELL * (at / 17) + 700});
      }
      b.e.despawn(b.e.id_of(5));
      b.hash.rebuild(b.e);
      c.change(b.e, rows - 4);
      std::vector<std::uint32_t> live;
      for (std::uint32_t i = 0; i < b.e.len(); ++i)
        if (b.e.alive[i]) live.push_back(i);
      b.hash.count_liveness(b.e, live, true);
      b.hash.rebuild(b.e);
      SpatialHash first(W, H, CELL);
      first.rebuild(b.e);
      EXPECT_EQ(b.hash.items, first.items) << c.what << ", " << rows << " rows, first rebuild";
      b.e.despawn(b.e.id_of(rows - 2));
      b.hash.rebuild(b.e);
      b.hash.count_liveness(false);
      SpatialHash fresh(W, H, CELL);
      fresh.rebuild(b.e);
      EXPECT_EQ(b.hash.starts, fresh.starts) << c.what << ", " << rows << " rows";
      EXPECT_EQ(b.hash.items, fresh.items) << c.what << ", " << rows << " rows";
    }
  }
}

// Under a counting that keeps the radii, sides and kinds, a rebuild after the first reads them
// again once told that a row took another shape, or when a row was made in a freed slot, and sees
// a death whether it comes before the first rebuild or after, and rows made and freed that leave
// the free list as long as it was; under one that does not keep them,
// a change no one tells is read as well. Each case leaves the hash as a fresh one,
// its largest radius, structures and side extents too.
TEST(SpatialHash, KeptShapesMatchAFreshOne) {
  struct Case {
    const char* what;
    bool keep;
    void (*change)(Entities& e, SpatialHash& h, std::uint32_t row);
    bool before_first = false;  // the change comes before the first rebuild under the counting
    bool freed_first = false;   // row 5 is freed before any rebuild
  };
  const auto death = [](Entities& e, SpatialHash&, std::uint32_t i) { e.despawn(e.id_of(i)); };
  const Case cases[] = {
      {"a death", true, death},
      {"a death before the first rebuild", true, death, true},
      {"a radius told", true,
       [](Entities& e, SpatialHash& h, std::uint32_t i) {
         e.radius[i] = 9000;
         h.reshaped();
       }},
      {"a troop turned building, told", true,
       [](Entities& e, SpatialHash& h, std::uint32_t i) {
         e.kind[i] = EntityKind::Building;
         e.radius[i] = 6000;
         h.reshaped();
       }},
      {"a side told", true,
       [](Entities& e, SpatialHash& h, std::uint32_t i) {
         e.team[i] = Team::Red;
         h.reshaped();
       }},
      {"a birth in a freed row", true,
       [](Entities& e, SpatialHash&, std::uint32_t i) {
         e.despawn(e.id_of(i));
         NewEntity n;
         n.pos = {CELL * 11, CELL * 20};
         n.radius = 8000;
         n.team = Team::Red;
         n.kind = EntityKind::Building;
         e.spawn(n);
       }},
      // The free list ends as long as it was, with other rows on it: the rows made took the slots
      // of row 5, dead before, and of the row, and row 20 died after.
      {"rows made and freed, the free list as long", true,
       [](Entities& e, SpatialHash&, std::uint32_t i) {
         e.despawn(e.id_of(i));
         NewEntity n;
         n.radius = 500;
         n.pos = {CELL * 3, CELL * 25};
         e.spawn(n);
         n.pos = {CELL * 5, CELL * 26};
         e.spawn(n);
         e.despawn(e.id_of(20));
       },
       false, true},
      {"a radius untold, not kept", false,
       [](Entities& e, SpatialHash&, std::uint32_t i) { e.radius[i] = 9000; }},
      {"a side untold, not kept", false,
       [](Entities& e, SpatialHash&, std::uint32_t i) { e.team[i] = Team::Red; }},
  };
  for (const Case& c : cases) {
    Board b;
    for (int k = 0; k < 40; ++k) b.add({CELL * (k % 17) + 300, CELL * (k / 17) + 700});
    const std::uint32_t row = 33;
    if (c.freed_first) b.e.despawn(b.e.id_of(5));
    b.hash.rebuild(b.e);
    std::vector<std::uint32_t> live;
    for (std::uint32_t i = 0; i < b.e.len(); ++i)
      if (b.e.alive[i]) live.push_back(i);
    b.hash.count_liveness(b.e, live, c.keep);
    if (c.before_first) c.change(b.e, b.hash, row);
    b.hash.rebuild(b.e);
    if (!c.before_first) c.change(b.e, b.hash, row);
    b.hash.rebuild(b.e);
    SpatialHash fresh(W, H, CELL);
    fresh.rebuild(b.e);
    EXPECT_EQ(b.hash.items, fresh.items) << c.what;
    EXPECT_EQ(b.hash.starts, fresh.starts) << c.what;
    EXPECT_EQ(b.hash.max_radius, fresh.max_radius) << c.what;
    EXPECT_EQ(b.hash.structures, fresh.structures) << c.what;
    EXPECT_EQ(b.hash.troops, fresh.troops) << c.what;
    EXPECT_EQ(b.hash.troop_max_radius, fresh.troop_max_radius) << c.what;
    for (std::size_t side = 0; side < 2; ++side) {
      EXPECT_EQ(b.hash.side_rows[side].lo, fresh.side_rows[side].lo) << c.what;
      EXPECT_EQ(b.hash.side_rows[side].hi, fresh.side_rows[side].hi) << c.what;
    }
    b.hash.count_liveness(false);
  }
}

// On a board where most rows are dead, moves alone (a few, and more than are patched in place)
// leave the hash as a fresh one, the moves' bucket order differing from their row order, and so
// do the moves back.
TEST(SpatialHash, MovesOnAMostlyDeadBoardMatchAFreshOne) {
  for (const std::uint32_t moved : {3u, 30u}) {
    Board b;
    for (std::int32_t k = 0; k < 100; ++k) b.add({CELL * (k % 17) + 300, CELL * (k / 17) + 700});
    for (std::uint32_t k = 0; k < 100; ++k)
      if (k % 10 < 7) b.e.despawn(b.e.id_of(k));
    b.hash.rebuild(b.e);
    const std::vector<Vec2> before = b.e.pos;
    // From the first live row up, each to a bucket behind the row before it.
    std::uint32_t left = moved;
    for (std::uint32_t k = 0; k < 100 && left > 0; ++k) {
      if (!b.e.alive[k]) continue;
      b.e.pos[k] = {CELL * static_cast<std::int32_t>(left % 17) + 900,
                    CELL * static_cast<std::int32_t>(left / 17) + 400};
      --left;
    }
    for (const char* way : {"there", "back"}) {
      if (std::string_view(way) == "back") b.e.pos = before;
      b.hash.rebuild(b.e);
      SpatialHash fresh(W, H, CELL);
      fresh.rebuild(b.e);
      EXPECT_EQ(b.hash.starts, fresh.starts) << moved << " " << way;
      EXPECT_EQ(b.hash.items, fresh.items) << moved << " " << way;
    }
  }
}

}  // namespace

// A hash rebuilt tick after tick while a few entities cross bucket edges, die and are born
// (patched in place) holds exactly what a hash built once from the same board holds.
TEST(SpatialHash, PatchedRebuildsMatchAFreshOne) {
  Rng rng = Rng::seeded(77);
  Board b;
  for (int k = 0; k < 60; ++k)
    b.e.team[b.add({static_cast<std::int32_t>(rng.below(W)),
                    static_cast<std::int32_t>(rng.below(H))})] = team_of_index(k % 2);
  b.hash.rebuild(b.e);
  for (int tick = 0; tick < 400; ++tick) {
    // From none to well past the number patched in place.
    const int changes = tick % 40;
    for (int k = 0; k < changes; ++k) {
      const std::uint32_t i = rng.below(static_cast<std::uint32_t>(b.e.pos.size()));
      switch (rng.below(4)) {
        case 0:
          if (b.e.alive[i]) b.e.despawn(b.e.id_of(i));
          break;
        case 1:
          // Often into a freed row, on either side.
          b.e.team[b.add({static_cast<std::int32_t>(rng.below(W)),
                          static_cast<std::int32_t>(rng.below(H))})] = team_of_index(rng.below(2));
          break;
        default:  // a step of up to a bucket and a half, sometimes off the grid
          b.e.pos[i].x += static_cast<std::int32_t>(rng.below(54001)) - 27000;
          b.e.pos[i].y += static_cast<std::int32_t>(rng.below(54001)) - 27000;
      }
    }
    b.hash.rebuild(b.e);
    SpatialHash fresh(W, H, CELL);
    fresh.rebuild(b.e);
    ASSERT_EQ(b.hash.starts, fresh.starts) << tick;
    ASSERT_EQ(b.hash.items, fresh.items) << tick;
    ASSERT_EQ(b.hash.max_radius, fresh.max_radius) << tick;
    // Every live row lies inside its side's extents, and each extent's ends hold one of its rows.
    for (std::size_t side = 0; side < 2; ++side) {
      const Team t = team_of_index(side);
      const SpatialHash::Range all{0, b.hash.cols - 1, 0, b.hash.rows - 1};
      std::vector<SpatialHash::Cols> want(static_cast<std::size_t>(b.hash.rows),
                                          SpatialHash::Cols{b.hash.cols, -1});
      for (std::uint32_t i : b.e.live_indices()) {
        if (b.e.team[i] != t) continue;
        const std::uint32_t k = b.hash.bucket_of(b.e.pos[i].x, b.e.pos[i].y);
        SpatialHash::Cols& w = want[k / static_cast<std::uint32_t>(b.hash.cols)];
        const auto col = static_cast<std::int32_t>(k % static_cast<std::uint32_t>(b.hash.cols));
        w.lo = std::min(w.lo, col);
        w.hi = std::max(w.hi, col);
      }
      for (std::int32_t row = 0; row < b.hash.rows; ++row) {
        const SpatialHash::Cols got = b.hash.side_cols_in(all, t, row);
        const SpatialHash::Cols& w = want[static_cast<std::size_t>(row)];
        ASSERT_EQ(got.lo > got.hi, w.lo > w.hi) << tick << " " << row;
        if (w.lo <= w.hi) {
          ASSERT_EQ(got.lo, w.lo) << tick << " " << row;
          ASSERT_EQ(got.hi, w.hi) << tick << " " << row;
        }
      }
    }
  }
}

// A hash rebuilt after moves alone, from a single step to more than are patched in place, holds
// what a hash built once from the same board holds: buckets, every side extent and the counts.
TEST(SpatialHash, MovesAloneMatchAFreshOne) {
  Rng rng = Rng::seeded(91);
  Board b;
  // Few enough that a side's first and last bucket rows come and go, and enough that more move
  // than are patched in place.
  for (int k = 0; k < 36; ++k) {
    const std::uint32_t i =
        b.add({static_cast<std::int32_t>(rng.below(W)), static_cast<std::int32_t>(rng.below(H))},
              300 + 100 * (k % 5));
    b.e.team[i] = team_of_index(k % 3 == 0 ? 1 : 0);
    if (k % 7 == 0) b.e.kind[i] = EntityKind::Building;
  }
  b.e.despawn(b.e.id_of(4));
  b.hash.rebuild(b.e);
  for (int tick = 0; tick < 300; ++tick) {
    const int moves = tick % 45;
    for (int k = 0; k < moves; ++k) {
      const std::uint32_t i = rng.below(static_cast<std::uint32_t>(b.e.pos.size()));
      Vec2& p = b.e.pos[i];
      if (k % 5 == 0) {
        // A jump anywhere, now and then just off the board.
        p = {static_cast<std::int32_t>(rng.below(W + 20000)) - 10000,
             static_cast<std::int32_t>(rng.below(H + 20000)) - 10000};
      } else {
        p.x += static_cast<std::int32_t>(rng.below(60001)) - 30000;
        p.y += static_cast<std::int32_t>(rng.below(60001)) - 30000;
      }
    }
    b.hash.rebuild(b.e);
    SpatialHash fresh(W, H, CELL);
    fresh.rebuild(b.e);
    ASSERT_EQ(b.hash.starts, fresh.starts) << tick;
    ASSERT_EQ(b.hash.items, fresh.items) << tick;
    ASSERT_EQ(b.hash.max_radius, fresh.max_radius) << tick;
    ASSERT_EQ(b.hash.structures, fresh.structures) << tick;
    ASSERT_EQ(b.hash.troops, fresh.troops) << tick;
    ASSERT_EQ(b.hash.troops_most, fresh.troops_most) << tick;
    ASSERT_EQ(b.hash.troop_min_radius, fresh.troop_min_radius) << tick;
    ASSERT_EQ(b.hash.troop_max_radius, fresh.troop_max_radius) << tick;
    ASSERT_EQ(b.hash.side_cols.size(), fresh.side_cols.size()) << tick;
    for (std::size_t k = 0; k < fresh.side_cols.size(); ++k) {
      ASSERT_EQ(b.hash.side_cols[k].lo, fresh.side_cols[k].lo) << tick << " " << k;
      ASSERT_EQ(b.hash.side_cols[k].hi, fresh.side_cols[k].hi) << tick << " " << k;
    }
    for (std::size_t side = 0; side < 2; ++side) {
      ASSERT_EQ(b.hash.side_rows[side].lo, fresh.side_rows[side].lo) << tick;
      ASSERT_EQ(b.hash.side_rows[side].hi, fresh.side_rows[side].hi) << tick;
    }
  }
}

}  // namespace spatial_test
