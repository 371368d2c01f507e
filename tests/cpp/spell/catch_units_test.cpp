/*
 * Checks how a catch strike picks one enemy, hangs a buff on it and brings a flier down. The tests
 * place Red units near the aim point and call the catch for Blue. The list of struck units lives
 * in the fixture, so repeated calls act as one series, and the outcome is read from the queued
 * effects.
 */
#include "spell/catch_units.hpp"

#include <gtest/gtest.h>

#include "strike_support.hpp"

namespace catch_units_test {

namespace {

using namespace spell_test;

// Tells a new catch from an older one by the length of the buff queue before and after the call.
// `struck` carries over between calls until a test clears it.
struct Catch : Selecting {
  using Selecting::Selecting;
  std::vector<EntityId> struck;
  // The slot the catch buffed, if any.
  std::optional<std::uint32_t> call() {
    const std::size_t before = s.effects.buffs.size();
    spell::catch_units(ctx(), Team::Blue, melee, 1, def, sel, Field::at(), struck, s.effects, near);
    if (s.effects.buffs.size() == before) return std::nullopt;
    return s.effects.buffs.back().target.index;
  }
};

TEST(Catch, MostHitpointsPlusShieldWinsTiesToTheLowerTeamSeq) {
  struct Unit {
    std::int32_t hp, shield;
    std::uint32_t team_seq;
  };
  struct Case {
    const char* what;
    std::vector<Unit> units;
    std::size_t winner;
  };
  // In the second row a plain sum would give 950 - 100 = 850 and lose to 900; with the shield
  // floored at 0 the unit wins with 950. The last two rows tie at 1,000 in both placements, so
  // board order cannot decide.
  const std::vector<Case> cases = {
      {"shield counts", {{900, 0, 1}, {600, 400, 2}}, 1},
      {"a negative shield counts as 0", {{900, 0, 1}, {950, -100, 2}}, 1},
      {"ties go to the lower team_seq", {{500, 500, 7}, {1000, 0, 4}}, 1},
      {"ties go to the lower team_seq", {{1000, 0, 4}, {500, 500, 7}}, 0},
  };
  for (const Case& c : cases) {
    Catch f;
    std::vector<std::uint32_t> slots;
    for (std::size_t k = 0; k < c.units.size(); ++k) {
      const std::int32_t dx = 5000 * static_cast<std::int32_t>(k);
      slots.push_back(f.put(Team::Red, Field::at(dx), f.melee, c.units[k].hp));
      f.s.ents.shield[slots.back()] = c.units[k].shield;
      f.s.ents.team_seq[slots.back()] = c.units[k].team_seq;
    }
    EXPECT_EQ(f.call(), slots[c.winner]) << c.what;
  }
}

TEST(Catch, ASeriesCatchesEachUnitOnceWithTheFirstBuff) {
  Catch f;
  const std::uint32_t a = f.put(Team::Red, Field::at(5000), f.melee, 800);
  const std::uint32_t b = f.put(Team::Red, Field::at(-5000), f.melee, 900);
  EXPECT_EQ(f.call(), b);
  EXPECT_EQ(f.call(), a);
  EXPECT_EQ(f.call(), std::nullopt);
  // a stands before b though b was caught first: the list is kept sorted, not in order of capture.
  EXPECT_EQ(f.struck, (std::vector<EntityId>{f.s.ents.id_of(a), f.s.ents.id_of(b)}));
  for (const BuffHit& h : f.s.effects.buffs) {
    EXPECT_EQ(h.buff, f.b0);
    EXPECT_EQ(h.time_ms, 1000);
    EXPECT_TRUE(h.reach_hidden);
  }
  f.sel.filter.skip_hidden = true;
  // With both units still listed, the call would queue nothing and back() would be an older buff.
  f.struck.clear();
  f.call();
  EXPECT_FALSE(f.s.effects.buffs.back().reach_hidden);
}

TEST(Catch, GroundsACaughtFlier) {
  struct Case {
    bool flying;
    std::optional<card::GroundDef> ground;
    AirToGroundWindow law;
    std::optional<std::int32_t> ms;
  };
  const card::GroundDef g{500, 2000};
  // Both transitions add to the total in the first row: 2,000 + 2 * 500 = 3,000 ms.
  const std::vector<Case> cases = {
      {true, g, AirToGroundWindow::TotalPlusBothTransitions, 3000},
      {true, g, AirToGroundWindow::TotalDuration, 2000},
      {false, g, AirToGroundWindow::TotalPlusBothTransitions, std::nullopt},
      {true, std::nullopt, AirToGroundWindow::TotalPlusBothTransitions, std::nullopt},
  };
  for (const Case& c : cases) {
    Catch f;
    f.s.config.calib.air_to_ground_window = c.law;
    f.sel.ground = c.ground;
    const std::uint32_t u = f.put(Team::Red, Field::at(), f.melee);
    f.s.ents.flying[u] = c.flying;
    EXPECT_EQ(f.call(), u);
    if (!c.ms) {
      EXPECT_TRUE(f.s.effects.grounds.empty());
      continue;
    }
    EXPECT_EQ(f.s.effects.grounds,
              (std::vector<std::pair<EntityId, std::int32_t>>{{f.s.ents.id_of(u), *c.ms}}));
  }
}

TEST(Catch, WithoutBuffsNothingHappens) {
  Catch f;
  f.sel.buffs.clear();
  // A ground effect and a flier are set up so that the missing buff alone stops the catch.
  f.sel.ground = card::GroundDef{500, 2000};
  const std::uint32_t u = f.put(Team::Red, Field::at(), f.melee);
  f.s.ents.flying[u] = true;
  EXPECT_EQ(f.call(), std::nullopt);
  EXPECT_TRUE(f.struck.empty());
  EXPECT_TRUE(f.s.effects.empty());
}

}  // namespace

}  // namespace catch_units_test
