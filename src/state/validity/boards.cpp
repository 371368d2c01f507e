#include "state/validity/boards.hpp"

#include <algorithm>
#include <limits>

#include "state/validity/bounds.hpp"
#include "state/validity/evo.hpp"
#include "state/validity/holds.hpp"
#include "state/validity/refusal.hpp"
#include "state/validity/warps.hpp"

namespace skirmosim::state::validity {

namespace {

// The ability of kind T on a catalogue row, or null.
template <class T>
const T* ability_of(const BattleState& s, std::uint16_t row) {
  if (row >= s.cards().rows.size()) return nullptr;
  const auto& ability = s.row(row).ability;
  return ability ? ability->effect.get_if<T>() : nullptr;
}

// The ability of kind T on a live unit's row, or null: a run whose unit has none ends unread.
template <class T>
const T* ability_of(const BattleState& s, EntityId id) {
  return s.ents.is_alive(id) ? ability_of<T>(s, s.ents.card[id.index]) : nullptr;
}

// What is left of a chain of `count`: it starts at the count and each hop takes one off, the
// last hop from one (or from the count, when it is none) with no next.
Status chain_left(const Bounds& b, const Name& m, std::int32_t left, std::int32_t count,
                  bool hop_to_come) {
  const std::int64_t lo = std::min(0, count) - (hop_to_come ? 0 : 1);
  return b.within(m, left, lo, std::max(count, 0));
}

Status check_heroes(const Bounds& b, const BattleState& s) {
  SK_TRY(one_a_hero(b, "chains", s.chains, by_id));
  SK_TRY(one_a_hero(b, "spins", s.spins, by_id));
  for (std::size_t k = 0; k < s.hero_units.size(); ++k) {
    const HeroUnit& h = s.hero_units[k];
    const Name m = at("hero_units", k);
    SK_TRY(run_unit(b, m.dot("id"), h.id, "hero"));
    SK_TRY(b.ahead(m.dot("recharge_at"), h.recharge_at));
  }
  for (std::size_t k = 0; k < s.chains.size(); ++k) {
    const ChainRun& r = s.chains[k];
    const Name m = at("chains", k);
    SK_TRY(run_unit(b, m.dot("id"), r.id, "dash chain"));
    SK_TRY(b.past(m.dot("mark"), r.mark));
    SK_TRY(b.id(m.dot("target"), r.target));
    SK_TRY(b.ids(m.dot("hit"), r.hit));
    if (const auto* d = ability_of<card::AbilityEffect::DashChain>(s, r.id))
      SK_TRY(chain_left(b, m.dot("left"), r.left, d->count, r.phase != ChainPhase::Landed));
    SK_TRY(b.point(m.dot("aim"), r.aim));
  }
  for (std::size_t k = 0; k < s.throws.size(); ++k) {
    const ThrowRun& r = s.throws[k];
    const Name m = at("throws", k);
    SK_TRY(run_unit(b, m.dot("hero"), r.hero, "throw"));
    SK_TRY(b.level(m, r.card, r.level));
    SK_TRY(b.ahead(m.dot("seek_at"), r.seek_at));
    SK_TRY(b.id(m.dot("target"), r.target));
    SK_TRY(b.ahead(m.dot("appear_at"), r.appear_at));
    SK_TRY(b.point(m.dot("pos"), r.pos));
    SK_TRY(b.point(m.dot("aim"), r.aim));
    SK_TRY(b.carry(m.dot("frac"), r.frac));
    SK_TRY(b.per_tick(m.dot("moves"), r.moves));
  }
  for (std::size_t k = 0; k < s.spins.size(); ++k) {
    const SpinRun& r = s.spins[k];
    const Name m = at("spins", k);
    SK_TRY(run_unit(b, m.dot("id"), r.id, "spin"));
    SK_TRY(b.past(m.dot("fired"), r.fired));
    SK_TRY(b.past(m.dot("began"), r.began));
    SK_TRY(b.id(m.dot("target"), r.target));
    SK_TRY(b.ids(m.dot("reached"), r.reached));
    if (const auto* d = ability_of<card::AbilityEffect::SpinChain>(s, r.id))
      SK_TRY(chain_left(b, m.dot("left"), r.left, d->count, r.target.has_value()));
    SK_TRY(b.per_tick(m.dot("blows"), r.blows));
  }
  return {};
}

Status check_forms(const Bounds& b, const BattleState& s) {
  SK_TRY(one_a_hero(b, "lifts", s.lifts, by_id));
  for (std::size_t k = 0; k < s.lifts.size(); ++k) {
    const LiftRun& r = s.lifts[k];
    const Name m = at("lifts", k);
    SK_TRY(b.id(m.dot("id"), r.id));
    SK_TRY(b.past(m.dot("fired"), r.fired));
    SK_TRY(b.row(m.dot("ground"), r.ground));
    // The hero that pressed, in its ground form or the form it lifts into, which it is rebound
    // to and back at its own level.
    const auto* g = ability_of<card::AbilityEffect::GroundToAir>(s, r.ground);
    if (!g || !s.ents.is_alive(r.id)) continue;
    SK_TRY(of_form(b, m.dot("id"), r.id, r.ground, "lift"));
    for (const std::uint16_t row : {r.ground, g->unit})
      if (auto ok = s.cards().check_levels(row, s.ents.level[r.id.index]); !ok.ok())
        return refuse_as(m.dot("id"), ok.error());
  }
  for (std::size_t k = 0; k < s.quests.size(); ++k) {
    const QuestRun& r = s.quests[k];
    const Name m = at("quests", k);
    SK_TRY(run_unit(b, m.dot("id"), r.id, "quest"));
    SK_TRY(b.past(m.dot("born"), r.born));
    // Filled a tick at a time up to the interval, then emptied.
    SK_TRY(b.within(m.dot("filled_ms"), r.filled_ms, 0, TIMER_CEILING));
    // A reset a filled interval, a tick apart at least; a stack gained at each reset.
    SK_TRY(b.within(m.dot("resets"), r.resets, 0, s.tick));
    SK_TRY(b.within(m.dot("stack"), r.stack, 0, r.resets));
  }
  for (std::size_t k = 0; k < s.falls.size(); ++k) {
    const FallRun& r = s.falls[k];
    const Name m = at("falls", k);
    SK_TRY(b.id(m.dot("id"), r.id));
    SK_TRY(b.row(m.dot("card"), r.card));
    // A time ahead, held at the counter's top when the fall outlasts it.
    SK_TRY(b.ahead(m.dot("land_at"), r.land_at));
    // The flier of its card, or the unit it lands as, at a level both have.
    const card::CardDef& d = s.row(r.card);
    if (!d.evo || !d.evo->fall || !s.ents.is_alive(r.id)) continue;
    const std::uint32_t i = r.id.index;
    const std::uint16_t grounded = d.evo->fall->grounded.unit;
    if (s.ents.card[i] != r.card && s.ents.card[i] != grounded)
      return refuse(m.dot("id"), "names a unit of row " + str(s.ents.card[i]) +
                                     ", neither the flier of its card nor the unit it lands as");
    for (const std::uint16_t row : {r.card, grounded})
      if (auto ok = s.cards().check_levels(row, s.ents.level[i]); !ok.ok())
        return refuse_as(m.dot("id"), ok.error());
  }
  return {};
}

Status check_taunts_and_slaps(const Bounds& b, const BattleState& s) {
  for (std::size_t k = 0; k < s.taunts.areas.size(); ++k) {
    const TauntRun& r = s.taunts.areas[k];
    const Name m = at("taunts.areas", k);
    SK_TRY(b.id(m.dot("by"), r.by));
    SK_TRY(b.past(m.dot("made"), r.made));
    SK_TRY(b.ids(m.dot("taken"), r.taken));
  }
  for (std::size_t k = 0; k < s.taunts.taunted.size(); ++k) {
    const Taunted& r = s.taunts.taunted[k];
    const Name m = at("taunts.taunted", k);
    SK_TRY(b.id(m.dot("victim"), r.victim));
    SK_TRY(b.id(m.dot("by"), r.by));
    SK_TRY(b.ahead(m.dot("until"), r.until));
  }
  constexpr std::uint8_t HOLD = 1, REST = 3;
  SK_TRY(one_a_hero(b, "slaps.runs", s.slaps.runs, by_id));
  for (std::size_t k = 0; k < s.slaps.runs.size(); ++k) {
    const SlapRun& r = s.slaps.runs[k];
    const Name m = at("slaps.runs", k);
    SK_TRY(run_unit(b, m.dot("id"), r.id, "slap"));
    // Seek, hold, fling and rest; a hold holds the unit it picked.
    SK_TRY(b.within(m.dot("phase"), r.phase, 0, REST));
    if (r.phase == HOLD && !r.target)
      return refuse(m.dot("target"), "is none while the slap holds");
    SK_TRY(b.id(m.dot("target"), r.target));
    // A slap picks a troop, and holds and flings it whatever it becomes.
    if (r.target) SK_TRY(caught(b, m.dot("target"), *r.target, "slap"));
    SK_TRY(b.past(m.dot("mark"), r.mark));
    // The fling's way along x.
    SK_TRY(b.within(m.dot("dir"), r.dir, -1, 1));
    SK_TRY(b.ids(m.dot("tried"), r.tried));
  }
  for (std::size_t k = 0; k < s.deflects.size(); ++k) {
    SK_TRY(b.id(at("deflects", k), s.deflects[k].first));
    SK_TRY(b.ahead(at("deflects", k), s.deflects[k].second));
  }
  for (std::size_t k = 0; k < s.ladder_asks.size(); ++k) {
    const auto& [unit, from, refuse_push] = s.ladder_asks[k];
    SK_TRY(b.id(at("ladder_asks", k), unit));
    SK_TRY(b.id(at("ladder_asks", k), from));
  }
  return {};
}

}  // namespace

Status check_boards(const BattleState& s) {
  const Bounds b(s);
  SK_TRY(check_evo(b, s.evo));
  SK_TRY(check_heroes(b, s));
  SK_TRY(check_forms(b, s));
  SK_TRY(check_taunts_and_slaps(b, s));
  return check_warps(b, s.warps);
}

}  // namespace skirmosim::state::validity
