/*
 * Checks area spell impacts, pushes away from a point, and the placing of a unit that has been
 * moved. The impact tests build a field, describe the hit with a shared helper and run it through
 * one wrapper, which returns the struck slots and leaves damage, buffs and pushes in the field's
 * state for further checks. The push and placement tests call their functions directly.
 */
#include "combat/spell_hit.hpp"

#include <gtest/gtest.h>

#include "combat_field.hpp"

namespace spell_hit_test {

namespace {

using namespace combat_test;

// Callers override single fields after this; buff and knockback are not set here, so a test that
// needs them adds them itself.
card::SpellHit area(std::int32_t radius) {
  card::SpellHit h;
  h.damage = 200;
  h.crown_pct = 30;
  h.radius = radius;
  h.hits_air = true;
  h.hits_ground = true;
  h.only_enemies = true;
  return h;
}

struct Spell : Field {
  using Field::Field;
  // Runs one impact cast by Blue and returns the struck slots in the order the hits were recorded.
  // Damage hits are cleared on each call, but effects are not, so buffs and pushes pile up over
  // repeated calls on one field.
  std::vector<std::uint32_t> struck(const card::SpellHit& h, Vec2 p, bool aoe_centre = false) {
    s.config.calib.aoe_hit_test =
        aoe_centre ? AoeHitTest::CentreInRadius : AoeHitTest::EdgeInclusive;
    s.dmg.hits.clear();
    const spell::HitContext ctx{s.ents, s.spatial, *db, s.calib()};
    spell::impact(ctx, Team::Blue, melee, 1, p.x, p.y, h, h.damage, 0, s.dmg, s.effects,
                  s.scratch.near, std::nullopt);
    std::vector<std::uint32_t> out;
    for (const Hit& x : s.dmg.hits) out.push_back(x.target.index);
    return out;
  }
};

TEST(SpellImpact, ReachByKind) {
  Spell f;
  const Vec2 p = Field::at();
  // A troop whose edge just touches the disc; one just beyond.
  const std::uint32_t touch = f.put(Team::Red, Field::at(45000), f.melee);
  const std::uint32_t beyond = f.put(Team::Red, Field::at(-45001), f.melee);
  // A building whose square edge lies exactly on the radius: not reached (strict).
  const std::uint32_t hut =
      f.put(Team::Red, Field::at(0, 45000), f.melee, 1000, EntityKind::Building);
  const std::uint32_t own = f.put(Team::Blue, Field::at(0, -10000), f.melee);
  const std::uint32_t grounded = f.put(Team::Red, Field::at(0, -20000), f.melee);
  f.s.ents.flying[grounded] = true;
  f.s.ents.grounded_ms[grounded] = 500;
  // The flier's columns were edited by hand after it was put, so the spatial index is rebuilt
  // before the first impact uses it.
  f.s.spatial.rebuild(f.s.ents);
  card::SpellHit h = area(36000);
  // Edge rule: 45000 is within 36000 + 9000 of unit radius, 45001 is not. The order is not by
  // distance, since the flier at 20000 comes second.
  EXPECT_EQ(f.struck(h, p), (std::vector<std::uint32_t>{touch, grounded}));
  // By centres, 45000 exceeds 36000 and only the flier at 20000 remains.
  EXPECT_EQ(f.struck(h, p, true), (std::vector<std::uint32_t>{grounded}));
  h.hits_ground = false;  // the grounded flier counts as a ground unit
  EXPECT_TRUE(f.struck(h, p).empty());
  (void)beyond;
  (void)hut;
  (void)own;
}

TEST(SpellImpact, CrownTowerSquareIsStrictAndTakesTheShare) {
  Spell f;
  const EntityId tower = *f.s.towers[team_index(Team::Red)][1];
  const Vec2 tp = f.s.ents.pos[tower.index];
  card::SpellHit h = area(30000);
  // The tower's near side is 18000 from its centre, so at 48000 the gap equals the radius of 30000
  // and misses; one subtile closer hits.
  EXPECT_TRUE(f.struck(h, tp.sub({0, 48000})).empty());
  EXPECT_EQ(f.struck(h, tp.sub({0, 47999})), std::vector<std::uint32_t>{tower.index});
  // Crown share: 200 * 30 / 100 = 60.
  EXPECT_EQ(f.s.dmg.hits[0].amount, 60);
}

TEST(SpellImpact, BuffsOnTheWholeSplashOrTheNearestAndPushes) {
  for (const auto scope : {TargetBuffScope::WholeSplash, TargetBuffScope::PrimaryTargetOnly}) {
    Spell f;
    f.s.config.calib.target_buff_on_splash = scope;
    const std::uint32_t a = f.put(Team::Red, Field::at(10000), f.melee);
    const std::uint32_t b = f.put(Team::Red, Field::at(-10000), f.melee);
    card::SpellHit h = area(36000);
    h.buff = BuffApply{f.mark, 1000};
    h.knockback = card::KnockbackDef{1800, false};
    f.struck(h, Field::at());
    std::vector<std::uint32_t> buffed;
    for (const BuffHit& x : f.s.effects.buffs) buffed.push_back(x.target.index);
    // Both units stand 10000 from the centre, so under the primary-only scope the tie goes to the
    // one put first.
    const std::vector<std::uint32_t> want = scope == TargetBuffScope::WholeSplash
                                                ? std::vector<std::uint32_t>{a, b}
                                                : std::vector<std::uint32_t>{a};
    EXPECT_EQ(buffed, want);
    // The buff scope does not limit knockback: both units are pushed in either case.
    ASSERT_EQ(f.s.effects.knocks.size(), 2u);
    const auto& p = std::get<knock::Push>(f.s.effects.knocks[0]);
    // Pushes are recorded in native units, 18 subtiles each: 1800 / 18 = 100.
    EXPECT_EQ(p.strength, 100);
    EXPECT_EQ(p.src, (Vec2{Field::at().x / 18, Field::at().y / 18}));
  }
}

TEST(PushFrom, FixedDistanceDirectionAndZeroVector) {
  Start st;
  st.calib.knock_law = KnockLaw::FixedDistance;
  st.calib.knock_stacking = KnockStacking{};
  st.calib.attack_pushback = AttackPushback::None;
  Field f(st);
  const std::uint32_t u = f.put(Team::Red, Field::at(3000, 4000), f.melee);
  const std::uint32_t on = f.put(Team::Red, Field::at(), f.melee);
  const spell::HitContext ctx{f.s.ents, f.s.spatial, *f.db, f.s.calib()};
  spell::push_from(ctx, Team::Blue, u, Field::at().x, Field::at().y, 1000, false, false,
                   f.s.effects);
  spell::push_from(ctx, Team::Blue, on, Field::at().x, Field::at().y, 1000, false, false,
                   f.s.effects);
  ASSERT_EQ(f.s.effects.knocks.size(), 2u);
  // The offset (3000, 4000) has length 5000, so a push of 1000 gives (600, 800).
  EXPECT_EQ(std::get<knock::Displacement>(f.s.effects.knocks[0]).by, (Vec2{600, 800}));
  const Vec2 z = std::get<knock::Displacement>(f.s.effects.knocks[1]).by;
  // A unit exactly on the source has no direction; the parity of its team sequence number picks
  // left or right.
  EXPECT_EQ(z, (Vec2{f.s.ents.team_seq[on] % 2 == 1 ? -1000 : 1000, 0}));
  // Buildings, pushback-immune rows and deploying units are not pushed.
  f.s.effects.knocks.clear();
  f.db->row_mut(f.melee).ignore_pushback = true;
  spell::push_from(ctx, Team::Blue, u, 0, 0, 1000, false, false, f.s.effects);
  EXPECT_TRUE(f.s.effects.knocks.empty());
  // The first flag makes the push ignore the row's immunity.
  spell::push_from(ctx, Team::Blue, u, 0, 0, 1000, true, false, f.s.effects);
  EXPECT_EQ(f.s.effects.knocks.size(), 1u);
}

TEST(Settle, ClampsMovesOutOfBuildingsAndKeepsTheOldPointWhenStuck) {
  const Arena a = Arena::shipped();
  const Vec2 old = Field::at();
  EXPECT_EQ(spell::settle(a, {}, Team::Blue, 9000, true, old, {-5, a.height + 9}),
            (Vec2{0, a.height}));
  const std::vector<arena::Shape> hut = {arena::Shape::circle(18000, Field::at(0, 30000))};
  // The goal is 5000 from the hut's centre, while clearance needs 18000 + 9000 = 27000.
  const Vec2 in = spell::settle(a, hut, Team::Blue, 9000, false, old, Field::at(0, 25000));
  EXPECT_FALSE(hut[0].penetrates(in.x, in.y, 9000));
  // Boxed in on all sides: after four attempts the unit stays where it was.
  const std::vector<arena::Shape> cage = {
      arena::Shape::box(Field::at(-90000, -90000), Field::at(90000, 90000))};
  // The old point is returned even though it lies inside the cage too.
  EXPECT_EQ(spell::settle(a, cage, Team::Blue, 9000, false, old, Field::at(0, 100)), old);
}

}  // namespace

}  // namespace spell_hit_test
