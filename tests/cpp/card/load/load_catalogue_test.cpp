/*
 * Feeds load_catalogue small JSON tables put together from strings and checks the catalogue that
 * comes back. The helpers write single rows as text, Doc joins them into one table, and load turns
 * that into a CardDb whose rows refer to one another by index. A table that cannot be read fails
 * the whole load, while a row that cannot be used is recorded with a reason and the load goes on.
 * Many checks depend on row order: cards, towers, referenced units, evolutions, fallback towers,
 * then hero forms. The final test runs the same kind of checks on the compiled-in table.
 */
#include "card/load/load_catalogue.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "card/rarity.hpp"
#include "card/table/read_card.hpp"
#include "core/embedded.hpp"

namespace load_catalogue_test {

namespace {

using namespace skirmosim;
using namespace skirmosim::card;

// ---- small card tables ----

// A troop that converts, with `more` members spliced in.
std::string troop(std::string_view name, std::string_view more = "") {
  // With no `more` this is a complete card that loads. It sets no count, which the member checks
  // further down treat as one troop.
  std::string s = R"({"name": ")" + std::string(name) +
                  R"(", "kind": "troop", "elixir": 3, "rarity": "Common", "hitpoints": 100,
      "hit_speed_ms": 1000, "range_milli": 1000, "collision_radius_milli": 500)";
  // The comma is added here, so `more` must begin with a member and not with a comma, the reverse
  // of Doc::more.
  if (!more.empty()) s += ", " + std::string(more);
  return s + "}";
}

// A units-map entry: the same row without its kind, which the loader gives it.
std::string unit(std::string_view name, std::string_view more = "",
                 std::string_view rarity = "Common") {
  // The name is written twice, as the key in the units map and as the record's own name. The
  // result is a key and value pair, so it is valid only inside Doc's units object.
  std::string s = "\"" + std::string(name) + R"(": {"name": ")" + std::string(name) +
                  R"(", "rarity": ")" + std::string(rarity) +
                  R"(", "hitpoints": 30, "hit_speed_ms": 1000,
      "range_milli": 500, "collision_radius_milli": 300)";
  if (!more.empty()) s += ", " + std::string(more);
  return s + "}";
}

// Returns a bare member with no comma on either side; a caller that combines two of these puts ",
// " between them.
std::string spawner_of(std::string_view u) {
  return R"("spawner": {"character": ")" + std::string(u) +
         R"(", "number": 1, "pause_time_ms": 5000})";
}
// No count is written. The rider cases in UseChecks accept this form as leaving one unit and
// refuse a count of 3.
std::string death_spawn_of(std::string_view u) {
  return R"("death_spawn": {"character": ")" + std::string(u) + R"("})";
}

// Supplied by default through Doc. The fallback test leaves it out and expects the same 2400
// hitpoints and 500 ms load time from the tower the loader adds.
const std::string KING = R"({"name": "KingTower", "kind": "building", "rarity": "Common",
  "hitpoints": 2400, "damage": 50, "hit_speed_ms": 1000, "load_time_ms": 500, "range_milli": 7000,
  "collision_radius_milli": 1400, "attacks_air": true, "projectile": {"speed": 1000},
  "no_deploy_size_tiles": [18, 16]})";
// Its 1400 hitpoints and 7500 range are also what the fallback test expects when the table has no
// towers.
const std::string PRINCESS = R"({"name": "PrincessTower", "kind": "building",
  "rarity": "Common", "hitpoints": 1400, "damage": 50, "hit_speed_ms": 800, "range_milli": 7500,
  "collision_radius_milli": 1000, "attacks_air": true, "projectile": {"speed": 600},
  "no_deploy_size_tiles": [11, 21]})";

// A spell card: a projectile that lands a hit.
const std::string ZAP = R"({"name": "Zap", "kind": "spell", "elixir": 2, "rarity": "Common",
  "projectile": {"name": "ZapShot", "speed": 600, "damage": 100, "radius_milli": 2500,
  "aoe_to_ground": true}, "spell": {}})";

// Keeps the parts of a table as JSON text and joins them only when text() is called, so a test can
// change a field after construction. Both towers are present by default, which keeps fallback rows
// out of tests that do not ask for them.
struct Doc {
  Doc(std::vector<std::string> cards, std::vector<std::string> units = {},
      std::vector<std::string> towers = {KING, PRINCESS}, std::string more = "")
      : cards(std::move(cards)),
        units(std::move(units)),
        towers(std::move(towers)),
        more(std::move(more)) {}

  std::vector<std::string> cards;
  // Each item is a key with its object, as `unit` writes it, whereas cards and towers hold bare
  // objects.
  std::vector<std::string> units;
  std::vector<std::string> towers;
  std::string more;  // further top-level members, each with a leading comma

  std::string text() const {
    auto list = [](const std::vector<std::string>& items) {
      std::string s;
      // The separator goes before every item but the first, so an empty list adds nothing and the
      // table still reads "cards": [].
      for (std::size_t i = 0; i < items.size(); ++i) s += (i ? ", " : "") + items[i];
      return s;
    };
    // `more` follows the brace that closes the units map, which is why it has to bring its own
    // comma. No rarities are written here, so the loader uses the shipped ones unless `more`
    // supplies some.
    return R"({"version": "small.1", "cards": [)" + list(cards) + R"(], "towers": [)" +
           list(towers) + R"(], "units": {)" + list(units) + "}" + more + "}";
  }
};

// For tables whose load should succeed, even if rows are skipped. On an error the message is
// reported as a test failure and an empty catalogue is returned; tests that expect the load to
// stop call load_catalogue directly.
CardDb load(const Doc& d) {
  auto db = load_catalogue(d.text());
  // The ASSERT macros return without a value, so they cannot be used in a function that returns a
  // CardDb.
  if (!db) ADD_FAILURE() << db.error();
  return db ? std::move(db).value() : CardDb{};
}

