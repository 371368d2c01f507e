/*
 * Narrows a neighbour query around a point down to the units a strike may take, and turns a buff
 * row into one queued hit. selector_candidates hands back slot indices and leaves the entities
 * untouched, while deliver takes an EntityId and writes to the effect buffer alone. A level
 * multiplier that cannot be found does not stop a buff from being queued.
 */
#include "spell/selector.hpp"

#include <algorithm>

#include "combat/damage.hpp"

namespace skirmosim::spell {

using i64 = std::int64_t;

std::vector<std::uint32_t> selector_candidates(const StrikeContext& ctx, Team team,
                                               const card::StrikeDef& def,
                                               const card::SelectorDef& sel, Vec2 point,
                                               std::vector<std::uint32_t>& near) {
  const state::Calib& c = ctx.hit.calib;
  const Entities& e = ctx.hit.ents;
  const card::SelectorFilter& f = sel.filter;
  // The query is widened by max_radius because units are matched by their edge further down; a
  // large unit can overlap the circle with its centre outside it.
  ctx.hit.spatial.neighbours_within(e.pos, point.x, point.y,
                                    fixed::add(def.hit.radius, ctx.hit.spatial.max_radius), near);
  std::vector<std::uint32_t> out;
  for (const std::uint32_t i : near) {
    if (!eligible(e, i, team, def.hit, c)) continue;
    switch (e.kind[i]) {
      case EntityKind::Troop:
        break;
      case EntityKind::Building:
        if (!f.buildings) continue;
        break;
      case EntityKind::PrincessTower:
        if (!f.princess_towers) continue;
        break;
      case EntityKind::KingTower:
        if (!f.king_tower) continue;
        break;
      default:
        continue;
    }
    if (f.skip_hidden && e.hide[i] == HideState::Hidden) continue;
    if (f.skip_underground && e.tunnel_dest[i]) continue;
    if (f.skip_dash_immune && ctx.tick < e.dash_immune_until[i]) continue;
    if (f.skip_untargetable && c.formation_stagger_wait == state::StaggerWait::Client16402 &&
        e.stagger_ms[i] > 0)
      continue;
    // Exact edge test in squared 64-bit distances: strike radius 1000 and unit radius 500 admit a
    // centre up to 1500 away, the limit included.
    const i64 reach = fixed::add<i64>(e.radius[i], def.hit.radius);
    if (point.dist2(e.pos[i]) > fixed::mul(reach, reach)) continue;
    out.push_back(i);
  }
  std::stable_sort(out.begin(), out.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return e.team_seq[a] < e.team_seq[b]; });
  return out;
}

void deliver(const card::CardDb& cards, const state::Calib& calib, std::uint16_t card,
             std::int32_t level, EntityId unit, std::int32_t time_ms, std::uint16_t row,
             bool reach_hidden, state::EffectBuffer& fx) {
  if (row >= cards.buffs.size()) return;
  const BuffDef& def = cards.buffs[row];
  const auto mult = cards.level_multiplier(card, level);
  BuffHit b;
  b.target = unit;
  b.buff = row;
  b.time_ms = time_ms;
  // Without a level multiplier the buff still goes out, with a pulse amount of 0 and the crown
  // amount unscaled.
  b.pulse_amount = mult.ok() ? combat::pulse_amount(calib.buff_pulse_amount, def, *mult) : 0;
  std::int32_t crown = def.crown_hit >= 1 ? def.crown_hit : 0;
  // The multiplier is a percentage and the division drops the remainder: 33 at 110 gives 3630 /
  // 100 = 36.
  if (calib.crown_per_hit_scaling == state::CrownPerHitScaling::LevelScaled && mult.ok())
    crown = fixed::narrow<std::int32_t>(fixed::mul<i64>(crown, *mult) / 100);
  b.crown_amount = crown;
  b.src_level = level;
  b.reach_hidden = reach_hidden;
  fx.buffs.push_back(b);
}

}  // namespace skirmosim::spell
