#include "state/phases/flight.hpp"

#include <gtest/gtest.h>

#include <climits>

#include "flight_support.hpp"
#include "state/phases/straight.hpp"

namespace flight_test {

namespace {

using namespace flight_test;

Calib with_step(ProjectileStep step) {
  Calib c = Calib::shipped();
  c.projectile_step = step;
  return c;
}

Start start_with(Calib c) {
  Start st;
  st.calib = std::move(c);
  return st;
}

// A homing shot follows a walking target: its aim is re-read every tick, positions stay on the
// native grid under the shipped step, and it lands (one hit) on the tick it reaches the target.
TEST(Flight, HomingShotPerTick) {
  Board b;
  const std::uint32_t t = b.unit(Team::Red, MID);
  b.s.projectiles.push_back(b.shot(MID - Vec2{0, 36000}, t, 9000, 120));
  b.s.projectiles[0].fresh = true;
  struct Row {
    Vec2 target;  // where the target stands before the pass
    Vec2 pos;     // the shot after the pass
    std::size_t hits;
  } rows[] = {
      {MID, MID - Vec2{0, 36000}, 0},                           // fresh: stands
      {MID, MID - Vec2{0, 27000}, 0},                           // 500 native cells a tick
      {MID + Vec2{9000, 0}, {MID.x + 2844, MID.y - 18468}, 0},  // target side-steps: re-aimed
      {MID + Vec2{9000, 0}, {MID.x + 5688, MID.y - 9936}, 0},
      {MID + Vec2{9000, 0}, {MID.x + 8532, MID.y - 1386}, 0},
      {MID + Vec2{9000, 0}, MID + Vec2{9000, 0}, 1},  // arrives: lands and is gone
  };
  for (std::size_t k = 0; k < std::size(rows); ++k) {
    SCOPED_TRACE(k);
    b.s.ents.pos[t] = rows[k].target;
    b.pass();
    EXPECT_EQ(b.s.dmg.hits.size(), rows[k].hits);
    if (rows[k].hits == 0) {
      ASSERT_EQ(b.s.projectiles.size(), 1u);
      EXPECT_EQ(b.s.projectiles[0].pos, rows[k].pos);
      EXPECT_EQ(b.s.projectiles[0].pos.x % 18, 0);
      EXPECT_EQ(b.s.projectiles[0].frac, Vec2{});
    } else {
      EXPECT_TRUE(b.s.projectiles.empty());
      EXPECT_EQ(b.s.dmg.hits[0], (Hit{b.id(t), 120, false, false}));
    }
  }
}

// Under the fraction carry, two shots of one speed cover equal distances however their steps
// round: the carry keeps what truncation drops.
TEST(Flight, FractionCarryKeepsDistance) {
  Board b(start_with(with_step(ProjectileStep::FractionCarry)));
  const std::uint32_t t = b.unit(Team::Red, MID + Vec2{0, 900000});
  Projectile p = b.shot(MID, t, 1001);
  p.aim = MID + Vec2{300000, 400000};  // a 3-4-5 line
  p.fixed = true;
  Projectile q = p;
  q.aim = MID + Vec2{0, 500000};
  b.s.projectiles = {p, q};
  for (int k = 0; k < 100; ++k) b.pass();
  const Vec2 d1 = b.s.projectiles[0].pos - MID, d2 = b.s.projectiles[1].pos - MID;
  EXPECT_EQ(d2, (Vec2{0, 100100}));
  EXPECT_NEAR(fixed::isqrt(d1.len2()), 100100, 1);
}

// A shot whose target dies flies on to its last aim, lands there on nothing, and still makes its
// releases; a fixed shot is not re-aimed.
TEST(Flight, DeadTargetAndReleases) {
  Board b;
  const std::uint32_t t = b.unit(Team::Red, MID);
  Projectile p = b.shot(MID - Vec2{0, 18000}, t, 9000);
  p.release = std::pair<std::uint16_t, std::int32_t>{b.releaser, 1};
  b.s.projectiles.push_back(p);
  b.pass();
  b.s.ents.pos[t] = MID + Vec2{50000, 0};
  b.kill(t);
  b.pass();
  EXPECT_TRUE(b.s.projectiles.empty());
  EXPECT_TRUE(b.s.dmg.hits.empty());
  ASSERT_EQ(b.units.size(), 1u);
  EXPECT_EQ(b.units[0], (UnitRelease{700, 1, MID, 1, catalogue().knight, b.releaser, Team::Blue}));
  ASSERT_EQ(b.areas.size(), 1u);
  EXPECT_EQ(b.areas[0], (AreaRelease{std::nullopt, 1, MID, combat::SELECT_FREEZE_VOLLEY, b.releaser,
                                     Team::Blue}));
}

// A splash landing: one hit per enemy in the radius, the enchant bonus on every victim (the crown
// bonus on a tower), the shot's buff on every struck unit, and under the landing law for hiding
// buildings the primary hit passes a hide.
TEST(Flight, SplashLanding) {
  Start st;
  st.calib.shot_at_hiding_building = ShotAtHidingBuilding::Client15535Lands;
  Board b(st);
  const std::uint32_t t = b.unit(Team::Red, MID);
  const std::uint32_t tower = b.unit(Team::Red, MID + Vec2{20000, 0}, 3000, 9000, false,
                                     EntityKind::PrincessTower, catalogue().princess);
  b.unit(Team::Blue, MID + Vec2{0, 5000});  // own side: spared
  b.unit(Team::Red, MID + Vec2{0, 40000});  // out of the radius
  Projectile p = b.shot(MID - Vec2{0, 18000}, t, 18000, 100);
  p.splash = 12000;
  p.crown_pct = 50;
  p.bonus = 7;
  p.bonus_crown = 3;
  p.buff = BuffApply{2, 900};
  b.s.projectiles.push_back(p);
  b.pass();
  EXPECT_EQ(b.take_hits(), (std::vector<Hit>{Hit{b.id(t), 107, true, false},
                                             Hit{b.id(tower), 50 + 3, false, false}}));
  ASSERT_EQ(b.s.effects.buffs.size(), 2u);
  EXPECT_EQ(b.s.effects.buffs[0].target, b.id(t));
  EXPECT_EQ(b.s.effects.buffs[1].target, b.id(tower));
}

// The releases of a landing: the card's projectile area ahead of the aim in the shot's own
// forward direction, with the shot's target as its parent.
TEST(Flight, ProjectileAreaAhead) {
  for (const Team team : {Team::Blue, Team::Red}) {
    Board b;
    auto db = std::make_shared<card::CardDb>(*b.s.config.cards);
    CardDef r = base_row("Bomber", CardKind::Troop, 2);
    r.projectile_area =
        card::SpellDef{card::SpellShape::AreaEffect{}, card::SpellPlacement::Anywhere{}};
    r.projectile_area_ahead = 900;
    const std::uint16_t bomber = db->push(r).value();
    b.s.config.cards = db;
    const std::uint32_t t = b.unit(team == Team::Blue ? Team::Red : Team::Blue, MID);
    Projectile p = b.shot(MID, t, 18000);
    p.team = team;
    p.release = std::pair<std::uint16_t, std::int32_t>{bomber, 4};
    b.s.projectiles.push_back(p);
    b.pass();
    const std::int32_t ahead = team == Team::Blue ? 900 : -900;
    EXPECT_EQ(b.areas, (std::vector<AreaRelease>{AreaRelease{b.id(t), 4, MID + Vec2{0, ahead},
                                                             std::nullopt, bomber, team}}));
  }
}

// The crown-tower share of a single-target hit under each rounding, with the crown bonus added.
TEST(Flight, CrownTowerShare) {
  struct Case {
    CrownRounding r;
    std::int32_t want;
  } cases[] = {{CrownRounding::CeilKeptShare, 36},
               {CrownRounding::Floor, 35},
               {CrownRounding::RoundHalfUp, 35}};
  for (const Case& c : cases) {
    Calib cal = Calib::shipped();
    cal.crown_rounding = c.r;
    Board b(start_with(cal));
    const std::uint32_t t =
        b.unit(Team::Red, MID, 2000, 16200, false, EntityKind::PrincessTower, catalogue().princess);
    Projectile p = b.shot(MID, t, 9000, 101);
    p.crown_pct = 35;
    p.bonus = 1000;
    p.bonus_crown = 4;
    b.s.projectiles.push_back(p);
    b.pass();
    ASSERT_EQ(b.s.dmg.hits.size(), 1u);
    EXPECT_EQ(b.s.dmg.hits[0].amount, c.want + 4);
  }
}

// Two shots that strike one unit in one pass leave two hits in the order the shots were stepped;
// a shot with its buff queues it after the hit, unchanged.
TEST(Flight, TwoShotsOneUnitInOrder) {
  Board b;
  const std::uint32_t t = b.unit(Team::Red, MID);
  Projectile p = b.shot(MID, t, 9000, 10);
  Projectile q = b.shot(MID, t, 9000, 20);
  q.buff = BuffApply{3, 1500};
  q.pulse = -7;
  q.src_level = 4;
  b.s.projectiles = {p, q};
  b.pass();
  const auto hits = b.take_hits();
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].amount, 10);
  EXPECT_EQ(hits[1].amount, 20);
  ASSERT_EQ(b.s.effects.buffs.size(), 1u);
  const BuffHit& bh = b.s.effects.buffs[0];
  EXPECT_EQ(bh.target, b.id(t));
  EXPECT_EQ(bh.buff, 3);
  EXPECT_EQ(bh.time_ms, 1500);
  EXPECT_EQ(bh.pulse_amount, -7);
  EXPECT_EQ(bh.src_level, 4);
  EXPECT_FALSE(bh.first_pulse_ms.has_value());
}

