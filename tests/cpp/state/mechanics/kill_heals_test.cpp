#include "state/mechanics/kill_heals.hpp"

#include <gtest/gtest.h>

#include <string>

#include "mechanics_field.hpp"

namespace kill_heals_test {

namespace {

using namespace mechanics_test;

// A killer whose heal tiers part at victim weights 500 and 900, weighed at level 1; its own
// level multiplier is 150, so a heal row of 200 a second every 500 ms pulses -150.
struct Killing : Mech {
  std::uint16_t killer_row = 0;
  std::array<std::uint16_t, 3> heals{};
  std::uint32_t killer = 0;
  Killing() {
    for (std::size_t k = 0; k < 3; ++k) {
      BuffDef b;
      b.heal_per_second = 200 * static_cast<std::int32_t>(k + 1);
      b.hit_frequency_ms = 500;
      db->buffs.push_back(b);
      heals[k] = static_cast<std::uint16_t>(db->buffs.size() - 1);
    }
    killer_row = evolved([&](card::EvoDef& e) {
      e.kill_heal = card::KillHealDef{1, {500, 900}, {}};
      for (std::size_t k = 0; k < 3; ++k) e.kill_heal->buffs[k] = BuffApply{heals[k], 550};
    });
    db->row_mut(killer_row).level_table = std::vector<std::int32_t>{150};
    killer = put(Team::Blue, Field::at(), killer_row);
  }
  // A fallen victim of a row with the given catalogue hitpoints, paired with the killer.
  std::uint32_t victim(std::int32_t hitpoints, std::int32_t max_hp = 1000) {
    const std::string name = "Victim" + std::to_string(s.scratch.kill_pairs.size());
    const std::uint16_t r = row_with([&](CardDef& d) { d.hitpoints = hitpoints; }, name.c_str());
    const std::uint32_t v = put(Team::Red, Field::at(0, 18000), r, max_hp);
    s.ents.hp[v] = 0;
    s.scratch.kill_pairs.emplace_back(id(killer), id(v));
    return v;
  }
  // The heal rows on the killer, in slot order, with their pulse amounts.
  std::vector<std::pair<std::uint16_t, std::int32_t>> landed() const {
    std::vector<std::pair<std::uint16_t, std::int32_t>> out;
    for (const BuffSlot& b : s.ents.buffs_of(killer))
      if (!b.empty()) out.emplace_back(static_cast<std::uint16_t>(b.id - 1), b.pulse_amount);
    return out;
  }
};

TEST(KillHeals, TheVictimsWeightPicksTheTier) {
  struct Case {
    std::int32_t hitpoints, max_hp;
    std::size_t tier;
  };
  // A victim weighing exactly a bound falls in the tier above it; a row without hitpoints
  // weighs its unit's maximum.
  const Case cases[] = {{499, 1000, 0}, {500, 1000, 1}, {899, 1000, 1},
                        {900, 1000, 2}, {0, 450, 0},    {0, 2000, 2}};
  for (const Case& c : cases) {
    Killing f;
    f.victim(c.hitpoints, c.max_hp);
    kill_heals(f.s);
    const std::int32_t pulse = -150 * static_cast<std::int32_t>(c.tier + 1);
    EXPECT_EQ(f.landed(),
              (std::vector<std::pair<std::uint16_t, std::int32_t>>{{f.heals[c.tier], pulse}}))
        << c.hitpoints << " of " << c.max_hp;
    const BuffSlot& b = f.s.ents.buffs_of(f.killer)[0];
    EXPECT_EQ(b.ms, 550);
    EXPECT_TRUE(f.s.scratch.kill_pairs.empty());
  }
}

TEST(KillHeals, TheWeightIsTheRowAtTheBlocksLevel) {
  Killing f;
  const std::uint32_t v = f.victim(400);
  // 400 at a multiplier of 250 weighs 1000: the top tier, though the row's own figure is low.
  f.db->row_mut(f.s.ents.card[v]).level_table = std::vector<std::int32_t>{250};
  kill_heals(f.s);
  ASSERT_EQ(f.landed().size(), 1u);
  EXPECT_EQ(f.landed()[0].first, f.heals[2]);
}

TEST(KillHeals, APairCountsOnlyForALiveKillerAndAFallenVictimStillOnTheBoard) {
  struct Case {
    const char* what;
    void (*edit)(Killing&, std::uint32_t victim);
  };
  const Case cases[] = {
      {"victim survived", [](Killing& f, std::uint32_t v) { f.s.ents.hp[v] = 1; }},
      {"killer fell too", [](Killing& f, std::uint32_t) { f.s.ents.hp[f.killer] = 0; }},
      {"killer gone", [](Killing& f, std::uint32_t) { f.kill(f.killer); }},
      {"victim's slot reused",
       [](Killing& f, std::uint32_t v) {
         f.kill(v);
         ASSERT_EQ(f.put(Team::Red, Field::at(0, 18000), f.melee, 1000), v);
         f.s.ents.hp[v] = 0;
       }},
      {"killer turned into a row without the heal",
       [](Killing& f, std::uint32_t) { f.s.rebind_unit(f.killer, f.melee, false); }},
  };
  for (const Case& c : cases) {
    Killing f;
    const std::uint32_t v = f.victim(100);
    c.edit(f, v);
    kill_heals(f.s);
    if (f.s.ents.is_alive(f.id(f.killer))) {
      EXPECT_TRUE(f.landed().empty()) << c.what;
    }
    EXPECT_TRUE(f.s.scratch.kill_pairs.empty()) << c.what;
  }
}

TEST(KillHeals, TwoVictimsInOneTickLandTwoHeals) {
  Killing f;
  f.victim(100);
  f.victim(950);
  kill_heals(f.s);
  EXPECT_EQ(f.landed(), (std::vector<std::pair<std::uint16_t, std::int32_t>>{{f.heals[0], -150},
                                                                             {f.heals[2], -450}}));
}

// Through whole ticks: the killer's blow is recorded when it is released and the heal lands in
// the Resolve phase that finds the victim at 0, before the Reap phase takes the victim away.
TEST(KillHeals, ABlowThatKillsHealsTheKillerOnTheTickItLands) {
  Killing f;
  f.s.ents.hp[f.killer] = 500;
  const std::uint32_t v = f.put(Team::Red, Field::at(0, 18000), f.melee, 60);
  f.aim(f.killer, v);
  std::optional<std::uint32_t> fell;
  for (int k = 0; k < 100 && !fell; ++k) {
    f.s.tick_once();
    if (!f.s.ents.is_alive(f.id(v)) || f.s.ents.hp[v] <= 0) fell = f.s.tick - 1;
    if (!fell) {
      EXPECT_TRUE(f.landed().empty()) << f.s.tick;
    }
  }
  ASSERT_TRUE(fell);
  ASSERT_EQ(f.landed().size(), 1u);
  EXPECT_EQ(f.landed()[0].first, f.heals[2]);
  EXPECT_TRUE(f.s.scratch.kill_pairs.empty());
}

// A pair made after the Resolve phase, by a unit's first update in the Reap, is never saved: the
// next tick drops it before its Resolve phase, as a battle loaded between the two ticks would.
TEST(KillHeals, APairTheLastTickLeftHealsNoOne) {
  Killing f;
  f.victim(100);
  f.s.tick_once();
  EXPECT_TRUE(f.landed().empty());
  EXPECT_TRUE(f.s.scratch.kill_pairs.empty());
}

}  // namespace

}  // namespace kill_heals_test
