/*
 * Builds the targeting rules' view of a battle from its current state, and hands out the
 * doomed-lane flags.
 */
#include "state/target_context.hpp"

namespace skirmosim::target {

TargetCtx context_of(const state::BattleCore& s) {
  TargetCtx ctx{{},
                {},
                {},
                {},
                s.ents,
                s.spatial,
                s.cards(),
                s.arena(),
                s.calib(),
                s.towers,
                s.tick,
                s.king_active,
                s.config.tower_sight_reading};
  ctx.plain = s.scratch.scans_off;
  return ctx;
}

Flags lane_doomed_of(const state::BattleCore& s) {
  const auto& lanes = s.scratch.lane_doomed;
  // Read without the tick check, so a column stamped for an earlier tick does not fault here; of()
  // below would fault on it, but lets a never-filled one through.
  if (s.calib().doomed_lane_tower == state::DoomedLaneTower::Standing) return Flags{&lanes};
  return Flags{&lanes.of(s.tick)};
}

}  // namespace skirmosim::target
