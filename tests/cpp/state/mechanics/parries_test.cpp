/*
 * Checks that a melee hit on a unit whose row carries a parry is reduced and answered with a stun
 * and a counter-hit. Duel goes through the whole attack phase with real attackers, while Bench
 * fills the hit buffer and the candidate list by hand and calls parry_pass alone, so that single
 * rules can be told apart. Both read the outcome from the same state: the amounts left in
 * dmg.hits, the scheduled answers, the parrier's parry_ms and, in Bench, its attack_ms and the
 * buffs applied at once. Laws passed through Start are fixed when the field is built; Bench cases
 * may also change them just before the pass.
 */
#include "state/mechanics/parries.hpp"

#include <gtest/gtest.h>

#include "hiding_field.hpp"

namespace parries_test {

namespace {

using namespace mechanics_test;

// Runs the Attack phase until some hit is made (at most 40 ticks); answers the hits.
std::vector<Hit> until_hit(MechField& f) {
  // Only the attack phase runs, so the hits stay in the buffer with the amounts the parry left
  // them. If a hit is already there on entry, no phase runs at all.
  for (int k = 0; k < 40 && f.s.dmg.hits.empty(); ++k) {
    f.s.phase_attack_for();
    ++f.s.tick;
  }
  return f.s.dmg.hits;
}

// A Red target at the field's middle and Blue attackers of the given rows in melee reach.
struct Duel {
  MechField f;
  std::uint32_t target = 0;
  std::vector<std::uint32_t> attackers;
  // The row numbers come from another MechField, which works only because each field gives the
  // same row the same number.
  Duel(std::uint16_t target_row, std::vector<std::uint16_t> rows, Start st = Start()) : f(st) {
    target = f.put(Team::Red, Field::at(), target_row, 100000);
    std::int32_t dx = 0;
    for (std::uint16_t r : rows) {
      const std::uint32_t a = f.put(Team::Blue, Field::at(dx, 18000), r);
      // The target is set by hand, as no other phase runs here that could pick one.
      f.aim(a, target);
      attackers.push_back(a);
      dx += 4000;
    }
  }
  EntityId id(std::uint32_t slot) const { return f.s.ents.id_of(slot); }
};

TEST(Parries, AMeleeHitIsAnsweredWithAStunAndACounter) {
  // The plain duel measures the full melee damage, so the counter can be expected as 2 * a without
  // fixing the damage figure in the test.
  Duel plain(MechField().melee, {MechField().melee});
  const auto full = until_hit(plain.f);
  ASSERT_EQ(full.size(), 1u);
  const std::int32_t a = full[0].amount;
  ASSERT_GT(a, 0);

  Duel d(MechField().parrier, {MechField().melee});
  const auto hits = until_hit(d.f);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0], (Hit{d.id(d.target), 0, false, false}));  // taken 0 %
  const EntityId att = d.id(d.attackers[0]);
  // The stun's countdown is a tick shorter than the counter's for the same 300 ms delay.
  EXPECT_EQ(d.f.s.scheduled, (std::vector<Scheduled>{{250, action::Buff{att, d.f.freeze, 1000}},
                                                     {300, action::Damage{att, 2 * a, 100}}}));
  EXPECT_EQ(d.f.s.ents.parry_ms[d.target], 2000);
  EXPECT_TRUE(d.f.s.scratch.parry_candidates.empty());
}

TEST(Parries, WhichAttackersAreParried) {
  struct Case {
    const char* name;
    std::function<std::vector<std::uint16_t>(const MechField&)> rows;
    ParryHits law;
    std::vector<bool> parried;  // per attacker
    bool flying_first = false;
  };
  const Case cases[] = {
      {"ground melee",
       [](const MechField& f) { return std::vector{f.melee}; },
       ParryHits::GroundMelee,
       {true}},
      {"ranged",
       [](const MechField& f) { return std::vector{f.ranged}; },
       ParryHits::Melee,
       {false}},
      {"flying melee",
       [](const MechField& f) { return std::vector{f.flier}; },
       ParryHits::GroundMelee,
       {false},
       true},
      {"flying melee, any melee law",
       [](const MechField& f) { return std::vector{f.flier}; },
       ParryHits::Melee,
       {true},
       true},
      // Two on one tick: the first created is parried, the other lands in full.
      {"two at once",
       [](const MechField& f) { return std::vector{f.melee, f.melee}; },
       ParryHits::GroundMelee,
       {true, false}},
  };
  for (const Case& c : cases) {
    Start st;
    st.calib.parry_hits = c.law;
    // Used only for its row numbers; the fight takes place in the field Duel builds with the
    // case's law.
    const MechField rows_of;
    Duel d(rows_of.parrier, c.rows(rows_of), st);
    if (c.flying_first) d.f.s.ents.flying[d.attackers[0]] = true;
    until_hit(d.f);
    for (std::size_t k = 0; k < d.attackers.size(); ++k) {
      const EntityId att = d.id(d.attackers[k]);
      // The stun is enough to tell who was parried: it names the attacker as its target, and a hit
      // that lands in full schedules none.
      const bool answered =
          std::any_of(d.f.s.scheduled.begin(), d.f.s.scheduled.end(), [&](const Scheduled& x) {
            const auto* b = std::get_if<action::Buff>(&x.action);
            return b && b->target == att;
          });
      EXPECT_EQ(answered, c.parried[k]) << c.name << " attacker " << k;
    }
    // One parry starts the cooldown for the whole unit, whichever attacker caused it; with no
    // parry parry_ms must stay at 0.
    const bool any = std::find(c.parried.begin(), c.parried.end(), true) != c.parried.end();
    EXPECT_EQ(d.f.s.ents.parry_ms[d.target], any ? 2000 : 0) << c.name;
  }
}

