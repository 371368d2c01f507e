// The plus-one feed of the state hash: every stamp below the top feeds the bytes it always fed;
// the top stamp, which the battle's checker refuses, wraps onto an absent one's zero instead of
// ending the hash in the internal fault.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "state/snapshot/feed.hpp"

namespace plus_one_feed_test {

namespace {

using skirmosim::state::snapshot::Feed;

struct Row {
  std::optional<std::uint32_t> stamp;
  std::uint32_t fed;
};

TEST(PlusOneFeed, FeedsTheStampPlusOneAndWrapsTheTop) {
  const Row rows[] = {
      {std::nullopt, 0u},         {0u, 1u},         {297u, 298u}, {0x7FFFFFFFu, 0x80000000u},
      {0xFFFFFFFEu, 0xFFFFFFFFu}, {0xFFFFFFFFu, 0u}};
  for (const Row& r : rows) {
    Feed got, want;
    got.plus_one(r.stamp);
    want.u32(r.fed);
    EXPECT_EQ(got.digest(), want.digest()) << r.fed;
    EXPECT_EQ(got.bytes(), 4u);
  }
}

}  // namespace

}  // namespace plus_one_feed_test
