#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "card/load/load_catalogue_steps.hpp"
#include "json/reader.hpp"
#include "load_support.hpp"

namespace load_enchant_test {

namespace {

using namespace skirmosim;
using namespace skirmosim::card;
using namespace load_support;

using PerAttacker = std::vector<std::tuple<std::uint16_t, std::int32_t, std::int32_t>>;

RawMap<json::Value> map_of(std::string_view text) {
  auto tree = json::parse(text);
  EXPECT_TRUE(tree.ok()) << tree.error();
  RawMap<json::Value> out;
  for (auto& m : std::move(tree).value().take_members()) out.emplace(m.key, std::move(m.value));
  return out;
}

const RawMap<json::Value> UNITS = map_of(R"({
  "Archer": {"raw": {"Projectile": "Arrow"}},
  "Wizard": {"raw": {"Projectile": "Fireball", "CustomFirstProjectile": "Fireball"}},
  "Sniper": {"raw": {"Projectile": "Dart", "CustomFirstProjectile": "FirstDart"}},
  "Thrower": {"raw": {"Projectile": "Barrel"}},
  "Knight": {"raw": "not an object", "Projectile": "Sword"},
  "Zap": {"raw": {"Projectile": "Spark"}}
})");
const RawMap<json::Value> PROJECTILES = map_of(R"({
  "Barrel": {"spawn_projectile": {"name": "Roll"}},
  "Arrow": {"spawn_projectile": {"name": 5}}
})");

// Rows: 0 Buffer (the enchanter), 1 Archer, 2 Wizard, 3 Sniper, 4 Thrower, 5 Knight, 6 Zap (a
// spell), 7 Gone (refused: no name), 8 Nameless (its unit has no units entry).
CardDb catalogue(std::vector<std::pair<std::string, std::int32_t>> multipliers,
                 std::vector<std::string> excluded = {}) {
  CardDb db;
  CardDef buffer = playable("Buffer");
  buffer.enchant = EnchantDef{};
  buffer.enchant->multipliers = std::move(multipliers);
  buffer.enchant->excluded_units = std::move(excluded);
  buffer.enchant->per_attacker = {{99, 1, 1}};  // replaced, not extended
  push(db, buffer);
  for (const char* name : {"Archer", "Wizard", "Sniper", "Thrower", "Knight"})
    push(db, playable(name));
  CardDef zap = playable("Zap", CardKind::Spell);
  zap.spell = area_spell();
  push(db, zap);
  push(db, playable("Gone"));
  db.names.erase("Gone");
  push(db, playable("Nameless"));
  return db;
}

struct EnchantCase {
  const char* what;
  std::vector<std::pair<std::string, std::int32_t>> multipliers;
  PerAttacker want;
};

TEST(LoadEnchant, MultipliersPerAttackingRow) {
  const EnchantCase cases[] = {
      {"own shot", {{"Arrow", 1500}}, {{1, 1500, 1000}}},
      {"own shot and the projectile it releases",
       {{"Barrel", 1500}, {"Roll", 800}},
       {{4, 1500, 800}}},
      {"only the released projectile", {{"Roll", 800}}, {{4, 1000, 800}}},
      // A first shot equal to the shot is looked up once, and the shot beats the unit's name.
      {"shot before unit name", {{"Wizard", 900}, {"Fireball", 1200}}, {{2, 1200, 1000}}},
      {"first shot before unit name", {{"Sniper", 900}, {"FirstDart", 1100}}, {{3, 1100, 1000}}},
      {"shot before first shot", {{"FirstDart", 1100}, {"Dart", 700}}, {{3, 700, 1000}}},
      {"unit name", {{"Knight", 700}, {"Nameless", 600}}, {{5, 700, 1000}, {8, 600, 1000}}},
      {"a raw that is no object gives no shots", {{"Sword", 700}}, {}},
      {"last value of a repeated name", {{"Knight", 700}, {"Knight", 300}}, {{5, 300, 1000}}},
      {"spells and refused rows are never listed", {{"Zap", 500}, {"Spark", 500}, {"Gone", 5}}, {}},
      {"a released name that is no string", {{"Arrow", 1200}, {"5", 1}}, {{1, 1200, 1000}}},
      {"the enchanter itself is a candidate", {{"Buffer", 1300}}, {{0, 1300, 1000}}},
  };
  for (const EnchantCase& c : cases) {
    CardDb db = catalogue(c.multipliers);
    fill_enchant_tables(db, UNITS, PROJECTILES);
    EXPECT_EQ(db.row(0).enchant->per_attacker, c.want) << c.what;
    EXPECT_TRUE(db.row(0).enchant->excluded.empty()) << c.what;
  }
}

TEST(LoadEnchant, ExcludedRowsMayStillBeAttackers) {
  CardDb db = catalogue({{"Knight", 700}}, {"Knight", "Archer", "Zap", "Gone", "Nobody"});
  CardDef second = playable("Second");
  second.enchant = EnchantDef{};
  second.enchant->excluded_units = {"Wizard"};
  push(db, second);
  fill_enchant_tables(db, UNITS, PROJECTILES);
  EXPECT_EQ(db.row(0).enchant->excluded, (std::vector<std::uint16_t>{1, 5}));
  EXPECT_EQ(db.row(0).enchant->per_attacker, (PerAttacker{{5, 700, 1000}}));
  EXPECT_EQ(db.row(9).enchant->excluded, (std::vector<std::uint16_t>{2}));
  EXPECT_TRUE(db.row(9).enchant->per_attacker.empty());
  EXPECT_FALSE(db.row(1).enchant);
}

}  // namespace

}  // namespace load_enchant_test
