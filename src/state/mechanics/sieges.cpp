// Sieges and lane switches: a hero held in its siege form for the length of its buff, and a hero
// sent through the tunnel to the mirrored point of the other lane.

#include "state/mechanics/sieges.hpp"

#include <algorithm>

#include "state/mechanics/run_time.hpp"

namespace skirmosim::state {

void siege_pass(BattleCore& s, WarpBoard& warps) {
  const Calib& c = s.calib();
  std::erase_if(warps.sieges, [&](const SiegeRun& r) {
    const card::CardDef& form = s.row(r.form);
    const auto* siege =
        form.ability ? form.ability->effect.get_if<card::AbilityEffect::Siege>() : nullptr;
    if (!siege || !s.ents.is_alive(r.id)) return true;
    const std::uint32_t i = r.id.index;
    const std::uint32_t end = runs::at(r.made, runs::ticks(c, siege->def.buff.time_ms));
    const std::uint32_t reset = runs::at(r.made, runs::ticks(c, siege->def.reset_target_ms));
    if (s.tick == reset || s.tick >= end) {
      s.ents.target[i].reset();
      s.ents.target_locked[i] = false;
      if (s.tick == reset && c.siege_reset_hold == SiegeResetHold::Client15535TwoTickHold)
        s.ents.stun_ms[i] = std::max(s.ents.stun_ms[i], fixed::mul(3, c.tick_ms));
    }
    if (s.tick < end) return false;
    s.rebind_unit(i, r.form, false);
    s.ents.attack_seq[i] = 0;
    return true;
  });
}

void lane_pass(BattleCore& s, WarpBoard& warps) {
  std::erase_if(warps.lanes, [&](const LaneRun& r) {
    if (!s.ents.is_alive(r.id)) return true;
    if (s.tick <= r.made) return false;
    const std::uint32_t i = r.id.index;
    s.ents.tunnel_dest[i] = Vec2{fixed::sub(s.arena().width, s.ents.pos[i].x), s.ents.pos[i].y};
    s.ents.target[i].reset();
    s.ents.target_locked[i] = false;
    s.ents.attack_phase[i] = AttackPhase::Idle;
    s.ents.attack_ms[i] = 0;
    s.ents.route[i].clear();
    s.ents.route_goal[i].reset();
    return true;
  });
}

}  // namespace skirmosim::state
