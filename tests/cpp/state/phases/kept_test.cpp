// The kept ways, each switched off by `Scratch::kept_off`:
// - a mount's heading rounds to the same degree whenever it is the same, so the last few degrees
//   its riders' ring offsets were found from are kept with their headings;
// - a fan's turn, its cosine and sine, is a function of its degrees alone, so the last few turns
//   are kept with their degrees;
// - a landing on a board where at most half the rows live walks the live rows alone: a row
//   outside them is not alive, so it neither lands nor dies, and the live rows are walked in the
//   same ascending order.
// - a standing 16402 unit's move on the spot is a function of its point, its push, its pull and
//   the water law alone, so the last one is kept with them;
// - a standing 16402 unit's separation scan meets the same bodies on a board the last pass left
//   unchanged, itself begun on it, while no unit before it in the pass has changed one, so the
//   scan of the last pass is kept;
// - a 16402 board body in none of the rare states is the same function of its columns on every
//   tick, so a slot that was plain at the last build and is plain now takes again only the fields
//   whose columns changed since; and the index of such a board, where few bodies moved, files
//   again only the bodies whose start moved, the rest standing in the buckets they stood in.
// - the Status phase asks the buffs, lifetimes and kamikaze drains of every live unit in one walk
//   and skips each pass no unit has a clock for.
// - inside a tick a rebuild of the spatial hash that follows another, with no row made between,
//   reads no row's radius, side or kind: those change only as a row is made or as a unit takes
//   another row, which tells the hash.
// - new units that take their first steps one by one, each on the board as a pass of its own
//   would build it, step on one board built for them all: from one unit's step to the next only
//   the two units' bodies differ, and those two are made over.
// The check below ticks a copy with the kept ways switched off beside each battle and compares
// their hashes on every tick.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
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

// Carts that stand as buildings and demolishers that change form take another row in the middle
// of a tick, their radius and kind changed in place: a dozen of them meet at the river, with
// plays of both that make and free rows around them.
TEST(Kept, UnitsTakingAnotherRowTickAlike) {
  Battle b = roster();
  const std::int64_t cart = id_of(b, "MovingCannon"), demolisher = id_of(b, "GoblinDemolisher");
  ResetArgs r =
      engine_test::same_decks(41, {cart, demolisher, id_of(b, "Knight"), id_of(b, "Archer")});
  r.start_tick = 100;
  for (std::int32_t k = 0; k < 12; ++k) {
    const bool red = k % 2 == 1;
    const std::int32_t x = 40000 + (k / 2) * 45000;
    r.spawns.emplace_back(red ? 1 : 0, (k / 2) % 2 == 0 ? cart : demolisher, x,
                          red ? 330000 : 246000, -1);
  }
  const Status st = reset(b, r);
  ASSERT_TRUE(st.ok()) << st.error();
  EXPECT_EQ(first_parting(b, 1200, 41, {.every = 5, .tries = 8, .odds = 2}), 0u);
}

// Magma Hounds put down at 0 hitpoints fall in the first tick, each putting down six pups whose
// first steps are taken one by one among the others: spread over a small board and a large one,
// stacked on a few points, where pups alike are grouped, and falling inside a settled crowd of
// Knights, whose scans the pass recalls. The pups then walk on and fight.
TEST(Kept, ManyNewUnitsTakingTheirFirstStepsOneByOneTickAlike) {
  struct Case {
    const char* name;
    std::int32_t hounds, per_row, spacing;
  };
  for (const Case& c : {Case{"a small board", 20, 10, 9000}, Case{"a large board", 110, 22, 7000},
                        Case{"a few points", 80, 2, 30000}}) {
    SCOPED_TRACE(c.name);
    Battle b = roster();
    const std::int64_t hound = id_of(b, "MagmaHound"), knight = id_of(b, "Knight");
    ResetArgs r = engine_test::same_decks(9, {knight, knight, knight, knight});
    r.start_tick = 100;
    for (std::int32_t k = 0; k < c.hounds; ++k)
      r.spawns.emplace_back(1, hound, 40000 + k % c.per_row * c.spacing,
                            330000 + k / c.per_row % 4 * c.spacing, 0);
    const Status st = reset(b, r);
    ASSERT_TRUE(st.ok()) << st.error();
    EXPECT_EQ(first_parting(b, 120, 31, {.every = 0}), 0u);
  }
  Battle crowd = melee_rows(160);
  step(crowd, {}, 60);
  BattleState& s = *crowd.state;
  const std::uint16_t row = s.cards().index("MagmaHound").value();
  for (std::int32_t k = 0; k < 12; ++k) {
    const auto made = s.spawn_with(Team::Red, row, s.config.card_level[1], 30000 + k * 22000,
                                   195000, EntityKind::Troop, true);
    ASSERT_TRUE(made.ok());
    s.ents.hp[made.value().index] = 0;
  }
  s.spatial.rebuild(s.ents);
  EXPECT_EQ(first_parting(crowd, 60, 32, {.every = 0}), 0u);
}

// Crowds that settle, where most bodies stay as the last build left them, with no play, with plays
// landing among them, and packed.
TEST(Kept, SettlingCrowdsTickAlike) {
  EXPECT_EQ(first_parting(melee_rows(40), 300, 21, {.every = 0}), 0u);
  EXPECT_EQ(first_parting(melee_rows(40), 300, 22), 0u);
  EXPECT_EQ(first_parting(melee_rows(160), 200, 23, {.every = 20}), 0u);
  // Strikes landing one by one within the pass: a victim leaves the board between two steps.
  EXPECT_EQ(first_parting(melee_rows(40, {{"match.TICK_ORDER", "\"client_sequential_strike\""}}),
                          400, 24, {.every = 0}),
            0u);
}

