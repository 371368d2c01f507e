/*
 * Checks how a battle answers a card play: the reasons it refuses one, and what an accepted one
 * costs, queues and cycles. A test sets calibration or decks on a Start, because must() builds the
 * state from them, then edits the state directly (tick, mana, hand) before calling
 * check_deploy_slot, resolve_play or deploy_slot. Elixir is held as mana, 28000 units to one
 * elixir. An accepted play reaches the board at a later tick_once, which empties the spawn queue
 * and runs delayed commands on their due tick.
 */
#include <gtest/gtest.h>

#include "../battle_support.hpp"

namespace battle_deploy_test {

namespace {

using namespace battle_test;

// Probes x = 4500, 13500, 22500 and so on at a fixed y just inside the water band, and returns the
// first point whose touching bits include water. ADD_FAILURE fails the running test without
// leaving the function, so a value still has to be returned after it.
Vec2 water_point() {
  const Arena a = Arena::shipped();
  for (std::int32_t x = 4500; x < a.width; x += 9000) {
    const Vec2 p{x, a.water_y_min + 4500};
    if (a.touching_bits(p) & a.bit_water) return p;
  }
  ADD_FAILURE() << "no water";
  return {};
}

// Derives the point from the block's own corners, one unit past the middle on both axes, so it
// stays inside the block if the arena data moves.
Vec2 inside_own_king_block() {
  const Arena a = Arena::shipped();
  const Rect& k = a.king_blocks[0];
  return Vec2{(k.min.x + k.max.x) / 2 + 1, (k.min.y + k.max.y) / 2 + 1};
}

// One row of the refusal table. setup runs before the state is built and is the place for
// calibration changes; edit runs on the finished state. point is a function rather than a stored
// Vec2 so that it is evaluated inside the running test, where a failure in water_point is reported
// against that row. Lambdas used here must capture nothing, or they won't convert to these
// pointers.
struct Refusal {
  const char* name;
  void (*setup)(Start&);
  void (*edit)(BattleState&);
  std::size_t slot;
  Vec2 (*point)();
  std::uint8_t code;  // 0: accepted
};

Vec2 open_ground() { return own_half(Team::Blue); }
Vec2 enemy_king() {
  const Arena a = Arena::shipped();
  return Vec2{a.width / 2 + 1000, a.height - 5 * 18000};
}
// Lands on one of Blue's own towers: refused with 9 under relocation_off, but accepted with the
// default calibration, which moves the tap.
Vec2 own_princess() {
  const Arena a = Arena::shipped();
  return Vec2{a.bridges[0].center_x + 100, 117000 + 100};
}

void none(Start&) {}
// Tick 100 is past the opening lockout, which still refuses at tick 89, so rows using this are
// judged on their own reason.
void ready(BattleState& s) { s.tick = 100; }
void relocation_off(Start& st) {
  st.calib.placement_troop_tower_taps = TroopTowerTaps::ClosedBlock;
  st.calib.placement_troop_building_taps = TroopBuildingTaps::NotRelocated;
  st.calib.placement_live_bottle_taps = LiveBottleTaps::NotBlocked;
}

// Each row should break one rule only, since check_deploy_slot reports a single reason and an
// earlier one would hide the one under test.
const Refusal REFUSALS[] = {
    {"ok", none, ready, 0, open_ground, 0},
    {"too_early", none, [](BattleState& s) { s.tick = 89; }, 0, open_ground, 13},
    {"game_over", none,
     [](BattleState& s) {
       ready(s);
       s.outcome = Outcome::draw();
     },
     0, open_ground, 10},
    {"bad_slot", none, ready, 4, open_ground, 2},
    {"empty_slot", none,
     [](BattleState& s) {
       ready(s);
       s.players[0].hand[1] = NO_ROW;
     },
     1, open_ground, 3},
    {"not_enough_elixir", none,
     [](BattleState& s) {
       ready(s);
       // 83999 mana is one unit short of the 84000 that the three-elixir card in slot 0 costs.
       s.players[0].mana = 2 * 28000 + 27999;
     },
     0, open_ground, 4},
    {"out_of_arena", none, ready, 0, [] { return Vec2{0, 100000}; }, 5},
    {"water", none, ready, 0, water_point, 6},
    {"no_deploy_king_block", none, ready, 0, inside_own_king_block, 7},
    {"out_of_territory", none, ready, 0, enemy_king, 8},
    {"occupied_own_tower", relocation_off, ready, 0, own_princess, 9},
    {"relocated_off_own_tower", none, ready, 0, own_princess, 0},
    {"nothing_to_mirror", none, ready, 4 - 4 + 0, open_ground, 14},  // slot 0 holds a Mirror
    {"building_refused_when_blocked",
     [](Start& st) { st.calib.placement_illegal_tap = PlacementIllegalTap::Refuse; },
     [](BattleState& s) {
       ready(s);
       // Replaces the card in slot 0 with a building, which shares the tower tap with the troop
       // rows but has its own calibration switch for refusing.
       hold(s, Team::Blue, catalogue().cannon);
     },
     0, own_princess, 9},
    {"building_relocated", none,
     [](BattleState& s) {
       ready(s);
       hold(s, Team::Blue, catalogue().cannon);
     },
     0, own_princess, 0},
    {"spell_anywhere_on_water", none,
     [](BattleState& s) {
       ready(s);
       hold(s, Team::Blue, catalogue().fireball);
     },
     0, water_point, 0},
    {"spell_but_water_on_water", none,
     [](BattleState& s) {
       ready(s);
       // Same water point as the fireball row, yet this spell is refused with 6 unless
       // spawning_spell_water is set to Anywhere, as the next row does.
       hold(s, Team::Blue, catalogue().zap);
     },
     0, water_point, 6},
    {"spell_but_water_law_anywhere",
     [](Start& st) { st.calib.spawning_spell_water = SpawnWaterRule::Anywhere; },
     [](BattleState& s) {
       ready(s);
       hold(s, Team::Blue, catalogue().zap);
     },
     0, water_point, 0},
};

class BattleDeployRefusal : public ::testing::TestWithParam<Refusal> {};

// Asks check_deploy_slot first and deploy_slot second, because an accepted deploy changes the
// state and would spoil a later check. An empty check result counts as code 0.
TEST_P(BattleDeployRefusal, GivesItsReason) {
  const Refusal& c = GetParam();
  Start st;
  c.setup(st);
  BattleState s = st.must();
  c.edit(s);
  // The Mirror is put in the hand here, keyed on the row's name, so renaming that row would leave
  // an ordinary card in slot 0 and the play would no longer be refused.
  if (std::string(c.name) == "nothing_to_mirror") hold(s, Team::Blue, catalogue().mirror);
  const Vec2 p = c.point();
  const auto r = s.check_deploy_slot(0, c.slot, p.x, p.y);
  EXPECT_EQ(r ? reason_code(r->kind) : 0, c.code) << (r ? debug_string(*r) : "OK");
  // The act agrees with the check.
  const auto act = s.deploy_slot(0, c.slot, p.x, p.y);
  EXPECT_EQ(act.ok(), !r.has_value());
}

// The row name becomes part of the test name, so it must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Table, BattleDeployRefusal, ::testing::ValuesIn(REFUSALS),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BattleDeploy, NotEnoughElixirReportsWholeElixir) {
  BattleState s = Start().must();
  s.tick = 100;
  // 4999 * 28 = 139972 mana, 28 short of the 140000 that five elixir needs; the message rounds
  // down and reports 4.
  s.players[0].mana = 4999 * 28;  // 4.999 elixir
  hold(s, Team::Blue, catalogue().giant);
  const auto r = s.check_deploy_slot(0, 0, 100000, 100000);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(debug_string(*r), "NotEnoughElixir { have: 4, need: 5 }");
}

// The battle is still at tick 0, so the play passes only if -5 is clamped. Cast to an unsigned
// tick it would become 4294967291 and refuse practically every play.
TEST(BattleDeploy, NegativeLockoutActsAsZero) {
  Start st;
  st.calib.deploy_lockout_ticks = -5;
  BattleState s = st.must();
  EXPECT_FALSE(s.check_deploy_slot(0, 0, own_half(Team::Blue).x, own_half(Team::Blue).y));
}

TEST(BattlePlay, PlayingPaysCyclesAndQueuesTheMembers) {
  const Catalogue& c = catalogue();
  Start st;
  // With four cards for four hand slots nothing waits behind the hand, so the knight itself is the
  // next card to come back.
  st.args.decks[0] = {c.id(c.knight), c.id(c.archers), c.id(c.giant), c.id(c.hog)};
  BattleState s = st.must();
  s.tick = 100;
  const std::int64_t mana = s.players[0].mana;
  const Vec2 p = own_half(Team::Blue);
  const auto r = s.deploy_slot(0, 0, p.x, p.y);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(s.players[0].mana, mana - 3 * 28000);
  // The idle timer brings the played card straight back.
  EXPECT_EQ(s.players[0].hand[0], c.knight);
  EXPECT_EQ(s.players[0].refill_ms, 1050);
  EXPECT_EQ(s.players[0].last_played, c.knight);
  ASSERT_EQ(s.spawn_queue.size(), 1u);
  EXPECT_EQ(s.spawn_queue[0].card, c.knight);
  // The play only queued the knight; this tick creates the entity, appended last and at the
  // position deploy_slot returned.
  s.tick_once();
  EXPECT_TRUE(s.spawn_queue.empty());
  EXPECT_EQ(s.ents.card.back(), c.knight);
  EXPECT_EQ(s.ents.pos.back(), r.value());
}

TEST(BattlePlay, MirrorCopiesTheLastPlayOneLevelUp) {
  const Catalogue& c = catalogue();
  BattleState s = Start().must();
  s.tick = 100;
  s.players[0].mana = 280000;
  hold(s, Team::Blue, c.mirror);
  // Nothing has been played yet, so the Mirror has no card to copy. Setting last_played by hand
  // below supplies one without a real play.
  EXPECT_EQ(s.resolve_play(0, 0).error().kind, DeployErrorKind::NothingToMirror);
  s.players[0].last_played = c.hog;
  const Play m = s.resolve_play(0, 0).value();
  EXPECT_EQ(m, (Play{2, 5, c.mirror, c.hog}));
  const Vec2 p = own_half(Team::Blue);
  ASSERT_TRUE(s.deploy_slot(0, 0, p.x, p.y).ok());
  EXPECT_EQ(s.players[0].last_played, c.hog);  // a Mirror never records itself
  EXPECT_EQ(s.spawn_queue.back().level, 2);
  // At the top of the ladder the copy has no level.
  Start high;
  high.card_level = 13;
  BattleState t = high.must();
  hold(t, Team::Blue, c.mirror);
  t.players[0].last_played = c.hog;
  EXPECT_EQ(t.resolve_play(0, 0).error().kind, DeployErrorKind::InvalidLevel);
}

TEST(BattlePlay, VariantTakesItsFormByElixirHeld) {
  const Catalogue& c = catalogue();
  struct Case {
    VariantTriggerCompare law;
    std::int64_t mana;
    std::uint16_t form;
  };
  // The first two rows hold exactly 6 elixir and differ only in the comparison, which pins the
  // boundary: AtLeast takes form_a there and GreaterThan does not. The last row shows that
  // resolve_play still picks a form with no elixir at all.
  const Case cases[] = {{VariantTriggerCompare::AtLeast, 6 * 28000, c.form_a},
                        {VariantTriggerCompare::GreaterThan, 6 * 28000, c.form_b},
                        {VariantTriggerCompare::AtLeast, 2 * 28000, c.form_b},
                        {VariantTriggerCompare::AtLeast, 0, c.form_b}};
  for (const Case& k : cases) {
    Start st;
    st.calib.variant_trigger_compare = k.law;
    BattleState s = st.must();
    hold(s, Team::Blue, c.variant);
    s.players[0].mana = k.mana;
    const Play p = s.resolve_play(0, 0).value();
    EXPECT_EQ(p.card, k.form);
    EXPECT_EQ(p.cost, s.row(k.form).elixir);
  }
}

// The counter runs 0, 1, 2 and then the third play takes the evolved form and resets it to 0. The
// evolved play costs the same 3 elixir, and last_played keeps the base knight.
TEST(BattlePlay, EvolutionCounterEvolvesEveryThirdPlay) {
  const Catalogue& c = catalogue();
  Start st;
  st.args.decks[0] = {c.id(c.knight), c.id(c.archers), c.id(c.giant), c.id(c.hog)};
  st.args.forms = {{1, 0, 0, 0}, {}};
  BattleState s = st.must();
  s.tick = 100;
  ASSERT_EQ(s.players[0].evo.size(), 1u);
  EXPECT_EQ(s.players[0].evo[0], (EvoCounter{c.knight, c.evo_knight, 0, 2}));
  const Vec2 p = own_half(Team::Blue);
  for (int play = 1; play <= 3; ++play) {
    s.players[0].mana = 280000;
    const std::size_t slot = slot_of(s, Team::Blue, c.knight);
    const Play r = s.resolve_play(0, slot).value();
    EXPECT_EQ(r.card, play == 3 ? c.evo_knight : c.knight) << play;
    EXPECT_EQ(r.cost, 3);
    ASSERT_TRUE(s.deploy_slot(0, slot, p.x, p.y).ok());
    EXPECT_EQ(s.players[0].evo[0].plays, play == 3 ? 0 : play);
    EXPECT_EQ(s.players[0].last_played, c.knight);
    // A running refill timer would keep the played slot empty; clearing it lets the knight return
    // so that slot_of finds it on the next pass.
    s.players[0].refill_ms = 0;
  }
}

TEST(BattlePlay, HandCostsMarkRefusedSlots) {
  const Catalogue& c = catalogue();
  BattleState s = Start().must();
  // The empty slot and the Mirror with nothing to copy both read -1, while the knight and giant
  // show their costs.
  s.players[0].hand = {c.knight, NO_ROW, c.mirror, c.giant};
  EXPECT_EQ(s.hand_costs(Team::Blue), (std::array<std::int32_t, 4>{3, -1, -1, 5}));
}

// With a delay of 3, a play at tick 100 falls due at 103 and the mana stays untouched until then.
// The waiting cost is reserved all the same: archers are refused because their cost plus the
// pending 3 makes 6 against the 5 held.
TEST(BattleCommands, DelayedPlayWaitsAndRunsOnItsDueTick) {
  const Catalogue& c = catalogue();
  Start st;
  st.delay = {3, 0};
  BattleState s = st.must();
  s.tick = 100;
  s.players[0].mana = 5 * 28000;
  const Vec2 p = own_half(Team::Blue);
  const auto r = s.deploy_slot(0, slot_of(s, Team::Blue, c.knight), p.x + 7, p.y);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value(), (Vec2{p.x + 7, p.y}));
  ASSERT_EQ(s.commands.size(), 1u);
  EXPECT_EQ(s.commands[0].due, 103u);
  EXPECT_EQ(s.players[0].mana, 5 * 28000);
  EXPECT_EQ(s.check_deploy_slot(0, slot_of(s, Team::Blue, c.knight), p.x, p.y)->kind,
            DeployErrorKind::CardPending);
  EXPECT_EQ(debug_string(*s.check_deploy_slot(0, slot_of(s, Team::Blue, c.archers), p.x, p.y)),
            "NotEnoughElixir { have: 5, need: 6 }");
  EXPECT_EQ(s.pending_commands(Team::Blue).size(), 1u);
  EXPECT_TRUE(s.pending_commands(Team::Red).empty());
  // These calls process ticks 100, 101 and 102, all before the due tick.
  for (int i = 0; i < 3; ++i) {
    s.tick_once();
    EXPECT_TRUE(s.commands_run.empty());
  }
  s.tick_once();  // tick 103
  ASSERT_EQ(s.commands_run.size(), 1u);
  const auto* done = std::get_if<CommandReport>(&s.commands_run[0].result);
  ASSERT_NE(done, nullptr);
  EXPECT_EQ(done->kind, 0u);
  EXPECT_TRUE(s.commands.empty());
  // commands_run covers a single tick, so the report is gone after the next one.
  s.tick_once();
  EXPECT_TRUE(s.commands_run.empty());
}

