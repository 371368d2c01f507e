/*
 * Checks a wind area that travels with a flying unit and hands out buffs to troops inside it. The
 * fixture creates the flyer together with its wind state, and each step runs one wind pass and
 * returns the buffs that pass added. From there the tests follow the pulse period, the edges of
 * the area, the time the wind lasts once its flyer is dead, and the ways it ends.
 */
#include "state/mechanics/wind.hpp"

#include <gtest/gtest.h>

#include "mechanics_field.hpp"

namespace wind_test {

namespace {

using namespace mechanics_test;

// A Blue flyer trailing a wind 1.5 tiles ahead, 8 by 9 tiles (subtiles), that slows enemies and
// hastes allies every 50 ms.
struct WindField : Mech {
  std::uint16_t flyer_row = 0;
  std::uint32_t flyer = 0;
  WindField(std::int32_t hit_speed_ms = 50, std::int32_t life_ms = 6000) {
    // The 72000 and 81000 are half extents: doubled and divided by 18000 subtiles a tile they make
    // the 8 by 9 tiles. The 2000 is the time in milliseconds the wind may stay after its flyer is
    // gone.
    flyer_row = evolved([&](card::EvoDef& e) {
      e.wind = card::WindDef{27000,
                             72000,
                             81000,
                             life_ms,
                             hit_speed_ms,
                             2000,
                             BuffApply{freeze, 500},
                             BuffApply{rage, 300}};
    });
    flyer = put(Team::Blue, Field::at(), flyer_row);
    s.evo.winds.push_back(WindState{id(flyer), Team::Blue, flyer_row, s.ents.pos[flyer], life_ms,
                                    hit_speed_ms, std::nullopt});
  }
  // Blue's forward is up the y axis, so ahead is a positive offset. It reads the first wind and
  // must not be called once that has ended.
  Vec2 centre() const { return s.evo.winds[0].at.add({0, 27000}); }
  // One pass; answers the buffs it added.
  std::vector<BuffHit> step() {
    // The buff list keeps growing from pass to pass, so the old size marks where this pass's share
    // begins.
    const std::size_t from = s.effects.buffs.size();
    wind_pass(s, s.evo.winds);
    return {s.effects.buffs.begin() + static_cast<std::ptrdiff_t>(from), s.effects.buffs.end()};
  }
  card::WindDef& def() { return *db->row_mut(flyer_row).evo->wind; }
};

TEST(Wind, PulsesOnItsPeriodFromTheCreationValue) {
  struct Case {
    std::int32_t hit_speed;
    std::vector<int> pulses;  // steps, counted from 1
  };
  // The countdown starts at a full period, and a step is 50 ms. With 150 the first three steps use
  // it up, the fourth pulses, and every third follows. Periods of 50 and below pulse on each step
  // from the second, and 0 already does on the first.
  const Case cases[] = {{150, {4, 7, 10}},
                        {50, {2, 3, 4, 5, 6, 7, 8, 9, 10}},
                        {20, {2, 3, 4, 5, 6, 7, 8, 9, 10}},
                        {0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}};
  for (const Case& k : cases) {
    WindField f(k.hit_speed);
    std::vector<int> got;
    for (int n = 1; n <= 10; ++n)
      if (!f.step().empty()) got.push_back(n);  // the flyer stands in its own area
    EXPECT_EQ(got, k.pulses) << k.hit_speed;
  }
}

TEST(Wind, BuffsEveryTroopInsideByItsSideAndNothingElse) {
  WindField f(0);
  const Vec2 c = f.centre();
  // A troop counts as inside while its own radius of 9000 reaches the area, limit included: 72000
  // + 9000 is in and 9001 is out, on both axes. The period of 0 makes the single step below a
  // pulse.
  const std::uint32_t edge_enemy = f.put(Team::Red, c.add({72000 + 9000, 81000 + 9000}), f.melee);
  const std::uint32_t past_x = f.put(Team::Red, c.add({72000 + 9001, 0}), f.melee);
  const std::uint32_t past_y = f.put(Team::Red, c.add({0, -(81000 + 9001)}), f.melee);
  const std::uint32_t ally = f.put(Team::Blue, c.add({-81000, 0}), f.melee);
  f.put(Team::Red, c, f.melee, 1000, EntityKind::Building);
  f.put(Team::Red, c, f.melee, 1000, EntityKind::PrincessTower);
  const auto got = f.step();
  std::vector<std::pair<std::uint32_t, std::uint16_t>> seen;
  for (const BuffHit& b : got) {
    seen.emplace_back(b.target.index, b.buff);
    EXPECT_EQ(b.target, f.id(b.target.index));
    EXPECT_EQ(b.time_ms, b.buff == f.freeze ? 500 : 300);
    EXPECT_EQ(b.pulse_amount, 0);
    EXPECT_FALSE(b.source);
  }
  const std::vector<std::pair<std::uint32_t, std::uint16_t>> want{
      {f.flyer, f.rage}, {edge_enemy, f.freeze}, {ally, f.rage}};
  EXPECT_EQ(seen, want);
  (void)past_x;
  (void)past_y;
}

TEST(Wind, FollowsItsFlyerThenLingersNoLongerThanItsLife) {
  struct Case {
    std::int32_t life_left;
    int steps;  // steps it lives after the flyer dies, counting the step that finds it gone
  };
  // After the flyer's death the wind has 2000 ms or the rest of its life, whichever is shorter, in
  // steps of 50 ms: 5000 is cut to 40 steps, 100 gives 2, and 120 needs a third for its last 20.
  for (const Case k : {Case{5000, 40}, Case{100, 2}, Case{120, 3}}) {
    WindField f(50, 6000);
    f.s.ents.pos[f.flyer].y += 900;
    f.step();
    EXPECT_EQ(f.s.evo.winds[0].at, f.s.ents.pos[f.flyer]);
    const Vec2 last = f.s.ents.pos[f.flyer];
    f.s.evo.winds[0].life_ms = k.life_left;
    f.kill(f.flyer);
    // Another unit takes the slot: the wind stays where its flyer died.
    const std::uint32_t other = f.put(Team::Blue, last.add({0, 50000}), f.melee);
    ASSERT_EQ(other, f.flyer);
    int n = 0;
    // The bound of 100 keeps a wind that fails to end from hanging the test.
    while (!f.s.evo.winds.empty() && n < 100) {
      f.step();
      ++n;
      if (!f.s.evo.winds.empty()) {
        EXPECT_EQ(f.s.evo.winds[0].at, last);
      }
    }
    EXPECT_EQ(n, k.steps) << k.life_left;
  }
}

// A life of 100 ms is used up by two steps and the wind goes within the second. In the other case
// the row loses its wind block while the state still refers to it, and the pass must drop the
// state without reading the block.
TEST(Wind, EndsWithItsLifeOrWithoutItsBlock) {
  WindField f(50, 100);
  f.step();
  EXPECT_EQ(f.s.evo.winds.size(), 1u);
  f.step();
  EXPECT_TRUE(f.s.evo.winds.empty());

  WindField g;
  g.db->row_mut(g.flyer_row).evo->wind.reset();
  EXPECT_TRUE(g.step().empty());
  EXPECT_TRUE(g.s.evo.winds.empty());
}

}  // namespace

}  // namespace wind_test