// A name that is not found yields NO_ROW and also fails the test. Without that failure, a link
// that was itself left at NO_ROW would compare equal and the check would pass for the wrong
// reason.
std::uint16_t row_of(const CardDb& db, std::string_view name) {
  auto r = db.index(name);
  if (!r) ADD_FAILURE() << "no row named " << name;
  return r.value_or(NO_ROW);
}

// Names come out in index order, so a name's position in an expected list is also its row number.
std::vector<std::string> row_names(const CardDb& db) {
  std::vector<std::string> out;
  for (const CardDef& d : db.rows) out.push_back(d.name);
  return out;
}

// ---- the load as a whole ----

TEST(LoadCatalogue, StoppingErrors) {
  // These faults give no catalogue at all, unlike a bad row, which is skipped. The tower case
  // shows that a name repeated in the towers list is reported in the same words as a repeated
  // card, and the globals case that 1 is not taken for true.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"version": "x", "cards": [}})", "cards.json: "},
      {Doc{{troop("A"), troop("A")}}.text(), "duplicate card A"},
      {Doc{{}, {}, {KING, PRINCESS, KING}}.text(), "duplicate card KingTower"},
      {Doc{{troop("A")}, {}, {KING, PRINCESS}, R"(, "globals": {"CLONE_MOVE_PARENT": 1})"}.text(),
       "cards.json globals.CLONE_MOVE_PARENT = 1 is not a boolean"},
      {Doc{{}, {}, {KING, PRINCESS}, R"(, "rarities": {"Common": {"level_count": 1}})"}.text(),
       "rarities.Common: no multiplier_percent_by_level"},
  };
  // Only the start of each message is compared, which leaves the reader's own wording after
  // "cards.json: " free.
  for (const auto& [text, want] : cases) {
    auto db = load_catalogue(text);
    // Stops here if the load succeeded, because there would be no error to read on the next line.
    ASSERT_FALSE(db.ok()) << text;
    EXPECT_TRUE(db.error().starts_with(want)) << db.error();
  }
  // A reader error keeps its position.
  auto bad = load_catalogue("{\"cards\": 5}");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().find("cards.json: "), 0u);
  EXPECT_NE(bad.error().find(" at line 1 column "), std::string::npos) << bad.error();
}

TEST(LoadCatalogue, RowsInTableOrderSkippedRowsRecorded) {
  // NoHp lacks its stats, while Odd is complete apart from a rarity that no rarities entry has, so
  // the two are refused for different reasons.
  Doc d{{troop("A"), R"({"name": "NoHp", "kind": "troop", "rarity": "Common"})", troop("C"),
         R"({"name": "Odd", "kind": "troop", "rarity": "Odd", "hitpoints": 1,
             "hit_speed_ms": 1000, "range_milli": 1000, "collision_radius_milli": 500})"}};
  d.towers = {KING, PRINCESS,
              R"({"name": "ThirdTower", "kind": "building", "rarity": "Odd", "hitpoints": 1,
                  "hit_speed_ms": 1000, "collision_radius_milli": 500})"};
  const CardDb db = load(d);
  // Rows refused on their own data take no index: four cards and three towers leave rows 0 to 3
  // without gaps. Compare DepthLimit, where a card refused because of its units keeps its row.
  EXPECT_EQ(row_names(db), (std::vector<std::string>{"A", "C", "KingTower", "PrincessTower"}));
  ASSERT_EQ(db.skipped_cards.size(), 3u);
  // Reasons are listed in table order, cards before towers. For NoHp just the name is checked; the
  // two rarity refusals are checked word for word.
  EXPECT_EQ(db.skipped_cards[0].first, "NoHp");
  EXPECT_EQ(db.skipped_cards[1], (NamedReason{"Odd", "rarity Odd not in rarities.csv"}));
  EXPECT_EQ(db.skipped_cards[2], (NamedReason{"ThirdTower", "rarity Odd not in rarities.csv"}));
  EXPECT_EQ(db.version, "small.1");
  EXPECT_EQ(db.rarities, shipped_rarities());  // the table has none of its own
  EXPECT_EQ(db.source, TableSource::Embedded);
  EXPECT_FALSE(db.fallback_towers);
  // With no hero forms in the table the mark equals the number of rows, here 4.
  EXPECT_EQ(db.hero_forms_from, 4);
  EXPECT_EQ(db.first_unit_row, 4) << "no unit rows: the mark is past the last row";
  // The two lists run in parallel: the name of buff i is buff_names[i].
  EXPECT_EQ(db.buffs.size(), db.buff_names.size());
}

TEST(LoadCatalogue, FallbackTowersWhenTheTableLacksThem) {
  {
    // The table's own PrincessTower keeps its place at row 1, and the KingTower it lacks is added
    // after it as row 2.
    const CardDb db = load(Doc{{troop("A")}, {}, {PRINCESS}});
    EXPECT_EQ(row_names(db), (std::vector<std::string>{"A", "PrincessTower", "KingTower"}));
    EXPECT_TRUE(db.fallback_towers);
    EXPECT_EQ(db.row(2).hitpoints, 2400);
    EXPECT_EQ(db.row(2).load_time_ms, 500);
    EXPECT_EQ(db.hero_forms_from, 3);
  }
  {
    // An explicit empty list means no towers. Leaving the argument out would bring in the default
    // pair and no fallback would be needed.
    const CardDb db = load(Doc{{troop("A")}, {}, {}});
    EXPECT_EQ(row_names(db), (std::vector<std::string>{"A", "KingTower", "PrincessTower"}));
    EXPECT_EQ(db.row(2).hitpoints, 1400);
    // Rows hold ranges in a finer unit than the table: 7500 in range_milli becomes 7500 * 18 =
    // 135000.
    EXPECT_EQ(db.row(2).range, 7500 * 18);
    EXPECT_TRUE(db.fallback_towers);
  }
}

// ---- referenced units ----