TEST(BattleCommands, SecondCommandOfTheSameCardFindsItGone) {
  const Catalogue& c = catalogue();
  Start st;
  st.delay = {2, 0};
  st.args.decks[0] = {c.id(c.knight), c.id(c.archers), c.id(c.giant), c.id(c.hog), c.id(c.cannon)};
  BattleState s = st.must();
  s.tick = 100;
  s.players[0].mana = 280000;
  const Vec2 p = own_half(Team::Blue);
  // Pushed straight into the queue because deploy_slot would refuse the second as CardPending.
  // Both fall due at tick 102 and run in queue order, so the first takes the knight and the second
  // no longer finds it.
  s.commands.push_back(PendingCommand{Team::Blue, 100, 102, 3, CommandKind::deploy(c.knight, p)});
  s.commands.push_back(PendingCommand{Team::Blue, 100, 102, 3, CommandKind::deploy(c.knight, p)});
  s.players[0].refill_ms = 500;  // the played slot stays empty
  s.tick = 102;
  s.tick_once();
  ASSERT_EQ(s.commands_run.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<CommandReport>(s.commands_run[0].result));
  EXPECT_EQ(std::get<DeployError>(s.commands_run[1].result).kind, DeployErrorKind::NotInHand);
}

TEST(BattleCommands, AbilityButtonsHaveNoHeroYet) {
  BattleState s = Start().must();
  // Starts at the end of the lockout, so that the early-play rule is not what answers.
  s.tick = static_cast<std::uint32_t>(s.calib().deploy_lockout_ticks);
  EXPECT_EQ(s.check_ability_button(Team::Blue, 0)->kind, DeployErrorKind::NoHero);
  EXPECT_EQ(s.check_ability_button(Team::Blue, 3)->kind, DeployErrorKind::NoHero);
}

}  // namespace

}  // namespace battle_deploy_test
