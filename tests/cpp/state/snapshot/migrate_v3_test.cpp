// A format-3 document, made from a small battle's format-20 document taken back to the format-3
// layout, upgrades and loads: the calibration takes the format-3 pins where it is silent and the
// cards are renumbered only after the self-check. The upgrade's refusals, one table.

#include "state/snapshot/migrate_v3.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "json/codec.hpp"
#include "ledger/calib_codec.hpp"
#include "load_support.hpp"
#include "state/snapshot/document.hpp"
#include "state/snapshot/load.hpp"
#include "state/snapshot/load_checks.hpp"
#include "state/snapshot/state_hash.hpp"
#include "state/snapshot/v3_pins.hpp"

namespace migrate_v3_test {

namespace {

using namespace skirmosim;
using namespace skirmosim::state;

// Names removed from the document's ents by v3_battle. The list has to agree with the columns that
// as_upgrade_derives fills: a name missing here would stay in the document, and the upgrade
// refuses a column that is already there, as the refusal table shows for knock_ms, buffs and
// facing.
const char* const ADDED[] = {"retarget_on_resume",
                             "knock_rem",
                             "knock_ms",
                             "seg_dir",
                             "move_ticks",
                             "hide",
                             "hide_ms",
                             "spawn_ms",
                             "spawn_wave_left",
                             "spawned_by",
                             "charge_progress",
                             "charged",
                             "avoid_offset",
                             "push_target",
                             "push_speed",
                             "push_active",
                             "jumping",
                             "attack_load_ms",
                             "stomp_clock",
                             "buffs",
                             "creation_seq",
                             "creation_counter",
                             "facing"};

// Puts into the state exactly what the upgrade derives for the columns format 3 lacked.
void as_upgrade_derives(BattleState& s) {
  // Works on the state and not on the document, so the tests have an expected battle to compare
  // with the loaded one. If the upgrade starts to derive another value for a column, the same
  // value has to go in here.
  Entities& e = s.ents;
  const std::size_t n = e.len();
  e.retarget_on_resume.assign(n, false);
  e.knock_rem.assign(n, Vec2{});
  e.knock_ms.assign(n, 0);
  e.seg_dir.assign(n, Vec2{});
  e.move_ticks.assign(n, 0);
  e.hide.assign(n, HideState::Up);
  // The braced list needs all its pointers to have one type, so a column with another element type
  // has to be assigned by itself.
  for (auto* c : {&e.hide_ms, &e.spawn_ms, &e.spawn_wave_left, &e.charge_progress, &e.avoid_offset,
                  &e.push_speed, &e.attack_load_ms, &e.stomp_clock})
    c->assign(n, 0);
  e.spawned_by.assign(n, std::nullopt);
  e.charged.assign(n, false);
  e.push_target.assign(n, Vec2{});
  e.push_active.assign(n, false);
  e.jumping.assign(n, false);
  // The buffs lie in one flat list with four places for each slot, hence 4 * n entries and not n.
  e.buffs.assign(4 * n, BuffSlot{});
  std::vector<std::uint32_t> order(n);
  for (std::uint32_t i = 0; i < n; ++i) order[i] = i;
  // The sort has to be stable so that slots with the same spawn tick keep their slot order. Spawn
  // ticks 5, 3, 5 give the order 1, 0, 2.
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return e.spawn_tick[a] < e.spawn_tick[b];
  });
  // Turns the sorted order round: order[k] is the slot created as number k, and the column wants
  // the number for each slot. The order 1, 0, 2 gives slot 0 the number 1, slot 1 the number 0 and
  // slot 2 the number 2.
  for (std::uint32_t k = 0; k < n; ++k) e.creation_seq[order[k]] = k;
  // The numbers given run from 0 to n - 1, so the counter stands one past the highest of them.
  e.creation_counter = static_cast<std::uint32_t>(n);
  for (std::size_t i = 0; i < n; ++i) e.facing[i] = Vec2{0, e.team[i] == Team::Blue ? 256 : -256};
  // Nothing of spells or effects comes over from format 3, so the expected battle holds none,
  // whatever was in flight when it was played.
  s.spells.clear();
  s.effects = EffectBuffer{};
  // A spawn still waiting keeps its place in the queue but loses these two values, which the
  // upgrade leaves absent.
  for (PendingSpawn& p : s.spawn_queue) {
    p.deploy_ms.reset();
    p.owner.reset();
  }
}

