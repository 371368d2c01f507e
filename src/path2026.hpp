#pragma once
// Terrain prices of the arena's half cells, shared by the grid searches.

#include <cstdint>
#include <vector>

#include "arena.hpp"

namespace skirmosim::state {
struct Calib;
}

namespace skirmosim::path {
struct PathCtx;
struct NavRequest;
}  // namespace skirmosim::path

namespace skirmosim::path2026 {

// The prices of a grid search, from the ledger.
struct PathCosts {
  std::int32_t hover_water = 0;  // a hovering or jumping mover's water price
  std::int32_t water = 0;        // every other mover's
  std::int32_t building = 0;     // stamped by a building's box
  std::int32_t default_ = 0;     // a dry cell off the lanes
  std::int32_t road = 0;         // a dry lane cell
  std::int32_t heuristic = 0;    // the heuristic's weight

  static PathCosts from_calib(const state::Calib& calib);
  friend bool operator==(const PathCosts&, const PathCosts&) = default;
};

// The entry price of every cell before occlusion, row-major.
struct TerrainGrid {
  std::vector<std::int32_t> costs;
  std::vector<bool> water;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t hover_water_price = 0;
};

TerrainGrid terrain16402(const Arena& arena, const PathCosts& costs);

// A planned route of the 2026 step: cell centres, team frame, goal first.
struct Waypoints {
  std::vector<Vec2> route;
  bool found = false;
};
// A weighted A* from the unit's cell to any cell whose centre lies within its reach of the
// target, over entry prices that buildings raise; the heuristic is the exact chamfer distance
// to that goal set. Empty and found when the unit already stands in reach.
Waypoints plan_waypoints(const path::PathCtx& ctx, const state::Calib& calib,
                         const path::NavRequest& req);

}  // namespace skirmosim::path2026
