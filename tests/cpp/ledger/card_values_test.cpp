/*
 * Exercises the overlay that reads replacement card values from a ledger and writes them onto a
 * card catalogue. The reading tests wrap a JSON fragment with ledger_with and compare the parsed
 * rows or the error. The applying tests build a small catalogue in memory, pair it with a Calib
 * made by overlay, and hand both to with_card_values, which gives back a catalogue or an error.
 * The overlay acts only when its arm is on and its table equals the catalogue's version, so the
 * fixtures and overlay must keep the same version string. Errors are compared as whole strings, so
 * a change of wording breaks these tests.
 */
#include "ledger/card_values.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "card/card_db.hpp"
#include "json/json.hpp"
#include "ledger/calib.hpp"

namespace card_values_test {

namespace {

using namespace skirmosim;
using namespace skirmosim::state;

// A ledger holding only the overlay entry, with `value` given as JSON text.
json::Value ledger_with(const std::string& value) {
  // The fragment is pasted in unescaped, so it must be a complete JSON value: a string needs its
  // own quotes. The three closing braces end the entry, the cards object and the document.
  auto v = json::parse(R"({"cards": {"CLIENT16402_VALUES": {"value": )" + value + "}}}");
  EXPECT_TRUE(v.ok()) << v.error();
  // A function that returns a value can't use ASSERT, which returns void. A bad fragment is
  // therefore recorded as a failure above, and an empty value is returned so that the caller can
  // go on without dereferencing an error.
  return v.ok() ? *v : json::Value();
}

TEST(CardColumn, TextsRoundTrip) {
  // The list is written by hand, so a column added to the enum is not covered until it is added
  // here too.
  for (auto c :
       {CardColumn::Hitpoints, CardColumn::ProjectileDamage, CardColumn::CrownTowerDamagePercent,
        CardColumn::AreaHitSpeed, CardColumn::AreaBuffTime})
    EXPECT_EQ(card_column_from_text(text_of(c)), c);
  // Matching is case-sensitive: the same word with a small h is unknown and gives nullopt.
  EXPECT_EQ(card_column_from_text("hitpoints"), std::nullopt);
  EXPECT_EQ(card_column_from_text(""), std::nullopt);
}

TEST(CardValues, RowsFollowCardNamesThenColumnTexts) {
  const auto rows = CardValue::list_from_ledger(ledger_with(R"({"values": {
      "Fireball": {"CrownTowerDamagePercent": -77, "AreaBuffTime": 1},
      "Bomber": {"Hitpoints": 300, "ProjectileDamage": -2147483648}}})"));
  ASSERT_TRUE(rows.ok()) << rows.error();
  // The input is deliberately out of order: Fireball comes before Bomber, and its
  // CrownTowerDamagePercent before its AreaBuffTime. Rows come back sorted by card name, then by
  // the column's text, not by the enum's order. The -2147483648 checks that the lowest i32 is
  // still read.
  const std::vector<CardValue> expected = {
      {"Bomber", CardColumn::Hitpoints, 300},
      {"Bomber", CardColumn::ProjectileDamage, -2147483648},
      {"Fireball", CardColumn::AreaBuffTime, 1},
      {"Fireball", CardColumn::CrownTowerDamagePercent, -77},
  };
  EXPECT_EQ(*rows, expected);
  // An empty object is a valid list of no rows, unlike a missing "values" key, which ListRefusals
  // expects to be an error.
  const auto none = CardValue::list_from_ledger(ledger_with(R"({"values": {}})"));
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->empty());
}