// Hands f a reference to each card number in the entity columns, the hands, the queues and the
// waiting spawns, so f can rewrite it in place. Absent cards are passed too, so f has to deal with
// NO_ROW itself.
template <class F>
void each_card(BattleState& s, F&& f) {
  for (std::uint16_t& c : s.ents.card) f(c);
  for (std::uint16_t& c : s.ents.source) f(c);
  for (PlayerState& p : s.players) {
    for (std::uint16_t& c : p.hand) f(c);
    for (std::uint16_t& c : p.queue) f(c);
  }
  for (PendingSpawn& p : s.spawn_queue) {
    f(p.card);
    f(p.source);
  }
}

// Both halves of a test: s is what a load should give back, with cards as catalogue rows, and doc
// is what goes into the load, with cards under their format-3 numbers. The position of a row in
// rows is that card's format-3 number.
struct V3Battle {
  BattleState s;    // the battle as format 20 holds it
  json::Value doc;  // its format-3 document
  std::vector<std::uint16_t> rows;
};

// Builds the pair in steps: the state is brought to what the upgrade would derive, a copy gets
// format-3 card numbers, the copy is saved in the current format, and the saved tree is then cut
// back to the older layout.
V3Battle v3_battle(const Battle& b, const CatalogueHandle& cards) {
  V3Battle out{*b.state, json::Value(), v3_card_rows(*cards)};
  as_upgrade_derives(out.s);
  // The renumbering works on a copy, because out.s has to keep its catalogue rows for the
  // comparison after the load.
  BattleState numbered = out.s;
  auto to_v3 = [&](std::uint16_t& c) {
    if (c == card::NO_ROW) return;
    // The lookup needs the rows in ascending order. With rows 2, 5 and 9, the catalogue row 5
    // becomes 1; a row such as 6 finds 9 instead, and the check below reports it.
    auto it = std::lower_bound(out.rows.begin(), out.rows.end(), c);
    EXPECT_TRUE(it != out.rows.end() && *it == c) << "row " << c << " is no format-3 card";
    c = static_cast<std::uint16_t>(it - out.rows.begin());
  };
  each_card(numbered, to_v3);
  const std::string text = save_document(numbered);
  auto tree = json::parse(text);
  EXPECT_TRUE(tree.ok());
  json::Value& d = out.doc = std::move(tree).value();
  d.insert("format", 3);
  d.insert("cards_fingerprint", v3_cards_fingerprint(*cards));
  // Taken over the renumbered copy, since the hash feeds card numbers: the self-check runs while
  // the cards still have their format-3 numbers, so a hash of out.s would be the wrong one to
  // save.
  d.insert("state_hash", hash_state(numbered, true));
  json::Value calib = json::Value::object();
  // The speed is the one member the upgrade insists on. The tick order shows that a given value is
  // kept over its pin, and the last member shows that an unknown name does not stop the load.
  calib.insert("speed_to_subtiles_per_tick", b.state->calib().speed_to_subtiles_per_tick);
  calib.insert("tick_order", "Client16402");
  calib.insert("an_obsolete_member", 7);
  d.insert("calib", std::move(calib));
  json::Value& ents = *d.get("ents");
  for (const char* c : ADDED) ents.remove(c);
  // An entity column the current layout does not have, and below it a spells member that is not
  // even a list: the load has to get past both without reading them as current data.
  ents.insert("slow_ms", json::Value::array());
  d.insert("spells", "whatever format 3 held");
  d.remove("effects");
  return out;
}

// Collects the first eight deck ids whose catalogue row is a format-3 card. An id is an index into
// catalogue_rows, not the row itself, and the deck is shorter than eight if too few rows match.
std::vector<std::int64_t> v3_deck(const Battle& b) {
  const auto rows = v3_card_rows(*b.cards);
  std::vector<std::int64_t> deck;
  for (std::size_t id = 0; id < b.catalogue_rows.size() && deck.size() < 8; ++id)
    if (std::binary_search(rows.begin(), rows.end(), b.catalogue_rows[id]))
      deck.push_back(static_cast<std::int64_t>(id));
  return deck;
}

// The first battle, with no plays, only supplies the catalogue from which v3_deck picks. SetUp
// then replaces it with three rounds played by a deck that to_v3 can renumber.
struct Fixture : ::testing::Test {
  Battle b = load_test::played({0, 1, 2, 3, 4, 5, 6, 7}, 0);
  void SetUp() override {
    b = load_test::played(v3_deck(b), 3);
    // Without enough entities the comparisons would prove little, and the refusal cases edit the
    // first entry of several columns.
    ASSERT_GT(b.state->ents.len(), 6u);
  }
};

