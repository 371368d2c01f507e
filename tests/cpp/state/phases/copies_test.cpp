/*
 * Checks the ways a unit reaches the board without being played: copies from a clone spell, units
 * released by a death or a morph, evo duplicates and spectrals. A test places units through the
 * shared fixture, writes requests straight into the list a phase reads (the scratch lists,
 * `released` or the death queue), runs that one phase and inspects the entity arrays. The phases
 * must also leave their request list empty, skipped requests included, or the next run would serve
 * them again. One further test covers the body handed to the movement pass for a dying unit.
 */
#include <gtest/gtest.h>

#include "../../combat/combat_field.hpp"
#include "core/fault.hpp"

namespace copies_test {

namespace {

using namespace combat_test;

// Adds rows to the field's own database and keeps their ids, so a test can ask for a unit by row
// and later find it on the board by its card. The death-spawn rows build on each other: a chain
// leaves swarms and a swarm leaves pups, hence the order in which they are pushed.
struct Copies : Field {
  std::uint16_t cloner = 0, plain = 0, dup = 0, pup = 0, swarm = 0, chain = 0, self = 0, morph = 0,
                spell = 0, spare = 0;

  Copies() {
    // The buff's id is its index in the database. Tests expect `BuffSlot::id` to be that index
    // plus one, so compare with `spare + 1`, not `spare`.
    BuffDef nc;
    nc.not_cloned = true;
    db->buffs.push_back(nc);
    spare = static_cast<std::uint16_t>(db->buffs.size() - 1);
    CardDef c = base_row("Cloner", CardKind::Spell, 3);
    card::SpellDef sd;
    // The freeze of 1000 ms is the hold a copy is born under, and the 36 is the figure from which
    // the drift test derives its distance.
    sd.shape = card::SpellShape::Clone{{}, BuffApply{freeze, 1000}, card::CloneRules{36, false}};
    c.spell = sd;
    cloner = db->push(c).value();
    CardDef p = base_row("Plain", CardKind::Troop, 3);
    p.deploy_time_ms = 1000;
    plain = db->push(p).value();
    CardDef d = base_row("Twin", CardKind::Troop, 3);
    card::EvoDef ev;
    ev.duplication = card::DuplicationDef{2, 1, false};
    d.evo = ev;
    dup = db->push(d).value();
    pup = db->push(base_row("Pup", CardKind::Troop, 1)).value();
    CardDef sw = base_row("Swarm", CardKind::Troop, 3);
    sw.death_spawn = card::DeathSpawnDef{pup, 60, 18000, std::nullopt};
    swarm = db->push(sw).value();
    CardDef ch = base_row("Chain", CardKind::Troop, 3);
    ch.death_spawn = card::DeathSpawnDef{swarm, 30, 36000, std::nullopt};
    chain = db->push(ch).value();
    CardDef se = base_row("Self", CardKind::Troop, 3);
    self = db->push(se).value();
    // The row names itself as its death spawn, so it has to be pushed first: its id isn't known
    // until then.
    db->rows[self].death_spawn = card::DeathSpawnDef{self, 2, 9000, std::nullopt};
    CardDef m = base_row("Morph", CardKind::Building, 3);
    m.lifetime_ms = 10000;
    morph = db->push(m).value();
    spell = catalogue().fireball;
  }

