#include <gtest/gtest.h>

#include <functional>

#include "../../combat/combat_field.hpp"
#include "combat/fire.hpp"

namespace {

using namespace combat_test;

struct Evolved : Field {
  std::uint16_t row = 0;
  std::uint32_t a = 0, t = 0;
  explicit Evolved(const std::function<void(card::EvoDef&)>& edit, bool ranged_row = true) {
    CardDef r = db->row(ranged_row ? ranged : melee);
    r.name = "Evolved";
    r.evo = card::EvoDef{};
    edit(*r.evo);
    row = db->push(r).value();
    a = put(Team::Blue, Field::at(), row);
    t = put(Team::Red, Field::at(0, 54000), melee, 1000000);
    aim(a, t);
  }
  // Fires once at the target through the follow-ups.
  void hit() {
    const std::size_t from = s.projectiles.size();
    combat::fire(s, a, t, s.ents.generation[t], {}, s.scratch.near);
    s.hit_follow_ups(a, from, s.ents.id_of(t), 0);
  }
};

TEST(HitFollowUps, SnipeRewritesTheShotAndSpendsAmmunitionDownToZero) {
  Evolved f([](card::EvoDef& e) {
    e.snipe = card::SnipeDef{};
    e.snipe->speed = 2000;
    e.snipe->damage = 333;
    e.snipe->crown_pct = 10;
  });
  f.s.evo.snipers.emplace_back(f.s.ents.id_of(f.a), 1, std::nullopt);
  f.s.ents.attack_seq[f.a] = 1;
  f.hit();
  f.hit();
  ASSERT_EQ(f.s.projectiles.size(), 2u);
  EXPECT_EQ(f.s.projectiles[1].damage, 333);
  EXPECT_EQ(f.s.projectiles[1].crown_pct, 10);
  EXPECT_EQ(f.s.projectiles[1].speed, 2000 * f.s.calib().projectile_speed_to_subtiles_per_tick);
  EXPECT_EQ(std::get<1>(f.s.evo.snipers[0]), 0);
}

TEST(HitFollowUps, FreezeVolleyOnTheFirstHitThenEveryPeriod) {
  Evolved f([](card::EvoDef& e) {
    e.freeze_volley = card::FreezeVolleyDef{};
    e.freeze_volley->every = 3;
    e.freeze_volley->freeze.damage = 7;
    e.freeze_volley->freeze.radius = 4000;
  });
  std::vector<std::size_t> frozen;
  for (std::size_t k = 0; k < 7; ++k) {
    f.hit();
    if (f.s.projectiles.back().damage == 7) frozen.push_back(k);
  }
  EXPECT_EQ(frozen, (std::vector<std::size_t>{0, 3, 6}));
  EXPECT_EQ(f.s.projectiles[0].splash, 4000);
  EXPECT_EQ(f.s.projectiles[0].release, std::make_pair(f.row, 1));
}

TEST(HitFollowUps, StagesStopAtTheirCapAndSpearsLookForANewTarget) {
  Evolved f(
      [](card::EvoDef& e) {
        e.stages = card::StagesDef{{100, 120, 140, 160}, {1, 2, 3}, 2, 0};
        e.spear = card::SpearDef{};
        e.spear->cooldown_ms = 4000;
      },
      false);
  f.s.evo.spears.emplace_back(f.s.ents.id_of(f.a), 0);
  for (int k = 0; k < 4; ++k) f.hit();
  EXPECT_EQ(f.s.ents.combo_ix[f.a], 2);
  f.s.ents.attack_seq[f.a] = 1;
  f.hit();
  EXPECT_EQ(f.s.evo.spears[0].second, 4000);
  EXPECT_EQ(f.s.ents.attack_seq[f.a], 0);
  EXPECT_FALSE(f.s.ents.target[f.a]);
}

TEST(HitFollowUps, GhostPairStandsSymmetricallyBesideTheLine) {
  Evolved f(
      [](card::EvoDef& e) {
        e.ghost = card::GhostDef{};
        e.ghost->distance = 100;
        e.ghost->pair = {card::PairUnit{7}, card::PairUnit{8}};
      },
      false);
  f.s.ents.pos[f.t] = Field::at(0, 18000);
  f.hit();
  ASSERT_EQ(f.s.spawn_queue.size(), 2u);
  const Vec2 tp = f.s.ents.pos[f.t];
  EXPECT_EQ(f.s.spawn_queue[0].pos, tp.add({1800, 0}));
  EXPECT_EQ(f.s.spawn_queue[1].pos, tp.sub({1800, 0}));
  EXPECT_EQ(f.s.spawn_queue[0].card, 7);
  EXPECT_TRUE(f.s.spawn_queue[1].action_made);
  EXPECT_TRUE(f.s.spells.empty());
  // On one point with the target, both ghosts stand on it.
  f.s.spawn_queue.clear();
  f.s.ents.pos[f.t] = f.s.ents.pos[f.a];
  f.hit();
  ASSERT_EQ(f.s.spawn_queue.size(), 2u);
  EXPECT_EQ(f.s.spawn_queue[0].pos, f.s.ents.pos[f.a]);
  EXPECT_EQ(f.s.spawn_queue[1].pos, f.s.ents.pos[f.a]);
}

TEST(HitFollowUps, RampLevelStopsAt99) {
  Field f;
  f.db->row_mut(f.melee).ramp = card::RampDef{700, {}};
  const std::uint32_t a = f.put(Team::Blue, Field::at(), f.melee);
  const std::uint32_t t = f.put(Team::Red, Field::at(0, 18000), f.melee, 1000000);
  f.aim(a, t);
  f.s.warps.ramps.push_back(RampRun{f.s.ents.id_of(a), 98, 0, {}});
  for (int k = 0; k < 3; ++k) f.s.hit_follow_ups(a, f.s.projectiles.size(), f.s.ents.id_of(t), 0);
  EXPECT_EQ(f.s.warps.ramps[0].count, 99);
  EXPECT_EQ(f.s.warps.ramps[0].grace_ms, 700);
}

}  // namespace
