// Rolls: the hero is held while it rises along its lane, heals part of what it has lost, rides its
// log to the end of the log's range and is deployed again there; the log itself rolls from where
// the hero stopped rising.

#include <algorithm>

#include "state/battle_state.hpp"
#include "state/mechanics/run_time.hpp"

namespace skirmosim::state {

using fixed::add;
using fixed::mul;

namespace {

const card::ReRollDef* reroll_of(const card::CardDef& d) {
  const auto* rr = d.ability ? d.ability->effect.get_if<card::AbilityEffect::ReRoll>() : nullptr;
  return rr ? &rr->def : nullptr;
}

// The rolling spell of the row, or null.
const card::SpellShape::Rolling* rolling_of(const card::CardDef& log) {
  return log.spell ? log.spell->shape.get_if<card::SpellShape::Rolling>() : nullptr;
}

// Subtiles the log rolls a tick.
std::int64_t roll_speed(const card::SpellShape::Rolling& r, const Calib& c) {
  return mul<std::int64_t>(r.speed, c.projectile_speed_to_subtiles_per_tick);
}

// How far the log carries the hero: its range less the first tick's roll.
std::int64_t roll_length(const card::SpellShape::Rolling& r, const Calib& c) {
  return std::max<std::int64_t>(std::int64_t{r.range} - roll_speed(r, c), 0);
}

// The tick the hero stops rising and the log starts: at least one tick after the press.
std::uint32_t anchor_tick(const RerollRun& r, const card::ReRollDef& def, const Calib& c) {
  return runs::at(r.made, std::max(runs::ticks(c, def.spawn_delay_ms), 1u));
}

}  // namespace

void BattleState::reroll_logs() {
  const Calib& c = calib();
  for (const RerollRun& r : warps.rerolls) {
    const card::ReRollDef* def = reroll_of(row(r.card));
    if (!def || !r.start || tick != anchor_tick(r, *def, c)) continue;
    const card::SpellShape::Rolling* rolling = rolling_of(row(def->log));
    if (!rolling) continue;
    const auto m = cards().level_multiplier(def->log, r.level);
    require(m.ok(), "the Barbarian's level is validated at try_new");
    Spell s;
    s.team = ents.team[r.id.index];
    s.card = def->log;
    s.level = r.level;
    s.damage = fixed::narrow<std::int32_t>(mul<std::int64_t>(rolling->hit.damage, m.value()) / 100);
    s.motion =
        motion::Rolling{*r.start, 0, fixed::narrow<std::int32_t>(roll_length(*rolling, c)), {}};
    spells.push_back(std::move(s));
  }
}

void BattleState::roll_pass() {
  const Calib& c = calib();
  const std::int32_t tm = c.tick_ms;
  bool moved = false;
  std::erase_if(warps.rerolls, [&](RerollRun& r) {
    const card::ReRollDef* rr = reroll_of(row(r.card));
    if (!rr || !ents.is_alive(r.id)) return true;
    const card::ReRollDef& def = *rr;
    const std::uint32_t i = r.id.index;
    const std::uint32_t roll = anchor_tick(r, def, c) - r.made;
    const std::uint32_t age = runs::age(tick, r.made);
    const std::int32_t s = runs::forward(ents.team[i]);
    ents.stun_ms[i] = std::max(ents.stun_ms[i], tm);
    if (r.made < tick && age < roll) {
      const std::int32_t step = def.offset / static_cast<std::int32_t>(roll);
      ents.pos[i].y = add(ents.pos[i].y, mul(mul(s, step), fixed::SUBTILE_PER_MILLITILE));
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
    const card::SpellShape::Rolling* rolling = rolling_of(row(def.log));
    if (!rolling) return true;
    const std::int64_t v = roll_speed(*rolling, c);
    const std::int64_t total = roll_length(*rolling, c);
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
