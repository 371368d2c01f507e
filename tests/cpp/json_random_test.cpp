// Random and hostile inputs through the same property checks as the fuzz target, so that every
// build runs a short, repeatable share of that search.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../fuzz/json_checks.hpp"

namespace {

// The fixed starting state makes the whole run repeatable: every Pcg made without arguments yields
// the same sequence.
struct Pcg {
  std::uint64_t s = 0x853c49e6748fea9bull;
  std::uint32_t next() {
    std::uint64_t old = s;
    s = old * 6364136223846793005ull + 1442695040888963407ull;
    auto x = std::uint32_t(((old >> 18) ^ old) >> 27);
    auto r = std::uint32_t(old >> 59);
    // A right rotation by r. Masking with 31 keeps the left shift below 32 when r is 0, where a
    // shift by the full width would be undefined.
    return (x >> r) | (x << ((32 - r) & 31));
  }
  std::size_t below(std::size_t n) { return n ? next() % n : 0; }
};

// Adjacent literals form one string; only the commas after a closing quote separate documents.
const std::vector<std::string> SEEDS = {
    R"({"name":"a","pairs":[null,{"state":1,"inc":-2}],"tup":["Red",7,[1,2]],"tri":[1,2,3],)"
    R"("nodes":[{"n":1,"b":true,"names":["x"],"table":{"k":3},"speed":null,"raw":{"z":[1.5]},)"
    R"("next":{"flag":false},"side":{"Blue":null}}]})",
    R"([{"Hit":{"target":1,"amount":-3}},"Stop",{"Side":"Red"},{"Pair":[1,2]},{"Hit":[4,5]}])",
    R"([[1,2],{"a":{"state":18446744073709551615,"inc":-9223372036854775808}},"\u00e9\ud83d\ude00",)"
    R"(-0.0,1e-7,123456789012345678901234567890])",
    R"({"a":1,"a":2,"b":[true,false,null],"c":"\"\\\/\b\f\n\r\t"})",
    R"([{"n":5},[1,false,["x"]],{"next":{"next":{"next":{"speed":3}}}}])",
};

// Pieces that are wrong alone or out of place: cut escapes, partial UTF-8, a raw control byte, and
// numbers just past or far past their range.
const std::vector<std::string> TOKENS = {
    "{",    "}",    "[",       "]",        ":",        ",",       "\"",
    "\\",   "null", "true",    "false",    "-",        "0",       "1e400",
    "1.",   "\\u",  "\\ud800", "\"Red\"",  "\"n\"",    " ",       "\n",
    "\t",   "\xff", "\xc3",    "\xe2\x82", "\"next\"", "\"raw\"", "-0",
    "1e-9", "\"\"", "\x01",    "\"Hit\"",  "[[",       "{\"a\":", "18446744073709551616"};

// Edits build on each other, so a truncation to nothing may be followed by an insert. The cases
// that pick an existing byte therefore check for an empty string first.
std::string mutate(std::string s, Pcg& g) {
  for (int k = 0, n = 1 + int(g.below(4)); k < n; ++k) {
    std::size_t at = g.below(s.size() + 1);
    switch (g.below(5)) {
      case 0:  // flip a byte
        if (!s.empty()) s[g.below(s.size())] = char(g.next());
        break;
      case 1:  // cut
        // Removes 0 to 7 bytes; erase stops at the end of the string when fewer remain.
        s.erase(at, g.below(8));
        break;
      case 2:  // insert a token
        s.insert(at, TOKENS[g.below(TOKENS.size())]);
        break;
      case 3:  // repeat a slice
        if (!s.empty()) {
          std::size_t from = g.below(s.size());
          s.insert(at, s.substr(from, g.below(16)));
        }
        break;
      default:  // truncate
        // Can only shorten, as at is never above the current size.
        s.resize(at);
    }
  }
  return s;
}

TEST(JsonRandom, MutatedDocumentsKeepTheProperties) {
  Pcg g;
  for (int i = 0; i < 30000; ++i) {
    std::string in = mutate(SEEDS[g.below(SEEDS.size())], g);
    // An exception from the check ends the test at the first bad input, which is printed whole so
    // that it can be replayed.
    ASSERT_NO_THROW(fuzz::check_one(in)) << in;
  }
}

TEST(JsonRandom, HostileShapes) {
  // Covers deep nesting, long tokens, exponents too large for an integer, and embedded NUL bytes,
  // which need the explicit lengths.
  std::vector<std::string> cases = {
      std::string(200000, '['),
      std::string(200000, '{'),
      std::string(100000, '[') + std::string(100000, ']'),
      "[" + std::string(100000, '1') + "]",
      "\"" + std::string(100000, 'a'),
      "\"" + std::string(50000, '\\'),
      std::string(100000, ' '),
      "1" + std::string(5000, '0'),
      "0." + std::string(5000, '0') + "1",
      "1e" + std::string(5000, '9'),
      "-1e-" + std::string(5000, '9'),
      std::string("\0", 1),
      std::string("[\"\0\"]", 5),
  };
  // Used twice below, once left open and once with all its brackets closed.
  std::string deep_skip = R"({"unknown":)" + std::string(100000, '[');
  cases.push_back(deep_skip);
  cases.push_back(deep_skip + std::string(100000, ']') + "}");
  for (const auto& in : cases) ASSERT_NO_THROW(fuzz::check_one(in)) << in.substr(0, 40);
  // A deep unknown value under a record that does not count its levels: read over.
  auto r = skirmosim::json::read<fuzz::Node>(deep_skip + std::string(100000, ']') + "}");
  // Must succeed at 100000 levels, so skipping an unknown member may not be bound by a nesting
  // limit.
  EXPECT_TRUE(r.ok());
}

}  // namespace
