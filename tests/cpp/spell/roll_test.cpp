/*
 * Checks a rolling spell step by step: how far it moves, whom it strikes, what share crown towers
 * take and which way units are pushed. The fixture holds the state that a roll carries from one
 * step to the next, namely its position, the distance travelled and the units already struck. Each
 * call advances that state and queues hits and knocks, which the tests read directly or land to
 * see the hitpoints. Calibration laws are switched per case, as several of them change who is
 * touched or where a push comes from.
 */
#include "spell/roll.hpp"

#include <gtest/gtest.h>

#include "combat/struck.hpp"
#include "spell_field.hpp"

namespace roll_test {

namespace {

using namespace spell_test;

card::SpellShape::Rolling rolling(std::int32_t damage) {
  card::SpellShape::Rolling r;
  r.speed = 200;  // 3,600 subtiles a step at the shipped conversion
  r.range = 9000;
  r.half_width = 9000;
  r.half_depth = 4500;
  r.hit = enemy_hit(damage);
  r.hit.crown_pct = 30;
  return r;
}

// A roll together with its running state, which call() hands on for the roll to update in place.
// Calling again therefore continues the same roll; a fresh one needs a new fixture.
struct Roll : SpellField {
  using SpellField::SpellField;
  std::uint16_t row = 0;
  Vec2 pos;
  std::int32_t travelled = 0;
  std::vector<EntityId> struck;

