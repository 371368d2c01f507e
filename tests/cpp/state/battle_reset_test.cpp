/*
 * Builds battles from a Start description and checks what a reset refuses or produces. Start
 * carries the arguments and the calibration; build() returns a result that can hold an error text,
 * while must() hands over the finished state. Refusals are rows of a table run through one
 * parameterised test. The accepted resets are then read column by column: towers, hands, elixir,
 * shuffling and setup spawns. The closing tests need no reset at all and pin the exact wording of
 * refusal values.
 */
#include <gtest/gtest.h>

#include "../battle_support.hpp"

namespace battle_reset_test {

namespace {

using namespace battle_test;

// One refused reset: the edit spoils a default Start, and the text is the whole message expected
// back. A null text means that only the refusal itself is checked.
struct BadReset {
  const char* name;
  // A plain function pointer, so the lambdas in the table must stay captureless; whatever a row
  // needs has to come from the Start or from a global such as catalogue().
  void (*edit)(Start&);
  const char* text;
};

// Every row must be invalid for one reason only, because the message is compared in full and a
// second fault could answer first. Changing a message in the reset code means changing its row
// here.
const BadReset BAD_RESETS[] = {
    {"one_deck", [](Start& s) { s.args.decks.pop_back(); }, "decks must be [blue, red]"},
    {"one_forms", [](Start& s) { s.args.forms = std::vector<std::vector<std::uint8_t>>(1); },
     "forms must be [blue, red]"},
    {"unknown_id", [](Start& s) { s.args.decks[1][2] = 999; }, "unknown card id 999"},
    {"negative_id", [](Start& s) { s.args.decks[0][0] = -1; }, "unknown card id -1"},
    {"one_levels", [](Start& s) { s.args.levels = std::vector<std::vector<std::int32_t>>(1); },
     "levels must be [blue, red]"},
    {"short_levels", [](Start& s) { s.args.levels = {{}, {1}}; },
     "levels[1] has 1 entries for a deck of 8: one level per deck card, or none"},
    {"one_tower_level", [](Start& s) { s.args.tower_levels = {{1}}; },
     "tower_levels must be [blue, red]"},
    {"shuffle_mode", [](Start& s) { s.args.shuffle = 3; }, "unknown shuffle mode 3"},
    {"mirrored_unequal",
     [](Start& s) {
       // Mode 2 by itself is accepted, as ShuffleModes shows, so the refusal has to come from the
       // sizes: 8 cards for Blue against 7 for Red.
       s.args.shuffle = 2;
       s.args.decks[1].pop_back();
     },
     "MIRRORED shuffle needs equal deck sizes"},
    {"short_forms", [](Start& s) { s.args.forms = {{0}, {}}; },
     "forms[0] has 1 entries for a deck of 8"},
    {"form_three", [](Start& s) { s.args.forms = {{}, {3, 0, 0, 0, 0, 0, 0, 0}}; },
     "deck entry 0 (Knight): form 3 is not simulated"},
    {"no_hero_form", [](Start& s) { s.args.forms = {{2, 0, 0, 0, 0, 0, 0, 0}, {}}; },
     "Knight has no loadable hero form: the table carries none"},
    {"no_evolution", [](Start& s) { s.args.forms = {{0, 1, 0, 0, 0, 0, 0, 0}, {}}; },
     "Archers has no evolution that loads"},
    {"card_level", [](Start& s) { s.card_level = 14; },
     "Knight (Common) has no level 14 (local 14, valid 1..=13)"},
    {"tower_level", [](Start& s) { s.args.tower_levels = {{0, 1}}; },
     "tower level 0 is not a level"},
    {"elixir_entries", [](Start& s) { s.args.elixir_milli = {{1000}}; },
     "elixir_milli must have two entries"},
    {"tower_hp_shape", [](Start& s) { s.args.tower_hp = {{{1, 1, 1}, {1, 1}}}; },
     "tower_hp must be [team][3]"},
    {"dead_king", [](Start& s) { s.args.tower_hp = {{{1, 1, 1}, {0, 1, 1}}}; },
     "a battle cannot start with a destroyed king tower"},
    {"spawn_team", [](Start& s) { s.args.spawns = {{2, 0, 1000, 1000, -1}}; }, "bad spawn team 2"},
    {"spawn_card", [](Start& s) { s.args.spawns = {{0, 50, 1000, 1000, -1}}; },
     "unknown card id 50"},
    {"spawn_spell",
     [](Start& s) { s.args.spawns = {{0, catalogue().id(catalogue().fireball), 1000, 1000, -1}}; },
     "spawn Fireball at (1000, 1000): UnsupportedCard(\"Fireball\", \"a spell is not a board "
     "unit; it cannot be a setup spawn\")"},
    {"spawn_off_arena",
     [](Start& s) { s.args.spawns = {{0, catalogue().id(catalogue().knight), 324001, 5, -1}}; },
     "spawn Knight at (324001, 5): OutOfArena"},
    {"spawn_water",
     [](Start& s) { s.args.spawns = {{0, catalogue().id(catalogue().knight), 9000, 288000, -1}}; },
     "spawn Knight at (9000, 288000): Water"},
    {"bad_calib", [](Start& s) { s.calib.mana_regen_ms_1x = 0; }, nullptr},
};

class BattleResetRefusal : public ::testing::TestWithParam<BadReset> {};

// The Start is made afresh for each row, so no edit leaks into the next one. The ASSERT stops the
// test before error() is read from a reset that succeeded.
TEST_P(BattleResetRefusal, GivesItsText) {
  Start st;
  GetParam().edit(st);
  const auto r = st.build();
  ASSERT_FALSE(r.ok());
  if (GetParam().text) {
    EXPECT_EQ(r.error(), GetParam().text);
  }
}

// The row name becomes part of the test name, so it must be unique in the table and made of
// letters, digits and underscores, or GoogleTest rejects the suite.
INSTANTIATE_TEST_SUITE_P(Table, BattleResetRefusal, ::testing::ValuesIn(BAD_RESETS),
                         [](const auto& info) { return std::string(info.param.name); });

// Reads the untouched default reset. Towers are addressed by side and slot, slot 0 being the king,
// and each handle's index selects the row in the entity columns.
TEST(BattleReset, BuildsSixTowersHandsAndElixir) {
  const Catalogue& c = catalogue();
  BattleState s = Start().must();
  const Arena a = Arena::shipped();
  const auto pos = [&](std::size_t side, std::size_t k) {
    return s.ents.pos[s.towers[side][k]->index];
  };
  EXPECT_EQ(pos(0, 0), a.king_tower_pos(Team::Blue));
  EXPECT_EQ(pos(0, 1), (Vec2{a.bridges[0].center_x, 117000}));
  EXPECT_EQ(pos(0, 2), (Vec2{a.bridges[1].center_x, 117000}));
  // Red's slots are turned with its point of view: slot 1 stands on the second bridge for Red but
  // on the first for Blue. Code that pairs slot 1 of both sides is therefore not pairing towers of
  // one lane.
  EXPECT_EQ(pos(1, 1), (Vec2{a.bridges[1].center_x, a.height - 117000}));
  EXPECT_EQ(pos(1, 2), (Vec2{a.bridges[0].center_x, a.height - 117000}));
  // The towers take creation numbers 0 to 5, so the first unit made after them lands in row 6.
  // Other tests index rows on that basis.
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(s.ents.creation_seq[i], i);
  EXPECT_EQ(s.ents.hp[s.towers[0][0]->index], 4000);
  EXPECT_EQ(s.ents.kind[s.towers[1][0]->index], EntityKind::KingTower);
  EXPECT_FALSE(s.lifetime_ms[s.towers[0][1]->index].has_value());
  const std::vector<std::uint16_t> hand = {c.knight, c.archers, c.cannon, c.fireball};
  EXPECT_EQ(s.players[0].hand, hand);
  EXPECT_EQ(s.players[1].queue.size(), 4u);
  // Mana is stored at 28000 units for one elixir, so a start value is multiplied before it is
  // compared.
  EXPECT_EQ(s.players[0].mana, s.config.calib.start_mana * 28000);
  // Equality with a freshly seeded generator proves that the default reset draws no random number;
  // a stray draw would shift everything random that follows.
  EXPECT_EQ(s.rng, Rng::seeded(7));
  EXPECT_FALSE(s.outcome.has_value());
  EXPECT_EQ(s.config.tower_sight_reading, TowerSightReading::UnitsSeeTowersFarther);
}

// The default mode serves as the baseline for the other two. Mode 2 rewrites the decks in the
// config, whereas mode 1 leaves the config alone and changes only the players' playing order, so
// the two are checked in different places.
TEST(BattleReset, ShuffleModes) {
  Start none;
  Start mirrored;
  mirrored.args.shuffle = 2;
  // Levels 1 to 8 tag Blue's cards with their original positions, which lets the loop below see
  // whether a level travelled with its card.
  mirrored.args.levels = {{1, 2, 3, 4, 5, 6, 7, 8}, {}};
  Start independent;
  independent.args.shuffle = 1;
  const BattleState a = none.must();
  const BattleState m = mirrored.must();
  const BattleState i = independent.must();
  // Mirrored: both sides permuted alike, levels too, and the battle stream untouched.
  EXPECT_EQ(m.config.decks[0], m.config.decks[1]);
  // This holds for the permutation that the default seed gives. A shuffle may in principle return
  // the original order, so another seed could need another expectation.
  EXPECT_NE(m.config.decks[0], a.config.decks[0]);
  EXPECT_EQ(m.rng, a.rng);
  // A card found at original index 2 must still have level 3 wherever it lands. The search takes
  // the first match, so it relies on the deck holding no name twice.
  for (std::size_t k = 0; k < 8; ++k) {
    const auto& name = m.config.decks[0][k];
    const auto it = std::find(a.config.decks[0].begin(), a.config.decks[0].end(), name);
    EXPECT_EQ(m.config.deck_levels[0][k], 1 + (it - a.config.decks[0].begin()));
  }
  // Independent: the playing orders differ per side and the stream has advanced.
  EXPECT_NE(i.rng, a.rng);
  EXPECT_EQ(i.config.decks[0], a.config.decks[0]);
  EXPECT_NE(i.players[0].hand, i.players[1].hand);
}

// Independent shuffling has to cope with decks of one card and of none. The hand then holds
// whatever the deck offers, without padding, and the queue stays empty.
TEST(BattleReset, OneCardDecksAndEmptyDecks) {
  const Catalogue& c = catalogue();
  Start st;
  st.args.decks = {{c.id(c.knight)}, {}};
  st.args.shuffle = 1;
  BattleState s = st.must();
  EXPECT_EQ(s.players[0].hand, std::vector<std::uint16_t>{c.knight});
  EXPECT_TRUE(s.players[0].queue.empty());
  EXPECT_TRUE(s.players[1].hand.empty());
}

// The first four cards form the hand, leaving omit and hog in the queue. The omit card in slot 0
// has to leave the hand; the first queued card is another omit and is passed over, so hog comes
// forward and omit takes its place at the back.
TEST(BattleReset, OmittedStartingCardSwapsWithTheFirstEligible) {
  const Catalogue& c = catalogue();
  Start st;
  st.args.decks[0] = {c.id(c.omit),  c.id(c.knight), c.id(c.archers),
                      c.id(c.giant), c.id(c.omit),   c.id(c.hog)};
  BattleState s = st.must();
  EXPECT_EQ(s.players[0].hand[0], c.hog);
  EXPECT_EQ(s.players[0].queue.back(), c.omit);
}

TEST(BattleReset, ScenarioArguments) {
  const Catalogue& c = catalogue();
  Start st;
  st.args.start_tick = 3600;
  // Given in thousandths of an elixir, 28 mana units apiece: 1 becomes 28, while 99999 is cut to
  // 280000, the full ten elixir.
  st.args.elixir_milli = {{99999, 1}};
  // Three cases in Blue's row: a damaged king, a princess tower already destroyed by its 0, and a
  // value above the maximum. The last is kept as given, while max_hp stays at 2500.
  st.args.tower_hp = {{{3000, 0, 99999}, {1, 2, 3}}};
  BattleState s = st.must();
  EXPECT_EQ(s.tick, 3600u);
  EXPECT_TRUE(s.overtime);
  EXPECT_EQ(s.players[0].mana, 280000);
  EXPECT_EQ(s.players[1].mana, 28);
  EXPECT_EQ(s.ents.hp[s.towers[0][0]->index], 3000);
  // A tower set to 0 still has a handle to dereference, but the entity behind it is dead and the
  // side's towers_down flag is already set.
  EXPECT_FALSE(s.ents.is_alive(*s.towers[0][1]));
  EXPECT_TRUE(s.towers_down[0][1]);
  EXPECT_EQ(s.ents.hp[s.towers[0][2]->index], 99999);
  EXPECT_EQ(s.ents.max_hp[s.towers[0][2]->index], 2500);
  // Without overtime the late start stays in regular time.
  st.calib.overtime_s = 0;
  EXPECT_FALSE(st.must().overtime);
  (void)c;
}

// The same four spawns are given forwards and backwards and must produce equal columns, so the
// order of the caller's list cannot influence entity rows.
TEST(BattleReset, ScriptedSpawnsAreCreatedInCanonicalOrder) {
  const Catalogue& c = catalogue();
  Start one;
  // The two giants differ in their last field alone, the hitpoints, which forces the order to be
  // settled by that tie-break.
  one.args.spawns = {{1, c.id(c.knight), 100000, 400000, -1},
                     {0, c.id(c.giant), 100000, 100000, 300},
                     {0, c.id(c.giant), 100000, 100000, 200},
                     {0, c.id(c.knight), 200000, 90000, 0}};
  Start two = one;
  std::reverse(two.args.spawns.begin(), two.args.spawns.end());
  const BattleState a = one.must();
  const BattleState b = two.must();
  EXPECT_EQ(a.ents.card, b.ents.card);
  EXPECT_EQ(a.ents.pos, b.ents.pos);
  EXPECT_EQ(a.ents.hp, b.ents.hp);
  // Blue by own-frame y, then the lower hitpoints first; Red last.
  EXPECT_EQ(a.ents.card[6], c.knight);
  // Row 6 is Blue's knight at y 90000, ahead of the giants at 100000. Its explicit 0 is taken
  // literally as hitpoints and does not fall back to the card's value.
  EXPECT_EQ(a.ents.hp[6], 0);
  EXPECT_EQ(a.ents.hp[7], 200);
  EXPECT_EQ(a.ents.hp[8], 300);
  EXPECT_EQ(a.ents.team[9], Team::Red);
  // Setup spawns stand ready at once; their deploy timer has nothing left to run.
  EXPECT_EQ(a.ents.deploy_ms[9], 0);
}

// The flag decides whether a card with spawn_pathfind is accepted: true returns its row, false
// gives the refusal text. The other two refusals are checked with the flag set.
TEST(BattleScenario, SimulableNamesItsRefusals) {
  card::CardDb db;
  db.rarities = {common_rarity()};
  CardDef m = base_row("Miner", CardKind::Troop, 3);
  m.spawn_pathfind = card::SpawnPathfindDef{};
  const std::uint16_t miner = db.push(m).value();
  // A skipped card is in the database by name and reason only. It must answer with that reason,
  // not with UnknownCard as a name found nowhere does.
  db.skipped_cards.emplace_back("Broken", "no reason at all");
  EXPECT_EQ(BattleState::simulable(true, db, "Miner").value(), miner);
  EXPECT_EQ(debug_string(BattleState::simulable(false, db, "Miner").error()),
            "UnsupportedCard(\"Miner\", \"movement.SPAWN_PATHFIND_STATES = not_modelled: a card "
            "that travels underground is not run\")");
  EXPECT_EQ(debug_string(BattleState::simulable(true, db, "Broken").error()),
            "UnsupportedCard(\"Broken\", \"no reason at all\")");
  EXPECT_EQ(debug_string(BattleState::simulable(true, db, "Nope").error()),
            "UnknownCard(\"Nope\")");
}

TEST(BattleRecords, DeployErrorDebugText) {
  EXPECT_EQ(debug_string(DeployError::too_early(12, 90)), "TooEarly { tick: 12, until: 90 }");
  EXPECT_EQ(debug_string(DeployError::of(DeployErrorKind::GameOver)), "GameOver");
  EXPECT_EQ(debug_string(DeployError::not_enough_elixir(3, 5)),
            "NotEnoughElixir { have: 3, need: 5 }");
  // Double quotes, backslashes and newlines are escaped inside the quoted text, while single
  // quotes pass through unchanged.
  EXPECT_EQ(debug_string(DeployError::invalid_level("a \"b\"\\ 'c'\n")),
            "InvalidLevel(\"a \\\"b\\\"\\\\ 'c'\\n\")");
}

}  // namespace

}  // namespace battle_reset_test
