/*
 * Checks what a unit's death casts: an area, a fused area, a projectile, or a bomb that a death
 * spawn sets down. Some tests deal a lethal hit and run whole ticks, to pin the tick in which the
 * damage lands. Others queue the death themselves and run the reap alone, to see the spells just
 * as they are created, before any tick has moved them on. In both cases the reap turns dead units
 * into entries of `spells`, and a later tick resolves these.
 */
#include <gtest/gtest.h>

#include "../../combat/combat_field.hpp"
#include "spell/cast.hpp"

namespace death_casts_test {

namespace {

using namespace combat_test;
namespace shape = card::shape;

// An area of `damage` and `radius` that strikes enemy ground units.
card::SpellHit enemy_hit(std::int32_t damage, std::int32_t radius) {
  card::SpellHit h;
  h.damage = damage;
  h.radius = radius;
  h.hits_ground = true;
  h.only_enemies = true;
  return h;
}

// Any single shape converts to `SpellShape` at the call, so the rows below can pass an area, a
// fuse or a projectile directly.
card::SpellDef anywhere(card::SpellShape s) {
  return card::SpellDef{std::move(s), card::SpellPlacement::Anywhere{}};
}

// A field with rows whose deaths cast: a death area, a fused death area, a death projectile and
// a death bomb carrier, beside a troop that neither attacks nor walks.
struct Casts : Field {
  // Ids into `db->rows`. Tests also use them to alter a row after the fixture is built, before the
  // death that reads it.
  std::uint16_t dummy = 0, area = 0, fused = 0, shot = 0, bomb = 0, bomber = 0;

  Casts() {
    CardDef d = base_row("Dummy", CardKind::Troop, 1);
    // Without speed a victim stays at the exact distance it was put down at, which the edge checks
    // rely on.
    d.speed = 0;
    dummy = db->push(d).value();
    CardDef a = base_row("Grave", CardKind::Troop, 3);
    a.death_area_effect = anywhere(shape::AreaEffect{enemy_hit(200, 36000)});
    area = db->push(a).value();
    CardDef f = base_row("Bottler", CardKind::Troop, 3);
    // A fuse holds another shape, itself a `SpellShape`, so the inner one goes in a `Box`.
    f.death_area_effect = anywhere(
        shape::Fuse{1000, card::Box<card::SpellShape>(shape::AreaEffect{enemy_hit(50, 0)})});
    fused = db->push(f).value();
    CardDef p = base_row("Shooter", CardKind::Troop, 3);
    shape::Projectile pr;
    pr.hit = enemy_hit(300, 27000);
    // The buff gives the hit a pulse, which the projectile test needs to be other than zero.
    pr.hit->buff = BuffApply{mark, 1000};
    pr.waves = 1;
    p.death_projectile = anywhere(pr);
    shot = db->push(p).value();
    CardDef b = base_row("Bomb", CardKind::Troop, 1);
    // A troop row that carries a spell: when a death spawns it, it appears among the spells rather
    // than as a unit.
    b.summon_only = true;
    b.spell = db->row(catalogue().fireball).spell;
    b.death_damage = 400;
    bomb = db->push(b).value();
    CardDef bo = base_row("Bomber", CardKind::Troop, 3);
    bo.death_spawn = card::DeathSpawnDef{bomb, 1, std::nullopt, std::nullopt};
    bomber = db->push(bo).value();
  }

  // Puts a unit down already dead and queued, for tests that call the reap directly. The order of
  // the calls is the order of the deaths.
  std::uint32_t dying(Team t, Vec2 at, std::uint16_t card) {
    const std::uint32_t u = put(t, at, card);
    s.ents.hp[u] = 0;
    s.death_queue.push_back(s.ents.id_of(u));
    return u;
  }

