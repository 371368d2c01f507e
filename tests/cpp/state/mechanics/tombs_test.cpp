/*
 * Checks the life of a tomb and the monster waiting hidden in it, tied together by a run. Two
 * passes share that run each tick: tomb_monsters in Status, which holds the monster and notes when
 * the tomb went, and then tomb_runs in Resolve, which can end the run and queue deaths. A run can
 * end through a press, a reset, the fall of the tomb, or the loss of its monster or ability row.
 * The tests set the run's fields by hand and step both passes through chosen ticks.
 */
#include "state/mechanics/tombs.hpp"

#include <gtest/gtest.h>

#include "flag_tomb_field.hpp"

namespace tombs_test {

namespace {

using namespace flag_tomb_test;

struct Tombs : FlagTombField {
  std::uint32_t crypt = 0, monster = 0;
  // A tomb and its waiting monster with their run, made on `made`.
  TombRun& standing(std::uint32_t made, Team team = Team::Blue) {
    crypt = put(team, at(), tomb, 1000, EntityKind::Building);
    monster = put(team, at(), passive);
    // The run starts with no press, no date for a fallen tomb and no reset; tests fill these in as
    // they need them.
    s.warps.tombs.push_back(
        TombRun{team, tomb, id(crypt), id(monster), made, std::nullopt, std::nullopt, false});
    return s.warps.tombs.back();
  }
  void status_at(std::uint32_t t) {
    s.tick = t;
    tomb_monsters(s, s.warps);
  }
  void resolve_at(std::uint32_t t) {
    s.tick = t;
    tomb_runs(s, s.warps);
  }
  // Both passes of one tick, Status first.
  void tick_at(std::uint32_t t) {
    status_at(t);
    resolve_at(t);
  }
};

TEST(Tombs, PlayingTheTombPutsDownItsMonsterHiddenWithARun) {
  Tombs f;
  f.s.tick = 40;
  auto made = f.s.spawn_with(Team::Red, f.tomb, 1, Tombs::at().x, Tombs::at().y,
                             EntityKind::Building, true);
  ASSERT_TRUE(made.ok()) << made.error();
  ASSERT_EQ(f.s.warps.tombs.size(), 1u);
  const TombRun& r = f.s.warps.tombs[0];
  EXPECT_EQ(r.team, Team::Red);
  EXPECT_EQ(r.tomb, made.value());
  EXPECT_EQ(r.made, 40u);
  ASSERT_TRUE(f.s.ents.is_alive(r.monster));
  const std::uint32_t m = r.monster.index;
  EXPECT_EQ(f.s.ents.card[m], f.passive);
  EXPECT_EQ(f.s.ents.pos[m], Tombs::at());
  // The buff slot stores the veil's number plus one, hence the offset in the comparison.
  const auto buffs = f.s.ents.buffs_of(m);
  EXPECT_TRUE(std::any_of(buffs.begin(), buffs.end(),
                          [&](const BuffSlot& b) { return b.id == f.veil + 1; }));
}

TEST(Tombs, TheWaitingMonsterIsHeldEveryTick) {
  struct Case {
    std::int32_t tick_ms, stun_before, stun_after;
  };
  // The stun is raised to one tick's length and never below 1 ms, so it lasts until the next
  // Status pass. A longer stun stays: 350 is not cut to 100, and a tick length of 0 still gives 1.
  for (const Case c : {Case{100, 0, 100}, Case{100, 350, 350}, Case{1, 0, 1}, Case{0, 0, 1}}) {
    Tombs f;
    f.s.config.calib.tick_ms = c.tick_ms;
    f.standing(10);
    f.s.ents.stun_ms[f.monster] = c.stun_before;
    f.status_at(11);
    EXPECT_EQ(f.s.ents.stun_ms[f.monster], c.stun_after) << c.tick_ms << " ms ticks";
  }
}

// A press plays out over three ticks. On the press tick nothing moves, one tick later the monster
// takes its single diagonal step, and two ticks later the tomb is queued to die and the run ends.
// The step has opposite signs for the two teams.
TEST(Tombs, APressTurnsStepsOutAndEmptiesTheTomb) {
  for (const Team team : {Team::Blue, Team::Red}) {
    Tombs f;
    TombRun& r = f.standing(10, team);
    r.pressed = 20;
    const Vec2 p = f.s.ents.pos[f.monster];
    f.tick_at(20);
    EXPECT_EQ(f.s.ents.pos[f.monster], p);
    f.tick_at(21);
    const std::int32_t d = team == Team::Blue ? -1908 : 1908;
    EXPECT_EQ(f.s.ents.pos[f.monster], (Vec2{p.x + d, p.y + d}));
    EXPECT_TRUE(f.s.death_queue.empty());
    ASSERT_EQ(f.s.warps.tombs.size(), 1u);
    f.tick_at(22);
    EXPECT_EQ(f.s.ents.pos[f.monster], (Vec2{p.x + d, p.y + d}));  // a single step
    EXPECT_TRUE(f.queued_to_die(f.crypt));
    EXPECT_FALSE(f.queued_to_die(f.monster));
    // The recorded place is the tomb's, not the spot the monster has stepped to.
    EXPECT_EQ(f.s.scratch.tomb_press_kills, (std::vector<TombPressKill>{{team, Tombs::at()}}));
    EXPECT_TRUE(f.s.warps.tombs.empty());
  }
}

// The scope setting decides only whether the step is taken. Under both settings the run ends two
// ticks after the press, with no press kill recorded and the monster left alive.
TEST(Tombs, APressAfterTheTombFellStepsOnlyWhereEveryPressSteps) {
  struct Case {
    TombMonsterStepScope scope;
    bool steps;
  };
  for (const Case c : {Case{TombMonsterStepScope::EveryPress, true},
                       Case{TombMonsterStepScope::Client15535TombStanding, false}}) {
    Tombs f;
    f.s.config.calib.tomb_monster_step_scope = c.scope;
    f.standing(10).pressed = 20;
    f.remove(f.crypt);
    const Vec2 p = f.s.ents.pos[f.monster];
    f.tick_at(20);
    f.tick_at(21);
    EXPECT_EQ(f.s.ents.pos[f.monster] != p, c.steps);
    ASSERT_EQ(f.s.warps.tombs.size(), 1u);
    f.tick_at(22);
    EXPECT_TRUE(f.s.warps.tombs.empty());
    EXPECT_TRUE(f.s.scratch.tomb_press_kills.empty());
    EXPECT_TRUE(f.s.death_queue.empty());
  }
}

TEST(Tombs, AMonsterWhoseTombFellGoesAfterTheWindowAndTheFade) {
  Tombs f;
  f.standing(10);
  f.tick_at(11);
  f.remove(f.crypt);  // reaped at the end of tick 11
  f.tick_at(12);
  // Status first finds the tomb missing on tick 12 and dates the loss one tick back, to the tick
  // whose end removed it.
  EXPECT_EQ(f.s.warps.tombs.at(0).tomb_gone, 11u);
  for (std::uint32_t t = 13; t < 16; ++t) {
    f.tick_at(t);
    EXPECT_FALSE(f.queued_to_die(f.monster)) << t;
  }
  f.tick_at(16);  // 11 + 550 ms as 5 ticks
  EXPECT_TRUE(f.queued_to_die(f.monster));
  EXPECT_TRUE(f.s.warps.tombs.empty());
}

// Dating one tick back from tick 0 would wrap the unsigned tick to a huge value, so the date has
// to stop at 0.
TEST(Tombs, ATombGoneOnTheFirstTickIsDatedZero) {
  Tombs f;
  f.standing(0);
  f.remove(f.crypt);
  f.status_at(0);
  EXPECT_EQ(f.s.warps.tombs.at(0).tomb_gone, 0u);
}

TEST(Tombs, AResetTakesTheWaitingMonsterInTheNextResolveButNeverAPressedOne) {
  for (const bool pressed : {false, true}) {
    Tombs f;
    TombRun& r = f.standing(10);
    r.reset = true;
    // A press on tick 29 is still playing out at tick 30. The reset must not cut it short, so the
    // run stays and the monster lives.
    if (pressed) r.pressed = 29;
    f.resolve_at(30);
    EXPECT_EQ(f.queued_to_die(f.monster), !pressed);
    EXPECT_EQ(f.s.warps.tombs.size(), pressed ? 1u : 0u);
  }
}

TEST(Tombs, ARunWhoseMonsterDiedOrWasReplacedEndsWithoutTouchingTheNewUnit) {
  Tombs f;
  f.standing(10);
  f.remove(f.monster);
  const std::uint32_t other = f.put(Team::Blue, Tombs::at(), f.melee);
  ASSERT_EQ(other, f.monster);  // the slot is reused with a new generation
  f.tick_at(11);
  // The run holds the dead monster's id with its generation, so the unit now in that slot must be
  // neither stunned nor killed.
  EXPECT_EQ(f.s.ents.stun_ms[other], 0);
  EXPECT_TRUE(f.s.warps.tombs.empty());
  EXPECT_TRUE(f.s.death_queue.empty());
}

TEST(Tombs, ARunWhoseRowLostItsAbilityIsDropped) {
  Tombs f;
  f.standing(10);
  // With the ability gone the run has no rules to follow. It is dropped, and neither tomb nor
  // monster is queued to die.
  f.db->rows[f.tomb].ability.reset();
  f.resolve_at(11);
  EXPECT_TRUE(f.s.warps.tombs.empty());
  EXPECT_TRUE(f.s.death_queue.empty());
}

}  // namespace

}  // namespace tombs_test
