/*
 * Exercises a side's ability buttons from listing to effect. A press is checked first, then either
 * pays and schedules its ability at once or, under a command delay, waits in the command queue and
 * is checked again when it runs. The hero unit's record carries the uses, the spent mark and the
 * recharge tick that later checks read, and hero_recharge keeps these records up to date. Tests
 * move the tick by hand, so they must call run_due_commands or hero_recharge themselves.
 */
#include "state/mechanics/ability_buttons.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "hero_support.hpp"
#include "state/mechanics/warp_strikes.hpp"

namespace ability_buttons_test {

namespace {

using namespace hero_test;

// Blue: Knight and MiniIronclad as heroes (buttons 0, 1), the ChiefBandit champion (button 2).
Heroes three_buttons() {
  // A form of 2 makes the card in that deck slot a hero; the champion has its button with form 0.
  // Hero forms come before champions in the button order.
  return Heroes({"Knight", "MiniIronclad", "ChiefBandit", "Archer"}, {2, 2, 0, 0});
}

TEST(AbilityButtons, ListHeroFormsThenChampionsWithTheirHeroes) {
  Heroes h = three_buttons();
  BattleState& s = h.s();
  // Only the Knight's hero is on the field, so the second button is listed without a unit and
  // cannot be ready. A button exists because of the deck, not because of a unit.
  const EntityId knight = h.put("Knight_hero", Team::Blue, blue_spot());
  const auto rows = s.ability_buttons(Team::Blue);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].card, h.row("Knight"));
  EXPECT_EQ(rows[0].hero_card, h.row("Knight_hero"));
  EXPECT_EQ(rows[0].hero, knight);
  EXPECT_EQ(rows[0].cost, 2);
  EXPECT_TRUE(rows[0].ready);
  EXPECT_FALSE(rows[0].champion_kind);
  EXPECT_EQ(rows[1].hero_card, h.row("MiniIronclad_hero"));
  EXPECT_FALSE(rows[1].hero.has_value());
  EXPECT_FALSE(rows[1].ready);
  EXPECT_EQ(rows[2].card, h.row("ChiefBandit"));
  EXPECT_EQ(rows[2].hero_card, h.row("ChiefBandit"));
  EXPECT_TRUE(rows[2].champion_kind);
  // Red plays the same cards without hero forms: only its champion has a button.
  const auto red = s.ability_buttons(Team::Red);
  ASSERT_EQ(red.size(), 1u);
  EXPECT_EQ(red[0].card, h.row("ChiefBandit"));
}

struct ReasonCase {
  const char* name;
  std::uint64_t button;
  // Runs after a Knight hero has been put down for Blue, so hero_units.back() is that Knight
  // unless the setup adds another unit.
  std::function<void(Heroes&)> setup;
  // Empty when the press is allowed.
  std::optional<DeployErrorKind> want;
};

class PressReason : public ::testing::TestWithParam<ReasonCase> {};

// The check and the press must give the same reason, and a refused press must leave elixir, hero
// records, scheduled actions and queued commands as they were.
TEST_P(PressReason, IsRefusedWithItsReasonAndChangesNothing) {
  const ReasonCase& c = GetParam();
  Heroes h = three_buttons();
  BattleState& s = h.s();
  h.put("Knight_hero", Team::Blue, blue_spot());
  c.setup(h);
  const auto checked = s.check_ability_button(Team::Blue, c.button);
  ASSERT_EQ(checked.has_value(), c.want.has_value()) << c.name;
  // An allowed press would change the state, so these cases end after the check.
  if (!c.want) return;
  EXPECT_EQ(checked->kind, *c.want) << c.name;
  // Copies taken before the press, since the comparison below needs the old values.
  const auto mana = s.players[0].mana;
  const auto units = s.hero_units;
  const auto scheduled = s.scheduled.size();
  const auto commands = s.commands.size();
  const auto pressed = s.press_ability_button(Team::Blue, c.button);
  ASSERT_FALSE(pressed.ok()) << c.name;
  EXPECT_EQ(pressed.error().kind, *c.want) << c.name;
  EXPECT_EQ(s.players[0].mana, mana);
  EXPECT_EQ(s.hero_units, units);
  EXPECT_EQ(s.scheduled.size(), scheduled);
  EXPECT_EQ(s.commands.size(), commands);
}

const auto nothing = [](Heroes&) {};
// ASSERT_TRUE leaves only the function it stands in, so a failure here ends the setup and not the
// test that called it.
const auto press_once = [](Heroes& h) {
  ASSERT_TRUE(h.s().press_ability_button(Team::Blue, 0).ok());
};

