#pragma once
// The candidate tests the scans share: the plain one and the one among crowds. Internal to them.

#include <algorithm>
#include <cstdint>
#include <optional>

#include "target/target.hpp"

namespace skirmosim::target {

namespace {

std::int64_t measure(state::ChaseDropMeasure law, Vec2 d) {
  const std::int64_t ax = d.x < 0 ? -std::int64_t{d.x} : d.x;
  const std::int64_t ay = d.y < 0 ? -std::int64_t{d.y} : d.y;
  return law == state::ChaseDropMeasure::MaxAbs ? std::max(ax, ay) : ay;
}

bool same(const std::optional<EntityId>& barred, const Entities& e, std::uint32_t c) {
  return barred && *barred == e.id_of(c);
}

struct Near {
  std::int64_t d2;
  std::uint32_t index;
};

// Whether the scan passes over a candidate that is past the chase limit.
bool passed_over(const TargetCtx& ctx, std::uint32_t s, std::uint32_t c,
                 const std::optional<EntityId>& barred, bool drop_tick) {
  const Entities& e = ctx.ents;
  const state::Calib& k = ctx.calib;
  switch (k.chase_drop_walking_away) {
    case state::ChaseDropWalkingAway::AnyTarget:
      return same(barred, e, c);
    case state::ChaseDropWalkingAway::ClientWalkingAway:
      return walks_away(ctx, s, c);
    case state::ChaseDropWalkingAway::Client15535GrowingAway: {
      if (same(barred, e, c)) return true;
      if (drop_tick && walks_away(ctx, s, c)) return true;
      if (k.chase_rescan_pass_over != state::ChaseRescanPassOver::DropTick &&
          e.chase_lane_walk[s] &&
          measure(k.chase_drop_measure, e.pos[c] - e.pos[s]) >
              measure(k.chase_drop_measure, e.chase_last_pos[c] - e.chase_last_pos[s]))
        return true;
      if (k.chase_rescan_pass_over == state::ChaseRescanPassOver::Client15535RecedingOrBehind &&
          !barred && !drop_tick) {
        const bool behind =
            e.team[s] == Team::Blue ? e.pos[c].y < e.pos[s].y : e.pos[c].y > e.pos[s].y;
        if (behind) return true;
      }
      return false;
    }
  }
  return false;
}

bool deprioritised(const TargetCtx& ctx, const card::CardDef& row, std::uint32_t c) {
  if (ctx.calib.deprioritized_target_buff == state::DeprioritizedTargetBuff::NotRead ||
      !row.deprioritize_buff)
    return false;
  const std::uint32_t id = std::uint32_t{*row.deprioritize_buff} + 1;
  for (const BuffSlot& b : ctx.ents.buffs_of(c))
    if (b.id == id) return true;
  return false;
}

}  // namespace

}  // namespace skirmosim::target
