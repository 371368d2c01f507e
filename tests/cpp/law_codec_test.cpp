#include "state/law_codec.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "state/laws.hpp"

namespace {

using namespace skirmosim::state;

// The written names and the ledger texts are two tables per law; the registries must list the
// same laws in the same order with tables of one length, or a law has been added to one only.
TEST(LawNames, KeptInStepWithTheLedgerTables) {
  const auto laws = all_laws();
  const auto names = all_law_names();
  ASSERT_EQ(names.size(), laws.size());
  std::set<std::string_view> members;
  int required = 0, off_first = 0;
  for (std::size_t i = 0; i < laws.size(); ++i) {
    EXPECT_EQ(names[i].type, laws[i].name) << i;
    EXPECT_EQ(names[i].written.size(), laws[i].variants.size()) << laws[i].name;
    EXPECT_TRUE(members.insert(names[i].member).second) << names[i].member;
    required += names[i].absent == REQUIRED;
    off_first += names[i].absent > 0;
    // The ledger loader never takes a written name, and no written name is a ledger text.
    for (std::string_view w : names[i].written)
      EXPECT_FALSE(select_variant(laws[i], w).ok()) << laws[i].name << " " << w;
  }
  EXPECT_EQ(required, 60);
  EXPECT_EQ(off_first, 7);
}

}  // namespace
