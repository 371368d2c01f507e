// The kept ways, each switched off by `Scratch::kept_off`:
// - a mount's heading rounds to the same degree whenever it is the same, so the last few degrees
//   its riders' ring offsets were found from are kept with their headings;
// - a fan's turn, its cosine and sine, is a function of its degrees alone, so the last few turns
//   are kept with their degrees;
// - a landing on a board where at most half the rows live walks the live rows alone: a row
//   outside them is not alive, so it neither lands nor dies, and the live rows are walked in the
//   same ascending order.
// - a 16402 board body in none of the rare states is the same function of its columns on every
//   tick, so a slot that was plain at the last build and is plain now takes again only the fields
//   whose columns changed since; and the index of such a board, where few bodies moved, files
//   again only the bodies whose start moved, the rest standing in the buckets they stood in.
// - the Status phase asks the buffs, lifetimes and kamikaze drains of every live unit in one walk
//   and skips each pass no unit has a clock for.
// The check below ticks a copy with the kept ways switched off beside each battle and compares
// their hashes on every tick.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "beside_support.hpp"

namespace kept_test {

namespace {

using namespace beside_test;

std::uint32_t first_parting(Battle fast, std::uint32_t ticks, std::uint64_t seed,
                            const Rhythm& rhythm = {}) {
  return beside_test::first_parting(
      std::move(fast), [](Scratch& s) { s.kept_off = true; }, ticks, Stream{seed ^ 0x6e97}, rhythm);
}

TEST(Kept, RandomMatchesTickAlikeWithThePlainWayBeside) {
  for (std::uint64_t seed = 1; seed <= 3; ++seed)
    EXPECT_EQ(first_parting(random_match(roster(), seed), 2400, seed), 0u) << "seed " << seed;
}

// Mounts turn as they walk and fight, their riders carried round on the ring; shooters aim their
// shots and fans along turned bearings. The plays come often, so the deaths leave many rows dead
// while new units take the freed ones.
TEST(Kept, RidersShotsAndManyDeathsTickAlike) {
  const std::vector<std::vector<const char*>> decks{
      {"GoblinGiant", "RamRider", "Knight", "Archer"},
      {"Hunter", "Princess", "Firecracker", "Archer"},
  };
  for (std::size_t k = 0; k < decks.size(); ++k) {
    Battle b = roster();
    std::vector<std::int64_t> deck;
    for (const char* name : decks[k]) deck.push_back(id_of(b, name));
    ResetArgs r = engine_test::same_decks(9 + k, deck);
    r.start_tick = 100;
    ASSERT_TRUE(reset(b, r).ok());
    EXPECT_EQ(first_parting(b, 1600, 9 + k, {.every = 5, .tries = 8, .odds = 2}), 0u)
        << decks[k][0];
  }
}

// Crowds that settle, where most bodies stay as the last build left them, with no play, with plays
// landing among them, and packed.
TEST(Kept, SettlingCrowdsTickAlike) {
  EXPECT_EQ(first_parting(melee_rows(40), 300, 21, {.every = 0}), 0u);
  EXPECT_EQ(first_parting(melee_rows(40), 300, 22), 0u);
  EXPECT_EQ(first_parting(melee_rows(160), 200, 23, {.every = 20}), 0u);
}

// A settled crowd touched between two ticks, in both copies alike, in a column a body reads.
TEST(Kept, ATouchedSettledCrowdTicksAlike) {
  using Touch = std::function<void(BattleState&, std::uint32_t)>;
  const std::vector<std::pair<const char*, Touch>> touches{
      {"a nudge", [](BattleState& s, std::uint32_t u) { s.ents.pos[u].x += 18; }},
      {"a leap across buckets", [](BattleState& s, std::uint32_t u) { s.ents.pos[u].y += 40000; }},
      {"a turn", [](BattleState& s, std::uint32_t u) { s.ents.facing[u] = {0, -256}; }},
      {"a grown radius", [](BattleState& s, std::uint32_t u) { s.ents.radius[u] += 3600; }},
      {"a heavier body", [](BattleState& s, std::uint32_t u) { s.ents.mass[u] = 20; }},
      {"an offset", [](BattleState& s, std::uint32_t u) { s.ents.avoid_offset[u] += 40; }},
      {"a swing",
       [](BattleState& s, std::uint32_t u) {
         s.ents.attack_phase[u] =
             s.ents.attack_phase[u] == AttackPhase::Idle ? AttackPhase::Windup : AttackPhase::Idle;
       }},
      {"a wait", [](BattleState& s, std::uint32_t u) { s.ents.retarget_wait[u] = 3; }},
      {"a flight", [](BattleState& s, std::uint32_t u) { s.ents.flying[u] = true; }},
      {"a leap", [](BattleState& s, std::uint32_t u) { s.ents.jumping[u] = true; }},
      {"a knock", [](BattleState& s, std::uint32_t u) { s.ents.knock_ms[u] = 300; }},
      {"a death", [](BattleState& s, std::uint32_t u) { s.ents.hp[u] = 0; }},
  };
  Battle settled = melee_rows(40);
  for (int k = 0; k < 30; ++k) step(settled, {}, 1);
  std::vector<std::uint32_t> units;
  for (std::uint32_t i = 0; i < settled.state->ents.len() && units.size() < 2; ++i)
    if (settled.state->ents.alive[i] && settled.state->ents.kind[i] == EntityKind::Troop &&
        settled.state->ents.pos[i].x >= 130000)
      units.push_back(i);
  ASSERT_EQ(units.size(), 2u);
  for (const auto& [what, touch] : touches) {
    Battle fast = settled, slow = settled;
    slow.state->scratch.kept_off = true;
    for (const std::uint32_t u : units) {
      touch(*fast.state, u);
      touch(*slow.state, u);
      for (int k = 0; k < 20; ++k) {
        step(fast, {}, 1);
        step(slow, {}, 1);
        ASSERT_EQ(hash_state(*fast.state, false), hash_state(*slow.state, false))
            << what << ", unit " << u << ", tick " << fast.state->tick;
      }
    }
  }
}

// A settled crowd whose unit is given a clock between two ticks, in both copies alike: each pass
// the Status phase skips on a board with no such clock runs once one unit has it, and acts.
TEST(Kept, AClockGivenToASettledCrowdTicksAlike) {
  using Touch = std::function<void(BattleState&, std::uint32_t)>;
  // What the clock has done after 40 ticks: hurt the unit more than the crowd left untouched
  // hurt it, or run out.
  enum class Then { Hurts, RunsOut };
  struct Case {
    const char* what;
    Touch touch;
    Then then;
  };
  const std::vector<Case> cases{
      {"a pulsing buff",
       [](BattleState& s, std::uint32_t u) {
         BuffSlot& b = s.ents.buffs_of(u)[0];
         b.id = 1;
         b.ms = 3000;
         b.pulse_ms = 100;
         b.pulse_amount = 40;
       },
       Then::Hurts},
      {"a buff that does not pulse",
       [](BattleState& s, std::uint32_t u) {
         BuffSlot& b = s.ents.buffs_of(u)[1];
         b.id = 1;
         b.ms = 500;
       },
       Then::RunsOut},
      {"a lifetime",
       [](BattleState& s, std::uint32_t u) {
         if (s.lifetime_ms.size() <= u) s.lifetime_ms.resize(u + 1);
         if (s.lifetime_acc.size() <= u) s.lifetime_acc.resize(u + 1, 0);
         s.lifetime_ms[u] = 1500;
       },
       Then::Hurts},
      {"a kamikaze drain",
       [](BattleState& s, std::uint32_t u) { s.ents.kamikaze_from[u] = s.tick; }, Then::Hurts},
  };
  Battle settled = melee_rows(40);
  for (int k = 0; k < 30; ++k) step(settled, {}, 1);
  ASSERT_FALSE(settled.state->cards().buffs.empty());
  std::uint32_t unit = 0;
  while (unit < settled.state->ents.len() &&
         !(settled.state->ents.alive[unit] && settled.state->ents.kind[unit] == EntityKind::Troop))
    ++unit;
  ASSERT_LT(unit, settled.state->ents.len());
  for (const Case& c : cases) {
    Battle fast = settled, slow = settled, untouched = settled;
    slow.state->scratch.kept_off = true;
    c.touch(*fast.state, unit);
    c.touch(*slow.state, unit);
    for (int k = 0; k < 40; ++k) {
      step(fast, {}, 1);
      step(slow, {}, 1);
      step(untouched, {}, 1);
      ASSERT_EQ(hash_state(*fast.state, false), hash_state(*slow.state, false))
          << c.what << ", tick " << fast.state->tick;
    }
    const Entities& e = fast.state->ents;
    if (c.then == Then::Hurts)
      EXPECT_TRUE(!e.alive[unit] || e.hp[unit] < untouched.state->ents.hp[unit]) << c.what;
    else
      EXPECT_TRUE(e.buffs_of(unit)[1].empty()) << c.what;
  }
}

}  // namespace

}  // namespace kept_test
