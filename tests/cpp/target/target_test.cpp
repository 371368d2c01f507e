#include "target/target.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace target_test {

namespace {

using skirmosim::target::in_attack_range;

TEST(Target, InAttackRange) {
  // A seeker of radius 300 at the origin, reach 1000, and another of radius 200 on the x axis.
  struct Case {
    const char* name;
    bool radii, exclude_own;
    std::int32_t other_x;
    bool in;
  } cases[] = {
      {"both radii: on the edge", true, false, 1500, true},
      {"both radii: one beyond", true, false, 1501, false},
      {"without the own radius: on the edge", true, true, 1200, true},
      {"without the own radius: one beyond", true, true, 1201, false},
      {"no radii: the bare reach", false, false, 1000, true},
      {"no radii: one beyond", false, false, 1001, false},
      {"no radii ignores the exclusion", false, true, 1000, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(in_attack_range(c.radii, c.exclude_own, 0, 0, 1000, 300, c.other_x, 0, 200), c.in)
        << c.name;
  // Opposite corners of the widest coordinates still compare in 64 bits.
  constexpr std::int32_t big = std::numeric_limits<std::int32_t>::max() / 2;
  EXPECT_FALSE(in_attack_range(true, false, -big, -big, 1000, 300, big, big, 200));
}

TEST(Target, InAttackRangeOffTheAxis) {
  // The same seeker at (100, -50); both radii make the reach 1500, and 900, 1200, 1500 is exact.
  struct Case {
    std::int32_t dx, dy;
    bool in;
  } cases[] = {
      {0, 1500, true},     {0, 1501, false},    {0, -1500, true},   {0, -1501, false},
      {900, 1200, true},   {900, 1201, false},  {-1200, 900, true}, {-1201, 900, false},
      {-900, -1200, true}, {1200, -901, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(in_attack_range(true, false, 100, -50, 1000, 300, 100 + c.dx, -50 + c.dy, 200), c.in)
        << c.dx << ", " << c.dy;
  // A difference past i32 on either axis is a fault, never a wrap into reach.
  constexpr std::int32_t lo = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t hi = std::numeric_limits<std::int32_t>::max();
  EXPECT_THROW((void)in_attack_range(false, false, lo, 0, 1000, 0, 1, 0, 0), skirmosim::Fault);
  EXPECT_THROW((void)in_attack_range(false, false, 0, hi, 1000, 0, 0, -2, 0), skirmosim::Fault);
}

}  // namespace

}  // namespace target_test
