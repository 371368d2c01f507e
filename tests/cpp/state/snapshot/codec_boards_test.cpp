/*
 * Pins the JSON form of the taunt, slap, lift, fall, evo and warp records: the text they are
 * written as, the texts they are read from and the exact error for each refusal. Filled and empty
 * boards go through the round-trip helper. The case tables give an input, the error from reading
 * it as text, the error from reading it as a parsed tree and, in some cases, the text it is
 * written back as; two empty errors mean the input is accepted. Only the text errors carry a line
 * and column, so a change to an input's length moves them.
 */
#include "state/snapshot/codec_boards.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec_support.hpp"

namespace codec_boards_test {

namespace {

using namespace skirmosim;
using namespace skirmosim::state;
using namespace skirmosim::codec_test;

// 26 characters long, and the expected columns below count on it: "[" + ID + ",1]" is 1 + 26 + 3 =
// 30 characters, and its error is at column 30.
const std::string ID = R"({"index":3,"generation":1})";

// The numbers include the ends of their ranges, 4294967295 for u32 and 65535 for u16, and the {}
// entries cover records with default values. FallRun gets a landing value of 0 beside an entry
// without one, so that zero and absent stay distinct.
TEST(TauntSlapCodec, RoundTripsPopulatedAndEmpty) {
  expect_round_trip(TauntBoard{{{{3, 1}, 120, {{9, 0}, {2, 0}}}, {{1, 1}, 0, {}}},
                               {{{9, 0}, {3, 1}, 4294967295u}}});
  expect_round_trip(TauntBoard{});
  expect_round_trip(SlapBoard{{{{1, 1}, 3, EntityId{2, 2}, 7, -1, {{4, 4}}}, {}}});
  expect_round_trip(SlapBoard{});
  expect_round_trip(std::vector<LiftRun>{{{1, 2}, 3, 65535}, {}});
  expect_round_trip(std::vector<FallRun>{{{1, 2}, 12, 4294967295u}, {{1, 2}, 12, 0u}, {}});
}

// A record is read from an object with named fields or from an array in field order, but is
// written back as an object. A missing field is reported at the closing brace, a number out of
// range at its last digit.
TEST(TauntSlapCodec, ReadsAndRefuses) {
  const std::string run = "{\"by\":" + ID + R"(,"made":120,"taken":[{"index":9,"generation":0}]})";
  expect_cases<TauntBoard>({
      {R"({"areas":[],"taunted":[]})", "", "", R"({"areas":[],"taunted":[]})"},
      {R"({"areas":[]})", "missing field `taunted` at line 1 column 12", "missing field `taunted`"},
      {"[[]]", "invalid length 1, expected struct TauntBoard with 2 elements at line 1 column 4",
       "invalid length 1, expected struct TauntBoard with 2 elements"},
      {"null", "invalid type: null, expected struct TauntBoard at line 1 column 4",
       "invalid type: null, expected struct TauntBoard"},
  });
  // The array input is expected back in the object form, the same text the object input gives.
  expect_cases<TauntRun>({
      {run, "", "", run},
      {"[" + ID + R"(,120,[{"index":9,"generation":0}]])", "", "", run},
      {"{\"by\":" + ID + R"(,"taken":[]})", "missing field `made` at line 1 column 44",
       "missing field `made`"},
      {"[" + ID + ",1]",
       "invalid length 2, expected struct TauntRun with 3 elements at line 1 "
       "column 30",
       "invalid length 2, expected struct TauntRun with 3 elements"},
  });
  // The third value is a u32: 4294967295 is the largest accepted and -1 is refused at column 1 +
  // 26 + 1 + 26 + 1 + 2 = 57.
  expect_cases<Taunted>({
      {"[" + ID + "," + ID + ",4294967295]", "", ""},
      {"[" + ID + "," + ID + ",-1]",
       "invalid value: integer `-1`, expected u32 at line 1 column 57",
       "invalid value: integer `-1`, expected u32"},
      {"[" + ID + "," + ID + "]",
       "invalid length 2, expected struct Taunted with 3 elements at line 1 column 55",
       "invalid length 2, expected struct Taunted with 3 elements"},
      {"\"x\"", "invalid type: string \"x\", expected struct Taunted at line 1 column 3",
       "invalid type: string \"x\", expected struct Taunted"},
  });
  // The first accepted SlapRun input below has no target at all, yet the written text names it as
  // null.
  const std::string slap_written =
      "{\"id\":" + ID + R"(,"phase":3,"target":null,"mark":1,"dir":-1,"tried":[]})";
  // In "[[]]" the outer brackets are the board and the inner ones its single list, so it is a
  // valid empty board here, while the two-list TauntBoard refuses the same text.
  expect_cases<SlapBoard>({
      {R"({"runs":[]})", "", "", R"({"runs":[]})"},
      {"[[]]", "", "", R"({"runs":[]})"},
      {"{}", "missing field `runs` at line 1 column 2", "missing field `runs`"},
      {"[]", "invalid length 0, expected struct SlapBoard with 1 element at line 1 column 2",
       "invalid length 0, expected struct SlapBoard with 1 element"},
  });
  // An optional field may be left out of the object form but must hold its place in the array
  // form. Without the null, the 1 meant for mark lands in target's place and is refused as an
  // EntityId. A list is not optional in this sense: null for tried is refused.
  expect_cases<SlapRun>({
      {"{\"id\":" + ID + R"(,"phase":3,"mark":1,"dir":-1,"tried":[]})", "", "", slap_written},
      {"[" + ID + ",3,null,1,-1,[]]", "", "", slap_written},
      {"[" + ID + ",3,1,-1,[]]",
       "invalid type: integer `1`, expected struct EntityId at line 1 column 31",
       "invalid type: integer `1`, expected struct EntityId"},
      {"[" + ID + ",3,null,1,-1]",
       "invalid length 5, expected struct SlapRun with 6 elements at line 1 column 40",
       "invalid length 5, expected struct SlapRun with 6 elements"},
      {"{\"id\":" + ID + R"(,"phase":256,"mark":1,"dir":-1,"tried":[]})",
       "invalid value: integer `256`, expected u8 at line 1 column 44",
       "invalid value: integer `256`, expected u8"},
      {"{\"id\":" + ID + R"(,"phase":1,"mark":1,"dir":-1,"tried":null})",
       "invalid type: null, expected a sequence at line 1 column 73",
       "invalid type: null, expected a sequence"},
  });
  // land_at follows the same rule as target: absent from the object it reads as null, absent from
  // the array it makes the length wrong.
  expect_cases<FallRun>({
      {"{\"id\":" + ID + R"(,"card":12})", "", "",
       "{\"id\":" + ID + R"(,"card":12,"land_at":null})"},
      {"[" + ID + ",12,null]", "", "", "{\"id\":" + ID + R"(,"card":12,"land_at":null})"},
      {"[" + ID + ",12]",
       "invalid length 2, expected struct FallRun with 3 elements at line 1 "
       "column 31",
       "invalid length 2, expected struct FallRun with 3 elements"},
  });
  // 65536 is one above the 65535 that the round trip accepts for ground.
  expect_cases<LiftRun>({
      {"{\"id\":" + ID + R"(,"ground":1})", "missing field `fired` at line 1 column 44",
       "missing field `fired`"},
      {"{\"id\":" + ID + R"(,"fired":1,"ground":65536})",
       "invalid value: integer `65536`, expected u16 at line 1 column 57",
       "invalid value: integer `65536`, expected u16"},
  });
}

// Fills all 28 fields, the same count the array errors name. A list left empty here would have its
// record codec untested by the round trip, so a new field needs an entry too. Many lists end in {}
// to cover a record of default values.
EvoBoard full_evo() {
  EvoBoard b;
  b.members = {{{1, 1}, 2}};
  b.hits = {{2, 5}};
  b.next_group = 4294967295u;
  // 255 is the top of this u8, and 256 is refused in ReadsAndRefuses. The second entry covers the
  // missing target.
  b.snipers = {{{1, 1}, 255, EntityId{2, 2}}, {{3, 3}, 0, std::nullopt}};
  b.spears = {{{1, 1}, -50}};
  b.rams = {{{1, 1}, 0u, {{2, 2}}, true}, {}};
  b.rages = {{{1, 1}, 3}};
  b.stages = {{{1, 1}, 4}};
  // The numbers differ from one another, so a value read into a neighbouring field makes the
  // boards unequal.
  b.winds = {{{1, 1}, Team::Red, 5, {1, 2}, 100, -50, 25}, {}};
  b.attack_areas = {{7, 7}};
  b.uppercut_counts = {{{1, 1}, 255}};
  b.uppercuts = {{{1, 1}, 300, -2500, 320, 328, Vec2{1, 1}}, {}};
  b.souls = {{{1, 1}, 9}};
  b.witch_waves = {{{1, 1}, 10}};
  b.cages = {{{1, 1}, EntityId{2, 2}, 3, -4, {5, 6}, 7}, {}};
  b.freed = {{{1, 1}, 11}};
  b.spawn_gates = {{{1, 1}, 12}};
  b.volleys = {{{1, 1}, 13}};
  b.nets = {{{1, 1}, 2, EntityId{3, 3}, 4, 5u}, {}};
  b.poisons = {{{1, 1}, Team::Red, 65535, -1, 2, 3, 4u, {{1, 2, -3, {4, 5}, {{6, 6}}}, {}}}, {}};
  b.furnaces = {{{1, 1},
                 Team::Red,
                 2,
                 -3,
                 4,
                 {5, 6},
                 true,
                 7,
                 true,
                 8,
                 true,
                 true,
                 9,
                 {{1, true}, {2, false}},
                 {{3, Vec2{-1, -1}}}},
                {}};
  b.drills = {{{1, 1}, 255, 640, 641, 255}, {}};
  // One entry for each of three roles, because a single role would not show that the others
  // survive the trip.
  b.armies = {{{1, 1}, 1, ArmyRole::Soldier},
              {{2, 2}, 1, ArmyRole::General},
              {{3, 3}, 1, ArmyRole::Spectral}};
  b.barrel_drops = {{8, 8}};
  b.first_hits = {{9, 9}};
  b.rings = {{{1, 1}, Team::Blue, 2, -3, {4, 5}, 6, {{7, 7}}}, {}};
  // This list and snipe_last are left out of the text when empty, so they reach the writer only if
  // filled.
  b.rage_ghosts = {{Team::Red, 1, 2, {3, 4}, 5, EntityId{6, 6}, 7}, {}};
  b.snipe_last = {{{1, 1}, {2, 2}}};
  return b;
}

// Fills the 15 lists of the array form and leaves ramps_walked empty on purpose: the walk mark
// test compares a board read from an array against this one.
WarpBoard full_warp() {
  WarpBoard b;
  b.runs = {{{1, 1}, {2, 2}, 3, -4, 5, true}, {}};
  b.strikes = {{{1, 1}, 9, 0u}, {}};
  b.magic = {{{1, 1}, Team::Red, 65535, 4}};
  b.sieges = {{{1, 1}, 2, 3}};
  b.rerolls = {{{1, 1}, 2, -3, 4, Vec2{5, 6}}, {}};
  b.tethers = {{{1, 1}, {2, 2}, 3, -4, 5}};
  b.ramps = {{{1, 1}, 99, -1, {2, 3}}};
  b.guards = {{Team::Red, 1, -2, 3, {4, 5}, EntityId{6, 6}, 7, 8u, {{9, 9}}}, {}};
  b.flags = {{{1, 1}, 14, 300, 0u}, {}};
  // An entry here is a plain tuple, written as an array such as ["Red",12,340], with no named
  // fields.
  b.flag_plays = {{Team::Red, 12, 340}, {Team::Blue, 0, 0}};
  b.dismounts = {{{1, 1}, Team::Red, 2, 3, {4, 5}, EntityId{6, 6}, false}, {}};
  b.tombs = {{Team::Red, 1, {2, 2}, {3, 3}, 4, 5u, 0u, true}, {}};
  b.lanes = {{{1, 1}, 120}};
  b.souls = {{{1, 1}, 4}};
  b.soul_runs = {{{1, 1}, Team::Red, 12, 11, 340, {1, 2}, 4, 0, {2, 0, 1}}, {}};
  return b;
}

TEST(BoardCodec, RoundTripsPopulatedAndEmpty) {
  expect_round_trip(full_evo());
  expect_round_trip(EvoBoard{});
  expect_round_trip(full_warp());
  expect_round_trip(WarpBoard{});
}

// The walk marks travel in the object form alone: the array form keeps its 15 lists, and a board
// read from it has no marks.
TEST(BoardCodec, WalkMarksOnlyInTheObjectForm) {
  WarpBoard b = full_warp();
  b.ramps_walked = {{1, 1}, {7, 2}};
  const std::string text = json::write(b);
  // The closing brace in the searched text also pins the marks as the last field of the object.
  EXPECT_NE(
      text.find(R"(,"ramps_walked":[{"index":1,"generation":1},{"index":7,"generation":2}]})"),
      std::string::npos)
      << text;
  EXPECT_EQ(json::read<WarpBoard>(text).value(), b);
  EXPECT_EQ(json::from_tree<WarpBoard>(json::to_tree(b)).value(), b);
  // Writing the array form drops the two marks, so both readers must give back full_warp() and not
  // b.
  const std::string arr = json::write_array(b);
  const json::Value tree = tree_of(arr);
  ASSERT_TRUE(tree.is_array());
  EXPECT_EQ(tree.items().size(), 15u);
  EXPECT_EQ(json::read<WarpBoard>(arr).value(), full_warp());
  EXPECT_EQ(json::from_tree<WarpBoard>(tree_of(arr)).value(), full_warp());
}

TEST(BoardCodec, LeavesOutTheEmptyTailLists) {
  // The 26 fields from members to rings are written even when empty; rage_ghosts and snipe_last
  // are not.
  EXPECT_EQ(json::write(EvoBoard{}),
            R"({"members":[],"hits":[],"next_group":0,"snipers":[],"spears":[],"rams":[],)"
            R"("rages":[],"stages":[],"winds":[],"attack_areas":[],"uppercut_counts":[],)"
            R"("uppercuts":[],"souls":[],"witch_waves":[],"cages":[],"freed":[],)"
            R"("spawn_gates":[],"volleys":[],"nets":[],"poisons":[],"furnaces":[],"drills":[],)"
            R"("armies":[],"barrel_drops":[],"first_hits":[],"rings":[]})");
  EvoBoard snipes;
  snipes.snipe_last = {{{1, 1}, {2, 2}}};
  const std::string w = json::write(snipes);
  // rings is followed directly by snipe_last, which shows that the empty rage_ghosts is left out
  // on its own, whatever comes after it.
  EXPECT_NE(w.find(R"("rings":[],"snipe_last":[[)"), std::string::npos) << w;
  // For this board only runs and strikes are written when empty.
  EXPECT_EQ(json::write(WarpBoard{}), R"({"runs":[],"strikes":[]})");
  WarpBoard souls;
  souls.soul_runs = {{{1, 1}, Team::Red, 12, 11, 340, {1, 2}, 4, 0, {2, 0, 1}}};
  const std::string sw = json::write(souls);
  // A reverse search from position 0 can match only at the start, so this is a prefix test. The 12
  // empty lists between strikes and soul_runs must be absent.
  EXPECT_EQ(sw.rfind(R"({"runs":[],"strikes":[],"soul_runs":[)", 0), 0u) << sw;
  // Lists absent from the text read as empty and are left out again, so the text comes back
  // unchanged.
  EXPECT_EQ(json::write(json::read<WarpBoard>(sw).value()), sw);
}

TEST(BoardCodec, ReadsAndRefuses) {
  const std::string EMPTY_EVO = json::write(EvoBoard{});
  // The first four fields are required and the later lists default to empty, in both forms. An
  // array of three is refused, and its message names the full 28, not the minimum of 4. Keys are
  // case-sensitive: "Members" does not count as members. A later list may be absent but not null.
  expect_cases<EvoBoard>({
      {R"({"members":[],"hits":[],"next_group":0,"snipers":[]})", "", "", EMPTY_EVO},
      {"[[],[],0,[]]", "", "", EMPTY_EVO},
      {"[[],[],0]",
       "invalid length 3, expected struct EvoBoard with 28 elements at line 1 column 9",
       "invalid length 3, expected struct EvoBoard with 28 elements"},
      {"{}", "missing field `members` at line 1 column 2", "missing field `members`"},
      {R"({"members":[]})", "missing field `hits` at line 1 column 14", "missing field `hits`"},
      {R"({"Members":[],"hits":[],"next_group":0,"snipers":[]})",
       "missing field `members` at line 1 column 52", "missing field `members`"},
      {"null", "invalid type: null, expected struct EvoBoard at line 1 column 4",
       "invalid type: null, expected struct EvoBoard"},
      {R"({"members":[],"hits":[],"next_group":0,"snipers":[],"spears":null})",
       "invalid type: null, expected a sequence at line 1 column 65",
       "invalid type: null, expected a sequence"},
      {R"({"members":[],"hits":[],"next_group":-1,"snipers":[]})",
       "invalid value: integer `-1`, expected u32 at line 1 column 39",
       "invalid value: integer `-1`, expected u32"},
      {R"({"members":[],"hits":[],"next_group":0,"snipers":[[{"index":1,"generation":1},256,null]]})",
       "invalid value: integer `256`, expected u8 at line 1 column 81",
       "invalid value: integer `256`, expected u8"},
  });
  // Three items plus the 26 the loop adds make 29, one too many. The text reader takes 28 items in
  // 83 characters, passes the comma at 84 and stops at column 85, where the extra item begins; the
  // tree reader already knows the whole length and reports 29.
  std::string a29 = "[[],[],0";
  for (int i = 3; i < 29; ++i) a29 += ",[]";
  a29 += "]";
  expect_cases<EvoBoard>({{a29, "trailing characters at line 1 column 85",
                           "invalid length 29, expected fewer elements in array"}});
  const std::string EMPTY_WARP = R"({"runs":[],"strikes":[]})";
  // The array form holds the board's 15 lists and never the walk marks, which read as none.
  std::string a15 = "[[]";
  for (int i = 1; i < 15; ++i) a15 += ",[]";
  // Must be built before a15 gets its closing bracket. The sixteenth item is a well-formed list of
  // marks, so it is refused for its place and not for its content. It begins at column 47, after
  // 45 characters for 15 lists and a comma.
  const std::string a16 = a15 + R"(,[{"index":3,"generation":2}]])";
  a15 += "]";
  // Two lists are the minimum here, and a third may follow without the rest. The flag_plays cases
  // check each part of the tuple: a team name other than Blue or Red, a tuple of two, and 70000,
  // which is above the u16 limit of 65535.
  expect_cases<WarpBoard>({
      {"[[],[]]", "", "", EMPTY_WARP},
      {"[[],[],[]]", "", "", EMPTY_WARP},
      {"[]", "invalid length 0, expected struct WarpBoard with 15 elements at line 1 column 2",
       "invalid length 0, expected struct WarpBoard with 15 elements"},
      {"[[]]", "invalid length 1, expected struct WarpBoard with 15 elements at line 1 column 4",
       "invalid length 1, expected struct WarpBoard with 15 elements"},
      {a15, "", "", EMPTY_WARP},
      {a16, "trailing characters at line 1 column 47",
       "invalid length 16, expected fewer elements in array"},
      {"{}", "missing field `runs` at line 1 column 2", "missing field `runs`"},
      {R"({"strikes":[]})", "missing field `runs` at line 1 column 14", "missing field `runs`"},
      {R"({"runs":[]})", "missing field `strikes` at line 1 column 11", "missing field `strikes`"},
      {R"({"runs":[],"strikes":[],"magic":null})",
       "invalid type: null, expected a sequence at line 1 column 36",
       "invalid type: null, expected a sequence"},
      {R"({"runs":[],"strikes":[],"flag_plays":[["Red",12,340]]})", "", ""},
      {R"({"runs":[],"strikes":[],"flag_plays":[["Green",12,340]]})",
       "unknown variant `Green`, expected `Blue` or `Red` at line 1 column 46",
       "unknown variant `Green`, expected `Blue` or `Red`"},
      {R"({"runs":[],"strikes":[],"flag_plays":[["Red",12]]})",
       "invalid length 2, expected a tuple of size 3 at line 1 column 48",
       "invalid length 2, expected a tuple of size 3"},
      {R"({"runs":[],"strikes":[],"flag_plays":[["Red",70000,1]]})",
       "invalid value: integer `70000`, expected u16 at line 1 column 50",
       "invalid value: integer `70000`, expected u16"},
      {"5", "invalid type: integer `5`, expected struct WarpBoard at line 1 column 1",
       "invalid type: integer `5`, expected struct WarpBoard"},
  });
}

}  // namespace

}  // namespace codec_boards_test
