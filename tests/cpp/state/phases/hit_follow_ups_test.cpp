/*
 * Checks what a card's evolution or ability adds once an attack has fired. The fixtures build a
 * card row with the feature under test, fire at a sturdy target and pass the index of the first
 * new projectile to hit_follow_ups, which may rewrite those shots, queue spawns, land buffs or
 * advance counters. The projectiles are not moved between hits, so they pile up in firing order
 * and the tests can look at them by number. Run state such as ammunition, cooldowns and strike
 * windows lives in lists beside the units and is matched to them by id.
 */
#include <gtest/gtest.h>

#include <functional>

#include "../../combat/combat_field.hpp"
#include "state/phases/effects.hpp"
#include "state/phases/fire.hpp"

namespace hit_follow_ups_test {

namespace {

using namespace combat_test;

// Copies a plain row, lets the test fill in the evolution and adds the result as a new row, so the
// plain rows stay unchanged. The edit has to be complete before the push, because the units are
// placed from the stored row. The target's 1000000 hitpoints let it outlast many hits.
struct Evolved : Field {
  std::uint16_t row = 0;
  std::uint32_t a = 0, t = 0;
  explicit Evolved(const std::function<void(card::EvoDef&)>& edit, bool ranged_row = true) {
    CardDef r = db->row(ranged_row ? ranged : melee);
    r.name = "Evolved";
    r.evo = card::EvoDef{};
    edit(*r.evo);
    row = db->push(r).value();
    a = put(Team::Blue, Field::at(), row);
    t = put(Team::Red, Field::at(0, 54000), melee, 1000000);
    aim(a, t);
  }
  // Fires once at the target through the follow-ups.
  void hit() {
    // Taken before the shot: projectiles from this index on belong to this hit, and older ones
    // must not be rewritten.
    const std::size_t from = s.projectiles.size();
    combat::fire(s, a, t, s.ents.generation[t], {}, s.scratch.near);
    s.hit_follow_ups(a, from, s.ents.id_of(t), 0);
  }
};

// The sniper starts with a count of 1 and attacks twice. The count ends at 0 and not below, and
// the second shot carries the snipe's damage, tower percentage and speed.
TEST(HitFollowUps, SnipeRewritesTheShotAndSpendsAmmunitionDownToZero) {
  Evolved f([](card::EvoDef& e) {
    e.snipe = card::SnipeDef{};
    e.snipe->speed = 2000;
    e.snipe->damage = 333;
    e.snipe->crown_pct = 10;
  });
  f.s.evo.snipers.emplace_back(f.s.ents.id_of(f.a), 1, std::nullopt);
  f.s.ents.attack_seq[f.a] = 1;
  f.hit();
  f.hit();
  ASSERT_EQ(f.s.projectiles.size(), 2u);
  EXPECT_EQ(f.s.projectiles[1].damage, 333);
  EXPECT_EQ(f.s.projectiles[1].crown_pct, 10);
  // The card gives the speed in its own unit, and the shot stores subtiles per tick.
  EXPECT_EQ(f.s.projectiles[1].speed, 2000 * f.s.calib().projectile_speed_to_subtiles_per_tick);
  EXPECT_EQ(std::get<1>(f.s.evo.snipers[0]), 0);
}

// With a period of 3, seven hits freeze at 0, 3 and 6, so the first attack does not have to wait
// for a full period. Frozen shots are told apart by their damage of 7.
TEST(HitFollowUps, FreezeVolleyOnTheFirstHitThenEveryPeriod) {
  Evolved f([](card::EvoDef& e) {
    e.freeze_volley = card::FreezeVolleyDef{};
    e.freeze_volley->every = 3;
    e.freeze_volley->freeze.damage = 7;
    e.freeze_volley->freeze.radius = 4000;
  });
  std::vector<std::size_t> frozen;
  for (std::size_t k = 0; k < 7; ++k) {
    f.hit();
    if (f.s.projectiles.back().damage == 7) frozen.push_back(k);
  }
  EXPECT_EQ(frozen, (std::vector<std::size_t>{0, 3, 6}));
  EXPECT_EQ(f.s.projectiles[0].splash, 4000);
  EXPECT_EQ(f.s.projectiles[0].release, std::make_pair(f.row, 1));
}

// Counting across targets: the rage comes on every third fired attack, and its row decides its
// pulse, which starts one period less a tick after the landing.
TEST(HitFollowUps, HitRageEveryThirdAttackWithThePulseOfItsRow) {
  // The pulse is the damage rate less the healing rate, times the period in seconds: 40 * 500 /
  // 1000 = 20, and 80 healing at 250 ms gives -20. Equal rates cancel to 0, and so does a period
  // of 0.
  struct Case {
    std::int32_t dps, hps, freq, pulse;
  };
  const Case cases[] = {
      {40, 0, 500, 20}, {0, 80, 250, -20}, {0, 0, 500, 0}, {40, 0, 0, 0}, {40, 40, 500, 0}};
  for (const Case& c : cases) {
    // Buff 0 holds the place for now. The real row gets its index when it is added to the table
    // below, and the card is then pointed at it.
    Evolved f([&](card::EvoDef& e) { e.hit_rage = card::HitRageDef{3, BuffApply{0, 1000}}; });
    BuffDef b;
    b.damage_per_second = c.dps;
    b.heal_per_second = c.hps;
    b.hit_frequency_ms = c.freq;
    f.db->buffs.push_back(b);
    const auto buff = static_cast<std::uint16_t>(f.db->buffs.size() - 1);
    f.db->row_mut(f.row).evo->hit_rage->apply.buff = buff;
    const std::uint32_t other = f.put(Team::Red, Field::at(0, 36000), f.melee, 1000000);
    std::vector<int> raged;
    for (int k = 1; k <= 9; ++k) {
      // Changes the target in the middle of a count. The rage still comes on the sixth attack, so
      // the count belongs to the attacker and not to the target.
      if (k == 5) {
        f.t = other;
        f.aim(f.a, other);
      }
      f.hit();
      const BuffSlot& slot = f.s.ents.buffs_of(f.a)[0];
      if (slot.id == buff + 1) {
        raged.push_back(k);
        EXPECT_EQ(slot.pulse_amount, c.pulse) << c.dps << " " << c.hps << " " << c.freq;
        if (c.pulse != 0) {
          EXPECT_EQ(slot.pulse_ms, c.freq - f.s.calib().tick_ms);
        }
        // Empties the slot so that the next rage is seen as a new landing and not as the old buff
        // still running.
        f.s.ents.buffs_of(f.a)[0] = BuffSlot{};
      }
    }
    EXPECT_EQ(raged, (std::vector<int>{3, 6, 9}));
    EXPECT_EQ(f.s.evo.rages, (std::vector<UnitTick>{{f.s.ents.id_of(f.a), 9u}}));
  }
}

// Four hits bring combo_ix to 2 and no further. The spear then starts its 4000 ms cooldown, and
// the attacker drops its target and its attack sequence; the sequence is set to 1 first so that
// the reset can be seen.
TEST(HitFollowUps, StagesStopAtTheirCapAndSpearsLookForANewTarget) {
  Evolved f(
      [](card::EvoDef& e) {
        e.stages = card::StagesDef{{100, 120, 140, 160}, {1, 2, 3}, 2, 0};
        e.spear = card::SpearDef{};
        e.spear->cooldown_ms = 4000;
      },
      false);
  f.s.evo.spears.emplace_back(f.s.ents.id_of(f.a), 0);
  for (int k = 0; k < 4; ++k) f.hit();
  EXPECT_EQ(f.s.ents.combo_ix[f.a], 2);
  f.s.ents.attack_seq[f.a] = 1;
  f.hit();
  EXPECT_EQ(f.s.evo.spears[0].second, 4000);
  EXPECT_EQ(f.s.ents.attack_seq[f.a], 0);
  EXPECT_FALSE(f.s.ents.target[f.a]);
}

// The ghosts stand at right angles to the line from attacker to target. That line runs along y
// here, so the distance of 100 becomes 100 * 18 = 1800 subtiles to either side on x. When both
// units share a point there is no direction, and the offset falls away.
TEST(HitFollowUps, GhostPairStandsSymmetricallyBesideTheLine) {
  Evolved f(
      [](card::EvoDef& e) {
        e.ghost = card::GhostDef{};
        e.ghost->distance = 100;
        e.ghost->pair = {card::PairUnit{7}, card::PairUnit{8}};
      },
      false);
  f.s.ents.pos[f.t] = Field::at(0, 18000);
  f.hit();
  ASSERT_EQ(f.s.spawn_queue.size(), 2u);
  const Vec2 tp = f.s.ents.pos[f.t];
  EXPECT_EQ(f.s.spawn_queue[0].pos, tp.add({1800, 0}));
  EXPECT_EQ(f.s.spawn_queue[1].pos, tp.sub({1800, 0}));
  EXPECT_EQ(f.s.spawn_queue[0].card, 7);
  EXPECT_TRUE(f.s.spawn_queue[1].action_made);
  EXPECT_TRUE(f.s.spells.empty());
  // On one point with the target, both ghosts stand on it.
  f.s.spawn_queue.clear();
  f.s.ents.pos[f.t] = f.s.ents.pos[f.a];
  f.hit();
  ASSERT_EQ(f.s.spawn_queue.size(), 2u);
  EXPECT_EQ(f.s.spawn_queue[0].pos, f.s.ents.pos[f.a]);
  EXPECT_EQ(f.s.spawn_queue[1].pos, f.s.ents.pos[f.a]);
}

// Starts at 98, so three hits would give 101 without the cap. The grace time is set to the row's
// 700 ms even when the count can no longer rise.
TEST(HitFollowUps, RampLevelStopsAt99) {
  Field f;
  f.db->row_mut(f.melee).ramp = card::RampDef{700, {}};
  const std::uint32_t a = f.put(Team::Blue, Field::at(), f.melee);
  const std::uint32_t t = f.put(Team::Red, Field::at(0, 18000), f.melee, 1000000);
  f.aim(a, t);
  f.s.warps.ramps.push_back(RampRun{f.s.ents.id_of(a), 98, 0, {}});
  // Nothing is fired here: passing the current size as the first new projectile tells the
  // follow-ups that there is no shot to rewrite.
  for (int k = 0; k < 3; ++k) f.s.hit_follow_ups(a, f.s.projectiles.size(), f.s.ents.id_of(t), 0);
  EXPECT_EQ(f.s.warps.ramps[0].count, 99);
  EXPECT_EQ(f.s.warps.ramps[0].grace_ms, 700);
}

// A hero whose ability is a warp, with its strike window open until tick 10.
struct Warped : Field {
  std::uint16_t row = 0, strike_buff = 0;
  std::uint32_t a = 0, t = 0;
  Warped() {
    // The size before the push is the index that the new buff row will have.
    strike_buff = static_cast<std::uint16_t>(db->buffs.size());
    db->buffs.push_back(BuffDef{});
    CardDef r = db->row(ranged);
    r.name = "Warper";
    card::AbilityEffect::Warp w;
    w.def.strike = BuffApply{strike_buff, 5000};
    w.def.strike_damage = 500;
    w.def.strike_crown_pct = 40;
    w.def.after_crown_pct = 25;
    w.def.after_delay_ms = 1000;
    r.ability = card::AbilityDef{};
    r.ability->effect = w;
    row = db->push(r).value();
    a = put(Team::Blue, Field::at(), row);
    t = put(Team::Red, Field::at(0, 54000), melee, 1000000);
    aim(a, t);
    BuffHit b;
    b.target = s.ents.id_of(a);
    b.buff = strike_buff;
    b.time_ms = 5000;
    land_buff(s.ents, *db, s.calib(), a, b);
    // The last field is the tick from which towers take less; it stays unset until an attack
    // settles it.
    s.warps.strikes.push_back(StrikeRun{s.ents.id_of(a), 10, std::nullopt});
  }
  // One attack on the given tick: the shot it made.
  Projectile hit(std::uint32_t tick) {
    s.tick = tick;
    const std::size_t from = s.projectiles.size();
    combat::fire(s, a, t, s.ents.generation[t], {}, s.scratch.near);
    s.hit_follow_ups(a, from, s.ents.id_of(t), 0);
    EXPECT_EQ(s.projectiles.size(), from + 1);
    return s.projectiles.back();
  }
  bool struck() const {
    for (const BuffSlot& b : status::slots_of(s.ents.buffs, a))
      if (b.id == strike_buff + 1) return true;
    return false;
  }
};

// A strike on tick 5 deals 500 scaled by the level multiplier and spends the buff. The reduced
// tower damage starts 1000 ms, or 20 ticks, later: tick 24 still gives the plain shot and tick 25
// the 25 percent. The reference hero has no strike run, so it shows what a plain shot looks like.
TEST(HitFollowUps, TheFirstAttackInTheWarpWindowStrikesThenTowersTakeLess) {
  Warped w;
  const auto mult = w.db->level_multiplier(w.row, w.s.ents.level[w.a]);
  ASSERT_TRUE(mult.ok());
  Warped ref;
  ref.s.warps.strikes.clear();
  const Projectile plain = ref.hit(5);
  const Projectile strike = w.hit(5);
  EXPECT_EQ(strike.damage, 500 * *mult / 100);
  EXPECT_EQ(strike.crown_pct, 40);
  EXPECT_FALSE(w.struck()) << "the strike ends the strike buff";
  EXPECT_EQ(w.s.warps.strikes[0].crown_from, 25u);
  const Projectile before = w.hit(24);
  EXPECT_EQ(before.damage, plain.damage);
  EXPECT_EQ(before.crown_pct, plain.crown_pct);
  EXPECT_EQ(w.hit(25).crown_pct, 25);
  EXPECT_EQ(w.hit(900).crown_pct, 25);
}

// The window closes at tick 10, so the attack on tick 15 is too late to strike. The delay counts
// from the end of the window and not from that attack: 10 + 20 = 30.
TEST(HitFollowUps, AWarpWindowWithoutAnAttackReducesFromItsEndPlusTheDelay) {
  Warped ref;
  ref.s.warps.strikes.clear();
  const Projectile plain = ref.hit(15);
  Warped w;
  const Projectile late = w.hit(15);
  EXPECT_EQ(w.s.warps.strikes[0].crown_from, 30u);
  EXPECT_TRUE(w.struck()) << "no strike, so the buff stays";
  EXPECT_EQ(late.crown_pct, plain.crown_pct);
  EXPECT_EQ(late.damage, plain.damage);
  EXPECT_EQ(w.hit(30).crown_pct, 25);
}

// A run takes part when its id matches the attacker, generation included, and the attacker's row
// has the warp. Either mismatch leaves the run unsettled although tick 5 lies inside the window.
TEST(HitFollowUps, AStrikeRunOfAnotherHeroOrARowWithoutTheWarpIsLeftAlone) {
  Warped w;
  w.s.warps.strikes[0].id.generation += 1;  // a hero that died in this slot
  const Projectile a = w.hit(5);
  EXPECT_EQ(w.s.warps.strikes[0].crown_from, std::nullopt);
  EXPECT_NE(a.crown_pct, 40);
  Warped v;
  v.s.ents.card[v.a] = v.ranged;
  v.hit(5);
  EXPECT_EQ(v.s.warps.strikes[0].crown_from, std::nullopt);
  EXPECT_TRUE(v.struck());
}

}  // namespace

}  // namespace hit_follow_ups_test
