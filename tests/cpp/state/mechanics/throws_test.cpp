#include <gtest/gtest.h>

#include "mechanics_field.hpp"

namespace throws_test {

namespace {

using namespace mechanics_test;

constexpr std::int32_t RADIUS = 90000;

struct Throwing : Mech {
  std::uint16_t hero_row = 0;
  std::uint32_t hero = 0;
  Throwing() {
    card::AbilityEffect::Throw th;
    th.radius = RADIUS;
    th.unit = catalogue().knight;
    th.unit_deploy_ms = 300;
    th.start_offset = 18000;
    th.speeds = {500, 1000};
    hero_row = hero_with(th);
    hero = put(Team::Blue, Field::at(), hero_row);
    s.tick = 100;
  }
  // The run the firing ability leaves on tick 100.
  void fire() {
    ThrowRun r;
    r.hero = id(hero);
    r.team = Team::Blue;
    r.card = hero_row;
    r.level = 1;
    r.seek_at = 101;
    r.pos = r.aim = s.ents.pos[hero];
    s.throws.push_back(r);
    ++s.tick;
  }
  // Runs the pass until the run ends (at most to tick 200); the tick it ended on.
  std::uint32_t until_landed(const std::function<void(std::uint32_t)>& before = {}) {
    for (; s.tick <= 200; ++s.tick) {
      if (before) before(s.tick);
      s.throw_runs();
      if (s.throws.empty()) return s.tick;
    }
    return 0;
  }
};

TEST(Throws, AThrowSeeksComesOutFliesFasterAndLandsAsAUnit) {
  Throwing f;
  const std::uint32_t enemy = f.put(Team::Red, Field::at(0, 90000), f.melee);
  f.fire();
  f.s.throw_runs();  // 101: the seek
  ASSERT_EQ(f.s.throws.size(), 1u);
  EXPECT_EQ(f.s.throws[0].target, f.id(enemy));
  EXPECT_EQ(f.s.throws[0].appear_at, 102u);
  EXPECT_FALSE(f.s.throws[0].flying);
  ++f.s.tick;
  f.s.throw_runs();  // 102: out, a start offset from the hero toward the target
  EXPECT_TRUE(f.s.throws[0].flying);
  EXPECT_EQ(f.s.throws[0].pos, Field::at(0, 18000));
  EXPECT_EQ(f.s.throws[0].aim, Field::at(0, 90000));
  ++f.s.tick;
  // 72000 to go: three steps of 9000, then 18000 a tick, so the landing comes on tick 108.
  std::vector<std::int32_t> ys;
  const std::size_t before = f.s.ents.len();
  EXPECT_EQ(f.until_landed([&](std::uint32_t) {
    if (!f.s.throws.empty()) ys.push_back(f.s.throws[0].pos.y - Field::at().y);
  }),
            108u);
  EXPECT_EQ(ys, (std::vector<std::int32_t>{18000, 27000, 36000, 45000, 63000, 81000}));
  ASSERT_EQ(f.s.scratch.thrown.size(), 1u);
  const std::uint32_t made = f.s.scratch.thrown[0].index;
  EXPECT_GE(made, before);
  EXPECT_EQ(f.s.ents.card[made], catalogue().knight);
  EXPECT_EQ(f.s.ents.team[made], Team::Blue);
  EXPECT_EQ(f.s.ents.pos[made], Field::at(0, 90000));
  EXPECT_EQ(f.s.ents.deploy_ms[made], 300);
}

// Without a target the unit comes out one tick later, on the hero, and lands where it came out.
TEST(Throws, WithNothingInReachTheUnitLandsWhereTheHeroStood) {
  Throwing f;
  f.put(Team::Red, Field::at(0, RADIUS + 1), f.melee);
  f.fire();
  f.s.throw_runs();
  EXPECT_FALSE(f.s.throws[0].target);
  EXPECT_EQ(f.s.throws[0].appear_at, 103u);
  ++f.s.tick;
  f.s.ents.pos[f.hero] = Field::at(500, 0);
  EXPECT_EQ(f.until_landed([&](std::uint32_t t) {
    if (t == 104) f.s.ents.pos[f.hero] = Field::at(9000, 0);
  }),
            104u);
  ASSERT_EQ(f.s.scratch.thrown.size(), 1u);
  EXPECT_EQ(f.s.ents.pos[f.s.scratch.thrown[0].index], Field::at(500, 0));
}

// The aim follows the target while it lives and stays on its last point after it dies; the
// hero's death once the unit is out changes nothing; a hero gone at the seek ends the throw.
TEST(Throws, DeathsOfTargetAndHeroMidRun) {
  {
    Throwing f;
    const std::uint32_t enemy = f.put(Team::Red, Field::at(0, 90000), f.melee);
    f.fire();
    f.until_landed([&](std::uint32_t t) {
      if (t == 104) f.s.ents.pos[enemy] = Field::at(9000, 90000);
      if (t == 105) {
        f.kill(enemy);
        f.kill(f.hero);
        // A new unit in the target's slot is not followed.
        f.put(Team::Red, Field::at(-50000, 90000), f.melee);
      }
    });
    ASSERT_EQ(f.s.scratch.thrown.size(), 1u);
    EXPECT_EQ(f.s.ents.pos[f.s.scratch.thrown[0].index], Field::at(9000, 90000));
  }
  {
    Throwing f;
    f.put(Team::Red, Field::at(0, 90000), f.melee);
    f.fire();
    f.kill(f.hero);
    f.s.throw_runs();
    EXPECT_TRUE(f.s.throws.empty());
    EXPECT_TRUE(f.s.scratch.thrown.empty());
  }
}

TEST(Throws, TheNearestEligibleEnemyTroopIsPicked) {
  struct Case {
    const char* name;
    std::function<void(Throwing&, std::uint32_t, std::uint32_t)> edit;  // (a, b) both at RADIUS
    int want;                                                           // 0 a, 1 b, -1 none
  };
  const Case cases[] = {
      {"more hitpoints", [](Throwing& f, std::uint32_t, std::uint32_t b) { f.s.ents.hp[b] = 2000; },
       1},
      {"equal: earlier created", [](Throwing&, std::uint32_t, std::uint32_t) {}, 0},
      {"nearer beats stronger",
       [](Throwing& f, std::uint32_t a, std::uint32_t b) {
         f.s.ents.hp[a] = 2000;
         f.s.ents.pos[b].x -= 1;
       },
       1},
      {"just outside",
       [](Throwing& f, std::uint32_t a, std::uint32_t b) {
         f.s.ents.pos[a].x -= 1;
         f.s.ents.pos[b].x += 1;
       },
       -1},
      {"fliers and buildings",
       [](Throwing& f, std::uint32_t a, std::uint32_t b) {
         f.s.ents.flying[a] = true;
         f.s.ents.kind[b] = EntityKind::Building;
       },
       -1},
      {"a grounded flier counts",
       [](Throwing& f, std::uint32_t a, std::uint32_t b) {
         f.s.ents.flying[a] = true;
         f.s.ents.grounded_ms[a] = 100;
         f.s.ents.jumping[b] = true;
       },
       0},
      {"tunnelling, own side",
       [](Throwing& f, std::uint32_t a, std::uint32_t b) {
         f.s.ents.tunnel_dest[a] = Field::at();
         f.s.ents.team[b] = Team::Blue;
       },
       -1},
      {"riding a live carrier",
       [](Throwing& f, std::uint32_t a, std::uint32_t b) {
         f.s.ents.attached_to[a] = f.id(b);
         f.s.ents.hp[b] = 0;
       },
       -1},
  };
  for (const Case& k : cases) {
    Throwing f;
    const std::uint32_t a = f.put(Team::Red, Field::at(-RADIUS, 0), f.melee);
    const std::uint32_t b = f.put(Team::Red, Field::at(RADIUS, 0), f.melee);
    k.edit(f, a, b);
    const auto got = f.s.throw_pick(f.hero, RADIUS);
    if (k.want < 0)
      EXPECT_FALSE(got) << k.name;
    else
      EXPECT_EQ(got, f.id(k.want == 0 ? a : b)) << k.name;
  }
}

// Under the unreached law a death blow of the tick misses the units throws put down in it.
TEST(Throws, ThisTicksThrownUnitsAndTheDeathBlowLaw) {
  for (const ThrownUnitDeathBlow law :
       {ThrownUnitDeathBlow::Reached, ThrownUnitDeathBlow::Client15535Unreached}) {
    Throwing f;
    f.s.config.calib.thrown_unit_death_blow = law;
    const std::uint16_t bomb =
        f.row_with([](CardDef& r) { r.death_damage_radius = 36000; }, "Bomb");
    const std::uint32_t dying = f.put(Team::Red, Field::at(0, 9000), bomb);
    f.s.ents.death_damage[dying] = 50;
    const std::uint32_t thrown = f.put(Team::Blue, Field::at(9000, 9000), f.melee);
    f.s.scratch.thrown = {f.id(thrown)};
    f.s.death_blow(dying);
    std::vector<EntityId> struck;
    for (const Hit& h : f.s.dmg.hits) struck.push_back(h.target);
    const std::vector<EntityId> hero_only{f.id(f.hero)};
    const std::vector<EntityId> both{f.id(f.hero), f.id(thrown)};
    std::sort(struck.begin(), struck.end(),
              [](EntityId a, EntityId b) { return a.index < b.index; });
    EXPECT_EQ(struck, law == ThrownUnitDeathBlow::Reached ? both : hero_only);
  }
}

TEST(Throws, ARowWithoutAThrowEndsTheRun) {
  Throwing f;
  f.fire();
  f.s.throws[0].card = f.melee;
  f.s.throw_runs();
  EXPECT_TRUE(f.s.throws.empty());
}

}  // namespace

}  // namespace throws_test
