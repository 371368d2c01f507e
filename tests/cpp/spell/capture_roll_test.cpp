#include "spell/capture_roll.hpp"

#include <gtest/gtest.h>

#include "spell_field.hpp"

namespace capture_roll_test {

namespace {

using namespace spell_test;
using state::Captive;

struct Capture : SpellField {
  card::CaptureRollDef def;
  std::uint16_t row = 0;
  Vec2 pos;
  std::int32_t travelled = 0;
  std::uint32_t age = 0;
  std::vector<Captive> captives;
  std::vector<spell::CaptiveMove> moves;

  Capture() {
    def.roll_speed = 3600;  // 200 native units a step
    def.roll_len = 10800;   // three rolling steps
    def.hit = enemy_hit(100, 30000);
    def.hold = freeze;
    def.release = BuffApply{mark, 500};
    def.hide_distance = 2000;
    def.max_units = 4;
    row = add_spell("Gatherer", card::SpellShape::CaptureRoll{def});
  }
  bool call(Team team = Team::Blue) {
    moves.clear();
    return spell::capture_roll(hit_ctx(), team, row, 1, def.hit.damage, def, pos, travelled, age,
                               captives, s.dmg, s.effects, moves, near);
  }
  // Sets every captive down where the step asked, as the Projectile phase does.
  void follow() {
    for (const auto& [id, to] : moves) s.ents.pos[id.index] = to;
    s.spatial.rebuild(s.ents);
  }
  Captive held(std::uint32_t slot, std::int32_t d0, bool joined = false) const {
    return {s.ents.id_of(slot), d0, joined};
  }
};

TEST(CaptureRoll, RollsCatchesDragsAndSetsDown) {
  Capture f;
  const Vec2 p = Field::at();
  // Two troops in reach of the catch point P + (0, 7,200), a building, and one troop beyond.
  const std::uint32_t a = f.put(Team::Red, Field::at(-18000, 7200), f.melee);
  const std::uint32_t b = f.put(Team::Red, Field::at(9000, 16200), f.melee);
  const std::uint32_t hut = f.put(Team::Red, Field::at(0, 0), f.melee, 1000, EntityKind::Building);
  const std::uint32_t far = f.put(Team::Red, Field::at(0, 50000), f.melee);
  f.pos = p;
  struct Step {
    bool stays;
    std::int32_t y;  // the roll's y over P's
    std::size_t moved;
  };
  const std::vector<Step> steps = {
      {true, 3600, 0}, {true, 7200, 0}, {true, 10800, 2}, {false, 10800, 2}};
  for (std::size_t k = 0; k < steps.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(f.call(), steps[k].stays);
    EXPECT_EQ(f.age, k + 1);
    EXPECT_EQ(f.pos, Field::at(0, steps[k].y));
    EXPECT_EQ(f.moves.size(), steps[k].moved);
    if (k == 1) {
      EXPECT_EQ(f.hit_slots(), (std::vector<std::uint32_t>{a, b, hut}));
      // d0: (-1,000, 0) and (500, 500) native units from the roll.
      EXPECT_EQ(f.captives, (std::vector<Captive>{f.held(a, 1000), f.held(b, 707)}));
      ASSERT_EQ(f.s.effects.buffs.size(), 2u);
      EXPECT_EQ(f.s.effects.buffs[0].buff, f.freeze);
      EXPECT_EQ(f.s.effects.buffs[0].time_ms, 100);  // the two rolling steps left
      f.s.effects.buffs.clear();
    }
    f.follow();
  }
  f.land();
  EXPECT_EQ(f.s.ents.hp[a], 900);
  EXPECT_EQ(f.s.ents.hp[b], 900);
  EXPECT_EQ(f.s.ents.hp[hut], 900);
  EXPECT_EQ(f.s.ents.hp[far], 1000);
  // Set down ahead of and behind the end point, by creation order, with the release buff.
  const Vec2 end = Field::at(0, 10800);
  EXPECT_EQ(f.s.ents.pos[a], end.add({0, 2700}));
  EXPECT_EQ(f.s.ents.pos[b], end.sub({0, 2700}));
  EXPECT_EQ(f.buffed_slots(), (std::vector<std::uint32_t>{a, b}));
  EXPECT_EQ(f.s.effects.buffs[0].buff, f.mark);
  EXPECT_EQ(f.s.effects.buffs[0].time_ms, 500);
}

TEST(CaptureRoll, CatchesOnlyTroopsUpToTheLimitInHitOrder) {
  Capture f;
  std::vector<std::uint32_t> troops;
  for (int k = 0; k < 6; ++k) {
    troops.push_back(f.put(Team::Red, Field::at(-15000 + 6000 * k, 7200), f.melee));
    if (k == 1) f.put(Team::Red, Field::at(0, 0), f.melee, 1000, EntityKind::Building);
  }
  f.pos = Field::at();
  f.call();
  f.call();
  EXPECT_EQ(f.s.dmg.hits.size(), 7u);
  ASSERT_EQ(f.captives.size(), 4u);
  for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(f.captives[k].id.index, troops[k]);
}

TEST(CaptureRoll, DragPoints) {
  // One drag step ending at Q; the captive stands at Q + offset; w steps since the catch.
  const Vec2 q = Field::at(0, 3600);
  struct Case {
    std::uint32_t w;
    std::int32_t d0;
    Vec2 offset;
    bool joined_before;
    Vec2 want;  // over Q
    bool joined;
  };
  const std::vector<Case> cases = {
      {1, 1000, {18000, 0}, false, {17352, 0}, false},  // 36 native units of 1,000
      {5, 1000, {18000, 0}, false, {15372, 0}, false},  // 146
      {6, 1000, {18000, 0}, false, {0, 0}, true},       // from the sixth step it rides along
      {2, 1000, {18000, 0}, true, {0, 0}, true},
      {3, 1000, {1800, 0}, false, {0, 0}, true},  // the pull reaches the roll
      {1, 1000, {2500, 0}, false, {0, 0}, true},  // lands within the hiding distance
      {2, 500, {5400, 7200}, false, {5022, 6696}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    Capture f;
    f.def.roll_len = 36000;
    const std::uint32_t u = f.put(Team::Red, q.add(c.offset), f.melee);
    f.pos = Field::at();
    f.age = c.w + 1;
    f.captives = {f.held(u, c.d0, c.joined_before)};
    EXPECT_TRUE(f.call());
    EXPECT_EQ(f.pos, q);
    ASSERT_EQ(f.moves.size(), 1u);
    EXPECT_EQ(f.moves[0].second, q.add(c.want));
    EXPECT_EQ(f.captives[0].joined, c.joined);
    EXPECT_TRUE(f.s.dmg.hits.empty());
  }
}

TEST(CaptureRoll, SetsDownByCreationOrderAndLeavesOutTheDead) {
  struct Case {
    Team team;
    std::size_t alive;
  };
  for (const Case c : {Case{Team::Blue, 3}, Case{Team::Red, 3}, Case{Team::Blue, 1}}) {
    Capture f;
    const Team foe = c.team == Team::Blue ? Team::Red : Team::Blue;
    std::vector<std::uint32_t> units;
    for (int k = 0; k < 4; ++k) units.push_back(f.put(foe, Field::at(3000 * k, 20000), f.melee));
    // Creation order runs against slot order; the last unit dies before the release.
    for (int k = 0; k < 4; ++k) f.s.ents.creation_seq[units[k]] = 100 - k;
    for (const std::uint32_t u : units) f.captives.push_back(f.held(u, 0, true));
    for (std::size_t k = c.alive; k < 4; ++k) f.s.ents.despawn(f.s.ents.id_of(units[k]));
    f.pos = Field::at();
    f.age = 3;
    f.travelled = 10800;
    EXPECT_FALSE(f.call(c.team));
    const std::int32_t s = c.team == Team::Blue ? 1 : -1;
    std::vector<spell::CaptiveMove> want;
    if (c.alive == 1) {
      want = {{f.captives[0].id, Field::at()}};
    } else {
      want = {{f.captives[2].id, Field::at(0, s * 2700)},
              {f.captives[1].id, Field::at(0, -s * 2700)},
              {f.captives[0].id, Field::at()}};
    }
    EXPECT_EQ(f.moves, want);
    EXPECT_EQ(f.s.effects.buffs.size(), c.alive);
  }
}

TEST(CaptureRoll, DegenerateRowsNeverFault) {
  {  // No length: the first step is already the release, with nobody to set down.
    Capture f;
    f.def.roll_len = 0;
    f.put(Team::Red, Field::at(), f.melee);
    f.pos = Field::at();
    EXPECT_FALSE(f.call());
    EXPECT_EQ(f.pos, Field::at());
    EXPECT_TRUE(f.s.dmg.hits.empty());
  }
  {  // A speed of 0 rolls one subtile a step; a limit of 0 catches nobody.
    Capture f;
    f.def.roll_speed = 0;
    f.def.roll_len = 3;
    f.def.max_units = 0;
    f.put(Team::Red, Field::at(), f.melee);
    f.pos = Field::at();
    int steps = 1;
    while (f.call()) ++steps;
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(f.pos, Field::at(0, 3));
    EXPECT_EQ(f.s.dmg.hits.size(), 1u);
    EXPECT_TRUE(f.captives.empty());
  }
  {  // A dead captive is neither dragged nor set down.
    Capture f;
    const std::uint32_t u = f.put(Team::Red, Field::at(), f.melee);
    f.captives = {f.held(u, 100)};
    f.s.ents.despawn(f.s.ents.id_of(u));
    f.pos = Field::at();
    f.age = 2;
    EXPECT_TRUE(f.call());
    EXPECT_TRUE(f.moves.empty());
  }
  {  // The step count cannot wrap.
    Capture f;
    f.age = std::numeric_limits<std::uint32_t>::max();
    EXPECT_THROW(f.call(), Fault);
  }
}

}  // namespace

}  // namespace capture_roll_test