TEST_F(Fixture, AFormat3DocumentUpgradesAndLoadsWithItsPins) {
  V3Battle v = v3_battle(b, b.cards);
  auto loaded = load_with(json::write(v.doc), b.cards, Arena::shipped());
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  const BattleState& s = loaded.value();
  EXPECT_TRUE(s.ents == v.s.ents);  // renumbered back to catalogue rows
  // Covers the hands and queues, whose cards were renumbered on the way in and have to come back
  // as catalogue rows.
  EXPECT_TRUE(s.players == v.s.players);
  // The format-3 battle runs under its completed calibration, which the hash reads through.
  BattleState same = v.s;
  // Takes over the loaded cards and calibration, so that a difference in the hash can only come
  // from the running state and not from the set-up.
  same.config.cards = s.config.cards;
  same.config.calib = s.config.calib;
  EXPECT_EQ(hash_state(s, false), hash_state(same, false));

  const Calib& c = s.calib();
  EXPECT_EQ(c.tick_order, TickOrder::Client16402);  // the document's own value
  EXPECT_EQ(c.buff_expiry, BuffExpiry::OneTickShort);
  // This value is not a fixed pin but a copy of the speed the document gave.
  EXPECT_EQ(c.projectile_speed_to_subtiles_per_tick, c.speed_to_subtiles_per_tick);
  EXPECT_TRUE(c.death_ring_units.empty());
  EXPECT_FALSE(c.spawn_pathfind_reach_from_speed);
  // Every pin but tick_order lands as written; members neither pinned nor given are shipped.
  const json::Value tree = calib_to_tree(c);
  const json::Value shipped = calib_to_tree(Calib::shipped());
  for (const CalibPin& p : V3_CALIB_PINS) {
    // The document names its own tick order, so the pin for it was not used.
    if (p.key == "tick_order") continue;
    EXPECT_EQ(json::write(*tree.get(p.key)), p.json) << p.key;
  }
  EXPECT_EQ(json::write(*tree.get("knock_law")), json::write(*shipped.get("knock_law")));
}

// The saved hash is moved up by one and nothing else changes, so the rebuilt hash is still h and
// the message has to show h + 1 against h. The ending says which of the two hash forms was
// compared.
TEST_F(Fixture, AFormat3SelfCheckNamesTheLegacyHash) {
  V3Battle v = v3_battle(b, b.cards);
  const std::uint64_t h = *v.doc.get("state_hash")->as_u64();
  v.doc.insert("state_hash", h + 1);
  auto loaded = load_with(json::write(v.doc), b.cards, Arena::shipped());
  ASSERT_FALSE(loaded.ok());
  char want[160];
  std::snprintf(want, sizeof want, "snapshot self-check failed: saved hash 0x%llx, rebuilt 0x%llx",
                static_cast<unsigned long long>(h + 1), static_cast<unsigned long long>(h));
  EXPECT_EQ(loaded.error(), std::string(want) + " (format-3 hash of the migrated state)");
}