// The pass alone, on hand-made hits and candidates.
struct Bench {
  MechField f;
  std::uint32_t p = 0, a = 0, b = 0;
  explicit Bench(Start st = Start()) : f(st) {
    p = f.put(Team::Red, Field::at(), f.parrier);
    a = f.put(Team::Blue, Field::at(0, 18000), f.melee);
    b = f.put(Team::Blue, Field::at(4000, 18000), f.melee);
  }
  // This changes the row itself and not the unit, so edits have to be made before parry_pass reads
  // it.
  card::ParryDef& def() { return *f.db->row_mut(f.parrier).parry; }
  // The hit must be pushed before the candidate, which stores its index as size() - 1; the other
  // way round it would name the wrong hit, or wrap round on an empty buffer.
  void hit(std::uint32_t from, std::int32_t amount) {
    f.s.dmg.hits.push_back({f.s.ents.id_of(p), amount, false, false});
    f.s.scratch.parry_candidates.push_back(
        {p, f.s.dmg.hits.size() - 1, f.s.ents.id_of(from), f.s.ents.creation_seq[from], amount});
  }
};

TEST(Parries, PicksTimingAndReadiness) {
  struct Case {
    const char* name;
    std::function<void(Bench&)> setup;
    std::vector<std::int32_t> amounts;  // of the damage buffer after the pass
    std::vector<std::int32_t> scheduled_ms;
    std::size_t immediate_stuns;
    std::int32_t parry_ms;
  };
  // The younger attacker's hit comes first in the buffer, so buffer order and creation order
  // disagree. Picking the first created halves a's 100 and gives {400, 50}; picking the largest
  // halves b's 400 and gives {200, 100}.
  const auto two = [](Bench& t) {
    t.def().taken_pct = 50;
    t.hit(t.b, 400);  // b was created after a
    t.hit(t.a, 100);
  };
  const Case cases[] = {
      {"first created attacker", two, {400, 50}, {250, 300}, 0, 2000},
      {"largest amount",
       [&](Bench& t) {
         t.f.s.config.calib.parry_pick = ParryPick::LargestAmount;
         two(t);
       },
       {200, 100},
       {250, 300},
       0,
       2000},
      {"answers at once past the group",
       [](Bench& t) {
         // Neither answer is scheduled: the stun becomes a buff within the pass, and the counter
         // of 2 * 100 joins the buffer as a second hit behind the parried one.
         t.def().stun_at = 2;
         t.def().reflect_at = 3;
         t.hit(t.a, 100);
       },
       {0, 200},
       {},
       1,
       2000},
      {"cumulative delays",
       [](Bench& t) {
         // The second delay is added to the first, so the counter waits 300 + 300 = 600 ms; the
         // stun keeps 300 less one tick, 250.
         t.f.s.config.calib.sub_actions_delay = SubActionsDelay::Cumulative;
         t.hit(t.a, 100);
       },
       {0},
       {250, 600},
       0,
       2000},
      {"a delay of one tick lands the stun at once",
       [](Bench& t) {
         // One tick off a 50 ms delay leaves the stun nothing to wait for, so only the counter is
         // scheduled.
         t.def().delays_ms = {50, 50, 0, 0};
         t.hit(t.a, 100);
       },
       {0},
       {50},
       1,
       2000},
      {"cooldown start at the lock's end",
       [](Bench& t) {
         // Counting from the lock's end puts 400 ms on top of the usual 2000.
         t.f.s.config.calib.parry_cooldown_start = ParryCooldownStart::LockEnd;
         t.hit(t.a, 100);
       },
       {0},
       {250, 300},
       0,
       2400},
      {"cooldown just run out",
       [](Bench& t) {
         t.f.s.ents.parry_ms[t.p] = 0;
         t.hit(t.a, 100);
       },
       {0},
       {250, 300},
       0,
       2000},
      {"still cooling down",
       [](Bench& t) {
         // A single tick left still blocks the parry: the hit keeps its 100 and the cooldown isn't
         // restarted.
         t.f.s.ents.parry_ms[t.p] = 50;
         t.hit(t.a, 100);
       },
       {100},
       {},
       0,
       50},
      {"hit retargeted",
       [](Bench& t) {
         // The stored index is still valid but the hit now belongs to another unit, so the pass
         // has to compare the hit's target with the parrier.
         t.hit(t.a, 100);
         t.f.s.dmg.hits[0].target = t.f.s.ents.id_of(t.b);
       },
       {100},
       {},
       0,
       0},
      {"hit gone from the buffer",
       [](Bench& t) {
         // The candidate's index 0 now lies past the end of the buffer, so the pass has to check
         // it before reading.
         t.hit(t.a, 100);
         t.f.s.dmg.hits.clear();
       },
       {},
       {},
       0,
       0},
      {"parrier dead and its slot reused",
       [](Bench& t) {
         t.hit(t.a, 100);
         // The slot number alone would match the new unit; the hit still carries the old id, whose
         // generation differs. A failed ASSERT leaves only this lambda, not the test.
         const EntityId old = t.f.s.ents.id_of(t.p);
         ASSERT_TRUE(t.f.s.ents.despawn(old));
         ASSERT_EQ(t.f.put(Team::Red, Field::at(), t.f.parrier), t.p);
       },
       {100},
       {},
       0,
       0},
      {"deploying, not ready at deploy",
       [](Bench& t) {
         t.f.s.ents.deploy_ms[t.p] = 500;
         t.hit(t.a, 100);
       },
       {100},
       {},
       0,
       0},
      {"deploying, ready at deploy",
       [](Bench& t) {
         t.f.s.ents.deploy_ms[t.p] = 500;
         t.def().ready_at_deploy = true;
         t.hit(t.a, 100);
       },
       {0},
       {250, 300},
       0,
       2000},
      {"deploying, ready only from the deploy's end",
       [](Bench& t) {
         // This law outranks the row's ready_at_deploy, which in the case before was enough to
         // allow the parry.
         t.f.s.config.calib.parry_ready_at = ParryReadyAt::DeployEnd;
         t.f.s.ents.deploy_ms[t.p] = 500;
         t.def().ready_at_deploy = true;
         t.hit(t.a, 100);
       },
       {100},
       {},
       0,
       0},
  };
  for (const Case& c : cases) {
    Bench t;
    c.setup(t);
    // Set after the setup so that every case starts from 300: a parry must break off the parrier's
    // own attack and put it to 0, and a refused one must leave it alone.
    t.f.s.ents.attack_ms[t.p] = 300;
    parry_pass(t.f.s);
    std::vector<std::int32_t> amounts, ms;
    for (const Hit& h : t.f.s.dmg.hits) amounts.push_back(h.amount);
    for (const Scheduled& x : t.f.s.scheduled) ms.push_back(x.ms);
    EXPECT_EQ(amounts, c.amounts) << c.name;
    EXPECT_EQ(ms, c.scheduled_ms) << c.name;
    EXPECT_EQ(t.f.s.effects.buffs.size(), c.immediate_stuns) << c.name;
    EXPECT_EQ(t.f.s.ents.parry_ms[t.p], c.parry_ms) << c.name;
    EXPECT_TRUE(t.f.s.scratch.parry_candidates.empty()) << c.name;
    const bool parried = !c.scheduled_ms.empty() || c.immediate_stuns > 0;
    EXPECT_EQ(t.f.s.ents.attack_ms[t.p], parried ? 0 : 300) << c.name;
  }
}

