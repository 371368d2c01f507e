#pragma once
// The spell and projectile rows of the frame, and the catalogue id the rows give a card.

#include "state/frame.hpp"
#include "state/frame_writer.hpp"

namespace skirmosim::state::frames {

void write_spells(Writer& w, const BattleState& s, const FrameInputs& in);
void write_projectiles(Writer& w, const BattleState& s, const FrameInputs& in);

// The catalogue id of a row, -1 for none.
std::int64_t id_of(const FrameInputs& in, std::uint16_t row);

}  // namespace skirmosim::state::frames
