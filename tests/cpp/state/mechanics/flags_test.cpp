/*
 * Checks the life of a hero's flag from the drop to its end, calling the flag functions directly
 * on a field with a 100 ms tick. A batch of deaths goes through reap_flags, which queues a flag's
 * spawn. Standing flags are advanced by flag_runs, which queues their units, puts flags on the
 * death queue and drops finished runs. Plays, births and ticks are set by hand, as the outcome
 * depends on how they compare. No other phase runs in between, so queued spawns and deaths stay in
 * their lists until a test reads or clears them.
 */
#include "state/mechanics/flags.hpp"

#include <gtest/gtest.h>

#include "flag_tomb_field.hpp"

namespace flags_test {

namespace {

using namespace flag_tomb_test;

// Everything queued for creation this tick, whichever way the release timing sends it.
std::vector<PendingSpawn> queued(const BattleState& s) {
  // Released spawns come first, then those in the queue. Neither list is emptied here, so a test
  // that makes several passes has to clear both or it sees old entries again.
  std::vector<PendingSpawn> all(s.released.begin(), s.released.end());
  all.insert(all.end(), s.spawn_queue.begin(), s.spawn_queue.end());
  return all;
}

struct Flags : FlagTombField {
  // A hero of `team` standing at `pos`, created on `born`.
  std::uint32_t hero_at(Team team, Vec2 pos, std::uint32_t born = 0) {
    const std::uint32_t i = put(team, pos, hero);
    // The birth tick is written over because the drop rule compares it with the latest play. The
    // level of 3 lets a test see that the flag takes its level from the hero.
    s.ents.spawn_tick[i] = born;
    s.ents.level[i] = 3;
    return i;
  }
  // A flag standing with its run, created on `made`.
  std::uint32_t flag_at(std::uint32_t made, std::optional<std::uint32_t> trigger = std::nullopt) {
    const std::uint32_t i = put(Team::Blue, at(), flag);
    s.ents.level[i] = 4;
    // The run names the hero's row, whose ability holds the spawns and times. That is why tests
    // edit the hero's row to change how a flag behaves.
    s.warps.flags.push_back(FlagRun{id(i), hero, made, trigger});
    return i;
  }
  // Jumps straight to tick t, so ticks in between are not made up for. A test that needs them has
  // to call this once for each.
  void pass_at(std::uint32_t t) {
    s.tick = t;
    flag_runs(s, s.warps);
  }
};

TEST(Flags, AFallenHeroLeavesItsFlagWhereItFell) {
  Flags f;
  const Vec2 p = Flags::at(900, -1800);
  const std::uint32_t h = f.hero_at(Team::Blue, p);
  f.reap({h});
  const auto q = queued(f.s);
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].card, f.flag);
  EXPECT_EQ(q[0].team, Team::Blue);
  EXPECT_EQ(q[0].level, 3);
  EXPECT_EQ(q[0].pos, p);
  EXPECT_FALSE(q[0].acquire_delay);
  EXPECT_TRUE(q[0].action_made);
}

TEST(Flags, OneFlagPerSidePerBatchAndNoneFromAFlagOrAPlainUnit) {
  Flags f;
  const std::uint32_t b1 = f.hero_at(Team::Blue, Flags::at(0, 0));
  const std::uint32_t b2 = f.hero_at(Team::Blue, Flags::at(9000, 0));
  const std::uint32_t r1 = f.hero_at(Team::Red, Flags::at(-9000, 0));
  // The flag's row carries the same ability as the hero's, so having the ability is not enough to
  // leave a flag.
  const std::uint32_t fl = f.put(Team::Red, Flags::at(0, 9000), f.flag);
  const std::uint32_t plain = f.put(Team::Red, Flags::at(0, 9000), f.melee);
  // Red's hero is last in the batch, so the loop must go on past the second Blue hero, the flag
  // and the plain unit to find it.
  f.reap({b1, b2, fl, plain, r1});
  const auto q = queued(f.s);
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0].pos, Flags::at(0, 0));  // the first Blue hero in batch order
  EXPECT_EQ(q[0].team, Team::Blue);
  EXPECT_EQ(q[1].team, Team::Red);
}

TEST(Flags, AHeroPlayedAgainSinceItWasMadeLeavesNothing) {
  struct Case {
    std::uint32_t play;
    bool drops;
  };
  // The hero is born on tick 10. Only a play strictly later than that blocks the flag, so a play
  // on tick 10 itself, the one that may have made the hero, does not.
  for (const Case c : {Case{9, true}, Case{10, true}, Case{11, false}}) {
    Flags f;
    const std::uint32_t h = f.hero_at(Team::Blue, Flags::at(), 10);
    f.played(Team::Blue, f.hero, c.play);
    f.played(Team::Red, f.hero, 50);  // the other side's play counts for nobody here
    f.reap({h});
    EXPECT_EQ(queued(f.s).size(), c.drops ? 1u : 0u) << "play on tick " << c.play;
  }
}

