// Random and hostile inputs through the same property checks as the fuzz target, so that every
// build runs a short, repeatable share of that search.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../../fuzz/json_checks.hpp"
#include "../../fuzz/snapshot_checks.hpp"

namespace json_random_test {

namespace {

// Starts from a fixed state, so each test that makes its own Pcg replays the same draws and a
// failing input comes back on the next run.
struct Pcg {
  std::uint64_t s = 0x853c49e6748fea9bull;
  std::uint32_t next() {
    std::uint64_t old = s;
    // Relies on unsigned arithmetic wrapping modulo 2^64. The number returned is mixed from the
    // state before this step.
    s = old * 6364136223846793005ull + 1442695040888963407ull;
    auto x = std::uint32_t(((old >> 18) ^ old) >> 27);
    auto r = std::uint32_t(old >> 59);
    // Rotates x right by r, the top five bits of the state (0 to 31). With r = 0 the mask makes
    // the left shift 0 instead of an undefined 32, and the result is plain x.
    return (x >> r) | (x << ((32 - r) & 31));
  }
  // Gives 0 to n - 1; an n of 0 gives 0 without a division by zero and without advancing the
  // state.
  std::size_t below(std::size_t n) { return n ? next() % n : 0; }
};

// Literals with no comma between them join into one document, so a comma added at a line end would
// split a seed into broken halves.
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

// Some tokens are broken on purpose: "\xc3" and "\xe2\x82" are UTF-8 sequences cut short, "1e400"
// exceeds a double, and the last is one more than a 64-bit unsigned integer holds.
const std::vector<std::string> TOKENS = {
    "{",    "}",    "[",       "]",        ":",        ",",       "\"",
    "\\",   "null", "true",    "false",    "-",        "0",       "1e400",
    "1.",   "\\u",  "\\ud800", "\"Red\"",  "\"n\"",    " ",       "\n",
    "\t",   "\xff", "\xc3",    "\xe2\x82", "\"next\"", "\"raw\"", "-0",
    "1e-9", "\"\"", "\x01",    "\"Hit\"",  "[[",       "{\"a\":", "18446744073709551616"};

// Applies one to four edits, each to the result of the one before. The string is taken by value,
// so the shared seed stays as it was.
std::string mutate(std::string s, Pcg& g) {
  for (int k = 0, n = 1 + int(g.below(4)); k < n; ++k) {
    // The + 1 lets an edit land at the very end, where insert appends and erase removes nothing.
    std::size_t at = g.below(s.size() + 1);
    switch (g.below(5)) {
      case 0:  // flip a byte
        // An earlier cut or truncation may have left nothing to index, hence the empty check.
        if (!s.empty()) s[g.below(s.size())] = char(g.next());
        break;
      case 1:  // cut
        s.erase(at, g.below(8));
        break;
      case 2:  // insert a token
        s.insert(at, TOKENS[g.below(TOKENS.size())]);
        break;
      case 3:  // repeat a slice
        if (!s.empty()) {
          std::size_t from = g.below(s.size());
          // The slice is a copy of up to 15 bytes, clamped at the end, so s can grow while it is
          // inserted.
          s.insert(at, s.substr(from, g.below(16)));
        }
        break;
      default:  // truncate
        s.resize(at);
    }
  }
  return s;
}

TEST(JsonRandom, MutatedDocumentsKeepTheProperties) {
  Pcg g;
  for (int i = 0; i < 30000; ++i) {
    std::string in = mutate(SEEDS[g.below(SEEDS.size())], g);
    ASSERT_NO_THROW(fuzz::check_one(in)) << in;
  }
}

// Fragments of snapshot records, written whole, to mutate.
const std::vector<std::string> SNAPSHOT_SEEDS = {
    R"([{"team":"Red","pos":{"x":1,"y":2},"target":{"index":3,"generation":4},"aim":{"x":5,"y":6},)"
    R"("speed":7,"damage":8,"crown_pct":9,"splash":0,"hits_air":false,"hits_ground":true,)"
    R"("frac":{"x":0,"y":0},"buff":{"buff":1,"time_ms":2},"release":[7,-1],)"
    R"("straight":[{"x":1,"y":2},3,4,false,true,5,6,7,8,[]],"chain":{"left":1,"radius":2,)"
    R"("hit":[],"evo":{"n":1,"shot":2}},"bounce":[1,2,{"x":0,"y":0}]}])",
    R"([{"team":"Blue","card":1,"level":2,"damage":3,"pulse":0,"motion":{"Pulsing":)"
    R"([{"x":0,"y":0},3000,500]}},["Red",1,2,3,0,{"CaptureRoll":[{"x":0,"y":0},1,2,)"
    R"([[{"index":4,"generation":1},120,false]]]},9]])",
    R"({"knocks":[{"Push":[{"index":4,"generation":2},{"x":-3,"y":1},90,"Red"]},)"
    R"({"Displacement":[{"index":7,"generation":0},{"x":-18,"y":0}]}],"stuns":[],)"
    R"("buffs":[[{"index":1,"generation":2},3,4,5,null,{"x":1,"y":1}]],"hooks":[]})",
    R"([{"id":{"index":1,"generation":2},"phase":{"Landed":null},"mark":3,"hit":[],"left":2},)"
    R"({"id":{"index":1,"generation":2},"spent":true,"uses":255}])",
    R"({"areas":[[{"index":3,"generation":1},120,[]]],"taunted":[],"runs":[[{"index":1,)"
    R"("generation":1},3,null,1,-1,[]]]})",
    R"({"members":[],"hits":[[1,2]],"next_group":0,"snipers":[[{"index":1,"generation":1},2,)"
    R"(null]],"armies":[[{"index":1,"generation":1},1,"General"]],"runs":[],"strikes":[],)"
    R"("flag_plays":[["Red",12,340]],"soul_runs":[]})",
};

TEST(JsonRandom, MutatedSnapshotFragmentsKeepTheProperties) {
  Pcg g;
  // Unmutated seeds go first, so a failure here points at the checks or the seed and not at a
  // mutation.
  for (const auto& in : SNAPSHOT_SEEDS) ASSERT_NO_THROW(fuzz::check_snapshot_records(in)) << in;
  for (int i = 0; i < 20000; ++i) {
    std::string in = mutate(SNAPSHOT_SEEDS[g.below(SNAPSHOT_SEEDS.size())], g);
    ASSERT_NO_THROW(fuzz::check_snapshot_records(in)) << in;
  }
}

TEST(JsonRandom, HostileShapes) {
  // The last two entries pass a length because a plain C string would end at the NUL byte.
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
  std::string deep_skip = R"({"unknown":)" + std::string(100000, '[');
  cases.push_back(deep_skip);
  cases.push_back(deep_skip + std::string(100000, ']') + "}");
  for (const auto& in : cases) {
    // Only a prefix is printed, since an input can be 200000 bytes long.
    ASSERT_NO_THROW(fuzz::check_one(in)) << in.substr(0, 40);
    ASSERT_NO_THROW(fuzz::check_snapshot_records(in)) << in.substr(0, 40);
  }
  // A deep unknown value under a record that does not count its levels: read over.
  auto r = skirmosim::json::read<fuzz::Node>(deep_skip + std::string(100000, ']') + "}");
  EXPECT_TRUE(r.ok());
}

}  // namespace

}  // namespace json_random_test
