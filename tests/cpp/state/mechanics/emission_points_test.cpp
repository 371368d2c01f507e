/*
 * Checks where a spawner's units appear. spawn_point gives the place of a single unit, in front of
 * its maker or turned aside at the river; measured_ring_points spreads several units on a circle;
 * death_emission_point moves a death spawn to the spawner's own point. The laws are chosen in
 * `calib`, so each test sets the ones it needs before asking, and expected points are written as
 * offsets from the maker.
 */
#include <gtest/gtest.h>

#include "movement/formation_geometry.hpp"
#include "spawner_field.hpp"

namespace emission_points_test {

namespace {

using namespace spawner_test;
using card::SpawnerDef;

// A definition for one unit; leaving `radius` empty makes spawn_point fall back on the radii of
// the maker and the unit.
SpawnerDef of(std::uint16_t unit, std::optional<std::int32_t> radius = std::nullopt) {
  SpawnerDef sp;
  sp.unit = unit;
  sp.number = 1;
  sp.radius = radius;
  return sp;
}

// Forward is +y for Blue and -y for Red. The maker's radius gives 9000 and an imp adds 4500, so
// the laws that sum radii reach 13500. A ring radius in the definition replaces the maker's, as in
// the case with 5000.
TEST(EmissionPoint, TheSinglePointFollowsTheLawAndTheSide) {
  const Arena a = Arena::shipped();
  struct Case {
    const char* name;
    SpawnPoint law;
    EmissionWaterTurn turn;
    Team team;
    Vec2 at;
    std::optional<std::int32_t> radius;
    Vec2 offset;
  };
  const Vec2 blue = Field::at();
  const Vec2 red = own_half(Team::Red);
  // At half width with the river just in front: the turn goes to +x.
  const Vec2 bank{a.width / 2, 9000 * 30 - 9000};
  const Case cases[] = {
      {"blue in front at its radius",
       SpawnPoint::InFrontAtOwnRadius,
       EmissionWaterTurn::None,
       Team::Blue,
       blue,
       std::nullopt,
       {0, 9000}},
      {"red in front at the ring radius",
       SpawnPoint::InFrontAtOwnRadius,
       EmissionWaterTurn::None,
       Team::Red,
       red,
       5000,
       {0, -5000}},
      {"at the centre",
       SpawnPoint::AtCentre,
       EmissionWaterTurn::None,
       Team::Blue,
       blue,
       std::nullopt,
       {0, 0}},
      {"radii summed",
       SpawnPoint::ClientRoundedFacingDegree,
       EmissionWaterTurn::SidewaysAwayFromCentre,
       Team::Blue,
       blue,
       std::nullopt,
       {0, 13500}},
      {"red radii summed",
       SpawnPoint::Client16402Measured,
       EmissionWaterTurn::SidewaysAwayFromCentre,
       Team::Red,
       red,
       std::nullopt,
       {0, -13500}},
      {"turned from the river at half width",
       SpawnPoint::ClientRoundedFacingDegree,
       EmissionWaterTurn::SidewaysAwayFromCentre,
       Team::Blue,
       bank,
       std::nullopt,
       {13500, 0}},
      {"turned toward -x west of the centre",
       SpawnPoint::ClientRoundedFacingDegree,
       EmissionWaterTurn::SidewaysAwayFromCentre,
       Team::Blue,
       bank.add({-36000, 0}),
       std::nullopt,
       {-13500, 0}},
      {"no turn under the plain law",
       SpawnPoint::ClientRoundedFacingDegree,
       EmissionWaterTurn::None,
       Team::Blue,
       bank,
       std::nullopt,
       {0, 13500}},
  };
  for (const Case& k : cases) {
    Spawners f;
    f.s.config.calib.spawner_spawn_point = k.law;
    f.s.config.calib.emission_water_turn = k.turn;
    const std::uint32_t u = f.put(k.team, k.at, f.imp, 1000, EntityKind::Building);
    EXPECT_EQ(f.s.spawn_point(u, of(f.imp, k.radius)), k.at.add(k.offset)) << k.name;
  }
}

// With a unit radius of 0 only the maker's 9000 remains, and the point at y = 270000 stays
// straight ahead although it reaches the river's edge.
TEST(EmissionPoint, AUnitOfNoRadiusNeverTurnsFromTheRiver) {
  Spawners f;
  CardDef d = base_row("Speck", CardKind::Troop, 1);
  d.collision_radius = 0;
  const std::uint16_t speck = f.row_with(d);
  const Vec2 at{f.s.arena().width / 2, 9000 * 30 - 9000};
  const std::uint32_t u = f.put(Team::Blue, at, f.imp, 1000, EntityKind::Building);
  EXPECT_EQ(f.s.spawn_point(u, of(speck)), at.add({0, 9000}));
}

// Points are 360 / count whole degrees apart, with the fraction dropped: seven points step by 51
// and end at 306, leaving a wider gap of 54 to close the circle. A count of 0 still gives one
// point. The facing matters only when the row has a shift; a facing of 269 with a shift of 30
// starts at 299.
TEST(EmissionPoint, RingsStepByWholeDegreesFromTheShiftedFacing) {
  struct Case {
    const char* name;
    std::int32_t count;
    std::int32_t shift;
    Vec2 facing;
    std::vector<std::int32_t> degrees;
  };
  const Case cases[] = {
      {"three, no shift, facing ignored", 3, 0, {0, 256}, {0, 120, 240}},
      {"seven", 7, 0, {256, 0}, {0, 51, 102, 153, 204, 255, 306}},
      {"none asked", 0, 0, {256, 0}, {0}},
      {"a negative shift folds", 2, -10, {256, 0}, {350, 170}},
      // The Q10 table reads -1024 at 269, 270 and 271 degrees; the tie goes to the smaller.
      {"a shift from a facing south", 1, 30, {0, -256}, {299}},
  };
  for (const Case& k : cases) {
    Spawners f;
    f.s.config.calib.spawner_spawn_point = SpawnPoint::Client16402Measured;
    CardDef d = base_row("Ring", CardKind::Building, 3);
    // The shift belongs to the maker's row, not to the spawned unit's, so every case needs a row
    // of its own.
    d.formation.spawn_angle_shift_deg = k.shift;
    const std::uint32_t u =
        f.put(Team::Blue, Field::at(), f.row_with(d), 1000, EntityKind::Building);
    f.s.ents.facing[u] = k.facing;
    const auto ring = f.s.measured_ring_points(u, 18000, k.count);
    ASSERT_TRUE(ring) << k.name;
    ASSERT_EQ(ring->size(), k.degrees.size()) << k.name;
    for (std::size_t i = 0; i < k.degrees.size(); ++i) {
      const std::int32_t a = k.degrees[i];
      // sin(a + 90) stands in for the cosine. The table is scaled by 1024, so the radius is
      // multiplied before dividing; the other order would lose nearly all precision.
      const Vec2 want = Field::at().add(
          {18000 * formation::sin_deg(a + 90) / 1024, 18000 * formation::sin_deg(a) / 1024});
      EXPECT_EQ((*ring)[i], want) << k.name << " point " << i;
    }
  }
}

// 18017 is not a multiple of 18, so rounding shows: the first law must match ring_offset_native,
// while the measured law keeps 18017 exactly.
TEST(EmissionPoint, TheRoundedRingQuantisesToMillitilesAndNoRadiusGivesNoRing) {
  Spawners f;
  const std::uint32_t u = f.put(Team::Blue, Field::at(), f.imp, 1000, EntityKind::Building);
  EXPECT_FALSE(f.s.measured_ring_points(u, std::nullopt, 3));
  const auto ring = f.s.measured_ring_points(u, 18017, 4);
  ASSERT_TRUE(ring);
  for (std::int32_t k = 0; k < 4; ++k)
    EXPECT_EQ((*ring)[static_cast<std::size_t>(k)],
              Field::at().add(formation::ring_offset_native(18017, 90 * k)));
  f.s.config.calib.spawner_spawn_point = SpawnPoint::Client16402Measured;
  const auto fine = f.s.measured_ring_points(u, 18017, 4);
  EXPECT_EQ((*fine)[0], Field::at().add({18017, 0})) << "subtile precision";
}

TEST(EmissionPoint, AListedSpawnersDeathSpawnStartsAtItsEmissionPoint) {
  for (const bool listed : {true, false}) {
    Spawners f;
    CardDef d = base_row("Grave", CardKind::Building, 3);
    // The unit name is the only difference between the two rounds, so it alone decides whether a
    // death emission point exists.
    d.unit_name = listed ? "Tombstone" : "Graveyard";
    d.spawner = of(f.imp);
    d.death_spawn = card::DeathSpawnDef{f.imp, 2, 9000, std::nullopt};
    const std::uint32_t u =
        f.put(Team::Blue, Field::at(), f.row_with(d), 1000, EntityKind::Building);
    const auto e = f.s.death_emission_point(u, *d.death_spawn);
    if (!listed) {
      EXPECT_FALSE(e);
      continue;
    }
    ASSERT_TRUE(e);
    const Vec2 q = f.s.spawn_point(u, *d.spawner);
    // The expected place is a formation of one with radius 4500 around the spawner's point; the
    // death spawn's own 2 and 9000 play no part in it.
    EXPECT_EQ(*e, f.s.formation_points(Team::Blue, 1, 4500, false, q.x, q.y).front());
  }
}

}  // namespace

}  // namespace emission_points_test
