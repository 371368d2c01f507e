/*
 * Tests stage_pass, which resets a unit's damage stage, held in combo_ix, when it has gone too
 * long without a swing or is held in place. The fixture gives one unit stage 3 and an entry in
 * evo.stages that pairs its id with the tick its decay window counts from. The tests then set the
 * tick, a stun or a buff and call the pass directly.
 */
#include "state/mechanics/stages.hpp"

#include <gtest/gtest.h>

#include "mechanics_field.hpp"

namespace stages_test {

namespace {

using namespace mechanics_test;

// A Blue unit whose damage climbs in stages and falls back after 7 s without a swing.
struct StageField : Mech {
  std::uint32_t u = 0;
  std::uint16_t stop_walk = 0;
  StageField() {
    BuffDef b;
    b.speed_pct = -100;
    db->buffs.push_back(b);
    stop_walk = static_cast<std::uint16_t>(db->buffs.size() - 1);
    const std::uint16_t r = evolved([](card::EvoDef& e) {
      e.stages = card::StagesDef{{14, 47, 165, 330}, {4, 9, 49}, 50, 7000};
    });
    u = put(Team::Blue, Field::at(), r);
    s.tick = 1000;
    s.evo.stages.emplace_back(id(u), 1000u);
    s.ents.combo_ix[u] = 3;
  }
  std::uint32_t last() const { return s.evo.stages[0].second; }
};

TEST(Stages, TheStageDecaysAfterTheDecayTimeWithoutASwing) {
  StageField f;
  // 7000 ms are 140 ticks of 50 ms, so a window from tick 1000 runs out at 1140; one from 1140
  // still holds at 1279.
  f.s.tick = 1139;
  stage_pass(f.s, f.s.evo.stages);
  EXPECT_EQ(f.s.ents.combo_ix[f.u], 3);
  EXPECT_EQ(f.last(), 1000u);
  f.s.tick = 1140;
  stage_pass(f.s, f.s.evo.stages);
  EXPECT_EQ(f.s.ents.combo_ix[f.u], 0);
  EXPECT_EQ(f.last(), 1140u) << "the window restarts";
  f.s.ents.combo_ix[f.u] = 2;
  f.s.tick = 1279;
  stage_pass(f.s, f.s.evo.stages);
  EXPECT_EQ(f.s.ents.combo_ix[f.u], 2);
}

TEST(Stages, AHeldUnitLosesItsStageByTheFullStopLaw) {
  struct Case {
    const char* name;
    FullStopBuff law;
    bool stunned, walk_stopped;
    std::uint8_t after;
  };
  const Case cases[] = {
      {"stunned", FullStopBuff::SpeedAndHitSpeedZero, true, false, 0},
      {"walk stopped, attacks go on", FullStopBuff::SpeedAndHitSpeedZero, false, true, 3},
      {"walk stopped, read as a stun", FullStopBuff::StunTimer, false, true, 0},
      {"free", FullStopBuff::SpeedAndHitSpeedZero, false, false, 3},
  };
  for (const Case& k : cases) {
    StageField f;
    f.s.config.calib.full_stop_buff_is_stun = k.law;
    if (k.stunned) f.s.ents.stun_ms[f.u] = 500;
    if (k.walk_stopped) f.give(f.u, f.stop_walk);
    // One tick into the window, so decay cannot be what clears the stage.
    f.s.tick = 1001;
    stage_pass(f.s, f.s.evo.stages);
    EXPECT_EQ(f.s.ents.combo_ix[f.u], k.after) << k.name;
    // The stage is put back to show that the reset acts for as long as the hold lasts, not just
    // when it starts.
    f.s.ents.combo_ix[f.u] = 3;
    f.s.tick = 1002;
    stage_pass(f.s, f.s.evo.stages);
    EXPECT_EQ(f.s.ents.combo_ix[f.u], k.after) << k.name << ", every tick of it";
  }
}

TEST(Stages, ADeadOrReplacedUnitIsSkippedAndItsEntryKept) {
  StageField f;
  f.kill(f.u);
  const std::uint32_t heir = f.put(Team::Blue, Field::at(), f.melee);
  ASSERT_EQ(heir, f.u);
  f.s.ents.combo_ix[heir] = 2;
  // The stun and the late tick would each reset the stage if the entry were matched by slot
  // instead of by id.
  f.s.ents.stun_ms[heir] = 500;
  f.s.tick = 5000;
  EXPECT_NO_THROW(stage_pass(f.s, f.s.evo.stages));
  EXPECT_EQ(f.s.ents.combo_ix[heir], 2);
  EXPECT_EQ(f.last(), 1000u);
  ASSERT_EQ(f.s.evo.stages.size(), 1u);
}

}  // namespace

}  // namespace stages_test
