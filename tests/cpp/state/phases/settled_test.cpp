// A settled fighter, one that keeps the live target it holds in reach with nothing holding,
// barring or driving it, is neither decided nor written back in the Target phase, and only runs
// its swing on in the Attack phase. What it may skip, and why each skipped step changes nothing:
// - the decision: every way decide takes before keeping (deploying, hidden or rising, stunned,
//   knocked, sliding or hooked, an inactive king, a resume, a dead or untakeable target, one inside
//   the minimum range, a locked target held past the keeping reach, a target out of it) is tested
//   with decide's own tests, so what is left is the keeping way, which gives the target held with
//   no flag raised under every law. A projectile held past the keeping reach is measured against
//   the held reach alone, as decide measures it;
// - the write-back: a thrower's writes back the target it holds; any other keeping unit's writes
//   the load hold, the doomed flag, the launch beyond reach and the two chase columns, and each is
//   required to hold already what it would write. A wait running, or a row a reach-loss wait law
//   reads while it keeps its target, takes the full way. Each unit's write-back writes only its
//   own columns and reads none that another's writes, so leaving some out changes no other. A
//   target within a keeping reach that ends inside the chase limit is inside it too, and is not
//   measured against it;
// - the attack gate and cycle: with no buff the hold is a stun alone and the progress a whole
//   tick under either buff law; every other bar is tested as the gate tests it, and a drop out of
//   reach, a fresh cycle, a charged swing, a choice of attack, a hook special, a king or the
//   windup cycle law take the full way, so the swing neither starts nor drops and no selection
//   runs. The load timer, facing, progress and lock are written as the cycle writes them; a hit
//   writes the reveal and the hiding clock as the cycle does, and is followed up by the same code
//   as the full way's.
// In a crowd, whether a target many hold may still be taken is told once a pass for all of a side
// and row that hold it: nothing is written while the decisions are made, and with no shot doomed to
// kill the target the answer turns on the target, the seeker's side and its row alone; the full way
// tells it for each.
// A fighter whose live target lies outside the keeping reach, where each way the decision takes
// before the chase passes it by (tested with the decision's own tests, still_takes among them),
// is decided by the chase alone, as the decision would come to it.
// A fighter decided in full that keeps the live target it holds with no flag raised, as a chaser
// that finds its target the best again, is not written back when each column the keeping
// write-back writes already holds what it would write, by the same tests.
// A unit holding nothing through a post-kill wait of 2 or more is not decided: under a post-kill
// arm the write-back counts that wait down and clears the target, reading no part of the decision
// but its unit.
// A fighter's heading is kept per slot with the points and the difference it was found from; the
// full way finds it afresh. So is a scan's reach, kept through the pass for the next seeker of
// the same row, radius and kind.
// Taunts (which may give a kept target another) and the sequential order (whose liveness reads
// hitpoints) take the full way throughout. The check below ticks a copy with the settled way
// switched off beside each battle and compares their hashes on every tick.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "beside_support.hpp"

