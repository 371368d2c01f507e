#include <gtest/gtest.h>

#include "mechanics_field.hpp"

namespace duplicates_test {

namespace {

using namespace mechanics_test;

// A duplicating troop: a copy at every third fired attack of its group, at most four live members.
struct Dup : Mech {
  std::uint16_t dup = 0;
  explicit Dup(bool alive_required = false) {
    // The copies stand where they were made: no first step in their creation tick.
    s.config.calib.spawned_first_step = SpawnedFirstStep::None;
    dup = evolved(
        [&](card::EvoDef& e) { e.duplication = card::DuplicationDef{4, 3, alive_required}; });
  }
  std::uint32_t member(std::int32_t dx, std::uint32_t group = 1) {
    const std::uint32_t i = put(Team::Blue, Field::at(dx, 0), dup);
    s.evo.members.emplace_back(id(i), group);
    return i;
  }
  // What the Attack phase does when the unit's attack fires.
  void fire(std::uint32_t i) { s.hit_follow_ups(i, s.projectiles.size(), EntityId{}, 0); }
  void reap() { s.phase_reap(); }
  std::size_t live_members(std::uint32_t group = 1) const {
    std::size_t n = 0;
    for (const auto& [m, g] : s.evo.members) n += g == group && s.ents.is_alive(m);
    return n;
  }
  std::size_t live_rows() const {
    std::size_t n = 0;
    for (const std::uint32_t i : s.ents.live_indices()) n += s.ents.card[i] == dup;
    return n;
  }
};

TEST(Duplicates, EveryThirdAttackOfTheGroupAsksForACopy) {
  Dup f;
  const std::uint32_t a = f.member(0), b = f.member(20000);
  for (const std::uint32_t i : {a, b}) f.fire(i);
  EXPECT_TRUE(f.s.scratch.evo_copies.empty());
  f.fire(a);
  ASSERT_EQ(f.s.scratch.evo_copies.size(), 1u);
  const EvoCopyRequest q = f.s.scratch.evo_copies[0];
  EXPECT_EQ(q.source, f.id(a));
  EXPECT_EQ(q.point, f.s.evo_copy_point(f.s.ents.pos[a], Team::Blue));
  EXPECT_EQ(q.group, 1u);
  EXPECT_EQ(q.card, f.dup);
  EXPECT_TRUE(q.granted);
  EXPECT_EQ(f.s.evo.hits, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1, 3}}));
  f.reap();
  EXPECT_EQ(f.live_members(), 3u);
  EXPECT_EQ(f.live_rows(), 3u);
  EXPECT_TRUE(f.s.scratch.evo_copies.empty());
  const std::uint32_t copy = f.s.evo.members.back().first.index;
  EXPECT_EQ(f.s.ents.pos[copy], q.point);
  EXPECT_EQ(f.s.ents.deploy_ms[copy], 0);
}

TEST(Duplicates, AFullGroupMakesNoCopyUntilAMemberFalls) {
  Dup f;
  const std::uint32_t a = f.member(0);
  for (int k = 0; k < 3; ++k) f.member(20000 * (k + 1));
  for (int k = 0; k < 3; ++k) f.fire(a);
  ASSERT_EQ(f.s.scratch.evo_copies.size(), 1u);
  EXPECT_FALSE(f.s.scratch.evo_copies[0].granted);
  f.reap();
  EXPECT_EQ(f.live_rows(), 4u);
  f.s.death_queue.push_back(f.s.evo.members.back().first);
  for (int k = 0; k < 3; ++k) f.fire(a);
  f.reap();
  EXPECT_EQ(f.live_rows(), 4u);  // the fallen member's place went to the copy
  EXPECT_EQ(f.live_members(), 4u);
}

// Under the law that decides at the hit, a copy asked for while the group is full is never made,
// and requests granted earlier in the tick count toward the limit.
TEST(Duplicates, AtHitCountingDecidesWhenTheAttackFires) {
  Dup f;
  f.s.config.calib.evo_copy_count = EvoCopyCount::Client15535AtHit;
  const std::uint32_t a = f.member(0);
  f.member(20000);
  for (int k = 0; k < 9; ++k) f.fire(a);
  ASSERT_EQ(f.s.scratch.evo_copies.size(), 3u);
  EXPECT_TRUE(f.s.scratch.evo_copies[0].granted);
  EXPECT_TRUE(f.s.scratch.evo_copies[1].granted);
  EXPECT_FALSE(f.s.scratch.evo_copies[2].granted);
  f.reap();
  EXPECT_EQ(f.live_rows(), 4u);
}

TEST(Duplicates, TheSourceFallingInTheTickOfItsAttack) {
  for (const bool alive_required : {false, true}) {
    Dup f(alive_required);
    const std::uint32_t a = f.member(0);
    f.member(40000);
    for (int k = 0; k < 3; ++k) f.fire(a);
    const Vec2 asked = f.s.scratch.evo_copies.at(0).point;
    f.s.death_queue.push_back(f.id(a));
    f.reap();
    EXPECT_EQ(f.live_rows(), alive_required ? 1u : 2u) << alive_required;
    if (!alive_required) {
      EXPECT_EQ(f.s.ents.pos[f.s.evo.members.back().first.index], asked);
    }
    // The dead source's record is gone; its slot is never taken for it.
    for (const auto& [m, g] : f.s.evo.members) EXPECT_TRUE(f.s.ents.is_alive(m));
  }
}

TEST(Duplicates, OnlyGroupMembersCountAndEachGroupCountsApart) {
  Dup f;
  const std::uint32_t outsider = f.put(Team::Blue, Field::at(0, 20000), f.dup);
  const std::uint32_t a = f.member(0, 1), b = f.member(20000, 2);
  for (int k = 0; k < 3; ++k) f.fire(outsider);
  f.fire(a);
  f.fire(a);
  f.fire(b);
  EXPECT_TRUE(f.s.scratch.evo_copies.empty());
  EXPECT_EQ(f.s.evo.hits, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1, 2}, {2, 1}}));
  // A group's counter goes with its last member.
  f.s.death_queue.push_back(f.id(b));
  f.reap();
  EXPECT_EQ(f.s.evo.hits, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1, 2}}));
}

TEST(Duplicates, ATransformedMemberAsksForNothing) {
  Dup f;
  const std::uint32_t a = f.member(0);
  f.s.ents.card[a] = f.melee;
  for (int k = 0; k < 3; ++k) f.fire(a);
  EXPECT_TRUE(f.s.scratch.evo_copies.empty());
  EXPECT_TRUE(f.s.evo.hits.empty());
}

}  // namespace

}  // namespace duplicates_test
