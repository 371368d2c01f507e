/*
 * Fires a card built to throw straight shots through the real fire phase and checks the
 * projectiles and hits it leaves behind. The fixture adds a variant of the ranged card to the
 * field's card table, a test may then adjust that row, and fire_at places both units and fires
 * once. The row must therefore be edited before fire_at. The tests look at the fan's aims, the
 * out-and-back period, the launch delays with the random streams behind them, and the strike made
 * on the creation tick.
 */
#include "state/phases/volley.hpp"

#include <gtest/gtest.h>

#include "combat_field.hpp"
#include "state/phases/fire.hpp"

namespace volley_test {

namespace {

using namespace combat_test;

// The pellet count is fixed at construction; the row stays editable through its index in pellets.
struct Volley : Field {
  std::uint16_t pellets = 0;
  explicit Volley(std::int32_t n, Start st = Start()) : Field(st) {
    CardDef r = db->row(ranged);
    r.name = "Scatter";
    r.range_shot = card::RangeShotDef{};
    r.range_shot->range = 90000;
    r.range_shot->reach = 3000;
    r.range_shot->hits_ground = true;
    r.range_shot->only_enemies = true;
    r.multiple_projectiles = n;
    pellets = db->push(r).value();
  }
  std::vector<Projectile> fire_at(Vec2 where) {
    const std::uint32_t a = put(Team::Blue, Field::at(), pellets);
    const std::uint32_t t = put(Team::Red, where, melee);
    // The target's current generation goes in beside its index, so the pair names this very unit.
    combat::fire(s, a, t, s.ents.generation[t], {}, s.scratch.near);
    return s.projectiles;
  }
};

TEST(StraightVolley, FanOrderAndAims) {
  Volley f(5);
  const auto shots = f.fire_at(Field::at(0, 54000));
  ASSERT_EQ(shots.size(), 5u);
  const Vec2 a = Field::at();
  // Pellets leave centre first, then in widening pairs with the positive angle ahead of the
  // negative one.
  const std::int64_t degrees[] = {0, 7, -7, 14, -14};
  for (std::size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(shots[k].aim, combat::fan_aim(a, Field::at(0, 54000), 90000, degrees[k], Team::Blue));
    ASSERT_TRUE(shots[k].straight);
    EXPECT_EQ(shots[k].straight->origin, a);
    EXPECT_EQ(shots[k].straight->hold, 0);  // no random delay
    EXPECT_EQ(shots[k].straight->period, 0);
    EXPECT_FALSE(shots[k].straight->thrower);
    EXPECT_EQ(shots[k].splash, 0);
  }
  EXPECT_LT(shots[1].aim.x, shots[0].aim.x);  // +7 turns the forward line counter-clockwise
  // With no random delay on the card, firing must leave the client stream unseeded.
  EXPECT_FALSE(f.s.client_rng);
}

TEST(StraightVolley, OutAndBackThrowOnlyForASingleShot) {
  for (const std::int32_t n : {1, 3}) {
    Volley f(n);
    f.db->row_mut(f.pellets).range_shot->pingpong_ms = 1000;
    const auto shots = f.fire_at(Field::at(0, 54000));
    for (const Projectile& p : shots) {
      // 1000 ms becomes 20 ticks of 50 ms; a fan of three gets neither a period nor a thrower.
      EXPECT_EQ(p.straight->period, n == 1 ? 20 : 0);
      EXPECT_EQ(p.straight->thrower.has_value(), n == 1);
    }
  }
}

TEST(StraightVolley, HoldsFromTheStreams) {
  {
    Volley f(3);
    f.db->row_mut(f.pellets).range_shot->random_delay_ms = 200;
    const Rng before = f.s.rng;
    const auto shots = f.fire_at(Field::at(0, 54000));
    // One battle draw seeds the client stream; each pellet but the last steps it twice.
    Rng r = before;
    ClientRng c = ClientRng::seeded_from(r);
    for (int k = 0; k < 3; ++k) {
      const std::uint32_t u = c.below(200);
      if (k < 2) c.advance();
      // The delay in ms is rounded up to whole 50 ms ticks: 0 gives 0, 1 gives 1, and the largest
      // draw, 199, gives 248 / 50 = 4.
      EXPECT_EQ(shots[k].straight->hold, static_cast<std::int32_t>((u + 49) / 50));
    }
    EXPECT_EQ(f.s.client_rng, c);
    EXPECT_EQ(f.s.rng, r);
  }
  {
    Start st;
    st.calib.projectile_collisions = ProjectileCollisions::NotRead;
    Volley f(3, st);
    // This row sets no random delay, yet the NotRead law still holds each pellet for 1 to 4 ticks.
    const auto shots = f.fire_at(Field::at(0, 54000));
    for (const Projectile& p : shots) {
      EXPECT_GE(p.straight->hold, 1);
      EXPECT_LE(p.straight->hold, 4);
      EXPECT_FALSE(p.straight->stop_on_hit);
    }
  }
}

TEST(StraightVolley, CreationTickStrikeOnTheLaunchPoint) {
  for (const bool stop : {true, false}) {
    Volley f(1);
    f.db->row_mut(f.pellets).range_shot->check_collisions = stop;
    // The target stands on the launch point, 9000 ahead.
    const auto shots = f.fire_at(Field::at(0, 9000));
    ASSERT_EQ(f.s.dmg.hits.size(), 1u);
    if (stop) {
      EXPECT_TRUE(shots.empty());
    } else {
      ASSERT_EQ(shots.size(), 1u);
      EXPECT_EQ(shots[0].straight->hit, std::vector<EntityId>{f.s.dmg.hits[0].target});
      EXPECT_EQ(shots[0].straight->reach, 3000);
    }
  }
}

}  // namespace

}  // namespace volley_test