namespace settled_test {

namespace {

using namespace beside_test;

Battle random_match(std::uint64_t seed, Overrides o = {}) {
  return beside_test::random_match(roster(std::move(o)), seed);
}

// Ticks the battle and a copy that takes the full way beside it, with a play for each side now
// and then, and tells the first tick on which their hashes part (0 when they never do).
std::uint32_t first_parting(Battle fast, std::uint32_t ticks, std::uint64_t seed) {
  return beside_test::first_parting(
      std::move(fast), [](Scratch& s) { s.settled_off = true; }, ticks, Stream{seed ^ 0x5eed});
}

// How many random matches the check runs: a handful by default, more when asked.
std::uint64_t seeds() {
  const char* v = std::getenv("SKIRMOSIM_SETTLED_SEEDS");
  return v != nullptr ? std::strtoull(v, nullptr, 10) : 4;
}

TEST(Settled, RandomMatchesTickAlikeWithTheFullWayBeside) {
  for (std::uint64_t seed = 1; seed <= seeds(); ++seed)
    EXPECT_EQ(first_parting(random_match(seed), 2400, seed), 0u) << "seed " << seed;
}

// In a crowd fighters share targets, and the settled way asks whether a shared one may be taken
// once for all of them; kills there send many to rescan at once.
TEST(Settled, ACrowdTicksAlike) {
  EXPECT_EQ(first_parting(melee_rows(160), 240, 3), 0u);
  EXPECT_EQ(first_parting(melee_rows(160, {{"targeting.DOOMED_TARGET_DROP", "\"keep\""}}), 120, 4),
            0u);
}

// The law alternatives the settled way reads, each with a melee board and a random match.
TEST(Settled, EveryLawItReadsTicksAlike) {
  const std::string wait = R"({"arm": "%", "units": ["Knight", "Giant"], "ticks": 6,
      "attack_finish_override_units": ["Valkyrie"]})";
  const auto with_arm = [&](const char* arm) {
    std::string w = wait;
    w.replace(w.find('%'), 1, arm);
    return w;
  };
  const std::vector<Overrides> laws{
      {{"combat.HIT_SPEED_BUFF", "\"none\""}},
      {{"combat.LOAD_TIMER_TARGET_LOSS", "\"client15535_stands_after_walk_loss\""}},
      {{"combat.LOAD_TIMER_TARGET_LOSS", "\"client15535_stands_while_held\""}},
      {{"combat.POST_KILL_RETARGET_WAIT", with_arm("none")}},
      {{"combat.POST_KILL_RETARGET_WAIT", with_arm("client16402_measured_list")}},
      {{"combat.RETARGET_WAIT_REACH_LOSS", "\"client15535_after_reach_loss_combo\""}},
      {{"combat.RETARGET_WAIT_REACH_LOSS", "\"client15535_after_reach_loss_variable_rows\""}},
      {{"targeting.CHASE_DROP_RANGE", "\"sight_plus_radii\""}},
      {{"targeting.CHASE_DROP_MEASURE", "\"client15535_lane_dy\""}},
      {{"targeting.DOOMED_TARGET_DROP", "\"keep\""}},
      {{"targeting.WALKING_KEEP_REACH", "\"client15535_walking_reach\""}},
      {{"targeting.ATTACK_RANGE_RULE", "\"range_plus_target_radius\""}},
      {{"targeting.ADD_CHARACTER_RANGE_TO_RADIUS", "false"}},
      {{"targeting.LOGIC_RANGE_EXTENSION_TO_KEEP_TARGET", "9000"}},
      {{"targeting.LOGIC_RANGE_EXTENSION_TO_KEEP_TARGET", "-400"}},
      // A held projectile's reach short of the keeping reach: a shooter between the two chases.
      {{"targeting.LOGIC_RANGE_EXTENSION_TO_KEEP_TARGET", "12000"}},
      {{"targeting.PROJECTILE_HOLD_SCOPE", "\"every_tick\""}},
      {{"targeting.LOGIC_PRESERVE_TARGET_IF_HIT_STARTED", "\"projectile_attackers_only\""}},
      {{"targeting.LOGIC_PRESERVE_TARGET_IF_HIT_STARTED", "true"}},
      {{"targeting.LOGIC_PRESERVE_TARGET_IF_HIT_STARTED", "false"}},
      {{"combat.SPECIAL_HOOK", "\"not_read\""}},
      {{"charge.CHARGED_HIT_TIMING", "\"after_load_time_windup\""}},
      {{"movement.ATTACK_FACING", "\"kept\""}},
      {{"match.TICK_ORDER", "\"legacy_move_before_attack\""}},
      {{"match.TICK_ORDER", "\"client_sequential_strike\""}},
  };
  for (std::size_t k = 0; k < laws.size(); ++k) {
    const std::string& what = laws[k][0].first + " = " + laws[k][0].second;
    EXPECT_EQ(first_parting(melee_rows(40, laws[k]), 200, k), 0u) << what;
    EXPECT_EQ(first_parting(random_match(k + 100, laws[k]), 1200, k), 0u) << what;
  }
}

