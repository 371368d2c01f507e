/*
 * Fires hero abilities directly through fire_ability, without running the tick's phases, and
 * inspects what that one call leaves in the battle state. Some effects are complete at once, such
 * as buffs, levels, shields, areas and queued spawns. Others only record a run, stamped with the
 * current tick, in a list of their kind. Expected values are mostly computed from the card rows,
 * so the tests follow the card data. Where a test has to tell two firings apart, it advances
 * s.tick by hand between them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "hero_support.hpp"
#include "state/phases/fire.hpp"

namespace fire_ability_test {

namespace {

using namespace hero_test;
using card::AbilityEffect;

Heroes plain() { return Heroes({"Knight", "Archer", "Giant", "Goblins"}, {0, 0, 0, 0}); }

// Gives the row's effect by reference, so that tests compare against the card's own values. The
// row must have an ability, since the optional is read without a check.
template <class K>
const K& kind_of(BattleState& s, std::uint16_t row) {
  const auto* k = s.row(row).ability->effect.get_if<K>();
  if (k == nullptr) ADD_FAILURE() << s.row(row).name << " has another ability kind";
  return *k;
}

// A slot stores the buff's row plus one, hence the shifted comparison. The first match is
// returned, so a null result means that no slot of the unit holds the buff.
const BuffSlot* slot_with(const BattleState& s, EntityId id, std::uint16_t buff) {
  for (const BuffSlot& b : s.ents.buffs_of(id.index))
    if (b.id == buff + 1) return &b;
  return nullptr;
}

// The multiplier is a percentage: callers multiply first and divide by 100 last, so that the
// rounding agrees with the game's integers. The level must exist for the row's rarity.
std::int32_t mult(BattleState& s, std::uint16_t row, std::int32_t level) {
  return s.cards().level_multiplier(row, level).value();
}

// ---- instant effects ----

TEST(InstantEffects, SelfBuffLandsTheBuffOnTheHero) {
  Heroes h = plain();
  BattleState& s = h.s();
  const EntityId m = h.put("ArcherMatriarch", Team::Blue, blue_spot());
  const auto& k = kind_of<AbilityEffect::SelfBuff>(s, h.row("ArcherMatriarch"));
  s.fire_ability(m);
  const BuffSlot* b = slot_with(s, m, k.buff.buff);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->ms, k.buff.time_ms);
}

TEST(InstantEffects, LevelUpRaisesByTheStackEntryHealsAndKeepsTheShare) {
  Heroes h = plain();
  BattleState& s = h.s();
  const std::uint16_t r = h.row("MiniIronclad_hero");
  const EntityId hero = h.put("MiniIronclad_hero", Team::Blue, blue_spot());
  const auto& k = kind_of<AbilityEffect::LevelUp>(s, r);
  ASSERT_EQ(k.levels.at(0), 1);
  ASSERT_EQ(k.heal_missing_pct, 30);
  const std::uint32_t i = hero.index;
  // With no stacks the first table entry applies, which is 1, so the first firing must end at old
  // + 1.
  const std::int32_t old = s.ents.level[i];
  ASSERT_EQ(s.quests.at(0).id, hero);  // created with the hero, no stacks yet
  s.ents.max_hp[i] = 1000;
  s.ents.hp[i] = 400;
  s.fire_ability(hero);
  EXPECT_EQ(s.ents.level[i], old + 1);
  const std::int32_t max1 = s.row(r).hitpoints * mult(s, r, old + 1) / 100;
  EXPECT_EQ(s.ents.max_hp[i], max1);
  EXPECT_EQ(s.ents.damage[i], s.row(r).damage * mult(s, r, old + 1) / 100);
  // 400 + 30% of the 600 missing = 580 of 1000, kept as a share of the new maximum.
  EXPECT_EQ(s.ents.hp[i], std::min<std::int64_t>(max1, std::int64_t{580} * max1 / 1000));
  // Stacks past the table take its last entry, held at the rarity's top level.
  s.quests[0].stack = 40;
  // The top level is found by probing: the loop climbs until the card table has no multiplier for
  // the next level.
  std::int32_t top = s.ents.level[i];
  while (s.cards().level_multiplier(r, top + 1).ok()) ++top;
  s.fire_ability(hero);
  // The entry is added to the level reached by the first firing, not to the starting level, and
  // the sum is cut off at the top.
  EXPECT_EQ(s.ents.level[i], std::min(old + 1 + k.levels.back(), top));
  // At the top nothing changes, not even the hitpoints.
  s.ents.level[i] = top;
  s.ents.hp[i] = 77;
  const std::int32_t max_top = s.ents.max_hp[i];
  s.fire_ability(hero);
  EXPECT_EQ(s.ents.level[i], top);
  EXPECT_EQ(s.ents.hp[i], 77);
  EXPECT_EQ(s.ents.max_hp[i], max_top);
}

TEST(InstantEffects, TheTauntGroupBuffsShieldsAndOpensOneTauntArea) {
  Heroes h = plain();
  BattleState& s = h.s();
  const std::uint16_t r = h.row("Knight_hero");
  const EntityId hero = h.put("Knight_hero", Team::Blue, blue_spot());
  const auto& k = kind_of<AbilityEffect::ActionGroup>(s, r);
  s.fire_ability(hero);
  bool shielded = false;
  // Walks the card's own steps and checks those of the two kinds handled here. Steps of another
  // kind pass through unchecked; the taunt area is tested after the loop.
  for (const card::AbilityStep& step : k.steps) {
    if (const auto* own = step.action.get_if<card::AbilityAction::OwnBuff>()) {
      const BuffSlot* b = slot_with(s, hero, own->apply.buff);
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(b->ms, own->apply.time_ms);
    } else if (const auto* sh = step.action.get_if<card::AbilityAction::SetShield>()) {
      shielded = true;
      // The row's 300 shield hitpoints at level 11 (256 %), all of them given: 768.
      ASSERT_EQ(s.ents.level[hero.index], 11);
      ASSERT_EQ(sh->pct, 100);
      EXPECT_EQ(s.ents.shield[hero.index], 768);
    }
  }
  // Without this flag the shield check would pass unnoticed on a card that has no shield step.
  EXPECT_TRUE(shielded);
  ASSERT_EQ(s.taunts.areas.size(), 1u);
  EXPECT_EQ(s.taunts.areas[0], (TauntRun{hero, s.tick, {}}));
  ++s.tick;
  // A second firing on a later tick must renew the hero's area instead of adding one: the count
  // stays at 1 and only its tick moves.
  s.fire_ability(hero);
  ASSERT_EQ(s.taunts.areas.size(), 1u);
  EXPECT_EQ(s.taunts.areas[0].made, s.tick);
}

TEST(InstantEffects, TheFormGroupLandsItsBuffAndLeavesTheFormForLater) {
  Heroes h = plain();
  BattleState& s = h.s();
  const std::uint16_t r = h.row("Berserker_hero");
  const EntityId hero = h.put("Berserker_hero", Team::Blue, blue_spot());
  const auto& k = kind_of<AbilityEffect::ActionGroup>(s, r);
  s.fire_ability(hero);
  // The hero still has its own row right after firing; only the group's buff has landed by then.
  EXPECT_EQ(s.ents.card[hero.index], r);
  const auto* own = k.steps.at(0).action.get_if<card::AbilityAction::OwnBuff>();
  ASSERT_NE(own, nullptr);
  ASSERT_NE(slot_with(s, hero, own->apply.buff), nullptr);
}

TEST(InstantEffects, AreasAreCreatedInTheOrderOfTheirStartList) {
  Heroes h = plain();
  BattleState& s = h.s();
  const std::uint16_t r = h.row("Knight_hero");
  const EntityId hero = h.put("Knight_hero", Team::Blue, blue_spot());
  // The test edits a copy of the card table. Since s.config.cards then shares that copy, later
  // edits through db reach the battle without another assignment.
  auto db = std::make_shared<card::CardDb>(*s.config.cards);
  AbilityEffect::Areas areas;
  for (const std::int32_t life : {1000, 2000, 3000}) {
    card::AttachedArea a;
    a.hit.radius = 9000;
    a.life_ms = life;
    a.hit_speed_ms = 500;
    a.first_ms = life / 10;
    areas.areas.push_back(a);
  }
  // The start list holds indices into areas, so area 1 is never named and must not appear.
  areas.start = {2, 0};
  db->rows[r].ability->effect = areas;
  s.config.cards = db;
  // Emptied so that the size below counts this firing alone.
  s.spells.clear();
  s.fire_ability(hero);
  ASSERT_EQ(s.spells.size(), 2u);
  // Area 2 first, then area 0; each gets one tick more of life and of wait, as the firing tick's
  // own spell step takes one off.
  const std::pair<std::uint8_t, std::int32_t> want[] = {{2, 3000}, {0, 1000}};
  for (std::size_t k = 0; k < 2; ++k) {
    const auto* at = std::get_if<motion::Attached>(&s.spells[k].motion);
    ASSERT_NE(at, nullptr);
    // The part is the area's index in the ability, not its place in the start list: the first
    // spell carries 2, the second 0.
    EXPECT_EQ(at->part, want[k].first);
    EXPECT_EQ(at->parent, hero);
    EXPECT_EQ(at->pos, blue_spot());
    // For area 2 this is 3000 + 50 = 3050, for area 0 it is 1000 + 50 = 1050.
    EXPECT_EQ(at->life_ms, want[k].second + 50);
    // The first wait equals first_ms, which was set to a tenth of the life: 300 for area 2 and 100
    // for area 0.
    EXPECT_EQ(at->next_ms, want[k].second / 10);
    EXPECT_EQ(s.spells[k].team, Team::Blue);
  }
  // An empty start list creates nothing.
  db->rows[r].ability->effect.get_if<AbilityEffect::Areas>()->start.clear();
  s.spells.clear();
  s.fire_ability(hero);
  EXPECT_TRUE(s.spells.empty());
}

TEST(InstantEffects, SpawnAheadQueuesTheTurretAtTheBuildingPoint) {
  Heroes h = plain();
  BattleState& s = h.s();
  const std::uint16_t r = h.row("Fusilier_hero");
  const EntityId hero = h.put("Fusilier_hero", Team::Red, red_spot());
  const auto& k = kind_of<AbilityEffect::SpawnAhead>(s, r);
  ASSERT_TRUE(k.validate_as_building);
  s.spawn_queue.clear();
  s.fire_ability(hero);
  ASSERT_EQ(s.spawn_queue.size(), 1u);
  const PendingSpawn& p = s.spawn_queue[0];
  const Vec2 at = s.ents.pos[hero.index];
  // The expected point comes from the same helper, so this proves that the hero's side, position
  // and card offsets are used, not that the helper's geometry is right.
  EXPECT_EQ(p.pos,
            s.ability_building_point(Team::Red, at.x, at.y, k.relative_x, k.relative_y, k.unit));
  EXPECT_EQ(p.team, Team::Red);
  EXPECT_EQ(p.card, k.unit);
  EXPECT_EQ(p.level, s.ents.level[hero.index]);
  EXPECT_EQ(p.source, card::NO_ROW);
  EXPECT_TRUE(p.acquire_delay);
  EXPECT_TRUE(p.action_made);
  // Left unset, so the turret takes its own deploy time instead of appearing ready.
  EXPECT_FALSE(p.deploy_ms.has_value());
}

// ---- runs started at firing ----

TEST(FireAbility, ADashChainWithoutAnEnemyWaitsInSeekAndRestartsOnASecondFiring) {
  Heroes h = plain();
  BattleState& s = h.s();
  const EntityId other = h.put("GildedKnight", Team::Blue, red_spot());
  const EntityId hero = h.put("GildedKnight", Team::Blue, blue_spot());
  const auto& k = kind_of<AbilityEffect::DashChain>(s, h.row("GildedKnight"));
  // Both knights are Blue, so neither chain has anyone to seek. The other knight fires first to
  // put a foreign run at the front of the list.
  s.fire_ability(other);
  s.fire_ability(hero);
  // Marks the hero's run as used. If the second firing kept the old run, this entry would still be
  // in its hit list.
  s.chains.back().hit.push_back(other);
  ++s.tick;
  s.fire_ability(hero);
  // Two runs after three firings: the hero's old run was replaced, and the other knight's run
  // stayed where it was.
  ASSERT_EQ(s.chains.size(), 2u);
  EXPECT_EQ(s.chains[0].id, other);
  EXPECT_EQ(s.chains[1],
            (ChainRun{hero, ChainPhase::Seek, s.tick, std::nullopt, {}, k.count, std::nullopt}));
  EXPECT_FALSE(s.ents.target[hero.index].has_value());
}

TEST(FireAbility, ThrowsAndGuardsAppendWithoutReplacing) {
  Heroes h = plain();
  BattleState& s = h.s();
  const EntityId balloon = h.put("Balloon_hero", Team::Blue, blue_spot());
  const EntityId prince = h.put("YoungPrince", Team::Blue, red_spot());
  s.fire_ability(balloon);
  s.fire_ability(balloon);
  s.fire_ability(prince);
  s.fire_ability(prince);
  // Unlike the runs that are kept one per hero, two firings by the same unit leave two entries
  // here, and the same holds for the guards below.
  ASSERT_EQ(s.throws.size(), 2u);
  const Vec2 at = s.ents.pos[balloon.index];
  EXPECT_EQ(s.throws[0],
            (ThrowRun{balloon, Team::Blue, h.row("Balloon_hero"), s.ents.level[balloon.index],
                      s.tick + 1, std::nullopt, 0, false, at, at, Vec2{}, 0}));
  ASSERT_EQ(s.warps.guards.size(), 2u);
  EXPECT_EQ(s.warps.guards[1].from, s.ents.pos[prince.index]);
  const auto& g = kind_of<AbilityEffect::Guard>(s, h.row("YoungPrince"));
  EXPECT_NE(slot_with(s, prince, g.def.hold.buff), nullptr);
}

TEST(FireAbility, OnePerHeroRunsAreReplacedAtTheEnd) {
  struct Case {
    const char* row;
    std::function<std::size_t(BattleState&)> count;
  };
  const Case cases[] = {
      {"Valkyrie_hero", [](BattleState& s) { return s.spins.size(); }},
      {"Giant_hero", [](BattleState& s) { return s.slaps.runs.size(); }},
      {"ChiefBandit", [](BattleState& s) { return s.warps.magic.size(); }},
      {"BarbLog_hero", [](BattleState& s) { return s.warps.rerolls.size(); }},
      {"SturdyMiner", [](BattleState& s) { return s.warps.lanes.size(); }},
      {"Wizard_hero", [](BattleState& s) { return s.lifts.size(); }},
      {"BoneMonarch", [](BattleState& s) { return s.warps.soul_runs.size(); }},
      {"Monk", [](BattleState& s) { return s.deflects.size(); }},
  };
  // A fresh battle per row, so the counts start without runs from the case before.
  for (const Case& c : cases) {
    Heroes h = plain();
    BattleState& s = h.s();
    const EntityId first = h.put(c.row, Team::Red, red_spot());
    const EntityId hero = h.put(c.row, Team::Blue, blue_spot());
    // The order hero, first, hero tells the rules apart. One run per hero leaves 2, plain
    // appending would leave 3, and a single run shared by the whole battle would leave 1.
    s.fire_ability(hero);
    s.fire_ability(first);
    s.fire_ability(hero);
    EXPECT_EQ(c.count(s), 2u) << c.row;
  }
}

TEST(FireAbility, TheRunsOfTheOtherKindsCarryTheFiringValues) {
  Heroes h = plain();
  BattleState& s = h.s();
  const EntityId valk = h.put("Valkyrie_hero", Team::Blue, blue_spot());
  s.fire_ability(valk);
  // The tick does not move in this test, so s.tick is the firing tick for each hero below, and
  // back() is the run that was just added.
  EXPECT_EQ(s.spins.back(),
            (SpinRun{valk, s.tick, false, std::nullopt, false, std::nullopt, {}, 0, 0}));
  const EntityId giant = h.put("Giant_hero", Team::Blue, blue_spot());
  s.fire_ability(giant);
  EXPECT_EQ(s.slaps.runs.back(), (SlapRun{giant, 0, std::nullopt, s.tick, 0, {}}));
  const EntityId bandit = h.put("ChiefBandit", Team::Red, red_spot());
  s.fire_ability(bandit);
  EXPECT_EQ(s.warps.magic.back(), (MagicRun{bandit, Team::Red, h.row("ChiefBandit"), s.tick}));
  const auto& wb = kind_of<AbilityEffect::WarpBack>(s, h.row("ChiefBandit"));
  EXPECT_NE(slot_with(s, bandit, wb.def.buff.buff), nullptr);
  const EntityId wiz = h.put("Wizard_hero", Team::Blue, blue_spot());
  s.fire_ability(wiz);
  // The hero is airborne as soon as the call returns, without waiting for a later pass over the
  // lift's run.
  EXPECT_TRUE(s.ents.flying[wiz.index]);
  EXPECT_EQ(s.lifts.back(), (LiftRun{wiz, s.tick, h.row("Wizard_hero")}));
  const EntityId log = h.put("BarbLog_hero", Team::Blue, blue_spot());
  s.fire_ability(log);
  EXPECT_EQ(s.warps.rerolls.back(),
            (RerollRun{log, h.row("BarbLog_hero"), s.ents.level[log.index], s.tick, std::nullopt}));
}

TEST(FireAbility, SoulSummonSpendsTheCollectedSoulsUpToTheLimit) {
  Heroes h = plain();
  BattleState& s = h.s();
  const EntityId king = h.put("BoneMonarch", Team::Blue, blue_spot());
  const auto& k = kind_of<AbilityEffect::SoulSummon>(s, h.row("BoneMonarch"));
  // Three collected souls are entered by hand. Firing adds them to the card's base count, cuts the
  // sum at the limit and removes the entry, so the same souls cannot be spent twice.
  s.warps.souls.push_back(SoulKing{king, 3});
  s.fire_ability(king);
  EXPECT_TRUE(s.warps.souls.empty());
  ASSERT_EQ(s.warps.soul_runs.size(), 1u);
  EXPECT_EQ(s.warps.soul_runs[0].count, std::min(k.def.base + 3, k.def.limit));
  EXPECT_EQ(s.warps.soul_runs[0].at, s.ents.pos[king.index]);
  // Far more souls than a limit would allow, so the cap has to decide the count.
  s.warps.souls.push_back(SoulKing{king, 100000});
  s.fire_ability(king);
  EXPECT_EQ(s.warps.soul_runs.back().count, k.def.limit);
}

TEST(FireAbility, ALaneSwitchDropsItsBombWhereTheHeroStands) {
  Heroes h = plain();
  BattleState& s = h.s();
  const EntityId miner = h.put("SturdyMiner", Team::Red, red_spot());
  const auto& k = kind_of<AbilityEffect::LaneSwitch>(s, h.row("SturdyMiner"));
  // Only the growth is compared, so spells already present do not matter.
  const std::size_t before = s.spells.size();
  s.fire_ability(miner);
  ASSERT_EQ(s.spells.size(), before + 1);
  const Spell& b = s.spells.back();
  const Vec2 at = s.ents.pos[miner.index];
  const card::CardDef& bomb = s.row(k.def.bomb);
  EXPECT_EQ(b.card, k.def.bomb);
  EXPECT_EQ(b.team, Team::Red);
  // The damage is scaled with the level stored on the bomb itself, so this ties the two fields
  // together without fixing which level the bomb gets.
  EXPECT_EQ(b.damage, bomb.death_damage * mult(s, k.def.bomb, b.level) / 100);
  // Both points of the flight are the hero's position, so the bomb goes nowhere and only its
  // deploy time runs down.
  EXPECT_EQ(b.motion, SpellMotion(motion::Flight{at, at, Vec2{}, bomb.deploy_time_ms}));
  EXPECT_EQ(s.warps.lanes.back(), (LaneRun{miner, s.tick}));
}

TEST(FireAbility, ADeflectEndsAtLeastOneTickAfterTheFiring) {
  Heroes h = plain();
  BattleState& s = h.s();
  const EntityId monk = h.put("Monk", Team::Blue, blue_spot());
  const auto& k = kind_of<AbilityEffect::Deflect>(s, h.row("Monk"));
  s.fire_ability(monk);
  const std::uint32_t tm = static_cast<std::uint32_t>(s.calib().tick_ms);
  // The list holds pairs whose second value is the end tick. Whole ticks are counted, rounded
  // down: 1020 ms on a 50 ms tick, for example, would give 20.
  ASSERT_EQ(s.deflects.size(), 1u);
  EXPECT_EQ(s.deflects[0].second,
            s.tick + std::max<std::uint32_t>(1, static_cast<std::uint32_t>(k.active_ms) / tm));
  const BuffSlot* stay = slot_with(s, monk, k.stay);
  ASSERT_NE(stay, nullptr);
  EXPECT_EQ(stay->ms, k.active_ms);
  // Shorter than a tick still ends one tick on.
  s.config.cards = s.config.cards;
  s.deflects.clear();
  // With a tick one millisecond longer than the ability, the division gives 0. Only the lower
  // bound of 1 then keeps the end tick after the firing tick.
  s.config.calib.tick_ms = k.active_ms + 1;
  s.fire_ability(monk);
  EXPECT_EQ(s.deflects[0].second, s.tick + 1);
}

TEST(FireAbility, ASiegeHoldsForWholeTicksAndTurnsTheHero) {
  Heroes h = plain();
  BattleState& s = h.s();
  const std::uint16_t r = h.row("Bowler_hero");
  const EntityId hero = h.put("Bowler_hero", Team::Blue, blue_spot());
  const auto& k = kind_of<AbilityEffect::Siege>(s, r);
  const std::int32_t tm = s.calib().tick_ms;
  s.fire_ability(hero);
  // Dividing and multiplying again drops the part of a tick: 1030 ms on a 50 ms tick, for example,
  // becomes 1000.
  EXPECT_EQ(s.ents.stun_ms[hero.index], k.def.no_attack_ms / tm * tm);
  // The unit changes to the siege row at once, while the run checked below keeps the original row
  // r. That is the row whose ability holds the siege's data.
  EXPECT_EQ(s.ents.card[hero.index], k.def.unit);
  EXPECT_EQ(s.ents.attack_seq[hero.index], 1);
  EXPECT_EQ(s.warps.sieges.back(), (SiegeRun{hero, r, s.tick}));
}

TEST(FireAbility, ADismountPutsTheMountPointBehindTheHeroOfEitherSide) {
  // The two offsets are not mirror images of each other, so each side has its own numbers. Behind
  // means a larger y for Red and a smaller y for Blue.
  for (const auto& [team, off] :
       {std::pair{Team::Red, Vec2{1080, 2142}}, std::pair{Team::Blue, Vec2{-882, -1548}}}) {
    Heroes h = plain();
    BattleState& s = h.s();
    const std::uint16_t r = h.row("DarkPrince_hero");
    const EntityId hero =
        h.put("DarkPrince_hero", team, team == Team::Red ? red_spot() : blue_spot());
    const auto& k = kind_of<AbilityEffect::Dismount>(s, r);
    // Read before firing, because the expected mount point is measured from where the hero stood
    // at that moment.
    const Vec2 at = s.ents.pos[hero.index];
    s.fire_ability(hero);
    // The hero goes on as the walker's row, and the run remembers the mounted row r.
    EXPECT_EQ(s.ents.card[hero.index], k.def.walker);
    ASSERT_EQ(s.warps.dismounts.size(), 1u);
    EXPECT_EQ(s.warps.dismounts[0],
              (DismountRun{hero, team, r, s.tick, Vec2{at.x + off.x, at.y + off.y}, std::nullopt,
                           std::nullopt}));
  }
}

TEST(FireAbility, TheTetherTakesTheNearestBornMonsterTheLowerSlotOnATie) {
  Heroes h = plain();
  BattleState& s = h.s();
  const std::uint16_t r = h.row("GoblinColossus");
  const auto& k = kind_of<AbilityEffect::Tether>(s, r);
  const std::string monster = s.row(k.def.monster).name;
  // The births are set around the hero's tick of 200: monsters on 210 and 190 are both 10 ticks
  // away. The one from 210 is put first and so has the lower slot, which must win the tie even
  // though it is the younger.
  s.tick = 210;
  const EntityId late = h.put(monster, Team::Blue, red_spot());
  s.tick = 190;
  h.put(monster, Team::Blue, red_spot());
  s.tick = 200;
  // The hero is put as the unit named in the tether's data, so the ability is fired from that row
  // and not by way of r.
  const EntityId hero = h.put(s.row(k.def.unit).name, Team::Blue, blue_spot());
  h.put(monster, Team::Red, red_spot());  // born with the hero, but of the other side
  s.fire_ability(hero);
  ASSERT_EQ(s.warps.tethers.size(), 1u);
  EXPECT_EQ(s.warps.tethers[0],
            (TetherRun{hero, late, k.def.monster, s.ents.level[hero.index], s.tick + 19}));
}

TEST(FireAbility, ATombMonsterWakesWholeShedsItsHideAndMarksItsTomb) {
  Heroes h = plain();
  BattleState& s = h.s();
  const auto& k = kind_of<AbilityEffect::TombMonster>(s, h.row("Tombstone_hero"));
  const EntityId tomb = h.put("Knight", Team::Blue, red_spot());
  const EntityId monster = h.put(s.row(k.def.passive).name, Team::Blue, blue_spot());
  s.warps.tombs.push_back(TombRun{Team::Blue, h.row("Tombstone_hero"), tomb, monster, s.tick,
                                  std::nullopt, std::nullopt, false});
  auto buffs = s.ents.buffs_of(monster.index);
  // The hide buff is written into two slots that are not neighbours, so a removal that stops at
  // the first match would leave one behind.
  for (const std::size_t k_slot : {0u, 2u}) {
    buffs[k_slot].id = static_cast<std::uint16_t>(k.def.hide.buff + 1);
    buffs[k_slot].ms = 3000;
  }
  // Nearly dead on purpose: the full hitpoints below can then only come from the waking itself.
  s.ents.hp[monster.index] = 1;
  s.fire_ability(monster);
  const std::uint32_t i = monster.index;
  EXPECT_EQ(s.ents.card[i], k.def.active);
  // The maximum follows the active row at the monster's level, so the waking has to renew max_hp
  // along with hp.
  const std::int32_t hp =
      s.row(k.def.active).hitpoints * mult(s, k.def.active, s.ents.level[i]) / 100;
  EXPECT_EQ(s.ents.hp[i], hp);
  EXPECT_EQ(s.ents.max_hp[i], hp);
  // A null result covers both written slots, as the search runs over the whole buff list.
  EXPECT_EQ(slot_with(s, monster, k.def.hide.buff), nullptr);
  const BuffSlot* hold = slot_with(s, monster, k.def.hold.buff);
  ASSERT_NE(hold, nullptr);
  EXPECT_EQ(hold->ms, k.def.hold.time_ms);
  EXPECT_EQ(s.warps.tombs[0].pressed, s.tick);
}

TEST(FireAbility, ALiftStartsAnAttackAtOnceOnATargetInItsInstantRange) {
  for (const bool near : {true, false}) {
    Heroes h = plain();
    BattleState& s = h.s();
    const std::uint16_t r = h.row("Wizard_hero");
    const auto& k = kind_of<AbilityEffect::GroundToAir>(s, r);
    const EntityId wiz = h.put("Wizard_hero", Team::Blue, blue_spot());
    const Vec2 at = s.ents.pos[wiz.index];
    // Zero puts the foe on the wizard's own point, within any range; the other gap is 200000 past
    // the instant range.
    const std::int32_t gap = near ? 0 : k.instant_range + 200000;
    const EntityId foe = h.put("Knight", Team::Red, Vec2{at.x, at.y + gap});
    // Set by hand, since no targeting phase runs here. The target is the same in both cases, so
    // the distance alone decides.
    s.ents.target[wiz.index] = foe;
    s.fire_ability(wiz);
    const std::int32_t tm = s.calib().tick_ms;
    EXPECT_EQ(s.ents.attack_phase[wiz.index], near ? AttackPhase::Windup : AttackPhase::Idle);
    // The firing tick already counts toward the attack: a hit speed of 1400 ms on a 50 ms tick
    // would leave 1350. At least one tick remains however short the hit speed is. Out of range,
    // the timer stays at 0.
    EXPECT_EQ(s.ents.attack_ms[wiz.index], near ? std::max(s.row(r).hit_speed_ms - tm, tm) : 0);
    // The buff lands in both cases; it does not depend on the foe's distance.
    EXPECT_NE(slot_with(s, wiz, k.buff.buff), nullptr);
  }
}

TEST(FireAbility, ADecoyWarpArmsTheHerosNextShotAndAFlagMarksItsRun) {
  Heroes h = plain();
  BattleState& s = h.s();
  const EntityId archer = h.put("EliteArcher_hero", Team::Blue, blue_spot());
  s.fire_ability(archer);
  // The raised attack count is what the firing changes on the hero itself; the volley it leads to
  // is tested separately below.
  EXPECT_EQ(s.ents.attack_seq[archer.index], 1);
  EXPECT_EQ(s.warps.magic.back(),
            (MagicRun{archer, Team::Blue, h.row("EliteArcher_hero"), s.tick}));
  const EntityId flag = h.put("Goblins_hero", Team::Blue, red_spot());
  s.warps.flags.push_back(FlagRun{flag, h.row("Goblins_hero"), s.tick, std::nullopt});
  // Moved on so that the trigger tick differs from the tick on which the run was made.
  ++s.tick;
  s.fire_ability(flag);
  EXPECT_EQ(s.warps.flags.back().trigger, s.tick);
}

// The hero's own shot is a homing one; the attack its warp arms is the power volley all the same:
// the middle arrow, then a side arrow on each side, each flying straight to the arrows' range.
TEST(FireAbility, TheAttackADecoyWarpArmsIsThePowerVolley) {
  Heroes h = plain();
  BattleState& s = h.s();
  const EntityId archer = h.put("EliteArcher_hero", Team::Blue, blue_spot());
  // The knight has the same x as the archer, so the shot runs along y and the sideways shift of
  // the outer arrows shows in x alone.
  const EntityId knight = h.put("Knight", Team::Red, blue_spot() + Vec2{0, 90000});
  // Returns a copy of the projectiles, so the plain shot stays available after the next call
  // clears the list. One attack is fired per call, outside the normal attack cycle.
  const auto fire_once = [&] {
    s.projectiles.clear();
    combat::fire(s, archer.index, knight.index, knight.generation, {}, s.scratch.near);
    return s.projectiles;
  };
  // Taken before the ability as a baseline; it shows that the volley below comes from the firing
  // and not from the hero's usual attack.
  const std::vector<Projectile> plain_shot = fire_once();
  ASSERT_EQ(plain_shot.size(), 1u);
  EXPECT_FALSE(plain_shot[0].straight);
  s.fire_ability(archer);
  const std::vector<Projectile> volley = fire_once();
  ASSERT_EQ(volley.size(), 3u);
  for (const Projectile& p : volley) {
    ASSERT_TRUE(p.straight);
    EXPECT_EQ(p.firer, archer);
    EXPECT_EQ(p.crown_pct, 40);
  }
  // 180 and 90 at the hero's level.
  EXPECT_EQ(volley[0].damage, 460);
  // With a multiplier of 256 percent, 90 * 256 / 100 = 230.4 is cut to 230, just as 180 gives
  // 460.8 and then 460.
  EXPECT_EQ(volley[1].damage, 230);
  EXPECT_EQ(volley[2].damage, 230);
  // Two copies 1500 apart: half that each side of the middle arrow's line.
  EXPECT_EQ(volley[1].pos.x - volley[0].pos.x, 13500);
  // Half of 1500 is 750, and 750 * 18 = 13500 in position units. The arrow on the side of larger x
  // is made first, so the signs also fix the order.
  EXPECT_EQ(volley[2].pos.x - volley[0].pos.x, -13500);
}

TEST(FireAbility, ARowWithoutAnAbilityFiresNothing) {
  Heroes h = plain();
  BattleState& s = h.s();
  const EntityId knight = h.put("Knight", Team::Blue, blue_spot());
  // A plain row has no effect to read, so the call has to return without touching the state; the
  // spell count and the taunt areas serve as samples.
  const auto spells = s.spells.size();
  s.fire_ability(knight);
  EXPECT_EQ(s.spells.size(), spells);
  EXPECT_TRUE(s.taunts.areas.empty());
}

}  // namespace

}  // namespace fire_ability_test
