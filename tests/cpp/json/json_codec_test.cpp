// Typed reading and writing through small records of the shapes the documents use: the worked
// messages with their exact texts and columns, text against tree, nesting under both skip
// modes, integer extremes and round trips.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "../read_support.hpp"
#include "json/json.hpp"

namespace codec_records {

namespace json = skirmosim::json;

// Both members span the whole unsigned 64-bit range, so values above the signed maximum must
// survive text, tree and back. The defaulted equality lets the round-trip tests compare whole
// records instead of members.
struct Rng {
  std::uint64_t state = 0, inc = 0;
  friend bool operator==(const Rng&, const Rng&) = default;
};
// The plain two-member case: both members are required and unsigned 32-bit. It also serves as the
// nested record inside the pairs, tuples and optional arrays further down.
struct EntityId {
  std::uint32_t index = 0, generation = 0;
  friend bool operator==(const EntityId&, const EntityId&) = default;
};
// The signed counterpart of EntityId, used for the i32 limits and as a record nested in Deploy.
struct Vec2 {
  std::int32_t x = 0, y = 0;
  friend bool operator==(const Vec2&, const Vec2&) = default;
};
// The text form of an enumerator in this group comes from its position in the matching Enum names
// list, not from its C++ identifier. Reordering or inserting an enumerator therefore means
// changing that list in the same way, or values are read and written under the wrong name.
enum class Team : std::uint8_t { Blue, Red };
enum class ChaseDropKnocked : std::uint8_t { DropsKnocked, ClientHoldsKnocked };
enum class AttackCycle : std::uint8_t { ProgressCredit, WindupLoadTime };
// Growing shows that the two spellings may differ: its text is the third entry of the names list,
// not the word Growing. With three names the refusal message also changes its wording, from
// "expected A or B" to "expected one of A, B, C".
enum class ChaseDropWalkingAway : std::uint8_t { AnyTarget, ClientWalkingAway, Growing };
enum class DoomedTargetDrop : std::uint8_t { Keep, Attackers, Rescan, WalkDrop };
enum class CardKind : std::uint8_t { Troop, Building, Spell };

// A card-table family: unknown members' values count toward the nesting limit.
struct CardFamily {
  // The Record specialisations for Card, Rarity and CardsFile inherit this constant, so one line
  // sets the skip mode for the family. Records that do not derive from it, such as Spell, get the
  // uncounted mode.
  static constexpr json::Skip skip = json::Skip::Counted;
};

// In object form name and kind must be present, and the optional members may be missing. The
// initialiser of kind does not make it optional for the reader: {"name":"K"} is refused with a
// missing kind. In array form all six places must be filled, with null standing for an empty
// optional.
struct Card {
  std::string name;
  std::optional<std::int32_t> hitpoints;
  CardKind kind = CardKind::Troop;
  std::optional<bool> attacks_air;
  std::optional<std::array<std::int32_t, 2>> no_deploy_size_tiles;
  std::optional<json::Value> projectile;
  friend bool operator==(const Card&, const Card&) = default;
};

// It has no equality operator, and so neither has CardsFile; the file round trip below compares
// the written texts instead.
struct Rarity {  // lenient: a short array leaves the optional members off
  std::optional<std::int32_t> levels;
  std::optional<std::string> label;
};

// Of the five members just cards is required. The two maps take arbitrary keys, and a repeated key
// in a map is accepted, whereas a repeated member of the record itself is refused when reading
// text.
struct CardsFile {
  std::string version;
  std::vector<Card> cards;
  std::vector<Card> towers;
  std::map<std::string, json::Value> units;
  std::map<std::string, Rarity> rarities;
};

// A block family of the other card-table readers: skipped values do not count.
struct Spell {
  std::optional<bool> mirror;
  std::optional<std::int32_t> radius_milli;
  std::vector<std::int32_t> waves;
  // Keeps three cases apart that an optional would merge: the member is absent, it is null, or it
  // has a value. The writer needs the difference, because an absent one is left out of the output.
  json::Tristate<std::int32_t> speed;
  std::optional<json::Value> extra;
  // The pointer is what makes the recursion possible, since a struct cannot contain itself by
  // value. A missing member leaves it null, and null is written for it. It also makes the record
  // move-only.
  std::unique_ptr<Spell> next;  // a record that holds itself out of line
};

// A snapshot-like record: defaults at the end, a checked mode code, a 64-bit count.
struct Calib {
  // The first five members are required in array form, although cap is an optional:
  // [1,3,"DropsKnocked"] fails with length 3 because place 3 is not there. In object form cap may
  // be left out. The last two members may be missing in both forms.
  std::int32_t tick_ms = 0;
  std::uint8_t path_model = 0;
  ChaseDropKnocked chase = ChaseDropKnocked::DropsKnocked;
  std::optional<std::int32_t> cap;
  std::uint64_t frames = 0;
  std::int64_t mana_unit = 0;
  std::vector<std::int32_t> extra;  // defaulted
  friend bool operator==(const Calib&, const Calib&) = default;
};

struct Deploy {
  std::uint16_t card = 0;
  Vec2 pos;
  friend bool operator==(const Deploy&, const Deploy&) = default;
};
// A single member, which makes the length message use the singular "with 1 element".
struct Ability {
  std::uint8_t button = 0;
  friend bool operator==(const Ability&, const Ability&) = default;
};
using CommandKind = std::variant<Deploy, Ability>;
// An alternative without data. It stands in both Outcome and Knock, and its text differs between
// them ("Draw" and "None") because the name belongs to the variant list and not to this type.
struct Draw {
  friend bool operator==(const Draw&, const Draw&) = default;
};
using Outcome = std::variant<Team, Draw>;
struct Displacement {
  std::int32_t dx = 0, dy = 0;
  friend bool operator==(const Displacement&, const Displacement&) = default;
};
using Knock = std::variant<Draw, Displacement>;

using Towers = std::array<std::array<std::optional<EntityId>, 3>, 2>;

}  // namespace codec_records