TEST(LoadCatalogue, UnitsBreadthFirstOncePerName) {
  // The cards and towers take rows 0 to 3. A queues Sk (4), B names Sk again and then Gob (5), and
  // only then is Sk's own death spawn Bone queued (6). A depth-first walk would have put Bone
  // before Gob.
  const CardDb db = load(Doc{
      {troop("A", spawner_of("Sk")), troop("B", death_spawn_of("Sk") + ", " + spawner_of("Gob"))},
      {unit("Sk", death_spawn_of("Bone")), unit("Gob"), unit("Bone")}});
  EXPECT_EQ(row_names(db), (std::vector<std::string>{"A", "B", "KingTower", "PrincessTower", "Sk",
                                                     "Gob", "Bone"}));
  // A's spawner and B's death spawn both hold 4: a unit named twice shares one row.
  EXPECT_EQ(db.row(0).spawner->unit, 4);
  EXPECT_EQ(db.row(1).death_spawn->unit, 4);
  EXPECT_EQ(db.row(1).spawner->unit, 5);
  EXPECT_EQ(db.row(4).death_spawn->unit, 6);
  // Rows that came from the units map are marked summon_only, which tells them from playable
  // cards.
  for (std::uint16_t u : {4, 5, 6}) EXPECT_TRUE(db.row(u).summon_only) << u;
  EXPECT_FALSE(db.row(0).summon_only);
  EXPECT_TRUE(db.skipped_cards.empty());
}

TEST(LoadCatalogue, DepthLimit) {
  // Card -> L1 -> L2 -> L3 -> L4 -> L5: L5 is five levels below the card.
  auto chain = [](bool last_spawns) {
    // Builds the chain as a table. The flag decides whether L5 names L6 in turn, which is the one
    // difference between the table that loads and the one that is refused.
    Doc d{{troop("Card", spawner_of("L1"))}};
    for (int i = 1; i <= 5; ++i) {
      std::string name("L"), next("L");
      name += std::to_string(i);
      next += std::to_string(i + 1);
      // L1 to L4 always name the next unit. For i = 5 with the flag off, the empty string leaves
      // L5 without a spawner.
      d.units.push_back(unit(name, i < 5 || last_spawns ? spawner_of(next) : ""));
    }
    // L6 has a record in both tables, so the refusal can only come from the depth and not from an
    // unknown unit.
    d.units.push_back(unit("L6"));
    return d;
  };
  const CardDb deep = load(chain(false));
  EXPECT_TRUE(deep.skipped_cards.empty());
  // Two towers, the card and L1 to L5 make 8 rows.
  EXPECT_EQ(deep.rows.size(), 2u + 1u + 5u);
  EXPECT_EQ(deep.row(row_of(deep, "L4")).spawner->unit, row_of(deep, "L5"));

  const CardDb too_deep = load(chain(true));
  const std::string why =
      "units.L5 itself spawns units (L6) 5 levels below a card, deeper than the 4 this loader "
      "follows";
  ASSERT_EQ(too_deep.skipped_cards.size(), 1u);
  // The reason carries one "units.X: " prefix for each unit between the card and the fault, so it
  // spells out the path from L1 to L4 before the message about L5.
  EXPECT_EQ(too_deep.skipped_cards[0],
            (NamedReason{"Card", "units.L1: units.L2: units.L3: units.L4: " + why}));
  // A refused card and the units reached through it can no longer be found by name, although their
  // rows remain.
  EXPECT_FALSE(too_deep.index("Card"));
  EXPECT_FALSE(too_deep.index("L1"));
  EXPECT_FALSE(too_deep.index("L5"));  // never pushed
  // The 7 rows are the two towers, Card and L1 to L4. Rows already given out stay in place, so the
  // indexes of the others do not shift; a row's presence therefore does not mean that its name
  // resolves.
  EXPECT_EQ(too_deep.rows.size(), 2u + 1u + 4u);
}

// Every case is wrapped in the same table, a card named Spawner beside the Zap spell, so cases
// differ only in the unit that is named, the units map and the expected reason.
struct UnitCase {
  const char* what;
  std::string spawns;  // the unit the card's spawner names
  std::vector<std::string> units;
  std::string skipped;  // "" when the card loads
};

TEST(LoadCatalogue, UnitRefusals) {
  // Ghost and Zap both have an empty units map, yet their reasons differ: a name that belongs to a
  // spell card is reported as a collision, not as an absent record. Faults found in a unit's
  // record start with "units." and its name.
  const UnitCase cases[] = {
      {"no units record", "Ghost", {}, "spawned unit Ghost has no units record"},
      {"not an object", "Odd", {R"("Odd": [1, 2])"}, "units.Odd is not an object"},
      {"a spell card's name", "Zap", {}, "spawned unit Zap collides with a card name"},
      {"rarity missing from the rarities",
       "Rare",
       {unit("Rare", "", "Nope")},
       "units.Rare: rarity Nope not in rarities.csv"},
      {"troop with a lifetime",
       "Brief",
       {unit("Brief", R"("lifetime_ms": 2000)")},
       "units.Brief is a troop with a LifeTime; not simulated"},
      {"travels underground",
       "Digger",
       {unit("Digger", R"("spawn_pathfind": {"speed": 60})")},
       "units.Digger travels underground; only a played card is simulated doing that"},
      {"its conversion fails",
       "Broken",
       {R"("Broken": {"name": "Broken", "rarity": "Common"})"},
       "units.Broken: "},
  };
  for (const UnitCase& c : cases) {
    // Zap is in the table for all cases, so that the collision case has a card to collide with.
    Doc d{{troop("Spawner", spawner_of(c.spawns)), ZAP}, c.units};
    const CardDb db = load(d);
    ASSERT_FALSE(db.skipped_cards.empty()) << c.what;
    EXPECT_EQ(db.skipped_cards[0].first, "Spawner") << c.what;
    // A prefix is enough because the Broken case ends in whatever the row conversion reports.
    EXPECT_TRUE(db.skipped_cards[0].second.starts_with(c.skipped))
        << c.what << ": " << db.skipped_cards[0].second;
    EXPECT_FALSE(db.index("Spawner")) << c.what;
    // Spawner still occupies row 0, but its spawner link has been cleared, so the row does not
    // point at a unit that failed to load.
    EXPECT_FALSE(db.row(0).spawner) << c.what;
  }
}

