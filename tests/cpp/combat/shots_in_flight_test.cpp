#include "combat/shots_in_flight.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "combat/damage.hpp"
#include "flight_support.hpp"

namespace shots_in_flight_test {

namespace {

using namespace flight_test;
using combat::doomed_by_shots_in_flight;

struct Doom {
  Board b;
  std::uint32_t u = 0;
  Doom(std::int32_t hp = 100, std::int32_t shield = 0, EntityKind kind = EntityKind::Troop) {
    u = b.unit(Team::Red, MID, hp, 9000, false, kind);
    b.s.ents.shield[u] = shield;
  }
  // A shot `ticks` native steps of 1000 away (18000 subtiles a tick).
  Projectile at(std::int32_t ticks, std::int32_t damage) const {
    return b.shot(MID - Vec2{0, 18000 * ticks}, u, 18000, damage);
  }
  bool doomed(const std::vector<Projectile>& shots, bool native = true,
              const card::CardDb* homing = nullptr, std::int32_t tick_ms = 50) const {
    FlagColumn flags;
    doomed_by_shots_in_flight(b.s.ents, shots, CrownRounding::CeilKeptShare, tick_ms, native,
                              homing, flags);
    EXPECT_TRUE(flags.empty() || flags.size() == b.s.ents.len());
    return u < flags.size() && flags[u];
  }
};

TEST(InFlight, DoomedList) {
  struct Case {
    const char* name;
    std::int32_t hp, shield;
    std::vector<std::pair<std::int32_t, std::int32_t>> shots;  // (ticks away, damage)
    bool doomed;
  } cases[] = {
      {"one lethal shot next tick", 100, 0, {{1, 100}}, true},
      {"not enough", 100, 0, {{1, 99}}, false},
      {"a far shot decides the arrival", 100, 0, {{1, 100}, {13, 1}}, false},
      {"the last shot within 600 ms", 100, 0, {{1, 100}, {12, 1}}, true},
      {"weak shots together", 100, 0, {{2, 40}, {3, 30}, {4, 30}}, true},
      {"a shield counts in full", 100, 50, {{1, 149}}, false},
      {"shield and hitpoints carried", 100, 50, {{1, 150}}, true},
      {"0 hitpoints: any damage", 0, 0, {{1, 1}}, true},
      {"0 hitpoints: no damage", 0, 0, {{1, 0}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Doom d(c.hp, c.shield);
    std::vector<Projectile> shots;
    for (const auto& [t, dmg] : c.shots) shots.push_back(d.at(t, dmg));
    EXPECT_EQ(d.doomed(shots), c.doomed);
  }
}

// Arrival replays the shot's own movement: a shot on its destination arrives after one tick (two
// when fresh), a fixed shot is measured to its aim, a chain hop's wait is not counted, a shot of
// speed 0 never arrives.
TEST(InFlight, TicksToLand) {
  Doom d;
  Projectile on = d.at(0, 1);
  EXPECT_EQ(combat::ticks_to_land(on, MID, true), 1);
  on.fresh = true;
  EXPECT_EQ(combat::ticks_to_land(on, MID, true), 2);
  Projectile waiting = d.at(3, 1);
  waiting.chain = state::ChainHop{1, 1, {}, 3, std::nullopt};
  EXPECT_EQ(combat::ticks_to_land(waiting, MID, true), 3);
  EXPECT_EQ(combat::ticks_to_land(waiting, MID, false), 3);
  Projectile still = d.at(3, 1);
  still.speed = 0;
  EXPECT_EQ(combat::ticks_to_land(still, MID, true), combat::LANDING_STEP_CAP);
  EXPECT_EQ(combat::ticks_to_land(still, MID, false), combat::LANDING_STEP_CAP);
  EXPECT_FALSE(d.doomed({still}));
  // Landing at the cap under the longest ticks: 100000 ticks of them pass 32 bits, and the shot
  // still spares its target, as a shot next tick does under a tick past the 600 ms window.
  for (const std::int32_t tick_ms : {21475, 357913941, std::numeric_limits<std::int32_t>::max()})
    for (const bool native : {true, false}) {
      EXPECT_FALSE(d.doomed({still}, native, nullptr, tick_ms));
      EXPECT_FALSE(d.doomed({d.at(1, 1000)}, native, nullptr, tick_ms));
    }
  EXPECT_TRUE(d.doomed({d.at(1, 1000)}, true, nullptr, 600));
  // A fixed shot aimed 20 ticks off lands too late, wherever the target stands.
  Projectile fixed = d.at(1, 1000);
  fixed.fixed = true;
  fixed.aim = MID + Vec2{0, 18000 * 19};
  EXPECT_FALSE(d.doomed({fixed}));
  fixed.fixed = false;
  EXPECT_TRUE(d.doomed({fixed}));
}

// The bounded replay answers as the whole replay does, whatever the limit: a shot d ticks out lands
// within d ticks (one more when fresh) and not within fewer; a shot that never arrives counts as
// landing at the step cap.
TEST(InFlight, LandsWithinMatchesTheWholeReplay) {
  Doom d;
  Projectile three = d.at(3, 1);
  EXPECT_TRUE(combat::lands_within(three, MID, true, 3));
  EXPECT_FALSE(combat::lands_within(three, MID, true, 2));
  three.fresh = true;
  EXPECT_TRUE(combat::lands_within(three, MID, true, 4));
  EXPECT_FALSE(combat::lands_within(three, MID, true, 3));
  Projectile still = d.at(3, 1);
  still.speed = 0;
  EXPECT_FALSE(combat::lands_within(still, MID, true, 1000));
  EXPECT_TRUE(combat::lands_within(still, MID, true, combat::LANDING_STEP_CAP));
  for (const bool native : {true, false})
    for (const bool fresh : {false, true})
      for (const std::int32_t speed : {18000, 7000, 25000})
        for (std::int32_t away = 0; away < 16; ++away)
          for (std::int32_t limit = -1; limit < 20; ++limit) {
            SCOPED_TRACE(::testing::Message() << native << fresh << " speed " << speed << " away "
                                              << away << " limit " << limit);
            Projectile p = d.b.shot(MID - Vec2{3000 * away, 17000 * away}, d.u, speed);
            p.fresh = fresh;
            EXPECT_EQ(combat::lands_within(p, MID, native, limit),
                      combat::ticks_to_land(p, MID, native) <= limit);
          }
}

// Over random boards the doomed list is what summing every counted shot and replaying every one
// of them to its end gives, under short ticks and under ticks so long that a capped replay's
// landing time passes the 32-bit range.
TEST(InFlight, DoomedMatchesEveryShotReplayedInFull) {
  std::mt19937 rng(4021);
  const auto pick = [&](std::int32_t lo, std::int32_t hi) {
    return std::uniform_int_distribution<std::int32_t>(lo, hi)(rng);
  };
  std::size_t doomed_seen = 0;
  for (int round = 0; round < 300; ++round) {
    Board b;
    std::vector<std::uint32_t> units;
    for (int k = pick(1, 5); k > 0; --k) {
      const std::uint32_t u =
          b.unit(Team::Red, MID + Vec2{pick(-40, 40) * 1000, pick(-9, 9) * 1000}, pick(0, 400),
                 9000, false, pick(0, 4) == 0 ? EntityKind::PrincessTower : EntityKind::Troop);
      b.s.ents.shield[u] = pick(0, 3) == 0 ? pick(0, 200) : 0;
      units.push_back(u);
    }
    std::vector<Projectile> shots;
    for (int k = pick(0, 8); k > 0; --k) {
      const std::uint32_t u = units[pick(0, static_cast<std::int32_t>(units.size()) - 1)];
      Projectile p = b.shot(b.s.ents.pos[u] - Vec2{pick(-5, 5) * 9000, pick(0, 16) * 9000}, u,
                            pick(6000, 20000), pick(0, 250));
      p.fresh = pick(0, 1) == 1;
      p.crown_pct = pick(10, 100);
      p.bonus = pick(0, 2) == 0 ? pick(0, 100) : 0;
      if (pick(0, 5) == 0) {
        p.fixed = true;
        p.aim = b.s.ents.pos[u] + Vec2{pick(-3, 3) * 9000, pick(-3, 3) * 9000};
      }
      if (pick(0, 7) == 0) p.straight = state::Straight{};
      shots.push_back(p);
    }
    if (pick(0, 6) == 0 && units.size() > 1) b.kill(units.back());
    for (const std::int32_t tick_ms : {50, 100, 30000, 1000000}) {
      for (const bool native : {true, false}) {
        SCOPED_TRACE(::testing::Message()
                     << "round " << round << " tick " << tick_ms << " native " << native);
        const std::size_t n = b.s.ents.len();
        std::vector<std::int64_t> sum(n, 0), eta(n, 0);
        for (const Projectile& p : shots) {
          if (!combat::shots_in_flight_at(b.s.ents, p, nullptr)) continue;
          const std::uint32_t u = p.target.index;
          sum[u] += entity::is_crown_tower(b.s.ents.kind[u])
                        ? combat::crown_share(p.damage, p.crown_pct, CrownRounding::CeilKeptShare) +
                              p.bonus_crown
                        : p.damage + p.bonus;
          const Vec2 dest = p.fixed ? p.aim : b.s.ents.pos[u];
          eta[u] = std::max<std::int64_t>(
              eta[u], std::int64_t{combat::ticks_to_land(p, dest, native)} * tick_ms);
        }
        FlagColumn flags;
        doomed_by_shots_in_flight(b.s.ents, shots, CrownRounding::CeilKeptShare, tick_ms, native,
                                  nullptr, flags);
        ASSERT_TRUE(flags.empty() || flags.size() == n);
        for (std::uint32_t i = 0; i < n; ++i) {
          const std::int64_t need = std::max(b.s.ents.hp[i], 0) + std::max(b.s.ents.shield[i], 0);
          const bool want = sum[i] > 0 && sum[i] >= need && eta[i] <= combat::DOOMED_ETA_LIMIT_MS;
          EXPECT_EQ(i < flags.size() && flags[i], want) << "slot " << i;
          doomed_seen += want ? 1 : 0;
        }
      }
    }
  }
  // The sweep is worth something only if it dooms units as well as sparing them.
  EXPECT_GT(doomed_seen, 50u);
}

// Straight shots, hooks, carriers and enchant bolts never doom; nor, under the homing-only rule,
// shots of a firer row that does not home; a shot at a dead unit is not counted.
TEST(InFlight, CountedShots) {
  Doom d;
  std::vector<Projectile> kinds(4, d.at(1, 1000));
  kinds[0].straight = state::Straight{};
  kinds[1].hook = EntityId{};
  kinds[2].carrier = state::Carrier{};
  kinds[3].enchant = state::EnchantPayload{};
  for (const Projectile& p : kinds) EXPECT_FALSE(d.doomed({p}));
  Projectile plain = d.at(1, 1000);
  plain.firer_card = d.b.lobber;
  EXPECT_TRUE(d.doomed({plain}));
  EXPECT_FALSE(d.doomed({plain}, true, &d.b.s.cards()));
  plain.firer_card = d.b.bowman;
  EXPECT_TRUE(d.doomed({plain}, true, &d.b.s.cards()));
  plain.firer_card.reset();
  EXPECT_TRUE(d.doomed({plain}, true, &d.b.s.cards()));
  plain.target.generation += 1;
  EXPECT_FALSE(d.doomed({plain}));
}

// A crown tower is doomed by the crown share of each shot plus its crown bonus.
TEST(InFlight, CrownTowerShare) {
  Doom d(36 + 4, 0, EntityKind::PrincessTower);
  Projectile p = d.at(1, 101);
  p.crown_pct = 35;
  p.bonus = 1000;
  p.bonus_crown = 4;
  EXPECT_TRUE(d.doomed({p}));
  d.b.s.ents.hp[d.u] += 1;
  EXPECT_FALSE(d.doomed({p}));
}

FlagColumn throwers(const Board& b, std::vector<Projectile> shots) {
  FlagColumn out{true};
  combat::throwers_out(b.s.ents, shots, out);
  return out;
}

TEST(InFlight, ThrowersOut) {
  Board b;
  const std::uint32_t thrower = b.unit(Team::Blue, MID);
  Projectile plain = b.straight(MID, MID + Vec2{0, 36000}, 18000, 1800);
  EXPECT_TRUE(throwers(b, {plain}).empty());
  EXPECT_TRUE(throwers(b, {}).empty());
  Projectile thrown = plain;
  thrown.straight->thrower = b.id(thrower);
  const auto out = throwers(b, {plain, thrown});
  ASSERT_EQ(out.size(), b.s.ents.len());
  for (std::size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], i == thrower);
  b.kill(thrower);
  EXPECT_TRUE(throwers(b, {thrown}).empty());
}

}  // namespace

}  // namespace shots_in_flight_test