// A shot at a deflecting unit lands once it is within the deflect radius; the unit takes the hit
// and a copy flies back at the firer with the unit's team, and that copy deflects no further.
TEST(Flight, Deflection) {
  Board b;
  const std::uint32_t firer = b.unit(Team::Blue, MID - Vec2{0, 90000});
  const std::uint32_t hero = b.unit(Team::Red, MID);
  Projectile p = b.shot(MID - Vec2{0, 72000}, hero, 18000);
  p.firer = b.id(firer);
  p.firer_card = b.bowman;
  p.bonus = 5;
  p.buff = BuffApply{1, 100};
  b.s.projectiles.push_back(p);
  b.deflectors = {{b.id(hero), 0}, {b.id(hero), 40000}};
  b.pass();  // 54000 away
  EXPECT_EQ(b.s.projectiles.size(), 1u);
  b.pass();  // 36000 away: within the second entry
  EXPECT_TRUE(b.s.projectiles.empty());
  ASSERT_EQ(b.take_hits().size(), 1u);
  ASSERT_EQ(b.hops.size(), 1u);
  const Projectile& back = b.hops[0];
  EXPECT_EQ(back.pos, MID);
  EXPECT_EQ(back.target, b.id(firer));
  EXPECT_EQ(back.aim, (MID - Vec2{0, 90000}));
  EXPECT_EQ(back.team, Team::Red);
  EXPECT_EQ(back.firer, b.id(hero));
  EXPECT_EQ(back.firer_card, catalogue().knight);
  EXPECT_TRUE(back.deflected);
  EXPECT_EQ(back.bonus, 0);
  EXPECT_FALSE(back.buff.has_value());
  // The copy lands on the firer, who is listed as a deflector too: no further copy.
  b.s.projectiles = b.hops;
  b.deflectors = {{b.id(firer), 100000}};
  for (int k = 0; k < 10 && !b.s.projectiles.empty(); ++k) b.pass();
  EXPECT_TRUE(b.s.projectiles.empty());
  EXPECT_TRUE(b.hops.empty());
  EXPECT_EQ(b.take_hits().size(), 1u);
}

