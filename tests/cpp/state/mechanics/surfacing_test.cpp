/*
 * Checks what happens when a tunnelling unit reaches its destination. surface() takes one slot and
 * goes one of two ways: a row that names a building queues that building and leaves the unit for
 * the reap phase, while other travellers are moved to the destination and begin to deploy.
 * Travellers builds a row for each way, and under() puts a unit into the tunnelling state by hand,
 * so surface() can be called without running any movement.
 */
#include "state/mechanics/surfacing.hpp"

#include <gtest/gtest.h>

#include "spawner_field.hpp"

namespace surfacing_test {

namespace {

using namespace spawner_test;

struct Travellers : Spawners {
  std::uint16_t hole = 0, carrier = 0, digger = 0, quick = 0;
  Travellers() {
    CardDef h = base_row("Hole", CardKind::Building, 3);
    h.mana = card::ManaDef{std::pair{1, 5000}, 0, 0};
    h.deploy_time_ms = 0;
    hole = row_with(h);
    CardDef c = base_row("Carrier", CardKind::Troop, 3);
    // The second value is the building left behind at the destination. The digger rows below leave
    // it empty and so come up themselves.
    c.spawn_pathfind = card::SpawnPathfindDef{300, hole};
    // Present only so the carrier test can tell leaving from dying: a real death would put imps on
    // the field.
    c.death_spawn = card::DeathSpawnDef{imp, 2, 9000, std::nullopt};
    carrier = row_with(c);
    CardDef d = base_row("Digger", CardKind::Troop, 3);
    d.spawn_pathfind = card::SpawnPathfindDef{650, std::nullopt};
    digger = row_with(d);
    // Reuses the digger definition, tunnelling included, and changes the deploy time to zero. The
    // mana block gives deployment a visible effect to test.
    d.name = "QuickDigger";
    d.deploy_time_ms = 0;
    d.mana = card::ManaDef{std::pair{1, 5000}, 0, 0};
    quick = row_with(d);
  }
  std::uint32_t under(Team t, std::uint16_t row, Vec2 dest) {
    // Starts at the king tower, away from the destination, so a later position check proves that
    // surface() moved the unit.
    const std::uint32_t u = put(t, s.arena().king_tower_pos(t), row);
    s.ents.tunnel_dest[u] = dest;
    s.ents.route[u] = {dest};
    return u;
  }
};

TEST(Surfacing, ACarrierLeavesItsBuildingAndGoesWithoutDying) {
  Travellers f;
  const Vec2 d = Field::at(0, 40000);
  const std::uint32_t u = f.under(Team::Blue, f.carrier, d);
  const EntityId id = f.s.ents.id_of(u);
  surface(f.s, u);
  ASSERT_EQ(f.s.released.size(), 1u);
  const PendingSpawn& e = f.s.released[0];
  EXPECT_EQ(e.card, f.hole);
  EXPECT_EQ(e.pos, d);
  EXPECT_TRUE(e.morph_birth);
  EXPECT_EQ(e.source, f.carrier);
  EXPECT_TRUE(f.s.ents.route[u].empty());
  EXPECT_TRUE(f.s.ents.tunnel_dest[u]) << "left set until it goes";
  // The reap both removes the carrier and turns the queued entry into a live building, so the
  // counts are taken after it.
  f.s.phase_reap();
  EXPECT_FALSE(f.s.ents.is_alive(id));
  std::int32_t holes = 0, imps = 0;
  for (std::uint32_t k : f.s.ents.live_indices()) {
    holes += f.s.ents.card[k] == f.hole && f.s.ents.pos[k] == d;
    imps += f.s.ents.card[k] == f.imp;
  }
  EXPECT_EQ(holes, 1);
  EXPECT_EQ(imps, 0) << "no death spawn";
}

TEST(Surfacing, ATravellerComesUpAtItsDestinationAndDeploys) {
  Travellers f;
  const Vec2 d = Field::at(9000, 40000);
  const std::uint32_t slow = f.under(Team::Blue, f.digger, d);
  const std::uint32_t fast = f.under(Team::Blue, f.quick, d.add({18000, 0}));
  surface(f.s, slow);
  surface(f.s, fast);
  EXPECT_EQ(f.s.ents.pos[slow], d);
  EXPECT_FALSE(f.s.ents.tunnel_dest[slow]);
  EXPECT_EQ(f.s.ents.deploy_ms[slow], 1000);
  EXPECT_EQ(f.s.ents.deploy_ms[fast], 0);
  // The 5000 comes from the quick row's mana block. With no deploy time to wait for, the timer is
  // already set when surface() returns.
  EXPECT_EQ(f.s.ents.mana_ms[fast], 5000) << "deployed in the same call";
  EXPECT_TRUE(f.s.released.empty());
}

TEST(Surfacing, ASurfacingTroopTakesTheLaneOfItsOwnFrame) {
  struct Case {
    Team team;
    FirstTowerPick pick;
  };
  const Case cases[] = {{Team::Blue, FirstTowerPick::ClientSpawnLane},
                        {Team::Red, FirstTowerPick::ClientSpawnLane},
                        {Team::Red, FirstTowerPick::CurrentX}};
  for (const Case& k : cases) {
    Travellers f;
    f.s.config.calib.first_tower_pick = k.pick;
    const Arena& a = f.s.arena();
    const Vec2 d{a.width / 2 - 50000, a.height / 2 + 60000};
    const std::uint32_t u = f.under(k.team, f.digger, d);
    // 0 and 7 are marker values. Under CurrentX surface() must leave both as they are; under
    // ClientSpawnLane it works out the lane from the destination in the team's own frame and sets
    // the window end to the largest tick value.
    f.s.ents.spawn_lane[u] = 0;
    f.s.ents.lane_window_end[u] = 7;
    surface(f.s, u);
    if (k.pick == FirstTowerPick::CurrentX) {
      EXPECT_EQ(f.s.ents.spawn_lane[u], 0);
      EXPECT_EQ(f.s.ents.lane_window_end[u], 7u);
      continue;
    }
    EXPECT_EQ(f.s.ents.spawn_lane[u], creation_lane(a, k.team == Team::Red, d.x, d.y));
    EXPECT_EQ(f.s.ents.lane_window_end[u], std::numeric_limits<std::uint32_t>::max());
  }
}

// The route is filled in because surfacing clears it; finding it intact shows that surface()
// returned before touching the slot.
TEST(Surfacing, ASlotWithoutADestinationIsLeftAlone) {
  Travellers f;
  const std::uint32_t u = f.put(Team::Blue, Field::at(), f.digger);
  f.s.ents.route[u] = {Field::at(0, 9000)};
  surface(f.s, u);
  EXPECT_EQ(f.s.ents.route[u].size(), 1u);
  EXPECT_EQ(f.s.ents.pos[u], Field::at());
}

}  // namespace

}  // namespace surfacing_test
