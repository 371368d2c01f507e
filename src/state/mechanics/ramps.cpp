// The Status-phase side of ramping units: moving without attacking drains the grace time, and a
// stun, a freeze or a spent grace drops the ramp back to nothing.
#include "state/mechanics/ramps.hpp"

#include <algorithm>

#include "core/fixed.hpp"
#include "core/status.hpp"

namespace skirmosim::state {

namespace {

bool marked(const std::vector<EntityId>& walked, EntityId id) {
  return std::find(walked.begin(), walked.end(), id) != walked.end();
}

}  // namespace

void detail::note_ramp_walks(const BattleCore& s, WarpBoard& w) {
  // Old marks are cleared first, so a unit that stood still this time does not keep an earlier
  // one.
  w.ramps_walked.clear();
  const std::vector<std::int32_t>& steps = s.scratch.walk_step.of(s.tick);
  for (const RampRun& r : w.ramps) {
    const std::uint32_t i = r.id.index;
    // The step list can be shorter than the slot range, so the index is checked before it is read.
    if (s.ents.is_alive(r.id) && i < steps.size() && steps[i] > 0) w.ramps_walked.push_back(r.id);
  }
}

void detail::ramp_pass(BattleCore& s, std::vector<RampRun>& runs,
                       const std::vector<EntityId>& walked) {
  const card::CardDb& db = s.cards();
  const Calib& c = s.calib();
  // Survivors are packed to the front in their old order; kept never passes k, so no unread run is
  // overwritten.
  std::size_t kept = 0;
  for (std::size_t k = 0; k < runs.size(); ++k) {
    RampRun r = runs[k];
    if (!s.ents.is_alive(r.id)) continue;
    const std::uint32_t i = r.id.index;
    const auto& ramp = s.row(s.ents.card[i]).ramp;
    if (!ramp) continue;
    const Vec2 p = s.ents.pos[i];
    // Comparing points also counts a unit that was displaced without walking; the other setting
    // counts only marked walks.
    const bool moved =
        c.ramp_grace_move == RampGraceMove::PointChanged ? p != r.at : marked(walked, r.id);
    if (moved) r.grace_ms = std::max(fixed::sub(r.grace_ms, c.tick_ms), 0);
    r.at = p;
    // Any product under 100 resets the ramp, so a partial slow does it as well as a full freeze.
    const bool frozen = status::speed_product(db.buffs, status::slots_of(s.ents.buffs, i),
                                              &BuffDef::hit_speed_pct) < 100;
    // Spent grace matters only while there is a count to lose.
    if (s.ents.stun_ms[i] > 0 || (r.grace_ms == 0 && r.count > 0) || frozen) {
      status::ramp_clear(s.ents.buffs, i, ramp->levels);
      r.count = 0;
    }
    runs[kept++] = r;
  }
  runs.resize(kept);
}

}  // namespace skirmosim::state