TEST(Flags, ALivingCopyMadeSinceTheLatestPlayKeepsTheHerosPlace) {
  struct Case {
    std::optional<std::uint32_t> play;
    std::uint32_t copy_born;
    bool copy_dies_too;
    bool drops;
  };
  const Case cases[] = {
      {std::nullopt, 0, false, false},  // no play recorded: any copy holds
      {20, 20, false, false},           // copy made on the play's tick
      {20, 30, false, false},
      {20, 19, false, true},          // copy older than the latest play: the flag drops
      {std::nullopt, 0, true, true},  // the copy falls in the same batch
  };
  for (const Case& c : cases) {
    Flags f;
    // Born after the play on tick 20, so the play alone never blocks the flag and the copy decides
    // the outcome.
    const std::uint32_t h = f.hero_at(Team::Blue, Flags::at(), 25);
    const std::uint32_t copy = f.hero_at(Team::Blue, Flags::at(9000, 0), c.copy_born);
    f.hero_at(Team::Red, Flags::at(0, 9000), 40);  // an enemy copy never holds
    if (c.play) f.played(Team::Blue, f.hero, *c.play);
    if (c.copy_dies_too)
      f.reap({h, copy});
    else
      f.reap({h});
    EXPECT_EQ(queued(f.s).size(), c.drops ? 1u : 0u) << "copy born " << c.copy_born;
  }
}

TEST(Flags, APressedFlagPutsDownItsUnitsOnTheirTicksAndGoesAtTheKillTick) {
  Flags f;
  // Made on 100 and pressed on 110. The delays count from the press in whole ticks of 100 ms: 0
  // gives 110, 250 gives 112, and the kill after 450 gives 114.
  const std::uint32_t fl = f.flag_at(100, 110);
  f.pass_at(110);
  auto q = queued(f.s);
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].card, f.ranged);
  EXPECT_EQ(q[0].level, 4);
  EXPECT_TRUE(q[0].acquire_delay);
  EXPECT_EQ(q[0].pos, Flags::at(-1, 2)) << "subtiles, x turned from the right of the middle";
  // Both lists are emptied so that the next pass shows only what it queued itself.
  f.s.released.clear();
  f.s.spawn_queue.clear();
  f.pass_at(111);
  EXPECT_TRUE(queued(f.s).empty());
  f.pass_at(112);  // 250 ms is two whole ticks
  q = queued(f.s);
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].card, f.splasher);
  f.pass_at(113);
  EXPECT_FALSE(f.queued_to_die(fl));
  f.pass_at(114);
  EXPECT_TRUE(f.queued_to_die(fl));
  // The run goes on the same pass that queues the flag's death, so a later pass cannot kill it
  // again.
  EXPECT_TRUE(f.s.warps.flags.empty());
}

TEST(Flags, ASpawnsOffsetIsInSubtilesMirroredByTheFlagsHalfAndSide) {
  struct Case {
    const char* what;
    Team team;
    bool left;  // of the arena's middle
    Vec2 moved;
  };
  const Case cases[] = {
      {"Blue, right", Team::Blue, false, {18000, 9000}},
      {"Blue, left", Team::Blue, true, {-18000, 9000}},
      {"Red, left", Team::Red, true, {-18000, -9000}},
      {"Red, right", Team::Red, false, {18000, -9000}},
  };
  for (const Case& c : cases) {
    Flags f;
    // One offset of (-18000, 9000) serves the four cases. Right of the middle its x changes sign,
    // giving 18000, and left of it x stays. For Red the y changes sign, giving -9000, whichever
    // half the flag is on.
    f.db->rows[f.hero].ability->effect.get_if<card::AbilityEffect::FlagSpawns>()->def.spawns = {
        {f.ranged, -18000, 9000, 0}};
    const std::int32_t w = f.s.arena().width, h = f.s.arena().height;
    Vec2 p = Flags::at();
    // The field's default point lies right of the middle, so reflecting it across the arena's
    // width gives the left case, and across the height gives Red's.
    if (c.left) p.x = w - p.x;
    if (c.team == Team::Red) p.y = h - p.y;
    const std::uint32_t fl = f.put(c.team, p, f.flag);
    f.s.warps.flags.push_back(FlagRun{f.id(fl), f.hero, 100, 110});
    f.pass_at(110);
    const auto q = queued(f.s);
    ASSERT_EQ(q.size(), 1u) << c.what;
    EXPECT_EQ(q[0].pos, p.add(c.moved)) << c.what;
    EXPECT_EQ(q[0].team, c.team) << c.what;
  }
}

TEST(Flags, ASpawnTheFlagsLevelCannotMakeIsAFault) {
  Flags f;
  const std::uint32_t fl = f.flag_at(100, 110);
  // The units take the flag's level, so an impossible level on the flag reaches the spawn and must
  // raise a Fault instead of being skipped.
  f.s.ents.level[fl] = 99;
  try {
    f.pass_at(110);
    ADD_FAILURE() << "no fault";
  } catch (const Fault& x) {
    EXPECT_EQ(x.text(), "the flag's spawn's level is validated at try_new");
  }
}