INSTANTIATE_TEST_SUITE_P(
    Table, PressReason,
    ::testing::Values(
        ReasonCase{"ready", 0, nothing, std::nullopt},
        ReasonCase{"lockout, even on a button without hero", 1,
                   [](Heroes& h) { h.s().config.calib.deploy_lockout_ticks = 300; },
                   DeployErrorKind::TooEarly},
        ReasonCase{"decided", 0, [](Heroes& h) { h.s().outcome = Outcome{}; },
                   DeployErrorKind::GameOver},
        ReasonCase{"no unit of the hero", 1, nothing, DeployErrorKind::NoHero},
        ReasonCase{"a fourth button", 3, nothing, DeployErrorKind::NoHero},
        ReasonCase{"the hero is dead", 0,
                   [](Heroes& h) {
                     // Only the alive flag is cleared. The hero's record stays in hero_units until
                     // hero_recharge runs, so the check has to look at the unit itself.
                     const EntityId k = h.s().hero_units.back().id;
                     h.s().ents.alive[k.index] = false;
                   },
                   DeployErrorKind::NoHero},
        ReasonCase{"the newer hero died, the older lives on superseded", 0,
                   [](Heroes& h) {
                     // The button follows the newest unit of the hero. When that one dies the
                     // button does not fall back to the older Knight, although it is still alive.
                     const EntityId newer = h.put("Knight_hero", Team::Blue, red_spot());
                     h.s().ents.alive[newer.index] = false;
                   },
                   DeployErrorKind::NoHero},
        ReasonCase{"a press of the same button waits", 0,
                   [](Heroes& h) {
                     // Queued at tick 199, due at 202, at a cost of 2: the waiting command alone
                     // blocks a second press of button 0.
                     h.s().commands.push_back(
                         PendingCommand{Team::Blue, 199, 202, 2, CommandKind::ability(0)});
                   },
                   DeployErrorKind::CardPending},
        ReasonCase{"out of elixir", 0, [](Heroes& h) { h.s().players[0].mana = 0; },
                   DeployErrorKind::NotEnoughElixir},
        ReasonCase{"a waiting deploy holds the elixir", 0,
                   [](Heroes& h) {
                     // Four elixir would cover the cost of 2, but the waiting deploy has a claim
                     // on 3 of them, which leaves 1.
                     h.s().players[0].mana = 4 * h.s().mana_unit;
                     h.s().commands.push_back(PendingCommand{
                         Team::Blue, 199, 202, 3, CommandKind::deploy(h.row("Archer"), Vec2{})});
                   },
                   DeployErrorKind::NotEnoughElixir},
        ReasonCase{"one use per unit", 0, press_once, DeployErrorKind::AbilitySpent},
        ReasonCase{"a warp back charge still to come", 2,
                   [](Heroes& h) {
                     // The first press takes one of several charges, so the refusal is that the
                     // ability is not ready yet, not that it is spent.
                     h.put("ChiefBandit", Team::Blue, red_spot());
                     ASSERT_TRUE(h.s().press_ability_button(Team::Blue, 2).ok());
                   },
                   DeployErrorKind::AbilityNotReady},
        ReasonCase{"a stunned hero may still press", 0,
                   [](Heroes& h) { h.s().ents.stun_ms[h.s().hero_units.back().id.index] = 500; },
                   std::nullopt}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(AbilityButtons, NotEnoughElixirReportsWholeElixirHeldAndNeeded) {
  Heroes h = three_buttons();
  BattleState& s = h.s();
  h.put("Knight_hero", Team::Blue, blue_spot());
  // One and a half elixir is reported as 1 held: the error rounds down to whole elixir.
  s.players[0].mana = s.mana_unit + s.mana_unit / 2;
  const auto e = s.check_ability_button(Team::Blue, 0);
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->have, 1);
  EXPECT_EQ(e->need, 2);
}

TEST(AbilityButtons, AnImmediatePressPaysMarksAndSchedules) {
  Heroes h = three_buttons();
  BattleState& s = h.s();
  const EntityId knight = h.put("Knight_hero", Team::Blue, blue_spot());
  const EntityId iron = h.put("MiniIronclad_hero", Team::Blue, red_spot());
  // Taken after both heroes are down, so that the difference below is the price of the press
  // alone.
  const auto before = s.players[0].mana;
  const auto r = s.press_ability_button(Team::Blue, 0);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value(), knight);
  EXPECT_EQ(s.players[0].mana, before - 2 * s.mana_unit);
  ASSERT_EQ(s.scheduled.size(), 1u);
  // An action group fires a tick after its trigger; a level-up on its trigger.
  EXPECT_EQ(s.scheduled[0].ms, s.calib().tick_ms);
  EXPECT_EQ(std::get<action::Ability>(s.scheduled[0].action),
            (action::Ability{knight, Team::Blue, 2, false, false}));
  // The second press appends its own entry with no delay, and it stops the hero's quest at the
  // press itself, before the scheduled action has run.
  ASSERT_TRUE(s.press_ability_button(Team::Blue, 1).ok());
  EXPECT_EQ(s.scheduled[1].ms, 0);
  EXPECT_TRUE(s.quests.at(0).stopped);
  EXPECT_EQ(s.quests.at(0).id, iron);
  const auto rows = s.ability_buttons(Team::Blue);
  EXPECT_TRUE(rows[0].spent);
  EXPECT_FALSE(rows[0].ready);
}

