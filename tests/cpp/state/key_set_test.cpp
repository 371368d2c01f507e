/*
 * Fills KeySet from plain lists and compares its answers with a direct scan of the same list. The
 * lookups give positions in the list in ascending order, NONE when there is none, so repeated keys
 * keep each of their positions.
 */
#include "state/key_set.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace key_set_test {

namespace {

using skirmosim::state::KeySet;

// Lists on both sides of the scan limit, with repeated keys: each answer is the list's own.
TEST(KeySet, AnswersAsAScanOfTheListWould) {
  for (std::size_t n = 0; n <= 3 * KeySet<std::uint32_t>::SCAN_MAX; ++n) {
    std::vector<std::uint32_t> list;
    // The keys cycle through 0, 4, 8, 2, 6: for k = 3, 21 % 5 is 1 and the key is 2. The odd keys
    // and 10 are therefore absent at any length.
    for (std::size_t k = 0; k < n; ++k) list.push_back(static_cast<std::uint32_t>(k * 7 % 5 * 2));
    KeySet<std::uint32_t> set;
    set.assign(list, [](std::uint32_t v) { return v; });
    for (std::uint32_t key = 0; key < 12; ++key) {
      std::vector<std::size_t> want, got;
      for (std::size_t k = 0; k < n; ++k)
        if (list[k] == key) want.push_back(k);
      set.each(key, [&](std::size_t at) { got.push_back(at); });
      EXPECT_EQ(got, want) << n << " " << key;
      EXPECT_EQ(set.first(key), want.empty() ? set.NONE : want[0]) << n << " " << key;
      EXPECT_EQ(set.contains(key), !want.empty()) << n << " " << key;
      // The last j asks one past the final position, which must give NONE.
      for (std::size_t j = 0; j <= want.size(); ++j)
        EXPECT_EQ(set.nth(key, j), j < want.size() ? want[j] : set.NONE) << n << " " << key;
    }
  }
}

TEST(KeySet, AssignSomeLeavesOutTheEmptyKeys) {
  const std::vector<int> list = {4, -1, 4, 9, -1};
  KeySet<int> set;
  set.assign_some(list, [](int v) { return v < 0 ? std::nullopt : std::optional(v); });
  EXPECT_EQ(set.first(4), 0u);
  EXPECT_EQ(set.first(9), 3u);
  EXPECT_FALSE(set.contains(-1));
  // A second fill forgets the first.
  set.assign(std::vector<int>{9}, [](int v) { return v; });
  EXPECT_FALSE(set.contains(4));
  EXPECT_EQ(set.first(9), 0u);
}

}  // namespace

}  // namespace key_set_test
