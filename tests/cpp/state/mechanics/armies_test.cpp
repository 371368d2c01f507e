/*
 * Plays armies of Soldiers, a General and Spectrals through the Reap and Spawn phases. The list of
 * army records ties each unit's id to an army number and a role, and the Reap phase reads it to
 * decide whether a fallen soldier rises as a Spectral and which Spectrals fall with their general.
 * Most tests write the records by hand through member, then queue deaths with reap; the numbering
 * test lets phase_spawn write them.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "mechanics_field.hpp"

namespace armies_test {

namespace {

using namespace mechanics_test;

// Soldier, General and Spectral rows sharing one army block; the Spectral rises with a marker
// buff for 4 s.
struct Army : Mech {
  // Card rows of the three roles, set by the constructor.
  std::uint16_t soldier = 0, general = 0, spectral = 0;
  Army() {
    card::ArmyDef a;
    a.spectral_buff = BuffApply{mark, 4000};
    const auto army_row = [&](const char* name) {
      return row_with(
          [&](CardDef& r) {
            r.evo = card::EvoDef{};
            r.evo->army = a;
          },
          name);
    };
    soldier = army_row("Soldier");
    general = army_row("General");
    spectral = army_row("Spectral");
    // The rows refer to one another, so the links can only be written once all three exist. Each
    // row gets the same pair, whichever role falls.
    for (const std::uint16_t r : {soldier, general, spectral}) {
      db->row_mut(r).evo->army->general.unit = general;
      db->row_mut(r).evo->army->spectral.unit = spectral;
    }
  }
  // Puts the unit down and adds its record directly, without the Spawn phase, so the caller picks
  // the army number. The order of calls is the order of the records.
  std::uint32_t member(Team t, Vec2 p, std::uint32_t group, ArmyRole role) {
    const std::uint16_t r = role == ArmyRole::General    ? general
                            : role == ArmyRole::Spectral ? spectral
                                                         : soldier;
    const std::uint32_t i = put(t, p, r);
    s.evo.armies.push_back(ArmyMember{id(i), group, role});
    return i;
  }
  // Queues the deaths in the order given and runs a single Reap phase, so units named together
  // fall in one batch.
  void reap(std::initializer_list<std::uint32_t> dying) {
    for (const std::uint32_t i : dying) s.death_queue.push_back(id(i));
    s.phase_reap();
  }
  // Finds units by card and not by record, so a unit that rose without a record would still show
  // up.
  std::vector<std::uint32_t> live(std::uint16_t card) const {
    std::vector<std::uint32_t> out;
    for (const std::uint32_t i : s.ents.live_indices())
      if (s.ents.card[i] == card) out.push_back(i);
    return out;
  }
  std::vector<ArmyMember> records(ArmyRole role) const {
    std::vector<ArmyMember> out;
    for (const ArmyMember& m : s.evo.armies)
      if (m.role == role) out.push_back(m);
    return out;
  }
};

TEST(Army, ASoldierFallingWhileItsGeneralLivesRisesWhereItFell) {
  Army f;
  f.member(Team::Blue, Field::at(0, 0), 1, ArmyRole::General);
  const std::uint32_t s = f.member(Team::Blue, Field::at(20000, 9000), 1, ArmyRole::Soldier);
  f.s.ents.level[s] = 4;
  // Copied before the Reap phase, because the dead soldier's slot may be taken by the Spectral
  // that rises.
  const Vec2 fell = f.s.ents.pos[s];
  f.reap({s});
  const auto up = f.live(f.spectral);
  ASSERT_EQ(up.size(), 1u);
  const std::uint32_t k = up[0];
  EXPECT_EQ(f.s.ents.pos[k], fell);
  EXPECT_EQ(f.s.ents.level[k], 4);
  EXPECT_EQ(f.s.ents.team[k], Team::Blue);
  // The slot holds the buff's index plus one, hence mark + 1.
  EXPECT_TRUE(std::any_of(f.s.ents.buffs_of(k).begin(), f.s.ents.buffs_of(k).end(),
                          [&](const BuffSlot& b) { return b.id == f.mark + 1 && b.ms == 4000; }));
  EXPECT_TRUE(f.records(ArmyRole::Soldier).empty());
  EXPECT_EQ(f.records(ArmyRole::Spectral),
            (std::vector<ArmyMember>{{f.id(k), 1, ArmyRole::Spectral}}));
}

TEST(Army, NoRisingWithoutALiveGeneralOfTheSameArmy) {
  // In each case something different is missing: the general falls in the same batch, belongs to
  // army 2, is gone while its record stays, or lives without a record. The soldier's own record
  // goes in all four, though nothing rises.
  enum class Case { GeneralInTheSameBatch, GeneralOfAnotherArmy, GeneralGoneBefore, NoGeneral };
  for (const Case c : {Case::GeneralInTheSameBatch, Case::GeneralOfAnotherArmy,
                       Case::GeneralGoneBefore, Case::NoGeneral}) {
    Army f;
    const std::uint32_t g = f.member(Team::Blue, Field::at(0, 0),
                                     c == Case::GeneralOfAnotherArmy ? 2 : 1, ArmyRole::General);
    const std::uint32_t s = f.member(Team::Blue, Field::at(20000, 0), 1, ArmyRole::Soldier);
    if (c == Case::GeneralGoneBefore) f.kill(g);
    // The general was added first, so its record is at the front. The unit itself stays on the
    // field.
    if (c == Case::NoGeneral) f.s.evo.armies.erase(f.s.evo.armies.begin());
    if (c == Case::GeneralInTheSameBatch)
      f.reap({g, s});
    else
      f.reap({s});
    EXPECT_TRUE(f.live(f.spectral).empty()) << static_cast<int>(c);
    EXPECT_TRUE(f.records(ArmyRole::Soldier).empty()) << static_cast<int>(c);
    EXPECT_TRUE(f.records(ArmyRole::Spectral).empty()) << static_cast<int>(c);
  }
}

TEST(Army, AFallenGeneralTakesItsSpectralsButNotItsSoldiers) {
  Army f;
  const std::uint32_t g = f.member(Team::Blue, Field::at(0, 0), 1, ArmyRole::General);
  const std::uint32_t soldier = f.member(Team::Blue, Field::at(20000, 0), 1, ArmyRole::Soldier);
  const std::uint32_t a = f.member(Team::Blue, Field::at(-20000, 0), 1, ArmyRole::Spectral);
  const std::uint32_t b = f.member(Team::Blue, Field::at(-40000, 0), 1, ArmyRole::Spectral);
  // A second army with its own general, to show that only the fallen general's number is searched.
  f.member(Team::Blue, Field::at(0, 40000), 2, ArmyRole::General);
  const std::uint32_t other = f.member(Team::Blue, Field::at(20000, 40000), 2, ArmyRole::Spectral);
  // Ids, not slots: is_alive on an id cannot be satisfied by a new unit that took over the slot.
  const EntityId kept[] = {f.id(soldier), f.id(other)};
  f.reap({g});
  for (const std::uint32_t i : {g, a, b}) EXPECT_FALSE(f.s.ents.alive[i]) << i;
  for (const EntityId id : kept) EXPECT_TRUE(f.s.ents.is_alive(id));
  // They die with their general and leave nothing: no Spectral rises from a Spectral here.
  EXPECT_EQ(f.live(f.spectral), std::vector<std::uint32_t>{other});
  EXPECT_EQ(f.records(ArmyRole::Soldier),
            (std::vector<ArmyMember>{{kept[0], 1, ArmyRole::Soldier}}));
  EXPECT_EQ(f.records(ArmyRole::Spectral),
            (std::vector<ArmyMember>{{kept[1], 2, ArmyRole::Spectral}}));
}

// However many times the list repeats its records, and past the few a pass scans, a fallen
// general takes each Spectral once; a Spectral listed as a general too takes the Spectrals of
// its own army listed after it.
TEST(Army, AListRepeatingItsRecordsPlaysAsOnce) {
  // One copy is 8 records and three copies are 24, so that both short and long lists are covered.
  for (const int copies : {1, 3}) {
    Army f;
    const std::uint32_t g = f.member(Team::Blue, Field::at(0, 0), 1, ArmyRole::General);
    const std::uint32_t soldier = f.member(Team::Blue, Field::at(20000, 0), 1, ArmyRole::Soldier);
    const std::uint32_t a = f.member(Team::Blue, Field::at(-20000, 0), 1, ArmyRole::Spectral);
    const std::uint32_t h = f.member(Team::Blue, Field::at(0, 40000), 2, ArmyRole::General);
    const std::uint32_t other =
        f.member(Team::Blue, Field::at(20000, 40000), 2, ArmyRole::Spectral);
    const std::uint32_t both = f.member(Team::Blue, Field::at(-40000, 0), 1, ArmyRole::Spectral);
    // This unit is a Spectral of army 1 and also the general of army 3. The fall of the first
    // general takes it, and its own fall then takes the Spectral of army 3, which is listed after
    // it.
    f.s.evo.armies.push_back(ArmyMember{f.id(both), 3, ArmyRole::General});
    const std::uint32_t z = f.member(Team::Blue, Field::at(-40000, 40000), 3, ArmyRole::Spectral);
    const std::vector<ArmyMember> block = f.s.evo.armies;
    for (int k = 1; k < copies; ++k)
      f.s.evo.armies.insert(f.s.evo.armies.end(), block.begin(), block.end());
    const EntityId kept[] = {f.id(soldier), f.id(h), f.id(other)};
    f.reap({g});
    for (const std::uint32_t i : {g, a, both, z}) EXPECT_FALSE(f.s.ents.alive[i]) << copies << i;
    for (const EntityId id : kept) EXPECT_TRUE(f.s.ents.is_alive(id)) << copies;
    EXPECT_EQ(f.live(f.spectral), std::vector<std::uint32_t>{other}) << copies;
    // The expected list is the old one in its order with the fallen left out. Repeats of the
    // living stay: soldier, second general and its Spectral make 3 records a copy, 9 for three
    // copies.
    std::vector<ArmyMember> want;
    for (int k = 0; k < copies; ++k)
      for (const ArmyMember& m : block)
        if (std::find(std::begin(kept), std::end(kept), m.id) != std::end(kept)) want.push_back(m);
    EXPECT_EQ(f.s.evo.armies, want) << copies;
  }
}

// Two armies of one side put down by one Spawn phase share a number and so two generals: a
// fallen soldier still rises once.
TEST(Army, ASoldierRisesOnceUnderTwoGenerals) {
  Army f;
  f.member(Team::Blue, Field::at(0, 0), 1, ArmyRole::General);
  f.member(Team::Blue, Field::at(0, 40000), 1, ArmyRole::General);
  const std::uint32_t s = f.member(Team::Blue, Field::at(20000, 0), 1, ArmyRole::Soldier);
  // Both generals match the soldier's number, so the search must stop at one of them; a rise for
  // each match would give two Spectrals.
  f.reap({s});
  EXPECT_EQ(f.live(f.spectral).size(), 1u);
  EXPECT_EQ(f.records(ArmyRole::Spectral).size(), 1u);
}

TEST(Army, OneSpawnPhaseGivesEachSideOneNumberInCreationOrder) {
  Army f;
  // next_group holds the last number given, so the first army made here gets 7.
  f.s.evo.next_group = 6;
  const auto queue = [&](Team t, std::uint16_t card, std::int32_t dx) {
    PendingSpawn p;
    p.team = t;
    p.card = card;
    p.level = 1;
    p.pos = Field::at(dx, t == Team::Blue ? 0 : 60000);
    f.s.spawn_queue.push_back(p);
  };
  // The sides are interleaved on purpose. Red comes first and takes 7, Blue takes 8, and each
  // later unit reuses its side's number, whatever its role.
  queue(Team::Red, f.soldier, 0);
  queue(Team::Blue, f.general, 0);
  queue(Team::Red, f.general, 20000);
  queue(Team::Blue, f.soldier, 20000);
  queue(Team::Blue, f.soldier, 40000);
  f.s.phase_spawn();
  std::vector<std::pair<std::uint32_t, ArmyRole>> got;
  for (const ArmyMember& m : f.s.evo.armies) got.emplace_back(m.group, m.role);
  const std::vector<std::pair<std::uint32_t, ArmyRole>> want = {{7, ArmyRole::Soldier},
                                                                {8, ArmyRole::General},
                                                                {7, ArmyRole::General},
                                                                {8, ArmyRole::Soldier},
                                                                {8, ArmyRole::Soldier}};
  EXPECT_EQ(got, want);
  EXPECT_EQ(f.s.evo.next_group, 8u);
  // The number is shared only within one phase: a Blue soldier in the next phase starts army 9
  // instead of joining 8.
  queue(Team::Blue, f.soldier, 60000);
  f.s.phase_spawn();
  EXPECT_EQ(f.s.evo.armies.back().group, 9u);
}

// A soldier gone without dying leaves its record; a new unit in its slot is not that soldier, and
// the record goes at the end of the next Reap phase that raises a Spectral.
TEST(Army, ARecordOfAReusedSlotIsNeverItsNewUnit) {
  Army f;
  const std::uint32_t g = f.member(Team::Blue, Field::at(0, 0), 1, ArmyRole::General);
  const std::uint32_t s = f.member(Team::Blue, Field::at(20000, 0), 1, ArmyRole::Soldier);
  f.kill(s);
  const std::uint32_t again = f.put(Team::Blue, Field::at(20000, 0), f.soldier);
  // The test only means something if the new unit really took over the old slot.
  ASSERT_EQ(again, s);
  // The new unit has the same slot and card but another id, so the old record does not match and
  // nothing rises. Both records, the general's and the stale one, are still there.
  f.reap({again});
  EXPECT_TRUE(f.live(f.spectral).empty());
  ASSERT_EQ(f.s.evo.armies.size(), 2u);
  const std::uint32_t t = f.member(Team::Blue, Field::at(40000, 0), 1, ArmyRole::Soldier);
  f.reap({t});
  const auto up = f.live(f.spectral);
  ASSERT_EQ(up.size(), 1u);
  // Raising a Spectral also clears out records whose units are gone: of the general, the stale
  // soldier and the soldier that just fell, only the general's is left, followed by the new
  // Spectral's.
  EXPECT_EQ(f.s.evo.armies, (std::vector<ArmyMember>{{f.id(g), 1, ArmyRole::General},
                                                     {f.id(up[0]), 1, ArmyRole::Spectral}}));
}

}  // namespace

}  // namespace armies_test
