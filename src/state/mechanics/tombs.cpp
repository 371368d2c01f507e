// Tombs: the tomb's monster waits hidden and held; pressed, it turns, steps out and the tomb goes.
// A monster whose tomb fell stays pressable for a while, then goes too.

#include "state/mechanics/tombs.hpp"

#include <algorithm>

#include "core/fixed.hpp"
#include "state/mechanics/queue_death.hpp"
#include "state/mechanics/run_time.hpp"

namespace skirmosim::state {

namespace {

const card::TombMonsterDef* tomb_of(const card::CardDef& d) {
  if (!d.ability) return nullptr;
  const auto* t = d.ability->effect.get_if<card::AbilityEffect::TombMonster>();
  return t ? &t->def : nullptr;
}

}  // namespace

void detail::tomb_monsters(BattleCore& s, WarpBoard& warps) {
  if (warps.tombs.empty()) return;
  const Calib& c = s.calib();
  const std::uint32_t now = s.tick;
  bool moved = false;
  for (TombRun& r : warps.tombs) {
    // Under EveryPress the monster steps out even if its tomb is already gone; otherwise the tomb
    // has to be alive on that tick.
    const bool standing =
        c.tomb_monster_step_scope == TombMonsterStepScope::EveryPress || s.ents.is_alive(r.tomb);
    const bool monster = s.ents.is_alive(r.monster);
    if (r.pressed) {
      // The test is for one exact tick, so the step is made once. Pressed at tick 300, the monster
      // steps at 301, and tomb_runs removes the tomb at 302.
      if (now == runs::at(*r.pressed, 1) && monster && standing) {
        // Blue goes down both axes and the other side up: a Blue monster at (10000, 20000) ends at
        // (8092, 18092).
        const std::int32_t d = r.team == Team::Blue ? -TOMB_STEP_OUT : TOMB_STEP_OUT;
        Vec2& p = s.ents.pos[r.monster.index];
        p = {fixed::add(p.x, d), fixed::add(p.y, d)};
        moved = true;
      }
      continue;
    }
    if (!monster) continue;
    std::int32_t& stun = s.ents.stun_ms[r.monster.index];
    // The hold is renewed by one tick on every pass and ends soon after the passes stop. Taking
    // the larger value leaves a longer stun alone.
    stun = std::max(stun, c.tick_ms);
    if (stun < 2) stun = 1;
    // The fall is noted once and dated to the tick before this one, since the tomb was found dead
    // here. Tick 0 has no earlier tick and would wrap.
    if (!r.tomb_gone && !s.ents.is_alive(r.tomb)) r.tomb_gone = now == 0 ? 0 : now - 1;
  }
  if (moved) s.spatial.rebuild(s.ents);
}

void detail::tomb_runs(BattleCore& s, WarpBoard& warps) {
  if (warps.tombs.empty()) return;
  s.scratch.tomb_press_kills.clear();
  const Calib& c = s.calib();
  const std::uint32_t now = s.tick;
  std::vector<TombRun>& list = warps.tombs;
  std::size_t kept = 0;
  for (std::size_t k = 0; k < list.size(); ++k) {
    const TombRun r = list[k];
    const card::TombMonsterDef* def = tomb_of(s.row(r.form));
    if (def == nullptr) continue;
    bool keep = false;
    if (r.pressed) {
      const std::uint32_t end = runs::at(*r.pressed, 2);
      // keep stays false here, so the run goes together with its tomb. If the tomb fell earlier,
      // the run lasts until the end tick and then drops without a kill.
      if (s.ents.is_alive(r.tomb) && now == end) {
        s.scratch.tomb_press_kills.push_back(TombPressKill{r.team, s.ents.pos[r.tomb.index]});
        queue_death(s.death_queue, r.tomb);
      } else {
        keep = now < end;
      }
    } else if (s.ents.is_alive(r.monster)) {
      // Window and fade are added before they become ticks: 3000 and 1000 ms at 50 ms a tick let
      // the monster go 80 ticks after its tomb fell.
      const bool faded =
          r.tomb_gone &&
          now >= runs::at(*r.tomb_gone, runs::ticks(c, fixed::add(def->window_ms, def->fade_ms)));
      if (faded || r.reset)
        queue_death(s.death_queue, r.monster);
      else
        keep = true;
    }
    // Kept runs move down in place and in order. kept cannot pass k, so no unread run is
    // overwritten.
    if (keep) list[kept++] = r;
  }
  list.resize(kept);
}

}  // namespace skirmosim::state
