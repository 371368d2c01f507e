// What the Projectile phase makes of the spell step's outputs: bursting containers, timetabled
// units, released areas and captive moves.
#include <gtest/gtest.h>

#include "../../spell/spell_support.hpp"

namespace spell_releases_test {

namespace {

using namespace spell_test;

// The point starts at the centre of a covering unit. Blue's burst is pushed toward lower y and
// Red's toward higher y, with x untouched. Under the default calibration the same point comes back
// unchanged, although a unit stands on it.
TEST(ContainerBurst, PushedOutOfACoveringUnitAlongTheCastersBack) {
  for (const Team team : {Team::Blue, Team::Red}) {
    Start st;
    st.calib.container_burst_push = ContainerBurstPush::Client15535ContactPush;
    Table t(st);
    const std::uint32_t big = t.put(Team::Red, MID);
    // Contact alone would carry the point 36000 out of this circle, so the bound of 2700 below
    // shows that the push is capped and can end inside the unit.
    t.s.ents.radius[big] = 36000;
    const Vec2 p = t.s.container_burst_point(team, MID.x, MID.y);
    EXPECT_EQ(p.x, MID.x);
    if (team == Team::Blue) {
      EXPECT_LT(p.y, MID.y);
    } else {
      EXPECT_GT(p.y, MID.y);
    }
    EXPECT_LE(std::abs(p.y - MID.y), 2700);
  }
  Table none;
  none.put(Team::Red, MID);
  EXPECT_EQ(none.s.container_burst_point(Team::Blue, MID.x, MID.y), MID);
}

TEST(FuseEnd, PutsTheCardsDeathSpawnDownForTheEndOfTheTick) {
  Table t;
  SpellShape::Projectile p;
  p.waves = 1;
  CardDef bomb = spell_row("Crate", 0, p);
  bomb.summon_only = true;
  bomb.death_spawn = card::DeathSpawnDef{catalogue().knight, 3, 9000, std::nullopt};
  const std::uint16_t card = t.add(bomb);
  t.s.released.clear();
  // The row's death spawn gives the count and the unit, while the fuse end gives the place and the
  // team. Each entry keeps the bomb's row as its source, and a deploy time of 0 is set explicitly
  // rather than left empty.
  t.s.release_fuse_end(spell::FuseEnd{1, MID, card, Team::Red});
  ASSERT_EQ(t.s.released.size(), 3u);
  for (const PendingSpawn& e : t.s.released) {
    EXPECT_EQ(e.card, catalogue().knight);
    EXPECT_EQ(e.source, card);
    EXPECT_EQ(e.team, Team::Red);
    EXPECT_TRUE(e.acquire_delay);
    EXPECT_TRUE(e.first_update);
    EXPECT_EQ(e.deploy_ms, std::optional<std::int32_t>{0});
    EXPECT_LE(e.pos.dist2(MID), std::int64_t{20000} * 20000);
  }
  // A row without a death spawn puts nothing down.
  t.s.released.clear();
  t.s.release_fuse_end(spell::FuseEnd{1, MID, catalogue().fireball, Team::Red});
  EXPECT_TRUE(t.s.released.empty());
}

// Action and OwnSpawn units both go to `released` and differ only in the acquire delay. A
// DeployArea unit goes to `spawn_queue` instead, with neither flag set, and keeps the releasing
// card as its source.
TEST(ScheduledRelease, QueuedByTheWayTheUnitArrives) {
  Table t;
  t.s.released.clear();
  t.s.spawn_queue.clear();
  spell::ScheduledRelease r;
  r.unit = catalogue().knight;
  r.card = catalogue().fireball;
  r.level = 1;
  r.pos = MID;
  r.team = Team::Blue;
  std::vector<spell::ScheduledRelease> due(3, r);
  due[0].via = card::SpawnVia::Action;
  due[1].via = card::SpawnVia::OwnSpawn;
  due[2].via = card::SpawnVia::DeployArea;
  t.s.release_scheduled(due);
  ASSERT_EQ(t.s.released.size(), 2u);
  EXPECT_TRUE(t.s.released[0].acquire_delay);
  EXPECT_FALSE(t.s.released[1].acquire_delay);
  EXPECT_TRUE(t.s.released[0].first_update);
  ASSERT_EQ(t.s.spawn_queue.size(), 1u);
  EXPECT_FALSE(t.s.spawn_queue[0].acquire_delay);
  EXPECT_FALSE(t.s.spawn_queue[0].first_update);
  EXPECT_EQ(t.s.spawn_queue[0].source, catalogue().fireball);
}

// The fourth field of a release picks the area: empty casts the card's own spell, and 0 takes the
// first area of the hero's ability and ties it to the parent.
TEST(ReleasedAreas, TheCardsOwnCastOrAnAreaOnTheParent) {
  Table t;
  const std::uint16_t zap = t.add_spell("Spark", SpellShape::AreaEffect{enemy_hit(50, 9000)});
  CardDef hero = base_row("Hero", CardKind::Troop, 4);
  card::AbilityEffect::Areas areas;
  card::AttachedArea a;
  a.life_ms = 1000;
  areas.areas.push_back(a);
  // The optional must hold an ability before its effect is written through `->`.
  hero.ability = card::AbilityDef{};
  hero.ability->effect = areas;
  const std::uint16_t h = t.add(hero);
  const std::uint32_t parent = t.put(Team::Blue, MID);
  t.s.spells.clear();
  const std::vector<combat::AreaRelease> rel = {
      {std::nullopt, 1, MID, std::nullopt, zap, Team::Blue},
      {t.s.ents.id_of(parent), 1, MID, 0, h, Team::Blue},
      // A dart poison on a row without one is dropped.
      {t.s.ents.id_of(parent), 1, MID, combat::SELECT_DART_POISON, zap, Team::Blue}};
  t.s.release_areas(rel);
  ASSERT_EQ(t.s.spells.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<motion::Area>(t.s.spells[0].motion));
  EXPECT_EQ(std::get<motion::Attached>(t.s.spells[1].motion).parent, t.s.ents.id_of(parent));
  EXPECT_TRUE(t.s.evo.poisons.empty());
}

TEST(CaptiveMoves, OnlyLiveCaptivesMove) {
  Table t;
  const std::uint32_t a = t.put(Team::Red, MID);
  const std::uint32_t b = t.put(Team::Red, MID.add({9000, 0}));
  // The id is taken while the unit lives, so after the despawn it is a stale handle that the move
  // list still names.
  const EntityId gone = t.s.ents.id_of(b);
  t.s.ents.despawn(gone);
  const std::vector<std::pair<EntityId, Vec2>> moves = {{t.s.ents.id_of(a), MID.add({0, 900})},
                                                        {gone, MID}};
  t.s.move_captives(moves);
  EXPECT_EQ(t.s.ents.pos[a], MID.add({0, 900}));
}

}  // namespace

}  // namespace spell_releases_test