TEST(LoadCatalogue, UnitsFoundAmongTheCards) {
  // Knight has no units entry and is found as a card. Tower has an entry that nothing refers to,
  // and that alone earns it no row.
  const CardDb db =
      load(Doc{{troop("Knight"), troop("Barracks", spawner_of("Knight")),
                troop("Tent", spawner_of("Barracks2") + ", " + death_spawn_of("Knight"))},
               {unit("Barracks2"), unit("Tower", R"("source_table": "buildings")")}});
  // The link goes straight to the playable card's row; no separate copy is made for the spawned
  // Knight.
  EXPECT_EQ(db.row(row_of(db, "Barracks")).spawner->unit, row_of(db, "Knight"));
  EXPECT_EQ(db.rows.size(), 3u + 2u + 1u);  // only Barracks2 is a new row
}

TEST(LoadCatalogue, AUnitNamedLikeAnotherCard) {
  // "Hut" is a card whose unit is "HutUnit"; a spawner naming "Hut" loads the units entry.
  const CardDb db = load(
      Doc{{troop("Hut", R"("summon_character": "HutUnit")"), troop("Maker", spawner_of("Hut"))},
          {unit("Hut", R"("source_table": "buildings")"), unit("HutUnit")}});
  // The plain name already belongs to the card, so the unit's row is filed under "units.Hut" and
  // both can be looked up.
  const std::uint16_t u = row_of(db, "units.Hut");
  EXPECT_EQ(db.row(row_of(db, "Maker")).spawner->unit, u);
  // The units entry states no kind; its source_table of "buildings" is what makes the row a
  // building.
  EXPECT_EQ(db.row(u).kind, CardKind::Building);
  EXPECT_EQ(db.row(u).count, 1);
  // The prefix is part of the lookup name only; unit_name keeps the table's own "Hut".
  EXPECT_EQ(db.row(u).unit_name, "Hut");
}

TEST(LoadCatalogue, AFailedUnitRefusesEveryRowThatNamesIt) {
  // One card reaches Bad through a spawner and the other through a death spawn. Both must be
  // refused with the same reason, so a unit that has already failed once cannot pass for the
  // second card.
  const CardDb db = load(Doc{{troop("One", spawner_of("Bad")), troop("Two", death_spawn_of("Bad"))},
                             {unit("Bad", "", "Nope")}});
  const std::string why = "units.Bad: rarity Nope not in rarities.csv";
  EXPECT_EQ(db.skipped_cards, (std::vector<NamedReason>{{"One", why}, {"Two", why}}));
}

TEST(LoadCatalogue, AttachedObjectRefusals) {
  // The tables here have no projectiles or area_effect_objects, hence "the file lists 0". In the
  // two Splash cases the member count is reported although Splash has no record either, so that
  // check comes before the lookup. The 3 members are a count of 3 in the first and 1 + 2 from
  // second_summon in the other.
  const std::pair<std::string, std::string> cases[] = {
      {troop("Card", R"("death_spawn_projectile": "Nope")"),
       "death projectile Nope: no projectiles record in cards.json (the file lists 0)"},
      {troop("Card", R"("count": 3, "deploy_area_effect": "Splash")"),
       "deploy area effect Splash: a deploy area effect on a card of 3 members is not simulated"},
      {troop(
           "Card",
           R"("second_summon": {"character": "Pup", "count": 2}, "deploy_area_effect": "Splash")"),
       "deploy area effect Splash: a deploy area effect on a card of 3 members is not simulated"},
      {troop("Card", R"("death_area_effect": "Nowhere")"),
       "death area effect Nowhere: no area_effect_objects record in cards.json (the file lists 0)"},
      {troop("Card", R"("deploy_spawn_area": "Nowhere")"),
       "deploy spawn area Nowhere: no area_effect_objects record in cards.json (the file lists 0)"},
  };
  for (const auto& [row, want] : cases) {
    // Pup is supplied to every case so that the second_summon card is not refused for an unknown
    // unit instead.
    const CardDb db = load(Doc{{row}, {unit("Pup")}});
    ASSERT_EQ(db.skipped_cards.size(), 1u) << row;
    EXPECT_EQ(db.skipped_cards[0], (NamedReason{"Card", want}));
  }
}

// The rows a use accepts, checked where the unit is written into the referencing row.
struct UseCase {
  // Printed on failure, and also compared in the loop below to pick out the one case that needs a
  // second card.
  const char* what;
  std::string card;                // the referencing card, "Card"
  std::vector<std::string> units;  // its units map
  std::string skipped;             // "" when the card loads
};

