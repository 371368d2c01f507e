// The front door on the compiled-in tables: a battle built, reset, stepped and read as a host
// would, and the two kinds of refusal a construction can give.
#include "state/engine.hpp"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>
#include <string_view>
#include <thread>
#include <type_traits>

#include "../battle_support.hpp"
#include "../engine_support.hpp"
#include "json/json.hpp"
#include "state/snapshot/state_hash.hpp"

// Every allocation of this executable is counted, and the one a test names fails: the count of
// allocations left before it, or -1 for none.
namespace {
std::atomic<std::int64_t> g_allocations{0};
std::atomic<std::int64_t> g_fail_after{-1};

void* allocate(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (g_fail_after.load(std::memory_order_relaxed) >= 0 &&
      g_fail_after.fetch_sub(1, std::memory_order_relaxed) == 0)
    throw std::bad_alloc();
  if (void* p = std::malloc(n != 0 ? n : 1)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return allocate(n);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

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
  const std::string before = save(*b.state);
  // Refused by its arguments, and by a scripted spawn once the battle it replaces is built.
  ResetArgs unknown = both_decks();
  unknown.decks[1] = {9};
  ResetArgs outside = both_decks();
  outside.spawns = {{0, 0, 40000, 170000, -1}, {1, 0, -5, 400000, -1}};
  for (const auto& [args, text] :
       {std::pair{unknown, "unknown card id 9"},
        std::pair{outside, "spawn Knight at (-5, 400000): OutOfArena"}}) {
    const Status refused = reset(b, args);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), text);
    EXPECT_EQ(save(*b.state), before);
  }
}

