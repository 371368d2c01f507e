/*
 * Drives the hero's reroll run tick by tick: rise, heal, ride along the log's path, then deploy
 * again. A fixture places the hero hidden and at 400 hitpoints, with a run fired on tick 0. The
 * tests set the tick by hand and call roll_pass, which moves the hero and writes the anchor into
 * the run, and timed_units, which reads that anchor to create the log. On a shared tick roll_pass
 * must go first, or the log finds no anchor.
 */
#include "state/mechanics/rolls.hpp"

#include <gtest/gtest.h>

#include "hero_forms_support.hpp"
#include "state/mechanics/guards.hpp"
#include "state/phases/effects.hpp"

namespace rolls_test {

namespace {

using namespace forms_test;

// Red's start is Blue's point mirrored through both axes, so one set of expectations serves both
// sides with only the sign of y flipped. The run is pushed directly with level 1, firing tick 0
// and no anchor. `card` is the row the run names; the unit itself stays a roller even when a test
// passes another row.
struct Rolled {
  Board b;
  std::uint32_t h = 0;
  Vec2 from;
  explicit Rolled(Team team, std::uint16_t card = rows().roller) {
    from = team == Team::Blue ? field()
                              : Vec2{b.s.arena().width - field().x, b.s.arena().height - field().y};
    h = b.put(team, rows().roller, from);
    b.s.ents.hp[h] = 400;
    BuffHit hide;
    hide.target = b.id(h);
    hide.buff = rows().hide_buff;
    hide.time_ms = 5000;
    land_buff(b.s.ents, b.s.cards(), b.s.calib(), h, hide);
    b.s.warps.rerolls.push_back(RerollRun{b.id(h), card, 1, 0, std::nullopt});
  }
  bool hidden() const {
    // A buff slot stores the buff's row plus one, hence the + 1 in the comparison.
    for (const BuffSlot& s : status::slots_of(b.s.ents.buffs, h))
      if (s.id == rows().hide_buff + 1) return true;
    return false;
  }
};

TEST(Rolls, RiseHealRideAndDeployAgain) {
  for (const Team team : {Team::Blue, Team::Red}) {
    Rolled r(team);
    BattleState& s = r.b.s;
    const std::int32_t sign = team == Team::Blue ? 1 : -1;
    const std::int32_t v = 100 * s.calib().projectile_speed_to_subtiles_per_tick;
    // The ride covers 54000 subtiles less one tick's travel, and never a negative distance.
    const std::int32_t total = std::max(54000 - v, 0);
    s.tick = 0;
    roll_pass(s, s.warps);
    EXPECT_EQ(s.ents.pos[r.h], r.from) << "the firing tick does not move it";
    EXPECT_EQ(s.ents.stun_ms[r.h], 50) << "held from the start";
    // 2000 millitiles over 10 ticks: 200 millitiles a tick while rising.
    for (s.tick = 1; s.tick < 10; ++s.tick) {
      roll_pass(s, s.warps);
      // One millitile is 18 subtiles, so 200 millitiles a tick make 3600: on tick 3 the hero
      // stands 10800 subtiles from where it began.
      EXPECT_EQ(s.ents.pos[r.h].y, r.from.y + sign * 3600 * static_cast<std::int32_t>(s.tick));
    }
    // Taken before the pass of tick 10, so the check below shows that the anchor is the spot
    // reached on tick 9 and that tick 10 adds no further rise.
    const Vec2 start = s.ents.pos[r.h];
    roll_pass(s, s.warps);  // tick 10
    EXPECT_EQ(s.ents.hp[r.h], 400 + 300) << "half of the 600 it lacks";
    EXPECT_EQ(s.warps.rerolls[0].start, start);
    std::uint32_t arrived = 0;
    for (s.tick = 11; s.tick < 400 && arrived == 0; ++s.tick) {
      // Cleared before each pass so that a 50 afterwards proves the hold was renewed on this very
      // tick. On arrival it stays 0, which leaves the hero free.
      s.ents.stun_ms[r.h] = 0;
      roll_pass(s, s.warps);
      // Tick 11 is the first of the ride and covers no ground yet; tick 12 has covered v, tick 13
      // twice v, until the distance is capped at the total.
      const std::int64_t done = std::int64_t{s.tick - 11} * v;
      EXPECT_EQ(s.ents.pos[r.h],
                (Vec2{start.x, start.y + sign * static_cast<std::int32_t>(
                                                    std::min<std::int64_t>(done, total))}))
          << s.tick;
      if (s.warps.rerolls.empty()) arrived = s.tick;
      EXPECT_EQ(s.ents.stun_ms[r.h], arrived ? 0 : 50) << s.tick;
    }
    // The division rounds up, since a last partial step still takes a tick: a total of 10 at 4 a
    // tick would need 3.
    EXPECT_EQ(arrived, 11u + static_cast<std::uint32_t>((total + v - 1) / v));
    EXPECT_EQ(s.ents.deploy_ms[r.h], 700);
    EXPECT_FALSE(r.hidden());
  }
}

TEST(Rolls, ALogWithoutARollingSpellStopsAfterTheHealStillHeld) {
  Rolled r(Team::Blue);
  BattleState& s = r.b.s;
  // The loop leaves the tick at 11, the first tick of the ride, with the rise and heal already
  // done.
  for (s.tick = 0; s.tick <= 10; ++s.tick) roll_pass(s, s.warps);
  ASSERT_EQ(s.warps.rerolls.size(), 1u);
  // A row whose roll names a log that is no rolling spell.
  s.warps.rerolls[0].card = rows().bad_roller;
  roll_pass(s, s.warps);  // tick 11
  EXPECT_TRUE(s.warps.rerolls.empty());
  EXPECT_EQ(s.ents.stun_ms[r.h], 50) << "its stun timer runs out by itself";
  EXPECT_TRUE(r.hidden());
  EXPECT_EQ(s.ents.deploy_ms[r.h], 0);
}

// The run holds the id of the dead hero, while its slot now belongs to another unit. Tick 3 falls
// within the rise, so a pass that looked at the slot alone would move and stun the newcomer.
TEST(Rolls, ADeadOrReusedHeroEndsTheRunWithoutAMove) {
  Rolled r(Team::Blue);
  BattleState& s = r.b.s;
  r.b.reuse(r.h);
  s.tick = 3;
  roll_pass(s, s.warps);
  EXPECT_TRUE(s.warps.rerolls.empty());
  EXPECT_EQ(s.ents.pos[r.h], field());
  EXPECT_EQ(s.ents.stun_ms[r.h], 0);
}

// The roller of `r` on a catalogue whose log hits for 200 at its base level.
void hitting_log(Rolled& r) {
  // The battle gets a copy because the other tests read the same catalogue. Row numbers are
  // unchanged in the copy, so the hero already on the board keeps its row.
  auto db = std::make_shared<card::CardDb>(*rows().db);
  db->rows[rows().log].spell->shape.get_if<card::SpellShape::Rolling>()->hit.damage = 200;
  r.b.s.config.cards = db;
}

TEST(RerollLog, TheLogRollsFromTheAnchorOnTheTickTheRiseEnds) {
  for (const Team team : {Team::Blue, Team::Red}) {
    Rolled r(team);
    hitting_log(r);
    BattleState& s = r.b.s;
    s.warps.rerolls[0].level = 3;
    const auto m = s.cards().level_multiplier(rows().log, 3);
    ASSERT_TRUE(m.ok());
    // With a multiplier of 100 the damage would be 200 whether or not the level was applied, and
    // the comparison below would prove nothing.
    ASSERT_NE(m.value(), 100) << "the level must show in the damage";
    std::vector<std::uint32_t> made;
    for (s.tick = 0; s.tick <= 14; ++s.tick) {
      roll_pass(s,
                s.warps);  // the Status phase anchors the hero before the Reap phase rolls the log
      const std::size_t before = s.spells.size();
      timed_units(s, s.warps, s.evo);
      if (s.spells.size() != before) made.push_back(s.tick);
    }
    // One log in all: the later ticks up to 14 must not create a second, though the run and its
    // anchor are still there.
    ASSERT_EQ(made, std::vector<std::uint32_t>{10});
    const std::int32_t v = 100 * s.calib().projectile_speed_to_subtiles_per_tick;
    Spell want;
    want.team = team;
    want.card = rows().log;
    want.level = 3;
    // Integer percent: a multiplier of 121 would give 200 * 121 / 100 = 242.
    want.damage = 200 * m.value() / 100;
    want.motion = motion::Rolling{*s.warps.rerolls[0].start, 0, 54000 - v, {}};
    EXPECT_EQ(s.spells.at(0), want);
  }
}

// The first case meets all the conditions and gets a log; the others each break one of them. The
// anchor and tick are set by hand, so timed_units is tested without roll_pass.
TEST(RerollLog, NoLogWithoutAnAnchorARollingLogOrTheRerollAbility) {
  struct Case {
    const char* what;
    bool anchored;
    std::uint32_t now;
    std::uint16_t card;
  };
  const Case cases[] = {
      {"anchored on its tick", true, 10, rows().roller},
      {"no anchor", false, 10, rows().roller},
      {"a tick late", true, 11, rows().roller},
      {"a log that does not roll", true, 10, rows().bad_roller},
      {"another ability", true, 10, rows().plain},
  };
  for (const Case& c : cases) {
    Rolled r(Team::Blue, c.card);
    BattleState& s = r.b.s;
    if (c.anchored) s.warps.rerolls[0].start = field();
    s.tick = c.now;
    timed_units(s, s.warps, s.evo);
    // Comparing addresses singles out the first case as the one that expects a spell.
    EXPECT_EQ(s.spells.size(), &c == cases ? 1u : 0u) << c.what;
    EXPECT_EQ(s.warps.rerolls.size(), 1u) << c.what << ": the Reap phase leaves the run alone";
  }
}

TEST(RerollLog, ALevelTheLogRefusesIsAFault) {
  Rolled r(Team::Blue);
  BattleState& s = r.b.s;
  // Anchor, tick and ability are all in order here, so the refused level is what stops the log.
  s.warps.rerolls[0].start = field();
  s.warps.rerolls[0].level = 99;
  s.tick = 10;
  try {
    timed_units(s, s.warps, s.evo);
    ADD_FAILURE() << "no fault";
  } catch (const Fault& x) {
    EXPECT_EQ(x.text(), "the Barbarian's level is validated at try_new");
  }
}

}  // namespace

}  // namespace rolls_test
