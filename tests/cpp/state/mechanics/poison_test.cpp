#include "state/mechanics/poison.hpp"

#include <gtest/gtest.h>

#include "combat/releases.hpp"
#include "mechanics_field.hpp"

namespace poison_test {

namespace {

using namespace mechanics_test;

struct Poisoning : Mech {
  std::uint16_t dart = 0;
  explicit Poisoning(std::int32_t first_ms = 250, std::int32_t delay_ms = 1000) {
    dart = evolved([&](card::EvoDef& e) {
      card::DartPoisonDef d;
      d.checks = {1, 4, 7};
      d.interval_ms = 1000;
      d.tower_ms = 3000;
      d.radius = 9000;
      d.first_ms = first_ms;
      d.hits_air = false;
      d.hits_ground = true;
      d.delay_ms = delay_ms;
      d.damages = {10, 20, 30};
      d.crown_pct = 50;
      e.dart_poison = d;
    });
    s.tick = 100;
  }
  // One shot of the dart landing on the unit in this tick's flight.
  void shot(std::uint32_t at) {
    s.scratch.area_releases.push_back(combat::AreaRelease{
        id(at), 1, s.ents.pos[at], combat::SELECT_DART_POISON, dart, Team::Blue});
  }
  void step() {
    poison_runs(s, s.evo);
    s.scratch.area_releases.clear();
    ++s.tick;
  }
  std::int32_t lost(std::uint32_t slot) const { return s.ents.max_hp[slot] - s.ents.hp[slot]; }
};

// The first shot schedules a tier-1 hit at once: victims chosen five ticks later, damaged twenty
// after that, a new hit every twenty ticks; tier 2 from the fourth shot, tier 3 from the seventh.
TEST(Poison, StacksScheduleTieredHitsOnTheirTicks) {
  Poisoning f;
  const std::uint32_t t = f.put(Team::Red, Field::at(), f.melee, 100000);
  f.shot(t);
  f.step();
  ASSERT_EQ(f.s.evo.poisons.size(), 1u);
  const PoisonRun& r = f.s.evo.poisons[0];
  EXPECT_EQ(r.stacks, 1u);
  ASSERT_EQ(r.hits.size(), 1u);
  EXPECT_EQ(r.hits[0].pick_at, 105u);
  EXPECT_EQ(r.hits[0].due, 125u);
  EXPECT_EQ(r.next_spawn, 120u);
  EXPECT_TRUE(f.s.scratch.area_releases.empty());
  std::vector<std::pair<std::uint32_t, std::int32_t>> damage;
  std::int32_t before = 0;
  for (int k = 0; k < 80; ++k) {
    if (f.s.tick == 110) {
      for (int j = 0; j < 3; ++j) f.shot(t);  // four stacks from here on
    }
    if (f.s.tick == 130) {
      for (int j = 0; j < 3; ++j) f.shot(t);  // seven
    }
    f.step();
    if (f.lost(t) != before) damage.emplace_back(f.s.tick - 1, f.lost(t) - before);
    before = f.lost(t);
  }
  const auto m = f.s.cards().level_multiplier(f.dart, 1).value();
  const auto tier = [&](std::int32_t d) { return d * m / 100; };
  EXPECT_EQ(damage, (std::vector<std::pair<std::uint32_t, std::int32_t>>{
                        {125, tier(10)}, {145, tier(20)}, {165, tier(30)}}));
  EXPECT_EQ(f.s.evo.poisons[0].stacks, 7u);
}

// A hit lands where the target stood when it was scheduled, on every enemy there it may strike;
// its scheduled hits still land after the target is gone, and then the run ends.
TEST(Poison, HitsLandOnTheScheduledSpotAndOutliveTheTarget) {
  Poisoning f;
  const std::uint32_t t = f.put(Team::Red, Field::at(), f.melee, 100000);
  const std::uint32_t near = f.put(Team::Red, Field::at(0, 18000), f.melee, 100000);
  const std::uint32_t flier = f.put(Team::Red, Field::at(0, -18000), f.melee, 100000);
  const std::uint32_t grounded = f.put(Team::Red, Field::at(18000, 0), f.melee, 100000);
  const std::uint32_t tower =
      f.put(Team::Red, Field::at(-18000, 0), f.melee, 100000, EntityKind::PrincessTower);
  const std::uint32_t hut =
      f.put(Team::Red, Field::at(0, 18000 + 36000), f.melee, 100000, EntityKind::Building);
  f.s.ents.flying[flier] = f.s.ents.flying[grounded] = true;
  f.s.ents.grounded_ms[grounded] = 5000;
  f.shot(t);
  f.step();
  f.s.ents.pos[t] = Field::at(0, 36000);  // walks off before the victims are chosen
  f.kill(t);
  const std::uint32_t reuse = f.put(Team::Red, Field::at(0, 200000), f.melee, 100000);
  ASSERT_EQ(reuse, t);
  while (f.s.tick <= 126) f.step();
  const std::int32_t d = 10 * f.s.cards().level_multiplier(f.dart, 1).value() / 100;
  EXPECT_EQ(f.lost(near), d);
  EXPECT_EQ(f.lost(flier), 0);
  EXPECT_EQ(f.lost(grounded), d);
  EXPECT_EQ(f.lost(tower), d * 50 / 100);
  EXPECT_EQ(f.lost(hut), 0);
  EXPECT_EQ(f.lost(reuse), 0);
  EXPECT_TRUE(f.s.evo.poisons.empty());
}

// Waits under one tick: the victims are chosen and damaged on the scheduling tick itself.
TEST(Poison, ShortWaitsDamageOnTheSchedulingTick) {
  Poisoning f(40, 10);
  const std::uint32_t t = f.put(Team::Red, Field::at(), f.melee, 100000);
  f.shot(t);
  f.step();
  EXPECT_GT(f.lost(t), 0);
  EXPECT_TRUE(f.s.evo.poisons[0].hits.empty());
}

// On a crown tower the run ends 60 ticks after the last shot, once its last hit has landed; a
// second shot renews it.
TEST(Poison, ATowerRunExpiresAfterItsLastShot) {
  Poisoning f;
  const std::uint32_t tower = f.put(Team::Red, Field::at(), f.melee, 100000, EntityKind::KingTower);
  f.shot(tower);
  f.step();
  EXPECT_EQ(f.s.evo.poisons[0].until, 160u);
  while (f.s.tick < 130) f.step();
  f.shot(tower);
  f.step();
  EXPECT_EQ(f.s.evo.poisons[0].until, 190u);
  EXPECT_EQ(f.s.evo.poisons[0].stacks, 2u);
  std::optional<std::uint32_t> gone;
  while (!gone && f.s.tick < 300) {
    f.step();
    if (f.s.evo.poisons.empty()) gone = f.s.tick - 1;
  }
  // The last hit is scheduled on 180, chosen on 185 and lands on 205.
  EXPECT_EQ(gone, 205u);
}

}  // namespace

}  // namespace poison_test
