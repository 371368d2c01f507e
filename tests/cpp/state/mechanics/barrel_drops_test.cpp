/*
 * Checks when a carrier lets its bomb fall, where the bomb lands and how the drop is kept from
 * repeating. Carrying builds a bomb row and an evolved carrier row that refers to it; the tests
 * set hitpoints, attack phase or rows by hand, then run barrel_drops or the whole Status phase. A
 * drop adds one delayed flight to the spell list and the carrier's id to evo.barrel_drops, and
 * that record stops a second drop while the carrier lives.
 */
#include "state/mechanics/barrel_drops.hpp"

#include <gtest/gtest.h>

#include "mechanics_field.hpp"

namespace barrel_drops_test {

namespace {

using namespace mechanics_test;

// A carrier that drops its bomb at half its hitpoints, 900 subtiles aside and 1,800 back in its
// own frame; the bomb deals 80 at its base level, scaled by 150 at the carrier's level.
struct Carrying : Mech {
  std::uint16_t carrier_row = 0, bomb = 0;
  // The bomb row has to exist before the carrier row, because the carrier's barrel stores its
  // index.
  Carrying() {
    bomb = row_with(
        [](CardDef& d) {
          d.kind = CardKind::Building;
          d.summon_only = true;
          d.deploy_time_ms = 1000;
          d.death_damage = 80;
          d.level_table = std::vector<std::int32_t>{150};
          d.spell = card::SpellDef{};
        },
        "Bomb");
    carrier_row = evolved([&](card::EvoDef& e) {
      e.barrel = card::BarrelDef{50, card::FormUnit{bomb}, 900, -1800, 0, 0};
    });
  }
  // Creates the unit at max_hp and then lowers its hitpoints directly, so the share is taken of
  // max_hp and not of the current value.
  std::uint32_t carrier(Team team, std::int32_t hp, std::int32_t max_hp = 1000) {
    const std::uint32_t c = put(team, Field::at(), carrier_row, max_hp);
    s.ents.hp[c] = hp;
    return c;
  }
  const motion::Flight& drop(std::size_t k = 0) const {
    return std::get<motion::Flight>(s.spells.at(k).motion);
  }
};

TEST(BarrelDrops, TheCarrierDropsOnceAtOrBelowItsShare) {
  struct Case {
    std::int32_t hp, max_hp;
    bool drops;
  };
  // The bound is exact for odd maxima: half of 667 is 333.5, so 333 drops and 334 does not. A
  // carrier at 0 hitpoints has already fallen and drops nothing.
  const Case cases[] = {{501, 1000, false}, {500, 1000, true}, {1, 1000, true},
                        {0, 1000, false},   {333, 667, true},  {334, 667, false}};
  for (const Case& c : cases) {
    Carrying f;
    const std::uint32_t u = f.carrier(Team::Blue, c.hp, c.max_hp);
    barrel_drops(f.s, f.s.evo);
    barrel_drops(f.s, f.s.evo);
    EXPECT_EQ(f.s.spells.size(), c.drops ? 1u : 0u) << c.hp << " of " << c.max_hp;
    EXPECT_EQ(f.s.evo.barrel_drops,
              c.drops ? std::vector<EntityId>{f.id(u)} : std::vector<EntityId>{});
  }
}

TEST(BarrelDrops, TheBombFallsBesideTheCarrierInItsOwnFrame) {
  Carrying f;
  const std::uint32_t blue = f.carrier(Team::Blue, 500);
  const std::uint32_t red = f.put(Team::Red, Field::at(0, 90000), f.carrier_row);
  f.s.ents.hp[red] = 400;
  barrel_drops(f.s, f.s.evo);
  ASSERT_EQ(f.s.spells.size(), 2u);
  const Spell& b = f.s.spells[0];
  EXPECT_EQ(b.team, Team::Blue);
  EXPECT_EQ(b.card, f.bomb);
  EXPECT_EQ(b.damage, 120);
  EXPECT_EQ(b.pulse, 0);
  const Vec2 at = Field::at(900, -1800);
  // Start and aim are the same point, so the bomb does not travel; it waits out its row's 1000 ms
  // deploy time plus one tick.
  EXPECT_EQ(f.drop(0), (motion::Flight{at, at, {}, 1000 + f.s.calib().tick_ms}));
  EXPECT_EQ(f.s.spells[1].team, Team::Red);
  // Red's frame is turned half round, so both offsets change sign: 900 becomes -900, and 1,800
  // back becomes 90000 + 1800 = 91800.
  const Vec2 mirrored = Field::at(-900, 90000 + 1800);
  EXPECT_EQ(f.drop(1).pos, mirrored);
  EXPECT_EQ(f.drop(1).aim, mirrored);
  EXPECT_EQ(f.s.evo.barrel_drops, (std::vector<EntityId>{f.id(blue), f.id(red)}));
}

TEST(BarrelDrops, ACarrierInTheMiddleOfAnAttackWaitsUntilItIsIdle) {
  Carrying f;
  const std::uint32_t u = f.carrier(Team::Blue, 200);
  // Neither attack phase may use up the drop: no record is made while waiting, so the Idle call
  // can still release the bomb.
  f.s.ents.attack_phase[u] = AttackPhase::Windup;
  barrel_drops(f.s, f.s.evo);
  f.s.ents.attack_phase[u] = AttackPhase::Cooldown;
  barrel_drops(f.s, f.s.evo);
  EXPECT_TRUE(f.s.spells.empty());
  EXPECT_TRUE(f.s.evo.barrel_drops.empty());
  f.s.ents.attack_phase[u] = AttackPhase::Idle;
  barrel_drops(f.s, f.s.evo);
  EXPECT_EQ(f.s.spells.size(), 1u);
}

// A row that cannot drop is not recorded, so the carrier is looked at again every tick.
TEST(BarrelDrops, AnExtraRowThatCannotDropIsTriedAgainEveryTick) {
  Carrying f;
  f.carrier(Team::Blue, 100);
  f.db->row_mut(f.bomb).summon_only = false;
  barrel_drops(f.s, f.s.evo);
  f.db->row_mut(f.bomb).summon_only = true;
  f.db->row_mut(f.bomb).spell.reset();
  barrel_drops(f.s, f.s.evo);
  EXPECT_TRUE(f.s.spells.empty());
  EXPECT_TRUE(f.s.evo.barrel_drops.empty());
  f.db->row_mut(f.bomb).spell = card::SpellDef{};
  barrel_drops(f.s, f.s.evo);
  EXPECT_EQ(f.s.spells.size(), 1u);
}

// Through the Status phase: a fallen carrier's entry goes, and a new unit in its slot drops again.
TEST(BarrelDrops, TheRecordGoesWithItsCarrierAndANewUnitInTheSlotDropsAfresh) {
  Carrying f;
  const std::uint32_t u = f.carrier(Team::Blue, 300);
  f.s.phase_status();
  ASSERT_EQ(f.s.evo.barrel_drops.size(), 1u);
  f.kill(u);
  f.s.phase_status();
  EXPECT_TRUE(f.s.evo.barrel_drops.empty());
  const std::uint32_t again = f.carrier(Team::Blue, 300);
  ASSERT_EQ(again, u);
  // The first drop's flight is removed so that the count below can only come from the new carrier.
  f.s.spells.clear();
  f.s.phase_status();
  EXPECT_EQ(f.s.spells.size(), 1u);
  EXPECT_EQ(f.s.evo.barrel_drops, std::vector<EntityId>{f.id(again)});
}

// A carrier turned into a row without the barrel drops nothing, whatever its hitpoints.
TEST(BarrelDrops, ACarrierTurnedIntoAnotherRowDropsNothing) {
  Carrying f;
  const std::uint32_t u = f.carrier(Team::Blue, 100);
  f.s.rebind_unit(u, f.melee, false);
  barrel_drops(f.s, f.s.evo);
  EXPECT_TRUE(f.s.spells.empty());
}

}  // namespace

}  // namespace barrel_drops_test