  explicit Roll(card::SpellShape::Rolling shape, Start st = Start()) : SpellField(st) {
    row = add_spell("Roller", std::move(shape));
  }
  // `len` is the length at which the roll ends, passed apart from the row's own range. `first`
  // marks the landing step, which strikes where the roll stands without moving it.
  bool call(Team team, std::int32_t damage, std::int32_t len, bool first = false) {
    return spell::roll(hit_ctx(), team, row, damage, pos, travelled, len, struck, s.dmg, s.effects,
                       near, first);
  }
};

// Offsets along the caster's forward axis: +y for Blue, -y for Red.
Vec2 ahead(Team t, Vec2 from, std::int32_t dx, std::int32_t dy) {
  // Both axes flip for Red, so a layout is turned by half a circle and not just mirrored.
  const std::int32_t s = t == Team::Blue ? 1 : -1;
  return {from.x + s * dx, from.y + s * dy};
}

TEST(Roll, SweepsForwardStrikingEachUnitOnceForEitherSide) {
  for (const Team team : {Team::Blue, Team::Red}) {
    SCOPED_TRACE(team == Team::Blue ? "Blue" : "Red");
    Roll f(rolling(150));
    const Team foe = team == Team::Blue ? Team::Red : Team::Blue;
    const Vec2 p = team == Team::Blue ? Field::at() : Field::at(0, 60000);
    const std::uint32_t first = f.put(foe, ahead(team, p, 0, 6000), f.melee);
    // Its near edge is 20,000 - 9,000 = 11,000 ahead. The roll's front reaches 3,600 + 4,500 =
    // 8,100 after one step and 7,200 + 4,500 = 11,700 after two, so the second step strikes it.
    const std::uint32_t second = f.put(foe, ahead(team, p, 0, 20000), f.melee);
    // 19,000 to the side is more than the half width plus the unit's radius, 9,000 + 9,000 =
    // 18,000.
    const std::uint32_t beside = f.put(foe, ahead(team, p, 19000, 6000), f.melee);
    const std::uint32_t own = f.put(team, ahead(team, p, 0, 3000), f.melee);
    const std::uint32_t hut =
        f.put(foe, ahead(team, p, -9000, 9000), f.melee, 1000, EntityKind::Building);
    f.pos = p;
    struct Step {
      bool goes_on;
      std::int32_t travelled;
      std::vector<std::uint32_t> struck;
    };
    // The last step is cut from 3,600 to 1,800 so that the roll ends exactly at 9,000. It strikes
    // nobody, because the units it still covers are already in the struck list.
    const std::vector<Step> steps = {
        {true, 3600, {std::min(first, hut), std::max(first, hut)}},
        {true, 7200, {second}},
        {false, 9000, {}},
    };
    for (const Step& want : steps) {
      // Emptied before each step, so that hit_slots() shows the hits of this step alone.
      f.s.dmg.hits.clear();
      EXPECT_EQ(f.call(team, 150, 9000), want.goes_on);
      EXPECT_EQ(f.travelled, want.travelled);
      EXPECT_EQ(f.pos, ahead(team, p, 0, want.travelled));
      EXPECT_EQ(f.hit_slots(), want.struck);
      f.land();
    }
    EXPECT_EQ(f.s.ents.hp[first], 850);
    EXPECT_EQ(f.s.ents.hp[second], 850);
    EXPECT_EQ(f.s.ents.hp[hut], 850);
    EXPECT_EQ(f.s.ents.hp[beside], 1000);
    EXPECT_EQ(f.s.ents.hp[own], 1000);
    EXPECT_EQ(f.struck.size(), 3u);
    EXPECT_TRUE(std::is_sorted(f.struck.begin(), f.struck.end(), combat::struck_before));
    EXPECT_TRUE(f.s.effects.empty());  // no knockback, and a roll queues no buff
  }
}

TEST(Roll, CrownTowersTakeTheShareAndAZeroHitIsStillQueued) {
  for (const std::int32_t damage : {150, 0}) {
    Roll f(rolling(damage));
    const EntityId tower = *f.s.towers[team_index(Team::Red)][1];
    const Vec2 tp = f.s.ents.pos[tower.index];
    f.pos = tp.sub({0, 20000});
    f.call(Team::Blue, damage, 9000);
    ASSERT_EQ(f.s.dmg.hits.size(), 1u);
    EXPECT_EQ(f.s.dmg.hits[0].target, tower);
    // The crown share is 30 %: 150 * 30 / 100 = 45. A damage of 0 still leaves one entry, with
    // amount 0.
    EXPECT_EQ(f.s.dmg.hits[0].amount, damage == 0 ? 0 : 45);
  }
}

TEST(Roll, TouchByHitShapeLaw) {
  // The rectangle of a landing step (length 0): x within 9,000 of the centre, y within 4,500.
  // Units of radius 9,000 touching its edges from outside, and one centred on its far edge.
  enum Unit { Beyond, Behind, Side, Inside, OnEdge };
  // Indexed by Unit, so the order here must match the enum.
  const std::vector<Vec2> where = {{0, 13500}, {0, -13500}, {18000, 0}, {0, 13499}, {0, 4500}};
  struct Case {
    RollHitShape law;
    std::vector<Unit> struck;
  };
  // The open-edge law leaves out a touch at the far y edge, where 4,500 + 9,000 = 13,500, but
  // takes 13,499 and touches at the near and side edges. The centre law ignores the unit's radius,
  // yet a centre lying exactly on the edge counts as inside.
  const std::vector<Case> cases = {
      {RollHitShape::ClientMaxYEdgeOpen, {Behind, Side, Inside, OnEdge}},
      {RollHitShape::RectVsCircleEdge, {Beyond, Behind, Side, Inside, OnEdge}},
      {RollHitShape::RectContainsCentre, {OnEdge}},
  };
  for (const Case& c : cases) {
    for (std::size_t u = 0; u < where.size(); ++u) {
      Roll f(rolling(100));
      f.s.config.calib.rolling_hit_shape = c.law;
      const std::uint32_t slot = f.put(Team::Red, Field::at(where[u].x, where[u].y), f.melee);
      f.pos = Field::at();
      // As the landing step it must leave both position and distance unchanged, even with 9,000
      // still to go.
      f.call(Team::Blue, 100, 9000, true);
      EXPECT_EQ(f.pos, Field::at());
      EXPECT_EQ(f.travelled, 0);
      const bool want = std::find(c.struck.begin(), c.struck.end(), u) != c.struck.end();
      EXPECT_EQ(f.hit_slots() == std::vector<std::uint32_t>{slot}, want)
          << "law " << static_cast<int>(c.law) << " unit " << u;
    }
  }
}

TEST(Roll, PushesByLawAndDirection) {
  // A roll stepping 3,600 from P meets a unit of radius 9,000 at P + (3,000, 9,000) along its
  // forward axis; its centre met the unit at P.y (the clamp of 9,000 - 4,500 - 9,000 into
  // [0, 3,600]). At P + (3,000, 15,000) the clamp is 1,500, inside the stretch.
  const Vec2 p = Field::at();
  const Vec2 u = Field::at(3000, 9000);
  const Vec2 red_u = Field::at(3000, -9000);
  const Vec2 deep = Field::at(3000, 15000);
  struct Case {
    KnockLaw law;
    RollDirection dir;
    Team team;
    Vec2 at;
    Knock want;
  };
  const Team B = Team::Blue, R = Team::Red;
  // Client16402 queues the point the push comes from, in units of 18 subtiles, and the strength
  // 1,800 / 18 = 100; for the travel direction that point lies one unit behind the target.
  // FixedDistance queues the finished offset, 1,800 long. From the centre to u the vector is
  // (3,000, 9,000), length about 9,487, so x is 1,800 * 3,000 / 9,487 = 569 and y is 1,707,
  // fractions dropped. From the end of the step it is (3,000, 5,400), which gives (874, 1,573).
  const std::vector<Case> cases = {
      {KnockLaw::Client16402, RollDirection::RadialFromCentre, B, u,
       knock::Push{{}, {p.x / 18, p.y / 18}, 100, B, false}},
      {KnockLaw::Client16402, RollDirection::RadialFromCentre, B, deep,
       knock::Push{{}, {p.x / 18, (p.y + 1500) / 18}, 100, B, false}},
      {KnockLaw::Client16402, RollDirection::TravelDirection, B, u,
       knock::Push{{}, {u.x / 18, u.y / 18 - 1}, 100, B, false}},
      {KnockLaw::Client16402, RollDirection::TravelDirection, R, red_u,
       knock::Push{{}, {red_u.x / 18, red_u.y / 18 + 1}, 100, R, false}},
      {KnockLaw::Client16402, RollDirection::RadialFromContactPoint, B, u,
       knock::Push{{}, {p.x / 18, u.y / 18 - (500 + 475)}, 100, B, false}},
      {KnockLaw::Client16402, RollDirection::RadialFromTickEndCentre, B, u,
       knock::Push{{}, {p.x / 18, (p.y + 3600) / 18}, 100, B, false}},
      {KnockLaw::FixedDistance, RollDirection::RadialFromCentre, B, u,
       knock::Displacement{{}, {569, 1707}}},
      {KnockLaw::FixedDistance, RollDirection::RadialFromCentre, B, deep,
       knock::Displacement{{}, {390, 1757}}},
      {KnockLaw::FixedDistance, RollDirection::RadialFromCentre, R, red_u,
       knock::Displacement{{}, {569, -1707}}},
      {KnockLaw::FixedDistance, RollDirection::TravelDirection, B, u,
       knock::Displacement{{}, {0, 1800}}},
      {KnockLaw::FixedDistance, RollDirection::RadialFromContactPoint, B, u,
       knock::Displacement{{}, {303, 1774}}},
      {KnockLaw::FixedDistance, RollDirection::RadialFromTickEndCentre, B, u,
       knock::Displacement{{}, {874, 1573}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "direction " << static_cast<int>(c.dir) << " at " << c.at.x << "," << c.at.y);
    Start st;
    // Client16402 cases run on the default calibration; the other law is set before the field is
    // built, together with its stacking and pushback settings.
    if (c.law == KnockLaw::FixedDistance) {
      st.calib.knock_law = c.law;
      st.calib.knock_stacking = KnockStacking{};
      st.calib.attack_pushback = AttackPushback::None;
    }
    st.calib.knock_direction_rolling = c.dir;
    card::SpellShape::Rolling shape = rolling(100);
    shape.hit.knockback = card::KnockbackDef{1800, false};
    Roll f(shape, st);
    const Team foe = c.team == B ? R : B;
    const std::uint32_t slot = f.put(foe, c.at, f.melee);
    f.put(foe, ahead(c.team, p, 0, 3000), f.melee, 1000, EntityKind::Building);  // never pushed
    f.pos = p;
    f.call(c.team, 100, 9000);
    // The building takes a hit as well, but only the troop is knocked.
    EXPECT_EQ(f.s.dmg.hits.size(), 2u);
    ASSERT_EQ(f.s.effects.knocks.size(), 1u);
    Knock want = c.want;
    // The id exists only once the unit is placed, so it is filled in here for whichever kind of
    // knock the case expects.
    std::visit([&](auto& k) { k.id = f.s.ents.id_of(slot); }, want);
    EXPECT_EQ(f.s.effects.knocks[0], want);
  }
}

TEST(Roll, AZeroPushVectorGoesAlongTheCastersForward) {
  for (const Team team : {Team::Blue, Team::Red}) {
    Start st;
    st.calib.knock_law = KnockLaw::FixedDistance;
    st.calib.knock_stacking = KnockStacking{};
    st.calib.attack_pushback = AttackPushback::None;
    st.calib.knock_direction_rolling = RollDirection::RadialFromTickEndCentre;
    card::SpellShape::Rolling shape = rolling(100);
    shape.hit.knockback = card::KnockbackDef{1800, false};
    Roll f(shape, st);
    const Vec2 p = Field::at(0, 30000);
    // Standing exactly where the centre ends this step.
    f.put(team == Team::Blue ? Team::Red : Team::Blue, ahead(team, p, 0, 3600), f.melee);
    f.pos = p;
    f.call(team, 100, 9000);
    ASSERT_EQ(f.s.effects.knocks.size(), 1u);
    // Centre and unit coincide, so there is no direction to scale to 1,800; the caster's forward
    // axis stands in, +y for Blue and -y for Red.
    EXPECT_EQ(std::get<knock::Displacement>(f.s.effects.knocks[0]).by,
              (Vec2{0, team == Team::Blue ? 1800 : -1800}));
  }
}

TEST(Roll, DegenerateRollsEndWithoutFaulting) {
  // A row without a rolling shape ends at once and strikes nothing.
  for (const std::uint16_t other : {std::uint16_t{0}, catalogue().fireball}) {
    Roll f(rolling(100));
    f.put(Team::Red, Field::at(), f.melee);
    // 0 stands for the field's own melee row, which is known only after the field is built.
    f.row = other == 0 ? f.melee : other;
    f.pos = Field::at();
    EXPECT_FALSE(f.call(Team::Blue, 100, 9000));
    EXPECT_EQ(f.pos, Field::at());
    EXPECT_TRUE(f.s.dmg.hits.empty());
  }
  // A length of 0 or below strikes under the roll once and ends.
  for (const std::int32_t len : {0, -500}) {
    Roll f(rolling(100));
    const std::uint32_t under = f.put(Team::Red, Field::at(), f.melee);
    f.pos = Field::at();
    // The roll is not marked as landing here, so it is the length alone that keeps it from moving.
    EXPECT_FALSE(f.call(Team::Blue, 100, len));
    EXPECT_EQ(f.travelled, 0);
    EXPECT_EQ(f.hit_slots(), std::vector<std::uint32_t>{under});
  }
  // No unit anywhere near: the roll goes on until its length is done.
  {
    Roll f(rolling(100));
    f.pos = Field::at();
    int calls = 1;
    while (f.call(Team::Blue, 100, 9000)) ++calls;
    // The steps end at 3,600, 7,200 and 9,000; the third returns false, and the count starts at 1
    // to include it.
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(f.s.dmg.hits.empty());
  }
  // Negative half sizes under the open-edge law are a broken row.
  {
    card::SpellShape::Rolling shape = rolling(100);
    shape.half_depth = -1;
    Roll f(shape);
    f.pos = Field::at();
    // The row is refused even though no unit was placed for the roll to strike.
    EXPECT_THROW(f.call(Team::Blue, 100, 9000), Fault);
    for (const RollHitShape law :
         {RollHitShape::RectContainsCentre, RollHitShape::RectVsCircleEdge}) {
      f.s.config.calib.rolling_hit_shape = law;
      EXPECT_NO_THROW(f.call(Team::Blue, 100, 9000));
    }
  }
}

}  // namespace

}  // namespace roll_test
