/*
 * Checks the two steps behind catches and lasers: listing the units a selector may take, and
 * queuing a buff on a chosen one. Candidates are filtered by kind, state and reach and then
 * ordered by team_seq. Delivery works out the pulse and crown amounts from the buff row, the
 * caster's level and the calibration laws, and adds one entry to the effects. It works from an id
 * alone, so those tests place no unit.
 */
#include "spell/selector.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "strike_support.hpp"

namespace selector_test {

namespace {

using namespace spell_test;

TEST(SelectorCandidates, FiltersByKindStateAndExactReach) {
  // Each case: one unit (set up by `fix`) and whether it is a candidate.
  struct Case {
    const char* what;
    EntityKind kind;
    // Runs after the unit is placed and may change the unit, the selector's filter or the
    // calibration. Each case has its own field, so no change leaks into the next.
    std::function<void(Selecting&, std::uint32_t)> fix;
    bool kept;
  };
  using S = Selecting;
  const auto none = [](S&, std::uint32_t) {};
  // Tower and building flags are separate: a princess tower stays out even with buildings and the
  // king tower admitted. The state filters are narrow too, as skip_hidden drops a Hidden unit but
  // keeps a Rising one. The units' radius is 9,000, so a centre at 39,000 puts the near edge at
  // exactly 30,000, which still counts; 39,001 does not.
  const std::vector<Case> cases = {
      {"a troop", EntityKind::Troop, none, true},
      {"a building, not admitted", EntityKind::Building, none, false},
      {"a building, admitted", EntityKind::Building,
       [](S& f, std::uint32_t) { f.sel.filter.buildings = true; }, true},
      {"a princess tower, not admitted", EntityKind::PrincessTower,
       [](S& f, std::uint32_t) { f.sel.filter.buildings = f.sel.filter.king_tower = true; }, false},
      {"a princess tower, admitted", EntityKind::PrincessTower,
       [](S& f, std::uint32_t) { f.sel.filter.princess_towers = true; }, true},
      {"a king tower, admitted", EntityKind::KingTower,
       [](S& f, std::uint32_t) { f.sel.filter.king_tower = true; }, true},
      {"hidden", EntityKind::Troop,
       [](S& f, std::uint32_t u) { f.s.ents.hide[u] = HideState::Hidden; }, true},
      {"hidden, skipped", EntityKind::Troop,
       [](S& f, std::uint32_t u) {
         f.s.ents.hide[u] = HideState::Hidden;
         f.sel.filter.skip_hidden = true;
       },
       false},
      {"rising, not skipped", EntityKind::Troop,
       [](S& f, std::uint32_t u) {
         f.s.ents.hide[u] = HideState::Rising;
         f.sel.filter.skip_hidden = true;
       },
       true},
      {"underground, where spells reach it", EntityKind::Troop,
       [](S& f, std::uint32_t u) {
         f.s.ents.tunnel_dest[u] = Vec2{1, 1};
         f.s.config.calib.spawn_pathfind_body = SpawnPathfindBody::OrdinaryTroop;
       },
       true},
      {"underground, skipped", EntityKind::Troop,
       [](S& f, std::uint32_t u) {
         f.s.ents.tunnel_dest[u] = Vec2{1, 1};
         f.sel.filter.skip_underground = true;
         f.s.config.calib.spawn_pathfind_body = SpawnPathfindBody::OrdinaryTroop;
       },
       false},
      {"dash immune until a later tick", EntityKind::Troop,
       [](S& f, std::uint32_t u) {
         f.s.ents.dash_immune_until[u] = f.s.tick + 1;
         f.sel.filter.skip_dash_immune = true;
       },
       false},
      {"dash immune until this tick", EntityKind::Troop,
       [](S& f, std::uint32_t u) {
         // Immunity ends on the tick it names: at tick 40 a value of 40 no longer protects, while
         // 41 does.
         f.s.ents.dash_immune_until[u] = f.s.tick;
         f.sel.filter.skip_dash_immune = true;
       },
       true},
      {"staggering, skipped", EntityKind::Troop,
       [](S& f, std::uint32_t u) {
         f.s.ents.stagger_ms[u] = 50;
         f.sel.filter.skip_untargetable = true;
       },
       false},
      {"staggering, kept under the deploying wait", EntityKind::Troop,
       [](S& f, std::uint32_t u) {
         f.s.ents.stagger_ms[u] = 50;
         f.sel.filter.skip_untargetable = true;
         f.s.config.calib.formation_stagger_wait = StaggerWait::Deploying;
       },
       true},
      {"edge exactly on the reach", EntityKind::Troop,
       [](S& f, std::uint32_t u) { f.s.ents.pos[u] = Field::at(39000); }, true},
      {"edge one beyond the reach", EntityKind::Troop,
       [](S& f, std::uint32_t u) { f.s.ents.pos[u] = Field::at(0, 39001); }, false},
  };
  for (const Case& c : cases) {
    Selecting f;
    f.s.tick = 40;
    const std::uint32_t u = f.put(Team::Red, Field::at(1000), f.melee, 1000, c.kind);
    c.fix(f, u);
    // Some cases move the unit after it was placed, so the spatial index has to be rebuilt before
    // the search or it would use the old position.
    f.s.spatial.rebuild(f.s.ents);
    const auto got =
        spell::selector_candidates(f.ctx(), Team::Blue, f.def, f.sel, Field::at(), f.near);
    // A kept unit must be the whole list, so a stray extra candidate fails the case as well.
    EXPECT_EQ(got == std::vector<std::uint32_t>{u}, c.kept) << c.what;
  }
}

TEST(SelectorCandidates, ListedByTeamSeqKeepingTiesInSlotOrder) {
  Selecting f;
  std::vector<std::uint32_t> u;
  for (int k = 0; k < 4; ++k) u.push_back(f.put(Team::Red, Field::at(3000 * k), f.melee));
  // Sorted, this gives u[3] with 1, u[1] with 2, then u[0] and u[2], which tie at 5 and keep their
  // slot order.
  const std::vector<std::uint32_t> seq = {5, 2, 5, 1};
  for (int k = 0; k < 4; ++k) f.s.ents.team_seq[u[k]] = seq[k];
  EXPECT_EQ(spell::selector_candidates(f.ctx(), Team::Blue, f.def, f.sel, Field::at(), f.near),
            (std::vector<std::uint32_t>{u[3], u[1], u[0], u[2]}));
}

TEST(Deliver, PulseAndCrownAmountsByLawAndLevel) {
  // 157 heal a second every 250 ms; level 11 is a 256 % multiplier, level 0 none.
  struct Case {
    PulseAmount pulse_law;
    CrownPerHitScaling crown_law;
    std::int32_t level;
    std::int32_t pulse, crown;
  };
  // The two pulse laws differ in where fractions are dropped. Scaling first gives 157 * 256 / 100
  // = 401, then 401 * 250 / 1,000 = 100; scaling last gives 157 * 250 / 1,000 = 39, then 39 * 256
  // / 100 = 99. Healing is stored as a negative amount. At level 0 the pulse is 0, but the crown
  // amount stays at its base of 100.
  const std::vector<Case> cases = {
      {PulseAmount::ScaledPerSecondTimesFrequency, CrownPerHitScaling::LevelScaled, 11, -100, 256},
      {PulseAmount::PerSecondTimesFrequency, CrownPerHitScaling::LevelScaled, 11, -99, 256},
      {PulseAmount::ScaledPerSecondTimesFrequency, CrownPerHitScaling::Unscaled, 11, -100, 100},
      {PulseAmount::ScaledPerSecondTimesFrequency, CrownPerHitScaling::LevelScaled, 0, 0, 100},
  };
  for (const Case& c : cases) {
    Selecting f;
    BuffDef heal;
    heal.heal_per_second = 157;
    heal.hit_frequency_ms = 250;
    heal.crown_hit = 100;
    f.db->buffs.push_back(heal);
    // The new row was appended, so its index is the last one in the table.
    const auto row = static_cast<std::uint16_t>(f.db->buffs.size() - 1);
    Calib cal = f.s.calib();
    cal.buff_pulse_amount = c.pulse_law;
    cal.crown_per_hit_scaling = c.crown_law;
    const EntityId id{3, 1};
    spell::deliver(*f.db, cal, f.melee, c.level, id, 1500, row, true, f.s.effects);
    BuffHit want;
    want.target = id;
    want.buff = row;
    want.time_ms = 1500;
    want.pulse_amount = c.pulse;
    want.crown_amount = c.crown;
    want.src_level = c.level;
    want.reach_hidden = true;
    // Compares the whole entry, so fields not set above must keep their defaults.
    EXPECT_EQ(f.s.effects.buffs, std::vector<BuffHit>{want});
  }
}

TEST(Deliver, RowsThatDoNotPulseOrLieOutsideTheTable) {
  Selecting f;
  BuffDef d;
  d.damage_per_second = 100;  // no frequency: no pulse
  d.crown_hit = -4;           // below 1: no crown amount
  f.db->buffs.push_back(d);
  const auto row = static_cast<std::uint16_t>(f.db->buffs.size() - 1);
  spell::deliver(*f.db, f.s.calib(), f.melee, 1, {}, 100, row, false, f.s.effects);
  // The buff is still queued: having no pulse and no crown amount zeroes those fields but does not
  // drop the entry.
  ASSERT_EQ(f.s.effects.buffs.size(), 1u);
  EXPECT_EQ(f.s.effects.buffs[0].pulse_amount, 0);
  EXPECT_EQ(f.s.effects.buffs[0].crown_amount, 0);
  // One past the last row: the index is out of the table, so nothing is added and the count stays
  // at 1.
  spell::deliver(*f.db, f.s.calib(), f.melee, 1, {}, 100, static_cast<std::uint16_t>(row + 1),
                 false, f.s.effects);
  EXPECT_EQ(f.s.effects.buffs.size(), 1u);
}

}  // namespace

}  // namespace selector_test
