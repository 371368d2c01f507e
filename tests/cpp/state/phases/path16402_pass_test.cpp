// The 16402 path pass under the laws that read the combat outputs: the order of lethal strikes,
// flying death bombs as blockers, area dash blows, path requests on ladders and recoil replans.
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "../../battle_support.hpp"
#include "spell/outputs.hpp"
#include "state/mechanics/live_units.hpp"
#include "state/phases/path16402_steps.hpp"

namespace path16402_pass_test {

namespace {

using namespace battle_test;

struct Field {
  BattleState s = Start().must();
  std::uint16_t bomb = 0, leaper = 0;

  Field() {
    auto db = std::make_shared<card::CardDb>(*s.config.cards);
    CardDef l = base_row("Leaper", CardKind::Troop, 4);
    l.dash = card::DashDef{};
    l.dash->damage = 200;
    l.dash->radius = 27000;
    l.dash->pushback_raw = 1000;
    l.attacks_air = false;
    l.attacks_ground = true;
    leaper = db->push(std::move(l)).value();
    CardDef b = spell_row("Bomb", 0, card::SpellShape::AreaEffect{});
    b.summon_only = true;
    b.collision_radius = 5400;
    bomb = db->push(std::move(b)).value();
    s.config.cards = db;
  }

  std::uint32_t put(Team team, Vec2 pos, std::uint16_t card = catalogue().knight) {
    NewEntity e;
    e.team = team;
    e.card = card;
    e.hp = 100;
    e.pos = pos;
    e.radius = 9000;
    e.speed = 900;
    return s.ents.spawn(e).index;
  }

