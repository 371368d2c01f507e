/*
 * Checks the choices and steps around one swing: which attack is selected, how a hook special
 * starts, loads and launches, which siege swing is chosen, and how queued hits land. Each test
 * builds its own field, pushes altered copies of catalogue rows, places units, aims one at
 * another, then calls the state's step directly and reads the entity columns, projectiles or hit
 * queue. Rows must be pushed before units are put from them, and a unit must be aimed before its
 * step is called.
 */
#include <gtest/gtest.h>

#include "../../combat/combat_field.hpp"

namespace swings_test {

namespace {

using namespace combat_test;

// Both choices compare the distance with a range plus the two radii, but treat equality
// differently. The far shot needs more than its sum, so 68000 fails and 68001 passes. The melee
// choice accepts its sum exactly: 20000 + 9000 + 9000 = 38000.
TEST(SelectAttack, FarShotIsStrictMeleeIsInclusiveAndGroundedFliersCountAsGround) {
  Field f;
  CardDef far = f.db->row(f.ranged);
  far.name = "FarShooter";
  far.evo = card::EvoDef{};
  // Each nested optional has to be filled before the member below it can be written.
  far.evo->far_shot = card::FarShotDef{};
  far.evo->far_shot->range = 50000;
  const std::uint16_t far_row = f.db->push(far).value();
  CardDef mel = f.db->row(f.ranged);
  mel.name = "Stabber";
  mel.attack_select = card::AttackSelectDef{20000, true, 80};
  const std::uint16_t mel_row = f.db->push(mel).value();

  const std::uint32_t a = f.put(Team::Blue, Field::at(), far_row);
  // Threshold: 50000 + both radii of 9000.
  const std::uint32_t at_edge = f.put(Team::Red, Field::at(0, 68000), f.melee);
  const std::uint32_t past = f.put(Team::Red, Field::at(0, 68001), f.melee);
  f.aim(a, at_edge);
  EXPECT_FALSE(f.s.select_attack(a));
  f.aim(a, past);
  EXPECT_TRUE(f.s.select_attack(a));

  const std::uint32_t m = f.put(Team::Blue, Field::at(90000), mel_row);
  const std::uint32_t close = f.put(Team::Red, Field::at(90000, 38000), f.melee);
  f.aim(m, close);
  EXPECT_TRUE(f.s.select_attack(m));
  f.s.ents.flying[close] = true;
  EXPECT_FALSE(f.s.select_attack(m));
  // The flying flag stays set here; the running grounded time alone makes the target count as
  // ground.
  f.s.ents.grounded_ms[close] = 100;
  EXPECT_TRUE(f.s.select_attack(m));
  // The attacker is still aimed at the despawned unit, so a target that no longer resolves must
  // select nothing.
  f.s.ents.despawn(f.s.ents.id_of(close));
  EXPECT_FALSE(f.s.select_attack(m));
}

TEST(SpecialStep, HookStartsOutsideItsMinimumRangeAndLaunchesAfterItsLoad) {
  Field f;
  CardDef h = f.db->row(f.melee);
  h.name = "Hooker";
  // The target at 50000 lies inside the 63000 minimum and the one at 100000 lies between the
  // minimum and the 126000 range, so only the second can start the hook.
  h.special = card::SpecialDef{126000, 63000, 150, 800, 0};
  const std::uint16_t hr = f.db->push(h).value();
  const std::uint32_t a = f.put(Team::Blue, Field::at(), hr);
  const std::uint32_t near = f.put(Team::Red, Field::at(0, 50000), f.melee);
  f.aim(a, near);
  EXPECT_FALSE(f.s.special_step(a, true));
  const std::uint32_t t = f.put(Team::Red, Field::at(0, 100000), f.melee);
  f.aim(a, t);
  EXPECT_FALSE(f.s.special_step(a, false));  // may not start
  ASSERT_TRUE(f.s.special_step(a, true));
  EXPECT_EQ(f.s.ents.special_on[a], f.s.ents.id_of(t));
  EXPECT_EQ(f.s.ents.special_ms[a], 150);
  // The load counts down only on ticks the unit may attack.
  EXPECT_TRUE(f.s.special_step(a, false));
  EXPECT_EQ(f.s.ents.special_ms[a], 150);
  // With 50 ms taken per permitted call, the load goes 150, 100, 50, 0. The two calls here leave
  // 50, so no projectile exists until the third.
  EXPECT_TRUE(f.s.special_step(a, true));
  EXPECT_TRUE(f.s.special_step(a, true));
  EXPECT_TRUE(f.s.projectiles.empty());
  EXPECT_TRUE(f.s.special_step(a, true));
  ASSERT_EQ(f.s.projectiles.size(), 1u);
  EXPECT_EQ(f.s.projectiles[0].hook, f.s.ents.id_of(a));
  EXPECT_EQ(f.s.projectiles[0].damage, 0);
  EXPECT_EQ(f.s.ents.attack_phase[a], AttackPhase::Windup);
  // The held unit gone: the special ends.
  f.s.ents.despawn(f.s.ents.id_of(t));
  EXPECT_FALSE(f.s.special_step(a, true));
  EXPECT_FALSE(f.s.ents.special_on[a]);
  EXPECT_EQ(f.s.ents.attack_phase[a], AttackPhase::Idle);
}

// The hook's launch point from a row on either side of the catalogue's first unit row.
TEST(SpecialStep, OnlyAUnitRowForcesTheHooksYOffset) {
  Start st;
  st.calib.projectile_y_offset = ProjectileYOffset::NotRead;
  Field f(st);
  CardDef h = f.db->row(f.melee);
  h.name = "Hooker";
  // A load of 1 runs out on the first permitted call after the start, so two calls are enough to
  // launch.
  h.special = card::SpecialDef{126000, 63000, 1, 800, 0};
  h.projectile_y_offset = 5000;
  const std::uint16_t hr = f.db->push(h).value();
  const auto launch = [&](bool unit_row) {
    // A row counts as a unit row when its index is at or above first_unit_row. Moving that
    // boundary from hr + 1 to hr reclassifies the same row without changing its definition.
    f.db->first_unit_row = unit_row ? hr : static_cast<std::uint16_t>(hr + 1);
    f.s.projectiles.clear();
    const std::uint32_t a = f.put(Team::Blue, Field::at(), hr);
    const std::uint32_t t = f.put(Team::Red, Field::at(0, 100000), f.melee);
    f.aim(a, t);
    f.s.special_step(a, true);
    f.s.special_step(a, true);
    EXPECT_EQ(f.s.projectiles.size(), 1u);
    // EXPECT_EQ does not stop the lambda on failure, so the empty case is handled before the first
    // element is read.
    const Vec2 at = f.s.projectiles.empty() ? Vec2{} : f.s.projectiles[0].pos;
    // Both units are removed so that the second launch meets the same board as the first and the
    // two positions can be compared.
    f.s.ents.despawn(f.s.ents.id_of(a));
    f.s.ents.despawn(f.s.ents.id_of(t));
    return at;
  };
  const Vec2 card_row = launch(false), unit_row = launch(true);
  EXPECT_EQ(unit_row.x, card_row.x);
  EXPECT_EQ(unit_row.y, card_row.y + 5000) << "forward for Blue";
}

TEST(SwingStarted, TheSiegeChoiceIsMadeForUnitRowsOnly) {
  Field f;
  CardDef u = f.db->row(f.melee);
  u.name = "SiegeForm";
  const std::uint16_t ur = f.db->push(u).value();
  CardDef hero = f.db->row(f.melee);
  hero.name = "Hero";
  card::SiegeDef sg;
  // The siege definition refers to its unit by row index, so that row is pushed before the hero's.
  sg.unit = ur;
  sg.near_range = 50000;
  hero.ability = card::AbilityDef{};
  hero.ability->effect = card::AbilityEffect{card::AbilityEffect::Siege{sg}};
  const std::uint16_t hr = f.db->push(hero).value();
  f.db->hero_form_links.emplace_back(f.melee, hr);
  const std::uint32_t a = f.put(Team::Blue, Field::at(), ur);
  const std::uint32_t close = f.put(Team::Red, Field::at(0, 30000), f.melee);
  f.aim(a, close);
  f.db->first_unit_row = static_cast<std::uint16_t>(ur + 1);
  // Starting from 0, which is neither the near value 2 nor the far value 1, shows whether the call
  // wrote anything.
  f.s.ents.attack_seq[a] = 0;
  f.s.swing_started(a);
  EXPECT_EQ(f.s.ents.attack_seq[a], 0) << "a card row is never a siege unit";
  f.db->first_unit_row = ur;
  f.s.swing_started(a);
  EXPECT_EQ(f.s.ents.attack_seq[a], 2) << "near";
  // The near range is 50000: the first target at 30000 is within it, and this one at 90000 is
  // beyond it even with both radii added.
  f.aim(a, f.put(Team::Red, Field::at(0, 90000), f.melee));
  f.s.swing_started(a);
  EXPECT_EQ(f.s.ents.attack_seq[a], 1) << "far";
}

// The argument is the index of the first hit to land; hits from there on are applied and cut from
// the queue, and earlier ones stay. With three hits queued, 3 names an empty tail and changes
// nothing, while 1 lands the 20 and the king's 5.
TEST(LandStrike, LandsTheTailAtOnceAndWakesTheKing) {
  Field f;
  const std::uint32_t u = f.put(Team::Red, Field::at(), f.melee);
  const EntityId king = *f.s.towers[team_index(Team::Red)][0];
  f.s.dmg.hits = {{f.s.ents.id_of(u), 10, false, false},
                  {f.s.ents.id_of(u), 20, false, false},
                  {king, 5, false, false}};
  f.s.land_strike(3);
  EXPECT_EQ(f.s.dmg.hits.size(), 3u);
  EXPECT_FALSE(f.s.king_wake_ms[team_index(Team::Red)]);
  f.s.land_strike(1);
  EXPECT_EQ(f.s.dmg.hits.size(), 1u);
  // Only the 20 has come off 1000; the 10 at index 0 is still queued.
  EXPECT_EQ(f.s.ents.hp[u], 980);
  EXPECT_EQ(f.s.king_wake_ms[team_index(Team::Red)], 0);
  // One hit is left, so a start of 2 lies past the end of the queue and faults.
  EXPECT_THROW(f.s.land_strike(2), Fault);
}

}  // namespace

}  // namespace swings_test
