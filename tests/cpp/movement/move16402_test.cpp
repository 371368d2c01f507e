#include "movement/move16402.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "core/fault.hpp"
#include "core/lib.hpp"
#include "movement/jump16402.hpp"

namespace move16402_test {

using namespace skirmosim;
using namespace skirmosim::move16402;

namespace {

const Arena& A() {
  static const Arena a = Arena::shipped();
  return a;
}

// An index over the whole arena with the board filed in it.
Index filed_over(std::span<const Body> board) {
  Index i = Index::covering(A().cols, A().rows);
  i.file(board);
  return i;
}

Body at(Vec2 p, std::uint32_t seq, std::int32_t radius = 100, bool troop = false) {
  Body b;
  b.pos = b.start = p;
  b.seq = seq;
  b.radius = radius;
  b.mass = 1;
  b.troop = troop;
  b.alive = b.collidable = true;
  return b;
}

TEST(Move16402, NormalizeTo) {
  struct Case {
    Vec2 v;
    std::int32_t len;
    Vec2 want;
    std::int32_t old;
  } cases[] = {
      {{3, 4}, 256, {153, 204}, 5},
      {{-3, -4}, 256, {-153, -204}, 5},
      {{0, 0}, 256, {0, 0}, 0},
      // A saturated vector comes out longer than asked, never clamped.
      {{100000, 0}, 256, {552, 0}, 46340},
      {{0, 7}, -10, {0, -10}, 7},
  };
  for (const Case& c : cases) {
    Vec2 v = c.v;
    EXPECT_EQ(normalize_to(v, c.len), c.old);
    EXPECT_EQ(v, c.want) << c.v.x << "," << c.v.y;
  }
}

TEST(Move16402, StepsTowardAPoint) {
  const Stepped s = tunnel_step({0, 0}, {100, 0}, 250);
  EXPECT_EQ(s.pos, (Vec2{100, 0}));
  EXPECT_TRUE(s.turned);
  EXPECT_EQ(s.heading, (Vec2{256, 0}));
  EXPECT_EQ(tunnel_step({0, 0}, {100, 0}, -5).pos, (Vec2{0, 0}));
  const Stepped still = tunnel_step({7, 7}, {7, 7}, 250);
  EXPECT_EQ(still.pos, (Vec2{7, 7}));
  EXPECT_FALSE(still.turned);

  EXPECT_EQ(direct_aim({5, 5}, {5, 5}, 300), (Vec2{5, 305}));
  EXPECT_EQ(direct_aim({0, 1000}, {0, 0}, 300), (Vec2{0, 300}));
  EXPECT_EQ(segment_dir({0, 0}, {0, -9}), (Vec2{0, -256}));

  struct Case {
    Slid got;
    Vec2 pos;
    bool done;
  } cases[] = {
      {dash_half_step({0, 0}, {300, 0}, 250), {250, 0}, false},
      {dash_half_step({0, 0}, {300, 0}, 300), {300, 0}, true},
      {death_slide_toward({4, 4}, {4, 4}), {4, 4}, true},
      {death_slide_toward({0, 0}, {1000, 0}), {250, 0}, false},
      {death_slide_toward({0, 0}, {250, 0}), {250, 0}, true},
      // Outward from the centre, stopping on the circle.
      {death_slide_to({100, 0}, {0, 0}, 1000, 250), {350, 0}, false},
      {death_slide_to({100, 0}, {0, 0}, 1000, 900), {1000, 0}, true},
      {death_slide_to({0, -100}, {0, 0}, 1000, 900), {0, -1000}, true},
      {death_slide_to({0, 0}, {0, 0}, 1000, 250), {0, 0}, true},
      {death_slide_to({1200, 0}, {0, 0}, 1000, 250), {1200, 0}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.got.pos, c.pos);
    EXPECT_EQ(c.got.done, c.done);
  }
}

TEST(Move16402, GridMoveStopsAtTheCellEdge) {
  const std::int32_t cols = A().cols, rows = A().rows;
  struct Case {
    Vec2 pos, step;
    bool water_stop;
    Vec2 want;
  } cases[] = {
      {{17990, 5000}, {20, 0}, false, {17999, 5000}},  // past the last column
      {{10, 5000}, {-20, 0}, false, {0, 5000}},        // before the first
      {{5000, 31990}, {0, 20}, false, {5000, 31999}},
      {{2490, 14990}, {0, 20}, true, {2490, 14999}},  // straight into the river
      {{2490, 14990}, {0, 20}, false, {2490, 15010}},
      // Diagonally into a water cell whose side and lower neighbours are dry: it enters.
      {{2510, 14990}, {-20, 20}, true, {2490, 15010}},
      {{5000, 5000}, {100, -100}, true, {5100, 4900}},  // inside a cell nothing is tested
  };
  for (const Case& c : cases)
    EXPECT_EQ(grid_move(c.pos, c.step, c.water_stop, A(), cols, rows), c.want)
        << c.pos.x << "," << c.pos.y;
}

// The heading a walk sets and the distance it reports, toward points at whole and broken
// lengths, on the spot, and past the saturating component.
TEST(Move16402, WalkHeadingAndDistance) {
  struct Case {
    Vec2 to;
    Vec2 heading;
    std::int32_t dist;
  } cases[] = {
      {{8000, 9000}, {153, 204}, 5000},         // 3-4-5: the heading truncates toward zero
      {{4000, 4999}, {-256, 0}, 1000},          // the floor root of 1,000,001
      {{5001, 5001}, {256, 256}, 1},            // the floor root of 2 is 1, and so is the divisor
      {{5000, 5000}, {0, 0}, 0},                // on the spot: no heading
      {{5000, 100000}, {0, 524}, 46340},        // a saturated square: the root of the i32 maximum
      {{5000 + 46340, 5000}, {256, 0}, 46340},  // the longest unsaturated component
      // Either side of the saturating square, the same root and heading.
      {{5000 + 32767, 5000 + 32768}, {181, 181}, 46340},
      {{5000 + 32768, 5000 + 32768}, {181, 181}, 46340},
      // The last offsets whose products by 256 stay in 32 bits, either way.
      {{5000 + (1 << 23) - 1, 5000}, {46341, 0}, 46340},
      {{5000, 5000 - (1 << 23)}, {0, -46341}, 46340},
  };
  for (const Case& c : cases) {
    Contact contact;
    const Walked w = move_towards_extra({5000, 5000}, c.to, 100, true, contact, {0, 256}, false,
                                        A(), A().cols, A().rows, {});
    EXPECT_EQ(w.heading, c.heading) << c.to.x << "," << c.to.y;
    EXPECT_EQ(w.dist, c.dist) << c.to.x << "," << c.to.y;
    EXPECT_EQ(w.turned, (c.to != Vec2{5000, 5000})) << c.to.x << "," << c.to.y;
  }
  // One past them the heading's product overflows.
  for (const Vec2 to : {Vec2{5000 + (1 << 23), 5000}, Vec2{5000, 5000 - (1 << 23) - 1}}) {
    Contact contact;
    EXPECT_THROW(move_towards_extra({5000, 5000}, to, 100, true, contact, {0, 256}, false, A(),
                                    A().cols, A().rows, {}),
                 Fault)
        << to.x << "," << to.y;
  }
}

// The step's length: the least of the speed, the distance and 250, along the truncated unit;
// a negative speed (a ladder's last) steps backward.
TEST(Move16402, WalkStepLength) {
  struct Case {
    Vec2 to;
    std::int32_t speed;
    Vec2 want;
  } cases[] = {
      {{8000, 9000}, 100, {5059, 5079}},    // unit (153, 204): 59.7 and 79.6 truncate
      {{8000, 9000}, 400, {5149, 5199}},    // held to 250
      {{5030, 5040}, 100, {5029, 5039}},    // held to the distance, 50, short by the unit's cut
      {{8000, 9000}, 0, {5000, 5000}},      // no speed, no step
      {{8000, 9000}, -25, {4986, 4981}},    // backward: -14.9 and -19.9 truncate
      {{2000, 1000}, 100, {4941, 4921}},    // unit (-153, -204), truncated toward zero
      {{5000, 100000}, 100, {5000, 5204}},  // a saturated square: its unit is past 256
  };
  for (const Case& c : cases) {
    Contact contact;
    const Walked w = move_towards_extra({5000, 5000}, c.to, c.speed, false, contact, {0, 256},
                                        false, A(), A().cols, A().rows, {});
    EXPECT_EQ(w.pos, c.want) << c.to.x << "," << c.to.y << " at " << c.speed;
  }
}

// Reached is the rest of the way along the segment direction, each axis truncated toward zero,
// within 1000; a segment direction of any size, far points included, keeps the sign exact.
TEST(Move16402, WalkReachedAlongTheSegment) {
  constexpr std::int32_t MIN = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t MAX = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t LOW = MIN + 10000;  // as far as a walk's difference stays in range
  struct Case {
    Vec2 to, seg;
    bool reached;
  } cases[] = {
      {{6000, 5000}, {256, 0}, true},          // 900 left
      {{6200, 5000}, {256, 0}, false},         // 1100 left
      {{6200, 5000}, {233, 0}, false},         // 1100 * 233 / 256 is 1001.2
      {{6200, 5000}, {232, 0}, true},          // 1100 * 232 / 256 is 996.9
      {{6200, 5000}, {-256, 0}, true},         // behind the segment
      {{LOW, LOW}, {1 << 30, 1 << 30}, true},  // far behind, the widest narrow direction
      {{LOW, LOW}, {-(1 << 30), -(1 << 30)}, false},
      {{LOW, LOW}, {MIN, MIN}, false},  // products past 2^62
      {{LOW, LOW}, {MAX, MAX}, true},
      {{MAX, LOW}, {MAX, MIN}, false},
      {{MAX, LOW}, {(1 << 30) + 1, -(1 << 30)}, false},
  };
  for (const Case& c : cases) {
    Contact contact;
    const Walked w = move_towards_extra({5000, 5000}, c.to, 100, false, contact, c.seg, false, A(),
                                        A().cols, A().rows, {});
    EXPECT_EQ(w.reached, c.reached) << c.to.x << "," << c.to.y << " " << c.seg.x << "," << c.seg.y;
  }
}

TEST(Move16402, WalkAppliesTheMeanPushAndExtra) {
  Contact contact{{400, 0}, 2, 0};
  const Walked w = move_towards_extra({5000, 5000}, {5000, 5000}, 100, true, contact, {0, 0}, false,
                                      A(), A().cols, A().rows, {0, 10});
  EXPECT_EQ(w.push, (Vec2{150, 0}));  // the mean 200 is cut to 150
  EXPECT_EQ(w.push_count, 2);
  EXPECT_EQ(w.pos, (Vec2{5150, 5010}));
  EXPECT_FALSE(w.turned);
  EXPECT_EQ(contact.count, 0);
  EXPECT_EQ(contact.push, (Vec2{}));

  // Offsets of +-256 turn a step a quarter either way.
  for (const auto& [offset, want] : {std::pair{256, Vec2{5000, 4900}}, {-256, Vec2{5000, 5100}}}) {
    Contact c{{}, 0, offset};
    EXPECT_EQ(move_towards_extra({5000, 5000}, {6000, 5000}, 100, false, c, {}, false, A(),
                                 A().cols, A().rows, {})
                  .pos,
              want);
  }
}

// A step of nothing (on the spot, no offset, no push, nothing extra) leaves the body where it is
// and on its aim, with no heading, distance or push, whatever the speed, the segment or the
// ground: off the grid, on a cell's edge, in the river with the water stop. The walk step skips
// the call for it on that answer.
TEST(Move16402, WalkOfNothingStaysOnItsAim) {
  constexpr std::int32_t MAX = std::numeric_limits<std::int32_t>::max();
  struct Case {
    Vec2 pos;
    std::int32_t speed;
    Vec2 seg;
    bool water_stop;
    std::int32_t count;  // none above 0: no push to take
  } cases[] = {
      {{5000, 5000}, 0, {0, 256}, false, 0},           {{5000, 5000}, 100, {}, false, 0},
      {{4999, 5500}, 250, {-181, 181}, true, 0},       {{-700, 40000}, 0, {256, 0}, true, 0},
      {{2490, 15010}, 0, {0, -256}, true, 0},          {{5000, 5000}, -25, {MAX, MAX}, false, 0},
      {{17999, 31999}, 0, {-(1 << 30), 7}, false, -1},
  };
  for (const Case& c : cases) {
    Contact contact{{}, c.count, 0};
    const Walked w = move_towards_extra(c.pos, c.pos, c.speed, false, contact, c.seg, c.water_stop,
                                        A(), A().cols, A().rows, {});
    const std::string at = std::to_string(c.pos.x) + "," + std::to_string(c.pos.y);
    EXPECT_EQ(w.pos, c.pos) << at;
    EXPECT_TRUE(w.reached) << at;
    EXPECT_FALSE(w.turned) << at;
    EXPECT_EQ(w.heading, (Vec2{})) << at;
    EXPECT_EQ(w.dist, 0) << at;
    EXPECT_EQ(w.push, (Vec2{})) << at;
    EXPECT_EQ(w.push_count, 0) << at;
    EXPECT_EQ(contact.count, c.count) << at;
  }
}

// The standing step's move on the spot ends where the walk on its spot at speed 0 does, with the
// same mean push and the contact reset alike, whatever the offset (which turns no step), the
// push, the pull and the ground: cut pushes, counts of none, a cell's edge, the river with the
// water stop and without, off the grid.
TEST(Move16402, PushOnTheSpotIsTheWalkOnItsSpot) {
  struct Case {
    Vec2 pos;
    Contact contact;
    Vec2 extra;
    bool water_stop;
  } cases[] = {
      {{5000, 5000}, {{400, 0}, 2, 0}, {0, 10}, false},
      {{5000, 5000}, {{400, -90}, 2, 200}, {}, false},
      {{5000, 5000}, {{}, 0, -130}, {7, -3}, false},
      {{4999, 5499}, {{30, 30}, 3, 0}, {1, 1}, true},
      {{2490, 14990}, {{0, 60}, 2, 0}, {}, true},
      {{2490, 14990}, {{0, 60}, 2, 0}, {}, false},
      {{2490, 15010}, {{-900, 100}, 4, 0}, {-20, 0}, true},
      {{2490, 15010}, {{-900, 100}, 4, 0}, {-20, 0}, false},
      {{17999, 31999}, {{5, 5}, -1, 60}, {300, 300}, false},
      {{0, 0}, {{-50, -50}, 1, 0}, {}, false},
      {{-700, 40000}, {{10, 0}, 1, 0}, {0, -5}, true},
  };
  for (const Case& c : cases) {
    Contact walked = c.contact, pushed = c.contact;
    const Walked w = move_towards_extra(c.pos, c.pos, 0, false, walked, {0, 256}, c.water_stop, A(),
                                        A().cols, A().rows, c.extra);
    const Pushed p = push_on_spot(c.pos, pushed, c.water_stop, A(), A().cols, A().rows, c.extra);
    const std::string at = std::to_string(c.pos.x) + "," + std::to_string(c.pos.y);
    EXPECT_EQ(p.pos, w.pos) << at;
    EXPECT_EQ(p.push, w.push) << at;
    EXPECT_EQ(pushed.push, walked.push) << at;
    EXPECT_EQ(pushed.count, walked.count) << at;
  }
  Contact contact{{400, 0}, 2, 0};
  const Pushed p = push_on_spot({5000, 5000}, contact, false, A(), A().cols, A().rows, {0, 10});
  EXPECT_EQ(p.push, (Vec2{150, 0}));  // the mean 200 is cut to 150
  EXPECT_EQ(p.pos, (Vec2{5150, 5010}));
}

TEST(Move16402, IndexOrdersByBucketBeforeCreation) {
  const Index index = Index::covering(A().cols, A().rows);
  EXPECT_EQ(index.cols, 18);
  EXPECT_EQ(index.rows, 32);
  std::vector<Body> board = {at({4500, 500}, 0), at({3500, 500}, 1)};
  std::vector<std::uint32_t> out;
  index.query(board, {4096, 500}, 600, out);
  EXPECT_EQ(out, (std::vector<std::uint32_t>{1, 0}));

  // Buckets come from `start`, the distance from `pos`; radius 0 is never found.
  board = {at({4600, 500}, 0), at({4600, 500}, 1, 100, true), at({4200, 500}, 2, 0)};
  board[0].start = board[1].start = {5300, 500};
  index.query(board, {4096, 500}, 600, out);
  EXPECT_EQ(out, (std::vector<std::uint32_t>{1}));  // only the troop's grown circle reaches
  board[0].group_walker = true;
  index.query(board, {4096, 500}, 600, out);
  EXPECT_EQ(out, (std::vector<std::uint32_t>{0, 1}));
  // Strictly inside: at exactly r + w the body is not found.
  board = {at({4096 + 700, 500}, 0)};
  index.query(board, {4096, 500}, 600, out);
  EXPECT_TRUE(out.empty());
}

// The unordered query finds each body the ordered one finds, once, filed or not: random crowds
// with bodies of every size, some off the grid and some never found (radius 0).
TEST(Move16402, IndexAnyOrderFindsTheSameBodies) {
  Rng rng = Rng::seeded(16402);
  std::vector<std::uint32_t> ordered, any;
  for (int board_n = 0; board_n < 8; ++board_n) {
    std::vector<Body> board;
    const std::uint32_t n = 20 + 40 * static_cast<std::uint32_t>(board_n);
    for (std::uint32_t k = 0; k < n; ++k) {
      // A dense patch: many hits a query, past the ordered query's stack of 64 on later boards.
      Body b = at({static_cast<std::int32_t>(rng.below(9000)) - 300,
                   static_cast<std::int32_t>(rng.below(9000)) - 300},
                  static_cast<std::uint32_t>(rng.below(50)),
                  static_cast<std::int32_t>(rng.below(1200)), rng.below(2) == 0);
      b.start = b.pos.add({static_cast<std::int32_t>(rng.below(600)) - 300, 0});
      board.push_back(b);
    }
    Index index = Index::covering(A().cols, A().rows);
    for (bool filed : {false, true}) {
      if (filed) index.file(board);
      std::size_t many = 0;
      for (int q = 0; q < 60; ++q) {
        const Vec2 c{static_cast<std::int32_t>(rng.below(9000)),
                     static_cast<std::int32_t>(rng.below(9000))};
        const auto r = static_cast<std::int32_t>(rng.below(q % 4 == 0 ? 6000 : 1500));
        index.query(board, c, r, ordered);
        index.query_any_order(board, c, r, any);
        std::sort(ordered.begin(), ordered.end());
        std::sort(any.begin(), any.end());
        ASSERT_EQ(any, ordered) << board_n << " " << filed << " " << q;
        ASSERT_EQ(std::adjacent_find(any.begin(), any.end()), any.end());
        many += any.size() > 64;
      }
      if (board_n == 7) {
        EXPECT_GT(many, 0u);
      }
    }
  }
}

// A filed index answers as the scan over every body does, in the same order: random crowds whose
// bodies span one to several buckets each way and stand off their filed points in both axes, by
// the grid's first buckets and by its last ones (and past them). One index is filed over every
// crowd in turn, so a bucket left over from an earlier filing shows.
TEST(Move16402, IndexFiledQueryMatchesTheUnfiledScan) {
  Rng rng = Rng::seeded(40);
  std::vector<std::uint32_t> filed_out, scan_out;
  const Index scan = Index::covering(A().cols, A().rows);
  Index filed = scan;
  for (int board_n = 0; board_n < 8; ++board_n) {
    // 18 x 32 buckets of 1,024: the far crowds reach 1,000 past the last ones.
    const Vec2 origin = board_n % 2 == 0 ? Vec2{} : Vec2{18 * 1024 - 6000, 32 * 1024 - 6000};
    std::vector<Body> board;
    const std::uint32_t n = 30 + 30 * static_cast<std::uint32_t>(board_n / 2 + board_n % 2);
    for (std::uint32_t k = 0; k < n; ++k) {
      Body b = at(origin.add({static_cast<std::int32_t>(rng.below(7000)) - 200,
                              static_cast<std::int32_t>(rng.below(7000)) - 200}),
                  static_cast<std::uint32_t>(rng.below(40)),
                  static_cast<std::int32_t>(rng.below(k % 5 == 0 ? 2600 : 700)), rng.below(2) == 0);
      b.start = b.pos.add({static_cast<std::int32_t>(rng.below(800)) - 400,
                           static_cast<std::int32_t>(rng.below(800)) - 400});
      board.push_back(b);
    }
    filed.file(board);
    for (int q = 0; q < 80; ++q) {
      const Vec2 c = origin.add(
          {static_cast<std::int32_t>(rng.below(7000)), static_cast<std::int32_t>(rng.below(7000))});
      const auto r = static_cast<std::int32_t>(rng.below(q % 3 == 0 ? 4000 : 1200));
      filed.query(board, c, r, filed_out);
      scan.query(board, c, r, scan_out);
      ASSERT_EQ(filed_out, scan_out) << board_n << " " << q;
    }
  }
}

// A filing told which slots of the board's first part hold a body files the same bits, words and
// spans as the filing of every body: boards whose first part has runs of empty slots on either
// side of a word's edge or few filled slots, named slots of no radius among the named, and bodies
// past the slots. One index is filed over every board in turn, so a bucket left over from an
// earlier one shows.
TEST(Move16402, IndexFiledByNamedSlotsMatchesTheWholeFiling) {
  Rng rng = Rng::seeded(7);
  Index named = Index::covering(A().cols, A().rows);
  for (int board_n = 0; board_n < 24; ++board_n) {
    const std::size_t from = rng.below(200);
    const std::size_t tail = rng.below(board_n % 3 == 0 ? 70 : 4);
    std::vector<Body> board(from + tail);
    std::vector<std::uint32_t> slots;
    // Filled in runs, so that whole words of slots stay empty or full, or one slot in four.
    const bool runs = board_n % 2 == 0;
    bool full = rng.below(2) == 0;
    for (std::size_t i = 0; i < board.size(); ++i) {
      if (runs && rng.below(20) == 0) full = !full;
      if (!runs) full = rng.below(4) == 0;
      if (i < from && !full) continue;
      const auto x = static_cast<std::int32_t>(rng.below(18 * 1024 + 2000));
      const auto y = static_cast<std::int32_t>(rng.below(32 * 1024 + 2000));
      const auto radius = static_cast<std::int32_t>(rng.below(1500)) - 100;
      const bool troop = rng.below(2) == 0;
      board[i] = at({x - 1000, y - 1000}, static_cast<std::uint32_t>(i), radius, troop);
      if (i < from) slots.push_back(static_cast<std::uint32_t>(i));
    }
    Index whole = Index::covering(A().cols, A().rows);
    whole.file(board);
    named.file(board, slots, from);
    ASSERT_EQ(named.words, whole.words) << board_n;
    ASSERT_EQ(named.bits, whole.bits) << board_n;
    ASSERT_EQ(named.filed_bodies, board.size()) << board_n;
    for (std::size_t i = 0; i < board.size(); ++i) {
      if (board[i].radius <= 0) continue;
      EXPECT_EQ(named.spans[i].x_lo, whole.spans[i].x_lo) << board_n << " " << i;
      EXPECT_EQ(named.spans[i].x_hi, whole.spans[i].x_hi) << board_n << " " << i;
      EXPECT_EQ(named.spans[i].y_lo, whole.spans[i].y_lo) << board_n << " " << i;
      EXPECT_EQ(named.spans[i].y_hi, whole.spans[i].y_hi) << board_n << " " << i;
    }
  }
  // A named slot past the slots would be read out of its part of the board.
  std::vector<Body> board(8, at({900, 900}, 0));
  const std::uint32_t past[] = {6};
  EXPECT_THROW(named.file(board, past, 6), Fault);
}

// Filed again with only the bodies that moved named, an index holds the bits, words, spans and
// widest radius of a whole filing of the new board: bodies that move within their buckets or
// across them, die or are born, grow or shrink, turn from troop to building, on boards of one to
// four words, the last words emptied and filled again. One index is refiled over the rounds of
// each board, so a bit left behind by a body that moved away shows.
TEST(Move16402, IndexRefiledByItsMovesMatchesTheWholeFiling) {
  Rng rng = Rng::seeded(11);
  for (const std::size_t n : {40u, 64u, 130u, 250u}) {
    std::vector<Body> board(n);
    const auto place = [&](std::size_t i) {
      const auto x = static_cast<std::int32_t>(rng.below(18 * 1024 + 2000));
      const auto y = static_cast<std::int32_t>(rng.below(32 * 1024 + 2000));
      const auto radius = static_cast<std::int32_t>(rng.below(1500)) - 100;
      board[i] = at({x - 1000, y - 1000}, static_cast<std::uint32_t>(i), radius, rng.below(2) == 0);
    };
    for (std::size_t i = 0; i < n; ++i)
      if (rng.below(4) != 0) place(i);
    Index kept = Index::covering(A().cols, A().rows);
    kept.file(board);
    for (int round = 0; round < 30; ++round) {
      std::vector<std::uint32_t> moved;
      bool radii = true;
      for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t roll = rng.below(40);
        Body& b = board[i];
        if (roll == 0) {  // a step of up to a bucket, its radius kept
          b.start.x += static_cast<std::int32_t>(rng.below(2049)) - 1024;
          b.start.y += static_cast<std::int32_t>(rng.below(2049)) - 1024;
        } else if (roll == 1) {  // a death, or a birth anywhere
          radii = false;
          if (b.radius > 0)
            b = Body{};
          else
            place(i);
        } else if (roll == 2 && round % 3 == 0) {  // a radius, or a kind, changed
          radii = false;
          b.radius = b.radius > 0 ? b.radius / 2 : 700;
          b.troop = !b.troop;
        } else if (round % 10 == 9 && i >= n - n % 64 && n % 64 != 0) {  // the last word emptied
          radii = false;
          b = Body{};
        } else {
          continue;
        }
        moved.push_back(static_cast<std::uint32_t>(i));
      }
      kept.refile(board, {}, 0, moved, radii);
      Index whole = Index::covering(A().cols, A().rows);
      whole.file(board);
      ASSERT_EQ(kept.words, whole.words) << n << " " << round;
      ASSERT_EQ(kept.bits, whole.bits) << n << " " << round;
      ASSERT_EQ(kept.widest, whole.widest) << n << " " << round;
      ASSERT_EQ(kept.filed_bodies, n) << n << " " << round;
      for (std::size_t i = 0; i < n; ++i) {
        if (board[i].radius <= 0) continue;
        EXPECT_EQ(kept.spans[i].x_lo, whole.spans[i].x_lo) << n << " " << round << " " << i;
        EXPECT_EQ(kept.spans[i].x_hi, whole.spans[i].x_hi) << n << " " << round << " " << i;
        EXPECT_EQ(kept.spans[i].y_lo, whole.spans[i].y_lo) << n << " " << round << " " << i;
        EXPECT_EQ(kept.spans[i].y_hi, whole.spans[i].y_hi) << n << " " << round << " " << i;
      }
    }
  }
}

// A refiling that cannot stand on the last filing files the board whole, so that a body the
// caller did not name is still found where it now stands: after a grouping left its members'
// bits off, on a board of another length, on another grid, and with most of the board named.
TEST(Move16402, IndexRefiledWholeWhereTheLastFilingDoesNotStand) {
  // Three bodies alike on one point, grouped under the first; a fourth in another bucket.
  const auto board_of = [](std::size_t n) {
    std::vector<Body> board(n, at({}, 0, 0));
    for (std::uint32_t i = 0; i < 3; ++i) board[i] = at({4600, 4600}, i);
    board[3] = at({9800, 9800}, 3);
    return board;
  };
  struct Case {
    const char* name;
    std::size_t was, n;  // the board's length at the filing and at the refiling
    bool grouped, other_grid;
    std::size_t named;
    std::vector<std::uint32_t> found;  // at (4600, 4600) after body 3 is moved there unnamed
  } cases[] = {
      {"grouped", 40, 40, true, false, 0, {0, 1, 2, 3}},
      {"a longer board", 40, 41, false, false, 0, {0, 1, 2, 3}},
      {"another grid", 40, 40, false, true, 0, {0, 1, 2, 3}},
      {"most named", 6, 6, false, false, 3, {0, 1, 2, 3}},
      {"standing and named alone", 40, 40, false, false, 1, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    std::vector<Body> board = board_of(c.was);
    Index index = Index::covering(A().cols, A().rows);
    index.file(board);
    if (c.grouped) {
      index.group(board, {}, 0, false);
      ASSERT_TRUE(index.grouped) << c.name;
    }
    if (c.other_grid) index.cols -= 1;
    board.resize(c.n, at({}, 0, 0));
    board[3].pos = board[3].start = {4650, 4600};
    // Names bodies that did not move, never body 3.
    const std::vector<std::uint32_t> named = {0, 1, 2, 4, 5};
    index.refile(board, {}, 0, std::span(named).first(c.named), true);
    std::vector<std::uint32_t> out;
    index.query(board, {4600, 4600}, 300, out);
    std::sort(out.begin(), out.end());
    EXPECT_EQ(out, c.found) << c.name;
  }
}

// The filed index keeps its bodies as bits, 64 to a word: bodies on either side of a word's edge
// are found, in the query order, and a scan turns away only its own body, not the bodies at the
// same place in the other words. Seven bodies stand together in one bucket among slots filed
// nowhere; an eighth in that bucket lies out of reach.
// A pass that moves a body within it leaves the index the board it left, so that the next pass,
// begun on the board the last one began on, is told from it and stamps the body's buckets.
TEST(Move16402, IndexComparesWithTheBoardTheLastPassLeft) {
  std::vector<Body> board{at({1000, 1000}, 1), at({1150, 1000}, 2), at({5000, 5000}, 3)};
  Index index = filed_over(board);
  // Each pass a crowd's, in which nothing walked.
  const auto begin = [&] {
    index.steps = 30;
    index.compare(board, false);
  };
  begin();
  ASSERT_TRUE(index.recalling);
  index.keep(board);
  begin();
  EXPECT_TRUE(index.unchanged);
  const Body before = board[1];
  board[1].pos = {1400, 1000};
  index.note(board, 1, before);
  EXPECT_FALSE(index.unchanged);
  index.keep(board);
  board[1] = before;
  const std::uint64_t stamped = index.last_stamp;
  begin();
  EXPECT_FALSE(index.unchanged);
  EXPECT_GT(index.last_stamp, stamped);
  // And a pass that changed nothing leaves the board it began on.
  index.keep(board);
  begin();
  EXPECT_TRUE(index.unchanged);
}

TEST(Move16402, IndexFindsBodiesAcrossTheWordsOfItsBits) {
  std::vector<Body> board(200, at({}, 0, 0));
  const std::uint32_t together[] = {0, 62, 63, 64, 127, 128, 199};
  std::int32_t dx = 0;
  for (const std::uint32_t i : together) {
    board[i] = at({4600 + dx, 4600}, 1000 - i);
    dx += 5;
  }
  board[65] = at({4200, 5000}, 1000 - 65);
  const Index scan = Index::covering(A().cols, A().rows);
  const Index filed = filed_over(board);
  for (const Index* index : {&scan, &filed}) {
    std::vector<std::uint32_t> out;
    index->query(board, {4600, 4600}, 300, out);
    EXPECT_EQ(out, (std::vector<std::uint32_t>{199, 128, 127, 64, 63, 62, 0}));
    for (const std::uint32_t me : together) {
      Contact acc;
      separation_scan_with(*index, board, me, acc, false, false);
      EXPECT_EQ(acc.count, 6) << me;
    }
  }
}

// A wide query meets a body in the buckets between the ends of its spans: in a middle column, a
// middle row or both, with nothing in the end columns or rows to lead the filed index to it.
TEST(Move16402, IndexFindsABodyBetweenTheEndsOfAWideQuery) {
  // The body covers bucket (4, 4) alone; each query spans five buckets on an axis.
  const std::vector<Body> board = {at({4600, 4600}, 7)};
  const struct {
    const char* name;
    Vec2 c;
  } cases[] = {
      {"middle column and row", {4600, 4600}},
      {"middle column, last row", {4600, 2700}},
      {"last column, middle row", {2700, 4600}},
  };
  const Index scan = Index::covering(A().cols, A().rows);
  const Index filed = filed_over(board);
  for (const auto& c : cases)
    for (const Index* index : {&scan, &filed}) {
      std::vector<std::uint32_t> out;
      index->query(board, c.c, 2000, out);
      EXPECT_EQ(out, std::vector<std::uint32_t>{0}) << c.name;
    }
}

// A query finds a body strictly within the sum of the radii, measured by the saturated square:
// below a sum of 46,341 the exact square decides, from it every body sharing a bucket is found,
// however far; a negative sum still finds a body nearer than it.
TEST(Move16402, IndexMeetsBodiesByTheSaturatedSquare) {
  const struct {
    const char* name;
    std::int32_t r, radius;
    Vec2 offset;
    bool found;
  } cases[] = {
      {"just inside 46,340", 340, 46000, {46339, 0}, true},
      {"on 46,340", 340, 46000, {46340, 0}, false},
      {"diagonal past 46,340", 340, 46000, {40000, 40000}, false},
      {"diagonal past 46,341", 340, 46001, {40000, 40000}, true},
      {"far past 46,341", 340, 46001, {2000000000, -2000000000}, true},
      {"inside a negative sum", -3, 1, {1, 0}, true},
      {"on a negative sum", -3, 1, {0, 2}, false},
  };
  const Vec2 c{4600, 4600};
  for (const auto& k : cases) {
    std::vector<Body> board = {at(c, 0, k.radius)};
    board[0].pos = c.add(k.offset);
    const Index scan = Index::covering(A().cols, A().rows);
    const Index filed = filed_over(board);
    for (const Index* index : {&scan, &filed}) {
      std::vector<std::uint32_t> out;
      index->query(board, c, k.r, out);
      EXPECT_EQ(out.size(), k.found ? 1u : 0u) << k.name;
    }
  }
}

// A board ending in free slots leaves whole words of its bits with no body filed, which the
// queries pass over; a body alone in the last word, or alone at the end of a word in the middle,
// is still found, filed or not.
TEST(Move16402, IndexPassesOverTrailingWordsOfFreeSlots) {
  struct Case {
    const char* name;
    std::vector<std::uint32_t> bodies;  // where the board's bodies stand, among free slots
  } cases[] = {
      {"free words after the first", {0, 3, 63}},
      {"a free word between two held ones", {5, 191}},
      {"one body alone in the last word", {250}},
      {"the last slot of a middle word", {64, 127}},
  };
  for (const Case& c : cases) {
    std::vector<Body> board(260, at({}, 0, 0));
    std::int32_t dx = 0;
    for (const std::uint32_t i : c.bodies) {
      board[i] = at({4600 + dx, 4600}, 1000 - i);
      dx += 5;
    }
    std::vector<std::uint32_t> want(c.bodies.rbegin(), c.bodies.rend());
    const Index scan = Index::covering(A().cols, A().rows);
    const Index filed = filed_over(board);
    for (const Index* index : {&scan, &filed}) {
      std::vector<std::uint32_t> out;
      index->query(board, {4600, 4600}, 300, out);
      EXPECT_EQ(out, want) << c.name;
      for (const std::uint32_t me : c.bodies) {
        Contact acc;
        separation_scan_with(*index, board, me, acc, false, false);
        EXPECT_EQ(acc.count, static_cast<std::int32_t>(c.bodies.size()) - 1) << c.name << " " << me;
      }
    }
  }
}

// The last moving body in the query order (lowest shared bucket, column first, then creation)
// gives the vote and the last static one the side: neighbours chosen so that the first in that
// order, or the last by creation alone, would turn the other way. Filed or not, the same.
TEST(Move16402, AvoidanceTakesTheLastOfEachKindInQueryOrder) {
  // Walking up from (5000, 5000): the query is centred on (5000, 5256) with reach 500 + 100.
  // A troop's index circle grows by 250, so one at x 4600 starts in bucket column 4 and one at
  // x 5480 or more in column 5; at y 5200 to 5300 both start in bucket row 4.
  struct Other {
    Vec2 pos;
    std::uint32_t seq;
    std::int32_t offset;  // a moving troop votes by its own offset's sign
    bool troop;
  };
  struct Case {
    const char* name;
    std::vector<Other> others;
    std::int32_t want;
  };
  const Case cases[] = {
      {"a later column wins over an earlier creation",
       {{{5500, 5256}, 1, -30, true}, {{4600, 5256}, 9, 30, true}},
       -200},
      {"the same, the votes swapped",
       {{{5500, 5256}, 1, 30, true}, {{4600, 5256}, 9, -30, true}},
       200},
      {"one bucket: the later creation wins",
       {{{5480, 5256}, 2, 30, true}, {{5490, 5200}, 7, -30, true}},
       -200},
      {"one bucket, the creations swapped",
       {{{5480, 5256}, 7, 30, true}, {{5490, 5200}, 2, -30, true}},
       200},
      // Statics overrule the vote; the later one lies right of the heading (x above 5000).
      {"the later static gives the side",
       {{{5500, 5256}, 1, 0, false}, {{4600, 5256}, 9, 0, false}, {{4700, 5300}, 3, 30, true}},
       -200},
      // A static's circle does not grow: both of these start in bucket (4, 5).
      {"one bucket: the later static, on the left",
       {{{4600, 5256}, 9, 0, false}, {{5050, 5256}, 1, 0, false}, {{5480, 5256}, 3, -30, true}},
       200},
  };
  for (const Case& c : cases) {
    std::vector<Body> board = {at({5000, 5000}, 5, 600, true)};
    board[0].heading = {0, 256};
    for (const Other& o : c.others) {
      board.push_back(at(o.pos, o.seq, 100, o.troop));
      board.back().offset = o.offset;
    }
    const Index scan = Index::covering(A().cols, A().rows);
    const Index filed = filed_over(board);
    for (const Index* index : {&scan, &filed}) {
      Contact contact;
      EXPECT_FALSE(avoidance_scan(*index, board, 0, contact, std::nullopt, false));
      EXPECT_EQ(contact.offset, c.want) << c.name << (index == &filed ? " filed" : " unfiled");
    }
  }
}

TEST(Move16402, AvoidanceMassRuleWhileCharging) {
  const Index index = Index::covering(A().cols, A().rows);
  std::vector<Body> board = {at({5000, 5000}, 0, 100, true), at({5100, 5300}, 1, 100, true)};
  board[0].heading = {0, 256};
  board[0].mass = 5;
  for (const auto& [charging, want] : {std::pair{true, 0}, {false, -200}}) {
    Contact c;
    EXPECT_FALSE(avoidance_scan(index, board, 0, c, std::nullopt, charging));
    EXPECT_EQ(c.offset, want) << charging;
  }
  // A static obstacle nudges a running offset by 20 toward its side, within +-200: to the
  // right of the heading it lowers the offset, to the left it raises it.
  board[1].troop = false;
  for (const auto& [x, from, want] : {std::tuple{5100, 195, 175},
                                      {5100, -195, -200},
                                      {5100, -5, -25},
                                      {4900, 195, 200},
                                      {4900, -5, 15}}) {
    board[1].pos = board[1].start = {x, 5300};
    Contact c{{}, 0, from};
    avoidance_scan(index, board, 0, c, std::nullopt, false);
    EXPECT_EQ(c.offset, want) << x << " " << from;
  }
}

TEST(Move16402, SeparationFiltersAndReach) {
  const Index index = Index::covering(A().cols, A().rows);
  struct Case {
    Body other;
    bool ignore_friends, ignore_enemies;
    Vec2 push;
    std::int32_t count;
  };
  Body heavy = at({5500, 5000}, 1, 100, true);
  heavy.mass = 3;
  Body enemy = at({5500, 5000}, 1, 100, true);
  enemy.team = 1;
  Body building = at({5500, 5000}, 1, 100, false);
  const Case cases[] = {
      // reach 900 for a troop: overlap 400 capped at 300, push 300.
      {at({5500, 5000}, 1, 100, true), false, false, {-300, 0}, 1},
      // a building meets at most 500 of my radius: reach 600, overlap 100, push 101.
      {building, false, false, {-101, 0}, 1},
      {heavy, false, false, {-300, 0}, 1},
      {at({5500, 5000}, 1, 100, true), true, false, {0, 0}, 0},
      {enemy, false, true, {0, 0}, 0},
      {enemy, true, false, {-300, 0}, 1},
      {at({5500, 5000}, 1, 100, true), false, true, {-300, 0}, 1},  // a friend, enemies ignored
      {at({5500, 5000}, 1, 100, true), true, true, {0, 0}, 0},
      {enemy, true, true, {0, 0}, 0},
  };
  for (const Case& c : cases) {
    std::vector<Body> board = {at({5000, 5000}, 0, 800, true), c.other};
    Contact acc;
    separation_scan_with(index, board, 0, acc, c.ignore_friends, c.ignore_enemies);
    EXPECT_EQ(acc.push, c.push);
    EXPECT_EQ(acc.count, c.count);
  }
  // Mass scales the overlap: 50 x 3 / 1 + 1.
  std::vector<Body> board = {at({5000, 5000}, 0, 100, true), heavy};
  board[1].pos = board[1].start = {5150, 5000};
  Contact acc;
  separation_scan_with(index, board, 0, acc, false, false);
  EXPECT_EQ(acc.push, (Vec2{-151, 0}));
  EXPECT_THROW(separation_scan_with(index, board, 2, acc, false, false), Fault);
  // Pushes from all sides add up: from the right 151 left, from above 101 down (reach 200,
  // overlap 100 at mass 1), from the left and below beyond reach.
  board.push_back(at({5000, 5100}, 2, 100, true));
  board.push_back(at({4790, 5000}, 3, 100, true));
  board.push_back(at({5000, 4700}, 4, 100, true));
  for (Body& b : board) b.start = b.pos;
  const Index filed = filed_over(board);
  for (const Index* idx : {&index, &filed}) {
    Contact all;
    separation_scan_with(*idx, board, 0, all, false, false);
    EXPECT_EQ(all.push, (Vec2{-151, -101}));
    EXPECT_EQ(all.count, 2);
  }
}

// A filed separation meets each body by its push's reach, as the unfiled scan does: on the
// reach and just past it, a building met by 500 of a wider radius, coincident bodies, and radii
// whose reach with the query's nears or passes +-46,340, alone or with one such body elsewhere
// on the board (which sends every body met the plain way).
TEST(Move16402, FiledSeparationMeetsBodiesByTheirReach) {
  const struct {
    const char* name;
    std::int32_t r, radius;
    bool troop;
    Vec2 offset, push;
    std::int32_t count;
  } cases[] = {
      {"on the reach", 100, 100, true, {200, 0}, {-1, 0}, 1},
      {"past the reach, inside the query", 100, 100, true, {201, 0}, {0, 0}, 0},
      {"overlapping", 100, 100, true, {150, 0}, {-51, 0}, 1},
      {"a building by 500 of 800", 800, 100, false, {550, 0}, {-51, 0}, 1},
      {"a building past 500 of 800", 800, 100, false, {0, 601}, {0, 0}, 0},
      {"coincident", 100, 100, true, {0, 0}, {0, -200}, 1},
      // 16,384 and 29,936 or'ed are 29,936: with the query's 20, 46,340.
      {"the widest on 46,340", 16384, 29936, true, {0, -1000}, {0, 300}, 1},
      // Their reach of 46,384 has a square past the i32 range.
      {"past a reach past 46,340", 16384, 30000, true, {0, -46390}, {0, 0}, 0},
      {"within a reach past 46,340", 16384, 30000, true, {0, -46380}, {0, 5}, 1},
      {"a radius of its own past 46,340", 46330, 100, true, {150, 0}, {-300, 0}, 1},
  };
  const Vec2 c{6000, 20000};
  const Index scan = Index::covering(A().cols, A().rows);
  for (const auto& k : cases) {
    for (const bool wide : {false, true}) {
      std::vector<Body> board = {at(c, 0, k.r, true), at(c.add(k.offset), 1, k.radius, k.troop)};
      Vec2 push = k.push;
      std::int32_t count = k.count;
      if (wide) {
        // 46,000 off, with a reach of 46,400 and more: it pushes 300 along y.
        board.push_back(at(c.add({0, -46000}), 2, 46400, true));
        push = push.add({0, 300});
        count += 1;
      }
      const Index filed = filed_over(board);
      for (const Index* index : {&scan, &filed}) {
        Contact acc;
        separation_scan_with(*index, board, 0, acc, false, false);
        EXPECT_EQ(acc.push, push) << k.name << (wide ? " wide" : "");
        EXPECT_EQ(acc.count, count) << k.name << (wide ? " wide" : "");
      }
    }
  }
}

// Both scans of a walking step over one gathering answer as the two scans apart over an unfiled
// index: random crowds of walkers, statics and fliers, each body in turn scanning with every mix
// of the two scans and the two team filters, heading in any direction (so that the avoidance
// circle sits off the separation one), standing well off their filed points, and with a waypoint
// inside some obstacles.
TEST(Move16402, WalkScansMatchTheTwoScansApart) {
  Rng rng = Rng::seeded(4016);
  const Index scan = Index::covering(A().cols, A().rows);
  const Vec2 headings[] = {{0, 256}, {256, 0}, {0, -256}, {-181, 181}, {181, -181}, {}};
  std::size_t offsets = 0, pushes = 0, drops = 0;
  for (int board_n = 0; board_n < 10; ++board_n) {
    std::vector<Body> board;
    const std::uint32_t n = 20 + 20 * static_cast<std::uint32_t>(board_n);
    for (std::uint32_t k = 0; k < n; ++k) {
      Body b = at({static_cast<std::int32_t>(rng.below(6000)) + 2000,
                   static_cast<std::int32_t>(rng.below(6000)) + 2000},
                  static_cast<std::uint32_t>(rng.below(30)),
                  static_cast<std::int32_t>(rng.below(k % 7 == 0 ? 1800 : 700)), rng.below(4) != 0);
      b.start = b.pos.add({static_cast<std::int32_t>(rng.below(1600)) - 800,
                           static_cast<std::int32_t>(rng.below(1600)) - 800});
      b.heading = headings[rng.below(6)];
      b.team = static_cast<std::uint8_t>(rng.below(2));
      b.mass = 1 + static_cast<std::int32_t>(rng.below(8));
      b.offset = static_cast<std::int32_t>(rng.below(3)) * 100 - 100;
      b.flying = rng.below(8) == 0;
      b.heading_counts = rng.below(2) == 0;
      b.avoid_static = rng.below(6) == 0;
      b.alive = rng.below(10) != 0;
      b.collidable = rng.below(10) != 0;
      board.push_back(b);
    }
    const Index filed = filed_over(board);
    for (std::uint32_t me = 0; me < n; ++me) {
      const std::uint32_t mix = rng.below(32);
      WalkScans w;
      w.avoid = (mix & 1) != 0 || mix == 0;
      w.separate = (mix & 2) != 0 || mix == 0;
      w.charging = (mix & 4) != 0;
      w.ignore_friends = (mix & 8) != 0;
      w.ignore_enemies = (mix & 16) != 0;
      if (rng.below(3) == 0) w.waypoint = board[rng.below(n)].pos;
      const std::int32_t offset = static_cast<std::int32_t>(rng.below(3)) * 50 - 50;
      Contact apart{{}, 0, offset};
      bool drop_apart = false;
      if (w.avoid) drop_apart = avoidance_scan(scan, board, me, apart, w.waypoint, w.charging);
      if (w.separate)
        separation_scan_with(scan, board, me, apart, w.ignore_friends, w.ignore_enemies);
      Contact together{{}, 0, offset};
      const bool drop = walk_scans(filed, board, me, together, w);
      ASSERT_EQ(drop, drop_apart) << board_n << " " << me;
      ASSERT_EQ(together.offset, apart.offset) << board_n << " " << me;
      ASSERT_EQ(together.push, apart.push) << board_n << " " << me;
      ASSERT_EQ(together.count, apart.count) << board_n << " " << me;
      offsets += apart.offset != offset;
      pushes += apart.count > 0;
      drops += drop;
    }
  }
  // The crowds are dense enough that every part of the answer is exercised.
  EXPECT_GT(offsets, 20u);
  EXPECT_GT(pushes, 20u);
  EXPECT_GT(drops, 2u);
}

// The shared pass takes what the scans apart take at the edges of their reach, pinned against
// them there. An avoidance reach past 46,340 finds a body at any distance, since its square
// saturates, and one just inside that bound does not; a static by the avoidance circle's rim is
// found one unit inside it; a negative reach finds what lies within its length, which no box of
// the query bounds.
TEST(Move16402, WalkScansRejectNothingTheScansApartTake) {
  struct Walker {
    std::int32_t radius;
    Vec2 pos, heading;
  };
  struct Other {
    Vec2 pos;
    std::int32_t radius;
    bool troop;
    std::int32_t moved = 0;  // up since it was filed
  };
  struct Case {
    const char* name;
    Walker me;
    Other other;
    std::int32_t offset;  // the avoidance offset after the scans, from 0
    Vec2 push;
  };
  // Heading up from (9000, 9000), avoidance reads (9000, 9256) within 500 and separation
  // (9000, 9000) within 520. A negative radius turns a query's span inside out unless its circle
  // stays in one bucket, as it does standing still at (9726, 9726).
  const Walker up{500, {9000, 9000}, {0, 256}}, inside_out{-500, {9726, 9726}, {}};
  const Case cases[] = {
      {"saturated: found across the board", up, {{1000, 59000}, 45841, false, 50000}, 200, {}},
      {"a unit short of saturating", up, {{1000, 59000}, 45840, false, 50000}, 0, {}},
      {"a troop inside the push reach", up, {{9599, 9000}, 100, true}, 0, {-2, 0}},
      // The push reach of 600 bounds it, inside the separation query's 620.
      {"a troop on the push reach", up, {{9600, 9000}, 100, true}, 0, {-1, 0}},
      {"a troop past the push reach", up, {{9601, 9000}, 100, true}, 0, {}},
      {"a static inside the avoidance reach", up, {{9000, 9855}, 100, false}, -200, {}},
      {"a static on the avoidance reach", up, {{9000, 9856}, 100, false}, 0, {}},
      // The reach's box on each side of the avoidance centre (9000, 9256): one unit inside it
      // is found, on it is not. Below, the separation push (reach 600) comes in as well.
      {"a static inside the reach to the right", up, {{9599, 9256}, 100, false}, -200, {}},
      {"a static on the reach to the right", up, {{9600, 9256}, 100, false}, 0, {}},
      {"a static inside the reach to the left", up, {{8401, 9256}, 100, false}, 200, {}},
      {"a static on the reach to the left", up, {{8400, 9256}, 100, false}, 0, {}},
      {"a static inside the reach below", up, {{9000, 8657}, 100, false}, -200, {0, 258}},
      {"a static on the reach below", up, {{9000, 8656}, 100, false}, 0, {0, 257}},
      {"a walker of negative radius", inside_out, {{9726, 10026}, 100, false}, -200, {}},
  };
  for (const Case& c : cases) {
    std::vector<Body> board = {at(c.me.pos, 0, c.me.radius, true),
                               at(c.other.pos, 1, c.other.radius, c.other.troop)};
    board[0].heading = c.me.heading;
    board[1].start = c.other.pos.sub({0, c.other.moved});
    const Index scan = Index::covering(A().cols, A().rows);
    Index filed = scan;
    filed.file(board);
    WalkScans w;
    w.avoid = w.separate = true;
    Contact apart;
    avoidance_scan(scan, board, 0, apart, std::nullopt, false);
    separation_scan_with(scan, board, 0, apart, false, false);
    Contact together;
    walk_scans(filed, board, 0, together, w);
    EXPECT_EQ(together.offset, apart.offset) << c.name;
    EXPECT_EQ(together.push, apart.push) << c.name;
    EXPECT_EQ(together.count, apart.count) << c.name;
    EXPECT_EQ(together.offset, c.offset) << c.name;
    EXPECT_EQ(together.push, c.push) << c.name;
  }
}

namespace {

// The scans by their rules alone, over every body of the board, for the grouped filing to be
// held against: the bodies sharing a bucket with a query and strictly within its reach, in
// (bucket across, bucket down, creation, index) order.
std::vector<std::uint32_t> plain_query(std::span<const Body> board, Vec2 c, std::int32_t r) {
  const Index shape = Index::covering(A().cols, A().rows);
  const auto span = [](std::int32_t v, std::int32_t g, std::int32_t n) {
    return std::pair{std::max(0, (v - g) >> 10), std::min(n - 1, (v + g) >> 10)};
  };
  const auto [qx0, qx1] = span(c.x, r, shape.cols);
  const auto [qy0, qy1] = span(c.y, r, shape.rows);
  std::vector<std::tuple<std::int32_t, std::int32_t, std::uint32_t, std::uint32_t>> hits;
  for (std::uint32_t i = 0; i < board.size(); ++i) {
    const Body& b = board[i];
    if (b.radius <= 0) continue;
    const std::int32_t g =
        (b.troop && !b.avoid_static) || b.group_walker ? b.radius + 250 : b.radius;
    const auto [bx0, bx1] = span(b.start.x, g, shape.cols);
    const auto [by0, by1] = span(b.start.y, g, shape.rows);
    const std::int32_t kx = std::max(qx0, bx0), ky = std::max(qy0, by0);
    if (kx > std::min(qx1, bx1) || ky > std::min(qy1, by1)) continue;
    const std::int64_t dx = b.pos.x - c.x, dy = b.pos.y - c.y, reach = r + b.radius;
    if (dx * dx + dy * dy >= reach * reach) continue;
    hits.emplace_back(kx, ky, b.seq, i);
  }
  std::sort(hits.begin(), hits.end());
  std::vector<std::uint32_t> out;
  for (const auto& h : hits) out.push_back(std::get<3>(h));
  return out;
}

bool plain_avoidance(std::span<const Body> board, std::uint32_t me, Contact& contact,
                     std::optional<Vec2> waypoint, bool charging) {
  const Body& m = board[me];
  std::int32_t moving = 0, statics = 0;
  bool vote = false, side_static = false, drop = false;
  for (const std::uint32_t i : plain_query(board, m.pos.add(m.heading), std::min(m.radius, 500))) {
    const Body& s = board[i];
    if (i == me || s.flying != m.flying || !s.collidable) continue;
    const bool left = std::int64_t{s.pos.x - m.pos.x} * m.heading.y +
                          std::int64_t{m.pos.y - s.pos.y} * m.heading.x <
                      0;
    if (s.troop && !s.avoid_static) {
      const std::int32_t f =
          s.heading_counts ? s.heading.x * m.heading.x + s.heading.y * m.heading.y : 0;
      if (f > 0 || (charging && m.mass > s.mass)) continue;
      ++moving;
      vote = s.offset != 0 ? s.offset > 0 : left;
    } else {
      if (waypoint && waypoint->dist2(s.pos) < std::int64_t{s.radius} * s.radius) drop = true;
      ++statics;
      side_static = left;
    }
  }
  if (moving + statics == 0) return drop;
  const bool side = statics > 0 ? side_static : vote;
  if (contact.offset == 0)
    contact.offset = side ? 200 : -200;
  else if (statics > 0)
    contact.offset = std::clamp(contact.offset + (side ? 20 : -20), -200, 200);
  return drop;
}

void plain_separation(std::span<const Body> board, std::uint32_t me, Contact& acc,
                      bool ignore_friends, bool ignore_enemies) {
  const Body& m = board[me];
  if (m.radius == 0 || !m.collidable) return;
  for (const std::uint32_t i : plain_query(board, m.pos, m.radius + 20)) {
    const Body& s = board[i];
    if (i == me || (ignore_friends && s.team == m.team) || (ignore_enemies && s.team != m.team) ||
        s.flying != m.flying || !s.collidable || !s.alive)
      continue;
    const std::int32_t reach = (s.troop ? m.radius : std::min(m.radius, 500)) + s.radius;
    Vec2 d = m.pos.sub(s.pos);
    if (std::abs(d.x) > reach || std::abs(d.y) > reach) continue;
    const std::int64_t q = d.len2();
    if (q == 0) d.y = m.team == 0 ? -1 : 1;
    if (std::max<std::int64_t>(q, 1) > std::int64_t{reach} * reach) continue;
    const auto l = static_cast<std::int32_t>(fixed::isqrt(std::max<std::int64_t>(q, 1)));
    const std::int32_t overlap = std::clamp(reach - l, 0, 300);
    const std::int32_t push = std::min(overlap * s.mass / (m.mass < 2 ? 1 : m.mass), 299) + 1;
    acc.push = acc.push.add({d.x * push / l, d.y * push / l});
    acc.count += 1;
  }
}

}  // namespace

// A crowd as the pass steps it: each body in creation order leaves its group, scans, moves and
// settles. Knights of two sides on one point, and two such stacks with stragglers about them;
// each steps to its side's next point (so the stacks form again there), or, now and then,
// somewhere of its own. Every scan answers as the plain one over the same board, and once the
// pass is over the filing is the one it began as.
TEST(Move16402, GroupedScansMatchThePlainScans) {
  Rng rng = Rng::seeded(5000);
  const auto knight = [](Vec2 p, std::uint32_t seq, std::uint8_t team) {
    Body b = at(p, seq, 500, true);
    b.mass = 6;
    b.team = team;
    b.heading = team == 0 ? Vec2{0, 256} : Vec2{0, -256};
    b.heading_counts = true;
    return b;
  };
  struct Crowd {
    const char* name;
    std::vector<Body> board;
  };
  std::vector<Crowd> crowds(2);
  crowds[0].name = "one point";
  for (std::uint32_t k = 0; k < 300; ++k)
    crowds[0].board.push_back(knight({4000, 5000}, 300 - k, static_cast<std::uint8_t>(k % 2)));
  crowds[1].name = "two stacks and stragglers";
  for (std::uint32_t k = 0; k < 340; ++k) {
    const std::uint8_t team = static_cast<std::uint8_t>(rng.below(2));
    Vec2 p = team == 0 ? Vec2{4000, 5000} : Vec2{4300, 5400};
    if (k % 9 == 0)
      p = {3000 + static_cast<std::int32_t>(rng.below(2000)),
           4500 + static_cast<std::int32_t>(rng.below(1500))};
    crowds[1].board.push_back(knight(p, static_cast<std::uint32_t>(rng.below(100)), team));
    if (k % 17 == 0) crowds[1].board.back().troop = false;  // a building among them
  }
  for (Crowd& crowd : crowds) {
    std::vector<Body>& board = crowd.board;
    const auto n = static_cast<std::uint32_t>(board.size());
    Index grouped = filed_over(board);
    const std::vector<std::uint64_t> bits = grouped.bits;
    grouped.group(board, {}, 0, false);
    ASSERT_TRUE(grouped.grouped) << crowd.name;
    std::vector<std::uint32_t> order(n);
    for (std::uint32_t k = 0; k < n; ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return board[a].seq < board[b].seq; });
    std::size_t pushes = 0, offsets = 0, joined = 0;
    const auto compare = [&](std::uint32_t me, const char* when) {
      // Three of the mixes of the scans and filters in turn, a waypoint in some of the buildings.
      for (std::uint32_t j = 0; j < 3; ++j) {
        const std::uint32_t mix = (3 * me + j) % 8;
        WalkScans w;
        w.avoid = (mix & 3) != 2;
        w.separate = (mix & 3) != 1;
        w.ignore_friends = mix == 4;
        w.ignore_enemies = mix == 7;
        w.charging = mix == 5;
        if (mix == 6) w.waypoint = board[(me * 7) % n].pos;
        Contact plain{{}, 0, 0};
        bool drop = false;
        if (w.avoid) drop = plain_avoidance(board, me, plain, w.waypoint, w.charging);
        if (w.separate) plain_separation(board, me, plain, w.ignore_friends, w.ignore_enemies);
        Contact got{{}, 0, 0};
        ASSERT_EQ(walk_scans(grouped, board, me, got, w), drop) << crowd.name << when << me;
        ASSERT_EQ(got.push, plain.push) << crowd.name << when << me << " mix " << mix;
        ASSERT_EQ(got.count, plain.count) << crowd.name << when << me << " mix " << mix;
        ASSERT_EQ(got.offset, plain.offset) << crowd.name << when << me << " mix " << mix;
        Contact apart{{}, 0, 0};
        if (w.avoid) avoidance_scan(grouped, board, me, apart, w.waypoint, w.charging);
        if (w.separate)
          separation_scan_with(grouped, board, me, apart, w.ignore_friends, w.ignore_enemies);
        ASSERT_EQ(apart.push, plain.push) << crowd.name << when << me << " mix " << mix;
        ASSERT_EQ(apart.offset, plain.offset) << crowd.name << when << me << " mix " << mix;
        pushes += plain.count > 1;
        offsets += plain.offset != 0;
      }
      const Body& m = board[me];
      std::vector<std::uint32_t> found;
      grouped.query(board, m.pos, m.radius + 20, found);
      ASSERT_EQ(found, plain_query(board, m.pos, m.radius + 20)) << crowd.name << when << me;
    };
    // A member scanning from inside its group meets each other member on its own.
    for (std::uint32_t k = 0; k < n; k += 37) compare(order[k], " inside its group: ");
    for (const std::uint32_t me : order) {
      grouped.touch(board, me);
      compare(me, " alone: ");
      Body& b = board[me];
      b.pos = b.team == 0 ? b.pos.add({0, -150}) : b.pos.add({0, 150});
      if (rng.below(10) == 0) b.pos = b.pos.add({static_cast<std::int32_t>(rng.below(50)), 0});
      if (rng.below(20) == 0) b.offset = 10;
      grouped.settle(board, me);
      joined += grouped.group_of[me] < Index::ALONE;
    }
    grouped.ungroup();
    EXPECT_EQ(grouped.bits, bits) << crowd.name;
    // Crowded enough that the groups form again where the bodies land, and push and turn.
    EXPECT_GT(joined, n / 2) << crowd.name;
    EXPECT_GT(pushes, n) << crowd.name;
    EXPECT_GT(offsets, n) << crowd.name;
  }
}

TEST(Jump16402, CellPoints) {
  EXPECT_EQ(jump16402::cell_centre(3, 4), (Vec2{1750, 2250}));
  struct Case {
    Vec2 start, target;
    std::int64_t dist;
    Vec2 want;
  } cases[] = {
      {{1000, 1000}, {36000, 18000}, 600, {1250, 1250}},  // 600 short of (2000, 1000)
      {{1000, 1000}, {36000, 18000}, 0, {2250, 1250}},
      {{2000, 1000}, {36000, 18000}, 600, {2250, 1250}},  // on the target: its own cell
      {{1000, 0}, {0, 0}, -300, {-250, 250}},             // floor division below zero
  };
  for (const Case& c : cases) EXPECT_EQ(state::dash_goal_native(c.start, c.target, c.dist), c.want);
}

}  // namespace

}  // namespace move16402_test
