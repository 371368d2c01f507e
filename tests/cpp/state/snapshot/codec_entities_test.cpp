/*
 * Checks the JSON form of the Entities table, the slot records in its columns and the enumerations
 * it uses. A populated table and an empty one are round-tripped as an object and as an array. The
 * error tests start from the text of the empty table and edit it, removing a member, replacing its
 * value or adding one, so that each document differs from an accepted one in a known place.
 * Expected columns are mostly computed from the edited text, which keeps them right when the
 * member list grows.
 */
#include "state/snapshot/codec_entities.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "codec_support.hpp"
#include "state/battle_state.hpp"

namespace codec_entities_test {

namespace {

using namespace skirmosim;
using namespace codec_test;

// Lets sample recognise a vector column with any element type or allocator, since a plain type
// comparison would need one exact type.
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

// A distinct value for element k of a column; every enumeration variant and both states of every
// optional appear over four rows.
template <class T>
T sample(std::size_t k) {
  // Signed copy of the index, because several branches negate it or subtract from it, which would
  // wrap around in an unsigned type.
  const auto n = static_cast<std::int32_t>(k);
  // Tested before the enumeration and integer branches, so that a flag column alternates true and
  // false whatever type Flag is built on.
  if constexpr (std::is_same_v<T, Flag>) {
    return k % 2 == 0;
  } else if constexpr (std::is_enum_v<T>) {
    // Wraps at the number of names: with four rows, a four-name enumeration shows each name once
    // and a three-name one starts again at row 3. This relies on the values counting up from zero
    // in the order of the names.
    return static_cast<T>(k % json::Enum<T>::names.size());
  } else if constexpr (std::is_integral_v<T>) {
    // Signed columns get -3, -4, -5, -6. Unsigned ones get 250 to 253, which still fit in 8 bits.
    return static_cast<T>(std::is_signed_v<T> ? -3 - n : 250 + n);
  } else if constexpr (std::is_same_v<T, EntityId>) {
    // This generation is above 2147483647, so a codec that passed it through a signed 32-bit
    // number would not return it intact.
    return EntityId{static_cast<std::uint32_t>(k), 4000000000u};
  } else if constexpr (std::is_same_v<T, Vec2>) {
    // Starts at the two ends of the 32-bit range and moves inwards with the row, so no sum
    // overflows. The minimum is written as -2147483647 - 1 because 2147483648 does not fit in a
    // 32-bit int.
    return Vec2{-2147483647 - 1 + n, 2147483647 - n};
  } else if constexpr (std::is_same_v<T, BuffSlot>) {
    BuffSlot b{static_cast<std::uint16_t>(k), -n, n, 7, std::nullopt, 2, 3, k % 2 == 1};
    // Odd entries carry a source and even ones keep it empty, so both states are present in the
    // column.
    if (k % 2) b.source = Vec2{n, -n};
    return b;
  } else if constexpr (std::is_same_v<T, EnchantSlot>) {
    // Holds the largest 16-bit and 32-bit unsigned numbers beside negative ones. It ignores k, so
    // rows differ only in whether the surrounding optional is filled.
    return EnchantSlot{EntityId{1, 2}, 65535, -1, 4294967295u, -1};
  } else if constexpr (IsVector<T>::value) {
    // The length equals the index: row 0 is an empty list and row 3 holds the samples for 0, 1 and
    // 2.
    T v;
    for (std::size_t i = 0; i < k; ++i) v.push_back(sample<typename T::value_type>(i));
    return v;
  } else {  // std::optional
    // Rows 1 and 3 are empty; rows 0 and 2 hold a value sampled with the same index.
    if (k % 2 == 1) return T{};
    return T{sample<typename T::value_type>(k)};
  }
}

// Four rows, every column filled with values of its own.
Entities populated() {
  // Spawns four rows, two for each team, and frees row 1, which gives the free list and the
  // counters real contents. The row columns are then overwritten with samples, so the result is
  // meant for the codec and is not a playable state.
  Entities e;
  for (int k = 0; k < 4; ++k) {
    NewEntity n;
    n.team = k % 2 ? Team::Red : Team::Blue;
    e.spawn(n);
  }
  e.despawn(e.id_of(1));
  e.visit_row_columns([](std::string_view name, auto& col) {
    using T = typename std::decay_t<decltype(col)>::value_type;
    // The buffs column gets 16 entries where the others get 4, that is, four for each row.
    const std::size_t rows = name == "buffs" ? 16 : 4;
    col.clear();
    for (std::size_t k = 0; k < rows; ++k) col.push_back(sample<T>(k));
  });
  return e;
}

// Calls the codec directly, since json::write gives the object form.
std::string array_text(const Entities& e) {
  json::Out o;
  json::Codec<Entities>::write_array(o, e);
  return o.buf;
}

// Starting document for the edits below. Its columns are empty arrays, so it contains no nested
// objects, and the only value with a comma inside is team_counter.
const std::string EMPTY = json::write(Entities{});

// The empty table's text with one member removed.
std::string without(std::string text, const std::string& key) {
  // The quotes and colon make the match exact, so a short key is not found inside a longer one.
  // The key must be present.
  const std::string member = "\"" + key + "\":";
  const std::size_t at = text.find(member);
  // The value is taken to end at the first comma or closing brace. That holds for an empty array
  // or a single number, but not for team_counter, whose value has a comma of its own.
  std::size_t end = text.find_first_of(",}", at + member.size());
  if (text[end] == ',') ++end;
  text.erase(at, end - at);
  // Removing the last member leaves a comma before the closing brace, which would not be valid
  // JSON, so that comma goes too.
  if (text[text.size() - 2] == ',') text.erase(text.size() - 2, 1);
  return text;
}

// The empty table's text with one member's value replaced.
std::string with(std::string text, const std::string& key, const std::string& value) {
  const std::string member = "\"" + key + "\":";
  const std::size_t at = text.find(member) + member.size();
  // An array value ends at its first closing bracket, which is enough because no array in the
  // empty table is nested; this makes team_counter replaceable here. A plain number such as
  // creation_counter ends at the next comma or brace.
  const std::size_t end = text[at] == '[' ? text.find(']', at) + 1 : text.find_first_of(",}", at);
  return text.replace(at, end - at, value);
}

TEST(EntitiesCodec, EmptyTableIsWrittenWithEveryMember) {
  EXPECT_TRUE(EMPTY.starts_with(
      R"({"generation":[],"alive":[],"free":[],"team_counter":[0,0],"creation_counter":0,)"
      R"("team":[],"kind":[],"card":[],"level":[],)"));
  EXPECT_TRUE(EMPTY.ends_with(R"(,"facing":[],"avoid_offset":[]})"));
  // Each colon stands for one member, because the empty table has no nested objects or strings
  // holding a colon.
  std::size_t members = 0;
  for (char c : EMPTY) members += c == ':';
  EXPECT_EQ(members, 104u);
  expect_round_trip(Entities{}, array_text(Entities{}));
}

TEST(EntitiesCodec, PopulatedTableRoundTripsInBothForms) {
  const Entities e = populated();
  expect_round_trip(e, array_text(e));
  const std::string text = json::write(e);
  // Counters travel fourth and fifth whatever rows have been freed since.
  EXPECT_NE(text.find(R"("free":[1],"team_counter":[2,2],"creation_counter":4,)"),
            std::string::npos);
  // Sampling should bring out all four entity kinds. The last three names are each the third of a
  // three-name enumeration, reached at row 2.
  for (const char* name : {"\"Troop\"", "\"Building\"", "\"KingTower\"", "\"PrincessTower\"",
                           "\"Cooldown\"", "\"Dashing\"", "\"Rising\""})
    EXPECT_NE(text.find(name), std::string::npos) << name;
}

TEST(EntitiesCodec, AbsentMembers) {
  // The later columns may be left out, and then read empty.
  for (const char* key : {"retarget_wait", "source", "push_applied", "enchant", "dash_state"}) {
    auto r = json::read<Entities>(without(EMPTY, key));
    ASSERT_TRUE(r.ok()) << key << ": " << r.error();
  }
  std::string later = EMPTY;
  auto names = std::vector<std::string>{};
  // Collects the names in the order the table visits them, so that an index here is also the
  // position in the array form.
  Entities{}.visit_members([&](std::string_view name, const auto&) { names.emplace_back(name); });
  // Removes all 51 optional members at once: 31 to 78, then 80, 81 and 92. The others are
  // required, which is also what fixes the lengths reported for short arrays in the next test.
  for (std::size_t i = 31; i < 104; ++i)
    if (i < 79 || i == 80 || i == 81 || i == 92) later = without(later, names[i]);
  ASSERT_TRUE(json::read<Entities>(later).ok()) << later;
  ASSERT_TRUE(json::from_tree<Entities>(json::parse(later).value()).ok());
}

TEST(EntitiesCodec, ErrorsOfTheTable) {
  const std::string len104 = "struct Entities with 104 elements";
  // Builds an array of the first n values of the empty table. Past 104 it starts again from the
  // first, so 105 gives a complete table followed by one surplus item.
  auto array_of = [](std::size_t n) {
    std::string s = "[";
    const std::string full = array_text(Entities{});
    json::Value v = json::parse(full).value();
    for (std::size_t i = 0; i < n; ++i) {
      if (i) s += ',';
      s += json::write(v.items()[i % 104]);
    }
    return s + "]";
  };
  const std::string a105 = array_of(105);
  const std::string knock = without(EMPTY, "knock_rem");
  // Two required members are gone, and the error names the one that comes first in member order.
  const std::string two_missing = without(without(EMPTY, "alive"), "avoid_offset");
  // Changes only the case of one name. The new name is passed over as unknown, so the complaint is
  // about hp being missing.
  const std::string renamed =
      EMPTY.substr(0, EMPTY.find("\"hp\"")) + "\"HP\"" + EMPTY.substr(EMPTY.find("\"hp\"") + 4);
  // The second copy goes in front, so the table's own member is the duplicate. The source case
  // shows that this also holds for a member that may be absent.
  const std::string dup_hp = "{\"hp\":[]," + EMPTY.substr(1);
  const std::string dup_source = "{\"source\":[]," + EMPTY.substr(1);
  const std::string extra = "{\"zz\":{\"a\":[1,2]}," + EMPTY.substr(1);
  // For errors noticed at the closing bracket or brace, whose column equals the length of the
  // document.
  auto at_end = [](const std::string& doc, const std::string& msg) {
    return msg + " at line 1 column " + std::to_string(doc.size());
  };
  // A short array is refused at the first required position it lacks: with 31 items, 31 to 78 take
  // defaults and the error says 79; likewise 80 gives 82 and 92 gives 93. For duplicates,
  // searching from offset 5 skips the added copy, and adding the quoted name's length gives the
  // column of its closing quote.
  expect_errors<Entities>({
      {knock, at_end(knock, "missing field `knock_rem`"), "missing field `knock_rem`"},
      {two_missing, at_end(two_missing, "missing field `alive`"), "missing field `alive`"},
      {renamed, at_end(renamed, "missing field `hp`"), "missing field `hp`"},
      {dup_hp,
       "duplicate field `hp` at line 1 column " + std::to_string(dup_hp.find("\"hp\"", 5) + 4), ""},
      {dup_source,
       "duplicate field `source` at line 1 column " +
           std::to_string(dup_source.find("\"source\"", 5) + 8),
       ""},
      {extra, "", ""},
      {"[]", "invalid length 0, expected " + len104 + " at line 1 column 2",
       "invalid length 0, expected " + len104},
      {array_of(31), at_end(array_of(31), "invalid length 79, expected " + len104),
       "invalid length 79, expected " + len104},
      {array_of(80), at_end(array_of(80), "invalid length 82, expected " + len104),
       "invalid length 82, expected " + len104},
      {array_of(92), at_end(array_of(92), "invalid length 93, expected " + len104),
       "invalid length 93, expected " + len104},
      {array_of(104), "", ""},
      {a105, "trailing characters at line 1 column " + std::to_string(a105.rfind(',') + 2),
       "invalid length 105, expected fewer elements in array"},
      {"\"ents\"", "invalid type: string \"ents\", expected struct Entities at line 1 column 6",
       "invalid type: string \"ents\", expected struct Entities"},
      {"null", "invalid type: null, expected struct Entities at line 1 column 4",
       "invalid type: null, expected struct Entities"},
  });
}

// Each case puts one value into the empty table.
struct MemberCase {
  std::string key, value, error;  // error without position; empty: accepted
  std::string tree_error = "";    // when the tree reader words it otherwise
};

// Replaces one value at a time and tries both readers on the result. Other columns stay empty, so
// these cases cover the type and range of single values, not agreement between columns.
TEST(EntitiesCodec, ErrorsOfTheColumns) {
  const std::vector<MemberCase> cases = {
      {"team_counter", "[1]", "invalid length 1, expected an array of length 2"},
      {"team_counter", "[1,2,3]", "trailing characters",
       "invalid length 3, expected fewer elements in array"},
      {"creation_counter", "[0]", "invalid type: sequence, expected u32"},
      {"retarget_wait", "[40000]", "invalid value: integer `40000`, expected i16"},
      {"retarget_wait", "[-32769]", "invalid value: integer `-32769`, expected i16"},
      {"retarget_wait", "[-5]", ""},
      {"retarget_wait", "null", "invalid type: null, expected a sequence"},
      {"card", "[65536]", "invalid value: integer `65536`, expected u16"},
      {"card", "[-1]", "invalid value: integer `-1`, expected u16"},
      {"generation", "[-1]", "invalid value: integer `-1`, expected u32"},
      {"life_state", "[256]", "invalid value: integer `256`, expected u8"},
      {"hp", "[1.5]", "invalid type: floating point `1.5`, expected i32"},
      {"hp", "[\"1\"]", "invalid type: string \"1\", expected i32"},
      {"hp", "[null]", "invalid type: null, expected i32"},
      {"hp", "[1,2,3]", ""},  // column lengths are loading's concern
      {"mass", "[null,5]", ""},
      {"alive", "[true,0]", "invalid type: integer `0`, expected a boolean"},
      {"team", "[\"Green\"]", "unknown variant `Green`, expected `Blue` or `Red`"},
      {"kind", "[{\"Troop\":null}]", ""},
      {"kind", "[{\"Troop\":1}]", "invalid type: integer `1`, expected unit"},
      {"kind", "[\"troop\"]",
       "unknown variant `troop`, expected one of `Troop`, `Building`, `KingTower`, "
       "`PrincessTower`"},
      {"attack_phase", "[\"cooldown\"]",
       "unknown variant `cooldown`, expected one of `Idle`, `Windup`, `Cooldown`"},
      {"attack_phase", "[{\"Cooldown\":null}]", ""},
      {"dash_state", "[\"Dash\"]",
       "unknown variant `Dash`, expected one of `None`, `Standing`, `Dashing`"},
      {"hide", "[\"Down\"]", "unknown variant `Down`, expected one of `Up`, `Hidden`, `Rising`"},
      {"target", "[{\"index\":1}]", "missing field `generation`"},
      {"pos", "[[1]]", "invalid length 1, expected struct Vec2 with 2 elements"},
      {"route", "[[{\"x\":1,\"y\":2}],[]]", ""},
      {"enchant_picks", "[[5]]", "invalid type: integer `5`, expected struct EntityId"},
      {"buffs", "[null]", "invalid type: null, expected struct BuffSlot"},
      {"buffs", "[[1,2,3]]", "invalid length 3, expected struct BuffSlot with 8 elements"},
      {"buffs", "[[1,2,3,4]]", ""},
      {"buffs", "[{\"id\":1,\"ms\":2,\"pulse_ms\":3}]", "missing field `pulse_amount`"},
      {"buffs",
       "[{\"id\":1,\"ms\":2,\"pulse_ms\":3,\"pulse_amount\":4,\"reach_hidden\":true,"
       "\"reach_hidden\":true}]",
       "duplicate field `reach_hidden`"},
      {"buffs", "[{\"id\":65536,\"ms\":2,\"pulse_ms\":3,\"pulse_amount\":4}]",
       "invalid value: integer `65536`, expected u16"},
      {"enchant", "[null]", ""},
      {"enchant", "[[{\"index\":1,\"generation\":2},1,2,3]]",
       "invalid length 4, expected struct EnchantSlot with 5 elements"},
      {"enchant", "[{\"count\":1}]", "missing field `source`"},
      {"enchant", "[{\"source\":[1,2],\"level\":1,\"finish_ms\":2}]", "missing field `card`"},
      {"enchant", "[{\"source\":[1,2],\"card\":1,\"level\":1,\"count\":0}]",
       "missing field `finish_ms`"},
      {"enchant", "[5]", "invalid type: integer `5`, expected struct EnchantSlot"},
  };
  for (const MemberCase& c : cases) {
    const std::string doc = with(EMPTY, c.key, c.value);
    SCOPED_TRACE(c.key + " " + c.value);
    auto t = json::read<Entities>(doc);
    auto tree = json::parse(doc);
    // If the edited text is not valid JSON there is no tree to read, so a placeholder error takes
    // its place and an accepted case fails with a message.
    auto r = tree.ok() ? json::from_tree<Entities>(std::move(tree).value())
                       : Result<Entities>(err(std::string("unparsed")));
    if (c.error.empty()) {
      EXPECT_TRUE(t.ok()) << t.error();
      EXPECT_TRUE(r.ok()) << r.error();
      continue;
    }
    ASSERT_FALSE(t.ok());
    EXPECT_EQ(t.error().substr(0, t.error().find(" at line ")), c.error);
    EXPECT_NE(t.error().find(" at line 1 column "), std::string::npos);
    if (c.error.starts_with("duplicate")) continue;  // a tree keeps one member of a name
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), c.tree_error.empty() ? c.error : c.tree_error);
  }
}

