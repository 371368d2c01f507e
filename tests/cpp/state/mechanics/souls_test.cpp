#include "state/mechanics/souls.hpp"

#include <gtest/gtest.h>

#include "../../combat/combat_field.hpp"

namespace souls_test {

namespace {

using namespace combat_test;

// A soul hero (base 2, limit 5: up to 3 souls) and a second one with a cap of 1; summons every
// 100 ms from 100 ms, for 250 ms, 180 to 190 units from the centre.
struct Souls : Field {
  std::uint16_t hero = 0, small = 0, flier = 0, ghost = 0;
  card::SoulSummonDef def;

  explicit Souls(Start st = Start()) : Field(st) {
    def.unit = melee;
    def.base = 2;
    def.limit = 5;
    def.first_ms = 100;
    def.every_ms = 100;
    def.min_radius = 180 * 18;
    def.area_radius = 190 * 18 + db->row(melee).collision_radius;
    def.life_ms = 250;
    hero = summoner("Reaper", def);
    card::SoulSummonDef one = def;
    one.limit = 3;
    small = summoner("Gleaner", one);
    CardDef fl = db->row(melee);
    fl.name = "Wisp";
    fl.flying_height = 1000;
    flier = db->push(fl).value();
    CardDef g = db->row(melee);
    g.name = "Shade";
    g.ignore_resurrect = true;
    ghost = db->push(g).value();
  }
  std::uint16_t summoner(const char* name, const card::SoulSummonDef& d) {
    CardDef h = db->row(melee);
    h.name = name;
    h.ability = card::AbilityDef{};
    h.ability->effect = card::AbilityEffect::SoulSummon{d};
    return db->push(h).value();
  }
  // A run of the hero at `slot` made on the current tick.
  SoulRun& start(std::uint32_t slot, std::int32_t count) {
    s.warps.soul_runs.push_back(SoulRun{s.ents.id_of(slot),
                                        Team::Blue,
                                        s.ents.card[slot],
                                        1,
                                        s.tick,
                                        s.ents.pos[slot],
                                        count,
                                        0,
                                        {}});
    return s.warps.soul_runs.back();
  }
  void reap(std::initializer_list<std::uint32_t> dead) {
    s.scratch.reap.dead.clear();
    for (std::uint32_t d : dead) s.scratch.reap.dead.push_back(s.ents.id_of(d));
    reap_souls(s, s.warps);
  }
  std::int32_t souls_of(std::uint32_t slot) const {
    for (const SoulKing& k : s.warps.souls)
      if (k.id == s.ents.id_of(slot)) return k.souls;
    return -1;
  }
  // Steps the pass tick by tick; the released units' ticks, in order.
  std::vector<std::uint32_t> run_ticks(std::uint32_t n) {
    std::vector<std::uint32_t> at;
    for (std::uint32_t k = 0; k < n; ++k) {
      ++s.tick;
      const std::size_t before = s.released.size();
      soul_pass(s, s.warps, s.client_rng);
      if (s.released.size() > before) at.push_back(s.tick);
    }
    return at;
  }
};

TEST(Souls, EachCollectorTakesTheWholeBatchUpToItsOwnCap) {
  Souls f;
  const std::uint32_t a = f.put(Team::Blue, Field::at(), f.hero);
  const std::uint32_t b = f.put(Team::Red, Field::at(50000), f.small);
  const std::uint32_t doomed = f.put(Team::Blue, Field::at(0, 30000), f.hero);
  const std::uint32_t t1 = f.put(Team::Red, Field::at(0, 60000), f.melee);
  const std::uint32_t hut =
      f.put(Team::Red, Field::at(0, 90000), f.melee, 1000, EntityKind::Building);
  const std::uint32_t shade = f.put(Team::Red, Field::at(30000, 60000), f.ghost);
  // The batch: one troop that counts, a building and an ignored troop that do not, and a hero that
  // dies with them (no collector, but a troop soul itself).
  f.reap({t1, hut, shade});
  EXPECT_EQ(f.souls_of(a), 1);
  EXPECT_EQ(f.souls_of(b), 1);
  f.reap({doomed});
  EXPECT_EQ(f.souls_of(a), 2);
  EXPECT_EQ(f.souls_of(b), 1);  // capped at limit - base
  EXPECT_EQ(f.souls_of(doomed), 1);
  f.s.ents.despawn(f.s.ents.id_of(doomed));
  f.reap({hut});  // no soul in the batch: the list is left as it was
  EXPECT_EQ(f.s.warps.souls.size(), 3u);
  const std::uint32_t t2 = f.put(Team::Blue, Field::at(-30000), f.melee);
  f.reap({t2, t1});
  EXPECT_EQ(f.souls_of(a), 3);
  EXPECT_EQ(f.s.warps.souls.size(), 2u);  // the dead hero's record went
}

TEST(Souls, ARunSummonsOnItsTicksAndEndsBeforeItsLife) {
  Souls f;
  const std::uint32_t a = f.put(Team::Blue, Field::at(), f.hero);
  f.start(a, 4);
  // Summons due at 100 and 200 ms (ticks +2 and +4); the one due at 300 ms is past the life.
  EXPECT_EQ(f.run_ticks(8), (std::vector<std::uint32_t>{2, 4}));
  EXPECT_TRUE(f.s.warps.soul_runs.empty());
  ASSERT_EQ(f.s.released.size(), 2u);
  const PendingSpawn& p = f.s.released[0];
  EXPECT_EQ(p.card, f.melee);
  EXPECT_EQ(p.team, Team::Blue);
  EXPECT_EQ(p.level, 1);
  EXPECT_EQ(p.source, card::NO_ROW);
  EXPECT_TRUE(p.cloned && p.action_made && p.first_update);
  EXPECT_FALSE(p.owner || p.facing || p.summon_x);
  // The ring stands 180 to 190 units round the hero (one unit rounding).
  for (const PendingSpawn& q : f.s.released) {
    const std::int64_t d2 = q.pos.dist2(f.s.ents.pos[a]);
    EXPECT_GE(d2, std::int64_t{150} * 18 * 150 * 18);
    EXPECT_LE(d2, std::int64_t{190} * 18 * 190 * 18);
  }

  // A summon due exactly at the life is not made.
  Souls g;
  g.def.life_ms = 200;
  g.db->row_mut(g.hero).ability->effect = card::AbilityEffect::SoulSummon{g.def};
  const std::uint32_t h = g.put(Team::Blue, Field::at(), g.hero);
  g.start(h, 4);
  EXPECT_EQ(g.run_ticks(8), (std::vector<std::uint32_t>{2}));
  EXPECT_TRUE(g.s.warps.soul_runs.empty());

  // Under the next-spawn-phase law the units join the spawn queue instead.
  Start st;
  st.calib.release_timing = ReleaseTiming::NextSpawnPhase;
  Souls q(st);
  q.start(q.put(Team::Blue, Field::at(), q.hero), 2);
  q.run_ticks(8);
  EXPECT_TRUE(q.s.released.empty());
  EXPECT_EQ(q.s.spawn_queue.size(), 2u);
}

TEST(Souls, OneOrTwoUnitsShareOneSlotStraightAheadOfTheRingCentre) {
  for (const std::int32_t count : {1, 2}) {
    Souls f;
    f.def.min_radius = f.def.area_radius = 180 * 18;  // span 1 - the radius: exactly 180 millitiles
    f.db->row_mut(f.hero).ability->effect = card::AbilityEffect::SoulSummon{f.def};
    const std::uint32_t a = f.put(Team::Blue, Field::at(), f.hero);
    f.start(a, count);
    f.run_ticks(8);
    ASSERT_EQ(f.s.released.size(), static_cast<std::size_t>(count)) << count;
    EXPECT_EQ(f.s.warps.soul_runs.size(), 0u);
    for (const PendingSpawn& p : f.s.released) {
      EXPECT_EQ(p.pos.x, f.s.ents.pos[a].x) << count;
      EXPECT_EQ(p.pos.y, f.s.ents.pos[a].y + 180 * 18) << count;
    }
  }
}

TEST(Souls, AGroundUnitLeavesTheRiverAndAFlierStaysOverIt) {
  for (const bool flies : {false, true}) {
    Souls f;
    f.def.unit = flies ? f.flier : f.melee;
    f.def.min_radius = f.def.area_radius = 18;
    f.db->row_mut(f.hero).ability->effect = card::AbilityEffect::SoulSummon{f.def};
    const Arena& ar = f.s.arena();
    Vec2 wet{ar.width / 4, ar.height / 2};
    ASSERT_NE(ar.touching_bits(wet) & ar.bit_water, 0);
    const std::uint32_t a = f.put(Team::Blue, Field::at(), f.hero);
    SoulRun& r = f.start(a, 1);
    (void)r;
    f.s.ents.pos[a] = wet;  // the centre follows the hero
    f.run_ticks(3);
    ASSERT_EQ(f.s.released.size(), 1u);
    const Vec2 p = f.s.released[0].pos;
    if (flies) {
      EXPECT_EQ(p.x, wet.x);
      EXPECT_EQ(p.y, wet.y + 18);
    } else {
      EXPECT_EQ(ar.touching_bits(p) & ar.bit_water, 0);
      EXPECT_EQ(p, ar.nearest_land_grid(Vec2{wet.x, wet.y + 18}));
    }
  }
}

TEST(Souls, ALandingOnABuildingIsRedrawnOnce) {
  Souls f;
  f.def.min_radius = f.def.area_radius = 180 * 18;
  f.db->row_mut(f.hero).ability->effect = card::AbilityEffect::SoulSummon{f.def};
  const std::uint32_t a = f.put(Team::Blue, Field::at(), f.hero);
  const Vec2 first{f.s.ents.pos[a].x, f.s.ents.pos[a].y + 180 * 18};
  f.put(Team::Red, first, f.melee, 1000, EntityKind::Building);
  f.start(a, 1);
  f.s.client_rng = ClientRng{12345};
  f.run_ticks(3);
  ASSERT_EQ(f.s.released.size(), 1u);
  // Draws: the shuffle of one slot (50 pairs), the span (below 1), then the redraw's angle and
  // distance.
  ClientRng rng{12345};
  for (int k = 0; k < 101; ++k) rng.below(1);
  const std::int64_t b = rng.below(360);
  const std::int64_t c = rng.below(180);
  const Vec2 at = f.s.ents.pos[a];
  const Vec2 want{static_cast<std::int32_t>(at.x + 18 * ((c * fixed::sin_deg(b)) >> 10)),
                  static_cast<std::int32_t>(at.y + 18 * ((c * fixed::sin_deg(b + 90)) >> 10))};
  EXPECT_EQ(f.s.released[0].pos, want);
  EXPECT_EQ(f.s.client_rng, rng);
}

TEST(Souls, TheRunOutlivesItsHeroAndDropsWithItsRow) {
  Souls f;
  const std::uint32_t a = f.put(Team::Blue, Field::at(), f.hero);
  f.start(a, 3);
  const Vec2 fell = f.s.ents.pos[a];
  f.s.ents.despawn(f.s.ents.id_of(a));
  // Another unit takes the slot: the run does not follow it.
  const std::uint32_t other = f.put(Team::Red, Field::at(40000, 40000), f.hero);
  ASSERT_EQ(other, a);
  f.run_ticks(2);
  ASSERT_EQ(f.s.released.size(), 1u);
  EXPECT_EQ(f.s.warps.soul_runs.at(0).at, fell);
  const std::int64_t d2 = f.s.released[0].pos.dist2(fell);
  EXPECT_LE(d2, std::int64_t{190} * 18 * 190 * 18);
  // A run whose row lost its soul summon is dropped.
  f.db->row_mut(f.hero).ability.reset();
  f.run_ticks(1);
  EXPECT_TRUE(f.s.warps.soul_runs.empty());
}

// An evolved drainer whose first wave is due at 300 ms and whose souls fly for 100 ms.
TEST(Souls, AnEarlySpawnsDeathHealsItsLiveCreatorWhenTheSoulArrives) {
  Souls f;
  BuffDef heal;
  heal.heal_per_second = 100;
  heal.hit_frequency_ms = 1000;
  heal.over_heal_pct = 10;
  f.db->buffs.push_back(heal);
  const auto heal_row = static_cast<std::uint16_t>(f.db->buffs.size() - 1);
  CardDef w = f.db->row(f.melee);
  w.name = "Drainer";
  w.evo = card::EvoDef{};
  w.evo->soul_drain = card::SoulDrainDef{100, BuffApply{heal_row, 1000}, {300, 1000, 2}};
  const std::uint16_t drainer = f.db->push(w).value();
  f.s.tick = 10;
  const std::uint32_t d = f.put(Team::Blue, Field::at(), drainer);
  f.s.ents.spawn_tick[d] = 10;
  struct Case {
    const char* what;
    std::uint32_t born;  // the spawn's creation tick
    bool creator_live;
    bool queued;
  };
  // w = 300 / 50 - 1 = 5: spawns made before tick 15 count.
  const Case cases[] = {
      {"early spawn", 14, true, true},
      {"spawn at the cut-off", 15, true, false},
      {"creator at 0 hitpoints", 12, false, false},
  };
  for (const Case& c : cases) {
    f.s.evo.souls.clear();
    f.s.ents.hp[d] = c.creator_live ? 1000 : 0;
    const std::uint32_t m = f.put(Team::Blue, Field::at(20000), f.melee);
    f.s.ents.spawned_by[m] = f.s.ents.id_of(d);
    f.s.ents.spawn_tick[m] = c.born;
    soul_drain(f.s, f.s.evo, f.s.ents.id_of(m));
    EXPECT_EQ(f.s.evo.souls.size(), c.queued ? 1u : 0u) << c.what;
    if (c.queued) {
      EXPECT_EQ(f.s.evo.souls[0].second, 10u + 2 + 1) << c.what;
    }
    f.s.ents.despawn(f.s.ents.id_of(m));
  }
  f.s.ents.hp[d] = 1000;
  f.s.evo.souls = {{f.s.ents.id_of(d), 13}};
  f.s.scratch.buff_heals.clear();
  f.s.tick = 12;
  soul_heals(f.s, f.s.evo);  // not yet arrived
  EXPECT_TRUE(f.s.scratch.buff_heals.empty());
  EXPECT_EQ(f.s.evo.souls.size(), 1u);
  f.s.tick = 13;
  soul_heals(f.s, f.s.evo);
  EXPECT_TRUE(f.s.evo.souls.empty());
  const std::int32_t mult = f.db->level_multiplier(drainer, 1).value();
  ASSERT_EQ(f.s.scratch.buff_heals.size(), 1u);
  EXPECT_EQ(f.s.scratch.buff_heals[0], (combat::BuffHeal{f.s.ents.id_of(d), 100 * mult / 100, 10}));
  // A creator gone before its soul arrives leaves nothing.
  f.s.evo.souls = {{f.s.ents.id_of(d), 13}};
  f.s.scratch.buff_heals.clear();
  f.s.ents.despawn(f.s.ents.id_of(d));
  soul_heals(f.s, f.s.evo);
  EXPECT_TRUE(f.s.evo.souls.empty());
  EXPECT_TRUE(f.s.scratch.buff_heals.empty());
}

}  // namespace

}  // namespace souls_test
