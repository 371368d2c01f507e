// The idle tick against the full one: two copies of a battle given the same plays, one ticked as
// the engine ticks it, the other through every phase on every tick.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../battle_support.hpp"
#include "../frame_support.hpp"
#include "state/frame.hpp"
#include "state/snapshot/state_hash.hpp"

namespace battle_idle_test {

namespace {

using namespace battle_test;

struct Stream {
  std::uint64_t s;
  std::uint32_t below(std::uint32_t n) {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::uint32_t>((s >> 33) % n);
  }
};

// Short battles, so that the overtime and each tiebreak come round; sparse plays, so that the
// board stands idle between the fights, the buildings' lives and the spells.
TEST(BattleIdle, IdleTicksChangeWhatTheFullTickChanges) {
  struct Case {
    TickOrder order;
    OvertimeTiebreak tiebreak;
    ComboPushback combo;
  } cases[] = {
      {TickOrder::Client16402, OvertimeTiebreak::ClientHpDrain, ComboPushback{}},
      {TickOrder::Client16402, OvertimeTiebreak::LowestTowerHpFraction, ComboPushback{}},
      {TickOrder::LegacyMoveBeforeAttack, OvertimeTiebreak::NoneDraw, ComboPushback{}},
      {TickOrder::ClientSequentialStrike, OvertimeTiebreak::ClientHpDrain,
       ComboPushback::Client15535LadderArmedAtHit},
  };
  const Framed framed;
  std::size_t idle = 0;
  for (std::uint64_t seed = 1; seed <= 12; ++seed) {
    const Case& c = cases[seed % std::size(cases)];
    Start st;
    st.calib.tick_order = c.order;
    st.calib.overtime_tiebreak = c.tiebreak;
    st.calib.combo_pushback = c.combo;
    st.calib.regular_time_s = 40;
    st.calib.overtime_s = 20;
    st.args.seed = seed;
    BattleState fast = st.must();
    // A king waking from the first tick, and a tower low enough for the drain to bring down.
    if (seed % 3 == 0) fast.king_wake_ms[1] = 0;
    if (seed % 2 == 0) fast.ents.hp[fast.towers[0][1]->index] = 160;
    BattleState full = fast;
    Stream rng{seed};
    while (!fast.outcome && fast.tick < 4000) {
      for (std::uint8_t team = 0; team < 2; ++team) {
        if (rng.below(60) != 0) continue;
        const std::size_t slot = rng.below(4);
        const auto x = static_cast<std::int32_t>(rng.below(324000));
        const auto y = static_cast<std::int32_t>(rng.below(576000));
        const bool a = fast.deploy_slot(team, slot, x, y).ok();
        const bool b = full.deploy_slot(team, slot, x, y).ok();
        ASSERT_EQ(a, b);
      }
      const std::uint32_t t = fast.tick;
      const bool due = fast.idle_due();
      fast.tick_once();
      full.tick_full();
      ASSERT_EQ(hash_state(fast, false), hash_state(full, false))
          << "seed " << seed << " tick " << t;
      if (!due) continue;
      // The frame reads the same board; it is compared on the first idle ticks of each stretch.
      if (++idle % 64 < 2) {
        ASSERT_EQ(frame_json(fast, framed.in).value(), frame_json(full, framed.in).value())
            << "seed " << seed << " tick " << t;
      }
    }
    EXPECT_TRUE(fast.outcome.has_value()) << seed;
    EXPECT_EQ(fast.outcome, full.outcome) << seed;
  }
  EXPECT_GT(idle, 1000u);
}

}  // namespace

}  // namespace battle_idle_test
