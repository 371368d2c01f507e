/*
 * Checks how an EffectBuffer and its BuffHit records are written as JSON and read back. One
 * populated buffer and the default ones go through round trips, then tables of hand-written
 * documents pin which shapes are accepted, the exact error for those refused, and the text an
 * accepted value is written back as. Text and tree readers are checked side by side: the text
 * reader's messages end in a line and column, the tree reader's do not, and the two differ on some
 * shapes.
 */
#include "state/snapshot/codec_buffers.hpp"

#include <gtest/gtest.h>

#include <string>

#include "codec_support.hpp"

namespace codec_buffers_test {

namespace {

using namespace skirmosim;
using namespace skirmosim::state;
using namespace skirmosim::codec_test;

// Fills each of the six lists, so that a list dropped or swapped by the codec shows up as an
// inequality. Extreme and negative numbers are mixed in, such as 65535 for a 16-bit buff and -1
// for a ground.
EffectBuffer full_buffer() {
  EffectBuffer b;
  // Both knock variants appear, and the two pushes differ in caster and in the final flag, so
  // neither can be written as a constant unnoticed.
  b.knocks = {knock::Displacement{{7, 0}, {-18, 0}},
              knock::Push{{4, 2}, {-300, 1200}, 90, Team::Red, false},
              knock::Push{{4, 2}, {0, 0}, -1, Team::Blue, true}};
  // The two stuns are identical on purpose: a list must keep its duplicates and its length.
  b.stuns = {{{1, 1}, 500}, {{1, 1}, 500}};
  // The first hit sets the optional members and the second leaves everything at its default, so
  // present and null values travel in the same list.
  b.buffs = {BuffHit{{2, 3}, 65535, 4000, -5, 100, Vec2{-1, 1}, 11, true, 7, true}, BuffHit{}};
  b.hooks = {{{1, 0}, {2, 0}, {-9, 9}}};
  b.enchants = {{{3, 0}, EnchantPayload{{4, 4}, 12, 13}}};
  b.grounds = {{{5, 5}, -1}};
  return b;
}

TEST(EffectBufferCodec, RoundTripsPopulatedAndEmpty) {
  expect_round_trip(full_buffer());
  expect_round_trip(EffectBuffer{});
  expect_round_trip(BuffHit{});
}

// Pins that empty lists are written out instead of skipped, both as text and as a tree.
TEST(EffectBufferCodec, EmptyBufferTreeWritesEverySixLists) {
  const std::string empty =
      R"({"knocks":[],"stuns":[],"buffs":[],"hooks":[],"enchants":[],"grounds":[]})";
  EXPECT_EQ(json::write(EffectBuffer{}), empty);
  const json::Value tree = effects_to_tree(EffectBuffer{});
  EXPECT_EQ(json::from_tree<EffectBuffer>(tree).value(), EffectBuffer{});
  // Counting members is needed besides the equality above: a tree lacking hooks, enchants or
  // grounds would still read back as an equal empty buffer, because those three lists may be
  // absent.
  EXPECT_EQ(tree.members().size(), 6u);
}

// What an accepted document with no effects is written back as, even when it named only the first
// three lists.
const std::string EMPTY_WRITTEN =
    R"({"knocks":[],"stuns":[],"buffs":[],"hooks":[],"enchants":[],"grounds":[]})";

// Wraps one knock in the shortest accepted buffer. The text before the knock is 11 characters
// long, so a column in an error is 11 plus the place inside the knock: in {"Push":7} the 7 is the
// ninth character, hence column 20.
std::string with_knock(const std::string& k) {
  return R"({"knocks":[)" + k + R"(],"stuns":[],"buffs":[]})";
}

TEST(EffectBufferCodec, ReadsAndRefuses) {
  const std::string push = R"({"id":{"index":4,"generation":2},"src":{"x":-300,"y":1200},)"
                           R"("strength":90,"caster":"Red")";
  // The same push in array form, by position and without names. Both forms leave out the last
  // member, now, which reads as false and appears in the text written back.
  const std::string push_items = R"({"index":4,"generation":2},{"x":-300,"y":1200},90,"Red")";
  const std::string push_written = R"({"knocks":[{"Push":)" + push +
                                   R"(,"now":false}}],"stuns":[],"buffs":[],)"
                                   R"("hooks":[],"enchants":[],"grounds":[]})";
  // Each row holds a document, the text reader's error, the tree reader's error and, where given,
  // the text written back; an empty error means accepted. Lengths in messages name the full member
  // count even when fewer would do: a buffer of three lists is accepted, yet two lists are refused
  // with "expected 6 elements". A push given as an array is accepted from text but refused from a
  // tree.
  expect_cases<EffectBuffer>({
      {R"({"knocks":[],"stuns":[],"buffs":[]})", "", "", EMPTY_WRITTEN},
      {"[[],[],[]]", "", "", EMPTY_WRITTEN},
      {"[[],[]]",
       "invalid length 2, expected struct EffectBuffer with 6 elements at line 1 column 7",
       "invalid length 2, expected struct EffectBuffer with 6 elements"},
      {R"({"stuns":[],"buffs":[]})", "missing field `knocks` at line 1 column 23",
       "missing field `knocks`"},
      {R"({"knocks":[],"buffs":[]})", "missing field `stuns` at line 1 column 24",
       "missing field `stuns`"},
      {"7", "invalid type: integer `7`, expected struct EffectBuffer at line 1 column 1",
       "invalid type: integer `7`, expected struct EffectBuffer"},
      {with_knock(R"({"Push":)" + push + "}}"), "", "", push_written},
      {with_knock(R"({"Push":[)" + push_items + "]}"), "",
       "invalid type: sequence, expected struct variant", push_written},
      {with_knock(R"({"Push":[{"index":4,"generation":2},{"x":0,"y":0},90]})"),
       "invalid length 3, expected struct variant Knock::Push with 5 elements at line 1 column 64",
       "invalid type: sequence, expected struct variant"},
      {with_knock(R"({"Push":{"id":{"index":4,"generation":2},"src":{"x":0,"y":0},"strength":1}})"),
       "missing field `caster` at line 1 column 85", "missing field `caster`"},
      {with_knock(R"({"Push":7})"),
       "invalid type: integer `7`, expected struct variant Knock::Push at line 1 column 20",
       "invalid type: integer `7`, expected struct variant"},
      {with_knock(R"({"Displacement":[{"index":7,"generation":0},{"x":-18,"y":0}]})"), "", "",
       R"({"knocks":[{"Displacement":[{"index":7,"generation":0},{"x":-18,"y":0}]}],)"
       R"("stuns":[],"buffs":[],"hooks":[],"enchants":[],"grounds":[]})"},
      {with_knock(R"({"Displacement":[{"index":7,"generation":0}]})"),
       "invalid length 1, expected tuple variant Knock::Displacement with 2 elements at line 1 "
       "column 55",
       "invalid length 1, expected tuple variant Knock::Displacement with 2 elements"},
      {with_knock(R"({"Displacement":{"id":{"index":7,"generation":0},"by":{"x":0,"y":0}}})"),
       "invalid type: map, expected tuple variant Knock::Displacement at line 1 column 27",
       "invalid type: map, expected tuple variant"},
      {with_knock(R"("Push")"),
       "invalid type: unit variant, expected struct variant at line 1 "
       "column 18",
       "invalid type: unit variant, expected struct variant"},
      {with_knock(R"("Displacement")"),
       "invalid type: unit variant, expected tuple variant at line 1 column 26",
       "invalid type: unit variant, expected tuple variant"},
      {with_knock(R"({"Displacement":[]})"),
       "invalid length 0, expected tuple variant Knock::Displacement with 2 elements at line 1 "
       "column 29",
       "invalid length 0, expected tuple variant Knock::Displacement with 2 elements"},
      {with_knock(R"({"Pull":[]})"),
       "unknown variant `Pull`, expected `Displacement` or `Push` at line 1 column 18",
       "unknown variant `Pull`, expected `Displacement` or `Push`"},
  });
  // Holds just the four members a hit cannot do without; the braces are left off so that the
  // written form can append the defaults after them.
  const std::string hit =
      R"("target":{"index":1,"generation":2},"buff":3,"time_ms":4,"pulse_amount":5)";
  const std::string hit_written =
      "{" + hit +
      R"(,"first_pulse_ms":null,"source":null,"src_level":0,"before_damage":false,)"
      R"("crown_amount":0,"reach_hidden":false})";
  // An array of four items is enough and one of three is not, matching the members required by
  // name. The buff number is tried on both sides of its 16-bit limit: 65535 is accepted, 65536
  // refused.
  expect_cases<BuffHit>({
      {"{" + hit + "}", "", "", hit_written},
      {R"([{"index":1,"generation":2},3,4,5])", "", "", hit_written},
      {R"([{"index":1,"generation":2},3,4])",
       "invalid length 3, expected struct BuffHit with 10 elements at line 1 column 32",
       "invalid length 3, expected struct BuffHit with 10 elements"},
      {R"({"target":{"index":1,"generation":2},"buff":3,"time_ms":4})",
       "missing field `pulse_amount` at line 1 column 58", "missing field `pulse_amount`"},
      {R"({"target":{"index":1,"generation":2},"buff":65536,"time_ms":4,"pulse_amount":5})",
       "invalid value: integer `65536`, expected u16 at line 1 column 49",
       "invalid value: integer `65536`, expected u16"},
      {R"({"target":{"index":1,"generation":2},"buff":65535,"time_ms":4,"pulse_amount":5})", "",
       ""},
      {"[]", "invalid length 0, expected struct BuffHit with 10 elements at line 1 column 2",
       "invalid length 0, expected struct BuffHit with 10 elements"},
      {"false", "invalid type: boolean `false`, expected struct BuffHit at line 1 column 5",
       "invalid type: boolean `false`, expected struct BuffHit"},
  });
  // Covers the elements inside the lists. A stun is a pair, so one item is too few; an enchant
  // payload given as an array comes back as an object with names; and 2147483648 is one more than
  // a signed 32-bit number can hold.
  expect_cases<EffectBuffer>({
      {R"({"knocks":[],"stuns":[[{"index":1,"generation":1}]],"buffs":[]})",
       "invalid length 1, expected a tuple of size 2 at line 1 column 50",
       "invalid length 1, expected a tuple of size 2"},
      {R"({"knocks":[],"stuns":[],"buffs":[],"enchants":[[{"index":1,"generation":1},)"
       R"([{"index":2,"generation":0},3,4]]]})",
       "", "",
       R"({"knocks":[],"stuns":[],"buffs":[],"hooks":[],"enchants":[[{"index":1,"generation":1},)"
       R"({"source":{"index":2,"generation":0},"card":3,"level":4}]],"grounds":[]})"},
      {R"({"knocks":[],"stuns":[[{"index":1,"generation":1},2147483648]],"buffs":[]})",
       "invalid value: integer `2147483648`, expected i32 at line 1 column 60",
       "invalid value: integer `2147483648`, expected i32"},
  });
}

}  // namespace

}  // namespace codec_buffers_test
