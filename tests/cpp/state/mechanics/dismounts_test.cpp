/*
 * Checks how a rider that has left its mount is carried on by two functions sharing one record in
 * `warps.dismounts`. dismount_hops moves the rider forward and releases the mount on the first
 * hop; dismount_pass finds that mount on the board, holds it with stuns and at last makes it blow.
 * Time is counted from the tick the record was made, so most tests set `s.tick` by hand and call
 * the functions directly. The last test runs a whole tick instead, to see the released mount take
 * its first step.
 */
#include "state/mechanics/dismounts.hpp"

#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "hero_forms_support.hpp"

namespace dismounts_test {

namespace {

using namespace forms_test;

// A board with one rider and its run, made at tick 0. No mount has been found yet, and `mount_due`
// is false: a mount is still owed, but no body has to be kept for it. `h` is the rider's slot, for
// reading the entity arrays.
struct Dismounted {
  Board b;
  std::uint32_t h = 0;
  explicit Dismounted(Calib c = Calib::shipped(), Team team = Team::Blue) : b(c) {
    h = b.put(team, rows().rider, field());
    b.s.warps.dismounts.push_back(
        DismountRun{b.id(h), team, rows().rider, 0, field(), std::nullopt, false});
  }
  // `at(0)` fails once the run has been erased, so a test that outlives the run must stop calling
  // this.
  DismountRun& run() { return b.s.warps.dismounts.at(0); }
};

// Hops fall on ticks 0, 10 and 20, each 18000 toward larger y for Blue, 54000 in all. The loop
// goes on to 35 to show that tick 30 brings no fourth hop.
TEST(Dismounts, HopsOnFootAndReleasesTheMountOnTheFirstHop) {
  for (const ReleaseTiming timing :
       {ReleaseTiming::EndOfEventPhase, ReleaseTiming::NextSpawnPhase}) {
    Calib c = Calib::shipped();
    c.release_timing = timing;
    Dismounted d(c);
    BattleState& s = d.b.s;
    const std::uint32_t foe = d.b.put(Team::Red, rows().plain, Vec2{field().x, field().y + 30000});
    std::int32_t hops = 0;
    for (s.tick = 0; s.tick <= 35; ++s.tick) {
      // Set anew on each tick, so a missing target afterwards can only mean that this tick's hop
      // dropped it.
      s.ents.target[d.h] = d.b.id(foe);
      const Vec2 before = s.ents.pos[d.h];
      dismount_hops(s, s.warps);
      const bool hop = s.tick % 10 == 0 && s.tick < 30;
      if (hop) ++hops;
      const Vec2 want = hop ? Vec2{before.x, before.y + 18000} : before;
      EXPECT_EQ(s.ents.pos[d.h], want) << s.tick;
      EXPECT_EQ(s.ents.target[d.h].has_value(), !hop) << s.tick;
    }
    EXPECT_EQ(hops, 3);
    EXPECT_EQ(s.ents.card[d.h], rows().walker);
    // The timing law picks the list that receives the mount; the other list must stay empty, or
    // the mount would be queued twice.
    const auto& queue = timing == ReleaseTiming::NextSpawnPhase ? s.spawn_queue : s.released;
    EXPECT_TRUE((timing == ReleaseTiming::NextSpawnPhase ? s.released : s.spawn_queue).empty());
    ASSERT_EQ(queue.size(), 1u) << "the mount is released once";
    const PendingSpawn& m = queue[0];
    EXPECT_EQ(m.card, rows().mount);
    EXPECT_EQ(m.team, Team::Blue);
    EXPECT_EQ(m.pos, field()) << "where the hero stood before its first hop";
    EXPECT_EQ(m.deploy_ms, 0);
    EXPECT_EQ(m.source, NO_ROW);
    EXPECT_TRUE(m.first_update && m.action_made);
    EXPECT_FALSE(m.acquire_delay) << "acquires at once under the shipped law";
    EXPECT_EQ(d.run().at, field());
    // An empty `mount_due` marks the mount as already released, which keeps the second and third
    // hops from releasing another.
    EXPECT_EQ(d.run().mount_due, std::nullopt);
  }
}

TEST(Dismounts, TheEighthFrameLawDelaysTheMountsAcquisition) {
  Calib c = Calib::shipped();
  c.dismount_mount_acquire = DismountMountAcquire::Client15535EighthFrame;
  Dismounted d(c);
  dismount_hops(d.b.s, d.b.s.warps);
  ASSERT_EQ(d.b.s.released.size(), 1u);
  EXPECT_TRUE(d.b.s.released[0].acquire_delay);
}

// Red advances toward smaller y, so its hop subtracts the 18000 that a Blue hop adds.
TEST(Dismounts, ARedHopGoesTowardLargerY) {
  Dismounted d(Calib::shipped(), Team::Red);
  dismount_hops(d.b.s, d.b.s.warps);
  EXPECT_EQ(d.b.s.ents.pos[d.h].y, field().y - 18000);
}

// For a run made at tick 0 the mount is found on tick 1, held on ticks 2 to 22 and blows on tick
// 40; the run is erased on tick 41.
TEST(Dismounts, TheNearestMountMadeOnTheFiringTickIsHeldThenBlows) {
  Dismounted d;
  BattleState& s = d.b.s;
  const std::uint32_t far = d.b.put(Team::Blue, rows().mount, Vec2{field().x + 30000, field().y});
  const std::uint32_t near = d.b.put(Team::Blue, rows().mount, Vec2{field().x + 9000, field().y});
  const std::uint32_t theirs = d.b.put(Team::Red, rows().mount, field());
  // Raising the tick first makes `later` a mount of tick 1. It stands on the run's own point, as
  // `theirs` does, so choosing by distance alone would pick one of them before `near`.
  s.tick = 1;
  const std::uint32_t later = d.b.put(Team::Blue, rows().mount, field());
  const auto mult = s.cards().level_multiplier(rows().mount, 1);
  ASSERT_TRUE(mult.ok());
  for (s.tick = 0; s.tick <= 41; ++s.tick) {
    const std::size_t spells = s.spells.size();
    dismount_pass(s, s.warps);
    const std::uint32_t t = s.tick;
    // On tick 41 the run is gone and run() can no longer be read.
    if (t <= 40) {
      // Looked for from the tick after the firing.
      const std::optional<EntityId> want = t == 0 ? std::nullopt : std::optional{d.b.id(near)};
      EXPECT_EQ(d.run().mount, want) << t;
    }
    EXPECT_EQ(s.ents.stun_ms[near] > 0, t >= 2 && t <= 22) << t;
    // Cleared after each check, so a positive value on the next tick proves that the pass stunned
    // the mount again.
    s.ents.stun_ms[near] = 0;
    for (std::uint32_t other : {far, theirs, later}) EXPECT_EQ(s.ents.stun_ms[other], 0);
    EXPECT_EQ(s.spells.size(), spells + (t == 40 ? 1 : 0)) << t;
    EXPECT_EQ(s.warps.dismounts.empty(), t > 40) << t;
  }
  ASSERT_EQ(s.spells.size(), 1u);
  const Spell& blow = s.spells[0];
  EXPECT_EQ(blow.card, rows().mount);
  EXPECT_EQ(blow.team, Team::Blue);
  // The multiplier is a percentage: at 110 the 300 would become 330.
  EXPECT_EQ(blow.damage, 300 * *mult / 100);
  EXPECT_EQ(blow.motion, (SpellMotion{motion::Flight{s.ents.pos[near], s.ents.pos[near], {}, 50}}));
}

TEST(Dismounts, ADeadRiderOrMountBreaksNothing) {
  Dismounted d;
  BattleState& s = d.b.s;
  const std::uint32_t mount = d.b.put(Team::Blue, rows().mount, field());
  s.tick = 1;
  dismount_pass(s, s.warps);
  ASSERT_EQ(d.run().mount, d.b.id(mount));
  // Both slots now belong to other entities while the run still holds the old ids. The loop then
  // crosses the hops due at ticks 10 and 20 and the blow due at 40, none of which may touch the
  // new owners.
  d.b.reuse(d.h);
  d.b.reuse(mount);
  for (s.tick = 1; s.tick <= 45; ++s.tick) {
    dismount_hops(s, s.warps);
    dismount_pass(s, s.warps);
  }
  EXPECT_TRUE(s.warps.dismounts.empty());
  EXPECT_TRUE(s.spells.empty()) << "a dead mount does not blow";
  EXPECT_EQ(s.ents.stun_ms[mount], 0) << "the reused slot is not held";
  EXPECT_EQ(s.ents.pos[d.h], field()) << "the reused slot does not hop";
}

TEST(Dismounts, OnlyADueMountThatIsFlaggedKeepsTheRidersBodyForItsFirstStep) {
  struct Case {
    std::optional<bool> due;
    std::size_t mounts, bodies;
  };
  // The three states of `mount_due`: empty releases nothing, false releases the mount alone, true
  // also keeps the rider's body.
  const Case cases[] = {{std::nullopt, 0, 0}, {false, 1, 0}, {true, 1, 1}};
  for (const Case& k : cases) {
    Dismounted d;
    BattleState& s = d.b.s;
    d.run().mount_due = k.due;
    dismount_hops(s, s.warps);
    EXPECT_EQ(s.released.size(), k.mounts);
    ASSERT_EQ(s.scratch.mount_bodies.size(), k.bodies);
    if (k.bodies == 0) continue;
    const move16402::Body& b = s.scratch.mount_bodies[0];
    // Bodies use units 18 times coarser than the board's. A position taken after the hop would be
    // off by 18000 / 18 = 1000 in y.
    EXPECT_EQ(b.pos, Vec2(field().x / 18, field().y / 18))
        << "where the rider stood before the hop";
    EXPECT_EQ(b.radius, s.row(rows().walker).collision_radius / 18) << "the rider on foot";
    EXPECT_EQ(b.offset, 0);
    EXPECT_TRUE(b.collidable && b.alive);
    EXPECT_FALSE(b.heading_counts);
    EXPECT_EQ(b.team, static_cast<std::uint8_t>(Team::Blue));
  }
}

// The mount is made at the end of the tick's Reap phase and steps once among the board's bodies;
// the rider's kept body stands where the mount appears.
TEST(Dismounts, TheKeptBodyTakesPartInTheMountsFirstStepAndIsGoneAfterTheTick) {
  std::array<Vec2, 2> mount_at;
  for (const bool due : {false, true}) {
    Dismounted d;
    BattleState& s = d.b.s;
    // Dates the run to the tick about to be run, so that its first hop falls inside tick_once.
    d.run().made = s.tick;
    d.run().mount_due = due;
    s.ents.radius[d.h] = s.row(rows().rider).collision_radius;
    s.tick_once();
    EXPECT_TRUE(s.scratch.mount_bodies.empty());
    std::optional<std::uint32_t> mount;
    for (const std::uint32_t i : s.ents.live_indices())
      if (s.ents.card[i] == rows().mount) mount = i;
    ASSERT_TRUE(mount) << due;
    // tick_once has already advanced the counter, so the tick just run is `s.tick - 1`.
    EXPECT_EQ(s.ents.spawn_tick[*mount], s.tick - 1);
    mount_at[due] = s.ents.pos[*mount];
  }
  EXPECT_NE(mount_at[0], mount_at[1]);
}

}  // namespace

}  // namespace dismounts_test