  // Counts everything on the board, not just the units a test has put down, so tests compare it
  // with a count taken before the phase.
  std::size_t live() const {
    std::size_t n = 0;
    for (std::uint32_t i : s.ents.live_indices()) n += i < s.ents.len() ? 1 : 0;
    return n;
  }
  // Fills in a plain Blue release at level 1. Deploy time, owner, stagger, facing and the flags
  // keep their defaults, and each test sets those it is about.
  PendingSpawn release(std::uint16_t card) const {
    PendingSpawn e;
    e.team = Team::Blue;
    e.card = card;
    e.level = 1;
    e.pos = Field::at();
    return e;
  }
};

TEST(MakeCopy, ACopyHasTheCloneHitpointsAndLosesItsShield) {
  Copies f;
  const std::uint32_t u = f.put(Team::Blue, Field::at(), f.melee, 900);
  // A shield is given by hand so that its loss shows; the hitpoints of 900 likewise differ from
  // those a copy gets.
  f.s.ents.shield[u] = 300;
  f.s.make_copy(u);
  const auto [hp, shield] = f.s.calib().clone_hitpoints;
  EXPECT_EQ(f.s.ents.hp[u], hp);
  EXPECT_EQ(f.s.ents.max_hp[u], hp);
  EXPECT_EQ(f.s.ents.shield[u], 0) << "no catalogue flag keeps it";
  EXPECT_TRUE(f.s.ents.cloned[u]);
  (void)shield;
}

// Runs one clone request under both deploy laws. The unit has 700 ms left of a 1000 ms deploy
// time, so an expected 700 can only be the unit's remaining time and not the row's full one.
TEST(Clones, ACopyIsBornHeldBesideTheUnitWithItsBuffsAndTheyDriftApart) {
  struct Case {
    CloneCopyDeploy law;
    std::int32_t deploy;
  } cases[] = {{CloneCopyDeploy::Deployed, 0}, {CloneCopyDeploy::ClientOriginalRemaining, 700}};
  for (const Case& k : cases) {
    Copies f;
    f.s.config.calib.clone_copy_deploy = k.law;
    const std::int32_t t = f.s.calib().tick_ms;
    const std::uint32_t u = f.put(Team::Blue, Field::at(), f.plain, 800);
    f.s.ents.deploy_ms[u] = 700;
    f.s.ents.facing[u] = {0, 256};
    f.give(u, f.rage, 4000);
    // Two buffs of equal length go on the unit, one of them marked not cloned, so a difference on
    // the copy can come from that mark alone.
    f.give(u, f.spare, 4000);
    const std::size_t before = f.live();
    f.s.scratch.clone_requests = {{f.s.ents.id_of(u), 1, f.cloner}};
    f.s.materialise_clones();
    EXPECT_TRUE(f.s.scratch.clone_requests.empty());
    ASSERT_EQ(f.live(), before + 1);
    // The copy is found by its `cloned` flag, as unit and copy share card and position. This also
    // shows that the flag isn't set on the original, which the assertion below would catch.
    std::uint32_t k2 = 0;
    for (std::uint32_t i : f.s.ents.live_indices())
      if (f.s.ents.cloned[i]) k2 = i;
    ASSERT_NE(k2, u);
    const Entities& e = f.s.ents;
    EXPECT_EQ(e.card[k2], f.plain);
    EXPECT_EQ(e.pos[k2], e.pos[u]);
    EXPECT_EQ(e.facing[k2], e.facing[u]);
    EXPECT_EQ(e.hp[k2], 1);
    EXPECT_EQ(e.deploy_ms[k2], k.deploy);
    // A lower bound, since the hold must cover at least the 1000 ms of the freeze in the clone
    // spell.
    EXPECT_GE(e.stun_ms[k2], 1000);
    EXPECT_EQ(e.hp[u], 800) << "the cloned unit itself is untouched";
    EXPECT_FALSE(e.cloned[u]);
    bool rage = false, spare = false, hold = false;
    for (const BuffSlot& b : e.buffs_of(k2)) {
      rage = rage || (b.id == f.rage + 1 && b.ms == 4000);
      spare = spare || b.id == f.spare + 1;
      hold = hold || b.id == f.freeze + 1;
    }
    EXPECT_TRUE(rage && hold);
    EXPECT_FALSE(spare) << "a buff marked not cloned stays behind";
    // Half of the 36 per tick, over the ticks in 1000 ms, scaled by 18 to board units. With a tick
    // of 50 ms that is 20 x 18 x 18 = 6480. Unit and copy get it with opposite signs, so they part
    // by twice as much.
    const std::int32_t d = (1000 / t) * (36 / 2) * 18;
    EXPECT_EQ(e.knock_rem[u], Vec2(0, d)) << "the Blue original drifts toward Red";
    EXPECT_EQ(e.knock_rem[k2], Vec2(0, -d));
    EXPECT_EQ(e.knock_ms[u], 1000);
    EXPECT_EQ(e.knock_ms[k2], 1000);
  }
}

// One request names a unit that is gone, the other a live unit but a card whose spell is no clone.
// The second unit is put down before the first is despawned, so it can't take over the freed slot
// and blur the two cases.
TEST(Clones, StaleOrNonCloneRequestsAreSkipped) {
  Copies f;
  const std::uint32_t u = f.put(Team::Blue, Field::at(), f.plain);
  const EntityId old = f.s.ents.id_of(u);
  const std::uint32_t v = f.put(Team::Blue, Field::at(0, 20000), f.plain);
  f.s.ents.despawn(old);
  const std::size_t before = f.live();
  f.s.scratch.clone_requests = {{old, 1, f.cloner}, {f.s.ents.id_of(v), 1, f.spell}};
  f.s.materialise_clones();
  EXPECT_EQ(f.live(), before);
  EXPECT_TRUE(f.s.scratch.clone_requests.empty());
}

// An absent deploy time falls back to the row's 1000 ms, while a given one wins, even 0. Zero must
// therefore not be read as absent.
TEST(Released, TheReleaseDecidesTheDeployTimeAndOwnership) {
  struct Case {
    std::optional<std::int32_t> deploy;
    std::int32_t want;
  } cases[] = {{0, 0}, {std::nullopt, 1000}, {300, 300}};
  for (const Case& k : cases) {
    Copies f;
    const std::uint32_t owner = f.put(Team::Blue, Field::at(0, 30000), f.melee);
    PendingSpawn e = f.release(f.plain);
    e.deploy_ms = k.deploy;
    e.owner = f.s.ents.id_of(owner);
    e.stagger_ms = 150;
    e.facing = Vec2{256, 0};
    e.cloned = true;
    f.s.released = {e};
    f.s.materialise_released();
    EXPECT_TRUE(f.s.released.empty());
    std::optional<std::uint32_t> made;
    for (std::uint32_t i : f.s.ents.live_indices())
      if (f.s.ents.card[i] == f.plain) made = i;
    ASSERT_TRUE(made);
    const Entities& en = f.s.ents;
    EXPECT_EQ(en.deploy_ms[*made], k.want);
    EXPECT_EQ(en.spawned_by[*made], f.s.ents.id_of(owner));
    EXPECT_EQ(en.stagger_ms[*made], 150);
    EXPECT_EQ(en.facing[*made], Vec2(256, 0));
    EXPECT_TRUE(en.cloned[*made]);
    // The release carries the cloned flag, so the unit is born with a copy's hitpoints and not its
    // row's.
    EXPECT_EQ(en.hp[*made], 1);
  }
}

TEST(Released, AMorphBornUnitTakesOneLifetimeDrainStepAtBirth) {
  Copies f;
  PendingSpawn e = f.release(f.morph);
  e.morph_birth = true;
  f.s.released = {e};
  f.s.materialise_released();
  std::optional<std::uint32_t> made;
  for (std::uint32_t i : f.s.ents.live_indices())
    if (f.s.ents.card[i] == f.morph) made = i;
  ASSERT_TRUE(made);
  const std::int64_t max = f.s.ents.max_hp[*made];
  // The drain of one tick in hundredths of a hitpoint: the maximum spread over the lifetime of
  // 10000 ms, at 20 ticks a second. A maximum of 905 gives 905 x 100000 / 10000 / 20 = 452, so 4
  // hitpoints go at once and 52 stay in the accumulator. Each division truncates, so keep their
  // order.
  const std::int64_t q = max * 100000 / 10000 / 20;
  EXPECT_EQ(f.s.ents.hp[*made], max - q / 100);
  EXPECT_EQ(f.s.lifetime_acc[*made], q % 100);
}

// The text is compared as well as the type, so another fault raised on the way can't pass for this
// one.
TEST(Released, ASpellInTheReleasedListIsAFault) {
  Copies f;
  f.s.released = {f.release(f.spell)};
  try {
    f.s.materialise_released();
    ADD_FAILURE() << "no fault";
  } catch (const Fault& x) {
    EXPECT_EQ(x.text(),
              "internal error: entered unreachable code: a release is a unit, never a spell");
  }
}

TEST(Released, ManyAndChainedDeathSpawnsNeverLoseAUnit) {
  Copies f;
  const std::uint32_t c = f.put(Team::Blue, Field::at(), f.chain);
  std::size_t before = f.live();
  // A death needs both steps: hitpoints at 0 and the id in the queue that the reap works through.
  f.s.ents.hp[c] = 0;
  f.s.death_queue = {f.s.ents.id_of(c)};
  f.s.phase_reap();
  EXPECT_EQ(f.live(), before - 1 + 30);
  // Every swarm dies at once: 30 x 60 pups in one reap.
  before = f.live();
  for (std::uint32_t i : f.s.ents.live_indices())
    if (f.s.ents.card[i] == f.swarm) {
      f.s.ents.hp[i] = 0;
      f.s.death_queue.push_back(f.s.ents.id_of(i));
    }
  f.s.phase_reap();
  // The 30 swarms leave and 1800 pups come, with none dropped for want of room.
  EXPECT_EQ(f.live(), before - 30 + 30 * 60);
  EXPECT_TRUE(f.s.released.empty());
}

// The newborns of a reap have hitpoints and aren't in the queue, so they wait for the next round.
// The count goes 1, 2, 4 and so on to 64 after six rounds; a reap that also took its own newborns
// would not end.
TEST(Released, ASelfSpawningRowDoublesOncePerDeathAndNeverLoopsWithinAReap) {
  Copies f;
  f.put(Team::Red, Field::at(), f.self);
  for (std::size_t gen = 1; gen <= 6; ++gen) {
    for (std::uint32_t i : f.s.ents.live_indices())
      if (f.s.ents.card[i] == f.self) {
        f.s.ents.hp[i] = 0;
        f.s.death_queue.push_back(f.s.ents.id_of(i));
      }
    f.s.phase_reap();
    std::size_t n = 0;
    for (std::uint32_t i : f.s.ents.live_indices()) n += f.s.ents.card[i] == f.self ? 1 : 0;
    EXPECT_EQ(n, std::size_t{1} << gen);
  }
}

TEST(DyingBody, TheBodyCarriesTheUnitWhereItStands) {
  Copies f;
  const std::uint32_t u = f.put(Team::Red, Field::at(), f.melee);
  f.s.ents.radius[u] = 9000;  // 500 native: 500 x (250000 / 250) / 62500 = 8
  f.s.ents.facing[u] = {0, -256};
  f.s.ents.avoid_offset[u] = 7;
  move16402::Body b = f.s.dying_body(u);
  // The body is in native units, 18 board units each, which is also how a radius of 9000 becomes
  // 500.
  EXPECT_EQ(b.pos, Vec2(Field::at().x / 18, Field::at().y / 18));
  EXPECT_EQ(b.start, b.pos);
  EXPECT_EQ(b.radius, 500);
  EXPECT_EQ(b.mass, 8);
  EXPECT_EQ(b.heading, Vec2(0, -256));
  EXPECT_EQ(b.offset, 7);
  EXPECT_EQ(b.team, 1);
  EXPECT_TRUE(b.troop && b.alive && b.collidable && b.heading_counts);
  // A mass set on the unit takes the place of the one worked out from the radius, and is then
  // clamped.
  f.s.ents.mass[u] = 99;
  f.s.ents.hooked_by[u] = f.s.ents.id_of(u);
  // A unit winding up an attack still has a facing, but its heading no longer counts.
  f.s.ents.attack_phase[u] = AttackPhase::Windup;
  b = f.s.dying_body(u);
  EXPECT_EQ(b.mass, 20) << "the mass is kept within 1 to 20";
  EXPECT_FALSE(b.collidable) << "a hooked unit is out of the pass";
  EXPECT_FALSE(b.heading_counts);
}

TEST(EvoCopies, CopiesOfAGroupStopAtItsMaximumCountingOnlyLiveCopies) {
  Copies f;
  // Without a first step the copy stays where it was made.
  f.s.config.calib.spawned_first_step = SpawnedFirstStep::None;
  const std::uint32_t first = f.put(Team::Blue, Field::at(), f.dup);
  const std::uint32_t gone = f.put(Team::Blue, Field::at(0, 9000), f.dup);
  // Both units are on record in group 4, whose maximum is 2. Were the despawned one still counted,
  // the group would be full and no copy would be made at all.
  f.s.evo.members = {{f.s.ents.id_of(first), 4}, {f.s.ents.id_of(gone), 4}};
  // Group 9 has a hit counter but no members, so its entry has to go while that of group 4 stays.
  f.s.evo.hits = {{4, 1}, {9, 3}};
  f.s.ents.despawn(f.s.ents.id_of(gone));
  const EntityId dead_source = f.s.ents.id_of(gone);
  const EvoCopyRequest q{dead_source, Field::at(0, 40000), 4, 1, f.dup, Team::Blue, false};
  f.s.scratch.evo_copies = {q, q, q};
  f.s.evo_copies();
  EXPECT_TRUE(f.s.scratch.evo_copies.empty());
  ASSERT_EQ(f.s.evo.members.size(), 2u) << "one live member, one copy, then the group is full";
  // Survivors keep their place and the new copy is appended, so it sits at index 1.
  const std::uint32_t copy = f.s.evo.members[1].first.index;
  EXPECT_EQ(f.s.ents.pos[copy], Field::at(0, 40000)) << "a dead source's copy stands at the point";
  EXPECT_EQ(f.s.ents.deploy_ms[copy], 0);
  EXPECT_EQ(f.s.evo.hits, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{4, 1}}))
      << "a group without members loses its counter";
}

