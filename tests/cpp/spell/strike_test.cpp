#include "spell/strike.hpp"

#include <gtest/gtest.h>

#include "spell_field.hpp"

namespace strike_test {

namespace {

using namespace spell_test;

struct Strike : SpellField {
  card::StrikeDef def;
  std::vector<EntityId> struck;
  std::vector<Projectile> shots;

  explicit Strike(Start st = Start()) : SpellField(st) {
    def.hit = enemy_hit(0, 9000);
    def.hit.crown_pct = 40;
    def.hit.buff = BuffApply{mark, 700};
    def.speed = 50;
    def.life_ms = 1000;
    def.gaps_ms = {0};
  }
  // The slot the strike sent its bolt at, if any.
  std::optional<std::uint32_t> call(Vec2 point = Field::at()) {
    planned.resize(s.ents.len());
    const std::size_t before = shots.size();
    spell::strike(strike_ctx(), Team::Blue, 42, 3, 300, def, point, struck, shots, near);
    if (shots.size() == before) return std::nullopt;
    return shots.back().target.index;
  }
};

TEST(Strike, HighestHitpointsFirstThenTheNextUnstruck) {
  for (const StrikeHpRank rank : {StrikeHpRank::CurrentHp, StrikeHpRank::MaxHp}) {
    Strike f;
    f.s.config.calib.strike_hp_rank = rank;
    const std::uint32_t weak = f.put(Team::Red, Field::at(10000), f.melee, 800);
    const std::uint32_t strong = f.put(Team::Red, Field::at(-10000), f.melee, 900);
    f.s.ents.max_hp[weak] = 3000;
    f.put(Team::Red, Field::at(40000), f.melee, 1500);     // beyond the reach
    f.put(Team::Blue, Field::at(0, 5000), f.melee, 2000);  // own side
    const std::vector<std::optional<std::uint32_t>> want =
        rank == StrikeHpRank::CurrentHp
            ? std::vector<std::optional<std::uint32_t>>{strong, weak, std::nullopt}
            : std::vector<std::optional<std::uint32_t>>{weak, strong, std::nullopt};
    for (const auto& w : want) EXPECT_EQ(f.call(), w);
    EXPECT_EQ(f.struck.size(), 2u);
    EXPECT_TRUE(f.struck[0].index < f.struck[1].index);
    EXPECT_EQ(f.shots.size(), 2u);
  }
}

TEST(Strike, TheBoltIsAHomingShotAtTheWinner) {
  Strike f;
  const std::uint32_t u = f.put(Team::Red, Field::at(3000, 4000), f.melee);
  f.call();
  ASSERT_EQ(f.shots.size(), 1u);
  Projectile want;
  want.team = Team::Blue;
  want.pos = want.aim = Field::at(3000, 4000);
  want.target = f.s.ents.id_of(u);
  want.speed = 900;
  want.damage = 300;
  want.crown_pct = 40;
  want.hits_air = want.hits_ground = true;
  want.buff = BuffApply{f.mark, 700};
  want.firer_card = 42;
  want.src_level = 3;
  EXPECT_EQ(f.shots[0], want);
  // A speed that is 0 or below after the conversion still moves.
  for (const std::int32_t speed : {0, -5}) {
    Strike g;
    g.def.speed = speed;
    g.put(Team::Red, Field::at(), g.melee);
    g.call();
    ASSERT_EQ(g.shots.size(), 1u);
    EXPECT_EQ(g.shots[0].speed, 1);
  }
}

TEST(Strike, EqualRanksGoToTheLowerTeamSeq) {
  for (const bool later_first : {false, true}) {
    Strike f;
    const std::uint32_t a = f.put(Team::Red, Field::at(5000), f.melee, 700);
    const std::uint32_t b = f.put(Team::Red, Field::at(-5000), f.melee, 700);
    f.s.ents.team_seq[a] = later_first ? 9 : 3;
    f.s.ents.team_seq[b] = later_first ? 3 : 9;
    EXPECT_EQ(f.call(), later_first ? b : a);
  }
}

TEST(Strike, ReachByLawNowAndAfterThePlannedStep) {
  // A hit radius of 9,000 and a unit radius of 9,000: 21,060 subtiles (1,170 native units) with
  // the margin, 18,000 (1,000) without.
  struct Case {
    StrikeReach law;
    std::int32_t dx;
    Vec2 step;
    bool struck;
  };
  const std::vector<Case> cases = {
      {StrikeReach::EdgeNowAndNext, 20000, {0, 0}, true},
      {StrikeReach::EdgeNowAndNext, 20000, {2000, 0}, false},  // walks out of reach
      {StrikeReach::EdgeNowAndNext, 20000, {-2000, 0}, true},
      {StrikeReach::EdgeNowAndNext, 22000, {-2000, 0}, false},  // walks into reach: too late
      {StrikeReach::RadiusPlusTarget, 20000, {0, 0}, false},
      {StrikeReach::RadiusPlusTarget, 15000, {5000, 0}, true},  // the step is not read
  };
  for (const Case& c : cases) {
    Strike f;
    f.s.config.calib.strike_reach = c.law;
    const std::uint32_t u = f.put(Team::Red, Field::at(c.dx), f.melee);
    f.planned.assign(f.s.ents.len(), Vec2{});
    f.planned[u] = c.step;
    EXPECT_EQ(f.call().has_value(), c.struck) << c.dx << " " << c.step.x;
  }
}

TEST(Strike, NativeReachTruncatesEachCoordinate) {
  // The point at x = -17 and a unit at x = 17 are 0 native units apart along x; 1,000 along y is
  // exactly the reach, though the distance in subtiles is a little more.
  for (const std::int32_t ux : {17, 35}) {
    Strike f;
    f.s.config.calib.strike_reach = StrikeReach::RadiusPlusTarget;
    f.put(Team::Red, {ux, 200000}, f.melee);
    EXPECT_EQ(f.call({-17, 182000}).has_value(), ux == 17);
  }
}

TEST(Strike, NothingToStrikeChangesNothing) {
  Strike f;
  EXPECT_EQ(f.call(), std::nullopt);  // nobody near
  const std::uint32_t u = f.put(Team::Red, Field::at(), f.melee);
  f.s.ents.hp[u] = 0;  // dying units are not eligible
  EXPECT_EQ(f.call(), std::nullopt);
  f.s.ents.hp[u] = 100;
  EXPECT_EQ(f.call(), u);
  EXPECT_EQ(f.call(), std::nullopt);  // already struck, though alone in reach
  EXPECT_EQ(f.struck.size(), 1u);
  EXPECT_EQ(f.shots.size(), 1u);
  // A reused slot is another unit.
  f.s.ents.despawn(f.s.ents.id_of(u));
  const std::uint32_t again = f.put(Team::Red, Field::at(), f.melee);
  ASSERT_EQ(again, u);
  EXPECT_EQ(f.call(), u);
  EXPECT_EQ(f.struck.size(), 2u);
}

}  // namespace

}  // namespace strike_test