TEST(LoadCatalogue, UseChecks) {
  // The action graph's root carries the card's name, as in the Cannon row of the next test, so
  // this text belongs on a card called Card.
  const std::string transform =
      R"("transform_at_hp": {"pct": 50, "into": "Into", "reset_target": false,
          "group_delays_ms": [], "at": 0},
        "action_graph": {"roots": {"OnStartingAction": "Card_at_health"},
          "class_types": ["ActionGroup", "ActionRunActionAtHealth", "ActionChangeGameObjectData"],
          "spawns": [], "mechanic": true})";
  // With attach set, the unit ends up in the row's `attach` link, as the next test checks.
  const std::string attach = R"("spawner": {"character": "Rider", "number": 1, "attach": true})";
  const std::string morph =
      R"("spawn_pathfind": {"speed": 300, "morph": "Drill"}, "can_deploy_on_enemy_side": true)";
  // Whether a row is acceptable depends on how it is used. A troop with a lifetime is refused when
  // spawned, in UnitRefusals, yet allowed here as the result of a transformation. Likewise a rider
  // may leave one unit when it dies, but not three.
  const UseCase cases[] = {
      {"a transformation may keep a LifeTime",
       troop("Card", transform),
       {unit("Into", R"("lifetime_ms": 10000)")},
       ""},
      {"a transformation into a spawner",
       troop("Card", transform),
       {unit("Into", spawner_of("Pup")), unit("Pup")},
       "units.Into: a transformation into a row with a periodic spawner is not simulated"},
      {"a transformation into a charger",
       troop("Card", transform),
       {unit("Into", R"("charge": {"charge_range_raw": 300,
                                   "charge_speed_multiplier_percent": 200, "damage_special": 100})")},
       "units.Into: a transformation into a row with a charge is not simulated"},
      {"a transformation into a playable card",
       troop("Card", R"("transform_at_hp": {"pct": 50, "into": "Into", "reset_target": false,
          "group_delays_ms": [], "at": 0},
        "action_graph": {"roots": {"OnStartingAction": "Card_at_health"},
          "class_types": ["ActionGroup", "ActionRunActionAtHealth", "ActionChangeGameObjectData"],
          "spawns": [], "mechanic": true})"),
       {},
       "units.Into: a transformation into a playable card is not simulated"},
      {"a rider", troop("Card", attach), {unit("Rider")}, ""},
      {"a rider that dies into one unit",
       troop("Card", attach),
       {unit("Rider", death_spawn_of("Pup")), unit("Pup")},
       ""},
      {"a rider that is a building",
       troop("Card", attach),
       {unit("Rider", R"("source_table": "buildings")")},
       "units.Rider: an attached rider that is a building is not simulated"},
      {"a rider that leaves three units",
       troop("Card", attach),
       {unit("Rider", R"("death_spawn": {"character": "Pup", "count": 3})"), unit("Pup")},
       "units.Rider: an attached rider that leaves 3 units where it dies is not simulated"},
      {"a rider that spawns",
       troop("Card", attach),
       {unit("Rider", spawner_of("Pup")), unit("Pup")},
       "units.Rider: an attached rider that leaves something on the board of its own besides its "
       "dismount (a spawn, an area, a projectile or a death blow) is not simulated"},
      {"an underground morph into a building",
       troop("Card", morph),
       {unit("Drill", R"("source_table": "buildings")")},
       ""},
      {"an underground morph into a troop",
       troop("Card", morph),
       {unit("Drill")},
       "units.Drill: an underground morph into anything but a building with hitpoints is not "
       "simulated"},
  };
  for (const UseCase& c : cases) {
    Doc d{{c.card}, c.units};
    // This case has an empty units map, so Into must exist as a card for the name to resolve to a
    // playable row. The std::string makes the comparison one of text; two char pointers would be
    // compared by address.
    if (c.what == std::string("a transformation into a playable card"))
      d.cards.push_back(troop("Into"));
    const CardDb db = load(d);
    if (c.skipped.empty()) {
      EXPECT_TRUE(db.skipped_cards.empty())
          << c.what << ": " << (db.skipped_cards.empty() ? "" : db.skipped_cards[0].second);
      EXPECT_TRUE(db.index("Card")) << c.what;
    } else {
      // Comparing the whole list proves that just the referring card is refused, once, and that
      // the unit or the Into card gets no entry of its own.
      EXPECT_EQ(db.skipped_cards, (std::vector<NamedReason>{{"Card", c.skipped}})) << c.what;
    }
  }
}

TEST(LoadCatalogue, ResolvedUnitsAreWrittenIntoTheirRows) {
  // Each card exercises a different link: an attached rider, a transformation, an underground
  // morph and a group of mixed members. All are given by name in the table and must come out as
  // row indexes.
  const CardDb db = load(Doc{
      {troop("Rider", R"("spawner": {"character": "Top", "number": 1, "attach": true})"),
       troop("Cannon", R"("transform_at_hp": {"pct": 50, "into": "Broken", "reset_target": false,
          "group_delays_ms": [], "at": 0},
        "action_graph": {"roots": {"OnStartingAction": "Cannon_at_health"},
          "class_types": ["ActionGroup", "ActionRunActionAtHealth", "ActionChangeGameObjectData"],
          "spawns": [], "mechanic": true})"),
       troop(
           "Digger",
           R"("spawn_pathfind": {"speed": 300, "morph": "Drill"}, "can_deploy_on_enemy_side": true)"),
       troop("Trio", R"("count": 2, "summon_character": "Trio", "summon_members": [
           {"character": "Trio", "offset_x_milli": 0, "offset_y_milli": -1000},
           {"character": "Duo", "offset_x_milli": 1000, "offset_y_milli": 1000}])")},
      {unit("Top"), unit("Broken", R"("source_table": "buildings", "lifetime_ms": 9000)"),
       unit("Drill", R"("source_table": "buildings")"), unit("Duo")}});
  // The streamed text is evaluated only when the assertion fails, which is when there is a first
  // entry to read.
  ASSERT_TRUE(db.skipped_cards.empty()) << db.skipped_cards[0].second;
  EXPECT_EQ(db.row(row_of(db, "Rider")).attach->unit, row_of(db, "Top"));
  EXPECT_EQ(db.row(row_of(db, "Cannon")).transform_at_hp->unit, row_of(db, "Broken"));
  EXPECT_EQ(db.row(row_of(db, "Digger")).spawn_pathfind->morph, row_of(db, "Drill"));
  const auto& members = *db.row(row_of(db, "Trio")).summon_members;
  ASSERT_EQ(members.size(), 2u);
  EXPECT_EQ(members[0].unit, row_of(db, "Trio"));  // the card's own unit
  EXPECT_EQ(members[1].unit, row_of(db, "Duo"));
}

