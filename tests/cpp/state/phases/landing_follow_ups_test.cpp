// Riders that die with their mounts, against the plain scan of the queue for each unit: long
// queues, repeated and stale entries, riders already queued, riders of riders and a queue out of
// slot order, as a snapshot may hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "../../battle_support.hpp"

namespace landing_follow_ups_test {

namespace {

using namespace battle_test;
using Queue = std::vector<EntityId>;

// The plain way: each rider's mount and the rider looked for in the queue as it stood, then the
// whole queue sorted by slot, stably.
Queue reference(const Entities& e, Queue q) {
  const std::size_t before = q.size();
  const auto queued = [&](EntityId id) {
    return std::find(q.begin(), q.begin() + static_cast<std::ptrdiff_t>(before), id) !=
           q.begin() + static_cast<std::ptrdiff_t>(before);
  };
  for (std::uint32_t i : e.live_indices()) {
    const auto& mount = e.attached_to[i];
    if (!mount || !queued(*mount)) continue;
    if (!queued(e.id_of(i))) q.push_back(e.id_of(i));
  }
  if (q.size() >= 2)
    std::stable_sort(q.begin(), q.end(), [](EntityId a, EntityId b) { return a.index < b.index; });
  return q;
}

struct Board {
  BattleState s = Start().must();
  std::vector<EntityId> units;

  explicit Board(std::uint32_t n) {
    for (std::uint32_t k = 0; k < n; ++k) {
      NewEntity e;
      e.card = catalogue().knight;
      e.hp = 100;
      e.pos = own_half(Team::Blue);
      units.push_back(s.ents.spawn(e));
    }
  }
  void ride(std::size_t rider, std::size_t mount) {
    s.ents.attached_to[units[rider].index] = units[mount];
  }
};

TEST(RidersDieWithTheirMounts, MatchesThePlainScan) {
  struct Case {
    std::string name;
    std::uint32_t units;
    std::vector<std::pair<std::size_t, std::size_t>> rides;  // (rider, mount)
    std::vector<std::size_t> queue;                          // units, in queue order
    bool stale = false;  // the queue's first entry names its slot's earlier generation
  };
  std::vector<Case> cases = {
      {"no rider", 4, {}, {2, 0}},
      {"a short queue", 6, {{1, 0}, {3, 2}}, {0, 4}},
      {"a rider already queued", 6, {{1, 0}}, {0, 1}},
      {"a rider's rider waits", 6, {{1, 0}, {2, 1}}, {0}},
      {"a queue out of slot order", 8, {{5, 4}, {1, 0}}, {4, 0, 7, 2}},
      {"a repeated entry", 8, {{5, 4}}, {4, 4, 6}},
      {"a stale mount", 6, {{1, 0}}, {0}, true},
  };
  // Long queues, keyed, and many riders: the mounts the even units, each ridden by the next.
  for (const bool sorted : {true, false}) {
    Case c{sorted ? "a long queue" : "a long queue out of order", 80, {}, {}};
    for (std::size_t m = 0; m + 1 < 80; m += 2) c.rides.emplace_back(m + 1, m);
    for (std::size_t k = 0; k < 80; k += 3) c.queue.push_back(k);
    if (!sorted) std::reverse(c.queue.begin(), c.queue.end());
    cases.push_back(c);
  }
  for (const Case& c : cases) {
    Board b(c.units);
    for (const auto& [rider, mount] : c.rides) b.ride(rider, mount);
    Queue q;
    for (const std::size_t k : c.queue) q.push_back(b.units[k]);
    if (c.stale) q[0].generation -= 1;
    b.s.death_queue = q;
    b.s.riders_die_with_their_mounts();
    EXPECT_EQ(b.s.death_queue, reference(b.s.ents, q)) << c.name;
  }
}

}  // namespace

}  // namespace landing_follow_ups_test