TEST(CardValues, ListRefusals) {
  // Each error carries the path down to the key that failed, so the cases step inwards: the values
  // object, a card, a column, then the number. 2147483648 is one past the largest i32. 5.0 is
  // refused although it is a whole number, and the message quotes it as it was written. In the
  // last case A is reported although B comes first in the text.
  const struct {
    const char* value;
    const char* error;
  } cases[] = {
      {R"({"arm": "none"})",
       "cards.CLIENT16402_VALUES.value.values: an object of card names is required"},
      {R"({"values": []})",
       "cards.CLIENT16402_VALUES.value.values: an object of card names is required"},
      {R"("client16402")",
       "cards.CLIENT16402_VALUES.value.values: an object of card names is required"},
      {R"({"values": {"Knight": 5}})",
       "cards.CLIENT16402_VALUES.value.values.Knight: an object of column names is required"},
      {R"({"values": {"Knight": {"hitpoints": 5}}})",
       "cards.CLIENT16402_VALUES.value.values.Knight.hitpoints: not a column the overlay replaces "
       "(Hitpoints, ProjectileDamage, CrownTowerDamagePercent, AreaHitSpeed, AreaBuffTime)"},
      {R"({"values": {"Knight": {"Hitpoints": 2147483648}}})",
       "cards.CLIENT16402_VALUES.value.values.Knight.Hitpoints: 2147483648 is not an i32"},
      {R"({"values": {"Knight": {"Hitpoints": 5.0}}})",
       "cards.CLIENT16402_VALUES.value.values.Knight.Hitpoints: 5.0 is not an i32"},
      {R"({"values": {"Knight": {"Hitpoints": "5"}}})",
       "cards.CLIENT16402_VALUES.value.values.Knight.Hitpoints: \"5\" is not an i32"},
      // The first problem in key order ends the reading.
      {R"({"values": {"B": {"Hitpoints": null}, "A": {"Nope": 1}}})",
       "cards.CLIENT16402_VALUES.value.values.A.Nope: not a column the overlay replaces "
       "(Hitpoints, ProjectileDamage, CrownTowerDamagePercent, AreaHitSpeed, AreaBuffTime)"},
  };
  for (const auto& c : cases) {
    const auto rows = CardValue::list_from_ledger(ledger_with(c.value));
    // ASSERT leaves the whole test, so the cases after a wrongly accepted one don't run. It has to
    // come first because error() is only meaningful on a failed result.
    ASSERT_FALSE(rows.ok()) << c.value;
    EXPECT_EQ(rows.error(), c.error);
  }
}

TEST(CardValues, TableIsANonEmptyString) {
  // This ledger has no "values" key and still gives its table, just as the lists above are read
  // without a "table": the two readers don't depend on each other.
  const auto ok = CardValue::table_from_ledger(ledger_with(R"({"table": "cards-15535.1"})"));
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(*ok, "cards-15535.1");
  // Empty, of the wrong type and absent all end in the same message.
  for (const char* value : {R"({"table": ""})", R"({"table": 1})", R"({"arm": "none"})"}) {
    const auto r = CardValue::table_from_ledger(ledger_with(value));
    ASSERT_FALSE(r.ok()) << value;
    EXPECT_EQ(r.error(),
              "cards.CLIENT16402_VALUES.value.table: the version of the card table the values "
              "correct is required");
  }
}

// ---- applying the rows to a catalogue ----------------------------------------------------

using card::CardDef;
using card::CardKind;
using card::SpellShape;

// Hitpoints, damage and the other unit fields keep their defaults. The shape alone decides which
// columns a spell accepts.
CardDef spell(std::string name, SpellShape shape) {
  CardDef d;
  d.name = std::move(name);
  d.kind = CardKind::Spell;
  d.spell = card::SpellDef{std::move(shape), {}};
  return d;
}

// Gives the hit a buff, which AreaBuffTime needs: the column replaces the time of an existing buff
// and is refused where there is none. The 1000 is that time in ms, distinct from the values the
// tests write over it.
card::SpellHit hit_with_buff() {
  card::SpellHit h;
  h.crown_pct = 100;
  h.buff = BuffApply{3, 1000};
  return h;
}

// The damage matters to the range tests, where a crown-tower share is weighed against it. With
// 1000 damage a share overflows long before the percentage itself does.
card::SpellHit hit_of(std::int32_t damage) {
  card::SpellHit h;
  h.damage = damage;
  return h;
}

