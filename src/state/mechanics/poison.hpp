#pragma once
// The poison runs and the shots that start and stack them.

#include <cstddef>
#include <cstdint>

#include "state/battle_core.hpp"
#include "state/boards.hpp"

namespace skirmosim::state {

// One poisoning shot of the row's dart on the struck unit.
void poison_shot(BattleCore& s, EvoBoard& evo, EntityId struck, std::uint16_t card,
                 std::int32_t level, Team team);
void poison_pass_for(BattleCore& s, EvoBoard& evo, std::size_t run);
namespace detail {
void poison_runs(BattleCore& s, EvoBoard& evo);
}  // namespace detail
// Steps the poison runs, then turns the tick's dart hits into stacks and new runs.
// The test runs inline, so that a tick with nothing to do pays no call.
inline void poison_runs(BattleCore& s, EvoBoard& evo) {
  // A poison run, or a poison dart among the tick's area releases.
  if (!evo.poisons.empty() || !s.scratch.area_releases.empty()) detail::poison_runs(s, evo);
}

}  // namespace skirmosim::state