TEST(Flags, ASpawnDueOnTheKillTickComesAndOneDueLaterNever) {
  Flags f;
  // On a 100 ms tick, 499 ms is 4 whole ticks and falls on the kill tick, 104, where spawning
  // still comes before the end. 500 ms is 5 ticks, and by 105 the run is gone. The loop goes on to
  // 106 to show that nothing follows.
  f.db->rows[f.hero].ability->effect.get_if<card::AbilityEffect::FlagSpawns>()->def.spawns = {
      {f.ranged, 0, 0, 499}, {f.splasher, 0, 0, 500}};
  f.flag_at(100, 100);
  std::vector<std::uint16_t> seen;
  for (std::uint32_t t = 100; t <= 106; ++t) {
    f.pass_at(t);
    for (const PendingSpawn& p : queued(f.s)) seen.push_back(p.card);
    f.s.released.clear();
    f.s.spawn_queue.clear();
  }
  EXPECT_EQ(seen, std::vector<std::uint16_t>{f.ranged});
}

TEST(Flags, AnUnpressedFlagFadesOrIsTakenByAPlayInsideItsWindow) {
  struct Case {
    std::int32_t window_ms;
    std::optional<std::uint32_t> play;
    std::uint32_t gone;  // the tick of the pass that kills it
  };
  const Case cases[] = {
      {1000, std::nullopt, 115},  // 10 + 5 ticks after made
      {1000, 100, 115},           // a play on the creation tick does not count
      {1000, 104, 104},           // a play inside the window takes it at once
      {1000, 109, 109},
      {1000, 110, 115},  // at the window's end the play no longer counts
      {0, 101, 105},     // no window: it only fades
  };
  for (const Case& c : cases) {
    Flags f;
    f.db->rows[f.hero].ability->effect.get_if<card::AbilityEffect::FlagSpawns>()->def.window_ms =
        c.window_ms;
    const std::uint32_t fl = f.flag_at(100);
    std::optional<std::uint32_t> died;
    for (std::uint32_t t = 100; t <= 120 && !died; ++t) {
      // The play is recorded before the pass of its own tick, so that this pass can already see
      // it. It stays recorded, yet a play outside the window must not shorten the fade on later
      // passes either.
      if (c.play && *c.play == t) f.played(Team::Blue, f.hero, t);
      f.pass_at(t);
      if (f.queued_to_die(fl)) died = t;
    }
    // If the flag is never queued, died stays empty and the comparison fails too.
    EXPECT_EQ(died, c.gone) << "window " << c.window_ms;
    EXPECT_TRUE(f.s.warps.flags.empty());
  }
}

TEST(Flags, ARunWhoseFlagIsGoneOrWhoseFormLostItsAbilityIsDroppedSilently) {
  Flags f;
  const std::uint32_t gone = f.flag_at(100, 100);
  f.remove(gone);
  const std::uint32_t reused = f.put(Team::Blue, Flags::at(), f.flag);  // the same slot, reborn
  // The new flag has the old slot but a different id, so a run matched by slot alone would take it
  // for its own. Being pressed on 100, such a run would queue a unit at once, which the empty
  // queue rules out.
  ASSERT_EQ(reused, gone);
  f.pass_at(100);
  EXPECT_TRUE(f.s.warps.flags.empty());
  EXPECT_TRUE(queued(f.s).empty());
  EXPECT_TRUE(f.s.death_queue.empty());

  f.flag_at(100);
  // Without the ability there are no times or spawns to read. The run is dropped and the flag,
  // still standing, is not queued to die.
  f.db->rows[f.hero].ability.reset();
  f.pass_at(101);
  EXPECT_TRUE(f.s.warps.flags.empty());
  EXPECT_TRUE(f.s.death_queue.empty());
}

TEST(Flags, AMadeFlagGetsItsRunAndGoesUnderItsVeil) {
  Flags f;
  f.s.tick = 30;
  auto made =
      f.s.spawn_with(Team::Blue, f.flag, 1, Flags::at().x, Flags::at().y, EntityKind::Troop, true);
  ASSERT_TRUE(made.ok()) << made.error();
  ASSERT_EQ(f.s.warps.flags.size(), 1u);
  // Here the run names the flag's own row, not the hero's. That works because the fixture gives
  // both rows the same ability.
  EXPECT_EQ(f.s.warps.flags[0], (FlagRun{made.value(), f.flag, 30, std::nullopt}));
  const auto buffs = f.s.ents.buffs_of(made.value().index);
  EXPECT_TRUE(std::any_of(buffs.begin(), buffs.end(),
                          [&](const BuffSlot& b) { return b.id == f.veil + 1; }));
}

}  // namespace

}  // namespace flags_test
