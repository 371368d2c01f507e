// Route searches on the shipped grid, and the 16402 contact step of one unit among a crowd.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/lib.hpp"
#include "ledger/calib.hpp"
#include "movement/move16402.hpp"
#include "movement/move16402_tick.hpp"
#include "movement/path.hpp"
#include "movement/path16402.hpp"

namespace path_bench {

namespace {

using namespace skirmosim;

path16402::Grid16402 shipped_grid() {
  return path16402::Grid16402::create(Arena::shipped(),
                                      path16402::PathCosts::from_calib(state::Calib::shipped()));
}

// Start and goal cells: corner to corner across the river, and lane to lane (left bridge to
// the enemy's right princess tower).
void BM_Finder16402(benchmark::State& state) {
  path16402::Grid16402 grid = shipped_grid();
  const bool lanes = state.range(0) != 0;
  const std::int32_t sc = lanes ? 7 : 0, sr = lanes ? 24 : 0;
  const std::int32_t gc = lanes ? 29 : 35, gr = lanes ? 50 : 63;
  for (auto _ : state) benchmark::DoNotOptimize(grid.find_path(sc, sr, gc, gr, false).size());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Finder16402)->ArgName("lane_to_lane")->Arg(0)->Arg(1);

// The goal cell of a mover coming at a building: within a short reach every cell lies in the
// building's box (all demoted), within a long one most do not.
void BM_GoalCell16402(benchmark::State& state) {
  path16402::Grid16402 grid = shipped_grid();
  grid.refresh({{9000, 8000, 1500}}, {1, 1});
  const std::int32_t reach = state.range(0) != 0 ? 4000 : 1000;
  const Vec2 target{9000, 8000};
  Vec2 mover{4000, 20000};
  for (auto _ : state) {
    benchmark::DoNotOptimize(path16402::choose_goal_cell(
        grid.terrain, grid.occlusion, mover, target, reach, true, grid.costs.building, true));
    mover.x = mover.x == 14000 ? 4000 : mover.x + 125;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GoalCell16402)->ArgName("long_reach")->Arg(0)->Arg(1);

// The grid A* model from corner to corner and from lane to lane across the river, with the
// six crown towers standing.
void BM_GridAStar(benchmark::State& state) {
  const Arena arena = Arena::shipped();
  std::vector<path::Obstacle> towers;
  for (const auto& side : arena::tower_positions(arena))
    for (const Vec2 t : side)
      towers.push_back(
          {arena.building_shape(FootprintModel::CollisionRadiusCircle, t, 9000, std::nullopt),
           {},
           9000,
           {},
           false});
  const path::PathCtx ctx{arena, towers};
  path::NavRequest req;
  req.radius = 5000;
  const bool lanes = state.range(0) != 0;
  req.from = lanes ? arena.half_to_subtile_center(7, 24) : Vec2{4500, 4500};
  req.to =
      lanes ? arena.half_to_subtile_center(29, 50) : Vec2{arena.width - 4500, arena.height - 4500};
  const path::GridAStar model;
  for (auto _ : state) benchmark::DoNotOptimize(model.plan(ctx, req).size());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GridAStar)->ArgName("lane_to_lane")->Arg(0)->Arg(1);

// The shared steer of the grid models, per unit.
void BM_Steer(benchmark::State& state) {
  const Arena arena = Arena::shipped();
  const path::PathCtx ctx{arena, {}};
  const path::GridAStar model;
  const path::Pathfinder& f = model;
  path::NavRequest req;
  Vec2 w{1, 2};
  for (auto _ : state) {
    w = f.steer(ctx, req, w);
    benchmark::DoNotOptimize(w);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Steer);

// Bodies spread over the Blue half: a walking contact step of each in turn.
void BM_ContactStep16402(benchmark::State& state) {
  const Arena arena = Arena::shipped();
  Rng rng = Rng::seeded(5);
  std::vector<move16402::Body> bodies(static_cast<std::size_t>(state.range(0)));
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    move16402::Body& b = bodies[i];
    b.pos = b.start = {static_cast<std::int32_t>(rng.below(18000)),
                       static_cast<std::int32_t>(rng.below(15000))};
    b.heading = {0, 256};
    b.radius = 300;
    b.mass = 4;
    b.seq = static_cast<std::uint32_t>(i);
    b.team = static_cast<std::uint8_t>(i % 2);
    b.troop = b.alive = b.collidable = b.heading_counts = true;
  }
  std::uint32_t me = 0;
  for (auto _ : state) {
    const auto r = move16402::contact_step(bodies, me, {9000, 20000}, 60, true, {0, 256}, 0, false,
                                           false, std::nullopt, arena);
    benchmark::DoNotOptimize(r.pos);
    me = (me + 1) % static_cast<std::uint32_t>(bodies.size());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ContactStep16402)->Arg(40);

}  // namespace

}  // namespace path_bench
