// Wind: an evolved flyer trails a rectangle ahead of it that buffs every troop inside at a fixed
// period, own troops with one buff and enemies with another, and lingers a while after it dies.

#include "state/mechanics/wind.hpp"

#include <algorithm>

#include "core/fixed.hpp"

namespace skirmosim::state {

bool wind_step(BattleCore& s, WindState& w) {
  const std::int32_t tm = s.config.calib.tick_ms;
  require(w.card < s.cards().rows.size(), "a wind's row lies in the catalogue");
  const card::CardDef& d = s.cards().rows[w.card];
  if (!d.evo || !d.evo->wind) return false;
  const card::WindDef& wd = *d.evo->wind;

  // While the flyer lives the wind follows it. On the first tick without it the stay is set, once,
  // and capped by the life left; `at` keeps the last position.
  if (s.ents.is_alive(w.id))
    w.at = s.ents.pos[w.id.index];
  else if (!w.stay_ms)
    w.stay_ms = std::min(w.life_ms, wd.stay_ms);

  if (w.next_ms <= 0) {
    const std::int64_t ahead = w.team == Team::Blue ? wd.ahead : -std::int64_t{wd.ahead};
    const std::int64_t cx = w.at.x;
    const std::int64_t cy = fixed::add<std::int64_t>(w.at.y, ahead);
    for (std::uint32_t j = 0; j < s.ents.len(); ++j) {
      if (!s.ents.alive[j] || s.ents.kind[j] != EntityKind::Troop) continue;
      const std::int64_t dx = fixed::sub<std::int64_t>(s.ents.pos[j].x, cx);
      const std::int64_t dy = fixed::sub<std::int64_t>(s.ents.pos[j].y, cy);
      // Each axis is widened by the troop's radius: a half width of 1000 and a radius of 500 take
      // a troop at 1500 but not at 1501.
      if ((dx < 0 ? -dx : dx) > fixed::add<std::int64_t>(wd.half_w, s.ents.radius[j]) ||
          (dy < 0 ? -dy : dy) > fixed::add<std::int64_t>(wd.half_h, s.ents.radius[j]))
        continue;
      const BuffApply& b = s.ents.team[j] == w.team ? wd.ally : wd.enemy;
      BuffHit hit;
      hit.target = s.ents.id_of(j);
      hit.buff = b.buff;
      hit.time_ms = b.time_ms;
      s.effects.buffs.push_back(hit);
    }
    // Adding to the remainder carries any overshoot into the next period. The floor of one tick
    // keeps a shorter period from driving the timer ever further below zero.
    w.next_ms = fixed::add(w.next_ms, std::max(wd.hit_speed_ms, tm));
  }
  w.next_ms = fixed::sub(w.next_ms, tm);
  w.life_ms = fixed::sub(w.life_ms, tm);
  // The pulse comes before this countdown, so a wind can still buff in the tick it ends.
  if (w.stay_ms) {
    w.stay_ms = fixed::sub(*w.stay_ms, tm);
    if (*w.stay_ms <= 0) return false;
  }
  return w.life_ms > 0;
}

void wind_pass(BattleCore& s, std::vector<WindState>& winds) {
  std::erase_if(winds, [&](WindState& w) { return !wind_step(s, w); });
}

}  // namespace skirmosim::state