// Enchant bolts and hooks land as that kind only; on a dead target they leave nothing.
TEST(Flight, SpecialLandings) {
  Board b;
  const std::uint32_t t = b.unit(Team::Red, MID);
  const std::uint32_t src = b.unit(Team::Blue, MID - Vec2{0, 50000});
  Projectile e = b.shot(MID, t, 9000);
  e.enchant = state::EnchantPayload{b.id(src), 7, 3};
  Projectile h = b.shot(MID - Vec2{0, 9000}, t, 9000);
  h.hook = b.id(src);
  b.s.projectiles = {e, h};
  b.pass();
  EXPECT_TRUE(b.s.dmg.hits.empty());
  ASSERT_EQ(b.s.effects.enchants.size(), 1u);
  EXPECT_EQ(b.s.effects.enchants[0].first, b.id(t));
  ASSERT_EQ(b.s.effects.hooks.size(), 1u);
  EXPECT_EQ(b.s.effects.hooks[0], std::make_tuple(b.id(t), b.id(src), MID - Vec2{0, 9000}));
  b.s.effects = {};
  b.s.projectiles = {e, h};
  b.kill(t);
  b.pass();
  EXPECT_TRUE(b.s.effects.empty());
  EXPECT_TRUE(b.s.projectiles.empty());
}