TEST(AbilityButtons, ADelayedPressWaitsInTheQueueAndPaysWhenItRuns) {
  Heroes h = three_buttons();
  BattleState& s = h.s();
  // Blue's commands wait three ticks, Red's none.
  s.config.command_delay_ticks = {3, 0};
  const EntityId knight = h.put("Knight_hero", Team::Blue, blue_spot());
  const auto before = s.players[0].mana;
  s.tick = 10;
  // With no lockout a press as early as tick 10 cannot be refused as too early.
  s.config.calib.deploy_lockout_ticks = 0;
  const auto r = s.press_ability_button(Team::Blue, 0);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value(), knight);
  ASSERT_EQ(s.commands.size(), 1u);
  // Pressed at tick 10, due at 10 + 3 = 13, with the cost of 2 recorded. Nothing is paid or
  // scheduled yet, but the same button already answers CardPending.
  EXPECT_EQ(s.commands[0], (PendingCommand{Team::Blue, 10, 13, 2, CommandKind::ability(0)}));
  EXPECT_EQ(s.players[0].mana, before);
  EXPECT_TRUE(s.scheduled.empty());
  EXPECT_EQ(s.check_ability_button(Team::Blue, 0)->kind, DeployErrorKind::CardPending);
  s.tick = 13;
  // The due command goes through the queue's own path: it reports success in commands_run, and
  // only now are the 2 elixir taken and the ability scheduled.
  s.run_due_commands();
  ASSERT_EQ(s.commands_run.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<CommandReport>(s.commands_run[0].result));
  EXPECT_EQ(s.players[0].mana, before - 2 * s.mana_unit);
  EXPECT_EQ(s.scheduled.size(), 1u);
}

TEST(AbilityButtons, ADelayedPressWhoseHeroDiedIsRefusedWhenItRuns) {
  Heroes h = three_buttons();
  BattleState& s = h.s();
  s.config.command_delay_ticks = {3, 0};
  const EntityId knight = h.put("Knight_hero", Team::Blue, blue_spot());
  const auto before = s.players[0].mana;
  ASSERT_TRUE(s.press_ability_button(Team::Blue, 0).ok());
  // The hero dies between the press and its due tick. The press was accepted, so the refusal has
  // to come from the second check, and as nothing had been paid there is nothing to give back.
  s.ents.alive[knight.index] = false;
  s.tick += 3;
  s.run_due_commands();
  ASSERT_EQ(s.commands_run.size(), 1u);
  EXPECT_EQ(std::get<DeployError>(s.commands_run[0].result).kind, DeployErrorKind::NoHero);
  EXPECT_EQ(s.players[0].mana, before);
  EXPECT_TRUE(s.scheduled.empty());
}

// Each press marks only its own hero and adds its own scheduled entry, so one does not block or
// replace the other in the same tick.
TEST(AbilityButtons, TwoHeroesPressedInOneTickScheduleTwoAbilities) {
  Heroes h({"Knight", "MiniIronclad", "Archer", "Giant"}, {2, 2, 0, 0});
  BattleState& s = h.s();
  h.put("Knight_hero", Team::Blue, blue_spot());
  h.put("MiniIronclad_hero", Team::Blue, red_spot());
  ASSERT_TRUE(s.press_ability_button(Team::Blue, 0).ok());
  ASSERT_TRUE(s.press_ability_button(Team::Blue, 1).ok());
  EXPECT_EQ(s.scheduled.size(), 2u);
  EXPECT_EQ(s.players[0].mana, 6 * s.mana_unit);
}

