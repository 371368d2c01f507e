#include <gtest/gtest.h>

#include <algorithm>

#include "../../combat/combat_field.hpp"
#include "state/phases/flight.hpp"

namespace projectile_phase_test {

namespace {

using namespace combat_test;

struct Board : Field {
  using Field::Field;
  // Red's left princess tower shoots 1000-speed shots every 800 ms out to 126000.
  std::uint32_t armed_tower(Team side = Team::Red) {
    card::CardDef& row = db->row_mut(catalogue().princess);
    row.hit_speed_ms = 800;
    row.load_time_ms = 0;
    row.range = row.sight_range = 126000;
    row.attacks_ground = true;
    row.projectile = card::ProjectileDef{1000, 0};
    return s.towers[team_index(side)][1]->index;
  }
  // A still troop of the other side 60000 in front of the tower.
  std::uint32_t victim_of(std::uint32_t tower) {
    const Team side = s.ents.team[tower] == Team::Red ? Team::Blue : Team::Red;
    const std::int32_t dy = side == Team::Blue ? -60000 : 60000;
    return put(side, s.ents.pos[tower].add({0, dy}), melee, 1000000);
  }
  Projectile shot_at(std::uint32_t at, Vec2 from, std::int32_t speed) const {
    Projectile p;
    p.team = Team::Blue;
    p.pos = from;
    p.target = s.ents.id_of(at);
    p.aim = s.ents.pos[at];
    p.speed = speed;
    p.damage = 70;
    p.crown_pct = 100;
    p.hits_air = p.hits_ground = true;
    return p;
  }
  std::size_t hits_on(std::uint32_t slot) const {
    const EntityId id = s.ents.id_of(slot);
    return static_cast<std::size_t>(std::count_if(s.dmg.hits.begin(), s.dmg.hits.end(),
                                                  [&](const Hit& h) { return h.target == id; }));
  }
  // In a whole tick the landed hits reach the unit in the same tick's Resolve phase.
  std::int32_t lost(std::uint32_t slot) const { return s.ents.max_hp[slot] - s.ents.hp[slot]; }
};

// The tower's shot is made by the Attack phase, stands still on its first Projectile phase and then
// closes the distance by its speed each tick; it lands on the tick it reaches the troop.
TEST(ProjectilePhase, ATowerShotInABattleLandsOnTheTickItArrives) {
  Board b;
  const std::uint32_t tower = b.armed_tower();
  const std::uint32_t troop = b.victim_of(tower);
  std::optional<std::uint32_t> fired, landed;
  std::int64_t d2 = 0;
  std::int32_t speed = 0;
  for (int t = 0; t < 200 && !landed; ++t) {
    b.s.tick_once();
    if (!fired && !b.s.projectiles.empty()) {
      fired = b.s.tick - 1;
      const Projectile& p = b.s.projectiles[0];
      EXPECT_EQ(p.target, b.s.ents.id_of(troop));
      EXPECT_EQ(p.firer, b.s.ents.id_of(tower));
      d2 = p.pos.dist2(b.s.ents.pos[troop]);
      speed = p.speed;
    }
    if (b.lost(troop) > 0) landed = b.s.tick - 1;
  }
  ASSERT_TRUE(fired && landed);
  ASSERT_GT(speed, 0);
  const std::int64_t d = fixed::isqrt(d2);
  EXPECT_EQ(*landed - *fired, static_cast<std::uint32_t>((d + speed - 1) / speed));
  EXPECT_EQ(b.lost(troop), b.db->row(catalogue().princess).damage);
  EXPECT_TRUE(b.s.projectiles.empty());
}

// Towers of both sides shoot at still troops for a long battle: every shot leaves the list once
// it lands, so the list never holds more than the shots of one volley per tower.
TEST(ProjectilePhase, ShotsInFlightStayBoundedOverALongBattle) {
  Board b;
  const std::uint32_t red = b.armed_tower(Team::Red), blue = b.armed_tower(Team::Blue);
  const std::uint32_t at_red = b.victim_of(red), at_blue = b.victim_of(blue);
  std::size_t most = 0;
  for (int t = 0; t < 3000; ++t) {
    b.s.tick_once();
    most = std::max(most, b.s.projectiles.size());
  }
  EXPECT_LE(most, 2u);
  // 3000 ticks at one shot in 16 ticks, less the first wait, for each tower.
  const std::int32_t shot = b.db->row(catalogue().princess).damage;
  EXPECT_GT(b.lost(at_red), 180 * shot);
  EXPECT_GT(b.lost(at_blue), 180 * shot);
}

// A shot too slow to move arrives on its first step; a shot whose target is gone flies on to its
// last aim and ends there without a hit. Neither stays in flight.
TEST(ProjectilePhase, StillAndOrphanedShotsNeverHang) {
  struct Case {
    const char* name;
    ProjectileStep law;
    std::int32_t speed;
    bool orphan;
    std::uint32_t ticks;  // phases until the list is empty
    std::size_t hits;
  };
  const Case cases[] = {
      {"zero speed", ProjectileStep::ClientNativeTruncated, 0, false, 1, 1},
      {"below a native unit", ProjectileStep::ClientNativeTruncated, 17, false, 1, 1},
      {"zero speed, carried", ProjectileStep::FractionCarry, 0, false, 1, 1},
      {"negative speed", ProjectileStep::FractionCarry, -300, false, 1, 1},
      {"orphaned", ProjectileStep::ClientNativeTruncated, 18000, true, 4, 0},
      {"orphaned and still", ProjectileStep::FractionCarry, 0, true, 1, 0},
  };
  for (const Case& k : cases) {
    Board b;
    b.s.config.calib.projectile_step = k.law;
    const std::uint32_t t = b.put(Team::Red, Field::at(0, 60000), b.melee);
    b.s.projectiles.push_back(b.shot_at(t, Field::at(), k.speed));
    if (k.orphan) b.s.ents.despawn(b.s.ents.id_of(t));
    std::uint32_t n = 0;
    while (!b.s.projectiles.empty() && n < 100) {
      b.s.phase_projectile();
      ++n;
    }
    EXPECT_EQ(n, k.ticks) << k.name;
    EXPECT_EQ(b.s.dmg.hits.size(), k.hits) << k.name;
  }
}

// A deflect entry lasts while its tick is ahead; a listed unit without a deflect ability deflects
// with radius 0, so the shot still has to reach it, and its deflected copy joins the list after
// the shots that flew.
TEST(ProjectilePhase, DeflectorsAndTheirShotsBack) {
  Board b;
  const std::uint32_t firer = b.put(Team::Blue, Field::at(), b.ranged);
  const std::uint32_t d = b.put(Team::Red, Field::at(0, 9000), b.melee);
  const std::uint32_t far = b.put(Team::Red, Field::at(0, 200000), b.melee);
  b.s.tick = 50;
  b.s.deflects = {{b.s.ents.id_of(d), 51}, {b.s.ents.id_of(far), 50}};
  Projectile near = b.shot_at(d, Field::at(), 18000);
  near.firer = b.s.ents.id_of(firer);
  b.s.projectiles = {near, b.shot_at(far, Field::at(), 18000)};
  b.s.phase_projectile();
  ASSERT_EQ(b.s.deflects.size(), 1u);
  EXPECT_EQ(b.s.scratch.deflectors,
            (std::vector<std::pair<EntityId, std::int32_t>>{{b.s.ents.id_of(d), 0}}));
  ASSERT_EQ(b.s.projectiles.size(), 2u);
  EXPECT_EQ(b.s.projectiles[0].target, b.s.ents.id_of(far));
  const Projectile& back = b.s.projectiles[1];
  EXPECT_TRUE(back.deflected);
  EXPECT_EQ(back.target, b.s.ents.id_of(firer));
  EXPECT_EQ(back.team, Team::Red);
  EXPECT_EQ(b.hits_on(d), 1u);
  b.s.tick = 51;
  b.s.phase_projectile();
  EXPECT_TRUE(b.s.deflects.empty());
}

// A deflect fired on tick 0 for 1000 ms at 50 ms ticks acts in the 20 Projectile phases from
// that tick on; an entry whose hero died, even with its slot reused, goes at once.
TEST(ProjectilePhase, ADeflectActsFromItsFiringTickUntilItsEnd) {
  Board b;
  const std::uint32_t d = b.put(Team::Red, Field::at(), b.melee);
  const std::uint32_t gone = b.put(Team::Red, Field::at(0, 30000), b.melee);
  const EntityId old = b.s.ents.id_of(gone);
  b.s.ents.despawn(old);
  ASSERT_EQ(b.put(Team::Blue, Field::at(0, 30000), b.melee), gone);
  b.s.deflects = {{b.s.ents.id_of(d), 20}, {old, 20}};
  std::uint32_t acting = 0;
  for (b.s.tick = 0; b.s.tick < 30; ++b.s.tick) {
    b.s.gather_deflectors();
    for (const auto& [id, r] : b.s.scratch.deflectors) {
      EXPECT_EQ(id, b.s.ents.id_of(d));
      EXPECT_EQ(r, 0) << "a row without the ability deflects at radius 0";
    }
    acting += b.s.scratch.deflectors.empty() ? 0 : 1;
  }
  EXPECT_EQ(acting, 20u);
  EXPECT_TRUE(b.s.deflects.empty());
}

// Due enchanters launch in (team, team sequence) order, Blue first, one bolt for each pick still
// standing; the bolt waits out its first phase, then flies and hands its enchantment over. An
// enchanter whose picks all died launches nothing and still starts its cooldown.
TEST(ProjectilePhase, EnchantBoltsLeaveInTeamOrder) {
  for (const EnchantCooldownOrigin origin :
       {EnchantCooldownOrigin::FromLaunch, EnchantCooldownOrigin::FromPick}) {
    Board b;
    b.s.config.calib.enchant_cooldown_origin = origin;
    CardDef e = base_row("Enchanter", CardKind::Troop, 3);
    e.enchant = card::EnchantDef{};
    e.enchant->cooldown_ms = 5000;
    e.enchant->buff_delay_ms = 300;
    e.enchant->bolt_speed = 800;
    const std::uint16_t row = b.db->push(e).value();
    const std::uint32_t red = b.put(Team::Red, Field::at(60000, 0), row);
    const std::uint32_t blue = b.put(Team::Blue, Field::at(), row);
    const std::uint32_t lonely = b.put(Team::Blue, Field::at(-60000, 0), row);
    const std::uint32_t friend_of_red = b.put(Team::Red, Field::at(60000, 20000), b.melee);
    const std::uint32_t friend_of_blue = b.put(Team::Blue, Field::at(0, 20000), b.melee);
    const std::uint32_t gone = b.put(Team::Blue, Field::at(-60000, 20000), b.melee);
    const std::uint32_t idle = b.put(Team::Blue, Field::at(0, -20000), row);
    for (const auto& [who, pick] : {std::pair{red, friend_of_red}, std::pair{blue, friend_of_blue},
                                    std::pair{lonely, gone}}) {
      b.s.ents.enchant_state[who] = 3;
      b.s.ents.enchant_picks[who] = {b.s.ents.id_of(pick)};
    }
    b.s.ents.enchant_state[idle] = 3;
    b.s.ents.enchant_ms[idle] = 50;  // not yet due
    b.s.ents.despawn(b.s.ents.id_of(gone));
    b.s.phase_projectile();
    ASSERT_EQ(b.s.projectiles.size(), 2u);
    EXPECT_EQ(b.s.projectiles[0].firer, b.s.ents.id_of(blue));
    EXPECT_EQ(b.s.projectiles[1].firer, b.s.ents.id_of(red));
    const Projectile& bolt = b.s.projectiles[0];
    EXPECT_EQ(bolt.target, b.s.ents.id_of(friend_of_blue));
    EXPECT_EQ(bolt.pos, Field::at());
    EXPECT_EQ(bolt.speed, 800 * b.s.calib().projectile_speed_to_subtiles_per_tick);
    EXPECT_EQ(bolt.enchant, (EnchantPayload{b.s.ents.id_of(blue), row, 1}));
    const std::int32_t t = std::max(b.s.calib().tick_ms, 1);
    const std::int32_t cooldown =
        origin == EnchantCooldownOrigin::FromLaunch ? 5000 : 5000 - t * ((300 + t - 1) / t + 1);
    for (const std::uint32_t who : {red, blue, lonely}) {
      EXPECT_EQ(b.s.ents.enchant_state[who], 1);
      EXPECT_EQ(b.s.ents.enchant_ms[who], cooldown);
      EXPECT_TRUE(b.s.ents.enchant_picks[who].empty());
    }
    EXPECT_EQ(b.s.ents.enchant_state[idle], 3);
    for (int k = 0; k < 10 && !b.s.projectiles.empty(); ++k) b.s.phase_projectile();
    EXPECT_TRUE(b.s.projectiles.empty());
    ASSERT_EQ(b.s.effects.enchants.size(), 2u);
    EXPECT_EQ(b.s.effects.enchants[0].first, b.s.ents.id_of(friend_of_blue));
  }
}

// Under the creation-tick law an evolved chain hop flies in the phase that made it; under the
// shipped law it waits for the next one.
TEST(ProjectilePhase, EvolvedHopsFlyAtOnceOnlyUnderTheirLaw) {
  for (const auto law :
       {EvoChainHopFirstStep::NextTick, EvoChainHopFirstStep::Client15535CreationTick}) {
    Board b;
    b.s.config.calib.evo_chain_hop_first_step = law;
    const std::uint32_t t = b.put(Team::Red, Field::at(0, 9000), b.melee);
    Projectile hop = b.shot_at(t, Field::at(), 18000);
    hop.chain = state::ChainHop{0, 0, {}, 0, state::EvoHop{1, 0}};
    Projectile plain = b.shot_at(t, Field::at(), 1800);
    {
      auto list = b.s.scratch.hops.borrow();
      list->push_back(plain);
      list->push_back(hop);
    }
    combat::Flight f{b.s,
                     b.s.scratch.deflectors,
                     b.s.scratch.near,
                     b.s.scratch.area_releases,
                     b.s.scratch.unit_releases,
                     b.s.scratch.hops};
    b.s.step_evolved_hops(f);
    const bool at_once = law == EvoChainHopFirstStep::Client15535CreationTick;
    EXPECT_EQ(b.hits_on(t), at_once ? 1u : 0u);
    const auto left = b.s.scratch.hops.take();
    ASSERT_EQ(left.size(), at_once ? 1u : 2u);
    EXPECT_EQ(left[0], plain);
    EXPECT_TRUE(b.s.projectiles.empty());
  }
}

// Under the creation-tick law an evolved chain between two foes within one step of each other
// lands at once on each of them once, then waits for the next tick instead of hopping for ever.
TEST(ProjectilePhase, AnEvolvedChainLandsAtOnceOnEachFoeOnceATick) {
  Start st;
  st.calib.evo_chain_hop_first_step = EvoChainHopFirstStep::Client15535CreationTick;
  Board b(st);
  card::CardDef z = base_row("Zapper", CardKind::Troop, 4);
  z.evo = card::EvoDef{};
  // Remember 2, reach 72000, never weak, hops as fast as the first shot.
  z.evo->chain = card::EvoChainDef{2, 72000, 255, 0, 30, 1000, false};
  const std::uint16_t zapper = b.db->push(z).value();
  b.s.config.cards = b.db;
  const std::uint32_t firer = b.put(Team::Blue, Field::at(0, -90000), b.melee);
  const std::uint32_t a = b.put(Team::Red, Field::at(0, 9000), b.melee);
  const std::uint32_t c = b.put(Team::Red, Field::at(9000, 9000), b.melee);
  Projectile hop = b.shot_at(c, b.s.ents.pos[a], 18000);
  hop.firer = b.s.ents.id_of(firer);
  hop.firer_card = zapper;
  hop.chain =
      state::ChainHop{255, 72000, {b.s.ents.id_of(a), b.s.ents.id_of(c)}, 0, state::EvoHop{1, 7}};
  b.s.scratch.hops.borrow()->push_back(hop);
  combat::Flight f{b.s,
                   b.s.scratch.deflectors,
                   b.s.scratch.near,
                   b.s.scratch.area_releases,
                   b.s.scratch.unit_releases,
                   b.s.scratch.hops};
  b.s.step_evolved_hops(f);
  EXPECT_EQ(b.hits_on(c), 1u);
  EXPECT_EQ(b.hits_on(a), 1u);
  EXPECT_TRUE(b.s.scratch.hops.take().empty());
  // The third hop, back at the first foe, flies next tick.
  ASSERT_EQ(b.s.projectiles.size(), 1u);
  const Projectile& left = b.s.projectiles[0];
  EXPECT_EQ(left.target, b.s.ents.id_of(c));
  EXPECT_EQ(left.pos, b.s.ents.pos[a]);
  EXPECT_EQ(left.chain->evo, (state::EvoHop{3, 7}));
}

// A released count of 0 still puts one unit down; a ground unit whose ring point lies in the
// river is moved onto dry ground, a flyer stays over the water; the timing law picks the queue.
TEST(ProjectilePhase, ReleasedUnitsFindTheirGround) {
  const Vec2 river{153000, 283500};
  for (const Team team : {Team::Blue, Team::Red}) {
    Board b;
    CardDef bat = base_row("Bat", CardKind::Troop, 2);
    bat.flying_height = 3000;
    bat.collision_radius = 5000;
    const std::uint16_t flyer = b.db->push(bat).value();
    const std::uint16_t walker = catalogue().knight;
    const Arena& a = b.s.arena();
    ASSERT_NE(a.touching_bits(river) & a.bit_water, 0);
    const std::vector<combat::UnitRelease> units = {
        {std::nullopt, 1, river, 0, walker, walker, team},
        {700, 1, river, 0, flyer, flyer, team},
    };
    b.s.release_units(units);
    ASSERT_EQ(b.s.released.size(), 2u);
    const PendingSpawn& ground = b.s.released[0];
    EXPECT_EQ(a.touching_bits(ground.pos) & a.bit_water, 0);
    EXPECT_EQ(ground.card, walker);
    EXPECT_EQ(ground.team, team);
    EXPECT_TRUE(ground.first_update);
    const PendingSpawn& air = b.s.released[1];
    EXPECT_NE(a.touching_bits(air.pos) & a.bit_water, 0);
    EXPECT_EQ(air.deploy_ms, 700);
    EXPECT_TRUE(b.s.spawn_queue.empty());
    b.s.config.calib.release_timing = ReleaseTiming::NextSpawnPhase;
    b.s.release_units(units);
    EXPECT_EQ(b.s.spawn_queue.size(), 2u);
  }
}

}  // namespace

}  // namespace projectile_phase_test
