// The entity table's bounds cover it: every member the table declares has a check or a stated
// reason that every value runs, in the table's own order, so a member added without one fails.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/entity.hpp"
#include "state/validity/entity_columns.hpp"

namespace entity_bounds_test {

namespace {

using namespace skirmosim;

TEST(EntityBounds, EveryMemberOfTheTableHasABoundOrAReason) {
  std::vector<std::string> members;
  const Entities e;
  e.visit_members([&](std::string_view name, const auto&) { members.emplace_back(name); });
  const auto bounds = state::validity::entity_member_bounds();
  std::vector<std::string> bounded;
  for (const auto& b : bounds) {
    bounded.emplace_back(b.name);
    EXPECT_FALSE(b.why.empty()) << b.name << " says nothing of what it holds";
  }
  // The same names in the same order: the checker's refusals name the first member out of bound.
  EXPECT_EQ(bounded, members);
}

}  // namespace

}  // namespace entity_bounds_test
