#include "state/mechanics/cages.hpp"

#include <gtest/gtest.h>

#include "mechanics_field.hpp"

namespace cages_test {

namespace {

using namespace mechanics_test;

struct Caging : Mech {
  std::uint16_t cage_row = 0;
  std::uint32_t cage = 0;
  explicit Caging(std::int32_t cooldown_ms = 300) {
    cage_row = evolved(
        [&](card::EvoDef& e) {
          e.cage = card::CageDef{30000, 100, 500, 100, 1000, cooldown_ms, no_damage};
        },
        CardKind::Building);
    cage = put(Team::Blue, Field::at(), cage_row, 3000, EntityKind::Building);
    s.evo.cages.push_back(CageRun{id(cage), std::nullopt, 0, 0, s.ents.pos[cage], 0});
    s.tick = 10;
  }
  const CageRun& run() const { return s.evo.cages.at(0); }
  void step() {
    cage_pass(s, s.evo);
    ++s.tick;
  }
  bool hidden(std::uint32_t slot) const { return s.ents.buffs_of(slot)[0].id == no_damage + 1; }
  // The reap phase's release for a wave of one fallen unit.
  void release(std::uint32_t slot) {
    key_cages(s, s.evo);
    release_keyed(s, s.evo, id(slot));
    drop_released(s, s.evo);
  }
};

// Chosen on tick 10 and grabbed on 13; held on its spot for ten ticks, dragged in five snaps,
// on the building and hidden from the sixteenth tick after the grab, hit every twenty; after the
// cage's third hit kills it the next catch comes seven ticks later.
TEST(Cages, CatchHoldDragHideHitAndCatchAgain) {
  Caging f;
  const std::uint32_t v = f.put(Team::Red, Field::at(0, 36000), f.melee, 250);
  const std::uint32_t next = f.put(Team::Red, Field::at(0, -39000), f.melee);
  const Vec2 from = f.s.ents.pos[v];
  f.step();
  EXPECT_EQ(f.run().captive, f.id(v));
  EXPECT_EQ(f.run().grab, 13u);
  while (f.s.tick <= 13) f.step();
  EXPECT_EQ(f.run().d0, 2000);
  EXPECT_EQ(f.s.ents.stun_ms[v], 536870911);
  std::vector<std::int32_t> dy;
  std::vector<std::uint32_t> hits;
  std::optional<std::uint32_t> hidden_at;
  std::int32_t hp = f.s.ents.hp[v];
  while (f.s.tick <= 29) {
    f.step();
    dy.push_back((f.s.ents.pos[v].y - from.y) / 18);
    if (!hidden_at && f.hidden(v)) hidden_at = f.s.tick - 1;
  }
  EXPECT_EQ(dy, (std::vector<std::int32_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -113, -340, -671, -1072,
                                           -1523, -2000}));
  EXPECT_EQ(hidden_at, 29u);
  EXPECT_EQ(f.s.ents.pos[v], f.s.ents.pos[f.cage]);
  while (f.s.tick <= 90) {
    f.step();
    if (f.s.ents.hp[v] != hp) hits.push_back(f.s.tick - 1);
    hp = f.s.ents.hp[v];
    if (f.run().captive == f.id(next)) break;
  }
  EXPECT_EQ(hits, (std::vector<std::uint32_t>{33, 53, 73}));
  EXPECT_EQ(f.s.ents.hp[v], 250 - 3 * 100);
  EXPECT_EQ(f.s.tick - 1, 80u);
}

TEST(Cages, WhoIsCaught) {
  struct Case {
    const char* name;
    std::function<void(Caging&, std::uint32_t, std::uint32_t)> edit;  // a, b at equal distance
    int want;
  };
  const Case cases[] = {
      {"equal distance: earlier created", [](Caging&, std::uint32_t, std::uint32_t) {}, 0},
      {"nearer first", [](Caging& f, std::uint32_t, std::uint32_t b) { f.s.ents.pos[b].y += 18; },
       1},
      {"fliers never, even grounded",
       [](Caging& f, std::uint32_t a, std::uint32_t b) {
         f.s.ents.flying[a] = f.s.ents.flying[b] = true;
         f.s.ents.grounded_ms[a] = 1000;
       },
       -1},
      {"buildings and towers never",
       [](Caging& f, std::uint32_t a, std::uint32_t b) {
         f.s.ents.kind[a] = EntityKind::Building;
         f.s.ents.kind[b] = EntityKind::PrincessTower;
       },
       -1},
      {"not one another cage holds",
       [](Caging& f, std::uint32_t a, std::uint32_t) {
         const std::uint32_t other =
             f.put(Team::Blue, Field::at(0, 90000), f.cage_row, 3000, EntityKind::Building);
         f.s.evo.cages.push_back(CageRun{f.id(other), f.id(a), 100, 0, {}, 0});
       },
       1},
      {"a cage still deploying catches nothing",
       [](Caging& f, std::uint32_t, std::uint32_t) { f.s.ents.deploy_ms[f.cage] = 50; }, -1},
  };
  for (const Case& k : cases) {
    Caging f;
    const std::uint32_t a = f.put(Team::Red, Field::at(0, 39000), f.melee);
    const std::uint32_t b = f.put(Team::Red, Field::at(0, -39000), f.melee);
    f.put(Team::Red, Field::at(0, 39018), f.melee);  // just out of reach
    k.edit(f, a, b);
    f.step();
    if (k.want < 0)
      EXPECT_FALSE(f.run().captive) << k.name;
    else
      EXPECT_EQ(f.run().captive, f.id(k.want == 0 ? a : b)) << k.name;
  }
}

// A captive that dies by another hand is let go: with a cooldown under one tick the next catch
// comes on the tick the death is seen, and a unit reusing the dead captive's slot is never moved
// by the old run.
TEST(Cages, ACaptiveDyingMidHoldFreesTheCage) {
  {
    Caging f(0);
    const std::uint32_t v = f.put(Team::Red, Field::at(0, 36000), f.melee);
    const std::uint32_t w = f.put(Team::Red, Field::at(0, -36000), f.melee);
    while (f.s.tick <= 20) f.step();
    f.s.ents.hp[v] = 0;
    f.step();
    EXPECT_EQ(f.run().captive, f.id(w));
    EXPECT_EQ(f.run().free_at, 20u);
  }
  {
    Caging f;
    const std::uint32_t v = f.put(Team::Red, Field::at(0, 36000), f.melee);
    while (f.s.tick <= 25) f.step();
    f.kill(v);
    const std::uint32_t again = f.put(Team::Red, Field::at(90000, 0), f.melee);
    ASSERT_EQ(again, v);
    f.step();
    EXPECT_FALSE(f.run().captive);
    EXPECT_EQ(f.run().free_at, 25u + 6u);
    EXPECT_EQ(f.s.ents.pos[again], Field::at(90000, 0));
  }
}

// A cage that falls drops its run and lets its captive go: unhidden, stunned for two ticks and
// held still by the path until the next tick.
TEST(Cages, AFallenCageReleasesItsCaptive) {
  Caging f;
  const std::uint32_t v = f.put(Team::Red, Field::at(0, 36000), f.melee);
  while (f.s.tick <= 40) f.step();
  ASSERT_TRUE(f.hidden(v));
  f.release(f.cage);
  EXPECT_TRUE(f.s.evo.cages.empty());
  EXPECT_FALSE(f.hidden(v));
  EXPECT_EQ(f.s.ents.stun_ms[v], 2 * f.s.calib().tick_ms);
  EXPECT_EQ(f.s.evo.freed, (std::vector<UnitTick>{{f.id(v), 42u}}));
  // A second release of the same cage, or of a unit that is no cage, changes nothing.
  f.release(f.cage);
  f.release(v);
  EXPECT_EQ(f.s.evo.freed.size(), 1u);
}

// Through whole ticks: the cage building dies in the Resolve phase, and the Reap phase lets the
// captive go in the same tick.
TEST(Cages, TheReapPhaseReleasesTheCaptiveOfADeadCage) {
  Caging f;
  const std::uint32_t v = f.put(Team::Red, Field::at(0, 36000), f.melee, 100000);
  for (int k = 0; k < 40; ++k) f.s.tick_once();
  ASSERT_EQ(f.run().captive, f.id(v));
  f.s.ents.hp[f.cage] = 0;
  f.s.tick_once();
  EXPECT_FALSE(f.s.ents.is_alive(f.id(f.cage)));
  EXPECT_TRUE(f.s.evo.cages.empty());
  EXPECT_TRUE(f.s.ents.is_alive(f.id(v)));
  EXPECT_FALSE(f.hidden(v));
  ASSERT_EQ(f.s.evo.freed.size(), 1u);
  EXPECT_EQ(f.s.evo.freed[0].first, f.id(v));
}

}  // namespace

}  // namespace cages_test
