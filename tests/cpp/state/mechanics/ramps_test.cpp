#include "state/mechanics/ramps.hpp"

#include <gtest/gtest.h>

#include "../../combat/combat_field.hpp"

namespace ramps_test {

namespace {

using namespace combat_test;

// A melee troop that ramps: levels at 3 and 6 attacks in a row, 300 ms of grace.
struct Ramp : Field {
  std::uint16_t ramper = 0, plain = 0, lv1 = 0, lv2 = 0, slow99 = 0;
  std::uint32_t a = 0, t = 0;

  explicit Ramp(Start st = Start()) : Field(st) {
    BuffDef d;
    d.hit_speed_pct = 120;
    db->buffs.push_back(d);
    lv1 = static_cast<std::uint16_t>(db->buffs.size() - 1);
    d.hit_speed_pct = 150;
    db->buffs.push_back(d);
    lv2 = static_cast<std::uint16_t>(db->buffs.size() - 1);
    d.hit_speed_pct = -99;
    db->buffs.push_back(d);
    slow99 = static_cast<std::uint16_t>(db->buffs.size() - 1);
    CardDef r = db->row(melee);
    r.name = "Ramper";
    r.ramp = card::RampDef{300,
                           {card::RampLevel{3, std::nullopt, BuffApply{lv1, 536870911}},
                            card::RampLevel{6, std::nullopt, BuffApply{lv2, 536870911}}}};
    ramper = db->push(r).value();
    plain = melee;
    a = put(Team::Blue, Field::at(), ramper);
    t = put(Team::Red, Field::at(0, 18000), melee, 1000000);
    aim(a, t);
    s.warps.ramps.push_back(RampRun{s.ents.id_of(a), 0, 0, s.ents.pos[a]});
  }

