/*
 * Checks the path phase, which works out a unit's step for the tick without applying it, and the
 * obstacle lists it plans around. A Field holds a battle with two extra cards and places units on
 * cells; a test writes unit fields by hand, calls phase_path, then reads the step from
 * scratch.moves and the plan from the unit's route fields. Tests that run several ticks add the
 * step to the position or advance the tick themselves. The obstacle tests call build_obstacles
 * directly and compare lists kept between calls with lists built afresh.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "../battle_support.hpp"
#include "movement/path2026.hpp"
#include "state/mechanics/live_units.hpp"

namespace battle_path_test {

namespace {

using namespace battle_test;

Start fitted() {
  Start st;
  st.calib.path_search = PathSearch::TraceFittedAstar;
  return st;
}

// A battle under the fitted 2026 step with a stomping card and a death bomb in its catalogue.
struct Field {
  BattleState s;
  std::uint16_t stomper = 0, bomb = 0;

  explicit Field(Start st = fitted()) : s(st.must()) {
    auto db = std::make_shared<card::CardDb>(*s.config.cards);
    CardDef st_row = base_row("Stomper", CardKind::Troop, 4);
    // Walks for 600 ms, then stands for 300: a cycle of 900 ms, or 18 ticks of 50.
    st_row.stop_movement_after_ms = 600;
    st_row.wait_ms = 300;
    stomper = db->push(std::move(st_row)).value();
    CardDef b = spell_row("Bomb", 0, card::SpellShape::AreaEffect{});
    b.summon_only = true;
    b.collision_radius = 5400;
    bomb = db->push(std::move(b)).value();
    s.config.cards = db;
  }

  // Cells are 9000 subtiles wide and the result is the middle of one, so (14, 10) is (130500,
  // 94500).
  Vec2 at(std::int32_t col, std::int32_t row) const {
    return s.arena().half_to_subtile_center(col, row);
  }

  // The radius counts twice: in the reach at which a walker stops, and in which cells around a
  // goal end a route. Kinds other than troops get no speed, so they stay where they are put.
  std::uint32_t put(Team team, Vec2 pos, EntityKind kind = EntityKind::Troop,
                    std::uint16_t card = catalogue().knight, std::int32_t radius = 9000) {
    NewEntity e;
    e.team = team;
    e.kind = kind;
    e.card = card;
    e.hp = 100;
    e.pos = pos;
    e.radius = radius;
    e.speed = kind == EntityKind::Troop ? 900 : 0;  // 50 native units a tick
    return s.ents.spawn(e).index;
  }

  // A Blue walker at cell (14, 10) going for a Red troop at cell (14, 20), on open ground.
  std::pair<std::uint32_t, std::uint32_t> walker(std::uint16_t card = catalogue().knight) {
    const std::uint32_t goal = put(Team::Red, at(14, 20));
    const std::uint32_t u = put(Team::Blue, at(14, 10), EntityKind::Troop, card);
    s.ents.target[u] = s.ents.id_of(goal);
    return {u, goal};
  }

  Vec2 move(std::uint32_t u) const { return s.scratch.moves.at(u); }
};

// The route is stored goal first, so the next waypoint is at the back and leaves by pop_back.
// After one step of 900 the walker is 8100 from the middle of row 11, which goes; after the second
// it is 16200 from row 12, which goes too, one waypoint a tick.
TEST(BattlePath, FittedStepPlansWalksOneTickAndTakesOneWaypoint) {
  Field f;
  const auto [u, goal] = f.walker();
  f.s.phase_path();
  // The goal set is the cells within the goal's radius: the route stops one cell short of it.
  EXPECT_EQ(f.s.ents.route_goal[u], (Vec2{14, 19}));
  // Under the fitted step last_plan_tick keeps the friendly signature the plan was made against,
  // not a tick; a later difference between the two is what asks for a new plan.
  EXPECT_EQ(f.s.ents.last_plan_tick[u], f.s.scratch.friendly_sig[0]);
  EXPECT_EQ(f.move(u), (Vec2{0, 900}));
  // Cell (14, 11) lay within the arrival radius after the move and left the route; the frozen
  // heading now points at the next one.
  std::vector<Vec2> rest;
  for (std::int32_t row = 19; row >= 12; --row) rest.push_back(f.at(14, row));
  EXPECT_EQ(f.s.ents.route[u], rest);
  EXPECT_EQ(f.s.ents.seg_dir[u], (Vec2{0, 256}));
  EXPECT_EQ(f.s.ents.move_ticks[u], 1u);
  // The goal, with nothing in sight, sets off for its own tower; the walker's route was planned to
  // where it stood, as no move is applied before the Move phase.
  EXPECT_NE(f.move(goal), (Vec2{}));

  // A second tick on the kept route takes the next waypoint only.
  f.s.ents.pos[u] = f.s.ents.pos[u].add(f.move(u));
  f.s.phase_path();
  rest.pop_back();
  EXPECT_EQ(f.s.ents.route[u], rest);
  EXPECT_EQ(f.move(u), (Vec2{0, 900}));
}

// Planning is done in the walker's own frame, with Red's turned round, and the result is carried
// back to the board. Steps are therefore opposite and route points map through from_frame, while
// route_goal needs no mapping and is equal for both.
TEST(BattlePath, RedWalksTheMirrorOfBlue) {
  Field blue, red;
  const auto [b, bg] = blue.walker();
  const Arena& a = red.s.arena();
  const std::uint32_t rg = red.put(Team::Blue, a.from_frame(true, red.at(14, 20)));
  const std::uint32_t r = red.put(Team::Red, a.from_frame(true, red.at(14, 10)));
  red.s.ents.target[r] = red.s.ents.id_of(rg);
  blue.s.phase_path();
  red.s.phase_path();
  EXPECT_EQ(red.move(r), (Vec2{0, 0}).sub(blue.move(b)));
  std::vector<Vec2> mirrored;
  for (const Vec2& w : blue.s.ents.route[b]) mirrored.push_back(a.from_frame(true, w));
  EXPECT_EQ(red.s.ents.route[r], mirrored);
  EXPECT_EQ(red.s.ents.route_goal[r], blue.s.ents.route_goal[b]);  // a cell of the own frame
}

// Two things bring a new plan here: a change among the buildings of the unit's own side, wherever
// they stand, and a goal that enters another cell. The goal starts mid-cell, 4500 from each edge,
// so 4000 stays inside and 9000 reaches the next row.
TEST(BattlePath, ReplanTriggers) {
  struct Case {
    const char* name;
    std::function<void(Field&, std::uint32_t goal)> change;
    bool replanned;
  } cases[] = {
      {"nothing changed", [](Field&, std::uint32_t) {}, false},
      {"a friendly building appears anywhere",
       [](Field& f, std::uint32_t) { f.put(Team::Blue, f.at(30, 14), EntityKind::Building); },
       true},
      {"an enemy building appears",
       [](Field& f, std::uint32_t) { f.put(Team::Red, f.at(30, 14), EntityKind::Building); },
       false},
      {"the goal steps within its cell",
       [](Field& f, std::uint32_t g) { f.s.ents.pos[g].y -= 4000; }, false},
      {"the goal's cell changes", [](Field& f, std::uint32_t g) { f.s.ents.pos[g].y += 9000; },
       true},
  };
  for (const Case& c : cases) {
    Field f;
    const auto [u, goal] = f.walker();
    f.s.phase_path();
    // A far waypoint ahead along the frozen heading, which only a kept route still holds.
    const std::vector<Vec2> marked{f.at(14, 60)};
    // Only the route is overwritten; route_goal and the stored signature stay as the first call
    // left them, so the second call judges the change alone. The mark is 50 rows ahead, too far to
    // be taken as reached in one tick.
    f.s.ents.route[u] = marked;
    c.change(f, goal);
    f.s.phase_path();
    EXPECT_EQ(f.s.ents.route[u] != marked, c.replanned) << c.name;
  }
}

// Each case gives one reason to stand to a walker that would otherwise step (0, 900). The mark
// lies off its way, so an untouched route shows that no plan was made, and a zero move_ticks shows
// that the stomp count did not run.
TEST(BattlePath, UnitsTheLoopLeavesStanding) {
  struct Case {
    const char* name;
    std::function<void(Field&, std::uint32_t u, std::uint32_t goal)> change;
  } cases[] = {
      {"deploying", [](Field& f, std::uint32_t u, std::uint32_t) { f.s.ents.deploy_ms[u] = 50; }},
      {"without speed", [](Field& f, std::uint32_t u, std::uint32_t) { f.s.ents.speed[u] = 0; }},
      {"stunned", [](Field& f, std::uint32_t u, std::uint32_t) { f.s.ents.stun_ms[u] = 50; }},
      {"knocked", [](Field& f, std::uint32_t u, std::uint32_t) { f.s.ents.knock_ms[u] = 50; }},
      {"on a pushback ladder",
       [](Field& f, std::uint32_t u, std::uint32_t) { f.s.ents.push_active[u] = true; }},
      {"hooked", [](Field& f, std::uint32_t u,
                    std::uint32_t g) { f.s.ents.hooked_by[u] = f.s.ents.id_of(g); }},
      {"waiting to retarget",
       [](Field& f, std::uint32_t u, std::uint32_t) { f.s.ents.retarget_wait[u] = 2; }},
      {"in its cooldown, under progress credit",
       [](Field& f, std::uint32_t u, std::uint32_t) {
         f.s.ents.attack_phase[u] = AttackPhase::Cooldown;
       }},
      {"in its windup, under the load-time cycle",
       [](Field& f, std::uint32_t u, std::uint32_t) {
         f.s.config.calib.attack_cycle = AttackCycle::WindupLoadTime;
         f.s.ents.attack_phase[u] = AttackPhase::Windup;
       }},
      {"riding a live carrier",
       [](Field& f, std::uint32_t u, std::uint32_t g) {
         f.s.ents.attached_to[u] = f.s.ents.id_of(g);
       }},
  };
  for (const Case& c : cases) {
    Field f;
    const auto [u, goal] = f.walker();
    const std::vector<Vec2> marked{f.at(2, 2)};
    f.s.ents.route[u] = marked;
    c.change(f, u, goal);
    f.s.phase_path();
    EXPECT_EQ(f.move(u), (Vec2{})) << c.name;
    EXPECT_EQ(f.s.ents.route[u], marked) << c.name;
    EXPECT_EQ(f.s.ents.move_ticks[u], 0u) << c.name;
  }
  // A cooldown holds a unit only under progress credit.
  Field f;
  const auto [u, goal] = f.walker();
  f.s.config.calib.attack_cycle = AttackCycle::WindupLoadTime;
  f.s.ents.attack_phase[u] = AttackPhase::Cooldown;
  f.s.phase_path();
  EXPECT_EQ(f.move(u), (Vec2{0, 900}));
}

// Each path model runs twice, with no target and with an id whose slot has since gone to another
// unit. Both must lead to the default tower, as an id counts only together with its generation.
TEST(BattlePath, WithNothingInSightAUnitWalksToItsDefaultTower) {
  struct Case {
    const char* name;
    PathModel model;
    PathSearch search;
  } cases[] = {
      {"lane flow", PathModel::LaneSnap, PathSearch::Client16402},
      {"community grid A*", PathModel::GridAStar, PathSearch::Client16402},
      {"diagonal look-ahead", PathModel::DiagonalLookahead, PathSearch::Client16402},
      {"fitted 2026 step", PathModel::Oracle2026, PathSearch::TraceFittedAstar},
  };
  for (const Case& c : cases)
    for (const bool stale : {false, true}) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(stale ? "a target whose slot holds another generation" : "no target");
      Start st;
      st.calib.path_search = c.search;
      Field f{st};
      f.s.config.path_model = static_cast<std::uint8_t>(c.model);
      const std::uint32_t u = f.put(Team::Blue, {63000, 60000});
      if (stale) {
        const std::uint32_t g = f.put(Team::Red, f.at(30, 40));
        f.s.ents.target[u] = f.s.ents.id_of(g);
        // Freeing the slot and filling it at once gives the new unit the same index, which the
        // next assertion confirms; only the generation tells it from the old target.
        f.s.ents.despawn(f.s.ents.id_of(g));
        ASSERT_EQ(f.put(Team::Red, f.at(30, 40), EntityKind::Troop, catalogue().knight), g);
        f.s.ents.speed[g] = 0;
      }
      // Red's left princess tower: the nearest enemy tower from the left lane.
      std::optional<std::uint32_t> tower;
      for (std::uint32_t i = 0; i < f.s.ents.len(); ++i)
        if (f.s.ents.alive[i] && f.s.ents.kind[i] == EntityKind::PrincessTower &&
            f.s.ents.team[i] == Team::Red && f.s.ents.pos[i].x < f.s.arena().width / 2)
          tower = i;
      ASSERT_TRUE(tower);
      const Vec2 goal = f.s.ents.pos[*tower];
      const std::int64_t before = f.s.ents.pos[u].dist2(goal);
      for (int k = 0; k < 40; ++k) {
        f.s.phase_path();
        ASSERT_FALSE(f.s.standing(f.s.ents.target[u]));
        f.s.ents.pos[u] = f.s.ents.pos[u].add(f.move(u));
        ++f.s.tick;
      }
      ASSERT_FALSE(f.s.ents.route[u].empty());
      // These models end the route at the goal's own position. The fitted step stores its route
      // the other way round, so there the back is the next waypoint and not the goal.
      if (c.model != PathModel::Oracle2026) {
        EXPECT_EQ(f.s.ents.route[u].back(), goal);
      }
      // Forty ticks of 900 subtiles, most of them straight at the tower.
      const std::int64_t walked = fixed::isqrt(before) - fixed::isqrt(f.s.ents.pos[u].dist2(goal));
      // Progress is the loss in straight-line distance: 36000 if each step aims at the tower,
      // while the lower bound of 27000 leaves ten ticks' worth for detours.
      EXPECT_GT(walked, 30 * 900);
      EXPECT_LE(walked, 40 * 900);
    }
}

// Reach is measured between centres: 9000 + 9000 = 18000 still counts, 18001 does not. Stopping
// clears the route, the goal cell and the heading, so the next walk starts from a fresh plan and
// not along an old line.
TEST(BattlePath, InReachStopsAndForgetsTheRoute) {
  Field f;
  const auto [u, goal] = f.walker();
  f.s.phase_path();
  ASSERT_FALSE(f.s.ents.route[u].empty());
  // Edge to edge: the two radii of 9000 and no range.
  f.s.ents.pos[goal] = f.s.ents.pos[u].add({0, 18000});
  f.s.phase_path();
  EXPECT_TRUE(f.s.ents.route[u].empty());
  EXPECT_FALSE(f.s.ents.route_goal[u]);
  EXPECT_EQ(f.s.ents.seg_dir[u], (Vec2{}));
  EXPECT_EQ(f.move(u), (Vec2{}));
  // One subtile farther it walks again.
  f.s.ents.pos[goal].y += 1;
  f.s.phase_path();
  // The step is a full 900 although only 1 subtile is missing; it is not cut to the gap.
  EXPECT_EQ(f.move(u), (Vec2{0, 900}));
}

// No cells are searched for a flier: its route is the target's position alone and route_goal stays
// empty. The offset is 6 by 8 cells, (54000, 72000), a slanted line, so the expected step is
// worked out with the path helpers to carry the same rounding.
TEST(BattlePath, FlierGoesStraightAtItsBaseSpeed) {
  Field f;
  const auto [u, goal] = f.walker();
  f.s.ents.flying[u] = true;
  f.s.ents.pos[goal] = f.at(20, 18);
  f.s.phase_path();
  EXPECT_EQ(f.s.ents.route[u], (std::vector<Vec2>{f.s.ents.pos[goal]}));
  EXPECT_FALSE(f.s.ents.route_goal[u]);
  const Vec2 d = f.s.ents.pos[goal].sub(f.s.ents.pos[u]);
  EXPECT_EQ(f.move(u), path2026::step_delta(900, path2026::norm256(d.x, d.y)));
  EXPECT_EQ(f.s.ents.move_ticks[u], 0u);  // no stomp cycle
}

// The millisecond clock is judged after its advance: 550 becomes 600 and walks, 600 becomes 650
// and pauses, 850 becomes 900, the whole cycle, and starts again. The tick counter is judged
// before it is raised: 11 walks, while 12, which is 600 / 50, pauses. In the last two rows the
// clock would give the opposite answer, which shows that it is not read under that law.
TEST(BattlePath, StompPauses) {
  struct Case {
    StompSchedule law;
    std::int32_t clock;
    std::uint32_t k;
    bool paused;
  } cases[] = {
      {StompSchedule::MsClock, 550, 0, false},  // 600: the last walking tick
      {StompSchedule::MsClock, 600, 0, true},   // 650: paused
      {StompSchedule::MsClock, 850, 0, false},  // 900 wraps to 0
      {StompSchedule::TickIndexMod, 600, 11, false},
      {StompSchedule::TickIndexMod, 0, 12, true},  // the counter alone decides
  };
  for (const Case& c : cases) {
    Field f;
    f.s.config.calib.stomp_schedule = c.law;
    const auto [u, goal] = f.walker(f.stomper);
    f.s.ents.stomp_clock[u] = c.clock;
    f.s.ents.move_ticks[u] = c.k;
    f.s.phase_path();
    EXPECT_EQ(f.move(u) == Vec2{}, c.paused) << c.clock << " " << c.k;
    EXPECT_EQ(f.s.ents.move_ticks[u], c.k + 1);  // both counters run under either law
    EXPECT_EQ(f.s.ents.stomp_clock[u], (c.clock + 50) % 900);
    EXPECT_FALSE(f.s.ents.route[u].empty());  // the plan is made even on a paused tick
  }
}

// With a radius of 0 a cell serves as goal only if its centre is the goal's exact position, and
// one subtile off in x and y leaves none. The unit then stands with its stomp counters at 0,
// unlike on a paused tick, where they run on.
TEST(BattlePath, NoCellInReachStandsStillAndStopsItsClocks) {
  Field f;
  const std::uint32_t goal =
      f.put(Team::Red, f.at(14, 20).add({1, 1}), EntityKind::Troop, catalogue().knight, 0);
  const std::uint32_t u = f.put(Team::Blue, f.at(14, 10), EntityKind::Troop, f.stomper, 0);
  f.s.ents.target[u] = f.s.ents.id_of(goal);
  f.s.phase_path();
  EXPECT_EQ(f.move(u), (Vec2{}));
  EXPECT_TRUE(f.s.ents.route[u].empty());
  EXPECT_EQ(f.s.ents.move_ticks[u], 0u);
  EXPECT_EQ(f.s.ents.stomp_clock[u], 0);
}

// Standing 1000 right of the centre, the unit is moved 4500 further out. The slide then ends by
// its last tick and not by distance: the position is not updated in between, so 19000 subtiles to
// the circle are still left.
TEST(BattlePath, DeathSlideTakesItsOwnBranchAndEnds) {
  Field f;
  const auto [u, goal] = f.walker();
  f.s.ents.death_slide_centre[u] = f.s.ents.pos[u].sub({1000, 0});
  f.s.ents.death_slide_radius[u] = 20000;
  f.s.ents.death_slide_until[u] = f.s.tick + 1;
  f.s.phase_path();
  EXPECT_EQ(f.move(u), (Vec2{4500, 0}));
  EXPECT_TRUE(f.s.ents.route[u].empty());  // no plan while sliding
  EXPECT_EQ(f.s.ents.death_slide_radius[u], 20000);
  f.s.tick += 1;  // the slide's last tick
  f.s.phase_path();
  EXPECT_EQ(f.s.ents.death_slide_radius[u], 0);
  // A knocked unit does not slide.
  f.s.ents.death_slide_radius[u] = 20000;
  f.s.ents.knock_ms[u] = 50;
  f.s.phase_path();
  EXPECT_EQ(f.move(u), (Vec2{}));
}

// A plain Start() leaves the shipped search in force. The list of steps has one entry per unit
// slot, so a slot number indexes it directly.
TEST(BattlePath, ShippedDriverHandsTheUnitsToThe16402Phase) {
  Field f{Start()};
  const auto [u, goal] = f.walker();
  f.s.phase_path();
  EXPECT_EQ(f.s.scratch.moves.size(), f.s.ents.len());
  EXPECT_FALSE(f.s.scratch.obstacles[0].empty());
  EXPECT_FALSE(f.s.ents.route[u].empty());
  EXPECT_EQ(f.move(u), (Vec2{0, 900}));
}

// A bomb is an obstacle only under its law, while its delay still runs, and if its card is a bomb
// row. It joins the lists of both sides but neither signature, so it does not by itself make a
// fitted plan out of date.
TEST(BattlePath, FriendlySignatureAndFusedDeathBombs) {
  struct Case {
    const char* name;
    DeathBombObstacle law;
    std::int32_t delay_ms;
    bool bomb_row;
    bool listed;
  } cases[] = {
      {"a fused bomb under the fused-building law", DeathBombObstacle::Client15535FusedBuilding,
       300, true, true},
      {"no bomb obstacles under the shipped law", DeathBombObstacle::None, 300, true, false},
      {"a bomb whose fuse has burnt", DeathBombObstacle::Client15535FusedBuilding, 0, true, false},
      {"a flight of another card", DeathBombObstacle::Client15535FusedBuilding, 300, false, false},
  };
  for (const Case& c : cases) {
    Field f;
    f.s.config.calib.death_bomb_obstacle = c.law;
    f.s.build_obstacles();
    const auto before = f.s.scratch.obstacles;
    const auto sig = f.s.scratch.friendly_sig;
    const Vec2 at = f.at(10, 40);
    f.s.spells.push_back({});  // an area of another card first, so the bomb is spell 1
    f.s.spells[0].motion = motion::Area{at};
    Spell bomb;
    bomb.team = Team::Red;
    bomb.card = c.bomb_row ? f.bomb : catalogue().fireball;
    bomb.level = 3;
    bomb.motion = motion::Flight{at, at, {}, c.delay_ms};
    f.s.spells.push_back(bomb);
    f.s.build_obstacles();
    EXPECT_EQ(f.s.scratch.friendly_sig, sig) << c.name;
    for (std::size_t side = 0; side < 2; ++side) {
      const auto& list = f.s.scratch.obstacles[side];
      ASSERT_EQ(list.size(), before[side].size() + (c.listed ? 1 : 0)) << c.name;
      if (!c.listed) continue;
      const path::Obstacle& o = list.back();
      // Bombs are numbered down from the largest index, spell 1 giving top - 1, which keeps them
      // apart from unit slots counted up from 0. In the key the same top value stands in the place
      // of the spawn tick, so a bomb sorts after units with ordinary ticks.
      const std::uint32_t top = std::numeric_limits<std::uint32_t>::max();
      EXPECT_EQ(o.id, (EntityId{top - 1, 0}));
      EXPECT_EQ(o.radius, 5400);
      EXPECT_EQ(o.key, (YieldKey{top, f.bomb, 3, 0, 1}));
      EXPECT_EQ(o.friendly, side == 1);
      // Each list is in its side's own frame, so Red's copy of the bomb lies at the mirrored
      // place.
      EXPECT_EQ(path::shape_centre(o.shape), f.s.arena().from_frame(side == 1, at));
    }
  }
  // Blue's signature reads its own buildings only.
  Field f;
  f.s.build_obstacles();
  const auto sig = f.s.scratch.friendly_sig;
  f.put(Team::Red, f.at(30, 44), EntityKind::Building);
  f.s.build_obstacles();
  EXPECT_EQ(f.s.scratch.friendly_sig[0], sig[0]);
  EXPECT_NE(f.s.scratch.friendly_sig[1], sig[1]);
}

// Two rules replan a grid route: the goal has moved more than 9000 subtiles, so 9000 keeps and
// 9001 plans, or a set interval has run out, at 5 ticks but not at 4. Without an interval time
// alone does nothing; with one of 0 or less the very next tick plans again.
TEST(BattlePath, FramePlannedRouteIsPlannedOrKept) {
  struct Case {
    const char* name;
    std::optional<std::int32_t> interval;
    std::uint32_t ticks_later;
    std::int32_t goal_step;
    bool planned;
  } cases[] = {
      {"the goal stands", std::nullopt, 3, 0, false},
      {"the goal moves exactly half a cell", std::nullopt, 3, 9000, false},
      {"the goal moves one subtile more", std::nullopt, 3, 9001, true},
      {"before the interval", 5, 4, 0, false},
      {"on the interval", 5, 5, 0, true},
      {"an interval of 0 plans every tick", 0, 1, 0, true},
      {"a negative interval plans every tick", -3, 1, 0, true},
  };
  for (const Case& c : cases) {
    Field f{Start()};
    f.s.config.path_model = static_cast<std::uint8_t>(PathModel::GridAStar);
    f.s.config.calib.repath_interval_ticks = c.interval;
    const auto [u, goal] = f.walker();
    f.s.phase_path();
    ASSERT_EQ(f.s.ents.route[u].back(), f.s.ents.pos[goal]) << c.name;
    // Here route_goal holds a position and last_plan_tick a real tick; under the fitted step the
    // same fields hold a cell and a signature.
    EXPECT_EQ(f.s.ents.route_goal[u], f.s.ents.pos[goal]) << c.name;
    EXPECT_NE(f.move(u), (Vec2{})) << c.name;
    const std::uint32_t first = f.s.tick;
    f.s.tick += c.ticks_later;
    f.s.ents.pos[goal].x += c.goal_step;
    f.s.phase_path();
    EXPECT_EQ(f.s.ents.last_plan_tick[u], c.planned ? f.s.tick : first) << c.name;
    // A kept route follows the goal with its last waypoint.
    EXPECT_EQ(f.s.ents.route[u].back(), f.s.ents.pos[goal]) << c.name;
  }
}

// Each case makes a change between two calls and judges the lists twice: against a copy of the
// battle with an empty scratch, which has to build them anew, and against the lists from before,
// to see whether the change shows. Both lists hold the buildings of both sides, so one kept flag
// serves for the two.
TEST(BattlePath, BuildingObstaclesFollowEveryChangeOfTheirBuildings) {
  // Enough troops after the towers that the check passes over whole runs of slots with none.
  const auto troops = [](BattleState& s) {
    for (int k = 0; k < 20; ++k) {
      NewEntity e;
      e.kind = EntityKind::Troop;
      e.team = k % 2 == 0 ? Team::Blue : Team::Red;
      e.pos = {18000 + 12000 * k, 250000};
      e.radius = 9000;
      e.hp = 100;
      s.ents.spawn(e);
    }
  };
  struct Case {
    const char* what;
    std::function<void(BattleState&, std::uint32_t)> change;  // given a Blue princess tower
    bool kept;                                                // the lists come out as they were
  } cases[] = {
      {"nothing changes", [](BattleState&, std::uint32_t) {}, true},
      {"a tower is hit", [](BattleState& s, std::uint32_t t) { s.ents.hp[t] = 1234; }, false},
      {"a tower moves", [](BattleState& s, std::uint32_t t) { s.ents.pos[t].y += 1000; }, false},
      {"a tower grows", [](BattleState& s, std::uint32_t t) { s.ents.radius[t] += 1000; }, false},
      {"a tower falls", [](BattleState& s, std::uint32_t t) { s.ents.alive[t] = false; }, false},
      {"a tower changes sides", [](BattleState& s, std::uint32_t t) { s.ents.team[t] = Team::Red; },
       false},
      {"its slot is taken by a new generation",
       [](BattleState& s, std::uint32_t t) { ++s.ents.generation[t]; }, false},
      {"a tower is levelled up", [](BattleState& s, std::uint32_t t) { ++s.ents.level[t]; }, false},
      {"a tower takes another row", [](BattleState& s, std::uint32_t t) { ++s.ents.card[t]; },
       false},
      {"a tower is dated later", [](BattleState& s, std::uint32_t t) { ++s.ents.spawn_tick[t]; },
       false},
      {"a tower is counted later", [](BattleState& s, std::uint32_t t) { ++s.ents.team_seq[t]; },
       false},
      {"one tower is hit and a later one moves",
       [](BattleState& s, std::uint32_t t) {
         s.ents.hp[t] = 1234;
         // Makes sure that a later unit exists. A failure here leaves only the lambda, and the
         // rest of the case still runs.
         ASSERT_LT(t + 1, s.ents.len());
         s.ents.pos[s.ents.len() - 1].x += 1000;  // the last building the check reaches
       },
       false},
      {"a tower becomes a troop",
       [](BattleState& s, std::uint32_t t) { s.ents.kind[t] = EntityKind::Troop; }, false},
      {"troops are made", [&](BattleState& s, std::uint32_t) { troops(s); }, true},
      {"troops are made and a tower falls",
       [&](BattleState& s, std::uint32_t t) {
         troops(s);
         s.ents.alive[t] = false;
       },
       false},
      {"troops are made, then a building after them",
       [&](BattleState& s, std::uint32_t) {
         troops(s);
         NewEntity e;
         e.kind = EntityKind::Building;
         e.team = Team::Red;
         e.pos = {162000, 420000};
         e.radius = 9000;
         e.hp = 100;
         s.ents.spawn(e);
       },
       false},
      {"a building is put down",
       [](BattleState& s, std::uint32_t) {
         NewEntity e;
         e.kind = EntityKind::Building;
         e.team = Team::Blue;
         e.pos = {162000, 150000};
         e.radius = 9000;
         e.hp = 100;
         s.ents.spawn(e);
       },
       false},
      {"another footprint model",
       [](BattleState& s, std::uint32_t) {
         // No unit changes here, yet the shapes depend on the model, so the check for reuse has to
         // look at the model as well.
         s.config.footprint_model = FootprintModel::TileSizeOverrideBox;
       },
       false},
      {"the lists emptied by hand",
       [](BattleState& s, std::uint32_t) {
         // The buildings are as before, so comparing them alone is not enough: the emptied lists
         // must be noticed and filled again.
         s.scratch.obstacles[0].clear();
         s.scratch.obstacles[1].clear();
       },
       true},
  };
  const auto same = [](const std::vector<path::Obstacle>& a, const std::vector<path::Obstacle>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k)
      if (!(a[k].shape == b[k].shape && a[k].id == b[k].id && a[k].radius == b[k].radius &&
            a[k].key == b[k].key && a[k].friendly == b[k].friendly))
        return false;
    return true;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BattleState s = Start().must();
    const std::uint32_t tower = s.towers[team_index(Team::Blue)][1]->index;
    s.build_obstacles();
    const auto before = s.scratch.obstacles;
    c.change(s, tower);
    s.build_obstacles();
    // The same battle, with nothing kept from an earlier call.
    BattleState fresh = s;
    fresh.scratch = {};
    fresh.build_obstacles();
    for (std::size_t f = 0; f < 2; ++f) {
      EXPECT_TRUE(same(s.scratch.obstacles[f], fresh.scratch.obstacles[f])) << f;
      EXPECT_EQ(s.scratch.friendly_sig[f], fresh.scratch.friendly_sig[f]) << f;
      EXPECT_EQ(same(s.scratch.obstacles[f], before[f]), c.kept) << f;
    }
  }
  // A hit tower's obstacle carries its new hitpoints into the yield order.
  BattleState s = Start().must();
  const std::uint32_t tower = s.towers[team_index(Team::Blue)][1]->index;
  s.build_obstacles();
  s.ents.hp[tower] = 1234;
  s.build_obstacles();
  bool found = false;
  // A hit leaves the footprint as it was, so a check on shapes alone would keep the old hp in the
  // key.
  for (const path::Obstacle& o : s.scratch.obstacles[0])
    if (o.id.index == tower) {
      found = true;
      EXPECT_EQ(o.key.hp, 1234);
    }
  // Without this the loop would also pass with the tower missing from the list.
  EXPECT_TRUE(found);
}

TEST(BattlePath, BuildingObstaclesSeeATowerFallInsideATick) {
  // Inside a tick the live list is read once and kept; a tower whose row is marked dead before
  // its slot is freed is still on that list, and must still drop out of the obstacles.
  BattleState s = Start().must();
  const std::uint32_t tower = s.towers[team_index(Team::Blue)][1]->index;
  s.build_obstacles();
  ASSERT_EQ(s.scratch.obstacles[0].size(), 6u);
  // Has to be a named object: a temporary would be destroyed at the end of this line, before the
  // tower is marked dead.
  const KeepLiveUnits keep(s);
  ASSERT_EQ(live_slots(s).size(), 6u);
  s.ents.alive[tower] = false;
  ASSERT_EQ(live_slots(s).size(), 6u);  // the kept list is not read again
  s.build_obstacles();
  for (std::size_t f = 0; f < 2; ++f) {
    // Both lists must lose the tower, as each side's list holds the other side's buildings too.
    ASSERT_EQ(s.scratch.obstacles[f].size(), 5u) << f;
    for (const path::Obstacle& o : s.scratch.obstacles[f]) EXPECT_NE(o.id.index, tower) << f;
  }
}

}  // namespace

}  // namespace battle_path_test
