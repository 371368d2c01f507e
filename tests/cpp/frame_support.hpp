#pragma once
// The frame's inputs over the whole catalogue that the frame tests share: every playable card by
// its place, every row the same unit type.

#include <cstdint>
#include <vector>

#include "battle_support.hpp"
#include "state/frame.hpp"

namespace battle_test {

struct Framed {
  std::vector<std::int32_t> card_ids = battle_test::card_ids();
  std::vector<std::int32_t> unit_types;
  skirmosim::state::FrameInputs in;
  Framed() {
    const Catalogue& c = catalogue();
    unit_types.assign(c.db->rows.size(), 7);
    in.cards = c.db.get();
    in.card_ids = card_ids;
    in.unit_type_of_row = unit_types;
  }
};

}  // namespace battle_test