TEST(LoadCatalogue, BuffsWhoseCarriersReleaseUnits) {
  // The unit is named inside a buff, which itself sits inside a projectile, so the loader has to
  // follow a reference that is not on the card row itself.
  const std::string cursing = R"("projectile": {"name": "Hex", "speed": 600,
      "target_buff": {"name": "Curse", "speed_multiplier_raw": -50,
                      "death_spawn": {"character": "Hog", "count": 1,
                                      "other_buff_death_spawn_allowed": true}},
      "buff_time_ms": 1000})";
  {
    const CardDb db = load(Doc{{troop("Witch", cursing)}, {unit("Hog")}});
    ASSERT_TRUE(db.skipped_cards.empty()) << db.skipped_cards[0].second;
    ASSERT_EQ(db.buffs.size(), 1u);
    EXPECT_EQ(db.buff_names, (std::vector<std::string>{"Curse"}));
    ASSERT_TRUE(db.buffs[0].death_spawn);
    // The index is written into the catalogue's shared buff list, not into Witch's row, so buffs
    // need their links filled in as rows do.
    EXPECT_EQ(db.buffs[0].death_spawn->unit, row_of(db, "Hog"));
  }
  {
    // The unit cannot load: the card goes, and so does the buff's death spawn.
    const CardDb db = load(Doc{{troop("Witch", cursing)}, {}});
    EXPECT_EQ(db.skipped_cards,
              (std::vector<NamedReason>{{"Witch", "spawned unit Hog has no units record"}}));
    // The buff stays in the list after its card is refused; only its link to the unit that did not
    // load is dropped.
    ASSERT_EQ(db.buffs.size(), 1u);
    EXPECT_FALSE(db.buffs[0].death_spawn);
  }
  {
    // A spawned unit may not hang such a buff.
    const CardDb db =
        load(Doc{{troop("Hut", spawner_of("Witch"))}, {unit("Witch", cursing), unit("Hog")}});
    // Hog has a record in this table, so the refusal is about a spawned unit using such a buff and
    // not about an unknown name.
    EXPECT_EQ(db.skipped_cards,
              (std::vector<NamedReason>{
                  {"Hut",
                   "units.Witch hangs buff Curse, whose carrier releases a unit when it dies; a "
                   "spawned unit's buff death spawn is not simulated"}}));
  }
}

TEST(LoadCatalogue, DeploySpawnAreaUnits) {
  // Trio enters through TrioDrop, which sets off SideDrop; SideDrop puts one "Side" down.
  const std::string areas = R"(, "area_effect_objects": {
    "TrioDrop": {"name": "TrioDrop", "life_duration_ms": 500, "spawn_character": "Trio",
      "spawn_interval_ms": 300, "schedule": {"root": "TrioDrop_Group", "entries": [
        {"delay_ms": 300, "class": "ActionSpawnToLocation", "spawn_type": "AreaEffectType",
         "spawn": "SideDrop", "action": "TrioDrop_Side", "relative": {"x": 5}}]}},
    "SideDrop": {"name": "SideDrop", "life_duration_ms": 100, "radius_milli": 3000,
      "damage": 70, "hits_ground": true, "only_enemies": true,
      "action_graph": {"roots": {"OnStartingAction": "SideDrop_Spawn"},
        "class_types": ["ActionSpawn"], "spawns": ["CharacterType:Side"], "mechanic": true}}})";
  {
    // Side deploys through SideDrop, the very area that TrioDrop's entry makes. That match is what
    // lets the entry resolve to Side.
    Doc d{{troop("Trio", R"("deploy_spawn_area": "TrioDrop")"),
           troop("Side", R"("deploy_area_effect": "SideDrop")")}};
    d.more = areas;
    const CardDb db = load(d);
    ASSERT_TRUE(db.skipped_cards.empty()) << db.skipped_cards[0].second;
    const auto& area = db.row(row_of(db, "Trio")).deploy_spawn_area;
    ASSERT_TRUE(area);
    const auto schedule = area->shape.schedule();
    // The first entry comes from the area's spawn_character, Trio itself; the second comes from
    // the schedule entry, which names the area SideDrop and resolves to the card Side.
    ASSERT_EQ(schedule.size(), 2u);
    EXPECT_EQ(schedule[0].unit, row_of(db, "Trio"));
    EXPECT_EQ(schedule[1].unit, row_of(db, "Side"));
    EXPECT_TRUE(db.row(row_of(db, "Side")).deploy_area_effect);
  }
  {
    // Side does not deploy through the area the entry makes.
    Doc d{{troop("Trio", R"("deploy_spawn_area": "TrioDrop")"), troop("Side")}};
    d.more = areas;
    const CardDb db = load(d);
    // Side is a valid card and is not listed. The refusal falls on Trio, the card whose entrance
    // depends on it.
    EXPECT_EQ(db.skipped_cards,
              (std::vector<NamedReason>{
                  {"Trio",
                   "units.Side: a deploy spawn area's entry whose unit is not a card deploying "
                   "through the area the entry makes is not simulated"}}));
  }
}

// A unit whose shot leaves an area takes no death projectile: the refusal speaks of the unit.
TEST(LoadCatalogue, AUnitsSecondCarriedObjectIsRefused) {
  Doc d{{troop("Card", spawner_of("Pup"))},
        {unit("Pup", R"("projectile": {"speed": 600, "damage": 10,
            "spawn_area_effect_object": "Grave"}, "death_spawn_projectile": "Shot")")}};
  // Both Grave and Shot have records, so the refusal can only be about Pup carrying two objects at
  // once.
  d.more = R"(, "area_effect_objects": {"Grave": {"name": "Grave", "life_duration_ms": 3000,
      "radius_milli": 3000, "damage": 10, "hits_ground": true}}, "projectiles": {"Shot":
      {"name": "Shot", "speed": 500, "damage": 50, "radius_milli": 1000}})";
  EXPECT_EQ(load(d).skipped_cards,
            (std::vector<NamedReason>{
                {"Card",
                 "units.Pup: death projectile Shot: the unit already carries a spell, an area or "
                 "a projectile, and one spell object names one"}}));
}

