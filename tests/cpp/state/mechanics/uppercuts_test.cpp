#include "state/mechanics/uppercuts.hpp"

#include <gtest/gtest.h>

#include "mechanics_field.hpp"
#include "state/mechanics/knock_back.hpp"

namespace uppercuts_test {

namespace {

using namespace mechanics_test;

struct Uppercut : Mech {
  std::uint16_t knight = 0;
  std::uint32_t attacker = 0, victim = 0;
  explicit Uppercut(std::uint8_t every = 2, std::int32_t push = 1000) {
    knight =
        evolved([&](card::EvoDef& e) { e.uppercut = card::UppercutDef{every, push, 1000, 1000}; });
    attacker = put(Team::Blue, Field::at(), knight);
    // Red's troop stands in Blue's half, straight below its own king.
    victim = put(Team::Red, {king_x(Team::Red), Field::at().y + 18000}, melee);
    s.tick = 50;
  }
  std::int32_t king_x(Team t) const {
    const Rect& b = s.arena().king_blocks.at(team_index(t));
    return (b.min.x + b.max.x) / 2;
  }
  void attack(std::uint32_t at) { uppercut_count(s, s.evo, attacker, at, s.ents.generation[at]); }
};

TEST(Uppercuts, KnockBackScheduleOfAPush) {
  struct Case {
    std::int32_t push, steps, sum;
  };
  for (const Case k : {Case{1000, 9, 1125}, Case{4000, 18, 4275}, Case{0, 1, 25}, Case{-5, 1, 25},
                       Case{23000, 43, 23650}}) {
    const std::int32_t n = knock::steps(k.push);
    EXPECT_EQ(n, k.steps) << k.push;
    EXPECT_EQ(knock::STEP * n * (n + 1) / 2, k.sum) << k.push;
    EXPECT_EQ(knock::move_on(n, n + 1), -25);
    EXPECT_EQ(knock::move_on(n, n), 0);
  }
  // A large push is held to 250 a tick on its first ticks: 3100 in all for a push of 4000.
  std::int32_t total = 0;
  for (std::int32_t g = 1; g <= 19; ++g) total += knock::move_on(18, g);
  EXPECT_EQ(total, 3100);
  EXPECT_EQ(knock::move_on(18, 1), 250);
}

TEST(Uppercuts, EverySecondAttackOnATroopArms) {
  Uppercut f;
  const std::uint32_t tower =
      f.put(Team::Red, Field::at(0, 30000), f.melee, 3000, EntityKind::Building);
  std::vector<std::size_t> runs;
  for (int k = 1; k <= 6; ++k) {
    f.attack(k == 4 ? tower : f.victim);
    runs.push_back(f.s.evo.uppercuts.size());
  }
  // Attacks 2 and 6 arm on the troop (the second replacing the first); attack 4 hit a building.
  EXPECT_EQ(runs, (std::vector<std::size_t>{0, 1, 1, 1, 1, 1}));
  EXPECT_EQ(f.s.evo.uppercuts[0].mark, 50u);
  EXPECT_EQ(f.s.evo.uppercuts[0].root_from, 70u);
  EXPECT_EQ(f.s.evo.uppercuts[0].root_until, 90u);
  // The counter dies with its attacker: a new unit in the slot starts from one again.
  f.kill(f.attacker);
  uppercut_runs(f.s, f.s.evo);
  EXPECT_TRUE(f.s.evo.uppercut_counts.empty());
  f.attacker = f.put(Team::Blue, Field::at(), f.knight);
  f.s.evo.uppercuts.clear();
  f.attack(f.victim);
  EXPECT_TRUE(f.s.evo.uppercuts.empty());
  f.attack(f.victim);
  EXPECT_EQ(f.s.evo.uppercuts.size(), 1u);
}

// A push of 1000: nothing on the arming tick and the next, then ten ticks of 200, 175, ... 25, 0
// and -25 native units toward the troop's own king, stunned for all ten; rooted from tick 70.
TEST(Uppercuts, ThePushMovesTowardTheOwnKingThenTheRootPins) {
  Uppercut f(1, 1000);
  const Vec2 start = f.s.ents.pos[f.victim];
  f.attack(f.victim);
  std::vector<std::int32_t> dy;
  std::int32_t last = start.y;
  f.run_to(
      90, [&] { uppercut_runs(f.s, f.s.evo); },
      [&](std::uint32_t t) {
        if (t == 51) {
          EXPECT_EQ(f.s.ents.stun_ms[f.victim], 0);
        }
        if (t == 52) {
          EXPECT_EQ(f.s.ents.stun_ms[f.victim], 10 * f.s.calib().tick_ms);
        }
        if (t <= 61) dy.push_back((f.s.ents.pos[f.victim].y - last) / 18);
        last = f.s.ents.pos[f.victim].y;
        // Something else moving the troop during the root is undone on the next pass.
        if (t == 70) f.s.ents.pos[f.victim].y -= 5000;
        if (t == 71) {
          EXPECT_EQ(f.s.ents.pos[f.victim], *f.s.evo.uppercuts.at(0).pin);
        }
        EXPECT_EQ(f.s.evo.uppercuts.size(), t < 89 ? 1u : 0u) << t;
      });
  EXPECT_EQ(dy, (std::vector<std::int32_t>{0, 0, 200, 175, 150, 125, 100, 75, 50, 25, 0, -25}));
  EXPECT_EQ(f.s.ents.pos[f.victim].x, start.x);
}

TEST(Uppercuts, TheArenaEdgeStopsThePushAtTheUnitsRadius) {
  Uppercut f(1, 4000);
  // A Blue troop overlapping the left edge, level with its king: the push toward the king is
  // clamped back inside by the troop's radius.
  f.s.ents.team[f.victim] = Team::Blue;
  f.s.ents.team[f.attacker] = Team::Red;
  const Rect& k = f.s.arena().king_blocks.at(0);
  f.s.ents.pos[f.victim] = {1800, (k.min.y + k.max.y) / 2};
  f.attack(f.victim);
  f.s.tick = 52;
  uppercut_runs(f.s, f.s.evo);
  EXPECT_EQ(f.s.ents.pos[f.victim].x, f.s.ents.radius[f.victim]);
}

// A struck unit that dies mid-push takes its run with it, even when its slot is reused at once.
TEST(Uppercuts, AVictimThatDiesMidPushEndsItsRun) {
  Uppercut f(1, 4000);
  f.attack(f.victim);
  f.s.tick = 55;
  uppercut_runs(f.s, f.s.evo);
  f.kill(f.victim);
  const std::uint32_t other = f.put(Team::Red, Field::at(0, 40000), f.melee);
  ASSERT_EQ(other, f.victim);
  const Vec2 at = f.s.ents.pos[other];
  ++f.s.tick;
  uppercut_runs(f.s, f.s.evo);
  EXPECT_TRUE(f.s.evo.uppercuts.empty());
  EXPECT_EQ(f.s.ents.pos[other], at);
}

}  // namespace

}  // namespace uppercuts_test
