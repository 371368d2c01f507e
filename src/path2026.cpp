/*
 * Turns the calibration's path costs into an entry price for each half cell of the arena, in one
 * pass that starts from the default price and overwrites water and lanes.
 */
#include "path2026.hpp"

#include "state/calib.hpp"

namespace skirmosim::path2026 {

PathCosts PathCosts::from_calib(const state::Calib& calib) {
  // Filled by position, so this order must follow the fields of PathCosts.
  return {calib.path_cost_water,   calib.path_cost_blocked, calib.path_cost_building,
          calib.path_cost_default, calib.path_cost_road,    calib.path_cost_heuristic};
}

TerrainGrid terrain16402(const Arena& arena, const PathCosts& costs) {
  TerrainGrid t;
  t.width = arena.cols;
  t.height = arena.rows;
  const auto n = static_cast<std::size_t>(fixed::mul(arena.cols, arena.rows));
  t.costs.assign(n, costs.default_);
  t.water.assign(n, false);
  const std::uint8_t lanes = arena.bit_lane_left | arena.bit_lane_right;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t bits = arena.cells.at(i);
    // Water is tested first: a lane cell that is also water gets the water price.
    if (bits & arena.bit_water) {
      t.costs[i] = costs.water;
      t.water[i] = true;
    } else if (bits & lanes) {
      t.costs[i] = costs.road;
    }
  }
  t.hover_water_price = costs.hover_water;
  return t;
}

}  // namespace skirmosim::path2026