TEST(Parries, AGroupLongerThanFourIsAnInternalFault) {
  Bench t;
  // The same hit is parried without a fault in the cases above, so the length of five is what must
  // set it off.
  t.def().group_len = 5;
  t.hit(t.a, 100);
  EXPECT_THROW(parry_pass(t.f.s), Fault);
}

TEST(Parries, UnderSequentialStrikeALaterAttackerFindsTheParrierCooling) {
  Start st;
  st.calib.tick_order = TickOrder::ClientSequentialStrike;
  const MechField rows_of;
  Duel d(rows_of.parrier, {rows_of.melee, rows_of.melee}, st);
  // Waits for an answer to be scheduled rather than for a hit.
  for (int k = 0; k < 40 && d.f.s.scheduled.empty(); ++k) {
    d.f.s.phase_attack_for();
    ++d.f.s.tick;
  }
  // One stun and one counter make a single parry; had the second attacker been parried too, there
  // would be four entries.
  ASSERT_EQ(d.f.s.scheduled.size(), 2u);
  EXPECT_EQ(std::get<action::Buff>(d.f.s.scheduled[0].action).target, d.id(d.attackers[0]));
  EXPECT_EQ(d.f.s.ents.parry_ms[d.target], 2000);
}

}  // namespace

}  // namespace parries_test
