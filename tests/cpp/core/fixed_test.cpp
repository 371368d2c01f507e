#include "core/fixed.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "core/debug.hpp"
#include "core/tick_time.hpp"

namespace fixed_test {

using namespace skirmosim;
using fixed::Vec2;

namespace {

constexpr std::int32_t I32_MAX = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t I32_MIN = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t I64_MAX = std::numeric_limits<std::int64_t>::max();

// r is the floor of the square root of v.
bool floor_root(std::int64_t v, std::int64_t r) {
  const auto u = static_cast<unsigned __int128>(v);
  return static_cast<unsigned __int128>(r) * r <= u &&
         static_cast<unsigned __int128>(r + 1) * (r + 1) > u;
}

TEST(Isqrt, Boundaries) {
  struct Case {
    std::int64_t v, want;
  };
  const Case cases[] = {
      {-5, 0},
      {0, 0},
      {1, 1},
      {2, 1},
      {3, 1},
      {4, 2},
      {8, 2},
      {9, 3},
      {std::int64_t{1} << 62, std::int64_t{1} << 31},
      {1'000'000'000'000'000'000, 1'000'000'000},
      {999'999'999'999'999'999, 999'999'999},
      {I64_MAX - 1, 3037000499},
      {std::numeric_limits<std::int64_t>::min(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(fixed::isqrt(c.v), c.want) << c.v;
}

TEST(Isqrt, FloorAroundEverySquareUpTo3000) {
  for (std::int64_t r = 1; r <= 3000; ++r) {
    ASSERT_EQ(fixed::isqrt(r * r), r);
    ASSERT_EQ(fixed::isqrt(r * r - 1), r - 1);
    ASSERT_EQ(fixed::isqrt(r * r + 2 * r), r);
  }
}

// Either side of every power of two and of squares spread over the whole domain: the floor.
TEST(Isqrt, FloorAtEveryBitWidth) {
  for (int b = 2; b < 63; ++b)
    for (std::int64_t d = -1; d <= 1; ++d) {
      const std::int64_t v = (std::int64_t{1} << b) + d;
      ASSERT_TRUE(floor_root(v, fixed::isqrt(v))) << v;
    }
  for (std::int64_t r = 3000; r <= 3037000499; r += 1000003) {
    ASSERT_EQ(fixed::isqrt(r * r), r);
    ASSERT_EQ(fixed::isqrt(r * r - 1), r - 1);
  }
}

// The root starts from the argument's leading bits: the first and last argument that share each
// leading pattern, at every width, and every argument below 2^20.
TEST(Isqrt, FloorAtBothEndsOfEveryLeadingPattern) {
  for (std::int64_t v = 0; v < (std::int64_t{1} << 20); ++v)
    ASSERT_TRUE(floor_root(v, fixed::isqrt(v))) << v;
  for (int s = 0; s <= 54; s += 2)
    for (std::int64_t t = 0; t < 1024 && t + 1 <= (I64_MAX >> s); ++t) {
      const std::int64_t lo = t << s;
      const std::int64_t hi = ((t + 1) << s) - 1;
      ASSERT_TRUE(floor_root(lo, fixed::isqrt(lo))) << lo;
      ASSERT_TRUE(floor_root(hi, fixed::isqrt(hi))) << hi;
    }
}

// Arguments of every size from a fixed sequence: each root is the floor.
TEST(Isqrt, FloorOfRandomArguments) {
  std::uint64_t state = 0x243f6a8885a308d3u;
  for (int k = 0; k < 200000; ++k) {
    // splitmix64, then a random width so that small arguments are as common as large ones.
    std::uint64_t z = (state += 0x9e3779b97f4a7c15u);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    z ^= z >> 31;
    const auto v = static_cast<std::int64_t>((z >> 1) >> (z % 61));
    if (v == I64_MAX) continue;
    ASSERT_TRUE(floor_root(v, fixed::isqrt(v))) << v;
  }
}

TEST(Isqrt, LargestArgumentFaults) { EXPECT_THROW(fixed::isqrt(I64_MAX), Fault); }

TEST(SinPiFrac, Table) {
  struct Case {
    std::int64_t num, den, want;
  };
  const Case cases[] = {
      {0, 1, 0},           {1, 2, 1048576},      {90, 180, 1048576},   {30, 180, 524288},
      {1, 6, 524288},      {45, 180, 741455},    {60, 180, 908093},    {120, 180, 908093},
      {180, 180, 0},       {270, 180, -1048576}, {-90, 180, -1048576}, {359, 180, -18300},
      {200, 360, 1032646}, {1, 1000, 3294},      {499, 1000, 1048571}, {360, 180, 0},
      {-360, 180, 0},      {-1, 2, -1048576},    {3, 2, -1048576},     {-270, 180, 1048576},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fixed::sin_pi_frac(c.num, c.den), c.want) << c.num << "/" << c.den;
}

TEST(SinPiFrac, SymmetricAndBounded) {
  for (std::int64_t d = -720; d <= 720; ++d) {
    const std::int64_t s = fixed::sin_pi_frac(d, 180);
    ASSERT_LE(s, fixed::Q20_ONE);
    ASSERT_GE(s, -fixed::Q20_ONE);
    ASSERT_EQ(fixed::sin_pi_frac(-d, 180), -s) << d;
    ASSERT_EQ(fixed::sin_pi_frac(180 - d, 180), s) << d;
  }
}

TEST(SinPiFrac, ExtremeArgumentsDoNotFault) {
  const std::int64_t big = std::numeric_limits<std::int64_t>::max();
  EXPECT_EQ(fixed::sin_pi_frac(big, big), 0);
  // -2^63 is 4 modulo 6: the second half period, angle pi/3.
  EXPECT_EQ(fixed::sin_pi_frac(std::numeric_limits<std::int64_t>::min(), 3), -908093);
  EXPECT_EQ(fixed::sin_pi_frac(big / 2, big), 1048576);
}

TEST(SinPiFrac, DenominatorBelowOneFaults) {
  EXPECT_THROW(fixed::sin_pi_frac(1, 0), Fault);
  EXPECT_THROW(fixed::sin_pi_frac(1, -3), Fault);
}

TEST(SinDeg, TablesAndFolding) {
  struct Case {
    std::int64_t d;
    std::int32_t q10;
    std::int64_t q30;
  };
  const Case cases[] = {
      {0, 0, 0},
      {1, 18, 18739379},
      {30, 512, 536870912},
      {45, 724, 759250125},
      {89, 1024, 1073578288},
      {90, 1024, 1073741824},
      {91, 1024, 1073578288},
      {150, 512, 536870912},
      {180, 0, 0},
      {181, -18, -18739379},
      {270, -1024, -1073741824},
      {359, -18, -18739379},
      {360, 0, 0},
      {-1, -18, -18739379},
      {-90, -1024, -1073741824},
      {-450, -1024, -1073741824},
      {720 + 30, 512, 536870912},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fixed::sin_deg(c.d), c.q10) << c.d;
    EXPECT_EQ(fixed::sin_deg_q30(c.d), c.q30) << c.d;
  }
  // The Q10 table is the Q30 one rounded to 10 bits; both rise monotonically to 90.
  for (std::size_t i = 0; i <= 90; ++i) {
    EXPECT_EQ(fixed::SIN_DEG_Q10[i], (fixed::SIN_DEG_Q30[i] + (1 << 19)) >> 20) << i;
    if (i > 0) {
      EXPECT_GT(fixed::SIN_DEG_Q30[i], fixed::SIN_DEG_Q30[i - 1]) << i;
    }
  }
  EXPECT_EQ(fixed::sin_deg(std::numeric_limits<std::int64_t>::min()),
            fixed::sin_deg(std::numeric_limits<std::int64_t>::min() % 360 + 360));
}

TEST(InRangeEdge, Table) {
  struct Case {
    Vec2 a, b;
    std::int32_t ra, rb;
    bool want;
  };
  const Case cases[] = {
      {{0, 0}, {3000, 0}, 1000, 2000, true},
      {{0, 0}, {3001, 0}, 1000, 2000, false},
      {{0, 0}, {3000, 0}, -1000, -2000, true},
      {{0, 0}, {3001, 0}, -1000, -2000, false},
      {{0, 0}, {1800, 2400}, 1000, 2000, true},
      {{5, 5}, {5, 5}, 0, 0, true},
      {{0, 0}, {0, 1}, 0, 0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fixed::in_range_edge(c.a, c.b, c.ra, c.rb), c.want)
        << c.a.x << "," << c.a.y << " " << c.b.x << "," << c.b.y << " " << c.ra << " " << c.rb;
  // The squared radius sum is a checked 64-bit product.
  EXPECT_THROW(fixed::in_range_edge({0, 0}, {0, 0}, I32_MAX, I32_MAX), Fault);
  EXPECT_TRUE(fixed::in_range_edge({0, 0}, {0, 0}, I32_MAX, 0));
}

TEST(Vec2, CheckedArithmetic) {
  EXPECT_EQ((Vec2{1, 2}.add({3, -7})), (Vec2{4, -5}));
  EXPECT_EQ((Vec2{1, 2} - Vec2{3, -7}), (Vec2{-2, 9}));
  EXPECT_EQ((Vec2{3, 4}.len2()), 25);
  EXPECT_EQ((Vec2{1, 1}.dist2({4, 5})), 25);
  EXPECT_EQ((Vec2{I32_MIN, 0}.len2()), std::int64_t{1} << 62);

  EXPECT_THROW((Vec2{I32_MAX, 0}.add({1, 0})), Fault);
  EXPECT_THROW((Vec2{I32_MIN, 0}.sub({1, 0})), Fault);
  EXPECT_THROW((Vec2{0, I32_MAX} + Vec2{0, 1}), Fault);
  // The difference faults before any squaring.
  EXPECT_THROW((Vec2{I32_MAX, 0}.dist2({-1, 0})), Fault);
  EXPECT_EQ((Vec2{I32_MAX, 0}.dist2({0, 0})), std::int64_t{I32_MAX} * I32_MAX);
  // Two squares of 2^62 do not fit a signed 64-bit sum.
  EXPECT_THROW((Vec2{I32_MIN, I32_MIN}.len2()), Fault);
}

TEST(Checked, Helpers) {
  EXPECT_EQ(fixed::add(2, 3), 5);
  EXPECT_THROW(fixed::add(I32_MAX, 1), Fault);
  EXPECT_THROW(fixed::sub(I32_MIN, 1), Fault);
  EXPECT_THROW(fixed::mul(65536, 65536), Fault);
  EXPECT_THROW(fixed::neg(I32_MIN), Fault);
  EXPECT_THROW(fixed::div(7, 0), Fault);
  EXPECT_THROW(fixed::div(I32_MIN, -1), Fault);
  EXPECT_THROW(fixed::rem(7, 0), Fault);
  EXPECT_EQ(fixed::div(-7, 2), -3);
  EXPECT_EQ(fixed::rem(-7, 2), -1);
  EXPECT_EQ(fixed::rem(I32_MIN, -1), 0);
  EXPECT_EQ(fixed::narrow<std::int32_t>(std::int64_t{-5}), -5);
  EXPECT_THROW(fixed::narrow<std::int32_t>(std::int64_t{I32_MAX} + 1), Fault);
  EXPECT_THROW(fixed::narrow<std::uint16_t>(-1), Fault);
  EXPECT_THROW(fixed::mul(fixed::i128{1} << 100, fixed::i128{1} << 30), Fault);
}

TEST(Checked, UnitConversions) {
  EXPECT_EQ(fixed::millitiles(1000), 18000);
  EXPECT_EQ(fixed::centitiles(-3), -540);
  EXPECT_EQ(fixed::tiles(2), 36000);
  EXPECT_THROW(fixed::millitiles(I32_MAX / 18 + 1), Fault);
  EXPECT_THROW(fixed::tiles(200000), Fault);
}

// A time on the tick counter is held at its top rather than wrapped or faulted; below the first
// tick it is a fault as before.
TEST(Checked, TickTimesHeldAtTheCounterSTop) {
  constexpr std::uint32_t TOP = std::numeric_limits<std::uint32_t>::max();
  EXPECT_EQ(tick_at(5, 7), 12u);
  EXPECT_EQ(tick_at(TOP - 1, 1), TOP);
  EXPECT_EQ(tick_at(TOP - 1, 2), TOP);
  EXPECT_EQ(tick_at(TOP, TOP), TOP);
  EXPECT_EQ(tick_held(std::int64_t{TOP} - 1), TOP - 1);
  EXPECT_EQ(tick_held(std::int64_t{TOP} + 1), TOP);
  EXPECT_EQ(tick_held(0), 0u);
  EXPECT_THROW(tick_held(-1), Fault);
}

TEST(Vec2, DebugText) {
  EXPECT_EQ(debug::debug_string(Vec2{-3, 9000}), "Vec2 { x: -3, y: 9000 }");
  EXPECT_EQ(debug::debug_string(std::optional<Vec2>{}), "None");
  EXPECT_EQ(debug::debug_string(std::optional<Vec2>{Vec2{1, 2}}), "Some(Vec2 { x: 1, y: 2 })");
}

}  // namespace

}  // namespace fixed_test
