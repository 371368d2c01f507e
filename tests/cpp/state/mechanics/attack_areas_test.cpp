#include "state/mechanics/attack_areas.hpp"

#include <gtest/gtest.h>

#include "mechanics_field.hpp"

namespace attack_areas_test {

namespace {

using namespace mechanics_test;

// A melee evolution whose every fired attack leaves a 400 ms area of 60 damage on it (scaled by
// its level multiplier of 150) and hastes it for 2 s.
struct Stomping : Mech {
  std::uint16_t stomper_row = 0;
  std::uint32_t stomper = 0;
  Stomping() {
    stomper_row = evolved([&](card::EvoDef& e) {
      e.attack_area = card::AttackAreaDef{};
      card::AttachedArea& a = e.attack_area->area;
      a.hit.damage = 60;
      a.hit.radius = 36000;
      a.hit.hits_ground = true;
      a.hit.only_enemies = true;
      a.level_scaled = true;
      a.life_ms = 400;
      a.hit_speed_ms = 100;
      e.attack_area->self_buff = BuffApply{rage, 2000};
    });
    db->row_mut(stomper_row).level_table = std::vector<std::int32_t>{150};
    stomper = put(Team::Blue, Field::at(), stomper_row);
  }
  // The attached areas standing on the given unit.
  std::vector<const Spell*> areas_on(std::uint32_t slot) const {
    std::vector<const Spell*> out;
    for (const Spell& sp : s.spells)
      if (const auto* m = std::get_if<motion::Attached>(&sp.motion); m && m->parent == id(slot))
        out.push_back(&sp);
    return out;
  }
  bool hasted(std::uint32_t slot) const {
    for (const BuffSlot& b : s.ents.buffs_of(slot))
      if (b.id == rage + 1) return true;
    return false;
  }
};

TEST(AttackAreas, EachQueuedAttackCastsAnAreaOnItsUnitAndHastesIt) {
  Stomping f;
  // Twice in one tick: two areas.
  f.s.evo.attack_areas = {f.id(f.stomper), f.id(f.stomper)};
  attack_areas(f.s, f.s.evo);
  const auto areas = f.areas_on(f.stomper);
  ASSERT_EQ(areas.size(), 2u);
  const Spell& a = *areas[0];
  EXPECT_EQ(a.team, Team::Blue);
  EXPECT_EQ(a.card, f.stomper_row);
  EXPECT_EQ(a.damage, 90);
  const auto& m = std::get<motion::Attached>(a.motion);
  EXPECT_EQ(m.pos, Field::at());
  EXPECT_EQ(m.part, 255);
  EXPECT_EQ(m.life_ms, 400);
  EXPECT_TRUE(f.hasted(f.stomper));
  EXPECT_TRUE(f.s.evo.attack_areas.empty());
}

TEST(AttackAreas, EntriesOfGoneOrChangedUnitsAreDroppedWithoutAnArea) {
  Stomping f;
  const std::uint32_t gone = f.put(Team::Blue, Field::at(20000), f.stomper_row);
  const std::uint32_t plain = f.put(Team::Blue, Field::at(40000), f.stomper_row);
  f.s.evo.attack_areas = {f.id(gone), f.id(plain), f.id(f.stomper)};
  f.kill(gone);
  // A slot reused by a new unit is not the entry's unit either.
  const std::uint32_t reused = f.put(Team::Blue, Field::at(20000), f.stomper_row);
  ASSERT_EQ(reused, gone);
  f.s.rebind_unit(plain, f.melee, false);
  attack_areas(f.s, f.s.evo);
  EXPECT_EQ(f.s.spells.size(), 1u);
  EXPECT_EQ(f.areas_on(f.stomper).size(), 1u);
  EXPECT_FALSE(f.hasted(reused));
  EXPECT_FALSE(f.hasted(plain));
  EXPECT_TRUE(f.s.evo.attack_areas.empty());
}

// A unit that fires and is killed in the same tick still leaves the area of its attack: the
// Resolve phase casts it after the hits land, and only the Reap phase removes the unit.
TEST(AttackAreas, AUnitKilledInTheTickItFiredStillMakesItsArea) {
  Stomping f;
  f.s.evo.attack_areas = {f.id(f.stomper)};
  f.s.dmg.hits.push_back(Hit{f.id(f.stomper), 5000, false, false});
  f.s.phase_resolve();
  EXPECT_LE(f.s.ents.hp[f.stomper], 0);
  EXPECT_EQ(f.areas_on(f.stomper).size(), 1u);
}

// Through whole ticks: nothing is cast before the first blow, and the area stands at the end of
// the tick whose Resolve phase lands that blow.
TEST(AttackAreas, TheAreaStandsFromTheTickTheAttackFires) {
  Stomping f;
  const std::uint32_t foe = f.put(Team::Red, Field::at(0, 18000), f.melee, 100000);
  f.aim(f.stomper, foe);
  std::optional<std::uint32_t> fired;
  std::int32_t drop = 0;
  for (int k = 0; k < 100 && !fired; ++k) {
    const std::int32_t before = f.s.ents.hp[foe];
    f.s.tick_once();
    drop = before - f.s.ents.hp[foe];
    if (!f.areas_on(f.stomper).empty()) fired = f.s.tick - 1;
  }
  ASSERT_TRUE(fired);
  EXPECT_GE(drop, f.s.ents.damage[f.stomper]);
  EXPECT_EQ(f.areas_on(f.stomper).size(), 1u);
  EXPECT_TRUE(f.hasted(f.stomper));
  EXPECT_TRUE(f.s.evo.attack_areas.empty());
}

}  // namespace

}  // namespace attack_areas_test
