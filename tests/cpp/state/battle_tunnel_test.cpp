#include <gtest/gtest.h>

#include <memory>

#include "../battle_support.hpp"
#include "movement/move16402.hpp"

namespace battle_tunnel_test {

namespace {

using namespace battle_test;

// A battle with two digging cards of underground speeds 300 and 650 and one that cannot dig.
struct Dig {
  BattleState s;
  std::uint16_t slow = 0, fast = 0;

  explicit Dig(Start st = Start()) : s(st.must()) {
    auto db = std::make_shared<card::CardDb>(*s.config.cards);
    for (const auto& [name, speed] : {std::pair{"Digger", 300}, {"Drill", 650}}) {
      CardDef c = base_row(name, CardKind::Troop, 4);
      c.spawn_pathfind = card::SpawnPathfindDef{speed, std::nullopt};
      (speed == 300 ? slow : fast) = db->push(std::move(c)).value();
    }
    s.config.cards = db;
  }

  // A unit under ground at the centre of cell (col, row), headed for the cell (dcol, drow).
  std::uint32_t under(std::uint16_t card, std::int32_t col, std::int32_t row, std::int32_t dcol,
                      std::int32_t drow) {
    NewEntity e;
    e.card = card;
    e.hp = 100;
    e.pos = s.arena().half_to_subtile_center(col, row);
    const std::uint32_t i = s.ents.spawn(e).index;
    s.ents.tunnel_dest[i] = s.arena().half_to_subtile_center(dcol, drow);
    return i;
  }
};

TEST(BattleTunnel, SubStepsOfTwoHundredFifty) {
  struct Case {
    std::int32_t speed;
    Vec2 after;  // native, one tick from the centre of cell (12, 10) toward (12, 20)
  } cases[] = {
      // 250 reaches within 301 of the next centre and drops it; 50 more toward the one after.
      {300, {6250, 5550}},
      // 250, 250 and 150, each re-aimed at the route's next node.
      {650, {6250, 5900}},
  };
  for (const Case& c : cases) {
    Dig d;
    const std::uint32_t u = d.under(c.speed == 300 ? d.slow : d.fast, 12, 10, 12, 20);
    EXPECT_FALSE(d.s.tunnel_step(u));
    EXPECT_EQ(native(d.s.ents.pos[u]), c.after) << c.speed;
    EXPECT_EQ(d.s.ents.pos[u].x % 18, 0);
    EXPECT_EQ(d.s.ents.facing[u], (Vec2{0, 256}));
    EXPECT_EQ(d.s.ents.route_goal[u], (Vec2{12, 20}));
  }
}

TEST(BattleTunnel, RoutesAndWalksToItsDestination) {
  for (const auto& [from, to] :
       {std::pair{std::pair{3, 12}, std::pair{30, 50}}, {std::pair{18, 20}, std::pair{18, 44}}}) {
    Dig d;
    const std::uint32_t u = d.under(d.fast, from.first, from.second, to.first, to.second);
    int ticks = 0;
    while (!d.s.tunnel_step(u) && ticks < 200) ++ticks;
    EXPECT_LT(ticks, 200);
    const Vec2 goal = native(d.s.arena().half_to_subtile_center(to.first, to.second));
    EXPECT_LE(move16402::saturating_len(native(d.s.ents.pos[u]).sub(goal)), 651);
    EXPECT_TRUE(d.s.ents.route[u].empty());
  }
}

TEST(BattleTunnel, StandingInTheGoalCellAndWithoutSpeed) {
  Dig d;
  const std::uint32_t u = d.under(d.slow, 12, 10, 12, 10);
  d.s.ents.pos[u] = d.s.ents.pos[u].add({2000, 1});  // inside the cell, off its centre
  EXPECT_TRUE(d.s.tunnel_step(u));                   // one node, the centre, within reach at once
  EXPECT_EQ(native(d.s.ents.pos[u]), native(d.s.arena().half_to_subtile_center(12, 10)));

  // A card with no underground speed comes up at once without moving.
  const std::uint32_t k = d.under(catalogue().knight, 12, 10, 12, 20);
  const Vec2 at = d.s.ents.pos[k];
  EXPECT_TRUE(d.s.tunnel_step(k));
  EXPECT_EQ(d.s.ents.pos[k], at);
  // A unit with no destination is left alone.
  const std::uint32_t free = d.under(d.slow, 2, 2, 3, 3);
  d.s.ents.tunnel_dest[free].reset();
  EXPECT_FALSE(d.s.tunnel_step(free));
}

TEST(BattleTunnel, OneStepDropsEveryNodeWithinReach) {
  Start st;
  st.calib.spawn_pathfind_step = SpawnPathfindStep::OneStep;
  Dig d(st);
  const std::uint32_t u = d.under(d.fast, 12, 10, 12, 20);
  EXPECT_FALSE(d.s.tunnel_step(u));
  // 500 straight down; nodes at 0 and 500 are within 650, the next at 1000 is not.
  EXPECT_EQ(native(d.s.ents.pos[u]), (Vec2{6250, 5750}));
  EXPECT_EQ(d.s.ents.route[u].size(), 8u);
}

TEST(BattleTunnel, PhaseStepsInCreationOrderAndSkipsTheDying) {
  Dig d;
  const std::uint32_t a = d.under(d.slow, 12, 10, 12, 20);
  const std::uint32_t b = d.under(d.slow, 20, 10, 20, 20);
  d.s.death_queue.push_back(d.s.ents.id_of(b));
  const Vec2 b_at = d.s.ents.pos[b];
  d.s.phase_tunnel();
  EXPECT_EQ(native(d.s.ents.pos[a]), (Vec2{6250, 5550}));
  EXPECT_EQ(d.s.ents.pos[b], b_at);
  // The Path phase walks them under every driver.
  d.s.death_queue.clear();
  d.s.phase_path();
  EXPECT_EQ(native(d.s.ents.pos[b]), (Vec2{10250, 5550}));
}

TEST(BattleTunnel, ALongQueueSkipsJustTheTravellersItHolds) {
  // Many travellers and a long queue, which the phase keys: every third traveller queued, and
  // the others' earlier generations, which stop nothing.
  Dig d;
  std::vector<std::uint32_t> under;
  for (std::int32_t k = 0; k < 30; ++k) under.push_back(d.under(d.slow, 2 + k, 10, 2 + k, 40));
  std::vector<bool> queued(under.size());
  for (std::size_t k = 0; k < under.size(); ++k) {
    EntityId id = d.s.ents.id_of(under[k]);
    queued[k] = k % 3 == 0;
    if (!queued[k]) id.generation += 1;
    d.s.death_queue.push_back(id);
  }
  BattleState plain = d.s;
  for (std::size_t k = 0; k < under.size(); ++k)
    if (!queued[k]) {
      EXPECT_FALSE(plain.tunnel_step(under[k]));
    }
  d.s.phase_tunnel();
  for (std::size_t k = 0; k < under.size(); ++k)
    EXPECT_EQ(d.s.ents.pos[under[k]], plain.ents.pos[under[k]]) << k;
  EXPECT_NE(plain.ents.pos[under[1]], d.s.arena().half_to_subtile_center(3, 10));  // it walked
}

}  // namespace

}  // namespace battle_tunnel_test
