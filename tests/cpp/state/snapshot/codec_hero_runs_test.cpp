/*
 * Checks the JSON forms of the hero records: units, chains, throws, spins and quests. Filled and
 * default records are round-tripped in vectors, then tables of documents pin which members may be
 * left out, how they are filled in when written back, and the error each reader gives. Optional
 * members are tested both by name and by position, because an array can only omit them at its end.
 */
#include "state/snapshot/codec_hero_runs.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec_support.hpp"

namespace codec_hero_runs_test {

namespace {

using namespace skirmosim;
using namespace skirmosim::state;
using namespace skirmosim::codec_test;

// This text is 26 characters long, and the columns expected below depend on that: "[" + ID + "]"
// ends at column 28.
const std::string ID = R"({"index":1,"generation":2})";

// Each vector pairs a filled record with a default one, so set and unset optional members pass
// through the same codec.
TEST(HeroRunCodec, RoundTripsPopulatedAndEmpty) {
  expect_round_trip(std::vector<HeroUnit>{{{1, 2}, true, true, 4294967295u, 255, true}, {}});
  std::vector<ChainRun> chains;
  // One chain for each phase, so that all five names are written and read.
  for (ChainPhase p :
       {ChainPhase::Seek, ChainPhase::Aim, ChainPhase::Dash, ChainPhase::Landed, ChainPhase::Poise})
    chains.push_back({{3, 4}, p, 9, EntityId{5, 6}, {{7, 8}, {1, 0}}, -2, Vec2{-1, 1}});
  chains.push_back({});
  expect_round_trip(chains);
  expect_round_trip(std::vector<ThrowRun>{
      {{1, 1}, Team::Red, 65535, -1, 3, EntityId{2, 2}, 4, true, {1, 2}, {3, 4}, {-5, 6}, 7}, {}});
  // The began time is present and zero here, which must not come back as empty.
  expect_round_trip(
      std::vector<SpinRun>{{{1, 1}, 2, true, 0u, true, EntityId{3, 3}, {{4, 4}}, -1, 9}, {}});
  expect_round_trip(std::vector<QuestRun>{{{1, 1}, 2, -3, -4, -5, true}, {}});
  expect_round_trip(std::vector<HeroUnit>{});
}

TEST(HeroRunCodec, HeroUnitReadsAndRefuses) {
  // The form written back when only id and spent are given; the other four members show their
  // defaults.
  const std::string full = "{\"id\":" + ID +
                           R"(,"spent":true,"casting":false,"recharge_at":0,"uses":0,)"
                           R"("superseded":false})";
  // The uses count is tried at 255 and 256, the limit of 8 bits. The column of the refusal is the
  // last digit of 256: 32 characters through the id, 13 for spent, 8 for the uses name and 3
  // digits make 56. A repeated name is refused from text only.
  expect_cases<HeroUnit>({
      {"{\"id\":" + ID + ",\"spent\":true}", "", "", full},
      {"[" + ID + ",true]", "", "", full},
      {"[" + ID + "]",
       "invalid length 1, expected struct HeroUnit with 6 elements at line 1 column 28",
       "invalid length 1, expected struct HeroUnit with 6 elements"},
      {"{\"id\":" + ID + "}", "missing field `spent` at line 1 column 33", "missing field `spent`"},
      {"{\"id\":" + ID + R"(,"spent":true,"uses":255})", "", ""},
      {"{\"id\":" + ID + R"(,"spent":true,"uses":256})",
       "invalid value: integer `256`, expected u8 at line 1 column 56",
       "invalid value: integer `256`, expected u8"},
      {"{\"id\":" + ID + R"(,"spent":true,"spent":false})",
       "duplicate field `spent` at line 1 column 53", ""},
      {"{\"id\":" + ID + R"(,"spent":true,"other":[1]})", "", "", full},
      {"[" + ID + ",true,false,0,0,false,1]", "trailing characters at line 1 column 50",
       "invalid length 7, expected fewer elements in array"},
      {"3", "invalid type: integer `3`, expected struct HeroUnit at line 1 column 1",
       "invalid type: integer `3`, expected struct HeroUnit"},
  });
  // The wrong kind of value is noticed before a character is consumed, hence column 0.
  expect_cases<std::vector<HeroUnit>>(
      {{"{}", "invalid type: map, expected a sequence at line 1 column 0",
        "invalid type: map, expected a sequence"}});
}

TEST(HeroRunCodec, ChainRunReadsAndRefuses) {
  const std::string names = "one of `Seek`, `Aim`, `Dash`, `Landed`, `Poise`";
  const std::string written = "{\"id\":" + ID +
                              R"(,"phase":"Landed","mark":3,"target":null,"hit":[],"left":2,)"
                              R"("aim":null})";
  // By name, target and aim may both be absent and are written as null. In an array only aim, the
  // last, can be dropped; target needs its null. Without it, the empty hit list lands in target's
  // place and is refused as an EntityId of length 0.
  expect_cases<ChainRun>({
      {"{\"id\":" + ID + R"(,"phase":"Landed","mark":3,"hit":[],"left":2})", "", "", written},
      {"{\"id\":" + ID + R"(,"phase":{"Landed":null},"mark":3,"hit":[],"left":2})", "", "",
       written},
      {"[" + ID + R"(,"Landed",3,null,[],2])", "", "", written},
      {"[" + ID + R"(,"Landed",3])",
       "invalid length 3, expected struct ChainRun with 7 elements at line 1 column 39",
       "invalid length 3, expected struct ChainRun with 7 elements"},
      {"[" + ID + R"(,"Landed",3,[],2])",
       "invalid length 0, expected struct EntityId with 2 elements at line 1 column 41",
       "invalid length 0, expected struct EntityId with 2 elements"},
      {"{\"id\":" + ID + R"(,"phase":"landed","mark":3,"hit":[],"left":2})",
       "unknown variant `landed`, expected " + names + " at line 1 column 49",
       "unknown variant `landed`, expected " + names},
  });
}

TEST(HeroRunCodec, ThrowSpinQuestReadAndRefuse) {
  const std::string v = R"({"x":0,"y":0})";
  // Head and tail are split around appear_at, so the same pieces build the accepted document and
  // the one that lacks it. Neither names target, which is written back as null.
  const std::string throw_head = "{\"hero\":" + ID +
                                 R"(,"team":"Blue","card":1,"level":2,)"
                                 R"("seek_at":3,)";
  const std::string throw_tail =
      R"("flying":false,"pos":)" + v + ",\"aim\":" + v + ",\"frac\":" + v + ",\"moves\":0}";
  // The array has 11 items and lacks only the final moves, which has no default.
  expect_cases<ThrowRun>({
      {throw_head + R"("appear_at":4,)" + throw_tail, "", "",
       throw_head + R"("target":null,"appear_at":4,)" + throw_tail},
      {throw_head + throw_tail, "missing field `appear_at` at line 1 column 166",
       "missing field `appear_at`"},
      {"[" + ID + R"(,"Blue",1,2,3,null,4,false,)" + v + "," + v + "," + v + "]",
       "invalid length 11, expected struct ThrowRun with 12 elements at line 1 column 96",
       "invalid length 11, expected struct ThrowRun with 12 elements"},
  });
  const std::string spin = "{\"id\":" + ID + R"(,"fired":1,"pending":false,)";
  const std::string spin_tail = R"("chaining":true,"reached":[],"left":1,"blows":0})";
  // An absent began is written as null while a given 0 stays 0, so the two remain distinct. The
  // array stops one item short, before blows.
  expect_cases<SpinRun>({
      {spin + spin_tail, "", "",
       spin + R"("began":null,"chaining":true,"target":null,"reached":[],"left":1,"blows":0})"},
      {spin + R"("began":0,)" + spin_tail, "", "",
       spin + R"("began":0,"chaining":true,"target":null,"reached":[],"left":1,"blows":0})"},
      {"[" + ID + ",1,false,null,true,null,[],1]",
       "invalid length 8, expected struct SpinRun with 9 elements at line 1 column 56",
       "invalid length 8, expected struct SpinRun with 9 elements"},
  });
  // Left without its closing brace so that each row can end it with or without stopped. Dropping
  // that last member is refused by name and by position alike.
  const std::string quest = "{\"id\":" + ID + R"(,"born":1,"filled_ms":-2,"stack":-3,"resets":-4)";
  expect_cases<QuestRun>({
      {quest + R"(,"stopped":false})", "", ""},
      {quest + "}", "missing field `stopped` at line 1 column 80", "missing field `stopped`"},
      {"[" + ID + ",1,2,3,4]",
       "invalid length 5, expected struct QuestRun with 6 elements at line 1 column 36",
       "invalid length 5, expected struct QuestRun with 6 elements"},
  });
}

}  // namespace

}  // namespace codec_hero_runs_test
