// The abilities that act wholly at their firing: self buffs, level-ups, action groups, areas
// attached to the hero and units put down ahead of it.

#include <algorithm>

#include "spell/cast.hpp"
#include "state/battle_state.hpp"

namespace skirmosim::state {

using card::AbilityEffect;
using fixed::add;
using fixed::mul;

namespace {

// Multiplies in 64 bits and truncates: 121 percent of 333 is 402.
std::int32_t percent_of(std::int32_t base, std::int32_t pct) {
  return fixed::narrow<std::int32_t>(mul<std::int64_t>(base, pct) / 100);
}

}  // namespace

// Raises the hero's level by the entry for its quest stacks, heals part of its missing hitpoints,
// then carries its hitpoints over to the new maximum in proportion.
void BattleState::level_up(std::uint32_t slot, const AbilityEffect::LevelUp& up) {
  const EntityId hero = ents.id_of(slot);
  std::int32_t stacks = 0;
  const auto q =
      std::find_if(quests.begin(), quests.end(), [&](const QuestRun& r) { return r.id == hero; });
  if (q != quests.end()) stacks = std::max(q->stack, 0);
  require(!up.levels.empty(), "a level-up lists its levels");
  const auto last = static_cast<std::int32_t>(up.levels.size()) - 1;
  // Stacks beyond the list use its last entry: with three entries, 5 stacks read index 2.
  const std::int32_t add_levels = up.levels[static_cast<std::size_t>(std::min(stacks, last))];
  const std::uint16_t r = ents.card[slot];
  const std::int32_t old = ents.level[slot];
  // Lowered until the card has a multiplier for it, so a hero near its top level rises only as far
  // as it can.
  std::int32_t target = add(old, add_levels);
  while (target > old && !cards().level_multiplier(r, target).ok()) --target;
  const auto m_old = cards().level_multiplier(r, old);
  const auto m_new = cards().level_multiplier(r, target);
  // Nothing has been written yet, so a hero that cannot rise gets no heal either.
  if (!m_old.ok() || !m_new.ok() || target == old) return;
  const std::int32_t max0 = ents.max_hp[slot];
  const std::int32_t hp0 = ents.hp[slot];
  // With 600 of 1000 hitpoints and 50 percent, 400 are missing and 200 come back, giving 800.
  const std::int32_t heal =
      fixed::div(mul(std::max(fixed::sub(max0, hp0), 0), up.heal_missing_pct), 100);
  const std::int32_t hp1 = add(hp0, heal);
  const card::CardDef& d = row(r);
  ents.level[slot] = target;
  // Taken from the row's base value rather than the current one, so rounding does not pile up over
  // several level-ups.
  const std::int32_t max1 = percent_of(d.hitpoints, m_new.value());
  ents.max_hp[slot] = max1;
  ents.damage[slot] = percent_of(d.damage, m_new.value());
  // Keeps the healed fraction: 800 of 1000 becomes 880 of 1100. The divisor is held at 1 or more
  // against a zero maximum.
  const std::int64_t share = mul<std::int64_t>(hp1, max1) / std::max(max0, 1);
  ents.hp[slot] = fixed::narrow<std::int32_t>(std::min<std::int64_t>(max1, share));
}

void BattleState::fire_instant(std::uint32_t slot, const card::AbilityDef& a) {
  const EntityId hero = ents.id_of(slot);
  const Team team = ents.team[slot];
  const std::uint16_t hero_row = ents.card[slot];
  const std::int32_t level = ents.level[slot];
  const Vec2 pos = ents.pos[slot];
  const Calib& c = config.calib;
  const AbilityEffect& e = a.effect;
  if (const auto* sb = e.get_if<AbilityEffect::SelfBuff>()) {
    buff_hero(slot, sb->buff);
  } else if (const auto* up = e.get_if<AbilityEffect::LevelUp>()) {
    level_up(slot, *up);
  } else if (const auto* g = e.get_if<AbilityEffect::ActionGroup>()) {
    for (const card::AbilityStep& step : g->steps) {
      const card::AbilityAction& act = step.action;
      if (const auto* own = act.get_if<card::AbilityAction::OwnBuff>()) {
        buff_hero(slot, own->apply);
      } else if (const auto* sh = act.get_if<card::AbilityAction::SetShield>()) {
        auto m = cards().level_multiplier(hero_row, level);
        require(m.ok(), "a hero's level is validated at its creation");
        // Replaces any shield left rather than adding to it.
        ents.shield[slot] = fixed::div(mul(percent_of(sh->shield, m.value()), sh->pct), 100);
      } else if (act.get_if<card::AbilityAction::Taunt>() != nullptr) {
        // The hero's earlier taunt goes first, so a new firing restarts its area instead of adding
        // a second.
        std::erase_if(taunts.areas, [&](const TauntRun& r) { return r.by == hero; });
        taunts.areas.push_back(TauntRun{hero, tick, {}});
      }
    }
  } else if (const auto* ar = e.get_if<AbilityEffect::Areas>()) {
    for (const std::uint8_t part : ar->start) {
      auto made = spell::attached_area(cards(), c.tick_ms, c.buff_pulse_amount, team, hero_row,
                                       level, hero, pos, part);
      // A part that cannot be made is skipped and the others still start.
      if (!made.ok()) continue;
      Spell s = std::move(made).value();
      if (auto* at = std::get_if<motion::Attached>(&s.motion)) {
        // Life and next pulse move by the same tick, so the time between them is unchanged.
        at->life_ms = add(at->life_ms, c.tick_ms);
        at->next_ms = add(at->next_ms, c.tick_ms);
      }
      spells.push_back(std::move(s));
    }
  } else if (const auto* sa = e.get_if<AbilityEffect::SpawnAhead>()) {
    const card::CardDef& u = row(sa->unit);
    const Vec2 point =
        sa->validate_as_building
            ? ability_building_point(team, pos.x, pos.y, sa->relative_x, sa->relative_y, sa->unit)
            : scheduled_point(
                  team, pos.x, pos.y,
                  card::SpawnOffset{card::offset::Relative{sa->relative_x, sa->relative_y}},
                  u.flying_height > 0);
    PendingSpawn p;
    p.team = team;
    p.card = sa->unit;
    p.level = ability_unit_level(slot, sa->unit);
    p.pos = point;
    p.source = card::NO_ROW;
    p.acquire_delay = true;
    p.action_made = true;
    // The unit does not exist yet when this returns; it is only queued.
    spawn_queue.push_back(p);
  }
}

}  // namespace skirmosim::state
