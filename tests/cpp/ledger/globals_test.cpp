/*
 * Checks the lookup of numbers and flags in the globals table, which is CSV text with a header
 * row, a row of column types and then one row per global. globals_number and globals_bool read the
 * shipped table, while globals_number_in and globals_bool_in take the CSV text as an argument, so
 * that odd cells and headers can be tried. A lookup gives either a value or an error text. The two
 * kinds differ on an empty cell, which is a refusal for a number and false for a flag.
 */
#include "ledger/globals.hpp"

#include <gtest/gtest.h>

#include <string>

namespace globals_test {

namespace {

using namespace skirmosim::state;

// Every global the engine takes from the shipped table.
TEST(GlobalsShipped, NamedRowsHoldTheirValues) {
  // These values are pinned, so a change to one of these rows in the shipped table must be made
  // here as well.
  const struct {
    const char* name;
    int value;
  } rows[] = {
      {"MANA_SPEED_UP_WHEN_REMAINING_SECONDS", 60},
      {"HITPOINT_INCREASE_PERCENT_PER_KING_LEVEL", 7},
      {"HITPOINT_INCREASE_PERCENT_PER_TOWER_LEVEL", 8},
      {"HITPOINT_INCREASE_PERCENT_PER_TOWER_LEVEL_AFTER_TOURNAMENTCAP", 10},
      {"DAMAGE_INCREASE_PERCENT_PER_TOWER_LEVEL", 8},
      {"DAMAGE_INCREASE_PERCENT_PER_TOWER_LEVEL_AFTER_TOURNAMENTCAP", 10},
      {"HITPOINT_INCREASE_PERCENT_PER_KING_LEVEL_AFTER_TOURNAMENTCAP", 10},
      {"HITPOINT_INCREASE_PERCENT_PER_TOWER_LEVEL_AT_TOURNAMENTCAP", 10},
      {"HITPOINT_INCREASE_PERCENT_PER_KING_LEVEL_AT_TOURNAMENTCAP", 10},
      {"DAMAGE_INCREASE_PERCENT_PER_KING_LEVEL_AFTER_TOURNAMENTCAP", 10},
      {"DAMAGE_INCREASE_PERCENT_PER_TOWER_LEVEL_AT_TOURNAMENTCAP", 10},
      {"DAMAGE_INCREASE_PERCENT_PER_KING_LEVEL_AT_TOURNAMENTCAP", 10},
      {"DAMAGE_INCREASE_PERCENT_PER_KING_LEVEL", 7},
  };
  // The ASSERT stops the test at the first unreadable row, because reading a value out of a failed
  // result would make no sense.
  for (const auto& row : rows) {
    const auto n = globals_number(row.name);
    ASSERT_TRUE(n.ok()) << n.error();
    EXPECT_EQ(*n, row.value) << row.name;
  }
  // Unlike the number lookup, this call takes no name, so which row it reads is fixed behind it.
  const auto flag = globals_bool();
  ASSERT_TRUE(flag.ok()) << flag.error();
  EXPECT_TRUE(*flag);
  const auto none = globals_number("NO_SUCH_GLOBAL");
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error(), "globals.csv: NO_SUCH_GLOBAL missing");
}

// A table with one row X whose NumberValue cell is `cell`, and a second row Y.
std::string table_with(const std::string& cell) {
  // The cell goes in raw, so a case that wants CSV quoting brings its own quotes. A comma follows
  // it to leave BooleanValue empty.
  return "\"Name\",\"NumberValue\",\"BooleanValue\"\n\"String\",\"int\",\"boolean\"\n\"X\"," +
         cell + ",\n\"Y\",1,\n";
}

TEST(GlobalsNumber, ReadsATrimmedDecimalI32OrRefuses) {
  // The marker works only while no accepted case expects -1000.
  const struct {
    std::string cell;
    int value;  // -1000 marks a refusal
  } cases[] = {
      {"12", 12},
      {" 12 ", 12},
      {"\"\t12\"", 12},
      {"+12", 12},
      {"-3", -3},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483648},
      {"12.5", -1000},
      {"+", -1000},
      {"-", -1000},
      {"3000000000", -1000},
      {"", -1000},
      {"  ", -1000},
      {"1 2", -1000},
      {"0x10", -1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("cell [" + c.cell + "]");
    const auto n = globals_number_in(table_with(c.cell), "X");
    // A cell that cannot be read gives the same text as an absent row, so 12.5 and 3000000000,
    // which is above the 32-bit maximum, both report X as missing.
    if (c.value == -1000) {
      ASSERT_FALSE(n.ok());
      EXPECT_EQ(n.error(), "globals.csv: X missing");
    } else {
      ASSERT_TRUE(n.ok()) << n.error();
      EXPECT_EQ(*n, c.value);
    }
  }
}

TEST(GlobalsNumber, FirstRowOfANameCountsAndNamesAreExact) {
  const std::string csv = "Name,NumberValue\nString,int\nA,\nA,5\n B,6\nC\nD,7\n";
  const struct {
    const char* name;
    const char* error;  // nullptr: reads 7
  } cases[] = {
      {"A", "globals.csv: A missing"},  // the first A has an empty cell; the second is not read
      {"B", "globals.csv: B missing"},  // names are not trimmed
      {"C", "globals.csv: C missing"},  // a row too short for the value column
      {"D", nullptr},
      {"d", "globals.csv: d missing"},
  };
  for (const auto& c : cases) {
    const auto n = globals_number_in(csv, c.name);
    if (c.error == nullptr) {
      ASSERT_TRUE(n.ok()) << n.error();
      EXPECT_EQ(*n, 7);
    } else {
      ASSERT_FALSE(n.ok()) << c.name;
      EXPECT_EQ(n.error(), c.error);
    }
  }
}

// Name is looked for first: the empty text has neither column, yet the error speaks of Name.
TEST(GlobalsNumber, NeedsBothColumns) {
  const struct {
    const char* csv;
    const char* error;
  } cases[] = {
      {"Key,NumberValue\nString,int\nX,1\n", "globals.csv: no Name"},
      {"Name,Number\nString,int\nX,1\n", "globals.csv: no NumberValue"},
      {"", "globals.csv: no Name"},
  };
  for (const auto& c : cases) {
    const auto n = globals_number_in(c.csv, "X");
    ASSERT_FALSE(n.ok());
    EXPECT_EQ(n.error(), c.error);
  }
}

// The last case passes through two quoting rules: CSV turns each doubled quote into one, and the
// message then prints that quote with a backslash before it.
TEST(GlobalsBool, ReadsTheTwoSpellingsAndRefusesOthers) {
  const struct {
    const char* cell;
    const char* expected;  // "true", "false" or the refusal text
  } cases[] = {
      {"TRUE", "true"},
      {"true", "true"},
      {" TRUE ", "true"},
      {"FALSE", "false"},
      {"false", "false"},
      {"", "false"},
      {"True", "globals.csv: F BooleanValue \"True\" is not a boolean"},
      {"1", "globals.csv: F BooleanValue \"1\" is not a boolean"},
      {"\"say \"\"yes\"\"\"", "globals.csv: F BooleanValue \"say \\\"yes\\\"\" is not a boolean"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cell);
    const std::string csv =
        std::string("Name,NumberValue,BooleanValue\nString,int,boolean\nF,,") + c.cell + "\n";
    const auto b = globals_bool_in(csv, "F");
    // Folding value and error into one string lets a single comparison cover accepted and refused
    // cells.
    const std::string got = b.ok() ? (*b ? "true" : "false") : b.error();
    EXPECT_EQ(got, c.expected);
  }
  // A row without a cell in the column reads as false.
  const auto short_row =
      globals_bool_in("Name,NumberValue,BooleanValue\nString,int,boolean\nF,1\n", "F");
  ASSERT_TRUE(short_row.ok());
  EXPECT_FALSE(*short_row);
  // A missing row is refused, unlike a row that merely lacks the cell.
  const auto absent = globals_bool_in("Name,BooleanValue\nString,boolean\nG,TRUE\n", "F");
  ASSERT_FALSE(absent.ok());
  EXPECT_EQ(absent.error(), "globals.csv: F missing");
}

TEST(GlobalsBool, AMissingColumnRefusesOnlyTheFlag) {
  const std::string csv = "Name,NumberValue\nString,int\nF,4\n";
  const auto b = globals_bool_in(csv, "F");
  ASSERT_FALSE(b.ok());
  EXPECT_EQ(b.error(), "globals.csv: no BooleanValue");
  const auto n = globals_number_in(csv, "F");
  ASSERT_TRUE(n.ok()) << n.error();
  EXPECT_EQ(*n, 4);
}

}  // namespace

}  // namespace globals_test