TEST(LoadCatalogue, ACarriedObjectsUnitsComeAtTheCardsOwnDepth) {
  // The death area's schedule names Bone; it is queued as the card's own reference, before Tail,
  // which Pup (a unit of the card) names one level further down.
  Doc d{{troop("Card", R"("death_area_effect": "Grave", )" + spawner_of("Pup"))},
        {unit("Pup", death_spawn_of("Tail")), unit("Tail"), unit("Bone")}};
  d.more = R"(, "area_effect_objects": {"Grave": {"name": "Grave", "life_duration_ms": 3000,
      "radius_milli": 3000, "schedule": {"root": "Grave_Group", "entries": [
        {"delay_ms": 1000, "class": "ActionSpawnToLocation", "spawn_type": "CharacterType",
         "spawn": "Bone", "action": "Grave_Bone", "use_deploy": true, "deploy_time_ms": 500,
         "x": {"form": "nearer_wall_mirror", "offset_milli": 0},
         "y": {"form": "team_y_direction", "offset_milli": 0}}]}}})";
  const CardDb db = load(d);
  ASSERT_TRUE(db.skipped_cards.empty()) << db.skipped_cards[0].second;
  // Card takes row 0 and the towers 1 and 2. Pup and Bone, both references of the card, follow as
  // 3 and 4, and Tail, which Pup names, comes last as 5.
  EXPECT_EQ(row_names(db), (std::vector<std::string>{"Card", "KingTower", "PrincessTower", "Pup",
                                                     "Bone", "Tail"}));
  const auto schedule = db.row(0).death_area_effect->shape.schedule();
  ASSERT_EQ(schedule.size(), 1u);
  EXPECT_EQ(schedule[0].unit, row_of(db, "Bone"));
  EXPECT_TRUE(db.row(0).death_area_effect->placement.is<SpellPlacement::Anywhere>());

  // A second carried object that names its own is refused: one spell object names one.
  Doc two = d;
  // The copy keeps the units and the Grave area; the new card drops its spawner and names a death
  // projectile besides the area.
  two.cards = {troop("Card", R"("death_area_effect": "Grave", "death_spawn_projectile": "Shot")")};
  two.more += R"(, "projectiles": {"Shot": {"name": "Shot", "speed": 500, "damage": 50,
      "radius_milli": 1000}})";
  const CardDb refused = load(two);
  // The area is taken first and the projectile is the one refused, so the reason names Shot.
  EXPECT_EQ(refused.skipped_cards,
            (std::vector<NamedReason>{
                {"Card",
                 "death projectile Shot: the card already carries a spell, an area or a "
                 "projectile, and one spell object names one"}}));
}

TEST(LoadCatalogue, EvosAfterTheUnitsBeforeTheFallbackTowers) {
  const std::string evolved = R"({"name": "A_EV1", "kind": "troop", "elixir": 3,
      "rarity": "Common", "hitpoints": 120, "hit_speed_ms": 1000, "range_milli": 1000,
      "collision_radius_milli": 500, "form_of": "A", "evo_cycles": 2,
      "evo_hit_rage": {"hits": 1, "time_ms": 5000,
                       "buff": {"name": "Rage1", "speed_multiplier_raw": 130}}})";
  // This row has no hitpoints or other stats either, yet the expected reason is its base card, so
  // the base is checked before the row is converted.
  const std::string orphan = R"({"name": "B_EV1", "kind": "troop", "form_of": "B"})";
  const CardDb db = load(Doc({troop("A", spawner_of("Pup"))}, {unit("Pup")}, {PRINCESS},
                             ", \"evolutions\": [" + evolved + ", " + orphan + ", 7]"));
  // A is row 0, the table's tower 1, Pup 2, A_EV1 3, and the added KingTower 4, which leaves 5 as
  // the start of the hero forms.
  EXPECT_EQ(row_names(db),
            (std::vector<std::string>{"A", "PrincessTower", "Pup", "A_EV1", "KingTower"}));
  ASSERT_EQ(db.evolution_links.size(), 1u);
  // The first element of a link is the base card's row and the third is the evolved row.
  EXPECT_EQ(std::get<0>(db.evolution_links[0]), 0);
  EXPECT_EQ(std::get<2>(db.evolution_links[0]), 3);
  ASSERT_EQ(db.skipped_evolutions.size(), 2u);
  EXPECT_EQ(db.skipped_evolutions[0], (NamedReason{"B_EV1", "its base card B does not load"}));
  // The entry 7 is not an object and has no name to report, so it is listed as "?". An unreadable
  // hero form is listed with an empty name instead.
  EXPECT_EQ(db.skipped_evolutions[1].first, "?");
  EXPECT_TRUE(db.skipped_evolutions[1].second.starts_with("evolutions: "))
      << db.skipped_evolutions[1].second;
  EXPECT_EQ(db.hero_forms_from, 5);
  EXPECT_EQ(db.first_unit_row, 2) << "the card and tower rows of the table come first";
  // Row 1 is the last one from the cards and towers lists and row 2 is Pup, so these two checks
  // sit on either side of the boundary.
  EXPECT_FALSE(db.unit_row(1));
  EXPECT_TRUE(db.unit_row(2));
}

// A hero form of `base` (a troop as `troop` writes it) whose ability slaps.
std::string hero_of(std::string_view base, std::string_view name) {
  // The row restates all its stats and refers to its base by name in form_of; the catalogue turns
  // that into a link between two row indexes.
  return R"({"name": ")" + std::string(name) + R"(", "form_of": ")" + std::string(base) +
         R"(", "kind": "troop", "elixir": 3, "rarity": "Common", "hitpoints": 300,
      "hit_speed_ms": 1000, "range_milli": 1000, "collision_radius_milli": 500,
      "ability": {"name": "Slam", "mana_cost": 1, "max_charges": 1, "cast_ms": 0,
        "trigger_delay_ms": 0, "keep_current_target": false,
        "effect": {"kind": "slap", "radius_milli": 2500, "time_ms": 2000, "hold_ms": 800,
          "push_delay_ms": 400, "push_milli": 23000, "flight_ms": 1500, "landing_damage": 53,
          "landing_radius_milli": 1000, "retry_ms": 400,
          "buff": {"name": "Stun", "speed_multiplier_raw": -100}}}})";
}

