// The working columns the Target, Path and Move phases fill for their tick carry that tick: a pass
// that finds one filled for an earlier tick (its own tick's filler has not run) is refused, in
// every build, and never reads what an earlier tick left.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../mechanics/mechanics_field.hpp"
#include "core/fault.hpp"
#include "state/mechanics/ramps.hpp"
#include "state/target_context.hpp"

namespace stale_columns_test {

namespace {

using namespace mechanics_test;

// A charging runner and a ramping walker under the laws that read the walk, each tick's columns
// filled by full ticks.
struct Walkers : Mech {
  std::uint32_t runner = 0, ramper = 0;
  explicit Walkers(Start st) : Mech{Field(st)} {
    const std::uint16_t run_row = row_with([](CardDef& r) {
      r.charge = card::ChargeDef{250, 400, 200};
      r.speed = 60;
    });
    const std::uint16_t ramp_row =
        row_with([](CardDef& r) { r.ramp = card::RampDef{300, {}}; }, "Ramper");
    runner = put(Team::Blue, Field::at(), run_row);
    const Vec2 p = Field::at(3000, 0);
    ramper = s.spawn_with(Team::Blue, ramp_row, 1, p.x, p.y, EntityKind::Troop, true).value().index;
    for (int k = 0; k < 3; ++k) s.tick_once();
  }
};

Start walk_laws() {
  Start st;
  st.calib.ramp_grace_move = RampGraceMove::Client15535OwnWalk;
  st.calib.death_ring_direction = DeathRingDirection::Client15535WalkStep;
  st.calib.doomed_lane_tower = DoomedLaneTower::WalkersTakeKing;
  return st;
}

TEST(StaleColumns, EveryReaderRefusesAColumnOfAnEarlierTick) {
  const card::DeathSpawnDef ring{0, 3, 1000, std::nullopt};
  struct Case {
    const char* reader;
    std::function<void(Walkers&)> read;
  };
  const Case cases[] = {
      {"the Move phase's planned moves", [](Walkers& f) { f.s.apply_moves(false); }},
      {"the charge pass", [](Walkers& f) { f.s.charge_pass(); }},
      {"the spell step's planned steps", [](Walkers& f) { f.s.step_spells(); }},
      {"the ramp walk marks", [](Walkers& f) { note_ramp_walks(f.s, f.s.warps); }},
      {"the walk-target pick's doomed towers",
       [](Walkers& f) { static_cast<void>(target::lane_doomed_of(f.s)); }},
      {"the death ring's heading",
       [&](Walkers& f) {
         std::vector<PendingSpawn> members;
         f.s.place_death_spawn(f.runner, ring, members);
       }},
  };
  for (const Case& c : cases) {
    Walkers f(walk_laws());
    // In the tick that filled them, every reader takes the columns.
    --f.s.tick;
    EXPECT_NO_THROW(c.read(f)) << c.reader;
    // The next tick, before its own phases fill them again.
    ++f.s.tick;
    try {
      c.read(f);
      ADD_FAILURE() << c.reader << " read a column of the last tick";
    } catch (const Fault& e) {
      EXPECT_EQ(std::string(e.what()),
                "a working column was read in a later tick than it was filled for")
          << c.reader;
    }
  }
}

TEST(StaleColumns, ABattleNeverReadsAStaleColumnInAnyTickOrder) {
  for (const TickOrder order : {TickOrder::Client16402, TickOrder::LegacyMoveBeforeAttack,
                                TickOrder::ClientSequentialStrike}) {
    Start st = walk_laws();
    st.calib.tick_order = order;
    Walkers f(st);
    EXPECT_NO_THROW(for (int k = 0; k < 40; ++k) f.s.tick_once()) << static_cast<int>(order);
  }
}

}  // namespace

}  // namespace stale_columns_test
