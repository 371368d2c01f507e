#pragma once
// Cell points of the 16402 jumps and dashes, in native units (cells of 500).

#include <cstdint>

#include "core/fixed.hpp"

namespace skirmosim::jump16402 {

// The centre of cell (col, row).
Vec2 cell_centre(std::int32_t col, std::int32_t row);

}  // namespace skirmosim::jump16402

namespace skirmosim::state {

// Where a dash from `start` (native) at a target (subtiles) lands: the centre of the cell `dist`
// short of the target on the line back toward the start, or of the target's own cell.
Vec2 dash_goal_native(Vec2 start, Vec2 target, std::int64_t dist);

}  // namespace skirmosim::state
