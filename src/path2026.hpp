#pragma once
// Terrain prices of the arena's half cells, shared by the grid searches.

#include <cstdint>
#include <vector>

#include "arena.hpp"

namespace skirmosim::state {
struct Calib;
}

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

}  // namespace skirmosim::path2026