namespace skirmosim::json {

// The name is what the messages print after "struct". The order of the fields is a rule of the
// format: it fixes the order in which members are written, their places in array form, and which
// missing member is reported first.
template <>
struct Record<codec_records::Rng> {
  static constexpr std::string_view name = "Rng";
  static constexpr std::array fields = {field<&codec_records::Rng::state>("state"),
                                        field<&codec_records::Rng::inc>("inc")};
};
// For {} the message names index, the first entry of this list, and not generation. The messages
// in the tests depend on that order.
template <>
struct Record<codec_records::EntityId> {
  static constexpr std::string_view name = "EntityId";
  static constexpr std::array fields = {field<&codec_records::EntityId::index>("index"),
                                        field<&codec_records::EntityId::generation>("generation")};
};
template <>
struct Record<codec_records::Vec2> {
  static constexpr std::string_view name = "Vec2";
  static constexpr std::array fields = {field<&codec_records::Vec2::x>("x"),
                                        field<&codec_records::Vec2::y>("y")};
};
template <>
struct Enum<codec_records::Team> {
  static constexpr std::array<std::string_view, 2> names = {"Blue", "Red"};
};
template <>
struct Enum<codec_records::ChaseDropKnocked> {
  static constexpr std::array<std::string_view, 2> names = {"DropsKnocked", "ClientHoldsKnocked"};
};
template <>
struct Enum<codec_records::AttackCycle> {
  static constexpr std::array<std::string_view, 2> names = {"ProgressCredit", "WindupLoadTime"};
};
template <>
struct Enum<codec_records::ChaseDropWalkingAway> {
  // Entry i is the text of the enumerator with value i, so this list needs as many entries as the
  // enum has values, in the same order.
  static constexpr std::array<std::string_view, 3> names = {"AnyTarget", "ClientWalkingAway",
                                                            "Client15535GrowingAway"};
};
template <>
struct Enum<codec_records::DoomedTargetDrop> {
  static constexpr std::array<std::string_view, 4> names = {
      "Keep", "ProjectileAttackers", "ProjectileAttackersRescan", "ProjectileAttackersWalkDrop"};
};
template <>
struct Enum<codec_records::CardKind> {
  // The texts are lower case while the enumerators are not. Matching is exact, so a document that
  // says "Troop" is an unknown variant.
  static constexpr std::array<std::string_view, 3> names = {"troop", "building", "spell"};
};

template <>
struct Record<codec_records::Card> : codec_records::CardFamily {
  using C = codec_records::Card;
  // The messages say RawCard because of this string; the C++ type name plays no part in them.
  static constexpr std::string_view name = "RawCard";
  // No array form is set here, so the strict rule holds: ["K",null,"troop",null,null] has five
  // places and is refused with "invalid length 5", even though the sixth member is optional.
  static constexpr std::array fields = {
      field<&C::name>("name"),
      field<&C::hitpoints>("hitpoints"),
      field<&C::kind>("kind"),
      field<&C::attacks_air>("attacks_air"),
      field<&C::no_deploy_size_tiles>("no_deploy_size_tiles"),
      field<&C::projectile>("projectile"),
  };
};
template <>
struct Record<codec_records::Rarity> : codec_records::CardFamily {
  static constexpr std::string_view name = "RawRarity";
  // Lets [1] fill levels and leave label empty. Leniency covers missing places, not extra ones:
  // [1,"a",3] is still refused.
  static constexpr json::ArrayForm array_form = json::ArrayForm::Lenient;
  static constexpr std::array fields = {field<&codec_records::Rarity::levels>("levels"),
                                        field<&codec_records::Rarity::label>("label")};
};
template <>
struct Record<codec_records::CardsFile> : codec_records::CardFamily {
  using F = codec_records::CardsFile;
  static constexpr std::string_view name = "RawCardsFile";
  // Members marked or_default may be absent but not null: {"towers":null,"cards":[]} is refused
  // because null is not a sequence. In array form a missing defaulted place is passed over until a
  // required one is missing.
  static constexpr std::array fields = {
      field<&F::version>("version").or_default(),   field<&F::cards>("cards"),
      field<&F::towers>("towers").or_default(),     field<&F::units>("units").or_default(),
      field<&F::rarities>("rarities").or_default(),
  };
};
template <>
struct Record<codec_records::Spell> {
  using S = codec_records::Spell;
  static constexpr std::string_view name = "RawSpell";
  static constexpr json::ArrayForm array_form = json::ArrayForm::Lenient;
  // The alias is a second key for the same member, so giving both radius and radius_milli counts
  // as a duplicate. Messages and output use the main name. The waves list needs both marks: one
  // lets it be absent on reading, the other drops it from the output when it is empty.
  static constexpr std::array fields = {
      field<&S::mirror>("mirror"),
      field<&S::radius_milli>("radius_milli").with_alias("radius"),
      field<&S::waves>("waves").or_default().omit_if_empty(),
      field<&S::speed>("speed"),
      field<&S::extra>("extra"),
      field<&S::next>("next"),
  };
};

}  // namespace skirmosim::json

namespace codec_records {

// path_model: read as a u8, then checked; its refusal has no position of its own.
struct PathModelCodec {
  // The range of a u8 is tested before the code itself. So 256 fails as "invalid value ...
  // expected u8", while 4 is a valid u8 and reaches check, which gives its own message.
  static bool read(json::Reader& r, std::uint8_t& out) {
    return json::Codec<std::uint8_t>::read(r, out) && check(out, r);
  }
  // The tree overload takes the value by rvalue and hands it on, then applies the same check, so
  // both sources accept the same codes.
  static bool read(json::TreeReader& t, json::Value&& v, std::uint8_t& out) {
    return json::Codec<std::uint8_t>::read(t, std::move(v), out) && check(out, t);
  }
  // Writing does not check the code. A record filled in by hand with a code of 4 or more would be
  // written and then refused on reading.
  static void write(json::Out& o, std::uint8_t v) { o.u64(v); }
  // One check serves both sources; Src is deduced from the reader passed in, which also selects
  // how the failure is reported.
  template <class Src>
  static bool check(std::uint8_t v, Src& s) {
    if (v < 4) return true;
    // The u8 is promoted to int by to_string, so code 4 prints as the digit 4 and not as a control
    // character.
    std::string msg = "unknown PathModel code " + std::to_string(v);
    // Chosen at compile time, so each instantiation compiles just one of the two calls. The text
    // path leaves the position to be filled in by the caller, which gives column 27 in the test:
    // the digit 4 in {"tick_ms":1,"path_model":4.
    if constexpr (std::is_same_v<Src, json::Reader>)
      return s.fail_unplaced(msg);
    else
      return s.fail(msg);
  }
};

}  // namespace codec_records

namespace skirmosim::json {

template <>
struct Record<codec_records::Calib> {
  using C = codec_records::Calib;
  static constexpr std::string_view name = "Calib";
  // A field may name its own codec as a second argument. PathModelCodec adds the code check, and
  // UsizeCodec makes the messages for frames say usize although the member is a u64.
  static constexpr std::array fields = {
      field<&C::tick_ms>("tick_ms"),
      field<&C::path_model, codec_records::PathModelCodec>("path_model"),
      field<&C::chase>("chase_drop_knocked"),
      field<&C::cap>("cap"),
      field<&C::frames, UsizeCodec>("frames"),
      field<&C::mana_unit>("mana_unit").or_default(),
      field<&C::extra>("extra").or_default(),
  };
  // Runs on the finished record, after the members have been read. That is why a negative tick_ms
  // is reported at column 76, the closing brace, and not at the number near the start. A missing
  // or malformed member is therefore reported before this rule is looked at.
  static Status check(const C& c) {
    if (c.tick_ms < 0) return err("tick_ms must not be negative");
    return {};
  }
};

template <>
struct Record<codec_records::Deploy> {
  static constexpr std::string_view name = "Deploy";
  static constexpr std::array fields = {field<&codec_records::Deploy::card>("card"),
                                        field<&codec_records::Deploy::pos>("pos")};
};
template <>
struct Record<codec_records::Ability> {
  static constexpr std::string_view name = "Ability";
  static constexpr std::array fields = {field<&codec_records::Ability::button>("button")};
};
template <>
struct Variants<codec_records::CommandKind> {
  static constexpr std::string_view name = "CommandKind";
  // The entries go by position with the alternatives of the std::variant: Deploy first, Ability
  // second. Swapping either side alone would tie a name to the wrong record. Struct means that the
  // data are the members of the alternative's record.
  static constexpr std::array<VariantDesc, 2> list = {
      {{"Deploy", VariantKind::Struct}, {"Ability", VariantKind::Struct}}};
};
template <>
struct Variants<codec_records::Outcome> {
  static constexpr std::string_view name = "Outcome";
  // Winner is a Newtype, so its data are a Team written directly, as in {"Winner":"Blue"}. Draw is
  // a Unit without data and is written as the bare string "Draw".
  static constexpr std::array<VariantDesc, 2> list = {
      {{"Winner", VariantKind::Newtype}, {"Draw", VariantKind::Unit}}};
};
template <>
struct Record<codec_records::Displacement> {
  static constexpr std::string_view name = "Displacement";
  static constexpr std::array fields = {field<&codec_records::Displacement::dx>("dx"),
                                        field<&codec_records::Displacement::dy>("dy")};
};
template <>
struct Variants<codec_records::Knock> {
  static constexpr std::string_view name = "Knock";
  // The kind decides the shape and not the record. Displacement has named fields like Deploy, but
  // as a Tuple it is written as [1,-2], and an object with dx and dy is refused. The field names
  // matter only for the number and order of the places.
  static constexpr std::array<VariantDesc, 2> list = {
      {{"None", VariantKind::Unit}, {"Displacement", VariantKind::Tuple}}};
};

}  // namespace skirmosim::json

