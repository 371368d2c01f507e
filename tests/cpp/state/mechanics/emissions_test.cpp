/*
 * Drives create_emissions on a hand-built spawner field and reads the outcome from the spawn queue
 * and the entity table. A local builder makes each Emission, and a test then changes single fields
 * of its pending spawn. Depending on the configured timing, the call either makes the units itself
 * or fills spawn_queue, which phase_spawn later turns into units. The tests cover creation order,
 * the fields handed on to the new unit, and entries that produce no unit.
 */
#include <gtest/gtest.h>

#include "spawner_field.hpp"

namespace emissions_test {

namespace {

using namespace spawner_test;

// A deploy_ms of 0 makes a unit that is deployed at once, while nullopt leaves it the unit's own
// deploy time. The team goes in twice, as part of the sort key and as the side of the spawn.
Emission emission(Team t, std::uint32_t maker, std::uint32_t index, std::uint16_t card, Vec2 at,
                  std::optional<std::int32_t> deploy_ms = 0) {
  PendingSpawn e;
  e.team = t;
  e.card = card;
  e.level = 1;
  e.pos = at;
  e.deploy_ms = deploy_ms;
  return Emission{t, maker, index, e};
}

// Creation order: Blue before Red, then maker and index; equal keys keep the caller's order.
TEST(Emissions, AreCreatedInTeamMakerIndexOrderStably) {
  for (const SpawnerEmission law :
       {SpawnerEmission::MovePhaseImmediate, SpawnerEmission::SpawnPhaseNextTick}) {
    Spawners f;
    f.s.config.calib.spawner_emission_timing = law;
    std::vector<Emission> list = {
        emission(Team::Red, 0, 0, f.imp, Field::at(0, 0)),
        emission(Team::Blue, 5, 1, f.imp, Field::at(1000, 0)),
        emission(Team::Blue, 5, 0, f.imp, Field::at(2000, 0)),
        emission(Team::Blue, 2, 7, f.imp, Field::at(3000, 0)),
        emission(Team::Blue, 5, 1, f.imp, Field::at(4000, 0)),
    };
    // Blue's maker 2 comes first (3000), then maker 5 with index 0 (2000). The two entries with
    // index 1 tie and stay in list order (1000, 4000). Red is last although its maker is 0.
    const std::vector<std::int32_t> order = {3000, 2000, 1000, 4000, 0};
    const std::size_t before = f.s.ents.len();
    f.s.create_emissions(list, false);
    EXPECT_TRUE(list.empty()) << "consumed";
    std::vector<std::int32_t> got;
    // Under this timing the order is checked twice, in the queue and again on the units that
    // phase_spawn makes from it. Clearing got keeps the two checks apart.
    if (law == SpawnerEmission::SpawnPhaseNextTick) {
      EXPECT_EQ(f.s.ents.len(), before) << "nothing made in the call";
      for (const PendingSpawn& e : f.s.spawn_queue) got.push_back(e.pos.x - Field::at().x);
      EXPECT_EQ(got, order);
      f.s.phase_spawn();
      EXPECT_TRUE(f.s.spawn_queue.empty());
      got.clear();
    }
    std::vector<std::pair<std::uint32_t, std::int32_t>> made;  // (creation_seq, x)
    for (std::uint32_t k : f.s.ents.live_indices())
      if (f.s.ents.card[k] == f.imp)
        made.emplace_back(f.s.ents.creation_seq[k], f.s.ents.pos[k].x - Field::at().x);
    // Sorting by creation_seq compares the order of making, whatever order the live slots are
    // walked in.
    std::sort(made.begin(), made.end());
    for (const auto& [seq, x] : made) got.push_back(x);
    EXPECT_EQ(got, order) << static_cast<int>(law);
  }
}

TEST(Emissions, CopyTheSpawnsFieldsAndDeployAZeroDeployAtOnce) {
  Spawners f;
  f.s.config.calib.spawner_emission_timing = SpawnerEmission::MovePhaseImmediate;
  card::SpawnerDef sp;
  sp.unit = f.imp;
  sp.number = 1;
  sp.pause_time_ms = 1000;
  const std::uint16_t den = f.spawner_row(sp, CardKind::Troop);
  const std::uint32_t owner = f.put(Team::Blue, Field::at(), f.imp);
  std::vector<Emission> list = {
      emission(Team::Blue, 0, 0, den, Field::at(0, 20000), 0),
      emission(Team::Blue, 0, 1, f.imp, Field::at(0, 40000), 700),
      emission(Team::Blue, 0, 2, f.imp, Field::at(0, 60000), std::nullopt)};
  list[0].spawn.owner = f.s.ents.id_of(owner);
  list[0].spawn.source = catalogue().hut;
  list[0].spawn.facing = Vec2{0, -256};
  list[0].spawn.stagger_ms = 150;
  list[1].spawn.acquire_delay = true;
  f.s.create_emissions(list, false);
  std::vector<std::uint32_t> made;
  // The owner is an imp as well, so it has to be left out by slot.
  for (std::uint32_t k : f.s.ents.live_indices())
    if (k != owner && (f.s.ents.card[k] == f.imp || f.s.ents.card[k] == den)) made.push_back(k);
  ASSERT_EQ(made.size(), 3u);
  const std::uint32_t a = made[0], b = made[1], c = made[2];
  EXPECT_EQ(f.s.ents.spawned_by[a], f.s.ents.id_of(owner));
  EXPECT_EQ(f.s.ents.source[a], catalogue().hut);
  EXPECT_EQ(f.s.ents.facing[a], Vec2(0, -256));
  EXPECT_EQ(f.s.ents.stagger_ms[a], 150);
  EXPECT_EQ(f.s.ents.deploy_ms[a], 0);
  EXPECT_EQ(f.s.ents.spawn_ms[a], 0) << "deployed at once: its own spawner is armed";
  EXPECT_EQ(f.s.ents.deploy_ms[b], 700);
  EXPECT_EQ(f.s.ents.deploy_ms[c], 1000) << "the unit's own deploy time";
}

TEST(Emissions, SpellsAndRefusedSpawnsAreSkippedTheRestMade) {
  Spawners f;
  std::vector<Emission> list = {emission(Team::Blue, 0, 0, catalogue().fireball, Field::at()),
                                emission(Team::Blue, 0, 1, f.imp, Field::at(0, 9000)),
                                emission(Team::Blue, 0, 2, f.imp, Field::at(0, 18000))};
  list[1].spawn.level = 99;  // no such level for the rarity
  const auto live = [&] {
    std::size_t n = 0;
    for (std::uint32_t k : f.s.ents.live_indices()) n += k < f.s.ents.len();
    return n;
  };
  const std::size_t before = live();
  f.s.create_emissions(list, true);
  // One of three entries counts: the fireball is a spell and level 99 is refused, yet the imp
  // listed after both is still made.
  EXPECT_EQ(live(), before + 1);
  EXPECT_TRUE(f.s.spawn_queue.empty());
}

}  // namespace

}  // namespace emissions_test