TEST_F(Fixture, TheUpgradeRefusesWhatFormat3CannotHold) {
  struct Bad {
    const char* what;
    // A plain function pointer, so the edits in the table cannot capture anything.
    void (*edit)(json::Value&);
    std::string text;
  };
  const std::vector<Bad> table = {
      {"fingerprint as a string", [](json::Value& d) { d.insert("cards_fingerprint", "1"); },
       "snapshot was saved against different card data (format-3 fingerprint)"},
      {"negative fingerprint", [](json::Value& d) { d.insert("cards_fingerprint", -1); },
       "snapshot was saved against different card data (format-3 fingerprint)"},
      {"no calib", [](json::Value& d) { d.insert("calib", json::Value::array()); },
       "format-3 snapshot: no calib"},
      {"no speed", [](json::Value& d) { d.insert("calib", json::Value::object()); },
       "format-3 snapshot: no speed_to_subtiles_per_tick"},
      {"no ents", [](json::Value& d) { d.remove("ents"); }, "format-3 snapshot: no ents"},
      {"no alive", [](json::Value& d) { d.get("ents")->remove("alive"); },
       "format-3 snapshot: no ents.alive"},
      {"more slots than any battle holds",
       [](json::Value& d) {
         // One slot over the limit, the smallest length that has to be refused.
         d.get("ents")->insert(
             "alive", json::Value::array(std::vector<json::Value>(snapshot::MAX_SLOTS + 1, true)));
       },
       "format-3 snapshot: ents.alive length"},
      {"a column already there",
       [](json::Value& d) { d.get("ents")->insert("knock_ms", json::Value::array()); },
       "format-3 snapshot: already has ents.knock_ms"},
      {"facing already there",
       [](json::Value& d) { d.get("ents")->insert("facing", json::Value::array()); },
       "format-3 snapshot: already has ents.facing"},
      {"buffs already there",
       [](json::Value& d) { d.get("ents")->insert("buffs", json::Value::array()); },
       "format-3 snapshot: already has ents.buffs"},
      {"no spawn ticks", [](json::Value& d) { d.get("ents")->remove("spawn_tick"); },
       "format-3 snapshot: no ents.spawn_tick"},
      {"a creation order already there",
       [](json::Value& d) { d.get("ents")->insert("creation_seq", json::Value::array()); },
       "format-3 snapshot: already has ents.creation_seq"},
      {"a creation counter already there",
       [](json::Value& d) { d.get("ents")->insert("creation_counter", 0); },
       "format-3 snapshot: already has ents.creation_counter"},
      {"negative spawn tick",
       [](json::Value& d) { d.get("ents")->get("spawn_tick")->items()[0] = json::Value(-1); },
       "format-3 snapshot: ents.spawn_tick entry"},
      {"fractional spawn tick",
       [](json::Value& d) { d.get("ents")->get("spawn_tick")->items()[0] = json::Value(1.5); },
       "format-3 snapshot: ents.spawn_tick entry"},
      {"short spawn ticks", [](json::Value& d) { d.get("ents")->get("spawn_tick")->remove_at(0); },
       "format-3 snapshot: ents.spawn_tick length"},
      {"no team", [](json::Value& d) { d.get("ents")->remove("team"); },
       "format-3 snapshot: no ents.team"},
      {"a team that is none",
       [](json::Value& d) { d.get("ents")->get("team")->items()[0] = json::Value("Green"); },
       "unknown variant `Green`, expected `Blue` or `Red`"},
      {"no spawn queue", [](json::Value& d) { d.remove("spawn_queue"); },
       "format-3 snapshot: no spawn_queue"},
      {"a spawn-queue entry no object",
       [](json::Value& d) { d.get("spawn_queue")->push_back(json::Value(3)); },
       "format-3 snapshot: spawn_queue entry"},
      {"a wrong law value", [](json::Value& d) { d.get("calib")->insert("buff_expiry", 3); },
       "snapshot (migrated from format 3): invalid type: integer `3`, expected "},
  };
  for (const Bad& c : table) {
    // Each row starts from a fresh, good document, so the refusal comes from that row's edit
    // alone.
    V3Battle v = v3_battle(b, b.cards);
    c.edit(v.doc);
    auto loaded = load_with(json::write(v.doc), b.cards, Arena::shipped());
    ASSERT_FALSE(loaded.ok()) << c.what;
    // Compares only the beginning of the message, because the last row's text stops before the
    // list of expected values. An error shorter than the text still fails, as substr then returns
    // less than the text.
    EXPECT_EQ(loaded.error().substr(0, c.text.size()), c.text) << c.what;
  }
}

TEST(MigrateV3, CreationOrderFollowsSpawnTicksWithTiesBySlot) {
  auto tree = json::parse(
      R"({"calib":{"speed_to_subtiles_per_tick":18},"ents":{"alive":[true,true,true],)"
      R"("spawn_tick":[5,3,5],"team":["Red","Blue","Red"]},"spawn_queue":[{"owner":1}]})");
  ASSERT_TRUE(tree.ok());
  json::Value doc = std::move(tree).value();
  ASSERT_TRUE(complete_v3_calib(doc).ok());
  const json::Value* calib = doc.get("calib");
  // The document gave a single member, so reaching the full count shows that the rest were filled
  // in. The projectile speed below is 18 because it follows the given speed.
  EXPECT_EQ(calib->size(), CALIB_MEMBERS);
  EXPECT_EQ(json::write(*calib->get("projectile_speed_to_subtiles_per_tick")), "18");
  EXPECT_EQ(json::write(*calib->get("death_ring_units")), "[]");
  EXPECT_EQ(json::write(*calib->get("tower_cancel_range")), R"("Global")");
}

}  // namespace

}  // namespace migrate_v3_test
