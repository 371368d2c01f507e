#include "state/phases/straight.hpp"

#include <gtest/gtest.h>

#include "flight_support.hpp"

namespace straight_test {

namespace {

using namespace flight_test;
using combat::straight_hits;

struct Tick {
  std::int32_t dy;                  // the shot's position after the pass, from MID
  std::vector<std::uint32_t> hits;  // the units struck in that pass, in order
  bool flying = true;
};

void run(Board& b, std::span<const Tick> ticks) {
  for (std::size_t k = 0; k < ticks.size(); ++k) {
    SCOPED_TRACE(k);
    b.pass();
    const auto hits = b.take_hits();
    ASSERT_EQ(hits.size(), ticks[k].hits.size());
    for (std::size_t h = 0; h < hits.size(); ++h) EXPECT_EQ(hits[h].target, b.id(ticks[k].hits[h]));
    ASSERT_EQ(b.s.projectiles.size(), ticks[k].flying ? 1u : 0u);
    if (ticks[k].flying) {
      EXPECT_EQ(b.s.projectiles[0].pos, (MID + Vec2{0, ticks[k].dy}));
    }
  }
}

// A piercing shot strikes each unit on its way once, the first tick its reach meets the body;
// units off the line, of its own side, or struck already are passed by. Its last step reaches the
// aim and ends it without a test.
TEST(Straight, PiercingShotPerTick) {
  Board b;
  const std::uint32_t u1 = b.unit(Team::Red, MID - Vec2{0, 45000});
  const std::uint32_t u2 = b.unit(Team::Red, MID + Vec2{9000, 0});
  b.unit(Team::Red, MID + Vec2{20000, 45000});  // off the line
  b.unit(Team::Blue, MID + Vec2{0, 36000});     // own side
  const std::uint32_t u4 = b.unit(Team::Red, MID + Vec2{0, 72000});
  const std::uint32_t u5 = b.unit(Team::Red, MID + Vec2{-9000, 72000});
  const std::uint32_t end = b.unit(Team::Red, MID + Vec2{0, 90000});  // at the aim: never struck
  b.s.projectiles.push_back(b.straight(MID - Vec2{0, 90000}, MID + Vec2{0, 90000}, 18000, 1800));
  const Tick ticks[] = {
      {-72000, {}}, {-54000, {u1}}, {-36000, {}}, {-18000, {}},      {0, {u2}},
      {18000, {}},  {36000, {}},    {54000, {}},  {72000, {u4, u5}}, {90000, {}, false},
  };
  run(b, ticks);
  (void)end;
}

// A shot that stops on a hit strikes everything in reach at the point of its first strike and
// ends there.
TEST(Straight, StopOnHitStrikesAllAtThatPoint) {
  Board b;
  const std::uint32_t a = b.unit(Team::Red, MID + Vec2{5000, 0});
  const std::uint32_t c = b.unit(Team::Red, MID + Vec2{-5000, 0});
  b.unit(Team::Red, MID + Vec2{0, 18000});
  Projectile p = b.straight(MID - Vec2{0, 36000}, MID + Vec2{0, 90000}, 18000, 1800);
  p.straight->stop_on_hit = true;
  b.s.projectiles.push_back(p);
  const Tick ticks[] = {{-18000, {}}, {0, {a, c}, false}};
  run(b, ticks);
}

// The rounded-square reach of a stopping shot at a building or tower against the circle of a
// troop.
TEST(Straight, SquareReach) {
  struct Case {
    const char* name;
    StraightShotBuildingReach law;
    EntityKind kind;
    bool stop;
    Vec2 at;
    bool struck;
  } cases[] = {
      {"diagonal inside the rounded square",
       StraightShotBuildingReach::Client15535RoundedSquare,
       EntityKind::Building,
       true,
       {1300, 1300},
       true},
      {"exactly reach from a side",
       StraightShotBuildingReach::Client15535RoundedSquare,
       EntityKind::Building,
       true,
       {1600, 0},
       false},
      {"towers too",
       StraightShotBuildingReach::Client15535RoundedSquare,
       EntityKind::PrincessTower,
       true,
       {1300, -1300},
       true},
      {"circle law",
       StraightShotBuildingReach::Circle,
       EntityKind::Building,
       true,
       {1300, 1300},
       false},
      {"not stopping: circle",
       StraightShotBuildingReach::Client15535RoundedSquare,
       EntityKind::Building,
       false,
       {1300, 1300},
       false},
      {"troop: circle, edge counts",
       StraightShotBuildingReach::Client15535RoundedSquare,
       EntityKind::Troop,
       true,
       {1600, 0},
       true},
      {"troop: outside the circle",
       StraightShotBuildingReach::Client15535RoundedSquare,
       EntityKind::Troop,
       true,
       {1300, 1300},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start st;
    st.calib.straight_shot_building_reach = c.law;
    Board b(st);
    const std::uint32_t u = b.unit(Team::Red, MID, 1000, 1000, false, c.kind);
    Projectile p = b.straight(MID, MID + Vec2{0, 90000}, 18000, 600);
    p.straight->stop_on_hit = c.stop;
    const Vec2 at = MID + c.at;
    EXPECT_EQ(straight_hits(b.s, p, at.x, at.y, b.s.dmg.hits, b.s.effects, b.scratch, b.s.tick),
              c.struck);
    EXPECT_EQ(p.straight->hit.size(), c.struck ? 1u : 0u);
    if (c.struck) {
      EXPECT_EQ(p.straight->hit[0], b.id(u));
    }
  }
}

// A stopping shot is not spent on a unit this tick's hits already kill; a shield, a dash immunity
// or a piercing shot strike it anyway.
TEST(Straight, KilledThisTick) {
  struct Case {
    const char* name;
    bool stop;
    std::int32_t shield;
    bool dash_immune;
    bool struck;
  } cases[] = {
      {"stopping shot passes the dead", true, 0, false, false},
      {"shield", true, 50, false, true},
      {"dash immune", true, 0, true, true},
      {"piercing shot", false, 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board b;
    const std::uint32_t u = b.unit(Team::Red, MID, 100);
    b.s.ents.shield[u] = c.shield;
    if (c.dash_immune) b.s.ents.dash_immune_until[u] = b.s.tick + 1;
    b.s.dmg.hits = {Hit{b.id(u), 60, false, false}, Hit{b.id(u), 40, false, false}};
    Projectile p = b.straight(MID, MID + Vec2{0, 90000}, 18000, 600);
    p.straight->stop_on_hit = c.stop;
    EXPECT_EQ(straight_hits(b.s, p, MID.x, MID.y, b.s.dmg.hits, b.s.effects, b.scratch, b.s.tick),
              c.struck);
    EXPECT_EQ(b.s.dmg.hits.size(), c.struck ? 3u : 2u);
  }
}

// The straight hit carries the shot's buff (pulse from tick 0), the enchant bonus, the crown-tower
// share and its push from the test point.
TEST(Straight, HitRecordBuffAndPush) {
  Board b;
  const std::uint32_t troop = b.unit(Team::Red, MID + Vec2{0, 1000});
  const std::uint32_t tower =
      b.unit(Team::Red, MID - Vec2{0, 1000}, 3000, 9000, false, EntityKind::PrincessTower);
  Projectile p = b.straight(MID, MID + Vec2{0, 90000}, 18000, 600, 101);
  p.crown_pct = 35;
  p.bonus = 9;
  p.bonus_crown = 2;
  p.buff = BuffApply{4, 2000};
  p.pulse = 11;
  p.src_level = 3;
  p.buff_first = true;
  p.straight->push = 3600;
  EXPECT_TRUE(straight_hits(b.s, p, MID.x, MID.y, b.s.dmg.hits, b.s.effects, b.scratch, b.s.tick));
  ASSERT_EQ(b.s.dmg.hits.size(), 2u);
  EXPECT_EQ(b.s.dmg.hits[0], (Hit{b.id(troop), 110, false, false}));
  EXPECT_EQ(b.s.dmg.hits[1], (Hit{b.id(tower), 36 + 2, false, false}));
  ASSERT_EQ(b.s.effects.buffs.size(), 2u);
  EXPECT_EQ(b.s.effects.buffs[0].first_pulse_ms, 0);
  EXPECT_TRUE(b.s.effects.buffs[0].before_damage);
  EXPECT_EQ(b.s.effects.buffs[0].pulse_amount, 11);
  // Only the troop can be pushed.
  ASSERT_EQ(b.s.effects.knocks.size(), 1u);
  EXPECT_EQ(b.s.effects.knocks[0],
            state::Knock(state::knock::Push{b.id(troop), Vec2{MID.x / 18, MID.y / 18}, 200,
                                            Team::Blue, false}));
  // A second test at the same point strikes nothing new.
  EXPECT_FALSE(straight_hits(b.s, p, MID.x, MID.y, b.s.dmg.hits, b.s.effects, b.scratch, b.s.tick));
}

// An out-and-back throw clears its struck set once, on the tick it turns, so a unit is struck
// out and back; it stands at the turn for one extra tick and ends on the tick after t passes the
// period. An axe strikes strong within reach of its live thrower, pushing only on the way out.
TEST(Straight, OutAndBackAxe) {
  Board b;
  const std::uint32_t thrower =
      b.unit(Team::Blue, MID, 1000, 5000, false, EntityKind::Troop, b.thrower);
  const std::uint32_t near = b.unit(Team::Red, MID + Vec2{0, 17000}, 1000, 1000);
  const std::uint32_t far = b.unit(Team::Red, MID + Vec2{0, 30000}, 1000, 1000);
  Projectile p = b.straight(MID, MID + Vec2{0, 36000}, 0, 1800, 70);
  p.firer = b.id(thrower);
  p.firer_card = b.thrower;
  p.src_level = 1;
  p.straight->period = 6;
  p.straight->thrower = b.id(thrower);
  b.s.projectiles.push_back(p);
  const std::int32_t m = b.s.cards().level_multiplier(b.thrower, 1).value();
  const std::int32_t strong = 200 * m / 100;
  struct Row {
    std::vector<std::pair<std::uint32_t, std::int32_t>> hits;  // (unit, amount)
    bool flying;
  } rows[] = {
      {{}, true},            // t 1: tested at the origin
      {{{near, 70}}, true},  // t 2: out of the thrower's strong reach
      {{{far, 70}}, true},   // t 3: near the far end
      {{{far, 70}}, true},   // t 4: turned, struck again
      {{}, true},            // t 5
      {{{near, strong}},
       true},       // t 6: the thrower came closer: strong, but no push on the way back
      {{}, false},  // t 7: ended
  };
  for (std::size_t k = 0; k < std::size(rows); ++k) {
    SCOPED_TRACE(k);
    if (k == 5) b.s.ents.pos[thrower] = MID + Vec2{0, 12000};
    b.pass();
    const auto hits = b.take_hits();
    ASSERT_EQ(hits.size(), rows[k].hits.size());
    for (std::size_t h = 0; h < hits.size(); ++h)
      EXPECT_EQ(hits[h], (Hit{b.id(rows[k].hits[h].first), rows[k].hits[h].second, false, false}));
    EXPECT_TRUE(b.s.effects.knocks.empty());
    ASSERT_EQ(b.s.projectiles.size(), rows[k].flying ? 1u : 0u);
  }
  // On the way out the near unit is struck strong and pushed away from the thrower.
  Board c;
  const std::uint32_t t2 = c.unit(Team::Blue, MID, 1000, 5000, false, EntityKind::Troop, c.thrower);
  const std::uint32_t v = c.unit(Team::Red, MID + Vec2{0, 9000}, 1000, 1000);
  Projectile q = c.straight(MID, MID + Vec2{0, 36000}, 0, 1800, 70);
  q.firer_card = c.thrower;
  q.src_level = 1;
  q.straight->period = 6;
  q.straight->t = 1;
  q.straight->thrower = c.id(t2);
  EXPECT_TRUE(
      straight_hits(c.s, q, MID.x, MID.y + 9000, c.s.dmg.hits, c.s.effects, c.scratch, c.s.tick));
  EXPECT_EQ(c.s.dmg.hits.at(0).amount, strong);
  ASSERT_EQ(c.s.effects.knocks.size(), 1u);
  EXPECT_EQ(c.s.effects.knocks[0],
            state::Knock(
                state::knock::Push{c.id(v), Vec2{MID.x / 18, MID.y / 18}, 500, Team::Blue, false}));
  // With the thrower gone, strong reach is measured from the origin with the row's radius.
  c.kill(t2);
  c.s.dmg.hits.clear();
  q.straight->hit.clear();
  c.s.ents.pos[v] = MID + Vec2{0, 9000};
  EXPECT_TRUE(
      straight_hits(c.s, q, MID.x, MID.y + 9000, c.s.dmg.hits, c.s.effects, c.scratch, c.s.tick));
  EXPECT_EQ(c.s.dmg.hits.at(0).amount, strong);
}

// A landed carrier fans three sparks from its landing point on along its line of flight; units at
// the landing point are struck by each spark there and then, and each spark flies on striking
// what it meets.
TEST(Straight, SparksOfALandedCarrier) {
  Board b;
  const std::uint32_t at = b.unit(Team::Red, MID, 1000, 1000);
  const std::uint32_t ahead = b.unit(Team::Red, MID + Vec2{0, 18000}, 1000, 1000);
  const std::uint32_t own = b.unit(Team::Blue, MID + Vec2{0, 36000}, 1000, 1000);
  Projectile c = b.shot(MID - Vec2{0, 36000}, at, 18000, 0);
  c.fixed = true;
  c.carrier = state::Carrier{MID - Vec2{0, 36000}, b.fireworks, 77, 5, 6};
  c.firer_card = b.fireworks;
  c.src_level = 2;
  b.s.projectiles.push_back(c);
  b.pass();  // 18000 from the landing point
  EXPECT_TRUE(b.hops.empty());
  b.pass();  // lands
  const auto landing = b.take_hits();
  ASSERT_EQ(landing.size(), 3u);
  for (const Hit& h : landing) EXPECT_EQ(h, (Hit{b.id(at), 77 + 5, false, false}));
  ASSERT_EQ(b.areas.size(), 1u);
  EXPECT_EQ(b.areas[0], (AreaRelease{std::nullopt, 2, MID, combat::SELECT_FIREWORKS_BIG,
                                     b.fireworks, Team::Blue}));
  ASSERT_EQ(b.hops.size(), 3u);
  const Vec2 aims[] = {{162918, 322596}, {153000, 324000}, {143082, 322596}};
  for (std::size_t k = 0; k < 3; ++k) {
    const Projectile& s = b.hops[k];
    EXPECT_EQ(s.pos, MID);
    EXPECT_EQ(s.aim, aims[k]);
    EXPECT_EQ(s.speed, 18000);
    EXPECT_EQ(s.damage, 77);
    EXPECT_EQ(s.crown_pct, 40);
    EXPECT_EQ(s.straight->origin, MID);
    EXPECT_EQ(s.straight->reach, 1800);
    EXPECT_EQ(s.straight->hit, std::vector<EntityId>{b.id(at)});
    EXPECT_FALSE(s.buff.has_value());
  }
  // Then they fly: the middle one strikes the unit ahead, none the Blue one at the middle aim,
  // and each ends on the step that reaches its aim.
  b.s.projectiles = b.hops;
  b.pass();
  const auto next = b.take_hits();
  ASSERT_EQ(next.size(), 1u);
  EXPECT_EQ(next[0].target, b.id(ahead));
  ASSERT_EQ(b.s.projectiles.size(), 3u);
  const Vec2 first[] = {{157950, 305298}, {153000, 306000}, {148050, 305298}};
  for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(b.s.projectiles[k].pos, first[k]);
  b.pass();
  EXPECT_TRUE(b.take_hits().empty());
  EXPECT_TRUE(b.s.projectiles.empty());
  (void)own;
}

// Sparks fly on the default bearing when the carrier lands where it was launched: +y for Blue,
// -y for Red; sparks that may strike their own side do.
TEST(Straight, SparksDefaultBearingAndOwnSide) {
  for (const Team team : {Team::Blue, Team::Red}) {
    SCOPED_TRACE(team_name(team));
    Board b;
    const std::uint32_t mate = b.unit(team, MID, 1000, 1000);
    Projectile c = b.shot(MID, mate, 18000, 0);
    c.team = team;
    c.aim = MID;
    std::vector<Projectile> sparks;
    auto row = b.s.row(b.sparker);
    row.name = "LooseSparker";
    row.spark->only_enemies = false;
    auto db = std::make_shared<card::CardDb>(*b.s.config.cards);
    const std::uint16_t loose = db->push(row).value();
    b.s.config.cards = db;
    combat::release_sparks(b.s, c, state::Carrier{MID, loose, 10, 0, 0}, b.s.dmg.hits, b.s.effects,
                           b.scratch, sparks, b.s.tick);
    ASSERT_EQ(sparks.size(), 3u);
    const std::int32_t sign = team == Team::Blue ? 1 : -1;
    EXPECT_EQ(sparks[1].aim, (MID + Vec2{0, sign * 36000}));
    EXPECT_EQ(b.s.dmg.hits.size(), 3u);
  }
}

// A held shot stands at its launch point, tested there unless the law leaves a stopping one
// untested; a shot that reaches its aim ends, its firer's fireworks leaving their small area where
// it stood before that last step.
TEST(Straight, HeldShotsAndTheEnd) {
  for (const auto law : {HeldShotTest::Tested, HeldShotTest::Client15535Untested}) {
    SCOPED_TRACE(static_cast<int>(law));
    Start st;
    st.calib.held_shot_test = law;
    Board b(st);
    const std::uint32_t u = b.unit(Team::Red, MID, 1000, 1000);
    Projectile p = b.straight(MID, MID + Vec2{0, 36000}, 18000, 1800);
    p.straight->hold = 1;
    p.straight->stop_on_hit = true;
    p.firer_card = b.fireworks;
    p.src_level = 3;
    b.s.projectiles.push_back(p);
    b.pass();
    if (law == HeldShotTest::Tested) {
      EXPECT_EQ(b.take_hits(), (std::vector<Hit>{Hit{b.id(u), 100, false, false}}));
      EXPECT_TRUE(b.s.projectiles.empty());  // stopped on the hit
      ASSERT_EQ(b.areas.size(), 1u);
      EXPECT_EQ(b.areas[0].pos, MID);
      continue;
    }
    EXPECT_TRUE(b.take_hits().empty());
    ASSERT_EQ(b.s.projectiles.size(), 1u);
    EXPECT_EQ(b.s.projectiles[0].straight->hold, 0);
    b.pass();  // flies to MID + 18000: out of reach
    EXPECT_TRUE(b.take_hits().empty());
    EXPECT_TRUE(b.areas.empty());
    b.pass();  // reaches the aim: ends untested
    EXPECT_TRUE(b.s.projectiles.empty());
    EXPECT_EQ(b.areas, (std::vector<AreaRelease>{AreaRelease{std::nullopt, 3, MID + Vec2{0, 18000},
                                                             combat::SELECT_FIREWORKS_SMALL,
                                                             b.fireworks, Team::Blue}}));
  }
}

}  // namespace

}  // namespace straight_test
