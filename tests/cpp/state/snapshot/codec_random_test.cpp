// Mutated and hostile snapshot fragments through the snapshot codecs: each read gives one
// positioned error or one value that writes back to text reading the same, and never faults.

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "../../../fuzz/json_checks.hpp"
#include "state/snapshot/codec_entities.hpp"
#include "state/snapshot/codec_players.hpp"
#include "state/snapshot/codec_queues.hpp"

namespace codec_random_test {

namespace {

using namespace skirmosim;
using namespace skirmosim::state;
using path16402::GridSaved;
using path16402::Occluder;

// The text is parsed into a tree once, and that one result, success or failure, goes to each typed
// check beside the raw text. Each input is therefore tried against all eight types, whichever one
// it was written for. A codec added here is exercised by both tests below.
void check_snapshot_codecs(std::string_view in) {
  auto tree = json::parse(in);
  fuzz::check_typed<Entities>(in, tree, true);
  fuzz::check_typed<std::array<PlayerState, 2>>(in, tree, true);
  fuzz::check_typed<std::vector<PendingCommand>>(in, tree, false);
  fuzz::check_typed<std::optional<Outcome>>(in, tree, true);
  fuzz::check_typed<std::vector<PendingSpawn>>(in, tree, true);
  fuzz::check_typed<std::vector<Scheduled>>(in, tree, false);
  fuzz::check_typed<std::optional<GridSaved>>(in, tree, true);
  fuzz::check_typed<std::optional<TowerSightReading>>(in, tree, true);
}

// Starting texts for the mutations, mixing objects with named members and records written as
// arrays, so that small edits land in both forms. HostileShapes takes element 0 as the entities
// object, so json::write(e) has to stay first.
std::vector<std::string> seeds() {
  Entities e;
  // The two entities are spawned before mass[0] is set, and enchant and route are then given two
  // entries to match them.
  for (int k = 0; k < 2; ++k) e.spawn(NewEntity{});
  e.mass[0] = 4;
  e.enchant.assign(2, std::nullopt);
  e.enchant[1] = EnchantSlot{EntityId{1, 0}, 2, 3, 4, -1};
  e.route.assign(2, {});
  e.route[0] = {Vec2{1, 2}, Vec2{3, 4}};
  PlayerState p;
  p.hand = {1, 65535, 3, 4};
  p.queue = {5, 6};
  p.last_played = 2;
  p.evo = {EvoCounter{1, 2, 0, 2}};
  const std::array<PlayerState, 2> players{p, PlayerState{}};
  const std::vector<PendingCommand> commands = {
      {Team::Red, 1, 4, 3, CommandKind::deploy(2, Vec2{5, 6})},
      {Team::Blue, 2, 5, 0, CommandKind::ability(1)}};
  PendingSpawn s;
  s.owner = EntityId{2, 3};
  s.facing = Vec2{0, 1};
  const std::vector<Scheduled> scheduled = {{5, action::Damage{EntityId{1, 2}, 30, 35}},
                                            {7, action::Ability{EntityId{3, 4}}}};
  const GridSaved grid{{1, 2}, std::vector<Occluder>{{1, 2, 3}}, std::nullopt};
  json::Out arr;
  json::Codec<Entities>::write_array(arr, e);
  return {json::write(e),
          arr.buf,
          json::write(players),
          json::write_array(p),
          json::write(commands),
          R"([{"team":"Red","accepted":1,"due":2,"cost":3,"kind":{"Deploy":[1,[2,3]]}}])",
          json::write(std::optional<Outcome>(Outcome::winner(Team::Red))),
          json::write(std::vector<PendingSpawn>{s, PendingSpawn{}}),
          json::write_array(s),
          json::write(scheduled),
          R"([[1,{"Ability":[[1,2],"Red",3]}],{"ms":2,"action":{"Transform":[[1,2],3,true]}}])",
          json::write(grid),
          R"("TowersSeeUnitsFarther")"};
}

// Pieces spliced into a text at a random place. The numbers sit just outside integer ranges: 65536
// is 2^16, 4294967296 is 2^32, 18446744073709551616 is 2^64, and -9223372036854775809 is one below
// the smallest signed 64-bit value. Others leave a string, an escape or an object open.
const std::vector<std::string> TOKENS = {"{",
                                         "}",
                                         "[",
                                         "]",
                                         ":",
                                         ",",
                                         "\"",
                                         "null",
                                         "true",
                                         "-1",
                                         "65536",
                                         "1.5",
                                         "1e9",
                                         "\"\\u",
                                         "\"Red\"",
                                         "\"Troop\"",
                                         "\"x\"",
                                         "\"hp\"",
                                         "\"Deploy\"",
                                         "[[",
                                         "{\"a\":",
                                         "18446744073709551616",
                                         "-9223372036854775809",
                                         "4294967296",
                                         "\"Ability\"",
                                         "{\"Winner\":"};

TEST(SnapshotCodecsRandom, MutatedFragmentsKeepTheProperties) {
  const std::vector<std::string> base = seeds();
  // The seeds go through unmutated first, so a failure here points at a codec or a seed and not at
  // a mutation.
  for (const auto& s : base) ASSERT_NO_THROW(check_snapshot_codecs(s)) << s;
  // A fixed start makes each run produce the same 20000 texts, so a failure can be repeated.
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  // A linear congruential step modulo 2^64, where the unsigned wrap is intended. The low bits of
  // such a generator repeat quickly, so the result comes from the bits above 33. For n of 0 it
  // gives 0 instead of dividing by zero.
  auto next = [&state](std::size_t n) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return n ? static_cast<std::size_t>((state >> 33) % n) : 0;
  };
  for (int i = 0; i < 20000; ++i) {
    std::string s = base[next(base.size())];
    // One to four edits are stacked on the same copy.
    for (int k = 0, n = 1 + int(next(4)); k < n; ++k) {
      // The position runs from 0 to the size inclusive. The end is a legal place to insert or
      // erase, and resize(at) can only shorten the text. A cut at 0 leaves it empty, which is why
      // the byte overwrite checks for that first.
      const std::size_t at = next(s.size() + 1);
      switch (next(4)) {
        case 0:
          if (!s.empty()) s[next(s.size())] = static_cast<char>(next(256));
          break;
        case 1:
          s.erase(at, next(12));
          break;
        case 2:
          s.insert(at, TOKENS[next(TOKENS.size())]);
          break;
        default:
          s.resize(at);
      }
    }
    ASSERT_NO_THROW(check_snapshot_codecs(s)) << s;
  }
}

TEST(SnapshotCodecsRandom, HostileShapes) {
  const std::string ents = seeds()[0];
  // Deep nesting, closed and unclosed, under a known key, an unknown one and none; the fourth text
  // is balanced at 128 levels. The rest are a 5000-digit number, an exponent beyond a double, half
  // a document, two documents run together and 300 opened objects.
  const std::vector<std::string> cases = {
      std::string(100000, '['),
      "{\"generation\":" + std::string(100000, '['),
      "{\"zz\":" + std::string(200, '[') + std::string(200, ']') + "}",
      "[" + std::string(127, '[') + std::string(127, ']') + "]",
      "{\"hp\":[" + std::string(5000, '9') + "]}",
      "{\"mana\":1e999999,\"hand\":[],\"queue\":[]}",
      ents.substr(0, ents.size() / 2),
      ents + ents,
      "[{\"Deploy\":" + std::string(300, '{'),
  };
  // Only the first 40 characters are printed, since some inputs are 100000 characters long.
  for (const auto& in : cases) ASSERT_NO_THROW(check_snapshot_codecs(in)) << in.substr(0, 40);
}

}  // namespace

}  // namespace codec_random_test