// One row per shape the overlay treats differently, under the version the ledger names.
std::shared_ptr<const card::CardDb> catalogue() {
  // Arrows has a projectile without a hit, Golem a death area without a buff, and Zap a plain
  // area, so that each can trigger its own refusal. Lightning nests a second hit inside its
  // delivery, and its two 500 ms gaps fill its 1000 ms life. Tests rely on these numbers, so
  // changing one here changes the expected values below.
  auto db = std::make_shared<card::CardDb>();
  db->version = "cards-15535.1";
  CardDef knight;
  knight.name = "Knight";
  knight.hitpoints = 1000;
  knight.crown_tower_damage_percent = 100;
  CardDef archer;
  archer.name = "Archer";
  archer.damage = 100;
  archer.projectile = card::ProjectileDef{600, 0};
  card::StrikeDef strike;
  strike.hit.crown_pct = 100;
  strike.life_ms = 1000;
  strike.gaps_ms = {500, 500};
  strike.delivery = card::Box<SpellShape>(
      SpellShape(SpellShape::Projectile{1000, card::SpellHit{}, 0, 0, std::nullopt}));
  CardDef bomber;
  bomber.name = "Bomber";
  bomber.death_area_effect =
      card::SpellDef{SpellShape(SpellShape::AreaEffect{hit_with_buff()}), {}};
  CardDef golem;
  golem.name = "Golem";
  golem.death_area_effect = card::SpellDef{SpellShape(SpellShape::AreaEffect{}), {}};
  const CardDef rows[] = {
      knight,
      archer,
      bomber,
      golem,
      spell("Fireball", SpellShape::Projectile{600, hit_of(1000), 0, 0, std::nullopt}),
      spell("Arrows", SpellShape::Projectile{600, std::nullopt, 0, 0, std::nullopt}),
      spell("Zap", SpellShape::AreaEffect{}),
      spell("Poison", SpellShape::PulsingAreaEffect{hit_with_buff(), 8000, 1000, std::nullopt}),
      spell("Log", SpellShape::Rolling{}),
      spell("Lightning", SpellShape::Strikes{card::Box<card::StrikeDef>(strike)}),
      spell("Echo", SpellShape::Echo{}),
      spell("Mirror", SpellShape::Mirror{}),
  };
  // A refused row only records a failure and the catalogue is returned without it; a later lookup
  // of that name would then have nothing to dereference.
  for (const CardDef& r : rows) EXPECT_TRUE(db->push(r).ok());
  return db;
}

// Starts from the shipped calibration and changes only the overlay's fields. The table string must
// equal the version set in catalogue(), or with_card_values hands the catalogue back untouched and
// the tests that expect changes or refusals fail.
Calib overlay(std::vector<CardValue> values) {
  Calib c = Calib::shipped();
  c.card_values = CardValuesArm::Client16402;
  c.card_values_table = "cards-15535.1";
  c.card_value_overrides = std::move(values);
  return c;
}

const CardDef& row(const card::CardDb& db, std::string_view name) {
  // The index is dereferenced unchecked, so the name must be in the catalogue. The reference
  // points into db, which has to outlive it.
  return db.row(*db.index(name));
}

TEST(CardValuesApply, OffOrForAnotherVersionKeepsTheCatalogue) {
  const auto db = catalogue();
  // A row for an unknown card is refused when the overlay applies, as RefusalsNameTheCardAndColumn
  // shows. Success here therefore proves that the rows weren't applied at all.
  const std::vector<CardValue> unknown = {{"NoSuchCard", CardColumn::Hitpoints, 1}};
  Calib off = overlay(unknown);
  off.card_values = CardValuesArm::None;
  Calib other = overlay(unknown);
  other.card_values_table = "cards-1.0";
  for (const Calib& c : {off, other}) {
    const auto r = with_card_values(c, db);
    ASSERT_TRUE(r.ok()) << r.error();
    // Compares addresses, not contents: when nothing applies, the same object comes back and no
    // copy is made.
    EXPECT_EQ(r->get(), db.get());
  }
}

