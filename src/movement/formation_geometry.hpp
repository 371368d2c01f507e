#pragma once
// Deploy formations and the small geometry that places groups of units: member offsets, the
// line-centre searches, whole-degree rings and directions, and the lane of a point. Native units
// are subtiles / 18; the formation works in the deploying side's own frame.

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/arena.hpp"
#include "core/fixed.hpp"

namespace skirmosim::formation {

// What member_offset reads of one formation.
struct MemberLayout {
  std::int32_t count = 1;
  std::int32_t second_count = 0;
  std::int32_t radius = 0;  // native units
  std::int32_t width = 0;   // native units
  std::int32_t angle_shift = 0;
  std::uint8_t lane = 0;
  bool lane_mirror = false;
};

// Sine of a whole degree, Q10 and Q30, folded by quadrant.
std::int32_t sin_deg(std::int64_t d);
std::int64_t sin_deg_q30(std::int64_t d);

// Offset of member k from the formation origin, native units, own frame.
Vec2 member_offset(const MemberLayout& layout, std::int32_t k);
Vec2 finish(std::int32_t width, std::uint8_t lane, std::int32_t n, std::int32_t m, std::int32_t e,
            std::int32_t k, std::int32_t radius, std::int32_t shift, bool mirror);
// The clear tile centre nearest the point for a line of members (own frame, native units).
std::optional<Vec2> line_centre(std::int32_t cx0, std::int32_t cy0, std::span<const Vec2> offsets,
                                std::int32_t sx, std::int32_t sy, std::int32_t wn);
std::optional<Vec2> line_centre_client(std::int32_t x, std::int32_t y,
                                       std::span<const Vec2> offsets, std::int32_t sx,
                                       std::int32_t sy, std::int32_t wn, std::int32_t hn,
                                       bool reflect);
// The offset in subtiles of a point on a circle of radius r at a whole-degree angle.
Vec2 ring_offset_native(std::int32_t r, std::int32_t deg);
// The whole degree 0..359 that points most nearly along (vx, vy); 0 for a zero vector.
std::int32_t rounded_degree(std::int32_t vx, std::int32_t vy);
// Lane bits of the lane half cell nearest the point; 0 when no cell carries a lane.
std::uint8_t nearest_lane(const Arena& arena, std::int32_t x, std::int32_t y);

}  // namespace skirmosim::formation
