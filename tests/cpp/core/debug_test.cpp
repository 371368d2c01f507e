/*
 * Compares the text written by debug_string and DebugText with exact literals, so a change in
 * spacing, punctuation or escaping shows up as a failure. The sample types each bring a debug_text
 * overload in their own namespace, where argument-dependent lookup finds it, also when the value
 * sits inside an optional, a vector, a variant or another record. The tests go from single values
 * through string escaping to whole records, and then to the builder calls used directly. A sweep
 * over the code points from U+0080 up ties the escaping to debug::printable. The last test covers
 * the fnv1a64 hash.
 */
#include "core/debug.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "core/debug_printable.hpp"

namespace debug_test {

using namespace skirmosim;
using debug::debug_string;
using debug::DebugText;

namespace sample {

struct ChainHitDef {
  int count;
  int radius;
};
// Fields appear in the order of the calls. There is no end() here, and the expected text still has
// its closing brace.
void debug_text(DebugText& t, const ChainHitDef& v) {
  t.record("ChainHitDef").field("count", v.count).field("radius", v.radius);
}

struct Empty {};
// A record without fields prints as its bare name, with no braces.
void debug_text(DebugText& t, const Empty&) { t.record("Empty"); }

enum class Kind : std::uint8_t { Troop, Building, Spell };
void debug_text(DebugText& t, Kind k) {
  // Indexed by the enumerator's value, so the names must stay in the enum's order: Building is 1
  // and picks NAMES[1]. A new enumerator needs a name at the same position.
  static constexpr const char* NAMES[] = {"Troop", "Building", "Spell"};
  t.unit(NAMES[static_cast<int>(k)]);
}

struct Relative {
  int x, y;
};
void debug_text(DebugText& t, const Relative& v) {
  t.record("Relative").field("x", v.x).field("y", v.y);
}
struct SummonMember {
  int n;
};
// The value is printed in parentheses without a field name, so n = 2 gives SummonMember(2).
void debug_text(DebugText& t, const SummonMember& v) { t.tuple_record("SummonMember", v.n); }
using Offset = std::variant<Empty, Relative, SummonMember>;

// Puts the different value forms side by side in one record. The unique_ptr member makes it
// move-only.
struct Outer {
  std::optional<ChainHitDef> chain;
  // Prints as the record it points to, with no Some(...) around it, unlike the optional above.
  std::unique_ptr<ChainHitDef> boxed;
  std::vector<Kind> kinds;
  std::array<std::optional<bool>, 8> flags;
  std::optional<std::pair<int, int>> window;
  std::string name;
  Offset offset;
};
void debug_text(DebugText& t, const Outer& v) {
  t.record("Outer")
      .field("chain", v.chain)
      .field("boxed", v.boxed)
      .field("kinds", v.kinds)
      .field("flags", v.flags)
      .field("window", v.window)
      .field("name", v.name)
      .field("offset", v.offset);
}

}  // namespace sample

namespace {

TEST(DebugText, ValueRules) {
  using std::optional;
  // Both sides are plain strings, so values of unrelated types can share one table; debug_string
  // has already run when the table is built.
  struct Case {
    std::string got, want;
  };
  // A variant prints just the alternative it holds, and a default-made Offset holds its first one,
  // Empty. The 8-bit integers must come out as numbers, not as characters: 200 gives "200".
  const Case cases[] = {
      {debug_string(sample::ChainHitDef{3, 1800}), "ChainHitDef { count: 3, radius: 1800 }"},
      {debug_string(sample::Empty{}), "Empty"},
      {debug_string(sample::Kind::Building), "Building"},
      {debug_string(sample::Offset{sample::Relative{0, 9000}}), "Relative { x: 0, y: 9000 }"},
      {debug_string(sample::Offset{sample::SummonMember{2}}), "SummonMember(2)"},
      {debug_string(sample::Offset{}), "Empty"},
      {debug_string(optional<int>{-1}), "Some(-1)"},
      {debug_string(optional<int>{}), "None"},
      {debug_string(optional<std::vector<int>>{std::vector<int>{}}), "Some([])"},
      {debug_string(std::vector<int>{}), "[]"},
      {debug_string(std::vector<int>{1, -2, 3}), "[1, -2, 3]"},
      {debug_string(optional<std::pair<int, int>>{{1000, 13000}}), "Some((1000, 13000))"},
      {debug_string(std::tuple<int, int, int>{1, 250, 100}), "(1, 250, 100)"},
      {debug_string(std::uint16_t{0xFFFF}), "65535"},
      {debug_string(std::uint8_t{200}), "200"},
      {debug_string(std::int8_t{-128}), "-128"},
      {debug_string(std::int64_t{INT64_MIN}), "-9223372036854775808"},
      {debug_string(std::uint64_t{UINT64_MAX}), "18446744073709551615"},
      {debug_string(true), "true"},
      {debug_string(false), "false"},
      {debug_string(std::make_unique<sample::ChainHitDef>(sample::ChainHitDef{1, 2})),
       "ChainHitDef { count: 1, radius: 2 }"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(DebugText, TextEscapes) {
  struct Case {
    std::string in, want;
  };
  const Case cases[] = {
      {"", R"("")"},
      {"Knight", R"("Knight")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"back\\slash", R"("back\\slash")"},
      {"it's", R"("it's")"},
      {"a\tb\nc\rd", R"("a\tb\nc\rd")"},
      {std::string("nul\0x", 5), R"("nul\0x")"},
      {"\x01\x1f\x7f", R"("\u{1}\u{1f}\u{7f}")"},
      {"~ !", R"("~ !")"},
      {"caf\xc3\xa9", "\"caf\xc3\xa9\""},
      {"\xe2\x80\x8b", R"("\u{200b}")"},             // zero-width space: format
      {"e\xcc\x81", R"("e\u{301}")"},                // combining acute: grapheme-extending
      {"\xc2\xa0", R"("\u{a0}")"},                   // no-break space: whitespace
      {"\xc2\x85", R"("\u{85}")"},                   // C1 control
      {"\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""},  // an emoji prints as itself
      {"\xff", R"("\u{fffd}")"},                     // a stray byte
  };
  for (const Case& c : cases) EXPECT_EQ(debug_string(c.in), c.want) << c.in;
  EXPECT_EQ(debug_string("lit"), R"("lit")");
  EXPECT_EQ(debug_string(std::string_view("sv")), R"("sv")");
}

namespace {

// Encodes one code point as one to four bytes. It does not check its input, so callers must leave
// out surrogates and values above 0x10FFFF.
std::string utf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    // For example 0xA0: 0xA0 >> 6 is 2, giving 0xC2, and the low six bits 0x20 give 0xA0.
    s.push_back(static_cast<char>(0xC0 | (c >> 6)));
    s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    s.push_back(static_cast<char>(0xE0 | (c >> 12)));
    s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    // For example 0x1F600: the shifts by 18, 12, 6 and 0 leave 0, 0x1F, 0x18 and 0, giving F0 9F
    // 98 80.
    s.push_back(static_cast<char>(0xF0 | (c >> 18)));
    s.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
  return s;
}

// True when the output is the character itself between quotes, so a short escape such as \n would
// count as not raw too.
bool prints_raw(char32_t c) { return debug_string(utf8(c)) == "\"" + utf8(c) + "\""; }

}  // namespace

TEST(DebugText, CodePointsFollowTheCharacterDatabase) {
  struct Case {
    char32_t c;
    bool raw;
    const char* why;
  } cases[] = {
      {0x0378, false, "unassigned"},
      {0x0711, false, "a nonspacing mark"},
      {0x0981, false, "a nonspacing mark"},
      {0x0890, false, "a format character new in Unicode 14"},
      {0x110BD, false, "a format character"},
      {0x0903, true, "a spacing mark, which does not extend a grapheme"},
      {0x09BE, false, "a spacing mark that extends a grapheme all the same"},
      {0x115F, false, "a letter that is default-ignorable"},
      {0x2028, false, "a line separator"},
      {0xE000, false, "private use"},
      {0x10FFFD, false, "private use"},
      {0xFDD0, false, "a noncharacter"},
      {0x1FFFF, false, "a noncharacter"},
      {0x1F3FB, true, "an emoji modifier"},
      {0x4E00, true, "an ideograph"},
      {0x30000, true, "an ideograph of the third plane"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(prints_raw(c.c), c.raw)
        << std::hex << static_cast<std::uint32_t>(c.c) << " " << c.why;
  // Every code point takes the table's side, and the table is the one Unicode 14 gives.
  std::uint32_t printed = 0;
  std::string want;
  for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;  // no UTF-8 form
    const std::string u = utf8(c);
    // The expected text follows printable(), so the loop shows that debug_string agrees with the
    // table; the total after the loop checks the table itself.
    const bool raw = debug::printable(c);
    if (raw) {
      want = "\"" + u + "\"";
    } else {
      // The longest text, for 0x10ffff, takes 12 characters and the terminator, so it fits.
      char buf[24];
      std::snprintf(buf, sizeof buf, "\"\\u{%x}\"", static_cast<unsigned>(c));
      want = buf;
    }
    // Stops at the first mismatch, since the loop covers more than a million code points.
    ASSERT_EQ(debug_string(u), want);
    printed += raw ? 1 : 0;
  }
  // One code point changing sides moves this total by one.
  EXPECT_EQ(printed, 142424u);
}

TEST(DebugText, NestedRecordWithEveryForm) {
  sample::Outer o;
  o.chain = sample::ChainHitDef{3, 1800};
  o.boxed = std::make_unique<sample::ChainHitDef>(sample::ChainHitDef{0, -1});
  o.kinds = {sample::Kind::Troop, sample::Kind::Spell};
  // The other seven flags stay empty and still print, because an array shows its full length.
  o.flags[0] = true;
  o.name = "Zap \"Z\"";
  o.offset = sample::Relative{-5, 0};
  EXPECT_EQ(debug_string(o),
            "Outer { chain: Some(ChainHitDef { count: 3, radius: 1800 }), "
            "boxed: ChainHitDef { count: 0, radius: -1 }, kinds: [Troop, Spell], "
            "flags: [Some(true), None, None, None, None, None, None, None], window: None, "
            "name: \"Zap \\\"Z\\\"\", offset: Relative { x: -5, y: 0 } }");
}

TEST(DebugText, NullRecordPointerFaults) {
  std::unique_ptr<sample::ChainHitDef> p;
  // A null pointer given as a plain value has no text and throws. A pointer that may be null goes
  // through optional_ptr, which writes None.
  EXPECT_THROW(debug_string(p), Fault);
  DebugText t;
  t.optional_ptr(p);
  EXPECT_EQ(t.str(), "None");
}

TEST(DebugText, WritesIntoCallerStringAndHelpers) {
  std::string out = "(";
  // Built on a caller's string, the writer appends after what is already there, so the opening
  // parenthesis survives and the result is read from out without str().
  DebugText t(out);
  t.list(std::vector<sample::Kind>{sample::Kind::Troop})
      .raw(", ")
      .list_with(std::vector<int>{1, 2}, [](DebugText& d, int v) { d.integer(v * 10); })
      .raw(")");
  EXPECT_EQ(out, "([Troop], [10, 20])");

  DebugText r;
  // field_with leaves the writing of the value to the callback. The explicit end() closes the
  // record before str() is read.
  r.record("R").field_with("cells", [](DebugText& d) { d.list(std::vector<int>{0, 32}); }).end();
  EXPECT_EQ(r.str(), "R { cells: [0, 32] }");
}

TEST(Fnv1a64, KnownDigests) {
  // With no bytes to mix in, the result is the starting value, the 64-bit FNV offset basis.
  EXPECT_EQ(debug::fnv1a64(""), 0xcbf29ce484222325ULL);
  EXPECT_EQ(debug::fnv1a64("a"), 0xaf63dc4c8601ec8cULL);
  EXPECT_EQ(debug::fnv1a64("foobar"), 0x85944171f73967e8ULL);
  // Hashing in pieces equals hashing the whole text.
  EXPECT_EQ(debug::fnv1a64("bar", debug::fnv1a64("foo")), debug::fnv1a64("foobar"));
}

}  // namespace

}  // namespace debug_test