// A settled crowd touched between two ticks where the index recalls no scan, so that a standing
// unit keeps its scan on the board the pass itself compares with the last still one, in both
// copies alike.
TEST(Kept, ATouchedSettledCrowdWithNoRecallsTicksAlike) {
  const Touches touches{
      {"a nudge", [](BattleState& s, std::uint32_t u) { s.ents.pos[u].x += 18; }},
      {"an offset", [](BattleState& s, std::uint32_t u) { s.ents.avoid_offset[u] += 40; }},
      {"a death", [](BattleState& s, std::uint32_t u) { s.ents.hp[u] = 0; }},
  };
  Battle settled = melee_rows(40);
  settled.state->scratch.scans_off = true;
  for (int k = 0; k < 30; ++k) step(settled, {}, 1);
  ASSERT_TRUE(settled.state->scratch.pass16402.still);
  const std::uint32_t unit =
      first_troop(settled, [&](std::uint32_t i) { return settled.state->ents.pos[i].x >= 130000; });
  ASSERT_LT(unit, settled.state->ents.len());
  touched_tick_alike(settled, {unit}, touches, 20, [](Scratch& s) { s.kept_off = true; });
}

// Crowds packed tighter than the bodies' reach, whose standing units keep pressing on each other:
// the moves on the spot of such a unit are kept from the last tick while its push and pull are
// what they were, and must part from the plain way nowhere, neither as the crowd settles nor when
// plays land in it.
TEST(Kept, PressedStandingCrowdsTickAlike) {
  const Rows packed{.per_row = 17,
                    .x0 = 90000,
                    .dx = 6000,
                    .blue_y = 193000,
                    .red_y = 197000,
                    .dy = 4000,
                    .shift = 3000};
  for (const std::size_t n : {std::size_t{40}, std::size_t{160}}) {
    Battle b = roster();
    const std::int64_t knight = id_of(b, "Knight");
    const Battle crowd = knights_in_rows(
        std::move(b), n, packed, engine_test::same_decks(31, {knight, knight, knight, knight}));
    EXPECT_EQ(first_parting(crowd, 200, 31, {.every = 0}), 0u) << n;
    EXPECT_EQ(first_parting(crowd, 200, 32, {.every = 15}), 0u) << n;
  }
}

// A settled crowd in which an attracting area is dropped by one pressed standing unit, in both
// copies alike: the unit is pulled from the point and the push it stood on at the last tick, and
// once the area is gone it stands unpulled again.
TEST(Kept, APullOnAPressedStandingUnitTicksAlike) {
  Battle fast = melee_rows(40);
  for (int k = 0; k < 30; ++k) step(fast, {}, 1);
  BattleState& s = *fast.state;
  std::uint32_t pressed = 0;
  while (pressed < s.ents.len() &&
         !(s.ents.alive[pressed] && s.ents.kind[pressed] == EntityKind::Troop &&
           s.ents.push_neighbours[pressed] > 0))
    ++pressed;
  ASSERT_LT(pressed, s.ents.len());
  auto db = std::make_shared<card::CardDb>(*s.config.cards);
  BuffDef pull;
  pull.attract_pct = 40;
  db->buffs.push_back(pull);
  card::CardDef area;
  area.name = "Pull";
  area.kind = card::CardKind::Spell;
  card::SpellHit hit;
  hit.radius = 3000;  // the unit alone: its neighbours stand farther off
  hit.hits_ground = true;
  hit.buff = BuffApply{static_cast<std::uint16_t>(db->buffs.size() - 1), 50};
  area.spell = card::SpellDef{card::SpellShape::PulsingAreaEffect{hit, 600, 50, std::nullopt},
                              card::SpellPlacement::Anywhere{}};
  const std::uint16_t row = db->push(std::move(area)).value();
  Spell sp;
  sp.team = Team::Red;
  sp.card = row;
  sp.motion = motion::Pulsing{s.ents.pos[pressed].add({2000, 0}), 600, 0};
  s.config.cards = db;
  s.spells.push_back(sp);
  Battle slow = fast;
  slow.state->scratch.kept_off = true;
  bool pulled = false;
  for (int k = 0; k < 40; ++k) {
    step(fast, {}, 1);
    step(slow, {}, 1);
    pulled = pulled || fast.state->scratch.pass16402.pull[pressed] != Vec2{};
    ASSERT_EQ(hash_state(*fast.state, false), hash_state(*slow.state, false))
        << "tick " << fast.state->tick;
  }
  EXPECT_TRUE(pulled);
}

// A settled crowd touched between two ticks, in both copies alike, in a column a body reads.
TEST(Kept, ATouchedSettledCrowdTicksAlike) {
  const Touches touches{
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
  const std::vector<std::uint32_t> units = first_troops(
      settled, 2, [&](std::uint32_t i) { return settled.state->ents.pos[i].x >= 130000; });
  ASSERT_EQ(units.size(), 2u);
  touched_tick_alike(settled, units, touches, 20, [](Scratch& s) { s.kept_off = true; });
}

// A settled crowd whose unit is given a clock between two ticks, in both copies alike: each pass
// the Status phase skips on a board with no such clock runs once one unit has it, and acts.
TEST(Kept, AClockGivenToASettledCrowdTicksAlike) {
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
  const std::uint32_t unit = first_troop(settled);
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
