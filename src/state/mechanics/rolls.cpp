// Rolls: the hero is held while it rises along its lane, heals part of what it has lost, rides its
// log to the end of the log's range and is deployed again there.

#include "state/battle_state.hpp"
#include "state/mechanics/run_time.hpp"

namespace skirmosim::state {

using fixed::add;
using fixed::mul;

void BattleState::roll_pass() {
  const Calib& c = calib();
  const std::int32_t tm = runs::tick_len(c);
  bool moved = false;
  std::erase_if(warps.rerolls, [&](RerollRun& r) {
    const card::CardDef& d = row(r.card);
    const auto* rr = d.ability ? d.ability->effect.get_if<card::AbilityEffect::ReRoll>() : nullptr;
    if (!rr || !ents.is_alive(r.id)) return true;
    const card::ReRollDef& def = rr->def;
    const std::uint32_t i = r.id.index;
    const std::uint32_t roll = std::max(runs::ticks(c, def.spawn_delay_ms), 1u);
    const std::uint32_t age = runs::age(tick, r.made);
    const std::int32_t s = runs::forward(ents.team[i]);
    ents.stun_ms[i] = std::max(ents.stun_ms[i], tm);
    if (r.made < tick && age < roll) {
      const std::int32_t step = def.offset / static_cast<std::int32_t>(roll);
      ents.pos[i].y = add(ents.pos[i].y, mul(mul(s, step), 18));
      moved = true;
      return false;
    }
    if (age == roll) {
      const std::int64_t missing =
          std::max<std::int64_t>(std::int64_t{ents.max_hp[i]} - ents.hp[i], 0);
      ents.hp[i] = fixed::narrow<std::int32_t>(
          add<std::int64_t>(ents.hp[i], mul<std::int64_t>(missing, def.heal_missing_pct) / 100));
      r.start = ents.pos[i];
      return false;
    }
    if (!r.start) return false;
    const card::CardDef& log = row(def.log);
    const auto* rolling =
        log.spell ? log.spell->shape.get_if<card::SpellShape::Rolling>() : nullptr;
    if (!rolling) return true;
    const std::int64_t v =
        mul<std::int64_t>(rolling->speed, c.projectile_speed_to_subtiles_per_tick);
    const std::int64_t total = std::max<std::int64_t>(rolling->range - v, 0);
    const std::int64_t done = mul<std::int64_t>(std::int64_t{age} - roll - 1, v);
    ents.pos[i] =
        Vec2{r.start->x,
             fixed::narrow<std::int32_t>(add<std::int64_t>(r.start->y, s * std::min(total, done)))};
    moved = true;
    if (done < total) return false;
    ents.deploy_ms[i] = def.deploy_ms;
    ents.target[i].reset();
    ents.target_locked[i] = false;
    ents.stun_ms[i] = 0;
    const std::uint16_t hide[] = {def.hide.buff};
    status::clear_buff_rows(ents.buffs, i, hide);
    return true;
  });
  if (moved) spatial.rebuild(ents);
}

}  // namespace skirmosim::state
