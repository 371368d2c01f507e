// The front door on the compiled-in tables: a battle built, reset, stepped and read as a host
// would, and the two kinds of refusal a construction can give.
#include "state/engine.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "../battle_support.hpp"
#include "../engine_support.hpp"
#include "json/json.hpp"

namespace engine_test {

namespace {

using namespace skirmosim;
using namespace skirmosim::state;

using engine_test::build_args;

BuildArgs four_cards() {
  return build_args(std::vector<std::string>{"Knight", "Archer", "Giant", "Fireball"});
}

ResetArgs both_decks() { return engine_test::same_decks(7, {0, 1, 2, 3}); }

Battle built(BuildArgs a) {
  Built b = build_battle(std::move(a));
  if (!b.battle.ok()) ADD_FAILURE() << b.battle.error();
  return std::move(b.battle).value();
}

json::Value frame_of(const Battle& b) {
  auto text = frame(b);
  if (!text.ok()) ADD_FAILURE() << text.error();
  return json::parse(*text).value();
}

TEST(Engine, ABattleOnTheCompiledInTableResetsStepsAndShowsItsDeploy) {
  Battle b = built(four_cards());
  ASSERT_TRUE(reset(b, both_decks()).ok());
  EXPECT_EQ(frame_of(b).get("entities")->size(), 6u);  // the crown towers

  ASSERT_TRUE(step(b, {}, 100).rows.ok());
  const Vec2 p = battle_test::own_half(Team::Blue);
  const std::vector<HostCommand> knight = {{0, 0, p.x, p.y}};
  const auto rows = step(b, knight, 30).rows;
  ASSERT_TRUE(rows.ok()) << rows.error();
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ((*rows)[0].reason, 0);  // OK
  EXPECT_EQ((*rows)[0].card_id, 0);
  EXPECT_EQ((*rows)[0].tick, 100u);

  json::Value f = frame_of(b);
  EXPECT_EQ(f.get("tick")->as_i64().value_or(-1), 130);
  const json::Value& ents = *f.get("entities");
  ASSERT_EQ(ents.size(), 7u);
  const json::Value& unit = *ents.at(6);
  EXPECT_EQ(unit.at(1)->as_i64().value_or(-1), 0);  // team
  EXPECT_EQ(unit.at(3)->as_i64().value_or(-1), 0);  // card id
}

TEST(Engine, TheSameSeedGivesTheSameFrame) {
  std::string first;
  for (int run = 0; run < 2; ++run) {
    Battle b = built(four_cards());
    ASSERT_TRUE(reset(b, both_decks()).ok());
    ASSERT_TRUE(step(b, {}, 600).rows.ok());
    const std::string text = frame(b).value();
    if (run == 0) first = text;
    EXPECT_EQ(text, first);
  }
}

TEST(Engine, AResetThatFailsKeepsTheBattleBefore) {
  Battle b = built(four_cards());
  ASSERT_TRUE(reset(b, both_decks()).ok());
  ASSERT_TRUE(step(b, {}, 10).rows.ok());
  ResetArgs bad = both_decks();
  bad.decks[1] = {9};
  const Status refused = reset(b, bad);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "unknown card id 9");
  EXPECT_EQ(b.state->tick, 10u);
}

TEST(Engine, RefusalsCarryTheirKindAndText) {
  struct Case {
    BuildArgs args;
    std::string text;
  };
  std::vector<Case> cases;
  cases.push_back({four_cards(), "card \"Knight\" listed twice"});
  cases.back().args.card_names->push_back("Knight");
  cases.push_back({four_cards(), "path_search \"astar\" has no engine implementation"});
  cases.back().args.path_search = "astar";
  cases.push_back(
      {four_cards(), "slot_of_k[1] must list the slots 0, 1 and 2 once each, not [0, 1, 1]"});
  cases.back().args.slot_of_k[1] = {0, 1, 1};
  for (Case& c : cases) {
    const Built b = build_battle(std::move(c.args));
    ASSERT_FALSE(b.battle.ok()) << c.text;
    EXPECT_EQ(b.battle.error(), c.text);
    EXPECT_EQ(b.failure, BuildFailure::Refused) << c.text;
  }
}

TEST(Engine, EveryObjectSharesTheCompiledInCatalogue) {
  const Battle a = built(four_cards());
  const Battle b = built(build_args(std::nullopt));
  EXPECT_EQ(a.cards.get(), b.cards.get());
  EXPECT_EQ(a.cards.get(), compiled_in_cards().value().get());
  // The shipped card values are laid over once, and every reset's battle runs on that copy.
  ASSERT_TRUE(a.overlaid.ok());
  EXPECT_EQ(a.overlaid->get(), b.overlaid->get());
  EXPECT_NE(a.overlaid->get(), a.cards.get());
  Battle c = a;
  ASSERT_TRUE(reset(c, both_decks()).ok());
  EXPECT_EQ(c.state->config.cards.get(), a.overlaid->get());
}

}  // namespace

TEST(Engine, AFaultPartWayThroughATickHaltsTheBattleUntilAResetOrALoad) {
  Battle b = built(four_cards());
  ASSERT_TRUE(reset(b, both_decks()).ok());
  ASSERT_TRUE(step(b, {}, 10).rows.ok());
  const std::string blob = save(*b.state);
  // A timer no tick can count down: the fault comes once the players' upkeep has begun.
  b.state->players[0].refill_ms = std::numeric_limits<std::int32_t>::min();
  EXPECT_THROW((void)step(b, {}, 5), Fault);
  const std::string halted =
      "the battle stopped part-way through tick 10 on an internal fault (integer overflow in a "
      "subtraction); reset or load it to go on";
  for (int again = 0; again < 2; ++again) {
    const Stepped refused = step(b, {}, 1);
    ASSERT_FALSE(refused.rows.ok());
    EXPECT_EQ(refused.rows.error(), halted);
    EXPECT_EQ(refused.failure, StepFailure::Command);
    const Status nothing = step_nothing(b);
    ASSERT_FALSE(nothing.ok());
    EXPECT_EQ(nothing.error(), halted);
  }
  ASSERT_TRUE(load(b, blob).ok());
  EXPECT_TRUE(step(b, {}, 5).rows.ok());
  b.state->players[1].refill_ms = std::numeric_limits<std::int32_t>::min();
  EXPECT_THROW((void)step(b, {}, 5), Fault);
  ASSERT_TRUE(reset(b, both_decks()).ok());
  EXPECT_TRUE(step(b, {}, 5).rows.ok());
}

}  // namespace engine_test
