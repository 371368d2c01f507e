/*
 * Checks what a battle does with its dead: their slots are freed, and what they leave behind
 * appears as units, spells, elixir, damage, pushes or crowns. Most tests set a unit's hitpoints to
 * 0, queue its id in death_queue, run phase_reap or a whole tick, then read the battle state.
 * Setting release_timing to NextSpawnPhase keeps the spawned members in spawn_queue, where
 * position, facing and slide can be read; without it they are already on the board when the phase
 * ends. The last group asks the placement functions for their points directly. Positions count 18
 * to one native unit.
 */
#include <gtest/gtest.h>

#include "../../combat/combat_field.hpp"
#include "movement/formation_geometry.hpp"

namespace reap_phase_test {

namespace {

using namespace combat_test;

// A field with rows that leave something when they die.
struct Reap : Field {
  // Indices into db->rows, except hex, which indexes db->buffs. The constructor fills them, and 0
  // stands only until then.
  std::uint16_t pup = 0, husk = 0, drill = 0, slider = 0, bomb = 0, bomber = 0, blaster = 0,
                pump = 0, hex = 0;

  // The order of the pushes matters: a death spawn names its child by row index, so pup comes
  // before the rows that leave it and bomb before bomber.
  explicit Reap(Start st = Start()) : Field(st) {
    CardDef p = base_row("Pup", CardKind::Troop, 1);
    pup = db->push(p).value();
    CardDef h = base_row("Husk", CardKind::Troop, 3);
    // Card, count and radius: three pups on a ring of 18000, which is 1000 native.
    h.death_spawn = card::DeathSpawnDef{pup, 3, 18000, std::nullopt};
    husk = db->push(h).value();
    CardDef d = base_row("Driller", CardKind::Troop, 3);
    // The ring tests expect a different layout for this row than for the husk: a fixed ring that
    // ignores the heading.
    d.unit_name = "GoblinDrill";
    d.death_spawn = card::DeathSpawnDef{pup, 4, 1800, std::nullopt};
    drill = db->push(d).value();
    CardDef sl = base_row("Slider", CardKind::Troop, 3);
    sl.death_spawn = card::DeathSpawnDef{pup, 2, 9000, std::nullopt};
    // With this flag the members are pushed out from the parent's centre instead of being placed
    // on the ring.
    sl.death_spawn_pushback = true;
    slider = db->push(sl).value();
    CardDef b = base_row("Bomb", CardKind::Troop, 1);
    // A bomb becomes a spell in flight, not a unit. Its death_damage of 400 turns into the spell's
    // damage and its deploy time of 3000 into the flight time.
    b.summon_only = true;
    b.spell = db->row(catalogue().fireball).spell;
    b.death_damage = 400;
    b.deploy_time_ms = 3000;
    bomb = db->push(b).value();
    CardDef bo = base_row("Bomber", CardKind::Troop, 3);
    bo.death_spawn = card::DeathSpawnDef{bomb, 1, std::nullopt, std::nullopt};
    bomber = db->push(bo).value();
    CardDef bl = base_row("Blaster", CardKind::Troop, 3);
    bl.death_damage = 300;
    // The reach separates the bystanders of the blow tests: one at 27000 is caught, one at 60000
    // is not.
    bl.death_damage_radius = 36000;
    bl.crown_tower_damage_percent = 40;
    blaster = db->push(bl).value();
    CardDef pm = base_row("Pump", CardKind::Building, 6);
    // On death the owner gets 1 whole elixir and the opponent 1000 milli-elixir, so both sides
    // gain the same amount in two different units.
    pm.mana = card::ManaDef{std::nullopt, 1, 1000};
    pump = db->push(pm).value();
    BuffDef hx;
    hx.death_spawn = BuffDeathSpawn{pup, 1, false, false, false};
    db->buffs.push_back(hx);
    // push_back returns no index, so it is taken from the new size. Buff slots on a unit store
    // this index plus one, with 0 meaning empty.
    hex = static_cast<std::uint16_t>(db->buffs.size() - 1);
  }

