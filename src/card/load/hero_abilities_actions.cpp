// The kinds that change the hero itself: a group of steps at the trigger (a buff, a shield, a
// taunt, a form worn while the buff lasts), and the level set on a quest clock.

#include <tuple>
#include <utility>

#include "card/load/hero_abilities.hpp"
#include "card/load/hero_abilities_checks.hpp"

namespace skirmosim::card {

using hero::fmt;
using hero::subtiles;

namespace {

// (delay, form, override) as the step gives it.
using FormSwap = std::tuple<std::int32_t, std::string, bool>;

// The step gives the share and the hero row gives the full amount; the two are stored side by
// side, not multiplied. A row with 200 shield hitpoints and a step share of 50 becomes
// SetShield{200, 50}.
Result<AbilityStep> shield_step(const std::string& step, const RawAbilityStep& s,
                                const CardDef& hero) {
  if (!s.pct || *s.pct < 0 || *s.pct > 100)
    return text::refuse("{}: a shield step with no share", {step});
  if (s.delay_ms != 0 || hero.shield_hitpoints <= 0)
    return text::refuse(
        "{}: a shield set after the trigger, or on a row with no shield; not simulated", {step});
  return AbilityStep{0, AbilityAction(AbilityAction::SetShield{hero.shield_hitpoints, *s.pct})};
}

Result<AbilityStep> taunt_step(const std::string& step, const RawAbilityStep& s,
                               const std::vector<CardDef>& rows) {
  if (s.delay_ms != 0) return text::refuse("{}: a taunt after the trigger; not simulated", {step});
  TauntDef t;
  if (s.stop_if_row) {
    // The first row whose unit name or card name matches wins. A name that matches no loaded row
    // is not refused: `stop_unit` then keeps the default that TauntDef gives it.
    for (std::size_t r = 0; r < rows.size(); ++r) {
      if (rows[r].unit_name == *s.stop_if_row || rows[r].name == *s.stop_if_row) {
        t.stop_unit = static_cast<std::uint16_t>(r);
        break;
      }
    }
  }
  constexpr std::string_view NO = "{}: a taunt with no {}";
  // The four numbers are checked in a fixed order, so a step that lacks several is refused for the
  // first: radius, life, duration, tower duration.
  auto radius = hero::need_positive(s.radius_milli, NO, step, "radius");
  SK_TRY(radius);
  auto life = hero::need_positive(s.life_ms, NO, step, "life");
  SK_TRY(life);
  auto troop = hero::need_positive(s.troop_ms, NO, step, "duration");
  SK_TRY(troop);
  auto tower = hero::need_positive(s.tower_ms, NO, step, "tower duration");
  SK_TRY(tower);
  t.radius = subtiles(*radius);
  t.life_ms = *life;
  // A target flag the step leaves out counts as false, so a step that gives neither is built with
  // both off.
  t.hits_air = s.hits_air.value_or(false);
  t.hits_ground = s.hits_ground.value_or(false);
  t.troop_ms = *troop;
  t.tower_ms = *tower;
  return AbilityStep{0, AbilityAction(AbilityAction::Taunt{t})};
}

Result<AbilityStep> buff_step(const std::string& step, const RawAbilityStep& s, const CardDef& hero,
                              BuffTable& buffs) {
  if (s.delay_ms != 0)
    return text::refuse("{}: a buff {} ms after the trigger is not scheduled; not simulated",
                        {step, text::num(s.delay_ms)});
  if (!s.buff) return text::refuse("{}: a buff step with no buff", {step});
  auto def = s.buff->convert_opts(step, false, true);
  SK_TRY(def);
  // The buff has to be in the table before the next check, which reads its damage multiplier back
  // from the stored row by the index returned here.
  auto applied = buffs.apply_def(*def, *s.buff, s.time_ms, step);
  SK_TRY(applied);
  // A damage multiplier scales the hero's own strike; a shot or a second attack would escape it.
  if (buffs.row(applied->buff).damage_pct != 0 && (hero.projectile || hero.attack_select))
    return text::refuse(
        "{}: a DamageMultiplier on a hero that does not strike with its own damage; not "
        "simulated",
        {step});
  return AbilityStep{0, AbilityAction(AbilityAction::OwnBuff{*applied})};
}

}  // namespace

// Works in two passes. The first turns shield, taunt and buff steps into engine steps in table
// order and sets form steps aside in `swaps`. The second counts the buffs and then judges the
// swaps against them, which must wait because a form step may come before the buff it depends on.
Result<AbilityEffect> action_group(std::string_view label,
                                   const std::optional<std::vector<RawAbilityStep>>& steps,
                                   const CardDef& hero, BuffTable& buffs,
                                   const std::vector<CardDef>& rows) {
  AbilityEffect::ActionGroup group;
  std::vector<FormSwap> swaps;
  static const std::vector<RawAbilityStep> NONE;
  std::size_t i = 0;
  for (const RawAbilityStep& s : steps ? *steps : NONE) {
    // Steps are numbered from 0 in refusals, form steps included, so the number is the position in
    // the table's list and not in `group.steps`.
    const std::string step = fmt("{}: step {}", {label, text::num(static_cast<std::int64_t>(i++))});
    if (s.do_ == "shield") {
      auto made = shield_step(step, s, hero);
      SK_TRY(made);
      group.steps.push_back(std::move(*made));
    } else if (s.do_ == "taunt") {
      auto made = taunt_step(step, s, rows);
      SK_TRY(made);
      group.steps.push_back(std::move(*made));
    } else if (s.do_ == "buff") {
      auto made = buff_step(step, s, hero, buffs);
      SK_TRY(made);
      group.steps.push_back(std::move(*made));
    } else if (s.do_ == "form") {
      if (!s.form || s.form->empty()) return text::refuse("{}: a form step with no form", {step});
      const bool override_finish = s.override_attack_finish.value_or(false);
      if (s.attack_finish_time_ms && !override_finish)
        return text::refuse(
            "{}: form {} sets an AttackFinishTime without OverrideAttackFinishTime; not "
            "simulated",
            {step, *s.form});
      // Nothing joins `group.steps` yet: a valid pair of swaps becomes one step at the end.
      swaps.emplace_back(s.delay_ms, *s.form, override_finish);
    } else {
      return text::refuse("{}: a step that does {}; not simulated", {step, s.do_});
    }
  }

  // Points into `group.steps`, so it is good only until that vector next grows. It keeps the first
  // buff found; the swap check also demands that there be exactly one.
  const AbilityAction::OwnBuff* one_buff = nullptr;
  std::size_t own_buffs = 0;
  for (const AbilityStep& s : group.steps) {
    if (const auto* b = s.action.get_if<AbilityAction::OwnBuff>()) {
      if (own_buffs++ == 0) one_buff = b;
    }
  }
  // A group made of shields and taunts alone ends here, as does a missing or empty step list.
  if (own_buffs == 0)
    return text::refuse("{}: an action group that hangs no buff; not simulated", {label});

  if (!swaps.empty()) {
    // The only swap the engine runs: into another form at the trigger, and back into the
    // hero's own unit exactly when the one buff ends.
    const bool worn = swaps.size() == 2 && own_buffs == 1 && std::get<0>(swaps[0]) == 0 &&
                      std::get<1>(swaps[0]) != hero.unit_name &&
                      std::get<1>(swaps[1]) == hero.unit_name && !std::get<2>(swaps[1]) &&
                      std::get<0>(swaps[1]) == one_buff->apply.time_ms;
    // For a hero whose unit is A, with one buff of 5000 ms, the swaps (0, B, true) and (5000, A,
    // false) pass and give FormWhileBuff{buff, true}. A return at 4000 ms is refused, and so is
    // the same pair listed in the opposite order, since the swaps are compared as listed and not
    // sorted.
    if (!worn)
      return text::refuse(
          "{}: form swaps {} are not one form worn for the one buff's life; not simulated",
          {label, text::dbg(swaps)});
    // Copied out before the push below, which may move the steps and leave `one_buff` dangling.
    const std::uint16_t buff = one_buff->apply.buff;
    // The new step carries the buff and the first swap's override flag; the name of the worn form
    // is not passed on.
    group.steps.push_back(
        AbilityStep{0, AbilityAction(AbilityAction::FormWhileBuff{buff, std::get<2>(swaps[0])})});
  }
  return AbilityEffect(std::move(group));
}

// Hands `action_group` the rows loaded so far, where a taunt looks up its stop row. The kind adds
// no rows of its own.
Result<HeroKind> read_action_group(const HeroKindInput& in) {
  auto effect = action_group(in.label, in.ability.effect.steps, in.hero, in.buffs, in.db.rows);
  SK_TRY(effect);
  return HeroKind{std::move(*effect), std::nullopt, {}};
}

Result<HeroKind> read_level_up(const HeroKindInput& in) {
  const RawAbilityEffect& e = in.ability.effect;
  bool gains = e.levels && !e.levels->empty();
  if (gains) {
    // One gain below 1 spoils the whole list: {1, 2} passes, {1, 0} is refused with the same text
    // as an empty list.
    for (std::int32_t l : *e.levels) gains = gains && l >= 1;
  }
  if (!gains) return text::refuse("{}: a level set with no gains", {in.label});
  if (!e.heal_missing_pct || *e.heal_missing_pct < 0 || *e.heal_missing_pct > 100)
    return text::refuse("{}: a heal share outside 0..=100", {in.label});
  if (!e.quest) return text::refuse("{}: a level set with no quest", {in.label});
  const RawQuest& q = *e.quest;
  // The interval must be above 0, while the start delay, the time per hit and the number of resets
  // may each be 0.
  if (q.start_delay_ms < 0 || q.interval_ms <= 0 || q.per_hit_ms < 0 || q.max_resets < 0)
    return text::refuse("{}: its quest's clock", {in.label});
  // This test is on the converted hero row, not on the effect, so a change to the hero's own
  // shield or death damage can turn a working ability into a refusal.
  if (in.hero.shield_hitpoints != 0 || in.hero.death_damage != 0)
    return text::refuse("{}: a level set on a row with a shield or a death blow is not simulated",
                        {in.label});
  AbilityEffect::LevelUp up;
  up.levels = *e.levels;
  up.heal_missing_pct = *e.heal_missing_pct;
  up.quest = QuestDef{q.start_delay_ms, q.interval_ms, q.per_hit_ms, q.max_resets};
  return HeroKind{AbilityEffect(std::move(up)), std::nullopt, {}};
}

}  // namespace skirmosim::card
