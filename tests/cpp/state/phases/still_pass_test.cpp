// A still 16402 pass given again: on the board the last pass left unchanged, a unit that stood
// plainly then and stands plainly now takes only the writes of its standing step, with the push
// that step gave. `Scratch::kept_off` switches it off with the other kept ways; a copy with it
// set ticks beside each battle and their hashes are compared on every tick.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "beside_support.hpp"

namespace still_pass_test {

namespace {

using namespace beside_test;

// The steps given again over `ticks` ticks of the battle beside its plain copy; fails on the
// first tick their hashes part.
std::uint64_t replayed_beside(Battle fast, std::uint32_t ticks, std::uint64_t seed,
                              const Rhythm& rhythm) {
  Battle slow = fast;
  slow.state->scratch.kept_off = true;
  Stream rng{seed ^ 0x5711};
  const std::uint64_t before = fast.state->scratch.pass16402.replayed;
  for (std::uint32_t k = 0; k < ticks && !fast.state->outcome; ++k) {
    const std::vector<HostCommand> cmds = rhythm.every != 0 && k % rhythm.every == 0
                                              ? plays(fast, rng, rhythm)
                                              : std::vector<HostCommand>{};
    const bool a = step(fast, cmds, 1).rows.ok(), b = step(slow, cmds, 1).rows.ok();
    EXPECT_EQ(a, b) << "tick " << fast.state->tick;
    EXPECT_EQ(hash_state(*fast.state, false), hash_state(*slow.state, false))
        << "tick " << fast.state->tick;
    if (a != b || hash_state(*fast.state, false) != hash_state(*slow.state, false)) break;
  }
  EXPECT_EQ(slow.state->scratch.pass16402.replayed, 0u);
  return fast.state->scratch.pass16402.replayed - before;
}

// Whether the two battles' 16402 boards hold the same body in every live slot, to the byte: a
// field the fast way leaves stale shows here even where no scan reads it.
bool boards_alike(const Battle& a, const Battle& b) {
  const std::vector<move16402::Body>& x = a.state->scratch.pass16402.board;
  const std::vector<move16402::Body>& y = b.state->scratch.pass16402.board;
  if (x.size() != y.size()) return false;
  for (std::size_t i = 0; i < x.size(); ++i)
    if (i < a.state->ents.len() && a.state->ents.alive[i] &&
        std::memcmp(&x[i], &y[i], sizeof(move16402::Body)) != 0)
      return false;
  return true;
}

Battle packed_rows(std::size_t n, std::uint64_t seed) {
  Battle b = roster();
  const std::int64_t knight = id_of(b, "Knight");
  return knights_in_rows(std::move(b), n,
                         {.per_row = 17,
                          .x0 = 90000,
                          .dx = 6000,
                          .blue_y = 193000,
                          .red_y = 197000,
                          .dy = 4000,
                          .shift = 3000},
                         engine_test::same_decks(seed, {knight, knight, knight, knight}));
}

// Crowds that settle give their still passes again, the plain copy never; with plays among them
// too. The larger crowds are still pressing on one another when they stop.
TEST(StillPass, SettledCrowdsGiveTheirStillPassesAgainAlike) {
  EXPECT_GT(replayed_beside(melee_rows(40), 300, 1, {.every = 0}), 0u);
  EXPECT_GT(replayed_beside(melee_rows(40), 300, 2, {.every = 25}), 0u);
  replayed_beside(melee_rows(160), 200, 3, {.every = 0});
  for (const std::size_t n : {std::size_t{40}, std::size_t{160}}) {
    replayed_beside(packed_rows(n, 41), 200, 4, {.every = 0});
    replayed_beside(packed_rows(n, 42), 200, 5, {.every = 15});
  }
  replayed_beside(melee_rows(40, {{"match.TICK_ORDER", "\"client_sequential_strike\""}}), 200, 6,
                  {.every = 0});
}

TEST(StillPass, RandomMatchesTickAlike) {
  for (std::uint64_t seed = 11; seed < 14; ++seed)
    replayed_beside(random_match(roster(), seed), 1600, seed, {});
}

// A settled crowd whose unit is touched between two ticks, in both copies alike, in a column its
// update or its body reads: the unit no longer stands plainly and takes its full update, or its
// body is built again, and once the touch wears off it may be given again.
TEST(StillPass, AUnitTurnedAsideInASettledCrowdTicksAlike) {
  const Touches touches{
      {"a stun", [](BattleState& s, std::uint32_t u) { s.ents.stun_ms[u] = 300; }},
      {"a buff",
       [](BattleState& s, std::uint32_t u) {
         BuffSlot& b = s.ents.buffs_of(u)[0];
         b.id = 1;
         b.ms = 300;
       }},
      {"a stagger", [](BattleState& s, std::uint32_t u) { s.ents.stagger_ms[u] = 300; }},
      {"a deploy", [](BattleState& s, std::uint32_t u) { s.ents.deploy_ms[u] = 300; }},
      {"a push", [](BattleState& s, std::uint32_t u) { s.ents.push_active[u] = true; }},
      {"a slide", [](BattleState& s, std::uint32_t u) { s.ents.death_slide_radius[u] = 600; }},
      {"a hook",
       [](BattleState& s, std::uint32_t u) { s.ents.hooked_by[u] = s.ents.id_of(u == 0 ? 1 : 0); }},
      {"a route",
       [](BattleState& s, std::uint32_t u) {
         s.ents.route[u] = {s.ents.pos[u].add({0, 36000})};
         s.ents.seg_dir[u] = {0, 256};
       }},
      {"an end of the swing",
       [](BattleState& s, std::uint32_t u) {
         s.ents.attack_phase[u] = AttackPhase::Idle;
         s.ents.retarget_wait[u] = 0;
       }},
  };
  Battle settled = melee_rows(40);
  for (int k = 0; k < 40; ++k) step(settled, {}, 1);
  ASSERT_GT(settled.state->scratch.pass16402.replayed, 0u);
  ASSERT_FALSE(settled.state->cards().buffs.empty());
  const std::uint32_t unit = first_troop(
      settled, [&](std::uint32_t i) { return settled.state->ents.push_neighbours[i] > 0; });
  ASSERT_LT(unit, settled.state->ents.len());
  touched_tick_alike(
      settled, {unit}, touches, 30, [](Scratch& s) { s.kept_off = true; }, boards_alike);
}

}  // namespace

}  // namespace still_pass_test