// Whatever comes to touch a fighter or its target mid-melee, the two ways stay alike.
TEST(Settled, WhatTouchesAFighterTicksAlike) {
  using Touch = std::function<void(BattleState&, std::uint32_t, std::uint32_t)>;
  const std::vector<std::pair<const char*, Touch>> touches{
      {"a stun", [](BattleState& s, std::uint32_t u, std::uint32_t) { s.ents.stun_ms[u] = 500; }},
      {"a knock", [](BattleState& s, std::uint32_t u, std::uint32_t) { s.ents.knock_ms[u] = 200; }},
      {"a buff",
       [](BattleState& s, std::uint32_t u, std::uint32_t) {
         BuffSlot b;
         b.id = 1;
         b.ms = 1000;
         s.ents.buffs_of(u)[0] = b;
       }},
      {"a hidden target",
       [](BattleState& s, std::uint32_t, std::uint32_t t) { s.ents.hide[t] = HideState::Hidden; }},
      {"a target out of reach",
       [](BattleState& s, std::uint32_t, std::uint32_t t) { s.ents.pos[t].y += 9000; }},
      {"a target at the edge of reach",
       [](BattleState& s, std::uint32_t u, std::uint32_t t) { s.ents.pos[t].x = s.ents.pos[u].x; }},
      {"a dying target", [](BattleState& s, std::uint32_t, std::uint32_t t) { s.ents.hp[t] = 0; }},
      {"a chase dropped", [](BattleState& s, std::uint32_t u,
                             std::uint32_t) { s.ents.chase_dropped[u] = s.ents.target[u]; }},
      {"no chase noted",
       [](BattleState& s, std::uint32_t u, std::uint32_t) { s.ents.chase_inside[u].reset(); }},
      {"a launch beyond reach",
       [](BattleState& s, std::uint32_t u, std::uint32_t) { s.ents.launched_beyond[u] = true; }},
      {"a doomed flag",
       [](BattleState& s, std::uint32_t u, std::uint32_t) { s.ents.target_doomed[u] = true; }},
      {"a held load",
       [](BattleState& s, std::uint32_t u, std::uint32_t) { s.ents.load_hold[u] = 1; }},
      {"a resume",
       [](BattleState& s, std::uint32_t u, std::uint32_t) { s.ents.retarget_on_resume[u] = true; }},
      {"a wait",
       [](BattleState& s, std::uint32_t u, std::uint32_t) { s.ents.retarget_wait[u] = 3; }},
      {"a charge",
       [](BattleState& s, std::uint32_t u, std::uint32_t) { s.ents.charged[u] = true; }},
      {"a hook", [](BattleState& s, std::uint32_t u,
                    std::uint32_t t) { s.ents.hooked_by[u] = s.ents.id_of(t); }},
      // The bars the settled way reads down whole columns before it reads them unit by unit.
      {"a death slide",
       [](BattleState& s, std::uint32_t u, std::uint32_t) { s.ents.death_slide_radius[u] = 900; }},
      {"a deploy",
       [](BattleState& s, std::uint32_t u, std::uint32_t) { s.ents.deploy_ms[u] = 300; }},
      {"a dash", [](BattleState& s, std::uint32_t u,
                    std::uint32_t) { s.ents.dash_state[u] = DashState::Dashing; }},
      {"a standing dash", [](BattleState& s, std::uint32_t u,
                             std::uint32_t) { s.ents.dash_state[u] = DashState::Standing; }},
      {"a hidden fighter",
       [](BattleState& s, std::uint32_t u, std::uint32_t) { s.ents.hide[u] = HideState::Rising; }},
      {"a stun run out",
       [](BattleState& s, std::uint32_t u, std::uint32_t) { s.ents.stun_ms[u] = -20; }},
      // A heading of no length leaves the facing as it was.
      {"a target on the fighter's point",
       [](BattleState& s, std::uint32_t u, std::uint32_t t) { s.ents.pos[t] = s.ents.pos[u]; }},
      {"a fresh cycle",
       [](BattleState& s, std::uint32_t u, std::uint32_t) {
         s.ents.attack_ms[u] = 0;
         s.ents.attack_phase[u] = AttackPhase::Idle;
       }},
  };
  // A few fighters and a crowd, where many share a target.
  for (const std::size_t n : {40, 160}) {
    Battle settled = melee_rows(n);
    ASSERT_TRUE(step(settled, {}, 40).rows.ok());
    for (const auto& [what, touch] : touches) {
      Battle b = settled;
      // Every fighter that holds a live target is touched, each in the way of this case.
      for (std::uint32_t u = 0; u < b.state->ents.len(); ++u) {
        const auto t = b.state->ents.target[u];
        if (b.state->ents.alive[u] && t && b.state->ents.is_alive(*t) && u % 3 == 0)
          touch(*b.state, u, t->index);
      }
      EXPECT_EQ(first_parting(b, 60, 7), 0u) << what << ", " << n << " fighters";
    }
  }
}

// A target that keeps within a long keeping reach yet is carried just past the chase limit: the
// settled way must see the chase it noted end, as the full way writes it.
TEST(Settled, ATargetPastTheChaseLimitInTheKeepingReachTicksAlike) {
  for (const std::size_t n : {40, 160}) {
    Battle settled = melee_rows(n, {{"targeting.LOGIC_RANGE_EXTENSION_TO_KEEP_TARGET", "9000"}});
    ASSERT_TRUE(step(settled, {}, 40).rows.ok());
    Battle b = settled;
    Entities& e = b.state->ents;
    std::size_t carried = 0;
    for (std::uint32_t u = 0; u < e.len(); ++u) {
      const auto t = e.target[u];
      if (!e.alive[u] || !t || !e.is_alive(*t) || e.chase_inside[u] != t || u % 3 != 0) continue;
      // One subtile past the limit along y, the measure either chase law takes.
      const std::int32_t past =
          b.state->row(e.card[u]).sight_range + e.radius[u] + e.radius[t->index] - 18000 + 1;
      e.pos[t->index] = {e.pos[u].x, e.pos[u].y + past};
      ++carried;
    }
    ASSERT_GT(carried, 0u);
    EXPECT_EQ(first_parting(b, 60, 7), 0u) << n << " fighters";
  }
}

