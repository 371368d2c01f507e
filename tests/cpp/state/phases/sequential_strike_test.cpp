// The sequential strike pass: attackers take their turns in creation order, and a kill landed
// early in the pass does not change what a later attacker in reach decides.
#include <gtest/gtest.h>

#include "../../combat/combat_field.hpp"

namespace sequential_strike_test {

namespace {

using namespace combat_test;

Start sequential() {
  Start st;
  st.calib.tick_order = TickOrder::ClientSequentialStrike;
  return st;
}

bool struck(const BattleState& s, std::uint32_t slot) {
  for (const EntityId& id : s.scratch.pass_struck)
    if (id.index == slot) return true;
  return false;
}

TEST(SequentialStrike, ALaterAttackerInReachKeepsTheTargetAnEarlierOneKilled) {
  Field f(sequential());
  const std::uint32_t first = f.put(Team::Blue, Field::at(), f.melee);
  const std::uint32_t second = f.put(Team::Blue, Field::at(18000, 0), f.melee);
  const std::uint32_t enemy = f.put(Team::Red, Field::at(9000, 18000), f.melee, 10);
  f.aim(first, enemy);
  f.aim(second, enemy);
  // The enemy cannot reach back: its own swing would land on one of them.
  f.s.ents.target[enemy].reset();
  std::uint32_t ticks = 0;
  while (f.s.ents.hp[enemy] > 0 && ticks < 60) {
    f.s.phase_target_attack_sequential();
    ++f.s.tick;
    ++ticks;
  }
  ASSERT_LE(f.s.ents.hp[enemy], 0) << "no strike landed in 60 ticks";
  EXPECT_EQ(f.s.ents.target[second], f.s.ents.id_of(enemy));
  EXPECT_TRUE(struck(f.s, enemy));
  EXPECT_FALSE(struck(f.s, first));
  EXPECT_TRUE(f.s.scratch.turn_hp.empty());  // read at the pass's start under the shipped law
}

TEST(SequentialStrike, WithNoAttackerThePassOnlyRefreshesTheStruckList) {
  Field f(sequential());
  card::CardDef& idle = f.db->row_mut(f.melee);
  idle.hit_speed_ms = 0;
  const std::uint32_t down = f.put(Team::Red, Field::at(), f.melee, 1);
  f.s.ents.hp[down] = 0;
  f.s.scratch.pass_struck.push_back({999, 1});
  f.s.phase_target_attack_sequential();
  ASSERT_EQ(f.s.scratch.pass_struck.size(), 1u);
  EXPECT_EQ(f.s.scratch.pass_struck[0], f.s.ents.id_of(down));
  // A pass over a given list leaves the struck list alone.
  const std::uint32_t list[] = {down};
  f.s.scratch.pass_struck.clear();
  f.s.phase_target_attack_sequential(std::span<const std::uint32_t>(list));
  EXPECT_TRUE(f.s.scratch.pass_struck.empty());
}

}  // namespace

}  // namespace sequential_strike_test
