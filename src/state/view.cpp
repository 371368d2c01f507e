/*
 * Turns one slot of the battle state into a flat snapshot: stored columns are copied, while a
 * charge meter, status flags and an ability countdown are derived. The flags join the bits a card
 * row owes to the catalogue, the marks of running ability records and the slot's own columns. The
 * first two come from shared walks, each with a one-slot lookup, used by the snapshot, and a
 * prebuilt table for asking about many slots. A new source of a mark belongs in the walk, so that
 * both forms see it.
 */
#include "state/view.hpp"

#include <algorithm>

namespace skirmosim::state {

using card::AbilityEffect;
using card::CardDef;
using fixed::add;

namespace {

// The unit a hero form's ability puts down in its place, if any: a unit of a hero row too.
std::uint16_t hero_unit(const card::CardDb& db, std::uint16_t hero) {
  const auto& ab = db.row(hero).ability;
  if (!ab) return card::NO_ROW;
  const auto& e = ab->effect;
  if (const auto* g = e.get_if<AbilityEffect::GroundToAir>()) return g->unit;
  if (const auto* g = e.get_if<AbilityEffect::Siege>()) return g->def.unit;
  if (const auto* g = e.get_if<AbilityEffect::ReRoll>()) return g->def.unit;
  if (const auto* g = e.get_if<AbilityEffect::Dismount>()) return g->def.walker;
  return card::NO_ROW;
}

// Every row that owes a status bit to the catalogue alone, with the bit: the evolved forms, the
// hero forms and the units the hero forms put down in their place.
template <class F>
void each_card_bit(const card::CardDb& db, F mark) {
  // The range is half open: a pair of 10 and 13 marks rows 10, 11 and 12.
  for (const auto& [from, to] : db.evolution_pairs)
    for (std::uint32_t r = from; r < to; ++r) mark(static_cast<std::uint16_t>(r), STATUS_EVOLVED);
  for (const auto& [base, hero] : db.hero_form_links) {
    mark(hero, STATUS_HERO);
    if (const std::uint16_t unit = hero_unit(db, hero); unit != card::NO_ROW)
      mark(unit, STATUS_HERO);
  }
}

// Other covers the records that make an ability active without giving an end tick to count down
// to.
enum class Run : std::uint8_t { Casting, Deflect, Strike, Other };

// Every record of a running ability, with the unit it names, its kind and, for a deflect or a
// strike run, the tick it ends on.
template <class F>
void each_run(const BattleState& s, F f) {
  for (const HeroUnit& h : s.hero_units)
    if (h.casting) f(h.id, Run::Casting, 0u);
  for (const auto& [who, until] : s.deflects) f(who, Run::Deflect, until);
  for (const StrikeRun& r : s.warps.strikes) f(r.id, Run::Strike, r.until);
  const auto other = [&](const auto& list, auto who) {
    for (const auto& r : list) f(who(r), Run::Other, 0u);
  };
  const auto id = [](const auto& r) { return r.id; };
  const auto& w = s.warps;
  other(s.chains, id);
  other(s.spins, id);
  other(s.lifts, id);
  other(s.throws, [](const auto& r) { return r.hero; });
  other(s.slaps.runs, id);
  other(s.taunts.areas, [](const auto& r) { return r.by; });
  other(w.runs, id);
  other(w.magic, id);
  other(w.sieges, id);
  other(w.rerolls, id);
  other(w.dismounts, id);
  other(w.lanes, id);
  other(w.soul_runs, id);
}

// One record's mark on its unit: only the first deflect and the first strike run count.
void note(SlotRuns& r, Run kind, std::uint32_t ticks_left) {
  switch (kind) {
    case Run::Casting:
      r.windup = true;
      return;
    case Run::Deflect:
      // The count is raised before the flag is set: deflects with 5 and then 9 ticks left give 5,
      // and a strike with 8 left still lifts that to 8.
      if (!r.deflect) r.ticks = std::max(r.ticks, ticks_left);
      r.deflect = true;
      return;
    case Run::Strike:
      if (!r.strike) r.ticks = std::max(r.ticks, ticks_left);
      r.strike = true;
      return;
    case Run::Other:
      r.other = true;
      return;
  }
}

std::uint32_t ticks_until(const BattleState& s, std::uint32_t until) {
  // Unsigned, so a tick already reached must give 0 rather than wrap: at tick 10, an end of 12
  // leaves 2 and an end of 10 leaves 0.
  return until > s.tick ? until - s.tick : 0u;
}

SlotRuns runs_of(const BattleState& s, std::uint32_t i) {
  // Carrying the slot's present generation keeps out records that name an earlier unit of the same
  // slot.
  const EntityId id{i, s.ents.generation.at(i)};
  SlotRuns runs;
  each_run(s, [&](EntityId who, Run kind, std::uint32_t until) {
    if (who == id) note(runs, kind, ticks_until(s, until));
  });
  return runs;
}

}  // namespace

CardStatusBits::CardStatusBits(const card::CardDb& db) : bits_(db.rows.size(), 0) {
  each_card_bit(db, [&](std::uint16_t row, std::uint32_t bit) {
    // A row can be marked more than once, so bits are joined, not assigned. Each row keeps one
    // byte, so a bit marked by the walk has to fit in eight.
    if (row < bits_.size()) bits_[row] |= static_cast<std::uint8_t>(bit);
  });
}

std::uint32_t card_status_bits(const card::CardDb& db, std::uint16_t card) {
  std::uint32_t bits = 0;
  each_card_bit(db, [&](std::uint16_t row, std::uint32_t bit) {
    if (row == card) bits |= bit;
  });
  return bits;
}

RunTable::RunTable(const BattleState& s) {
  const Entities& e = s.ents;
  each_run(s, [&](EntityId who, Run kind, std::uint32_t until) {
    // A record of a slot since reused names nothing live.
    if (who.index >= e.len() || e.generation[who.index] != who.generation) return;
    // The slot index is enough to match on, as the generation test above has left only records of
    // the slot's present unit.
    auto it = std::find_if(named_.begin(), named_.end(),
                           [&](const auto& n) { return n.first == who.index; });
    if (it == named_.end()) it = named_.insert(named_.end(), {who.index, SlotRuns{}});
    note(it->second, kind, ticks_until(s, until));
  });
}

// A slot without an entry reads as having no runs. The answer is as of the table's construction,
// so build a new one once the battle has moved on.
SlotRuns RunTable::of(std::uint32_t slot) const {
  for (const auto& [i, runs] : named_)
    if (i == slot) return runs;
  return {};
}

// A fill from 0 to 1000. The first mechanic that applies decides it, so a card with a charge never
// shows its load or its damage ramp.
std::int32_t charge_meter(const BattleState& s, std::uint32_t slot) {
  const Entities& e = s.ents;
  const CardDef& d = s.row(e.card.at(slot));
  if (d.charge) {
    if (e.charged.at(slot)) return 1000;
    // Negative progress is raised to 0 first; cast to unsigned as it is, it would read as a full
    // meter. Progress of 300 towards a need of 1200 gives 250.
    const std::uint64_t p = static_cast<std::uint64_t>(std::max(e.charge_progress.at(slot), 0));
    return static_cast<std::int32_t>(
        std::min<std::uint64_t>(p * 1000 / static_cast<std::uint64_t>(s.charge_need(slot)), 1000));
  }
  if (d.load_first_hit && d.load_time_ms > 0) {
    const std::int64_t l = std::max(e.attack_load_ms.at(slot), 0);
    return static_cast<std::int32_t>(std::min<std::int64_t>(l * 1000 / d.load_time_ms, 1000));
  }
  if (d.variable_damage) {
    // Without a target the ramp reads empty, whatever the attack clock holds.
    if (!e.target.at(slot)) return 0;
    const std::int64_t a = std::max(e.attack_ms.at(slot), 0);
    const std::int32_t span = add(d.variable_damage->time1_ms, d.variable_damage->time2_ms);
    return static_cast<std::int32_t>(std::min<std::int64_t>(a * 1000 / std::max(span, 1), 1000));
  }
  return 0;
}

// Both card_bits and runs must belong to slot i; they may come from the one-slot lookups or from
// the tables.
SlotStatus slot_status(const BattleState& s, std::uint32_t i, std::uint32_t card_bits,
                       const SlotRuns& runs) {
  const Entities& e = s.ents;
  std::uint32_t bits = card_bits;
  if (i < e.tunnel_dest.size() && e.tunnel_dest[i]) bits |= STATUS_UNDERGROUND;
  if (e.hide.at(i) == HideState::Hidden) bits |= STATUS_HIDDEN;
  if (e.cloned.at(i)) bits |= STATUS_CLONE;
  if (e.charged.at(i)) bits |= STATUS_CHARGED;
  if (e.flying.at(i) && e.grounded_ms.at(i) > 0) bits |= STATUS_GROUNDED;
  if (runs.windup) bits |= STATUS_ABILITY_WINDUP;

  std::uint32_t ticks = runs.ticks;
  bool active = false;
  const auto& ab = s.row(e.card.at(i)).ability;
  const auto* self = ab ? ab->effect.get_if<AbilityEffect::SelfBuff>() : nullptr;
  if (self) {
    // A slot's id is one above the buff's own number, so buff 4 is found as id 5.
    for (const BuffSlot& b : e.buffs_of(i))
      if (b.id == self->buff.buff + 1 && b.ms > 0) {
        // Whole ticks only: 120 ms at 50 ms a tick shows 2, and less than one tick still counts as
        // active with 0 left. The longer of buff and run wins.
        active = true;
        ticks = std::max(ticks, static_cast<std::uint32_t>(b.ms) /
                                    static_cast<std::uint32_t>(s.config.calib.tick_ms));
        break;
      }
  }
  // A windup is not counted here, so a unit that is only casting shows its windup flag with no
  // active flag and 0 ticks.
  active = active || runs.deflect || runs.strike || runs.other;
  if (!active) return {bits, 0};
  return {bits | STATUS_ABILITY_ACTIVE, ticks};
}

// Does not ask whether the unit is alive. Each call walks the catalogue links and all run records
// again for its one slot.
EntityView view(const BattleState& s, std::uint32_t i) {
  const Entities& e = s.ents;
  EntityView v;
  v.index = i;
  v.generation = e.generation.at(i);
  v.team = e.team.at(i);
  v.kind = e.kind.at(i);
  v.card = e.card.at(i);
  v.display_card = e.source.at(i) != NO_ROW ? e.source[i] : v.card;
  v.name = s.row(v.card).name;
  v.team_seq = e.team_seq.at(i);
  v.level = e.level.at(i);
  v.pos = e.pos.at(i);
  v.facing = e.facing.at(i);
  v.seg_dir = e.seg_dir.at(i);
  v.route = e.route.at(i);
  v.speed = e.speed.at(i);
  v.hp = e.hp.at(i);
  v.max_hp = e.max_hp.at(i);
  v.shield = e.shield.at(i);
  v.radius = e.radius.at(i);
  v.flying = e.flying.at(i);
  v.buffs = e.buffs_of(i);
  v.target = e.target.at(i);
  v.attack_phase = e.attack_phase.at(i);
  v.deploy_ms = e.deploy_ms.at(i);
  v.stun_ms = e.stun_ms.at(i);
  v.knock_ms = e.knock_ms.at(i);
  v.push_speed = e.push_speed.at(i);
  v.push_active = e.push_active.at(i);
  v.avoid_offset = e.avoid_offset.at(i);
  if (i < e.tunnel_dest.size()) v.tunnel_dest = e.tunnel_dest[i];
  v.hide = e.hide.at(i);
  v.hide_ms = e.hide_ms.at(i);
  v.hidden = v.hide == HideState::Hidden;
  v.spawn_ms = e.spawn_ms.at(i);
  v.spawn_wave_left = e.spawn_wave_left.at(i);
  v.charge_progress = e.charge_progress.at(i);
  v.charged = e.charged.at(i);
  v.enchant = e.enchant.at(i);
  v.enchant_state = e.enchant_state.at(i);
  v.enchant_ms = e.enchant_ms.at(i);
  v.grounded_ms = e.grounded_ms.at(i);
  v.cloned = e.cloned.at(i);
  // A mount that has died is left out, so a mount shown here is a live unit.
  if (const auto& m = e.attached_to.at(i); m && e.is_alive(*m)) v.mount = m;
  v.charge = charge_meter(s, i);
  const SlotStatus status = slot_status(s, i, card_status_bits(s.cards(), v.card), runs_of(s, i));
  v.status_flags = status.flags;
  v.ability_ticks = status.ability_ticks;
  return v;
}

std::int64_t protocol_uid(const BattleState& s, const std::optional<EntityId>& id) {
  if (!id || !s.ents.is_alive(*id)) return -1;
  const std::uint32_t i = id->index;
  // Red takes the odd numbers and the other side the even ones, so equal sequence numbers do not
  // collide: 7 gives 15 for Red and 14 otherwise. Widening before doubling avoids overflow.
  return 2 * std::int64_t{s.ents.team_seq[i]} + (s.ents.team[i] == Team::Red ? 1 : 0);
}

}  // namespace skirmosim::state
