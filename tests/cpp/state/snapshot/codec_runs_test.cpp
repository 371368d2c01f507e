/*
 * Checks how the records of running effects are read from JSON, as objects with named members and
 * as arrays by position, and which exact error refuses a bad one. Each table row goes through
 * expect_cases, which reads the text directly and again through a parsed tree, then compares the
 * errors or the text written back. Rows for arrays that stop early are built by too_short, the
 * others are spelled out. The direct reader's errors carry a column and the tree reader's do not,
 * so the expected columns depend on the exact length of the shared fragments.
 */
#include "state/snapshot/codec_runs.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec_support.hpp"

namespace codec_runs_test {

namespace {

using namespace skirmosim;
using namespace skirmosim::state;
using namespace skirmosim::codec_test;

// This text is 26 characters long and P is 13. The columns in the tables are counted from those
// lengths, so changing either string shifts every expected column that comes after it.
const std::string ID = R"({"index":3,"generation":1})";
const std::string P = R"({"x":1,"y":2})";

// Too short an array is refused by the record's length text, whatever member it stops before.
template <class R>
Case too_short(const std::string& items, std::size_t n, const std::string& text,
               std::size_t column) {
  // The column is that of the closing bracket, which is items.size() + 2: with ID alone that is 26
  // + 2 = 28. The value n is the number of items present, not the number missing.
  return {"[" + items + "]",
          "invalid length " + std::to_string(n) + ", expected " + text + " at line 1 column " +
              std::to_string(column),
          "invalid length " + std::to_string(n) + ", expected " + text};
}

TEST(EvoRunCodec, ReadsAndRefuses) {
  // armed_at may be left out of an object and is then written back as null, but the array form
  // needs a null in its place. The row with 0 has no expected text, so it checks only that both
  // readers accept it.
  expect_cases<RamState>({
      {"{\"id\":" + ID + R"(,"struck":[],"recoil":false})", "", "",
       "{\"id\":" + ID + R"(,"armed_at":null,"struck":[],"recoil":false})"},
      {"{\"id\":" + ID + R"(,"armed_at":0,"struck":[],"recoil":false})", "", ""},
      {"[" + ID + ",null,[],false]", "", "",
       "{\"id\":" + ID + R"(,"armed_at":null,"struck":[],"recoil":false})"},
      too_short<RamState>(ID, 1, "struct RamState with 4 elements", 28),
      {"7", "invalid type: integer `7`, expected struct RamState at line 1 column 1",
       "invalid type: integer `7`, expected struct RamState"},
  });
  // pin follows the same split: absent by name it becomes null, while an array of five is refused
  // even though only pin is missing.
  expect_cases<UppercutRun>({
      {"{\"id\":" + ID + R"(,"mark":300,"push":2500,"root_from":320,"root_until":328})", "", "",
       "{\"id\":" + ID + R"(,"mark":300,"push":2500,"root_from":320,"root_until":328,"pin":null})"},
      too_short<UppercutRun>(ID + ",1,2,3,4", 5, "struct UppercutRun with 6 elements", 36),
  });
  // All fifteen members in order, without the brackets, so that rows can append an item or cut the
  // list short.
  std::string furnace_items =
      ID + R"(,"Red",1,-2,3,)" + P + ",true,4,false,5,true,false,6,[[7,true]],[[8," + P + "]]";
  const std::string furnace_obj =
      "{\"id\":" + ID + R"(,"team":"Red","card":1,"level":-2,"seq":3,"at":)" + P +
      R"(,"attacking":true,"moving":4,"quick":false,"next":5,"first":true,"right":false,)"
      R"("hold_until":6,"launches":[[7,true]],"landings":[[8,)" +
      P + "]]}";
  // The two readers refuse a surplus item differently. The direct reader stops at the first extra
  // value, here column 115, while the tree reader knows the whole length and reports 16. The
  // object cut before launches lacks landings as well, but the error names launches, the earlier
  // one. In the fourth row the surplus is inside a launch item, so the length reported is that
  // item's 3.
  expect_cases<FurnaceRun>({
      {"[" + furnace_items + "]", "", "", furnace_obj},
      {"[" + furnace_items + ",1]", "trailing characters at line 1 column 115",
       "invalid length 16, expected fewer elements in array"},
      {furnace_obj.substr(0, furnace_obj.find(R"(,"launches")")) + "}",
       "missing field `launches` at line 1 column 186", "missing field `launches`"},
      {"[" + furnace_items.substr(0, furnace_items.find(",[[7")) + ",[[7,true,1]],[]]",
       "trailing characters at line 1 column 93",
       "invalid length 3, expected fewer elements in array"},
      too_short<FurnaceRun>(ID, 1, "struct FurnaceRun with 15 elements", 28),
  });
  // 256 is one above the largest u8. An out-of-range number is reported at its last digit: the
  // opening bracket, ID and a comma take 28 columns, so 256 ends at column 31.
  expect_cases<DrillRun>({
      {"[" + ID + ",1,640,641,0]", "", "",
       "{\"id\":" + ID + R"(,"next":1,"under_at":640,"wave_at":641,"wave":0})"},
      {"[" + ID + ",256,0,0,0]", "invalid value: integer `256`, expected u8 at line 1 column 31",
       "invalid value: integer `256`, expected u8"},
      too_short<DrillRun>(ID + ",1,2,3", 4, "struct DrillRun with 5 elements", 34),
  });
}

TEST(EvoRunCodec, ArmyGhostWindRingReadAndRefuse) {
  // The error lists the accepted names in this order, and both readers' expected messages share
  // the text.
  const std::string names = "one of `Soldier`, `General`, `Spectral`";
  const std::string general = "{\"id\":" + ID + R"(,"group":1,"role":"General"})";
  // A role is accepted as a bare string or as a single-key object holding null, and both are
  // written back as the string. Names are matched by case, so `general` is unknown, and any
  // payload other than null, such as 1, is refused as not a unit.
  expect_cases<ArmyMember>({
      {"[" + ID + R"(,1,"General"])", "", "", general},
      {"[" + ID + R"(,1,{"General":null}])", "", "", general},
      {"[" + ID + R"(,1,"general"])",
       "unknown variant `general`, expected " + names + " at line 1 column 39",
       "unknown variant `general`, expected " + names},
      {"[" + ID + R"(,1,{"General":1}])",
       "invalid type: integer `1`, expected unit at line 1 "
       "column 42",
       "invalid type: integer `1`, expected unit"},
      {"[" + ID + R"(,-1,"General"])",
       "invalid value: integer `-1`, expected u32 at line 1 column 30",
       "invalid value: integer `-1`, expected u32"},
      {"[" + ID + R"(,1,"General",1])", "trailing characters at line 1 column 41",
       "invalid length 4, expected fewer elements in array"},
      too_short<ArmyMember>(ID + ",1", 2, "struct ArmyMember with 3 elements", 30),
  });
  // The first five members, stopping just before ghost, so that rows can vary the last two.
  const std::string ghost_items = R"("Red",1,-1,)" + P + ",5";
  // Leaving ghost out works only by name, where each member is found by its key. In an array the
  // values after it would move up one place, so its null has to be written.
  expect_cases<RageGhostRun>({
      {"[" + ghost_items + ",null,0]", "", "",
       R"({"team":"Red","card":1,"level":-1,"pos":)" + P +
           R"(,"made":5,"ghost":null,"last_in":0})"},
      {R"({"team":"Red","card":1,"level":-1,"pos":)" + P + R"(,"made":5,"last_in":0})", "", "",
       R"({"team":"Red","card":1,"level":-1,"pos":)" + P +
           R"(,"made":5,"ghost":null,"last_in":0})"},
      // Without the ghost's place the last tick stands where the ghost belongs.
      {"[" + ghost_items + ",0]",
       "invalid type: integer `0`, expected struct EntityId at line 1 column 29",
       "invalid type: integer `0`, expected struct EntityId"},
      too_short<RageGhostRun>(ghost_items + ",null", 6, "struct RageGhostRun with 7 elements", 33),
      {"[" + ghost_items + ",null,-1]",
       "invalid value: integer `-1`, expected u32 at line 1 "
       "column 35",
       "invalid value: integer `-1`, expected u32"},
  });
  // 2147483648 is 2^31, one above the largest i32. stay_ms may be omitted and is written back as
  // null.
  expect_cases<WindState>({
      {"{\"id\":" + ID + R"(,"team":"Blue","card":1,"at":)" + P + R"(,"life_ms":1,"next_ms":2})",
       "", "",
       "{\"id\":" + ID + R"(,"team":"Blue","card":1,"at":)" + P +
           R"(,"life_ms":1,"next_ms":2,"stay_ms":null})"},
      {"{\"id\":" + ID + R"(,"team":"Blue","card":1,"at":)" + P +
           R"(,"life_ms":2147483648,"next_ms":2})",
       "invalid value: integer `2147483648`, expected i32 at line 1 column 95",
       "invalid value: integer `2147483648`, expected i32"},
      too_short<WindState>(ID, 1, "struct WindState with 7 elements", 28),
  });
  // taken is a list but still required: leaving it out is an error, not an empty list, while an
  // explicit [] is accepted. 65536 is one above the largest u16.
  expect_cases<RingRun>({
      {"7", "invalid type: integer `7`, expected struct RingRun at line 1 column 1",
       "invalid type: integer `7`, expected struct RingRun"},
      too_short<RingRun>(ID + R"(,"Blue",1,1,)" + P + ",1", 6, "struct RingRun with 7 elements",
                         55),
      {"{\"id\":" + ID + R"(,"team":"Blue","card":65536,"level":1,"at":)" + P +
           R"(,"made":1,"taken":[]})",
       "invalid value: integer `65536`, expected u16 at line 1 column 59",
       "invalid value: integer `65536`, expected u16"},
      {"{\"id\":" + ID + R"(,"team":"Blue","card":1,"level":1,"at":)" + P + R"(,"made":1})",
       "missing field `taken` at line 1 column 94", "missing field `taken`"},
      {"{\"id\":" + ID + R"(,"team":"Blue","card":1,"level":1,"at":)" + P +
           R"(,"made":1,"taken":[]})",
       "", ""},
  });
}

TEST(EvoRunCodec, NetCagePoisonReadAndRefuse) {
  // throw_at may be null, yet an array ending before it is refused, so a nullable last member
  // still needs its place here.
  expect_cases<NetRun>({
      {"[" + ID + ",1,null,2,null]", "", "",
       "{\"id\":" + ID + R"(,"ready_at":1,"target":null,"since":2,"throw_at":null})"},
      too_short<NetRun>(ID + ",1,null,2", 4, "struct NetRun with 5 elements", 37),
      {"[" + ID + ",1,null,2,null,3]", "trailing characters at line 1 column 43",
       "invalid length 6, expected fewer elements in array"},
  });
  expect_cases<CageRun>({
      too_short<CageRun>(ID + ",null,1,2," + P, 5, "struct CageRun with 6 elements", 51),
  });
  // One hit is written as an array and the next as an object inside the same list, since the form
  // is chosen per record and not per document. No text is expected back, so the row checks
  // acceptance only.
  expect_cases<PoisonRun>({
      {"[" + ID + R"(,"Red",1,2,3,4,null,[[5,6,-7,)" + P +
           R"(,[]],{"pick_at":1,"due":2,)"
           R"("damage":3,"pos":)" +
           P + R"(,"victims":[]}]])",
       "", ""},
      too_short<PoisonRun>(ID + R"(,"Red",1,2,3,4,null)", 7, "struct PoisonRun with 8 elements",
                           47),
  });
  // The nested record is also read on its own, where the missing fifth item is victims.
  expect_cases<PoisonHit>(
      {too_short<PoisonHit>("1,2,3," + P, 4, "struct PoisonHit with 5 elements", 21)});
}

TEST(WarpRunCodec, ReadsAndRefuses) {
  expect_cases<StrikeRun>({
      {"[" + ID + ",9,null]", "", "", "{\"id\":" + ID + R"(,"until":9,"crown_from":null})"},
      too_short<StrikeRun>(ID + ",9", 2, "struct StrikeRun with 3 elements", 30),
  });
  // Two ids of 26 characters precede the numbers, which is why these columns are so much larger
  // than in the tables with one id.
  expect_cases<WarpRun>({
      too_short<WarpRun>(ID + "," + ID + ",1,-2,3", 5, "struct WarpRun with 6 elements", 62),
      {"[" + ID + "," + ID + ",1,-2,3,true,1]", "trailing characters at line 1 column 68",
       "invalid length 7, expected fewer elements in array"},
  });
  expect_cases<MagicRun>(
      {too_short<MagicRun>(ID + R"(,"Red",1)", 3, "struct MagicRun with 4 elements", 36)});
  expect_cases<SiegeRun>(
      {too_short<SiegeRun>(ID + ",1", 2, "struct SiegeRun with 3 elements", 30)});
  expect_cases<TombRun>({
      too_short<TombRun>(R"("Red",1,)" + ID + "," + ID + ",5,null,null", 7,
                         "struct TombRun with 8 elements", 75),
  });
  expect_cases<GuardRun>({
      too_short<GuardRun>(R"("Red",1,2,3,)" + P + ",null,4,null", 8,
                          "struct GuardRun with 9 elements", 39),
  });
  // Six of the seven members, ending at mount and leaving out mount_due.
  const std::string dismount = ID + R"(,"Red",1,2,)" + P + ",null";
  // Unlike NetRun and FlagRun, this record may end its array early: six items are accepted and
  // mount_due is written back as null. Five are still refused, and that message names the full
  // count of 7, not the six that would be enough.
  expect_cases<DismountRun>({
      {"[" + dismount + "]", "", "",
       "{\"id\":" + ID + R"(,"team":"Red","card":1,"made":2,"at":)" + P +
           R"(,"mount":null,"mount_due":null})"},
      {"[" + dismount + ",true]", "", ""},
      too_short<DismountRun>(ID + R"(,"Red",1,2,)" + P, 5, "struct DismountRun with 7 elements",
                             52),
      {"[" + dismount + ",true,1]", "trailing characters at line 1 column 63",
       "invalid length 8, expected fewer elements in array"},
  });
  expect_cases<TetherRun>({
      too_short<TetherRun>(ID + "," + ID + ",1,2", 4, "struct TetherRun with 5 elements", 59),
      {"[" + ID + "," + ID + ",1,2,3,4]", "trailing characters at line 1 column 62",
       "invalid length 6, expected fewer elements in array"},
  });
  // trigger may be null but not absent from an array, so three items are refused.
  expect_cases<FlagRun>({
      {"[" + ID + ",14,300,null]", "", "",
       "{\"id\":" + ID + R"(,"form":14,"made":300,"trigger":null})"},
      too_short<FlagRun>(ID + ",14,300", 3, "struct FlagRun with 4 elements", 35),
      {"[" + ID + ",14,300,null,1]", "trailing characters at line 1 column 41",
       "invalid length 5, expected fewer elements in array"},
  });
  expect_cases<LaneRun>({
      {"[" + ID + ",120]", "", "", "{\"id\":" + ID + R"(,"made":120})"},
      too_short<LaneRun>(ID, 1, "struct LaneRun with 2 elements", 28),
  });
  expect_cases<RampRun>({too_short<RampRun>(ID + ",1,2", 3, "struct RampRun with 4 elements", 32)});
  expect_cases<RerollRun>({
      too_short<RerollRun>(ID + ",1,2,3", 4, "struct RerollRun with 5 elements", 34),
  });
  // Eight of the nine members, stopping before order, so the same string serves the full, the
  // short and the overlong rows.
  const std::string soul = ID + R"(,"Red",12,11,340,)" + P + ",4,0";
  expect_cases<SoulRun>({
      {"[" + soul + ",[2,0,1]]", "", "",
       "{\"id\":" + ID + R"(,"team":"Red","card":12,"level":11,"made":340,"at":)" + P +
           R"(,"count":4,"done":0,"order":[2,0,1]})"},
      too_short<SoulRun>(soul, 8, "struct SoulRun with 9 elements", 62),
      {"[" + soul + ",[2,0,1],1]", "trailing characters at line 1 column 71",
       "invalid length 10, expected fewer elements in array"},
  });
  // The same absent member gives two different errors: by position the array is too short, by name
  // the field `souls` is missing, reported at the closing brace in column 33.
  expect_cases<SoulKing>({
      {"[" + ID + ",4]", "", "", "{\"id\":" + ID + R"(,"souls":4})"},
      too_short<SoulKing>(ID, 1, "struct SoulKing with 2 elements", 28),
      {"{\"id\":" + ID + "}", "missing field `souls` at line 1 column 33", "missing field `souls`"},
  });
}

}  // namespace

}  // namespace codec_runs_test
