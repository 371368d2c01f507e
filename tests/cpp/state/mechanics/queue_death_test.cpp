/*
 * Holds queue_death to a slower reference that searches the whole queue, appends and stable-sorts.
 * Two tests feed both the same ids and compare the queues, first on hand-picked duplicates and
 * ties, then after each insert of long pseudo-random runs. The last test checks the finished order
 * and that the vector kept its storage.
 */
#include "state/mechanics/queue_death.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace queue_death_test {

namespace {

using skirmosim::EntityId;
using skirmosim::state::queue_death;
using Queue = std::vector<EntityId>;

// The plain way: look through the whole queue, append, and sort it again by slot, stably.
void reference(Queue& q, EntityId id) {
  if (std::find(q.begin(), q.end(), id) != q.end()) return;
  q.push_back(id);
  // Only the slot is compared, so a new generation lands behind the entries already queued for its
  // slot: (5,2) put into (3,1) (5,1) (7,1) goes between the last two.
  std::stable_sort(q.begin(), q.end(), [](EntityId a, EntityId b) { return a.index < b.index; });
}

EntityId e(std::uint32_t index, std::uint32_t generation = 1) { return {index, generation}; }

TEST(QueueDeath, MatchesThePlainInsertOnDuplicatesAndTies) {
  struct Case {
    const char* name;
    Queue queue;
    EntityId id;
  };
  // A snapshot's queue may repeat a unit, or hold two generations of one slot.
  const std::vector<Case> cases = {
      {"empty", {}, e(4)},
      {"first", {e(3), e(7)}, e(1)},
      {"last", {e(3), e(7)}, e(9)},
      {"middle", {e(3), e(7)}, e(5)},
      {"queued", {e(3), e(5), e(7)}, e(5)},
      {"queued twice", {e(3), e(5), e(5), e(7)}, e(5)},
      {"queued after its slot's other generation", {e(5, 1), e(5, 2), e(7)}, e(5, 2)},
      {"another generation of a queued slot", {e(3), e(5, 1), e(7)}, e(5, 2)},
      {"after a run of one slot", {e(5, 3), e(5, 1), e(5, 3), e(6)}, e(5, 2)},
      {"slot 0", {e(0, 2), e(0, 2), e(1)}, e(0, 1)},
  };
  for (const Case& c : cases) {
    Queue got = c.queue, want = c.queue;
    queue_death(got, c.id);
    reference(want, c.id);
    EXPECT_EQ(got, want) << c.name;
  }
}

TEST(QueueDeath, LongRunsOfInsertsMatchThePlainInsert) {
  // Few slots and generations, so most inserts meet their slot already queued.
  std::uint32_t x = 12345;
  // Returns 0 to n - 1. With 12 slots and 3 generations there are 36 possible ids, so 60 inserts
  // must repeat some.
  const auto next = [&](std::uint32_t n) {
    x = x * 1103515245u + 12345u;
    return (x >> 16) % n;
  };
  for (int round = 0; round < 20; ++round) {
    Queue got, want;
    for (int k = 0; k < 60; ++k) {
      const EntityId id = e(next(12), next(3));
      queue_death(got, id);
      reference(want, id);
      ASSERT_EQ(got, want) << "round " << round << ", insert " << k;
    }
  }
}

TEST(QueueDeath, TakesNoNewStorageWhileItFits) {
  Queue q;
  q.reserve(8);
  const EntityId* storage = q.data();
  // Ten inserts, but 2 and 5 come twice, so the eight distinct ids just fill the reserved room.
  for (const std::uint32_t i : {5u, 2u, 7u, 2u, 0u, 6u, 5u, 1u, 3u, 4u}) queue_death(q, e(i));
  EXPECT_EQ(q, (Queue{e(0), e(1), e(2), e(3), e(4), e(5), e(6), e(7)}));
  EXPECT_EQ(q.data(), storage);
}

}  // namespace

}  // namespace queue_death_test