TEST(AbilityButtons, WarpBackUsesItsChargesThenIsSpent) {
  Heroes h({"ChiefBandit", "Archer", "Giant", "Knight"}, {0, 0, 0, 0});
  BattleState& s = h.s();
  const EntityId bandit = h.put("ChiefBandit", Team::Blue, blue_spot());
  const auto* back =
      s.row(h.row("ChiefBandit")).ability->effect.get_if<card::AbilityEffect::WarpBack>();
  ASSERT_NE(back, nullptr);
  // With a single charge the first press would also be the last, and the state between two charges
  // could not be seen.
  ASSERT_GE(back->def.charges, 2);
  ASSERT_TRUE(s.press_ability_button(Team::Blue, 0).ok());
  EXPECT_EQ(s.hero_units.back().uses, 1);
  // Between charges the button refuses with AbilityNotReady and its row does not show it as spent,
  // though the unit's own record is marked spent until the recharge.
  EXPECT_EQ(s.check_ability_button(Team::Blue, 0)->kind, DeployErrorKind::AbilityNotReady);
  EXPECT_FALSE(s.ability_buttons(Team::Blue)[0].spent);
  s.start_ability(bandit);
  // The recharge is counted from the start of the ability, not from the press, in whole ticks: a
  // cooldown of 1000 ms at 50 ms a tick would be 20 ticks.
  const std::uint32_t due = s.tick + back->def.cooldown_ms / s.calib().tick_ms;
  EXPECT_EQ(s.hero_units.back().recharge_at, due);
  EXPECT_EQ(s.ability_buttons(Team::Blue)[0].cooldown_ticks, due - s.tick);
  s.tick = due;
  // Reaching the due tick is enough: the mark is lifted and recharge_at goes back to 0, which
  // stands for no recharge waiting.
  s.hero_recharge();
  EXPECT_FALSE(s.hero_units.back().spent);
  EXPECT_EQ(s.hero_units.back().recharge_at, 0u);
  for (std::uint8_t k = 1; k < back->def.charges; ++k)
    ASSERT_TRUE(s.press_ability_button(Team::Blue, 0).ok());
  // Once the last charge is used the reason changes from AbilityNotReady to AbilitySpent, and the
  // row shows it.
  EXPECT_EQ(s.check_ability_button(Team::Blue, 0)->kind, DeployErrorKind::AbilitySpent);
  EXPECT_TRUE(s.ability_buttons(Team::Blue)[0].spent);
}

TEST(AbilityButtons, ADashChainThatPressedIsNotReadyRatherThanSpent) {
  Heroes h({"GildedKnight", "Archer", "Giant", "Knight"}, {0, 0, 0, 0});
  BattleState& s = h.s();
  h.put("GildedKnight", Team::Blue, blue_spot());
  ASSERT_TRUE(s.press_ability_button(Team::Blue, 0).ok());
  EXPECT_EQ(s.check_ability_button(Team::Blue, 0)->kind, DeployErrorKind::AbilityNotReady);
  EXPECT_FALSE(s.ability_buttons(Team::Blue)[0].spent);
}

TEST(AbilityButtons, AWarpIsNotReadyBeforeItsTimeNorWithoutATarget) {
  Heroes h({"MegaMinion", "Archer", "Giant", "Knight"}, {2, 0, 0, 0});
  BattleState& s = h.s();
  h.put("MegaMinion_hero", Team::Blue, blue_spot());
  EXPECT_EQ(s.check_ability_button(Team::Blue, 0)->kind, DeployErrorKind::AbilityNotReady);
  // Far past the ability's own waiting time, so that only the lack of a target can still hold the
  // button back.
  s.tick += 100000;
  // The verdict is compared with warp_pick itself, so the test holds whether or not the field
  // offers a target: there is a refusal exactly when no target is picked.
  EXPECT_EQ(s.button_verdict(Team::Blue, 0).has_value(), !warp_pick(s, s.hero_units[0].id.index));
}

TEST(AbilityButtons, ADismountedHeroStillAnswersItsButtonAsItsWalker) {
  Heroes h({"DarkPrince", "Archer", "Giant", "Knight"}, {2, 0, 0, 0});
  BattleState& s = h.s();
  const EntityId hero = h.put("DarkPrince_hero", Team::Blue, blue_spot());
  // Firing the ability changes the unit's card in place and keeps its entity id. The button must
  // therefore find its hero through the id, as a search by the hero's card would miss it.
  s.fire_ability(hero);
  ASSERT_NE(s.ents.card[hero.index], h.row("DarkPrince_hero"));
  const auto rows = s.ability_buttons(Team::Blue);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].hero, hero);
}