namespace json_codec_test {

namespace {

namespace json = skirmosim::json;
using namespace codec_records;

using read_support::text_error;
using read_support::tree_error;

// One input with the outcome expected from each of the two readers. They are kept apart because
// the tree has no columns, has already merged repeated keys and knows the full length of an array.
struct Case {
  std::string in;
  std::string text;  // the message from text ("<ok>" when it reads)
  std::string tree;  // from the tree parsed from the same text; "" when not checked
};

// Uses EXPECT and prints the input, so one failing case does not hide the ones after it. The tree
// message is left empty where the text is broken JSON, since no tree can be parsed from it, and in
// some further cases where the text result is enough.
template <class T>
void check_cases(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(text_error<T>(c.in), c.text) << "text: " << c.in;
    if (!c.tree.empty()) {
      EXPECT_EQ(tree_error<T>(c.in), c.tree) << "tree: " << c.in;
    }
  }
}

// The wording for exactly two names. It is shared by the many cases below, so that each shows just
// the part that differs.
const std::string DK_OR = "expected `DropsKnocked` or `ClientHoldsKnocked`";

// An enumerator can be given as a string or as an object with one key and a null value. The cases
// go through both forms, the ways each can break off, and the differences between text and tree:
// for the number 5 the text reader says "expected value", while the tree reader can name the type
// it found.
TEST(JsonCodec, LawValueMessages) {
  // Columns count from 1 and name the last character consumed. In "Foo" that is the closing quote,
  // column 5; in {"Foo": null} it is the key's closing quote, column 6, so the value is not looked
  // at. After {"DropsKnocked": null the comma is seen but not consumed, which gives column 21 and
  // not 22. Empty input has column 0.
  check_cases<ChaseDropKnocked>({
      {"\"Foo\"", "unknown variant `Foo`, " + DK_OR + " at line 1 column 5",
       "unknown variant `Foo`, " + DK_OR},
      {"{\"Foo\": null}", "unknown variant `Foo`, " + DK_OR + " at line 1 column 6",
       "unknown variant `Foo`, " + DK_OR},
      {"{\"Foo\": 1}", "unknown variant `Foo`, " + DK_OR + " at line 1 column 6",
       "unknown variant `Foo`, " + DK_OR},
      {"{}", "expected value at line 1 column 2",
       "invalid value: map, expected map with a single key"},
      {"{\"DropsKnocked\" null}", "expected `:` at line 1 column 17", ""},
      {"{\"DropsKnocked\": 0}", "invalid type: integer `0`, expected unit at line 1 column 18",
       "invalid type: integer `0`, expected unit"},
      {"{\"DropsKnocked\": null,}", "expected value at line 1 column 21", ""},
      {"{\"DropsKnocked\": nul}", "expected ident at line 1 column 21", ""},
      {"{\"DropsKnocked\": null, \"ClientHoldsKnocked\": null}",
       "expected value at line 1 column 21", "invalid value: map, expected map with a single key"},
      {"{\"DropsKnocked\": [1]}", "invalid type: sequence, expected unit at line 1 column 17",
       "invalid type: sequence, expected unit"},
      {"{\"DropsKnocked\": \"x\"}", "invalid type: string \"x\", expected unit at line 1 column 20",
       ""},
      {"{\"DropsKnocked\": null", "EOF while parsing an object at line 1 column 21", ""},
      {"{\"DropsKnocked\":", "EOF while parsing a value at line 1 column 16", ""},
      {"{\"DropsKnocked\"", "EOF while parsing an object at line 1 column 15", ""},
      {"{", "EOF while parsing an object at line 1 column 1", ""},
      {"{5: null}", "key must be a string at line 1 column 2", ""},
      {"5", "expected value at line 1 column 1",
       "invalid type: integer `5`, expected string or map"},
      {"null", "expected value at line 1 column 1", "invalid type: null, expected string or map"},
      {"true", "expected value at line 1 column 1",
       "invalid type: boolean `true`, expected string or map"},
      {"[]", "expected value at line 1 column 1", "invalid type: sequence, expected string or map"},
      {"", "EOF while parsing a value at line 1 column 0", ""},
      {"\"DropsKnocked\"", "<ok>", "<ok>"},
      {"\"Dr\\u006fpsKnocked\"", "<ok>", "<ok>"},
      {" { \"ClientHoldsKnocked\" : null } ", "<ok>", "<ok>"},
      {"\"dropsKnocked\"", "unknown variant `dropsKnocked`, " + DK_OR + " at line 1 column 14", ""},
      {"\"drops_knocked\"", "unknown variant `drops_knocked`, " + DK_OR + " at line 1 column 15",
       "unknown variant `drops_knocked`, " + DK_OR},
      {"\" DropsKnocked\"", "unknown variant ` DropsKnocked`, " + DK_OR + " at line 1 column 15",
       ""},
      {"\"DropsKnockedX\"", "unknown variant `DropsKnockedX`, " + DK_OR + " at line 1 column 15",
       ""},
      {"\"DropsKnocked\",", "trailing characters at line 1 column 15", ""},
  });
  // Names are matched letter by letter, so a snake_case or lower-case spelling is unknown. The
  // next checks cover the other wording of the list, used from three names on.
  EXPECT_EQ(text_error<AttackCycle>("\"progress_credit\""),
            "unknown variant `progress_credit`, expected `ProgressCredit` or `WindupLoadTime` at "
            "line 1 column 17");
  EXPECT_EQ(tree_error<ChaseDropWalkingAway>("\"anyTarget\""),
            "unknown variant `anyTarget`, expected one of `AnyTarget`, `ClientWalkingAway`, "
            "`Client15535GrowingAway`");
  EXPECT_EQ(tree_error<DoomedTargetDrop>("\"keep\""),
            "unknown variant `keep`, expected one of `Keep`, `ProjectileAttackers`, "
            "`ProjectileAttackersRescan`, `ProjectileAttackersWalkDrop`");
  EXPECT_EQ(tree_error<AttackCycle>("{\"WindupLoadTime\": false}"),
            "invalid type: boolean `false`, expected unit");
  // The writer picks the string form, although the reader also accepts the object form.
  EXPECT_EQ(json::write(ChaseDropKnocked::ClientHoldsKnocked), "\"ClientHoldsKnocked\"");
}

TEST(JsonCodec, LawReaderStopsAfterTheValueAndKeepsItsAllowance) {
  // The value takes 16 characters with its quotes, and the reader must stop there. Reading a
  // single value does not check what follows, so the stray x is no error here, whereas reading a
  // whole document refuses trailing characters.
  json::Reader r("\"WindupLoadTime\" , x");
  AttackCycle a{};
  // ASSERT and not EXPECT, because the value and position checked next mean nothing after a failed
  // read.
  ASSERT_TRUE(json::read_value(r, a));
  EXPECT_EQ(a, AttackCycle::WindupLoadTime);
  EXPECT_EQ(r.pos(), 16u);  // the comma is the caller's

  json::Reader obj(" { \"WindupLoadTime\" : null }  ");
  ASSERT_TRUE(json::read_value(obj, a));
  EXPECT_EQ(obj.pos(), 28u);  // the blanks after the brace stay unread
  // Entering the object spends one level of the allowance and leaving it gives the level back.
  // Otherwise a long list of such values would run out of levels without being deep.
  EXPECT_EQ(obj.allowance(), json::Reader::ALLOWANCE);

  // With one level left the opening brace brings the allowance to zero and is refused at column 1.
  // With two the object is read and both levels are there again afterwards.
  for (int left : {1, 2}) {
    json::Reader o("{\"ProgressCredit\":null}");
    o.set_allowance(left);
    bool ok = json::read_value(o, a);
    EXPECT_EQ(ok, left == 2) << left;
    if (ok) {
      EXPECT_EQ(o.allowance(), 2);
    } else {
      EXPECT_EQ(json::render(o.error(), o.text()), "recursion limit exceeded at line 1 column 1");
    }
    // The string form opens no bracket, so it reads even where the object form is refused.
    json::Reader s("\"ProgressCredit\"");
    s.set_allowance(left);
    EXPECT_TRUE(json::read_value(s, a));
  }
}

TEST(JsonCodec, LawArrayElements) {
  // The comma in ["DropsKnocked",] is column 16 and the bracket 17, where the trailing comma is
  // reported. For {} the wrong type is noticed on a peeked character before anything is consumed,
  // hence column 0.
  check_cases<std::vector<ChaseDropKnocked>>({
      {"[]", "<ok>", "<ok>"},
      {"[\"DropsKnocked\",]", "trailing comma at line 1 column 17", ""},
      {"[\"DropsKnocked\" \"ClientHoldsKnocked\"]", "expected `,` or `]` at line 1 column 17", ""},
      {"[\"DropsKnocked\",", "EOF while parsing a value at line 1 column 16", ""},
      {"[\"DropsKnocked\"", "EOF while parsing a list at line 1 column 15", ""},
      {"{}", "invalid type: map, expected a sequence at line 1 column 0",
       "invalid type: map, expected a sequence"},
  });
}

TEST(JsonCodec, TwoMemberRecords) {
  const std::string EID = "struct EntityId with 2 elements";
  // Object members may come in any order, and unknown ones are skipped. Two cases differ by
  // source. A repeated index is an error in text but has already been merged in a tree. For
  // [7,2,0] the text reader takes its two elements and then meets more characters, while the tree
  // reader sees the length 3. The value 4294967296 is one more than a u32 can hold.
  check_cases<EntityId>({
      {R"({"generation":2,"index":7})", "<ok>", "<ok>"},
      {R"({"index":7,"x":{"a":[1,[2]]},"generation":2})", "<ok>", "<ok>"},
      {R"([7,2])", "<ok>", "<ok>"},
      {R"({"index":7,"index":8,"generation":2})", "duplicate field `index` at line 1 column 18",
       "<ok>"},
      {R"({"generation":2})", "missing field `index` at line 1 column 16", "missing field `index`"},
      {R"({})", "missing field `index` at line 1 column 2", "missing field `index`"},
      {R"({"index":1})", "missing field `generation` at line 1 column 11",
       "missing field `generation`"},
      {R"([7])", "invalid length 1, expected " + EID + " at line 1 column 3",
       "invalid length 1, expected " + EID},
      {R"([])", "invalid length 0, expected " + EID + " at line 1 column 2",
       "invalid length 0, expected " + EID},
      {R"([7,2,0])", "trailing characters at line 1 column 6",
       "invalid length 3, expected fewer elements in array"},
      {R"([7,2,])", "trailing comma at line 1 column 6", ""},
      {R"([7,2)", "EOF while parsing a list at line 1 column 4", ""},
      {R"({"index":4294967296,"generation":0})",
       "invalid value: integer `4294967296`, expected u32 at line 1 column 19",
       "invalid value: integer `4294967296`, expected u32"},
      {R"({"index":-1,"generation":0})",
       "invalid value: integer `-1`, expected u32 at line 1 column 11",
       "invalid value: integer `-1`, expected u32"},
      {R"({"index":7.5,"generation":0})",
       "invalid type: floating point `7.5`, expected u32 at line 1 column 12",
       "invalid type: floating point `7.5`, expected u32"},
      {R"({"index":"7","generation":0})",
       "invalid type: string \"7\", expected u32 at line 1 column 12",
       "invalid type: string \"7\", expected u32"},
      {R"({"index":[7],"generation":0})", "invalid type: sequence, expected u32 at line 1 column 9",
       ""},
      {R"(5)", "invalid type: integer `5`, expected struct EntityId at line 1 column 1",
       "invalid type: integer `5`, expected struct EntityId"},
      {R"(null)", "invalid type: null, expected struct EntityId at line 1 column 4",
       "invalid type: null, expected struct EntityId"},
      {R"(nul)", "EOF while parsing a value at line 1 column 3", ""},
      {R"({"Index":7,"generation":2,"index ":1})", "missing field `index` at line 1 column 37", ""},
  });
  // The largest and smallest i32 must read, and 2147483648, one past the top, must be refused as a
  // value and not as a type.
  check_cases<Vec2>({
      {R"({"x":-2147483648,"y":2147483647})", "<ok>", "<ok>"},
      {R"({"x":2147483648,"y":0})",
       "invalid value: integer `2147483648`, expected i32 at line 1 column 15",
       "invalid value: integer `2147483648`, expected i32"},
  });
  // 18446744073709551616 is one more than a u64 holds, so the parser has already made it a float.
  // The message therefore complains of the type and prints the rounded number, whereas -1 is still
  // an integer and fails on its value.
  check_cases<Rng>({
      {R"({"inc":3,"state":1})", "<ok>", "<ok>"},
      {R"({})", "missing field `state` at line 1 column 2", "missing field `state`"},
      {R"({"state":1,"state":1,"inc":3})", "duplicate field `state` at line 1 column 18", "<ok>"},
      {R"([1])", "invalid length 1, expected struct Rng with 2 elements at line 1 column 3", ""},
      {R"({"state":18446744073709551616,"inc":0})",
       "invalid type: floating point `1.8446744073709552e19`, expected u64 at line 1 column 29",
       "invalid type: floating point `1.8446744073709552e19`, expected u64"},
      {R"({"state":-1,"inc":0})", "invalid value: integer `-1`, expected u64 at line 1 column 11",
       "invalid value: integer `-1`, expected u64"},
  });
  // The value read from a tree keeps the later of two keys.
  auto v = json::parse(R"({"index":7,"index":8,"generation":2})");
  // The first index, 7, is gone: the parsed object held 8 by the time the record was read. This is
  // why the duplicate cases above expect <ok> from the tree.
  EXPECT_EQ(json::from_tree<EntityId>(std::move(v).value()).value(), (EntityId{8, 2}));
}

TEST(JsonCodec, SixtyFourBitExtremesRoundTrip) {
  // The largest u64, and a number just above the signed maximum. A path through a signed integer
  // or a double would change at least one of them.
  const Rng r{18446744073709551615ull, 9223372036854775809ull};
  const std::string text = json::write(r);
  EXPECT_EQ(text, R"({"state":18446744073709551615,"inc":9223372036854775809})");
  EXPECT_EQ(json::read<Rng>(text).value(), r);
  EXPECT_EQ(json::from_tree<Rng>(json::to_tree(r)).value(), r);
  EXPECT_EQ(json::write(Rng{1, 3}), R"({"state":1,"inc":3})");
  // The longest text of this record: 9 characters for {"state": then 20 digits, 7 for ,"inc": then
  // 20 digits and the closing brace, 57 in all.
  EXPECT_EQ(json::write(Rng{~0ull, ~0ull}).size(), 57u);

  Calib c;
  // The most negative i64 has no positive counterpart, so a reader or writer that negates the
  // magnitude as a signed number would break on it.
  c.mana_unit = INT64_MIN;
  c.frames = ~0ull;
  auto back = json::read<Calib>(json::write(c)).value();
  EXPECT_EQ(back.mana_unit, INT64_MIN);
  EXPECT_EQ(back.frames, ~0ull);
  c.mana_unit = INT64_MAX;
  EXPECT_EQ(json::read<Calib>(json::write(c)).value().mana_unit, INT64_MAX);
  // 9223372036854775808 is too large for an i64 but still fits a u64, so it stays an integer and
  // fails on its value. The negative number below fits neither type, becomes a float and fails on
  // its type.
  EXPECT_EQ(text_error<std::int64_t>("9223372036854775808"),
            "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 19");
  EXPECT_EQ(text_error<std::int64_t>("-9223372036854775809"),
            "invalid type: floating point `-9.223372036854776e18`, expected i64 at line 1 column "
            "20");
  EXPECT_EQ(text_error<std::uint64_t>("100000000000000000000"),
            "invalid type: floating point `1e20`, expected u64 at line 1 column 21");
  // Negative zero without a decimal point is the integer 0 and loses its sign when written. With a
  // point, -0.0 stays a float and keeps it, as the float table at the end shows.
  EXPECT_EQ(tree_error<json::Value>("-0"), "<ok>");
  EXPECT_EQ(json::write(json::parse("[-0, 123456789012345678901234567890]").value()),
            "[0,1.2345678901234568e29]");
}

TEST(JsonCodec, CardTableMessages) {
  // The length in the message is the place that was missing, not always the length of the input.
  // For [] the version at place 0 takes its default and cards at place 1 is the first required
  // one, so the text is "invalid length 1".
  const std::string FILE10 = "struct RawCardsFile with 5 elements";
  // Covers the outermost level: which members may be absent, repeated members against repeated map
  // keys, unknown members, and what may follow the document. Blanks after the closing brace are
  // accepted, anything else is refused.
  check_cases<CardsFile>({
      {"", "EOF while parsing a value at line 1 column 0", ""},
      {"{}", "missing field `cards` at line 1 column 2", "missing field `cards`"},
      {"[]", "invalid length 1, expected " + FILE10 + " at line 1 column 2",
       "invalid length 1, expected " + FILE10},
      {R"(["v1"])", "invalid length 1, expected " + FILE10 + " at line 1 column 6", ""},
      {R"(["v1",[]])", "<ok>", "<ok>"},
      {R"({"cards":[]})", "<ok>", "<ok>"},
      {"{\"cards\":[]}  \n\t ", "<ok>", ""},
      {R"({"cards":[]} x)", "trailing characters at line 1 column 14", ""},
      {R"({"cards":[]}})", "trailing characters at line 1 column 13", ""},
      {R"({"cards":[],"cards":[]})", "duplicate field `cards` at line 1 column 19", "<ok>"},
      {R"({"version":"a","version":"b","cards":[]})",
       "duplicate field `version` at line 1 column 24", "<ok>"},
      {R"({"version":null,"cards":[]})",
       "invalid type: null, expected a string at line 1 column 15",
       "invalid type: null, expected a string"},
      {R"({"cards":null})", "invalid type: null, expected a sequence at line 1 column 13",
       "invalid type: null, expected a sequence"},
      {R"({"towers":null,"cards":[]})",
       "invalid type: null, expected a sequence at line 1 column 14", ""},
      {R"({"buffs":{"a":[1,{"b":null}]},"x":null,"cards":[]})", "<ok>", "<ok>"},
      {R"({"cards":[],"rarities":{"Common":[1],"Common":[2,"x"]}})", "<ok>", "<ok>"},
      {R"({"cards":[],"rarities":{"Common":[1,"a",3]}})", "trailing characters at line 1 column 41",
       "invalid length 3, expected fewer elements in array"},
      {R"({"cards":[],"units":{"Knight":null,"Archer":{"a":1,"a":2}}})", "<ok>", "<ok>"},
      {R"({"cards":[],)", "EOF while parsing a value at line 1 column 12", ""},
      {R"({"cards":[],})", "trailing comma at line 1 column 13", ""},
      {"{\n  \"cards\": [],\n  \"version\": 3\n}",
       "invalid type: integer `3`, expected a string at line 3 column 14", ""},
  });
  // The smallest valid card without its closing brace, so that cases can append members. It is 31
  // characters long; after the 10 of {"cards":[ and the 13 of ,"hitpoints": a value starts at
  // column 55, so 690.0 ends at column 59.
  const std::string ROW = R"({"name":"Knight","kind":"troop")";
  // Errors inside a card keep the position in the whole document. An integer member does not
  // accept a float even when it is whole, so 690.0 and 1e3 are both refused, and 1e3 is printed as
  // 1000.0. The fixed array and the card's array form both insist on the exact length.
  check_cases<CardsFile>({
      {R"({"cards":[)" + ROW + "}]}", "<ok>", "<ok>"},
      {R"({"cards":[{"kind":"troop"}]})", "missing field `name` at line 1 column 26",
       "missing field `name`"},
      {R"({"cards":[{}]})", "missing field `name` at line 1 column 12", "missing field `name`"},
      {R"({"cards":[{"name":"K"}]})", "missing field `kind` at line 1 column 22",
       "missing field `kind`"},
      {R"({"cards":[)" + ROW + R"(,"hitpoints":690.0}]})",
       "invalid type: floating point `690.0`, expected i32 at line 1 column 59",
       "invalid type: floating point `690.0`, expected i32"},
      {R"({"cards":[)" + ROW + R"(,"hitpoints":1e3}]})",
       "invalid type: floating point `1000.0`, expected i32 at line 1 column 57", ""},
      {R"({"cards":[)" + ROW + R"(,"hitpoints":2147483648}]})",
       "invalid value: integer `2147483648`, expected i32 at line 1 column 64", ""},
      {R"({"cards":[)" + ROW + R"(,"hitpoints":18446744073709551616}]})",
       "invalid type: floating point `1.8446744073709552e19`, expected i32 at line 1 column 74",
       ""},
      {R"({"cards":[)" + ROW + R"(,"hitpoints":null,"attacks_air":null}]})", "<ok>", "<ok>"},
      {R"({"cards":[)" + ROW + R"(,"attacks_air":1}]})",
       "invalid type: integer `1`, expected a boolean at line 1 column 57",
       "invalid type: integer `1`, expected a boolean"},
      {R"({"cards":[)" + ROW + R"(,"no_deploy_size_tiles":[1]}]})",
       "invalid length 1, expected an array of length 2 at line 1 column 68",
       "invalid length 1, expected an array of length 2"},
      {R"({"cards":[)" + ROW + R"(,"no_deploy_size_tiles":[1,2,3]}]})",
       "trailing characters at line 1 column 71",
       "invalid length 3, expected fewer elements in array"},
      {R"({"cards":[)" + ROW + R"(,"projectile":{"name":"x","b":[null]}}]})", "<ok>", "<ok>"},
      {R"({"cards":[{"name":null,"kind":"troop"}]})",
       "invalid type: null, expected a string at line 1 column 22",
       "invalid type: null, expected a string"},
      {R"({"cards":[{"name":"K","kind":"tower"}]})",
       "unknown variant `tower`, expected one of `troop`, `building`, `spell` at line 1 column 36",
       ""},
      {R"({"cards":["x"]})",
       "invalid type: string \"x\", expected struct RawCard at line 1 column 13",
       "invalid type: string \"x\", expected struct RawCard"},
      {R"({"cards":[5]})", "invalid type: integer `5`, expected struct RawCard at line 1 column 11",
       ""},
      {R"({"cards":[null]})", "invalid type: null, expected struct RawCard at line 1 column 14",
       ""},
      {R"({"cards":[["K",null,"troop",null,null]]})",
       "invalid length 5, expected struct RawCard with 6 elements at line 1 column 38",
       "invalid length 5, expected struct RawCard with 6 elements"},
      {R"({"cards":[["K",null,"troop",null,null,null]]})", "<ok>", "<ok>"},
      {R"({"cards":[["K",null,"troop",null,null,null,1]]})",
       "trailing characters at line 1 column 44",
       "invalid length 7, expected fewer elements in array"},
      {R"({"cards":[["K",null,"troop",null,null,null,]]})", "trailing comma at line 1 column 44",
       ""},
  });
}

// Opens depth brackets and closes them again, so nest(2) is [[]]. The result is valid JSON for a
// depth of 1 or more; 0 gives an empty string.
std::string nest(int depth) {
  return std::string(std::size_t(depth), '[') + std::string(std::size_t(depth), ']');
}

TEST(JsonCodec, NestingUnderBothSkipModes) {
  // The top-level object is level 1, so the skipped value may nest 126 more.
  for (int depth : {126, 127, 200}) {
    // The prefix is 11 characters long, so the 127th bracket is at column 138. Depth 200 fails at
    // the same column as 127, because reading stops at the first bracket over the limit.
    const std::string counted = R"({"ignored":)" + nest(depth) + R"(,"cards":[]})";
    EXPECT_EQ(text_error<CardsFile>(counted),
              depth <= 126 ? "<ok>" : "recursion limit exceeded at line 1 column 138")
        << depth;
    // The same nesting in a record of the other skip mode reads at all three depths. The value is
    // still checked, but its brackets use up no levels.
    const std::string uncounted = R"({"ignored":)" + nest(depth) + "}";
    EXPECT_EQ(text_error<Spell>(uncounted), "<ok>") << depth;
  }
  // Known members and kept raw values count in every family.
  EXPECT_EQ(text_error<Spell>(R"({"extra":)" + nest(127) + "}"),
            "recursion limit exceeded at line 1 column 136");
  // The projectile is kept as a raw value and so is really built, which makes it count like an
  // ignored member of this family: 126 brackets fit below the card's own level, 127 do not. The
  // prefix of 40 characters puts the failure at column 167.
  EXPECT_EQ(text_error<Card>(R"({"name":"K","kind":"troop","projectile":)" + nest(126) + "}"),
            "<ok>");
  EXPECT_EQ(text_error<Card>(R"({"name":"K","kind":"troop","projectile":)" + nest(127) + "}"),
            "recursion limit exceeded at line 1 column 167");
  // Uncounted skips still check syntax, however deep.
  EXPECT_EQ(text_error<Spell>(R"({"x":)" + std::string(100000, '[') + "}"),
            "expected value at line 1 column 100006");
  // A skipped value gets the same syntax messages as one that is read, and the two skip modes
  // agree on them: the last check repeats this text for the counted family.
  EXPECT_EQ(text_error<Spell>(R"({"x":[1,]})"), "trailing comma at line 1 column 9");
  EXPECT_EQ(text_error<Spell>(R"({"x":{"a" 1}})"), "expected `:` at line 1 column 11");
  EXPECT_EQ(text_error<CardsFile>(R"({"x":[1,]})"), "trailing comma at line 1 column 9");
}

TEST(JsonCodec, LenientBlocksAliasesAndTristate) {
  // A short array leaves the remaining members off, while a seventh element is too many. A first
  // null still marks a member as seen, so mirror twice is a duplicate in text. The alias pair is
  // refused from the tree too: radius and radius_milli are different keys there, so neither
  // replaced the other.
  check_cases<Spell>({
      {"[]", "<ok>", "<ok>"},
      {"[true,5,[1,2],null]", "<ok>", "<ok>"},
      {"[true,5,[1,2],null,null,null,1]", "trailing characters at line 1 column 30",
       "invalid length 7, expected fewer elements in array"},
      {R"({"mirror":null,"mirror":true})", "duplicate field `mirror` at line 1 column 23", "<ok>"},
      {R"({"radius":5,"radius_milli":5})", "duplicate field `radius_milli` at line 1 column 26",
       "duplicate field `radius_milli`"},
      {R"({"Mirror":"x","mirror ":[1,{}]})", "<ok>", "<ok>"},
      {R"({"waves":null})", "invalid type: null, expected a sequence at line 1 column 13",
       "invalid type: null, expected a sequence"},
      {R"({"next":{"next":{"mirror":1}}})",
       "invalid type: integer `1`, expected a boolean at line 1 column 27", ""},
      {R"("x")", "invalid type: string \"x\", expected struct RawSpell at line 1 column 3",
       "invalid type: string \"x\", expected struct RawSpell"},
      {R"({"speed":5}x)", "trailing characters at line 1 column 12", ""},
  });
  // The value given under the alias lands in radius_milli. The members not mentioned keep their
  // empty state, which is the basis for telling absent from null in the next checks.
  auto absent = json::read<Spell>(R"({"radius":7})").value();
  EXPECT_TRUE(absent.speed.absent());
  EXPECT_EQ(absent.radius_milli, 7);
  EXPECT_FALSE(absent.mirror.has_value());
  EXPECT_EQ(absent.next, nullptr);
  EXPECT_TRUE(json::read<Spell>(R"({"speed":null})").value().speed.null());
  // Sets one member at the outer level and another at the inner one, so that the written text
  // shows both sides of each rule: the outer waves is empty and left out, the inner has an element
  // and is written; for speed it is the other way round.
  auto given = json::read<Spell>(R"({"speed":3,"next":{"waves":[1]}})").value();
  EXPECT_TRUE(given.speed.given());
  EXPECT_EQ(given.speed.value, 3);
  ASSERT_NE(given.next, nullptr);
  EXPECT_EQ(given.next->waves, std::vector<std::int32_t>{1});
  // Absent three-state members and empty lists marked so are left out; none is written null.
  EXPECT_EQ(json::write(given),
            R"({"mirror":null,"radius_milli":null,"speed":3,"extra":null,"next":{"mirror":null,)"
            R"("radius_milli":null,"waves":[1],"extra":null,"next":null}})");
  // The tree reader must know the alias and the three states as well, since it matches keys
  // separately from the text reader.
  auto v = json::from_tree<Spell>(json::parse(R"({"speed":null,"radius":2})").value()).value();
  EXPECT_TRUE(v.speed.null());
  EXPECT_EQ(v.radius_milli, 2);
}

TEST(JsonCodec, SnapshotRecordDefaultsChecksAndLength) {
  // The message counts all seven fields, including the two that may be missing.
  const std::string C7 = "struct Calib with 7 elements";
  // An array may stop after frames, the last required place, or go on to the two defaulted ones. A
  // missing cap is accepted in an object but not in an array. The remaining cases separate the u8
  // range, the code check, the check of the whole record and broken syntax.
  check_cases<Calib>({
      {R"({"tick_ms":1,"path_model":3,"chase_drop_knocked":"DropsKnocked","cap":null,"frames":0})",
       "<ok>", "<ok>"},
      {R"([1,3,"DropsKnocked",null,0])", "<ok>", "<ok>"},
      {R"([1,3,"DropsKnocked",5,0,-7,[1]])", "<ok>", "<ok>"},
      {R"([1,3,"DropsKnocked"])", "invalid length 3, expected " + C7 + " at line 1 column 20",
       "invalid length 3, expected " + C7},
      {R"({"tick_ms":1,"path_model":3,"chase_drop_knocked":"DropsKnocked","frames":0})", "<ok>",
       "<ok>"},
      {R"({"tick_ms":1,"path_model":4,"chase_drop_knocked":"DropsKnocked","frames":0})",
       "unknown PathModel code 4 at line 1 column 27", "unknown PathModel code 4"},
      {R"({"tick_ms":1,"path_model":256})",
       "invalid value: integer `256`, expected u8 at line 1 column 29", ""},
      {R"({"tick_ms":-1,"path_model":0,"chase_drop_knocked":"DropsKnocked","frames":0})",
       "tick_ms must not be negative at line 1 column 76", "tick_ms must not be negative"},
      {R"({"tick_ms":1,"path_model":0,"chase_drop_knocked":"DropsKnocked","frames":-1})",
       "invalid value: integer `-1`, expected usize at line 1 column 75", ""},
      {R"([1,3,"DropsKnocked",null,0,0,[],9])", "trailing characters at line 1 column 33",
       "invalid length 8, expected fewer elements in array"},
      {R"([1,3,"DropsKnocked",null,0,0,[],])", "trailing comma at line 1 column 33", ""},
      {R"(null)", "invalid type: null, expected struct Calib at line 1 column 4",
       "invalid type: null, expected struct Calib"},
      {R"("x")", "invalid type: string \"x\", expected struct Calib at line 1 column 3", ""},
      {R"(%)", "expected value at line 1 column 1", ""},
      {" \t", "EOF while parsing a value at line 1 column 2", ""},
  });
  // Both forms of a record cost one level, taken before any member is read. With one level left
  // the message is the recursion limit at the opening bracket; with two the reader gets inside and
  // reports the first missing member, path_model, or the short length.
  for (int left : {1, 2}) {
    for (std::string text : {R"({"tick_ms":1})", "[1]"}) {
      json::Reader r(text);
      r.set_allowance(left);
      Calib c;
      bool ok = json::read_value(r, c);
      EXPECT_FALSE(ok);
      EXPECT_EQ(json::render(r.error(), r.text()),
                left == 1 ? "recursion limit exceeded at line 1 column 1"
                          : (text[0] == '{'
                                 ? "missing field `path_model` at line 1 column 13"
                                 : "invalid length 1, expected " + C7 + " at line 1 column 3"));
    }
  }
}

TEST(JsonCodec, ContainersAndTuples) {
  using Pair = std::pair<EntityId, std::uint32_t>;
  // A pair is an array of exactly two places, and its elements may use either record form. An
  // object is refused at column 1, the outer bracket, since the brace is peeked and not consumed.
  check_cases<std::vector<Pair>>({
      {R"([[{"index":1,"generation":2},5],[[3,4],6]])", "<ok>", "<ok>"},
      {R"([[[1,2],5,6]])", "trailing characters at line 1 column 11",
       "invalid length 3, expected fewer elements in array"},
      {R"([[[1,2]]])", "invalid length 1, expected a tuple of size 2 at line 1 column 8",
       "invalid length 1, expected a tuple of size 2"},
      {R"([{"a":1}])", "invalid type: map, expected a tuple of size 2 at line 1 column 1",
       "invalid type: map, expected a tuple of size 2"},
      {R"([[[1,2],5],7])",
       "invalid type: integer `7`, expected a tuple of size 2 at line 1 column 12", ""},
  });
  // An optional at the end of a tuple still needs its place: ["Red",7] is refused and
  // ["Red",7,null] is read. This differs from an optional member of an object.
  check_cases<std::tuple<Team, std::uint16_t, std::optional<EntityId>>>({
      {R"(["Red",7,null])", "<ok>", "<ok>"},
      {R"(["Red",7])", "invalid length 2, expected a tuple of size 3 at line 1 column 9", ""},
      {R"(["Red",70000,null])", "invalid value: integer `70000`, expected u16 at line 1 column 12",
       ""},
  });
  // Each level of the nested array checks its own length, so the message tells which one is wrong:
  // length 3 for an inner array, length 2 for the outer one.
  check_cases<Towers>({
      {R"([[null,null,null],[null,{"index":1,"generation":0},null]])", "<ok>", "<ok>"},
      {R"([[null,null],[null,null,null]])",
       "invalid length 2, expected an array of length 3 at line 1 column 12",
       "invalid length 2, expected an array of length 3"},
      {R"([[null,null,null]])",
       "invalid length 1, expected an array of length 2 at line 1 column 18",
       "invalid length 1, expected an array of length 2"},
      {R"([[null,null,null],[null,null,null],[]])", "trailing characters at line 1 column 36",
       "invalid length 3, expected fewer elements in array"},
      {R"([[null,null,null],[null,nul,null]])", "expected ident at line 1 column 28", ""},
      {R"({})", "invalid type: map, expected an array of length 2 at line 1 column 0",
       "invalid type: map, expected an array of length 2"},
  });
  check_cases<std::vector<std::optional<Vec2>>>({
      {R"([null,{"x":1,"y":2},[3,4]])", "<ok>", "<ok>"},
      {R"({"a":1})", "invalid type: map, expected a sequence at line 1 column 0",
       "invalid type: map, expected a sequence"},
  });
  // Value-initialised, so all six places start empty and are written as null apart from the one
  // set next.
  Towers t{};
  t[1][2] = EntityId{4, 5};
  EXPECT_EQ(json::write(t), R"([[null,null,null],[null,null,{"index":4,"generation":5}]])");
  EXPECT_EQ(json::write(std::vector<std::vector<Vec2>>{{}, {{1, -2}}}), R"([[],[{"x":1,"y":-2}]])");
  EXPECT_EQ(json::write(std::make_tuple(Team::Red, std::uint16_t(7), std::optional<EntityId>())),
            R"(["Red",7,null])");
}

TEST(JsonCodec, EnumerationsWithData) {
  // The one key names the alternative and its value holds the data. The two sources differ for
  // {"Deploy":[3,[1,2]]}: the text reader takes the members in array form, the tree reader insists
  // on an object. The text messages also name the variant in full. A second key is refused at the
  // last consumed character, the brace at column 23.
  check_cases<CommandKind>({
      {R"({"Deploy":{"card":3,"pos":{"x":1,"y":2}}})", "<ok>", "<ok>"},
      {R"({"Deploy":[3,[1,2]]})", "<ok>", "invalid type: sequence, expected struct variant"},
      {R"({"Ability":[]})",
       "invalid length 0, expected struct variant CommandKind::Ability with 1 element at line 1 "
       "column 13",
       ""},
      {R"({"Deploy":[3]})",
       "invalid length 1, expected struct variant CommandKind::Deploy with 2 elements at line 1 "
       "column 13",
       ""},
      {R"({"Deploy":5})",
       "invalid type: integer `5`, expected struct variant CommandKind::Deploy at line 1 column 11",
       "invalid type: integer `5`, expected struct variant"},
      {R"({"Deploy":{"card":3}})", "missing field `pos` at line 1 column 20",
       "missing field `pos`"},
      {R"("Ability")", "invalid type: unit variant, expected struct variant at line 1 column 9",
       "invalid type: unit variant, expected struct variant"},
      {R"({"Fly":{}})", "unknown variant `Fly`, expected `Deploy` or `Ability` at line 1 column 6",
       "unknown variant `Fly`, expected `Deploy` or `Ability`"},
      {R"({"Ability":{"button":1},"Deploy":{}})", "expected value at line 1 column 23",
       "invalid value: map, expected map with a single key"},
      {R"({})", "expected value at line 1 column 2",
       "invalid value: map, expected map with a single key"},
      {R"(1)", "expected value at line 1 column 1",
       "invalid type: integer `1`, expected string or map"},
  });
  // Draw may be a bare string or have a null value, but Winner needs data and is refused as a bare
  // string. Its data are read by the rules for Team, so the nested {"Red":null} is accepted as
  // well.
  check_cases<Outcome>({
      {R"("Draw")", "<ok>", "<ok>"},
      {R"({"Draw":null})", "<ok>", "<ok>"},
      {R"({"Winner":"Red"})", "<ok>", "<ok>"},
      {R"({"Winner":{"Red":null}})", "<ok>", "<ok>"},
      {R"("Winner")", "invalid type: unit variant, expected newtype variant at line 1 column 8",
       "invalid type: unit variant, expected newtype variant"},
      {R"({"Winner":"Green"})",
       "unknown variant `Green`, expected `Blue` or `Red` at line 1 column 17",
       "unknown variant `Green`, expected `Blue` or `Red`"},
      {R"("Lose")", "unknown variant `Lose`, expected `Winner` or `Draw` at line 1 column 6", ""},
      {R"({"Draw":0})", "invalid type: integer `0`, expected unit at line 1 column 9",
       "invalid type: integer `0`, expected unit"},
  });
  // The tuple kind takes an array of exactly as many places as the record has fields, and refuses
  // the object form that Deploy uses.
  check_cases<Knock>({
      {R"({"Displacement":[1,-2]})", "<ok>", "<ok>"},
      {R"({"Displacement":[1]})",
       "invalid length 1, expected tuple variant Knock::Displacement with 2 elements at line 1 "
       "column 19",
       "invalid length 1, expected tuple variant Knock::Displacement with 2 elements"},
      {R"({"Displacement":{"dx":1,"dy":2}})",
       "invalid type: map, expected tuple variant Knock::Displacement at line 1 column 16",
       "invalid type: map, expected tuple variant"},
  });
  // The writer has one form for each kind: an object for Struct, the plain value for Newtype, an
  // array for Tuple and a bare string for Unit. The alternative forms the reader accepts are not
  // produced.
  EXPECT_EQ(json::write(CommandKind(Deploy{3, {1, 2}})),
            R"({"Deploy":{"card":3,"pos":{"x":1,"y":2}}})");
  EXPECT_EQ(json::write(CommandKind(Ability{2})), R"({"Ability":{"button":2}})");
  EXPECT_EQ(json::write(Outcome(Team::Blue)), R"({"Winner":"Blue"})");
  EXPECT_EQ(json::write(Outcome(Draw{})), R"("Draw")");
  EXPECT_EQ(json::write(Knock(Displacement{1, -2})), R"({"Displacement":[1,-2]})");
  // Starts from text already in the writer's form, so writing must give the same characters back.
  // The tree path is compared by value, since a tree need not keep the order of the members.
  for (std::string text :
       {R"({"Deploy":{"card":3,"pos":{"x":1,"y":2}}})", R"({"Ability":{"button":0}})"}) {
    auto a = json::read<CommandKind>(text).value();
    EXPECT_EQ(json::write(a), text);
    EXPECT_EQ(json::from_tree<CommandKind>(json::to_tree(a)).value(), a);
  }
}

TEST(JsonCodec, RecordsRoundTripInObjectAndArrayForm) {
  Calib c;
  // Each member gets a value different from its default, so a member dropped by the writer or by a
  // reader makes the comparison fail.
  c.tick_ms = 50;
  c.path_model = 2;
  c.chase = ChaseDropKnocked::ClientHoldsKnocked;
  c.cap = -3;
  c.frames = 12345678901234ull;
  c.mana_unit = -9;
  c.extra = {1, 2, 3};
  const std::string obj = json::write(c);
  EXPECT_EQ(obj,
            R"({"tick_ms":50,"path_model":2,"chase_drop_knocked":"ClientHoldsKnocked","cap":-3,)"
            R"("frames":12345678901234,"mana_unit":-9,"extra":[1,2,3]})");
  // The same values without their names, in field order. This order is the whole meaning of the
  // array form, so moving a field changes what older arrays mean to the reader.
  const std::string arr = json::write_array(c);
  EXPECT_EQ(arr, R"([50,2,"ClientHoldsKnocked",-3,12345678901234,-9,[1,2,3]])");
  EXPECT_EQ(json::read<Calib>(obj).value(), c);
  EXPECT_EQ(json::read<Calib>(arr).value(), c);
  EXPECT_EQ(json::from_tree<Calib>(json::parse(obj).value()).value(), c);
  EXPECT_EQ(json::from_tree<Calib>(json::parse(arr).value()).value(), c);
  // Going through a tree sorts the keys by name, so the text differs from the direct one although
  // it holds the same record. Code that compares texts must take both from the same path.
  EXPECT_EQ(json::write(json::to_tree(c)),
            R"({"cap":-3,"chase_drop_knocked":"ClientHoldsKnocked","extra":[1,2,3],)"
            R"("frames":12345678901234,"mana_unit":-9,"path_model":2,"tick_ms":50})");

  CardsFile f;
  // The quotes inside the version must be escaped by the writer and restored by the reader.
  f.version = "v\"1\"";
  Card k;
  k.name = "Knight";
  k.kind = CardKind::Building;
  k.no_deploy_size_tiles = std::array<std::int32_t, 2>{2, 3};
  // The keys are given as z, a and come out as a, z below, because a raw value is a tree too. The
  // fraction and the null inside it must survive.
  k.projectile = json::parse(R"({"z":[1.5,null],"a":true})").value();
  f.cards.push_back(k);
  f.units["Archer"] = json::Value(nullptr);
  f.rarities["Common"] = Rarity{13, std::nullopt};
  auto back = json::read<CardsFile>(json::write(f)).value();
  // Writing both sides again stands in for an equality test of the whole file; the cards can then
  // be compared directly.
  EXPECT_EQ(json::write(back), json::write(f));
  EXPECT_EQ(back.cards, f.cards);
  EXPECT_EQ(json::write(k),
            R"({"name":"Knight","hitpoints":null,"kind":"building","attacks_air":null,)"
            R"("no_deploy_size_tiles":[2,3],"projectile":{"a":true,"z":[1.5,null]}})");
}

// Floats are written with as few digits as still give the same number back. Up to 1e15 the plain
// notation is used and from 1e16 the exponent; on the small side 0.00001 is still plain and
// 1.25e-6 is not. 9007199254740993.0 has no exact double, so the literal itself is already
// 9007199254740992.
TEST(JsonCodec, FloatFormatting) {
  // The text is used twice: as the expected output and as the input for reading back.
  struct F {
    double f;
    std::string s;
  } cases[] = {
      {1.5, "1.5"},
      {2.0, "2.0"},
      {690.0, "690.0"},
      {1e3, "1000.0"},
      {-0.0, "-0.0"},
      {0.0, "0.0"},
      {0.1, "0.1"},
      {1e15, "1000000000000000.0"},
      {9007199254740993.0, "9007199254740992.0"},
      {1e16, "1e16"},
      {1.5e17, "1.5e17"},
      {1e21, "1e21"},
      {18446744073709551616.0, "1.8446744073709552e19"},
      {0.00001, "0.00001"},
      {0.000123, "0.000123"},
      {1e-7, "1e-7"},
      {1.25e-6, "1.25e-6"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e308"},
      {-2.5, "-2.5"},
      {123456.789, "123456.789"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(json::format_float(c.f), c.s) << c.s;
    // Each text reads back to the same float.
    auto v = json::parse(c.s);
    // Asserted first, because the two checks after it take the parsed value.
    ASSERT_TRUE(v.ok()) << c.s;
    // A whole number keeps its ".0" or its exponent when written; without it 2.0 would come back
    // as the integer 2.
    EXPECT_TRUE(v.value().is_float()) << c.s;
    // Equality treats -0.0 and 0.0 as the same number, so the sign of zero is checked by the text
    // comparison above and not by this line.
    EXPECT_EQ(*v.value().as_f64(), c.f) << c.s;
  }
}

}  // namespace

}  // namespace json_codec_test
