// Wind: an evolved flyer trails a rectangle ahead of it that buffs every troop inside at a fixed
// period, own troops with one buff and enemies with another, and lingers a while after it dies.

#include <algorithm>

#include "core/fixed.hpp"
#include "state/battle_state.hpp"

namespace skirmosim::state {

bool BattleState::wind_step(WindState& w) {
  const std::int32_t tm = config.calib.tick_ms;
  require(w.card < cards().rows.size(), "a wind's row lies in the catalogue");
  const card::CardDef& d = cards().rows[w.card];
  if (!d.evo || !d.evo->wind) return false;
  const card::WindDef& wd = *d.evo->wind;

  if (ents.is_alive(w.id))
    w.at = ents.pos[w.id.index];
  else if (!w.stay_ms)
    w.stay_ms = std::min(w.life_ms, wd.stay_ms);

  if (w.next_ms <= 0) {
    const std::int64_t ahead = w.team == Team::Blue ? wd.ahead : -std::int64_t{wd.ahead};
    const std::int64_t cx = w.at.x;
    const std::int64_t cy = fixed::add<std::int64_t>(w.at.y, ahead);
    for (std::uint32_t j = 0; j < ents.len(); ++j) {
      if (!ents.alive[j] || ents.kind[j] != EntityKind::Troop) continue;
      const std::int64_t dx = fixed::sub<std::int64_t>(ents.pos[j].x, cx);
      const std::int64_t dy = fixed::sub<std::int64_t>(ents.pos[j].y, cy);
      if ((dx < 0 ? -dx : dx) > fixed::add<std::int64_t>(wd.half_w, ents.radius[j]) ||
          (dy < 0 ? -dy : dy) > fixed::add<std::int64_t>(wd.half_h, ents.radius[j]))
        continue;
      const BuffApply& b = ents.team[j] == w.team ? wd.ally : wd.enemy;
      BuffHit hit;
      hit.target = ents.id_of(j);
      hit.buff = b.buff;
      hit.time_ms = b.time_ms;
      effects.buffs.push_back(hit);
    }
    w.next_ms = fixed::add(w.next_ms, std::max(wd.hit_speed_ms, tm));
  }
  w.next_ms = fixed::sub(w.next_ms, tm);
  w.life_ms = fixed::sub(w.life_ms, tm);
  if (w.stay_ms) {
    w.stay_ms = fixed::sub(*w.stay_ms, tm);
    if (*w.stay_ms <= 0) return false;
  }
  return w.life_ms > 0;
}

void BattleState::wind_pass() {
  std::erase_if(evo.winds, [&](WindState& w) { return !wind_step(w); });
}

}  // namespace skirmosim::state
