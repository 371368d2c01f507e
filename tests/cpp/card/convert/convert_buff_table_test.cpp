/*
 * Exercises BuffTable, which stores buff definitions in numbered rows and hands out the row number
 * together with a duration. Interning looks for an equal definition first and adds the new name to
 * its row, while push_own always appends. The apply functions validate a raw buff and its time
 * before a row is taken. A second key keeps apart rows whose definitions compare equal but whose
 * death spawns name different units.
 */
#include <gtest/gtest.h>

#include "convert_support.hpp"

namespace convert_buff_table_test {

namespace {

using namespace convert_support;

// The two buffs differ in name alone, which makes their definitions equal.
const RawBuff SLOW = raw<RawBuff>(R"({"name":"Slow","speed_multiplier_raw":-35})");
const RawBuff CHILL = raw<RawBuff>(R"({"name":"Chill","speed_multiplier_raw":-35})");

TEST(ConvertBuffTable, EqualDefinitionsShareARowUnderEveryName) {
  BuffTable t;
  // The row number is shared, but the duration belongs to each application: 1000, 2000 and 500 all
  // point at row 0.
  EXPECT_EQ(t.apply(SLOW, 1000, "s").value(), (BuffApply{0, 1000}));
  EXPECT_EQ(t.apply(CHILL, 2000, "s").value(), (BuffApply{0, 2000}));
  EXPECT_EQ(t.apply(SLOW, 500, "s").value(), (BuffApply{0, 500}));
  ASSERT_EQ(t.size(), 1u);
  // Names are kept in the order they were first met, and the second use of Slow does not list it
  // twice.
  EXPECT_EQ(t.names(0), (std::vector<std::string>{"Slow", "Chill"}));
  // A nameless meeting adds no name.
  EXPECT_EQ(t.intern(t.row(0), "", std::nullopt).value(), 0);
  EXPECT_EQ(t.names(0).size(), 2u);
}

TEST(ConvertBuffTable, DeathSpawnsOfDifferentUnitsKeepTheirRows) {
  // The single %s takes the unit name, and both filled texts fit the 256-byte buffers.
  const char* tpl =
      R"({"name":"Curse","speed_multiplier_raw":-10,"death_spawn":{"character":"%s","other_buff_death_spawn_allowed":true}})";
  char a[256], b[256];
  std::snprintf(a, sizeof a, tpl, "Hog");
  std::snprintf(b, sizeof b, tpl, "Bat");
  BuffTable t;
  EXPECT_EQ(t.apply(raw<RawBuff>(a), 100, "s").value().buff, 0);
  EXPECT_EQ(t.apply(raw<RawBuff>(b), 100, "s").value().buff, 1);
  EXPECT_EQ(t.apply(raw<RawBuff>(a), 100, "s").value().buff, 0);
  // The rows compare equal because the unit's name is not part of the definition. Searching by
  // definition alone would merge them and lose one of the two units; the second key prevents that.
  EXPECT_EQ(t.row(0), t.row(1));
  EXPECT_EQ(t.second_key(1), std::optional<std::string>("Bat"));
}

TEST(ConvertBuffTable, ApplyingNeedsAPositiveTime) {
  // A missing, zero or negative time gives the same message, and the table must still be empty
  // afterwards, so the check has to come before the row is added.
  for (std::optional<std::int32_t> time :
       {std::optional<std::int32_t>(), std::optional(0), std::optional(-5)}) {
    BuffTable t;
    EXPECT_EQ(error_of(t.apply(SLOW, time, "area effect Zap")),
              "area effect Zap: buff Slow without BuffTime");
    EXPECT_EQ(t.size(), 0u);
  }
  BuffTable t;
  // The buff has no name, which leaves two spaces in the message. The same buff passes through
  // apply_own below, which does not refuse this multiplier.
  EXPECT_EQ(error_of(t.apply(raw<RawBuff>(R"({"damage_multiplier":200})"), 10, "ability X")),
            "ability X: buff  carries DamageMultiplier, which is not simulated");
  EXPECT_EQ(error_of(t.apply_own(raw<RawBuff>(R"({"damage_multiplier":200})"), 10, "ability X")),
            "ok");
}

TEST(ConvertBuffTable, OwnRowsAreNeverShared) {
  BuffTable t;
  BuffDef hold;
  hold.speed_pct = -100;
  EXPECT_EQ(t.intern(hold, "a", std::nullopt).value(), 0);
  // An equal definition already sits in row 0, yet push_own opens row 1. The later intern goes
  // back to row 0, and the name "c" is added there and not to the own row.
  EXPECT_EQ(t.push_own(hold, "b hold").value(), 1);
  EXPECT_EQ(t.intern(hold, "c", std::nullopt).value(), 0);
  EXPECT_EQ(t.names(1), (std::vector<std::string>{"b hold"}));
  EXPECT_EQ(t.names(0), (std::vector<std::string>{"a", "c"}));
  EXPECT_TRUE(t.push_own(hold, "").ok());
  EXPECT_TRUE(t.names(2).empty());
}

TEST(ConvertBuffTable, HoldsAtMost65535Rows) {
  BuffTable t;
  BuffDef d;
  // The rows are filled with push_own because interning the same definition repeatedly would stay
  // at one row. This leaves space for exactly one more, numbered 65534 or 0xFFFE.
  for (int i = 0; i < 65534; ++i) ASSERT_TRUE(t.push_own(d, "").ok());
  BuffDef other;
  other.speed_pct = 50;
  EXPECT_EQ(t.intern(other, "x", std::nullopt).value(), 0xFFFE);
  BuffDef third;
  third.speed_pct = 60;
  EXPECT_EQ(error_of(t.intern(third, "y", std::nullopt)),
            "more distinct buffs than the table can index");
  EXPECT_EQ(error_of(t.push_own(third, "y")), "more distinct buffs than the table can index");
  // A full table still finds existing definitions, so the search has to run before the capacity
  // check.
  EXPECT_EQ(t.intern(other, "x", std::nullopt).value(), 0xFFFE);
  EXPECT_EQ(t.size(), 65535u);
}

TEST(ConvertBuffTable, StopsAtMinus100OrLower) {
  // The limit includes -100 itself, while -99 merely slows. The lowest 32-bit value is written as
  // a subtraction because 2147483648 does not fit an int literal.
  const std::pair<std::int32_t, bool> cases[] = {
      {-100, true}, {-250, true}, {-99, false}, {0, false}, {150, false}, {-2147483647 - 1, true}};
  for (auto [pct, stops] : cases) {
    BuffTable t;
    BuffDef d;
    d.speed_pct = pct;
    ASSERT_TRUE(t.push_own(d, "").ok());
    EXPECT_EQ(t.stops(0), stops) << pct;
  }
  BuffTable empty;
  // Asking about a row that does not exist throws Fault instead of returning false.
  EXPECT_THROW((void)empty.stops(0), Fault);
}

TEST(ConvertBuffTable, InvisibleMarkersAlone) {
  BuffTable t;
  // The buff must be invisible and do nothing else. An added speed change and a missing flag both
  // give the same refusal, and the positive time is still required.
  auto ok =
      t.apply_invisible(raw<RawBuff>(R"({"name":"Hide","invisible":true})"), 500, "ability W");
  ASSERT_TRUE(ok.ok()) << ok.error();
  EXPECT_TRUE(t.row(ok->buff).invisible);
  EXPECT_EQ(error_of(t.apply_invisible(
                raw<RawBuff>(R"({"name":"Dash","invisible":true,"speed_multiplier_raw":50})"), 500,
                "ability W")),
            "ability W: buff Dash is not an Invisible marker alone; not simulated");
  EXPECT_EQ(error_of(t.apply_invisible(raw<RawBuff>(R"({"name":"Plain"})"), 500, "ability W")),
            "ability W: buff Plain is not an Invisible marker alone; not simulated");
  EXPECT_EQ(error_of(t.apply_invisible(raw<RawBuff>(R"({"name":"Hide","invisible":true})"), 0,
                                       "ability W")),
            "ability W: buff Hide without BuffTime");
}

}  // namespace

}  // namespace convert_buff_table_test
