#pragma once
// The array rows of the frame: one per live entity, spell and projectile.

#include "state/frame.hpp"
#include "state/frame_writer.hpp"

namespace skirmosim::state::frames {

void write_entities(Writer& w, const BattleState& s, const FrameInputs& in);
void write_spells(Writer& w, const BattleState& s, const FrameInputs& in);
void write_projectiles(Writer& w, const BattleState& s, const FrameInputs& in);

// The catalogue id of a row, -1 for none.
std::int64_t id_of(const FrameInputs& in, std::uint16_t row);

}  // namespace skirmosim::state::frames
