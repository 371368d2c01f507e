// Sieges and lane switches: a hero held in its siege form for the length of its buff, and a hero
// sent through the tunnel to the mirrored point of the other lane.

#include "state/battle_state.hpp"
#include "state/mechanics/run_time.hpp"

namespace skirmosim::state {

void BattleState::siege_pass() {
  const Calib& c = calib();
  std::erase_if(warps.sieges, [&](const SiegeRun& r) {
    const card::CardDef& form = row(r.form);
    const auto* s =
        form.ability ? form.ability->effect.get_if<card::AbilityEffect::Siege>() : nullptr;
    if (!s || !ents.is_alive(r.id)) return true;
    const std::uint32_t i = r.id.index;
    const std::uint32_t end = runs::at(r.made, runs::ticks(c, s->def.buff.time_ms));
    const std::uint32_t reset = runs::at(r.made, runs::ticks(c, s->def.reset_target_ms));
    if (tick == reset || tick >= end) {
      ents.target[i].reset();
      ents.target_locked[i] = false;
      if (tick == reset && c.siege_reset_hold == SiegeResetHold::Client15535TwoTickHold)
        ents.stun_ms[i] = std::max(ents.stun_ms[i], fixed::mul(3, c.tick_ms));
    }
    if (tick < end) return false;
    rebind_unit(i, r.form, false);
    ents.attack_seq[i] = 0;
    return true;
  });
}

void BattleState::lane_pass() {
  std::erase_if(warps.lanes, [&](const LaneRun& r) {
    if (!ents.is_alive(r.id)) return true;
    if (tick <= r.made) return false;
    const std::uint32_t i = r.id.index;
    ents.tunnel_dest[i] = Vec2{fixed::sub(arena().width, ents.pos[i].x), ents.pos[i].y};
    ents.target[i].reset();
    ents.target_locked[i] = false;
    ents.attack_phase[i] = AttackPhase::Idle;
    ents.attack_ms[i] = 0;
    ents.route[i].clear();
    ents.route_goal[i].reset();
    return true;
  });
}

}  // namespace skirmosim::state
