// The forms a held unit may take: a troop's transformation into a building is a form a caught
// troop takes, a building put down as one is none, and a row becomes only what its rebinds reach.

#include "state/validity/holds.hpp"

#include <gtest/gtest.h>

#include "../../battle_support.hpp"

namespace holds_test {

namespace {

using namespace skirmosim;
using battle_test::base_row;
using skirmosim::card::CardKind;

struct Rows {
  card::CardDb db;
  std::uint16_t cart = 0, wreck = 0, hut = 0, walker = 0;
  Rows() {
    wreck = db.push(base_row("Wreck", CardKind::Building, 0)).value();
    hut = db.push(base_row("Hut", CardKind::Building, 3)).value();
    walker = db.push(base_row("Walker", CardKind::Troop, 3)).value();
    card::CardDef c = base_row("Cart", CardKind::Troop, 5);
    c.transform_at_hp = card::TransformDef{50, wreck};
    cart = db.push(std::move(c)).value();
  }
};

TEST(Holds, ATroopsTransformationIsAFormACaughtTroopTakes) {
  const Rows r;
  EXPECT_TRUE(state::validity::becomes(r.db, r.cart, r.wreck));
  EXPECT_TRUE(state::validity::becomes(r.db, r.cart, r.cart));
  EXPECT_FALSE(state::validity::becomes(r.db, r.wreck, r.cart));
  EXPECT_FALSE(state::validity::becomes(r.db, r.walker, r.wreck));
  EXPECT_TRUE(state::validity::troop_form(r.db, r.wreck));
  EXPECT_TRUE(state::validity::troop_form(r.db, r.walker));
  // A building no troop becomes stands where it was put.
  EXPECT_FALSE(state::validity::troop_form(r.db, r.hut));
}

}  // namespace

}  // namespace holds_test
