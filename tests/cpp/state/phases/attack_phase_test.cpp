/*
 * Checks the Attack phase to the tick: when a swing starts, hits, is cancelled or waits, under
 * both attack cycles. A test places an attacker and a victim, aims one at the other, and steps the
 * phase by itself, so no movement or targeting interferes. Progress in milliseconds, the load
 * timer and the phase enum on the entity carry the swing from tick to tick; hits and projectiles
 * are its output. The last test steps two copies of one battle to compare the phase with the full
 * cycle of each unit.
 */
#include <gtest/gtest.h>

#include <random>

#include "../../combat/combat_field.hpp"
#include "combat/shots_in_flight.hpp"
#include "state/mechanics/live_units.hpp"

namespace attack_phase_test {

namespace {

using namespace combat_test;

struct Arena_ : Field {
  using Field::Field;
  // Runs the Attack phase alone for `ticks` ticks and answers the ticks (counted from 0) on
  // which the unit released a hit: under the progress cycle the ticks it stood in Cooldown,
  // under the windup cycle the ticks that made hits or shots. Hits and shots are cleared after
  // each tick.
  std::vector<std::uint32_t> hit_ticks(std::uint32_t u, std::uint32_t ticks,
                                       std::size_t* shots = nullptr) {
    std::vector<std::uint32_t> out;
    for (std::uint32_t k = 0; k < ticks; ++k) {
      // The total of hits and shots is compared across the phase, so under the windup cycle any
      // unit's release counts, not just that of u. With several attackers on the board the answer
      // would mix them.
      const std::size_t before = s.dmg.hits.size() + s.projectiles.size();
      s.phase_attack_for();
      const bool made = s.dmg.hits.size() + s.projectiles.size() > before;
      const bool hit = s.calib().attack_cycle == AttackCycle::ProgressCredit
                           ? s.ents.attack_phase[u] == AttackPhase::Cooldown
                           : made;
      if (hit) out.push_back(k);
      // Shots are added up before the list is cleared, so the caller gets the total over all
      // ticks. The caller's variable has to start at 0.
      if (shots) *shots += s.projectiles.size();
      s.dmg.hits.clear();
      s.projectiles.clear();
      s.effects = {};
      // The phase does not move the clock when called alone, so the tick is advanced here.
      ++s.tick;
    }
    return out;
  }
};

// Lists the expected ticks, starting at first and staying under the bound: every(9, 24, 80) gives
// 9, 33 and 57. A gap of 0 would never end.
std::vector<std::uint32_t> every(std::uint32_t first, std::uint32_t gap, std::uint32_t below) {
  std::vector<std::uint32_t> v;
  for (std::uint32_t t = first; t < below; t += gap) v.push_back(t);
  return v;
}

// With a step of 50 ms the first hit falls where credit plus steps reach the hit speed. The ranged
// unit begins at 450 and gets to 1000 on tick 11; a tower without credit needs 16 steps for 800
// and hits on tick 15. Later hits are one hit speed apart: 24, 20 and 16 ticks.
TEST(AttackTiming, MeleeRangedAndCrownTowerToTheTick) {
  struct Case {
    const char* name;
    std::function<std::uint32_t(Arena_&)> setup;  // returns the attacker, target set
    std::vector<std::uint32_t> hits;
    bool shots;
  };
  // Takes a pointer to a field of the fixture and not a row number, since the rows exist only once
  // a case has built its own fixture.
  const auto pair = [](std::uint16_t Field::*row, std::int32_t dy) {
    return [row, dy](Arena_& f) {
      const std::uint32_t a = f.put(Team::Blue, Field::at(), f.*row);
      const std::uint32_t t = f.put(Team::Red, Field::at(0, dy), f.melee, 100000);
      f.aim(a, t);
      return a;
    };
  };
  // The towers already stand on the board, so their row is edited in place. In each side's list
  // the king is at index 0 and a princess tower at 1. The target stands 60000 away, inside the
  // range of 126000, so a king that does not shoot is held back by being asleep and not by
  // distance.
  const auto tower = [](bool king, bool active) {
    return [king, active](Arena_& f) {
      card::CardDef& row = f.db->row_mut(king ? catalogue().king : catalogue().princess);
      row.hit_speed_ms = 800;
      row.load_time_ms = 0;
      row.range = 126000;
      row.attacks_ground = true;
      row.projectile = card::ProjectileDef{1000, 0};
      const EntityId tw = *f.s.towers[team_index(Team::Red)][king ? 0 : 1];
      f.s.king_active[team_index(Team::Red)] = active;
      const std::uint32_t t =
          f.put(Team::Blue, f.s.ents.pos[tw.index].sub({0, 60000}), f.melee, 100000);
      f.aim(tw.index, t);
      return tw.index;
    };
  };
  const Case cases[] = {
      // 700 credited + 50 on the first engaged tick, then 50 a tick up to 1200.
      {"melee 1200/700", pair(&Field::melee, 18000), every(9, 24, 80), false},
      {"ranged 1000/400", pair(&Field::ranged, 72000), every(11, 20, 80), true},
      {"princess tower 800/0", tower(false, false), every(15, 16, 80), true},
      {"king tower asleep", tower(true, false), {}, true},
      {"king tower awake", tower(true, true), every(15, 16, 80), true},
  };
  for (const Case& c : cases) {
    Arena_ f;
    const std::uint32_t a = c.setup(f);
    std::size_t shots = 0;
    EXPECT_EQ(f.hit_ticks(a, 80, &shots), c.hits) << c.name;
    // The king asleep is listed as a shooter but has no hits, so no shots may be counted for it
    // either.
    EXPECT_EQ(shots > 0, c.shots && !c.hits.empty()) << c.name;
  }
}

// The windup lasts the 700 ms of the load time, 14 ticks, and the hit comes on the last of them,
// tick 13. The full hit speed of 1200 ms then separates the hits, and the load timer stays at 0
// throughout.
TEST(AttackTiming, WindupLoadTimeHitsOnTheWindupsLastTick) {
  Start st;
  st.calib.attack_cycle = AttackCycle::WindupLoadTime;
  st.calib.variable_damage = VariableDamage::NotModelled;
  st.calib.load_first_hit = LoadFirstHit::None;
  st.calib.attack_pushback = AttackPushback::None;
  Arena_ f(st);
  const std::uint32_t a = f.put(Team::Blue, Field::at(), f.melee);
  const std::uint32_t t = f.put(Team::Red, Field::at(0, 18000), f.melee, 100000);
  f.aim(a, t);
  EXPECT_EQ(f.hit_ticks(a, 80), every(13, 24, 80));
  EXPECT_EQ(f.s.ents.attack_load_ms[a], 0);
}

TEST(AttackTiming, BuffsScaleProgressAndAStopFreezesIt) {
  Arena_ f;
  const std::uint32_t a = f.put(Team::Blue, Field::at(), f.melee);
  const std::uint32_t t = f.put(Team::Red, Field::at(0, 18000), f.melee, 100000);
  f.aim(a, t);
  f.give(a, f.rage);
  const auto hits = f.hit_ticks(a, 120);
  ASSERT_GE(hits.size(), 4u);
  for (std::size_t k = 1; k < hits.size(); ++k) {
    const std::uint32_t gap = hits[k] - hits[k - 1];
    // At the hasted rate 1200 ms is no whole number of ticks. What is left over carries into the
    // next swing, so the gaps may be 17 or 18 where an unbuffed unit has 24.
    EXPECT_TRUE(gap == 17 || gap == 18) << gap;
  }
  Arena_ g;
  const std::uint32_t b = g.put(Team::Blue, Field::at(), g.melee);
  const std::uint32_t u = g.put(Team::Red, Field::at(0, 18000), g.melee, 100000);
  g.aim(b, u);
  g.hit_ticks(b, 3);
  // The progress is noted in the middle of a swing. A stop must freeze it there, so after 50 ticks
  // the value and the windup phase are both unchanged; a reset would throw away the time already
  // spent.
  const std::int32_t ms = g.s.ents.attack_ms[b];
  g.give(b, g.jam);
  EXPECT_TRUE(g.hit_ticks(b, 50).empty());
  EXPECT_EQ(g.s.ents.attack_ms[b], ms);
  EXPECT_EQ(g.s.ents.attack_phase[b], AttackPhase::Windup);
}

// Whether a target leaving reach ends the attack depends on how far the swing has come. Before it
// starts, the unit stays idle with no progress. After three ticks the progress is 850, and the
// swing runs on for seven more to 1200, which is tick 6 of the second count.
TEST(AttackTiming, OutOfReachDropsEarlyAndRunsOnLate) {
  for (const bool late : {false, true}) {
    Arena_ f;
    const std::uint32_t a = f.put(Team::Blue, Field::at(), f.melee);
    const std::uint32_t t = f.put(Team::Red, Field::at(0, 18000), f.melee, 100000);
    f.aim(a, t);
    f.hit_ticks(a, late ? 3 : 0);
    f.s.ents.pos[t] = Field::at(0, 300000);
    const auto hits = f.hit_ticks(a, 10);
    if (late) {
      // The swing runs on to its hit, which the cancel reach then keeps from dealing damage.
      EXPECT_EQ(hits, std::vector<std::uint32_t>{6});
      EXPECT_TRUE(f.s.dmg.hits.empty());
    } else {
      EXPECT_TRUE(hits.empty());
      EXPECT_EQ(f.s.ents.attack_phase[a], AttackPhase::Idle);
      EXPECT_EQ(f.s.ents.attack_ms[a], 0);
    }
  }
}

// A charge skips the wait: the first tick in reach sets the progress to the full 1200 and deals
// the special damage of 250. Flag and progress of the charge are both cleared, otherwise the next
// swing would be a charged one too.
TEST(AttackTiming, ChargedUnitHitsOnItsFirstEngagedTickAndLosesTheCharge) {
  Arena_ f;
  f.db->row_mut(f.melee).charge = card::ChargeDef{};
  f.db->row_mut(f.melee).charge->damage_special = 250;
  const std::uint32_t a = f.put(Team::Blue, Field::at(), f.melee);
  const std::uint32_t t = f.put(Team::Red, Field::at(0, 18000), f.melee, 100000);
  f.aim(a, t);
  f.s.ents.charged[a] = true;
  f.s.ents.charge_progress[a] = 900;
  f.s.phase_attack_for();
  ASSERT_EQ(f.s.dmg.hits.size(), 1u);
  EXPECT_EQ(f.s.dmg.hits[0].amount, 250);
  EXPECT_FALSE(f.s.ents.charged[a]);
  EXPECT_EQ(f.s.ents.charge_progress[a], 0);
  EXPECT_EQ(f.s.ents.attack_ms[a], 1200);
}

TEST(AttackPhase, BadInputNeverFaults) {
  Arena_ f;
  // No hit speed: never touched.
  f.db->row_mut(f.combo).hit_speed_ms = 0;
  const std::uint32_t idle = f.put(Team::Blue, Field::at(-40000), f.combo);
  const std::uint32_t t = f.put(Team::Red, Field::at(0, 18000), f.melee, 100000);
  f.aim(idle, t);
  // An arbitrary progress is planted so that any write to this unit would show. A unit whose hit
  // speed is 0 is passed over and still has 77 at the end.
  f.s.ents.attack_ms[idle] = 77;
  // Zero range: only a touching target is in reach.
  f.db->row_mut(f.splasher).range = 0;
  const std::uint32_t z = f.put(Team::Blue, Field::at(0, 36000), f.splasher);
  f.aim(z, t);
  // A target that died this tick.
  const std::uint32_t a = f.put(Team::Blue, Field::at(), f.melee);
  const std::uint32_t gone = f.put(Team::Red, Field::at(0, 18000), f.melee);
  f.aim(a, gone);
  // Five ticks put the attacker in the middle of its swing before the target is removed. Its aim
  // then holds a stale id, which must lead back to idle with no progress and not to a fault.
  f.hit_ticks(a, 5);
  f.s.ents.despawn(f.s.ents.id_of(gone));
  EXPECT_NO_THROW(f.hit_ticks(a, 30));
  EXPECT_EQ(f.s.ents.attack_phase[a], AttackPhase::Idle);
  EXPECT_EQ(f.s.ents.attack_ms[a], 0);
  EXPECT_EQ(f.s.ents.attack_ms[idle], 77);
  EXPECT_EQ(f.s.ents.attack_phase[idle], AttackPhase::Idle);
}

// Given a list of slots, the phase steps those units and no others. The new unit receives its
// credit of 700 plus one step of 50, while the older one must not gain a second step within the
// same tick.
TEST(AttackPhase, OnlyTheListedUnitsOfAFirstUpdateStep) {
  Arena_ f;
  const std::uint32_t old = f.put(Team::Blue, Field::at(), f.melee);
  const std::uint32_t t = f.put(Team::Red, Field::at(0, 18000), f.melee, 100000);
  f.aim(old, t);
  f.hit_ticks(old, 4);
  const std::int32_t old_ms = f.s.ents.attack_ms[old];
  // A unit made in the middle of a tick gets its one attack step there and then.
  const std::uint32_t fresh = f.put(Team::Blue, Field::at(18000), f.melee);
  f.aim(fresh, t);
  const std::uint32_t only[] = {fresh};
  f.s.phase_attack_for(std::span<const std::uint32_t>(only));
  EXPECT_EQ(f.s.ents.attack_ms[old], old_ms);
  EXPECT_EQ(f.s.ents.attack_ms[fresh], 750);
  EXPECT_EQ(f.s.ents.attack_phase[fresh], AttackPhase::Windup);
}

// Inside a tick the live list is read once and kept: a unit whose row is marked dead before its
// slot is freed is still on it and must not swing, while a unit an attack leaves standing does.
TEST(AttackPhase, AUnitMarkedDeadInsideATickDoesNotSwing) {
  Arena_ f;
  const std::uint32_t a = f.put(Team::Blue, Field::at(), f.melee);
  const std::uint32_t b = f.put(Team::Blue, Field::at(18000), f.melee);
  const std::uint32_t t = f.put(Team::Red, Field::at(0, 18000), f.melee, 100000);
  f.aim(a, t);
  f.aim(b, t);
  f.s.phase_attack_for();
  const std::int32_t ms = f.s.ents.attack_ms[a];
  // The guard keeps the live list in force until it leaves scope, so it has to stay alive across
  // the second call of the phase.
  const state::KeepLiveUnits keep(f.s);
  const std::size_t kept = state::live_slots(f.s).size();
  // Just the flag is cleared and the slot is not freed, which is the state a unit is in between
  // its death and its removal. The phase therefore has to look at the flag and cannot rely on the
  // list.
  f.s.ents.alive[a] = false;
  ASSERT_EQ(state::live_slots(f.s).size(), kept);  // the kept list is not read again
  f.s.phase_attack_for();
  EXPECT_EQ(f.s.ents.attack_ms[a], ms);
  EXPECT_NE(f.s.ents.attack_ms[b], ms);
}

// Ten steps bring 700 of credit to 1200, exactly one swing. The first hit goes to the target and
// the second to the unit itself, for its hitpoints and shield together, 321 + 40 = 361. That one
// swing also leaves the enchantment's count at 1.
TEST(AttackPhase, KamikazeHitsItselfAndEnchantCountsAttacks) {
  Arena_ f;
  f.db->row_mut(f.melee).kamikaze = true;
  const std::uint32_t a = f.put(Team::Blue, Field::at(), f.melee, 321);
  f.s.ents.shield[a] = 40;
  const std::uint32_t t = f.put(Team::Red, Field::at(0, 18000), f.melee, 100000);
  f.aim(a, t);
  f.s.ents.enchant[a] = EnchantSlot{f.s.ents.id_of(t), f.ranged, 1, 0, -1};
  for (int k = 0; k < 10; ++k) f.s.phase_attack_for();
  ASSERT_EQ(f.s.dmg.hits.size(), 2u);
  EXPECT_EQ(f.s.dmg.hits[1].target, f.s.ents.id_of(a));
  EXPECT_EQ(f.s.dmg.hits[1].amount, 361);
  EXPECT_TRUE(f.s.dmg.hits[1].own);
  EXPECT_EQ(f.s.ents.enchant[a]->count, 1u);
}

// The damage steps through 100, 150 and 300 and then starts over. Hits are collected and cleared
// on each tick, so every entry belongs to one swing.
TEST(AttackPhase, ComboAdvancesAfterEachHit) {
  Arena_ f;
  const std::uint32_t a = f.put(Team::Blue, Field::at(), f.combo);
  const std::uint32_t t = f.put(Team::Red, Field::at(0, 18000), f.melee, 100000);
  f.aim(a, t);
  std::vector<std::int32_t> amounts;
  for (int k = 0; k < 80; ++k) {
    f.s.phase_attack_for();
    for (const Hit& h : f.s.dmg.hits) amounts.push_back(h.amount);
    f.s.dmg.hits.clear();
    f.s.effects = {};
    ++f.s.tick;
  }
  ASSERT_GE(amounts.size(), 4u);
  EXPECT_EQ(std::vector<std::int32_t>(amounts.begin(), amounts.begin() + 4),
            (std::vector<std::int32_t>{100, 150, 300, 100}));
}

TEST(AttackTiming, UnusualHitSpeedsAndLoadTimes) {
  struct Case {
    std::int32_t hit_speed, load;
    std::vector<std::uint32_t> hits;
  };
  // In the last case the first tick comes to 1200 + 50 = 1250. The hit uses 1200 and the spare 50
  // goes to the next swing, which is why the second hit is 23 ticks later and the third 24.
  const Case cases[] = {
      {50, 0, every(0, 1, 10)},         // a hit every tick
      {1, 0, every(0, 1, 10)},          // faster than a tick: still one hit a tick
      {1200, -300, every(23, 24, 60)},  // a negative load counts as none
      // The whole swing credited on first contact, with the tick's step on top.
      {1200, 1200, {0, 23, 47}},
  };
  for (const Case& c : cases) {
    Arena_ f;
    f.db->row_mut(f.melee).hit_speed_ms = c.hit_speed;
    f.db->row_mut(f.melee).load_time_ms = c.load;
    const std::uint32_t a = f.put(Team::Blue, Field::at(), f.melee);
    const std::uint32_t t = f.put(Team::Red, Field::at(0, 18000), f.melee, 1000000);
    f.aim(a, t);
    // Counting stops right after the last expected hit, so a hit that comes early or twice still
    // shows as a difference.
    const std::uint32_t n = c.hits.empty() ? 10 : c.hits.back() + 1;
    EXPECT_EQ(f.hit_ticks(a, n), c.hits) << c.hit_speed << "/" << c.load;
  }
}

// Three ticks without a usable target take the load from 700 to 550 where the timer runs. A hold
// of 1 loses just one step, to 650, and turns into 2, and a hold of 2 keeps all 700. A stun stops
// the timer under one law and not under the other, and the windup cycle empties it altogether.
TEST(AttackTiming, AUnitWithNothingToHitOnlyRunsDownItsLoad) {
  struct Case {
    const char* what;
    AttackCycle cycle;
    LoadTimerTargetLoss loss;
    std::uint8_t load_hold;
    bool stunned;
    bool locked;  // still locked on a target that has died
    std::int32_t load_after;
    std::uint8_t hold_after;
  } cases[] = {
      {"no target", AttackCycle::ProgressCredit, LoadTimerTargetLoss::RunsOn, 0, false, false, 550,
       0},
      {"a hold armed this tick", AttackCycle::ProgressCredit, LoadTimerTargetLoss::RunsOn, 1, false,
       false, 650, 2},
      {"a hold", AttackCycle::ProgressCredit, LoadTimerTargetLoss::RunsOn, 2, false, false, 700, 2},
      {"stunned, the timer runs on", AttackCycle::ProgressCredit, LoadTimerTargetLoss::RunsOn, 0,
       true, false, 550, 0},
      {"stunned, the timer stands", AttackCycle::ProgressCredit,
       LoadTimerTargetLoss::Client15535StandsWhileHeld, 0, true, false, 700, 0},
      {"the timer stands while held, not held", AttackCycle::ProgressCredit,
       LoadTimerTargetLoss::Client15535StandsWhileHeld, 0, false, false, 550, 0},
      {"a lock on a dead target", AttackCycle::ProgressCredit, LoadTimerTargetLoss::RunsOn, 0,
       false, true, 550, 0},
      {"the windup cycle", AttackCycle::WindupLoadTime, LoadTimerTargetLoss::RunsOn, 0, false,
       false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start st;
    st.calib.attack_cycle = c.cycle;
    st.calib.load_timer_target_loss = c.loss;
    if (c.cycle == AttackCycle::WindupLoadTime) {
      st.calib.variable_damage = VariableDamage::NotModelled;
      st.calib.load_first_hit = LoadFirstHit::None;
      st.calib.attack_pushback = AttackPushback::None;
    }
    Arena_ f(st);
    const std::uint32_t a = f.put(Team::Blue, Field::at(), f.melee);
    const std::uint32_t t = f.put(Team::Red, Field::at(0, 18000), f.melee, 100000);
    // The target is marked dead after the lock was made, so the lock outlives its target. The
    // phase must release it, or the unit would stay bound to a unit it can no longer hit.
    if (c.locked) {
      f.aim(a, t);
      f.s.ents.target_locked[a] = true;
      f.s.ents.alive[t] = false;
    }
    f.s.ents.attack_load_ms[a] = 700;
    f.s.ents.load_hold[a] = c.load_hold;
    if (c.stunned) f.s.ents.stun_ms[a] = 1000;
    EXPECT_TRUE(f.hit_ticks(a, 3).empty());
    EXPECT_EQ(f.s.ents.attack_load_ms[a], c.load_after);
    EXPECT_EQ(f.s.ents.load_hold[a], c.hold_after);
    EXPECT_EQ(f.s.ents.attack_phase[a], AttackPhase::Idle);
    EXPECT_EQ(f.s.ents.attack_ms[a], 0);
    EXPECT_FALSE(f.s.ents.target_locked[a]);
  }
}

// Several kinds of run keep their unit from attacking. A spin chain does so from the moment it has
// a start tick, and a warp until it has arrived; a run belonging to another unit has no effect.
TEST(AttackPhase, AUnitARunHoldsDoesNotSwing) {
  struct Case {
    const char* what;
    std::function<void(Arena_&, std::uint32_t)> hold;
    bool swings;
  } cases[] = {
      {"nothing holds it", [](Arena_&, std::uint32_t) {}, true},
      {"a dash chain",
       [](Arena_& f, std::uint32_t a) {
         ChainRun r;
         r.id = f.s.ents.id_of(a);
         f.s.chains.push_back(r);
       },
       false},
      {"a spin chain begun",
       [](Arena_& f, std::uint32_t a) {
         SpinRun r;
         r.id = f.s.ents.id_of(a);
         r.began = 0;
         f.s.spins.push_back(r);
       },
       false},
      {"a spin chain not begun",
       [](Arena_& f, std::uint32_t a) {
         SpinRun r;
         r.id = f.s.ents.id_of(a);
         // The start tick is left unset here, and that alone separates this case from the one
         // above: the run exists but does not hold its unit yet.
         f.s.spins.push_back(r);
       },
       true},
      {"a warp on its way",
       [](Arena_& f, std::uint32_t a) {
         WarpRun w;
         w.id = f.s.ents.id_of(a);
         f.s.warps.runs.push_back(w);
       },
       false},
      {"a warp arrived",
       [](Arena_& f, std::uint32_t a) {
         WarpRun w;
         w.id = f.s.ents.id_of(a);
         w.arrived = true;
         f.s.warps.runs.push_back(w);
       },
       true},
      {"another unit's dash chain",
       [](Arena_& f, std::uint32_t a) {
         ChainRun r;
         r.id = f.s.ents.id_of(a + 1);
         f.s.chains.push_back(r);
       },
       true},
      {"hidden", [](Arena_& f, std::uint32_t a) { f.s.ents.hide[a] = HideState::Hidden; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Arena_ f;
    const std::uint32_t a = f.put(Team::Blue, Field::at(), f.melee);
    const std::uint32_t t = f.put(Team::Red, Field::at(0, 18000), f.melee, 100000);
    f.aim(a, t);
    c.hold(f, a);
    f.hit_ticks(a, 3);
    // Phase and progress are checked together, because a unit that is held must neither enter a
    // swing nor gather progress for one behind an idle phase.
    EXPECT_EQ(f.s.ents.attack_phase[a] != AttackPhase::Idle, c.swings);
    EXPECT_EQ(f.s.ents.attack_ms[a] != 0, c.swings);
  }
}

// The load left is longer than the whole swing of 500 ms. Progress cannot begin until the load has
// fallen to that length, so the first hit comes later than the hit speed alone would give.
TEST(AttackTiming, ALoadLongerThanTheSwingWaitsInWindup) {
  Arena_ f;
  f.db->row_mut(f.melee).hit_speed_ms = 500;
  f.db->row_mut(f.melee).load_time_ms = 1200;
  const std::uint32_t a = f.put(Team::Blue, Field::at(), f.melee);
  const std::uint32_t t = f.put(Team::Red, Field::at(0, 18000), f.melee, 1000000);
  f.aim(a, t);
  f.s.ents.attack_load_ms[a] = 1000;
  // The load runs down to 500 on the tenth tick, where progress starts at 50; nine more ticks
  // bring it to 500.
  const auto hits = f.hit_ticks(a, 40);
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(hits[0], 18u);
}

}  // namespace

// Four bolts meet three enemies in reach. The aimed target is struck first and the others follow
// by distance, 20000 before 50000. With all_targets_hit the fourth bolt returns to the aimed
// target; without it that bolt is not fired.
TEST(AttackPhase, ExtraBoltsGoToTheNearestOthersAndFillUpWithThePrimary) {
  for (const bool all : {false, true}) {
    Arena_ f;
    card::CardDef& row = f.db->row_mut(f.melee);
    row.multiple_targets = 4;
    row.all_targets_hit = all;
    row.range = 60000;
    const std::uint32_t a = f.put(Team::Blue, Field::at(), f.melee);
    const std::uint32_t t = f.put(Team::Red, Field::at(0, 18000), f.melee, 100000);
    const std::uint32_t near = f.put(Team::Red, Field::at(20000, 0), f.melee, 100000);
    const std::uint32_t far = f.put(Team::Red, Field::at(0, -50000), f.melee, 100000);
    f.put(Team::Red, Field::at(0, 200000), f.melee, 100000);   // out of reach
    f.put(Team::Blue, Field::at(-20000, 0), f.melee, 100000);  // a friend
    f.aim(a, t);
    // The loop ends on the first tick with hits, so the list holds a single volley in the order it
    // was dealt.
    for (int k = 0; k < 10 && f.s.dmg.hits.empty(); ++k) f.s.phase_attack_for();
    std::vector<std::uint32_t> struck;
    for (const Hit& h : f.s.dmg.hits) struck.push_back(h.target.index);
    const std::vector<std::uint32_t> want = all ? std::vector<std::uint32_t>{t, near, far, t}
                                                : std::vector<std::uint32_t>{t, near, far};
    EXPECT_EQ(struck, want) << all;
  }
}

// The phase's shortcut for a unit with no swing under way and nothing in reach leaves every unit
// as the whole gate and cycle do: random boards, stepped side by side, a copy through the phase
// and a copy through the full cycle of each unit, with the target moving in and out of reach.
TEST(AttackPhase, TheShortcutOutOfReachMatchesTheFullCycle) {
  // A fixed seed makes a failing round repeatable. Every pick takes from the same stream, so
  // adding, removing or reordering one changes all the boards after it.
  std::mt19937 rng(9140);
  const auto pick = [&](std::int32_t lo, std::int32_t hi) {
    return std::uniform_int_distribution<std::int32_t>(lo, hi)(rng);
  };
  std::size_t swings = 0, waits = 0;
  for (int round = 0; round < 2000; ++round) {
    Start st;
    st.calib.attack_cycle =
        pick(0, 1) == 0 ? AttackCycle::WindupLoadTime : AttackCycle::ProgressCredit;
    if (st.calib.attack_cycle == AttackCycle::WindupLoadTime) {
      st.calib.variable_damage = VariableDamage::NotModelled;
      st.calib.load_first_hit = LoadFirstHit::None;
      st.calib.attack_pushback = AttackPushback::None;
    }
    st.calib.load_timer_target_loss = pick(0, 1) == 0
                                          ? LoadTimerTargetLoss::RunsOn
                                          : LoadTimerTargetLoss::Client15535StandsWhileHeld;
    const VariableDamageWalkReach reach_laws[] = {
        VariableDamageWalkReach::RangePlusBothRadii,
        VariableDamageWalkReach::Client16402NoOwnRadiusWalking,
        VariableDamageWalkReach::Client15535NoOwnRadiusWalkingEveryRow};
    st.calib.variable_damage_walk_reach = reach_laws[pick(0, 2)];
    st.calib.add_character_range_to_radius = pick(0, 1) == 1;
    if (pick(0, 1) == 1) st.calib.attack_range_rule = AttackRangeRule::RangePlusTargetRadius;
    Arena_ f(st);
    const std::uint16_t rows_[] = {f.melee, f.ranged, f.splasher, f.combo};
    const std::uint32_t a = f.put(Team::Blue, Field::at(), rows_[pick(0, 3)]);
    // The target starts up to 9000 to the side and 0 to 60000 ahead in steps of 1500, which puts
    // some boards in reach from the start and others well out of it.
    const std::uint32_t t =
        f.put(Team::Red, Field::at(pick(-9, 9) * 1000, pick(0, 40) * 1500), f.melee, 1000000);
    if (pick(0, 4) != 0) f.aim(a, t);
    if (pick(0, 1) == 1) f.s.ents.route_goal[a] = Field::at(0, 300000);
    f.s.ents.attack_load_ms[a] = pick(0, 3) * 300;
    f.s.ents.load_hold[a] = static_cast<std::uint8_t>(pick(0, 2));
    if (pick(0, 4) == 0) f.s.ents.stun_ms[a] = pick(1, 4) * 50;
    if (pick(0, 5) == 0) f.give(a, f.freeze, pick(1, 4) * 50);
    if (pick(0, 5) == 0) f.give(a, f.rage);
    if (pick(0, 6) == 0) f.s.ents.knock_ms[a] = 100;
    if (pick(0, 6) == 0) f.s.ents.target_locked[a] = true;
    // The copy is taken after the last random change to the board, so both battles start equal.
    // Anything set up below this line would have to be done to both.
    BattleState full = f.s;
    for (int k = 0; k < 8; ++k) {
      SCOPED_TRACE(::testing::Message() << "round " << round << " tick " << k);
      f.s.phase_attack_for();
      // The full path calls attack_unit directly, outside the phase, so the list of throwers with
      // a shot in flight is built by hand first. It is cleared after use and built anew from the
      // projectiles on the next tick.
      combat::throwers_out(full.ents, full.projectiles, full.scratch.throwers);
      for (const std::uint32_t u : {a, t}) full.attack_unit(u);
      full.scratch.throwers.clear();
      for (const std::uint32_t u : {a, t}) {
        EXPECT_EQ(f.s.ents.attack_phase[u], full.ents.attack_phase[u]) << "slot " << u;
        EXPECT_EQ(f.s.ents.attack_ms[u], full.ents.attack_ms[u]) << "slot " << u;
        EXPECT_EQ(f.s.ents.attack_load_ms[u], full.ents.attack_load_ms[u]) << "slot " << u;
        EXPECT_EQ(f.s.ents.load_hold[u], full.ents.load_hold[u]) << "slot " << u;
        EXPECT_EQ(f.s.ents.target_locked[u], full.ents.target_locked[u]) << "slot " << u;
        EXPECT_EQ(f.s.ents.attack_seq[u], full.ents.attack_seq[u]) << "slot " << u;
        EXPECT_EQ(f.s.ents.facing[u], full.ents.facing[u]) << "slot " << u;
      }
      EXPECT_EQ(f.s.dmg.hits.size(), full.dmg.hits.size());
      EXPECT_EQ(f.s.projectiles.size(), full.projectiles.size());
      // These count how the attacker stood after each of the 16000 steps: in a swing, or idle
      // although it has a target. Without them the comparison could pass on boards where one of
      // the two hardly occurs.
      swings += f.s.ents.attack_phase[a] != AttackPhase::Idle ? 1 : 0;
      waits += f.s.ents.attack_phase[a] == AttackPhase::Idle && f.s.ents.target[a] ? 1 : 0;
      for (BattleState* b : {&f.s, &full}) {
        b->dmg.hits.clear();
        b->projectiles.clear();
        b->effects = {};
        ++b->tick;
      }
      // The move is drawn once and applied to both copies. Drawing it for each would send the two
      // targets to different places and make the battles differ for no fault of the phase.
      const Vec2 step{0, pick(-4, 4) * 1500};
      f.s.ents.pos[t] = f.s.ents.pos[t] + step;
      full.ents.pos[t] = full.ents.pos[t] + step;
    }
  }
  // Both ways out of the shortcut are taken often.
  EXPECT_GT(swings, 200u);
  EXPECT_GT(waits, 200u);
}

}  // namespace attack_phase_test