TEST(EvoCopies, AnEmptyBoardWithNoRequestsIsLeftAsItIs) {
  Copies f;
  ASSERT_TRUE(f.s.evo.is_empty());
  f.s.evo_copies();
  EXPECT_TRUE(f.s.evo.is_empty());
  // Shows that `is_empty` looks at the group number too, so the check above would also notice a
  // number handed out for nothing.
  f.s.evo.next_group = 3;
  EXPECT_FALSE(f.s.evo.is_empty()) << "a group number given out counts";
}

// The soldier is despawned before the phase runs, so its army record is stale by then. The
// spectral may take the freed slot, which is why the record is told apart by its role and not by
// its index.
TEST(Spectrals, ASpectralRisesWhereTheSoldierFellAndJoinsItsArmy) {
  Copies f;
  const std::uint32_t gone = f.put(Team::Red, Field::at(), f.melee);
  const EntityId old = f.s.ents.id_of(gone);
  f.s.evo.armies = {{old, 2, ArmyRole::Soldier}};
  f.s.ents.despawn(old);
  f.s.scratch.spectrals = {{1, Field::at(0, 9000), 2, 9000, f.pup, Team::Red, false}};
  f.s.make_spectrals();
  EXPECT_TRUE(f.s.scratch.spectrals.empty());
  ASSERT_EQ(f.s.evo.armies.size(), 1u) << "the fallen soldier's record is pruned";
  const ArmyMember& m = f.s.evo.armies[0];
  EXPECT_EQ(m.group, 2u);
  EXPECT_EQ(m.role, ArmyRole::Spectral);
  EXPECT_EQ(f.s.ents.card[m.id.index], f.pup);
  EXPECT_EQ(f.s.ents.pos[m.id.index], Field::at(0, 9000));
  EXPECT_EQ(f.s.ents.team[m.id.index], Team::Red);
}

}  // namespace

}  // namespace copies_test
