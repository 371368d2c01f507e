/*
 * Checks mana_pass, which counts down each elixir producer's timer and pays its side when the
 * timer runs out. A producer must go through on_deployed first, since that loads the timer with
 * the full interval. Each call of the pass stands for one tick of 50 ms, and the tests read the
 * timer in `mana_ms` and the side's elixir to see when a payment was made, held back or cut by the
 * cap.
 */
#include "state/mechanics/elixir_producers.hpp"

#include <gtest/gtest.h>

#include "spawner_field.hpp"

namespace elixir_producers_test {

namespace {

using namespace spawner_test;

// Adds a building row that yields one elixir every 13000 ms.
struct Pumps : Spawners {
  std::uint16_t pump = 0;
  Pumps() {
    CardDef p = base_row("Pump", CardKind::Building, 6);
    p.mana = card::ManaDef{std::pair{1, 13000}, 1, 0};
    pump = row_with(p);
  }
  std::uint32_t producer(Team t) {
    const std::uint32_t u = put(t, t == Team::Blue ? Field::at() : own_half(Team::Red), pump, 1000,
                                EntityKind::Building);
    s.on_deployed(u);
    return u;
  }
  // Counted in fractions: one whole elixir is `s.mana_unit`.
  std::int64_t elixir(Team t) const { return s.player(t).mana; }
};

TEST(ElixirProducer, CollectsEveryIntervalAfterItsDeployAndCarriesTheOvershoot) {
  Pumps f;
  const std::uint32_t u = f.producer(Team::Blue);
  EXPECT_EQ(f.s.ents.mana_ms[u], 13000);
  f.s.player(Team::Blue).mana = 0;
  std::vector<std::uint32_t> paid;
  // 13000 ms at 50 ms a pass is 260 passes, so 520 passes hold exactly two payments and end on a
  // freshly loaded timer.
  for (std::uint32_t k = 1; k <= 520; ++k) {
    const std::int64_t before = f.elixir(Team::Blue);
    mana_pass(f.s);
    if (f.elixir(Team::Blue) != before) {
      EXPECT_EQ(f.elixir(Team::Blue) - before, f.s.mana_unit);
      paid.push_back(k);
    }
  }
  EXPECT_EQ(paid, (std::vector<std::uint32_t>{260, 520}));
  EXPECT_EQ(f.s.ents.mana_ms[u], 13000);
}

TEST(ElixirProducer, AtTheCapTheTimerWaitsAndTheExcessIsLost) {
  Pumps f;
  const std::int64_t cap = f.s.calib().max_mana * f.s.mana_unit;
  const std::uint32_t a = f.producer(Team::Blue);
  const std::uint32_t b = f.producer(Team::Blue);
  // One step short of zero, so both producers fall due in the same pass, while their side is full.
  f.s.ents.mana_ms[a] = f.s.ents.mana_ms[b] = 50;
  f.s.player(Team::Blue).mana = cap;
  mana_pass(f.s);
  EXPECT_EQ(f.s.ents.mana_ms[a], 0);
  EXPECT_EQ(f.s.ents.mana_ms[b], 0);
  mana_pass(f.s);
  EXPECT_EQ(f.s.ents.mana_ms[a], 0) << "held while the side is full";
  // Room for half an elixir: the first payment fills it and loses the rest, and the second
  // producer then finds the side full again. The payer's timer goes from 0 down by 50 and up by
  // 13000, hence 12950.
  f.s.player(Team::Blue).mana = cap - f.s.mana_unit / 2;
  mana_pass(f.s);
  EXPECT_EQ(f.elixir(Team::Blue), cap) << "half an elixir lost";
  EXPECT_EQ(f.s.ents.mana_ms[a], 12950) << "the earlier producer collects";
  EXPECT_EQ(f.s.ents.mana_ms[b], 0) << "the later one waits for room";
}

TEST(ElixirProducer, DeployingOrStunnedProducersKeepTheirTimer) {
  struct Case {
    const char* name;
    std::int32_t deploy_ms, stun_ms;
    bool stun_pauses;
    std::int32_t timer;
  };
  // A timer that runs loses one 50 ms step, 13000 to 12950; one that is paused keeps its full
  // 13000.
  const Case cases[] = {{"running", 0, 0, true, 12950},
                        {"deploying", 500, 0, true, 13000},
                        {"stunned", 0, 500, true, 13000},
                        {"stunned, stuns do not pause", 0, 500, false, 12950}};
  for (const Case& k : cases) {
    Pumps f;
    f.s.config.calib.stun_pauses_production = k.stun_pauses;
    const std::uint32_t u = f.producer(Team::Red);
    f.s.ents.deploy_ms[u] = k.deploy_ms;
    f.s.ents.stun_ms[u] = k.stun_ms;
    mana_pass(f.s);
    EXPECT_EQ(f.s.ents.mana_ms[u], k.timer) << k.name;
  }
}

TEST(ElixirProducer, AScaledRateDoublesTheStepInTheLastMinuteAndInOvertime) {
  struct Case {
    const char* name;
    std::uint32_t tick;
    bool overtime;
    std::int32_t step;
  };
  const Calib shipped = Calib::shipped();
  // The first tick at the doubled rate. The cases take this tick and the one before it to pin the
  // boundary exactly.
  const std::uint32_t last_minute = static_cast<std::uint32_t>(
      (shipped.regular_time_s - shipped.mana_speed_up_remaining_s) * 1000 / shipped.tick_ms);
  // Tick 10 lies far from the end of regular time, so in the overtime case the flag alone must
  // double the step.
  const Case cases[] = {{"single rate", last_minute - 1, false, 50},
                        {"the last minute", last_minute, false, 100},
                        {"overtime", 10, true, 100}};
  for (const Case& k : cases) {
    Pumps f;
    f.s.config.calib.production_rate = ProductionRate::ScaledWithElixirRate;
    const std::uint32_t u = f.producer(Team::Blue);
    f.s.tick = k.tick;
    f.s.overtime = k.overtime;
    mana_pass(f.s);
    EXPECT_EQ(13000 - f.s.ents.mana_ms[u], k.step) << k.name;
  }
}

}  // namespace

}  // namespace elixir_producers_test
