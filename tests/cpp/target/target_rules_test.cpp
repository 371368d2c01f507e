/*
 * Checks the rules that decide which enemy a unit may take, sees and picks. Each test builds a
 * small board, places units at exact distances, edits the entity columns directly and then asks
 * the target functions for an answer. Questions run from single pairs (may it be taken, how far is
 * it seen, is it too close) up to whole scans, which combine those answers with a ranking. Edges
 * are pinned by trying the last accepted subtile and the next one. Several tests repeat a question
 * through a frozen context or a second route, because both must agree, faults included.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <limits>
#include <string>

#include "core/fault.hpp"
#include "core/status.hpp"
#include "target_support.hpp"

namespace target_rules_test {

namespace {

using namespace target_test;

// Who may be taken: one Blue seeker and one Red candidate, the candidate changed case by case.
TEST(TargetRules, CanTarget) {
  // The rows are held as pointers to members of Rows, so the table names a kind and the loop
  // resolves it with rows().*k.seeker. The edit receives the candidate's slot and runs after both
  // units are placed. Note the rider column case: cutting attached_to just before the candidate
  // leaves it targetable, so a missing entry there reads as not riding, while a short buffs or
  // flying column is a fault in the last test.
  struct Case {
    const char* name;
    std::uint16_t Rows::*seeker;
    std::uint16_t Rows::*candidate;
    std::function<void(Entities&, std::uint32_t)> edit;
    bool may;
  } cases[] = {
      {"a plain enemy", &Rows::melee, &Rows::melee, [](Entities&, std::uint32_t) {}, true},
      {"no hitpoints left", &Rows::melee, &Rows::melee,
       [](Entities& e, std::uint32_t c) { e.hp[c] = 0; }, false},
      {"same team", &Rows::melee, &Rows::melee,
       [](Entities& e, std::uint32_t c) { e.team[c] = Team::Blue; }, false},
      {"hidden", &Rows::melee, &Rows::cannon,
       [](Entities& e, std::uint32_t c) { e.hide[c] = HideState::Hidden; }, false},
      {"rising, under the shipped rise law", &Rows::melee, &Rows::cannon,
       [](Entities& e, std::uint32_t c) { e.hide[c] = HideState::Rising; }, false},
      {"an invisibility buff", &Rows::melee, &Rows::melee,
       [](Entities& e, std::uint32_t c) { e.buffs_of(c)[2].id = rows().invisible_buff + 1; },
       false},
      {"travelling underground", &Rows::melee, &Rows::melee,
       [](Entities& e, std::uint32_t c) { e.tunnel_dest[c] = Vec2{1, 1}; }, false},
      {"waiting out a formation stagger", &Rows::melee, &Rows::melee,
       [](Entities& e, std::uint32_t c) { e.stagger_ms[c] = 50; }, false},
      {"a rider column short of the store", &Rows::melee, &Rows::melee,
       [](Entities& e, std::uint32_t c) { e.attached_to.resize(c); }, true},
      {"not acquirable before its tick", &Rows::melee, &Rows::melee,
       [](Entities& e, std::uint32_t c) { e.acquirable_from[c] = 1000; }, false},
      {"acquirable from this tick", &Rows::melee, &Rows::melee,
       [](Entities& e, std::uint32_t c) { e.acquirable_from[c] = e.spawn_tick[c]; }, true},
      {"invisible when idle and never revealed", &Rows::melee, &Rows::cloak,
       [](Entities&, std::uint32_t) {}, false},
      {"a buildings-only seeker and a troop", &Rows::giant, &Rows::melee,
       [](Entities&, std::uint32_t) {}, false},
      {"a buildings-only seeker and a building", &Rows::giant, &Rows::cannon,
       [](Entities&, std::uint32_t) {}, true},
      {"a ground seeker and a flier", &Rows::melee, &Rows::flier, [](Entities&, std::uint32_t) {},
       false},
      {"a ground seeker and a grounded flier", &Rows::melee, &Rows::flier,
       [](Entities& e, std::uint32_t c) { e.grounded_ms[c] = 500; }, true},
      {"a ground seeker and a leaping troop", &Rows::melee, &Rows::melee,
       [](Entities& e, std::uint32_t c) { e.jumping[c] = true; }, false},
      {"an air-only seeker and a leaping troop", &Rows::air_only, &Rows::melee,
       [](Entities& e, std::uint32_t c) { e.jumping[c] = true; }, true},
      {"an air seeker and a flier", &Rows::archer, &Rows::flier, [](Entities&, std::uint32_t) {},
       true},
  };
  for (const Case& k : cases) {
    // A fresh board for each case keeps one edit from leaking into the next.
    Board b;
    const std::uint32_t s = b.put(Team::Blue, rows().*k.seeker, centre());
    const std::uint32_t c = b.put(Team::Red, rows().*k.candidate, at(0, 30000));
    k.edit(b.s.ents, c);
    EXPECT_EQ(target::can_target(b.ctx(), s, c, false), k.may) << k.name;
    // A frozen pass reads the columns it finds whole unchecked, and must answer alike.
    target::TargetCtx frozen = b.ctx();
    // Freezing comes after the edit, so that the frozen context is prepared from the columns as
    // the case left them, the shortened one included.
    target::freeze(frozen);
    EXPECT_EQ(target::can_target(frozen, s, c, false), k.may) << k.name << ", in a frozen pass";
    // The overload that takes the seeker's row must agree with the one that looks it up from the
    // slot.
    const card::CardDef& row = b.s.cards().row(b.s.ents.card[s]);
    EXPECT_EQ(target::can_target(frozen, s, row, c, false), k.may)
        << k.name << ", in a frozen pass with the row in hand";
  }
}

// The link holds the carrier's id, and it protects the rider only while that carrier lives. The
// test despawns the carrier without touching attached_to itself, and the rider must then be open
// to attack.
TEST(TargetRules, ARiderOnALiveCarrierIsNotATarget) {
  Board b;
  const std::uint32_t s = b.put(Team::Blue, rows().melee, centre());
  const std::uint32_t mount = b.put(Team::Red, rows().melee, at(0, 30000));
  const std::uint32_t rider = b.put(Team::Red, rows().archer, at(0, 30000));
  b.s.ents.attached_to[rider] = b.id(mount);
  EXPECT_FALSE(target::can_target(b.ctx(), s, rider, false));
  b.s.ents.despawn(b.id(mount));
  EXPECT_TRUE(target::can_target(b.ctx(), s, rider, false));
}

// 2000 ms of idle visibility at 50 ms ticks: visible on r .. r + 44.
TEST(TargetRules, InvisibleUntilRevealedAndAgainAfterItsWindow) {
  Board b;
  const std::uint32_t u = b.put(Team::Red, rows().cloak, centre());
  const Calib& c = b.s.calib();
  // The tick is passed in rather than read from the board, so one board can be asked about several
  // moments.
  const auto invisible = [&](std::uint32_t tick) {
    return target::invisible_at(c.tick_ms, c.invisibility, b.s.cards(), b.s.ents, tick, u);
  };
  EXPECT_TRUE(invisible(0)) << "never revealed";
  // With the reveal at 100 the unit is seen on ticks 100 to 144, which is 45 ticks. Dividing 2000
  // ms by 50 ms gives only 40, so the last visible tick cannot be had from that quotient alone.
  b.s.ents.reveal_from[u] = 100;
  EXPECT_TRUE(invisible(99));
  EXPECT_FALSE(invisible(100));
  EXPECT_FALSE(invisible(144));
  EXPECT_TRUE(invisible(145));
  // At tick 0, before the reveal at 100, the law would hide this unit, so the false answer comes
  // from NotRead and not from the reveal window.
  EXPECT_FALSE(target::invisible_at(c.tick_ms, Invisibility::NotRead, b.s.cards(), b.s.ents, 0, u))
      << "without the law only a buff hides";
}

TEST(TargetRules, SightGrowsTowardBuildingsAndCrownTowers) {
  Calib c = Calib::shipped();
  // The two extras differ widely so that a mix-up shows: the cannon must give 100000 and the crown
  // tower 119000. The tower gets its own extra alone, not the sum of both.
  c.extra_sight_range_to_building = 1000;
  c.extra_sight_range_to_crown_towers = 20000;
  Board b(c, true);
  const std::uint32_t s = b.put(Team::Blue, rows().melee, centre());
  const std::uint32_t building = b.put(Team::Red, rows().cannon, at(0, 40000));
  const std::uint32_t tower = b.s.towers[1][1]->index;
  EXPECT_EQ(target::sight_toward(b.ctx(), s, building), 99000 + 1000);
  EXPECT_EQ(target::sight_toward(b.ctx(), s, tower), 99000 + 20000);
  // This reading moves the tower extra to the other side of the pair. The troop falls back to its
  // plain 99000 toward the tower, while the tower looking at the troop gets 155000.
  b.s.config.tower_sight_reading = TowerSightReading::TowersSeeUnitsFarther;
  EXPECT_EQ(target::sight_toward(b.ctx(), s, tower), 99000);
  EXPECT_EQ(target::sight_toward(b.ctx(), tower, s), 135000 + 20000);
}

// Equal distances break by the own-frame x (larger first), then y, then creation order.
TEST(TargetRules, EqualDistanceTiesByTheOwnFrame) {
  // Both foes stand 30000 away, so distance cannot decide. Blue takes the one on the right and Red
  // the one on the left, since larger x in Red's own frame is smaller x on the board.
  for (Team side : {Team::Blue, Team::Red}) {
    Board b;
    const std::uint32_t s = b.put(side, rows().archer, centre());
    const Team foe = side == Team::Blue ? Team::Red : Team::Blue;
    const std::uint32_t left = b.put(foe, rows().melee, at(-30000, 0));
    const std::uint32_t right = b.put(foe, rows().melee, at(30000, 0));
    const std::uint32_t larger_x_in_own_frame = side == Team::Blue ? right : left;
    EXPECT_EQ(b.scan(s), b.id(larger_x_in_own_frame)) << "side " << int(side);
  }
  // Here the x values match as well, which leaves y to decide. Each later step removes one more
  // difference, so the order of these edits is the order of the tie-break.
  Board b;
  const std::uint32_t s = b.put(Team::Blue, rows().archer, centre());
  const std::uint32_t above = b.put(Team::Red, rows().melee, at(0, 30000));
  const std::uint32_t below = b.put(Team::Red, rows().melee, at(0, -30000));
  EXPECT_EQ(b.scan(s), b.id(below)) << "the smaller own-frame y";
  b.s.ents.pos[above] = b.s.ents.pos[below];
  EXPECT_EQ(b.scan(s), b.id(above)) << "the earlier created on a full tie";
  // The first-created unit keeps its lower slot but now loses, which shows that creation order is
  // read from team_seq and not from the slot number.
  b.s.ents.team_seq[above] = 99;
  EXPECT_EQ(b.scan(s), b.id(below)) << "then the smaller team sequence";
}

TEST(TargetRules, ScanFilters) {
  Board b;
  const std::uint32_t s = b.put(Team::Blue, rows().hater, centre());
  EXPECT_EQ(b.scan(s), std::nullopt) << "an empty board";
  const std::uint32_t near = b.put(Team::Red, rows().melee, at(0, 18));
  // The slot stores the buff's row plus one, as in the invisibility case above. The marked unit is
  // almost on top of the seeker, so losing to one 90000 away shows that the mark outweighs
  // distance.
  b.s.ents.buffs_of(near)[0].id = rows().marked_buff + 1;
  const std::uint32_t far = b.put(Team::Red, rows().melee, at(0, 90000));
  EXPECT_EQ(b.scan(s), b.id(far)) << "a deprioritised candidate loses to any other";
  b.s.ents.despawn(b.id(far));
  EXPECT_EQ(b.scan(s), b.id(near)) << "but is taken when alone";
  // Sight reach: sight + both radii, the edge included.
  Board e;
  const std::uint32_t t = e.put(Team::Blue, rows().melee, centre());
  // The reach is 99000 of sight plus two radii of 9000, or 117000 between centres. That distance
  // is accepted, and 117001 is not.
  const std::uint32_t edge = e.put(Team::Red, rows().melee, at(99000 + 18000, 0));
  EXPECT_EQ(e.scan(t), e.id(edge));
  e.s.ents.pos[edge].x += 1;
  EXPECT_EQ(e.scan(t), std::nullopt);
}

// Towers and buildings are seen farther than troops, and a tower may see troops farther: each is
// taken right at the edge of its own sight reach and not one subtile past it, straight ahead or
// to either side. A troop whose reach is negative is seen within its size, since the reach test
// squares it.
TEST(TargetRules, ScanReachesEveryKindToItsOwnEdge) {
  // The tower is red in both enums, and the troop facing it is blue. Seeker tells only whether the
  // tower looks or is looked at, while Seen also settles which units are placed.
  enum class Seeker { Melee, RedTower };
  enum class Seen { RedTower, Cannon, BlueMelee, RedMelee };
  struct Case {
    const char* what;
    TowerSightReading reading;
    std::int32_t extra_tower, extra_building;
    Seeker seeker;
    Seen seen;
    std::int32_t radius;  // the seen row's, when not 0
    // The distance between centres at which the candidate is still taken; the loop also tries one
    // subtile more.
    std::int32_t edge;
  };
  // Each edge is spelled out as a sum so that its parts can be checked: the first is 144200, the
  // widened cannon's 168000. In the last case the reach is 99000 + 9000 - 250000 = -142000, and as
  // squaring drops the sign, the troop is seen up to 142000. The two tower seekers differ only in
  // the reading, which adds or withholds the 20000.
  const Case cases[] = {
      {"a tower, sight + extra + both radii", TowerSightReading::UnitsSeeTowersFarther, 20000, 0,
       Seeker::Melee, Seen::RedTower, 0, 99000 + 20000 + 9000 + 16200},
      {"a building, sight + extra + both radii", TowerSightReading::UnitsSeeTowersFarther, 0, 30000,
       Seeker::Melee, Seen::Cannon, 0, 99000 + 30000 + 9000 + 9000},
      {"a building wider than any tower, at the scan's own reach",
       TowerSightReading::UnitsSeeTowersFarther, 0, 30000, Seeker::Melee, Seen::Cannon, 30000,
       99000 + 30000 + 9000 + 30000},
      {"a troop from a tower that sees farther", TowerSightReading::TowersSeeUnitsFarther, 20000, 0,
       Seeker::RedTower, Seen::BlueMelee, 0, 135000 + 20000 + 16200 + 9000},
      {"a troop from a tower that does not", TowerSightReading::UnitsSeeTowersFarther, 20000, 0,
       Seeker::RedTower, Seen::BlueMelee, 0, 135000 + 16200 + 9000},
      {"a troop of a negative reach", TowerSightReading::UnitsSeeTowersFarther, 40000, 0,
       Seeker::Melee, Seen::RedMelee, -250000, 250000 - 99000 - 9000},
  };
  const Vec2 ways[] = {{0, 1}, {1, 0}, {-1, 0}};
  for (const Case& k : cases)
    for (const Vec2 way : ways)
      for (const std::int32_t past : {0, 1}) {
        // Beside a princess tower the other one stands nearer.
        if (k.seen == Seen::RedTower && way.x != 0) continue;
        Calib c = Calib::shipped();
        c.extra_sight_range_to_crown_towers = k.extra_tower;
        c.extra_sight_range_to_building = k.extra_building;
        Board b(c, true);
        b.s.config.tower_sight_reading = k.reading;
        const std::uint32_t tower = b.s.towers[1][1]->index;
        // When the tower is one of the pair it cannot be moved, so its position is the origin and
        // the troop is placed around it. Otherwise the seeker stands at the centre.
        const Vec2 from = k.seeker == Seeker::RedTower || k.seen == Seen::RedTower
                              ? b.s.ents.pos[tower]
                              : centre();
        const Vec2 off{way.x * (k.edge + past), way.y * (k.edge + past)};
        const Vec2 to = from + off;
        // Both slots start as the tower, and the switch replaces whichever of them is not the
        // tower. A branch that sets only one therefore leaves the tower in the other role.
        std::uint32_t s = tower, seen = tower;
        switch (k.seen) {
          case Seen::RedTower:
            s = b.put(Team::Blue, rows().melee, from - off);
            break;
          case Seen::Cannon:
            s = b.put(Team::Blue, rows().melee, from);
            seen = b.put(Team::Red, rows().cannon, to);
            break;
          case Seen::BlueMelee:
            seen = b.put(Team::Blue, rows().melee, from - off);
            break;
          case Seen::RedMelee:
            s = b.put(Team::Blue, rows().melee, from);
            seen = b.put(Team::Red, rows().melee, to);
            break;
        }
        // The override must follow the placing and come before the scan, since the expected edge
        // counts on the changed radius.
        if (k.radius != 0) b.s.ents.radius[seen] = k.radius;
        const std::optional<EntityId> want =
            past == 0 ? std::optional<EntityId>(b.id(seen)) : std::nullopt;
        EXPECT_EQ(b.scan(s), want) << k.what << (past == 0 ? ", at the edge" : ", past it")
                                   << ", way " << way.x << "," << way.y;
      }
}

// A building above or below a troop is met right at the edge of the troop's reach and not one
// subtile past it, whichever side seeks: by the plain scan, by the scan among a crowd and by the
// test that tells a troop at rest it sees nothing. A hash that lists a building row past the
// positions faults in either scan.
TEST(TargetRules, ABuildingAboveOrBelowIsMetToTheReachEdge) {
  // Sight, building extra, seeker radius and the widened cannon's radius add up to 168000.
  constexpr std::int32_t EDGE = 99000 + 30000 + 9000 + 30000;
  for (const Team side : {Team::Blue, Team::Red})
    for (const std::int32_t way : {1, -1})
      for (const std::int32_t past : {0, 1})
        for (const bool crowd : {false, true}) {
          Calib c = Calib::shipped();
          // With no tower extra, the building sum is the longest reach a troop can need here, so
          // scan_reach must equal EDGE exactly. That puts the cannon on the border of the area
          // searched as well as on the border of its own reach.
          c.extra_sight_range_to_crown_towers = 0;
          c.extra_sight_range_to_building = 30000;
          Board b(c);
          const Team foe = target::other_side(side);
          const std::uint32_t s = b.put(side, rows().melee, centre());
          const std::uint32_t seen = b.put(foe, rows().cannon, at(0, way * (EDGE + past)));
          b.s.ents.radius[seen] = 30000;
          // Enemy troops far off on the other side of the seeker, past every reach.
          if (crowd)
            for (std::int32_t k = 0; k <= static_cast<std::int32_t>(target::CROWD); ++k)
              b.put(foe, rows().melee, at(-150000 + 12000 * k, -way * 250000));
          const std::string what =
              std::string(side == Team::Blue ? "blue" : "red") + (way > 0 ? ", above" : ", below") +
              (past == 0 ? ", at the edge" : ", past it") + (crowd ? ", in a crowd" : "");
          const target::TargetCtx ctx = b.ctx();
          // The crowd loop runs to CROWD inclusive and so adds CROWD + 1 foes. They stand at least
          // 250000 away, past the 168000 reach, and thus change which path the scan takes but
          // never its answer. These are assertions because the checks below would test the wrong
          // path if either failed.
          ASSERT_EQ(target::crowded(ctx, s), crowd) << what;
          ASSERT_EQ(target::scan_reach(ctx, s, b.s.row(rows().melee)), EDGE) << what;
          const std::optional<EntityId> want =
              past == 0 ? std::optional<EntityId>(b.id(seen)) : std::nullopt;
          std::vector<std::uint32_t> buf;
          EXPECT_EQ(target::scan_with(ctx, s, buf, std::nullopt, false), want) << what;
          EXPECT_EQ(target::scan(ctx, s, buf), want) << what;
          // The crowd is filed in bucket rows on both sides of the seeker, which that test
          // leaves to the scan.
          if (!crowd) {
            // A true answer claims that nothing is in reach, so it is right only one subtile past
            // the edge.
            EXPECT_EQ(target::sees_no_foe(ctx, s, b.s.row(rows().melee),
                                          target::filed_rows(ctx.hash, foe)),
                      past == 1)
                << what;
          }
          const target::TargetCtx listed = b.ctx();
          // The stray slot lies beyond the last entity. It is pushed after the context is made, so
          // the fault appears only if the context looks at the board's own hash and not at a copy.
          b.s.spatial.structures[team_index(foe)].push_back(
              static_cast<std::uint32_t>(b.s.ents.len()) + 3);
          EXPECT_THROW(target::scan(listed, s, buf), Fault) << what;
          // Unlike the scan, this test does not throw on the stray slot. It must answer false,
          // because true would tell the troop that nothing is there and hide the bad entry.
          EXPECT_FALSE(target::sees_no_foe(listed, s, b.s.row(rows().melee),
                                           target::filed_rows(listed.hash, foe)))
              << what;
        }
}

TEST(TargetRules, MinimumRangeEdgeIsOutside) {
  Board b;
  const std::uint32_t s = b.put(Team::Blue, rows().sniper, centre());
  // The limit is 54000 plus both radii of 9000, so 72000 between centres. Standing exactly there
  // counts as outside and can be taken; at 71999 the target is too close and the scan finds
  // nobody.
  const std::uint32_t c = b.put(Team::Red, rows().melee, at(54000 + 18000, 0));
  EXPECT_FALSE(target::inside_minimum_range(b.ctx(), s, c));
  EXPECT_EQ(b.scan(s), b.id(c));
  b.s.ents.pos[c].x -= 1;
  EXPECT_TRUE(target::inside_minimum_range(b.ctx(), s, c));
  EXPECT_EQ(b.scan(s), std::nullopt);
}

TEST(TargetRules, BuildingsOnlySeekersKeepToTheirLaneExceptForCrownTowers) {
  Calib c = Calib::shipped();
  Board b(c, true);
  const Vec2 p{162000, 200000};
  const std::uint32_t s = b.put(Team::Blue, rows().giant, p);
  // The lane limit is on the x difference alone. At 121501 the cannon is refused, and one subtile
  // nearer, at 121500, it is taken, so the limit itself is allowed.
  const std::uint32_t side = b.put(Team::Red, rows().cannon, p + Vec2{121501, 0});
  EXPECT_EQ(b.scan(s), std::nullopt) << "beyond the lane reach, though in sight";
  b.s.ents.pos[side].x -= 1;
  EXPECT_EQ(b.scan(s), b.id(side));
  // The cannon has to go before the next check, or it could be picked in place of the tower.
  b.s.ents.despawn(b.id(side));
  // A princess tower far to the side is still taken.
  b.s.ents.pos[s] = Vec2{b.s.ents.pos[b.s.towers[1][1]->index].x + 125000, 350000};
  EXPECT_EQ(b.scan(s), b.s.towers[1][1]);
}

// Under the shipped doomed-drop law a shooter never scans up a doomed unit; a melee unit does.
// Crowds of both sides with bodies of several kinds and sizes, under each ranking distance: the
// scan takes what a pass over every live row takes, the least ranking key among the rows it may
// target in sight.
TEST(TargetRules, ScanTakesWhatAPassOverEveryRowTakes) {
  struct Law {
    TargetRankDistance rank;
    bool less_radius;
  };
  // The radius flag is varied only under the ranking that subtracts the target's radius.
  const Law laws[] = {{TargetRankDistance::Client16402Centre, false},
                      {TargetRankDistance::CentreMinusTargetRadius, false},
                      {TargetRankDistance::CentreMinusTargetRadius, true}};
  const std::uint16_t Rows::*kinds[] = {&Rows::melee,  &Rows::archer, &Rows::flier,
                                        &Rows::cannon, &Rows::giant,  &Rows::air_only};
  // A fixed seed repeats the same draws on each run, so a failing crowd and seeker can be found
  // again from the message.
  Rng rng = Rng::seeded(40);
  std::size_t found = 0, none = 0;
  for (const Law& law : laws) {
    for (int crowd = 0; crowd < 6; ++crowd) {
      Calib c = Calib::shipped();
      c.target_rank_distance = law.rank;
      c.add_character_range_to_radius = law.less_radius;
      c.chase_drop_walking_away = ChaseDropWalkingAway::AnyTarget;
      Board b(c, crowd % 2 == 1);
      // Crowds grow from 10 units to 135, while the spread grows from 40000 to 190000. Odd crowds
      // also get towers, so both kinds of board are covered.
      const int n = 10 + 25 * crowd;
      // Spread a little wider each crowd, so that some seekers see nobody.
      const std::int32_t spread = 40000 + 30000 * crowd;
      for (int k = 0; k < n; ++k) {
        const std::uint32_t u =
            b.put(rng.below(2) == 0 ? Team::Blue : Team::Red, rows().*kinds[rng.below(6)],
                  at(static_cast<std::int32_t>(rng.below(2 * spread)) - spread,
                     static_cast<std::int32_t>(rng.below(2 * spread)) - spread));
        // Radii are redrawn from 300 to 6299, so that two units of one kind can still differ in
        // size, which matters to the ranking that subtracts the radius.
        b.s.ents.radius[u] = 300 + static_cast<std::int32_t>(rng.below(6000));
      }
      const target::TargetCtx ctx = b.ctx();
      std::vector<std::uint32_t> buf;
      const Entities& e = b.s.ents;
      // Each live row takes a turn as seeker, so towers and cannons scan too on the boards that
      // have them.
      for (std::uint32_t s : e.live_indices()) {
        // The expected answer is worked out by brute force, without the hash: apply each filter to
        // each live row, then keep the least key.
        std::optional<std::uint32_t> want;
        target::RankKey want_key{};
        for (std::uint32_t o : e.live_indices()) {
          if (!target::can_target(ctx, s, o, false) ||
              !target::reaches(ctx, s, target::sight_toward(ctx, s, o), e.radius[s], o) ||
              target::inside_minimum_range(ctx, s, o))
            continue;
          const CardDef& d = b.s.row(e.card[s]);
          // The lane rule is applied here by hand because none of the filters above covers it. It
          // tests for the Building kind alone, which leaves crown towers exempt. The subtraction
          // is done in 64 bits so that it cannot overflow.
          if (d.target_only_buildings && e.kind[o] == EntityKind::Building &&
              std::abs(std::int64_t{e.pos[o].x} - e.pos[s].x) > target::BUILDING_LANE_REACH)
            continue;
          const target::RankKey kc = target::key(ctx, s, o);
          // Only a strictly smaller key replaces the current best, so the tie-breaks have to be
          // part of the key itself.
          if (!want || kc < want_key) {
            want = o;
            want_key = kc;
          }
        }
        const std::optional<EntityId> got = target::scan(ctx, s, buf);
        ASSERT_EQ(got, want ? std::optional<EntityId>(e.id_of(*want)) : std::nullopt)
            << static_cast<int>(law.rank) << law.less_radius << " crowd " << crowd << " seeker "
            << s;
        (want ? found : none) += 1;
      }
    }
  }
  // These counts keep the comparison from passing emptily, as it would if nearly all seekers found
  // nobody or none came up empty.
  EXPECT_GT(found, 100u);
  EXPECT_GT(none, 10u);
}

TEST(TargetRules, DoomedCandidates) {
  Board b;
  const std::uint32_t shooter = b.put(Team::Blue, rows().archer, centre());
  const std::uint32_t melee = b.put(Team::Blue, rows().melee, at(0, -1000));
  const std::uint32_t c = b.put(Team::Red, rows().melee, at(0, 30000));
  // The column is sized after the last unit is placed, so that it has a flag for each slot. The
  // context holds only a pointer to it, so it must outlive the contexts that use it.
  FlagColumn doomed(b.s.ents.len(), false);
  doomed[c] = true;
  target::TargetCtx ctx = b.ctx();
  ctx.doomed.v = &doomed;
  // A frozen pass answers alike for a doomed candidate, with the row in hand.
  target::TargetCtx frozen = ctx;
  // The frozen copy is taken after the doomed column is attached, so both contexts carry the same
  // flags.
  target::freeze(frozen);
  const card::CardDef& bow = b.s.cards().row(b.s.ents.card[shooter]);
  const card::CardDef& sword = b.s.cards().row(b.s.ents.card[melee]);
  // The streamed value tells which context failed: 1 for the frozen one.
  for (const target::TargetCtx* x : {&ctx, &frozen}) {
    EXPECT_FALSE(target::can_target(*x, shooter, bow, c, false)) << (x == &frozen);
    EXPECT_TRUE(target::can_target(*x, melee, sword, c, false)) << (x == &frozen);
  }
  std::vector<std::uint32_t> buf;
  EXPECT_EQ(target::scan(ctx, shooter, buf), std::nullopt);
  EXPECT_EQ(target::scan(ctx, melee, buf), b.id(c));
  // Having fired at the candidate does not help the shooter under the shipped law. The same record
  // then makes the scan succeed once the law is changed below, so the two results differ by the
  // law alone.
  b.s.ents.fired_at[shooter] = b.id(c);
  EXPECT_EQ(target::scan(ctx, shooter, buf), std::nullopt) << "a scan passes no shot lock";
  b.s.config.calib.doomed_target_drop = DoomedTargetDrop::ProjectileAttackers;
  target::TargetCtx fired = b.ctx();
  // A context from the board does not bring the test's column along, so it has to be attached
  // again.
  fired.doomed.v = &doomed;
  EXPECT_EQ(target::scan(fired, shooter, buf), b.id(c)) << "having fired is enough";
}

TEST(TargetRules, DegenerateRowsNeverFaultAndOverflowIsAFault) {
  Board b;
  const std::uint32_t s = b.put(Team::Blue, rows().stone, centre());
  const std::uint32_t c = b.put(Team::Red, rows().melee, centre());
  EXPECT_EQ(b.scan(s), b.id(c)) << "zero sight still sees what overlaps it";
  EXPECT_EQ(b.scan(c), b.id(s));
  // The extra is raised only after the two scans, which need ordinary sums. Added to the melee
  // unit's sight of 99000 it no longer fits in 32 bits, and the sum must throw rather than wrap to
  // a negative reach.
  b.s.config.calib.extra_sight_range_to_building = std::numeric_limits<std::int32_t>::max();
  const std::uint32_t building = b.put(Team::Blue, rows().cannon, at(0, 50000));
  EXPECT_THROW(target::sight_toward(b.ctx(), c, building), Fault) << "unless the sums overflow";
  // The board holds three units, so slot 1000 has no entry in the columns.
  EXPECT_THROW(target::can_target(b.ctx(), s, 1000, false), Fault) << "a slot past the table";
}

// The columns a frozen pass reads unchecked where it finds them whole fault as ever where one
// falls short of the store, in a frozen pass or not; and a bad catalogue row faults in both.
TEST(TargetRules, AShortColumnOrABadRowFaultsInAFrozenPassToo) {
  // The candidate sits in the last slot, so each resize removes its entries and leaves the
  // seeker's whole. Buffs take BUFF_SLOTS entries per unit, hence the product. The third edit
  // keeps the columns whole but points the candidate at a card row the catalogue does not have.
  const std::function<void(Entities&, std::uint32_t)> cuts[] = {
      [](Entities& e, std::uint32_t c) { e.buffs.resize(status::BUFF_SLOTS * c); },
      [](Entities& e, std::uint32_t c) { e.flying.resize(c); },
      [](Entities& e, std::uint32_t c) { e.card[c] = 60000; },
  };
  for (const auto& cut : cuts)
    for (const bool freezing : {false, true}) {
      Board b;
      const std::uint32_t s = b.put(Team::Blue, rows().melee, centre());
      const std::uint32_t c = b.put(Team::Red, rows().melee, at(0, 30000));
      target::TargetCtx ctx = b.ctx();
      cut(b.s.ents, c);
      // The cut has to come before the freeze, because freezing is what decides which columns may
      // be read unchecked. In the other order a column could be shortened after it was found
      // whole.
      if (freezing) target::freeze(ctx);
      EXPECT_THROW(target::can_target(ctx, s, c, false), Fault) << freezing;
      // Having the seeker's row in hand spares only the seeker's lookup. The candidate's columns
      // and card are still read, so the fault must remain.
      EXPECT_THROW(target::can_target(ctx, s, b.s.cards().row(rows().melee), c, false), Fault)
          << freezing << ", with the row in hand";
    }
}

}  // namespace

}  // namespace target_rules_test