TEST(Engine, AnObjectsResetBuildsWhatAResetOnThePlainCatalogueBuilds) {
  Battle b = built(four_cards());
  ResetArgs args = both_decks();
  args.spawns = {{0, 0, 40000, 170000, -1}, {1, 2, 47000, 400000, 500}};
  ASSERT_TRUE(reset(b, args).ok());
  // The object's reset asks neither its calibration nor its overlaid catalogue again; this one
  // checks the calibration and lays the card values over the plain catalogue itself.
  ResetContext ctx;
  ctx.catalogue = b.catalogue_rows;
  ctx.cards = b.cards;
  ctx.calib = &b.calib;
  ctx.card_level = b.level;
  ctx.tower_level = b.tower_level;
  ctx.command_delay_ticks = b.command_delay_ticks;
  auto plain = reset_battle(ctx, args);
  ASSERT_TRUE(plain.ok()) << plain.error();
  EXPECT_EQ(save(*plain), save(*b.state));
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

// Every construction with overrides loads the one parsed ledger with its values laid in; what a
// construction laid, accepted or refused, must be gone from the next one's load.
TEST(Engine, OverridesLeaveNothingInTheLedgerTheNextConstructionLoads) {
  using Overrides = std::vector<std::pair<std::string, std::string>>;
  const auto with = [](Overrides o) {
    BuildArgs a = four_cards();
    a.calibration_overrides = std::move(o);
    return build_battle(std::move(a));
  };
  // The shipped overtime is 120 s: overriding it with 120 loads the shipped calibration.
  const auto shipped_again = [&] {
    const Built b = with({{"match.OVERTIME_S", "120"}});
    ASSERT_TRUE(b.battle.ok()) << b.battle.error();
    ASSERT_TRUE(b.battle->calib.ok());
    EXPECT_TRUE(*b.battle->calib == Calib::shipped());
  };
  shipped_again();
  struct Case {
    Overrides given;
    std::optional<std::int32_t> overtime;  // none: refused
  };
  const std::vector<Case> cases = {
      {{{"match.MANA_TRIPLE_AFTER_OVERTIME_S", "30"}, {"match.OVERTIME_S", "90"}}, 90},
      {{{"match.OVERTIME_S", "90"}, {"match.OVERTIME_S", "7"}}, 7},  // the later value wins
      {{{"match.OVERTIME_S", "\"long\""}}, std::nullopt},            // laid, then the load refuses
      {{{"match.OVERTIME_S", "90"}, {"match.NO_SUCH_KEY", "1"}}, std::nullopt},  // refused midway
      {{{"combat.ATTACK_CYCLE", "\"no_such_law\""}}, std::nullopt},
  };
  for (const Case& c : cases) {
    const Built b = with(c.given);
    ASSERT_EQ(b.battle.ok(), c.overtime.has_value())
        << c.given.front().first << (b.battle.ok() ? "" : ": " + b.battle.error());
    if (c.overtime) {
      EXPECT_EQ(b.battle->calib->overtime_s, *c.overtime);
    }
    shipped_again();
  }
}

// Constructions on several threads each load their own overrides and nothing of the others'.
TEST(Engine, ConstructionsOnSeveralThreadsLoadTheirOwnOverrides) {
  std::vector<std::thread> threads;
  std::array<int, 4> wrong{};
  for (std::size_t t = 0; t < wrong.size(); ++t)
    threads.emplace_back([t, &wrong] {
      for (int n = 0; n < 25; ++n) {
        BuildArgs a = four_cards();
        const std::int32_t overtime = 10 + static_cast<std::int32_t>(t);
        a.calibration_overrides = {{"match.OVERTIME_S", std::to_string(overtime)}};
        const Built b = build_battle(std::move(a));
        if (!b.battle.ok() || b.battle->calib->overtime_s != overtime) ++wrong[t];
      }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong, (std::array<int, 4>{}));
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

TEST(Engine, BattlesCopiedBetweenTwoObjectsShareTheCatalogueTheyLoadUnder) {
  Battle b = built(build_args(std::nullopt));
  Battle c = built(build_args(std::nullopt));
  ASSERT_TRUE(reset(b, both_decks()).ok());
  (void)step(b, {}, 30);
  for (int k = 0; k < 3; ++k) {
    ASSERT_TRUE(load(c, save(*b.state)).ok());
    ASSERT_TRUE(load(b, save(*c.state)).ok());
  }
  // The overlay a load lays over the object's catalogue is made once and kept with it.
  EXPECT_EQ(b.state->config.cards.get(), c.state->config.cards.get());
  EXPECT_EQ(save(*b.state), save(*c.state));
  (void)step(b, {}, 20);
  (void)step(c, {}, 20);
  EXPECT_EQ(save(*b.state), save(*c.state));
}

}  // namespace

TEST(Engine, AFaultPartWayThroughATickHaltsTheBattleUntilAResetOrALoad) {
  Battle b = built(four_cards());
  ASSERT_TRUE(reset(b, both_decks()).ok());
  ASSERT_TRUE(step(b, {}, 10).rows.ok());
  const std::string blob = save(*b.state);
  // Elixir no regeneration can add to: the fault comes once the players' upkeep has begun.
  b.state->players[0].mana = std::numeric_limits<std::int64_t>::max();
  EXPECT_THROW((void)step(b, {}, 5), Fault);
  const std::string halted =
      "the battle stopped part-way through tick 10 on an internal fault (integer overflow in an "
      "addition); reset or load it to go on";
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
  b.state->players[1].mana = std::numeric_limits<std::int64_t>::max();
  EXPECT_THROW((void)step(b, {}, 5), Fault);
  ASSERT_TRUE(reset(b, both_decks()).ok());
  EXPECT_TRUE(step(b, {}, 5).rows.ok());
}

// 500 Knights a side, rows of 25 facing each other across the river: 1,006 slots, a heavy board.
ResetArgs crowded() {
  ResetArgs r = both_decks();
  r.start_tick = 100;
  for (std::int32_t k = 0; k < 1000; ++k) {
    const std::int32_t x = 30000 + (k / 2 % 25) * 11000;
    const std::int32_t y = 200000 + (k / 50) * 3000;
    const bool red = k % 2 == 1;
    r.spawns.emplace_back(red ? 1 : 0, 0, red ? 324000 - x : x, red ? 576000 - y : y, -1);
  }
  return r;
}

TEST(Engine, AnAllocationThatFailsPartWayThroughATickHaltsTheBattle) {
  Battle b = built(four_cards());
  ASSERT_TRUE(reset(b, crowded()).ok());
  ASSERT_TRUE(step(b, {}, 40).rows.ok());
  ASSERT_TRUE(heavy_board(*b.state));
  const std::string blob = save(*b.state);
  const std::string halted =
      "the battle stopped part-way through tick 140 on a failed allocation; reset or load it to "
      "go on";
  // Without a stop, and with one, which keeps a copy before each tick of a heavy board.
  for (const bool stopping : {false, true}) {
    const std::function<bool()> stop = stopping ? [] { return false; } : std::function<bool()>{};
    Battle twin = b;
    const std::int64_t before = g_allocations.load();
    ASSERT_TRUE(step(twin, {}, 2, stop).rows.ok());
    const std::int64_t made = g_allocations.load() - before;
    ASSERT_GT(made, 100);
    for (const std::int64_t at : {made / 20, made / 5, made / 3, made / 2}) {
      SCOPED_TRACE(at);
      Battle c = b;
      g_fail_after = at;
      EXPECT_THROW((void)step(c, {}, 2, stop), std::bad_alloc);
      g_fail_after = -1;
      const Stepped refused = step(c, {}, 1);
      ASSERT_FALSE(refused.rows.ok());
      EXPECT_EQ(refused.rows.error(), halted);
      const auto saved = save(c);
      ASSERT_FALSE(saved.ok());
      EXPECT_EQ(saved.error(), halted);
      ASSERT_TRUE(load(c, blob).ok());
      ASSERT_TRUE(step(c, {}, 2).rows.ok());
      EXPECT_EQ(save(*c.state), save(*twin.state));
    }
  }
}

// Red's Elixir Collectors, n of them in rows over its half: buildings that neither walk nor scan,
// so that a table near its capacity ticks in a few milliseconds.
ResetArgs collectors(std::int32_t n) {
  ResetArgs r = engine_test::same_decks(7, {0, 0, 0, 0});
  r.start_tick = 100;
  for (std::int32_t k = 0; k < n; ++k)
    r.spawns.emplace_back(1, 1, 12000 + k % 200 * 1500, 310000 + k / 200 * 800, -1);
  return r;
}

TEST(Engine, ATableAtItsCapacitySavesLoadsAndStepsAndNoTickGoesPastIt) {
  const BuildArgs cards = build_args(std::vector<std::string>{"SkeletonArmy", "Elixir Collector"});
  Battle b = built(cards);
  // With the six towers, a full table.
  ASSERT_TRUE(reset(b, collectors(65530)).ok());
  ASSERT_EQ(b.state->ents.len(), 65536u);
  ASSERT_TRUE(step(b, {}, 2).rows.ok());
  Battle c = built(cards);
  ASSERT_TRUE(load(c, save(*b.state)).ok());
  ASSERT_TRUE(step(b, {}, 2).rows.ok());
  ASSERT_TRUE(step(c, {}, 2).rows.ok());
  EXPECT_EQ(hash_state(*c.state, false), hash_state(*b.state, false));

  // A table one slot longer is refused, by a reset and by a load.
  const Status over = reset(c, collectors(65531));
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error(),
            "reset builds a battle no tick can run: ents would hold more than the 65536 slots a "
            "table holds");
  BattleState longer = *b.state;
  longer.ents.generation.push_back(0);
  longer.ents.alive.push_back(false);
  longer.ents.visit_row_columns([](std::string_view, auto& column) {
    using Column = std::remove_cvref_t<decltype(column)>;
    for (std::size_t k = std::is_same_v<Column, std::vector<BuffSlot>> ? 4 : 1; k > 0; --k)
      column.emplace_back();
  });
  const Status too_long = load(c, save(longer));
  ASSERT_FALSE(too_long.ok());
  EXPECT_EQ(too_long.error(),
            "snapshot: ents holds 65537 slots, more than the 65536 a table holds");

  // The play of an army the table has no room for: its tick is given up, with a stop, which keeps
  // a copy of the battle before each tick of a heavy board; without one, the battle halts.
  ASSERT_TRUE(reset(b, collectors(65520)).ok());
  const std::uint64_t before = hash_state(*b.state, false);
  const std::vector<HostCommand> army{{0, 0, 100000, 100000}};
  Battle halted = b;
  const Stepped refused = step(b, army, 5, [] { return false; });
  ASSERT_FALSE(refused.rows.ok());
  EXPECT_EQ(refused.rows.error(),
            "tick 100 would make a unit past the 65536 slots a table holds (ents); the battle "
            "stays as the tick found it");
  EXPECT_EQ(hash_state(*b.state, false), before);
  ASSERT_TRUE(step(b, {}, 2).rows.ok());
  const Stepped stopped = step(halted, army, 5);
  ASSERT_FALSE(stopped.rows.ok());
  EXPECT_EQ(stopped.rows.error(),
            "the battle stopped part-way through tick 100 on a unit past the 65536 slots a table "
            "holds; reset or load it to go on");
  EXPECT_FALSE(save(halted).ok());
}

}  // namespace engine_test
