/*
 * Pins down the exact behaviour of the JSON tree: what text parses to, how it is written back, and
 * how it is searched and edited. Most tests send text through parse into a Value and compare the
 * output of write with literal text, so a change in key order, number format or error wording
 * shows up as a plain string difference. Tables of cases drive the larger tests. Each test builds
 * its own values, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/json.hpp"

namespace json_tree_test {

namespace {

using skirmosim::json::parse;
using skirmosim::json::Value;
using skirmosim::json::write;

// Folds both outcomes into one string. Input that is accepted by mistake comes back as "<ok ...>"
// with the parsed tree, so it cannot match an expected error and the failure shows what was read.
std::string parse_error(std::string_view text) {
  auto r = parse(text);
  return r.ok() ? "<ok " + write(r.value()) + ">" : r.error();
}

TEST(JsonTree, ParsesAndWritesCompactInKeyOrder) {
  // Integers stay exact while they fit 64 bits, signed or unsigned; one step beyond,
  // 18446744073709551616 becomes the float 1.8446744073709552e19. A fraction or exponent also
  // makes a float, so 1e3 is written 1000.0. For repeated keys the last value wins, even when it
  // is null. Underflow such as 1E-400 gives 0.0 and is no error.
  struct Case {
    std::string in, out;
  } cases[] = {
      {"null", "null"},
      {" true ", "true"},
      {"false", "false"},
      {"0", "0"},
      {"-0", "0"},
      {"-0.0", "-0.0"},
      {"18446744073709551615", "18446744073709551615"},
      {"-9223372036854775808", "-9223372036854775808"},
      {"18446744073709551616", "1.8446744073709552e19"},
      {"-9223372036854775809", "-9.223372036854776e18"},
      {"1e3", "1000.0"},
      {"1.5", "1.5"},
      {"1E-400", "0.0"},
      {"\"a\\u00e9\\ud83d\\ude00\\n\\\"\"", "\"a\xc3\xa9\xf0\x9f\x98\x80\\n\\\"\""},
      {"\"\\u0001\\u001f\\/\"", "\"\\u0001\\u001f/\""},
      {"[]", "[]"},
      {"{}", "{}"},
      {"[1, [2, {}], \"x\"]", "[1,[2,{}],\"x\"]"},
      {"{\"b\":1,\"a\":2,\"B\":3}", "{\"B\":3,\"a\":2,\"b\":1}"},
      {"{\"a\":1,\"b\":2,\"a\":3}", "{\"a\":3,\"b\":2}"},
      {"{\"a\":1,\"a\":2,\"a\":null}", "{\"a\":null}"},
      {"{\"\xc3\xa9\":1,\"z\":2}", "{\"z\":2,\"\xc3\xa9\":1}"},  // byte order, not code order
      {"\"a long string of more than fourteen bytes\"",
       "\"a long string of more than fourteen bytes\""},
  };
  for (const auto& c : cases) {
    auto r = parse(c.in);
    // Must stop the test on failure, because the next line takes the value. The error text is only
    // evaluated when the assertion fails.
    ASSERT_TRUE(r.ok()) << c.in << ": " << r.error();
    EXPECT_EQ(write(r.value()), c.out) << c.in;
  }
}

TEST(JsonTree, SyntaxErrorsWithTheirPoints) {
  struct Case {
    std::string in, err;
  } cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"   ", "EOF while parsing a value at line 1 column 3"},
      {"[", "EOF while parsing a list at line 1 column 1"},
      {"[1", "EOF while parsing a list at line 1 column 2"},
      {"[1,", "EOF while parsing a value at line 1 column 3"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"{", "EOF while parsing an object at line 1 column 1"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"{\"a\"", "EOF while parsing an object at line 1 column 4"},
      {"{\"a\":1,}", "trailing comma at line 1 column 8"},
      {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
      {"{\"a\":}", "expected value at line 1 column 6"},
      {"x", "expected value at line 1 column 1"},
      {"nul", "EOF while parsing a value at line 1 column 3"},
      {"nulx", "expected ident at line 1 column 4"},
      {"tru", "EOF while parsing a value at line 1 column 3"},
      {"fals3", "expected ident at line 1 column 5"},
      {"1 2", "trailing characters at line 1 column 3"},
      {"{}\n\n  x", "trailing characters at line 3 column 3"},
      {"\"abc", "EOF while parsing a string at line 1 column 4"},
      {"\"a\\x\"", "invalid escape at line 1 column 4"},
      {"\"\\u12g4\"", "invalid escape at line 1 column 6"},
      {"\"a\tb\"",
       "control character (\\u0000-\\u001F) found while parsing a string at line 1 "
       "column 3"},
      {"[\n\"a\nb\"]",
       "control character (\\u0000-\\u001F) found while parsing a string at line "
       "3 column 0"},
      {"\"\\ud800\"", "invalid unicode code point at line 1 column 7"},
      {"\"\\udc00\"", "invalid unicode code point at line 1 column 7"},
      {"\"\xff\"", "invalid unicode code point at line 1 column 2"},
      {"\"\xc3\"", "invalid unicode code point at line 1 column 2"},
      {"\"\xe2\x82", "EOF while parsing a string at line 1 column 3"},
      {"\"\xed\xa0\x80\"", "invalid unicode code point at line 1 column 2"},
      {"-", "EOF while parsing a value at line 1 column 1"},
      {"-x", "invalid number at line 1 column 2"},
      {"01", "invalid number at line 1 column 2"},
      {"1.", "EOF while parsing a value at line 1 column 2"},
      {"1.e5", "invalid number at line 1 column 3"},
      {"1e", "EOF while parsing a value at line 1 column 2"},
      {"1e+x", "invalid number at line 1 column 4"},
      {"1e400", "number out of range at line 1 column 5"},
      {"-1e400", "number out of range at line 1 column 6"},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_error(c.in), c.err) << c.in;
}

// Builds depth opening brackets and as many closing ones, so nested(2) is "[[]]". The depth must
// not be negative, as the cast would turn it into a huge length.
std::string nested(int depth, std::string_view inner = "") {
  return std::string(std::size_t(depth), '[') + std::string(inner) +
         std::string(std::size_t(depth), ']');
}

TEST(JsonTree, NestingLimit) {
  EXPECT_TRUE(parse(nested(127)).ok());
  // The 128th opening bracket is refused as soon as it is read, so 100000 levels fail at the same
  // column and go no deeper.
  EXPECT_EQ(parse_error(nested(128)), "recursion limit exceeded at line 1 column 128");
  EXPECT_EQ(parse_error(nested(100000)), "recursion limit exceeded at line 1 column 128");
  std::string objs;
  for (int i = 0; i < 128; ++i) objs += "{\"a\":";
  // Each level is 5 bytes, so the 128th brace is byte 127 * 5 + 1 = 636. Objects count towards the
  // same limit as arrays, and it is hit before the missing end is noticed.
  EXPECT_EQ(parse_error(objs), "recursion limit exceeded at line 1 column 636");
}

TEST(JsonTree, LookupsAndPointers) {
  auto r = parse(R"({"cards":{"A/B":{"values":[10,20,30]},"t~x":1,"":2},"n":null})");
  ASSERT_TRUE(r.ok());
  const Value& v = r.value();
  // A member holding null is found and has kind Null; only a missing key gives nullptr.
  EXPECT_EQ(v.get("n")->kind(), Value::Kind::Null);
  EXPECT_EQ(v.get("missing"), nullptr);
  EXPECT_EQ(v.get("n")->get("x"), nullptr);  // no object
  // In a pointer "~1" stands for "/" and "~0" for "~", so "A~1B" finds the key "A/B". Indexes take
  // no leading zero, "/cards/" looks up the empty key, and a non-empty pointer must start with a
  // slash.
  struct Case {
    std::string ptr;
    std::string found;  // compact text, or "" when absent
  } cases[] = {
      {"", write(v)},
      {"/cards/A~1B/values/1", "20"},
      {"/cards/A~1B/values/2", "30"},
      {"/cards/A~1B/values/3", ""},
      {"/cards/A~1B/values/01", ""},
      {"/cards/A~1B/values/-", ""},
      {"/cards/A~1B/values/x", ""},
      {"/cards/t~0x", "1"},
      {"/cards/", "2"},
      {"/cards/t~2x", ""},
      {"cards", ""},
      {"/n/x", ""},
  };
  for (const auto& c : cases) {
    const Value* p = v.pointer(c.ptr);
    // An empty result can only mean absent, since even an empty string is written as two quotes.
    EXPECT_EQ(p ? write(*p) : "", c.found) << c.ptr;
  }
}

TEST(JsonTree, Editing) {
  Value o = Value::object();
  o.insert("b", 1);
  o.insert("a", "x");
  o.insert("c", Value::array());
  o.insert("b", 2);  // replaces
  EXPECT_EQ(write(o), R"({"a":"x","b":2,"c":[]})");
  // The pointer from get reaches into the tree, so these edits change o itself.
  o.get("c")->push_back(true);
  o.get("c")->push_back(nullptr);
  o.get("c")->insert_at(0, -5);
  EXPECT_EQ(write(o), R"({"a":"x","b":2,"c":[-5,true,null]})");
  // Taken before the removals below, so the later check on copy proves that the clone shares
  // nothing with o.
  Value copy = o.clone();
  EXPECT_EQ(write(o.get("c")->remove_at(1)), "true");
  auto removed = o.remove("a");
  ASSERT_TRUE(removed.has_value());
  EXPECT_EQ(write(*removed), R"("x")");
  EXPECT_FALSE(o.remove("zz").has_value());
  EXPECT_EQ(write(o), R"({"b":2,"c":[-5,null]})");
  EXPECT_EQ(write(copy), R"({"a":"x","b":2,"c":[-5,true,null]})");
  EXPECT_NE(copy, o);
  // Equality goes by content: the same members given in another order compare equal.
  EXPECT_EQ(copy, parse(R"({"c":[-5,true,null],"b":2,"a":"x"})").value());
  EXPECT_EQ(std::move(copy).take_members().size(), 3u);
  // Reading copy after the move is deliberate: it must still be an object, now empty.
  EXPECT_EQ(write(copy), "{}");
  // Editing a value of the wrong kind or past the end throws, unlike get, which answers nullptr.
  EXPECT_THROW(Value(1).insert("a", 1), skirmosim::Fault);
  EXPECT_THROW(Value::array().remove_at(0), skirmosim::Fault);
}

TEST(JsonTree, NumberKindsStayApart) {
  auto v = parse(R"([1, -1, 1.0, 18446744073709551615, -9223372036854775808])").value();
  EXPECT_EQ(v.at(0)->kind(), Value::Kind::PosInt);
  EXPECT_EQ(v.at(1)->kind(), Value::Kind::NegInt);
  EXPECT_EQ(v.at(2)->kind(), Value::Kind::Float);
  // Equality respects the kind, so 1 and 1.0 differ. The as_ accessors go by range instead: 1
  // reads as signed too, but 18446744073709551615 does not fit i64 and -1 does not fit u64.
  EXPECT_NE(*v.at(0), *v.at(2));
  EXPECT_EQ(*v.at(3)->as_u64(), 18446744073709551615ull);
  EXPECT_FALSE(v.at(3)->as_i64().has_value());
  EXPECT_EQ(*v.at(4)->as_i64(), INT64_MIN);
  EXPECT_EQ(*v.at(0)->as_i64(), 1);
  EXPECT_FALSE(v.at(1)->as_u64().has_value());
}

// The integer text takes a different path at each width of two digits, and above 2^32.
TEST(JsonTree, IntegersOfEveryWidthWriteAsTheyRead) {
  // Values sit on both sides of the points where the digit count changes, such as 99 and 100, and
  // of 2^32. The text has no spaces because the writer adds none and the comparison is exact.
  const std::string text =
      "[0,9,10,99,100,999,1000,9999,10000,99999,100000,999999,1000000,9999999,10000000,99999999,"
      "100000000,999999999,1000000000,4294967295,4294967296,9999999999999999,10000000000000000,"
      "100000000000000001,18446744073709551615,-1,-10,-100000,-4294967296,-9223372036854775808]";
  EXPECT_EQ(write(parse(text).value()), text);
}

}  // namespace

}  // namespace json_tree_test
