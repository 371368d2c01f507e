#include <gtest/gtest.h>

#include <limits>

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

// Held as far as the sight reaches, sight + both radii, and not one subtile farther.
TEST(TargetDecide, AKnockedTargetInSightIsHeld) {
  Board b;
  const std::uint32_t u = b.put(Team::Blue, rows().melee, centre());
  const std::uint32_t t = b.put(Team::Red, rows().melee, at(80000, 0));
  const std::uint32_t closer = b.put(Team::Red, rows().melee, at(0, 60000));
  b.s.ents.target[u] = b.id(t);
  EXPECT_EQ(b.decide(u).target, b.id(closer));
  b.s.ents.knock_ms[t] = 200;
  EXPECT_EQ(b.decide(u).target, b.id(t));
  b.s.ents.pos[t] = at(99000 + 18000, 0);
  EXPECT_EQ(b.decide(u).target, b.id(t)) << "on the edge of sight";
  b.s.ents.pos[t].x += 1;
  EXPECT_EQ(b.decide(u).target, b.id(closer)) << "past it";
}

// A shooter keeps a doomed target it fired at while it attacks, or while the target is within
// range + the keep extension; otherwise it lets it go.
TEST(TargetDecide, ADoomedTargetFiredAt) {
  Board b;
  const std::uint32_t u = b.put(Team::Blue, rows().archer, centre());
  const std::uint32_t t = b.put(Team::Red, rows().melee, at(0, 90000 + 18000 + 451));
  FlagColumn doomed(b.s.ents.len(), false);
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

// A Target phase reads the shots in flight: one shot that kills the nearer enemy sends a shooter
// to the farther one, and with no shot it takes the nearer.
TEST(TargetDecide, OneShotInFlightDoomsItsTargetForAPhase) {
  for (const bool shot : {false, true}) {
    Board b;
    const std::uint32_t u = b.put(Team::Blue, rows().archer, centre());
    const std::uint32_t t = b.put(Team::Red, rows().melee, at(0, 30000));
    const std::uint32_t other = b.put(Team::Red, rows().melee, at(0, 60000));
    b.s.ents.hp[t] = 10;
    if (shot) {
      Projectile p;
      p.pos = at(0, 29000);
      p.target = b.id(t);
      p.speed = 10000;
      p.damage = 1000;
      p.hits_ground = true;
      b.s.projectiles.push_back(p);
    }
    b.phase();
    EXPECT_EQ(b.s.ents.target[u], b.id(shot ? other : t)) << shot;
  }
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

// The Target phase's test for a unit its decision gives nothing, asked before deciding.
bool decides_nothing(Board& b, std::uint32_t u) {
  const target::TargetCtx ctx = b.ctx();
  const Entities& e = b.s.ents;
  return target::decides_nothing(ctx, u, b.s.row(e.card[u]),
                                 target::filed_rows(ctx.hash, target::other_side(e.team[u])));
}

// The Target phase's wider test, asked of a troop the first one leaves to the decision.
bool sees_no_foe(Board& b, std::uint32_t u) {
  const target::TargetCtx ctx = b.ctx();
  const Entities& e = b.s.ents;
  return target::sees_no_foe(ctx, u, b.s.row(e.card[u]),
                             target::filed_rows(ctx.hash, target::other_side(e.team[u])));
}

EntityId put_foe(Board& b, Vec2 p) { return b.id(b.put(Team::Red, rows().melee, p)); }

// A lone unit with nobody filed near is told to take nothing without its decision; a held target,
// a resume, a hiding and an enemy filed in a bucket row its reach spans (in sight or not) each
// send it to the decision. Whenever it is told so, the decision itself gives nothing.
TEST(TargetDecide, DecidesNothingWithoutDecidingOnlyWhereTheDecisionGivesNothing) {
  struct Case {
    const char* what;
    void (*set)(Board&, std::uint32_t u);
    bool nothing;
  };
  const Case cases[] = {
      {"alone", [](Board&, std::uint32_t) {}, true},
      {"an enemy far below", [](Board& b, std::uint32_t) { put_foe(b, at(0, -250000)); }, true},
      {"an enemy far above", [](Board& b, std::uint32_t) { put_foe(b, at(3000, 250000)); }, true},
      {"an enemy in sight", [](Board& b, std::uint32_t) { put_foe(b, at(0, 60000)); }, false},
      {"an enemy beside, out of sight", [](Board& b, std::uint32_t) { put_foe(b, at(150000, 0)); },
       false},
      {"a far target held",
       [](Board& b, std::uint32_t u) { b.s.ents.target[u] = put_foe(b, at(0, 250000)); }, false},
      {"a resume", [](Board& b, std::uint32_t u) { b.s.ents.retarget_on_resume[u] = true; }, false},
      {"hidden", [](Board& b, std::uint32_t u) { b.s.ents.hide[u] = HideState::Hidden; }, false},
      {"rising", [](Board& b, std::uint32_t u) { b.s.ents.hide[u] = HideState::Rising; }, false},
      {"deploying, an enemy far",
       [](Board& b, std::uint32_t u) {
         b.s.ents.deploy_ms[u] = 100;
         put_foe(b, at(0, 250000));
       },
       true},
      {"stunned", [](Board& b, std::uint32_t u) { b.s.ents.stun_ms[u] = 500; }, true},
  };
  for (const Case& c : cases) {
    Board b;
    const std::uint32_t u = b.put(Team::Blue, rows().melee, centre());
    c.set(b, u);
    EXPECT_EQ(decides_nothing(b, u), c.nothing) << c.what;
    if (c.nothing) {
      EXPECT_EQ(b.decide(u), (target::TargetDecision{u, {}, false, {}, false, false})) << c.what;
    }
  }
  Board b;
  const std::uint32_t u = b.put(Team::Blue, rows().melee, centre());
  const EntityId near = put_foe(b, at(0, 60000));
  EXPECT_EQ(b.decide(u).target, near) << "the enemy in sight is what the decision takes";
}

// A troop's scan finds a troop only in its sight, shorter than the whole reach that spans
// buildings and towers: an enemy troop filed within the whole reach but past the sight leaves
// the decision nothing to take, told by the wider test, for a building seeking as for a troop; an
// enemy in sight, a building in the reach, a held target, a resume or a hiding are left to the
// decision.
TEST(TargetDecide, SeesNoFoeOnlyWhereTheScanCanTakeNothing) {
  struct Case {
    const char* what;
    std::uint16_t Rows::*seeker;
    void (*set)(Board&, std::uint32_t u);
    bool nothing;  // the first test
    bool wide;     // the wider one
  };
  const Case cases[] = {
      {"alone", &Rows::melee, [](Board&, std::uint32_t) {}, true, true},
      {"an enemy past the sight, in the whole reach", &Rows::melee,
       [](Board& b, std::uint32_t) { put_foe(b, at(0, 140000)); }, false, true},
      {"the same, below", &Rows::melee,
       [](Board& b, std::uint32_t) { put_foe(b, at(-20000, -140000)); }, false, true},
      {"an enemy in sight", &Rows::melee, [](Board& b, std::uint32_t) { put_foe(b, at(0, 90000)); },
       false, false},
      {"an enemy beside, out of sight", &Rows::melee,
       [](Board& b, std::uint32_t) { put_foe(b, at(150000, 0)); }, false, false},
      {"an enemy building past the sight, in the whole reach", &Rows::melee,
       [](Board& b, std::uint32_t) { b.put(Team::Red, rows().cannon, at(0, 140000)); }, false,
       false},
      {"an enemy building far off, with its box clear", &Rows::melee,
       [](Board& b, std::uint32_t) {
         put_foe(b, at(0, 140000));
         b.put(Team::Red, rows().cannon, at(150000, 260000));
       },
       false, true},
      {"a building seeking, an enemy past its sight", &Rows::cannon,
       [](Board& b, std::uint32_t) { put_foe(b, at(0, 140000)); }, false, true},
      {"a building seeking, an enemy in sight", &Rows::cannon,
       [](Board& b, std::uint32_t) { put_foe(b, at(0, 90000)); }, false, false},
      {"a far target held", &Rows::melee,
       [](Board& b, std::uint32_t u) { b.s.ents.target[u] = put_foe(b, at(0, 140000)); }, false,
       false},
      {"a resume", &Rows::melee,
       [](Board& b, std::uint32_t u) {
         put_foe(b, at(0, 140000));
         b.s.ents.retarget_on_resume[u] = true;
       },
       false, false},
      {"rising", &Rows::melee,
       [](Board& b, std::uint32_t u) {
         put_foe(b, at(0, 140000));
         b.s.ents.hide[u] = HideState::Rising;
       },
       false, false},
  };
  for (const Case& c : cases) {
    Board b;
    const std::uint32_t u = b.put(Team::Blue, rows().*c.seeker, centre());
    c.set(b, u);
    EXPECT_EQ(decides_nothing(b, u), c.nothing) << c.what;
    EXPECT_EQ(sees_no_foe(b, u), c.wide) << c.what;
    if (c.wide) {
      EXPECT_EQ(b.decide(u), (target::TargetDecision{u, {}, false, {}, false, false})) << c.what;
    }
  }
}

// A building's scan reads the whole reach and measures every enemy filed there, and a point off
// the grid, filed in a border bucket, may be too far to measure, as may a point on the grid from
// a seeker far off it with a reach that spans the grid: the wider test leaves such a reach to the
// decision, which faults.
TEST(TargetDecide, SeesNoFoeLeavesAReachOverABorderBucketToTheScan) {
  const std::int32_t far = std::numeric_limits<std::int32_t>::min() + 1000;
  const struct {
    const char* what;
    Vec2 seeker, foe;
    std::int32_t reach;  // the whole reach, when not the row's own
  } cases[] = {
      {"an enemy off the grid", Vec2{20000, 288000}, Vec2{far, 288000 + 140000}, 0},
      {"the seeker off the grid", Vec2{far, 288000}, Vec2{5000, 288000 + 140000}, 0},
      // The reach ends in a bucket on the grid, whose far edge lies past the largest distance.
      {"the seeker off the grid, its reach over it", Vec2{-2147300000, 288000},
       Vec2{197000, 288000 + 140000}, std::numeric_limits<std::int32_t>::max() - 100},
  };
  for (const auto& c : cases) {
    Board b;
    const std::uint32_t u = b.put(Team::Blue, rows().cannon, c.seeker);
    put_foe(b, c.foe);
    if (c.reach != 0) {
      Calib& k = b.s.config.calib;
      const CardDef& r = b.s.row(b.s.ents.card[u]);
      k.extra_sight_range_to_building = 0;
      k.extra_sight_range_to_building = c.reach - target::scan_reach(b.ctx(), u, r);
      ASSERT_EQ(target::scan_reach(b.ctx(), u, r), c.reach) << c.what;
    }
    EXPECT_FALSE(sees_no_foe(b, u)) << c.what;
    EXPECT_THROW(b.decide(u), Fault) << c.what;
  }
}

// A sight whose sums overflow faults in a Target phase only where a decision scans with it: a
// unit still deploying takes nothing and is never told so before deciding; here both are.
TEST(TargetDecide, AnOverflowingReachFaultsOnlyWhereTheDecisionScans) {
  Board b;
  b.s.config.calib.extra_sight_range_to_building = std::numeric_limits<std::int32_t>::max();
  const std::uint32_t u = b.put(Team::Blue, rows().melee, centre());
  const EntityId foe = put_foe(b, at(0, 250000));
  b.s.ents.deploy_ms[u] = 100;
  b.s.ents.deploy_ms[foe.index] = 100;
  EXPECT_FALSE(decides_nothing(b, u));
  EXPECT_FALSE(sees_no_foe(b, u));
  EXPECT_NO_THROW(b.phase());
  b.s.ents.deploy_ms[u] = 0;
  EXPECT_THROW(b.phase(), Fault);
}

// Boards of towers and units spread over the whole arena and past it, some sides crowded so that
// troops scan ring by ring, units holding targets live and dead, waiting on a resume, hidden,
// rising, deploying, stunned or knocked, under the laws those read: wherever either test says a
// unit takes nothing, its decision gives it nothing and raises no flag.
TEST(TargetDecide, DecidesNothingAgreesWithTheDecisionOnRandomBoards) {
  const std::uint16_t Rows::*kinds[] = {&Rows::melee, &Rows::archer, &Rows::flier, &Rows::cannon,
                                        &Rows::giant, &Rows::sniper, &Rows::stone};
  constexpr int KINDS = sizeof kinds / sizeof kinds[0];
  Rng rng = Rng::seeded(83);
  std::size_t told = 0, decided = 0, wide = 0;
  for (int board = 0; board < 160; ++board) {
    Calib k = Calib::shipped();
    if (rng.below(2) == 0) k.hide_rise_law = RiseLaw::EngineRisingPhase;
    if (rng.below(2) == 0) k.knocked_lost_target = KnockedLostTarget::Client15535Rescans;
    if (rng.below(2) == 0) k.scan_reach = ScanReach::Client15535PlusOwnRadius;
    if (rng.below(2) == 0) k.extra_sight_range_to_crown_towers = 0;
    Board b(k, rng.below(3) != 0);
    b.s.king_active = {rng.below(2) == 0, rng.below(2) == 0};
    // A crowd of one side's troops in one place, or a few units of either side anywhere.
    const bool crowd = board % 4 == 0;
    const int n = crowd ? 30 : static_cast<int>(rng.below(8));
    // Each draw is its own statement: the order in which a call's arguments are worked out
    // differs between compilers, and the boards must not.
    auto draw = [&](std::uint32_t span) {
      return static_cast<std::int32_t>(rng.below(span)) - static_cast<std::int32_t>(span / 2);
    };
    const std::int32_t spot_x = draw(200000);
    const Vec2 spot = at(spot_x, draw(700000));
    for (int i = 0; i < n; ++i) {
      const std::int32_t x = crowd ? draw(60000) + 30000 : draw(400000);
      const std::int32_t y = crowd ? draw(60000) + 30000 : draw(800000);
      const Vec2 p = crowd ? spot + Vec2{x, y} : at(x, y);
      const Team side = crowd || rng.below(2) == 0 ? Team::Red : Team::Blue;
      b.put(side, crowd ? rows().melee : rows().*kinds[rng.below(KINDS)], p);
    }
    if (crowd)
      b.put(Team::Blue, rows().archer,
            at(0, static_cast<std::int32_t>(rng.below(500000)) - 250000));
    Entities& e = b.s.ents;
    std::vector<std::uint32_t> live;
    for (std::uint32_t u : e.live_indices()) live.push_back(u);
    const EntityId gone = b.id(b.put(Team::Red, rows().melee, at(0, 0)));
    e.despawn(gone);
    for (std::uint32_t u : live) {
      const std::uint32_t pick = rng.below(8);
      if (pick == 0)
        e.target[u] = e.id_of(live[rng.below(static_cast<std::uint32_t>(live.size()))]);
      if (pick == 1) e.target[u] = gone;
      if (rng.below(6) == 0) e.retarget_on_resume[u] = true;
      const std::uint32_t hide = rng.below(8);
      if (hide < 2) e.hide[u] = hide == 0 ? HideState::Hidden : HideState::Rising;
      if (rng.below(6) == 0) e.deploy_ms[u] = 100;
      if (rng.below(6) == 0) e.stun_ms[u] = 200;
      if (rng.below(6) == 0) e.knock_ms[u] = 200;
    }
    for (std::uint32_t u : live) {
      if (b.s.row(e.card[u]).hit_speed_ms <= 0) continue;
      ++decided;
      if (!decides_nothing(b, u)) {
        if (!sees_no_foe(b, u)) continue;
        ++wide;
      }
      ++told;
      ASSERT_EQ(b.decide(u), (target::TargetDecision{u, {}, false, {}, false, false}))
          << "board " << board << ", unit " << u;
    }
  }
  // Some are told so, and some are sent to the decision.
  EXPECT_GT(told, 30u);
  EXPECT_GT(wide, 10u);
  EXPECT_GT(decided - told, 30u);
}

}  // namespace

}  // namespace target_decide_test