// A unit waiting after a kill under a post-kill arm takes no decision while the write-back only
// counts its wait down; without an arm, or on the wait's last tick, the decision is taken. Waits
// of each length are given to fighters holding nothing and to fighters still holding a target.
TEST(Settled, WaitsTheWriteBackCountsDownTickAlike) {
  const std::string wait = R"({"arm": "%", "units": ["Knight"], "ticks": 6,
      "attack_finish_override_units": []})";
  for (const char* arm : {"client16402_attack_finish", "client16402_measured_list", "none"}) {
    std::string w = wait;
    w.replace(w.find('%'), 1, arm);
    for (const std::size_t n : {40, 160}) {
      Battle settled = melee_rows(n, {{"combat.POST_KILL_RETARGET_WAIT", w}});
      ASSERT_TRUE(step(settled, {}, 40).rows.ok());
      Battle b = settled;
      Entities& e = b.state->ents;
      for (std::uint32_t u = 0; u < e.len(); ++u) {
        if (!e.alive[u] || e.kind[u] != EntityKind::Troop || u % 3 != 0) continue;
        e.retarget_wait[u] = static_cast<std::int16_t>(1 + u % 5);
        if (u % 2 == 0) e.target[u].reset();
      }
      EXPECT_EQ(first_parting(b, 30, 11), 0u) << arm << ", " << n << " fighters";
    }
  }
}

// Rows far apart walk to meet: each fighter chases a target outside its keeping reach, which the
// settled way decides by the chase alone once every earlier way of the decision passes it by,
// and the rows that come into reach keep. Under the laws the ways before the chase read, and a
// few fighters touched as they close.
TEST(Settled, RowsThatWalkToMeetTickAlike) {
  const Rows apart{.per_row = 17,
                   .x0 = 18000,
                   .dx = 18000,
                   .blue_y = 135000,
                   .red_y = 180000,
                   .dy = 15000,
                   .shift = 6000};
  const auto walking = [&](std::size_t n, Overrides o) {
    Battle b = roster(std::move(o));
    const std::int64_t knight = id_of(b, "Knight");
    return knights_in_rows(std::move(b), n, apart,
                           engine_test::same_decks(5, {knight, knight, knight, knight}));
  };
  const std::vector<Overrides> laws{
      {},
      {{"targeting.LOGIC_PRESERVE_TARGET_IF_HIT_STARTED", "true"}},
      {{"targeting.LOGIC_PRESERVE_TARGET_IF_HIT_STARTED", "\"projectile_attackers_only\""}},
      {{"targeting.WALKING_KEEP_REACH", "\"client15535_walking_reach\""}},
      {{"targeting.CHASE_DROP_RANGE", "\"sight_plus_radii\""}},
      {{"targeting.DOOMED_TARGET_DROP", "\"keep\""}},
      {{"targeting.LOGIC_RANGE_EXTENSION_TO_KEEP_TARGET", "-400"}},
  };
  for (std::size_t k = 0; k < laws.size(); ++k) {
    const std::string what =
        laws[k].empty() ? "the default laws" : laws[k][0].first + " = " + laws[k][0].second;
    for (const std::size_t n : {40, 160})
      EXPECT_EQ(first_parting(walking(n, laws[k]), 160, k), 0u) << what << ", " << n;
  }
  // Chasers stunned, given a wait or a minimum-range target part way in.
  for (const std::size_t n : {40, 160}) {
    Battle b = walking(n, {});
    ASSERT_TRUE(step(b, {}, 30).rows.ok());
    Entities& e = b.state->ents;
    for (std::uint32_t u = 0; u < e.len(); ++u) {
      if (!e.alive[u] || !e.target[u]) continue;
      if (u % 5 == 0) e.stun_ms[u] = 300;
      if (u % 5 == 1) e.retarget_wait[u] = 2;
      if (u % 5 == 2) e.retarget_on_resume[u] = true;
    }
    EXPECT_EQ(first_parting(b, 80, 9), 0u) << n << " touched";
  }
}

}  // namespace

}  // namespace settled_test
