/*
 * Checks how hits become lost hitpoints, from the rounding of single amounts up to a whole
 * landing. The arithmetic of crown shares and damage reduction is tested first on plain numbers.
 * The landing tests then build a Field, put units on it, change their state directly by slot, and
 * pass a list of hits to land_at_once or resolve. Slots index the unit arrays, while hits name
 * their target by an id that also carries a generation. Healing and the reduction from an idle
 * buff close the set.
 */
#include "combat/damage.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "combat/resolve.hpp"
#include "combat_field.hpp"

namespace damage_test {

namespace {

using namespace combat_test;
using combat::crown_share;
using combat::reduce_hit;

TEST(CrownShare, EachRounding) {
  struct Case {
    std::int32_t amount, pct, ceil, floor, half;
  };
  // Amounts are chosen so that the roundings part. 688 at 23 % is 158.24, so only the ceiling
  // gives 159. 268 at 13 % is 34.84, so the ceiling and the half-up rounding give 35 and the floor
  // 34. At 100 % all three agree, and a zero amount stays zero.
  const Case cases[] = {{688, 23, 159, 158, 158}, {268, 13, 35, 34, 35},     {392, 23, 91, 90, 90},
                        {1, 25, 1, 0, 0},         {777, 100, 777, 777, 777}, {0, 35, 0, 0, 0},
                        {101, 35, 36, 35, 35}};
  for (const Case& c : cases) {
    EXPECT_EQ(crown_share(c.amount, c.pct, CrownRounding::CeilKeptShare), c.ceil) << c.amount;
    EXPECT_EQ(crown_share(c.amount, c.pct, CrownRounding::Floor), c.floor) << c.amount;
    EXPECT_EQ(crown_share(c.amount, c.pct, CrownRounding::RoundHalfUp), c.half) << c.amount;
  }
  // The product is 64-bit; only a share that cannot be an i32 faults.
  EXPECT_EQ(crown_share(std::numeric_limits<std::int32_t>::max(), 50, CrownRounding::Floor),
            1073741823);
  // Twice the largest i32 is 4294967294, which does not fit the result.
  EXPECT_THROW(crown_share(std::numeric_limits<std::int32_t>::max(), 200, CrownRounding::Floor),
               Fault);
}

TEST(ReduceHit, EachLaw) {
  struct Case {
    std::int32_t amount, pct;
    DamageReductionLaw law;
    std::int32_t landed;
  };
  using L = DamageReductionLaw;
  // The percentage is what gets taken off. 217 at 65 keeps 75.95, which truncates to 75 and rounds
  // up to 76. The laws with a floor leave at least 1 of a hit at 100 % or more, the one without it
  // leaves 0, and neither turns a hit into healing at 120 %. A reduction of zero or below changes
  // nothing, and NotRead ignores the percentage. The last row keeps 99 % of the largest i32, whose
  // product needs more than 32 bits.
  const Case cases[] = {
      {217, 65, L::TruncatedFloorOne, 75},
      {202, 100, L::TruncatedFloorOne, 1},
      {202, 100, L::TruncatedNoFloor, 0},
      {202, 15, L::TruncatedFloorOne, 171},
      {202, 120, L::TruncatedFloorOne, 1},
      {202, 120, L::TruncatedNoFloor, 0},
      {217, 65, L::CeilFloorOne, 76},
      {217, 65, L::NotRead, 217},
      {217, 0, L::TruncatedFloorOne, 217},
      {217, -20, L::TruncatedFloorOne, 217},
      {std::numeric_limits<std::int32_t>::max(), 1, L::CeilFloorOne, 2126008811},
  };
  for (const Case& c : cases)
    EXPECT_EQ(reduce_hit(c.amount, c.pct, c.law), c.landed) << c.amount << " at " << c.pct;
}

// One unit, set up by `prep`, takes `hits` through land_at_once.
struct Landing {
  const char* name;
  // Starting values. The hitpoints may be negative, which the saturation case needs.
  std::int32_t hp, shield;
  // Runs after the unit stands on the field and gets its slot, so it can add buffs or set state on
  // it.
  std::function<void(Field&, std::uint32_t)> prep;
  std::vector<std::pair<std::int32_t, bool>> hits;  // (amount, own)
  // Expected values may lie below zero, since a landing does not stop at 0 hitpoints.
  std::int32_t hp_after, shield_after;
};

TEST(LandAtOnce, ShieldHitpointsAndImmunities) {
  const auto none = [](Field&, std::uint32_t) {};
  // Two thousand million taken from minus two thousand million would pass the lowest i32, so the
  // result has to stop there and not wrap round to a positive number.
  const std::int32_t low = std::numeric_limits<std::int32_t>::min();
  const Landing cases[] = {
      {"shield takes all, the excess is lost", 1000, 30, none, {{500, false}}, 1000, 0},
      {"no shield", 1000, 0, none, {{500, false}}, 500, 0},
      {"shield first, then hitpoints", 1000, 30, none, {{500, false}, {500, false}}, 500, 0},
      {"unkillable floor",
       10,
       0,
       [](Field& f, std::uint32_t u) { f.give(u, f.unkillable); },
       {{500, false}},
       1,
       0},
      {"killed without the floor", 10, 0, none, {{500, false}}, -490, 0},
      {"hitpoints saturate", -2000000000, 0, none, {{2000000000, false}}, low, 0},
      {"zero and negative amounts", 1000, 0, none, {{0, false}, {-50, false}}, 1000, 0},
      {"no-damage buff",
       1000,
       0,
       [](Field& f, std::uint32_t u) { f.give(u, f.no_damage); },
       {{300, false}},
       1000,
       0},
      {"own hit ignores no-damage",
       1000,
       0,
       [](Field& f, std::uint32_t u) { f.give(u, f.no_damage); },
       {{300, true}},
       700,
       0},
      {"each hit reduced alone",
       1000,
       0,
       [](Field& f, std::uint32_t u) { f.give(u, f.reduce100); },
       {{202, false}, {202, false}},
       998,
       0},
      {"strongest reduction only",
       1000,
       0,
       [](Field& f, std::uint32_t u) {
         // Two reductions do not add up or multiply. The 100 % one wins and leaves 1 of the 217,
         // so 999 remain. The 65 % one would have left 75 and ended at 925.
         f.give(u, f.reduce65);
         f.give(u, f.reduce100);
       },
       {{217, false}},
       999,
       0},
      {"own hit is not reduced",
       1000,
       0,
       [](Field& f, std::uint32_t u) { f.give(u, f.reduce100); },
       {{300, true}},
       700,
       0},
      {"hidden",
       1000,
       0,
       [](Field& f, std::uint32_t u) { f.s.ents.hide[u] = HideState::Hidden; },
       {{300, false}},
       1000,
       0},
      {"under ground",
       1000,
       0,
       [](Field& f, std::uint32_t u) { f.s.ents.tunnel_dest[u] = Vec2{1, 1}; },
       {{300, false}},
       1000,
       0},
      {"dash immune",
       1000,
       0,
       [](Field& f, std::uint32_t u) { f.s.ents.dash_immune_until[u] = f.s.tick + 1; },
       {{300, false}},
       1000,
       0},
  };
  for (const Landing& c : cases) {
    // Each case gets its own field, because buffs, shields and hiding would otherwise carry over
    // into the next.
    Field f;
    const std::uint32_t u = f.put(Team::Red, Field::at(), f.melee, c.hp);
    f.s.ents.shield[u] = c.shield;
    c.prep(f, u);
    std::vector<Hit> hits;
    for (const auto& [amount, own] : c.hits)
      hits.push_back({f.s.ents.id_of(u), amount, false, own});
    // The laws come from the battle's calibration here, while the later tests pass NotRead to keep
    // reductions out. The two 202 hits at full reduction cost 1 each, so these expectations depend
    // on a law with a floor of one. Changing the calibrated law means changing those rows.
    const Calib& cal = f.s.calib();
    const auto rep = combat::land_at_once(f.s.ents, *f.db, cal.idle_buff, cal.damage_reduction,
                                          hits, true, true, true, f.s.tick);
    EXPECT_EQ(f.s.ents.hp[u], c.hp_after) << c.name;
    EXPECT_EQ(f.s.ents.shield[u], c.shield_after) << c.name;
    // Nothing is listed as dead even for the unit left at -490: land_at_once does not fill this
    // list, and resolve, tested below, does.
    EXPECT_TRUE(rep.dead.empty()) << c.name;
  }
}

TEST(LandAtOnce, HiddenTargetsTakeOnlyHitsThatIgnoreHiding) {
  Field f;
  const std::uint32_t u = f.put(Team::Red, Field::at(), f.melee);
  f.s.ents.hide[u] = HideState::Hidden;
  const EntityId id = f.s.ents.id_of(u);
  // The third value of a hit marks it as one that ignores hiding, the fourth as the unit's own.
  const std::vector<Hit> hits = {{id, 100, false, false}, {id, 40, true, false}};
  // Only the 40 lands, so 1000 drops to 960.
  combat::land_at_once(f.s.ents, *f.db, IdleBuffLaw::NotRead, DamageReductionLaw::NotRead, hits,
                       true, true, true, 0);
  EXPECT_EQ(f.s.ents.hp[u], 960);
  // The first of the three flags switches the immunity from hiding. With it off both hits land on
  // the hitpoints left over from the first call: 960 - 140 = 820.
  combat::land_at_once(f.s.ents, *f.db, IdleBuffLaw::NotRead, DamageReductionLaw::NotRead, hits,
                       false, true, true, 0);
  EXPECT_EQ(f.s.ents.hp[u], 820);
}

TEST(LandAtOnce, RiderOnALiveMountIsImmuneUntilTheMountIsGone) {
  Field f;
  const std::uint32_t mount = f.put(Team::Red, Field::at(), f.melee);
  const std::uint32_t rider = f.put(Team::Red, Field::at(), f.melee);
  // The rider is tied to the mount by id and not by slot.
  f.s.ents.attached_to[rider] = f.s.ents.id_of(mount);
  const std::vector<Hit> hits = {{f.s.ents.id_of(rider), 100, false, false}};
  const auto land = [&] {
    combat::land_at_once(f.s.ents, *f.db, IdleBuffLaw::NotRead, DamageReductionLaw::NotRead, hits,
                         true, true, true, 0);
  };
  land();
  EXPECT_EQ(f.s.ents.hp[rider], 1000);
  // The rider's link is not touched by the test. Removing the mount is enough to end the immunity,
  // and the same hit now takes 100.
  f.s.ents.despawn(f.s.ents.id_of(mount));
  land();
  EXPECT_EQ(f.s.ents.hp[rider], 900);
}

TEST(LandAtOnce, ReportsKingHitsFirstHitsAndShieldBreaksOnce) {
  Field f;
  auto& db = *f.db;
  // The row has to be in the card table before the unit is put down, since put looks up the damage
  // of its card. The battle shares this table, so it sees the added row too.
  CardDef evo = base_row("EvoGuard", CardKind::Troop, 3);
  evo.evo = card::EvoDef{};
  evo.evo->first_hit = BuffApply{f.mark, 1000};
  evo.evo->shield_blast = card::SpellDef{};
  const std::uint16_t evo_row = db.push(evo).value();
  const std::uint32_t u = f.put(Team::Red, Field::at(), evo_row);
  f.s.ents.shield[u] = 50;
  const auto king = *f.s.towers[team_index(Team::Blue)][0];
  const EntityId id = f.s.ents.id_of(u);
  // The 80 breaks the shield of 50 and its excess of 30 is lost, then the 20 lands on the
  // hitpoints: 1000 - 20 = 980. The last hit names the king's slot with another generation and
  // must miss, so the king loses 10 and not 20.
  const std::vector<Hit> hits = {{id, 80, false, false},
                                 {id, 20, false, false},
                                 {king, 10, false, false},
                                 {EntityId{king.index, king.generation + 1}, 10, false, false}};
  const auto rep = combat::land_at_once(f.s.ents, db, IdleBuffLaw::NotRead,
                                        DamageReductionLaw::NotRead, hits, true, true, true, 0);
  // Two hits landed on the unit, yet it is listed once for the first hit and once for the broken
  // shield.
  EXPECT_EQ(rep.first_hits, std::vector<EntityId>{id});
  EXPECT_EQ(rep.shield_breaks, std::vector<EntityId>{id});
  EXPECT_TRUE(rep.king_hit[team_index(Team::Blue)]);
  EXPECT_FALSE(rep.king_hit[team_index(Team::Red)]);
  EXPECT_EQ(f.s.ents.hp[u], 980);
  EXPECT_EQ(f.s.ents.hp[king.index], f.s.ents.max_hp[king.index] - 10);
}

TEST(LandAtOnce, NothingLandedReportsNothing) {
  Field f;
  const auto king = *f.s.towers[team_index(Team::Red)][0];
  // A hit of zero or less counts as not landed, so it must not mark the king as hit either.
  const std::vector<Hit> hits = {{king, 0, false, false}, {king, -5, false, false}};
  const auto rep = combat::land_at_once(f.s.ents, *f.db, IdleBuffLaw::NotRead,
                                        DamageReductionLaw::NotRead, hits, true, true, true, 0);
  EXPECT_FALSE(rep.king_hit[0] || rep.king_hit[1]);
}

// A tick with nothing to land reports as dead the live units already at 0 hitpoints or below, in
// slot order, as a landing of hits that all miss does; every unit is left as it stood. Told the
// rows among which the live ones are (with some dead ones besides), it reports the same.
TEST(Resolve, NothingToLandStillReportsTheDead) {
  // The fixed seed gives the same rounds on each run of one build, so a failing round can be
  // repeated.
  std::mt19937 rng(77);
  const auto pick = [&](std::int32_t lo, std::int32_t hi) {
    return std::uniform_int_distribution<std::int32_t>(lo, hi)(rng);
  };
  for (int round = 0; round < 60; ++round) {
    Field f;
    std::vector<std::uint32_t> units;
    for (int k = pick(1, 6); k > 0; --k) {
      const std::uint32_t u = f.put(Team::Red, Field::at(k * 20000), f.melee);
      // Hitpoints are written after the unit is put down, which gives a mix of living, exactly
      // zero and negative values around the limit of 0.
      f.s.ents.hp[u] = pick(-3, 3);
      units.push_back(u);
    }
    // About one round in three has an empty slot whose old hitpoints may still be zero or below.
    // Such a slot must not be reported.
    if (pick(0, 2) == 0) f.s.ents.despawn(f.s.ents.id_of(units[0]));
    std::vector<EntityId> want;
    // The expected list comes from a plain scan over all slots, towers included, and so is in slot
    // order.
    for (std::uint32_t i = 0; i < f.s.ents.len(); ++i)
      if (f.s.ents.alive[i] && f.s.ents.hp[i] <= 0) want.push_back(f.s.ents.id_of(i));
    const std::vector<std::int32_t> hp_before = f.s.ents.hp;
    const combat::Immunity imm{true, true, true};
    // Every live slot has to be among the rows. Dead slots with an even number are mixed in to
    // show that they are passed over.
    std::vector<std::uint32_t> rows;
    for (std::uint32_t i = 0; i < f.s.ents.len(); ++i)
      if (f.s.ents.alive[i] || i % 2 == 0) rows.push_back(i);
    for (const auto& [miss, told] : {std::pair{false, false}, std::pair{true, false},
                                     std::pair{false, true}, std::pair{true, true}}) {
      SCOPED_TRACE(::testing::Message()
                   << "round " << round << " miss " << miss << " told " << told);
      std::vector<Hit> hits;
      // A hit on a slot's earlier generation lands on nothing.
      if (miss) {
        const EntityId stale{units.back(), f.s.ents.id_of(units.back()).generation + 1};
        hits.push_back({stale, 500, false, false});
      }
      std::vector<std::int64_t> sums;
      combat::LandingReport rep;
      // The report starts with a leftover entry, so the comparison below also proves that resolve
      // clears the list before filling it.
      rep.dead.push_back(EntityId{});
      if (told)
        combat::resolve(f.s.ents, *f.db, IdleBuffLaw::NotRead, DamageReductionLaw::NotRead, hits,
                        imm, 0, sums, rep, rows);
      else
        combat::resolve(f.s.ents, *f.db, IdleBuffLaw::NotRead, DamageReductionLaw::NotRead, hits,
                        imm, 0, sums, rep);
      EXPECT_EQ(rep.dead, want);
      // The list of hits is used up by the call, even when its only hit missed. A caller that
      // needs the hits afterwards must keep a copy.
      EXPECT_TRUE(hits.empty());
      EXPECT_FALSE(rep.king_hit[0] || rep.king_hit[1]);
      EXPECT_EQ(f.s.ents.hp, hp_before);
    }
  }
  // Pinned: of hitpoints 2, 0 and -1 the last two are dead.
  Field g;
  const std::uint32_t a = g.put(Team::Red, Field::at(0), g.melee);
  const std::uint32_t b = g.put(Team::Red, Field::at(20000), g.melee);
  const std::uint32_t c = g.put(Team::Red, Field::at(40000), g.melee);
  g.s.ents.hp[a] = 2;
  g.s.ents.hp[b] = 0;
  g.s.ents.hp[c] = -1;
  std::vector<Hit> none;
  std::vector<std::int64_t> sums;
  combat::LandingReport rep;
  combat::resolve(g.s.ents, *g.db, IdleBuffLaw::NotRead, DamageReductionLaw::NotRead, none,
                  combat::Immunity{true, true, true}, 0, sums, rep);
  EXPECT_EQ(rep.dead, (std::vector<EntityId>{g.s.ents.id_of(b), g.s.ents.id_of(c)}));
}

TEST(Heal, OverHealCapAndDeadUnits) {
  struct Case {
    std::int32_t hp, over;
    std::vector<std::int32_t> after;
  };
  // The over value is a cap in percent of the full 1000 hitpoints, and each step heals 100. At 120
  // the steps run 1050, 1150 and then 1200 instead of 1250. A cap of 90 still heals up to 1000, so
  // the cap never falls below full hitpoints. Units at 0 or below stay as they are: healing does
  // not revive.
  const Case cases[] = {{950, 120, {1050, 1150, 1200}},
                        {950, 100, {1000, 1000}},
                        {950, 90, {1000}},
                        {0, 120, {0}},
                        {-5, 120, {-5}}};
  for (const Case& c : cases) {
    Field f;
    const std::uint32_t u = f.put(Team::Blue, Field::at(), f.melee, 1000);
    f.s.ents.hp[u] = c.hp;
    f.s.ents.shield[u] = 7;
    for (std::int32_t want : c.after) {
      combat::heal(f.s.ents, {f.s.ents.id_of(u), 100, c.over});
      EXPECT_EQ(f.s.ents.hp[u], want) << c.hp << " over " << c.over;
    }
    // Healing touches hitpoints only and leaves the shield alone.
    EXPECT_EQ(f.s.ents.shield[u], 7);
  }
  Field f;
  const std::uint32_t u = f.put(Team::Blue, Field::at(), f.melee, 1000);
  f.s.ents.hp[u] = 500;
  // The id has the right slot but another generation, so the heal finds no target even though a
  // live unit stands there.
  combat::heal(f.s.ents, {EntityId{u, f.s.ents.generation[u] + 1}, 100, 100});
  EXPECT_EQ(f.s.ents.hp[u], 500);
}

TEST(DamageReduction, IdleBuffCountsWhileIdleAndNotDeploying) {
  Field f;
  CardDef g = base_row("Sentry", CardKind::Troop, 3);
  // The idle buff names its buff row directly, without the offset of one that give uses for buffs
  // held in slots.
  g.idle_buff = card::IdleBuffDef{f.reduce65, 1000, 0};
  const std::uint16_t r = f.db->push(g).value();
  const std::uint32_t u = f.put(Team::Red, Field::at(), r);
  const auto pct = [&](std::uint32_t tick) {
    return combat::damage_reduction_of(f.s.ents, *f.db, IdleBuffLaw::OffAfterHitWhileAttacking,
                                       DamageReductionLaw::TruncatedFloorOne, tick, u);
  };
  EXPECT_EQ(pct(0), 65);
  // The buff is off before the tick stored here and back from that tick on: nothing at 9, the full
  // 65 at 10.
  f.s.ents.idle_back[u] = 10;
  EXPECT_EQ(pct(9), 0);
  EXPECT_EQ(pct(10), 65);
  // Tick 10 gave 65 just above, so the remaining deploy time alone switches the buff off.
  f.s.ents.deploy_ms[u] = 50;
  EXPECT_EQ(pct(10), 0);
  EXPECT_EQ(combat::damage_reduction_of(f.s.ents, *f.db, IdleBuffLaw::NotRead,
                                        DamageReductionLaw::NotRead, 10, u),
            0);
}

}  // namespace

}  // namespace damage_test
