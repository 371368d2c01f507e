// Barrel drops: an evolved carrier brought down to a share of its hitpoints lets its extra unit
// fall as a bomb beside it, once in its life, and never in the middle of an attack.

#include <algorithm>

#include "core/fixed.hpp"
#include "state/battle_state.hpp"
#include "state/mechanics/runs.hpp"

namespace skirmosim::state {

void BattleState::barrel_drops() {
  const Calib& c = calib();
  for (const std::uint32_t i : ents.live_indices()) {
    if (ents.hp[i] <= 0) continue;
    const card::CardDef& def = row(ents.card[i]);
    if (!def.evo || !def.evo->barrel) continue;
    const card::BarrelDef& b = *def.evo->barrel;
    if (fixed::mul<std::int64_t>(ents.hp[i], 100) >
        fixed::mul<std::int64_t>(ents.max_hp[i], b.at_hp_pct))
      continue;
    if (ents.attack_phase[i] != AttackPhase::Idle) continue;
    const EntityId id = ents.id_of(i);
    if (runs::listed(evo.barrel_drops, id)) continue;
    const std::uint16_t x = b.extra.unit;
    const card::CardDef& extra = row(x);
    // Not recorded: a row that cannot drop is looked at again on every tick.
    if (!extra.summon_only || !extra.spell) continue;
    const std::int32_t side = ents.team[i] == Team::Blue ? 1 : -1;
    const Vec2 p{fixed::add(ents.pos[i].x, fixed::mul(b.extra_offset_x, side)),
                 fixed::add(ents.pos[i].y, fixed::mul(b.extra_offset_y, side))};
    const auto level = cards().unit_level(ents.card[i], x, std::nullopt, ents.level[i]);
    require(level.ok(), "the drop's level validated at deploy");
    const auto m = cards().level_multiplier(x, *level);
    require(m.ok(), "the drop's level validated at deploy");
    Spell s;
    s.team = ents.team[i];
    s.card = x;
    s.level = *level;
    s.damage = fixed::narrow<std::int32_t>(fixed::mul<std::int64_t>(extra.death_damage, *m) / 100);
    s.motion = motion::Flight{p, p, {}, fixed::add(extra.deploy_time_ms, c.tick_ms)};
    // Nothing later in the scan reads the spell list, so each drop goes on it as it is made.
    spells.push_back(std::move(s));
    evo.barrel_drops.push_back(id);
  }
}

}  // namespace skirmosim::state