TEST(AbilityButtons, AnInstantCastDropsTheRouteByThePressLaw) {
  struct Case {
    const char* row;
    PressRoute law;
    bool dropped;
  };
  // Each law goes a step further. Kept drops no route, Client15535Replanned drops the Knight's but
  // not the GildedKnight's, and Client15535ReplannedWithDash drops the GildedKnight's too.
  const Case cases[] = {
      {"Knight_hero", PressRoute::Kept, false},
      {"Knight_hero", PressRoute::Client15535Replanned, true},
      {"GildedKnight", PressRoute::Client15535Replanned, false},
      {"GildedKnight", PressRoute::Client15535ReplannedWithDash, true},
      {"Balloon_hero", PressRoute::Client15535Replanned, false},  // a flyer keeps its route
  };
  for (const Case& c : cases) {
    Heroes h({"Knight", "GildedKnight", "Balloon", "Archer"}, {2, 0, 2, 0});
    BattleState& s = h.s();
    // The law is tested on casts that take no time; a row with a cast time would not belong in
    // this table.
    ASSERT_EQ(s.row(h.row(c.row)).ability->cast_ms, 0) << c.row;
    s.config.calib.press_route = c.law;
    const EntityId hero = h.put(c.row, Team::Blue, blue_spot());
    // Any point will do: the route only has to be non-empty, so that an empty one afterwards means
    // it was dropped.
    s.ents.route[hero.index] = {Vec2{1, 2}};
    s.start_ability(hero);
    EXPECT_EQ(s.ents.route[hero.index].empty(), c.dropped) << c.row;
  }
}

TEST(HeroUnits, UpkeepDropsTheDeadAndKeepsTheOrder) {
  Heroes h({"Knight", "MiniIronclad", "Archer", "Giant"}, {2, 2, 0, 0});
  BattleState& s = h.s();
  const EntityId a = h.put("Knight_hero", Team::Blue, blue_spot());
  const EntityId b = h.put("MiniIronclad_hero", Team::Blue, red_spot());
  const EntityId c = h.put("Knight_hero", Team::Red, red_spot());
  // The dead unit is the middle record, so its removal must close the gap without swapping the two
  // that stay.
  s.ents.alive[b.index] = false;
  s.hero_units[0].spent = true;
  // Due one tick from now: the first upkeep must leave the mark, and the second, with the tick
  // equal to recharge_at, must lift it.
  s.hero_units[0].recharge_at = s.tick + 1;
  s.hero_recharge();
  ASSERT_EQ(s.hero_units.size(), 2u);
  EXPECT_EQ(s.hero_units[0].id, a);
  EXPECT_EQ(s.hero_units[1].id, c);
  EXPECT_TRUE(s.hero_units[0].spent);
  ++s.tick;
  s.hero_recharge();
  EXPECT_FALSE(s.hero_units[0].spent);
  EXPECT_EQ(s.hero_units[0].recharge_at, 0u);
}

TEST(AbilityButtons, ADeflectCastHoldsTheHeroThroughItsActiveTimeAndResetsItsAttack) {
  Heroes h({"Monk", "Archer", "Giant", "Knight"}, {0, 0, 0, 0});
  BattleState& s = h.s();
  const EntityId monk = h.put("Monk", Team::Blue, blue_spot());
  const card::AbilityDef& a = *s.row(h.row("Monk")).ability;
  const auto* d = a.effect.get_if<card::AbilityEffect::Deflect>();
  ASSERT_NE(d, nullptr);
  const std::int32_t tm = s.calib().tick_ms;
  // The cast and active times are each rounded down to whole ticks before they are added, and one
  // tick is taken off. With a 50 ms tick, a cast of 120 and an active time of 430 would give 100 +
  // 400 - 50 = 450.
  const std::int32_t hold = a.cast_ms / tm * tm + d->active_ms / tm * tm - tm;
  ASSERT_GT(hold, 0);
  const std::uint32_t i = monk.index;
  // The hero is caught in mid-windup on a locked target, so that a reset attack and a kept one end
  // in different values.
  s.ents.attack_phase[i] = AttackPhase::Windup;
  s.ents.attack_ms[i] = 300;
  s.ents.target_locked[i] = true;
  s.start_ability(monk);
  EXPECT_EQ(s.ents.stun_ms[i], hold);
  EXPECT_TRUE(s.hero_units.back().casting);
  EXPECT_EQ(s.ents.attack_phase[i], a.keep_target ? AttackPhase::Windup : AttackPhase::Idle);
  EXPECT_EQ(s.ents.attack_ms[i], a.keep_target ? 300 : 0);
  // A longer stun already running is never shortened.
  s.ents.stun_ms[i] = hold + 1000;
  s.start_ability(monk);
  EXPECT_EQ(s.ents.stun_ms[i], hold + 1000);
}

}  // namespace

}  // namespace ability_buttons_test
