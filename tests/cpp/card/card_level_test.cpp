/*
 * Checks which multiplier a card has at a level, which level its units get, and the refusal text
 * when a level does not exist. The fixture fills a CardDb with rarities and cards; tests push more
 * cards and query by the row index that push returns. A local level is the level minus the
 * rarity's relative offset, and must lie between 1 and the rarity's level count. Refusals are
 * matched word for word, while overflowing level arithmetic throws Fault.
 */
#include <gtest/gtest.h>

#include <string>

#include "card/card_db.hpp"
#include "core/fault.hpp"

namespace card_level_test {

namespace {

using namespace skirmosim;
using namespace skirmosim::card;

RarityRow rarity(std::string name, std::int32_t count, std::int32_t relative) {
  // The shipped sequence, without the base level's 100.
  static const std::vector<std::int32_t> seq = {110, 121, 133, 146, 160, 176, 193, 212,
                                                233, 256, 281, 309, 339, 372, 409};
  // The first level is implied, so the ladder holds count - 1 entries: a count of 13 copies 12 and
  // ends at 309. A count outside 1 to 16 would run the iterator outside seq.
  return RarityRow{std::move(name), std::vector<std::int32_t>(seq.begin(), seq.begin() + count - 1),
                   count, relative};
}

CardDef row(std::string name, std::string rar) {
  CardDef d;
  d.name = std::move(name);
  d.rarity = std::move(rar);
  return d;
}

struct Levels : ::testing::Test {
  CardDb db;
  std::uint16_t common, rare, based, own_table, unknown, legendary, short_ladder;
  void SetUp() override {
    // A second rarity of an existing name is never consulted.
    db.rarities = {rarity("Common", 13, 0), rarity("Rare", 11, 2), rarity("Legendary", 5, 8),
                   RarityRow{"Short", {110}, 5, 0}, rarity("Common", 2, 5)};
    // The first Common applies. Under the later one, with 2 levels at offset 5, Knight's level 13
    // would be local 8 and refused.
    common = *db.push(row("Knight", "Common"));
    rare = *db.push(row("Musketeer", "Rare"));
    CardDef b = row("Based", "Common");
    // The base level shifts the ladder: level 5 gives 100 and level 6 the first entry, 110.
    b.level_base = 5;
    based = *db.push(b);
    CardDef t = row("Own", "Common");
    // Unlike a rarity's ladder, a card's own table includes the 100 of its first level.
    t.level_table = std::vector<std::int32_t>{100, 120};
    own_table = *db.push(t);
    unknown = *db.push(row("Nobody", "Mythic"));
    legendary = *db.push(row("Princess", "Legendary"));
    // Short claims 5 levels with one ladder entry, so level 3 passes the range check and then runs
    // off the ladder.
    short_ladder = *db.push(row("Stub", "Short"));
  }
};

TEST_F(Levels, MultipliersAndRefusals) {
  struct Case {
    std::uint16_t Levels::*row;
    std::int32_t level;
    std::int32_t want;  // when error is empty
    std::string error;
  };
  // The range is checked before the table, so Own gets the rarity's refusal at 14 and the
  // short-table one at 3. Musketeer at 13 is local 13 - 2 = 11, the tenth ladder entry, 256. The
  // lowest int32 is written as a subtraction because 2147483648 does not fit an int before it is
  // negated.
  const Case cases[] = {
      {&Levels::common, 1, 100, ""},
      {&Levels::common, 2, 110, ""},
      {&Levels::common, 13, 309, ""},
      {&Levels::common, 14, 0, "Knight (Common) has no level 14 (local 14, valid 1..=13)"},
      {&Levels::common, 0, 0, "Knight (Common) has no level 0 (local 0, valid 1..=13)"},
      {&Levels::common, -2147483647 - 1, 0,
       "Knight (Common) has no level -2147483648 (local -2147483648, valid 1..=13)"},
      {&Levels::rare, 2, 0, "Musketeer (Rare) has no level 2 (local 0, valid 1..=11)"},
      {&Levels::rare, 3, 100, ""},
      {&Levels::rare, 13, 256, ""},
      {&Levels::rare, 14, 0, "Musketeer (Rare) has no level 14 (local 12, valid 1..=11)"},
      {&Levels::legendary, 9, 100, ""},
      {&Levels::legendary, 13, 146, ""},
      {&Levels::based, 4, 0, "Based: level 4 is below its base level 5"},
      {&Levels::based, 5, 100, ""},
      {&Levels::based, 6, 110, ""},
      {&Levels::own_table, 1, 100, ""},
      {&Levels::own_table, 2, 120, ""},
      {&Levels::own_table, 3, 0, "Own: multiplier table too short for level 3 (base 1)"},
      {&Levels::own_table, 14, 0, "Own (Common) has no level 14 (local 14, valid 1..=13)"},
      {&Levels::short_ladder, 2, 110, ""},
      {&Levels::short_ladder, 3, 0, "Stub: multiplier table too short for level 3 (base 1)"},
      {&Levels::unknown, 1, 0, "Nobody: unknown rarity"},
      {&Levels::unknown, 9, 0, "Nobody: unknown rarity"},
  };
  for (const auto& c : cases) {
    auto m = db.level_multiplier(this->*c.row, c.level);
    const std::string label = db.row(this->*c.row).name + " at " + std::to_string(c.level);
    if (c.error.empty()) {
      // ASSERT leaves the test here, so the value is not read from a failed result.
      ASSERT_TRUE(m.ok()) << label << ": " << m.error();
      EXPECT_EQ(*m, c.want) << label;
    } else {
      ASSERT_FALSE(m.ok()) << label;
      EXPECT_EQ(m.error(), c.error) << label;
    }
  }
  // The fixture pushes seven cards, so row 99 does not exist, and that throws where bad levels
  // return an error.
  EXPECT_THROW((void)db.level_multiplier(99, 1), Fault);
}

TEST_F(Levels, UnitLevelsCarryAcrossRarities) {
  // A Rare card at level 9 is at local level 7; a Common unit with level index 0 runs at 7.
  EXPECT_EQ(*db.unit_level(rare, common, 0, 9), 7);
  // Without a level index the unit takes the card's level unchanged.
  EXPECT_EQ(*db.unit_level(rare, common, std::nullopt, 9), 9);
  // Local 5 plus index 1 is local 6, and Rare's offset of 2 makes that level 8.
  EXPECT_EQ(*db.unit_level(common, rare, 1, 5), 8);
  // Local 7 minus 7 is 0, and the refusal names the unit, not the card.
  EXPECT_EQ(db.unit_level(rare, common, -7, 9).error(),
            "Knight (Common) has no level 0 (local 0, valid 1..=13)");
  EXPECT_EQ(db.unit_level(rare, NO_ROW, 0, 9).error(),
            "Musketeer: spawned unit unresolved (the card was rejected after its push)");
  EXPECT_EQ(db.unit_level(unknown, common, 0, 9).error(), "Nobody: unknown rarity");
  EXPECT_EQ(db.unit_level(common, unknown, 0, 9).error(), "Nobody: unknown rarity");
  // The unit's rarity must be known even when no level index asks for a conversion.
  EXPECT_EQ(db.unit_level(common, unknown, std::nullopt, 9).error(), "Nobody: unknown rarity");
  // Level arithmetic that leaves 32 bits is an internal fault.
  EXPECT_THROW((void)db.unit_level(common, common, 2147483647, 1), Fault);
}

TEST_F(Levels, SpawnAndSummonLevels) {
  CardDef spell = row("Graveyard", "Legendary");
  SpellShape::Projectile p;
  p.spawn = SpawnDef{common, 1, std::nullopt, 0};
  StrikeDef s;
  s.delivery = Box<SpellShape>(p);
  spell.spell = SpellDef{SpellShape::Strikes{s}, {}};
  const std::uint16_t graveyard = *db.push(spell);
  // Level 9 is local 9 - 8 = 1 for a Legendary, so the Common unit gets level 1. The spawn is
  // found through the strike's delivery.
  EXPECT_EQ(*db.spawn_level(graveyard, 9), 1);

  // A spell that releases nothing is not rescued by a death projectile that would.
  CardDef empty = row("Zap", "Common");
  empty.spell = SpellDef{SpellShape::AreaEffect{}, {}};
  empty.death_projectile = SpellDef{p, {}};
  const std::uint16_t zap = *db.push(empty);
  EXPECT_EQ(db.spawn_level(zap, 9).error(), "Zap releases no units");
  CardDef bomb = row("Bomb", "Common");
  bomb.death_projectile = SpellDef{p, {}};
  // With no spell on the card, the death projectile's spawn is used.
  EXPECT_EQ(*db.spawn_level(*db.push(bomb), 9), 9);
  EXPECT_EQ(db.spawn_level(common, 9).error(), "Knight releases no units");
  CardDef bare = row("Bare", "Common");
  bare.spell = SpellDef{SpellShape::Strikes{}, {}};
  EXPECT_EQ(db.spawn_level(*db.push(bare), 9).error(), "Bare releases no units");

  CardDef summon = row("Barrel", "Rare");
  summon.spell = SpellDef{SpellShape::Summon{common, 3}, {}};
  // A summoned unit takes the card's level as it is. Going by local levels, Rare 11 would give a
  // Common unit 9.
  EXPECT_EQ(*db.summon_level(*db.push(summon), 11), 11);
  EXPECT_EQ(db.summon_level(graveyard, 11).error(), "Graveyard summons no unit");
}

TEST_F(Levels, CheckLevelsWalksEverythingOnce) {
  // A card whose spawner puts down a unit that refers back to the card.
  CardDef hut = row("Hut", "Rare");
  hut.spawner = SpawnerDef{};
  const std::uint16_t hut_row = *db.push(hut);
  CardDef spear = row("Spear", "Rare");
  spear.death_spawn = DeathSpawnDef{hut_row, 1, {}, {}};
  const std::uint16_t spear_row = *db.push(spear);
  // The two rows refer to each other, so this link has to wait until both pushes have returned an
  // index.
  db.rows[hut_row].spawner->unit = spear_row;
  std::vector<std::pair<std::uint16_t, std::int32_t>> visited;
  // The walk records row and level pairs in order. Spear's link back to Hut at level 5 is already
  // recorded, which ends the cycle.
  EXPECT_TRUE(db.check_levels_at(hut_row, 5, visited).ok());
  EXPECT_EQ(visited,
            (std::vector<std::pair<std::uint16_t, std::int32_t>>{{hut_row, 5}, {spear_row, 5}}));
  EXPECT_TRUE(db.check_levels(hut_row, 13).ok());
  EXPECT_EQ(db.check_levels(hut_row, 14).error(),
            "Hut (Rare) has no level 14 (local 12, valid 1..=11)");

  // The first failure below the card, depth first, is the one reported.
  CardDef tower = row("Tower", "Common");
  tower.spawner = SpawnerDef{};
  tower.spawner->unit = legendary;
  tower.death_spawn = DeathSpawnDef{NO_ROW, 1, {}, {}};
  const std::uint16_t tower_row = *db.push(tower);
  // The spawner is walked before the death spawn. At 8 Princess is local 0 and fails first; at 9
  // she is local 1 and passes, so the walk reaches the unresolved row.
  EXPECT_EQ(db.check_levels(tower_row, 8).error(),
            "Princess (Legendary) has no level 8 (local 0, valid 1..=5)");
  EXPECT_EQ(db.check_levels(tower_row, 9).error(),
            "Tower: spawned unit unresolved (the card was rejected after its push)");

  CardDef variant = row("Variant", "Common");
  variant.spell = SpellDef{
      SpellShape::Variant{{VariantOption{2000, 0, legendary}, VariantOption{1, 0, NO_ROW}}}, {}};
  const std::uint16_t variant_row = *db.push(variant);
  // Options are walked in order: at 7 the first one fails with 7 - 8 = -1, and at 9 it passes and
  // the second is reported.
  EXPECT_EQ(db.check_levels(variant_row, 7).error(),
            "Princess (Legendary) has no level 7 (local -1, valid 1..=5)");
  EXPECT_EQ(db.check_levels(variant_row, 9).error(),
            "Variant: variant form unresolved (the card was rejected after its push)");

  // A spell's released units take their level through the spell's spawn.
  CardDef spell = row("Rocket", "Rare");
  SpellShape::Projectile p;
  p.spawn = SpawnDef{common, 1, std::nullopt, 0};
  spell.spell = SpellDef{p, {}};
  const std::uint16_t rocket = *db.push(spell);
  // Rocket at 3 is local 1, so Knight gets level 1, the lowest valid one. An index of -1 then
  // takes it to 0.
  EXPECT_TRUE(db.check_levels(rocket, 3).ok());
  db.rows[rocket].spell->shape.get_if<SpellShape::Projectile>()->spawn->level_index = -1;
  EXPECT_EQ(db.check_levels(rocket, 3).error(),
            "Knight (Common) has no level 0 (local 0, valid 1..=13)");
}

}  // namespace

}  // namespace card_level_test
