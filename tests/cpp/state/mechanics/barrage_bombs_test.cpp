/*
 * Runs the early landing step on a hand-filled spell list and compares the list and the effect
 * buffers afterwards with what went in. Barrage supplies two spell rows with the same flight and
 * hit, of which only one carries a barrage, and the tests mix them with different delays and
 * distances. The step may touch only barrage bombs with no delay left: one that arrives leaves the
 * list, one that does not moves on in its place.
 */
#include <gtest/gtest.h>

#include "../../spell/spell_support.hpp"

namespace barrage_bombs_test {

namespace {

using namespace spell_test;

// A barrage bomb and the same flight without the evolved barrage, both pushing what they hit.
struct Barrage : Table {
  std::uint16_t bomb = 0, plain = 0;
  explicit Barrage(std::int32_t speed = 100000) {
    SpellShape::Projectile p;
    p.speed = speed;
    p.hit = enemy_hit(100, 9000);
    p.hit->knockback = card::KnockbackDef{1800, true};
    p.waves = 1;
    CardDef b = spell_row("Barrage", 0, p);
    b.evo = card::EvoDef{};
    b.evo->barrage = card::BarrageDef{};
    bomb = add(b);
    plain = add_spell("Plain", p);
  }
  // Puts a Blue flight straight into the spell list without playing a card. By default it starts
  // at its aim, so a bomb with no delay has no distance left to cover.
  void fly(std::uint16_t card, std::int32_t delay_ms, Vec2 from = MID) {
    Spell s;
    s.card = card;
    s.level = 1;
    s.damage = 100;
    s.team = Team::Blue;
    s.motion = motion::Flight{from, MID, {}, delay_ms};
    this->s.spells.push_back(s);
  }
};

TEST(BarrageBombs, OnlyABarrageBombInFlightLandsEarly) {
  struct Case {
    const char* name;
    bool barrage;
    std::int32_t delay_ms;
  };
  for (const Case& k : {Case{"a plain flight", false, 0}, Case{"a bomb still held", true, 50}}) {
    Barrage t;
    const std::uint32_t v = t.put(Team::Red, MID);
    t.fly(k.barrage ? t.bomb : t.plain, k.delay_ms);
    t.s.effects.stuns.emplace_back(t.s.ents.id_of(v), 100);
    const std::vector<Spell> before = t.s.spells;
    t.s.land_barrage_early();
    EXPECT_EQ(t.s.spells, before) << k.name;
    EXPECT_TRUE(t.s.dmg.hits.empty()) << k.name;
    // Nothing was drained: the waiting stun is still in the buffer.
    ASSERT_EQ(t.s.effects.stuns.size(), 1u) << k.name;
  }
}

TEST(BarrageBombs, ALandingBombHitsPushesAtOnceAndLeavesTheList) {
  Barrage t;
  const std::uint32_t v = t.put(Team::Red, {MID.x + 3000, MID.y});
  // The plain flight goes in first and is at its aim just like the bomb, so what remains in the
  // list tells which of the two the step took.
  t.fly(t.plain, 0);
  t.fly(t.bomb, 0);
  t.s.effects.stuns.emplace_back(t.s.ents.id_of(v), 100);
  ASSERT_FALSE(t.s.ents.push_active[v]);
  t.s.land_barrage_early();
  ASSERT_EQ(t.s.spells.size(), 1u);
  EXPECT_EQ(t.s.spells[0].card, t.plain);
  ASSERT_EQ(t.s.dmg.hits.size(), 1u);
  EXPECT_EQ(t.s.dmg.hits[0].target, t.s.ents.id_of(v));
  // The push is under way already; the stun waiting in the buffer still waits.
  EXPECT_TRUE(t.s.ents.push_active[v]);
  EXPECT_TRUE(t.s.effects.knocks.empty());
  EXPECT_EQ(t.s.effects.stuns.size(), 1u);
}

TEST(BarrageBombs, ABombStillFlyingStaysInItsPlace) {
  // At speed 1 a bomb starting 90000 away cannot arrive in one call, so it must be kept between
  // its two neighbours.
  Barrage t(1);
  t.fly(t.plain, 0);
  t.fly(t.bomb, 0, {MID.x - 90000, MID.y});
  t.fly(t.plain, 0);
  t.s.land_barrage_early();
  ASSERT_EQ(t.s.spells.size(), 3u);
  EXPECT_EQ(t.s.spells[1].card, t.bomb);
  EXPECT_NE(std::get<motion::Flight>(t.s.spells[1].motion).pos, (Vec2{MID.x - 90000, MID.y}));
  EXPECT_EQ(std::get<motion::Flight>(t.s.spells[0].motion).pos, MID);
}

}  // namespace

}  // namespace barrage_bombs_test