TEST(EntitiesCodec, EveryEnumerationValueTravelsAsItsName) {
  for (std::size_t i = 0; i < 4; ++i) {
    const auto k = static_cast<EntityKind>(i);
    EXPECT_EQ(json::write(k), "\"" + std::string(json::Enum<EntityKind>::names[i]) + "\"");
    EXPECT_EQ(json::read<EntityKind>(json::write(k)).value(), k);
  }
  // An enumeration of two names is worded "A or B" in errors, where longer ones say "one of".
  // Column 16 is the closing quote of the 14-letter name.
  for (auto v : {state::TowerSightReading::UnitsSeeTowersFarther,
                 state::TowerSightReading::TowersSeeUnitsFarther})
    EXPECT_EQ(json::read<state::TowerSightReading>(json::write(v)).value(), v);
  EXPECT_EQ(json::read<state::TowerSightReading>("\"UnitsSeeTowers\"").error(),
            "unknown variant `UnitsSeeTowers`, expected `UnitsSeeTowersFarther` or "
            "`TowersSeeUnitsFarther` at line 1 column 16");
  EXPECT_EQ(json::from_tree<state::TowerSightReading>(json::Value("Towers")).error(),
            "unknown variant `Towers`, expected `UnitsSeeTowersFarther` or "
            "`TowersSeeUnitsFarther`");
}