TEST(CardValuesApply, WritesEachColumnIntoACopy) {
  const auto db = catalogue();
  // Taken before the call so that the input can be compared by value afterwards. The catalogue is
  // shared, so the overlay must write into its own copy.
  const card::CardDb before = *db;
  const auto r = with_card_values(overlay({
                                      {"Knight", CardColumn::Hitpoints, 1500},
                                      {"Knight", CardColumn::CrownTowerDamagePercent, -20},
                                      {"Archer", CardColumn::ProjectileDamage, 77},
                                      {"Fireball", CardColumn::CrownTowerDamagePercent, -77},
                                      {"Zap", CardColumn::CrownTowerDamagePercent, 5},
                                      {"Poison", CardColumn::CrownTowerDamagePercent, -1},
                                      {"Log", CardColumn::CrownTowerDamagePercent, -2},
                                      {"Lightning", CardColumn::CrownTowerDamagePercent, -3},
                                      {"Lightning", CardColumn::AreaHitSpeed, 400},
                                      {"Poison", CardColumn::AreaBuffTime, 250},
                                      {"Bomber", CardColumn::AreaBuffTime, 333},
                                  }),
                                  db);
  ASSERT_TRUE(r.ok()) << r.error();
  const card::CardDb& out = **r;
  EXPECT_NE(r->get(), db.get());
  EXPECT_EQ(*db, before) << "the given catalogue was changed";
  EXPECT_EQ(row(out, "Knight").hitpoints, 1500);
  // The column holds an offset from 100, and the catalogue stores the sum: -20 gives 100 - 20 =
  // 80. The same rule turns Fireball's -77 into 23 and Zap's 5 into 105.
  EXPECT_EQ(row(out, "Knight").crown_tower_damage_percent, 80);
  EXPECT_EQ(row(out, "Archer").damage, 77);
  EXPECT_EQ(row(out, "Fireball").spell->shape.get_if<SpellShape::Projectile>()->hit->crown_pct, 23);
  EXPECT_EQ(row(out, "Zap").spell->shape.get_if<SpellShape::AreaEffect>()->hit.crown_pct, 105);
  const auto* poison = row(out, "Poison").spell->shape.get_if<SpellShape::PulsingAreaEffect>();
  // Poison gets two rows, share and buff time. Both must survive, so the second write may not
  // reset what the first one changed in the same hit.
  EXPECT_EQ(poison->hit.crown_pct, 99);
  EXPECT_EQ(poison->hit.buff->time_ms, 250);
  EXPECT_EQ(row(out, "Log").spell->shape.get_if<SpellShape::Rolling>()->hit.crown_pct, 98);
  const auto& strike = *row(out, "Lightning").spell->shape.get_if<SpellShape::Strikes>()->def;
  EXPECT_EQ(strike.hit.crown_pct, 97);
  // The share is written to the strike's own hit and also to the hit carried by its delivery
  // projectile. Missing the nested one would leave two different shares on one spell.
  EXPECT_EQ((*strike.delivery)->get_if<SpellShape::Projectile>()->hit->crown_pct, 97);
  EXPECT_EQ(strike.gaps_ms, (std::vector<std::int32_t>{400, 400}));
  // Bomber is not a spell: for a unit, AreaBuffTime reaches the buff in its death area.
  const auto* death = row(out, "Bomber").death_area_effect->shape.get_if<SpellShape::AreaEffect>();
  EXPECT_EQ(death->hit.buff->time_ms, 333);
}

TEST(CardValuesApply, HitSpeedFillsTheLifeDuration) {
  // The gaps are rebuilt rather than edited in place: as many equal gaps as fit whole into the
  // 1000 ms life. 400 fits twice and leaves 200 ms unused, 333 fits three times, and 1 fits 1000
  // times. The parentheses in the last case matter, since braces would make a vector of just the
  // two elements 1000 and 1.
  const struct {
    std::int32_t value;
    std::vector<std::int32_t> gaps;
  } cases[] = {{400, {400, 400}},
               {1000, {1000}},
               {333, {333, 333, 333}},
               {1, std::vector<std::int32_t>(1000, 1)}};
  for (const auto& c : cases) {
    const auto r =
        with_card_values(overlay({{"Lightning", CardColumn::AreaHitSpeed, c.value}}), catalogue());
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(row(**r, "Lightning").spell->shape.get_if<SpellShape::Strikes>()->def->gaps_ms,
              c.gaps);
  }
}

