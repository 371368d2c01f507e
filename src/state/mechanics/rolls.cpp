// Rolls: the hero is held while it rises along its lane, heals part of what it has lost, rides its
// log to the end of the log's range and is deployed again there; the log itself rolls from where
// the hero stopped rising.

#include "state/mechanics/rolls.hpp"

#include <algorithm>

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

// The ticks the hero rises for: at least one after the press.
std::uint32_t rise_ticks(const card::ReRollDef& def, const Calib& c) {
  return std::max(runs::ticks(c, def.spawn_delay_ms), 1u);
}

// The tick the hero stops rising and the log starts.
std::uint32_t anchor_tick(const RerollRun& r, const card::ReRollDef& def, const Calib& c) {
  return runs::at(r.made, rise_ticks(def, c));
}

// A tick's rise along y, in subtiles.
std::int32_t rise_step(const card::ReRollDef& def, std::uint32_t roll, Team team) {
  const std::int32_t step = def.offset / static_cast<std::int32_t>(roll);
  return mul(mul(runs::forward(team), step), fixed::SUBTILE_PER_MILLITILE);
}

}  // namespace

std::int64_t rise_left(const BattleCore& s, const RerollRun& r, const card::ReRollDef& def,
                       Team team) {
  const std::uint32_t roll = rise_ticks(def, s.calib());
  // The hero moves on each tick from the one the battle runs next (and after its press) up to
  // the roll.
  const std::int64_t next = std::max<std::int64_t>(std::int64_t{s.tick} - r.made, 1);
  return std::max<std::int64_t>(roll - next, 0) * rise_step(def, roll, team);
}

void reroll_logs(BattleCore& s, WarpBoard& warps) {
  const Calib& c = s.calib();
  for (const RerollRun& r : warps.rerolls) {
    const card::ReRollDef* def = reroll_of(s.row(r.card));
    if (!def || !r.start || s.tick != anchor_tick(r, *def, c)) continue;
    const card::SpellShape::Rolling* rolling = rolling_of(s.row(def->log));
    if (!rolling) continue;
    const auto m = s.cards().level_multiplier(def->log, r.level);
    require(m.ok(), "the Barbarian's level is validated at try_new");
    Spell spell;
    spell.team = s.ents.team[r.id.index];
    spell.card = def->log;
    spell.level = r.level;
    spell.damage =
        fixed::narrow<std::int32_t>(mul<std::int64_t>(rolling->hit.damage, m.value()) / 100);
    spell.motion =
        motion::Rolling{*r.start, 0, fixed::narrow<std::int32_t>(roll_length(*rolling, c)), {}};
    s.spells.push_back(std::move(spell));
  }
}

void detail::roll_pass(BattleCore& s, WarpBoard& warps) {
  const Calib& c = s.calib();
  const std::int32_t tm = c.tick_ms;
  bool moved = false;
  std::erase_if(warps.rerolls, [&](RerollRun& r) {
    const card::ReRollDef* rr = reroll_of(s.row(r.card));
    if (!rr || !s.ents.is_alive(r.id)) return true;
    const card::ReRollDef& def = *rr;
    const std::uint32_t i = r.id.index;
    const std::uint32_t roll = anchor_tick(r, def, c) - r.made;
    const std::uint32_t age = runs::age(s.tick, r.made);
    const std::int32_t sign = runs::forward(s.ents.team[i]);
    s.ents.stun_ms[i] = std::max(s.ents.stun_ms[i], tm);
    if (r.made < s.tick && age < roll) {
      s.ents.pos[i].y = add(s.ents.pos[i].y, rise_step(def, roll, s.ents.team[i]));
      moved = true;
      return false;
    }
    if (age == roll) {
      const std::int64_t missing =
          std::max<std::int64_t>(std::int64_t{s.ents.max_hp[i]} - s.ents.hp[i], 0);
      s.ents.hp[i] = fixed::narrow<std::int32_t>(
          add<std::int64_t>(s.ents.hp[i], mul<std::int64_t>(missing, def.heal_missing_pct) / 100));
      r.start = s.ents.pos[i];
      return false;
    }
    if (!r.start) return false;
    const card::SpellShape::Rolling* rolling = rolling_of(s.row(def.log));
    if (!rolling) return true;
    const std::int64_t v = roll_speed(*rolling, c);
    const std::int64_t total = roll_length(*rolling, c);
    const std::int64_t done = mul<std::int64_t>(std::int64_t{age} - roll - 1, v);
    s.ents.pos[i] = Vec2{r.start->x, fixed::narrow<std::int32_t>(add<std::int64_t>(
                                         r.start->y, sign * std::min(total, done)))};
    moved = true;
    if (done < total) return false;
    s.ents.deploy_ms[i] = def.deploy_ms;
    s.ents.target[i].reset();
    s.ents.target_locked[i] = false;
    s.ents.stun_ms[i] = 0;
    const std::uint16_t hide[] = {def.hide.buff};
    status::clear_buff_rows(s.ents.buffs, i, hide);
    return true;
  });
  if (moved) s.spatial.rebuild(s.ents);
}

}  // namespace skirmosim::state
