/*
 * Exercises the attack step of a battle: each test puts units down by hand, sets a row or
 * calibration value, fires once or more and reads what was queued. A melee attack ends as entries
 * in `s.dmg.hits`, a ranged one as an entry in `s.projectiles`, and buffs and pushes go to
 * `s.effects`; hit points are not touched. These buffers keep growing from one attack to the next,
 * so a test that fires twice clears the hits or reads the last entry. Direct tests of the aim and
 * damage-percent helpers sit among them.
 */
#include "state/phases/fire.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "combat_field.hpp"

namespace fire_test {

namespace {

using namespace combat_test;

// Adds to the shared field a short way to attack and a compact view of the queued hits, so that an
// expectation is a plain list of target slot and amount.
struct Fire : Field {
  using Field::Field;
  // Passes the target's current generation along with its slot, so the attack is aimed at the unit
  // that holds the slot now. The battle's own `near` scratch list is lent to the call, which lets
  // a test look at it afterwards.
  void fire(std::uint32_t a, std::uint32_t t, std::vector<EntityId> extras = {}) {
    combat::fire(s, a, t, s.ents.generation[t], extras, s.scratch.near);
  }
  // Keeps the queue order, so comparisons with this list check the order of the victims as well as
  // the amounts. The `own` and `ignores_hide` flags are dropped and have to be read from the
  // buffer itself.
  std::vector<std::pair<std::uint32_t, std::int32_t>> hits() const {
    std::vector<std::pair<std::uint32_t, std::int32_t>> out;
    for (const Hit& h : s.dmg.hits) out.emplace_back(h.target.index, h.amount);
    return out;
  }
};

TEST(Fire, MeleeHitGoesToTheBufferWithTheCrownShare) {
  Fire f;
  const std::uint32_t a = f.put(Team::Blue, Field::at(), f.melee);
  f.s.ents.damage[a] = 101;
  const std::uint32_t t = f.put(Team::Red, Field::at(0, 18000), f.melee);
  f.fire(a, t);
  ASSERT_EQ(f.hits(), (std::vector<std::pair<std::uint32_t, std::int32_t>>{{t, 101}}));
  EXPECT_FALSE(f.s.dmg.hits[0].own || f.s.dmg.hits[0].ignores_hide);
  EXPECT_EQ(f.s.ents.hp[t], 1000);  // nothing lands before Resolve
  // A crown tower within reach takes its 35 % share, rounded up.
  const auto tower = *f.s.towers[team_index(Team::Red)][1];
  // The attacker is moved to 30000 below the tower's centre instead of being put down anew, so it
  // keeps the damage of 101: 35 % of that is 35.35, which rounds up to 36.
  f.s.ents.pos[a] = f.s.ents.pos[tower.index].sub({0, 30000});
  f.s.dmg.hits.clear();
  f.fire(a, tower.index);
  EXPECT_EQ(f.hits(), (std::vector<std::pair<std::uint32_t, std::int32_t>>{{tower.index, 36}}));
}

TEST(Fire, MeleeHitOutOfTheCancelReachDealsNothingButExtraTargetsStillTakeIt) {
  Fire f;
  const std::uint32_t a = f.put(Team::Blue, Field::at(), f.melee);
  const std::uint32_t far = f.put(Team::Red, Field::at(0, 200000), f.melee);
  const std::uint32_t extra = f.put(Team::Red, Field::at(0, 20000), f.melee);
  // The far unit is both the main target and an entry of the extra list. Only the nearer unit is
  // struck, so being listed as an extra does not bring a cancelled main target back in.
  f.fire(a, far, {f.s.ents.id_of(far), f.s.ents.id_of(extra)});
  EXPECT_EQ(f.hits(), (std::vector<std::pair<std::uint32_t, std::int32_t>>{{extra, 100}}));
  f.s.dmg.hits.clear();
  // With this setting the same distance no longer cancels the hit, which shows that the
  // calibration decides the case and not the geometry alone.
  f.s.config.calib.hit_beyond_cancel_range = HitBeyondCancelRange::Damage;
  f.fire(a, far);
  EXPECT_EQ(f.hits(), (std::vector<std::pair<std::uint32_t, std::int32_t>>{{far, 100}}));
}

TEST(Fire, SplashStrikesEnemiesInReachWithTheAttackBuff) {
  for (const TargetBuffScope scope :
       {TargetBuffScope::WholeSplash, TargetBuffScope::PrimaryTargetOnly}) {
    Fire f;
    f.db->row_mut(f.splasher).attack_buff = BuffApply{f.mark, 2000};
    f.s.config.calib.target_buff_on_splash = scope;
    const std::uint32_t a = f.put(Team::Blue, Field::at(), f.splasher);
    const std::uint32_t t = f.put(Team::Red, Field::at(0, 18000), f.melee);
    // Edge on: 27000 + 9000 from the target's centre.
    const std::uint32_t edge = f.put(Team::Red, Field::at(36000, 18000), f.melee);
    // One subtile past the edge unit: 36001 is more than 27000 + 9000, so this pair pins the reach
    // as inclusive.
    const std::uint32_t out = f.put(Team::Red, Field::at(36001, 18000), f.melee);
    const std::uint32_t friendly = f.put(Team::Blue, Field::at(0, 20000), f.melee);
    const std::uint32_t flier = f.put(Team::Red, Field::at(0, 19000), f.melee);
    f.s.ents.flying[flier] = true;
    // The flying flag was written by hand after the unit was put down, so the spatial hash is
    // rebuilt before the attack.
    f.s.spatial.rebuild(f.s.ents);
    f.fire(a, t);
    EXPECT_EQ(f.hits(),
              (std::vector<std::pair<std::uint32_t, std::int32_t>>{{t, 100}, {edge, 100}}));
    // The scratch list ends up holding just the struck units, with the own-side unit, the flier
    // and the unit out of reach filtered out.
    EXPECT_EQ(f.s.scratch.near, (std::vector<std::uint32_t>{t, edge}));
    std::vector<std::uint32_t> buffed;
    for (const BuffHit& b : f.s.effects.buffs) {
      buffed.push_back(b.target.index);
      EXPECT_EQ(b.buff, f.mark);
      EXPECT_EQ(b.time_ms, 2000);
      EXPECT_EQ(b.pulse_amount, 20);  // 40 a second every 500 ms
    }
    // The scope changes who gets the buff, never who takes damage: both runs expect the same two
    // hits above.
    if (scope == TargetBuffScope::WholeSplash) {
      EXPECT_EQ(buffed, (std::vector<std::uint32_t>{t, edge}));
    } else {
      EXPECT_EQ(buffed, (std::vector<std::uint32_t>{t}));
    }
    (void)out;
    (void)friendly;
  }
}

TEST(Fire, HugeSplashRadiusAndZeroRangeNeverFault) {
  Fire f;
  // The largest 32-bit value leaves no room to add a victim's radius in 32 bits, so the reach test
  // has to cope with a sum beyond that range.
  f.db->row_mut(f.splasher).area_damage_radius = std::numeric_limits<std::int32_t>::max();
  f.db->row_mut(f.splasher).self_as_aoe_center = true;
  f.db->row_mut(f.splasher).range = 0;
  const std::uint32_t a = f.put(Team::Blue, Field::at(), f.splasher);
  const std::uint32_t t = f.put(Team::Red, Field::at(0, 18000), f.melee);
  EXPECT_NO_THROW(f.fire(a, t));
  // Every enemy on the board: the target and Red's three towers.
  EXPECT_EQ(f.s.dmg.hits.size(), 4u);
}

TEST(Fire, EnchantBonusIsDueOnTheAttacksItsLawNames) {
  for (const auto law :
       {EnchantBonusAttacks::EveryThirdFromEnchant, EnchantBonusAttacks::FirstThree}) {
    Fire f;
    CardDef en = base_row("Enchanter", CardKind::Troop, 3);
    en.enchant = card::EnchantDef{};
    en.enchant->period = 3;
    en.enchant->added = 50;
    en.enchant->added_crown = 20;
    const std::uint16_t er = f.db->push(en).value();
    f.s.config.calib.enchant_bonus_attacks = law;
    const std::uint32_t a = f.put(Team::Blue, Field::at(), f.melee);
    const std::uint32_t t = f.put(Team::Red, Field::at(0, 18000), f.melee);
    f.s.ents.enchant[a] = EnchantSlot{f.s.ents.id_of(t), er, 1, 0, -1};
    std::vector<std::uint32_t> bonus_at;
    // The attack count is set by hand before each shot, so nine attacks can be sampled without
    // running the battle. With a period of 3 the bonus falls on 3, 6 and 9 under one law and on 1,
    // 2 and 3 under the other.
    for (std::uint32_t n = 1; n <= 9; ++n) {
      f.s.ents.enchant[a]->count = n;
      f.s.dmg.hits.clear();
      f.fire(a, t);
      if (f.s.dmg.hits.at(0).amount != 100) {
        // The plain 100 plus `added` 50. The target is a troop, so `added_crown` plays no part.
        EXPECT_EQ(f.s.dmg.hits[0].amount, 150);
        bonus_at.push_back(n);
      }
    }
    if (law == EnchantBonusAttacks::EveryThirdFromEnchant) {
      EXPECT_EQ(bonus_at, (std::vector<std::uint32_t>{3, 6, 9}));
    } else {
      EXPECT_EQ(bonus_at, (std::vector<std::uint32_t>{1, 2, 3}));
    }
  }
}

TEST(Fire, NegativeDamageBuffZeroesTheHitButNotTheMeleeEntry) {
  Fire f;
  f.db->row_mut(f.ranged).attack_select = card::AttackSelectDef{20000, false, 70};
  const std::uint32_t a = f.put(Team::Blue, Field::at(), f.ranged);
  const std::uint32_t t = f.put(Team::Red, Field::at(0, 18000), f.melee);
  f.give(a, f.weaken);
  // Sequence 1 picks the melee entry of the row. Its 70 comes through whole although the attacker
  // carries the weakening buff, and no shot is launched.
  f.s.ents.attack_seq[a] = 1;
  f.fire(a, t);
  EXPECT_EQ(f.hits(), (std::vector<std::pair<std::uint32_t, std::int32_t>>{{t, 70}}));
  EXPECT_TRUE(f.s.projectiles.empty());
  // The target has not moved, so the sequence number alone turns the attack back into a shot. The
  // buff takes its damage to 0, yet the shot is still launched.
  f.s.ents.attack_seq[a] = 0;
  f.fire(a, t);
  ASSERT_EQ(f.s.projectiles.size(), 1u);
  EXPECT_EQ(f.s.projectiles[0].damage, 0);
}

// A buff in any one of the four slots raises a melee hit, and its crown percent sets the share a
// crown tower takes: no slot is passed over on the way to the plain amount.
TEST(Fire, AMeleeHitReadsABuffInEverySlot) {
  for (std::size_t k = 0; k < status::BUFF_SLOTS; ++k) {
    Fire f;
    BuffDef d;
    d.damage_pct = 150;
    d.char_crown_pct = 50;
    f.db->buffs.push_back(d);
    const std::uint32_t a = f.put(Team::Blue, Field::at(), f.melee);
    f.s.ents.damage[a] = 101;
    f.s.ents.buffs_of(a)[k] = BuffSlot{};
    // Buff ids in a slot count from 1, so the size after the push is the id of the buff just
    // added.
    f.s.ents.buffs_of(a)[k].id = static_cast<std::uint16_t>(f.db->buffs.size());
    f.s.ents.buffs_of(a)[k].ms = 10000;
    const std::uint32_t t = f.put(Team::Red, Field::at(0, 18000), f.melee);
    f.fire(a, t);
    // 150 % of 101 is 151.5, cut down to 151. The tower case below takes 50 % of that, 75.5, which
    // rounds up to 76: the two steps round in opposite directions.
    EXPECT_EQ(f.hits(), (std::vector<std::pair<std::uint32_t, std::int32_t>>{{t, 151}}))
        << "slot " << k;
    const auto tower = *f.s.towers[team_index(Team::Red)][1];
    f.s.ents.pos[a] = f.s.ents.pos[tower.index].sub({0, 30000});
    f.s.dmg.hits.clear();
    f.fire(a, tower.index);
    EXPECT_EQ(f.hits(), (std::vector<std::pair<std::uint32_t, std::int32_t>>{{tower.index, 76}}))
        << "slot " << k;
  }
}

// At a level whose multiplier is 130 %, each damage a melee row's parts name is scaled by it, and
// the plain hit takes the unit's damage column as it stands.
TEST(Fire, TheLevelScalesEachDamageAMeleeRowNames) {
  // `shape` runs after the attacker is put down, so it can change the unit's live state (attack
  // sequence, charge, attack time) as well as its row.
  struct Case {
    const char* what;
    std::function<void(Fire&, std::uint32_t)> shape;
    std::int32_t amount;
  };
  const std::vector<Case> cases{
      {"plain", [](Fire&, std::uint32_t) {}, 101},
      {"chosen melee attack",
       [](Fire& f, std::uint32_t a) {
         // The entry's 70 at 130 % gives 91.
         f.db->row_mut(f.melee).attack_select = card::AttackSelectDef{20000, false, 70};
         f.s.ents.attack_seq[a] = 1;
       },
       91},
      {"charged special",
       [](Fire& f, std::uint32_t a) {
         // The special damage of 200 at 130 % gives 260; the calibration line below selects the
         // law that scales it.
         f.db->row_mut(f.melee).charge = card::ChargeDef{0, 200, 0};
         f.s.config.calib.charge_special_level_scaling = ChargeLevelScaling::ScaleSpecialBase;
         f.s.ents.charged[a] = true;
       },
       260},
      {"second damage stage",
       [](Fire& f, std::uint32_t a) {
         f.db->row_mut(f.melee).variable_damage = card::VariableDamageDef{150, 300, 1000, 1000};
         f.s.config.calib.variable_damage = VariableDamage::AttackProgressStages;
         // 1500 ms lies past the first 1000 ms stage and before the end of the second, so the
         // damage is 150, and at 130 % that is 195. The third stage would have given 390.
         f.s.ents.attack_ms[a] = 1500;
       },
       195},
  };
  for (const Case& k : cases) {
    Fire f;
    f.db->row_mut(f.melee).level_base = 1;
    f.db->row_mut(f.melee).level_table = std::vector<std::int32_t>{130};
    const std::uint32_t a = f.put(Team::Blue, Field::at(), f.melee);
    // The plain case must still deal exactly 101. Scaling the column once more would give 131.
    f.s.ents.damage[a] = 101;
    const std::uint32_t t = f.put(Team::Red, Field::at(0, 18000), f.melee);
    k.shape(f, a);
    f.fire(a, t);
    EXPECT_EQ(f.hits(), (std::vector<std::pair<std::uint32_t, std::int32_t>>{{t, k.amount}}))
        << k.what;
  }
}

TEST(Fire, ComboStagesDamageAndPushAwayFromTheAttacker) {
  Fire f;
  const std::uint32_t a = f.put(Team::Blue, Field::at(), f.combo);
  const std::uint32_t t = f.put(Team::Red, Field::at(0, 18000), f.melee);
  std::vector<std::int32_t> amounts;
  for (std::uint8_t k = 0; k < 4; ++k) {
    f.s.ents.combo_ix[a] = k;
    f.fire(a, t);
    // Hits pile up over the four attacks, so the last entry is the one just dealt.
    amounts.push_back(f.s.dmg.hits.back().amount);
  }
  // Indexes 1 and 2 raise the damage, and index 3 is back at the plain 100. One push comes out of
  // all four attacks.
  EXPECT_EQ(amounts, (std::vector<std::int32_t>{100, 150, 300, 100}));
  ASSERT_EQ(f.s.effects.knocks.size(), 1u);
  const auto& p = std::get<knock::Push>(f.s.effects.knocks[0]);
  EXPECT_EQ(p.id, f.s.ents.id_of(t));
  // The push origin is the attacker's position in native cells, 18 subtiles each, while positions
  // on the board are in subtiles.
  EXPECT_EQ(p.src, (Vec2{Field::at().x / 18, Field::at().y / 18}));
  EXPECT_EQ(p.strength, 500);
  EXPECT_EQ(p.caster, Team::Blue);
  EXPECT_TRUE(p.now);
}

TEST(Fire, PlainShotCarriesTheAttack) {
  Fire f;
  f.db->row_mut(f.ranged).attack_buff = BuffApply{f.mark, 3000};
  const std::uint32_t a = f.put(Team::Blue, Field::at(), f.ranged);
  const std::uint32_t t = f.put(Team::Red, Field::at(0, 54000), f.melee);
  f.fire(a, t);
  EXPECT_TRUE(f.s.dmg.hits.empty());
  ASSERT_EQ(f.s.projectiles.size(), 1u);
  const Projectile& p = f.s.projectiles[0];
  EXPECT_EQ(p.team, Team::Blue);
  EXPECT_EQ(p.target, f.s.ents.id_of(t));
  EXPECT_EQ(p.aim, f.s.ents.pos[t]);
  // The shot starts on the native grid, 9000 subtiles from the attacker towards the target. The y
  // check first rounds the attacker's own position down to that grid.
  EXPECT_EQ(p.pos.x % 18, 0);
  EXPECT_EQ(p.pos.y - Field::at().y / 18 * 18, 9000);
  // A fresh shot stands still for its first flight pass, so it starts moving one pass later.
  EXPECT_TRUE(p.fresh);
  EXPECT_EQ(p.speed, 600 * f.s.calib().projectile_speed_to_subtiles_per_tick);
  EXPECT_EQ(p.damage, 100);
  EXPECT_EQ(p.crown_pct, 100);
  EXPECT_EQ(p.buff, (BuffApply{f.mark, 3000}));
  EXPECT_EQ(p.pulse, 20);
  EXPECT_EQ(p.firer, f.s.ents.id_of(a));
  EXPECT_FALSE(p.fixed || p.deflected || p.straight || p.carrier || p.hook);
}

TEST(Fire, LaunchIsCancelledForATargetBeyondTheCancelReach) {
  Fire f;
  const std::uint32_t a = f.put(Team::Blue, Field::at(), f.ranged);
  const std::uint32_t t = f.put(Team::Red, Field::at(0, 400000), f.melee);
  f.fire(a, t);
  EXPECT_TRUE(f.s.projectiles.empty());
  // The first attack left no shot, so the single one counted below comes from this setting alone.
  f.s.config.calib.launch_beyond_cancel_range = LaunchBeyondCancelRange::Launched;
  f.fire(a, t);
  EXPECT_EQ(f.s.projectiles.size(), 1u);
}

TEST(FanAim, ForwardOnACoincidentTargetAndRoundedBySide) {
  // With attacker and target on one point there is no direction to follow, so the aim goes 1800
  // straight ahead: up the y axis for Blue, down it for Red.
  EXPECT_EQ(combat::fan_aim({9000, 9000}, {9000, 9000}, 1800, 0, Team::Blue), (Vec2{9000, 10800}));
  EXPECT_EQ(combat::fan_aim({9000, 9000}, {9000, 9000}, 1800, 0, Team::Red), (Vec2{9000, 7200}));
  // 10 subtiles is native 0 for Blue (down) and 1 for Red (up).
  EXPECT_EQ(combat::fan_aim({10, 10}, {10, 18010}, 0, 0, Team::Blue), (Vec2{0, 0}));
  EXPECT_EQ(combat::fan_aim({10, 10}, {10, 18010}, 0, 0, Team::Red), (Vec2{18, 18}));
  // A positive angle turns from +y towards -x, so 90 degrees on a line straight up ends at
  // (-18000, 0).
  const Vec2 q = combat::fan_aim({0, 0}, {0, 18000}, 18000, 90, Team::Blue);
  EXPECT_EQ(q, (Vec2{-18000, 0}));
}

TEST(OwnDamage, BuffPercents) {
  Field f;
  std::vector<BuffDef> buffs(3);
  buffs[0].damage_pct = 135;
  buffs[0].char_crown_pct = 40;
  buffs[1].damage_pct = 150;
  buffs[1].char_crown_pct = 25;
  buffs[2].damage_pct = -1;
  std::array<BuffSlot, 4> slots{};
  EXPECT_EQ(combat::own_damage(slots, buffs, 200), 200);
  EXPECT_FALSE(combat::own_crown_pct(slots, buffs));
  slots[0].id = 1;
  slots[2].id = 2;
  // Of 135 and 150 the larger percent counts alone: 200 becomes 300, where multiplying both would
  // give 405.
  EXPECT_EQ(combat::own_damage(slots, buffs, 200), 300);
  EXPECT_EQ(combat::own_crown_pct(slots, buffs), 25);
  slots[3].id = 3;
  // A percent of -1 wipes the damage out, even next to the 150 % buff.
  EXPECT_EQ(combat::own_damage(slots, buffs, 200), 0);
  // Only three buffs exist, so id 9 points past the table and the lookup throws instead of
  // skipping the slot.
  slots[1].id = 9;
  EXPECT_THROW(combat::own_damage(slots, buffs, 200), Fault);
}

TEST(Fire, ShotKindsByRow) {
  struct Case {
    const char* name;
    std::function<void(CardDef&)> edit;
    std::function<void(const Projectile&)> check;
  };
  const Case cases[] = {
      {"custom first shot replaces the plain one",
       [](CardDef& r) {
         r.custom_first_projectile = card::CustomShotDef{300, 70, 5000, false, true, 40};
       },
       [](const Projectile& p) {
         EXPECT_EQ(p.damage, 70);
         EXPECT_EQ(p.crown_pct, 40);
         EXPECT_EQ(p.splash, 5000);
         EXPECT_FALSE(p.hits_air);
       }},
      {"a spark row fires a carrier without bonus of its own",
       [](CardDef& r) { r.spark = card::SparkDef{3, 500, 45, 100, 0, 0, true, true, true}; },
       [](const Projectile& p) {
         // A failed assertion returns from this lambda only, which is enough to keep the reads of
         // the carrier below from running without one.
         ASSERT_TRUE(p.carrier);
         EXPECT_EQ(p.carrier->damage, 45);
         EXPECT_FALSE(p.fixed);
       }},
      {"a non-homing splash shot keeps its aim",
       [](CardDef& r) {
         r.projectile_homing = false;
         // The radius is what makes this shot fixed: the next case switches homing off without
         // one, and its shot still follows the target.
         r.projectile->radius = 9000;
       },
       [](const Projectile& p) {
         EXPECT_TRUE(p.fixed);
         EXPECT_EQ(p.splash, 9000);
       }},
      {"a non-homing single-target shot follows its target",
       [](CardDef& r) { r.projectile_homing = false; },
       [](const Projectile& p) { EXPECT_FALSE(p.fixed); }},
      {"a chaining row starts its hop list with the target",
       [](CardDef& r) { r.chain_hit = card::ChainHitDef{4, 36000}; },
       [](const Projectile& p) {
         ASSERT_TRUE(p.chain);
         // The row allows 4 strikes and the target uses up the first, so 3 are left. Listing the
         // target as already hit goes with that count.
         EXPECT_EQ(p.chain->left, 3);
         EXPECT_EQ(p.chain->hit, std::vector<EntityId>{p.target});
       }},
  };
  for (const Case& c : cases) {
    Fire f;
    c.edit(f.db->row_mut(f.ranged));
    const std::uint32_t a = f.put(Team::Blue, Field::at(), f.ranged);
    const std::uint32_t t = f.put(Team::Red, Field::at(0, 54000), f.melee);
    f.fire(a, t);
    ASSERT_EQ(f.s.projectiles.size(), 1u) << c.name;
    SCOPED_TRACE(c.name);
    c.check(f.s.projectiles[0]);
  }
}

TEST(Fire, EnchantCrownBonusFromTheAttackersPercent) {
  Start st;
  st.calib.enchant_crown_bonus = EnchantCrownBonus::AddedWithAttackerPercent;
  Fire f(st);
  CardDef en = base_row("Enchanter", CardKind::Troop, 3);
  en.enchant = card::EnchantDef{};
  en.enchant->period = 1;
  en.enchant->added = 50;
  // A value far too large to miss: the expected 53 shows that this law works from `added` and
  // leaves `added_crown` aside.
  en.enchant->added_crown = 999;
  const std::uint16_t er = f.db->push(en).value();
  const std::uint32_t a = f.put(Team::Blue, Field::at(), f.melee);
  const auto tower = *f.s.towers[team_index(Team::Red)][1];
  f.s.ents.pos[a] = f.s.ents.pos[tower.index].sub({0, 30000});
  f.s.ents.enchant[a] = EnchantSlot{tower, er, 1, 1, -1};
  f.fire(a, tower.index);
  // 35 % of 100 plus 35 % of the bonus 50, each rounded up.
  EXPECT_EQ(f.hits(), (std::vector<std::pair<std::uint32_t, std::int32_t>>{{tower.index, 53}}));
}

}  // namespace

}  // namespace fire_test
