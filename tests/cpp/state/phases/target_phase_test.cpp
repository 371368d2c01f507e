#include <gtest/gtest.h>

#include "../../target/target_support.hpp"
#include "combat/shots_in_flight.hpp"
#include "core/fault.hpp"
#include "state/mechanics/live_units.hpp"

namespace target_phase_test {

namespace {

using namespace target_test;

// A melee unit whose target dies mid-swing waits out the post-kill wait before it retargets.
TEST(TargetPhase, PostKillWait) {
  Board b;
  const std::uint32_t u = b.put(Team::Blue, rows().melee, centre());
  const std::uint32_t t = b.put(Team::Red, rows().melee, at(0, 20000));
  const std::uint32_t next = b.put(Team::Red, rows().melee, at(0, 30000));
  b.phase();
  ASSERT_EQ(b.s.ents.target[u], b.id(t));
  b.s.ents.attack_phase[u] = AttackPhase::Cooldown;
  b.s.ents.attack_ms[u] = 300;
  b.s.ents.despawn(b.id(t));
  for (std::int16_t wait : {5, 4, 3, 2, 1}) {
    b.phase();
    EXPECT_EQ(b.s.ents.retarget_wait[u], wait);
    EXPECT_EQ(b.s.ents.target[u], std::nullopt) << "wait " << wait;
    EXPECT_EQ(b.s.ents.attack_ms[u] == 0, wait == 1) << "the attack is zeroed on 1";
  }
  b.phase();
  EXPECT_EQ(b.s.ents.retarget_wait[u], 0);
  EXPECT_EQ(b.s.ents.target[u], b.id(next));
}

TEST(TargetPhase, AKillBetweenAttacksRetargetsAtOnce) {
  Board b;
  const std::uint32_t u = b.put(Team::Blue, rows().melee, centre());
  const std::uint32_t t = b.put(Team::Red, rows().melee, at(0, 20000));
  const std::uint32_t next = b.put(Team::Red, rows().melee, at(0, 30000));
  b.phase();
  b.s.ents.despawn(b.id(t));
  b.phase();
  EXPECT_EQ(b.s.ents.retarget_wait[u], 0);
  EXPECT_EQ(b.s.ents.target[u], b.id(next));
}

// A ramping attacker that loses reach of its target mid-attack waits before it takes another,
// unless the new one is already in reach.
TEST(TargetPhase, ReachLossWait) {
  for (const bool next_in_reach : {false, true}) {
    Board b;
    const std::uint32_t u = b.put(Team::Blue, rows().beam, centre());
    const std::uint32_t old = b.put(Team::Red, rows().melee, at(0, 80000));
    const std::uint32_t next = b.put(Team::Red, rows().melee, at(next_in_reach ? 30000 : 60000, 0));
    b.s.ents.target[u] = b.id(old);
    b.s.ents.attack_phase[u] = AttackPhase::Cooldown;
    b.s.ents.attack_ms[u] = 900;
    b.phase();
    if (next_in_reach) {
      EXPECT_EQ(b.s.ents.retarget_wait[u], 0);
      EXPECT_EQ(b.s.ents.target[u], b.id(next));
    } else {
      EXPECT_EQ(b.s.ents.retarget_wait[u], 5);
      EXPECT_EQ(b.s.ents.target[u], std::nullopt);
      EXPECT_EQ(b.s.ents.attack_phase[u], AttackPhase::Idle);
      EXPECT_EQ(b.s.ents.attack_ms[u], 0);
    }
  }
}

TEST(TargetPhase, AWaitFrozenWhileHeld) {
  Board b;
  const std::uint32_t u = b.put(Team::Blue, rows().melee, centre());
  const std::uint32_t t = b.put(Team::Red, rows().melee, at(0, 20000));
  b.s.ents.target[u] = b.id(t);
  b.s.ents.retarget_wait[u] = 3;
  b.s.ents.stun_ms[u] = 400;
  b.phase();
  EXPECT_EQ(b.s.ents.retarget_wait[u], 3);
  EXPECT_EQ(b.s.ents.target[u], std::nullopt);
  b.s.ents.stun_ms[u] = 0;
  b.phase();
  EXPECT_EQ(b.s.ents.retarget_wait[u], 2);
}

TEST(TargetPhase, UnitsAMechanicDrivesAreLeftAlone) {
  Board b;
  const std::uint32_t u = b.put(Team::Blue, rows().melee, centre());
  b.put(Team::Red, rows().melee, at(0, 20000));
  b.s.ents.retarget_wait[u] = 3;
  b.s.scratch.switched.push_back(b.id(u));
  b.phase();
  EXPECT_EQ(b.s.ents.retarget_wait[u], 3);
  b.s.scratch.switched.clear();
  b.s.warps.runs.push_back(WarpRun{b.id(u), b.id(u), 0, 0, 0, false});
  b.phase();
  EXPECT_EQ(b.s.ents.retarget_wait[u], 3);
}

TEST(TargetPhase, ACastingHeroDecidesAsIfNotStunned) {
  Board b;
  const std::uint32_t u = b.put(Team::Blue, rows().melee, centre());
  const std::uint32_t t = b.put(Team::Red, rows().melee, at(0, 20000));
  b.s.ents.stun_ms[u] = 700;
  b.s.hero_units.push_back(HeroUnit{b.id(u), false, true, 0, 0, false});
  b.phase();
  EXPECT_EQ(b.s.ents.target[u], b.id(t));
  EXPECT_EQ(b.s.ents.stun_ms[u], 700) << "the stun is back after the decisions";
  EXPECT_TRUE(b.s.hero_units[0].casting);
  b.s.ents.stun_ms[u] = 0;
  b.phase();
  EXPECT_FALSE(b.s.hero_units[0].casting) << "no stun left to suspend";
}

TEST(TargetPhase, ATauntOverridesTheDecision) {
  Board b;
  const std::uint32_t u = b.put(Team::Blue, rows().archer, centre());
  b.put(Team::Red, rows().melee, at(0, 20000));
  const std::uint32_t taunter = b.put(Team::Red, rows().taunter, at(0, 80000));
  b.s.taunts.taunted.push_back(Taunted{b.id(u), b.id(taunter), b.s.tick + 10});
  b.phase();
  EXPECT_EQ(b.s.ents.target[u], b.id(taunter));
  b.s.ents.stun_ms[u] = 100;
  b.s.ents.target[u] = std::nullopt;
  b.phase();
  EXPECT_EQ(b.s.ents.target[u], std::nullopt) << "a stunned unit is not taunted";
}

TEST(TargetPhase, NewTroopsAreAcquirableFromTheirEighthTick) {
  Board b;
  const std::uint32_t u = b.put(Team::Blue, rows().melee, centre());
  const std::uint32_t t = b.put(Team::Red, rows().melee, at(0, 20000));
  b.s.delay_acquisition(t, false);
  EXPECT_EQ(b.s.ents.acquirable_from[t], b.s.ents.spawn_tick[t] + 7);
  b.s.tick = b.s.ents.spawn_tick[t] + 6;
  b.phase();
  EXPECT_EQ(b.s.ents.target[u], std::nullopt);
  b.s.tick += 1;
  b.phase();
  EXPECT_EQ(b.s.ents.target[u], b.id(t));
  const std::uint32_t building = b.put(Team::Red, rows().cannon, at(0, -20000));
  b.s.delay_acquisition(building, false);
  EXPECT_EQ(b.s.ents.acquirable_from[building], 0u) << "a building is delayed only by an action";
  b.s.delay_acquisition(building, true);
  EXPECT_EQ(b.s.ents.acquirable_from[building], b.s.ents.spawn_tick[building] + 7);
}

// A Blue shot of 600 at t, 18000 short of it and flying 9000 a tick.
Projectile shot_at(Board& b, std::uint32_t t) {
  Projectile p;
  p.team = Team::Blue;
  p.pos = b.s.ents.pos[t] - Vec2{0, 18000};
  p.target = b.id(t);
  p.speed = 9000;
  p.damage = 600;
  return p;
}

// Shots flying at a unit doom it when together they carry its hitpoints and shield and the last
// lands within 600 ms; a doomed unit is not picked by a shooter.
TEST(TargetPhase, ShotsInFlightDoomTheirTarget) {
  Board b;
  const std::uint32_t shooter = b.put(Team::Blue, rows().archer, centre());
  const std::uint32_t t = b.put(Team::Red, rows().melee, at(0, 20000));
  const std::uint32_t other = b.put(Team::Red, rows().melee, at(0, 60000));
  const Projectile p = shot_at(b, t);
  b.s.projectiles = {p, p};
  FlagColumn doomed;
  const auto run = [&] {
    const Calib& c = b.s.calib();
    combat::doomed_by_shots_in_flight(b.s.ents, b.s.projectiles, c.crown_rounding, c.tick_ms, true,
                                      nullptr, doomed);
    return t < doomed.size() && doomed[t];
  };
  EXPECT_TRUE(run()) << "two shots that are each too weak";
  b.s.ents.shield[t] = 300;
  EXPECT_FALSE(run()) << "the shield counts in full";
  b.s.ents.shield[t] = 0;
  b.s.projectiles[1].pos = b.s.ents.pos[t] - Vec2{0, 9000 * 13};
  EXPECT_FALSE(run()) << "the last arrival decides";
  b.s.projectiles[1].pos = b.s.ents.pos[t];
  b.s.projectiles[1].speed = 0;
  EXPECT_TRUE(run()) << "a shot on its destination lands after one tick";
  b.s.projectiles[1].straight = Straight{};
  EXPECT_FALSE(run()) << "a straight shot never dooms";
  b.s.projectiles[1].straight.reset();
  b.phase();
  EXPECT_EQ(b.s.ents.target[shooter], b.id(other));
}

// The list of doomed units the pass reads is the one the lane towers' law leaves for the Path phase
// and the charges: each pass's list replaces the last, none when no shot is out, and the pass reads
// it wherever it lies, with the law on or off.
TEST(TargetPhase, TheLaneTowersKeepThePassDoomedList) {
  for (const DoomedLaneTower law :
       {DoomedLaneTower::ProjectileWalkersTakeKing, DoomedLaneTower::Standing}) {
    Calib c = Calib::shipped();
    c.doomed_lane_tower = law;
    Board b(c);
    const bool kept = law != DoomedLaneTower::Standing;
    const std::uint32_t shooter = b.put(Team::Blue, rows().archer, centre());
    const std::uint32_t t = b.put(Team::Red, rows().melee, at(0, 20000));
    const std::uint32_t near = b.put(Team::Red, rows().melee, at(0, 30000));
    const Projectile p = shot_at(b, t);
    const auto lane_names = [&](std::optional<std::uint32_t> only) {
      const FlagColumn& lane = b.s.scratch.lane_doomed;
      if (!only) return lane.empty();
      if (lane.size() != b.s.ents.len()) return false;
      for (std::uint32_t i = 0; i < lane.size(); ++i)
        if (lane[i] != (i == *only)) return false;
      return true;
    };
    b.s.projectiles = {p, p};
    b.phase();
    EXPECT_EQ(b.s.ents.target[shooter], b.id(near)) << "the doomed one is passed by";
    EXPECT_TRUE(lane_names(kept ? std::optional(t) : std::nullopt));
    b.s.projectiles.clear();
    b.phase();
    EXPECT_TRUE(lane_names(std::nullopt)) << "no shot is out";
    // Shots at the nearest now, with the shooter free to pick again: the list is this pass's alone.
    b.s.ents.target[shooter] = std::nullopt;
    const Projectile q = shot_at(b, near);
    b.s.projectiles = {q, q};
    b.phase();
    EXPECT_EQ(b.s.ents.target[shooter], b.id(t));
    EXPECT_TRUE(lane_names(kept ? std::optional(near) : std::nullopt));
  }
}

// The swing in progress when the target changes: a cancel resets it, a windup switched to an
// enemy already in reach runs on, any other switch of a windup resets it.
TEST(TargetPhase, TheSwingInProgress) {
  struct Case {
    const char* name;
    bool locked_far;  // the old target just past the lock's hold distance
    std::int32_t new_y;
    AttackPhase phase;
    bool runs_on;
  } cases[] = {
      {"a cancelled lock", true, 200000, AttackPhase::Cooldown, false},
      {"a windup switched into reach", false, 20000, AttackPhase::Windup, true},
      {"a windup switched out of reach", false, 60000, AttackPhase::Windup, false},
      {"a cooldown switched out of reach", false, 60000, AttackPhase::Cooldown, true},
  };
  for (const Case& k : cases) {
    Calib c = Calib::shipped();
    c.preserve_target_if_hit_started = true;
    c.preserve_target_scope = PreserveTargetScope::AllAttackers;
    Board b(c);
    const std::uint32_t u = b.put(Team::Blue, rows().melee, centre());
    const std::int32_t hold = 21600 + c.cancel_hit_from_long_distance_range + 18000;
    const std::uint32_t old =
        b.put(Team::Red, rows().melee, at(k.locked_far ? hold + 1 : 90000, 0));
    const std::uint32_t fresh = b.put(Team::Red, rows().melee, at(0, k.new_y));
    b.s.ents.target[u] = b.id(old);
    b.s.ents.target_locked[u] = k.locked_far;
    b.s.ents.fired_at[u] = b.id(old);
    b.s.ents.attack_phase[u] = k.phase;
    b.s.ents.attack_ms[u] = 400;
    b.phase();
    const bool switched = b.s.ents.target[u] == b.id(fresh);
    EXPECT_TRUE(k.locked_far || switched) << k.name;
    EXPECT_EQ(b.s.ents.attack_ms[u] == 400, k.runs_on) << k.name;
    EXPECT_EQ(b.s.ents.fired_at[u].has_value(), !switched) << "a new target clears the lock";
  }
}

// A unit holding nothing with nothing in sight: the flags of its last scan are cleared, the swing
// runs on unless the decision cancels it, and a wait still running counts down untouched.
TEST(TargetPhase, NothingHeldAndNothingInSight) {
  struct Case {
    const char* name;
    bool hidden;
    std::int16_t wait;
    std::int32_t attack_ms;
    AttackPhase phase;
    bool resume, launched;
    std::int16_t wait_after;
  } cases[] = {
      {"a free unit", false, 0, 400, AttackPhase::Windup, false, false, 0},
      {"a hidden unit cancels its swing", true, 0, 0, AttackPhase::Idle, true, false, 0},
      {"a wait still running", false, 3, 400, AttackPhase::Windup, true, true, 2},
  };
  for (const Case& k : cases) {
    Board b;
    const std::uint32_t u = b.put(Team::Blue, rows().melee, centre());
    const std::uint32_t far = b.put(Team::Red, rows().melee, at(0, 250000));
    Entities& e = b.s.ents;
    if (k.hidden) e.hide[u] = HideState::Hidden;
    e.retarget_wait[u] = k.wait;
    e.retarget_on_resume[u] = true;
    e.launched_beyond[u] = true;
    e.chase_inside[u] = b.id(far);
    e.chase_dropped[u] = b.id(far);
    e.attack_phase[u] = AttackPhase::Windup;
    e.attack_ms[u] = 400;
    b.phase();
    EXPECT_EQ(e.target[u], std::nullopt) << k.name;
    EXPECT_EQ(e.attack_ms[u], k.attack_ms) << k.name;
    EXPECT_EQ(e.attack_phase[u], k.phase) << k.name;
    EXPECT_EQ(e.retarget_on_resume[u], k.resume) << k.name;
    EXPECT_EQ(e.launched_beyond[u], k.launched) << k.name;
    EXPECT_EQ(e.chase_inside[u].has_value(), k.wait > 0) << k.name;
    EXPECT_EQ(e.chase_dropped[u], b.id(far)) << k.name;
    EXPECT_EQ(e.retarget_wait[u], k.wait_after) << k.name;
  }
}

// A unit that keeps the target it holds: the flags of its last tick are cleared, a chase it dropped
// on that same target is forgotten, and its chase and load columns follow their laws; a
// variable-damage row that keeps a target past its keep reach mid-swing still starts its wait.
TEST(TargetPhase, AUnitThatKeepsItsTarget) {
  using Tune = void (*)(Calib&);
  struct Case {
    const char* name;
    std::uint16_t row;
    std::int32_t dy;
    Tune tune;
    bool kept, chase_inside;
    std::uint8_t load_hold;
    std::int16_t wait;
  } cases[] = {
      {"a melee in reach", rows().melee, 20000, [](Calib&) {}, true, true, 1, 0},
      {"a chase law that never drops", rows().melee, 20000,
       [](Calib& c) { c.chase_drop_range = ChaseDropRange::SightPlusRadii; }, true, false, 1, 0},
      {"a load timer that stands after a walk loss", rows().melee, 20000,
       [](Calib& c) {
         c.load_timer_target_loss = LoadTimerTargetLoss::Client15535StandsAfterWalkLoss;
       },
       true, true, 0, 0},
      {"a melee chasing under the variable-rows law", rows().melee, 70000,
       [](Calib& c) {
         c.retarget_wait_reach_loss = RetargetWaitReachLoss::Client15535AfterReachLossVariableRows;
       },
       true, true, 1, 0},
      {"a beam chasing under the variable-rows law", rows().beam, 70000,
       [](Calib& c) {
         c.retarget_wait_reach_loss = RetargetWaitReachLoss::Client15535AfterReachLossVariableRows;
       },
       false, false, 1, 5},
  };
  for (const Case& k : cases) {
    Calib c = Calib::shipped();
    k.tune(c);
    Board b(c);
    const std::uint32_t u = b.put(Team::Blue, k.row, centre());
    const std::uint32_t t = b.put(Team::Red, rows().melee, at(0, k.dy));
    Entities& e = b.s.ents;
    e.target[u] = b.id(t);
    e.attack_phase[u] = AttackPhase::Cooldown;
    e.attack_ms[u] = 900;
    e.launched_beyond[u] = true;
    e.chase_dropped[u] = b.id(t);
    e.chase_inside[u] = b.id(t);
    e.target_doomed[u] = true;
    e.load_hold[u] = 1;
    b.phase();
    EXPECT_EQ(e.target[u], k.kept ? std::optional(b.id(t)) : std::nullopt) << k.name;
    EXPECT_EQ(e.retarget_wait[u], k.wait) << k.name;
    EXPECT_EQ(e.attack_ms[u], k.wait > 0 ? 0 : 900) << k.name;
    if (k.wait > 0) continue;  // a wait leaves the unit's other columns to the next ticks
    EXPECT_FALSE(e.launched_beyond[u]) << k.name;
    EXPECT_EQ(e.chase_dropped[u], std::nullopt) << k.name;
    EXPECT_EQ(e.chase_inside[u], k.chase_inside ? std::optional(b.id(t)) : std::nullopt) << k.name;
    EXPECT_FALSE(e.target_doomed[u]) << k.name << ": no shot flies at it";
    EXPECT_EQ(e.load_hold[u], k.load_hold) << k.name;
  }
}

TEST(TargetPhase, AUnitMarkedDeadInsideATickTakesNoTarget) {
  // Inside a tick the live list is read once and kept; a unit whose row is marked dead before its
  // slot is freed is still on that list, and must take no target.
  Board b;
  const std::uint32_t u = b.put(Team::Blue, rows().melee, centre());
  b.put(Team::Red, rows().melee, at(0, 20000));
  const state::KeepLiveUnits keep(b.s);
  b.s.ents.alive[u] = false;
  ASSERT_EQ(state::live_slots(b.s).size(), 2u);  // the kept list is not read again
  b.phase();
  EXPECT_EQ(b.s.ents.target[u], std::nullopt);
}

TEST(TargetPhase, TheTickLetsCrownTowersAcquire) {
  Board b(Calib::shipped(), true);
  const std::uint32_t tower = b.s.towers[0][1]->index;
  const std::uint32_t u = b.put(Team::Red, rows().melee, b.s.ents.pos[tower] + Vec2{0, 60000});
  b.s.tick_once();
  EXPECT_EQ(b.s.ents.target[tower], b.id(u));
  EXPECT_EQ(b.s.ents.target[u], b.s.towers[0][1]);
}

TEST(TargetPhase, ATargetThatDiedThisTickOrAnEmptyBoardNeverFault) {
  Board b;
  const std::uint32_t u = b.put(Team::Blue, rows().stone, centre());
  b.phase();
  const std::uint32_t t = b.put(Team::Red, rows().stone, centre());
  b.phase();
  EXPECT_EQ(b.s.ents.target[u], b.id(t));
  b.s.ents.hp[t] = 0;
  b.phase();
  EXPECT_EQ(b.s.ents.target[u], std::nullopt);
  b.s.config.calib.post_kill_wait_ticks = 40000;
  EXPECT_THROW(b.phase(), Fault) << "a wait longer than its 16-bit counter";
}

}  // namespace

}  // namespace target_phase_test
