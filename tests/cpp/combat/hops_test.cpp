#include "state/phases/hops.hpp"

#include <gtest/gtest.h>

#include "flight_support.hpp"

namespace hops_test {

namespace {

using namespace flight_test;
using combat::chain_next;
using combat::chain_next_remember;

std::optional<EntityId> next(const Board& b, std::uint32_t from, const state::ChainHop& ch,
                             bool air = true, bool ground = true) {
  const Calib& c = b.s.calib();
  return chain_next(b.s.ents, b.s.cards(), c.tick_ms, c.invisibility, b.s.tick, Team::Blue, from,
                    ch, air, ground);
}

// The next victim of an ordinary chain: nearest first, then the earlier created, then the lower
// slot; never one it struck, one under ground, an invisible one, one out of radius or out of its
// reach flags.
TEST(Hops, ChainNextPicks) {
  Board b;
  const std::uint32_t struck = b.unit(Team::Red, MID);
  // Three at equal distance: created in slot order b1, b2, b3, with b3's creation made earliest.
  const std::uint32_t b1 = b.unit(Team::Red, MID + Vec2{20000, 0});
  const std::uint32_t b2 = b.unit(Team::Red, MID + Vec2{-20000, 0});
  state::ChainHop ch{5, 30000, {b.id(struck)}, 0, std::nullopt};
  EXPECT_EQ(next(b, struck, ch), b.id(b1));
  b.s.ents.creation_seq[b2] = 0;
  EXPECT_EQ(next(b, struck, ch), b.id(b2));
  b.s.ents.creation_seq[b2] = b.s.ents.creation_seq[b1];
  EXPECT_EQ(next(b, struck, ch), b.id(b1));  // equal creation: lower slot
  const std::uint32_t close = b.unit(Team::Red, MID + Vec2{0, 10000});
  EXPECT_EQ(next(b, struck, ch), b.id(close));
  ch.hit.push_back(b.id(close));
  EXPECT_EQ(next(b, struck, ch), b.id(b1));  // struck ones are never chosen again
  b.s.ents.tunnel_dest[b1] = Vec2{0, 0};
  b.s.ents.flying[b2] = true;
  EXPECT_FALSE(next(b, struck, ch, false, true).has_value());
  EXPECT_EQ(next(b, struck, ch, true, false), b.id(b2));
  ch.radius = 19999;
  EXPECT_FALSE(next(b, struck, ch).has_value());
  // Invisible: a buff with the flag.
  ch.radius = 30000;
  auto db = std::make_shared<card::CardDb>(*b.s.config.cards);
  BuffDef inv;
  inv.invisible = true;
  db->buffs.push_back(inv);
  b.s.config.cards = db;
  b.s.ents.buffs[4 * b2].id = static_cast<std::uint16_t>(db->buffs.size());
  EXPECT_FALSE(next(b, struck, ch).has_value());
}

// An ordinary chain hop starts at the struck unit, waits 3 phases there, then flies at its pick;
// the hop after the last one allowed is not made.
TEST(Hops, OrdinaryChainHopsPerTick) {
  Board b;
  const std::uint32_t t0 = b.unit(Team::Red, MID);
  const std::uint32_t t1 = b.unit(Team::Red, MID + Vec2{18000, 0});
  const std::uint32_t t2 = b.unit(Team::Red, MID + Vec2{36000, 0});
  Projectile p = b.shot(MID - Vec2{0, 18000}, t0, 18000, 30);
  p.chain = state::ChainHop{1, 20000, {b.id(t0)}, 0, std::nullopt};
  b.s.projectiles.push_back(p);
  struct Row {
    std::vector<std::uint32_t> hits;
    std::optional<Vec2> pos;  // the shot in flight after the pass
  } rows[] = {
      {{t0}, MID},  // lands on t0; the hop joins at t0's position
      {{}, MID},
      {{}, MID},
      {{}, MID},             // waits 3 phases
      {{t1}, std::nullopt},  // flies and lands; no hop left to make
  };
  for (std::size_t k = 0; k < std::size(rows); ++k) {
    SCOPED_TRACE(k);
    b.pass();
    for (Projectile& h : b.hops) b.s.projectiles.push_back(std::move(h));
    const auto hits = b.take_hits();
    ASSERT_EQ(hits.size(), rows[k].hits.size());
    for (std::size_t h = 0; h < hits.size(); ++h) EXPECT_EQ(hits[h].target, b.id(rows[k].hits[h]));
    ASSERT_EQ(b.s.projectiles.size(), rows[k].pos ? 1u : 0u);
    if (rows[k].pos) {
      EXPECT_EQ(b.s.projectiles[0].pos, *rows[k].pos);
    }
  }
  (void)t2;
  // The hop's own record.
  Board c;
  const std::uint32_t s0 = c.unit(Team::Red, MID);
  const std::uint32_t s1 = c.unit(Team::Red, MID + Vec2{18000, 0});
  Projectile q = c.shot(MID, s0, 18000, 30);
  q.chain = state::ChainHop{4, 20000, {c.id(s0)}, 0, std::nullopt};
  q.frac = {5, 5};
  q.fresh = true;
  const auto hop = combat::chain_hop(c.s, q, s0);
  ASSERT_TRUE(hop.has_value());
  EXPECT_EQ(hop->pos, MID);
  EXPECT_EQ(hop->target, c.id(s1));
  EXPECT_EQ(hop->aim, c.s.ents.pos[s1]);
  EXPECT_EQ(hop->frac, Vec2{});
  EXPECT_FALSE(hop->fresh);
  EXPECT_EQ(hop->chain->left, 3);
  EXPECT_EQ(hop->chain->wait, 3);
  EXPECT_EQ(hop->chain->hit, (std::vector<EntityId>{c.id(s0), c.id(s1)}));
  EXPECT_EQ(hop->damage, 30);
}

// An evolved chain avoids its last `remember` victims while another is in reach, returns to them
// when none is, passes crown towers by from hop towers_until on, and weakens from hop `strong` on.
TEST(Hops, EvolvedChain) {
  Board b;
  const std::uint32_t firer = b.unit(Team::Blue, MID - Vec2{0, 90000});
  const std::uint32_t a = b.unit(Team::Red, MID);
  const std::uint32_t c = b.unit(Team::Red, MID + Vec2{10000, 0});
  const std::uint32_t d = b.unit(Team::Red, MID + Vec2{30000, 0});
  const std::uint32_t tower =
      b.unit(Team::Red, MID + Vec2{-12000, 0}, 3000, 9000, false, EntityKind::PrincessTower);
  Projectile p = b.shot(MID, a, 18000, 60);
  p.firer = b.id(firer);
  p.firer_card = b.zapper;
  p.src_level = 1;
  p.buff = BuffApply{0, 500};
  p.pulse = 3;
  // The zapper: remember 2, range 72000, strong 2, towers until 2, weak damage 30, weak speed 20.
  p.chain = state::ChainHop{1, 25000, {b.id(a)}, 0, state::EvoHop{0, 42}};
  // Hop 1: c (10000) is nearer than the tower (12000).
  auto h1 = combat::chain_hop(b.s, p, a);
  ASSERT_TRUE(h1.has_value());
  EXPECT_EQ(h1->target, b.id(c));
  EXPECT_EQ(h1->chain->evo, (state::EvoHop{1, 42}));
  EXPECT_EQ(h1->chain->left, 1);  // an evolved chain keeps its count
  EXPECT_EQ(h1->chain->hit, (std::vector<EntityId>{b.id(a), b.id(c)}));
  EXPECT_EQ(h1->damage, 60);  // hop 1 < strong 2: full strength
  EXPECT_EQ(h1->chain->wait, 0);
  // Hop 2 from c: a (10000) and the tower (22000) are in reach, d (20000) too. a is remembered;
  // the tower is refused from hop 2 on; d it is, weakened.
  auto h2 = combat::chain_hop(b.s, *h1, c);
  ASSERT_TRUE(h2.has_value());
  EXPECT_EQ(h2->target, b.id(d));
  EXPECT_EQ(h2->chain->hit, (std::vector<EntityId>{b.id(c), b.id(d)}));
  const std::int32_t m = b.s.cards().level_multiplier(b.zapper, 1).value();
  EXPECT_EQ(h2->damage, 30 * m / 100);
  EXPECT_EQ(h2->speed, 20 * 18);
  EXPECT_FALSE(h2->buff.has_value());
  EXPECT_EQ(h2->pulse, 0);
  // Hop 3 from d: only c is in reach and it is remembered: the chain returns to it.
  auto h3 = combat::chain_hop(b.s, *h2, d);
  ASSERT_TRUE(h3.has_value());
  EXPECT_EQ(h3->target, b.id(c));
  // With the firer gone there is no hop.
  b.kill(firer);
  EXPECT_FALSE(combat::chain_hop(b.s, *h2, d).has_value());
  // Hop 1 may choose a crown tower.
  Board t;
  const std::uint32_t f2 = t.unit(Team::Blue, MID - Vec2{0, 90000});
  const std::uint32_t a2 = t.unit(Team::Red, MID);
  const std::uint32_t tw =
      t.unit(Team::Red, MID + Vec2{5000, 0}, 3000, 9000, false, EntityKind::PrincessTower);
  t.unit(Team::Red, MID + Vec2{10000, 0});
  Projectile q = t.shot(MID, a2, 18000, 60);
  q.firer = t.id(f2);
  q.firer_card = t.zapper;
  q.chain = state::ChainHop{1, 25000, {t.id(a2)}, 0, state::EvoHop{0, 0}};
  EXPECT_EQ(combat::chain_hop(t.s, q, a2)->target, t.id(tw));
  (void)tower;
}

// The hop reach laws of the evolved chain: inclusive or strict at the radius; the wait law.
TEST(Hops, EvolvedChainLaws) {
  for (const auto reach : {EvoChainHopReach::Inclusive, EvoChainHopReach::Client15535Strict}) {
    Start st;
    st.calib.evo_chain_hop_reach = reach;
    st.calib.evo_chain_hop_wait = EvoChainHopWait::Client15535TwoTicks;
    Board b(st);
    const std::uint32_t a = b.unit(Team::Red, MID);
    const std::uint32_t edge = b.unit(Team::Red, MID + Vec2{25000, 0});
    const state::ChainHop ch{1, 25000, {b.id(a)}, 0, state::EvoHop{1, 0}};
    const auto pick = chain_next_remember(b.s.ents, b.s.cards(), b.s, b.s.tick, Team::Blue, a, ch,
                                          2, true, false, true, true);
    EXPECT_EQ(pick.has_value(), reach == EvoChainHopReach::Inclusive);
    if (reach == EvoChainHopReach::Inclusive) {
      EXPECT_EQ(*pick, b.id(edge));
      const std::uint32_t firer = b.unit(Team::Blue, MID - Vec2{0, 90000});
      Projectile p = b.shot(MID, a, 18000);
      p.firer = b.id(firer);
      p.firer_card = b.zapper;
      p.chain = ch;
      EXPECT_EQ(combat::chain_hop(b.s, p, a)->chain->wait, combat::EVO_CHAIN_HOP_WAIT_TICKS);
    }
  }
}

// A bounce flies on from its landing point along its line by its range, fixed; it never hits again
// a unit an earlier landing of the same shot hit; a bounce that lands where it started makes no
// further bounce.
TEST(Hops, BouncePerLanding) {
  Board b;
  const std::uint32_t first = b.unit(Team::Red, MID, 1000, 1000);
  const std::uint32_t both = b.unit(Team::Red, MID + Vec2{0, 9000}, 1000, 1000);
  const std::uint32_t second = b.unit(Team::Red, MID + Vec2{0, 27000}, 1000, 1000);
  Projectile p = b.shot(MID - Vec2{0, 36000}, first, 36000, 40);
  p.fixed = true;
  p.aim = MID;
  p.splash = 10000;
  p.bounce = state::BounceHop{2, 18000, MID - Vec2{0, 36000}, {}};
  b.s.projectiles.push_back(p);
  b.pass();  // lands at MID: first and both
  auto hits = b.take_hits();
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].target, b.id(first));
  EXPECT_EQ(hits[1].target, b.id(both));
  ASSERT_EQ(b.hops.size(), 1u);
  Projectile hop = b.hops[0];
  EXPECT_EQ(hop.pos, MID);
  EXPECT_EQ(hop.aim, (MID + Vec2{0, 18000}));
  EXPECT_TRUE(hop.fixed);
  EXPECT_EQ(hop.bounce->left, 1);
  EXPECT_EQ(hop.bounce->from, MID);
  EXPECT_EQ(hop.bounce->hit, (std::vector<EntityId>{b.id(first), b.id(both)}));
  b.s.projectiles = {hop};
  b.pass();  // lands at MID + 18000: both (excluded) and second
  hits = b.take_hits();
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].target, b.id(second));
  ASSERT_EQ(b.hops.size(), 1u);
  EXPECT_EQ(b.hops[0].bounce->left, 0);
  // A landing at its own start point: no bounce.
  Projectile still = hop;
  still.bounce->from = still.aim;
  EXPECT_FALSE(combat::bounce_hop(still, {}).has_value());
}

}  // namespace

}  // namespace hops_test
