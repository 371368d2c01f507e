#include <gtest/gtest.h>

#include "target_support.hpp"

namespace target_decide_test {

namespace {

using namespace target_test;

TEST(TargetDecide, AStunnedUnitKeepsWhatItHadAndNeverRescans) {
  Board b;
  const std::uint32_t u = b.put(Team::Blue, rows().melee, centre());
  const std::uint32_t t = b.put(Team::Red, rows().melee, at(0, 20000));
  b.s.ents.stun_ms[u] = 500;
  EXPECT_EQ(b.decide(u).target, std::nullopt) << "no target: none is taken while stunned";
  b.s.ents.target[u] = b.id(t);
  EXPECT_EQ(b.decide(u).target, b.id(t));
  b.s.ents.despawn(b.id(t));
  EXPECT_EQ(b.decide(u).target, std::nullopt) << "a dead target is not kept";
}

TEST(TargetDecide, DeployingHiddenAndSleepingUnitsTakeNothing) {
  Board b(Calib::shipped(), true);
  const std::uint32_t u = b.put(Team::Blue, rows().melee, centre());
  b.put(Team::Red, rows().melee, at(0, 20000));
  b.s.ents.deploy_ms[u] = 100;
  EXPECT_EQ(b.decide(u), (target::TargetDecision{u, {}, false, {}, false, false}));
  b.s.ents.deploy_ms[u] = 0;
  b.s.ents.hide[u] = HideState::Hidden;
  EXPECT_EQ(b.decide(u), (target::TargetDecision{u, {}, false, {}, true, false}));
  // A king tower whose side is not yet awake, with an enemy beside it.
  const std::uint32_t king = b.s.towers[0][0]->index;
  b.put(Team::Red, rows().melee, b.s.ents.pos[king] + Vec2{0, 40000});
  b.s.king_active = {false, false};
  EXPECT_EQ(b.decide(king).target, std::nullopt);
  b.s.king_active = {true, false};
  EXPECT_NE(b.decide(king).target, std::nullopt);
}

TEST(TargetDecide, InsideTheMinimumRangeTheAttackIsCancelled) {
  Board b;
  const std::uint32_t u = b.put(Team::Blue, rows().sniper, centre());
  const std::uint32_t t = b.put(Team::Red, rows().melee, at(40000, 0));
  b.s.ents.target[u] = b.id(t);
  const target::TargetDecision d = b.decide(u);
  EXPECT_TRUE(d.cancel_attack);
  EXPECT_EQ(d.target, std::nullopt) << "nothing else can be taken";
}

TEST(TargetDecide, ALostTargetCancelsOnlyALockedAttack) {
  Board b;
  const std::uint32_t u = b.put(Team::Blue, rows().melee, centre());
  const std::uint32_t t = b.put(Team::Red, rows().melee, at(0, 20000));
  const std::uint32_t other = b.put(Team::Red, rows().melee, at(0, 60000));
  b.s.ents.target[u] = b.id(t);
  b.s.ents.hp[t] = 0;
  EXPECT_EQ(b.decide(u), (target::TargetDecision{u, b.id(other), false, {}, false, false}));
  b.s.ents.target_locked[u] = true;
  EXPECT_TRUE(b.decide(u).cancel_attack);
}

// Keep reach: range + the keep extension + both radii; beyond it a closer enemy wins the rescan.
TEST(TargetDecide, KeepReach) {
  Board b;
  const std::uint32_t u = b.put(Team::Blue, rows().melee, centre());
  const std::int32_t keep = 21600 + b.s.calib().range_extension_to_keep_target + 18000;
  const std::uint32_t t = b.put(Team::Red, rows().melee, at(0, keep));
  const std::uint32_t closer = b.put(Team::Red, rows().melee, at(-keep + 1000, 0));
  b.s.ents.target[u] = b.id(t);
  EXPECT_EQ(b.decide(u).target, b.id(t));
  b.s.ents.pos[t].y += 1;
  EXPECT_EQ(b.decide(u).target, b.id(closer));
}

TEST(TargetDecide, ALockedAttackerPastItsHoldDistanceCancels) {
  Calib c = Calib::shipped();
  c.preserve_target_if_hit_started = true;
  c.preserve_target_scope = PreserveTargetScope::AllAttackers;
  Board b(c);
  const std::uint32_t u = b.put(Team::Blue, rows().melee, centre());
  const std::int32_t hold = 21600 + c.cancel_hit_from_long_distance_range + 18000;
  const std::uint32_t t = b.put(Team::Red, rows().melee, at(hold, 0));
  b.s.ents.target[u] = b.id(t);
  b.s.ents.target_locked[u] = true;
  EXPECT_FALSE(b.decide(u).cancel_attack);
  b.s.ents.pos[t].x += 1;
  const target::TargetDecision d = b.decide(u);
  EXPECT_TRUE(d.cancel_attack);
  EXPECT_EQ(d.target, b.id(t)) << "still in sight: the rescan takes it again";
}

// The chase limit is sight + both radii - one tile, measured as the larger axis distance.
TEST(TargetDecide, AChasedTroopIsDroppedWhenItFirstPassesTheLimit) {
  Board b;
  const std::uint32_t u = b.put(Team::Blue, rows().melee, centre());
  const std::uint32_t t = b.put(Team::Red, rows().melee, at(99000, 0));
  b.s.ents.target[u] = b.id(t);
  b.s.ents.chase_inside[u] = b.id(t);
  EXPECT_FALSE(b.decide(u).chase_dropped) << "on the limit";
  b.s.ents.pos[t].x += 1;
  const target::TargetDecision d = b.decide(u);
  EXPECT_TRUE(d.chase_dropped);
  EXPECT_EQ(d.dropped, b.id(t));
  EXPECT_EQ(d.target, std::nullopt) << "the rescan passes over the dropped target";
  b.s.ents.chase_dropped[u] = b.id(t);
  b.s.ents.chase_inside[u] = std::nullopt;
  b.s.ents.target[u] = std::nullopt;
  EXPECT_EQ(b.decide(u).target, std::nullopt) << "and keeps passing over it past the limit";
  b.s.ents.pos[t].x -= 1;
  EXPECT_EQ(b.decide(u).target, b.id(t)) << "until it comes back";
}

TEST(TargetDecide, AKnockedTargetInSightIsHeld) {
  Board b;
  const std::uint32_t u = b.put(Team::Blue, rows().melee, centre());
  const std::uint32_t t = b.put(Team::Red, rows().melee, at(80000, 0));
  const std::uint32_t closer = b.put(Team::Red, rows().melee, at(0, 60000));
  b.s.ents.target[u] = b.id(t);
  EXPECT_EQ(b.decide(u).target, b.id(closer));
  b.s.ents.knock_ms[t] = 200;
  EXPECT_EQ(b.decide(u).target, b.id(t));
}

// A shooter keeps a doomed target it fired at while it attacks, or while the target is within
// range + the keep extension; otherwise it lets it go.
TEST(TargetDecide, ADoomedTargetFiredAt) {
  Board b;
  const std::uint32_t u = b.put(Team::Blue, rows().archer, centre());
  const std::uint32_t t = b.put(Team::Red, rows().melee, at(0, 90000 + 18000 + 451));
  std::vector<bool> doomed(b.s.ents.len(), false);
  doomed[t] = true;
  b.s.ents.target[u] = b.id(t);
  b.s.ents.fired_at[u] = b.id(t);
  b.s.ents.target_locked[u] = true;
  const auto decide = [&] {
    target::TargetCtx ctx = b.ctx();
    ctx.doomed.v = &doomed;
    std::vector<std::uint32_t> buf;
    return target::decide(ctx, u, buf);
  };
  EXPECT_EQ(decide().target, std::nullopt) << "idle and out of keep reach";
  EXPECT_FALSE(decide().cancel_attack) << "refused only because it is doomed";
  b.s.ents.attack_phase[u] = AttackPhase::Windup;
  EXPECT_EQ(decide().target, b.id(t)) << "attacking";
  b.s.ents.attack_phase[u] = AttackPhase::Idle;
  b.s.ents.pos[t].y -= 1;
  EXPECT_EQ(decide().target, b.id(t)) << "idle but within keep reach";
}

// A unit that takes nothing in a Target phase is still written back whenever it has something to
// clear or count down: a launch beyond reach, a chase noted, a swing to cancel, a resume, a wait,
// a target lost. Alone on the board, each has nothing in sight.
TEST(TargetDecide, AUnitTakingNothingStillClearsWhatItHeld) {
  struct Case {
    const char* what;
    void (*set)(Entities&, std::uint32_t u, EntityId gone);
    bool (*cleared)(const Entities&, std::uint32_t u);
  };
  const Case cases[] = {
      {"nothing held", [](Entities&, std::uint32_t, EntityId) {},
       [](const Entities& e, std::uint32_t u) { return !e.target[u] && !e.launched_beyond[u]; }},
      {"a launch beyond reach",
       [](Entities& e, std::uint32_t u, EntityId) { e.launched_beyond[u] = true; },
       [](const Entities& e, std::uint32_t u) { return !e.launched_beyond[u]; }},
      {"a chase noted",
       [](Entities& e, std::uint32_t u, EntityId gone) { e.chase_inside[u] = gone; },
       [](const Entities& e, std::uint32_t u) { return !e.chase_inside[u]; }},
      {"a swing while hidden",
       [](Entities& e, std::uint32_t u, EntityId) {
         e.hide[u] = HideState::Hidden;
         e.attack_phase[u] = AttackPhase::Windup;
         e.attack_ms[u] = 300;
       },
       [](const Entities& e, std::uint32_t u) {
         return e.attack_phase[u] == AttackPhase::Idle && e.attack_ms[u] == 0;
       }},
      {"a resume", [](Entities& e, std::uint32_t u, EntityId) { e.retarget_on_resume[u] = true; },
       [](const Entities& e, std::uint32_t u) { return !e.retarget_on_resume[u]; }},
      {"a wait", [](Entities& e, std::uint32_t u, EntityId) { e.retarget_wait[u] = 3; },
       [](const Entities& e, std::uint32_t u) { return e.retarget_wait[u] == 2; }},
      {"a target gone", [](Entities& e, std::uint32_t u, EntityId gone) { e.target[u] = gone; },
       [](const Entities& e, std::uint32_t u) { return !e.target[u]; }},
  };
  for (const Case& c : cases) {
    Board b;
    const std::uint32_t u = b.put(Team::Blue, rows().melee, centre());
    const EntityId gone = b.id(b.put(Team::Red, rows().melee, at(0, 20000)));
    b.s.ents.despawn(gone);
    c.set(b.s.ents, u, gone);
    b.phase();
    EXPECT_TRUE(c.cleared(b.s.ents, u)) << c.what;
  }
}

// A taunted unit with nothing in sight takes its taunter, however far: its decision to take
// nothing is still laid under the taunt.
TEST(TargetDecide, ATauntReachesAUnitWithNothingInSight) {
  Board b;
  const std::uint32_t u = b.put(Team::Blue, rows().melee, centre());
  const std::uint32_t by = b.put(Team::Red, rows().taunter, at(0, 200000));
  b.s.taunts.taunted.push_back({b.id(u), b.id(by), b.s.tick + 10});
  b.phase();
  EXPECT_EQ(b.s.ents.target[u], b.id(by));
}

}  // namespace

}  // namespace target_decide_test