TEST(LoadCatalogue, HeroFormsLastAFailedOneListedAndTheLoadGoesOn) {
  // Of the six entries, A_hero and B_hero load. A_hero2 comes second for A, the next has no
  // ability, 7 is not an object, and C_hero has no base card. The broken entry for B does not use
  // up B's place, so the later B_hero is still accepted.
  const CardDb db =
      load(Doc({troop("A"), troop("B")}, {}, {PRINCESS},
               ", \"hero_forms\": [" + hero_of("A", "A_hero") + ", " + hero_of("A", "A_hero2") +
                   R"(, {"form_of": "B"}, 7, )" + hero_of("Nobody", "C_hero") + ", " +
                   hero_of("B", "B_hero") + "]"));
  // The hero rows come after the fallback tower, in the list's order.
  EXPECT_EQ(row_names(db),
            (std::vector<std::string>{"A", "B", "PrincessTower", "KingTower", "A_hero", "B_hero"}));
  EXPECT_EQ(db.hero_forms_from, 4);
  // Each pair is the base card's row followed by the hero row: A at 0 with 4, B at 1 with 5.
  EXPECT_EQ(db.hero_form_links,
            (std::vector<std::pair<std::uint16_t, std::uint16_t>>{{0, 4}, {1, 5}}));
  // Entries that cannot be read at all are listed in order under an empty name, since their name
  // is not known at that point.
  EXPECT_EQ(db.skipped_hero_forms,
            (std::vector<NamedReason>{
                {"A_hero2", "A already has a hero form"},
                {"", "hero form: missing field `ability`"},
                {"", "hero form: invalid type: integer `7`, expected struct RawHeroForm"},
                {"C_hero", "base card Nobody is not a loaded card"}}));
  // The slap's stun is interned in the catalogue's buffs, named as the table names it.
  EXPECT_NE(std::find(db.buff_names.begin(), db.buff_names.end(), "Stun"), db.buff_names.end());
}

// ---- the compiled-in table ----

TEST(LoadCatalogue, CompiledInTableLoads) {
  auto db = CardDb::from_json_str();
  ASSERT_TRUE(db.ok()) << db.error();
  EXPECT_EQ(db->source, TableSource::Embedded);
  EXPECT_FALSE(db->fallback_towers);
  EXPECT_TRUE(db->index("KingTower") && db->index("PrincessTower"));
  EXPECT_EQ(db->buffs.size(), db->buff_names.size());
  // A lower bound instead of an exact count, so the table can grow without changing this test.
  EXPECT_GT(db->rows.size(), 136u);
  // Equality is allowed here, as a table without hero forms puts the mark at the end; a later
  // check makes sure that this table has some.
  EXPECT_LE(db->hero_forms_from, db->rows.size());
  // Every name must lead to an existing row, since code that looks up a name uses the result as an
  // index into rows.
  for (const auto& [name, row] : db->names) EXPECT_LT(row, db->rows.size()) << name;
  const CardDb& c = *db;
  // The explicit reference return type matters. A lambda with a deduced type would return a copy
  // of the row, and pointers taken from it, such as `variant` below, would outlive that copy.
  auto row = [&c](std::string_view name) -> const CardDef& { return c.row(row_of(c, name)); };
  EXPECT_EQ(row("Witch").spawner->unit, row_of(c, "Skeleton"));
  // A card that enters through an area that sets off two other cards' deploy areas.
  ASSERT_TRUE(row("TriWizards").deploy_spawn_area);
  const auto schedule = row("TriWizards").deploy_spawn_area->shape.schedule();
  // One entry for the card itself and one for each of the two areas it sets off. The two other
  // wizards stand 5 to either side on the x axis.
  ASSERT_EQ(schedule.size(), 3u);
  EXPECT_EQ(schedule[0].unit, row_of(c, "TriWizards"));
  EXPECT_EQ(schedule[1].unit, row_of(c, "IceWizard"));
  EXPECT_EQ(schedule[2].unit, row_of(c, "VoltWizard"));
  EXPECT_EQ(schedule[1].offset, SpawnOffset(SpawnOffset::Relative{5, 0}));
  EXPECT_EQ(schedule[2].offset, SpawnOffset(SpawnOffset::Relative{-5, 0}));
  // A summoning spell whose unit only releases an area becomes a fuse around the area.
  EXPECT_TRUE(row("Rage").spell->shape.is<SpellShape::Fuse>());
  // Variant forms resolved to their cards.
  const auto* variant = row("MergeMaiden").spell->shape.get_if<SpellShape::Variant>();
  ASSERT_TRUE(variant);
  for (const VariantOption& o : variant->options) {
    // An option must have been resolved, and to a playable card, not to a row that exists only to
    // be summoned.
    ASSERT_NE(o.card, NO_ROW);
    EXPECT_FALSE(c.row(o.card).summon_only);
  }
  // Every hero form of the table loads, each after every other row, tied to its base card.
  auto table = read_cards_file(embedded::cards_json());
  ASSERT_TRUE(table.ok()) << table.error();
  for (const auto& [name, reason] : c.skipped_hero_forms) ADD_FAILURE() << name << ": " << reason;
  // The expected number comes from reading the table separately, without building a catalogue, so
  // a hero form that vanished without a recorded reason would also be caught.
  EXPECT_EQ(c.hero_form_links.size(), table->hero_forms.size());
  // Guards against an empty table, where the count check would pass as 0 == 0 and the loop would
  // test nothing.
  EXPECT_FALSE(c.hero_form_links.empty());
  for (const auto& [base, hero] : c.hero_form_links) {
    // Base rows lie below the mark and hero rows at or above it, so an index alone tells which
    // kind of row it is.
    EXPECT_LT(base, c.hero_forms_from);
    EXPECT_GE(hero, c.hero_forms_from);
    // In the loaded row form_of is the base's row index, no longer the name written in the table.
    EXPECT_EQ(c.row(hero).form_of, base);
    EXPECT_TRUE(c.row(hero).ability) << c.row(hero).name;
  }
  // Loading twice gives the same catalogue: nothing is kept between loads.
  auto again = CardDb::from_json_str();
  ASSERT_TRUE(again.ok());
  // Compares the two catalogues as a whole, so a buff list or name map left over from the first
  // load would show up as a difference.
  EXPECT_TRUE(*again == *db);
}

}  // namespace

}  // namespace load_catalogue_test