TEST(CardValuesApply, RefusalsNameTheCardAndColumn) {
  // A column is refused when the card has no place for it, even if the number is fine. Zero is
  // refused for HitSpeed and BuffTime, and 1001 because no whole gap fits into Lightning's 1000
  // ms. The three last cases reach one message by different ways: an area without a buff, a death
  // area without a buff, and no area at all.
  const struct {
    CardValue value;
    const char* error;
  } cases[] = {
      {{"Nobody", CardColumn::Hitpoints, 1},
       "cards.CLIENT16402_VALUES Nobody.Hitpoints: no card of that name is loaded"},
      {{"Zap", CardColumn::Hitpoints, 1},
       "cards.CLIENT16402_VALUES Zap.Hitpoints: a spell has no hitpoints"},
      {{"Knight", CardColumn::ProjectileDamage, 1},
       "cards.CLIENT16402_VALUES Knight.ProjectileDamage: the card fires no projectile"},
      {{"Arrows", CardColumn::CrownTowerDamagePercent, -50},
       "cards.CLIENT16402_VALUES Arrows.CrownTowerDamagePercent: the spell deals no damage"},
      {{"Echo", CardColumn::CrownTowerDamagePercent, -50},
       "cards.CLIENT16402_VALUES Echo.CrownTowerDamagePercent: an echoing area's crown-tower "
       "share is not replaced"},
      {{"Mirror", CardColumn::CrownTowerDamagePercent, -50},
       "cards.CLIENT16402_VALUES Mirror.CrownTowerDamagePercent: the spell's own object carries "
       "no crown-tower share"},
      {{"Zap", CardColumn::AreaHitSpeed, 400},
       "cards.CLIENT16402_VALUES Zap.AreaHitSpeed: only a striking area's HitSpeed is replaced "
       "(Lightning)"},
      {{"Lightning", CardColumn::AreaHitSpeed, 0},
       "cards.CLIENT16402_VALUES Lightning.AreaHitSpeed: 0 is not a HitSpeed"},
      {{"Lightning", CardColumn::AreaHitSpeed, 1001},
       "cards.CLIENT16402_VALUES Lightning.AreaHitSpeed: a 1001 ms HitSpeed never strikes inside "
       "a 1000 ms LifeDuration"},
      {{"Poison", CardColumn::AreaBuffTime, 0},
       "cards.CLIENT16402_VALUES Poison.AreaBuffTime: 0 is not a BuffTime"},
      {{"Zap", CardColumn::AreaBuffTime, 100},
       "cards.CLIENT16402_VALUES Zap.AreaBuffTime: only an area that hangs a buff has a BuffTime "
       "(a spell's own area, or a death's)"},
      {{"Golem", CardColumn::AreaBuffTime, 100},
       "cards.CLIENT16402_VALUES Golem.AreaBuffTime: only an area that hangs a buff has a "
       "BuffTime (a spell's own area, or a death's)"},
      {{"Knight", CardColumn::AreaBuffTime, 100},
       "cards.CLIENT16402_VALUES Knight.AreaBuffTime: only an area that hangs a buff has a "
       "BuffTime (a spell's own area, or a death's)"},
  };
  // One catalogue serves all cases, so a write leaking out of a refused call would show in the
  // comparison after the loop.
  const auto db = catalogue();
  const card::CardDb before = *db;
  for (const auto& c : cases) {
    // A good row before the bad one is discarded with the copy.
    const auto r = with_card_values(overlay({{"Knight", CardColumn::Hitpoints, 5}, c.value}), db);
    ASSERT_FALSE(r.ok()) << c.error;
    EXPECT_EQ(r.error(), c.error);
  }
  EXPECT_EQ(*db, before);
}

