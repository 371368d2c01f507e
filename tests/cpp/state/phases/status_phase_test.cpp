/*
 * Checks the passes that run a unit's clocks down: buff pulses, lifetimes, status timers, hero
 * recharge, king waking and the kamikaze drain. A test puts units on a field, writes their columns
 * and the calibration by hand, then calls one pass or the whole `phase_status`. Damage is read as
 * entries queued in `dmg.hits` and healing as entries in `scratch.buff_heals`, so hitpoints need
 * not change between calls. Loops that want the hits of a single call empty the queue first, and
 * those that depend on the battle's tick advance it themselves.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "../../combat/combat_field.hpp"

namespace status_phase_test {

namespace {

using namespace combat_test;

// Adds three pulsing buffs to the field's card data: `poison` with reduced shares for buildings
// and crown towers, `healing` with an over-heal share, and `shy`, which has no effect on crown
// towers.
struct Clock : Field {
  std::uint16_t poison = 0, healing = 0, shy = 0;

  Clock() {
    BuffDef p;
    p.hit_frequency_ms = 1000;
    p.crown_pct = 35;
    p.building_pct = 50;
    poison = add_buff(p);
    BuffDef h;
    h.hit_frequency_ms = 500;
    h.over_heal_pct = 20;
    healing = add_buff(h);
    BuffDef n;
    n.hit_frequency_ms = 1000;
    n.no_effect_to_crown_towers = true;
    shy = add_buff(n);
  }
  // Hands back the row's index, not a reference, since a later `push_back` may move the rows.
  std::uint16_t add_buff(BuffDef d) {
    db->buffs.push_back(d);
    return static_cast<std::uint16_t>(db->buffs.size() - 1);
  }
  // Expects a unit with no buffs, because it takes the new buff to be in slot 0. The amount and
  // countdown are written after `give`, over whatever it set, and the slot is returned so a test
  // can read the countdown after the pass.
  BuffSlot& pulsing(std::uint32_t u, std::uint16_t buff, std::int32_t amount, std::int32_t left) {
    give(u, buff);
    BuffSlot& b = s.ents.buffs_of(u)[0];
    b.pulse_amount = amount;
    b.pulse_ms = left;
    return b;
  }
};

// The tick is taken off the countdown, then a period is added back, one pulse each, until the
// countdown is above 0. From -2050 with a tick of 50 it goes to -2100, then -1100, -100 and 900:
// three pulses, 900 kept. Landing exactly on 0 counts as an ended period.
TEST(BuffPulses, EveryPeriodThatEndsInTheTickIsOnePulse) {
  struct Case {
    std::int32_t tick_ms, left, period, pulses, kept;
  } cases[] = {
      {50, -2050, 1000, 3, 900},  // three periods are needed to come back above 0
      {50, 100, 1000, 0, 50},     // still counting
      {50, 50, 1000, 1, 1000},    // ends exactly now
      {50, 0, 50, 2, 50},         // a period no longer than the tick: twice at first
      {50, 50, 20, 1, 50},        // the period is never shorter than the tick
  };
  for (const Case& k : cases) {
    Clock f;
    f.s.config.calib.tick_ms = k.tick_ms;
    f.db->buffs[f.poison].hit_frequency_ms = k.period;
    const std::uint32_t u = f.put(Team::Red, Field::at(), f.melee);
    BuffSlot& b = f.pulsing(u, f.poison, 10, k.left);
    f.s.buff_pulses();
    EXPECT_EQ(b.pulse_ms, k.kept) << k.left << " " << k.period;
    // Several pulses in one tick make one hit with their summed amount, so three pulses of 10 are
    // a single hit of 30.
    const std::vector<Hit> want =
        k.pulses == 0 ? std::vector<Hit>{}
                      : std::vector<Hit>{{f.s.ents.id_of(u), 10 * k.pulses, false, false}};
    EXPECT_EQ(f.s.dmg.hits, want);
  }
}

// The buff's percentages scale the slot's amount: 50% of 100 on a building, 35% on a tower. A
// crown amount other than 0 in the slot replaces the tower's share, giving 12 instead of 35. A
// negative amount becomes a heal of its absolute value and queues no hit.
TEST(BuffPulses, APulseHitsByTheUnitsKindOrHealsWhenNegative) {
  struct Case {
    const char* name;
    std::int32_t amount, crown_amount;
    int kind;  // 0 troop, 1 building, 2 princess tower
    std::int32_t hit, heal;
  } cases[] = {
      {"troop", 100, 0, 0, 100, 0},
      {"building at its share", 100, 0, 1, 50, 0},
      {"tower at the crown share", 100, 0, 2, 35, 0},
      {"tower at the slot's crown amount", 100, 12, 2, 12, 0},
      {"a heal", -40, 0, 0, 0, 40},
  };
  for (const Case& k : cases) {
    Clock f;
    std::uint32_t u = 0;
    if (k.kind == 2)
      u = f.s.towers[1][1]->index;
    else
      u = f.put(Team::Red, Field::at(), f.melee, 1000,
                k.kind == 1 ? EntityKind::Building : EntityKind::Troop);
    // Leaves slot 0 free for `pulsing`, whatever the unit or tower already carried.
    for (BuffSlot& b : f.s.ents.buffs_of(u)) b.clear();
    f.pulsing(u, k.amount < 0 ? f.healing : f.poison, k.amount, 0).crown_amount = k.crown_amount;
    f.s.buff_pulses();
    const EntityId id = f.s.ents.id_of(u);
    std::vector<Hit> hits;
    if (k.hit) hits.push_back({id, k.hit, false, false});
    std::vector<combat::BuffHeal> heals;
    // The 20 is the healing buff's `over_heal_pct`, carried along with the heal.
    if (k.heal) heals.push_back({id, k.heal, 20});
    EXPECT_EQ(f.s.dmg.hits, hits) << k.name;
    EXPECT_EQ(f.s.scratch.buff_heals, heals) << k.name;
  }
}

TEST(BuffPulses, ABuffThatSparesCrownTowersKeepsItsCountdownOnThem) {
  Clock f;
  const std::uint32_t tower = f.s.towers[1][1]->index;
  for (BuffSlot& b : f.s.ents.buffs_of(tower)) b.clear();
  BuffSlot& b = f.pulsing(tower, f.shy, 100, 0);
  f.s.buff_pulses();
  EXPECT_TRUE(f.s.dmg.hits.empty());
  // Not even the tick is taken off: a countdown that ran would read below 0 or have been reloaded.
  EXPECT_EQ(b.pulse_ms, 0);
}

TEST(StatusPhase, APulseIsFoundOnTheLiveUnitsWhetherFewOrMostRowsAreDead) {
  struct Case {
    const char* name;
    int dead;        // rows removed of the sixteen put down
    bool live_buff;  // the last live unit pulses
    bool dead_buff;  // a removed row's slot still names a pulsing buff
  } cases[] = {
      {"most rows dead, a live unit pulses", 14, true, true},
      {"most rows dead, only a dead row pulses", 14, false, true},
      {"no row dead, a live unit pulses", 0, true, false},
      {"no row dead, none pulses", 0, false, false},
  };
  for (const Case& k : cases) {
    Clock f;
    std::vector<std::uint32_t> units;
    for (int n = 0; n < 16; ++n) units.push_back(f.put(Team::Red, Field::at(100 * n), f.melee));
    // The removed rows are the lowest ones, so with 14 dead the pulsing unit stands behind all of
    // them.
    for (int n = 0; n < k.dead; ++n) ASSERT_TRUE(f.s.ents.despawn(f.s.ents.id_of(units[n])));
    const std::uint32_t live = units.back();
    if (k.live_buff) f.pulsing(live, f.poison, 10, 0);
    if (k.dead_buff) {
      // Written straight into the column, as a loaded snapshot may leave it.
      BuffSlot& b = f.s.ents.buffs_of(units[0])[0];
      // A slot names its buff by row index plus one.
      b.id = static_cast<std::uint16_t>(f.poison + 1);
      b.pulse_amount = 10;
      b.pulse_ms = 0;
    }
    f.s.phase_status();
    std::vector<Hit> ours;
    // The whole phase runs here, so only hits on this test's units are kept. Matching by index
    // also catches a hit wrongly queued for a dead row.
    for (const Hit& h : f.s.dmg.hits)
      for (const std::uint32_t u : units)
        if (h.target.index == u) ours.push_back(h);
    const std::vector<Hit> want = k.live_buff
                                      ? std::vector<Hit>{{f.s.ents.id_of(live), 10, false, false}}
                                      : std::vector<Hit>{};
    EXPECT_EQ(ours, want) << k.name;
    if (k.dead_buff) {
      // A dead row's countdown must stay as written, not just queue no hit.
      EXPECT_EQ(f.s.ents.buffs_of(units[0])[0].pulse_ms, 0) << k.name;
    }
  }
}

// With 1000 hitpoints over 30000 ms, a 50 ms tick owes 1.66 hitpoints, held as 166 hundredths. The
// accumulator carries the fraction: the first tick hits for 1 and keeps 66, the second reaches
// 232, hits for 2 and keeps 32. After 100 ticks that is 16600 hundredths, or 166 hitpoints.
TEST(Lifetimes, ABuildingDrainsItsHitpointsOverItsLifetimeStunnedOrNot) {
  Clock f;
  const std::uint32_t u = f.put(Team::Blue, Field::at(), f.melee, 1000, EntityKind::Building);
  f.s.lifetime_ms.resize(u + 1);
  f.s.lifetime_acc.resize(u + 1, 0);
  f.s.lifetime_ms[u] = 30000;
  f.s.ents.stun_ms[u] = 100000;
  std::int64_t sum = 0;
  std::set<std::int32_t> sizes;
  for (int n = 0; n < 100; ++n) {
    f.s.dmg.hits.clear();
    f.s.lifetimes();
    for (const Hit& h : f.s.dmg.hits) {
      EXPECT_TRUE(h.ignores_hide && h.own);
      sum += h.amount;
      sizes.insert(h.amount);
    }
  }
  EXPECT_EQ(sum, 166) << "166 hundredths a tick";
  EXPECT_EQ(sizes, (std::set<std::int32_t>{1, 2}));
  EXPECT_EQ(f.s.lifetime_ms[u], 30000) << "the drain leaves the lifetime alone";
  f.s.config.calib.stun_pauses_building_lifetime = true;
  f.s.dmg.hits.clear();
  f.s.lifetimes();
  EXPECT_TRUE(f.s.dmg.hits.empty()) << "paused while stunned under the other value";
}

// Nothing is queued while time is left. The tick that brings the lifetime to 0 queues the 700
// hitpoints and the shield of 40 as one hit, then empties the entry so that it cannot expire
// again.
TEST(Lifetimes, UnderTheExpiryLawALifetimeEndsInOneHitOfEverythingLeft) {
  Clock f;
  f.s.config.calib.lifetime_hp_decay = LifetimeDecay::ExpiryHit;
  const std::int32_t t = f.s.calib().tick_ms;
  const std::uint32_t u = f.put(Team::Blue, Field::at(), f.melee, 700);
  f.s.ents.shield[u] = 40;
  f.s.lifetime_ms.resize(u + 1);
  f.s.lifetime_acc.resize(u + 1, 0);
  f.s.lifetime_ms[u] = 2 * t;
  f.s.lifetimes();
  EXPECT_TRUE(f.s.dmg.hits.empty());
  f.s.lifetimes();
  EXPECT_EQ(f.s.dmg.hits, (std::vector<Hit>{{f.s.ents.id_of(u), 740, true, true}}));
  EXPECT_FALSE(f.s.lifetime_ms[u]);
}

// The lifetime columns are grown to reach every live unit before any is read, wherever it stands:
// a unit in the highest slot with a lifetime beyond the columns' end is drained, and one in a slot
// below is left alone when it has none.
TEST(Lifetimes, TheColumnsGrowToTheHighestLiveSlot) {
  Clock f;
  const std::uint32_t low = f.put(Team::Blue, Field::at(), f.melee, 1000, EntityKind::Building);
  const std::uint32_t mid = f.put(Team::Blue, Field::at(20000), f.melee);
  const std::uint32_t high =
      f.put(Team::Blue, Field::at(40000), f.melee, 1000, EntityKind::Building);
  // Leaves a hole between the two live units, so the highest live slot lies above the number of
  // live units placed here.
  f.s.ents.despawn(f.s.ents.id_of(mid));
  // Cuts both columns off just past `low`, leaving `high` outside them. Growth must fill the new
  // entries with no lifetime, which is why the first pass queues no hit.
  f.s.lifetime_ms.assign(low + 1, std::nullopt);
  f.s.lifetime_acc.assign(low + 1, 0);
  f.s.lifetimes();
  EXPECT_EQ(f.s.lifetime_ms.size(), high + 1);
  EXPECT_EQ(f.s.lifetime_acc.size(), high + 1);
  EXPECT_TRUE(f.s.dmg.hits.empty());
  f.s.lifetime_ms[high] = 30000;
  // A carry of 99 plus this tick's 166 makes 265 hundredths: a hit of 2, with 65 carried on.
  f.s.lifetime_acc[high] = 99;
  f.s.lifetimes();
  EXPECT_EQ(f.s.dmg.hits, (std::vector<Hit>{{f.s.ents.id_of(high), 2, true, true}}));
  EXPECT_EQ(f.s.lifetime_acc[high], 65);
  EXPECT_EQ(f.s.lifetime_ms.size(), high + 1);
}

// The Status phase recharges a spent hero's ability once its time comes, and drops the heroes that
// have died.
TEST(StatusPhase, HeroesRechargeAndTheFallenAreDropped) {
  Clock f;
  const std::uint32_t hero = f.put(Team::Blue, Field::at(), f.melee);
  const std::uint32_t fallen = f.put(Team::Blue, Field::at(20000), f.melee);
  // Due one tick ahead, so the first phase must leave it spent and the second, at exactly that
  // tick, must recharge it and reset the time to 0.
  f.s.hero_units.push_back(HeroUnit{f.s.ents.id_of(hero), true, false, f.s.tick + 1});
  f.s.hero_units.push_back(HeroUnit{f.s.ents.id_of(fallen), true, false, 0});
  f.s.ents.despawn(f.s.ents.id_of(fallen));
  f.s.phase_status();
  ASSERT_EQ(f.s.hero_units.size(), 1u);
  EXPECT_TRUE(f.s.hero_units[0].spent) << "not yet";
  ++f.s.tick;
  f.s.phase_status();
  EXPECT_FALSE(f.s.hero_units[0].spent);
  EXPECT_EQ(f.s.hero_units[0].recharge_at, 0u);
}

// A timer shorter than the tick stops at 0. A buff that reaches 0 has its whole slot reset, not
// just its time, and the buff behind it stays in slot 1 instead of moving up.
TEST(StatusTimers, TimersRunDownAndEmptiedSlotsAreCleared) {
  Clock f;
  const std::int32_t t = f.s.calib().tick_ms;
  const std::uint32_t u = f.put(Team::Blue, Field::at(), f.melee);
  f.s.ents.stun_ms[u] = t + 1;
  f.s.ents.parry_ms[u] = t - 1;
  f.give(u, f.rage, t);
  f.give(u, f.mark, 3 * t);
  f.s.tick_status_timers();
  EXPECT_EQ(f.s.ents.stun_ms[u], 1);
  EXPECT_EQ(f.s.ents.parry_ms[u], 0);
  EXPECT_EQ(f.s.ents.buffs_of(u)[0], BuffSlot{});
  EXPECT_EQ(f.s.ents.buffs_of(u)[1].ms, 2 * t);
}

// Each clock must run down when it is the only one its unit has, and a clock below 0 is still
// floored at 0.
TEST(StatusTimers, EachClockRunsDownWhenItIsTheUnitsOnlyOne) {
  enum class Clk { Stun, Parry, Grounded, Buff, LastBuff, Enchant };
  struct Case {
    const char* name;
    Clk clock;
    std::int32_t start, left;
  } cases[] = {{"stun", Clk::Stun, 150, 100},
               {"parry", Clk::Parry, 150, 100},
               {"grounded", Clk::Grounded, 150, 100},
               {"stun below 0", Clk::Stun, -5, 0},
               {"a buff", Clk::Buff, 150, 100},
               {"an enchantment", Clk::Enchant, 150, 100},
               {"a buff in the last slot", Clk::LastBuff, 150, 100}};
  for (const Case& k : cases) {
    Clock f;
    // The table's 150 to 100 holds only for a tick of 50 ms.
    ASSERT_EQ(f.s.calib().tick_ms, 50);
    const std::uint32_t src = f.put(Team::Blue, Field::at(), f.ranged);
    const std::uint32_t u = f.put(Team::Blue, Field::at(0, 9000), f.melee);
    Entities& e = f.s.ents;
    switch (k.clock) {
      case Clk::Stun:
        e.stun_ms[u] = k.start;
        break;
      case Clk::Parry:
        e.parry_ms[u] = k.start;
        break;
      case Clk::Grounded:
        e.grounded_ms[u] = k.start;
        break;
      case Clk::Buff:
        f.give(u, f.mark, k.start);
        break;
      case Clk::LastBuff:
        f.give(u, f.mark, k.start);
        // Slot 0 is now empty, so a pass that stopped at the first empty slot would miss this
        // buff.
        std::swap(e.buffs_of(u)[0], e.buffs_of(u)[3]);
        break;
      case Clk::Enchant:
        e.enchant[u] = EnchantSlot{e.id_of(src), f.ranged, 1, 0, k.start};
        break;
    }
    f.s.tick_status_timers();
    const std::int32_t got = k.clock == Clk::Stun       ? e.stun_ms[u]
                             : k.clock == Clk::Parry    ? e.parry_ms[u]
                             : k.clock == Clk::Grounded ? e.grounded_ms[u]
                             : k.clock == Clk::Buff     ? e.buffs_of(u)[0].ms
                             : k.clock == Clk::LastBuff ? e.buffs_of(u)[3].ms
                                                        : e.enchant[u]->finish_ms;
    EXPECT_EQ(got, k.left) << k.name;
  }
}

// When the source is gone, FinishAfter starts the enchanting card's finish time, and a finish time
// of 0 ends the enchantment in that same pass. EndsAtDeath drops it whatever the card says.
TEST(StatusTimers, AnEnchantmentOutlivesItsSourceOnlyByTheLaw) {
  struct Case {
    EnchantInstigatorDeath law;
    std::int32_t finish;  // of the enchanting card
    bool kept;
  } cases[] = {{EnchantInstigatorDeath::FinishAfter, 5000, true},
               {EnchantInstigatorDeath::FinishAfter, 0, false},
               {EnchantInstigatorDeath::EndsAtDeath, 5000, false}};
  for (const Case& k : cases) {
    Clock f;
    f.s.config.calib.enchant_instigator_death = k.law;
    card::EnchantDef en;
    en.finish_ms = k.finish;
    f.db->rows[f.ranged].enchant = en;
    const std::uint32_t src = f.put(Team::Blue, Field::at(), f.ranged);
    const std::uint32_t u = f.put(Team::Blue, Field::at(0, 9000), f.melee);
    // A finish of -1 marks a countdown that has not started, which the pass leaves alone while the
    // source lives.
    f.s.ents.enchant[u] = EnchantSlot{f.s.ents.id_of(src), f.ranged, 1, 0, -1};
    f.s.tick_status_timers();
    EXPECT_TRUE(f.s.ents.enchant[u]) << "its source lives";
    f.s.ents.despawn(f.s.ents.id_of(src));
    f.s.tick_status_timers();
    EXPECT_EQ(f.s.ents.enchant[u].has_value(), k.kept);
    if (k.kept) {
      // The pass that starts the countdown takes no tick off it, so the full 5000 is still there.
      EXPECT_EQ(f.s.ents.enchant[u]->finish_ms, k.finish);
    }
  }
}

// Whether `phase_status` runs the timers depends on `buff_expiry`: under CeilFromNextTick it
// leaves them, under OneTickShort it takes one tick off.
TEST(StatusPhase, UnderTheShippedExpiryTheStatusPhaseLeavesTimersAlone) {
  Clock f;
  ASSERT_EQ(f.s.calib().buff_expiry, BuffExpiry::CeilFromNextTick);
  const std::uint32_t u = f.put(Team::Blue, Field::at(), f.melee);
  f.s.ents.stun_ms[u] = 500;
  f.give(u, f.rage, 500);
  f.s.phase_status();
  EXPECT_EQ(f.s.ents.stun_ms[u], 500);
  EXPECT_EQ(f.s.ents.buffs_of(u)[0].ms, 500);
  f.s.config.calib.buff_expiry = BuffExpiry::OneTickShort;
  f.s.phase_status();
  EXPECT_EQ(f.s.ents.stun_ms[u], 500 - f.s.calib().tick_ms);
}

TEST(StatusPhase, AKingWakesWhenItsTimerReachesTheActivationTime) {
  Clock f;
  const std::int32_t t = f.s.calib().tick_ms;
  const std::int32_t need = f.s.calib().king_activate_time_ms;
  f.s.king_wake_ms[1] = 0;
  // Rounds up, since a last partial tick still needs a whole call: with a tick of 50, a time of
  // 1020 would take 21 calls. The loop below makes all but the last.
  const int ticks = (need + t - 1) / t;
  for (int n = 1; n < ticks; ++n) f.s.wake_kings();
  EXPECT_FALSE(f.s.king_active[1]);
  f.s.wake_kings();
  EXPECT_TRUE(f.s.king_active[1]);
  EXPECT_FALSE(f.s.king_active[0]) << "a side whose timer never started sleeps on";
  f.s.king_wake_ms[0] = 0;
  f.s.config.calib.stun_pauses_king_activation = true;
  f.s.ents.stun_ms[f.s.towers[0][0]->index] = 10000;
  // Twice the calls that waking needs, so a timer that ran at all would show it.
  for (int n = 0; n < 2 * ticks; ++n) f.s.wake_kings();
  EXPECT_EQ(f.s.king_wake_ms[0], 0) << "a stunned king's wake pauses under the other value";
}

// 1000 hitpoints over three ticks drain 333 a tick, rounded down, which leaves 1 over after three.
// FlatDrainThenExpire makes the last hit everything the unit still has. That is 1000 here, because
// the earlier hits are only queued and never applied.
TEST(StatusPhase, AKamikazeDrainsFromItsTickOn) {
  struct Case {
    KamikazeTime law;
    std::vector<std::int32_t> hits;  // one tick each
  } cases[] = {{KamikazeTime::FlatDrainToZero, {0, 333, 333, 333}},
               {KamikazeTime::FlatDrainThenExpire, {0, 333, 333, 1000}},
               {KamikazeTime::NotTaken, {0, 0, 0, 0}}};
  for (const Case& k : cases) {
    Clock f;
    f.s.config.calib.kamikaze_time = k.law;
    const std::int32_t t = f.s.calib().tick_ms;
    f.db->rows[f.melee].kamikaze_time_ms = 3 * t;
    const std::uint32_t u = f.put(Team::Red, Field::at(), f.melee, 1000);
    // The drain starts one tick from now, which is why the first entry of each row is 0.
    f.s.ents.kamikaze_from[u] = f.s.tick + 1;
    std::vector<std::int32_t> seen;
    for (int n = 0; n < 4; ++n) {
      f.s.dmg.hits.clear();
      f.s.kamikaze_drain();
      seen.push_back(f.s.dmg.hits.empty() ? 0 : f.s.dmg.hits[0].amount);
      // The pass compares the battle's tick with `kamikaze_from` and does not advance it, so the
      // loop must.
      ++f.s.tick;
    }
    EXPECT_EQ(seen, k.hits) << static_cast<int>(k.law);
  }
}

}  // namespace

}  // namespace status_phase_test
