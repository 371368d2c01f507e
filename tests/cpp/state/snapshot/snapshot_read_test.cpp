/*
 * Checks how Rng, EntityId, Vec2 and Team are written as JSON and which messages malformed input
 * gives. The structs can also be read from an array of their members in order, and the round trips
 * pass that form as well. Each error row holds the input, the message with line and column, and
 * the message without a position.
 */
#include "state/snapshot/snapshot_read.hpp"

#include <gtest/gtest.h>

#include "codec_support.hpp"

namespace snapshot_read_test {

namespace {

using namespace skirmosim;
using namespace codec_test;

TEST(SnapshotIdentities, FormsAndErrors) {
  // The state hash digests this text.
  EXPECT_EQ(json::write(Rng{18446744073709551615ull, 0}),
            R"({"state":18446744073709551615,"inc":0})");
  expect_round_trip(Rng{18446744073709551615ull, 1}, "[18446744073709551615,1]");
  expect_round_trip(EntityId{4294967295u, 0}, "[4294967295,0]");
  // The lowest value is written as a difference because the literal 2147483648 does not fit a
  // 32-bit int.
  expect_round_trip(Vec2{-2147483647 - 1, 2147483647}, "[-2147483648,2147483647]");
  expect_round_trip(Team::Red);
  // The column is that of the last character read: the 1 of -1 is the eleventh character. With
  // three elements the two messages differ, since one reader stops after the second element and
  // the other knows the whole length.
  expect_errors<Rng>({
      {R"({"state":-1,"inc":1})", "invalid value: integer `-1`, expected u64 at line 1 column 11",
       "invalid value: integer `-1`, expected u64"},
      {R"({"inc":1})", "missing field `state` at line 1 column 9", "missing field `state`"},
      {"[1]", "invalid length 1, expected struct Rng with 2 elements at line 1 column 3",
       "invalid length 1, expected struct Rng with 2 elements"},
      {"[1,2,3]", "trailing characters at line 1 column 6",
       "invalid length 3, expected fewer elements in array"},
      {R"({"state":1e3,"inc":1})",
       "invalid type: floating point `1000.0`, expected u64 at line 1 column 12",
       "invalid type: floating point `1000.0`, expected u64"},
  });
  expect_errors<EntityId>({
      {R"({"index":1})", "missing field `generation` at line 1 column 11",
       "missing field `generation`"},
      {"7", "invalid type: integer `7`, expected struct EntityId at line 1 column 1",
       "invalid type: integer `7`, expected struct EntityId"},
  });
  expect_errors<Team>({
      {R"("blue")", "unknown variant `blue`, expected `Blue` or `Red` at line 1 column 6",
       "unknown variant `blue`, expected `Blue` or `Red`"},
  });
}

}  // namespace

}  // namespace snapshot_read_test
