// The ring walk a troop's scan takes among many enemy troops: it must pick what the plain scan
// picks, under every ranking and chase law, and stop no earlier than a candidate beyond its rings
// could still win.

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

#include "target_support.hpp"

namespace target_test {
namespace {

std::optional<EntityId> plain(const target::TargetCtx& ctx, std::uint32_t s,
                              std::optional<EntityId> barred, bool drop_tick) {
  std::vector<std::uint32_t> buf;
  return target::scan_with(ctx, s, buf, barred, drop_tick);
}

struct Law {
  const char* what;
  TargetRankDistance rank;
  bool radii;
  EqualDistanceTie tie;
  ChaseDropWalkingAway chase;
  ChaseRescanPassOver pass_over;
  ScanReach reach;
  DeprioritizedTargetBuff buff;
};

const Law LAWS[] = {
    {"squared centre distance", TargetRankDistance::Client16402Centre, false,
     EqualDistanceTie::OwnFrameLowX, ChaseDropWalkingAway::AnyTarget, ChaseRescanPassOver::DropTick,
     ScanReach::SightExtraMaxRadius, DeprioritizedTargetBuff::RankLastOnly},
    {"rooted centre distance", TargetRankDistance::CentreMinusTargetRadius, false,
     EqualDistanceTie::OwnFrameHighX, ChaseDropWalkingAway::ClientWalkingAway,
     ChaseRescanPassOver::DropTick, ScanReach::Client15535PlusOwnRadius,
     DeprioritizedTargetBuff::RankLastOnly},
    {"rooted distance less the radius", TargetRankDistance::CentreMinusTargetRadius, true,
     EqualDistanceTie::OwnFrameLowX, ChaseDropWalkingAway::Client15535GrowingAway,
     ChaseRescanPassOver::Client15535RecedingOrBehind, ScanReach::SightExtraMaxRadius,
     DeprioritizedTargetBuff::RankLastOnly},
    {"less the radius, later created first", TargetRankDistance::CentreMinusTargetRadius, true,
     EqualDistanceTie::Client15535LaterCreated, ChaseDropWalkingAway::Client15535GrowingAway,
     ChaseRescanPassOver::Client15535RecedingLaneWalk, ScanReach::Client15535PlusOwnRadius,
     DeprioritizedTargetBuff::NotRead},
    {"squared distance with radii", TargetRankDistance::Client16402Centre, true,
     EqualDistanceTie::OwnFrameHighX, ChaseDropWalkingAway::Client15535GrowingAway,
     ChaseRescanPassOver::Client15535RecedingLaneWalk, ScanReach::SightExtraMaxRadius,
     DeprioritizedTargetBuff::RankLastOnly},
};

Calib calib_of(const Law& law) {
  Calib c = Calib::shipped();
  c.target_rank_distance = law.rank;
  c.add_character_range_to_radius = law.radii;
  c.equal_distance_tie = law.tie;
  c.chase_drop_walking_away = law.chase;
  c.chase_rescan_pass_over = law.pass_over;
  c.scan_reach = law.reach;
  c.deprioritized_target_buff = law.buff;
  return c;
}

// Crowds thick and thin, some spilling off the arena, of bodies of every kind and many sizes,
// some marked for the deprioritising seekers, some walking a lane: every seeker's ring walk takes
// the plain scan's pick, with and without a barred target and a drop tick.
TEST(TargetRings, PickWhatThePlainScanPicks) {
  const std::uint16_t Rows::*kinds[] = {&Rows::melee,  &Rows::archer, &Rows::flier,
                                        &Rows::cannon, &Rows::giant,  &Rows::air_only,
                                        &Rows::hater,  &Rows::sniper, &Rows::stone};
  constexpr int KINDS = sizeof kinds / sizeof kinds[0];
  Rng rng = Rng::seeded(61);
  std::size_t found = 0, none = 0, low = 0;
  for (const Law& law : LAWS) {
    for (int crowd = 0; crowd < 6; ++crowd) {
      Board b(calib_of(law), crowd % 2 == 0);
      const int n = 20 + 30 * crowd;
      // Tight crowds pack several bodies a bucket; wide ones reach past the arena's edges.
      const std::int32_t spread = crowd == 5 ? 240000 : 20000 + 35000 * crowd;
      for (int k = 0; k < n; ++k) {
        const std::uint32_t u =
            b.put(rng.below(2) == 0 ? Team::Blue : Team::Red, rows().*kinds[rng.below(KINDS)],
                  at(static_cast<std::int32_t>(rng.below(2 * spread)) - spread,
                     static_cast<std::int32_t>(rng.below(2 * spread)) - spread));
        Entities& e = b.s.ents;
        e.radius[u] =
            static_cast<std::int32_t>(rng.below(4) == 0 ? rng.below(40) : rng.below(9000));
        if (rng.below(4) == 0) e.buffs_of(u)[0].id = rows().marked_buff + 1;
        e.chase_lane_walk[u] = rng.below(2) == 0;
        e.chase_last_pos[u] = e.pos[u] + Vec2{static_cast<std::int32_t>(rng.below(4000)) - 2000,
                                              static_cast<std::int32_t>(rng.below(4000)) - 2000};
      }
      const target::TargetCtx ctx = b.ctx();
      const Entities& e = b.s.ents;
      std::vector<std::uint32_t> live;
      for (std::uint32_t u : e.live_indices()) live.push_back(u);
      for (std::uint32_t s : live) {
        const std::uint32_t other = live[rng.below(static_cast<std::uint32_t>(live.size()))];
        const std::optional<EntityId> barreds[] = {std::nullopt, e.id_of(other)};
        for (const std::optional<EntityId>& barred : barreds)
          for (bool drop_tick : {false, true}) {
            const std::optional<EntityId> want = plain(ctx, s, barred, drop_tick);
            ASSERT_EQ(target::scan_rings(ctx, s, barred, drop_tick), want)
                << law.what << ", crowd " << crowd << ", seeker " << s << ", barred "
                << barred.has_value() << ", drop tick " << drop_tick;
            (want ? found : none) += 1;
            if (want && e.buffs_of(want->index)[0].id == rows().marked_buff + 1) ++low;
          }
      }
    }
  }
  // The crowds leave some seekers with nobody in sight, and some with only marked ones.
  EXPECT_GT(found, 1000u);
  EXPECT_GT(none, 100u);
  EXPECT_GT(low, 10u);
}

// Where the walk's stop bound is on its edge. The seeker stands `m` inside its bucket's right
// edge, so the first point of the next bucket lies exactly `m` off: there, B's distance less its
// radius ties A's, taken already in the seeker's own bucket, and B wins the tie on its larger
// own-frame x. A walk that stops a ring early, or counts the bound as settled on a tie, keeps A.
TEST(TargetRings, TieJustBeyondTheFirstRingIsStillTaken) {
  struct Case {
    const char* what;
    std::int32_t m;     // the seeker's margin to its bucket's right edge
    std::int32_t a_dx;  // A left of the seeker, in its bucket
    std::int32_t a_radius;
    std::int32_t b_radius;  // B on the next bucket's first column, `m` off
    bool b_wins;
  };
  const Case cases[] = {
      {"a tie, B on the edge", 200, 50, 0, 150, true},
      {"a tie, A with a radius", 300, 120, 20, 200, true},
      {"B one short of the tie", 200, 50, 0, 149, false},
      {"B ranked ahead", 200, 50, 0, 151, true},
  };
  for (const Case& c : cases) {
    Calib k = Calib::shipped();
    k.target_rank_distance = TargetRankDistance::CentreMinusTargetRadius;
    k.add_character_range_to_radius = true;
    k.equal_distance_tie = EqualDistanceTie::OwnFrameHighX;
    Board b(k);
    const std::int32_t cell = b.s.spatial.cell;
    ASSERT_GT(cell, 4 * c.m) << "the seeker's other margins must be wider";
    // A bucket near the middle of the arena; the seeker halfway up it.
    const Vec2 home{(centre().x / cell) * cell, (centre().y / cell) * cell};
    const Vec2 seeker_at{home.x + cell - c.m, home.y + cell / 2};
    const std::uint32_t s = b.put(Team::Blue, rows().melee, seeker_at);
    const std::uint32_t a = b.put(Team::Red, rows().melee, seeker_at - Vec2{c.a_dx, 0});
    const std::uint32_t bb = b.put(Team::Red, rows().melee, seeker_at + Vec2{c.m, 0});
    b.s.ents.radius[s] = 10;
    b.s.ents.radius[a] = c.a_radius;
    b.s.ents.radius[bb] = c.b_radius;
    const target::TargetCtx ctx = b.ctx();
    ASSERT_EQ(ctx.hash.bucket_of(seeker_at.x, seeker_at.y),
              ctx.hash.bucket_of(b.s.ents.pos[a].x, b.s.ents.pos[a].y))
        << c.what;
    ASSERT_NE(ctx.hash.bucket_of(seeker_at.x, seeker_at.y),
              ctx.hash.bucket_of(b.s.ents.pos[bb].x, b.s.ents.pos[bb].y))
        << c.what;
    const EntityId want = b.id(c.b_wins ? bb : a);
    EXPECT_EQ(plain(ctx, s, std::nullopt, false), want) << c.what;
    EXPECT_EQ(target::scan_rings(ctx, s, std::nullopt, false), want) << c.what;
  }
}

// Four enemies as near as each other, one in each bucket beside the seeker's, are all taken
// before the walk stops, whatever order it gathers them in: the tie law picks among them. They
// are made below, left, right and above the seeker, the order the first ring gathers them in.
TEST(TargetRings, EquallyNearEnemiesOfARingGoByTheTie) {
  struct Case {
    const char* what;
    EqualDistanceTie tie;
    Team side;
    int winner;  // 0 below, 1 left, 2 right, 3 above, in the arena's frame
  };
  const Case cases[] = {
      {"blue, low x in its frame", EqualDistanceTie::OwnFrameLowX, Team::Blue, 1},
      {"red, low x in its frame", EqualDistanceTie::OwnFrameLowX, Team::Red, 2},
      {"blue, high x in its frame", EqualDistanceTie::OwnFrameHighX, Team::Blue, 2},
      {"red, high x in its frame", EqualDistanceTie::OwnFrameHighX, Team::Red, 1},
      {"the last made", EqualDistanceTie::Client15535LaterCreated, Team::Blue, 3},
  };
  for (const Case& c : cases) {
    Calib k = Calib::shipped();
    k.equal_distance_tie = c.tie;
    Board b(k);
    const std::int32_t cell = b.s.spatial.cell;
    const Vec2 mid{(centre().x / cell) * cell + cell / 2, (centre().y / cell) * cell + cell / 2};
    const std::uint32_t s = b.put(c.side, rows().melee, mid);
    const Team foe = target::other_side(c.side);
    const Vec2 offs[] = {{0, -cell}, {-cell, 0}, {cell, 0}, {0, cell}};
    std::vector<std::uint32_t> four;
    for (const Vec2& o : offs) four.push_back(b.put(foe, rows().melee, mid + o));
    for (const std::uint32_t u : four) b.s.ents.radius[u] = b.s.ents.radius[s];
    const target::TargetCtx ctx = b.ctx();
    const EntityId want = b.id(four[static_cast<std::size_t>(c.winner)]);
    EXPECT_EQ(plain(ctx, s, std::nullopt, false), want) << c.what;
    EXPECT_EQ(target::scan_rings(ctx, s, std::nullopt, false), want) << c.what;
  }
}

// The scan takes the ring walk once the other side has more than a crowd of troops, and only for
// a troop; either way a Target phase's pick is the plain scan's.
TEST(TargetRings, ScanTakesTheRingsInACrowd) {
  struct Case {
    std::uint32_t foes;
    std::uint32_t friends;
    bool crowded;
  };
  const Case cases[] = {{target::CROWD, 40, false}, {target::CROWD + 1, 0, true}, {0, 40, false}};
  for (const Case& c : cases) {
    Board b;
    const std::uint32_t s = b.put(Team::Blue, rows().archer, centre());
    const std::uint32_t cannon = b.put(Team::Blue, rows().cannon, at(0, -30000));
    for (std::uint32_t k = 0; k < c.foes; ++k)
      b.put(Team::Red, rows().melee,
            at(static_cast<std::int32_t>(k % 6) * 15000 - 40000,
               static_cast<std::int32_t>(k / 6) * 15000 + 20000));
    for (std::uint32_t k = 0; k < c.friends; ++k)
      b.put(Team::Blue, rows().melee, at(static_cast<std::int32_t>(k) * 3000 - 60000, -90000));
    const target::TargetCtx ctx = b.ctx();
    EXPECT_EQ(target::crowded(ctx, s), c.crowded) << c.foes << " foes";
    EXPECT_FALSE(target::crowded(ctx, cannon)) << "a building scans plainly";
    for (std::uint32_t u : {s, cannon}) {
      std::vector<std::uint32_t> buf;
      EXPECT_EQ(target::scan(ctx, u, buf), plain(ctx, u, b.s.ents.chase_dropped[u], false))
          << c.foes << " foes";
    }
  }
}

// A scan ends at once when the other side has no row filed in the bucket rows its reach spans,
// and only then: enemies far below or above, within reach or just past it, and beyond the grid's
// edges, where the border rows hold every point off the grid, are picked as the plain scan picks.
TEST(TargetRings, NoEnemyFiledNearEndsTheScan) {
  struct Case {
    const char* what;
    Vec2 seeker;
    std::vector<Vec2> foes;
    bool found;
  };
  const std::int32_t top = 576000;
  const Case cases[] = {
      {"no enemy", centre(), {}, false},
      {"an enemy far below", centre(), {at(0, -250000)}, false},
      {"an enemy far above", centre(), {at(0, 250000)}, false},
      {"an enemy in sight below", centre(), {at(0, -60000)}, true},
      {"an enemy in sight above", centre(), {at(3000, 60000)}, true},
      {"both far off, one in the bottom row", at(0, 150000), {{5000, 1000}, at(0, -250000)}, false},
      {"above the grid, an enemy beside", {60000, top + 300000}, {{60000, top + 340000}}, true},
      {"below the grid, an enemy beside", {60000, -300000}, {{60000, -340000}}, true},
      {"above the grid, an enemy on the top edge",
       {60000, top + 40000},
       {{60000, top - 20000}},
       true},
  };
  for (const Case& c : cases) {
    Board b;
    const std::uint32_t s = b.put(Team::Blue, rows().melee, c.seeker);
    for (const Vec2& p : c.foes) b.put(Team::Red, rows().melee, p);
    const target::TargetCtx ctx = b.ctx();
    std::vector<std::uint32_t> buf;
    const std::optional<EntityId> want = plain(ctx, s, std::nullopt, false);
    EXPECT_EQ(want.has_value(), c.found) << c.what;
    EXPECT_EQ(target::scan(ctx, s, buf), want) << c.what;
  }
}

// An enemy at the very end of the reach, on the first point of a bucket row or the last, is not
// passed over by the end at once: the reach ends on the row's lower edge, or begins just below
// its upper one. Sight and reach there are the same, with no extra range and both radii counted.
TEST(TargetRings, NoEnemyFiledNearHoldsOnTheReachEdge) {
  for (const bool above : {true, false}) {
    Calib k = Calib::shipped();
    k.add_character_range_to_radius = true;
    k.attack_range_rule = AttackRangeRule::RangePlusBothRadii;
    k.extra_sight_range_to_crown_towers = 0;
    k.extra_sight_range_to_building = 0;
    k.scan_reach = ScanReach::SightExtraMaxRadius;
    Board b(k);
    const std::int32_t cell = b.s.spatial.cell;
    // The foe on the first point of a row above the seeker, or the last of one below it.
    const Vec2 foe_at{centre().x, (centre().y / cell + (above ? 4 : -4)) * cell - (above ? 0 : 1)};
    const std::uint32_t s = b.put(Team::Blue, rows().melee, centre());
    const std::uint32_t f = b.put(Team::Red, rows().melee, foe_at);
    const std::int32_t r = target::scan_reach(b.ctx(), s, b.s.row(b.s.ents.card[s]));
    b.s.ents.pos[s] = foe_at + Vec2{0, above ? -r : r};
    const target::TargetCtx ctx = b.ctx();
    std::vector<std::uint32_t> buf;
    EXPECT_EQ(plain(ctx, s, std::nullopt, false), b.id(f)) << above;
    EXPECT_EQ(target::scan(ctx, s, buf), b.id(f)) << above;
  }
}

// A scan told a guess at its best looks first only near the guess: under every ranking law, in
// crowds of many sizes, with a chase dropped or none, told the best itself, the nearest enemy, a
// random row or a friend, it picks what the scan told nothing picks.
TEST(TargetRings, AGuessChangesNoPick) {
  const std::uint16_t Rows::*kinds[] = {&Rows::melee,  &Rows::archer, &Rows::flier,
                                        &Rows::cannon, &Rows::giant,  &Rows::hater};
  constexpr int KINDS = sizeof kinds / sizeof kinds[0];
  Rng rng = Rng::seeded(83);
  std::size_t narrowed = 0, crowded = 0, told = 0;
  for (const Law& law : LAWS) {
    for (int crowd = 0; crowd < 4; ++crowd) {
      Board b(calib_of(law), crowd % 2 == 1);
      const int n = 12 + 18 * crowd;
      const std::int32_t spread = 30000 + 40000 * crowd;
      for (int k = 0; k < n; ++k) {
        const std::uint32_t u =
            b.put(rng.below(2) == 0 ? Team::Blue : Team::Red, rows().*kinds[rng.below(KINDS)],
                  at(static_cast<std::int32_t>(rng.below(2 * spread)) - spread,
                     static_cast<std::int32_t>(rng.below(2 * spread)) - spread));
        Entities& e = b.s.ents;
        e.radius[u] = static_cast<std::int32_t>(rng.below(9000));
        if (rng.below(4) == 0) e.buffs_of(u)[0].id = rows().marked_buff + 1;
      }
      Entities& e = b.s.ents;
      std::vector<std::uint32_t> live;
      for (std::uint32_t u : e.live_indices()) live.push_back(u);
      for (std::uint32_t s : live)
        if (rng.below(3) == 0)
          e.chase_dropped[s] = e.id_of(live[rng.below(static_cast<std::uint32_t>(live.size()))]);
      const target::TargetCtx ctx = b.ctx();
      for (std::uint32_t s : live) {
        std::vector<std::uint32_t> buf;
        const std::optional<EntityId> want = target::scan(ctx, s, buf);
        std::optional<std::uint32_t> nearest;
        for (std::uint32_t c : live)
          if (e.team[c] != e.team[s] &&
              (!nearest || e.pos[c].dist2(e.pos[s]) < e.pos[*nearest].dist2(e.pos[s])))
            nearest = c;
        std::vector<std::uint32_t> guesses = {
            live[rng.below(static_cast<std::uint32_t>(live.size()))], s};
        if (want) guesses.push_back(want->index);
        if (nearest) guesses.push_back(*nearest);
        for (std::uint32_t g : guesses) {
          ASSERT_EQ(target::scan_guessing(ctx, s, ctx.cards.row(e.card[s]), buf, g), want)
              << law.what << ", crowd " << crowd << ", seeker " << s << ", guess " << g;
          EXPECT_TRUE(buf.empty());
          // Told the guess is in sight and targetable where it is so, it still picks the same.
          if (target::reaches(ctx, s, target::sight_toward(ctx, s, g), e.radius[s], g) &&
              target::can_target(ctx, s, g, false)) {
            ASSERT_EQ(target::scan_guessing(ctx, s, ctx.cards.row(e.card[s]), buf, g, true), want)
                << law.what << ", crowd " << crowd << ", seeker " << s << ", guess told " << g;
            ++told;
          }
        }
        if (want && (!nearest || want->index != *nearest)) ++narrowed;
        if (target::crowded(ctx, s)) ++crowded;
      }
    }
  }
  // Some bests are not the nearest enemy: a guess at that one must not hide them. Both ways scan.
  EXPECT_GT(narrowed, 20u);
  EXPECT_GT(crowded, 20u);
  EXPECT_GT(told, 20u);
}

// Where the part a guess looks in first is on its edge: an enemy just past it that still ranks
// ahead of the guess, or a best found there that does not settle the pick, sends the scan over
// the whole reach. The seeker deprioritises marked rows; every radius not given is 0.
TEST(TargetRings, AGuessLooksOnPastItsEdge) {
  struct Row {
    Team team;
    Vec2 off;
    std::int32_t radius;
    bool marked;
  };
  struct Case {
    const char* what;
    TargetRankDistance rank;
    bool radii;
    Row guess, best, other;
  };
  const Row none{Team::Red, {0, 90000}, 0, true};  // marked, far: never the best
  const Case cases[] = {
      {"a wider enemy just past the guess ranks nearer less its radius",
       TargetRankDistance::CentreMinusTargetRadius,
       true,
       {Team::Red, {10000, 0}, 0, false},
       {Team::Red, {-14000, 0}, 5000, false},
       none},
      {"an enemy past the guess on its rooted distance wins the tie on its lower x",
       TargetRankDistance::CentreMinusTargetRadius,
       false,
       {Team::Red, {10000, 0}, 0, false},
       {Team::Red, {-10000, 1}, 0, false},
       none},
      {"a marked guess hides no enemy unmarked",
       TargetRankDistance::Client16402Centre,
       false,
       {Team::Red, {5000, 0}, 0, true},
       {Team::Red, {60000, 0}, 0, false},
       none},
      {"a friend for guess: what is found near it ranks behind it and settles nothing",
       TargetRankDistance::CentreMinusTargetRadius,
       true,
       {Team::Blue, {10000, 0}, 0, false},
       {Team::Red, {-19000, 0}, 5000, false},
       {Team::Red, {15000, 0}, 0, false}},
  };
  for (const Case& c : cases) {
    Calib k = Calib::shipped();
    k.target_rank_distance = c.rank;
    k.add_character_range_to_radius = c.radii;
    k.equal_distance_tie = EqualDistanceTie::OwnFrameLowX;
    k.deprioritized_target_buff = DeprioritizedTargetBuff::RankLastOnly;
    Board b(k);
    const std::uint32_t s = b.put(Team::Blue, rows().hater, centre());
    b.s.ents.radius[s] = 0;
    const auto put = [&](const Row& r) {
      const std::uint32_t u = b.put(r.team, rows().melee, centre() + r.off);
      b.s.ents.radius[u] = r.radius;
      if (r.marked) b.s.ents.buffs_of(u)[0].id = rows().marked_buff + 1;
      return u;
    };
    const std::uint32_t guess = put(c.guess), best = put(c.best);
    put(c.other);
    const target::TargetCtx ctx = b.ctx();
    std::vector<std::uint32_t> buf;
    EXPECT_EQ(target::scan(ctx, s, buf), b.id(best)) << c.what;
    EXPECT_EQ(target::scan_guessing(ctx, s, ctx.cards.row(ctx.ents.card[s]), buf, guess),
              b.id(best))
        << c.what;
    // Told an enemy guess is in sight and targetable, a marked one alone near the seeker still
    // sends the scan on.
    if (c.guess.team == Team::Red) {
      ASSERT_TRUE(target::can_target(ctx, s, guess, false)) << c.what;
      EXPECT_EQ(target::scan_guessing(ctx, s, ctx.cards.row(ctx.ents.card[s]), buf, guess, true),
                b.id(best))
          << c.what << ", told";
    }
  }
}

// A scan about a guess takes its reach, and faults where that overflows, only once the other
// side has a row filed: with none it finds nothing, as the whole scan does.
TEST(TargetRings, AGuessingScanWithNoEnemyFiledTakesNoReach) {
  Board b;
  b.s.config.calib.extra_sight_range_to_building = std::numeric_limits<std::int32_t>::max();
  const std::uint32_t s = b.put(Team::Blue, rows().melee, centre());
  const std::uint32_t friend_ = b.put(Team::Blue, rows().melee, at(0, 40000));
  std::vector<std::uint32_t> buf;
  const card::CardDef& row = b.s.cards().row(b.s.ents.card[s]);
  EXPECT_EQ(target::scan_guessing(b.ctx(), s, row, buf, friend_), std::nullopt);
  EXPECT_EQ(target::scan_guessing(b.ctx(), s, row, buf, friend_, true), std::nullopt);
  const std::uint32_t foe = b.put(Team::Red, rows().melee, at(0, 300000));
  EXPECT_THROW(target::scan_guessing(b.ctx(), s, row, buf, foe), Fault);
}

// A row filed where its distance from the seeker overflows faults either way of scanning only
// where the scan would take it: a friend there, an enemy dead since the filing and, for a troop,
// a building (taken one by one, within its box) are passed by before the distance is taken; a
// live enemy troop faults, as its distance does. The seeker stands in the grid's first column,
// whose border bucket holds the far row too, beside an enemy it would take.
TEST(TargetRings, AnOverflowingDistanceFaultsOnlyForACandidate) {
  struct Case {
    const char* what;
    Team team;
    std::uint16_t Rows::*row;
    bool dead;
    bool faults;
  };
  const Case cases[] = {
      {"a friend", Team::Blue, &Rows::melee, false, false},
      {"an enemy dead since the filing", Team::Red, &Rows::melee, true, false},
      {"an enemy building", Team::Red, &Rows::cannon, false, false},
      {"an enemy troop", Team::Red, &Rows::melee, false, true},
  };
  const Vec2 seeker{1000, centre().y};
  const Vec2 far{std::numeric_limits<std::int32_t>::min() + 1, centre().y};
  for (const Case& c : cases) {
    for (const bool rings : {false, true}) {
      Board b;
      const std::uint32_t s = b.put(Team::Blue, rows().melee, seeker);
      const std::uint32_t near = b.put(Team::Red, rows().melee, seeker + Vec2{2000, 0});
      const std::uint32_t f = b.put(c.team, rows().*c.row, far);
      const target::TargetCtx ctx = b.ctx();
      if (c.dead) b.s.ents.alive[f] = false;
      std::vector<std::uint32_t> buf;
      const auto scan = [&] {
        return rings ? target::scan_rings(ctx, s, std::nullopt, false)
                     : target::scan_with(ctx, s, buf, std::nullopt, false);
      };
      if (c.faults)
        EXPECT_THROW(scan(), Fault) << c.what << (rings ? ", rings" : ", plain");
      else
        EXPECT_EQ(scan(), b.id(near)) << c.what << (rings ? ", rings" : ", plain");
    }
  }
}

// The scans of one frozen pass each take their own seeker's reach: after a scan for a seeker of
// a row, one for a seeker of that row with a larger radius, counted in its reach, still finds an
// enemy just on that reach's edge, either way of scanning.
TEST(TargetRings, EachScanOfAContextTakesItsSeekersReach) {
  Calib k = Calib::shipped();
  k.add_character_range_to_radius = true;
  k.attack_range_rule = AttackRangeRule::RangePlusBothRadii;
  k.extra_sight_range_to_crown_towers = 0;
  k.extra_sight_range_to_building = 0;
  k.scan_reach = ScanReach::Client15535PlusOwnRadius;
  for (const bool rings : {false, true}) {
    Board b(k);
    const card::CardDef& row = b.s.row(rows().melee);
    const std::int32_t wide = row.collision_radius + 5000;
    const std::uint32_t small = b.put(Team::Blue, rows().melee, at(0, -100000));
    const std::uint32_t large = b.put(Team::Blue, rows().melee, centre());
    const std::uint32_t foe = b.put(Team::Red, rows().melee, at(row.sight_range + 2 * wide, 0));
    b.s.ents.radius[large] = wide;
    b.s.ents.radius[foe] = wide;
    target::TargetCtx ctx = b.ctx();
    target::freeze(ctx);
    std::vector<std::uint32_t> buf;
    const auto scan = [&](std::uint32_t s) {
      return rings ? target::scan_rings(ctx, s, std::nullopt, false)
                   : target::scan_with(ctx, s, buf, std::nullopt, false);
    };
    EXPECT_EQ(scan(small), std::nullopt) << rings;
    EXPECT_EQ(scan(large), b.id(foe)) << rings;
  }
}

}  // namespace
}  // namespace target_test
