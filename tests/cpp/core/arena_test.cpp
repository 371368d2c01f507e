/*
 * Loads the shipped arena document and checks everything derived from it, from cell size and water
 * band to placement zones, snapping and tower positions. The refusal tests edit a parsed copy of
 * that document, write it back to text and send it through Arena::from_json, so each one starts
 * from valid input and breaks one thing or two. The query tests share a single constant arena and
 * work in subtile coordinates, where a cell is 9000 wide and Red's frame is the board turned by
 * half a turn. The last group covers the JSON forms of the model enums, read from trees and from
 * text and written back.
 */
#include "core/arena.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/debug.hpp"
#include "core/embedded.hpp"
#include "json/json.hpp"

namespace arena_test {

using namespace skirmosim;
using json::Value;

namespace {

const Arena& A() {
  // A function-local static is built on first use and shared by the tests after that. Keep it
  // const: a test that wants to change an arena must take a copy.
  static const Arena a = Arena::shipped();
  return a;
}

// The shipped document as a tree, edited and written back.
std::string edited(const std::function<void(Value&)>& edit) {
  // The text is parsed afresh on each call, so one case's edit can't leak into the next.
  Value doc = json::parse(embedded::arena_json()).value();
  edit(doc);
  return json::write(doc);
}

Value ints(std::initializer_list<std::int64_t> xs) {
  Value v = Value::array();
  for (std::int64_t x : xs) v.push_back(Value(x));
  return v;
}

// Builds rows first and columns inside them, the same order as the document's grid, where
// /grid/3/4 is row 3, column 4.
Value grid_of(std::int64_t cols, std::int64_t rows, std::int64_t fill) {
  Value g = Value::array();
  for (std::int64_t r = 0; r < rows; ++r) {
    Value row = Value::array();
    for (std::int64_t c = 0; c < cols; ++c) row.push_back(Value(fill));
    g.push_back(std::move(row));
  }
  return g;
}

// Pins the lengths computed from half-tile indices. With 2 half tiles per tile a cell is 18000 / 2
// = 9000, so 36 columns make 324000 and 64 rows make 576000.
TEST(ArenaDocument, ShippedDerivedValues) {
  const Arena& a = A();
  EXPECT_EQ(a.cols, 36);
  EXPECT_EQ(a.rows, 64);
  EXPECT_EQ(a.cell, 9000);
  EXPECT_EQ(a.width, 324000);
  EXPECT_EQ(a.height, 576000);
  EXPECT_EQ(a.cells.size(), 2304u);
  // The water rows 30 to 33 are inclusive: the band starts at 30 * 9000 = 270000 and ends at the
  // far side of row 33, 34 * 9000 = 306000.
  EXPECT_EQ(a.water_y_min, 270000);
  EXPECT_EQ(a.water_y_max, 306000);
  EXPECT_EQ(a.bit_lane_left, 1);
  EXPECT_EQ(a.bit_lane_right, 2);
  EXPECT_EQ(a.bit_no_deploy, 16);
  EXPECT_EQ(a.bit_water, 32);
  ASSERT_EQ(a.bridges.size(), 2u);
  // Half columns 5 to 8 are inclusive too, giving 5 * 9000 = 45000 and 9 * 9000 = 81000, with the
  // centre midway at 63000.
  EXPECT_EQ(a.bridges[0], (Bridge{45000, 81000, 63000}));
  EXPECT_EQ(a.bridges[1], (Bridge{243000, 279000, 261000}));
  ASSERT_EQ(a.king_blocks.size(), 2u);
  EXPECT_EQ(a.king_blocks[0], (Rect{{135000, 27000}, {189000, 81000}}));
  EXPECT_EQ(a.king_blocks[1], (Rect{{135000, 495000}, {189000, 549000}}));
}

TEST(ArenaDocument, ShippedGrid) {
  const Arena& a = A();
  int water = 0;
  for (std::int32_t r = 0; r < a.rows; ++r) {
    for (std::int32_t c = 0; c < a.cols; ++c) {
      // The bits mirror top to bottom only. The column stays the same, so the left lane bit lies
      // on the left for both halves.
      ASSERT_EQ(a.cell_bits(c, r), a.cell_bits(c, 63 - r)) << c << "," << r;
      const bool wet = a.cell_bits(c, r) & a.bit_water;
      water += wet;
      // Each of the four river rows has 5 + 18 + 5 = 28 wet columns, which makes the 112 counted
      // below. Columns 5 to 8 and 27 to 30 are the bridges.
      ASSERT_EQ(wet, r >= 30 && r <= 33 && (c <= 4 || (c >= 9 && c <= 26) || c >= 31))
          << c << "," << r;
    }
  }
  EXPECT_EQ(water, 112);
  // A few rows from the run table.
  EXPECT_EQ(a.cell_bits(10, 0), 16);
  EXPECT_EQ(a.cell_bits(11, 0), 0);
  // Values combine bits: 17 is the left lane (1) with no-deploy (16), and 18 is the right lane (2)
  // with no-deploy.
  EXPECT_EQ(a.cell_bits(15, 3), 17);
  EXPECT_EQ(a.cell_bits(20, 8), 18);
  EXPECT_EQ(a.cell_bits(21, 4), 2);
  EXPECT_EQ(a.cell_bits(26, 9), 2);
  EXPECT_EQ(a.cell_bits(6, 31), 1);
  EXPECT_EQ(a.cell_bits(27, 32), 0);
  EXPECT_EQ(a.cell_bits(34, 28), 16);
  // Column 36 is one past the end. Direct cell access faults out of range, whereas touching_bits
  // answers 0 for a point off the arena.
  EXPECT_THROW(a.cell_bits(36, 0), Fault);
  EXPECT_THROW(a.cell_bits(0, -1), Fault);
}

TEST(ArenaDocument, DebugTextAndFingerprint) {
  const std::string text = debug::debug_string(A());
  // Searching backwards from position 0 can match only at the start, so this is a prefix test that
  // doesn't scan the long text.
  EXPECT_EQ(text.rfind("Arena { cols: 36, rows: 64, cell: 9000, width: 324000, height: 576000, "
                       "cells: [16, 16, ",
                       0),
            0u);
  EXPECT_NE(text.find("], bit_lane_left: 1, bit_lane_right: 2, bit_no_deploy: 16, bit_water: 32, "
                      "bridges: [Bridge { x_min: 45000, x_max: 81000, center_x: 63000 }, Bridge { "
                      "x_min: 243000, x_max: 279000, center_x: 261000 }], water_y_min: 270000, "
                      "water_y_max: 306000, king_blocks: [Rect { min: Vec2 { x: 135000, y: 27000 "
                      "}, max: Vec2 { x: 189000, y: 81000 } }, Rect { min: Vec2 { x: 135000, y: "
                      "495000 }, max: Vec2 { x: 189000, y: 549000 } }] }"),
            std::string::npos);
  // The fingerprint is a hash of the debug text. Renaming or reordering a printed field, or
  // changing its format, therefore changes the fingerprint even when the arena's values stay the
  // same.
  EXPECT_EQ(arena::fingerprint(A()), debug::fnv1a64(text));
  Arena other = A();
  other.cells[100] ^= 1;
  EXPECT_NE(arena::fingerprint(other), arena::fingerprint(A()));
}

// The reader has to bring both lists into a fixed order, since later code picks bridges and king
// blocks by index. Members it doesn't know are ignored.
TEST(ArenaDocument, ListOrderAndFormsDoNotMatter) {
  const std::string swapped = edited([](Value& d) {
    Value bridges =
        Value::array({d.get("bridges")->at(1)->clone(), d.get("bridges")->at(0)->clone()});
    d.insert("bridges", std::move(bridges));
    Value kings =
        Value::array({d.get("king_blocks")->at(1)->clone(), d.get("king_blocks")->at(0)->clone()});
    d.insert("king_blocks", std::move(kings));
    d.insert("unknown_member", Value::object());
  });
  EXPECT_EQ(Arena::from_json(swapped).value(), A());
  // The raw records in their array forms.
  const std::string arrays = edited([](Value& d) {
    // A record may also be an array of its fields in order. A bridge has one field, hence the
    // extra level of brackets around the pair of columns.
    d.insert("bridges",
             Value::array({Value::array({ints({27, 30})}), Value::array({ints({5, 8})})}));
    // A king block lists its rows before its columns: {55, 60} gives y from 495000 to 549000, and
    // {15, 20} gives x from 135000 to 189000.
    d.insert("king_blocks", Value::array({Value::array({ints({55, 60}), ints({15, 20})}),
                                          Value::array({ints({3, 8}), ints({15, 20})})}));
    // In array form the bits are told apart by position alone: left lane, right lane, no-deploy,
    // water.
    d.insert("bits", ints({1, 2, 16, 32}));
  });
  EXPECT_EQ(Arena::from_json(arrays).value(), A());
}

// half_grid must stay tiles times half_tiles_per_tile, here 18 * 3 = 54 and 32 * 3 = 96, and the
// grid must match it, so all three members change together.
TEST(ArenaDocument, ThreeHalfTilesPerTile) {
  const std::string text = edited([](Value& d) {
    d.insert("half_tiles_per_tile", Value(3));
    d.insert("half_grid", ints({54, 96}));
    d.insert("grid", grid_of(54, 96, 0));
  });
  const Arena a = Arena::from_json(text).value();
  EXPECT_EQ(a.cell, 6000);
  EXPECT_EQ(a.width, 324000);
  EXPECT_EQ(a.height, 576000);
  // Indices aren't rescaled with the finer grid. Half columns 5 to 8 now mean 5 * 6000 = 30000 to
  // 9 * 6000 = 54000, and water row 30 starts at 180000.
  EXPECT_EQ(a.bridges[0], (Bridge{30000, 54000, 42000}));
  EXPECT_EQ(a.water_y_min, 180000);
}

// The exact wording is part of the contract. Messages starting with "arena.json: " come from the
// reader and concern the shape of the JSON; the others come from checks on values that were read
// successfully.
TEST(ArenaDocument, RefusedDocuments) {
  struct Case {
    const char* what;
    std::function<void(Value&)> edit;
    std::string want;
  };
  const Case cases[] = {
      {"zero half tiles", [](Value& d) { d.insert("half_tiles_per_tile", Value(0)); },
       "half_tiles_per_tile 0 does not divide SUBTILE"},
      {"negative half tiles", [](Value& d) { d.insert("half_tiles_per_tile", Value(-2)); },
       "half_tiles_per_tile -2 does not divide SUBTILE"},
      {"seven half tiles", [](Value& d) { d.insert("half_tiles_per_tile", Value(7)); },
       "half_tiles_per_tile 7 does not divide SUBTILE"},
      {"tiles against half grid", [](Value& d) { d.insert("tiles", ints({18, 31})); },
       "tiles and half_grid disagree"},
      {"half grid against tiles", [](Value& d) { d.insert("half_grid", ints({37, 64})); },
       "tiles and half_grid disagree"},
      {"a row of 35", [](Value& d) { d.pointer("/grid/17")->remove_at(0); }, "grid is not 36x64"},
      {"63 rows", [](Value& d) { d.get("grid")->remove_at(63); }, "grid is not 36x64"},
      {"65 rows", [](Value& d) { d.get("grid")->push_back(d.pointer("/grid/0")->clone()); },
       "grid is not 36x64"},
      {"three bridges and bad kings",
       [](Value& d) {
         // Both lists are wrong here on purpose: the bridge count has to be the one reported,
         // which fixes the order of the two checks.
         d.get("bridges")->push_back(d.pointer("/bridges/0")->clone());
         d.get("king_blocks")->remove_at(0);
       },
       "expected 2 bridges, got 3"},
      {"one king block", [](Value& d) { d.get("king_blocks")->remove_at(1); },
       "expected 2 king blocks, got 1"},
      {"no bits", [](Value& d) { d.remove("bits"); }, "arena.json: missing field `bits`"},
      {"a bit missing", [](Value& d) { d.get("bits")->remove("WATER"); },
       "arena.json: missing field `WATER`"},
      {"cell value 256", [](Value& d) { *d.pointer("/grid/3/4") = Value(256); },
       "arena.json: invalid value: integer `256`, expected u8"},
      {"negative cell value", [](Value& d) { *d.pointer("/grid/3/4") = Value(-1); },
       "arena.json: invalid value: integer `-1`, expected u8"},
      {"float tile count", [](Value& d) { *d.pointer("/tiles/0") = Value(18.0); },
       "arena.json: invalid type: floating point `18.0`, expected i32"},
      {"a triple for a pair", [](Value& d) { d.insert("tiles", ints({18, 32, 1})); },
       "arena.json: trailing characters"},
      {"a single for a pair", [](Value& d) { d.insert("tiles", ints({18})); },
       "arena.json: invalid length 1, expected a tuple of size 2"},
      {"a string for a pair", [](Value& d) { d.insert("water_half_rows", Value("30-33")); },
       "arena.json: invalid type: string \"30-33\", expected a tuple of size 2"},
      {"i32 out of range",
       [](Value& d) { d.insert("half_tiles_per_tile", Value(std::int64_t{1} << 31)); },
       "arena.json: invalid value: integer `2147483648`, expected i32"},
      {"bridge without half_cols", [](Value& d) { d.pointer("/bridges/1")->remove("half_cols"); },
       "arena.json: missing field `half_cols`"},
      {"empty bridge array", [](Value& d) { *d.pointer("/bridges/0") = Value::array(); },
       "arena.json: invalid length 0, expected struct RawBridge with 1 element"},
      {"king as a number", [](Value& d) { *d.pointer("/king_blocks/0") = Value(4); },
       "arena.json: invalid type: integer `4`, expected struct RawKing"},
      {"grid as an object", [](Value& d) { d.insert("grid", Value::object()); },
       "arena.json: invalid type: map, expected a sequence"},
  };
  for (const Case& c : cases) {
    const Result<Arena> r = Arena::from_json(edited(c.edit));
    ASSERT_FALSE(r.ok()) << c.what;
    // Only the wording is compared for reader errors, because the position depends on how the
    // edited tree is written out. The 9 extra characters are the length of " at line ".
    if (c.want.starts_with("arena.json: ")) {
      // Reader errors carry the point in the text where they were found.
      EXPECT_EQ(r.error().substr(0, c.want.size() + 9), c.want + " at line ") << c.what;
    } else {
      EXPECT_EQ(r.error(), c.want) << c.what;
    }
  }
}

// These texts are written by hand, so line and column can be checked exactly. An empty array is
// taken as the record's array form and fails on its length, while a number fails on its type.
TEST(ArenaDocument, RefusedTexts) {
  struct Case {
    std::string text, want;
  };
  const Case cases[] = {
      {"", "arena.json: EOF while parsing a value at line 1 column 0"},
      {"[]",
       "arena.json: invalid length 0, expected struct RawArena with 8 elements at line 1 "
       "column 2"},
      {"7", "arena.json: invalid type: integer `7`, expected struct RawArena at line 1 column 1"},
      {"{\"tiles\": [1, 2]", "arena.json: EOF while parsing an object at line 1 column 16"},
      {"{}", "arena.json: missing field `half_tiles_per_tile` at line 1 column 2"},
      {"{\"half_tiles_per_tile\": 2,\n \"bits\": 5}",
       "arena.json: invalid type: integer `5`, expected struct RawBits at line 2 column 10"},
  };
  for (const Case& c : cases) EXPECT_EQ(Arena::from_json(c.text).error(), c.want) << c.text;
}

// The far edge of the bridge needs the last column plus one, and 2147483647 + 1 doesn't fit in 32
// bits. The document is well formed, so this comes out as a thrown Fault and not as an error in
// the Result.
TEST(ArenaDocument, OverflowInDerivedLengthsIsAFault) {
  const std::string text =
      edited([](Value& d) { *d.pointer("/bridges/0/half_cols") = ints({5, 2147483647}); });
  EXPECT_THROW((void)Arena::from_json(text), Fault);
}

TEST(ArenaDocument, ShippedIsBuiltOnceAndSafeToRace) {
  // Sized before the threads start, so each thread assigns to its own element and the vector never
  // reallocates under them.
  std::vector<Arena> got(8);
  std::vector<std::thread> threads;
  for (int k = 0; k < 8; ++k) threads.emplace_back([&got, k] { got[k] = Arena::shipped(); });
  for (std::thread& t : threads) t.join();
  for (const Arena& a : got) EXPECT_EQ(a, A());
  Arena copy = Arena::shipped();
  copy.cells[0] = 0;
  EXPECT_EQ(Arena::shipped().cells[0], 16);  // callers get copies
}

// ---- queries on the shipped arena ----

constexpr std::int32_t W = 324000, H = 576000;

// A point on a grid line touches the cells on both sides, and their bits are combined with OR. At
// (45000, 270000) that is columns 4 and 5 in rows 29 and 30: 0 | 1 | 32 | 1 = 33. The far edges of
// the arena count as inside, so (324000, 576000) still finds the last cell.
TEST(ArenaQueries, TouchingBits) {
  struct Case {
    Vec2 p;
    std::uint8_t want;
  };
  const Case cases[] = {
      {{9000, 4500}, 16},      // cells (0, 0) and (1, 0)
      {{9000, 9000}, 16},      // four cells
      {{324000, 576000}, 16},  // only (35, 63)
      {{-1, 0}, 0},
      {{0, -1}, 0},
      {{324001, 0}, 0},
      {{0, 576001}, 0},
      {{100000, 4500}, 0},         // (11, 0): the open back row
      {{99000, 4500}, 16},         // on the line between (10, 0) and (11, 0)
      {{45000, 270000}, 33},       // (4..5, 29..30): 0 | 1 | 32 | 1
      {{150000, 283500}, 32},      // river
      {{54000, 283500}, 1},        // bridge
      {{162000, 54000}, 18 | 17},  // inside the Blue king block
  };
  for (const Case& c : cases) EXPECT_EQ(A().touching_bits(c.p), c.want) << c.p.x << "," << c.p.y;
  EXPECT_TRUE(A().is_passable_ground({54000, 283500}));
  EXPECT_FALSE(A().is_passable_ground({150000, 283500}));
  // Zero bits mean either open ground or a point off the arena, so passability has to check the
  // bounds as well.
  EXPECT_FALSE(A().is_passable_ground({-1, 100000}));
  EXPECT_TRUE(A().is_passable_ground({0, 0}));
  EXPECT_FALSE(A().is_passable_ground({45000, 270000}));  // a corner touching water
}

// Red's frame is a half turn: x becomes W - x and y becomes H - y, so applying it twice returns
// the original point.
TEST(ArenaQueries, FromFrame) {
  EXPECT_EQ(A().from_frame(false, {10, 20}), (Vec2{10, 20}));
  EXPECT_EQ(A().from_frame(true, {10, 20}), (Vec2{W - 10, H - 20}));
  EXPECT_EQ(A().from_frame(true, A().from_frame(true, {7, 9})), (Vec2{7, 9}));
  // W minus the smallest 32-bit value overflows, and that must fault instead of wrapping.
  EXPECT_THROW(A().from_frame(true, {std::numeric_limits<std::int32_t>::min(), 0}), Fault);
}

// 255 means the spot is allowed and 3 means territory refuses it. Red is judged in its own frame,
// so y = 306000 turns into 576000 - 306000 = 270000, the same line that stops Blue. Points count
// as touching the line they stand on, which is why one subtile decides these cases.
TEST(ArenaQueries, TerritoryZone) {
  const std::vector<Rect> rects{{{100000, 400000}, {130000, 430000}}};
  struct Case {
    const char* what;
    Vec2 p;
    bool red;
    PlacementKind kind;
    std::uint8_t want;
  };
  using K = PlacementKind;
  const Case cases[] = {
      {"Blue, row 29", {150000, 269999}, false, K::Building, 255},
      {"Blue, on the line to row 30", {150000, 270000}, false, K::Building, 3},
      {"Blue, enemy half", {150000, 400000}, false, K::Building, 3},
      {"Red, on the line of own rows 30 and 29", {150000, 306000}, true, K::Building, 3},
      {"Red, own row 29", {150000, 306001}, true, K::Building, 255},
      {"Blue troops beyond the river", {150000, 350000}, false, K::TroopTerritory, 255},
      {"Blue troops in the river", {150000, 288000}, false, K::TroopTerritory, 3},
      {"Blue troops on the last river line", {150000, 306000}, false, K::TroopTerritory, 3},
      {"Blue troops just past it", {150000, 306001}, false, K::TroopTerritory, 255},
      {"inside an enemy rectangle", {110000, 410000}, false, K::TroopTerritory, 3},
      {"on its edge", {130000, 430000}, false, K::TroopTerritory, 3},
      {"just outside it", {130001, 430000}, false, K::TroopTerritory, 255},
      {"the rectangle is not read for Building", {110000, 200000}, false, K::Building, 255},
      {"anywhere in the river", {150000, 288000}, false, K::Anywhere, 255},
      {"anywhere but water, territory not judged",
       {150000, 500000},
       false,
       K::AnywhereButWater,
       255},
  };
  for (const Case& c : cases)
    EXPECT_EQ(A().territory_zone(c.p, c.red, c.kind, rects), c.want) << c.what;
  // A rectangle refuses troops even on the player's own half, where they would otherwise be
  // allowed; Building still ignores it.
  const std::vector<Rect> own_half{{{100000, 190000}, {130000, 210000}}};
  EXPECT_EQ(A().territory_zone({110000, 200000}, false, K::Building, own_half), 255);
  EXPECT_EQ(A().territory_zone({110000, 200000}, false, K::TroopTerritory, own_half), 3);
}

// Codes other than 255 name the reason for refusal: 0 off the arena, 1 water, 2 no-deploy, 3
// territory. Leaving the arena is refused even for Anywhere. Unlike a point, a box doesn't touch
// the cells that begin at its far edge: a top at 270000 stays clear of river row 30, and 270001
// enters it.
TEST(ArenaQueries, BoxZone) {
  using K = PlacementKind;
  struct Case {
    const char* what;
    Rect box;
    bool red;
    K kind;
    std::uint8_t want;
  };
  // Spans rows 28 to 31, so for Building it is both in the water and past the territory line. The
  // answer 1 shows that water is reported first.
  const Rect water_box{{150000, 260000}, {170000, 280000}};
  const Case cases[] = {
      {"back corner no-deploy", {{0, 0}, {18000, 18000}}, false, K::Building, 2},
      {"back corner, anywhere but water",
       {{0, 0}, {18000, 18000}},
       false,
       K::AnywhereButWater,
       255},
      {"off the arena", {{306000, 0}, {324001, 18000}}, false, K::Anywhere, 0},
      {"negative min", {{-1, 100000}, {17999, 118000}}, false, K::Anywhere, 0},
      {"touching water, Building", water_box, false, K::Building, 1},
      {"touching water, troops", water_box, false, K::TroopTerritory, 1},
      {"touching water, anywhere but water", water_box, false, K::AnywhereButWater, 1},
      {"touching water, anywhere", water_box, false, K::Anywhere, 255},
      {"Blue, short of the river", {{150000, 250000}, {170000, 270000}}, false, K::Building, 255},
      {"Blue, one past", {{150000, 250000}, {170000, 270001}}, false, K::Building, 1},
      {"Red, short of the river", {{150000, 306000}, {170000, 320000}}, true, K::Building, 255},
      {"Red, one into it", {{150000, 305999}, {170000, 320000}}, true, K::Building, 1},
      {"on the bridge, Building", {{45000, 279000}, {63000, 297000}}, false, K::Building, 3},
      {"on the bridge, troops", {{45000, 279000}, {63000, 297000}}, false, K::TroopTerritory, 3},
      {"enemy half, Building", {{150000, 400000}, {168000, 418000}}, false, K::Building, 3},
      {"enemy half, troops", {{150000, 400000}, {168000, 418000}}, false, K::TroopTerritory, 255},
      {"Red on Blue's half, Building", {{150000, 150000}, {168000, 168000}}, true, K::Building, 3},
  };
  for (const Case& c : cases) EXPECT_EQ(A().box_zone(c.box, c.red, c.kind), c.want) << c.what;
}

// Parity of the size picks the snapping: 27001 goes to 27000 for size 3 but to 18000 for size 2.
// Sizes 0 and -1 behave like 2 here.
TEST(ArenaQueries, SnapPlacement) {
  EXPECT_EQ(A().snap_placement(false, {27001, 9000}, 2), (Vec2{18000, 0}));
  EXPECT_EQ(A().snap_placement(false, {27001, 9000}, 3), (Vec2{27000, 9000}));
  EXPECT_EQ(A().snap_placement(false, {27001, 9000}, 0), (Vec2{18000, 0}));
  EXPECT_EQ(A().snap_placement(false, {27001, 9000}, -1), (Vec2{18000, 0}));
  // Rounding goes towards minus infinity: -1 becomes -9000, not 0 or 9000.
  EXPECT_EQ(A().snap_placement(false, {-1, 17999}, 1), (Vec2{-9000, 9000}));
  // Red's point is snapped in its own frame and turned back: W - 27001 reads as 27001, snaps to
  // 18000 and returns as W - 18000. Snapping directly in board coordinates would round the other
  // way.
  EXPECT_EQ(A().snap_placement(true, {W - 27001, H - 9000}, 2), (Vec2{W - 18000, H}));
  EXPECT_EQ(A().snap_placement(true, {W - 27001, H - 9000}, 3), (Vec2{W - 27000, H - 9000}));
}

TEST(ArenaQueries, BuildingShapes) {
  using F = FootprintModel;
  const Vec2 c{100000, 100000};
  EXPECT_EQ(A().building_shape(F::CollisionRadiusCircle, c, 6000, std::nullopt),
            Shape::circle(6000, c));
  EXPECT_EQ(A().building_shape(F::TileSizeOverrideBox, c, 6000, std::nullopt),
            Shape::box({94000, 94000}, {106000, 106000}));
  EXPECT_EQ(A().building_shape(F::StaticBitmap, c, 1, std::nullopt),
            Shape::box({91000, 91000}, {109000, 109000}));
  // The bitmap box grows in whole cells, rounding the radius up: 1 and 9000 both give one cell
  // each way, 9001 gives two, or 18000.
  EXPECT_EQ(A().building_shape(F::StaticBitmap, c, 9000, std::nullopt),
            Shape::box({91000, 91000}, {109000, 109000}));
  EXPECT_EQ(A().building_shape(F::StaticBitmap, c, 9001, std::nullopt),
            Shape::box({82000, 82000}, {118000, 118000}));
  // Given a king's team, the bitmap model returns that side's king block and uses neither the
  // centre nor the radius. The circle model below ignores the team.
  EXPECT_EQ(A().building_shape(F::StaticBitmap, c, 9001, Team::Red),
            Shape::box({135000, 495000}, {189000, 549000}));
  EXPECT_EQ(A().building_shape(F::CollisionRadiusCircle, c, 9001, Team::Red),
            Shape::circle(9001, c));
}

TEST(ArenaQueries, TowerPositionsAndCellCentres) {
  // The king stands at the centre of its block: (135000 + 189000) / 2 = 162000 and (27000 + 81000)
  // / 2 = 54000.
  EXPECT_EQ(A().king_tower_pos(Team::Blue), (Vec2{162000, 54000}));
  EXPECT_EQ(A().king_tower_pos(Team::Red), (Vec2{162000, 522000}));
  // The argument is a bridge index, and the tower takes its x from that bridge's centre. There are
  // two bridges, so 2 faults.
  EXPECT_EQ(A().princess_tower_pos(1), (Vec2{261000, 459000}));
  EXPECT_EQ(A().princess_tower_pos(0), (Vec2{63000, 459000}));
  EXPECT_THROW(A().princess_tower_pos(2), Fault);
  EXPECT_EQ(A().half_to_subtile_center(0, 0), (Vec2{4500, 4500}));
  EXPECT_EQ(A().half_to_subtile_center(35, 63), (Vec2{319500, 571500}));
  // This is plain arithmetic without a range check, -1 * 9000 + 4500 = -4500, so callers can't
  // rely on it to catch a bad index.
  EXPECT_EQ(A().half_to_subtile_center(-1, 2), (Vec2{-4500, 22500}));
}

// A wet point moves by odd multiples of 4500 on both axes in these cases, so x shifts as well even
// when only y needs to. From y = 283500 a step of 13500 ends on 270000, which still touches river
// row 30, so the search goes on to 22500 and returns 261000.
TEST(ArenaQueries, NearestLandGrid) {
  struct Case {
    Vec2 p;
    std::optional<Vec2> want;
  };
  const Case cases[] = {
      {{150000, 100000}, Vec2{150000, 100000}},  // dry: itself
      {{54000, 283500}, Vec2{54000, 283500}},    // bridge
      // Mid-river: 1250 native units down or up tie; the smaller x offset, then the smaller y
      // offset wins.
      {{150000, 288000}, Vec2{145500, 265500}},
      {{150000, 283500}, Vec2{145500, 261000}},
      {{82000, 283500}, Vec2{77500, 279000}},  // the bridge next door
      {{-100000, 283500}, std::nullopt},       // every column off the arena
  };
  for (const Case& c : cases)
    EXPECT_EQ(A().nearest_land_grid(c.p), c.want) << c.p.x << "," << c.p.y;
}

// Results stop one subtile past the blocking line, because a point on the line still touches
// water. From y = 283500 that is 13501 down against 22501 up, so both teams go down. At 288000
// both ways cost 18001 and the team breaks the tie. The point off both edges finds nothing, while
// the one off a single edge is brought back to x = 1.
TEST(ArenaQueries, NearestPassableGround) {
  struct Case {
    const char* what;
    Vec2 p;
    bool red;
    std::optional<Vec2> want;
  };
  const Case cases[] = {
      {"dry", {150000, 100000}, false, Vec2{150000, 100000}},
      {"mid cell, down is nearer", {150000, 283500}, false, Vec2{150000, 269999}},
      {"mid cell, down is nearer for Red too", {150000, 283500}, true, Vec2{150000, 269999}},
      {"mid band tie, Blue goes down", {150000, 288000}, false, Vec2{150000, 269999}},
      {"mid band tie, Red goes up", {150000, 288000}, true, Vec2{150000, 306001}},
      {"beside a bridge, left is nearest", {82000, 283500}, false, Vec2{80999, 283500}},
      {"beside a bridge for Red", {82000, 283500}, true, Vec2{80999, 283500}},
      {"off the left edge", {-5, 100000}, false, Vec2{1, 100000}},
      {"off both edges", {-5, -5}, false, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(A().nearest_passable_ground(c.p, c.red), c.want) << c.what;

  // A board of water has no dry ground at all.
  const std::string wet = edited([](Value& d) { d.insert("grid", grid_of(36, 64, 32)); });
  const Arena flooded = Arena::from_json(wet).value();
  // Callers of either search must handle an empty result, even for a point well inside the arena.
  EXPECT_EQ(flooded.nearest_passable_ground({150000, 288000}, false), std::nullopt);
  EXPECT_EQ(flooded.nearest_land_grid({150000, 288000}), std::nullopt);
}

TEST(ArenaQueries, TowerPositions) {
  // Indexed by team, Blue first, then by slot: king, left princess tower, right princess tower.
  const auto t = arena::tower_positions(A());
  EXPECT_EQ(t[0][0], (Vec2{162000, 54000}));
  EXPECT_EQ(t[0][1], (Vec2{63000, 117000}));
  EXPECT_EQ(t[0][2], (Vec2{261000, 117000}));
  EXPECT_EQ(t[1][0], (Vec2{162000, 522000}));
  // Red's left is its own left seen from its king: the second bridge.
  EXPECT_EQ(t[1][1], (Vec2{261000, 459000}));
  EXPECT_EQ(t[1][2], (Vec2{63000, 459000}));
  EXPECT_EQ(arena::princess_bridge(Team::Blue, 1), 0u);
  // Red faces the other way, so its left slot maps to bridge 1, where Blue's left slot maps to
  // bridge 0.
  EXPECT_EQ(arena::princess_bridge(Team::Red, 1), 1u);
}

// The result is indexed row first. Only water blocks: no-deploy cells such as the back corners
// stay 1, so this grid must not be used to judge placement.
TEST(ArenaQueries, PassableHalfCells) {
  const auto cells = arena::passable_half_cells(A());
  ASSERT_EQ(cells.size(), 64u);
  int blocked = 0;
  for (std::size_t r = 0; r < 64; ++r) {
    ASSERT_EQ(cells[r].size(), 36u);
    for (std::size_t c = 0; c < 36; ++c) {
      const bool bridge = (c >= 5 && c <= 8) || (c >= 27 && c <= 30);
      EXPECT_EQ(cells[r][c], (r >= 30 && r <= 33 && !bridge) ? 0 : 1) << c << "," << r;
      blocked += cells[r][c] == 0;
    }
  }
  EXPECT_EQ(blocked, 112);
}

// ---- JSON forms of the models ----

std::string render_error(json::Reader& r) { return json::render(r.error(), r.text()); }

// A variant may be written as a bare string or as an object with that one key and a null value.
// Names match exactly, including case, and an object with no key or with two is refused.
TEST(ArenaModels, ReadFromTrees) {
  using F = FootprintModel;
  struct Case {
    const char* json;
    std::optional<F> want;
    std::string error;
  };
  const Case cases[] = {
      {R"("CollisionRadiusCircle")", F::CollisionRadiusCircle, ""},
      {R"("TileSizeOverrideBox")", F::TileSizeOverrideBox, ""},
      {R"({"StaticBitmap": null})", F::StaticBitmap, ""},
      {R"("static_bitmap")", std::nullopt,
       "unknown variant `static_bitmap`, expected one of `CollisionRadiusCircle`, "
       "`TileSizeOverrideBox`, `StaticBitmap`"},
      {R"({})", std::nullopt, "invalid value: map, expected map with a single key"},
      {R"({"StaticBitmap": null, "TileSizeOverrideBox": null})", std::nullopt,
       "invalid value: map, expected map with a single key"},
      {"0", std::nullopt, "invalid type: integer `0`, expected string or map"},
      {"null", std::nullopt, "invalid type: null, expected string or map"},
      {"[]", std::nullopt, "invalid type: sequence, expected string or map"},
      {R"({"StaticBitmap": false})", std::nullopt, "invalid type: boolean `false`, expected unit"},
  };
  for (const Case& c : cases) {
    const Result<F> r = arena::read_footprint_model_tree(json::parse(c.json).value());
    if (c.want) {
      ASSERT_TRUE(r.ok()) << c.json << ": " << r.error();
      EXPECT_EQ(r.value(), *c.want) << c.json;
    } else {
      ASSERT_FALSE(r.ok()) << c.json;
      EXPECT_EQ(r.error(), c.error) << c.json;
    }
  }
  EXPECT_EQ(arena::read_territory_model_tree(Value("EnemyTowerNoDeployRects")).value(),
            TerritoryModel::EnemyTowerNoDeployRects);
  // An enum with a single variant names it directly, without the "one of" used for longer lists.
  EXPECT_EQ(arena::read_territory_model_tree(Value("enemy_tower_no_deploy_rects")).error(),
            "unknown variant `enemy_tower_no_deploy_rects`, expected `EnemyTowerNoDeployRects`");
}

// The text reader works on a stream and leaves the rest for its caller, so what follows the value
// isn't an error here.
TEST(ArenaModels, ReadFromText) {
  {
    json::Reader r(R"( "TileSizeOverrideBox", 1)");
    FootprintModel f{};
    ASSERT_TRUE(arena::read_footprint_model_text(r, f));
    EXPECT_EQ(f, FootprintModel::TileSizeOverrideBox);
    EXPECT_EQ(r.peek(), ',');  // the string form stops after its closing quote
  }
  {
    json::Reader r(R"({ "StaticBitmap" : null } )");
    FootprintModel f{};
    ASSERT_TRUE(arena::read_footprint_model_text(r, f));
    EXPECT_EQ(f, FootprintModel::StaticBitmap);
  }
  struct Case {
    const char* text;
    std::string error;
  };
  // Text errors add a position and can differ in wording from the tree reader: a bare number is
  // "expected value" here but an invalid type there.
  const Case bad[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"3", "expected value at line 1 column 1"},
      {R"({"StaticBitmap": 0})", "invalid type: integer `0`, expected unit at line 1 column 18"},
      {R"("Static")",
       "unknown variant `Static`, expected one of `CollisionRadiusCircle`, `TileSizeOverrideBox`, "
       "`StaticBitmap` at line 1 column 8"},
  };
  for (const Case& c : bad) {
    json::Reader r(c.text);
    FootprintModel f{};
    ASSERT_FALSE(arena::read_footprint_model_text(r, f)) << c.text;
    EXPECT_EQ(render_error(r), c.error) << c.text;
  }
  json::Reader r(R"("EnemyTowerNoDeployRects")");
  TerritoryModel t{};
  ASSERT_TRUE(arena::read_territory_model_text(r, t));
  EXPECT_EQ(t, TerritoryModel::EnemyTowerNoDeployRects);
}

TEST(ArenaModels, ArrayElements) {
  json::Reader r(R"(["StaticBitmap", {"CollisionRadiusCircle": null}])");
  ASSERT_EQ(r.peek(), '[');
  // The caller consumes the opening bracket itself; the element reader starts right after it.
  r.bump();
  // Tells the reader whether a comma must come before the next element. It is passed by reference
  // and must be kept from one call to the next, with a fresh one for each array.
  bool first = true;
  std::optional<FootprintModel> got;
  ASSERT_TRUE(arena::next_footprint_model_text(r, first, got));
  EXPECT_EQ(got, FootprintModel::StaticBitmap);
  ASSERT_TRUE(arena::next_footprint_model_text(r, first, got));
  EXPECT_EQ(got, FootprintModel::CollisionRadiusCircle);
  // The end of the array is a success with an empty value, and the closing bracket is left for the
  // caller. Check the return value for errors and the optional for the end.
  ASSERT_TRUE(arena::next_footprint_model_text(r, first, got));
  EXPECT_EQ(got, std::nullopt);
  EXPECT_EQ(r.peek(), ']');

  json::Reader trailing(R"(["StaticBitmap",])");
  trailing.bump();
  bool f2 = true;
  ASSERT_TRUE(arena::next_footprint_model_text(trailing, f2, got));
  // After a comma an element must follow, so the bracket at column 17 is reported instead of being
  // taken as the end.
  ASSERT_FALSE(arena::next_footprint_model_text(trailing, f2, got));
  EXPECT_EQ(render_error(trailing), "trailing comma at line 1 column 17");

  std::vector<Value> items;
  items.emplace_back("TileSizeOverrideBox");
  items.emplace_back(5);
  // The tree version advances by shrinking this span from the front, so the span itself is the
  // cursor.
  std::span<Value> rest(items);
  EXPECT_EQ(arena::next_footprint_model_tree(rest).value(), FootprintModel::TileSizeOverrideBox);
  EXPECT_EQ(rest.size(), 1u);
  EXPECT_EQ(arena::next_footprint_model_tree(rest).error(),
            "invalid type: integer `5`, expected string or map");
  // The bad element was consumed although reading it failed; calling again moves on and doesn't
  // repeat the error.
  EXPECT_TRUE(rest.empty());
  EXPECT_EQ(arena::next_footprint_model_tree(rest).value(), std::nullopt);
  EXPECT_EQ(arena::next_territory_model_tree(rest).value(), std::nullopt);
}

TEST(ArenaModels, Writers) {
  json::Out o;
  // Writes just the key and value, without braces, so the caller supplies the enclosing object.
  arena::write_footprint_model_member(o, FootprintModel::StaticBitmap);
  EXPECT_EQ(o.buf, R"("footprint_model":"StaticBitmap")");
  EXPECT_EQ(arena::footprint_model_to_tree(FootprintModel::TileSizeOverrideBox),
            Value("TileSizeOverrideBox"));
  Value obj = Value::object();
  obj.insert("territory_model", Value(1));
  // An existing member of the same name is replaced, not duplicated.
  arena::put_territory_model_member(obj, TerritoryModel::EnemyTowerNoDeployRects);
  EXPECT_EQ(json::write(obj), R"({"territory_model":"EnemyTowerNoDeployRects"})");
  // Whatever the writer produces has to be accepted by the reader, so a new variant needs adding
  // to both and to this list.
  for (FootprintModel f : {FootprintModel::CollisionRadiusCircle,
                           FootprintModel::TileSizeOverrideBox, FootprintModel::StaticBitmap})
    EXPECT_EQ(arena::read_footprint_model_tree(arena::footprint_model_to_tree(f)).value(), f);
  EXPECT_EQ(debug::debug_string(FootprintModel::StaticBitmap), "StaticBitmap");
}

}  // namespace

}  // namespace arena_test
