// The ability buttons: which unit a button acts on, whether a press is taken and with which
// reason, what a press does at once or queues under a command delay, and the cast hold it starts.

#include "state/mechanics/ability_buttons.hpp"

#include <algorithm>

#include "core/tick_time.hpp"
#include "state/battle_state.hpp"
#include "state/mechanics/hero_shapes.hpp"
#include "state/mechanics/warp_strikes.hpp"

namespace skirmosim::state {

using card::AbilityEffect;
using fixed::add;
using fixed::mul;

bool champion_kind(const AbilityEffect& e) {
  return e.is<AbilityEffect::DashChain>() || e.is<AbilityEffect::Deflect>() ||
         e.is<AbilityEffect::SelfBuff>() || e.is<AbilityEffect::WarpBack>() ||
         e.is<AbilityEffect::LaneSwitch>() || e.is<AbilityEffect::SoulSummon>() ||
         e.is<AbilityEffect::Guard>() || e.is<AbilityEffect::Tether>();
}

// Part ticks are dropped: 149 ms at 50 ms a tick is 2. The tick length must not be zero.
std::int32_t ms_as_ticks(std::int32_t ms, std::int32_t tick_ms) { return ms / tick_ms; }

// Rounds toward minus infinity, so with a 50 ms tick 130 becomes 100 and -30 becomes -50.
std::int32_t ms_floored(std::int32_t ms, std::int32_t tick_ms) {
  const std::int32_t tm = tick_ms;
  std::int32_t r = ms % tm;
  if (r < 0) r += tm;
  return ms - r;
}

namespace {

// Refuses a negative span before narrowing, as tick counts are unsigned.
std::uint32_t tick_sum(std::uint32_t a, std::int64_t b) {
  require(b >= 0, "a tick sum adds a whole number of ticks");
  return tick_at(a, fixed::narrow<std::uint32_t>(b));
}

}  // namespace

// Buttons number the heroes first and the champions after them: with two heroes, button 2 is the
// first champion. A hero button gives the card of the hero form, not the base card in the slot.
std::optional<std::uint16_t> BattleState::button_hero_card(Team team, std::uint64_t button) const {
  const PlayerState& p = player(team);
  if (button < p.heroes.size()) {
    const std::uint16_t base = p.heroes[button];
    for (const auto& [b, hero] : cards().hero_form_links)
      if (b == base) return hero;
    return std::nullopt;
  }
  // The button is at least heroes.size() here, so the unsigned subtraction cannot wrap.
  if (button - p.heroes.size() < p.champions.size()) return p.champions[button - p.heroes.size()];
  return std::nullopt;
}

const card::AbilityDef* BattleState::button_ability(Team team, std::uint64_t button) const {
  const auto hero_card = button_hero_card(team, button);
  if (!hero_card) return nullptr;
  const auto& a = row(*hero_card).ability;
  return a ? &*a : nullptr;
}

// Searches from the back, so the unit added last wins when several of the same hero are alive.
std::optional<std::size_t> BattleState::newest_hero(Team team, std::uint16_t hero_card) const {
  const auto& ability = row(hero_card).ability;
  for (std::size_t k = hero_units.size(); k-- > 0;) {
    const HeroUnit& h = hero_units[k];
    // The alive test comes first because the team and card are read by slot index alone.
    if (h.superseded || !ents.is_alive(h.id) || ents.team[h.id.index] != team) continue;
    const std::uint16_t runs = ents.card[h.id.index];
    // A unit running a companion card of the ability also answers for the hero.
    if (runs == hero_card || (ability && companion(ability->effect, runs))) return k;
  }
  return std::nullopt;
}

// Judges only the hero and its ability. Mana, pending commands and the state of the game are left
// to check_ability_button, so the button list can use this verdict alone.
DeployCheck BattleState::button_verdict(Team team, std::uint64_t button) const {
  const card::AbilityDef* a = button_ability(team, button);
  if (a == nullptr) return DeployError::of(DeployErrorKind::NoHero);
  const auto k = newest_hero(team, *button_hero_card(team, button));
  if (!k) return DeployError::of(DeployErrorKind::NoHero);
  const HeroUnit& h = hero_units[*k];
  const AbilityEffect& e = a->effect;
  // A spent hero is refused either way; the reason tells a dash chain or a warp back with charges
  // left, which are not ready, from an ability that is used up.
  if (h.spent) {
    const auto* back = e.get_if<AbilityEffect::WarpBack>();
    if (e.is<AbilityEffect::DashChain>() || (back && h.uses < back->def.charges))
      return DeployError::of(DeployErrorKind::AbilityNotReady);
    return DeployError::of(DeployErrorKind::AbilitySpent);
  }
  const std::int32_t tm = config.calib.tick_ms;
  const std::uint32_t born = ents.spawn_tick[h.id.index];
  if (const auto* w = e.get_if<AbilityEffect::Warp>()) {
    // Opens on the tick itself: born at tick 100 with 3000 ms at 50 ms a tick, the press is taken
    // from tick 160, provided there is something to warp to.
    if (tick < tick_sum(born, ms_as_ticks(w->def.available_after_ms, tm)) ||
        !warp_pick(*this, h.id.index))
      return DeployError::of(DeployErrorKind::AbilityNotReady);
  } else if (const auto* f = e.get_if<AbilityEffect::FlagSpawns>()) {
    // The window shuts on its last tick: born at 100 with 3000 ms, tick 159 is still good and tick
    // 160 finds no hero.
    if (tick >= tick_sum(born, ms_as_ticks(f->def.window_ms, tm)))
      return DeployError::of(DeployErrorKind::NoHero);
  } else if (const auto* m = e.get_if<AbilityEffect::TombMonster>()) {
    const auto run = std::find_if(warps.tombs.begin(), warps.tombs.end(),
                                  [&](const TombRun& r) { return r.monster == h.id; });
    // The window counts from the tick the tomb went; while the tomb stands there is no limit.
    if (run != warps.tombs.end() && run->tomb_gone &&
        tick >= tick_sum(*run->tomb_gone, ms_as_ticks(m->def.window_ms, tm)))
      return DeployError::of(DeployErrorKind::NoHero);
  }
  return std::nullopt;
}

// The order of the tests decides which reason a player sees: lockout, game over, no hero, pending,
// mana, and last the hero's own verdict.
DeployCheck BattleState::check_ability_button(Team team, std::uint64_t button) const {
  // A negative lockout counts as none; cast straight to unsigned it would lock the button almost
  // for good.
  const auto until = static_cast<std::uint32_t>(std::max(config.calib.deploy_lockout_ticks, 0));
  if (tick < until) return DeployError::too_early(tick, until);
  if (outcome || tiebreak_frozen()) return DeployError::of(DeployErrorKind::GameOver);
  const card::AbilityDef* a = button_ability(team, button);
  if (a == nullptr) return DeployError::of(DeployErrorKind::NoHero);
  std::int64_t pending = 0;
  // Skipped while queued commands run, so a press coming from the queue is not refused as pending
  // by its own entry.
  if (!running_commands) {
    for (const PendingCommand& c : commands) {
      if (c.team != team) continue;
      if (const auto* ab = c.kind.as_ability(); ab && ab->button == button)
        return DeployError::of(DeployErrorKind::CardPending);
      // Every command the team has waiting reserves its cost: 3 pending and an ability of 2 need
      // 5.
      pending = add<std::int64_t>(pending, c.cost);
    }
  }
  const std::int64_t need = add<std::int64_t>(a->cost, pending);
  const std::int64_t mana = player(team).mana;
  // Compared in 128 bits so that the scaled cost cannot overflow. The refusal reports whole
  // elixir, with the divisor kept at 1 or more.
  if (fixed::i128{mana} < fixed::i128{need} * mana_unit)
    return DeployError::not_enough_elixir(mana / std::max<std::int64_t>(mana_unit, 1),
                                          fixed::narrow<std::int32_t>(need));
  return button_verdict(team, button);
}

// Takes the press in one of two ways: under a delay it only queues a command, otherwise it pays,
// marks the hero spent and schedules the effect. Both return the hero's id.
Refusable<EntityId> BattleState::press_ability_button(Team team, std::uint64_t button) {
  if (auto refused = check_ability_button(team, button)) return *refused;
  scratch.idle_mark.reset();  // a press between ticks changes the board the last tick left
  const card::AbilityDef* a = button_ability(team, button);
  require(a != nullptr, "checked");
  const auto k = newest_hero(team, *button_hero_card(team, button));
  require(k.has_value(), "checked");
  const EntityId hero = hero_units[*k].id;
  const std::uint32_t delay = config.command_delay_ticks[team_index(team)];
  // A queued press takes no mana and leaves the hero unspent; that happens when the press is made
  // with running_commands set, after the checks have passed again.
  if (delay != 0 && !running_commands) {
    commands.push_back(
        PendingCommand{team, tick, add(delay, tick), a->cost, CommandKind::ability(button)});
    return hero;
  }
  PlayerState& p = player(team);
  p.mana = fixed::sub(p.mana, mul<std::int64_t>(a->cost, mana_unit));
  HeroUnit& h = hero_units[*k];
  h.spent = true;
  const AbilityEffect& e = a->effect;
  // The count stops at 255 instead of wrapping to zero, which would hand the charges back.
  if (e.is<AbilityEffect::WarpBack>() && h.uses < 255) ++h.uses;
  const std::int32_t tm = config.calib.tick_ms;
  std::int32_t ms = ms_floored(a->trigger_ms, tm);
  const bool at_trigger = e.is<AbilityEffect::LevelUp>() || e.is<AbilityEffect::DecoyWarp>() ||
                          e.is<AbilityEffect::Siege>() || e.is<AbilityEffect::WarpBack>() ||
                          e.is<AbilityEffect::LaneSwitch>() || e.is<AbilityEffect::SoulSummon>() ||
                          e.is<AbilityEffect::FlagSpawns>() || e.is<AbilityEffect::Guard>() ||
                          e.is<AbilityEffect::Tether>() || e.is<AbilityEffect::ReRoll>() ||
                          e.is<AbilityEffect::Dismount>();
  // Kinds outside the list fire one tick later: a trigger of 330 ms at 50 ms a tick gives 350 for
  // them and 300 for the listed kinds.
  if (!at_trigger) ms = add(ms, tm);
  // A level-up also stops the hero's quest, if it has one running.
  if (e.is<AbilityEffect::LevelUp>()) {
    const auto q =
        std::find_if(quests.begin(), quests.end(), [&](const QuestRun& r) { return r.id == hero; });
    if (q != quests.end()) q->stopped = true;
  }
  scheduled.push_back(Scheduled{ms, action::Ability{hero, team, a->cost, false, false}});
  return hero;
}

std::vector<AbilityButton> BattleState::ability_buttons(Team team) const {
  std::vector<AbilityButton> out;
  const PlayerState& p = player(team);
  const std::size_t n = p.heroes.size() + p.champions.size();
  for (std::size_t b = 0; b < n; ++b) {
    const auto hero_card = button_hero_card(team, b);
    // A hero whose base card has no hero form gets no entry, so positions in the result may differ
    // from button numbers.
    if (!hero_card) continue;
    AbilityButton row_of;
    // A hero button shows the base card from the player's slot; a champion button shows the same
    // card in both fields.
    row_of.card = b < p.heroes.size() ? p.heroes[b] : *hero_card;
    row_of.hero_card = *hero_card;
    const auto& a = row(*hero_card).ability;
    row_of.cost = a ? a->cost : 0;
    row_of.champion_kind = a && champion_kind(a->effect);
    if (const auto k = newest_hero(team, *hero_card)) {
      const HeroUnit& h = hero_units[*k];
      row_of.hero = h.id;
      // Guarded because both ticks are unsigned and a past recharge would wrap.
      row_of.cooldown_ticks = h.recharge_at > tick ? h.recharge_at - tick : 0;
      if (a && h.spent && !a->effect.is<AbilityEffect::DashChain>()) {
        const auto* back = a->effect.get_if<AbilityEffect::WarpBack>();
        // A warp back shows as spent only once its uses reach its charges; before that it is
        // merely recharging.
        row_of.spent = !back || h.uses >= back->def.charges;
      }
    }
    // Ready leaves out mana and pending commands, so a ready button may still refuse a press.
    row_of.ready = !button_verdict(team, b).has_value();
    out.push_back(row_of);
  }
  return out;
}

// Sets the recharge, may drop the route, and then holds the unit through its cast. The hero record
// may be absent, so each use of it is tested first.
void BattleState::start_ability(EntityId hero) {
  const std::uint32_t slot = hero.index;
  const auto& a = row(ents.card.at(slot)).ability;
  if (!a) return;
  const Calib& c = config.calib;
  const AbilityEffect& e = a->effect;
  const auto h = std::find_if(hero_units.begin(), hero_units.end(),
                              [&](const HeroUnit& u) { return u.id == hero; });
  // The use was counted at the press, so the last charge sets no recharge and the hero stays
  // spent. With charges left, 8000 ms at 50 ms a tick is due 160 ticks from now.
  if (const auto* back = e.get_if<AbilityEffect::WarpBack>();
      back && h != hero_units.end() && h->uses < back->def.charges)
    h->recharge_at = tick_sum(tick, ms_as_ticks(back->def.cooldown_ms, c.tick_ms));
  // An ability without a cast time follows press_route, one with a cast time held_press_route.
  // Flying units keep their route in both cases.
  const bool drop = (a->cast_ms == 0 && c.press_route != PressRoute::Kept) ||
                    (a->cast_ms > 0 && c.held_press_route != HeldPressRoute::Kept);
  const bool dash_kept =
      e.is<AbilityEffect::DashChain>() && c.press_route != PressRoute::Client15535ReplannedWithDash;
  if (drop && !ents.flying[slot] && !dash_kept) ents.route[slot].clear();
  std::int32_t hold = ms_floored(a->cast_ms, c.tick_ms);
  // A deflect holds through its active time less one tick: a 300 ms cast and 1000 ms active at 50
  // ms a tick hold for 1250 ms.
  if (const auto* d = e.get_if<AbilityEffect::Deflect>())
    hold = add(hold, fixed::sub(ms_floored(d->active_ms, c.tick_ms), c.tick_ms));
  // Without a hold, the target and the attack under way stay as they are.
  if (hold <= 0) return;
  // The hold is kept as a stun, and the longer of the two stands, so a cast never shortens a stun
  // already running.
  ents.stun_ms[slot] = std::max(ents.stun_ms[slot], hold);
  if (h != hero_units.end()) h->casting = true;
  // Unless the ability keeps its target, the attack starts over after the hold.
  if (!a->keep_target) {
    ents.target_locked[slot] = false;
    ents.attack_phase[slot] = AttackPhase::Idle;
    ents.attack_ms[slot] = 0;
    ents.attack_load_ms[slot] = 0;
  }
}

// Drops the records of dead heroes first, then gives back the press to those whose recharge is
// due.
void BattleState::hero_recharge() {
  std::erase_if(hero_units, [&](const HeroUnit& h) { return !ents.is_alive(h.id); });
  for (HeroUnit& h : hero_units)
    if (h.recharge_at != 0 && h.recharge_at <= tick) {
      // Zero means no recharge is set, so it is cleared here to act once. The use count stays,
      // which is what limits the charges.
      h.spent = false;
      h.recharge_at = 0;
    }
}

}  // namespace skirmosim::state
