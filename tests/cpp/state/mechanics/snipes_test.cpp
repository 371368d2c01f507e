#include "state/mechanics/snipes.hpp"

#include <gtest/gtest.h>

#include "mechanics_field.hpp"

namespace snipes_test {

namespace {

using namespace mechanics_test;

// A Blue sniper in the middle of Blue's half with a lane of 6 to 30 tiles ahead, 1.25 tiles aside
// for a new pick and 1.5 for a held one (subtiles; native units are 18 subtiles).
struct SnipeField : Mech {
  std::uint16_t sniper_row = 0;
  std::uint32_t sniper = 0;
  SnipeField(Team team = Team::Blue) {
    CardDef r = db->row(ranged);
    r.name = "Sharpshooter";
    r.range = 90000;
    r.evo = card::EvoDef{};
    r.evo->snipe =
        card::SnipeDef{3, 108000, 540000, 22500, 27000, true, true, 216000, 1200, 300, 40};
    sniper_row = db->push(r).value();
    sniper = put(team, Field::at(), sniper_row);
    s.evo.snipers.emplace_back(id(sniper), std::uint8_t{3}, std::nullopt);
  }
  // A Red unit dx, dy subtiles from the sniper.
  std::uint32_t enemy(std::int32_t dx, std::int32_t dy, EntityKind kind = EntityKind::Troop) {
    const Team other = s.ents.team[sniper] == Team::Blue ? Team::Red : Team::Blue;
    return put(other, s.ents.pos[sniper].add({dx, dy}), melee, 1000, kind);
  }
  std::optional<EntityId>& pick() { return std::get<2>(s.evo.snipers[0]); }
  std::uint8_t& ammo() { return std::get<1>(s.evo.snipers[0]); }
  std::optional<EntityId> picked() {
    snipe_pass(s, s.evo);
    return pick();
  }
};

TEST(Snipes, WhichLoneCandidateIsPicked) {
  // Forward bounds 6000 and 30000 native units ahead; the lane 1250 + 500 native aside.
  struct Case {
    const char* name;
    Team team;
    std::int32_t dx, dy;
    EntityKind kind;
    bool picked;
  };
  const Case cases[] = {
      {"at the nearest bound", Team::Blue, 0, 108000, EntityKind::Troop, true},
      {"one native short of it", Team::Blue, 0, 107982, EntityKind::Troop, false},
      {"one subtile short", Team::Blue, 0, 107999, EntityKind::Troop, false},
      {"17 subtiles past truncates onto it", Team::Blue, 0, 108017, EntityKind::Troop, true},
      {"at the farthest bound", Team::Blue, 0, 540000, EntityKind::Troop, true},
      {"one native past it", Team::Blue, 0, 540018, EntityKind::Troop, false},
      {"behind", Team::Blue, 0, -200000, EntityKind::Troop, false},
      {"at the lane's edge", Team::Blue, 31500, 200000, EntityKind::Troop, true},
      {"one native beyond it", Team::Blue, 31518, 200000, EntityKind::Troop, false},
      {"on the left edge", Team::Blue, -31517, 200000, EntityKind::Troop, true},
      {"a building", Team::Blue, 0, 200000, EntityKind::Building, true},
      {"a crown tower", Team::Blue, 0, 200000, EntityKind::PrincessTower, false},
      {"Red looks down", Team::Red, 0, -200000, EntityKind::Troop, true},
      {"Red never up", Team::Red, 0, 200000, EntityKind::Troop, false},
  };
  for (const Case& k : cases) {
    SnipeField f(k.team);
    const std::uint32_t c = f.enemy(k.dx, k.dy, k.kind);
    const auto got = f.picked();
    // The arena's own crown towers may sit in the lane; only the put unit counts here.
    const bool on_c = got && got->index == c;
    EXPECT_EQ(on_c, k.picked) << k.name;
    if (on_c) {
      EXPECT_EQ(f.s.ents.target[f.sniper], f.id(c)) << k.name;
      EXPECT_EQ(f.s.ents.attack_seq[f.sniper], 1) << k.name;
    } else {
      EXPECT_NE(f.s.ents.target[f.sniper], f.id(c)) << k.name;
    }
  }
}

TEST(Snipes, NearestAheadThenTeamOrderThenSlot) {
  SnipeField f;
  // Straight-line farther but fewer native units ahead wins.
  const std::uint32_t far_side = f.enemy(30000, 150000);
  f.enemy(0, 150018);
  EXPECT_EQ(f.picked(), f.id(far_side));

  SnipeField g;
  const std::uint32_t a = g.enemy(0, 150000);
  const std::uint32_t b = g.enemy(9000, 150010);  // the same native distance
  g.s.ents.team_seq[b] = g.s.ents.team_seq[a] - 1;
  EXPECT_EQ(g.picked(), g.id(b));
  g.s.ents.team_seq[b] = g.s.ents.team_seq[a];
  g.pick().reset();
  g.s.ents.target[g.sniper].reset();
  EXPECT_EQ(g.picked(), g.id(a));  // equal team order: the lower slot
}

TEST(Snipes, AHeldPickStaysInTheWiderLaneAgainstNearerUnits) {
  SnipeField f;
  const std::uint32_t p = f.enemy(0, 300000);
  ASSERT_EQ(f.picked(), f.id(p));
  f.s.ents.attack_phase[f.sniper] = AttackPhase::Windup;
  f.s.ents.attack_ms[f.sniper] = 300;
  f.s.ents.pos[p].x += 34000;  // past 1250 + 500 but within 1500 + 500 native aside
  f.enemy(0, 120000);
  EXPECT_EQ(f.picked(), f.id(p));
  EXPECT_EQ(f.s.ents.attack_ms[f.sniper], 300);  // the same target: its swing goes on
  f.s.ents.pos[p].x += 2018;                     // out of the wider lane too: the nearer unit
  const auto next = f.picked();
  ASSERT_TRUE(next);
  EXPECT_NE(*next, f.id(p));
  EXPECT_EQ(f.s.ents.attack_phase[f.sniper], AttackPhase::Idle);
  EXPECT_EQ(f.s.ents.attack_ms[f.sniper], 0);
  EXPECT_EQ(f.s.ents.fired_at[f.sniper], std::nullopt);
}

TEST(Snipes, AnEnemyInNormalRangeEndsSnipingButKeepsItsTarget) {
  SnipeField f;
  const std::uint32_t p = f.enemy(0, 300000);
  ASSERT_EQ(f.picked(), f.id(p));
  const std::uint32_t close = f.enemy(0, -50000);
  f.aim(f.sniper, close);
  f.s.ents.attack_phase[f.sniper] = AttackPhase::Windup;
  f.s.ents.attack_ms[f.sniper] = 200;
  EXPECT_EQ(f.picked(), std::nullopt);
  EXPECT_EQ(f.s.ents.attack_seq[f.sniper], 0);
  EXPECT_EQ(f.s.ents.target[f.sniper], f.id(close));
  EXPECT_EQ(f.s.ents.attack_ms[f.sniper], 200);
  // Once that target is out of range the sniper looks ahead again.
  f.s.ents.pos[close].y -= 200000;
  EXPECT_EQ(f.picked(), f.id(p));
}

TEST(Snipes, NoAmmoOrDeployingReleasesThePick) {
  for (const bool deploying : {false, true}) {
    SnipeField f;
    const std::uint32_t p = f.enemy(0, 300000);
    ASSERT_EQ(f.picked(), f.id(p));
    if (deploying)
      f.s.ents.deploy_ms[f.sniper] = 50;
    else
      f.ammo() = 0;
    EXPECT_EQ(f.picked(), std::nullopt) << deploying;
    EXPECT_EQ(f.s.ents.target[f.sniper], std::nullopt);
    EXPECT_EQ(f.s.ents.attack_seq[f.sniper], 0);
    EXPECT_EQ(f.picked(), std::nullopt) << deploying;
  }
}

TEST(Snipes, AFinishedPickIsDroppedAndRememberedUnderTheLastTargetLaw) {
  for (const SnipeRepick law :
       {SnipeRepick::NearestAhead, SnipeRepick::Client15535LastTargetFirst}) {
    SnipeField f;
    f.s.config.calib.snipe_repick = law;
    const std::uint32_t p = f.enemy(0, 300000);
    ASSERT_EQ(f.picked(), f.id(p));
    f.s.ents.attack_ms[f.sniper] = 1000;  // the row's hit speed
    f.s.ents.attack_phase[f.sniper] = AttackPhase::Cooldown;
    EXPECT_EQ(f.picked(), f.id(p));  // still cooling down: untouched
    EXPECT_EQ(f.s.ents.attack_seq[f.sniper], 1);
    f.s.ents.attack_phase[f.sniper] = AttackPhase::Windup;
    EXPECT_EQ(f.picked(), std::nullopt);
    EXPECT_EQ(f.s.ents.target[f.sniper], std::nullopt);
    EXPECT_EQ(f.s.ents.attack_seq[f.sniper], 0);
    EXPECT_EQ(f.s.ents.attack_ms[f.sniper], 0);
    EXPECT_EQ(f.s.ents.attack_phase[f.sniper], AttackPhase::Idle);
    const bool remember = law == SnipeRepick::Client15535LastTargetFirst;
    using Last = std::vector<std::pair<EntityId, EntityId>>;
    const Last want = remember ? Last{{f.id(f.sniper), f.id(p)}} : Last{};
    EXPECT_EQ(f.s.evo.snipe_last, want);
    // A nearer unit comes: the remembered one goes first under the last-target law.
    f.enemy(0, 150000);
    const auto next = f.picked();
    ASSERT_TRUE(next);
    EXPECT_EQ(*next == f.id(p), remember);
  }
}

TEST(Snipes, DeadOrReusedSnipersAndPicksNeverFault) {
  SnipeField f;
  const std::uint32_t p = f.enemy(0, 300000);
  ASSERT_EQ(f.picked(), f.id(p));
  // The pick dies and its slot is reused by another unit in the lane.
  f.kill(p);
  const std::uint32_t q = f.enemy(0, 300000);
  ASSERT_EQ(q, p);
  const auto next = f.picked();
  ASSERT_TRUE(next);
  EXPECT_EQ(*next, f.id(q));
  EXPECT_EQ(f.s.ents.target[f.sniper], f.id(q));
  // The sniper dies and a plain unit takes its slot: the entry is left alone.
  const auto before = f.s.evo.snipers;
  f.kill(f.sniper);
  const std::uint32_t other = f.put(Team::Blue, Field::at(), f.ranged);
  ASSERT_EQ(other, f.sniper);
  snipe_pass(f.s, f.s.evo);
  EXPECT_EQ(f.s.evo.snipers, before);
  EXPECT_EQ(f.s.ents.attack_seq[other], 0);
  EXPECT_EQ(f.s.ents.target[other], std::nullopt);

  // A sniper turned into a row without the block keeps its entry as it was, and its pick dying
  // later leaves nothing to fault on.
  SnipeField g;
  const std::uint32_t gp = g.enemy(0, 300000);
  ASSERT_EQ(g.picked(), g.id(gp));
  g.s.rebind_unit(g.sniper, g.melee, false);
  const auto kept = g.s.evo.snipers;
  g.kill(gp);
  g.enemy(0, 300000);
  snipe_pass(g.s, g.s.evo);
  EXPECT_EQ(g.s.evo.snipers, kept);
}

}  // namespace

}  // namespace snipes_test
