/*
 * Checks how one phase_resolve call settles a tick: buffered hits and heals become hitpoints, and
 * the units that end at 0 or below are queued for the reap. The tests fill the buffers by hand,
 * run the phase and compare units, buffers and death queue. The same call also starts the king's
 * wake timer, grants first-hit buffs, takes riders down with their mounts, releases buffs whose
 * area is gone and puts off idle buffs. Input buffers must be empty afterwards, or their contents
 * would count again in the next tick.
 */
#include <gtest/gtest.h>

#include "../../combat/combat_field.hpp"
#include "combat/damage.hpp"
#include "state/mechanics/live_units.hpp"

namespace resolve_phase_test {

namespace {

using namespace combat_test;

// Builds the id from whoever holds the slot at the moment of the call, so the unit has to be put
// first and the hit rebuilt if the slot changes hands.
Hit hit(const Field& f, std::uint32_t slot, std::int32_t amount, bool own = false) {
  return Hit{f.s.ents.id_of(slot), amount, false, own};
}

// An evolved melee row with a first-hit buff and a shield blast.
std::uint16_t evolved(Field& f) {
  // Works on a copy of the melee row and pushes it as a new one, so plain melee units in the same
  // field keep having no evolution.
  CardDef d = f.db->row(f.melee);
  d.name = "Evolved Swordsman";
  card::EvoDef e;
  e.first_hit = BuffApply{f.rage, 2000};
  e.shield_blast = card::SpellDef{};
  d.evo = e;
  return f.db->push(d).value();
}

TEST(ResolvePhase, OneResolveLandsTheTicksHitsSummedPerUnit) {
  Field f;
  const std::uint32_t many = f.put(Team::Red, Field::at(), f.melee);
  const std::uint32_t shielded = f.put(Team::Red, Field::at(20000), f.melee);
  f.s.ents.shield[shielded] = 100;
  const std::uint32_t reduced = f.put(Team::Red, Field::at(40000), f.melee);
  f.give(reduced, f.reduce100);
  const std::uint32_t healed = f.put(Team::Red, Field::at(60000), f.melee);
  const std::uint32_t tower =
      f.put(Team::Red, Field::at(0, 30000), f.melee, 3000, EntityKind::PrincessTower);
  const std::uint32_t killed = f.put(Team::Red, Field::at(0, 50000), f.melee, 100);
  const std::uint32_t at_zero = f.put(Team::Red, Field::at(20000, 50000), f.melee, 0);
  const std::uint32_t untouched = f.put(Team::Blue, Field::at(40000, 50000), f.melee);
  // 23 percent of 688 is 158.24, and the table below expects 159. The share is worked out before
  // the hit is buffered, so Resolve takes it off the tower unchanged.
  const std::int32_t share = combat::crown_share(688, 23, f.s.calib().crown_rounding);
  // Hits on one unit are spread through the list, so the summing cannot depend on their being
  // neighbours. The last one carries a generation that the slot does not have and must be dropped;
  // otherwise the first unit would lose 500 more.
  f.s.dmg.hits = {hit(f, many, 100),    hit(f, shielded, 60), hit(f, reduced, 202),
                  hit(f, many, 250),    hit(f, tower, share), hit(f, healed, 109),
                  hit(f, shielded, 60), hit(f, reduced, 202), hit(f, killed, 60),
                  hit(f, killed, 60),   hit(f, many, 0),      {EntityId{many, 99}, 500}};
  f.s.scratch.buff_heals = {{f.s.ents.id_of(healed), 27, 100}};
  f.s.death_queue = {f.s.ents.id_of(untouched)};  // last tick's: discarded
  f.s.phase_resolve();

  struct Row {
    const char* name;
    std::uint32_t slot;
    std::int32_t hp, shield;
  };
  // The sums behind the rows: 100 + 250 + 0 leaves 650 of 1000. A shield of 100 absorbs all of
  // 120, and the 20 left over are lost. Each hit of 202 is reduced to the minimum of 1, giving
  // 998, where reducing the sum of 404 would give 999. Hitpoints below 0 are kept, as in 100 - 120
  // = -20.
  const Row rows[] = {
      {"three hits on one unit land as one", many, 650, 0},
      {"120 on a 100 shield: the shield breaks, the hitpoints stay", shielded, 1000, 0},
      {"each hit reduced alone before summing", reduced, 998, 0},
      {"109 damage then a 27 heal", healed, 918, 0},
      {"the crown tower takes its share", tower, 3000 - 159, 0},
      {"killed by two hits", killed, -20, 0},
      {"already at 0", at_zero, 0, 0},
      {"not hit", untouched, 1000, 0},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(f.s.ents.hp[r.slot], r.hp) << r.name;
    EXPECT_EQ(f.s.ents.shield[r.slot], r.shield) << r.name;
  }
  EXPECT_TRUE(f.s.dmg.hits.empty());
  EXPECT_TRUE(f.s.scratch.buff_heals.empty());
  // A unit already at 0 is queued although no hit reached it, while the unit left over from the
  // last tick is not.
  EXPECT_EQ(f.s.death_queue,
            (std::vector<EntityId>{f.s.ents.id_of(killed), f.s.ents.id_of(at_zero)}));
}

TEST(ResolvePhase, HealsLandAfterTheHitsUnlessTheLawSaysBefore) {
  for (const auto law :
       {HealPulseLanding::AfterHits, HealPulseLanding::Client15535BeforeBufferedHits}) {
    Start st;
    st.calib.heal_pulse_landing = law;
    Field f(st);
    const std::uint32_t u = f.put(Team::Red, Field::at(), f.melee);
    f.s.dmg.hits = {hit(f, u, 109)};
    f.s.scratch.buff_heals = {{f.s.ents.id_of(u), 27, 100}};
    f.s.phase_resolve();
    // After the hits, the heal of 27 fills part of the gap: 1000 - 109 + 27 = 918. Before them,
    // the unit is still full, so the heal is lost and 891 remain.
    EXPECT_EQ(f.s.ents.hp[u], law == HealPulseLanding::AfterHits ? 1000 - 82 : 1000 - 109);
  }
}

TEST(ResolvePhase, KingWake) {
  struct Case {
    const char* name;
    DamageReductionLaw law;
    std::optional<std::int32_t> before;
    std::optional<std::int32_t> after;
  };
  // The king carries a full reduction in all three cases. With the floor, the hit of 202 still
  // lands as 1 and wakes him; without it nothing is left, and a hit of 0 must not start the timer.
  const Case cases[] = {
      {"a landed hit starts the timer", DamageReductionLaw::TruncatedFloorOne, std::nullopt, 0},
      {"a waking king keeps its timer", DamageReductionLaw::TruncatedFloorOne, 700, 700},
      {"a hit reduced to nothing wakes nobody", DamageReductionLaw::TruncatedNoFloor, std::nullopt,
       std::nullopt},
  };
  for (const Case& c : cases) {
    Start st;
    st.calib.damage_reduction = c.law;
    Field f(st);
    const std::uint32_t king = f.put(Team::Red, Field::at(), f.melee, 4000, EntityKind::KingTower);
    f.give(king, f.reduce100);
    f.s.king_wake_ms = {std::nullopt, c.before};
    f.s.dmg.hits = {hit(f, king, 202)};
    f.s.phase_resolve();
    EXPECT_EQ(f.s.king_wake_ms[team_index(Team::Red)], c.after) << c.name;
    EXPECT_FALSE(f.s.king_wake_ms[team_index(Team::Blue)]) << c.name;
  }
}

TEST(ResolvePhase, FirstHitBuffOncePerLife) {
  Field f;
  const std::uint16_t evo = evolved(f);
  const std::uint32_t u = f.put(Team::Red, Field::at(), evo);
  const EntityId id = f.s.ents.id_of(u);
  // An immediate landing earlier in the tick reported it too: it is merged, not doubled.
  f.s.scratch.first_hits = {id, id};
  f.s.dmg.hits = {hit(f, u, 100)};
  f.s.phase_resolve();
  // A slot stores the buff's index plus one, since 0 marks an empty slot.
  EXPECT_EQ(f.s.ents.buffs_of(u)[0].id, f.rage + 1);
  EXPECT_EQ(f.s.evo.first_hits, std::vector<EntityId>{id});
  EXPECT_TRUE(f.s.scratch.first_hits.empty());

  // The buff is cleared by hand, so that a second grant would show. What prevents it is the record
  // in evo.first_hits, not the buff still being there.
  f.s.ents.buffs_of(u)[0].clear();
  f.s.dmg.hits = {hit(f, u, 100)};
  f.s.phase_resolve();
  EXPECT_TRUE(f.s.ents.buffs_of(u)[0].empty());  // not again in the same life

  // The same slot gets a new generation, so the new unit counts as not yet hit and earns the buff
  // again. The record then holds only the new id; the dead one has been dropped from it.
  f.s.ents.despawn(id);
  const std::uint32_t again = f.put(Team::Red, Field::at(), evo);
  ASSERT_EQ(again, u);
  f.s.dmg.hits = {hit(f, again, 100)};
  f.s.phase_resolve();
  EXPECT_EQ(f.s.ents.buffs_of(again)[0].id, f.rage + 1);
  EXPECT_EQ(f.s.evo.first_hits, std::vector<EntityId>{f.s.ents.id_of(again)});
}

TEST(ResolvePhase, AKilledOrShieldedUnitGetsNoFirstHitButItsShieldBreakIsUsedUp) {
  Field f;
  const std::uint16_t evo = evolved(f);
  const std::uint32_t dies = f.put(Team::Red, Field::at(), evo, 50);
  const std::uint32_t shielded = f.put(Team::Red, Field::at(20000), evo);
  f.s.ents.shield[shielded] = 30;
  f.s.scratch.shield_breaks = {f.s.ents.id_of(shielded)};
  // The first unit ends at 50 - 80 = -30 and gets no buff. The second has a shield of only 30, yet
  // it absorbs all 500, and that unit does get the buff and is recorded.
  f.s.dmg.hits = {hit(f, dies, 80), hit(f, shielded, 500)};
  f.s.phase_resolve();
  EXPECT_TRUE(f.s.ents.buffs_of(dies)[0].empty());
  EXPECT_EQ(f.s.ents.buffs_of(shielded)[0].id, f.rage + 1);  // the shield took it all
  EXPECT_EQ(f.s.ents.hp[shielded], 1000);
  EXPECT_EQ(f.s.ents.shield[shielded], 0);
  // The break is reported twice, once by an earlier landing and once by this one, and both lists
  // have to be used up.
  EXPECT_TRUE(f.s.scratch.shield_breaks.empty());
  EXPECT_TRUE(f.s.scratch.landing.shield_breaks.empty());
  EXPECT_EQ(f.s.evo.first_hits, std::vector<EntityId>{f.s.ents.id_of(shielded)});
}

TEST(ResolvePhase, RidersDieWithTheirMounts) {
  Field f;
  const std::uint32_t mount = f.put(Team::Red, Field::at(), f.melee, 40);
  const std::uint32_t rider = f.put(Team::Red, Field::at(), f.melee);
  const std::uint32_t rider_of_rider = f.put(Team::Red, Field::at(), f.melee);
  const std::uint32_t safe_mount = f.put(Team::Red, Field::at(30000), f.melee);
  const std::uint32_t safe_rider = f.put(Team::Red, Field::at(30000), f.melee);
  // A chain of three: rider_of_rider sits on the rider, who sits on the mount. The other pair has
  // a healthy mount and must be left alone.
  f.s.ents.attached_to[rider] = f.s.ents.id_of(mount);
  f.s.ents.attached_to[rider_of_rider] = f.s.ents.id_of(rider);
  f.s.ents.attached_to[safe_rider] = f.s.ents.id_of(safe_mount);
  f.s.dmg.hits = {hit(f, mount, 100)};
  f.s.phase_resolve();
  // The rider is queued at full hitpoints, so the reap cannot rely on a queued unit being at 0.
  // Only direct riders follow: the one sitting on the rider is not queued in this call.
  EXPECT_EQ(f.s.death_queue, (std::vector<EntityId>{f.s.ents.id_of(mount), f.s.ents.id_of(rider)}));
  EXPECT_EQ(f.s.ents.hp[rider], 1000);
}

// A buff hung by an area remembers the area's centre in source. It stays only while a spell at
// that very point still has life left and hangs that same buff; each slot below breaks one of
// these conditions, or has no source at all.
TEST(ResolvePhase, AreaBuffsWhoseAreaIsGoneAreReleased) {
  Field f;
  card::SpellShape::PulsingAreaEffect pulse;
  pulse.hit.buff = BuffApply{f.mark, 1000};
  pulse.life_ms = 5000;
  CardDef d = base_row("Marking Cloud", CardKind::Spell, 3);
  d.spell = card::SpellDef{card::SpellShape(pulse), {}};
  const std::uint16_t cloud = f.db->push(d).value();
  const std::uint32_t u = f.put(Team::Red, Field::at(), f.melee);
  const Vec2 here = Field::at(), there = Field::at(9000);
  const auto slot = [&](std::uint16_t buff, std::optional<Vec2> source) {
    BuffSlot b;
    b.id = static_cast<std::uint16_t>(buff + 1);
    b.ms = 3000;
    b.source = source;
    return b;
  };
  // This is a view into the unit's own slots, so writing to it changes the battle directly.
  auto b = f.s.ents.buffs_of(u);
  b[0] = slot(f.mark, here);            // held by the live cloud
  b[1] = slot(f.mark, there);           // its cloud is gone
  b[2] = slot(f.rage, here);            // the cloud hangs no rage
  b[3] = slot(f.weaken, std::nullopt);  // hung by no area: never released
  Spell s;
  s.team = Team::Blue;
  s.card = cloud;
  s.motion = motion::Pulsing{here, 2000, 0};
  f.s.spells = {s};
  f.s.phase_resolve();
  b = f.s.ents.buffs_of(u);
  EXPECT_EQ(b[0].id, f.mark + 1);
  EXPECT_TRUE(b[1].empty());
  EXPECT_TRUE(b[2].empty());
  EXPECT_EQ(b[3].id, f.weaken + 1);

  // The cloud is still in the spell list but has no life left, which counts the same as being
  // gone.
  std::get<motion::Pulsing>(f.s.spells[0].motion).life_ms = 0;
  f.s.phase_resolve();
  EXPECT_TRUE(f.s.ents.buffs_of(u)[0].empty());

  // With no spell left on the board at all, an area's buff is released as well.
  f.s.spells.clear();
  f.s.ents.buffs_of(u)[1] = slot(f.mark, here);
  f.s.phase_resolve();
  EXPECT_TRUE(f.s.ents.buffs_of(u)[1].empty());
  EXPECT_EQ(f.s.ents.buffs_of(u)[3].id, f.weaken + 1);
}

// A slot hung by an area that is gone is released in whichever slot of a live unit it sits, even
// one whose buff is already empty, on a board of live units and on one where most rows are dead;
// a dead row's slot is left as it is.
TEST(ResolvePhase, AnOrphanedSlotOfAnyLiveUnitIsReleased) {
  // Of 20 units, one is dead in the first run and 16 in the second. The unit under test has index
  // 17, outside the range that is despawned, so it lives in both.
  for (const bool mostly_dead : {false, true}) {
    for (std::size_t k = 0; k < status::BUFF_SLOTS; ++k) {
      for (const bool named : {true, false}) {
        SCOPED_TRACE(::testing::Message() << (mostly_dead ? "mostly dead" : "all live") << ", slot "
                                          << k << (named ? "" : ", no buff named"));
        Field f;
        std::vector<std::uint32_t> units;
        for (std::int32_t n = 0; n < 20; ++n)
          units.push_back(f.put(Team::Red, Field::at(20000 * (n % 5), 20000 * (n / 5)), f.melee));
        const std::uint32_t u = units[17], dead = units[3];
        BuffSlot orphan;
        // An id of 0 means no buff, but the slot still carries time and a source. Looking only at
        // slots that name a buff would leave those behind.
        orphan.id = named ? static_cast<std::uint16_t>(f.mark + 1) : 0;
        orphan.ms = 3000;
        orphan.source = Field::at(9000);
        f.s.ents.buffs_of(u)[k] = orphan;
        f.s.ents.buffs_of(dead)[k] = orphan;
        f.s.ents.despawn(f.s.ents.id_of(dead));
        if (mostly_dead)
          for (std::size_t n = 0; n < 16; ++n)
            if (units[n] != dead) f.s.ents.despawn(f.s.ents.id_of(units[n]));
        // As the tick's reading at its start would leave them.
        state::read_live_units(f.s);
        f.s.phase_resolve();
        EXPECT_EQ(f.s.ents.buffs_of(u)[k], BuffSlot{});
        EXPECT_EQ(f.s.ents.buffs_of(dead)[k], orphan);
      }
    }
  }
}

TEST(ResolvePhase, AttackingPushesTheIdleBuffBack) {
  Field f;
  CardDef d = f.db->row(f.melee);
  d.name = "Idle Swordsman";
  d.idle_buff = card::IdleBuffDef{f.reduce65, 1000, 0};
  const std::uint16_t idle = f.db->push(d).value();
  const std::uint32_t cooling = f.put(Team::Red, Field::at(), idle);
  const std::uint32_t resting = f.put(Team::Red, Field::at(20000), idle);
  f.s.ents.attack_phase[cooling] = AttackPhase::Cooldown;
  f.s.tick = 40;
  // At least 1, so that the division below cannot be by zero.
  const std::uint32_t t = static_cast<std::uint32_t>(std::max(f.s.calib().tick_ms, 1));
  f.s.phase_resolve();
  // The delay is rounded up to whole ticks and counted from the next one. With ticks of 50 ms, for
  // example, 1000 ms are 20 ticks, so the buff would return at tick 61. A unit in cooldown counts
  // as attacking; the resting one keeps 0.
  EXPECT_EQ(f.s.ents.idle_back[cooling], 41 + (1000 + t - 1) / t);
  EXPECT_EQ(f.s.ents.idle_back[resting], 0u);
}

}  // namespace

}  // namespace resolve_phase_test
