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

}  // namespace

}  // namespace target_test