  // What the Attack phase does at each fired attack: the count step, then the level landing.
  void fire() {
    s.hit_follow_ups(a, s.projectiles.size(), s.ents.id_of(t), 0);
    s.swing_started(a);
  }
  const RampRun& run() const { return s.warps.ramps.at(0); }
  // The ramp buff rows the unit holds, in slot order.
  std::vector<std::uint16_t> held() const {
    std::vector<std::uint16_t> out;
    for (const BuffSlot& b : s.ents.buffs_of(a))
      if (!b.empty() && (b.id == lv1 + 1 || b.id == lv2 + 1))
        out.push_back(static_cast<std::uint16_t>(b.id - 1));
    return out;
  }
  void walk(std::int32_t dx = 100) { s.ents.pos[a].x += dx; }
};

TEST(Ramp, LevelsLandAtTheirMarksAndTheCountStopsAt99) {
  Ramp f;
  const std::vector<std::uint16_t> none;
  const std::vector<std::uint16_t> first{f.lv1};
  const std::vector<std::uint16_t> second{f.lv2};
  for (int k = 1; k <= 110; ++k) {
    f.fire();
    ramp_pass(f.s, f.s.warps);  // standing still: the count survives every pass
    EXPECT_EQ(f.run().count, std::min(k, 99)) << k;
    EXPECT_EQ(f.held(), k < 3 ? none : k < 6 ? first : second) << k;
  }
  EXPECT_EQ(f.run().grace_ms, 300);
}

TEST(Ramp, MovingWithoutAttackingSpendsTheGraceOnTheSixthPass) {
  Ramp f;
  const std::int32_t tick = f.s.calib().tick_ms;
  ASSERT_EQ(tick, 50);
  for (int k = 0; k < 3; ++k) f.fire();
  ramp_pass(f.s, f.s.warps);
  ASSERT_EQ(f.held().size(), 1u);
  for (int pass = 1; pass <= 6; ++pass) {
    f.walk();
    ramp_pass(f.s, f.s.warps);
    EXPECT_EQ(f.run().grace_ms, 300 - 50 * pass) << pass;
    EXPECT_EQ(f.run().count, pass < 6 ? 3 : 0) << pass;
    EXPECT_EQ(f.held().empty(), pass == 6) << pass;
    EXPECT_EQ(f.run().at, f.s.ents.pos[f.a]);
  }
  // A pass that finds it standing drains nothing; an attack refills the grace.
  ramp_pass(f.s, f.s.warps);
  EXPECT_EQ(f.run().grace_ms, 0);
  f.fire();
  EXPECT_EQ(f.run().count, 1);
  EXPECT_EQ(f.run().grace_ms, 300);
}

TEST(Ramp, UnderTheOwnWalkLawOnlyAStepTheUnitAskedForInTheLastMoveDrains) {
  struct Case {
    const char* what;
    std::int32_t step;
    std::uint8_t pushed;
    bool entry;   // the unit has an entry in the Move phase's walk record
    bool loaded;  // the working buffers are lost between the Move and the Status phase
    bool drains;
  };
  const Case cases[] = {
      {"walked", 40, 0, true, false, true},
      {"stood", 0, 0, true, false, false},
      {"stepped by its ladder", 40, 1, true, false, true},
      {"pushed without a step", 0, 1, true, false, false},
      {"made after the Move phase", 40, 0, false, false, false},
      // A copy started as loaded holds no walk record; the mark travels with the board.
      {"walked, then saved and loaded", 40, 0, true, true, true},
      {"stood, then saved and loaded", 0, 0, true, true, false},
  };
  for (const Case& c : cases) {
    Start st;
    st.calib.ramp_grace_move = RampGraceMove::Client15535OwnWalk;
    Ramp f(st);
    f.fire();
    auto& sc = f.s.scratch;
    const std::size_t n = c.entry ? f.s.ents.len() : f.a;
    sc.walk_step.assign(n, 0);
    sc.pushed.assign(n, 0);
    if (c.entry) {
      sc.walk_step[f.a] = c.step;
      sc.pushed[f.a] = c.pushed;
    }
    note_ramp_walks(f.s, f.s.warps);
    if (c.loaded) sc = Scratch{};
    f.walk(-500);  // carried, whatever it walked
    const std::int32_t before = f.run().grace_ms;
    ASSERT_EQ(before, 300) << c.what;
    ramp_pass(f.s, f.s.warps);
    EXPECT_EQ(f.run().grace_ms, c.drains ? before - 50 : before) << c.what;
  }
}

TEST(Ramp, AWalkMarkBelongsToTheUnitNotToItsSlot) {
  Start st;
  st.calib.ramp_grace_move = RampGraceMove::Client15535OwnWalk;
  Ramp f(st);
  f.s.scratch.walk_step.assign(f.s.ents.len(), 0);
  f.s.scratch.walk_step[f.a] = 40;
  note_ramp_walks(f.s, f.s.warps);
  ASSERT_EQ(f.s.warps.ramps_walked, std::vector<EntityId>{f.s.ents.id_of(f.a)});
  // The walker dies after the Move phase and a new ramping unit takes its slot: the new unit
  // stood, whatever the old one's entry of the walk record says.
  f.s.ents.despawn(f.s.ents.id_of(f.a));
  const Vec2 p = Field::at(3000, 3000);
  ASSERT_TRUE(f.s.spawn_with(Team::Blue, f.ramper, 1, p.x, p.y, EntityKind::Troop, true).ok());
  ASSERT_EQ(f.s.warps.ramps.back().id.index, f.a);
  f.s.warps.ramps.back().grace_ms = 300;
  ramp_pass(f.s, f.s.warps);
  ASSERT_EQ(f.s.warps.ramps.size(), 1u);
  EXPECT_EQ(f.run().grace_ms, 300);
}

TEST(Ramp, TheShippedLawMarksNoWalk) {
  Ramp f;
  f.s.scratch.walk_step.assign(f.s.ents.len(), 40);
  note_ramp_walks(f.s, f.s.warps);
  EXPECT_TRUE(f.s.warps.ramps_walked.empty());
}

TEST(Ramp, StunAndFullHitSlowDropTheRampButANearlyFullSlowDoesNot) {
  struct Case {
    const char* what;
    bool stun;
    int slow;  // 0 none, 1 the 99 % slow, 2 a full hit-speed stop
    bool falls;
  };
  const Case cases[] = {
      {"still stunned", true, 0, true},
      {"hit speed stopped", false, 2, true},
      {"slowed by 99 %", false, 1, false},
  };
  for (const Case& c : cases) {
    Ramp f;
    for (int k = 0; k < 4; ++k) f.fire();
    if (c.stun) f.s.ents.stun_ms[f.a] = 100;
    if (c.slow == 1) f.give(f.a, f.slow99);
    if (c.slow == 2) f.give(f.a, f.jam);
    ramp_pass(f.s, f.s.warps);
    EXPECT_EQ(f.run().count, c.falls ? 0 : 4) << c.what;
    EXPECT_EQ(f.held().empty(), c.falls) << c.what;
    // Only the ramp's buffs go: the slow stays.
    if (c.slow == 2) {
      EXPECT_EQ(f.s.ents.buffs_of(f.a)[1].id, f.jam + 1) << c.what;
    }
  }
}

TEST(Ramp, RowWithoutARampOrAGoneUnitDropsTheRecordForGood) {
  Ramp f;
  f.fire();
  f.s.rebind_unit(f.a, f.plain, false);
  ramp_pass(f.s, f.s.warps);
  EXPECT_TRUE(f.s.warps.ramps.empty());
  // Turning back brings no record, and attacks with none do nothing.
  f.s.rebind_unit(f.a, f.ramper, false);
  f.fire();
  ramp_pass(f.s, f.s.warps);
  EXPECT_TRUE(f.s.warps.ramps.empty());

  // A dead carrier whose slot is taken by a new ramping unit: the old record is dropped, the new
  // unit is not touched by it.
  Ramp g;
  for (int k = 0; k < 3; ++k) g.fire();
  const EntityId old = g.s.ents.id_of(g.a);
  g.s.ents.despawn(old);
  const std::uint32_t again = g.put(Team::Blue, Field::at(), g.ramper);
  ASSERT_EQ(again, g.a);
  ASSERT_NE(g.s.ents.id_of(again), old);
  g.fire();  // the new unit has no record: nothing counts
  EXPECT_EQ(g.run().count, 3);
  ramp_pass(g.s, g.s.warps);
  EXPECT_TRUE(g.s.warps.ramps.empty());
}

TEST(Ramp, ASpawnedRampingUnitGetsARecordAtItsPoint) {
  Ramp f;
  f.s.warps.ramps.clear();
  const Vec2 p = Field::at(3000, 3000);
  ASSERT_TRUE(f.s.spawn_with(Team::Blue, f.ramper, 1, p.x, p.y, EntityKind::Troop, true).ok());
  ASSERT_EQ(f.s.warps.ramps.size(), 1u);
  EXPECT_EQ(f.s.warps.ramps[0].count, 0);
  EXPECT_EQ(f.s.warps.ramps[0].grace_ms, 0);
  EXPECT_EQ(f.s.warps.ramps[0].at, p);
}

}  // namespace

}  // namespace ramps_test
