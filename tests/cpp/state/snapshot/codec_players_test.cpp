/*
 * Checks how player states, pending commands and match outcomes are turned into JSON and read
 * back. Sample values go through a round trip, and some are also compared with exact text, which
 * fixes member names, member order and the form of empty values. Documents are read in two ways:
 * straight from text with json::read, or through json::parse and then json::from_tree. The two can
 * refuse the same document in different words, so an error row holds the document, then a message
 * with line and column, then one without a position. The tests share no changing state and can run
 * in any order.
 */
#include "state/snapshot/codec_players.hpp"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "codec_support.hpp"

namespace codec_players_test {

namespace {

using namespace skirmosim;
using namespace skirmosim::state;
using namespace codec_test;

using Players = std::array<PlayerState, 2>;

// Builds a player whose eight members all differ from what a default PlayerState is written as, so
// a member that was dropped and refilled with its default would change the value.
PlayerState full_player() {
  PlayerState p;
  // Lowest signed 64-bit value. It is built by subtraction because 9223372036854775808 does not
  // fit a signed 64-bit literal, even with a minus in front.
  p.mana = -9223372036854775807 - 1;
  p.hand = {3, 65535, 7, 9};
  p.queue = {5, 6, 7};
  p.refill_ms = -40;
  // Zero is a real value here and is written as 0, while a player without one is written as null.
  // The codec must keep the two apart.
  p.last_played = 0;
  // The first counter ends in 2, the value used when cycles is absent. The second ends in 3, so a
  // reader that put in the default every time would be noticed. 255 is the largest plays value a
  // u8 can hold.
  p.evo = {EvoCounter{12, 97, 1, 2}, EvoCounter{13, 98, 255, 3}};
  p.heroes = {4};
  p.champions = {65535, 0};
  return p;
}

TEST(PlayersCodec, RoundTrips) {
  // The second argument is the same value in array form, where members are known only by position.
  // Reordering the members therefore changes this form.
  expect_round_trip(full_player(), json::write_array(full_player()));
  expect_round_trip(PlayerState{}, json::write_array(PlayerState{}));
  expect_round_trip(Players{full_player(), PlayerState{}});
  // The trailing 2 is written even though it equals the default for cycles, so the array keeps its
  // full length of four.
  expect_round_trip(EvoCounter{12, 97, 1, 2}, "[12,97,1,2]");
  // The queue keeps its front first.
  EXPECT_EQ(json::write(full_player()),
            R"({"mana":-9223372036854775808,"hand":[3,65535,7,9],"queue":[5,6,7],)"
            R"("refill_ms":-40,"last_played":0,"evo":[{"card":12,"form":97,"plays":1,)"
            R"("cycles":2},{"card":13,"form":98,"plays":255,"cycles":3}],"heroes":[4],)"
            R"("champions":[65535,0]})");
}

// Only mana, hand and queue are required; the other five members fall back to defaults. An array
// may stop after those three, as in [7,[1],[2]], or run on to all eight.
TEST(PlayersCodec, AbsentMembersTakeTheirValues) {
  PlayerState three;
  three.mana = 7;
  three.hand = {1};
  three.queue = {2};
  // The second pair spells out defaults that the first pair leaves out. A null last_played means
  // the same as an absent one, but a null refill_ms is an error, as the Errors test shows.
  for (const char* doc :
       {R"({"mana":7,"hand":[1],"queue":[2]})", "[7,[1],[2]]",
        R"({"mana":7,"hand":[1],"queue":[2],"last_played":null})", "[7,[1],[2],0,null,[],[],[]]"}) {
    EXPECT_EQ(json::read<PlayerState>(doc).value(), three) << doc;
    // The tree path has to fill in the same defaults as the text path, so both are compared with
    // one expected value.
    EXPECT_EQ(json::from_tree<PlayerState>(json::parse(doc).value()).value(), three) << doc;
  }
  // Defaults are written out in full, so a short document grows to all eight members when it is
  // saved again.
  EXPECT_EQ(json::write(three),
            R"({"mana":7,"hand":[1],"queue":[2],"refill_ms":0,"last_played":null,"evo":[],)"
            R"("heroes":[],"champions":[]})");
  // An absent cycles reads as 2, not 0. A zero default would silently change counters loaded from
  // shorter documents.
  for (const char* doc : {R"({"card":12,"form":97,"plays":1})", "[12,97,1]"})
    EXPECT_EQ(json::read<EvoCounter>(doc).value(), (EvoCounter{12, 97, 1, 2})) << doc;
}

TEST(PlayersCodec, Errors) {
  const std::string P8 = "struct PlayerState with 8 elements";
  // The column is that of the last character read. A missing member is noticed at the closing
  // brace: {"hand":[],"queue":[]} is 22 characters long, hence column 22. A number out of range is
  // reported at its last digit, and a repeated key at its closing quote, before its value is read.
  expect_errors<PlayerState>({
      {R"({"hand":[],"queue":[]})", "missing field `mana` at line 1 column 22",
       "missing field `mana`"},
      {R"({"mana":1,"queue":[]})", "missing field `hand` at line 1 column 21",
       "missing field `hand`"},
      {R"({"mana":1,"hand":[]})", "missing field `queue` at line 1 column 20",
       "missing field `queue`"},
      {"[1,[]]", "invalid length 2, expected " + P8 + " at line 1 column 6",
       "invalid length 2, expected " + P8},
      {"[1,[],[],0,null,[],[],[],9]", "trailing characters at line 1 column 26",
       "invalid length 9, expected fewer elements in array"},
      {R"({"mana":1,"hand":[65536],"queue":[]})",
       "invalid value: integer `65536`, expected u16 at line 1 column 23",
       "invalid value: integer `65536`, expected u16"},
      {R"({"mana":1,"hand":[],"queue":[-1]})",
       "invalid value: integer `-1`, expected u16 at line 1 column 31",
       "invalid value: integer `-1`, expected u16"},
      {R"({"mana":1.0,"hand":[],"queue":[]})",
       "invalid type: floating point `1.0`, expected i64 at line 1 column 11",
       "invalid type: floating point `1.0`, expected i64"},
      {R"({"mana":1,"hand":[],"queue":[],"refill_ms":2147483648})",
       "invalid value: integer `2147483648`, expected i32 at line 1 column 53",
       "invalid value: integer `2147483648`, expected i32"},
      {R"({"mana":1,"hand":[],"queue":[],"refill_ms":null})",
       "invalid type: null, expected i32 at line 1 column 47", "invalid type: null, expected i32"},
      {R"({"mana":1,"mana":1,"hand":[],"queue":[]})", "duplicate field `mana` at line 1 column 16",
       ""},
      {R"({"mana":1,"hand":[],"queue":[],"evo":[{"card":1,"form":2,"plays":256}]})",
       "invalid value: integer `256`, expected u8 at line 1 column 68",
       "invalid value: integer `256`, expected u8"},
      {R"({"mana":1,"hand":[],"queue":[],"evo":[{"card":1,"form":2}]})",
       "missing field `plays` at line 1 column 57", "missing field `plays`"},
      {R"({"mana":1,"hand":[],"queue":[],"evo":[[1,2]]})",
       "invalid length 2, expected struct EvoCounter with 4 elements at line 1 column 43",
       "invalid length 2, expected struct EvoCounter with 4 elements"},
      {R"({"mana":1,"hand":[],"queue":[],"evo":[5]})",
       "invalid type: integer `5`, expected struct EvoCounter at line 1 column 39",
       "invalid type: integer `5`, expected struct EvoCounter"},
      {"true", "invalid type: boolean `true`, expected struct PlayerState at line 1 column 4",
       "invalid type: boolean `true`, expected struct PlayerState"},
  });
  // A pair of players needs exactly two entries. With one, the error falls on the closing bracket:
  // 1 for the opening bracket, 31 for the object and 1 more give column 33.
  const std::string one = R"([{"mana":1,"hand":[],"queue":[]}])";
  // Each inner array is 9 characters long, so the third starts at column 22. The text reader stops
  // there with trailing characters, while the tree reader knows the whole length and reports 3.
  const std::string three = R"([[1,[],[]],[1,[],[]],[1,[],[]]])";
  // The map row gives column 0 because the type is refused before the brace is consumed. Scalars
  // such as true are consumed first and give the column of their last character.
  expect_errors<Players>({
      {one, "invalid length 1, expected an array of length 2 at line 1 column 33",
       "invalid length 1, expected an array of length 2"},
      {three, "trailing characters at line 1 column 22",
       "invalid length 3, expected fewer elements in array"},
      {"{}", "invalid type: map, expected an array of length 2 at line 1 column 0",
       "invalid type: map, expected an array of length 2"},
  });
}

TEST(CommandsCodec, RoundTripsAndForms) {
  // 65535 and 4294967295 are the top of the u16 and u32 ranges. The cost is signed and may be
  // negative, whereas a negative due is refused further down.
  const PendingCommand deploy{Team::Red, 4294967295u, 7, -2,
                              CommandKind::deploy(65535, Vec2{-1, 2})};
  // The button is the largest unsigned 64-bit value, which a signed or floating-point step in the
  // codec would damage.
  const PendingCommand press{Team::Blue, 0, 0, 3, CommandKind::ability(18446744073709551615ull)};
  expect_round_trip(deploy, json::write_array(deploy));
  expect_round_trip(press, json::write_array(press));
  expect_round_trip(std::vector<PendingCommand>{deploy, press});
  expect_round_trip(std::vector<PendingCommand>{});
  // A command kind is written as an object with one key, the variant name, whose value holds that
  // variant's members.
  EXPECT_EQ(json::write(deploy), R"({"team":"Red","accepted":4294967295,"due":7,"cost":-2,)"
                                 R"("kind":{"Deploy":{"card":65535,"pos":{"x":-1,"y":2}}}})");
  EXPECT_EQ(json::write(press.kind), R"({"Ability":{"button":18446744073709551615}})");
  // From text a variant's members may come as an array.
  EXPECT_EQ(json::read<CommandKind>(R"({"Deploy":[65535,[-1,2]]})").value(), deploy.kind);
  // An array is accepted under a variant name only when reading text. The tree reader refuses it
  // with "invalid type: sequence", as the rows in the next test show.
  EXPECT_EQ(json::read<CommandKind>(R"({"Ability":[2]})").value(), CommandKind::ability(2));
}

TEST(CommandsCodec, Errors) {
  // These prefixes are completed with the member count, and the noun follows it: "with 2 elements"
  // for Deploy, but "with 1 element" for Ability.
  const std::string D = "struct variant CommandKind::Deploy";
  const std::string A = "struct variant CommandKind::Ability";
  // In the row with two keys the text reader finishes Deploy at column 32, then finds a comma
  // where the object should close and says "expected value". The tree reader sees the whole map at
  // once and complains that it has more than a single key.
  expect_errors<CommandKind>({
      {R"({"Deploy":{"card":1}})", "missing field `pos` at line 1 column 20",
       "missing field `pos`"},
      {R"({"Deploy":{"card":65536,"pos":[0,0]}})",
       "invalid value: integer `65536`, expected u16 at line 1 column 23",
       "invalid value: integer `65536`, expected u16"},
      {R"({"Ability":{"button":-1}})",
       "invalid value: integer `-1`, expected usize at line 1 column 23",
       "invalid value: integer `-1`, expected usize"},
      {R"({"Ability":{}})", "missing field `button` at line 1 column 13", "missing field `button`"},
      {R"({"Deploy":[1,[0,0]]})", "", "invalid type: sequence, expected struct variant"},
      {R"({"Deploy":[1]})",
       "invalid length 1, expected " + D + " with 2 elements at line 1 column 13",
       "invalid type: sequence, expected struct variant"},
      {R"({"Ability":[]})",
       "invalid length 0, expected " + A + " with 1 element at line 1 column 13",
       "invalid type: sequence, expected struct variant"},
      {R"({"Deploy":5})", "invalid type: integer `5`, expected " + D + " at line 1 column 11",
       "invalid type: integer `5`, expected struct variant"},
      {R"("Ability")", "invalid type: unit variant, expected struct variant at line 1 column 9",
       "invalid type: unit variant, expected struct variant"},
      {R"("Play")", "unknown variant `Play`, expected `Deploy` or `Ability` at line 1 column 6",
       "unknown variant `Play`, expected `Deploy` or `Ability`"},
      {R"({"Deploy":{"card":1,"pos":[0,0]},"Ability":{"button":1}})",
       "expected value at line 1 column 32", "invalid value: map, expected map with a single key"},
      {"7", "expected value at line 1 column 1",
       "invalid type: integer `7`, expected string or map"},
  });
  // All five members are required, so four array items are too few. The message gives the full
  // count, 5.
  const std::string C5 = "struct PendingCommand with 5 elements";
  expect_errors<PendingCommand>({
      {R"({"team":"Blue","accepted":1,"due":2,"cost":3})",
       "missing field `kind` at line 1 column 45", "missing field `kind`"},
      {R"({"team":"Blue","accepted":1,"due":-1,"cost":3,"kind":{"Ability":[0]}})",
       "invalid value: integer `-1`, expected u32 at line 1 column 36",
       "invalid value: integer `-1`, expected u32"},
      {R"(["Red",1,2,3])", "invalid length 4, expected " + C5 + " at line 1 column 13",
       "invalid length 4, expected " + C5},
      {R"("x")", "invalid type: string \"x\", expected struct PendingCommand at line 1 column 3",
       "invalid type: string \"x\", expected struct PendingCommand"},
  });
}

// An absent outcome is null, a draw is the bare string "Draw", and a win is a one-key object
// naming the team. A draw also reads from {"Draw":null}, but no other payload such as 1 is
// accepted, and "Winner" without a team is refused.
TEST(OutcomeCodec, FormsAndErrors) {
  using O = std::optional<Outcome>;
  expect_round_trip(O{});
  expect_round_trip(O{Outcome::draw()});
  expect_round_trip(O{Outcome::winner(Team::Red)});
  expect_round_trip(O{Outcome::winner(Team::Blue)});
  EXPECT_EQ(json::write(O{}), "null");
  EXPECT_EQ(json::write(O{Outcome::draw()}), R"("Draw")");
  EXPECT_EQ(json::write(O{Outcome::winner(Team::Red)}), R"({"Winner":"Red"})");
  EXPECT_EQ(json::read<O>(R"({"Draw":null})").value(), O{Outcome::draw()});
  expect_errors<O>({
      {R"("Winner")", "invalid type: unit variant, expected newtype variant at line 1 column 8",
       "invalid type: unit variant, expected newtype variant"},
      {R"({"Winner":"Green"})",
       "unknown variant `Green`, expected `Blue` or `Red` at line 1 column 17",
       "unknown variant `Green`, expected `Blue` or `Red`"},
      {R"("Lose")", "unknown variant `Lose`, expected `Winner` or `Draw` at line 1 column 6",
       "unknown variant `Lose`, expected `Winner` or `Draw`"},
      {R"({"Draw":1})", "invalid type: integer `1`, expected unit at line 1 column 9",
       "invalid type: integer `1`, expected unit"},
  });
}

}  // namespace

}  // namespace codec_players_test
