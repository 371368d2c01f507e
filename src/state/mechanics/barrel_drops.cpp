// Barrel drops: an evolved carrier brought down to a share of its hitpoints lets its extra unit
// fall as a bomb beside it, once in its life, and never in the middle of an attack.

#include "state/mechanics/barrel_drops.hpp"

#include <algorithm>

#include "core/fixed.hpp"
#include "state/mechanics/live_units.hpp"
#include "state/mechanics/runs.hpp"

namespace skirmosim::state {

void barrel_drops(BattleCore& s, EvoBoard& evo) {
  if (!any_live(s, trait::BARREL)) return;
  const Calib& c = s.calib();
  for (const std::uint32_t i : s.ents.live_indices()) {
    if (s.ents.hp[i] <= 0) continue;
    const card::CardDef& def = s.row(s.ents.card[i]);
    if (!def.evo || !def.evo->barrel) continue;
    const card::BarrelDef& b = *def.evo->barrel;
    if (fixed::mul<std::int64_t>(s.ents.hp[i], 100) >
        fixed::mul<std::int64_t>(s.ents.max_hp[i], b.at_hp_pct))
      continue;
    if (s.ents.attack_phase[i] != AttackPhase::Idle) continue;
    const EntityId id = s.ents.id_of(i);
    if (runs::listed(evo.barrel_drops, id)) continue;
    const std::uint16_t x = b.extra.unit;
    const card::CardDef& extra = s.row(x);
    // Not recorded: a row that cannot drop is looked at again on every tick.
    if (!extra.summon_only || !extra.spell) continue;
    const std::int32_t side = s.ents.team[i] == Team::Blue ? 1 : -1;
    const Vec2 p{fixed::add(s.ents.pos[i].x, fixed::mul(b.extra_offset_x, side)),
                 fixed::add(s.ents.pos[i].y, fixed::mul(b.extra_offset_y, side))};
    const auto level = s.cards().unit_level(s.ents.card[i], x, std::nullopt, s.ents.level[i]);
    require(level.ok(), "the drop's level validated at deploy");
    const auto m = s.cards().level_multiplier(x, *level);
    require(m.ok(), "the drop's level validated at deploy");
    Spell spell;
    spell.team = s.ents.team[i];
    spell.card = x;
    spell.level = *level;
    spell.damage =
        fixed::narrow<std::int32_t>(fixed::mul<std::int64_t>(extra.death_damage, *m) / 100);
    spell.motion = motion::Flight{p, p, {}, fixed::add(extra.deploy_time_ms, c.tick_ms)};
    // Nothing later in the scan reads the spell list, so each drop goes on it as it is made.
    s.spells.push_back(std::move(spell));
    evo.barrel_drops.push_back(id);
  }
}

}  // namespace skirmosim::state
