// The compiled-in card table against the readers: every row, and every member kept raw for a
// later reader, must read the way the loader will read it.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "card/card_db.hpp"
#include "card/table/read_ability.hpp"
#include "card/table/read_card.hpp"
#include "card/table/read_evo.hpp"
#include "card/table/read_hero.hpp"
#include "card/table/read_projectile.hpp"
#include "core/embedded.hpp"
#include "json/reader.hpp"
#include "json/value.hpp"
#include "ledger/calib.hpp"

namespace card_table_test {

namespace {

using namespace skirmosim;

const card::RawCardsFile& table() {
  static const card::RawCardsFile t = [] {
    auto r = card::read_cards_file(embedded::cards_json());
    if (!r.ok()) ADD_FAILURE() << "cards.json: " << r.error();
    return r.ok() ? std::move(r).value() : card::RawCardsFile{};
  }();
  return t;
}

// A units entry as the loader reads it: its kind from source_table, a count of 1 when absent.
json::Value as_unit_row(const json::Value& entry) {
  json::Value row = entry.clone();
  const json::Value* source = entry.get("source_table");
  const bool building = source && source->as_string() == std::string_view("buildings");
  row.insert("kind", json::Value(building ? "building" : "troop"));
  if (!row.get("count")) row.insert("count", json::Value(1));
  return row;
}

TEST(CardTable, ReadsWhole) {
  auto r = card::read_cards_file(embedded::cards_json());
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r.value().version, "cards-15535.1");
  EXPECT_FALSE(r.value().cards.empty());
}

TEST(CardTable, CrownTowersCarryTheirNoDeploySizes) {
  struct Case {
    const char* name;
    std::int32_t x, y;
  };
  for (const Case c : {Case{"KingTower", 18, 16}, Case{"PrincessTower", 11, 21}}) {
    const card::RawCard* row = nullptr;
    for (const auto& t : table().towers)
      if (t.name == c.name) row = &t;
    ASSERT_NE(row, nullptr) << c.name;
    ASSERT_TRUE(row->no_deploy_size_tiles.has_value()) << c.name;
    EXPECT_EQ((*row->no_deploy_size_tiles)[0], c.x) << c.name;
    EXPECT_EQ((*row->no_deploy_size_tiles)[1], c.y) << c.name;
  }
}

TEST(CardTable, EveryUnitRowReads) {
  for (const auto& [name, entry] : table().units) {
    ASSERT_TRUE(entry.is_object()) << name;
    auto r = card::read_card(as_unit_row(entry));
    EXPECT_TRUE(r.ok()) << "units." << name << ": " << r.error();
    if (r.ok()) {
      EXPECT_EQ(r.value().name, name);
    }
  }
}

// Every projectiles row serves both projectile readers.
TEST(CardTable, EveryProjectileRowReadsBothWays) {
  for (const auto& [name, p] : table().projectiles) {
    auto a = card::read_spell_projectile(p.clone());
    EXPECT_TRUE(a.ok()) << "projectiles." << name << ": " << a.error();
    auto b = card::read_projectile_obj(p.clone());
    EXPECT_TRUE(b.ok()) << "projectiles." << name << ": " << b.error();
  }
}

// What a row keeps raw reads as the record its converter asks for.
void check_kept_members(const std::string& where, const card::RawCard& row) {
  if (row.projectile && !row.projectile->is_null()) {
    if (row.kind == card::CardKind::Spell) {
      auto r = card::read_spell_projectile(row.projectile->clone());
      EXPECT_TRUE(r.ok()) << where << " projectile: " << r.error();
    } else {
      auto r = card::read_projectile_obj(row.projectile->clone());
      EXPECT_TRUE(r.ok()) << where << " projectile: " << r.error();
    }
  }
  if (row.deploy_projectile && !row.deploy_projectile->is_null()) {
    auto r = card::read_spell_projectile(row.deploy_projectile->clone());
    EXPECT_TRUE(r.ok()) << where << " deploy_projectile: " << r.error();
  }
  if (row.level_scaling && !row.level_scaling->is_null()) {
    auto r = card::read_level_scaling(row.level_scaling->clone());
    EXPECT_TRUE(r.ok()) << where << " level_scaling: " << r.error();
  }
}

TEST(CardTable, KeptMembersRead) {
  for (const auto& row : table().cards) check_kept_members("cards " + row.name, row);
  for (const auto& row : table().towers) check_kept_members("towers " + row.name, row);
  for (const auto& [name, entry] : table().units) {
    auto r = card::read_card(as_unit_row(entry));
    if (r.ok()) check_kept_members("units." + name, r.value());
  }
}

// An evolved row is read twice: as a card row and as its evolution record.
TEST(CardTable, EvoRowsReadBothWays) {
  for (const auto& e : table().evolutions) {
    auto r = card::read_card(e.clone());
    ASSERT_TRUE(r.ok()) << r.error();
    check_kept_members("evolutions " + r.value().name, r.value());
    auto evo = card::read_evo(e.clone());
    EXPECT_TRUE(evo.ok()) << r.value().name << ": " << evo.error();
  }
}

// A hero-form row is read as a card row and as its hero-form record; the units of its own
// tables read as unit rows.
TEST(CardTable, HeroFormRowsReadBothWays) {
  for (const auto& h : table().hero_forms) {
    auto r = card::read_card(h.clone());
    ASSERT_TRUE(r.ok()) << r.error();
    const std::string name = r.value().name;
    check_kept_members("hero_forms " + name, r.value());
    auto hero = card::read_hero_form(h.clone());
    EXPECT_TRUE(hero.ok()) << name << ": " << hero.error();
    const json::Value* units = h.pointer("/tables/units");
    if (!units) continue;
    for (const auto& m : units->members()) {
      auto u = card::read_card(as_unit_row(m.value));
      EXPECT_TRUE(u.ok()) << name << " tables.units." << m.key << ": " << u.error();
    }
  }
}

TEST(CardTable, ChampionAbilitiesRead) {
  int champions = 0;
  for (const auto& row : table().cards) {
    if (row.rarity != std::optional<std::string>("Champion")) continue;
    ++champions;
    ASSERT_TRUE(row.ability.has_value()) << row.name;
    EXPECT_FALSE(row.ability->effect.kind.empty()) << row.name;
  }
  EXPECT_EQ(champions, 8);
}

// The table as the loader sees it: nothing it offers may be dropped on the way in.
const card::CardDb& catalogue() {
  static const card::CardDb db = [] {
    auto r = card::CardDb::from_json_str();
    if (!r.ok()) ADD_FAILURE() << r.error();
    return r.ok() ? std::move(r).value() : card::CardDb{};
  }();
  return db;
}

std::string listed(const std::vector<card::NamedReason>& refused) {
  std::string out;
  for (const auto& [name, why] : refused) out += name + ": " + why + "\n";
  return out;
}

TEST(CardTableLoad, NothingRefused) {
  const card::CardDb& db = catalogue();
  EXPECT_TRUE(db.skipped_cards.empty()) << listed(db.skipped_cards);
  EXPECT_TRUE(db.skipped_evolutions.empty()) << listed(db.skipped_evolutions);
  EXPECT_TRUE(db.skipped_hero_forms.empty()) << listed(db.skipped_hero_forms);
  EXPECT_FALSE(db.fallback_towers);
  for (const card::RawCard& c : table().cards) EXPECT_TRUE(db.index(c.name)) << c.name;
  EXPECT_EQ(db.evolution_links.size(), table().evolutions.size());
}

// Every card and tower at the default level and at both ends of its rarity's range, the way
// the constructor checks them (units and spawned rows included through the card).
TEST(CardTableLoad, LevelChecksAtDefaultAndRarityBounds) {
  const card::CardDb& db = catalogue();
  std::int32_t default_level = 1;
  for (const card::RarityRow& r : db.rarities)
    if (r.level_count > 0) default_level = std::max(default_level, r.relative_level + 1);
  auto check = [&db](std::string_view name, std::int32_t level) {
    const auto r = db.index(name);
    ASSERT_TRUE(r) << name;
    std::vector<std::pair<std::uint16_t, std::int32_t>> visited;
    const Status ok = db.check_levels_at(*r, level, visited);
    EXPECT_TRUE(ok.ok()) << name << " at " << level << ": " << (ok.ok() ? "" : ok.error());
  };
  std::vector<std::string> names;
  for (const card::RawCard& c : table().cards) names.push_back(c.name);
  for (const card::RawCard& c : table().towers) names.push_back(c.name);
  for (const std::string& name : names) {
    const card::RarityRow* rarity = db.rarity_of(db.row(*db.index(name)));
    ASSERT_TRUE(rarity) << name;
    check(name, default_level);
    check(name, rarity->relative_level + 1);
    check(name, rarity->relative_level + rarity->level_count);
  }
}

TEST(CardTableLoad, LedgerUnitListsNameLoadedRows) {
  const card::CardDb& db = catalogue();
  const state::Calib calib = state::Calib::shipped();
  const std::vector<std::pair<const char*, const std::vector<std::string>*>> lists = {
      {"post-kill wait", &calib.post_kill_wait_units},
      {"post-kill override", &calib.post_kill_wait_override_units},
      {"death spawn at emission point", &calib.death_spawn_at_emission_units},
      {"death ring", &calib.death_ring_units},
  };
  // The lists name units by the character a row puts down, not by the row's name.
  std::set<std::string> characters;
  for (const card::CardDef& row : db.rows) characters.insert(row.unit_name);
  for (const auto& [what, names] : lists)
    for (const std::string& name : *names)
      EXPECT_TRUE(characters.count(name)) << what << ": " << name;
}

}  // namespace

}  // namespace card_table_test
