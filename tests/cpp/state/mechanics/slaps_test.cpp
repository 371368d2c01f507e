/*
 * Tests the slap run through its phases: 0 seeks a victim, 1 holds it, 2 flings it and 3 rests
 * after a failed grab. Each step calls slap_runs and then advances the tick, with no other system
 * running, so stun timers do not count down by themselves. The run keeps the victim by id along
 * with a list of those already tried; slap_pick uses that list when choosing the next one.
 */
#include "state/mechanics/slaps.hpp"

#include <gtest/gtest.h>

#include "mechanics_field.hpp"

namespace slaps_test {

namespace {

using namespace mechanics_test;

// The delays count in ticks of 50 ms: the release comes 250 / 50 = 5 ticks after the grab and the
// rest lasts 500 / 50 = 10. The hero is also listed in hero_units, since the grab marks it there
// as casting.
struct Slapping : Mech {
  std::uint16_t hero_row = 0;
  std::uint32_t hero = 0;
  explicit Slapping(std::int32_t push = 1000) {
    card::SlapDef d;
    d.radius = 30000;
    d.hold_ms = 500;
    d.push_delay_ms = 250;
    d.push = push;
    d.flight_ms = 300;
    d.stun = BuffApply{freeze, 400};
    d.retry_ms = 500;
    hero_row = hero_with(card::AbilityEffect::Slap{d});
    hero = put(Team::Blue, Field::at(), hero_row);
    s.hero_units.push_back(HeroUnit{id(hero)});
    s.tick = 10;
    s.slaps.runs.push_back(SlapRun{id(hero), 0, std::nullopt, 10, 0, {}});
  }
  const SlapRun& run() const { return s.slaps.runs.at(0); }
  // The tick advances after the pass, so s.tick names the next tick to run: a loop on `tick <= 15`
  // has run tick 15 when it ends, one on `tick < 15` has not.
  void step() {
    slap_runs(s, s.slaps, s.hero_units);
    ++s.tick;
  }
};

// Grab on tick 10, release 5 ticks later, then the fling: 200, 175, ... 25, 0 and -25 native
// units along x toward the middle, ending on the tenth tick after the release.
TEST(Slaps, GrabHoldReleaseAndFling) {
  // The victim stands on the right of the middle line, so the fling goes left, direction -1.
  Slapping f;
  const std::uint32_t v = f.put(Team::Red, Field::at(9000, 9000), f.melee);
  f.s.ents.target[v] = f.id(f.hero);
  f.step();
  EXPECT_EQ(f.run().phase, 1);
  EXPECT_EQ(f.run().target, f.id(v));
  EXPECT_EQ(f.s.ents.stun_ms[f.hero], 13 * 50);
  EXPECT_TRUE(f.s.hero_units[0].casting);
  while (f.s.tick < 15) f.step();
  EXPECT_EQ(f.run().phase, 1);
  f.step();  // 15: the release
  EXPECT_EQ(f.run().phase, 2);
  EXPECT_EQ(f.run().dir, -1);
  EXPECT_FALSE(f.s.ents.target[v]);
  EXPECT_EQ(f.s.ents.stun_ms[v], 11 * 50);
  EXPECT_EQ(f.s.ents.buffs_of(v)[0].id, f.freeze + 1);
  std::vector<std::int32_t> moves;
  std::int32_t x = f.s.ents.pos[v].x;
  // The bound of 40 ends the loop should the run never finish.
  while (!f.s.slaps.runs.empty() && f.s.tick < 40) {
    f.step();
    // Positions are in subtiles, 18 to a native unit. The step shrinks by 25 a tick and goes past
    // zero, so the last one moves the victim back by 25.
    moves.push_back((f.s.ents.pos[v].x - x) / 18);
    x = f.s.ents.pos[v].x;
  }
  EXPECT_EQ(moves, (std::vector<std::int32_t>{-200, -175, -150, -125, -100, -75, -50, -25, 0, 25}));
  // The ten moves fall on ticks 16 to 25, and the last step leaves the tick at 26.
  EXPECT_EQ(f.s.tick, 26u);
  EXPECT_EQ(f.s.ents.pos[v].y, Field::at(9000, 9000).y);
}

// `want` is 0 for the near unit, 1 for the far one and -1 when nothing may be grabbed. The third
// unit has by far the most hitpoints but stands out of reach, so picking it would show a wrong
// edge.
TEST(Slaps, TheStrongestInReachIsGrabbedWhateverItsDistance) {
  struct Case {
    const char* name;
    std::function<void(Slapping&, std::uint32_t, std::uint32_t)> edit;  // a near, b far
    int want;
  };
  const Case cases[] = {
      {"hitpoints plus shield",
       [](Slapping& f, std::uint32_t, std::uint32_t b) {
         f.s.ents.hp[b] = 900;
         f.s.ents.shield[b] = 200;
       },
       1},
      {"a negative shield counts as none",
       [](Slapping& f, std::uint32_t, std::uint32_t b) { f.s.ents.shield[b] = -500; }, 0},
      {"never one tried before",
       [](Slapping& f, std::uint32_t a, std::uint32_t b) {
         f.s.ents.hp[a] = 2000;
         f.s.slaps.runs[0].tried = {f.id(a)};
         (void)b;
       },
       1},
      {"not dashing, not a building",
       [](Slapping& f, std::uint32_t a, std::uint32_t b) {
         f.s.ents.dash_state[a] = DashState::Dashing;
         f.s.ents.kind[b] = EntityKind::Building;
       },
       -1},
      {"fliers qualify",
       [](Slapping& f, std::uint32_t a, std::uint32_t b) {
         f.s.ents.flying[b] = true;
         f.s.ents.hp[b] = 1001;
         (void)a;
       },
       1},
  };
  for (const Case& k : cases) {
    Slapping f;
    // The reach in whole native units is 30000 / 18 = 1666 plus 500 for the radius, 2166 in all.
    // The second unit stands exactly there, the third beyond it.
    const std::uint32_t a = f.put(Team::Red, Field::at(0, 9000), f.melee);
    // At the edge of the reach of 30000 plus its radius, counted in whole native units.
    const std::uint32_t b = f.put(Team::Red, Field::at(0, -2166 * 18), f.melee);
    // Just outside it, whatever its hitpoints.
    const std::uint32_t far = f.put(Team::Red, Field::at(0, 39000 + 18), f.melee, 9000);
    (void)far;
    k.edit(f, a, b);
    const auto got = slap_pick(f.s, f.hero, 30000, f.run().tried);
    if (k.want < 0)
      EXPECT_FALSE(got) << k.name;
    else
      EXPECT_EQ(got, f.id(k.want == 0 ? a : b)) << k.name;
  }
}

// The victim is thrown toward the middle from its own side. Exactly on the line the hero's side
// decides: a hero 18 to the right gives -1, and one to the left or on the line gives 1.
TEST(Slaps, FlingDirectionByTheMiddleLine) {
  struct Case {
    std::int32_t victim_dx, hero_dx;  // from the middle line
    std::int32_t dir;
  };
  for (const Case k :
       {Case{1, 0, -1}, Case{-1, 0, 1}, Case{0, 0, 1}, Case{0, 18, -1}, Case{0, -18, 1}}) {
    Slapping f;
    const std::int32_t mid = f.s.arena().width / 2;
    f.s.ents.pos[f.hero] = {mid + k.hero_dx, Field::at().y};
    const std::uint32_t v = f.put(Team::Red, {mid + k.victim_dx, Field::at().y + 9000}, f.melee);
    (void)v;
    while (f.s.tick <= 15) f.step();
    EXPECT_EQ(f.run().dir, k.dir) << k.victim_dx << " " << k.hero_dx;
  }
}

// A victim that dashes away during the hold spoils the try: the hero rests, then grabs another
// and never the first again.
TEST(Slaps, AFailedGrabRestsAndNeverRetriesTheSameVictim) {
  Slapping f;
  // The first victim has the higher hitpoints, so it is grabbed first and would win again if the
  // list of tried victims were ignored.
  const std::uint32_t a = f.put(Team::Red, Field::at(0, 9000), f.melee, 2000);
  const std::uint32_t b = f.put(Team::Red, Field::at(0, -9000), f.melee, 1000);
  f.step();
  EXPECT_EQ(f.run().target, f.id(a));
  f.s.ents.dash_state[a] = DashState::Dashing;
  while (f.s.tick <= 15) f.step();
  EXPECT_EQ(f.run().phase, 3);
  // Both obstacles are removed: the first victim could be grabbed again but for having been tried,
  // and the hero's stun from the grab, which would keep it from seeking, is gone.
  f.s.ents.dash_state[a] = DashState::None;
  f.s.ents.stun_ms[f.hero] = 0;
  while (f.s.tick <= 25) f.step();
  // The rest runs from tick 15 to tick 25, and the pass that ends it does not grab yet; the next
  // victim is taken on tick 26.
  EXPECT_EQ(f.run().phase, 0);
  EXPECT_FALSE(f.run().target);
  f.step();
  EXPECT_EQ(f.run().target, f.id(b));
  // A victim enters the list when it is grabbed, not when the grab fails, so the second one is
  // already there.
  EXPECT_EQ(f.run().tried, (std::vector<EntityId>{f.id(a), f.id(b)}));
}

// At the release the grab fails when the victim is gone, dashing or riding a live carrier.
TEST(Slaps, WhatSpoilsTheRelease) {
  struct Case {
    const char* name;
    std::function<void(Slapping&, std::uint32_t)> edit;
    std::uint8_t phase;
  };
  const Case cases[] = {
      {"held on", [](Slapping&, std::uint32_t) {}, 2},
      {"died", [](Slapping& f, std::uint32_t v) { f.kill(v); }, 3},
      {"died, slot reused",
       [](Slapping& f, std::uint32_t v) {
         f.kill(v);
         f.put(Team::Red, Field::at(0, 9000), f.melee);
       },
       3},
      {"dashing", [](Slapping& f, std::uint32_t v) { f.s.ents.dash_state[v] = DashState::Dashing; },
       3},
      {"on a live carrier",
       [](Slapping& f, std::uint32_t v) {
         f.s.ents.attached_to[v] = f.id(f.put(Team::Red, Field::at(0, 90000), f.melee));
       },
       3},
      {"on a dead carrier",
       [](Slapping& f, std::uint32_t v) {
         const std::uint32_t c = f.put(Team::Red, Field::at(0, 90000), f.melee);
         f.s.ents.attached_to[v] = f.id(c);
         f.kill(c);
       },
       2},
  };
  for (const Case& k : cases) {
    Slapping f;
    const std::uint32_t v = f.put(Team::Red, Field::at(0, 9000), f.melee);
    f.step();
    k.edit(f, v);
    while (f.s.tick <= 15) f.step();
    EXPECT_EQ(f.run().phase, k.phase) << k.name;
  }
}

// A victim dying mid-fling ends the run at once, and a unit reusing its slot is left alone; the
// hero's own death does not stop a fling; a stunned hero does not seek.
TEST(Slaps, DeathsMidRunAndAStunnedHero) {
  {
    Slapping f;
    const std::uint32_t v = f.put(Team::Red, Field::at(9000, 9000), f.melee);
    while (f.s.tick <= 18) f.step();
    f.kill(v);
    const std::uint32_t again = f.put(Team::Red, Field::at(-9000, 9000), f.melee);
    // Without the same slot the check below would not test reuse at all.
    ASSERT_EQ(again, v);
    f.step();
    EXPECT_TRUE(f.s.slaps.runs.empty());
    EXPECT_EQ(f.s.ents.pos[again], Field::at(-9000, 9000));
  }
  {
    Slapping f;
    const std::uint32_t v = f.put(Team::Red, Field::at(9000, 9000), f.melee);
    while (f.s.tick <= 16) f.step();
    f.kill(f.hero);
    while (!f.s.slaps.runs.empty() && f.s.tick < 40) f.step();
    EXPECT_EQ(f.s.tick, 26u);
    // The moves add up to 200 + 175 + ... + 25 = 900 to the left less the final 25 back, so 875
    // native units, the same as with a living hero.
    EXPECT_EQ(f.s.ents.pos[v].x, Field::at(9000).x - 18 * 875);
  }
  {
    Slapping f;
    f.put(Team::Red, Field::at(0, 9000), f.melee);
    f.s.ents.stun_ms[f.hero] = 100;
    f.step();
    EXPECT_EQ(f.run().phase, 0);
    // A stunned hero does not spend a try: the list stays empty and the victim can still be
    // grabbed later.
    EXPECT_TRUE(f.run().tried.empty());
  }
}

}  // namespace

}  // namespace slaps_test
