/*
 * Checks the JSON form of spells, above all their motion, a tagged choice written as an object
 * with one key that names the alternative. One test sends a value of each motion through the
 * round-trip helper, one pins the exact text written, and one runs a table of accepted and refused
 * documents. That table builds its texts by putting a motion between shared fragments, and its
 * expected columns rest on the length of the first fragment. Documents are read directly from text
 * and through a parsed tree, and the two readers differ in which shapes they take and how they
 * word errors.
 */
#include "state/snapshot/codec_spells.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec_support.hpp"

namespace codec_spells_test {

namespace {

using namespace skirmosim;
using namespace skirmosim::state;
using namespace skirmosim::codec_test;

// One spell for each motion, every list holding items.
std::vector<Spell> every_motion() {
  // One entry for each of the ten names in the unknown-variant message below. The list is kept by
  // hand, so a new motion is not covered until it is added here. Several values sit on a limit,
  // such as 255 for an 8-bit count and 4294967295 for a 32-bit one, to show that nothing is
  // narrowed on the way.
  const std::vector<SpellMotion> motions = {
      motion::Flight{{1, 2}, {3, 4}, {-5, 6}, 50},
      motion::Airborne{{1, 2}, {3, 4}, {5, 6}, {7, 8}, 9000},
      motion::Rolling{{0, -1}, 100, 9000, {{1, 1}, {2, 0}}},
      motion::CaptureRoll{{0, 0}, 10, 4294967295u, {{{4, 1}, 120, false}, {{5, 0}, -3, true}}},
      motion::Area{{1, 2}},
      Pulse{{0, 0}, 3000, 500},
      motion::Fuse{{90000, 9000}, 450},
      motion::Strikes{{1, 1}, 2, 3, 255, {{1, 0}}},
      motion::Scheduled{{2, 2}, 7, 4294967295u},
      motion::Attached{{9, 3}, {4, 4}, 255, 1000, 250},
  };
  std::vector<Spell> out;
  // The shared header also carries limits: 65535 for card and flown, 255 for depth, and a negative
  // damage.
  for (const SpellMotion& m : motions)
    out.push_back(Spell{Team::Red, 65535, 11, -7, 3, m, 255, 65535});
  return out;
}

TEST(SpellCodec, RoundTripsEveryMotionAndEmptyLists) {
  // Each spell goes alone first, which also covers its array form, because the helper adds that
  // step only for records. The whole list then goes as one value.
  for (const Spell& s : every_motion()) expect_round_trip(s);
  expect_round_trip(every_motion());
  expect_round_trip(std::vector<Spell>{});
  expect_round_trip(Spell{});
  // Rolling, CaptureRoll and Strikes are the motions that hold a list. With default members their
  // lists are empty, a case every_motion leaves out.
  expect_round_trip(Spell{Team::Blue, 0, 0, 0, 0, motion::Rolling{}, 0, 0});
  expect_round_trip(Spell{Team::Blue, 0, 0, 0, 0, motion::CaptureRoll{}, 0, 0});
  expect_round_trip(Spell{Team::Blue, 0, 0, 0, 0, motion::Strikes{}, 0, 0});
}

TEST(SpellCodec, WritesTheDocumentedForm) {
  Spell s{Team::Red, 31, 11, 0, 0, motion::Fuse{{90000, 9000}, 450}, 1, 0};
  // Compared with literal text because a round trip would still pass if writer and reader changed
  // together. It fixes the order of the members, the variant name as the only key of motion, and
  // that depth and flown are written out, flown even at zero.
  EXPECT_EQ(json::write(s),
            R"({"team":"Red","card":31,"level":11,"damage":0,"pulse":0,)"
            R"("motion":{"Fuse":{"pos":{"x":90000,"y":9000},"ms":450}},"depth":1,"flown":0})");
}

// 64 characters long and left open after the colon, so a motion starts at column 65. The columns
// expected below are counted from there.
const std::string HEAD = R"({"team":"Blue","card":1,"level":2,"damage":3,"pulse":0,"motion":)";
// What the writer puts after the motion when depth and flown were not given.
const std::string TAIL = R"(,"depth":0,"flown":0})";
const std::string AREA = R"({"Area":{"pos":{"x":1,"y":2}}})";

// The default tail only closes the object, leaving out depth and flown. A longer tail has to begin
// with a comma and supply the closing brace itself.
std::string spell(const std::string& motion, const std::string& tail = "}") {
  return HEAD + motion + tail;
}

TEST(SpellCodec, ReadsAndRefuses) {
  // The names accepted in text, in the order the error lists them. The motion held as a Pulse is
  // spelled `Pulsing`.
  const std::string NAMES =
      "one of `Flight`, `Airborne`, `Rolling`, `CaptureRoll`, `Area`, `Pulsing`, `Fuse`, "
      "`Strikes`, `Scheduled`, `Attached`";
  // depth and flown default to 0, and an array may omit flown, while five items are too few. A
  // struct variant such as Area may hold an array only for the direct reader; the tree reader
  // wants an object and refuses any sequence. Pulsing wraps a whole record, so both readers take
  // its array form, as they do for captives. A known name given as a bare string fails one column
  // past the string, at 71 for "Area", but an unknown one fails on its closing quote, at 70. The
  // repeated `pos` has no tree expectation because it cannot reach that reader.
  expect_cases<Spell>({
      {spell(AREA), "", "", spell(AREA, TAIL)},
      {spell(AREA, R"(,"depth":255,"flown":65535})"), "", ""},
      {spell(AREA, R"(,"flown":65536})"),
       "invalid value: integer `65536`, expected u16 at line 1 column 108",
       "invalid value: integer `65536`, expected u16"},
      {R"(["Blue",1,2,3,0,)" + AREA + ",9]", "", "",
       R"({"team":"Blue","card":1,"level":2,"damage":3,"pulse":0,"motion":)" + AREA +
           R"(,"depth":9,"flown":0})"},
      {R"(["Blue",1,2,3,0])",
       "invalid length 5, expected struct Spell with 8 elements at line 1 column 16",
       "invalid length 5, expected struct Spell with 8 elements"},
      {R"(["Blue",1,2,3,0,)" + AREA + ",0,0,0]", "trailing characters at line 1 column 52",
       "invalid length 9, expected fewer elements in array"},
      {R"({"team":"Blue","card":1,"level":2,"damage":3,"motion":)" + AREA + "}",
       "missing field `pulse` at line 1 column 85", "missing field `pulse`"},
      {spell(R"("Area")"),
       "invalid type: unit variant, expected struct variant at line 1 column 71",
       "invalid type: unit variant, expected struct variant"},
      {spell(R"("Pulsing")"),
       "invalid type: unit variant, expected newtype variant at line 1 column 74",
       "invalid type: unit variant, expected newtype variant"},
      {spell(R"("area")"), "unknown variant `area`, expected " + NAMES + " at line 1 column 70",
       "unknown variant `area`, expected " + NAMES},
      {spell(R"({"fuse":{"pos":{"x":1,"y":2},"ms":1}})"),
       "unknown variant `fuse`, expected " + NAMES + " at line 1 column 71",
       "unknown variant `fuse`, expected " + NAMES},
      {spell(R"({"Area":{"pos":{"x":1,"y":2}},"Fuse":{"pos":{"x":1,"y":2},"ms":1}})"),
       "expected value at line 1 column 93", "invalid value: map, expected map with a single key"},
      {spell("{}"), "expected value at line 1 column 66",
       "invalid value: map, expected map with a single key"},
      {spell("5"), "expected value at line 1 column 65",
       "invalid type: integer `5`, expected string or map"},
      {spell(R"({"Area":[{"x":1,"y":2}]})"), "", "invalid type: sequence, expected struct variant",
       spell(AREA, TAIL)},
      {spell(R"({"Pulsing":[{"x":0,"y":0},3000,500]})"), "", "",
       spell(R"({"Pulsing":{"pos":{"x":0,"y":0},"life_ms":3000,"next_ms":500}})", TAIL)},
      {spell(R"({"Pulsing":[{"x":0,"y":0},3000]})"),
       "invalid length 2, expected struct Pulse with 3 elements at line 1 column 95",
       "invalid length 2, expected struct Pulse with 3 elements"},
      {spell(R"({"Pulsing":5})"),
       "invalid type: integer `5`, expected struct Pulse at line 1 column 76",
       "invalid type: integer `5`, expected struct Pulse"},
      {spell(R"({"Flight":5})"),
       "invalid type: integer `5`, expected struct variant SpellMotion::Flight at line 1 column 75",
       "invalid type: integer `5`, expected struct variant"},
      {spell(R"({"Flight":[{"x":0,"y":0},{"x":0,"y":0},{"x":0,"y":0}]})"),
       "invalid length 3, expected struct variant SpellMotion::Flight with 4 elements at line 1 "
       "column 117",
       "invalid type: sequence, expected struct variant"},
      {spell(R"({"Area":[]})"),
       "invalid length 0, expected struct variant SpellMotion::Area with 1 element at line 1 "
       "column 74",
       "invalid type: sequence, expected struct variant"},
      {spell(R"({"Airborne":[]})"),
       "invalid length 0, expected struct variant SpellMotion::Airborne with 5 elements at line 1 "
       "column 78",
       "invalid type: sequence, expected struct variant"},
      {spell(R"({"Rolling":[]})"),
       "invalid length 0, expected struct variant SpellMotion::Rolling with 4 elements at line 1 "
       "column 77",
       "invalid type: sequence, expected struct variant"},
      {spell(R"({"CaptureRoll":[]})"),
       "invalid length 0, expected struct variant SpellMotion::CaptureRoll with 4 elements at line "
       "1 "
       "column 81",
       "invalid type: sequence, expected struct variant"},
      {spell(R"({"Fuse":[]})"),
       "invalid length 0, expected struct variant SpellMotion::Fuse with 2 elements at line 1 "
       "column 74",
       "invalid type: sequence, expected struct variant"},
      {spell(R"({"Strikes":[]})"),
       "invalid length 0, expected struct variant SpellMotion::Strikes with 5 elements at line 1 "
       "column 77",
       "invalid type: sequence, expected struct variant"},
      {spell(R"({"Scheduled":[]})"),
       "invalid length 0, expected struct variant SpellMotion::Scheduled with 3 elements at line 1 "
       "column 79",
       "invalid type: sequence, expected struct variant"},
      {spell(R"({"Attached":[]})"),
       "invalid length 0, expected struct variant SpellMotion::Attached with 5 elements at line 1 "
       "column 78",
       "invalid type: sequence, expected struct variant"},
      {spell(R"({"Airborne":5})"),
       "invalid type: integer `5`, expected struct variant SpellMotion::Airborne at line 1 column "
       "77",
       "invalid type: integer `5`, expected struct variant"},
      {spell(R"({"Rolling":5})"),
       "invalid type: integer `5`, expected struct variant SpellMotion::Rolling at line 1 column "
       "76",
       "invalid type: integer `5`, expected struct variant"},
      {spell(R"({"CaptureRoll":5})"),
       "invalid type: integer `5`, expected struct variant SpellMotion::CaptureRoll at line 1 "
       "column 80",
       "invalid type: integer `5`, expected struct variant"},
      {spell(R"({"Area":5})"),
       "invalid type: integer `5`, expected struct variant SpellMotion::Area at line 1 column 73",
       "invalid type: integer `5`, expected struct variant"},
      {spell(R"({"Fuse":5})"),
       "invalid type: integer `5`, expected struct variant SpellMotion::Fuse at line 1 column 73",
       "invalid type: integer `5`, expected struct variant"},
      {spell(R"({"Strikes":5})"),
       "invalid type: integer `5`, expected struct variant SpellMotion::Strikes at line 1 column "
       "76",
       "invalid type: integer `5`, expected struct variant"},
      {spell(R"({"Scheduled":5})"),
       "invalid type: integer `5`, expected struct variant SpellMotion::Scheduled at line 1 column "
       "78",
       "invalid type: integer `5`, expected struct variant"},
      {spell(R"({"Attached":5})"),
       "invalid type: integer `5`, expected struct variant SpellMotion::Attached at line 1 column "
       "77",
       "invalid type: integer `5`, expected struct variant"},
      {spell(R"({"CaptureRoll":{"pos":{"x":0,"y":0},"travelled":0,"age":0,"captives":[5]}})"),
       "invalid type: integer `5`, expected struct Captive at line 1 column 135",
       "invalid type: integer `5`, expected struct Captive"},
      {spell(R"({"CaptureRoll":{"pos":{"x":0,"y":0},"travelled":0,"age":0,)"
             R"("captives":[[{"index":4,"generation":1},120]]}})"),
       "invalid length 2, expected struct Captive with 3 elements at line 1 column 166",
       "invalid length 2, expected struct Captive with 3 elements"},
      {spell(R"({"Flight":{"pos":{"x":0,"y":0},"speed":3,"aim":{"x":0,"y":0},)"
             R"("frac":{"x":0,"y":0},"delay_ms":0}})"),
       "", ""},
      {spell(R"({"Area":{"pos":{"x":1,"y":2},"pos":{"x":1,"y":2}}})"),
       "duplicate field `pos` at line 1 column 98", ""},
      {spell(R"({"Strikes":{"pos":{"x":0,"y":0},"life_ms":0,"next_ms":0,"k":255,"struck":[]}})"),
       "", ""},
      {spell(R"({"Scheduled":{"pos":{"x":0,"y":0},"born":0,"fired":4294967295}})"), "", ""},
      {spell(R"({"CaptureRoll":{"pos":{"x":0,"y":0},"travelled":0,"age":0,)"
             R"("captives":[[{"index":4,"generation":1},120,false]]}})"),
       "", "",
       spell(R"({"CaptureRoll":{"pos":{"x":0,"y":0},"travelled":0,"age":0,)"
             R"("captives":[{"id":{"index":4,"generation":1},"d0":120,"joined":false}]}})",
             TAIL)},
  });
  // An empty list is written back as []. A bad item is reported with its own expected type and
  // column but no index, and a value that is not an array is refused before any item is read.
  expect_cases<std::vector<Spell>>({
      {"[]", "", "", "[]"},
      {"[5]", "invalid type: integer `5`, expected struct Spell at line 1 column 2",
       "invalid type: integer `5`, expected struct Spell"},
      {"5", "invalid type: integer `5`, expected a sequence at line 1 column 1",
       "invalid type: integer `5`, expected a sequence"},
  });
}

}  // namespace

}  // namespace codec_spells_test
