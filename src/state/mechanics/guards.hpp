#pragma once
// Guards and rage ghosts: their units queued when due, bound as they appear, and the ghosts kept
// near their makers' places of death; and what a guard run reads of its hero's row.

#include <cstdint>

#include "card/card_def.hpp"
#include "ledger/calib.hpp"
#include "state/battle_core.hpp"
#include "state/boards.hpp"

namespace skirmosim::state {

namespace detail {
void timed_units(BattleCore& s, WarpBoard& warps, EvoBoard& evo);
}  // namespace detail
// Queues what the hero and evolution runs make this tick after a delay: rolled logs, guards and
// rage ghosts.
// The test runs inline, so that a tick with nothing to do pays no call.
inline void timed_units(BattleCore& s, WarpBoard& warps, EvoBoard& evo) {
  if (!warps.rerolls.empty() || !warps.guards.empty() || !evo.rage_ghosts.empty())
    detail::timed_units(s, warps, evo);
}
// Queues the guard units due this tick, to be created with the tick's released units.
void guard_spawns(BattleCore& s, WarpBoard& warps);
// Queues the rage ghosts due this tick at their makers' places of death.
void ghost_spawns(BattleCore& s, EvoBoard& evo);
// A rage ghost run for each dead unit whose evolution leaves one.
void reap_rage_ghosts(BattleCore& s, EvoBoard& evo);
namespace detail {
void bind_guards_and_ghosts(BattleCore& s, WarpBoard& warps, EvoBoard& evo);
}  // namespace detail
// Binds the guard and ghost units created this tick to their runs.
// The test runs inline, so that a tick with nothing to do pays no call.
inline void bind_guards_and_ghosts(BattleCore& s, WarpBoard& warps, EvoBoard& evo) {
  if (!warps.guards.empty() || !evo.rage_ghosts.empty())
    detail::bind_guards_and_ghosts(s, warps, evo);
}
void guard_bind(BattleCore& s, WarpBoard& warps);
void rage_ghost_bind(BattleCore& s, EvoBoard& evo);
namespace detail {
void rage_ghosts(BattleCore& s, EvoBoard& evo);
}  // namespace detail
// Keeps each bound rage ghost while it stays near its place of death; removes it otherwise.
// The test runs inline, so that a tick with nothing to do pays no call.
inline void rage_ghosts(BattleCore& s, EvoBoard& evo) {
  if (!evo.rage_ghosts.empty()) detail::rage_ghosts(s, evo);
}

}  // namespace skirmosim::state

namespace skirmosim::state::guards {

// The Guard ability on the row, or null.
const card::GuardDef* guard_of(const card::CardDef& d);
// Behind the hero's firing position as seen from its side.
Vec2 spawn_point(const GuardRun& r);
// Where the guard charges to, past its hero, under the charge's law: the guard stops there.
Vec2 charge_aim(const GuardRun& r, GuardChargeStep law);
// The tick the guard unit is put down and bound.
std::uint32_t due(const GuardRun& r, const card::GuardDef& g, const Calib& c);

}  // namespace skirmosim::state::guards
