/*
 * Tests the functions that take typed values out of the calibration ledger, and pins the shape of
 * the shipped document. Two tests parse the embedded document: one counts its sections, entries
 * and kinds of value, the other reads the entries that have their own functions. The rest is one
 * table, where each Case pairs a tiny ledger with a Reader, a function that runs one ledger call
 * and turns its value or error into text. Since each Reader yields a string, a single test body
 * serves them all, and the wording of a refusal is checked as strictly as a value.
 */
#include "ledger/ledger.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <map>
#include <ostream>
#include <string>

#include "core/embedded.hpp"
#include "json/json.hpp"

namespace ledger_test {

namespace {

using namespace skirmosim;
using namespace skirmosim::state;

// Parses anew on each call and returns the tree by value, so each test owns its copy. A test must
// keep that copy in a variable while it uses pointers or views into it.
json::Value shipped_tree() {
  auto tree = json::parse(embedded::calibration_json());
  if (!tree.ok()) ADD_FAILURE() << tree.error();
  return std::move(tree).value();
}

// Accepts one or more of A to Z, 0 to 9 and underscore. TICK_MS passes; "value" fails at its first
// letter and "$comment" at the dollar sign. The ranges are spelled out so that the locale has no
// say in the answer.
bool is_entry_name(std::string_view k) {
  if (k.empty()) return false;
  for (char c : k)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

// Walks the whole shipped document and tallies it, so an entry that is added, dropped, moved to
// another section or given another kind of value shows up as a changed number. The counts have to
// be edited together with the ledger.
TEST(LedgerDocument, HasTheSectionsEntriesAndValueTypes) {
  const json::Value root = shipped_tree();
  ASSERT_TRUE(root.is_object());

  const json::Value* comment = root.get("$comment");
  // get returns a null pointer for an absent member, so the fatal assertion has to come before the
  // pointer is followed.
  ASSERT_NE(comment, nullptr);
  ASSERT_TRUE(comment->is_array());
  for (const json::Value& line : comment->items()) EXPECT_TRUE(line.is_string());
  const json::Value* meta = root.get("meta");
  ASSERT_NE(meta, nullptr);
  // The null test comes first in the condition, so an absent member is reported as a failure under
  // its name and is not dereferenced.
  for (const char* m : {"target_game_version", "target_decided", "target_note"})
    EXPECT_TRUE(meta->get(m) != nullptr && meta->get(m)->is_string()) << m;
  EXPECT_TRUE(meta->get("schema_version") != nullptr && meta->get("schema_version")->is_integer());

  // Entries per section, without the section's own $comment. The numbers add up to the 487 checked
  // below. The section fidelity_target has no entries but must still be there, because the maps
  // are compared key by key.
  const std::map<std::string, std::size_t> expected = {{"representation", 3},
                                                       {"time", 3},
                                                       {"arena", 2},
                                                       {"targeting", 44},
                                                       {"collision", 7},
                                                       {"placement", 17},
                                                       {"pathfinding", 40},
                                                       {"combat", 80},
                                                       {"match", 25},
                                                       {"rng", 1},
                                                       {"fidelity_target", 0},
                                                       {"spells", 43},
                                                       {"knockback", 18},
                                                       {"status", 29},
                                                       {"hide", 8},
                                                       {"spawner", 59},
                                                       {"economy", 7},
                                                       {"lifetime", 3},
                                                       {"transform", 13},
                                                       {"parry", 5},
                                                       {"actions", 3},
                                                       {"charge", 10},
                                                       {"movement", 34},
                                                       {"formation", 9},
                                                       {"rider", 6},
                                                       {"enchant", 17},
                                                       {"cards", 1}};
  std::map<std::string, std::size_t> found;
  std::map<json::Value::Kind, std::size_t> kinds;
  std::size_t entries = 0;
  for (const json::Member& s : root.members()) {
    // These two members are not sections and were checked above; counting them would add keys that
    // expected does not have.
    if (s.key == "$comment" || s.key == "meta") continue;
    ASSERT_TRUE(s.value.is_object()) << s.key;
    std::size_t n = 0;
    for (const json::Member& e : s.value.members()) {
      if (e.key == "$comment") continue;
      EXPECT_TRUE(is_entry_name(e.key)) << s.key << "." << e.key;
      // Fatal, because the next line looks for a member inside this value.
      ASSERT_TRUE(e.value.is_object()) << s.key << "." << e.key;
      const json::Value* v = e.value.get("value");
      ASSERT_NE(v, nullptr) << s.key << "." << e.key;
      // The parser keeps negative integers as a kind of their own. They are counted with the
      // positive ones, so changing only the sign of a calibration number does not disturb the
      // totals.
      ++kinds[v->kind() == json::Value::Kind::NegInt ? json::Value::Kind::PosInt : v->kind()];
      ++n;
    }
    // Stored even when n is 0, which is what puts an empty section into the map.
    found[s.key] = n;
    entries += n;
  }
  EXPECT_EQ(found, expected);
  // The kinds below split the same entries: 412 + 34 + 31 + 8 + 1 + 1 + 0 = 487. Changing an entry
  // from a string to a number moves one from the first count to the second and leaves this total
  // alone.
  EXPECT_EQ(entries, 487u);
  using K = json::Value::Kind;
  EXPECT_EQ(kinds[K::String], 412u);
  EXPECT_EQ(kinds[K::PosInt], 34u);  // every integer, of either sign
  EXPECT_EQ(kinds[K::Bool], 31u);
  EXPECT_EQ(kinds[K::Object], 8u);
  EXPECT_EQ(kinds[K::Array], 1u);
  EXPECT_EQ(kinds[K::Null], 1u);
  // Indexing the map creates a zero for a kind that was not seen, so this holds when no value is a
  // float. A number written as 8.0 would count here, and int_at refuses it.
  EXPECT_EQ(kinds[K::Float], 0u);
}

// Reads the real ledger through the functions that accept more than one type of value, so a
// shipped value that one of them cannot take fails here and not first in a running engine.
TEST(LedgerDocument, SpecialReadersTakeTheShippedValues) {
  const json::Value root = shipped_tree();
  auto p = preserve_value(root);
  ASSERT_TRUE(p.ok()) << p.error();
  // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so the
  // comma inside them would split the macro's arguments.
  EXPECT_EQ(*p, (PreserveTarget{true, PreserveTargetScope::ProjectileAttackersOnly}));
  auto t = tower_cancel_value(root);
  ASSERT_TRUE(t.ok()) << t.error();
  EXPECT_EQ(*t, TowerCancelRange::global());
  auto d = dash_chain_cooldown(root);
  ASSERT_TRUE(d.ok()) << d.error();
  // Two layers are tested. The read succeeded, and the optional inside it is empty, which is how
  // the text "none" comes back.
  EXPECT_FALSE(d->has_value());
  auto o = pulsing_area_offsets(root);
  ASSERT_TRUE(o.ok()) << o.error();
  // The list is expected in order of card name, as the row "pulsing sorted" in the table below
  // also shows.
  EXPECT_EQ(*o, (PulsingOffsets{{"Poison", 250}, {"Tornado", 50}}));
  auto c = at(root, {"pathfinding", "REPATH_INTERVAL_TICKS"});
  ASSERT_TRUE(c.ok()) << c.error();
  // at gives a pointer into root. A JSON null is a value that was found, so the read succeeds and
  // the pointer leads to a null value; only an absent member is an error.
  EXPECT_TRUE((*c)->is_null());
}

// ---- refusals, one table -----------------------------------------------------------------

// Renders a reader's result as one text, so one table can hold every reader's cases.
using Reader = std::function<std::string(const json::Value&)>;

// Puts "ok " before a value and leaves an error as it is, so a value cannot pass for a refusal. An
// empty value still leaves "ok " with its blank, which is what the rows "string empty" and
// "pulsing empty" expect.
template <class T, class Show>
std::string show(const Result<T>& r, Show f) {
  return r.ok() ? "ok " + f(*r) : r.error();
}

// The key is captured by value because the returned function is stored in a Case and runs long
// after the parameter is gone. The other factories below do the same.
Reader int_reader(LedgerKey k) {
  return [k](const json::Value& root) {
    return show(int_at(root, k), [](std::int32_t i) { return std::to_string(i); });
  };
}
Reader string_reader(LedgerKey k) {
  return [k](const json::Value& root) {
    // Copies the characters into a string of its own, so the rendered text does not depend on the
    // tree.
    return show(string(root, k), [](std::string_view s) { return std::string(s); });
  };
}
Reader boolean_reader(LedgerKey k) {
  return [k](const json::Value& root) {
    return show(boolean(root, k), [](bool b) { return std::string(b ? "true" : "false"); });
  };
}
Reader at_reader(LedgerKey k) {
  return [k](const json::Value& root) {
    // Writes the value back as compact JSON, so a row can check a value of any type, such as
    // ["a",5].
    return show(at(root, k), [](const json::Value* v) { return json::write(*v); });
  };
}
Reader only_reader(LedgerKey k, std::string implemented) {
  return [k, implemented](const json::Value& root) {
    // What only returns on success is not rendered, so its rows expect a bare "ok" without a blank
    // or a value.
    auto s = only(root, k, implemented);
    return s.ok() ? std::string("ok") : s.error();
  };
}
std::string read_preserve(const json::Value& root) {
  // Renders both fields, so the scope is checked even when preserve is false: that row expects
  // "false AllAttackers". A scope other than AllAttackers prints as ProjectileAttackersOnly, so a
  // third scope would need a branch of its own here.
  return show(preserve_value(root), [](PreserveTarget p) {
    return std::string(p.preserve ? "true " : "false ") +
           (p.scope == PreserveTargetScope::AllAttackers ? "AllAttackers"
                                                         : "ProjectileAttackersOnly");
  });
}
std::string read_tower_cancel(const json::Value& root) {
  // The distance is printed only for the kind that has one. "Beyond 0" and "Global" are different
  // results and must stay distinct.
  return show(tower_cancel_value(root), [](TowerCancelRange r) {
    return r.kind == TowerCancelRange::Kind::Global ? std::string("Global")
                                                    : "Beyond " + std::to_string(r.beyond);
  });
}
std::string read_dash(const json::Value& root) {
  return show(dash_chain_cooldown(root), [](std::optional<std::int32_t> ms) {
    // Asks whether the optional holds a number, not whether the number is nonzero, so a cooldown
    // of 0 prints as "0" and only an empty one as "absent".
    return ms ? std::to_string(*ms) : std::string("absent");
  });
}
std::string read_pulsing(const json::Value& root) {
  return show(pulsing_area_offsets(root), [](const PulsingOffsets& list) {
    std::string s;
    // Keeps the order of the list, so the table can check sorting. Each pair is followed by a
    // blank, the last one too, hence the trailing blank in the expected texts.
    for (const auto& [card, ms] : list) s += card + "=" + std::to_string(ms) + " ";
    return s;
  });
}

struct Case {
  // Also becomes part of the test's name through test_name, so it has to stay unique after that
  // change.
  std::string name;
  std::string doc;  // a whole (tiny) ledger
  Reader read;
  std::string expect;
};

// Prints just the name; without this GoogleTest would fall back to dumping the bytes of the
// struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// GoogleTest allows only letters, digits and underscores in a generated name and stops on
// duplicates. Other characters become underscores, so "int -5" turns into "int__5", and a second
// case named "int +5" would collide with it. Letter case is kept, which is all that separates
// "dash none" from "dash None".
std::string test_name(const testing::TestParamInfo<Case>& info) {
  std::string n = info.param.name;
  for (char& c : n)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
}

// A ledger of one entry whose `value` is the given JSON text.
std::string entry(std::string_view section, std::string_view key, std::string_view value) {
  // The value goes in as raw JSON, so a string must bring its own quotes: 8 gives a number and
  // \"8\" a string. The note placed before it makes each reader step over a member it does not
  // want. Nothing is escaped, so section and key must be plain names.
  return "{\"" + std::string(section) + "\":{\"" + std::string(key) +
         "\":{\"note\":\"x\",\"value\":" + std::string(value) + "}}}";
}

class Readers : public testing::TestWithParam<Case> {};

// The document must parse before the reader runs. A slip in a row's JSON therefore fails as a
// parse error and cannot look like the reader's refusal.
TEST_P(Readers, GiveTheValueOrOneRefusal) {
  const Case& c = GetParam();
  auto root = json::parse(c.doc);
  ASSERT_TRUE(root.ok()) << root.error();
  EXPECT_EQ(c.read(*root), c.expect);
}

const LedgerKey TICK{"time", "TICK_MS"};
// The third part leads one level deeper, to the member num inside value, so the path ends in
// value.num.
const LedgerKey DIAG_NUM{"pathfinding", "DIAGONAL_COST_RATIO", "num"};
const LedgerKey WATER{"pathfinding", "WATER_RULE_GROUND"};
const LedgerKey CROWN_WIN{"match", "THREE_CROWN_INSTANT_WIN"};
const std::string PRESERVE_PATH = "targeting.LOGIC_PRESERVE_TARGET_IF_HIT_STARTED.value";
const std::string TOWER_PATH = "targeting.TOWER_CANCEL_HIT_FROM_LONG_DISTANCE_RANGE.value";
// Ends without value, unlike the two paths above: the offsets lie beside value in the entry, not
// inside it.
const std::string PULSE_PATH = "spells.PULSING_AREA_EFFECT.hit_speed_offset_ms";

// The found value is passed as the compact JSON the reader reports. Strings keep their quotes, and
// { "b" : [ 1 , 2 ] } is expected back as {"b":[1,2]}, whatever the spacing in the document.
std::string preserve_refusal(std::string_view found) {
  return "calibration.json: " + PRESERVE_PATH + " is " + std::string(found) +
         ", not true, false or \"projectile_attackers_only\"";
}
// The same form is used for wrong types, negative numbers and numbers too large to convert, so one
// refusal covers all three.
std::string tower_refusal(std::string_view found) {
  return "calibration.json: " + TOWER_PATH + " is " + std::string(found) +
         ", not \"global\" or a non-negative number of millitiles";
}
// Takes the offsets as raw JSON and places them next to value. entry() cannot build this, which is
// why the row "pulsing missing" uses it to get a ledger without offsets.
std::string pulsing(std::string_view obj) {
  return "{\"spells\":{\"PULSING_AREA_EFFECT\":{\"value\":\"hit_speed_offset\","
         "\"hit_speed_offset_ms\":" +
         std::string(obj) + "}}}";
}

// Rows sit at the edges of each range. Integers run from -2147483648 to 2147483647, and 8.0 is
// refused although it is whole. Tower distances come back multiplied by 18: 119304647 gives
// 2147483646, while 119304648 would give 2147483664, above the i32 limit, and is refused. Offsets
// are checked in key order, so Arrows is reported although Zap is written first. Not all refusals
// begin with calibration.json: the wrong-value messages of only and dash_chain_cooldown start with
// the path, and their missing-value messages keep the prefix.
INSTANTIATE_TEST_SUITE_P(
    Table, Readers,
    testing::Values(
        // int_at
        Case{"int 8", entry("time", "TICK_MS", "8"), int_reader(TICK), "ok 8"},
        Case{"int -5", entry("time", "TICK_MS", "-5"), int_reader(TICK), "ok -5"},
        Case{"int min", entry("time", "TICK_MS", "-2147483648"), int_reader(TICK),
             "ok -2147483648"},
        Case{"int max", entry("time", "TICK_MS", "2147483647"), int_reader(TICK), "ok 2147483647"},
        Case{"int float", entry("time", "TICK_MS", "8.0"), int_reader(TICK),
             "calibration.json: time.TICK_MS.value is not an i32"},
        Case{"int above", entry("time", "TICK_MS", "2147483648"), int_reader(TICK),
             "calibration.json: time.TICK_MS.value is not an i32"},
        Case{"int below", entry("time", "TICK_MS", "-2147483649"), int_reader(TICK),
             "calibration.json: time.TICK_MS.value is not an i32"},
        Case{"int u64", entry("time", "TICK_MS", "18446744073709551615"), int_reader(TICK),
             "calibration.json: time.TICK_MS.value is not an i32"},
        Case{"int string", entry("time", "TICK_MS", "\"8\""), int_reader(TICK),
             "calibration.json: time.TICK_MS.value is not an i32"},
        Case{"int bool", entry("time", "TICK_MS", "true"), int_reader(TICK),
             "calibration.json: time.TICK_MS.value is not an i32"},
        Case{"int null", entry("time", "TICK_MS", "null"), int_reader(TICK),
             "calibration.json: time.TICK_MS.value is not an i32"},
        Case{"int array", entry("time", "TICK_MS", "[8]"), int_reader(TICK),
             "calibration.json: time.TICK_MS.value is not an i32"},
        Case{"int object", entry("time", "TICK_MS", "{}"), int_reader(TICK),
             "calibration.json: time.TICK_MS.value is not an i32"},
        Case{"no section", "{}", int_reader(TICK), "calibration.json: missing time.TICK_MS.value"},
        Case{"section not an object", "{\"time\":[1]}", int_reader(TICK),
             "calibration.json: missing time.TICK_MS.value"},
        Case{"no entry", "{\"time\":{\"TICK\":{\"value\":50}}}", int_reader(TICK),
             "calibration.json: missing time.TICK_MS.value"},
        Case{"entry not an object", "{\"time\":{\"TICK_MS\":50}}", int_reader(TICK),
             "calibration.json: missing time.TICK_MS.value"},
        Case{"no value", "{\"time\":{\"TICK_MS\":{\"Value\":50}}}", int_reader(TICK),
             "calibration.json: missing time.TICK_MS.value"},
        Case{"int member", entry("pathfinding", "DIAGONAL_COST_RATIO", "{\"num\":1414}"),
             int_reader(DIAG_NUM), "ok 1414"},
        Case{"member of a number", entry("pathfinding", "DIAGONAL_COST_RATIO", "5"),
             int_reader(DIAG_NUM),
             "calibration.json: missing pathfinding.DIAGONAL_COST_RATIO.value.num"},
        Case{"member absent", entry("pathfinding", "DIAGONAL_COST_RATIO", "{\"den\":1000}"),
             int_reader(DIAG_NUM),
             "calibration.json: missing pathfinding.DIAGONAL_COST_RATIO.value.num"},
        // string
        Case{"string", entry("pathfinding", "WATER_RULE_GROUND", "\"impassable\""),
             string_reader(WATER), "ok impassable"},
        Case{"string empty", entry("pathfinding", "WATER_RULE_GROUND", "\"\""),
             string_reader(WATER), "ok "},
        Case{"string number", entry("pathfinding", "WATER_RULE_GROUND", "5"), string_reader(WATER),
             "calibration.json: pathfinding.WATER_RULE_GROUND.value is not a string"},
        Case{"string null", entry("pathfinding", "WATER_RULE_GROUND", "null"), string_reader(WATER),
             "calibration.json: pathfinding.WATER_RULE_GROUND.value is not a string"},
        // boolean
        Case{"bool true", entry("match", "THREE_CROWN_INSTANT_WIN", "true"),
             boolean_reader(CROWN_WIN), "ok true"},
        Case{"bool false", entry("match", "THREE_CROWN_INSTANT_WIN", "false"),
             boolean_reader(CROWN_WIN), "ok false"},
        Case{"bool string", entry("match", "THREE_CROWN_INSTANT_WIN", "\"true\""),
             boolean_reader(CROWN_WIN),
             "calibration.json: match.THREE_CROWN_INSTANT_WIN.value is not a bool"},
        Case{"bool one", entry("match", "THREE_CROWN_INSTANT_WIN", "1"), boolean_reader(CROWN_WIN),
             "calibration.json: match.THREE_CROWN_INSTANT_WIN.value is not a bool"},
        Case{"bool zero", entry("match", "THREE_CROWN_INSTANT_WIN", "0"), boolean_reader(CROWN_WIN),
             "calibration.json: match.THREE_CROWN_INSTANT_WIN.value is not a bool"},
        Case{"bool missing", "{\"match\":{}}", boolean_reader(CROWN_WIN),
             "calibration.json: missing match.THREE_CROWN_INSTANT_WIN.value"},
        // at
        Case{"at any", entry("pathfinding", "REPLAN_TRIGGERS", "[\"a\",5]"),
             at_reader({"pathfinding", "REPLAN_TRIGGERS"}), "ok [\"a\",5]"},
        Case{"at missing", "{\"pathfinding\":{}}", at_reader({"pathfinding", "REPLAN_TRIGGERS"}),
             "calibration.json: missing pathfinding.REPLAN_TRIGGERS.value"},
        // only
        Case{"only", entry("pathfinding", "WATER_RULE_GROUND", "\"impassable\""),
             only_reader(WATER, "impassable"), "ok"},
        Case{"only other case", entry("pathfinding", "WATER_RULE_GROUND", "\"Impassable\""),
             only_reader(WATER, "impassable"),
             "pathfinding.WATER_RULE_GROUND.value = Impassable has no engine implementation (only "
             "impassable)"},
        Case{"only blank", entry("pathfinding", "WATER_RULE_GROUND", "\"impassable \""),
             only_reader(WATER, "impassable"),
             "pathfinding.WATER_RULE_GROUND.value = impassable  has no engine implementation (only "
             "impassable)"},
        Case{"only prefix", entry("pathfinding", "WATER_RULE_GROUND", "\"impass\""),
             only_reader(WATER, "impassable"),
             "pathfinding.WATER_RULE_GROUND.value = impass has no engine implementation (only "
             "impassable)"},
        Case{"only number", entry("pathfinding", "WATER_RULE_GROUND", "1"),
             only_reader(WATER, "impassable"),
             "calibration.json: pathfinding.WATER_RULE_GROUND.value is not a string"},
        Case{"only missing", "{}", only_reader(WATER, "impassable"),
             "calibration.json: missing pathfinding.WATER_RULE_GROUND.value"},
        // preserve_value
        Case{"preserve true", entry("targeting", "LOGIC_PRESERVE_TARGET_IF_HIT_STARTED", "true"),
             read_preserve, "ok true AllAttackers"},
        Case{"preserve false", entry("targeting", "LOGIC_PRESERVE_TARGET_IF_HIT_STARTED", "false"),
             read_preserve, "ok false AllAttackers"},
        Case{"preserve projectile",
             entry("targeting", "LOGIC_PRESERVE_TARGET_IF_HIT_STARTED",
                   "\"projectile_attackers_only\""),
             read_preserve, "ok true ProjectileAttackersOnly"},
        Case{"preserve all", entry("targeting", "LOGIC_PRESERVE_TARGET_IF_HIT_STARTED", "\"all\""),
             read_preserve, preserve_refusal("\"all\"")},
        Case{"preserve one", entry("targeting", "LOGIC_PRESERVE_TARGET_IF_HIT_STARTED", "1"),
             read_preserve, preserve_refusal("1")},
        Case{"preserve object",
             entry("targeting", "LOGIC_PRESERVE_TARGET_IF_HIT_STARTED", "{ \"b\" : [ 1 , 2 ] }"),
             read_preserve, preserve_refusal("{\"b\":[1,2]}")},
        Case{"preserve missing", "{}", read_preserve, "calibration.json: missing " + PRESERVE_PATH},
        // tower_cancel_value
        Case{"tower global",
             entry("targeting", "TOWER_CANCEL_HIT_FROM_LONG_DISTANCE_RANGE", "\"global\""),
             read_tower_cancel, "ok Global"},
        Case{"tower zero", entry("targeting", "TOWER_CANCEL_HIT_FROM_LONG_DISTANCE_RANGE", "0"),
             read_tower_cancel, "ok Beyond 0"},
        Case{"tower largest",
             entry("targeting", "TOWER_CANCEL_HIT_FROM_LONG_DISTANCE_RANGE", "119304647"),
             read_tower_cancel, "ok Beyond 2147483646"},
        Case{"tower overflow",
             entry("targeting", "TOWER_CANCEL_HIT_FROM_LONG_DISTANCE_RANGE", "119304648"),
             read_tower_cancel, tower_refusal("119304648")},
        Case{"tower above i32",
             entry("targeting", "TOWER_CANCEL_HIT_FROM_LONG_DISTANCE_RANGE", "4294967296"),
             read_tower_cancel, tower_refusal("4294967296")},
        Case{"tower negative",
             entry("targeting", "TOWER_CANCEL_HIT_FROM_LONG_DISTANCE_RANGE", "-1"),
             read_tower_cancel, tower_refusal("-1")},
        Case{"tower float", entry("targeting", "TOWER_CANCEL_HIT_FROM_LONG_DISTANCE_RANGE", "1.5"),
             read_tower_cancel, tower_refusal("1.5")},
        Case{"tower Global",
             entry("targeting", "TOWER_CANCEL_HIT_FROM_LONG_DISTANCE_RANGE", "\"Global\""),
             read_tower_cancel, tower_refusal("\"Global\"")},
        Case{"tower missing", "{\"targeting\":{}}", read_tower_cancel,
             "calibration.json: missing " + TOWER_PATH},
        // dash_chain_cooldown
        Case{"dash none", entry("combat", "DASH_CHAIN_COOLDOWN", "\"none\""), read_dash,
             "ok absent"},
        Case{"dash zero", entry("combat", "DASH_CHAIN_COOLDOWN", "0"), read_dash, "ok 0"},
        Case{"dash max", entry("combat", "DASH_CHAIN_COOLDOWN", "2147483647"), read_dash,
             "ok 2147483647"},
        Case{"dash None", entry("combat", "DASH_CHAIN_COOLDOWN", "\"None\""), read_dash,
             "combat.DASH_CHAIN_COOLDOWN.value: not \"none\" or a number of ms: \"None\""},
        Case{"dash negative", entry("combat", "DASH_CHAIN_COOLDOWN", "-1"), read_dash,
             "combat.DASH_CHAIN_COOLDOWN.value: not \"none\" or a number of ms: -1"},
        Case{"dash above", entry("combat", "DASH_CHAIN_COOLDOWN", "2147483648"), read_dash,
             "combat.DASH_CHAIN_COOLDOWN.value: not \"none\" or a number of ms: 2147483648"},
        Case{"dash null", entry("combat", "DASH_CHAIN_COOLDOWN", "null"), read_dash,
             "combat.DASH_CHAIN_COOLDOWN.value: not \"none\" or a number of ms: null"},
        Case{"dash missing", "{}", read_dash,
             "calibration.json: missing combat.DASH_CHAIN_COOLDOWN.value"},
        // pulsing_area_offsets
        Case{"pulsing sorted", pulsing("{\"Tornado\":50,\"Poison\":250}"), read_pulsing,
             "ok Poison=250 Tornado=50 "},
        Case{"pulsing empty", pulsing("{}"), read_pulsing, "ok "},
        Case{"pulsing largest", pulsing("{\"Poison\":2147483647,\"Zap\":0}"), read_pulsing,
             "ok Poison=2147483647 Zap=0 "},
        Case{"pulsing negative", pulsing("{\"Poison\":-1}"), read_pulsing,
             "calibration.json: " + PULSE_PATH + ".Poison: -1 is not an i32 of 0 or more"},
        Case{"pulsing first bad in key order", pulsing("{\"Zap\":\"x\",\"Arrows\":1.0}"),
             read_pulsing,
             "calibration.json: " + PULSE_PATH + ".Arrows: 1.0 is not an i32 of 0 or more"},
        Case{"pulsing array", pulsing("[]"), read_pulsing,
             "calibration.json: " + PULSE_PATH + ": an object of card names is required"},
        Case{"pulsing string", pulsing("\"Poison\""), read_pulsing,
             "calibration.json: " + PULSE_PATH + ": an object of card names is required"},
        Case{"pulsing missing", entry("spells", "PULSING_AREA_EFFECT", "\"hit_speed_offset\""),
             read_pulsing, "calibration.json: missing " + PULSE_PATH}),
    test_name);

}  // namespace

}  // namespace ledger_test
