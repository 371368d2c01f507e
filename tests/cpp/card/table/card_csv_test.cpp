/*
 * Pins down the CSV layer and the rarity rows built on it: how one line splits into cells, how a
 * whole text becomes a header and rows, how a signed 32-bit integer is read, and how rows with and
 * without a name join into ladders. The last two tests hold the shipped rarities to exact values
 * and check a second way in, which takes members that are already typed. Refusals are compared as
 * whole strings, so a reworded message fails here just as a wrong value does.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "card/rarity.hpp"
#include "card/table/csv.hpp"

namespace card_csv_test {

namespace {

using skirmosim::card::CsvTable;
using skirmosim::card::parse_orvane_csv;
using skirmosim::card::parse_rarities;
using skirmosim::card::RarityRow;
using skirmosim::card::split_csv_line;
using Cells = std::vector<std::string>;

// A quote switches quoting on or off even in the middle of a cell, so the comma in x"y,z"w does
// not split. An unclosed quote runs to the end of the line without an error, a backslash escapes
// nothing, and an empty line still gives one empty cell.
TEST(CsvLine, SplitsByTheDialect) {
  struct Case {
    std::string line;
    Cells cells;
  };
  // In the case of four quotes, the first opens the cell, the middle two stand for one literal
  // quote and the last closes it.
  const Case cases[] = {
      {R"("a",b,"c,d","say ""hi""",)", {"a", "b", "c,d", R"(say "hi")", ""}},
      {R"(x"y,z"w)", {"xy,zw"}},
      {"a,", {"a", ""}},
      {"", {""}},
      {R"(a,"open, never closed)", {"a", "open, never closed"}},
      {R"("ends on quote")", {"ends on quote"}},
      {R"("""")", {R"(")"}},
      {" padded , kept ", {" padded ", " kept "}},
      {"caf\xC3\xA9,\xE2\x82\xAC", {"caf\xC3\xA9", "\xE2\x82\xAC"}},
      {R"(a\,b)", {R"(a\)", "b"}},
  };
  for (const auto& c : cases) EXPECT_EQ(split_csv_line(c.line), c.cells) << c.line;
}

TEST(CsvText, LinesBlanksAndByteOrderMarks) {
  const std::string clean = "Name,N\nString,int\nA,1\nB,2\n";
  const CsvTable want = parse_orvane_csv(clean);
  ASSERT_EQ(want.header, (Cells{"Name", "N"}));
  // The second kept line, the column types, shows up in neither the header nor the rows.
  ASSERT_EQ(want.rows, (std::vector<Cells>{{"A", "1"}, {"B", "2"}}));

  // Blank lines have to go before the header and the type line are picked by position. In the
  // third text a blank line stands between the two; if it counted as the type line, "String,int"
  // would turn up as a data row.
  const std::string variants[] = {
      "\xEF\xBB\xBF\xEF\xBB\xBFName,N\r\nString,int\r\n\r\nA,1\r\n  \t \r\nB,2",
      "\n \t\nName,N\nString,int\nA,1\n\xEF\xBB\xBF\nB,2\n\n",
      "Name,N\n\xE2\x80\x83\xC2\xA0\nString,int\nA,1\nB,2",  // a line of Unicode spaces is blank
  };
  for (const auto& text : variants) {
    const CsvTable got = parse_orvane_csv(text);
    EXPECT_EQ(got.header, want.header) << text;
    EXPECT_EQ(got.rows, want.rows) << text;
  }

  // Kept lines are not trimmed; a lone carriage return at the very end stays in the cell.
  const CsvTable spaced = parse_orvane_csv("h\nt\n  x , y  \nlast\r");
  EXPECT_EQ(spaced.rows, (std::vector<Cells>{{"  x ", " y  "}, {"last\r"}}));

  // The result has no error state, so a text that is too short shows up as an empty header or
  // empty rows.
  EXPECT_TRUE(parse_orvane_csv("").header.empty());
  EXPECT_TRUE(parse_orvane_csv(" \n\t\n").rows.empty());
  EXPECT_TRUE(parse_orvane_csv("only,header").rows.empty());
}

TEST(Decimal, ReadsSignedThirtyTwoBitIntegers) {
  struct Case {
    std::string text;
    std::string error;  // empty: value
    std::int32_t value;
  };
  // Digits are read from the left and overflow ends the read: 99999999999x is too large before its
  // x is reached. The least value is written as a subtraction because 2147483648 does not fit a
  // 32-bit int.
  const Case cases[] = {
      {"0", "", 0},
      {"+12", "", 12},
      {"-3", "", -3},
      {"2147483647", "", 2147483647},
      {"-2147483648", "", -2147483647 - 1},
      {"", "cannot parse integer from empty string", 0},
      {"+", "invalid digit found in string", 0},
      {"-", "invalid digit found in string", 0},
      {"12.5", "invalid digit found in string", 0},
      {" 1", "invalid digit found in string", 0},
      {"2147483648", "number too large to fit in target type", 0},
      {"-2147483649", "number too small to fit in target type", 0},
      {"99999999999x", "number too large to fit in target type", 0},
  };
  for (const auto& c : cases) {
    auto r = skirmosim::card::parse_decimal_i32(c.text);
    if (c.error.empty()) {
      ASSERT_TRUE(r.ok()) << c.text;
      EXPECT_EQ(*r, c.value) << c.text;
    } else {
      ASSERT_FALSE(r.ok()) << c.text;
      EXPECT_EQ(r.error(), c.error) << c.text;
    }
  }
}

// A row with a name starts a rarity, and a row without one adds its multiplier to the latest.
// Common takes 110 from its own row and 121 from the next, while the blank multiplier after that
// adds nothing, so two entries stand beside a level count of 3. Columns are found by header name,
// which lets Extra come first.
TEST(Rarities, ParsesLaddersAcrossContinuationRows) {
  auto r = parse_rarities(
      "Extra,Name,LevelCount,RelativeLevel,PowerLevelMultiplier\n"
      "x,String,int,int,int\n"
      "1, Common ,3, 0 ,110\n"
      "2,,,,121\n"
      "3,,,, \n"
      "4,Rare,2,+2,\n"
      ",,,,110\n");
  ASSERT_TRUE(r.ok()) << r.error();
  ASSERT_EQ(r->size(), 2u);
  EXPECT_EQ((*r)[0].name, "Common");
  EXPECT_EQ((*r)[0].ladder, (std::vector<std::int32_t>{110, 121}));
  EXPECT_EQ((*r)[0].level_count, 3);
  EXPECT_EQ((*r)[1].name, "Rare");
  EXPECT_EQ((*r)[1].relative_level, 2);
  EXPECT_EQ((*r)[1].ladder, (std::vector<std::int32_t>{110}));

  auto empty = parse_rarities("Name,LevelCount,RelativeLevel,PowerLevelMultiplier\nString\n");
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->empty());
}

TEST(Rarities, Refusals) {
  const std::string head = "Name,LevelCount,RelativeLevel,PowerLevelMultiplier\nString\n";
  struct Case {
    std::string text;
    std::string error;
  };
  // A short row reads as if its absent cells were empty, so "Common" alone fails on its level
  // count. Where Name and PowerLevelMultiplier are both absent, Name is the one reported.
  const Case cases[] = {
      {"Name,LevelCount,RelativeLevel\nt\n", "rarities.csv: no column PowerLevelMultiplier"},
      {"LevelCount,RelativeLevel\nt\n", "rarities.csv: no column Name"},
      {"name,LevelCount,RelativeLevel,PowerLevelMultiplier\nt\n", "rarities.csv: no column Name"},
      {head + ",,,110\nCommon,3,0,\n", "rarities.csv: multiplier before any rarity"},
      {head + "Common,,0,110\n", "rarities.csv Common: cannot parse integer from empty string"},
      {head + "Common\n", "rarities.csv Common: cannot parse integer from empty string"},
      {head + "Common,3,x,110\n", "rarities.csv Common: invalid digit found in string"},
      {head + "Common,3000000000,0,110\n",
       "rarities.csv Common: number too large to fit in target type"},
      {head + "Common,3,0,1.5\n", "rarities.csv multiplier: invalid digit found in string"},
  };
  for (const auto& c : cases) {
    auto r = parse_rarities(c.text);
    ASSERT_FALSE(r.ok()) << c.text;
    EXPECT_EQ(r.error(), c.error) << c.text;
  }
}

TEST(Rarities, ShippedTable) {
  const auto& rows = skirmosim::card::shipped_rarities();
  // Equal addresses mean that repeated calls hand out the same table, not a fresh copy.
  EXPECT_EQ(&rows, &skirmosim::card::shipped_rarities());
  // Each step is the one before times 1.1 with the fraction dropped: 121 gives 133.1, so 133.
  // Legendary ends on 157 where this sequence has 160, so its ladder is spelled out below.
  const std::vector<std::int32_t> seq = {110, 121, 133, 146, 160, 176, 193,
                                         212, 233, 256, 281, 309, 339};
  // `n` may be at most 13, the length of `seq`.
  auto prefix = [&](std::size_t n) {
    return std::vector<std::int32_t>(seq.begin(), seq.begin() + n);
  };
  struct Want {
    std::string name;
    std::int32_t level_count, relative_level;
    std::vector<std::int32_t> ladder;
  };
  const Want want[] = {
      {"Common", 13, 0, prefix(13)}, {"Rare", 11, 2, prefix(11)},
      {"Epic", 8, 5, prefix(8)},     {"Legendary", 5, 8, {110, 121, 133, 146, 157}},
      {"Hero", 13, 0, prefix(13)},
  };
  // Stops the test on a size mismatch, as the loop indexes `want` by the positions in `rows`.
  ASSERT_EQ(rows.size(), std::size(want));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].name, want[i].name);
    EXPECT_EQ(rows[i].level_count, want[i].level_count) << want[i].name;
    EXPECT_EQ(rows[i].relative_level, want[i].relative_level) << want[i].name;
    EXPECT_EQ(rows[i].ladder, want[i].ladder) << want[i].name;
  }
}

TEST(Rarities, CardTableEntries) {
  using skirmosim::card::rarity_row_of;
  using V = std::vector<std::int32_t>;
  struct Case {
    std::optional<std::int32_t> count, relative;
    std::optional<V> ladder;
    std::string error;
  };
  // A level count of 0 and a relative level of -1 get the same message as absent ones. The ladder
  // must open with 100 and have at least as many entries as there are levels.
  const Case cases[] = {
      {3, 0, std::nullopt, "rarities.Rare: no multiplier_percent_by_level"},
      {std::nullopt, 0, V{100}, "rarities.Rare: no level_count"},
      {0, 0, V{100}, "rarities.Rare: no level_count"},
      {2, 0, V{110, 121},
       "rarities.Rare: ladder [110, 121] does not start at 100 and cover 2 levels"},
      {3, 0, V{100, 110},
       "rarities.Rare: ladder [100, 110] does not start at 100 and cover 3 levels"},
      {1, 0, V{}, "rarities.Rare: ladder [] does not start at 100 and cover 1 levels"},
      {2, std::nullopt, V{100, 110}, "rarities.Rare: no relative_level"},
      {2, -1, V{100, 110}, "rarities.Rare: no relative_level"},
  };
  for (const auto& c : cases) {
    auto r = rarity_row_of("Rare", c.count, c.relative, c.ladder);
    ASSERT_FALSE(r.ok()) << c.error;
    EXPECT_EQ(r.error(), c.error);
  }
  // The leading 100 is checked and then dropped. Three entries for two levels are accepted, and
  // both that follow the 100 are kept.
  auto ok = rarity_row_of("Rare", 2, 0, V{100, 110, 121});
  ASSERT_TRUE(ok.ok()) << ok.error();
  EXPECT_EQ(ok->name, "Rare");
  EXPECT_EQ(ok->ladder, (V{110, 121}));
  EXPECT_EQ(ok->level_count, 2);
  EXPECT_EQ(ok->relative_level, 0);
}

}  // namespace

}  // namespace card_csv_test
