/*
 * Checks the JSON form of queued spawns, scheduled actions and the saved grid. Values go through
 * round trips, and selected ones are compared with exact text to pin down defaults and nulls.
 * Documents are then read from text and through a parsed tree, which agree on accepted values but
 * differ in two respects: only the text reader takes a variant's members as an array, and their
 * messages can differ. Much of the checking concerns which members may be left out, because for
 * some types that depends on whether the document is an object or an array.
 */
#include "state/snapshot/codec_queues.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "codec_support.hpp"

namespace codec_queues_test {

namespace {

using namespace skirmosim;
using namespace skirmosim::state;
using path16402::GridSaved;
using path16402::Occluder;
using namespace codec_test;

PendingSpawn full_spawn() {
  // The arguments are positional, so a member added in the middle would shift the ones after it.
  // The 15 members that may be absent from an object all differ from their defaults; source is 7
  // because 65535 is its default.
  return PendingSpawn{
      Team::Red,   65535, -1,  Vec2{1, -2},   -5,   EntityId{3, 4}, 7,           -8,
      Vec2{9, 10}, 11,    255, Vec2{-12, 13}, true, true,           Vec2{0, -1}, -2147483647 - 1,
      true,        true,  true};
}

// Sets just the four members an object must have and leaves the rest at their defaults. The short
// documents below are compared with this value.
PendingSpawn four_members() {
  PendingSpawn s;
  s.team = Team::Blue;
  s.card = 3;
  s.level = 11;
  s.pos = Vec2{4, 5};
  return s;
}

TEST(SpawnQueueCodec, RoundTripsAndDefaults) {
  expect_round_trip(full_spawn(), json::write_array(full_spawn()));
  expect_round_trip(four_members(), json::write_array(four_members()));
  expect_round_trip(std::vector<PendingSpawn>{full_spawn(), four_members()});
  expect_round_trip(std::vector<PendingSpawn>{});
  // An object may stop after the four required members, but an array needs six items: deploy_ms
  // and owner must hold their places, if only with null. The third array has 14 items, so the last
  // five members are filled in.
  for (const char* doc : {R"({"team":"Blue","card":3,"level":11,"pos":{"x":4,"y":5}})",
                          R"(["Blue",3,11,[4,5],null,null])",
                          R"(["Blue",3,11,[4,5],null,null,65535,0,[0,0],0,0,[0,0],false,false])"}) {
    EXPECT_EQ(json::read<PendingSpawn>(doc).value(), four_members()) << doc;
    EXPECT_EQ(json::from_tree<PendingSpawn>(json::parse(doc).value()).value(), four_members());
  }
  // An unset source is written as the number 65535, not as null, and reading null for it is an
  // error. By contrast deploy_ms, owner, facing and summon_x do use null.
  EXPECT_EQ(json::write(four_members()),
            R"({"team":"Blue","card":3,"level":11,"pos":{"x":4,"y":5},"deploy_ms":null,)"
            R"("owner":null,"source":65535,"stagger_ms":0,"slide_centre":{"x":0,"y":0},)"
            R"("slide_radius":0,"slide_ticks":0,"slide_end":{"x":0,"y":0},)"
            R"("acquire_delay":false,"first_update":false,"facing":null,"summon_x":null,)"
            R"("morph_birth":false,"cloned":false,"action_made":false})");
}

TEST(SpawnQueueCodec, Errors) {
  const std::string S19 = "struct PendingSpawn with 19 elements";
  // Arrays of four and five items are refused even though the required members are there, since
  // the fifth and sixth places may not be cut off. slide_ticks is a u8, so 256 fails where the 255
  // in full_spawn passes.
  expect_errors<PendingSpawn>({
      {R"({"team":"Blue","card":3,"level":11})", "missing field `pos` at line 1 column 35",
       "missing field `pos`"},
      {R"({"card":3,"level":11,"pos":[0,0]})", "missing field `team` at line 1 column 33",
       "missing field `team`"},
      {R"(["Blue",3,11,[4,5]])", "invalid length 4, expected " + S19 + " at line 1 column 19",
       "invalid length 4, expected " + S19},
      {R"(["Blue",3,11,[4,5],null])", "invalid length 5, expected " + S19 + " at line 1 column 24",
       "invalid length 5, expected " + S19},
      {R"({"team":"Blue","card":3,"level":11,"pos":[0,0],"slide_ticks":256})",
       "invalid value: integer `256`, expected u8 at line 1 column 64",
       "invalid value: integer `256`, expected u8"},
      {R"({"team":"Blue","card":65536,"level":11,"pos":[0,0]})",
       "invalid value: integer `65536`, expected u16 at line 1 column 27",
       "invalid value: integer `65536`, expected u16"},
      {R"({"team":"Blue","card":3,"level":11,"pos":[0,0],"source":null})",
       "invalid type: null, expected u16 at line 1 column 60", "invalid type: null, expected u16"},
      {"5", "invalid type: integer `5`, expected struct PendingSpawn at line 1 column 1",
       "invalid type: integer `5`, expected struct PendingSpawn"},
  });
}

TEST(ScheduledCodec, RoundTrips) {
  // One entry for each of the four action kinds. The times include a negative one, zero and the
  // largest 32-bit value, so ms must stay signed and must not be clamped.
  const std::vector<Scheduled> all = {
      {-5, action::Transform{EntityId{1, 2}, 65535, true}},
      {0, action::Damage{EntityId{3, 4}, -2147483647 - 1, 35}},
      {2147483647, action::Buff{EntityId{5, 6}, 7, -1}},
      {9, action::Ability{EntityId{7, 8}, Team::Red, 3, true, true}},
  };
  // Tests the entries one by one, with their array form, before the whole list, so a failure in
  // one kind is not mixed up with a failure of the list.
  for (const Scheduled& s : all) expect_round_trip(s, json::write_array(s));
  expect_round_trip(all);
  expect_round_trip(std::vector<Scheduled>{});
  EXPECT_EQ(json::write(all[3]),
            R"({"ms":9,"action":{"Ability":{"hero":{"index":7,"generation":8},"team":"Red",)"
            R"("cost":3,"started":true,"waited":true}}})");
  // Ability needs only its hero; team, cost, started and waited take defaults. The other three
  // kinds have no optional members.
  const ScheduledAction hero_only = action::Ability{EntityId{7, 8}};
  // In [[7,8]] the outer array holds the members of the action and the inner one is the id, given
  // as index and generation.
  for (const char* doc :
       {R"({"Ability":{"hero":{"index":7,"generation":8}}})", R"({"Ability":[[7,8]]})"})
    EXPECT_EQ(json::read<ScheduledAction>(doc).value(), hero_only) << doc;
  // Only the object form is tried through the tree, because the tree reader refuses an array under
  // a variant name.
  EXPECT_EQ(json::from_tree<ScheduledAction>(
                json::parse(R"({"Ability":{"hero":{"index":7,"generation":8}}})").value())
                .value(),
            hero_only);
}

TEST(ScheduledCodec, Errors) {
  // The shared start of the length and type messages; a row adds the variant name. Some rows spell
  // out the full text instead, so a change of wording has to be made in both places.
  const std::string V = "struct variant ScheduledAction::";
  const std::string id = R"({"index":1,"generation":2})";
  // With two keys, the text reader fails first inside Damage, whose empty object ends at column 12
  // without a target, and never reaches Buff. The tree reader checks the number of keys before
  // looking inside. With four variants the unknown-name message says "expected one of" and lists
  // them all.
  expect_errors<ScheduledAction>({
      {R"({"Transform":{"entity":)" + id + R"(,"into":3}})",
       "missing field `reset_target` at line 1 column 59", "missing field `reset_target`"},
      {R"({"Damage":{"target":)" + id + R"(,"amount":1}})",
       "missing field `crown_pct` at line 1 column 58", "missing field `crown_pct`"},
      {R"({"Buff":{"buff":1,"time_ms":2}})", "missing field `target` at line 1 column 30",
       "missing field `target`"},
      {R"({"Ability":{"team":"Red"}})", "missing field `hero` at line 1 column 25",
       "missing field `hero`"},
      {R"({"Damage":[[1,2],3]})",
       "invalid length 2, expected " + V + "Damage with 3 elements at line 1 column 19",
       "invalid type: sequence, expected struct variant"},
      {R"({"Transform":[[1,2],3]})",
       "invalid length 2, expected struct variant ScheduledAction::Transform with 3 elements at "
       "line 1 column 22",
       "invalid type: sequence, expected struct variant"},
      {R"({"Buff":[[1,2],1]})",
       "invalid length 2, expected struct variant ScheduledAction::Buff with 3 elements at line 1 "
       "column 17",
       "invalid type: sequence, expected struct variant"},
      {R"({"Ability":[]})",
       "invalid length 0, expected " + V + "Ability with 5 elements at line 1 column 13",
       "invalid type: sequence, expected struct variant"},
      {R"({"Transform":[[1,2],3,true,4]})", "trailing characters at line 1 column 28",
       "invalid type: sequence, expected struct variant"},
      {R"({"Transform":"x"})",
       "invalid type: string \"x\", expected struct variant ScheduledAction::Transform at line 1 "
       "column 16",
       "invalid type: string \"x\", expected struct variant"},
      {R"({"Damage":"x"})",
       "invalid type: string \"x\", expected struct variant ScheduledAction::Damage at line 1 "
       "column 13",
       "invalid type: string \"x\", expected struct variant"},
      {R"({"Ability":"x"})",
       "invalid type: string \"x\", expected struct variant ScheduledAction::Ability at line 1 "
       "column 14",
       "invalid type: string \"x\", expected struct variant"},
      {R"({"Buff":"x"})", "invalid type: string \"x\", expected " + V + "Buff at line 1 column 11",
       "invalid type: string \"x\", expected struct variant"},
      {R"({"Buff":{"target":)" + id + R"(,"buff":65536,"time_ms":0}})",
       "invalid value: integer `65536`, expected u16 at line 1 column 57",
       "invalid value: integer `65536`, expected u16"},
      {R"("Damage")", "invalid type: unit variant, expected struct variant at line 1 column 8",
       "invalid type: unit variant, expected struct variant"},
      {R"("Heal")",
       "unknown variant `Heal`, expected one of `Transform`, `Damage`, `Buff`, `Ability` at line 1 "
       "column 6",
       "unknown variant `Heal`, expected one of `Transform`, `Damage`, `Buff`, `Ability`"},
      {R"({"Damage":{},"Buff":{}})", "missing field `target` at line 1 column 12",
       "invalid value: map, expected map with a single key"},
  });
  // Both members are required, and the time must fit a signed 32-bit number: 2147483648 is one too
  // many.
  expect_errors<Scheduled>({
      {R"({"ms":1})", "missing field `action` at line 1 column 8", "missing field `action`"},
      {"[1]", "invalid length 1, expected struct Scheduled with 2 elements at line 1 column 3",
       "invalid length 1, expected struct Scheduled with 2 elements"},
      {R"({"ms":2147483648,"action":{"Ability":{"hero":[1,2]}}})",
       "invalid value: integer `2147483648`, expected i32 at line 1 column 16",
       "invalid value: integer `2147483648`, expected i32"},
      {"null", "invalid type: null, expected struct Scheduled at line 1 column 4",
       "invalid type: null, expected struct Scheduled"},
  });
}

TEST(GridCodec, FormsAndErrors) {
  using G = std::optional<GridSaved>;
  expect_round_trip(G{});
  // A grid that is present but has neither list is different from no grid at all, which is the
  // case on the line before.
  expect_round_trip(G{GridSaved{{0, 4294967295u}, std::nullopt, std::nullopt}});
  // Here cur has two entries and prev is present but empty. An empty list is written as [] and
  // must not collapse into null, which stands for an absent list.
  const GridSaved full{
      {1, 2}, std::vector<Occluder>{{-1, 2, 3}, {4, -5, 2147483647}}, std::vector<Occluder>{}};
  expect_round_trip(full, json::write_array(full));
  EXPECT_EQ(json::write(full),
            R"({"epochs":[1,2],"cur":[{"x":-1,"y":2,"r":3},{"x":4,"y":-5,"r":2147483647}],)"
            R"("prev":[]})");
  // In an object both lists may be left out and read as absent. Only epochs is required.
  EXPECT_EQ(json::read<GridSaved>(R"({"epochs":[3,4]})").value(),
            (GridSaved{{3, 4}, std::nullopt, std::nullopt}));
  // As an array the grid needs all three items, so [[1,2],null] is refused although the object
  // form may omit both lists. epochs must hold exactly two unsigned 32-bit numbers. In the last
  // row the map is refused before its brace is consumed, so the column is 22, that of the colon
  // before it.
  expect_errors<GridSaved>({
      {R"({"epochs":[1]})", "invalid length 1, expected an array of length 2 at line 1 column 13",
       "invalid length 1, expected an array of length 2"},
      {R"({"epochs":5})",
       "invalid type: integer `5`, expected an array of length 2 at line 1 column 11",
       "invalid type: integer `5`, expected an array of length 2"},
      {R"({"cur":[]})", "missing field `epochs` at line 1 column 10", "missing field `epochs`"},
      {"[[1,2],null]",
       "invalid length 2, expected struct GridSaved with 3 elements at line 1 column 12",
       "invalid length 2, expected struct GridSaved with 3 elements"},
      {R"({"epochs":[1,2],"cur":[{"x":1,"y":2}]})", "missing field `r` at line 1 column 36",
       "missing field `r`"},
      {R"({"epochs":[1,2],"prev":[[1,2]]})",
       "invalid length 2, expected struct Occluder with 3 elements at line 1 column 29",
       "invalid length 2, expected struct Occluder with 3 elements"},
      {R"({"epochs":[1,-2]})", "invalid value: integer `-2`, expected u32 at line 1 column 15",
       "invalid value: integer `-2`, expected u32"},
      {"true", "invalid type: boolean `true`, expected struct GridSaved at line 1 column 4",
       "invalid type: boolean `true`, expected struct GridSaved"},
      {R"({"epochs":[1,2],"cur":{}})", "invalid type: map, expected a sequence at line 1 column 22",
       "invalid type: map, expected a sequence"},
  });
}

}  // namespace

}  // namespace codec_queues_test