  // A Blue walker going for a Red troop ten cells up, on open ground.
  std::uint32_t walker() {
    const Arena& a = s.arena();
    const std::uint32_t goal = put(Team::Red, a.half_to_subtile_center(14, 20));
    const std::uint32_t u = put(Team::Blue, a.half_to_subtile_center(14, 10));
    s.ents.target[u] = s.ents.id_of(goal);
    return u;
  }
};

TEST(Path16402Pass, AVictimOfAnEarlierStrikerIsNotStepped) {
  struct Case {
    const char* what;
    TickOrder order;
    StruckContactOrder law;
    bool seq_below;  // the striker was created before the victim
    bool walks;
  } cases[] = {
      {"the shipped whole pass", TickOrder::ClientSequentialStrike, StruckContactOrder::WholePass,
       true, true},
      {"after the striker", TickOrder::ClientSequentialStrike,
       StruckContactOrder::Client15535AfterStriker, true, false},
      {"before the pass", TickOrder::ClientSequentialStrike,
       StruckContactOrder::Client15535BeforePass, true, false},
      {"a striker created later", TickOrder::ClientSequentialStrike,
       StruckContactOrder::Client15535AfterStriker, false, true},
      {"another tick order", TickOrder::Client16402, StruckContactOrder::Client15535AfterStriker,
       true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Field f;
    f.s.config.calib.tick_order = c.order;
    f.s.config.calib.struck_contact_order = c.law;
    const std::uint32_t u = f.walker();
    const std::uint32_t seq = f.s.ents.creation_seq[u];
    ASSERT_GT(seq, 0u);
    // The victim still stands: the Resolve that removes it comes after the pass.
    f.s.scratch.strike_lethal.emplace_back(f.s.ents.id_of(u), c.seq_below ? seq - 1 : seq + 1);
    f.s.phase_path();
    EXPECT_EQ(f.s.scratch.moves.at(u) != Vec2{}, c.walks);
  }
}

// Inside a tick the live list is read once and kept: a walker marked dead after the reading is
// still on it, and must not be stepped.
TEST(Path16402Pass, AWalkerMarkedDeadInsideATickIsNotStepped) {
  for (const bool dead : {false, true}) {
    SCOPED_TRACE(dead);
    Field f;
    const std::uint32_t u = f.walker();
    const KeepLiveUnits keep(f.s);
    ASSERT_EQ(live_slots(f.s).size(), f.s.ents.len());
    if (dead) f.s.ents.alive[u] = false;
    ASSERT_EQ(live_slots(f.s).size(), f.s.ents.len());  // the kept list is not read again
    f.s.phase_path();
    EXPECT_EQ(f.s.scratch.moves.at(u) != Vec2{}, !dead);
  }
}

// The walk target is picked at each pass's own tick. The walker's spawn-lane window ends at the
// first pass: there it walks for the left lane's tower, a pass later for the tower of the lane it
// stands in, as a battle that starts at that later tick does.
TEST(Path16402Pass, AWalkerPicksItsTowerAtEachPassesTick) {
  Field f;
  const std::uint32_t u = f.put(Team::Blue, {260000, 250000});
  f.s.ents.spawn_lane[u] = f.s.arena().bit_lane_left;
  f.s.ents.lane_window_end[u] = f.s.tick;
  BattleState later = f.s;
  later.tick += 1;
  later.phase_path();
  f.s.phase_path();
  const std::optional<Vec2> first = f.s.ents.route_goal[u];
  ASSERT_TRUE(first);
  f.s.tick += 1;
  f.s.phase_path();
  ASSERT_TRUE(later.ents.route_goal[u]);
  EXPECT_NE(f.s.ents.route_goal[u], first);
  EXPECT_EQ(f.s.ents.route_goal[u], later.ents.route_goal[u]);
}

TEST(Path16402Pass, DeathBombsBlockWhileTheirFuseBurnsOnlyUnderTheirLaw) {
  struct Case {
    const char* what;
    bool law;
    Vec2 aim;
    std::int32_t delay_ms;
    bool blocks;
  } cases[] = {
      {"a dropped bomb burning its fuse", true, {90000, 200000}, 300, true},
      {"the same bomb under the shipped law", false, {90000, 200000}, 300, false},
      {"a fuse burnt out", true, {90000, 200000}, 0, false},
      {"units already released", true, {90000, 200000}, spell::FUSE_RELEASED, false},
      {"a flight aimed elsewhere without a fuse", true, {90000, 100000}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Field f;
    if (c.law) f.s.config.calib.death_bomb_avoidance = DeathBombAvoidance::Client15535StaticBlocker;
    f.walker();
    Spell sp;
    sp.team = Team::Red;
    sp.card = f.bomb;
    sp.motion = motion::Flight{{90000, 200000}, c.aim, {}, c.delay_ms};
    f.s.spells.push_back(sp);
    f.s.phase_path();
    const auto& board = f.s.scratch.pass16402.board;
    ASSERT_EQ(board.size(), f.s.ents.len() + (c.blocks ? 1 : 0));
    if (!c.blocks) continue;
    const move16402::Body& b = board.back();
    EXPECT_EQ(b.pos, (Vec2{5000, 11111}));
    EXPECT_EQ(b.radius, 300);
    EXPECT_EQ(b.team, static_cast<std::uint8_t>(Team::Red));
    EXPECT_EQ(b.seq, std::numeric_limits<std::uint32_t>::max());
    EXPECT_TRUE(b.collidable);
    EXPECT_FALSE(b.alive);
  }
}

// A walker whose way up passes a burning bomb, over a few passes: under the blocker law the
// contact queries see the bomb and the walker is turned aside. Pinned, so that where the pass
// files its contact index can move without moving a unit; and the filing the queries read covers
// the whole board, bomb included, or they would fall back to a scan of every body.
TEST(Path16402Pass, AWalkerSkirtsADeathBombOnlyUnderItsLaw) {
  struct Case {
    bool law;
    Vec2 at;
  } cases[] = {
      {false, {130500, 105300}},  // straight up, twelve steps of 900
      {true, {120924, 99342}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.law ? "the blocker law" : "the shipped law");
    Field f;
    if (c.law) f.s.config.calib.death_bomb_avoidance = DeathBombAvoidance::Client15535StaticBlocker;
    const std::uint32_t u = f.walker();
    const Vec2 start = f.s.ents.pos[u];
    Spell sp;
    sp.team = Team::Red;
    sp.card = f.bomb;
    const Vec2 bomb{start.x + 1500, start.y + 12000};
    sp.motion = motion::Flight{bomb, bomb, {}, 5000};
    f.s.spells.push_back(sp);
    // The pass leaves each unit's move; the walker takes its own, and the troop it goes for holds.
    for (int k = 0; k < 12; ++k) {
      f.s.phase_path();
      f.s.ents.pos[u] = f.s.ents.pos[u].add(f.s.scratch.moves.at(u));
    }
    const Pass16402& p = f.s.scratch.pass16402;
    EXPECT_EQ(p.board.size(), f.s.ents.len() + (c.law ? 1 : 0));
    EXPECT_EQ(p.index.filed_bodies, p.board.size());
    EXPECT_EQ(f.s.ents.pos[u], c.at);
  }
}

TEST(Path16402Pass, AnyAttackPhaseTurnsTheHeadingOff) {
  struct Case {
    AttackCycle cycle;
    AttackPhase phase;
    bool counts;
  } cases[] = {
      {AttackCycle::ProgressCredit, AttackPhase::Idle, true},
      {AttackCycle::ProgressCredit, AttackPhase::Cooldown, false},
      {AttackCycle::WindupLoadTime, AttackPhase::Idle, true},
      {AttackCycle::WindupLoadTime, AttackPhase::Windup, false},
      // The load-time cycle lets a cooling unit walk, but its heading still does not count.
      {AttackCycle::WindupLoadTime, AttackPhase::Cooldown, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.cycle) * 10 + static_cast<int>(c.phase));
    Field f;
    f.s.config.calib.attack_cycle = c.cycle;
    const std::uint32_t u = f.walker();
    f.s.ents.attack_phase[u] = c.phase;
    f.s.phase_path();
    EXPECT_EQ(f.s.scratch.pass16402.board.at(u).heading_counts, c.counts);
  }
}

TEST(Path16402Pass, AHiddenBuildingFallsOnlyToTheHitsThatReachIt) {
  struct Case {
    const char* what;
    bool hidden;
    bool ignores_hide;
    bool immune_law;
    bool falls;
  } cases[] = {
      {"a building up", false, false, true, true},
      {"a hidden building", true, false, true, false},
      {"a hidden building and a hit that ignores hiding", true, true, true, true},
      {"a hidden building that is not immune", true, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Field f;
    f.s.config.calib.dying_unit_visibility = DyingUnitVisibility::ClientDoomedStatic;
    f.s.config.calib.hide_hidden_immune = c.immune_law;
    const std::uint32_t b = f.put(Team::Blue, f.s.arena().half_to_subtile_center(20, 12));
    f.s.ents.kind[b] = EntityKind::Building;
    f.s.ents.speed[b] = 0;
    f.s.ents.hide[b] = c.hidden ? HideState::Hidden : HideState::Up;
    f.s.dmg.hits.push_back(Hit{f.s.ents.id_of(b), 150, c.ignores_hide, false});
    f.walker();  // the board is made for the units that step
    f.s.phase_path();
    EXPECT_EQ(f.s.scratch.pass16402.board.at(b).collidable, !c.falls);
  }
}

TEST(Path16402Pass, AnOcclusionChangeOffTheRouteKeepsItButRestartsItsSegment) {
  struct Case {
    const char* what;
    SamepathSegment law;
    std::optional<std::pair<std::int32_t, std::int32_t>> building;  // a Blue building's cell
    bool kept, restarted;
  } cases[] = {
      {"nothing changes", SamepathSegment::ClientRestarted, std::nullopt, true, false},
      {"a building far off", SamepathSegment::ClientRestarted, std::pair{30, 5}, true, true},
      {"a building far off, segments kept", SamepathSegment::Kept, std::pair{30, 5}, true, false},
      {"a building on the route's waypoint", SamepathSegment::ClientRestarted, std::pair{4, 30},
       false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Field f;
    f.s.config.calib.samepath_segment = c.law;
    const Arena& a = f.s.arena();
    const std::uint32_t u = f.walker();
    f.s.ents.speed[f.s.ents.target[u]->index] = 0;  // the goal stays in its cell
    f.s.phase_path();
    ASSERT_EQ(f.s.ents.route_goal[u], (Vec2{14, 19}));
    // A waypoint of our own, away from the fresh path, which only a kept route still holds, and a
    // heading toward it that no walk from here would give.
    const std::vector<Vec2> marked{a.half_to_subtile_center(4, 30)};
    const Vec2 frozen{0, 256};
    f.s.ents.route[u] = marked;
    f.s.ents.seg_dir[u] = frozen;
    if (c.building) {
      const std::uint32_t b =
          f.put(Team::Blue, a.half_to_subtile_center(c.building->first, c.building->second));
      f.s.ents.kind[b] = EntityKind::Building;
      f.s.ents.speed[b] = 0;
    }
    f.s.phase_path();
    EXPECT_EQ(f.s.ents.route[u] == marked, c.kept);
    if (c.kept) {
      EXPECT_EQ(f.s.ents.seg_dir[u] != frozen, c.restarted);
    }
  }
}

TEST(Path16402Pass, ChasersBeforeAndAfterTheirTargetSeeItsOldAndNewPosition) {
  // Two Blue chasers on one spot, created before and after a Red target that steps down across
  // the edge of the reach of the cell below it.
  const auto goals = [](GoalTargetPosition law, std::int32_t target_y) {
    Field f;
    f.s.config.calib.goal_target_position = law;
    const Arena& a = f.s.arena();
    const Vec2 spot = a.half_to_subtile_center(14, 10);
    const std::uint32_t before = f.put(Team::Blue, spot);
    const std::uint32_t t = f.put(Team::Red, {spot.x, target_y});
    const std::uint32_t after = f.put(Team::Blue, spot);
    const std::uint32_t prey = f.put(Team::Blue, a.half_to_subtile_center(14, 2));
    f.s.ents.speed[prey] = 0;
    f.s.ents.target[t] = f.s.ents.id_of(prey);
    f.s.ents.target[before] = f.s.ents.target[after] = f.s.ents.id_of(t);
    f.s.phase_path();
    struct Seen {
      std::optional<Vec2> before, after;
      Vec2 step;
    };
    return Seen{f.s.ents.route_goal[before], f.s.ents.route_goal[after], f.s.scratch.moves.at(t)};
  };
  const std::int32_t y = 9790 * 18;  // 40 native units short of the edge
  const auto old_pos = goals(GoalTargetPosition::StartOfTick, y);
  ASSERT_EQ(old_pos.step, (Vec2{0, -900}));  // one walk of 50 native units straight down
  ASSERT_EQ(old_pos.before, old_pos.after);
  const auto new_pos = goals(GoalTargetPosition::StartOfTick, y - 900);
  ASSERT_NE(old_pos.before, new_pos.before);
  const auto seen = goals(GoalTargetPosition::CreationOrder, y);
  EXPECT_EQ(seen.before, old_pos.before);
  EXPECT_EQ(seen.after, new_pos.before);
}

TEST(Path16402Pass, AnAreaDashBlowStrikesAndPushesTheEnemiesAround) {
  Field f;
  const Vec2 at = f.s.arena().half_to_subtile_center(14, 12);
  const std::uint32_t d = f.put(Team::Blue, at, f.leaper);
  f.s.ents.level[d] = 1;
  const std::uint32_t near = f.put(Team::Red, at.add({9000, 0}));
  f.put(Team::Red, at.add({60000, 0}));  // out of the blow
  f.put(Team::Blue, at.add({0, 9000}));  // the dasher's own side
  f.s.spatial.rebuild(f.s.ents);
  f.s.dmg.hits.clear();
  f.s.effects.knocks.clear();
  f.s.scratch.pass16402.dash_landings = {{d, false, std::nullopt, at}};
  state::p16402::after_pass(f.s);
  const auto mult = f.s.cards().level_multiplier(f.leaper, f.s.ents.level[d]);
  ASSERT_TRUE(mult.ok());
  ASSERT_EQ(f.s.dmg.hits.size(), 1u);  // the blow needs no struck target
  EXPECT_EQ(f.s.dmg.hits[0].target, f.s.ents.id_of(near));
  EXPECT_EQ(f.s.dmg.hits[0].amount, 200 * mult.value() / 100);
  ASSERT_EQ(f.s.effects.knocks.size(), 1u);
  // Without the landing push only the blow lands.
  f.s.dmg.hits.clear();
  f.s.effects.knocks.clear();
  f.s.config.calib.dash_pushback = DashPushback::NotRead;
  state::p16402::after_pass(f.s);
  EXPECT_EQ(f.s.dmg.hits.size(), 1u);
  EXPECT_TRUE(f.s.effects.knocks.empty());
}

TEST(Path16402Pass, ALadderedUnitAsksForAPathUnderTheAskingLaws) {
  for (const LadderPathRequest law :
       {LadderPathRequest::LadderEnd, LadderPathRequest::Client15535OnLadder}) {
    SCOPED_TRACE(static_cast<int>(law));
    Field f;
    f.s.config.calib.ladder_path_request = law;
    const std::uint32_t u = f.walker();
    const Vec2 p = f.s.ents.pos[u];
    f.s.ents.push_active[u] = true;
    f.s.ents.push_speed[u] = 100;
    f.s.ents.push_target[u] = {p.x / 18, p.y / 18 - 500};
    f.s.phase_path();
    EXPECT_EQ(f.s.scratch.pushed.at(u), 1);
    const bool asks = law != LadderPathRequest::LadderEnd;
    EXPECT_EQ(!f.s.ents.route[u].empty(), asks);  // planned while the ladder runs
    ASSERT_EQ(f.s.ladder_asks.size(), asks ? 1u : 0u);
    if (!asks) continue;
    EXPECT_EQ(std::get<0>(f.s.ladder_asks[0]), f.s.ents.id_of(u));
    EXPECT_EQ(std::get<1>(f.s.ladder_asks[0]), f.s.ents.target[u]);
    EXPECT_FALSE(std::get<2>(f.s.ladder_asks[0]));  // served
  }
}

TEST(Path16402Pass, ARecoilingRamReplansToItsGoalCellOnlyUnderItsLaw) {
  for (const RecoilRoute law : {RecoilRoute::Kept, RecoilRoute::Client15535Replanned}) {
    SCOPED_TRACE(static_cast<int>(law));
    Field f;
    f.s.config.calib.recoil_route = law;
    const std::uint32_t u = f.walker();
    const Vec2 p = f.s.ents.pos[u];
    f.s.ents.push_active[u] = true;
    f.s.ents.push_speed[u] = 100;
    f.s.ents.push_target[u] = {p.x / 18, p.y / 18 - 500};
    f.s.ents.route_goal[u] = Vec2{14, 19};
    RamState ram;
    ram.id = f.s.ents.id_of(u);
    ram.recoil = true;
    f.s.evo.rams.push_back(ram);
    f.s.phase_path();
    const bool replans = law == RecoilRoute::Client15535Replanned;
    ASSERT_EQ(!f.s.ents.route[u].empty(), replans);
    if (replans) {
      EXPECT_EQ(f.s.ents.route[u].front(), f.s.arena().half_to_subtile_center(14, 19));
    }
  }
}

// After the pass a slot with no death slide holds no slide end or time, whatever it held, and a
// sliding slot keeps both: in a store of a few slots and in one long enough to be cleared by
// several slots a step, at its head, its middle and its last slot.
TEST(Path16402Pass, ASlotWithoutADeathSlideKeepsNoSlideEnd) {
  for (const int extra : {0, 40, 41, 47}) {
    SCOPED_TRACE(extra);
    Field f;
    const Arena& a = f.s.arena();
    for (int k = 0; k < extra; ++k) f.put(Team::Red, a.half_to_subtile_center(2 + k % 28, 28));
    Entities& e = f.s.ents;
    const std::size_t n = e.len();
    const std::vector<std::size_t> probes = {0, n / 2, n - 1};
    for (const std::size_t i : probes) {
      e.death_slide_until[i] = 40;
      e.death_slide_end[i] = {7, -9};
    }
    e.death_slide_radius[n / 2] = 3000;  // the middle one slides
    f.s.phase_path();
    for (const std::size_t i : probes) {
      SCOPED_TRACE(i);
      const bool sliding = i == n / 2;
      EXPECT_EQ(e.death_slide_until[i], sliding ? 40u : 0u);
      EXPECT_EQ(e.death_slide_end[i], sliding ? (Vec2{7, -9}) : Vec2{});
    }
  }
}

}  // namespace

}  // namespace path16402_pass_test