TEST(EntitiesCodec, SlotRecordsReadWithTheirDefaults) {
  // Leaves the last three members to their defaults, which is what each document below must
  // produce, whether source is absent, null or beyond the end of the array.
  const BuffSlot four{1, 2, 3, 4, std::nullopt};
  for (const char* doc :
       {R"({"id":1,"ms":2,"pulse_ms":3,"pulse_amount":4})",
        R"({"id":1,"ms":2,"pulse_ms":3,"pulse_amount":4,"source":null})", "[1,2,3,4]"}) {
    EXPECT_EQ(json::read<BuffSlot>(doc).value(), four) << doc;
    EXPECT_EQ(json::from_tree<BuffSlot>(json::parse(doc).value()).value(), four) << doc;
  }
  // Six items stop after src_level, so only crown_amount and reach_hidden fall back to 0 and
  // false.
  const BuffSlot six = json::read<BuffSlot>(R"([1,2,3,4,{"x":5,"y":6},7])").value();
  EXPECT_EQ(six, (BuffSlot{1, 2, 3, 4, Vec2{5, 6}, 7, 0, false}));
  EXPECT_EQ(json::write(four),
            R"({"id":1,"ms":2,"pulse_ms":3,"pulse_amount":4,"source":null,"src_level":0,)"
            R"("crown_amount":0,"reach_hidden":false})");
  const EnchantSlot e{EntityId{3, 4}, 5, 6, 7, -1};
  expect_round_trip(e, R"([{"index":3,"generation":4},5,6,7,-1])");
  expect_round_trip(BuffSlot{9, -1, 2, 3, Vec2{-4, 5}, 6, 7, true},
                    R"([9,-1,2,3,[-4,5],6,7,true])");
}

}  // namespace

}  // namespace codec_entities_test