// Each value is refused one past where the tick's arithmetic on it leaves its integers; a share
// is weighed against the damage the row deals once every row is written.
TEST(CardValuesApply, ValuesStayWithinTheArithmetic) {
  // A share must satisfy two limits. 100 + value must fit 32 bits, so INT32_MAX - 100 is the last
  // one accepted. Then damage * share / 100 must fit too: for Fireball's 1000 damage, 214748364%
  // gives 2147483640 and passes, while 214748365% gives 2147483650 and doesn't. Negative shares
  // are weighed by magnitude, and the message prints it without the sign. Hitpoints likewise
  // exclude INT32_MIN, whose magnitude is one too large.
  const struct {
    std::vector<CardValue> values;
    const char* error;  // empty: applies
  } cases[] = {
      {{{"Knight", CardColumn::Hitpoints, INT32_MAX}}, ""},
      {{{"Knight", CardColumn::Hitpoints, INT32_MIN}},
       "cards.CLIENT16402_VALUES Knight.Hitpoints: -2147483648 is not between -2147483647 and "
       "2147483647 (times the row's top level multiplier, 100%, it must stay within 32 bits)"},
      {{{"Archer", CardColumn::ProjectileDamage, -INT32_MAX}}, ""},
      {{{"Knight", CardColumn::CrownTowerDamagePercent, -200}}, ""},
      // The fixture's Knight deals no damage: any share of nothing is nothing.
      {{{"Knight", CardColumn::CrownTowerDamagePercent, INT32_MAX - 100}}, ""},
      {{{"Knight", CardColumn::CrownTowerDamagePercent, INT32_MAX - 99}},
       "cards.CLIENT16402_VALUES Knight.CrownTowerDamagePercent: 2147483548 is not a share (100 + "
       "value passes the 32-bit range)"},
      {{{"Fireball", CardColumn::CrownTowerDamagePercent, 214748264}}, ""},
      {{{"Fireball", CardColumn::CrownTowerDamagePercent, 214748265}},
       "cards.CLIENT16402_VALUES Fireball.CrownTowerDamagePercent: 214748265 is not a share of a "
       "hit (1000 damage at the row's top level, times 214748365%, passes the 32-bit range)"},
      {{{"Fireball", CardColumn::CrownTowerDamagePercent, -214748465}},
       "cards.CLIENT16402_VALUES Fireball.CrownTowerDamagePercent: -214748465 is not a share of a "
       "hit (1000 damage at the row's top level, times 214748365%, passes the 32-bit range)"},
  };
  for (const auto& c : cases) {
    const auto r = with_card_values(overlay(c.values), catalogue());
    // Compares the text; == on the two char pointers would compare addresses.
    if (std::string_view(c.error).empty()) {
      EXPECT_TRUE(r.ok()) << r.error();
    } else {
      ASSERT_FALSE(r.ok()) << c.error;
      EXPECT_EQ(r.error(), c.error);
    }
  }
}

