// Guards and rage ghosts: a unit is put down for its run on its due tick, found on the board as
// it appears and bound to the run. A guard is then driven by its charge; a rage ghost stays alive
// while it keeps near the place of its maker's death.
#include "state/mechanics/guards.hpp"

#include <algorithm>
#include <limits>

#include "core/fault.hpp"
#include "core/fixed.hpp"
#include "core/tick_time.hpp"
#include "state/mechanics/queue_death.hpp"
#include "state/mechanics/rolls.hpp"
#include "state/mechanics/runs.hpp"
#include "state/mechanics/step_runs.hpp"

namespace skirmosim::state {

namespace {

// A rage ghost appears this many ticks after the death of the unit that leaves it.
constexpr std::uint32_t GHOST_WAIT_TICKS = 12;

// Points into the card's own row; null when the card has no evolution or the evolution leaves no
// ghost.
const card::RageGhostDef* rage_ghost_of(const card::CardDef& d) {
  return d.evo && d.evo->rage_ghost ? &*d.evo->rage_ghost : nullptr;
}

// Release, binding and ageing all count from this tick, so they cannot drift apart: a death on
// tick 100 puts the ghost down on tick 112.
std::uint32_t ghost_due(const RageGhostRun& r) { return tick_at(r.made, GHOST_WAIT_TICKS); }

// The live unit of the row and side created this tick nearest the point; the lower slot on a tie.
template <class Skip>
std::optional<EntityId> nearest_new(const BattleCore& s, std::uint16_t unit, Team team, Vec2 at,
                                    Skip skip) {
  const Entities& e = s.ents;
  std::optional<EntityId> best;
  std::int64_t best_d = std::numeric_limits<std::int64_t>::max();
  for (const std::uint32_t i : e.live_indices()) {
    // Only a unit stamped with the current tick can match, so a search must run in the same tick
    // as the creation and after it.
    if (e.card[i] != unit || e.team[i] != team || e.spawn_tick[i] != s.tick) continue;
    const EntityId id = e.id_of(i);
    if (skip(id)) continue;
    const std::int64_t d = e.pos[i].dist2(at);
    if (!best || d < best_d) {
      best = id;
      best_d = d;
    }
  }
  return best;
}

}  // namespace

namespace guards {

const card::GuardDef* guard_of(const card::CardDef& d) {
  if (!d.ability) return nullptr;
  const auto* g = d.ability->effect.get_if<card::AbilityEffect::Guard>();
  return g ? &g->def : nullptr;
}

// Blue adds (324, -34992) to the firing position and Red the mirror image, (-324, 34992). The
// release and the binding search both use this point, so the new unit is found near where it was
// put.
Vec2 spawn_point(const GuardRun& r) {
  const std::int32_t s = r.team == Team::Blue ? 1 : -1;
  return r.from.add(Vec2{s * 324, -s * 34992});
}

// Mirrored by side like the spawn point, but with y reversed: Blue adds (4302, 55494) under
// Rescaled and (4500, 58500) under any other law.
Vec2 charge_aim(const GuardRun& r, GuardChargeStep law) {
  const std::int32_t s = r.team == Team::Blue ? 1 : -1;
  return law == GuardChargeStep::Rescaled ? r.from.add(Vec2{s * 4302, s * 55494})
                                          : r.from.add(Vec2{s * 4500, s * 58500});
}

std::uint32_t due(const GuardRun& r, const card::GuardDef& g, const Calib& c) {
  return tick_at(r.made, runs::whole_ticks(g.spawn_delay_ms, c));
}

}  // namespace guards

void detail::timed_units(BattleCore& s, WarpBoard& warps, EvoBoard& evo) {
  if (!warps.rerolls.empty()) reroll_logs(s, warps);
  if (!warps.guards.empty()) guard_spawns(s, warps);
  if (!evo.rage_ghosts.empty()) ghost_spawns(s, evo);
}

void guard_spawns(BattleCore& s, WarpBoard& warps) {
  const Calib& c = s.calib();
  const std::size_t n = warps.guards.size();
  for (std::size_t k = 0; k < n; ++k) {
    const GuardRun& r = warps.guards[k];
    if (r.guard) continue;
    const card::GuardDef* g = guards::guard_of(s.row(r.card));
    // The test for one exact tick releases a run's unit once; the run is not marked here, as
    // r.guard is filled by guard_bind when the unit exists.
    if (!g || s.tick != guards::due(r, *g, c)) continue;
    const auto level = s.cards().unit_level(r.card, g->unit, std::nullopt, r.level);
    require(level.ok(), "the guard's level is validated at try_new");
    PendingSpawn p;
    p.team = r.team;
    p.card = g->unit;
    p.level = level.value();
    p.pos = guards::spawn_point(r);
    p.source = 0xFFFF;
    p.action_made = true;
    s.release(std::move(p));
  }
}

void ghost_spawns(BattleCore& s, EvoBoard& evo) {
  for (const RageGhostRun& r : evo.rage_ghosts) {
    if (r.ghost || s.tick != ghost_due(r)) continue;
    const card::RageGhostDef* d = rage_ghost_of(s.row(r.card));
    if (!d) continue;
    const auto level = s.cards().unit_level(r.card, d->ghost.unit, std::nullopt, r.level);
    require(level.ok(), "the ghost's level is validated at try_new");
    PendingSpawn p;
    p.team = r.team;
    p.card = d->ghost.unit;
    p.level = level.value();
    p.pos = r.pos;
    p.source = 0xFFFF;
    p.action_made = true;
    s.release(std::move(p));
  }
}

void reap_rage_ghosts(BattleCore& s, EvoBoard& evo) {
  for (const EntityId id : s.scratch.reap.dead) {
    // Card, side, level and position are read from the slot below, so this must run before the
    // slots of the dead are freed; an id that no longer holds one is passed over.
    if (!s.ents.is_alive(id)) continue;
    const std::uint32_t i = id.index;
    const card::RageGhostDef* d = rage_ghost_of(s.row(s.ents.card[i]));
    // A ghost that dies leaves no ghost of its own, even if its row carries the same evolution;
    // otherwise the chain would not end.
    if (!d || s.ents.card[i] == d->ghost.unit) continue;
    evo.rage_ghosts.push_back(RageGhostRun{s.ents.team[i], s.ents.card[i], s.ents.level[i],
                                           s.ents.pos[i], s.tick, std::nullopt, 0});
  }
}

void guard_bind(BattleCore& s, WarpBoard& warps) {
  const Calib& c = s.calib();
  const auto drop = [&](GuardRun& r) {
    if (r.guard) return false;
    const card::GuardDef* g = guards::guard_of(s.row(r.card));
    if (!g) return true;
    const std::uint32_t due = guards::due(r, *g, c);
    // With a due tick of 50, an unbound run waits on tick 49, is bound on tick 50 and is dropped
    // on tick 51.
    if (s.tick != due) return s.tick > due;
    // Two runs due together may bind the same unit: nothing is claimed.
    r.guard =
        nearest_new(s, g->unit, r.team, guards::spawn_point(r), [](EntityId) { return false; });
    r.born = s.tick;
    return !r.guard;
  };
  step_runs(warps.guards, [&](GuardRun& r) { return !drop(r); });
}

void rage_ghost_bind(BattleCore& s, EvoBoard& evo) {
  auto& list = evo.rage_ghosts;
  auto& claimed = s.scratch.ghosts_claimed;
  claimed.clear();
  // Collects the ghosts held by earlier runs, so that two units dying on one tick bind two
  // different ghosts; each new binding joins the list below.
  for (const RageGhostRun& r : list)
    if (r.ghost) claimed.push_back(*r.ghost);
  const auto drop = [&](RageGhostRun& r) {
    if (r.ghost || s.tick != ghost_due(r)) return false;
    const card::RageGhostDef* d = rage_ghost_of(s.row(r.card));
    if (!d) return true;
    r.ghost = nearest_new(s, d->ghost.unit, r.team, r.pos,
                          [&](EntityId id) { return runs::listed(claimed, id); });
    if (!r.ghost) return true;
    claimed.push_back(*r.ghost);
    // Birth counts as being inside, so the grace time starts here.
    r.last_in = s.tick;
    runs::hero_buff(s, r.ghost->index, d->buff);
    return false;
  };
  step_runs(list, [&](RageGhostRun& r) { return !drop(r); });
}

void detail::bind_guards_and_ghosts(BattleCore& s, WarpBoard& warps, EvoBoard& evo) {
  if (!warps.guards.empty()) guard_bind(s, warps);
  if (!evo.rage_ghosts.empty()) rage_ghost_bind(s, evo);
}

void detail::rage_ghosts(BattleCore& s, EvoBoard& evo) {
  if (evo.rage_ghosts.empty()) return;
  const Calib& c = s.calib();
  const auto drop = [&](RageGhostRun& r) {
    if (!r.ghost) return false;
    // Already gone by other means: the run goes without queueing a second death.
    if (!s.ents.is_alive(*r.ghost)) return true;
    const card::RageGhostDef* d = rage_ghost_of(s.row(r.card));
    if (!d) return true;
    const std::uint32_t bound = ghost_due(r);
    // Clamped at zero because the subtraction is unsigned.
    const std::uint32_t age = s.tick > bound ? s.tick - bound : 0;
    // A pulse shorter than a tick would give zero and break the remainder below.
    const std::uint32_t period = std::max(runs::whole_ticks(d->pulse_ms, c), 1u);
    const std::int64_t radius = d->radius;
    // Nearness is sampled only on pulse ticks while the area lasts: a period of 6 tests ages 0, 6,
    // 12. Distances are compared squared, in 64 bits.
    if (age % period == 0 && age < runs::whole_ticks(d->area_ms, c) &&
        s.ents.pos[r.ghost->index].dist2(r.pos) <= radius * radius)
      r.last_in = s.tick;
    const std::uint32_t grace =
        tick_at(tick_at(r.last_in, runs::whole_ticks(d->buff_time_ms, c)), 5u);
    // Both limits must hold. If last_in is 100 and the buff time 20 ticks, grace is 125: the ghost
    // is kept through tick 124 unless its life runs out sooner.
    if (s.tick < grace && age < runs::whole_ticks(d->life_ms, c)) return false;
    // The Reap phase handles the ghost like any other death.
    queue_death(s.death_queue, *r.ghost);
    return true;
  };
  step_runs(evo.rage_ghosts, [&](RageGhostRun& r) { return !drop(r); });
}

}  // namespace skirmosim::state
