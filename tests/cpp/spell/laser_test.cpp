/*
 * Checks that a laser strike counts the enemies in reach, turns the count into a tier and hangs
 * that tier's buff on all of them. Unlike a catch it takes no struck list, so a later strike
 * reaches the same units again.
 */
#include "spell/laser.hpp"

#include <gtest/gtest.h>

#include "strike_support.hpp"

namespace laser_test {

namespace {

using namespace spell_test;

TEST(Laser, TheTierFollowsTheCountInReach) {
  struct Case {
    std::size_t units;
    std::size_t buffs;  // tiers defined
    std::optional<std::size_t> tier;
  };
  // With limits {1, 3}, one unit gives tier 0, two or three give tier 1, and four or more give
  // tier 2. In {4, 2, nullopt} tier 2 has no buff, so nobody is buffed.
  const std::vector<Case> cases = {
      {0, 3, std::nullopt}, {1, 3, 0}, {2, 3, 1}, {3, 3, 1}, {4, 3, 2}, {6, 3, 2},
      {4, 2, std::nullopt}, {3, 2, 1},
  };
  for (const Case& c : cases) {
    Selecting f;
    f.def.pick = card::StrikePick::CountTiers;
    f.sel.limits = {1, 3};
    f.sel.buffs.resize(c.buffs);
    std::vector<std::uint32_t> slots;
    for (std::size_t k = 0; k < c.units; ++k) {
      slots.push_back(f.put(Team::Red, Field::at(4000 * static_cast<std::int32_t>(k)), f.melee));
      // Listed against slot order.
      f.s.ents.team_seq[slots.back()] = static_cast<std::uint32_t>(100 - k);
    }
    f.put(Team::Red, Field::at(0, 80000), f.melee);  // out of reach: not counted
    spell::laser(f.ctx(), Team::Blue, f.melee, 1, f.def, f.sel, Field::at(), f.s.effects, f.near);
    SCOPED_TRACE(c.units);
    if (!c.tier) {
      EXPECT_TRUE(f.s.effects.buffs.empty());
      continue;
    }
    // Later slots got lower team_seq values, so the expected order is the slots reversed.
    std::vector<std::uint32_t> want(slots.rbegin(), slots.rend());
    EXPECT_EQ(f.buffed_slots(), want);
    for (const BuffHit& h : f.s.effects.buffs) EXPECT_EQ(h.buff, f.sel.buffs[*c.tier].buff);
  }
}

TEST(Laser, EveryStrikeReachesEveryoneAgain) {
  Selecting f;
  f.sel.limits = {5};
  f.put(Team::Red, Field::at(), f.melee);
  f.put(Team::Red, Field::at(6000), f.melee);
  for (int k = 0; k < 3; ++k)
    spell::laser(f.ctx(), Team::Blue, f.melee, 1, f.def, f.sel, Field::at(), f.s.effects, f.near);
  EXPECT_EQ(f.s.effects.buffs.size(), 6u);
}

}  // namespace

}  // namespace laser_test