// A unit's share is weighed against its largest hit at its top level: the largest of its
// blows, dash and death, raised by the catalogue's strongest damage buff.
TEST(CardValuesApply, AUnitShareIsWeighedAgainstItsLargestHit) {
  // Builds a fresh catalogue for each case. The edit runs before the Prince is pushed, so its
  // changes land in the stored row, and it also gets the catalogue so that it can add buffs or
  // other cards.
  const auto fixture = [](auto&& edit) {
    auto db = std::make_shared<card::CardDb>();
    db->version = "cards-15535.1";
    CardDef prince;
    prince.name = "Prince";
    prince.damage = 100;
    prince.crown_tower_damage_percent = 100;
    edit(prince, *db);
    EXPECT_TRUE(db->push(prince).ok());
    return std::shared_ptr<const card::CardDb>(std::move(db));
  };
  const auto plain = [](CardDef&, card::CardDb&) {};
  const auto charged = [](CardDef& r, card::CardDb&) { r.charge = card::ChargeDef{0, 200, 200}; };
  // The dash has to be created before its damage can be set. Its -300 is weighed as 300, and so
  // outranks the plain 100 hit.
  const auto dashing = [](CardDef& r, card::CardDb&) {
    r.dash = card::DashDef{};
    r.dash->damage = -300;
  };
  const auto dying = [](CardDef& r, card::CardDb&) { r.death_damage = 400; };
  // The buff is only listed in the catalogue, not tied to the Prince, yet it counts: the charged
  // 200 raised to 250% is the 500 in the expected error.
  const auto buffed = [](CardDef& r, card::CardDb& db) {
    r.charge = card::ChargeDef{0, 200, 200};
    BuffDef b;
    b.damage_pct = 250;
    db.buffs.push_back(b);
  };
  // An enchanter lending the Prince twice its 1000: the unit's share of it under one law.
  const auto enchanted = [](CardDef&, card::CardDb& db) {
    CardDef enchanter;
    enchanter.name = "Enchanter";
    enchanter.enchant = card::EnchantDef{};
    enchanter.enchant->added = 1000;
    enchanter.enchant->per_attacker = {{1, 2000, 0}};
    EXPECT_TRUE(db.push(enchanter).ok());
  };
  // Widens to 64 bits before adding 100, so the sum can't overflow. It prints that sum with its
  // sign, while the real message shows a magnitude, so it suits only values of -100 and above.
  const auto past = [](std::int32_t v, std::int32_t damage) {
    return "cards.CLIENT16402_VALUES Prince.CrownTowerDamagePercent: " + std::to_string(v) +
           " is not a share of a hit (" + std::to_string(damage) +
           " damage at the row's top level, times " + std::to_string(std::int64_t{v} + 100) +
           "%, passes the 32-bit range)";
  };
  // Cases come in pairs around the limit damage * (100 + value) / 100 <= 2147483647. For the
  // charged 200, 1073741723 gives 2147483646 and the next value 2147483648. The enchanted cases
  // show that the law matters: 107374083 passes under CrownColumn, but with the attacker's percent
  // on the 2000 added damage it comes to 2147483660 and is refused.
  const struct {
    std::function<void(CardDef&, card::CardDb&)> edit;
    std::int32_t value;
    std::string error;  // empty: applies
    // Comes last and has a default, so only the cases that test another law need to name one.
    EnchantCrownBonus law = EnchantCrownBonus::CrownColumn;
  } cases[] = {
      {plain, 50, ""},
      {plain, -201, ""},
      {plain, INT32_MAX - 100, ""},  // a 100 hit takes every share 32 bits hold
      {charged, 1073741723, ""},
      {charged, 1073741724, past(1073741724, 200)},
      {dashing, 715827782, ""},
      {dashing, 715827783, past(715827783, 300)},
      {dying, 536870811, ""},
      {dying, 536870812, past(536870812, 400)},
      {buffed, 429496629, ""},
      {buffed, 429496630, past(429496630, 500)},
      {enchanted, 107374083, ""},
      {enchanted, 107374082, "", EnchantCrownBonus::AddedWithAttackerPercent},
      {enchanted, 107374083, past(107374083, 2000), EnchantCrownBonus::AddedWithAttackerPercent},
  };
  for (const auto& c : cases) {
    Calib calib = overlay({{"Prince", CardColumn::CrownTowerDamagePercent, c.value}});
    calib.enchant_crown_bonus = c.law;
    const auto r = with_card_values(calib, fixture(c.edit));
    if (c.error.empty()) {
      ASSERT_TRUE(r.ok()) << c.value << ": " << r.error();
      // The value is stored unclamped: -201 becomes a share of -101.
      EXPECT_EQ(row(**r, "Prince").crown_tower_damage_percent, c.value + 100);
    } else {
      ASSERT_FALSE(r.ok()) << c.value;
      EXPECT_EQ(r.error(), c.error);
    }
  }
}

}  // namespace

}  // namespace card_values_test
