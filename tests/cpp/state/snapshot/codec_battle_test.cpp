// A battle on the shipped card table, a few seconds in, travels through the snapshot codecs
// unchanged: every record read back equals the one written, and the state hash of the read-back
// state equals the original's.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "codec_support.hpp"
#include "state/battle_state.hpp"
#include "state/host_step.hpp"
#include "state/snapshot/codec_entities.hpp"
#include "state/snapshot/codec_players.hpp"
#include "state/snapshot/codec_queues.hpp"
#include "state/snapshot/state_hash.hpp"

namespace codec_battle_test {

namespace {

using namespace skirmosim;
using namespace skirmosim::state;
using namespace codec_test;

// Keeps two mappings that are inverse to each other: playable goes from catalogue id to table row,
// ids from row back to id.
struct Shipped {
  CatalogueHandle db;
  std::vector<std::uint16_t> playable;
  std::vector<std::int32_t> ids;  // catalogue row -> catalogue id

  Shipped() {
    auto cards = std::make_shared<card::CardDb>(card::CardDb::from_json_str().value());
    for (std::size_t i = 0; i < cards->rows.size(); ++i) {
      const card::CardDef& d = cards->rows[i];
      // The last condition drops a row whose name looks up to a different row, so a name that
      // occurs twice is kept at most once.
      if (d.name == "KingTower" || d.name == "PrincessTower" || d.summon_only || d.evo ||
          d.form_of || cards->index(d.name) != static_cast<std::uint16_t>(i))
        continue;
      playable.push_back(static_cast<std::uint16_t>(i));
    }
    // Every row gets an entry, -1 if it was left out. With row 0 skipped and row 1 the first one
    // kept, playable starts {1} and ids starts {-1, 0}.
    ids.assign(cards->rows.size(), -1);
    for (std::size_t k = 0; k < playable.size(); ++k) ids[playable[k]] = static_cast<int>(k);
    db = cards;
  }
};

BattleState battle(const Shipped& s) {
  const Result<Calib> calib(Calib::shipped());
  ResetContext ctx;
  ctx.catalogue = s.playable;
  ctx.cards = s.db;
  ctx.calib = &calib;
  ctx.card_level = default_card_level(*s.db);
  ctx.command_delay_ticks = {0, 3};  // Red's plays wait in the command queue
  ResetArgs args;
  args.seed = 11;
  // Blue holds ids 0 to 7 and Red 8 to 15, so the decks share no card and the table must yield at
  // least 16 playable rows.
  for (int side = 0; side < 2; ++side) {
    std::vector<std::int64_t> deck;
    for (int k = 0; k < 8; ++k) deck.push_back(side * 8 + k);
    args.decks.push_back(deck);
  }
  auto r = reset_battle(ctx, args);
  EXPECT_TRUE(r.ok()) << r.error();
  BattleState b = std::move(r).value();
  const Arena& a = b.arena();
  // Seven rounds of 60 ticks and one of 1 make 421 ticks. Red's delay of 3 ticks outlasts that
  // final single tick.
  for (int round = 0; round < 8; ++round) {
    const std::vector<HostCommand> cmds = {
        {0, round % 4, a.width / 2 - 20000 + 5000 * round, a.height / 4},
        {1, (round + 1) % 4, a.width / 2 + 20000 - 5000 * round, 3 * a.height / 4}};
    EXPECT_TRUE(apply_commands(b, cmds, s.ids).ok());
    run_ticks(b, round == 7 ? 1 : 60, s.ids);  // the last of Red's plays still waits
  }
  return b;
}

TEST(SnapshotCodecs, ABattleOnTheShippedTableRoundTrips) {
  const Shipped shipped;
  const BattleState b = battle(shipped);
  // Without these two guards the round trips below could pass on nearly empty lists.
  ASSERT_GT(b.ents.len(), 12u);
  ASSERT_FALSE(b.commands.empty());
  expect_round_trip(b.ents);
  expect_round_trip(b.players);
  expect_round_trip(b.commands);
  expect_round_trip(b.spawn_queue);
  expect_round_trip(b.scheduled);
  expect_round_trip(b.outcome);

  // Starting from a copy leaves only the five parts put through JSON able to change the hash;
  // outcome keeps its copied value and is covered by its round trip above.
  BattleState back = b;
  back.ents = json::read<Entities>(json::write(b.ents)).value();
  back.players = json::read<std::array<PlayerState, 2>>(json::write(b.players)).value();
  back.commands = json::read<std::vector<PendingCommand>>(json::write(b.commands)).value();
  back.spawn_queue = json::read<std::vector<PendingSpawn>>(json::write(b.spawn_queue)).value();
  back.scheduled = json::read<std::vector<Scheduled>>(json::write(b.scheduled)).value();
  EXPECT_EQ(hash_state(back, false), hash_state(b, false));
}

}  // namespace

}  // namespace codec_battle_test