// A spear trail drops its first area once trail_first_ms of flight have passed, at the point the
// shot had at the start of that tick, then one every trail_every_ms (several in one tick).
TEST(Flight, SpearTrail) {
  Board b;
  const std::uint32_t t = b.unit(Team::Red, MID + Vec2{0, 900000});
  Projectile p = b.shot(MID, t, 1800);
  p.fixed = true;
  p.trail = state::SpearTrail{b.spearman, 2, 0, 0};
  b.s.projectiles.push_back(p);
  // 50 ms ticks: area n falls due at tick (100 + 40 n) / 50: 2, 2, 3, 4, 5, 6, 6, ...
  const std::size_t want[] = {0, 2, 1, 1, 1, 2};
  for (std::size_t k = 0; k < std::size(want); ++k) {
    SCOPED_TRACE(k);
    const Vec2 before = b.s.projectiles[0].pos;
    b.pass();
    ASSERT_EQ(b.areas.size(), want[k]);
    for (const AreaRelease& a : b.areas) {
      EXPECT_EQ(a.pos, before);
      EXPECT_EQ(a.level, 2);
      EXPECT_EQ(a.card, b.spearman);
      EXPECT_FALSE(a.selector.has_value());
    }
  }
}

// Bad input: a shot of speed 0 that is off its aim stays where it is without fault, and huge
// splash radii reach every enemy exactly once.
TEST(Flight, DegenerateShots) {
  Board b;
  const std::uint32_t t = b.unit(Team::Red, MID);
  Projectile still = b.shot(MID - Vec2{0, 90000}, t, 0);
  Projectile huge = b.shot(MID, t, 9000);
  huge.splash = 1000000000;  // far beyond the arena
  huge.fixed = true;
  b.s.projectiles = {still, huge};
  b.pass();
  // The still shot cannot move, so it arrives at once instead of staying in flight for good.
  EXPECT_TRUE(b.s.projectiles.empty());
  // It struck its target; the huge splash struck the target and the three Red towers, none of
  // Blue's.
  const auto hits = b.take_hits();
  ASSERT_EQ(hits.size(), 5u);
  EXPECT_EQ(hits[0], (Hit{b.id(t), 100, false, false}));
  for (const Hit& h : hits) EXPECT_EQ(b.s.ents.team[h.target.index], Team::Red);
}

// Huge reaches of straight shots and chains take every unit in them, without an overflow.
TEST(Flight, HugeReaches) {
  Board b;
  const std::uint32_t t = b.unit(Team::Red, MID);
  const std::uint32_t far = b.unit(Team::Red, MID + Vec2{30000, 50000});
  Projectile p = b.straight(MID, MID + Vec2{0, 90000}, 18000, INT32_MAX);
  p.straight->stop_on_hit = true;
  EXPECT_TRUE(
      combat::straight_hits(b.s, p, MID.x, MID.y, b.s.dmg.hits, b.s.effects, b.scratch, b.s.tick));
  EXPECT_EQ(b.take_hits().size(), 5u);  // both units and Red's three towers
  Projectile c = b.shot(MID, t, 18000);
  c.chain = state::ChainHop{1, INT32_MAX, {b.id(t)}, 0, std::nullopt};
  c.splash = 0;
  b.s.projectiles = {c};
  b.deflectors = {{b.id(t), INT32_MAX}};
  b.pass();
  ASSERT_EQ(b.hops.size(), 1u);  // the chain hop; no deflected copy without a firer
  EXPECT_EQ(b.hops[0].target, b.id(far));
}

// The hop list has one owner at a time.
TEST(Flight, HopListSingleBorrow) {
  HopList l;
  auto one = l.borrow();
  EXPECT_THROW((void)l.borrow(), Fault);
}

}  // namespace

}  // namespace flight_test