  // Puts a unit and makes it ready to be reaped. The slot stays alive until the phase runs, so a
  // test can still set facing, mount or death damage on it after this call. Both steps are needed:
  // phase_reap works from the queue, while a whole tick goes through Resolve first, which discards
  // an old queue and collects the units at 0 hitpoints itself.
  std::uint32_t dying(Team t, Vec2 at, std::uint16_t card) {
    const std::uint32_t u = put(t, at, card);
    s.ents.hp[u] = 0;
    s.death_queue.push_back(s.ents.id_of(u));
    return u;
  }
};

TEST(Reap, TheDeadLeaveInTheTickTheyAreQueuedAndTheirSlotIsReusedFirst) {
  Reap f;
  const std::uint32_t u = f.dying(Team::Blue, Field::at(), f.melee);
  // The id is taken before the tick, because afterwards the slot number alone cannot tell the dead
  // unit from its successor.
  const EntityId was = f.s.ents.id_of(u);
  const std::uint32_t tick = f.s.tick;
  f.s.tick_once();
  EXPECT_EQ(f.s.tick, tick + 1);
  EXPECT_FALSE(f.s.ents.is_alive(was));
  EXPECT_TRUE(f.s.death_queue.empty());
  ASSERT_FALSE(f.s.ents.free.empty());
  // The free list works as a stack: the slot freed last sits at the back and is handed out next.
  EXPECT_EQ(f.s.ents.free.back(), u);
  const std::uint32_t again = f.put(Team::Red, Field::at(), f.melee);
  EXPECT_EQ(again, u);
  EXPECT_NE(f.s.ents.id_of(again), was) << "a new generation";
}

TEST(Reap, AStaleIdInTheQueueIsSkipped) {
  Reap f;
  const std::uint32_t u = f.put(Team::Blue, Field::at(), f.husk);
  const EntityId old = f.s.ents.id_of(u);
  f.s.ents.despawn(old);
  // The new husk takes over the same slot, so the old id differs from the new one only by its
  // generation. A reap that looked at the slot alone would remove the wrong unit and spawn its
  // pups.
  const std::uint32_t v = f.put(Team::Blue, Field::at(), f.husk);
  ASSERT_EQ(v, u);
  f.s.death_queue = {old};
  f.s.phase_reap();
  EXPECT_TRUE(f.s.ents.is_alive(f.s.ents.id_of(v)));
  EXPECT_TRUE(f.s.released.empty());
}

// The shipped ring turns from the heading: member i at (i + 1) x 120 degrees past it.
TEST(Reap, ADeathSpawnRingIsOrientedByTheTargetOrElseTheFacing) {
  struct Case {
    const char* name;
    bool target;
    Vec2 last;  // member 2's offset: straight along the heading
  };
  const Case cases[] = {{"facing (0, 256)", false, {0, 18000}},
                        {"a live target east", true, {18000, 0}}};
  for (const Case& k : cases) {
    Reap f;
    Calib& c = f.s.config.calib;
    c.release_timing = ReleaseTiming::NextSpawnPhase;
    const Vec2 p = Field::at();
    const std::uint32_t u = f.dying(Team::Blue, p, f.husk);
    // Both cases face north, so in the second one the eastern target has to override the facing.
    f.s.ents.facing[u] = {0, 256};
    if (k.target) f.aim(u, f.put(Team::Red, p.add({90000, 0}), f.melee));
    f.s.phase_reap();
    ASSERT_EQ(f.s.spawn_queue.size(), 3u) << k.name;
    // The heading in degrees. Facing north gives 90, so members 0, 1 and 2 stand at 210, 330 and
    // 450 degrees; the last is 90 again, straight ahead, as the case table expects.
    const std::int32_t beta = k.target ? 0 : 90;
    for (std::int32_t i = 0; i < 3; ++i) {
      const PendingSpawn& e = f.s.spawn_queue[static_cast<std::size_t>(i)];
      EXPECT_EQ(e.pos, p.add(formation::ring_offset_native(18000, (i + 1) * 120 + beta))) << k.name;
      EXPECT_EQ(e.card, f.pup);
      EXPECT_EQ(e.team, Team::Blue);
      EXPECT_EQ(e.deploy_ms, 0);
      EXPECT_EQ(e.source, f.husk);
      EXPECT_TRUE(e.acquire_delay);
      EXPECT_TRUE(e.first_update);
      // A member inherits the heading that turned the ring, as a vector of length 256, so a target
      // due east gives (256, 0).
      EXPECT_EQ(e.facing, k.target ? Vec2(256, 0) : Vec2(0, 256)) << k.name;
      EXPECT_EQ(e.slide_radius, 0);
    }
    EXPECT_EQ(f.s.spawn_queue[2].pos, p.add(k.last)) << k.name;
    ASSERT_EQ(f.s.scratch.reap.parent_blockers.size(), 1u);
    // The dead parent leaves one blocker at its own position, held in native units, hence the
    // division by 18.
    EXPECT_EQ(f.s.scratch.reap.parent_blockers[0].pos, Vec2(p.x / 18, p.y / 18));
  }
}

TEST(Reap, AListedRowUsesTheFixedRingWithoutAFacing) {
  Reap f;
  f.s.config.calib.release_timing = ReleaseTiming::NextSpawnPhase;
  const Vec2 p = Field::at();
  f.dying(Team::Blue, p, f.drill);
  f.s.phase_reap();
  ASSERT_EQ(f.s.spawn_queue.size(), 4u);
  // rho = 100 native: member 0 at 90 degrees, clockwise on.
  EXPECT_EQ(f.s.spawn_queue[0].pos, p.add({0, -1800}));
  EXPECT_EQ(f.s.spawn_queue[1].pos, p.add({-1800, 0}));
  EXPECT_EQ(f.s.spawn_queue[2].pos, p.add({0, 1800}));
  EXPECT_EQ(f.s.spawn_queue[3].pos, p.add({1800, 0}));
  for (const PendingSpawn& e : f.s.spawn_queue) EXPECT_FALSE(e.facing);
}

TEST(Reap, PushedOutMembersSlideOnlyBeyondTheSlideThreshold) {
  // One radius on each side of the rule: 4500 must give no slide and 9000 must give one. Changing
  // the row before the unit dies is enough, since the radius is read when it is reaped.
  for (const std::int32_t r : {4500, 9000}) {
    Reap f;
    f.s.config.calib.release_timing = ReleaseTiming::NextSpawnPhase;
    f.db->rows[f.slider].death_spawn->radius = r;
    const Vec2 p = Field::at();
    f.dying(Team::Blue, p, f.slider);
    f.s.phase_reap();
    ASSERT_EQ(f.s.spawn_queue.size(), 2u);
    for (const PendingSpawn& e : f.s.spawn_queue) {
      EXPECT_FALSE(e.first_update) << "a pushed-out member waits for its slide";
      EXPECT_FALSE(e.facing);
      EXPECT_EQ(e.slide_radius, r > 4500 ? r : 0) << r;
      // Without a slide the centre stays at its default instead of holding the parent's position,
      // so the three slide fields are set together or not at all.
      EXPECT_EQ(e.slide_centre, r > 4500 ? p : Vec2{}) << r;
      EXPECT_EQ(e.slide_ticks > 0, r > 4500) << r;
    }
    // Pushed-out members leave no blocker for the parent, unlike the husk's ring.
    EXPECT_TRUE(f.s.scratch.reap.parent_blockers.empty());
  }
}

TEST(Reap, SpawnsQueueBlueFirstThenByParentCreationThenByMember) {
  Reap f;
  f.s.config.calib.release_timing = ReleaseTiming::NextSpawnPhase;
  // Red is queued first and must still come out last, so the queue's own order cannot be what
  // decides.
  const std::uint32_t red = f.dying(Team::Red, Field::at(), f.husk);
  const std::uint32_t blue_late = f.put(Team::Blue, Field::at(20000), f.melee);
  const std::uint32_t blue_early = f.put(Team::Blue, Field::at(-20000), f.drill);
  // The creation numbers are set against the order of the slots: blue_early was put on the field
  // second but counts as created first. Sorting by slot or by queue position would put the husk's
  // pups ahead of the drill's.
  f.s.ents.team_seq[blue_early] = 1;
  f.s.ents.team_seq[blue_late] = 2;
  f.s.ents.card[blue_late] = f.husk;
  f.give(blue_late, f.hex);
  f.s.ents.buffs_of(blue_late)[0].src_level = 1;
  for (const std::uint32_t u : {blue_late, blue_early}) {
    f.s.ents.hp[u] = 0;
    f.s.death_queue.push_back(f.s.ents.id_of(u));
  }
  f.s.phase_reap();
  // Four from the drill, three from the blue husk, one from the buff on it, then three from the
  // red husk. Indices 0 to 7 are therefore Blue and 8 to 10 Red.
  ASSERT_EQ(f.s.spawn_queue.size(), 4u + 3u + 1u + 3u);
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(f.s.spawn_queue[i].team, Team::Blue) << i;
  EXPECT_EQ(f.s.spawn_queue[0].pos, Field::at(-20000).add({0, -1800})) << "the earlier parent";
  // The buff's unit stands ahead of its victim by both radii, after the parent's own members.
  EXPECT_EQ(f.s.spawn_queue[7].pos, Field::at(20000).add({0, 18000}));
  EXPECT_EQ(f.s.spawn_queue[7].deploy_ms, 0);
  // The buff's unit looks for a target without the delay that the husk's own members carry.
  EXPECT_FALSE(f.s.spawn_queue[7].acquire_delay);
  for (std::size_t i = 8; i < 11; ++i) EXPECT_EQ(f.s.spawn_queue[i].team, Team::Red);
  EXPECT_FALSE(f.s.ents.alive[red]);
}

TEST(Reap, ReleasedMembersStandOnTheBoardWhenThePhaseEnds) {
  Reap f;
  const Vec2 p = Field::at();
  const std::uint32_t u = f.dying(Team::Blue, p, f.husk);
  f.s.ents.facing[u] = {0, 256};
  // Under the default timing the members pass through released and are put on the board within the
  // same phase, so the list has to be empty again afterwards.
  f.s.phase_reap();
  EXPECT_TRUE(f.s.released.empty());
  std::vector<Vec2> pups;
  for (const std::uint32_t i : f.s.ents.live_indices())
    if (f.s.ents.card[i] == f.pup) pups.push_back(f.s.ents.pos[i]);
  ASSERT_EQ(pups.size(), 3u);
}

TEST(Reap, ABombLeavesOneFlightSpellAndNoUnit) {
  Reap f;
  const Vec2 p = Field::at();
  f.dying(Team::Red, p, f.bomber);
  // Counted beforehand, so that the check asks for exactly one more spell, whatever the field
  // held.
  const std::size_t spells = f.s.spells.size();
  f.s.phase_reap();
  ASSERT_EQ(f.s.spells.size(), spells + 1);
  const Spell& s = f.s.spells.back();
  EXPECT_EQ(s.team, Team::Red);
  EXPECT_EQ(s.card, f.bomb);
  EXPECT_EQ(s.damage, 400);
  // Start and end are the same point: the bomb drops where its carrier died and lands after its
  // deploy time.
  EXPECT_EQ(s.motion, SpellMotion(motion::Flight{p, p, Vec2{}, 3000}));
  EXPECT_TRUE(f.s.released.empty());
  EXPECT_TRUE(f.s.spawn_queue.empty());
  EXPECT_TRUE(f.s.scratch.reap.parent_blockers.empty());
}

TEST(Reap, AKamikazeLeavesNoSpawnButPaysItsElixir) {
  Reap f;
  // One elixir for the owner and none for the opponent, so the payment can be checked on Blue
  // alone.
  f.db->rows[f.husk].mana = card::ManaDef{std::nullopt, 1, 0};
  f.s.config.calib.release_timing = ReleaseTiming::NextSpawnPhase;
  const std::uint32_t u = f.dying(Team::Blue, Field::at(), f.husk);
  // Being listed here is what holds back the husk's three pups. The list belongs to one reap,
  // which empties it; an id left in it would carry over to a later wave.
  f.s.scratch.kamikaze_deaths = {f.s.ents.id_of(u)};
  f.s.player(Team::Blue).mana = 0;
  f.s.phase_reap();
  EXPECT_TRUE(f.s.spawn_queue.empty());
  EXPECT_TRUE(f.s.scratch.kamikaze_deaths.empty());
  EXPECT_EQ(f.s.player(Team::Blue).mana, f.s.mana_unit);
}

TEST(Reap, ElixirOnDeathIsCappedOnceForTheWave) {
  Reap f;
  const std::int64_t cap = f.s.mana_unit * f.s.config.calib.max_mana;
  // Blue starts half an elixir below the cap and earns two, which would end one and a half above
  // it; the total is cut back to the cap. Red starts at 0, so its two payments show in full.
  f.s.player(Team::Blue).mana = cap - f.s.mana_unit / 2;
  f.s.player(Team::Red).mana = 0;
  f.dying(Team::Blue, Field::at(), f.pump);
  f.dying(Team::Blue, Field::at(30000), f.pump);
  f.s.phase_reap();
  EXPECT_EQ(f.s.player(Team::Blue).mana, cap);
  // 1000 milli-elixir for the opponent from each: two elixir.
  EXPECT_EQ(f.s.player(Team::Red).mana, 2 * f.s.mana_unit);
}

TEST(Reap, ADeathBlowLandsNextTickUnderTheShippedLaws) {
  Reap f;
  const std::uint32_t near = f.put(Team::Red, Field::at(27000), f.melee, 300);
  const std::uint32_t far = f.put(Team::Red, Field::at(60000), f.melee, 300);
  const std::uint32_t u = f.dying(Team::Blue, Field::at(), f.blaster);
  // The blow takes its amount from the unit, so it is set here, after the unit is put and before
  // the reap.
  f.s.ents.death_damage[u] = 300;
  f.s.dmg.hits.clear();
  f.s.phase_reap();
  ASSERT_EQ(f.s.dmg.hits.size(), 1u);
  EXPECT_EQ(f.s.dmg.hits[0].target, f.s.ents.id_of(near));
  EXPECT_EQ(f.s.dmg.hits[0].amount, 300);
  // The near unit has exactly as many hitpoints as the blow takes. Still having 300 proves that
  // the hit is waiting in the buffer and has not landed.
  EXPECT_EQ(f.s.ents.hp[near], 300);
  EXPECT_EQ(f.s.ents.hp[far], 300);
}

// The blow is still queued when its tick ends (a save then holds it), and the next tick's Resolve
// lands it: no phase before it drops or doubles it.
TEST(Reap, ADeathBlowQueuedAtTheEndOfItsTickLandsOnceWithTheNextResolve) {
  Reap f;
  const std::uint32_t near = f.put(Team::Red, Field::at(27000), f.melee, 500);
  const std::uint32_t u = f.dying(Team::Blue, Field::at(), f.blaster);
  f.s.ents.death_damage[u] = 300;
  f.s.dmg.hits.clear();
  f.s.phase_reap();
  // Judge runs after the reap and must leave the buffered hit alone.
  f.s.phase_judge();
  ASSERT_EQ(f.s.dmg.hits.size(), 1u);
  f.s.tick_once();
  EXPECT_TRUE(f.s.dmg.hits.empty());
  EXPECT_EQ(f.s.ents.hp[near], 200);
  f.s.tick_once();
  // 500 less 300 leaves 200. The second tick shows that the hit was removed from the buffer when
  // it landed; otherwise the unit would fall to -100.
  EXPECT_EQ(f.s.ents.hp[near], 200);
}

// The victim is a husk with 300 hitpoints, just enough for the blow to kill it. With the same-reap
// law it is reaped in a second wave of the same phase and leaves three pups. Without that law it
// stays in its slot at 0 hitpoints and leaves nothing yet.
TEST(Reap, ADeathBlowLandedAtOnceReapsItsVictimInAFurtherWaveOnlyUnderTheSameReapLaw) {
  for (const bool same : {false, true}) {
    Reap f;
    Calib& c = f.s.config.calib;
    c.death_damage_tick = DeathDamageTick::Client15535DeathTick;
    if (same) c.death_blow_victim_reap = DeathBlowVictimReap::Client15535SameReap;
    c.release_timing = ReleaseTiming::NextSpawnPhase;
    const std::uint32_t victim = f.put(Team::Red, Field::at(27000), f.husk, 300);
    const std::uint32_t u = f.dying(Team::Blue, Field::at(), f.blaster);
    f.s.ents.death_damage[u] = 300;
    f.s.dmg.hits.clear();
    f.s.phase_reap();
    EXPECT_TRUE(f.s.dmg.hits.empty()) << "landed, not queued";
    EXPECT_LE(f.s.ents.hp[victim], 0);
    EXPECT_EQ(f.s.ents.alive[victim], !same) << same;
    // The second wave's dead leave their spawns too.
    EXPECT_EQ(f.s.spawn_queue.size(), same ? 3u : 0u) << same;
    // The list of victims links one wave to the next and has to be empty under both laws when the
    // phase ends.
    EXPECT_TRUE(f.s.scratch.reap.blow_victims.empty());
  }
}

TEST(Reap, APrincessTowerFallGivesItsCrownAndStartsTheKingsWake) {
  Reap f;
  // The first index is the team, 0 for Blue and 1 for Red; the second is the tower, with the king
  // at 0.
  const EntityId t = *f.s.towers[1][1];
  f.s.ents.hp[t.index] = 0;
  f.s.death_queue = {t};
  f.s.phase_reap();
  EXPECT_FALSE(f.s.ents.is_alive(t));
  EXPECT_TRUE(f.s.towers_down[1][1]);
  EXPECT_EQ(f.s.towers[1][1], t) << "the fallen tower keeps its id";
  // The timer is optional: no value means the king sleeps, and 0 means waking has just begun. Only
  // the side that lost the tower gets one.
  EXPECT_EQ(f.s.king_wake_ms[1], 0);
  EXPECT_FALSE(f.s.king_wake_ms[0]);
  // The reap only marks the tower as down. Crowns are counted from that mark by the judge phase
  // and go to the other side.
  f.s.phase_judge();
  EXPECT_EQ(f.s.crowns[0], 1);
  EXPECT_EQ(f.s.crowns[1], 0);
  EXPECT_FALSE(f.s.outcome);
}

TEST(Reap, ARunningWakeTimerIsLeftAlone) {
  Reap f;
  f.s.king_wake_ms[0] = 700;
  const EntityId t = *f.s.towers[0][2];
  f.s.ents.hp[t.index] = 0;
  f.s.death_queue = {t};
  f.s.phase_reap();
  EXPECT_TRUE(f.s.towers_down[0][2]);
  // A second start would set the timer back to 0 and delay a king that is already waking.
  EXPECT_EQ(f.s.king_wake_ms[0], 700);
}

TEST(Reap, AKingFallEndsTheMatchInTheSameTick) {
  Reap f;
  const EntityId k = *f.s.towers[0][0];
  f.s.ents.hp[k.index] = 0;
  f.s.death_queue = {k};
  // A whole tick is run because the outcome needs the phases on both sides of the reap: Resolve to
  // queue the king, Judge to end the match.
  f.s.tick_once();
  EXPECT_TRUE(f.s.towers_down[0][0]);
  EXPECT_FALSE(f.s.king_wake_ms[0]) << "the king's own fall wakes nothing";
  ASSERT_TRUE(f.s.outcome);
  EXPECT_EQ(*f.s.outcome, Outcome::winner(Team::Red));
  EXPECT_EQ(f.s.crowns[1], 3);
}

TEST(Reap, DeathPushesLandInTheWaveAndLeaveTheEffectBufferAlone) {
  for (const bool ladder : {false, true}) {
    Reap f;
    if (ladder) f.s.config.calib.troop_death_pushback = TroopDeathPushback::Client15535Ladder;
    f.db->rows[f.blaster].death_pushback = 18000;
    const std::uint32_t victim = f.put(Team::Red, Field::at(0, 18000), f.melee, 5000);
    const std::uint32_t u = f.dying(Team::Blue, Field::at(), f.blaster);
    f.s.ents.death_damage[u] = 300;
    const EntityId other = f.s.ents.id_of(f.put(Team::Red, Field::at(90000), f.melee));
    // A stun for an unrelated unit is already waiting. Death pushes are applied within the wave,
    // and doing so must neither land nor drop what others have buffered.
    f.s.effects.stuns = {{other, 500}};
    const Entities before = f.s.ents;
    f.s.phase_reap();
    ASSERT_EQ(f.s.effects.stuns.size(), 1u);
    EXPECT_EQ(f.s.effects.stuns[0].first, other);
    // A push may show up as a new position, a push target or a running knock, so a change in any
    // of them counts as moved. With 5000 hitpoints the victim outlives the blow.
    const bool moved = f.s.ents.pos[victim] != before.pos[victim] ||
                       f.s.ents.push_target[victim] != before.push_target[victim] ||
                       f.s.ents.knock_ms[victim] != before.knock_ms[victim] ||
                       f.s.ents.knock_rem[victim] != before.knock_rem[victim];
    EXPECT_EQ(moved, ladder);
    EXPECT_TRUE(f.s.scratch.reap.knocks.empty());
  }
}

// For Blue, with no heading given, the ring turns from straight up the field, 90 degrees. One step
// on puts member 0 at 210 degrees, (-866, -500) for a radius of 1000; the other order puts it at
// 90 degrees, (0, 1000). The points are the same three, and only who stands where changes.
TEST(DeathSpawnPoints, AFacingRingStartsOneStepOnOrAtTheShift) {
  struct Case {
    DeathSpawnRingOrder order;
    std::vector<Vec2> offsets;
  };
  const Case cases[] = {
      {DeathSpawnRingOrder::ClientOneStepOn, {{-866, -500}, {866, -500}, {0, 1000}}},
      {DeathSpawnRingOrder::MemberZeroAtShift, {{0, 1000}, {-866, -500}, {866, -500}}},
  };
  for (const Case& k : cases) {
    Reap f;
    f.s.config.calib.death_spawn_layout = DeathSpawnLayout::FacingRing;
    f.s.config.calib.death_spawn_ring_order = k.order;
    DeathLayout l;
    l.count = 3;
    l.radius = 1000;
    // Flying points are left where the ring puts them, so the offsets can be compared exactly.
    l.flying = true;
    const Vec2 c = Field::at();
    const std::vector<Vec2> pts = f.s.death_spawn_points(Team::Blue, c, l);
    ASSERT_EQ(pts.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(pts[i], c.add(k.offsets[i])) << i;
  }
}

TEST(DeathSpawnPoints, GroundPointsInTheRiverAreMovedToLand) {
  Reap f;
  DeathLayout l;
  l.count = 1;
  // A radius of 0 puts the one member on the centre itself, which lies in the river. A ground unit
  // must come back on passable land, a flyer on the very same point.
  l.radius = 0;
  const Vec2 wet{162000, 288000};
  const std::vector<Vec2> ground = f.s.death_spawn_points(Team::Blue, wet, l);
  ASSERT_EQ(ground.size(), 1u);
  EXPECT_TRUE(f.s.arena().is_passable_ground(ground[0]));
  l.flying = true;
  EXPECT_EQ(f.s.death_spawn_points(Team::Blue, wet, l), std::vector<Vec2>{wet});
}

TEST(DeathSpawnPoints, ARiderOnALiveMountLeavesItsSpawnsOnTheMountsTurnedOffset) {
  struct Case {
    Vec2 facing;
    Vec2 offset;
  };
  // The offset turns with the mount: its y part points along the facing. Facing north leaves
  // (1000, 2000) as it is; facing east turns it a quarter clockwise to (2000, -1000).
  const Case cases[] = {{{0, 256}, {1000, 2000}}, {{256, 0}, {2000, -1000}}};
  for (const Case& k : cases) {
    Reap f;
    f.s.config.calib.release_timing = ReleaseTiming::NextSpawnPhase;
    const Vec2 p = Field::at();
    const std::uint32_t mount = f.put(Team::Blue, p, f.melee);
    f.s.ents.facing[mount] = k.facing;
    // The rider's own position is deliberately elsewhere, so a spawn placed from it would be
    // noticed. The husk's ring is not used either: all three members share the one point.
    const std::uint32_t rider = f.dying(Team::Blue, p.add({5000, 5000}), f.husk);
    f.s.ents.attached_to[rider] = f.s.ents.id_of(mount);
    f.s.ents.attach_offset[rider] = {1000, 2000};
    EXPECT_EQ(f.s.dismount_point(rider, false), p.add(k.offset));
    f.s.phase_reap();
    ASSERT_EQ(f.s.spawn_queue.size(), 3u);
    for (const PendingSpawn& e : f.s.spawn_queue) {
      EXPECT_EQ(e.pos, p.add(k.offset));
      EXPECT_FALSE(e.facing);
    }
  }
  Reap f;
  const std::uint32_t rider = f.put(Team::Blue, Field::at(), f.husk);
  const std::uint32_t mount = f.put(Team::Blue, Field::at(), f.melee);
  f.s.ents.attached_to[rider] = f.s.ents.id_of(mount);
  // The rider still holds the mount's id, but that id is no longer alive. It then counts as having
  // no mount, the same as an empty attached_to.
  f.s.ents.despawn(f.s.ents.id_of(mount));
  EXPECT_EQ(f.s.dismount_point(rider, false), std::nullopt) << "a fallen mount";
  f.s.ents.attached_to[rider].reset();
  EXPECT_EQ(f.s.dismount_point(rider, false), std::nullopt);
}

// A copy stands 18000 ahead, up the field for Blue and down for Red. From the bank at y 255000
// that would be 273000, in the water, so it moves 18000 sideways instead, away from the middle: to
// larger x from 162000, to smaller x from 150000. AheadOnly drops this check and returns the point
// in the water.
TEST(DeathSpawnPoints, AnEvolutionCopyOnTheBankGoesOutwardWhenAheadIsWater) {
  Reap f;
  const Vec2 bank{162000, 255000};
  EXPECT_EQ(f.s.evo_copy_point(bank, Team::Blue), Vec2(180000, 255000));
  EXPECT_EQ(f.s.evo_copy_point({162000, 200000}, Team::Blue), Vec2(162000, 218000));
  EXPECT_EQ(f.s.evo_copy_point({150000, 321000}, Team::Red), Vec2(132000, 321000));
  f.s.config.calib.evo_copy_point = EvoCopyPoint::AheadOnly;
  EXPECT_EQ(f.s.evo_copy_point(bank, Team::Blue), Vec2(162000, 273000));
}

}  // namespace

}  // namespace reap_phase_test