  // The level multiplier is a percentage and the division truncates: an amount of 35 at 110 gives
  // 38. Multiply before dividing, or the fraction is lost early.
  std::int32_t scaled(std::uint16_t card, std::int32_t amount) const {
    const auto m = s.cards().level_multiplier(card, 1);
    EXPECT_TRUE(m.ok());
    return amount * m.value() / 100;
  }
};

// In the enemy's half, where no tower of the victims' side fires at them.
TEST(DeathCasts, ADeathAreaStrikesTheEnemiesInReachOnTheTickAfterTheDeath) {
  Casts f;
  const Vec2 p = own_half(Team::Red);
  const std::uint32_t grave = f.put(Team::Blue, p, f.area);
  // Edge inclusive: 36,000 of radius plus the victim's 9,000.
  const std::uint32_t edge = f.put(Team::Red, p.add({45000, 0}), f.dummy);
  // One unit past the inclusive edge of 45,000, on the other side of the grave.
  const std::uint32_t out = f.put(Team::Red, p.add({-45001, 0}), f.dummy);
  // 5000 is far more than the unit's hitpoints, so it dies by the ordinary course of the tick and
  // not by a hand-made queue entry.
  f.s.dmg.hits.push_back(Hit{f.s.ents.id_of(grave), 5000, false, false});
  f.s.tick_once();
  EXPECT_FALSE(f.s.ents.alive[grave]);
  ASSERT_EQ(f.s.spells.size(), 1u);
  const Spell& s = f.s.spells[0];
  EXPECT_EQ(s.team, Team::Blue);
  EXPECT_EQ(s.card, f.area);
  EXPECT_EQ(s.depth, 0);
  EXPECT_EQ(s.damage, f.scaled(f.area, 200));
  EXPECT_EQ(s.motion, SpellMotion(motion::Area{p}));
  EXPECT_EQ(f.s.ents.hp[edge], 1000) << "nothing lands in the tick of the death";
  // The area created by the first tick strikes in this one and is then removed.
  f.s.tick_once();
  EXPECT_EQ(f.s.ents.hp[edge], 1000 - f.scaled(f.area, 200));
  EXPECT_EQ(f.s.ents.hp[out], 1000);
  EXPECT_TRUE(f.s.spells.empty()) << "a plain area strikes once";
}

// The hop adds one tick of 50 ms to the fuse. Whether it applies is judged by the death area's
// fuse time, but the time it is added to is that of the shape really cast. So a spell fuse of 600
// becomes 650 beside a death area of 1000, and stays 600 beside one of 0.
TEST(DeathCasts, ADeathFuseStartsATickLateOnlyUnderTheOneTickHop) {
  struct Case {
    const char* name;
    DeathFuseStart law;
    std::int32_t fuse_ms;
    bool with_spell;  // the row's own spell shape is cast in place of its death area
    std::int32_t want_ms;
  };
  const Case cases[] = {
      {"one tick hop", DeathFuseStart::OneTickHop, 1000, false, 1050},
      {"next tick", DeathFuseStart::NextTick, 1000, false, 1000},
      {"no fuse time", DeathFuseStart::OneTickHop, 0, false, 0},
      {"the spell's fuse, judged by the death area", DeathFuseStart::OneTickHop, 1000, true, 650},
      {"the spell's fuse beside an unfused death area", DeathFuseStart::OneTickHop, 0, true, 600},
  };
  for (const Case& k : cases) {
    Casts f;
    f.s.config.calib.death_fuse_start = k.law;
    // The fixture built this row with a fuse, so `get_if` finds one here; changing the row's shape
    // there would make this a null dereference.
    f.db->rows[f.fused].death_area_effect->shape.get_if<shape::Fuse>()->fuse_ms = k.fuse_ms;
    if (k.with_spell)
      f.db->rows[f.fused].spell =
          anywhere(shape::Fuse{600, card::Box<card::SpellShape>(shape::AreaEffect{})});
    const Vec2 p = Field::at();
    f.dying(Team::Blue, p, f.fused);
    // The reap alone is run, so no tick has yet taken time off the fuse and the full value can be
    // compared.
    f.s.phase_reap();
    ASSERT_EQ(f.s.spells.size(), 1u) << k.name;
    EXPECT_EQ(f.s.spells[0].motion, SpellMotion(motion::Fuse{p, k.want_ms})) << k.name;
  }
}

// Runs the same death under both laws. Under the default one the row's projectile is ignored and
// nothing is cast, so the rest of the loop is for the client law.
TEST(DeathCasts, ADeathProjectileLandsWhereItsUnitFellOnlyUnderTheClientLaw) {
  for (const bool client : {false, true}) {
    Casts f;
    if (client) f.s.config.calib.death_spawn_projectile = DeathSpawnProjectile::ClientProjectile;
    const Vec2 p = own_half(Team::Red);
    const std::uint32_t shooter = f.put(Team::Blue, p, f.shot);
    // The reach is the projectile's radius of 27,000 plus the victim's 9,000, so 36,000 is hit and
    // 36,001 is not.
    const std::uint32_t near = f.put(Team::Red, p.add({0, 36000}), f.dummy);
    const std::uint32_t far = f.put(Team::Red, p.add({0, -36001}), f.dummy);
    f.s.dmg.hits.push_back(Hit{f.s.ents.id_of(shooter), 5000, false, false});
    f.s.tick_once();
    ASSERT_EQ(f.s.spells.size(), client ? 1u : 0u);
    if (!client) continue;
    const Spell& s = f.s.spells[0];
    EXPECT_EQ(s.card, f.shot);
    EXPECT_EQ(s.team, Team::Blue);
    EXPECT_EQ(s.level, 1);
    EXPECT_EQ(s.damage, f.scaled(f.shot, 300));
    const card::SpellHit& hit =
        *f.db->rows[f.shot].death_projectile->shape.get_if<shape::Projectile>()->hit;
    const auto m = f.s.cards().level_multiplier(f.shot, 1);
    EXPECT_EQ(s.pulse, spell::hit_pulse(f.s.cards(), f.s.calib().buff_pulse_amount, hit, *m));
    // Keeps the comparison above from passing with zero on both sides.
    EXPECT_NE(s.pulse, 0);
    // Start and target are the same point and there is no velocity, so the projectile has no way
    // to go and lands in the next tick.
    EXPECT_EQ(s.motion, SpellMotion(motion::Flight{p, p, Vec2{}, 0}));
    EXPECT_EQ(f.s.ents.hp[near], 1000);
    f.s.tick_once();
    EXPECT_EQ(f.s.ents.hp[near], 1000 - f.scaled(f.shot, 300));
    EXPECT_EQ(f.s.ents.hp[far], 1000);
  }
}

TEST(DeathCasts, ADeathProjectileOfAnotherShapeIsAFault) {
  Casts f;
  // The fault depends on this law, as the default one never looks at the projectile's shape.
  f.s.config.calib.death_spawn_projectile = DeathSpawnProjectile::ClientProjectile;
  f.db->rows[f.shot].death_projectile = anywhere(shape::AreaEffect{enemy_hit(1, 1)});
  f.dying(Team::Blue, Field::at(), f.shot);
  try {
    f.s.phase_reap();
    ADD_FAILURE() << "no fault";
  } catch (const Fault& x) {
    EXPECT_EQ(x.text(),
              "death projectile level validated at deploy: Shooter leaves no death projectile");
  }
}

// Five deaths in one reap, mixed in side and kind. The shooter dies first, yet its projectile
// comes last, after both areas; the areas keep the order of death, Red before Blue, so neither
// side nor slot sorts them. The dummy adds nothing, which makes four spells.
TEST(DeathCasts, AWavesAreasComeBeforeItsProjectilesEachInTheOrderTheUnitsDied) {
  Casts f;
  f.s.config.calib.death_spawn_projectile = DeathSpawnProjectile::ClientProjectile;
  const Vec2 p = Field::at();
  const std::uint32_t shot = f.dying(Team::Blue, p, f.shot);
  const std::uint32_t red_area = f.dying(Team::Red, p.add({20000, 0}), f.area);
  f.dying(Team::Blue, p.add({-20000, 0}), f.bomber);
  const std::uint32_t blue_area = f.dying(Team::Blue, p.add({0, 20000}), f.area);
  f.dying(Team::Red, p.add({0, -20000}), f.dummy);
  f.s.phase_reap();
  ASSERT_EQ(f.s.spells.size(), 4u);
  // The bomb goes down with the death spawns, ahead of what the deaths cast.
  EXPECT_EQ(f.s.spells[0].card, f.bomb);
  EXPECT_EQ(f.s.spells[1].motion, SpellMotion(motion::Area{p.add({20000, 0})}));
  EXPECT_EQ(f.s.spells[1].team, Team::Red);
  EXPECT_EQ(f.s.spells[2].motion, SpellMotion(motion::Area{p.add({0, 20000})}));
  EXPECT_EQ(f.s.spells[2].team, Team::Blue);
  EXPECT_EQ(f.s.spells[3].card, f.shot);
  for (const std::uint32_t u : {shot, red_area, blue_area}) EXPECT_FALSE(f.s.ents.alive[u]);
}

TEST(DeathCasts, AStaleIdCastsNothing) {
  Casts f;
  const std::uint32_t u = f.put(Team::Blue, Field::at(), f.area);
  const EntityId old = f.s.ents.id_of(u);
  f.s.ents.despawn(old);
  // Pins the slot reuse the test depends on: the old id now has the index of a living dummy, and
  // the reap must tell from the rest of the id that it is stale.
  ASSERT_EQ(f.put(Team::Blue, Field::at(), f.dummy), u);
  f.s.death_queue = {old};
  f.s.phase_reap();
  EXPECT_TRUE(f.s.spells.empty());
}

}  // namespace

}  // namespace death_casts_test
