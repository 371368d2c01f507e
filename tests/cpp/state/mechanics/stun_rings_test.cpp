/*
 * Checks the pass that grows a stun ring and strikes enemies it reaches with one hit and a freeze.
 * RingField puts a ring straight into the state, and each call of pass() runs one tick and returns
 * just the hits that tick added. The first pass after start() is the start tick and strikes
 * nobody, so tests spend one call on it before they expect a hit. Who was struck is kept in the
 * ring by entity id, which is what the surfacing and slot-reuse tests lean on.
 */
#include "state/mechanics/stun_rings.hpp"

#include <gtest/gtest.h>

#include "hiding_field.hpp"

namespace stun_rings_test {

namespace {

using namespace mechanics_test;

// A ring of the evolved building started at `at` on tick `made`; the field's tick is `made`.
struct RingField : MechField {
  using MechField::MechField;
  Vec2 centre = Field::at();
  void start(std::uint32_t made = 10) {
    s.tick = made;
    // The ring gets an empty building id and an empty struck list, so it runs without any building
    // on the field.
    s.evo.rings.push_back(RingRun{EntityId{}, Team::Blue, evo_burrow, 1, centre, made, {}});
  }
  // Runs the pass once and moves on a tick; answers the hits it added.
  std::vector<Hit> pass() {
    // The hit list keeps growing across passes here, so the old length marks where this tick's
    // hits begin.
    const std::size_t from = s.dmg.hits.size();
    ring_pass(s, s.evo);
    ++s.tick;
    return {s.dmg.hits.begin() + static_cast<std::ptrdiff_t>(from), s.dmg.hits.end()};
  }
  // Edits the shared card row in place, and later passes see the change. Both optionals are
  // dereferenced unchecked, so it must not be called once the ring block has been reset.
  card::RingDef& def() { return *db->row_mut(evo_burrow).evo->ring; }
};

TEST(StunRings, ActsFromTheTickAfterItStartsAndStrikesTheEdge) {
  RingField f;
  // Distances are compared in millitiles of 18 units. A centre on that grid keeps truncation from
  // shifting the two edge cases: 27000 / 18 = 1500 is just in reach, 27018 / 18 = 1501 is just
  // out.
  ASSERT_EQ(f.centre.x % 18, 0);
  ASSERT_EQ(f.centre.y % 18, 0);
  // On its first active tick the radius is 18000; with a 9000 radius the reach is 1500 millitiles.
  const std::uint32_t edge = f.put(Team::Red, f.centre.add({27000, 0}), f.melee);
  const std::uint32_t past = f.put(Team::Red, f.centre.add({0, 27018}), f.melee);
  f.start();
  EXPECT_TRUE(f.pass().empty());  // the start tick
  const auto first = f.pass();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0], (Hit{f.s.ents.id_of(edge), 100 * f.mult(f.evo_burrow) / 100, false, false}));
  EXPECT_EQ(f.buff_ms(edge, f.freeze), 1500);  // the stop lands at once
  EXPECT_EQ(f.buff_ms(past, f.freeze), 0);
  // The reach is now (21600 + 9000) / 18 = 1700 millitiles, which takes in the unit at 1501. The
  // first unit is still inside but already on the struck list, so one hit is expected.
  const auto second = f.pass();  // radius 21600
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].target, f.s.ents.id_of(past));
  EXPECT_EQ(f.s.evo.rings[0].taken,
            (std::vector<EntityId>{f.s.ents.id_of(edge), f.s.ents.id_of(past)}));
}

TEST(StunRings, GrowsOverItsLifeStrikingOnceThenEnds) {
  RingField f;
  // Reach 3334 millitiles needs a radius of 51012: 18000 + 3600 k from the first active tick.
  const std::uint32_t walker = f.put(Team::Red, f.centre.add({0, 60012}), f.melee);
  f.start(0);
  std::vector<std::uint32_t> struck;
  for (std::uint32_t k = 0; k < 30; ++k) {
    // Read before pass(), which moves the tick on; otherwise the strike would be recorded one tick
    // late.
    const std::uint32_t now = f.s.tick;
    for (const Hit& h : f.pass())
      if (h.target.index == walker) struck.push_back(now);
    // The ring must still be there after the pass of tick 21, where its radius is 18000 + 3600 *
    // 20 = 90000. The remaining loop ticks leave it room to end.
    if (now <= 21) {
      EXPECT_EQ(f.s.evo.rings.size(), 1u) << now;
    }
  }
  // k = 9 gives a reach of (50400 + 9000) / 18 = 3300, short of 3334; k = 10 gives 3500. The first
  // active tick is 1, so k = 10 falls on tick 11.
  EXPECT_EQ(struck, (std::vector<std::uint32_t>{11}));
  EXPECT_TRUE(f.s.evo.rings.empty());
  // A unit beyond the full radius is never struck.
  RingField g;
  // 99018 / 18 = 5501 millitiles, one more than the widest reach of (90000 + 9000) / 18 = 5500.
  g.put(Team::Red, g.centre.add({0, 99018}), g.melee);
  g.start(0);
  for (int k = 0; k < 25; ++k) EXPECT_TRUE(g.pass().empty());
}

