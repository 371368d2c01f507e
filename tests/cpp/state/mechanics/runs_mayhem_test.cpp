// Heroes of every run kind in one battle while units die, slots are reused and heroes are
// stunned: nothing faults, and no run reaches the unit that took over a dead unit's slot.

#include <gtest/gtest.h>

#include "runs_support.hpp"

namespace runs_mayhem_test {

namespace {

using namespace runs_test;

TEST(RunsMayhem, DeathsStunsAndReusedSlotsNeverFault) {
  Board b = board();
  const HeroRows& r = heroes();
  const std::uint32_t dasher = b.put(Team::Blue, r.dasher, dry(-60000, 0));
  const std::uint32_t spinner = b.put(Team::Blue, r.spinner, dry(0, 0));
  const std::uint32_t warper = b.put(Team::Blue, r.warper, dry(60000, 0));
  const std::uint32_t doctor = b.put(Team::Blue, r.doctor, dry(-30000, -30000));
  const std::uint32_t monster = b.put(Team::Blue, r.monster, dry(30000, -30000));
  const std::uint32_t taunter = b.put(Team::Blue, r.taunter, dry(0, -20000));
  std::vector<std::uint32_t> enemies;
  for (std::int32_t k = 0; k < 6; ++k)
    enemies.push_back(b.put(Team::Red, r.grunt, dry(-75000 + 30000 * k, 45000)));
  auto& s = b.s;
  s.chains.push_back(ChainRun{s.ents.id_of(dasher), ChainPhase::Seek, 0, {}, {}, 3, {}});
  s.ents.target[dasher] = s.ents.id_of(enemies[0]);
  SpinRun spin;
  spin.id = s.ents.id_of(spinner);
  s.spins.push_back(spin);
  s.warps.runs.push_back(WarpRun{s.ents.id_of(warper), s.ents.id_of(enemies[5]), 0, 0, 0, false});
  s.ents.target[warper] = s.ents.id_of(enemies[5]);
  s.warps.tethers.push_back(
      TetherRun{s.ents.id_of(doctor), s.ents.id_of(monster), r.monster, 1, 3});
  s.taunts.areas.push_back(TauntRun{s.ents.id_of(taunter), 0, {}});

  // Each listed tick, the unit dies and a plain unit of the other side takes its slot.
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> deaths = {
      {2, enemies[5]}, {4, enemies[0]}, {6, monster}, {9, spinner}, {12, dasher}, {15, taunter}};
  std::vector<std::uint32_t> stand_ins;
  for (std::uint32_t t = 0; t < 80; ++t) {
    for (const auto& [when, slot] : deaths)
      if (when == t && s.ents.alive[slot]) {
        const Team side = s.ents.team[slot] == Team::Blue ? Team::Red : Team::Blue;
        s.ents.despawn(s.ents.id_of(slot));
        stand_ins.push_back(b.put(side, r.plain, dry(0, 90000)));
      }
    if (t == 3) s.ents.stun_ms[dasher] = 500;
    if (t == 5) s.ents.stun_ms[warper] = 500;
    ASSERT_NO_THROW(s.tick_once()) << "tick " << t;
    for (const std::uint32_t i : stand_ins) {
      if (!s.ents.alive[i]) continue;
      for (const std::uint16_t buff : {r.pending, r.chain, r.guard, r.strike})
        for (const BuffSlot& slot : s.ents.buffs_of(i))
          EXPECT_NE(slot.id, buff + 1u) << "tick " << t << ": a run reached slot " << i;
    }
  }
  for (const ChainRun& c : s.chains) EXPECT_TRUE(s.ents.is_alive(c.id));
  for (const SpinRun& c : s.spins) EXPECT_TRUE(s.ents.is_alive(c.id));
  EXPECT_TRUE(s.warps.tethers.empty()) << "its monster died";
  EXPECT_TRUE(s.taunts.areas.empty());
}

}  // namespace

}  // namespace runs_mayhem_test
