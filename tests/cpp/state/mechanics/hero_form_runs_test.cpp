/*
 * Puts the runs that hero abilities leave behind under stress, one kind at a time, on a board that
 * holds just the hero at the start. A table pairs each kind with the row of its unit and a
 * function that starts its run directly. The run passes are then called tick by tick while the
 * hero is either replaced in its slot or disturbed. What matters is that nothing throws, that runs
 * come to an end, and that a run never acts on a unit that merely took over the slot.
 */
#include <gtest/gtest.h>

#include <functional>

#include "hero_forms_support.hpp"
#include "state/mechanics/dismounts.hpp"
#include "state/mechanics/rolls.hpp"
#include "state/mechanics/warps_back.hpp"

namespace hero_form_runs_test {

namespace {

using namespace forms_test;

// One run kind: the hero's row and how its run is put on the board for a hero fired on tick 0.
struct Kind {
  const char* name;
  std::uint16_t card;
  std::function<void(BattleState&, EntityId)> start;
};

std::vector<Kind> kinds() {
  const Rows& r = rows();
  return {
      {"lift", r.lifter,
       [](BattleState& s, EntityId h) { s.lifts.push_back(LiftRun{h, 0, rows().lifter}); }},
      {"quest", r.quester,
       [](BattleState& s, EntityId h) { s.quests.push_back(QuestRun{h, 0, 0, 0, 0, false}); }},
      {"fall", r.faller,
       [](BattleState& s, EntityId h) {
         s.ents.hp[h.index] = 100;
         s.falls.push_back(FallRun{h, rows().faller, std::nullopt});
       }},
      {"warp back", r.warper,
       [](BattleState& s, EntityId h) {
         s.warps.magic.push_back(MagicRun{h, Team::Blue, rows().warper, 0});
       }},
      {"decoy warp", r.decoyer,
       [](BattleState& s, EntityId h) {
         s.warps.magic.push_back(MagicRun{h, Team::Blue, rows().decoyer, 0});
       }},
      {"siege", r.siege_form,
       [](BattleState& s, EntityId h) { s.warps.sieges.push_back(SiegeRun{h, rows().sieger, 0}); }},
      {"lane", r.laner, [](BattleState& s, EntityId h) { s.warps.lanes.push_back(LaneRun{h, 0}); }},
      {"roll", r.roller,
       [](BattleState& s, EntityId h) {
         s.warps.rerolls.push_back(RerollRun{h, rows().roller, 1, 0, std::nullopt});
       }},
      {"dismount", r.rider,
       [](BattleState& s, EntityId h) {
         s.warps.dismounts.push_back(
             DismountRun{h, Team::Blue, rows().rider, 0, field(), std::nullopt, false});
       }},
  };
}

// Every pass of a tick, in tick order.
void passes(BattleState& s) {
  // The order matters for dismounts: if dismount_pass ends the last run, dismount_hops is skipped
  // on the same tick. The guarded passes are called only while their list has a run.
  s.hero_form_passes();
  if (!s.warps.rerolls.empty()) roll_pass(s, s.warps);
  if (!s.warps.dismounts.empty()) dismount_pass(s, s.warps);
  s.fall_ground_late();
  if (!s.warps.magic.empty()) magic_pass(s, s.warps);
  if (!s.warps.dismounts.empty()) dismount_hops(s, s.warps);
}

bool any_run_names(const BattleState& s, EntityId id) {
  bool found = false;
  const auto check = [&](const auto& list) {
    for (const auto& r : list) found = found || r.id == id;
  };
  check(s.lifts);
  check(s.quests);
  check(s.falls);
  check(s.warps.magic);
  check(s.warps.sieges);
  check(s.warps.lanes);
  check(s.warps.rerolls);
  check(s.warps.dismounts);
  // A dismount run can name a second unit, its mount, which the generic check on id does not see.
  for (const DismountRun& d : s.warps.dismounts) found = found || d.mount == id;
  return found;
}

// The hero dies on every tick of its run in turn and another unit takes its slot: nothing
// faults, no run names the new unit, and the new unit is left exactly as it was put down.
TEST(HeroFormRuns, AHeroDyingOnAnyTickLeavesTheUnitInItsSlotAlone) {
  for (const Kind& k : kinds()) {
    // Deaths are tried on ticks 0, 3, 6 and so on up to 69. At 50 ms a tick that is 3450 ms, which
    // reaches past the 3000 ms of the lifter's flight.
    for (std::uint32_t death = 0; death < 70; death += 3) {
      Board b;
      const std::uint32_t h = b.put(Team::Blue, k.card, field());
      k.start(b.s, b.id(h));
      std::optional<EntityId> heir;
      for (b.s.tick = 0; b.s.tick < 400; ++b.s.tick) {
        if (b.s.tick == death) {
          b.reuse(h);
          // Read after the swap, so it carries the new generation, while the run still holds the
          // hero's old id. The swap comes before the passes, so they meet the newcomer on this
          // very tick.
          heir = b.id(h);
        }
        ASSERT_NO_THROW(passes(b.s)) << k.name << " death " << death << " tick " << b.s.tick;
        if (!heir) continue;
        ASSERT_FALSE(any_run_names(b.s, *heir)) << k.name << " " << death;
        EXPECT_EQ(b.s.ents.card[h], rows().plain) << k.name << " " << death;
        EXPECT_EQ(b.s.ents.pos[h], field()) << k.name << " " << death;
        EXPECT_EQ(b.s.ents.stun_ms[h], 0) << k.name << " " << death;
        EXPECT_EQ(b.s.ents.tunnel_dest[h], std::nullopt) << k.name << " " << death;
        EXPECT_EQ(b.s.ents.hp[h], 1000) << k.name << " " << death;
      }
      EXPECT_TRUE(b.s.lifts.empty() && b.s.quests.empty() && b.s.falls.empty() &&
                  b.s.warps.magic.empty() && b.s.warps.sieges.empty() && b.s.warps.lanes.empty() &&
                  b.s.warps.rerolls.empty() && b.s.warps.dismounts.empty())
          << k.name << " " << death;
    }
  }
}

// A hero stunned, frozen and pushed on every tick of its run still sees its run through.
TEST(HeroFormRuns, StunsFreezesAndPushesMidRunNeitherFaultNorStrandARun) {
  for (const Kind& k : kinds()) {
    Board b;
    const std::uint32_t h = b.put(Team::Blue, k.card, field());
    k.start(b.s, b.id(h));
    for (b.s.tick = 0; b.s.tick < 400; ++b.s.tick) {
      // Written again before each tick's passes, so the hero never comes out of the stun. The
      // shift adds up to 7200 units over 400 ticks, so a run cannot rely on its hero staying where
      // it started.
      b.s.ents.stun_ms[h] = 1000;
      b.s.ents.pos[h].x += 18;
      b.s.ents.target[h].reset();
      ASSERT_NO_THROW(passes(b.s)) << k.name << " tick " << b.s.tick;
    }
    // The hero is never killed here, so its quest must still be there at the end, unlike the other
    // kinds.
    const bool quest = k.card == rows().quester;
    EXPECT_EQ(b.s.quests.size(), quest ? 1u : 0u) << "a quest lives with its hero";
    EXPECT_TRUE(b.s.lifts.empty() && b.s.falls.empty() && b.s.warps.magic.empty() &&
                b.s.warps.sieges.empty() && b.s.warps.lanes.empty() && b.s.warps.rerolls.empty() &&
                b.s.warps.dismounts.empty())
        << k.name;
    EXPECT_TRUE(b.s.ents.is_alive(b.id(h))) << k.name;
  }
}

}  // namespace

}  // namespace hero_form_runs_test
