// The walking engine at its edges: units put where no play could put them, speeds of nothing
// and of far too much, ladders, riders, knock slides and hook drags in the Move phase, and the
// identical rerun.
#include <gtest/gtest.h>

#include "state/phases/collide.hpp"
#include "walk_support.hpp"

namespace walk_edges_test {

namespace {

using namespace walk_test;

std::uint32_t raw(Walk& w, Team team, Card card, Vec2 at) {
  BattleState& s = w.s();
  const std::uint16_t row = w.b.catalogue_rows.at(static_cast<std::size_t>(card));
  auto id = s.spawn_with(team, row, 11, at.x, at.y, EntityKind::Troop, true);
  EXPECT_TRUE(id.ok());
  return id.value().index;
}

bool on_board(const Arena& a, Vec2 p) {
  return p.x >= 0 && p.y >= 0 && p.x <= a.width && p.y <= a.height;
}

// Units created in corners, on the edges, in the river and inside towers walk off without a
// fault; none leaves the board, and a ground unit that is not leaping ends on dry ground.
TEST(WalkEdges, OddSpawnPointsAndSpeeds) {
  struct Case {
    const char* what;
    Card card;
    Vec2 at;
    std::optional<std::int32_t> speed;  // set on the unit after its creation
  } cases[] = {
      {"bottom-left corner", KNIGHT, {0, 0}, {}},
      {"top-right corner", KNIGHT, {324000, 576000}, {}},
      {"left edge by the river", GIANT, {0, 268000}, {}},
      {"mid-river", KNIGHT, {162000, 288000}, {}},
      {"mid-river jumper", BOAR_RIDER, {150000, 288000}, {}},
      {"mid-river flyer", MINIONS, {162000, 288000}, {}},
      {"inside the king tower", KNIGHT, {162000, 54000}, {}},
      {"inside a princess tower", SKELETONS, {63000, 117000}, {}},
      {"zero speed", KNIGHT, {100000, 200000}, 0},
      {"very fast", KNIGHT, {100000, 200000}, 1 << 20},
      {"very fast in a corner", BOAR_RIDER, {324000, 0}, 1 << 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const Team team : {Team::Blue, Team::Red}) {
      Walk w({});
      const std::uint32_t u = raw(w, team, c.card, c.at);
      w.s().ents.deploy_ms[u] = 0;
      if (c.speed) w.s().ents.speed[u] = *c.speed;
      for (int t = 0; t < 300; ++t) {
        w.run(1);
        ASSERT_TRUE(on_board(w.s().arena(), w.pos(u))) << "tick " << w.s().tick;
        const Vec2 step = w.s().scratch.moves[u];
        ASSERT_LE(move16402::saturating_len({step.x / fixed::SUBTILE_PER_MILLITILE,
                                             step.y / fixed::SUBTILE_PER_MILLITILE}),
                  2 * move16402::MAX_WALK + move16402::MAX_MEAN_PUSH);
      }
      if (!w.s().ents.flying[u] && !w.s().ents.jumping[u]) {
        EXPECT_TRUE(dry(w.s().arena(), w.pos(u))) << w.pos(u).x << "," << w.pos(u).y;
      }
      if (c.speed == 0) {
        EXPECT_EQ(w.pos(u), (Vec2{99990, 199998}));
      }
    }
  }
}

// A ladder armed at 100 steps 75, 50, 25, 0 and then -25 native units, then stops and drops the
// unit's route.
TEST(WalkEdges, AKnockbackLadderCountsDown) {
  Walk w({{Team::Blue, KNIGHT, {100008, 200016}}});
  const std::uint32_t u = w.troops().at(0);
  BattleState& s = w.s();
  s.ents.push_active[u] = true;
  s.ents.push_speed[u] = 100;
  s.ents.push_target[u] = {5556, 14000};  // straight up from (5556, 11112)
  s.ents.route[u] = {{99000, 300000}};
  std::vector<std::int32_t> steps, ys;
  for (int t = 0; t < 6; ++t) {
    const std::int32_t y0 = s.ents.pos[u].y;
    w.run(1);
    if (s.scratch.pushed[u]) steps.push_back(s.scratch.walk_step[u]);
    ys.push_back((s.ents.pos[u].y - y0) / fixed::SUBTILE_PER_MILLITILE);
    if (t == 4) {
      EXPECT_FALSE(s.ents.push_active[u]);
      EXPECT_TRUE(s.ents.route[u].empty());
    }
  }
  EXPECT_EQ(steps, (std::vector<std::int32_t>{75, 50, 25, 0, -25}));
  EXPECT_EQ(std::vector<std::int32_t>(ys.begin(), ys.begin() + 5),
            (std::vector<std::int32_t>{75, 50, 25, 0, -25}));
}

// Riders stand on their mount's point, turned into the mount's frame; an attacking rider keeps
// its own facing.
TEST(WalkEdges, RidersFollowTheirMount) {
  struct Case {
    Vec2 offset, mount_facing, want;
  } cases[] = {
      {{0, 0}, {0, 256}, {0, 0}},
      {{100, 200}, {0, 256}, {100, 200}},
      {{100, 200}, {256, 0}, {200, -100}},
  };
  for (const Case& c : cases) {
    Walk w({{Team::Blue, KNIGHT, {100008, 200016}}, {Team::Blue, KNIGHT, {60000, 100000}}});
    const auto t = w.troops();
    BattleState& s = w.s();
    s.ents.attached_to[t[1]] = s.ents.id_of(t[0]);
    s.ents.attach_offset[t[1]] = c.offset;
    s.ents.facing[t[0]] = c.mount_facing;
    s.ents.attack_phase[t[1]] = AttackPhase::Windup;
    s.ents.facing[t[1]] = {7, 7};
    const Vec2 mount = s.ents.pos[t[0]];
    s.carry_riders();
    EXPECT_EQ(s.ents.pos[t[1]], mount.add(c.want));
    EXPECT_EQ(s.ents.facing[t[1]], (Vec2{7, 7}));
  }
}

// A knockback slide of (900, 0) over 150 ms moves 300 subtiles a tick for three ticks.
TEST(WalkEdges, AKnockSlideSpreadsOverItsTime) {
  Walk w({{Team::Blue, KNIGHT, {100008, 200016}}});
  const std::uint32_t u = w.troops().at(0);
  BattleState& s = w.s();
  s.ents.knock_rem[u] = {900, 0};
  s.ents.knock_ms[u] = 150;
  std::vector<std::int32_t> xs;
  for (int t = 0; t < 4; ++t) {
    const std::int32_t x0 = s.ents.pos[u].x;
    s.step_knock_slides();
    xs.push_back(s.ents.pos[u].x - x0);
  }
  EXPECT_EQ(xs, (std::vector<std::int32_t>{300, 300, 300, 0}));
  EXPECT_EQ(s.ents.knock_rem[u], (Vec2{}));
}

// A dragged troop moves 9,180 subtiles a tick toward its hooker; the drag ends without a move
// once the next step would pass the reach, then the victim is held one idle tick.
TEST(WalkEdges, AHookDragPullsThenIdlesOneTick) {
  Walk w({{Team::Red, KNIGHT, {100008, 250002}}, {Team::Blue, KNIGHT, {100008, 230004}}});
  const auto t = w.troops();
  BattleState& s = w.s();
  const std::uint16_t fisher = s.cards().index("Fisherman").value();
  s.ents.card[t[0]] = fisher;
  s.ents.hooked_by[t[1]] = s.ents.id_of(t[0]);
  s.ents.radius[t[0]] = s.ents.radius[t[1]] = 500;
  s.ents.pos[t[0]] = {100008, 250002};
  s.ents.pos[t[1]] = {100008, 230004};
  const std::int64_t reach =
      s.row(fisher).special->drag_margin + s.ents.radius[t[0]] + s.ents.radius[t[1]];
  std::vector<std::int32_t> moved;
  for (int k = 0; k < 4; ++k) {
    const std::int32_t y0 = s.ents.pos[t[1]].y;
    s.step_hook_drags();
    moved.push_back(s.ents.pos[t[1]].y - y0);
    if (k == 1) {
      EXPECT_TRUE(s.ents.drag_idle[t[1]]);
      EXPECT_EQ(s.ents.hooked_by[t[1]], s.ents.id_of(t[0]));
    }
  }
  EXPECT_EQ(moved, (std::vector<std::int32_t>{9180, 0, 0, 0}));
  EXPECT_LT(19998 - 9180 - 9180, reach);
  EXPECT_FALSE(s.ents.hooked_by[t[1]].has_value());
  EXPECT_FALSE(s.ents.drag_idle[t[1]]);
}

// The Move phase asks the rider, slide and hook passes only when a unit rides, slides or is
// hooked: with one such unit on the board, the phase moves it as the pass alone does.
TEST(WalkEdges, TheMovePhaseRunsEachCarryingPassItsUnitNeeds) {
  struct Case {
    const char* what;
    void (*set)(BattleState& s, std::uint32_t mover, std::uint32_t other);
    Vec2 step;  // of the mover over one Move phase
  } cases[] = {
      {"a rider",
       [](BattleState& s, std::uint32_t mover, std::uint32_t other) {
         s.ents.attached_to[mover] = s.ents.id_of(other);
         s.ents.attach_offset[mover] = {100, 200};
         s.ents.facing[other] = {256, 0};
       },
       {200, 250002 - 100 - 230004}},
      {"a knock slide",
       [](BattleState& s, std::uint32_t mover, std::uint32_t) {
         s.ents.knock_rem[mover] = {900, 0};
         s.ents.knock_ms[mover] = 150;
       },
       {300, 0}},
      {"a hook drag",
       [](BattleState& s, std::uint32_t mover, std::uint32_t other) {
         s.ents.card[other] = s.cards().index("Fisherman").value();
         s.ents.hooked_by[mover] = s.ents.id_of(other);
         s.ents.radius[mover] = s.ents.radius[other] = 500;
       },
       {0, 9180}},
  };
  for (const Case& c : cases) {
    Walk w({{Team::Blue, KNIGHT, {100008, 230004}}, {Team::Red, KNIGHT, {100008, 250002}}});
    const auto t = w.troops();
    BattleState& s = w.s();
    s.ents.pos[t[0]] = {100008, 230004};
    s.ents.pos[t[1]] = {100008, 250002};
    s.scratch.moves.assign(s.ents.len(), Vec2{});
    c.set(s, t[0], t[1]);
    const Vec2 before = s.ents.pos[t[0]];
    s.phase_move();
    EXPECT_EQ(s.ents.pos[t[0]].sub(before), c.step) << c.what;
  }
}

// A pulsing area whose buff attracts pulls a standing unit toward its centre by the buff's share
// of the unit's speed; a unit beyond the area's reach is not pulled.
TEST(WalkEdges, AnAttractingAreaPullsUnitsInReach) {
  Walk w({{Team::Blue, KNIGHT, {100008, 200016}}, {Team::Blue, KNIGHT, {200016, 200016}}});
  const auto t = w.troops();
  BattleState& s = w.s();
  s.ents.pos[t[0]] = {100008, 200016};
  s.ents.pos[t[1]] = {200016, 200016};
  auto db = std::make_shared<card::CardDb>(*s.config.cards);
  BuffDef pull;
  pull.attract_pct = 200;
  db->buffs.push_back(pull);
  card::CardDef area;
  area.name = "Pull";
  area.kind = card::CardKind::Spell;
  card::SpellHit hit;
  hit.radius = 36000;
  hit.hits_ground = true;
  hit.only_enemies = true;
  hit.buff = BuffApply{static_cast<std::uint16_t>(db->buffs.size() - 1), 50};  // by row
  area.spell = card::SpellDef{card::SpellShape::PulsingAreaEffect{hit, 1000, 50, std::nullopt},
                              card::SpellPlacement::Anywhere{}};
  const std::uint16_t row = db->push(std::move(area)).value();
  s.config.cards = db;
  Spell sp;
  sp.team = Team::Red;
  sp.card = row;
  sp.motion = motion::Pulsing{{130008, 200016}, 1000, 0};
  s.spells.push_back(sp);
  for (const std::uint32_t i : t) s.ents.deploy_ms[i] = 1000;  // standing still but for the pull
  s.phase_path();
  const std::int32_t want = 200 * (s.ents.speed[t[0]] / fixed::SUBTILE_PER_MILLITILE) / 100;
  EXPECT_EQ(s.scratch.pass16402.pull[t[0]], (Vec2{want, 0}));
  EXPECT_EQ(s.scratch.moves[t[0]], (Vec2{fixed::mul(want, fixed::SUBTILE_PER_MILLITILE), 0}));
  EXPECT_EQ(s.scratch.pass16402.pull[t[1]], (Vec2{}));
  EXPECT_EQ(s.scratch.moves[t[1]], (Vec2{}));
}

// The same battle run twice gives the same board at every tick.
TEST(WalkEdges, ARerunIsIdentical) {
  const std::vector<Put> puts = {{Team::Blue, BARBARIANS, {63000, 200000}},
                                 {Team::Red, GIANT, {63000, 380000}},
                                 {Team::Blue, BOAR_RIDER, {150000, 250000}},
                                 {Team::Red, MINIONS, {261000, 380000}},
                                 {Team::Blue, ASSASSIN, {261000, 250000}}};
  Walk a(puts), b(puts);
  for (int t = 0; t < 300; ++t) {
    a.run(1);
    b.run(1);
    ASSERT_EQ(a.s().ents, b.s().ents) << "tick " << a.s().tick;
  }
}

// Under the 16402 arm the Move phase applies the recorded moves with only the clamp; under a
// frame-planned arm a move into water keeps its dry axis.
TEST(WalkEdges, TheMovePhaseAppliesTheMoves) {
  Walk w({{Team::Blue, KNIGHT, {100008, 264006}}});
  const std::uint32_t u = w.troops().at(0);
  BattleState& s = w.s();
  s.scratch.moves.assign(s.ents.len(), Vec2{});
  s.scratch.moves[u] = {900, 18000};
  const Vec2 p = s.ents.pos[u];
  BattleState frame = s;
  s.apply_moves(true);
  EXPECT_EQ(s.ents.pos[u], p.add({900, 18000}));
  frame.apply_moves(false);
  EXPECT_EQ(frame.ents.pos[u], p.add({900, 0}));
  s.scratch.moves[u] = {-200000, 0};
  s.apply_moves(true);
  EXPECT_EQ(s.ents.pos[u].x, 0);
}

}  // namespace

}  // namespace walk_edges_test
