#pragma once
// The entity rows of the frame: one array per live slot, in slot order.

#include "state/frame.hpp"
#include "state/frame_writer.hpp"

namespace skirmosim::state::frames {

void write_entities(Writer& w, const BattleState& s, const FrameInputs& in);

}  // namespace skirmosim::state::frames
