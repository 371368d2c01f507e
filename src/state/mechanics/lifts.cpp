// Runs that carry a unit through a change of form over time: a hero's lift into the air and back,
// a hero's quest meter, and an evolved flyer's fall to the ground.

#include "state/mechanics/lifts.hpp"

#include <algorithm>
#include <limits>

#include "state/battle_state.hpp"
#include "state/mechanics/run_time.hpp"
#include "state/mechanics/sieges.hpp"
#include "state/mechanics/warps_back.hpp"

namespace skirmosim::state {

using card::AbilityEffect;

namespace {

// Gives null both for a card without an ability and for one whose ability has another effect.
template <class T>
const T* ability_of(const card::CardDef& d) {
  return d.ability ? d.ability->effect.get_if<T>() : nullptr;
}

}  // namespace

void BattleState::hero_form_passes() {
  if (!lifts.empty()) lift_pass();
  if (!quests.empty()) quest_pass();
  if (!falls.empty()) fall_pass();
  if (!warps.magic.empty()) magic_runs(*this, warps);
  if (!warps.sieges.empty()) siege_pass(*this, warps);
  if (!warps.lanes.empty()) lane_pass(*this, warps);
}

// The timings are read from the row the lift began on, since the unit's own card changes during
// the run. Returning true drops the run.
void BattleState::lift_pass() {
  const Calib& c = calib();
  std::erase_if(lifts, [&](const LiftRun& r) {
    const auto* g = ability_of<AbilityEffect::GroundToAir>(row(r.ground));
    if (!g || !ents.is_alive(r.id)) return true;
    const std::uint32_t i = r.id.index;
    // The rebinds test for an exact tick so that each happens once. With a transition of 500 ms
    // and a total of 5000 ms, the air form comes at 500, the ground form at 4500 and the end at
    // 5000.
    if (tick == runs::at(r.fired, runs::ticks(c, g->transition_ms))) rebind_unit(i, g->unit, false);
    if (tick == runs::at(r.fired, runs::ticks(c, fixed::sub(g->total_ms, g->transition_ms)))) {
      rebind_unit(i, r.ground, false);
      // The ground form still counts as flying while it descends; the end of the run sets the flag
      // from the row.
      ents.flying[i] = true;
    }
    if (tick < runs::at(r.fired, runs::ticks(c, g->total_ms))) return false;
    ents.flying[i] = row(ents.card[i]).flying_height > 0;
    return true;
  });
}

void BattleState::quest_pass() {
  const std::int32_t tm = calib().tick_ms;
  std::erase_if(quests, [&](QuestRun& q) {
    if (!ents.is_alive(q.id)) return true;
    // The ability is read from the unit's present card, so a unit rebound to a card without it
    // loses its quest run.
    const auto* lv = ability_of<AbilityEffect::LevelUp>(row(ents.card[q.id.index]));
    if (!lv) return true;
    // A finished quest stays in the list with its stack, and just stops filling.
    if (q.stopped) return false;
    const std::uint32_t since = fixed::sub(tick, q.born);
    const std::int32_t elapsed = fixed::mul(fixed::narrow<std::int32_t>(since), tm);
    // The comparison is strict: with a start delay of 1000 ms and 50 ms ticks, filling begins on
    // the 21st tick after birth, not the 20th.
    if (elapsed > lv->quest.start_delay_ms) q.filled_ms = fixed::add(q.filled_ms, tm);
    if (q.filled_ms >= lv->quest.interval_ms) {
      q.filled_ms = 0;
      // The size is made signed before 1 is taken off, so an empty level list gives 0 and does not
      // wrap.
      const std::int32_t last = std::max(static_cast<std::int32_t>(lv->levels.size()) - 1, 0);
      q.stack = std::min(fixed::add(q.stack, 1), last);
      q.resets = fixed::add(q.resets, 1);
      // Resets go on counting after the stack has reached its last level, and it is their number
      // that ends the quest.
      q.stopped = q.resets >= lv->quest.max_resets;
    }
    return false;
  });
}

// A run first waits for the hitpoint share, then follows the landing tick it has fixed. The fall
// is read from the run's stored card, as grounding changes the unit's own.
void BattleState::fall_pass() {
  const Calib& c = calib();
  const bool late = c.fall_grounding == FallGrounding::Client15535LateKeptWalk;
  std::erase_if(falls, [&](FallRun& f) {
    const card::CardDef& d = row(f.card);
    if (!d.evo || !d.evo->fall || !ents.is_alive(f.id)) return true;
    const card::FallDef& fd = *d.evo->fall;
    const std::uint32_t i = f.id.index;
    if (!f.land_at) {
      // Multiplying both sides avoids rounding: with 1000 maximum hitpoints and a share of 33, the
      // fall starts at 330. Once the landing tick is set this is not asked again, so healing does
      // not call the fall off.
      const std::int64_t hp100 = std::int64_t{ents.hp[i]} * 100;
      if (hp100 > std::int64_t{fd.at_hp_pct} * ents.max_hp[i]) return false;
      f.land_at = runs::at(runs::at(tick, runs::ticks(c, fd.transition_ms)), 1);
    }
    const std::uint32_t l = *f.land_at;
    if (tick == l && !late) {
      rebind_unit(i, fd.grounded.unit, false);
      ents.flying[i] = false;
    }
    if (tick == tick_at(l, 1)) {
      auto cast = cast_spells(ents.team[i], f.card, ents.level[i], ents.pos[i]);
      require(cast.ok(), "the landing area loads with its card");
      for (Spell& s : cast.value()) spells.push_back(std::move(s));
    }
    // The floor of one tick keeps the run alive until the landing spells above have been cast,
    // even with no reset time.
    if (tick < tick_at(l, std::max(runs::ticks(c, fd.reset_path_ms), 1u))) return false;
    ents.route[i].clear();
    ents.route_goal[i].reset();
    ents.seg_dir[i] = Vec2{};
    // Under the late rule the run must outlast the tick after landing, because fall_ground_late
    // finds the unit through it.
    return !(late && tick <= tick_at(l, 1));
  });
}

void BattleState::fall_ground_late() {
  if (calib().fall_grounding != FallGrounding::Client15535LateKeptWalk) return;
  for (const FallRun& f : falls) {
    if (!f.land_at || tick_at(*f.land_at, 1) != tick || !ents.is_alive(f.id)) continue;
    const std::uint32_t i = f.id.index;
    // The present card still carries the fall here, since under this rule fall_pass leaves the
    // unit's form alone.
    const card::CardDef& d = row(ents.card[i]);
    if (!d.evo || !d.evo->fall) continue;
    // The rebind plans afresh; this grounding keeps the walk it interrupts.
    auto route = std::move(ents.route[i]);
    const auto goal = ents.route_goal[i];
    const Vec2 dir = ents.seg_dir[i], frac = ents.move_frac[i];
    const auto moves = ents.move_ticks[i];
    rebind_unit(i, d.evo->fall->grounded.unit, false);
    ents.route[i] = std::move(route);
    ents.route_goal[i] = goal;
    ents.seg_dir[i] = dir;
    ents.move_frac[i] = frac;
    ents.move_ticks[i] = moves;
  }
}

bool lift_run_bars_attack(const BattleState& s, EntityId unit) {
  const std::int32_t t_ms = s.calib().tick_ms;
  return std::any_of(s.lifts.begin(), s.lifts.end(), [&](const LiftRun& r) {
    if (r.id != unit || r.ground >= s.cards().rows.size()) return false;
    const auto& ab = s.row(r.ground).ability;
    const auto* g = ab ? ab->effect.get_if<card::AbilityEffect::GroundToAir>() : nullptr;
    if (!g) return false;
    const std::int64_t tt = t_ms < 2 ? 1 : t_ms;
    // The bar begins with the descent: a total of 5000 ms, a transition of 500 ms and 50 ms ticks
    // bar attacks from 90 ticks after firing.
    return std::int64_t{s.tick} >=
           std::int64_t{r.fired} + (std::int64_t{g->total_ms} - g->transition_ms) / tt;
  });
}

}  // namespace skirmosim::state
