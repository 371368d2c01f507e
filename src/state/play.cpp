// Play resolution (the card actually played, its level and cost) and playing a hand card: pay,
// cycle the hand, count evolutions, record the play and queue what goes on the board.

#include <algorithm>

#include "state/battle_state.hpp"

namespace skirmosim::state {

using card::CardDef;
using card::CardKind;
using fixed::add;
using fixed::i128;
using fixed::mul;

// Changes nothing, so it can also serve for prices. The cases are tried in order: variant, ready
// evolution, hero form, plain card, Mirror; the first that applies decides the card and the cost.
Refusable<Play> BattleState::resolve_play(std::uint8_t team, std::size_t slot) const {
  if (slot >= HAND_SIZE) return DeployError::of(DeployErrorKind::BadSlot);
  const std::size_t t = team & 1;
  const PlayerState& p = players[t];
  if (slot >= p.hand.size() || p.hand[slot] == NO_ROW)
    return DeployError::of(DeployErrorKind::EmptySlot);
  const std::uint16_t hand_card = p.hand[slot];
  std::int32_t level = config.card_level[t];
  const auto& deck = config.decks[t];
  // Only a side with levels by deck entry needs to know which entry the card is.
  const auto& levels = config.deck_levels[t];
  for (std::size_t i = 0; !levels.empty() && i < deck.size(); ++i) {
    const auto r = cards().index(deck[i]);
    if (!r || *r != hand_card) continue;
    // The first deck entry of the card decides. An entry beyond the end of the level list keeps
    // the side's common level.
    if (i < levels.size()) level = levels[i];
    break;
  }
  const CardDef& d = row(hand_card);
  if (d.spell) {
    if (const auto* v = d.spell->shape.get_if<card::SpellShape::Variant>()) {
      require(!v->options.empty(), "the loader refuses a variant card with no option");
      // The last option is the fallback when no trigger is met; otherwise the first one met wins,
      // so the order of the options matters.
      const card::VariantOption* chosen = &v->options.back();
      for (const auto& o : v->options) {
        // Compares mana / mana_unit with trigger_milli / 1000 without dividing: a trigger of 6000
        // is met exactly at 6 * mana_unit under AtLeast. The 128-bit products cannot overflow.
        const i128 held = i128{p.mana} * 1000;
        const i128 need = i128{o.trigger_milli} * mana_unit;
        const bool met = config.calib.variant_trigger_compare == VariantTriggerCompare::AtLeast
                             ? held >= need
                             : held > need;
        if (met) {
          chosen = &o;
          break;
        }
      }
      return Play{level, row(chosen->card).elixir, hand_card, chosen->card};
    }
  }
  // An evolved play costs what the base card costs, while a hero form below brings its own price.
  // With cycles = 2, two counted plays make the third one evolved.
  for (const EvoCounter& e : p.evo)
    if (e.card == hand_card && e.plays >= e.cycles) return Play{level, d.elixir, hand_card, e.form};
  if (std::find(p.heroes.begin(), p.heroes.end(), hand_card) != p.heroes.end()) {
    for (const auto& [base, hero] : cards().hero_form_links)
      if (base == hand_card) return Play{level, row(hero).elixir, hand_card, hero};
    fault("try_new admits form 2 only on a card with a hero form");
  }
  if (!(d.spell && d.spell->shape.is<card::SpellShape::Mirror>()))
    return Play{level, d.elixir, hand_card, hand_card};
  if (!p.last_played) return DeployError::of(DeployErrorKind::NothingToMirror);
  const auto& offset = cards().globals.mirror_level_offset;
  require(offset.has_value(), "the loader refuses a Mirror without MIRROR_LEVEL_OFFSET");
  const std::uint16_t copy = *p.last_played;
  const std::int32_t copy_level = add(level, *offset);
  // The raised level may not exist for the copied card, so it is checked here and refused rather
  // than played.
  auto ok = cards().check_levels(copy, copy_level);
  if (!ok.ok()) return DeployError::invalid_level(ok.error());
  // The copy's price is added to the Mirror's own: 4 and 1 make 5. hand_card stays the Mirror, so
  // that is the card that cycles.
  return Play{copy_level, add(row(copy).elixir, d.elixir), hand_card, copy};
}

// A slot that resolves to a refusal, such as an empty one or a Mirror with nothing to copy, stays
// at -1. Whether the side can afford the price plays no part.
std::array<std::int32_t, HAND_SIZE> BattleState::hand_costs(Team team) const {
  std::array<std::int32_t, HAND_SIZE> out;
  out.fill(-1);
  for (std::size_t s = 0; s < HAND_SIZE; ++s) {
    const auto r = resolve_play(static_cast<std::uint8_t>(team_index(team)), s);
    if (r.ok()) out[s] = r.value().cost;
  }
  return out;
}

// Validates first, then either queues a command or plays the card at once. Nothing in the battle
// is changed before the check passes, so a refusal there leaves the state as it was.
Refusable<Vec2> BattleState::deploy_slot(std::uint8_t team, std::size_t slot, std::int32_t x,
                                         std::int32_t y) {
  if (auto refused = check_deploy_slot(team, slot, x, y)) return *refused;
  // A play between ticks changes the board the last tick left.
  scratch.idle_mark.reset();
  const Team side = team_of_index(team & 1);
  const Calib& c = config.calib;
  const std::uint32_t delay = config.command_delay_ticks[team & 1];
  // With a delay, nothing is paid and the hand stays as it is; the command holds only the hand
  // card, the raw tap and the cost as of now. The form and level are not stored. While commands
  // run, this branch is skipped, or a due command would be queued again.
  if (delay > 0 && !running_commands) {
    const auto r = resolve_play(team, slot);
    if (!r.ok()) return r.error();
    commands.push_back(PendingCommand{side, tick, fixed::add<std::uint32_t>(tick, delay),
                                      r.value().cost,
                                      CommandKind::deploy(r.value().hand_card, Vec2{x, y})});
    return Vec2{x, y};
  }
  const auto resolved = resolve_play(team, slot);
  if (!resolved.ok()) return resolved.error();
  const Play play = resolved.value();
  const Vec2 point = resolve_point_judged(team, play.card, x, y, true);
  const CardDef& d = row(play.card);
  // Heroes, variants and Mirror copies also differ from the hand card, so the evolution record is
  // tested too.
  const bool evolved = play.card != play.hand_card && d.evo.has_value();
  const std::int32_t period = c.hand_refill_ms[static_cast<std::size_t>(clock_regime())];
  PlayerState& p = player(side);
  p.mana = fixed::sub(p.mana, mul<std::int64_t>(play.cost, mana_unit));
  for (EvoCounter& e : p.evo)
    if (e.card == play.hand_card) {
      // An evolved play starts the count again at 0; any other adds one, held at 255 so the byte
      // does not wrap.
      e.plays = evolved ? 0 : static_cast<std::uint8_t>(std::min(e.plays + 1, 255));
      break;
    }
  // The played card joins the back before the draw, so with an otherwise empty queue it returns at
  // once. The draw fills the first empty slot, which need not be the one just played. While a
  // refill is still running, the slot stays empty here.
  p.queue.push_back(play.hand_card);
  p.hand[slot] = NO_ROW;
  if (p.refill_ms == 0 && !p.queue.empty()) {
    for (std::uint16_t& h : p.hand)
      if (h == NO_ROW) {
        h = p.queue.front();
        p.queue.pop_front();
        break;
      }
    p.refill_ms = add(period, c.tick_ms);
  }
  const CardDef& hand_row = row(play.hand_card);
  const bool mirror = hand_row.spell && hand_row.spell->shape.is<card::SpellShape::Mirror>();
  // A Mirror leaves the record alone, so a second Mirror copies the same card. An evolved play is
  // recorded as its base card, so a Mirror does not repeat the evolution.
  if (!mirror) p.last_played = evolved ? play.hand_card : play.card;
  for (const auto& [base, hero] : cards().hero_form_links) {
    const auto& ab = row(hero).ability;
    const auto* flag = ab ? ab->effect.get_if<card::AbilityEffect::FlagSpawns>() : nullptr;
    if (!flag) continue;
    const auto& group = flag->def.group;
    if (hero != play.card && std::find(group.begin(), group.end(), play.card) == group.end())
      continue;
    auto& plays = warps.flag_plays;
    // Erasing before adding keeps one entry per side and hero, with the tick of the latest play.
    // Playing a member of the flag's group counts as well as the hero itself.
    std::erase_if(plays,
                  [&](const auto& e) { return std::get<0>(e) == side && std::get<1>(e) == hero; });
    plays.emplace_back(side, hero, tick);
  }
  for (TombRun& tr : warps.tombs) {
    // Only this side's runs that are unpressed and began before this tick are reset, by a play of
    // the form or of its base card.
    if (tr.team != side || tr.pressed || tr.made >= tick) continue;
    const auto& ab = row(tr.form).ability;
    const auto* tomb = ab ? ab->effect.get_if<card::AbilityEffect::TombMonster>() : nullptr;
    if (tomb && (tr.form == play.card || tomb->def.base == play.card)) tr.reset = true;
  }
  const auto append = [&](std::vector<PendingSpawn> members) {
    for (PendingSpawn& m : members) spawn_queue.push_back(std::move(m));
  };
  if (d.kind == CardKind::Spell) {
    const auto* summon = d.spell ? d.spell->shape.get_if<card::SpellShape::Summon>() : nullptr;
    if (!summon) {
      PendingSpawn s;
      s.team = side;
      s.card = play.card;
      s.level = play.level;
      s.pos = point;
      spawn_queue.push_back(s);
    } else {
      // A summoning spell lays its unit as a formation at the unit's own level, derived from the
      // spell's level.
      auto ul = cards().unit_level(play.card, summon->unit, std::nullopt, play.level);
      require(ul.ok(), "validated at check_levels");
      append(formation_members_with(side, summon->unit, ul.value(), point.x, point.y));
    }
  } else if (d.deploy_spawn_area) {
    // These spells start at once instead of waiting in the spawn queue.
    auto cast = cast_spells(side, play.card, play.level, point);
    require(cast.ok(), "level validated at enqueue");
    for (Spell& s : cast.value()) spells.push_back(std::move(s));
  } else if (!d.spawn_pathfind) {
    append(formation_members_with(side, play.card, play.level, point.x, point.y));
    if (d.evo && d.evo->army) {
      const card::ArmyDef& army = *d.evo->army;
      const bool red = side == Team::Red;
      // The offset is subtracted in the side's own frame and the result mapped back, so the
      // General stands on the same relative side of the point for both teams.
      const Vec2 own = config.arena.from_frame(red, point);
      const Vec2 at = config.arena.from_frame(
          red, Vec2{fixed::sub(own.x, mul(army.general_offset_x, fixed::SUBTILE_PER_MILLITILE)),
                    fixed::sub(own.y, mul(army.general_offset_y, fixed::SUBTILE_PER_MILLITILE))});
      auto gl = cards().unit_level(play.card, army.general.unit, std::nullopt, play.level);
      require(gl.ok(), "the General's level is validated at try_new");
      PendingSpawn g;
      g.team = side;
      g.card = army.general.unit;
      g.level = gl.value();
      g.pos = at;
      g.source = play.card;
      spawn_queue.push_back(g);
    }
  } else {
    PendingSpawn s;
    s.team = side;
    s.card = play.card;
    s.level = play.level;
    s.pos = point;
    if (c.spawn_pathfind_destination == SpawnPathfindDestination::OrdinaryGroundDeployPoint) {
      // Only the first member's position is borrowed; one unit is queued, and it keeps the
      // resolved point if the formation is empty.
      const auto members = formation_members_with(side, play.card, play.level, point.x, point.y);
      if (!members.empty()) s.pos = members.front().pos;
    }
    spawn_queue.push_back(s);
  }
  return point;
}

}  // namespace skirmosim::state
