/*
 * Checks three kinds of timed run that change a hero or troop over many ticks: lifts, which swap
 * it to an air form and back; quests, whose meters fill with time and attacks and raise a stack;
 * and falls, which bring a flyer down into a grounded form. Each test pushes its runs straight
 * into the battle's lists, sets `tick` by hand and calls the one pass it is about. A run names its
 * unit by entity id, so a pass must drop it once the unit is gone, even if the slot holds another
 * unit. Attacks reach quests and falls through `hit_follow_ups`.
 */
#include <gtest/gtest.h>

#include <limits>

#include "core/fault.hpp"
#include "hero_forms_support.hpp"

namespace lifts_test {

namespace {

using namespace forms_test;

// Runs the pass once on every tick from the current one up to `last`, with `each` after each.
template <class Pass, class Each>
void run_until(Board& b, std::uint32_t last, Pass pass, Each each) {
  // The loop moves the battle's own clock, so `each` sees the tick the pass has just run on and
  // the clock stands at `last` + 1 afterwards.
  for (; b.s.tick <= last; ++b.s.tick) {
    (b.s.*pass)();
    each(b.s.tick);
  }
}

TEST(Lifts, AirFormThenGroundFormStillFlyingThenLanded) {
  Board b;
  const std::uint32_t h = b.put(Team::Blue, rows().lifter, field());
  // From a start on tick 0 the row turns to the air form on tick 10 and back on tick 50, but the
  // flying flag stays set until tick 60. Row and flag are therefore separate steps, and the run
  // has to outlive the second row change to clear the flag.
  b.s.lifts.push_back(LiftRun{b.id(h), 0, rows().lifter});
  run_until(b, 70, &BattleState::lift_pass, [&](std::uint32_t t) {
    const std::uint16_t card = b.s.ents.card[h];
    const bool flying = b.s.ents.flying[h];
    if (t < 10) {
      EXPECT_EQ(card, rows().lifter) << t;
      EXPECT_FALSE(flying) << t;
    } else if (t < 50) {
      EXPECT_EQ(card, rows().air) << t;
      EXPECT_TRUE(flying) << t;
    } else if (t < 60) {
      EXPECT_EQ(card, rows().lifter) << t;
      EXPECT_TRUE(flying) << "it descends while airborne, tick " << t;
    } else {
      EXPECT_EQ(card, rows().lifter) << t;
      EXPECT_FALSE(flying) << t;
    }
    EXPECT_EQ(b.s.lifts.size(), t < 60 ? 1u : 0u) << t;
  });
}

TEST(Lifts, BothFormsOnOneTickTakeTheAirFormFirst) {
  Board b;
  const std::uint32_t h = b.put(Team::Blue, rows().even_lifter, field());
  b.s.lifts.push_back(LiftRun{b.id(h), 0, rows().even_lifter});
  // Both row changes fall due in this one pass. Taken air first, they leave the hero on its ground
  // row and still flying, with the run kept for the landing; the other way round it would end up
  // stuck in its air form.
  b.s.tick = 30;
  b.s.lift_pass();
  EXPECT_EQ(b.s.ents.card[h], rows().even_lifter);
  EXPECT_TRUE(b.s.ents.flying[h]);
  EXPECT_EQ(b.s.lifts.size(), 1u);
}

TEST(Lifts, RunsOfDeadOrReusedHeroesAndOfOtherRowsAreDropped) {
  Board b;
  const std::uint32_t dead = b.put(Team::Blue, rows().lifter, field());
  const EntityId old = b.id(dead);
  b.reuse(dead);
  const std::uint32_t h = b.put(Team::Blue, rows().lifter, field());
  // The first run holds an id whose slot now belongs to another unit. The second holds a live hero
  // but names a different row from the one it has.
  b.s.lifts = {LiftRun{old, 0, rows().lifter}, LiftRun{b.id(h), 0, rows().plain}};
  // The tick on which a lifter takes its air form, so a run that was wrongly kept would show as a
  // changed row.
  b.s.tick = 10;
  b.s.lift_pass();
  EXPECT_TRUE(b.s.lifts.empty());
  EXPECT_EQ(b.s.ents.card[dead], rows().plain) << "the reused slot is left alone";
  EXPECT_EQ(b.s.ents.card[h], rows().lifter);
}

TEST(Quests, TheMeterFillsAfterTheStartDelayAndLevelsUpToTheLastIndex) {
  Board b;
  const std::uint32_t h = b.put(Team::Blue, rows().quester, field());
  b.s.quests.push_back(QuestRun{b.id(h), 0, 0, 0, 0, false});
  // (ticks since creation) * 50 > 1000 from the 21st tick on.
  for (b.s.tick = 0; b.s.tick <= 21; ++b.s.tick) b.s.quest_pass();
  EXPECT_EQ(b.s.quests[0].filled_ms, 50);
  // Each attack adds 8000 ms: two attacks save 320 ticks of the 440 a meter takes.
  b.s.quests[0].filled_ms += 2 * 8000;
  std::uint32_t full_at = 0;
  for (; b.s.tick < 2000 && full_at == 0; ++b.s.tick) {
    b.s.quest_pass();
    if (b.s.quests[0].resets == 1) full_at = b.s.tick;
  }
  // A full meter is 440 * 50 = 22000 ms. The two attacks bring it to 50 + 16000 = 16050, and the
  // missing 5950 take 119 more ticks, counted from tick 21.
  EXPECT_EQ(full_at, 21u + 119u);
  EXPECT_EQ(b.s.quests[0].stack, 1);
  EXPECT_EQ(b.s.quests[0].filled_ms, 0);
  for (; b.s.tick < 20000 && !b.s.quests[0].stopped; ++b.s.tick) b.s.quest_pass();
  const QuestRun q = b.s.quests[0];
  EXPECT_TRUE(q.stopped) << "stopped after its third meter";
  EXPECT_EQ(q.resets, 3);
  EXPECT_EQ(q.stack, 2) << "never past the last index of the levels";
  // A thousand ticks would fill more than two further meters of 440 if the quest were still
  // running.
  for (int k = 0; k < 1000; ++k, ++b.s.tick) b.s.quest_pass();
  EXPECT_EQ(b.s.quests[0], q) << "a stopped quest stays as it is";
}

TEST(Quests, ALevelListWithNoEntriesKeepsTheStackAtZero) {
  Board b;
  const std::uint32_t h = b.put(Team::Blue, rows().bare_quester, field());
  // The meter starts at 22000 ms, so this single pass already completes it and has to choose a
  // level from the empty list.
  b.s.quests.push_back(QuestRun{b.id(h), 0, 22000, 0, 0, false});
  b.s.tick = 1;
  b.s.quest_pass();
  EXPECT_EQ(b.s.quests[0].resets, 1);
  EXPECT_EQ(b.s.quests[0].stack, 0) << "never an index before the list";
}

TEST(Quests, TheRunGoesWithItsHeroOrItsAbility) {
  Board b;
  const std::uint32_t h = b.put(Team::Blue, rows().quester, field());
  const std::uint32_t other = b.put(Team::Blue, rows().plain, field());
  const std::uint32_t dead = b.put(Team::Blue, rows().quester, field());
  const EntityId old = b.id(dead);
  b.reuse(dead, Team::Blue);
  // The new unit in the slot gets the quester's row and team, so only the entity id can tell the
  // pass that the old run's hero is gone.
  b.s.ents.card[dead] = rows().quester;
  b.s.quests = {QuestRun{b.id(h), 0, 0, 0, 0, false}, QuestRun{b.id(other), 0, 0, 0, 0, false},
                QuestRun{old, 0, 0, 0, 0, false}};
  b.s.quest_pass();
  ASSERT_EQ(b.s.quests.size(), 1u);
  EXPECT_EQ(b.s.quests[0].id, b.id(h));
}

TEST(Quests, AnAttackFillsTheFirstRunningMeterOfItsHero) {
  Board b;
  const std::uint32_t h = b.put(Team::Blue, rows().quester, field());
  const std::uint32_t foe = b.put(Team::Red, rows().plain, Vec2{field().x, field().y + 20000});
  // Both meters belong to the same hero. The stopped one comes first and has to be passed over, so
  // the 8000 ms of the attack go to the second: 100 + 8000 = 8100.
  b.s.quests = {QuestRun{b.id(h), 0, 100, 0, 3, true}, QuestRun{b.id(h), 0, 100, 0, 0, false}};
  b.s.hit_follow_ups(h, b.s.projectiles.size(), b.id(foe), 0);
  EXPECT_EQ(b.s.quests[0].filled_ms, 100) << "a stopped meter takes nothing";
  EXPECT_EQ(b.s.quests[1].filled_ms, 8100);
}

TEST(Falls, AnArmingAttackStartsTheFallOnce) {
  struct Case {
    std::uint16_t card;
    // The attack on tick 7 gives 7 + 10 + 1 = 18. If the attack on tick 9 armed the fall again it
    // would read 20. The plain faller is not armed by attacks at all, so its landing stays unset.
    std::optional<std::uint32_t> land_at;
  } cases[] = {{rows().attack_faller, 7u + 10u + 1u}, {rows().faller, std::nullopt}};
  for (const Case& k : cases) {
    Board b;
    const std::uint32_t u = b.put(Team::Blue, k.card, field());
    const std::uint32_t foe = b.put(Team::Red, rows().plain, Vec2{field().x, field().y + 20000});
    b.s.falls.push_back(FallRun{b.id(u), k.card, std::nullopt});
    b.s.tick = 7;
    b.s.hit_follow_ups(u, b.s.projectiles.size(), b.id(foe), 0);
    b.s.tick = 9;
    b.s.hit_follow_ups(u, b.s.projectiles.size(), b.id(foe), 0);
    EXPECT_EQ(b.s.falls[0].land_at, k.land_at) << "the later attack leaves an armed fall alone";
  }
}

TEST(Falls, TheFallStartsAtExactlyItsHitpointShare) {
  struct Case {
    std::int32_t hp;
    bool starts;
  } cases[] = {{500, true}, {501, false}, {1, true}};
  // The share is inclusive: 500 hitpoints start the fall and 501 do not. Started on tick 5, it
  // lands on 5 + 10 + 1 = 16.
  for (const Case& k : cases) {
    Board b;
    const std::uint32_t u = b.put(Team::Blue, rows().faller, field());
    b.s.ents.hp[u] = k.hp;
    b.s.falls.push_back(FallRun{b.id(u), rows().faller, std::nullopt});
    b.s.tick = 5;
    b.s.fall_pass();
    ASSERT_EQ(b.s.falls.size(), 1u);
    EXPECT_EQ(b.s.falls[0].land_at.has_value(), k.starts) << k.hp;
    if (k.starts) {
      EXPECT_EQ(*b.s.falls[0].land_at, 5u + 10u + 1u);
    }
  }
}

TEST(Falls, LandsGroundedThenPlansAfreshAfterItsResetTime) {
  Board b;
  const std::uint32_t u = b.put(Team::Blue, rows().faller, field());
  b.s.falls.push_back(FallRun{b.id(u), rows().faller, 20u});
  b.s.ents.route[u] = {Vec2{1, 2}};
  for (b.s.tick = 0; b.s.tick < 20; ++b.s.tick) b.s.fall_pass();
  EXPECT_EQ(b.s.ents.card[u], rows().faller);
  EXPECT_TRUE(b.s.ents.flying[u]);
  b.s.fall_pass();  // tick 20: landed
  EXPECT_EQ(b.s.ents.card[u], rows().grounded);
  EXPECT_FALSE(b.s.ents.flying[u]);
  // A fresh route given after the landing, so that finding it empty later can only be the work of
  // the reset on tick 40.
  b.s.ents.route[u] = {Vec2{3, 4}};
  for (b.s.tick = 21; b.s.tick < 40; ++b.s.tick) b.s.fall_pass();
  EXPECT_EQ(b.s.falls.size(), 1u) << "kept until 20 ticks after landing";
  EXPECT_FALSE(b.s.ents.route[u].empty());
  b.s.fall_pass();  // tick 40
  EXPECT_TRUE(b.s.falls.empty());
  EXPECT_TRUE(b.s.ents.route[u].empty());
  // The goal is cleared along with the route, so nothing of the old walk is left to follow.
  EXPECT_EQ(b.s.ents.route_goal[u], std::nullopt);
}

TEST(Falls, UnderTheLateLawTheGroundingComesInThePathSlotWithTheWalkKept) {
  Calib c = Calib::shipped();
  // Under this law `fall_pass` leaves the row alone and `fall_ground_late` changes it, one tick
  // after `land_at`: 20 + 1 = 21.
  c.fall_grounding = FallGrounding::Client15535LateKeptWalk;
  Board b(c);
  const std::uint32_t u = b.put(Team::Blue, rows().faller, field());
  b.s.falls.push_back(FallRun{b.id(u), rows().faller, 20u});
  b.s.tick = 20;
  b.s.fall_pass();
  EXPECT_EQ(b.s.ents.card[u], rows().faller) << "the Status phase does not ground it";
  b.s.fall_ground_late();
  EXPECT_EQ(b.s.ents.card[u], rows().faller) << "due on the tick after landing";
  b.s.tick = 21;
  // Set just before the grounding call, so the checks below show that it changes the row without
  // touching the route or the walking direction.
  b.s.ents.route[u] = {Vec2{5, 6}};
  b.s.ents.seg_dir[u] = Vec2{0, 7};
  b.s.fall_ground_late();
  EXPECT_EQ(b.s.ents.card[u], rows().grounded);
  EXPECT_EQ(b.s.ents.route[u], (std::vector<Vec2>{Vec2{5, 6}}));
  EXPECT_EQ(b.s.ents.seg_dir[u], (Vec2{0, 7}));
}

TEST(Falls, AFallWhoseUnitDiesIsDroppedAndCastsNothing) {
  Board b;
  const std::uint32_t u = b.put(Team::Blue, rows().faller, field());
  b.s.falls.push_back(FallRun{b.id(u), rows().faller, 20u});
  // The slot now holds another unit while the run still has the old id. The passes start on the
  // landing tick itself, so a run that was kept would ground the newcomer and cast the landing
  // spell.
  b.reuse(u);
  for (b.s.tick = 20; b.s.tick < 23; ++b.s.tick) b.s.fall_pass();
  EXPECT_TRUE(b.s.falls.empty());
  EXPECT_TRUE(b.s.spells.empty());
  EXPECT_EQ(b.s.ents.card[u], rows().plain);
}

// A fall armed on the last tick that runs lands at the counter's top or past it: held at the top,
// which no tick reaches, the unit still falling.
TEST(Falls, ALandingPastTheLastTickIsHeldAtTheCounterSTop) {
  Board b;
  const std::uint32_t u = b.put(Team::Blue, rows().faller, field());
  b.s.ents.hp[u] = 1;
  b.s.falls.push_back(FallRun{b.id(u), rows().faller, std::nullopt});
  // Here the landing would be 11 ticks on, past what 32 bits hold. Wrapped round it would read 9,
  // a tick long gone, and the unit would count as landed at once.
  b.s.tick = std::numeric_limits<std::uint32_t>::max() - 1;
  b.s.fall_pass();
  ASSERT_EQ(b.s.falls.size(), 1u);
  EXPECT_EQ(b.s.falls[0].land_at, std::numeric_limits<std::uint32_t>::max());
  EXPECT_EQ(b.s.ents.card[u], rows().faller);
  EXPECT_TRUE(b.s.spells.empty());
}

}  // namespace

}  // namespace lifts_test
