/*
 * Checks the work that follows the movement within the Move phase: casts that were held back, and
 * hero runs that shift their units. Both tests prepare the state by hand and run that single
 * phase, so an effect seen afterwards came from within it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "../mechanics/hero_forms_support.hpp"

namespace after_move_test {

namespace {

using namespace forms_test;

// A board whose warper holds its cast for a second.
struct AfterMove {
  Board b;
  std::shared_ptr<card::CardDb> db;
  AfterMove() {
    // The table is copied before the edit and the copy is put into this battle's config, so the
    // longer cast stays with this board.
    db = std::make_shared<card::CardDb>(*b.s.config.cards);
    db->rows[rows().warper].ability->cast_ms = 1000;
    b.s.config.cards = db;
  }
};

TEST(AfterMove, AWaitedPressCastsAfterTheMoveOnlyForItsLiveHero) {
  AfterMove f;
  BattleState& s = f.b.s;
  const std::uint32_t hero = f.b.put(Team::Blue, rows().warper, field());
  const std::uint32_t gone = f.b.put(Team::Blue, rows().warper, field().add({30000, 0}));
  const EntityId stale = f.b.id(gone);
  f.b.reuse(gone, Team::Blue);
  // The slot's new unit gets the same side and the same row as the old one, which leaves the id as
  // the one thing that marks the waiting press as stale.
  s.ents.card[gone] = rows().warper;
  s.scratch.late_casts = {f.b.id(hero), stale};
  s.run_phase(Phase::Move);
  EXPECT_TRUE(s.scratch.late_casts.empty());
  EXPECT_EQ(s.ents.stun_ms[hero], 1000) << "the cast hold";
  EXPECT_EQ(s.ents.stun_ms[gone], 0) << "the slot's new unit casts nothing";
}

// The warp and the hop of one Move phase both land, and the spatial hash finds the units there.
TEST(AfterMove, TheHeroRunsMoveTheirUnitsAfterTheMoveAndTheHashFollows) {
  AfterMove f;
  BattleState& s = f.b.s;
  const std::uint32_t warper = f.b.put(Team::Blue, rows().warper, field());
  const std::uint32_t rider = f.b.put(Team::Blue, rows().rider, field().add({60000, 0}));
  // The warp run began on tick 20, so tick 40 is its jump tick; the dismount is due on 40 itself,
  // and both moves fall in one phase.
  s.tick = 40;
  s.warps.magic.push_back(MagicRun{f.b.id(warper), Team::Blue, rows().warper, 20});
  s.warps.dismounts.push_back(DismountRun{f.b.id(rider), Team::Blue, rows().rider, 40,
                                          field().add({60000, 0}), std::nullopt, std::nullopt});
  s.run_phase(Phase::Move);
  const Vec2 warped = field().add({0, -54000});
  const Vec2 hopped = field().add({60000, 18000});
  EXPECT_EQ(s.ents.pos[warper], warped);
  EXPECT_EQ(s.ents.pos[rider], hopped);
  for (const auto& [slot, at] : {std::pair{warper, warped}, std::pair{rider, hopped}}) {
    std::vector<std::uint32_t> near;
    // A search radius of 1 finds the unit only if the hash was brought up to date after the jump.
    // A hash still holding the old place would miss it.
    s.spatial.neighbours_within(s.ents.pos, at.x, at.y, 1, near);
    EXPECT_NE(std::find(near.begin(), near.end(), slot), near.end()) << slot;
  }
}

}  // namespace

}  // namespace after_move_test
