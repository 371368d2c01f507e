// The valid battle from both sides: every state a played battle reaches passes it and copies
// through save and load, the members whose next tick would fault are refused at their bound and
// not before, and a battle an internal fault stopped is no battle to save.

#include "state/valid_battle.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "core/fault.hpp"
#include "load_support.hpp"
#include "state/host_step.hpp"
#include "state/snapshot/document.hpp"
#include "state/snapshot/load.hpp"

namespace valid_battle_test {

namespace {

using namespace skirmosim;
using namespace skirmosim::state;

constexpr std::int32_t I32_MAX = std::numeric_limits<std::int32_t>::max();
constexpr std::uint32_t U32_MAX = std::numeric_limits<std::uint32_t>::max();

struct Valid : ::testing::Test {
  Battle b = load_test::played({0, 1, 2, 3, 4, 5, 6, 7}, 3);

  // Loads the battle after `edit`, saved with its own hash: the refusal, "" for a load that then
  // steps a hundred ticks and saves again.
  std::string after(const std::function<void(BattleState&)>& edit) const {
    BattleState s = *b.state;
    edit(s);
    auto r = load_with(save_document(s), b.cards, Arena::shipped());
    if (!r.ok()) return r.error();
    for (int n = 0; n < 100 && !r.value().outcome; ++n) r.value().tick_once();
    (void)save_document(r.value());
    return "";
  }
  std::uint32_t troop() const {
    for (std::uint32_t i : b.state->ents.live_indices())
      if (b.state->ents.kind[i] == EntityKind::Troop) return i;
    ADD_FAILURE() << "no troop on the board";
    return 0;
  }
};

TEST_F(Valid, EveryTickOfAPlayedBattlePassesAndCopies) {
  int checked = 0;
  for (int round = 0; round < 6; ++round) {
    const std::vector<HostCommand> cmds = {{0, round % 4, 90000, 200000},
                                           {1, (round + 2) % 4, 230000, 380000}};
    ASSERT_TRUE(step(b, cmds, 0).rows.ok());
    for (int n = 0; n < 60; ++n, ++checked) {
      ASSERT_TRUE(step(b, {}, 1).rows.ok());
      const Status ok = check_battle(*b.state);
      ASSERT_TRUE(ok.ok()) << "tick " << b.state->tick << ": " << ok.error();
    }
    const std::string blob = save_document(*b.state);
    auto copy = load_with(blob, b.cards, Arena::shipped());
    ASSERT_TRUE(copy.ok()) << copy.error();
    EXPECT_EQ(save_document(copy.value()), blob);
  }
  EXPECT_EQ(checked, 360);
}

// Each edit, run unchecked, ends in the internal fault within a hundred ticks of steps, frames and
// deploy checks; a load refuses it, naming the member.
TEST_F(Valid, WhatWouldFaultALaterTickIsRefusedByTheLoad) {
  const auto faults = [&](const std::function<void(BattleState&)>& edit) {
    Battle c = b;
    edit(*c.state);
    try {
      for (int n = 0; n < 100; ++n) {
        for (std::int64_t team = 0; team < 2; ++team)
          for (std::int64_t slot = 0; slot < 4; ++slot)
            (void)check_command(*c.state, team, slot, 90000, team == 0 ? 200000 : 380000);
        (void)frame(c);
        (void)step(c, {}, 1);
      }
    } catch (const Fault&) {
      return true;
    }
    return false;
  };
  const auto each_live = [&](auto set) {
    return [set](BattleState& s) {
      for (std::uint32_t i : s.ents.live_indices()) set(s, i);
    };
  };
  const struct {
    const char* what;
    std::function<void(BattleState&)> edit;
    const char* refusal;  // its start
  } table[] = {
      {"headings at the top",
       each_live([](BattleState& s, std::uint32_t i) { s.ents.facing[i] = {I32_MAX, I32_MAX}; }),
       "snapshot: ents.facing["},
      {"buff slots naming no row", each_live([](BattleState& s, std::uint32_t i) {
         s.ents.buffs_of(i)[0] = BuffSlot{};
         s.ents.buffs_of(i)[0].id = 60000;
         s.ents.buffs_of(i)[0].ms = 5000;
       }),
       "snapshot: ents.buffs["},
      {"attack cycles at the top",
       each_live([](BattleState& s, std::uint32_t i) { s.ents.attack_ms[i] = I32_MAX; }),
       "snapshot: ents.attack_ms["},
      {"a king's wake-up at the top", [](BattleState& s) { s.king_wake_ms[0] = I32_MAX - 10; },
       "snapshot: king_wake_ms[0] 2147483637 leaves no room"},
      {"a waiting play's cost at the top",
       [](BattleState& s) {
         s.commands.push_back(PendingCommand{Team::Blue, s.tick, s.tick + 50, I32_MAX,
                                             CommandKind::deploy(0, Vec2{90000, 200000})});
       },
       "snapshot: commands[0].cost 2147483647"},
  };
  for (const auto& c : table) {
    EXPECT_TRUE(faults(c.edit)) << c.what;
    EXPECT_EQ(after(c.edit).rfind(c.refusal, 0), 0u) << c.what << ": " << after(c.edit);
  }
}

TEST_F(Valid, AnEnchantmentCountsItsAttacksUpToTheTop) {
  std::uint16_t enchanter = card::NO_ROW;
  for (std::uint16_t r = 0; r < b.state->cards().rows.size(); ++r)
    if (b.state->cards().rows[r].enchant) enchanter = r;
  ASSERT_NE(enchanter, card::NO_ROW);
  const std::uint32_t i = troop();
  const auto enchanted = [&](std::uint32_t count) {
    return [=, this](BattleState& s) {
      s.ents.enchant[i] = EnchantSlot{*b.state->towers[0][0], enchanter, 11, count, -1};
    };
  };
  const std::uint32_t tick = b.state->tick;
  const std::string name = "snapshot: ents.enchant[" + std::to_string(i) + "].count ";
  EXPECT_EQ(after(enchanted(tick + 1)), "");
  EXPECT_EQ(after(enchanted(tick + 2)), name + std::to_string(tick + 2) +
                                            " is more attacks than the " + std::to_string(tick) +
                                            " ticks of the battle hold");
  EXPECT_EQ(after(enchanted(U32_MAX)), name + "4294967295 leaves no room for the next attack");
}

TEST_F(Valid, ABuffPulseRunsWhereItsArithmeticHolds) {
  const auto& table = b.state->cards().buffs;
  std::uint16_t pulsing = 0;
  for (std::uint16_t k = 0; k < table.size(); ++k)
    if (table[k].hit_frequency_ms > 0) pulsing = k + 1;
  ASSERT_NE(pulsing, 0);
  const std::int32_t period = std::max(table[pulsing - 1].hit_frequency_ms, 50);
  const std::uint32_t i = troop();
  const auto pulse = [&](std::int32_t amount, std::int32_t pulse_ms) {
    return [=](BattleState& s) {
      BuffSlot& slot = s.ents.buffs_of(i)[0];
      slot = BuffSlot{};
      slot.id = pulsing;
      slot.ms = 2000;
      slot.pulse_ms = pulse_ms;
      slot.pulse_amount = amount;
    };
  };
  const std::string name = "snapshot: ents.buffs[" + std::to_string(4 * i) + "].pulse_ms ";
  // One pulse due: the amount once.
  EXPECT_EQ(after(pulse(-I32_MAX, 50)), "");
  // A countdown far behind catches up on many periods at once, each multiplying the amount.
  EXPECT_EQ(after(pulse(-I32_MAX, 50 - period)),
            name + std::to_string(50 - period) +
                " with pulse_amount -2147483647 makes a pulse past 32 bits");
}

TEST(ValidHalt, ABattleAFaultStoppedRefusesToSaveAsItRefusesToStep) {
  Battle b = load_test::played({0, 1, 2, 3, 4, 5, 6, 7}, 1);
  const std::string blob = save(b).value();
  // Elixir no regeneration can add to stands in for a fault of our own.
  b.state->players[0].mana = std::numeric_limits<std::int64_t>::max();
  EXPECT_THROW((void)step(b, {}, 5), Fault);
  const auto refused = save(b);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), step(b, {}, 1).rows.error());
  EXPECT_EQ(refused.error().rfind("the battle stopped part-way through tick", 0), 0u);
  ASSERT_TRUE(load(b, blob).ok());
  EXPECT_EQ(save(b).value(), blob);
}

}  // namespace

}  // namespace valid_battle_test
