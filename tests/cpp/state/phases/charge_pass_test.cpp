/*
 * Drives the charge pass, which adds up a troop's run-up, marks it charged once the need is met,
 * and takes either away again on stops, knockbacks and stuns. Most tests write one tick's walk
 * straight into the scratch lists, run the pass alone and read back the charged flag and the
 * progress; the last two run whole ticks instead. The scratch lists run parallel to the entity
 * arrays, so they are sized again after a unit is put down and before its walk is written. With a
 * range of 250 raw, a step of 30 native units is worth 30 * 1000 / 250 = 120 towards a need of
 * 10000.
 */
#include <gtest/gtest.h>

#include "../mechanics/mechanics_field.hpp"

namespace charge_pass_test {

namespace {

using namespace mechanics_test;

// A Blue charging troop with a run-up of 2.5 tiles and a doubled charged speed, whose tick's walk
// is written into the scratch lists by hand, as the Path and Move phases leave them.
struct ChargeField : Mech {
  std::uint16_t runner_row = 0;
  std::uint32_t u = 0;
  explicit ChargeField(std::int32_t range_raw = 250) {
    runner_row = row_with([&](CardDef& r) {
      r.charge = card::ChargeDef{range_raw, 400, 200};
      r.speed = 60;
    });
    u = put(Team::Blue, Field::at(), runner_row);
    // 1080 is the row's speed of 60 times the 18 subtiles in a native unit; the needs of the
    // time-moving accumulator below divide by it.
    s.ents.speed[u] = 1080;
    clear();
  }
  // Makes a tick in which nobody moved, with one entry for each entity now on the board. Taking
  // move_start from the present positions means only what is moved after this call counts as net
  // movement.
  void clear() {
    const std::size_t n = s.ents.len();
    s.scratch.moves.assign(n, Vec2{});
    s.scratch.move_start = s.ents.pos;
    s.scratch.walk_step.assign(n, 0);
    s.scratch.pushed.assign(n, 0);
    s.scratch.jumped.assign(n, 0);
  }
  // One pass after a tick in which the unit asked for `native` units straight ahead.
  void walked(std::int32_t native, std::uint32_t slot) {
    // Must come before the position changes: the step, the planned move and the net move then all
    // agree, 30 native units being 540 subtiles in each.
    clear();
    s.scratch.walk_step[slot] = native;
    s.scratch.moves[slot] = {0, native * 18};
    s.ents.pos[slot].y += native * 18;
    s.charge_pass();
  }
  void walked(std::int32_t native) { walked(native, u); }
  // A tick in which the unit was pushed: the step is recorded but neither a planned move nor a new
  // position, so the result rests on the pushed mark and the sign of the step.
  void laddered(std::int32_t step) {
    clear();
    s.scratch.pushed[u] = 1;
    s.scratch.walk_step[u] = step;
    s.charge_pass();
  }
  bool charged() const { return s.ents.charged[u]; }
  std::int32_t progress() const { return s.ents.charge_progress[u]; }
};

TEST(ChargePass, ShippedLawsChargeOnTheTickTheRunUpCompletes) {
  ChargeField f;
  ASSERT_TRUE(f.s.arm16402());
  EXPECT_EQ(f.s.charge_need(f.u), 10000);
  // 83 steps give 83 * 120 = 9960, just short of 10000; the 84th would make 10080, which charges
  // the unit and sets the progress back to zero.
  for (int k = 1; k <= 83; ++k) f.walked(30);
  EXPECT_FALSE(f.charged());
  EXPECT_EQ(f.progress(), 83 * 120);
  f.walked(30);
  EXPECT_TRUE(f.charged());
  EXPECT_EQ(f.progress(), 0);
  f.walked(30);  // once charged, movement adds nothing
  EXPECT_TRUE(f.charged());
  EXPECT_EQ(f.progress(), 0);
}

TEST(ChargePass, OutsideThe16402ArmTheStepIsThePlannedMove) {
  ChargeField f;
  // Another path model takes the unit off the arm, so the pass reads the length of the planned
  // move in place of walk_step.
  f.s.config.path_model = static_cast<std::uint8_t>(PathModel::LaneSnap);
  f.clear();
  f.s.scratch.walk_step[f.u] = 999;     // ignored off the arm
  f.s.scratch.moves[f.u] = {324, 432};  // 540 subtiles, 30 native
  f.s.charge_pass();
  EXPECT_EQ(f.progress(), 120);
  f.clear();
  f.s.scratch.moves[f.u] = {1, 1};  // below 4 squared: no step, and the run-up is lost
  f.s.charge_pass();
  EXPECT_EQ(f.progress(), 0);
}

TEST(ChargePass, AStopResetsOrHoldsByTheLaw) {
  for (const ChargeStopRule rule : {ChargeStopRule::Reset, ChargeStopRule::Hold}) {
    ChargeField f;
    f.s.config.calib.charge_progress_on_stop = rule;
    f.walked(30);
    f.walked(30);
    f.walked(0);
    // Two steps of 30 have built up 240 before the stop; a stop under either law leaves the unit
    // uncharged.
    EXPECT_EQ(f.progress(), rule == ChargeStopRule::Reset ? 0 : 240);
    EXPECT_FALSE(f.charged());
  }
}

TEST(ChargePass, LadderTicks) {
  struct Case {
    const char* name;
    bool charged_before;
    std::int32_t step;
    std::int32_t stun_ms, deploy_ms;
    bool charged_after;
    std::int32_t progress_after;
  };
  // A push ends a charge whichever way the unit steps, and the tick that ends it adds no progress.
  // An uncharged unit keeps its 1000 and gains 40 * 1000 / 250 = 160. A stun or an unfinished
  // deployment wipes the run-up in spite of the forward step.
  const Case cases[] = {
      {"a charged unit with no step", true, 0, 0, 0, false, 0},
      {"a charged unit stepping back", true, -25, 0, 0, false, 0},
      {"a charged unit stepping on", true, 40, 0, 0, false, 0},
      {"an uncharged unit stepping on", false, 40, 0, 0, false, 1000 + 160},
      {"stunned", false, 40, 100, 0, false, 0},
      {"deploying", false, 40, 0, 100, false, 0},
  };
  for (const Case& k : cases) {
    ChargeField f;
    f.s.ents.charged[f.u] = k.charged_before;
    // A charged unit holds no progress, so only the uncharged cases start with some to keep or
    // lose.
    f.s.ents.charge_progress[f.u] = k.charged_before ? 0 : 1000;
    f.s.ents.stun_ms[f.u] = k.stun_ms;
    f.s.ents.deploy_ms[f.u] = k.deploy_ms;
    f.laddered(k.step);
    EXPECT_EQ(f.charged(), k.charged_after) << k.name;
    EXPECT_EQ(f.progress(), k.progress_after) << k.name;
  }
}

TEST(ChargePass, WhatKeepsTheRunUpThroughALadderOrAJump) {
  ChargeField f;
  f.s.ents.charged[f.u] = true;
  f.s.ents.jumping[f.u] = true;
  f.laddered(0);
  EXPECT_TRUE(f.charged()) << "jumping";
  // Cleared first so that the recoil alone can be what keeps the charge in the next pass.
  f.s.ents.jumping[f.u] = false;

  f.s.evo.rams.push_back(RamState{f.id(f.u), std::nullopt, {}, true});
  f.laddered(0);
  EXPECT_TRUE(f.charged()) << "recoiling from its own hit";
  // The same record with its recoil over no longer protects the unit, which shows that the flag
  // counts and not the mere presence of a ram.
  f.s.evo.rams.back().recoil = false;
  f.laddered(0);
  EXPECT_FALSE(f.charged()) << "a ram off its recoil";

  ChargeField g;
  g.s.ents.charged[g.u] = true;
  g.s.config.calib.charge_reset_on_knockback = false;
  g.laddered(0);
  EXPECT_TRUE(g.charged()) << "knockback keeps the charge under the law";

  ChargeField h;
  h.walked(30);
  h.clear();
  // The step is zero here, which under the default law would lose the 120 already gained; the
  // jumped mark holds it.
  h.s.scratch.jumped[h.u] = 1;
  h.s.charge_pass();
  EXPECT_EQ(h.progress(), 120) << "in a jump it neither gains nor loses";
}

TEST(ChargePass, NoRunUpWhileAShieldStandsForAnEvolutionThatChargesAfterIt) {
  ChargeField f;
  const std::uint16_t shielded = f.row_with(
      [&](CardDef& r) {
        r.charge = card::ChargeDef{250, 400, 200};
        r.evo = card::EvoDef{};
        r.evo->charge_after_shield = true;
      },
      "Shielded");
  const std::uint32_t v = f.put(Team::Blue, Field::at().add({36000, 0}), shielded);
  f.s.ents.shield[v] = 100;
  // 100 steps of 120 would come to 12000, more than the need, so only the shield can be holding
  // the unit back.
  for (int k = 0; k < 100; ++k) f.walked(30, v);
  EXPECT_FALSE(f.s.ents.charged[v]);
  EXPECT_EQ(f.s.ents.charge_progress[v], 0);
  f.s.ents.shield[v] = 0;
  f.walked(30, v);
  EXPECT_EQ(f.s.ents.charge_progress[v], 120);
}

TEST(ChargePass, EachAccumulatorsGainAndNeed) {
  // The unit moves (0, 540) subtiles; its target stands 3 tiles straight to its side.
  struct Case {
    const char* name;
    ChargeAccumulator acc;
    ChargeRangeUnit unit;
    ChargeMultiplier mult;
    bool target_aside;
    std::int64_t need;
    std::int32_t gain;
  };
  // The need starts as a distance: 250 centitiles are 2.5 tiles of 18000 subtiles, or 45000, and
  // 250 millitiles a tenth of that. Time moving turns it into milliseconds at the unit's speed,
  // 45000 * 50 / 1080 = 2083, and gains 50 a tick. Where the multiplier means faster accumulation,
  // the 200 percent halves the need and leaves the gain as it was: 10000 becomes 5000 and the time
  // 1041.
  const Case cases[] = {
      {"walk length", ChargeAccumulator::WalkDeltaLength, ChargeRangeUnit::Centitiles,
       ChargeMultiplier::MovementWhenCharged, false, 45000, 540},
      {"walk length, millitiles", ChargeAccumulator::WalkDeltaLength, ChargeRangeUnit::Millitiles,
       ChargeMultiplier::MovementWhenCharged, false, 4500, 540},
      {"toward a target ahead", ChargeAccumulator::WalkDeltaTowardTarget,
       ChargeRangeUnit::Centitiles, ChargeMultiplier::MovementWhenCharged, false, 45000, 540},
      {"toward a target aside", ChargeAccumulator::WalkDeltaTowardTarget,
       ChargeRangeUnit::Centitiles, ChargeMultiplier::MovementWhenCharged, true, 45000, 0},
      {"net move", ChargeAccumulator::NetMoveLength, ChargeRangeUnit::Centitiles,
       ChargeMultiplier::MovementWhenCharged, false, 45000, 540},
      {"time moving", ChargeAccumulator::TimeMoving, ChargeRangeUnit::Centitiles,
       ChargeMultiplier::MovementWhenCharged, false, 45000 * 50 / 1080, 50},
      {"time moving, faster accumulation", ChargeAccumulator::TimeMoving,
       ChargeRangeUnit::Centitiles, ChargeMultiplier::AccumulationRate, false,
       45000 * 100 / 200 * 50 / 1080, 50},
      {"permille, faster accumulation", ChargeAccumulator::Client16402ProgressPermille,
       ChargeRangeUnit::Centitiles, ChargeMultiplier::AccumulationRate, false, 5000, 120},
  };
  for (const Case& k : cases) {
    ChargeField f;
    Calib& c = f.s.config.calib;
    c.charge_accumulator = k.acc;
    c.charge_range_unit = k.unit;
    c.charge_multiplier_meaning = k.mult;
    const Vec2 at = f.s.ents.pos[f.u];
    const std::uint32_t t =
        f.put(Team::Red, at.add(k.target_aside ? Vec2{54000, 0} : Vec2{0, 54000}), f.melee);
    f.s.ents.target[f.u] = f.id(t);
    EXPECT_EQ(f.s.charge_need(f.u), k.need) << k.name;
    f.walked(30);
    EXPECT_EQ(f.progress(), k.gain) << k.name;
  }
}

TEST(ChargePass, NetMoveCountsWhatTheUnitReallyMoved) {
  ChargeField f;
  f.s.config.calib.charge_accumulator = ChargeAccumulator::NetMoveLength;
  f.clear();
  f.s.scratch.moves[f.u] = {0, 5400};
  // The move of (300, 400) has length 500, which is what counts, not the 5400 planned.
  f.s.ents.pos[f.u].x += 300;  // a contact pushed it aside, the walk was blocked
  f.s.ents.pos[f.u].y += 400;
  f.s.charge_pass();
  EXPECT_EQ(f.progress(), 500);
}

TEST(ChargePass, OnlyLiveChargingTroopsTakePart) {
  ChargeField f;
  const std::uint32_t plain = f.put(Team::Blue, Field::at().add({36000, 0}), f.melee);
  // The building has the same charging row as the runner, so only its kind can keep it from
  // gaining progress.
  const std::uint32_t building =
      f.put(Team::Blue, Field::at().add({-36000, 0}), f.runner_row, 1000, EntityKind::Building);
  f.clear();
  for (const std::uint32_t i : {f.u, plain, building}) f.s.scratch.walk_step[i] = 30;
  f.s.charge_pass();
  EXPECT_EQ(f.progress(), 120);
  EXPECT_EQ(f.s.ents.charge_progress[plain], 0);
  EXPECT_EQ(f.s.ents.charge_progress[building], 0);
}

TEST(ChargePass, UnitsMadeAfterTheScratchWasFilledAreReadAsStandingStill) {
  ChargeField f;
  f.walked(30);
  const std::uint32_t late = f.put(Team::Blue, Field::at().add({36000, 0}), f.runner_row);
  // The test needs the new unit's slot to lie past the end of the lists, which were sized before
  // it was put down.
  ASSERT_GE(late, f.s.scratch.walk_step.size());
  f.s.ents.charge_progress[late] = 500;
  f.s.scratch.walk_step[f.u] = 30;
  EXPECT_NO_THROW(f.s.charge_pass());
  // Read as a step of zero, the late unit loses its 500 as at any stop, while the runner goes on
  // from 120 to 240.
  EXPECT_EQ(f.s.ents.charge_progress[late], 0);
  EXPECT_EQ(f.progress(), 240);
}

// Whole ticks: the charging unit walks toward a distant enemy, is charged on the tick its steps
// reach ten times its run-up, then walks twice as fast and strikes with its charge damage.
TEST(ChargePass, ThroughWholeTicksTheChargeDoublesTheStepAndStrikesHard) {
  ChargeField f;
  CardDef& r = f.db->rows[f.runner_row];
  r.damage = 50;
  // Ten tiles of sight take in the enemy six tiles away, and its speed of zero keeps it there, so
  // the run is long enough to complete the charge.
  r.sight_range = 10 * 18000;
  f.s.ents.damage[f.u] = 50;
  const Vec2 at = f.s.ents.pos[f.u];
  const std::uint32_t foe = f.put(Team::Red, at.add({0, 6 * 18000}), f.melee, 5000);
  f.s.ents.speed[foe] = 0;
  std::int64_t sum = 0;
  std::int32_t before = 0;
  std::uint32_t charged_on = 0;
  bool doubled = false;
  // Stops on the first tick that changes the enemy's hit points, so the loss checked at the end is
  // that of the first hit: 400 when charged, 50 when not.
  for (int k = 0; k < 200 && f.s.ents.alive[f.u] && f.s.ents.hp[foe] == 5000; ++k) {
    // Read before the tick, so that the step which completes the run-up is still added to the sum.
    const bool was = f.charged();
    f.s.tick_once();
    const std::int32_t step = f.s.scratch.walk_step[f.u];
    if (!was) {
      // Repeats the pass's own sum, rounding each step down by itself; 250 is the fixture's
      // default range and must change with it. A step backwards counts as zero.
      sum += std::int64_t{std::max(step, 0)} * 1000 / 250;
      EXPECT_EQ(f.charged(), sum >= 10000) << "tick " << f.s.tick;
      if (f.charged()) {
        charged_on = f.s.tick;
        before = step;
      }
    } else if (step > 0 && charged_on + 1 == f.s.tick) {
      EXPECT_EQ(step, 2 * before);
      doubled = true;
    }
  }
  ASSERT_NE(charged_on, 0u);
  EXPECT_TRUE(doubled);
  EXPECT_EQ(f.s.ents.hp[foe], 5000 - 400) << "the charged hit lands with the charge damage";
  EXPECT_FALSE(f.charged()) << "the hit spends the charge";
}

}  // namespace

namespace {

// Whole ticks with a charger, a spear thrower and a stage unit, each stunned, frozen, pushed,
// turned into another row or killed mid-run, their slots taken by plain units of the other side.
TEST(ChargePass, CarriersStoppedOrReplacedMidRunNeverFaultNorReachTheirSlotsHeirs) {
  ChargeField f;
  const std::uint16_t thrower = f.row_with(
      [](CardDef& r) {
        r.evo = card::EvoDef{};
        r.evo->spear = card::SpearDef{63000, 90000, 3600, 600, 111, 100, 5000, 200, 160};
      },
      "Thrower");
  const std::uint16_t stager = f.row_with(
      [](CardDef& r) {
        r.evo = card::EvoDef{};
        r.evo->stages = card::StagesDef{{14, 47, 165, 330}, {4, 9, 49}, 50, 7000};
      },
      "Stager");
  const std::uint32_t spear = f.put(Team::Blue, Field::at(-36000, 0), thrower);
  const std::uint32_t stage = f.put(Team::Blue, Field::at(36000, 0), stager);
  for (const std::uint32_t i : {f.u, spear, stage}) f.s.ents.speed[i] = 1080;
  f.s.evo.spears.emplace_back(f.id(spear), 0);
  f.s.evo.stages.emplace_back(f.id(stage), f.s.tick);
  for (std::int32_t k = 0; k < 3; ++k)
    f.put(Team::Red, Field::at(-36000 + 36000 * k, 90000), f.melee);
  std::vector<std::uint32_t> heirs;
  const auto replace = [&](std::uint32_t slot) {
    f.kill(slot);
    const std::uint32_t h = f.put(Team::Red, Field::at(0, 60000), f.melee);
    // A marker value: a stage record that still acted on this slot would write over it, and the
    // check after each tick would see the change.
    f.s.ents.combo_ix[h] = 7;
    heirs.push_back(h);
  };
  for (std::uint32_t t = 0; t < 60; ++t) {
    if (t == 10) f.s.ents.stun_ms[f.u] = 500;
    if (t == 12) f.give(spear, f.freeze, 400);
    if (t == 14) {
      f.s.ents.push_active[stage] = true;
      f.s.ents.push_speed[stage] = 100;
      // Push targets are in native units, hence the division by 18; this one lies 500 units behind
      // the unit, away from the enemies.
      f.s.ents.push_target[stage] = {f.s.ents.pos[stage].x / 18, f.s.ents.pos[stage].y / 18 - 500};
    }
    // The runner changes to a row without a charge in the middle of its run, and is later killed
    // in that form.
    if (t == 20) f.s.rebind_unit(f.u, f.melee, true);
    if (t == 30) replace(spear);
    if (t == 32) replace(stage);
    if (t == 34) replace(f.u);
    ASSERT_NO_THROW(f.s.tick_once()) << "tick " << t;
    for (const std::uint32_t h : heirs) {
      // An heir may itself fall in the fighting, after which its slot says nothing about the old
      // records.
      if (!f.s.ents.alive[h]) continue;
      EXPECT_EQ(f.s.ents.combo_ix[h], 7) << "a stage record reached slot " << h;
      EXPECT_FALSE(f.s.ents.charged[h]);
    }
  }
  EXPECT_EQ(f.s.evo.stages.size(), 1u) << "a dead unit's stage record is skipped, not dropped";
}

}  // namespace

}  // namespace charge_pass_test