// Each case puts one unit 500 millitiles from the centre, well inside the first radius, so only
// its kind, side or state decides the outcome. Hit and freeze are checked apart because a ring
// with zero damage adds no hit yet still stops the unit. A crown tower takes 40 of the base 100.
TEST(StunRings, WhoIsStruckAndForHowMuch) {
  struct Case {
    const char* name;
    std::function<std::uint32_t(RingField&)> setup;
    std::optional<std::int32_t> hit;  // the base of the hit; none: not struck
    bool stopped;
  };
  const Vec2 near{9000, 0};
  const Case cases[] = {
      {"troop", [&](RingField& f) { return f.put(Team::Red, f.centre.add(near), f.melee); }, 100,
       true},
      {"building",
       [&](RingField& f) { return f.building(Team::Red, f.centre.add(near), catalogue().cannon); },
       100, true},
      {"crown tower",
       [&](RingField& f) {
         return f.put(Team::Red, f.centre.add(near), f.melee, 1000, EntityKind::PrincessTower);
       },
       40, true},
      {"own side", [&](RingField& f) { return f.put(Team::Blue, f.centre.add(near), f.melee); },
       std::nullopt, false},
      {"flier",
       [&](RingField& f) {
         const std::uint32_t u = f.put(Team::Red, f.centre.add(near), f.flier);
         f.s.ents.flying[u] = true;
         return u;
       },
       std::nullopt, false},
      {"grounded flier",
       [&](RingField& f) {
         const std::uint32_t u = f.put(Team::Red, f.centre.add(near), f.flier);
         f.s.ents.flying[u] = true;
         // The flying flag stays set; time left in grounded_ms is enough to make the unit count as
         // on the ground.
         f.s.ents.grounded_ms[u] = 100;
         return u;
       },
       100, true},
      {"underground",
       [&](RingField& f) {
         const std::uint32_t u = f.put(Team::Red, f.centre.add(near), f.melee);
         f.s.ents.tunnel_dest[u] = f.centre;
         return u;
       },
       std::nullopt, false},
      {"no damage",
       [&](RingField& f) {
         f.def().damage = 0;
         return f.put(Team::Red, f.centre.add(near), f.melee);
       },
       std::nullopt, true},
  };
  for (const Case& c : cases) {
    RingField f;
    const std::uint32_t u = c.setup(f);
    f.start();
    f.pass();
    const auto hits = f.pass();
    if (c.hit) {
      ASSERT_EQ(hits.size(), 1u) << c.name;
      EXPECT_EQ(hits[0].target, f.s.ents.id_of(u)) << c.name;
      EXPECT_EQ(hits[0].amount, *c.hit * f.mult(f.evo_burrow) / 100) << c.name;
    } else {
      EXPECT_TRUE(hits.empty()) << c.name;
    }
    EXPECT_EQ(f.buff_ms(u, f.freeze) > 0, c.stopped) << c.name;
  }
}

TEST(StunRings, SurfacingInsideTheRingIsStruckThen) {
  RingField f;
  const std::uint32_t u = f.put(Team::Red, f.centre.add({9000, 0}), f.melee);
  // A set tunnel destination is what makes the unit count as underground. Being passed over must
  // not put it on the struck list, or it could not be hit after surfacing.
  f.s.ents.tunnel_dest[u] = f.centre;
  f.start();
  f.pass();
  EXPECT_TRUE(f.pass().empty());
  f.s.ents.tunnel_dest[u].reset();
  EXPECT_EQ(f.pass().size(), 1u);
  EXPECT_TRUE(f.pass().empty());
}

TEST(StunRings, OutlivesItsBuildingAndStrikesAReusedSlotAnew) {
  RingField f;
  const std::uint32_t b = f.building(Team::Blue, f.centre, f.evo_burrow);
  const std::uint32_t u = f.put(Team::Red, f.centre.add({9000, 0}), f.melee);
  f.start();
  // Ties the ring to a real building, so that despawning it below shows the ring does not depend
  // on its owner being alive.
  f.s.evo.rings[0].id = f.s.ents.id_of(b);
  f.pass();
  ASSERT_EQ(f.pass().size(), 1u);
  ASSERT_TRUE(f.s.ents.despawn(f.s.ents.id_of(b)));
  ASSERT_TRUE(f.s.ents.despawn(f.s.ents.id_of(u)));
  EXPECT_TRUE(f.pass().empty());
  // The struck list holds the old id with its generation. A match by slot index alone would
  // wrongly spare the newcomer.
  const std::uint32_t again = f.put(Team::Red, f.centre.add({9000, 0}), f.melee);
  ASSERT_EQ(again, u);  // the slot comes back under a new generation
  const auto hits = f.pass();
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].target, f.s.ents.id_of(again));
  // A row that lost its ring block drops the ring.
  f.db->row_mut(f.evo_burrow).evo->ring.reset();
  f.pass();
  EXPECT_TRUE(f.s.evo.rings.empty());
}

// The fault comes on the first active tick; the start tick passes without looking at the life.
TEST(StunRings, AZeroLifeIsAnFault) {
  RingField f;
  f.def().life_ms = 0;
  f.start();
  f.pass();
  EXPECT_THROW(f.pass(), Fault);
}

// Here the ring comes from spawn_with and not from start(), so this covers the link from creation
// to the ring list: the ring carries the new building's id and the tick of its creation.
TEST(StunRings, ABuildingCreatedWithAnOnStartRingStartsOne) {
  RingField f;
  f.def().on_start = true;
  const std::uint32_t t0 = f.s.tick;
  const auto id = f.s.spawn_with(Team::Blue, f.evo_burrow, 1, f.centre.x, f.centre.y,
                                 EntityKind::Building, true);
  ASSERT_TRUE(id.ok()) << id.error();
  ASSERT_EQ(f.s.evo.rings.size(), 1u);
  EXPECT_EQ(f.s.evo.rings[0].id, *id);
  EXPECT_EQ(f.s.evo.rings[0].made, t0);
}

}  // namespace

}  // namespace stun_rings_test
