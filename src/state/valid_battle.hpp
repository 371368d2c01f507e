#pragma once
// The one statement of a valid battle: what every member of a battle and of its calibration may
// hold, from the rules that write each member and the arithmetic a tick does on it. A battle it
// accepts steps, renders, answers every query and saves without the internal fault; every battle
// a tick reaches passes it. A load asks it of the battle a snapshot assembles, a reset of the one
// it builds, a debug nudge of the one it moves.

#include <cstdint>

#include "core/result.hpp"

namespace skirmosim::state {

struct BattleState;

// Where a battle's setup (its calibration, decks, forms, levels and what they derive) comes from:
// brought by a snapshot, which is checked and derived again and compared, or derived by the
// construction from the battle's own config, which refused what does not run or derive.
enum class SetupOrigin : std::uint8_t { Brought, Derived };

// Success, or a refusal naming the first member out of bounds ("snapshot: {member} {why}").
Status check_battle(const BattleState& s, SetupOrigin setup = SetupOrigin::Brought);

}  // namespace skirmosim::state
